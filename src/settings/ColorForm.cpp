/*
 * Provides the colour dialog of a film-list column and the conversions between a stored font and a
 * QFont. The constructor builds two identical groups, side 0 for marked films and side 1 for the
 * others. Each group has three colour swatches with chooser buttons, a font button and a sample
 * label, and the lambdas capture side and what so one handler serves every button. Color and Font
 * map those indexes onto the fields of ColumnColors, which must be set before FormActivate paints
 * the swatches and samples. Each chooser result is written into ColumnColors at once, and
 * ShowSample redraws the sample from it.
 */
#include "settings/ColorForm.h"

#include "base/FilmCellPlan.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

QFont StoredFontToQFont(const TStoredFont& font) {
    // Points at the screen's 96 dots per inch, as the film tree draws them.
    return ColumnFont(font.Name, font.Size, font.Style, 96);
}

TStoredFont QFontToStored(const QFont& font) {
    TStoredFont stored;
    stored.Name = font.family();
    // A font sized in pixels has no point size, so its pixels are turned into points at 96 dpi: 16
    // pixels store 16 * 72 / 96 = 12 points.
    stored.Size =
        font.pointSize() > 0 ? font.pointSize() : int(std::lround(font.pixelSize() * 72.0 / 96.0));
    // Only bold (bit 1) and italic (bit 2) are kept; underline and other attributes are dropped.
    stored.Style = uint8_t((font.bold() ? 1 : 0) | (font.italic() ? 2 : 0));
    return stored;
}

TColorsForm::TColorsForm(const TSetupChoosers& choosers, QWidget* parent)
    : QDialog(parent), m_choosers(choosers) {
    setObjectName(QStringLiteral("ColorsForm"));
    setWindowTitle(QStringLiteral("Настройки колонки"));
    auto* layout = new QVBoxLayout(this);
    const char* const groups[2] = {" Отмеченный фильм : ", " Неотмеченный фильм : "};
    const char* const labels[3] = {"Цвет фона : ", "Цвет текста : ", "Цвет курсора : "};
    auto* sides = new QHBoxLayout;
    for (int side = 0; side < 2; ++side) {
        auto* group = new QGroupBox(QString::fromUtf8(groups[side]));
        auto* grid = new QGridLayout(group);
        for (int what = 0; what < 3; ++what) {
            auto* panel = new QFrame;
            panel->setFrameShape(QFrame::Panel);
            panel->setFrameShadow(QFrame::Sunken);
            panel->setFixedSize(60, 20);
            auto* button = new QPushButton(QStringLiteral("..."));
            button->setFixedWidth(28);
            // The filter on each chooser button lets eventFilter turn Return on it into OK.
            button->installEventFilter(this);
            connect(button, &QPushButton::clicked, this,
                    [this, side, what] { ColorButtonClick(side, what); });
            grid->addWidget(new QLabel(QString::fromUtf8(labels[what])), what, 0);
            grid->addWidget(panel, what, 1);
            grid->addWidget(button, what, 2);
            m_panels[size_t(side)][size_t(what)] = panel;
            m_colorButtons[size_t(side)][size_t(what)] = button;
        }
        auto* font = new QPushButton(QStringLiteral("Настройка шрифта"));
        font->installEventFilter(this);
        connect(font, &QPushButton::clicked, this, [this, side] { FontButtonClick(side); });
        m_fontButtons[size_t(side)] = font;
        grid->addWidget(font, 3, 0, 1, 3);
        auto* sample = new QLabel(QStringLiteral("Пример текста"));
        sample->setAlignment(Qt::AlignCenter);
        // A QLabel paints the Window colour set in ShowSample only with auto-fill on.
        sample->setAutoFillBackground(true);
        sample->setMinimumHeight(34);
        sample->setFrameShape(QFrame::Panel);
        sample->setFrameShadow(QFrame::Sunken);
        m_samples[size_t(side)] = sample;
        grid->addWidget(sample, 4, 0, 1, 3);
        sides->addWidget(group);
    }
    layout->addLayout(sides);
    auto* buttons = new QHBoxLayout;
    m_okButton = new QPushButton(QStringLiteral("ОК"));
    m_cancelButton = new QPushButton(QStringLiteral("Отмена"));
    for (QPushButton* b : {m_okButton, m_cancelButton}) {
        b->installEventFilter(this);
        b->setAutoDefault(false);
    }
    buttons->addStretch();
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);
    layout->addLayout(buttons);
    connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

TColorValue& TColorsForm::Color(int side, int what) {
    // Every caller checks ColumnColors first. side must be 0 or 1 and what 0 to 2, the bounds of
    // the table.
    TColumnColors& c = *ColumnColors;
    TColorValue* const colors[2][3] = {{&c.SelBack, &c.SelFore, &c.SelCursor},
                                       {&c.NoSelBack, &c.NoSelFore, &c.NoSelCursor}};
    return *colors[side][what];
}

TStoredFont& TColorsForm::Font(int side) {
    return side == 0 ? ColumnColors->SelFont : ColumnColors->NoSelFont;
}

void TColorsForm::FormActivate() {
    if (!ColumnColors)
        return;
    for (int side = 0; side < 2; ++side) {
        for (int what = 0; what < 3; ++what)
            PaintSwatch(Panel(side, what), StoredToColor(Color(side, what)));
        // The sample shows background (0) and text (1) in the side's font; the cursor colour does
        // not appear in it.
        ShowSample(side);
    }
}

void TColorsForm::ShowSample(int side) {
    QLabel* sample = Sample(side);
    sample->setFont(StoredFontToQFont(Font(side)));
    QPalette palette = sample->palette();
    palette.setColor(QPalette::Window, StoredToColor(Color(side, 0)));
    palette.setColor(QPalette::WindowText, StoredToColor(Color(side, 1)));
    sample->setPalette(palette);
}

void TColorsForm::ColorButtonClick(int side, int what) {
    if (!ColumnColors || !m_choosers.Color)
        return;
    const QColor chosen = m_choosers.Color(StoredToColor(Color(side, what)));
    // An invalid colour from the chooser counts as no choice and changes nothing.
    if (!chosen.isValid())
        return;
    Color(side, what) = ColorToStored(chosen);
    PaintSwatch(Panel(side, what), chosen);
    // Only background and text changes alter the sample, so a cursor change (what 2) skips the
    // redraw.
    if (what < 2)
        ShowSample(side);
}

void TColorsForm::FontButtonClick(int side) {
    if (!ColumnColors || !m_choosers.Font)
        return;
    const std::optional<QFont> chosen = m_choosers.Font(StoredFontToQFont(Font(side)));
    if (!chosen)
        return;
    // A pixel-sized font keeps the previously stored size, raised to at least 1: a stored 0
    // becomes 1 point.
    QFont font = *chosen;
    // The dialog's size is in points whatever the font was made with.
    if (font.pointSize() <= 0)
        font.setPointSize(std::max(1, Font(side).Size));
    // Only the family, size and bold/italic survive the conversion.
    Font(side) = QFontToStored(font);
    ShowSample(side);
}

bool TColorsForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Escape) {
        m_cancelButton->click();
        return true;
    }
    // The filter is installed only on the colour, font, OK and Cancel buttons, so chooser means a
    // colour or font button. Return on one of those presses OK rather than opening its chooser,
    // while on OK or Cancel the button handles Return itself.
    const bool chooser = watched != m_okButton && watched != m_cancelButton;
    if (chooser && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        m_okButton->click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
