/*
 * Supplies the real dialog functions behind TSetupChoosers, plus the colour conversions and swatch
 * painting the settings pages share.
 */
#include "settings/SetupChoosers.h"

#include "base/FilmCellPlan.h"
#include "ui/Prompts.h"

#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QWidget>

TSetupChoosers TSetupChoosers::Dialogs(QWidget* parent) {
    TSetupChoosers c;
    // Each lambda keeps parent for its dialog; filters pass through DialogFilter before reaching
    // QFileDialog.
    c.OpenFile = [parent](const QString& caption, const QString& folder, const QString& filter) {
        return QFileDialog::getOpenFileName(parent, caption, folder, DialogFilter(filter));
    };
    c.SaveFile = [parent](const QString& caption, const QString& folder, const QString& filter) {
        return QFileDialog::getSaveFileName(parent, caption, folder, DialogFilter(filter));
    };
    c.Color = [parent](const QColor& initial) { return QColorDialog::getColor(initial, parent); };
    c.Font = [parent](const QFont& initial) -> std::optional<QFont> {
        bool ok = false;
        // ok is false on cancel, which becomes an empty optional.
        const QFont font = QFontDialog::getFont(&ok, initial, parent);
        if (!ok)
            return std::nullopt;
        return font;
    };
    c.Exec = [](QDialog& dialog) { return dialog.exec(); };
    return c;
}

QColor StoredToColor(TColorValue color) {
    return TColorToQColor(color);
}

TColorValue ColorToStored(const QColor& color) {
    // Red fills the low byte, green the next, blue the third; e.g. (0x12, 0x34, 0x56) is stored as
    // 0x563412.
    return TColorValue(color.red() | color.green() << 8 | color.blue() << 16);
}

void PaintSwatch(QWidget* panel, const QColor& color) {
    // The colour is also kept as a property; Window and Button roles are both set so panels and
    // buttons show it, and autofill makes the background painted.
    panel->setProperty("Color", color);
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, color);
    palette.setColor(QPalette::Button, color);
    panel->setPalette(palette);
    panel->update();
}
