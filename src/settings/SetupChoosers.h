#pragma once
// The small dialogs the settings pages open (file, colour and font choosers,
// and their own modal windows), as replaceable functions: the program shows
// the real dialogs, tests answer in their place.
#include "base/FilmTypes.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <functional>
#include <optional>

class QDialog;
class QWidget;

struct TSetupChoosers {
    // An open or save dialog with a filter in the "Name|*.ext|..." form; an
    // empty result means cancelled.
    std::function<QString(const QString& caption, const QString& folder, const QString& filter)>
        OpenFile;
    std::function<QString(const QString& caption, const QString& folder, const QString& filter)>
        SaveFile;
    // The colour dialog; an invalid colour means cancelled.
    std::function<QColor(const QColor& initial)> Color;
    // The font dialog; none means cancelled.
    std::function<std::optional<QFont>(const QFont& initial)> Font;
    // Shows a dialog modally and returns its result.
    std::function<int(QDialog& dialog)> Exec;

    // The real dialogs over Parent.
    static TSetupChoosers Dialogs(QWidget* parent);
};

// A stored colour as the pages show it, and a chosen colour as stored.
QColor StoredToColor(TColorValue color);
TColorValue ColorToStored(const QColor& color);

// A colour swatch button: shows the colour it holds.
void PaintSwatch(QWidget* panel, const QColor& color);
