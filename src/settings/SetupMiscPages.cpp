// The owner card and the page of other options of the settings dialog,
// with its preview of the window captions.
#include "settings/Unit17.h"

#include "base/FilmCellPlan.h"
#include "base/FilmClass.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSpinBox>
#include <QToolButton>
#include <limits>

namespace {

// The edits of the owner card: object name, label and field.
const struct {
    // Each entry pairs an edit's object name and label with a pointer to the TOneFriend field it
    // shows. LoadOwnerDetails and StoreOwnerDetails walk the table in the same order, so edit i
    // always maps to entry i. The loops hard-code 9, which matches the table's size.
    const char* Name;
    const char* Label;
    QString TOneFriend::*Field;
} OwnerFields[9] = {
    {"NameEdit", "Инициалы :", &TOneFriend::Name},
    {"HomeEdit", "Домашний адрес :", &TOneFriend::HomeAddress},
    {"HPhoneEdit", "Домашний телефон : ", &TOneFriend::HomePhone},
    {"WPhoneEdit", "Рабочий телефон :", &TOneFriend::WorkPhone},
    {"SPhoneEdit", "Сотовый телефон :", &TOneFriend::MobilePhone},
    {"FPhoneEdit", "Факс : ", &TOneFriend::Fax},
    {"EmailEdit", "E-mail : ", &TOneFriend::EMail},
    {"WEBEdit", "WEB :", &TOneFriend::WebAddress},
    {"ICQEdit", "ICQ :", &TOneFriend::ICQ},
};

QCheckBox* MakeCheck(const char* name, const QString& text) {
    auto* check = new QCheckBox(text);
    check->setObjectName(QString::fromLatin1(name));
    return check;
}

// Every spin box starts at 0; only the upper bound differs.
QSpinBox* MakeSpin(const char* name, int maximum) {
    auto* spin = new QSpinBox;
    spin->setObjectName(QString::fromLatin1(name));
    spin->setRange(0, maximum);
    return spin;
}

// A row of widgets and words.
QHBoxLayout* Row(std::initializer_list<QWidget*> widgets) {
    // The trailing stretch keeps the widgets packed to the left of their group.
    auto* row = new QHBoxLayout;
    for (QWidget* w : widgets)
        row->addWidget(w);
    row->addStretch();
    return row;
}

QLabel* Words(const QString& text) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The colour is kept in the "Color" dynamic property, and PanelColor reads it back. That property
// is the only record of a preview panel's colour; RefreshWindowFrame draws from it.
void PaintPanel(QToolButton* panel, const QColor& color) {
    panel->setProperty("Color", color);
    QPixmap swatch(18, 14);
    swatch.fill(color);
    panel->setIcon(QIcon(swatch));
}

// Returns a default, invalid QColor if PaintPanel never set the property on this panel.
QColor PanelColor(const QToolButton* panel) {
    return panel->property("Color").value<QColor>();
}

} // namespace

// Each edit gets a "Caption" property derived from its label: trimmed, the last character dropped,
// then trimmed again. For example, "Домашний телефон : " becomes "Домашний телефон :", then
// "Домашний телефон ", then "Домашний телефон".
QWidget* TSetupForm::MakeOwnerPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* group = new QGroupBox(QStringLiteral(" Реквизиты : "));
    group->setToolTip(QStringLiteral(
        "Может использоваться плугинами экспорта для вставки в генерируемый список."));
    auto* form = new QFormLayout(group);
    for (size_t i = 0; i < 9; ++i) {
        auto* edit = new QLineEdit;
        edit->setObjectName(QString::fromLatin1(OwnerFields[i].Name));
        const QString label = QString::fromUtf8(OwnerFields[i].Label);
        edit->setProperty("Caption", label.trimmed().chopped(1).trimmed());
        form->addRow(label, edit);
        m_ownerEdits[i] = edit;
    }
    layout->addWidget(group);
    layout->addStretch();
    return page;
}

void TSetupForm::LoadOwnerDetails() {
    for (size_t i = 0; i < 9; ++i)
        m_ownerEdits[i]->setText(m_base->Owner.*OwnerFields[i].Field);
}

void TSetupForm::StoreOwnerDetails() {
    for (size_t i = 0; i < 9; ++i)
        m_base->Owner.*OwnerFields[i].Field = m_ownerEdits[i]->text();
}

// A grid layout. The left column holds the misc, fragmentation and line groups; the right holds
// the scan group at the top and the caption group spanning rows 1 and 2. Stretch on empty row 3
// pushes everything upward.
QWidget* TSetupForm::MakeMiscPage() {
    auto* page = new QWidget;
    auto* layout = new QGridLayout(page);

    auto* misc = new QGroupBox(QStringLiteral(" Разное : "));
    auto* miscLayout = new QVBoxLayout(misc);
    m_newDays = MakeSpin("NewDays", 10000);
    miscLayout->addLayout(Row({Words(QStringLiteral("Снять отметку \"Новый\" через")), m_newDays,
                               Words(QStringLiteral("дней"))}));
    m_backupCheck = MakeCheck("BackupCheckBox", QStringLiteral("Делать резервную копию базы"));
    m_autoNumCheck =
        MakeCheck("AutoNumCheckBox", QStringLiteral("Автоматическое нумерование дисков"));
    miscLayout->addWidget(m_backupCheck);
    miscLayout->addWidget(m_autoNumCheck);

    auto* scan = new QGroupBox(QStringLiteral(" Сканирование дисков : "));
    auto* scanLayout = new QVBoxLayout(scan);
    m_videoExtCheck =
        MakeCheck("VideoExtCheck",
                  QStringLiteral("Использовать расширения видео-файлов для сканирования диска"));
    m_scanExtEdit = new QLineEdit;
    m_scanExtEdit->setObjectName(QStringLiteral("ScanExtEdit"));
    m_subExtCheck = MakeCheck(
        "SubExtCheck", QStringLiteral("Использовать расширения субтитров для сканирования диска"));
    m_subExtEdit = new QLineEdit;
    m_subExtEdit->setObjectName(QStringLiteral("SubExtEdit"));
    scanLayout->addWidget(m_videoExtCheck);
    scanLayout->addWidget(m_scanExtEdit);
    scanLayout->addWidget(m_subExtCheck);
    scanLayout->addWidget(m_subExtEdit);
    connect(m_videoExtCheck, &QCheckBox::toggled, this, &TSetupForm::VideoExtCheckClick);
    // Both checks go to one slot, which sets the enabled state of both edits from both checks at
    // once.
    connect(m_subExtCheck, &QCheckBox::toggled, this, &TSetupForm::VideoExtCheckClick);

    auto* fragment = new QGroupBox(QStringLiteral(" Фрагментация базы : "));
    auto* fragmentLayout = new QVBoxLayout(fragment);
    // Capped at 100, so StoreMisc's cast to uint8_t cannot overflow.
    m_fragmentEdit = MakeSpin("FragmentEdit", 100);
    // Bases default to 1000 records here, so the count is not capped at 100.
    m_elementSpinEdit = MakeSpin("ElementSpinEdit", std::numeric_limits<int32_t>::max());
    fragmentLayout->addLayout(Row({Words(QStringLiteral("Сообщать при")), m_fragmentEdit,
                                   Words(QStringLiteral("% фраментации"))}));
    fragmentLayout->addLayout(Row({Words(QStringLiteral("Проверять при")), m_elementSpinEdit,
                                   Words(QStringLiteral("записях в базе"))}));

    auto* lines = new QGroupBox(QStringLiteral(" Разделительные линии в списке : "));
    auto* linesLayout = new QVBoxLayout(lines);
    m_vertLinesCheck =
        MakeCheck("VertLinesCheck", QStringLiteral("Вертикальные разделительные линии"));
    m_horzLinesCheck =
        MakeCheck("HorzLinesCheck", QStringLiteral("Горизонтальные разделительные линии"));
    m_lineCombo = new QComboBox;
    m_lineCombo->setObjectName(QStringLiteral("LineCombo"));
    m_lineCombo->setIconSize(QSize(60, 12));
    // Items "1" to "6" sit at indices 0 to 5. These indices match the styles table in
    // RefreshLineCombo and the clamp in LoadMisc.
    for (int i = 1; i <= 6; ++i)
        m_lineCombo->addItem(QString::number(i));
    m_lineColorPanel = new QToolButton;
    m_lineColorPanel->setObjectName(QStringLiteral("LineColorPanel"));
    // The panel only shows the colour; the "..." button beside it opens the chooser.
    m_lineColorPanel->setEnabled(false);
    auto* lineColorButton = new QToolButton;
    lineColorButton->setObjectName(QStringLiteral("LineColorButton"));
    lineColorButton->setText(QStringLiteral("..."));
    connect(lineColorButton, &QToolButton::clicked, this, &TSetupForm::LineColorButtonClick);
    linesLayout->addWidget(m_vertLinesCheck);
    linesLayout->addWidget(m_horzLinesCheck);
    linesLayout->addLayout(
        Row({Words(QStringLiteral("Тип  : ")), m_lineCombo, Words(QStringLiteral("Цвет : ")),
             m_lineColorPanel, lineColorButton}));

    auto* captions = new QGroupBox(QStringLiteral(" Заголовки окон : "));
    auto* captionsLayout = new QVBoxLayout(captions);
    m_gradientCheck =
        MakeCheck("GradientCheckBox", QStringLiteral("Градиентная заливка заголовков"));
    connect(m_gradientCheck, &QCheckBox::toggled, this, &TSetupForm::GradientCheckBoxClick);
    captionsLayout->addWidget(m_gradientCheck);
    captionsLayout->addWidget(MakeCaptionPreview());

    layout->addWidget(misc, 0, 0);
    layout->addWidget(fragment, 1, 0);
    layout->addWidget(lines, 2, 0);
    layout->addWidget(scan, 0, 1);
    layout->addWidget(captions, 1, 1, 2, 1);
    layout->setRowStretch(3, 1);
    return page;
}

// Builds two samples, 0 for the active caption and 1 for the inactive one. Each has a 220×16 image
// and three colour panels: start, end and text colour, in m_gradPanels[s][0..2]. It also has a
// font box. The "До" label is kept in m_endLabels so GradientCheckBoxClick can disable it together
// with the end panel.
QWidget* TSetupForm::MakeCaptionPreview() {
    auto* preview = new QWidget;
    auto* layout = new QVBoxLayout(preview);
    layout->setContentsMargins(0, 0, 0, 0);
    const struct {
        const char* Image;
        const char* Caption;
        const char* Font;
        QColor Colors[3];
    } samples[2] = {
        {"AGradImage",
         "Пример активного заголовка : ",
         "AGradFont",
         {QColor(0, 0, 128), QColor(16, 132, 208), Qt::white}},
        {"NAGradImage",
         "Пример неактивного заголовка : ",
         "NAGradFont",
         {QColor(128, 128, 128), QColor(192, 192, 192), QColor(212, 208, 200)}},
    };
    for (size_t s = 0; s < 2; ++s) {
        layout->addWidget(Words(QString::fromUtf8(samples[s].Caption)));
        m_gradImage[s] = new QLabel;
        m_gradImage[s]->setObjectName(QString::fromLatin1(samples[s].Image));
        m_gradImage[s]->setFixedSize(220, 16);
        layout->addWidget(m_gradImage[s]);
        auto* row = new QHBoxLayout;
        const QString words[3] = {QStringLiteral("От : "), QStringLiteral("До : "),
                                  QStringLiteral("Цвет текста")};
        for (size_t p = 0; p < 3; ++p) {
            auto* panel = new QToolButton;
            // The panels start with built-in colours. Nothing in this file stores them to the base
            // or loads them from it.
            PaintPanel(panel, samples[s].Colors[p]);
            connect(panel, &QToolButton::clicked, this,
                    [this, panel] { PreviewPanelClick(panel); });
            m_gradPanels[s][p] = panel;
            QLabel* label = Words(words[p]);
            if (p == 1)
                m_endLabels[s] = label;
            row->addWidget(label);
            row->addWidget(panel);
        }
        m_gradFonts[s] = new QFontComboBox;
        m_gradFonts[s]->setObjectName(QString::fromLatin1(samples[s].Font));
        m_gradFonts[s]->setMaximumWidth(160);
        // Both frames are redrawn even though only one font changed; the call is cheap and keeps
        // one code path.
        connect(m_gradFonts[s], &QFontComboBox::currentFontChanged, this, [this] {
            RefreshWindowFrame(0);
            RefreshWindowFrame(1);
        });
        row->addWidget(m_gradFonts[s]);
        row->addStretch();
        layout->addLayout(row);
    }
    return preview;
}

// Does nothing without a base. VideoExtCheckClick and GradientCheckBoxClick are called directly
// because setChecked emits toggled only when the state changes. Without these calls, the edits and
// panels could keep stale enabled states when the loaded value equals the current one.
void TSetupForm::LoadMisc() {
    if (!m_base)
        return;
    const TFilmClass& b = *m_base;
    m_newDays->setValue(b.NewDays);
    m_scanExtEdit->setText(b.ScanExt);
    m_subExtEdit->setText(b.SubExt);
    m_subExtCheck->setChecked(b.UseSubExt != 0);
    m_videoExtCheck->setChecked(b.UseScanExt != 0);
    VideoExtCheckClick();
    m_fragmentEdit->setValue(b.Fragment);
    m_backupCheck->setChecked(b.UseBackup != 0);
    m_elementSpinEdit->setValue(b.FElemCount);
    m_vertLinesCheck->setChecked(b.VertLines != 0);
    m_horzLinesCheck->setChecked(b.HorzLines != 0);
    m_lineColor = b.LineColor;
    PaintPanel(m_lineColorPanel, StoredToColor(m_lineColor));
    // The icons are redrawn in the loaded colour before the index is set. The clamp maps any
    // out-of-range stored style to 0..5; for example, 9 becomes 5.
    RefreshLineCombo();
    m_lineCombo->setCurrentIndex(std::clamp(b.LineStyle, 0, 5));
    m_autoNumCheck->setChecked(b.AutoNum != 0);
    m_gradientCheck->setChecked(b.UseGradient != 0);
    GradientCheckBoxClick();
}

// Does nothing without a base. Flags are written as 1 or 0, except AutoNum, which is written as
// 255 when checked.
void TSetupForm::StoreMisc() {
    if (!m_base)
        return;
    TFilmClass& b = *m_base;
    b.NewDays = m_newDays->value();
    b.ScanExt = m_scanExtEdit->text();
    b.SubExt = m_subExtEdit->text();
    b.UseSubExt = m_subExtCheck->isChecked() ? 1 : 0;
    b.UseScanExt = m_videoExtCheck->isChecked() ? 1 : 0;
    b.Fragment = uint8_t(m_fragmentEdit->value());
    b.UseBackup = m_backupCheck->isChecked() ? 1 : 0;
    b.FElemCount = m_elementSpinEdit->value();
    b.VertLines = m_vertLinesCheck->isChecked() ? 1 : 0;
    b.HorzLines = m_horzLinesCheck->isChecked() ? 1 : 0;
    // LineStyle is the combo index, 0 to 5, which is the same range LoadMisc clamps to.
    b.LineStyle = m_lineCombo->currentIndex();
    b.AutoNum = m_autoNumCheck->isChecked() ? 255 : 0;
    b.LineColor = m_lineColor;
    b.UseGradient = m_gradientCheck->isChecked() ? 1 : 0;
}

void TSetupForm::VideoExtCheckClick() {
    m_scanExtEdit->setEnabled(m_videoExtCheck->isChecked());
    m_subExtEdit->setEnabled(m_subExtCheck->isChecked());
}

void TSetupForm::LineColorButtonClick() {
    // A cancelled colour dialog returns an invalid colour, which leaves the stored colour, the
    // panel and the icons unchanged.
    const QColor color = QColorDialog::getColor(StoredToColor(m_lineColor), this);
    if (!color.isValid())
        return;
    m_lineColor = ColorToStored(color);
    PaintPanel(m_lineColorPanel, color);
    RefreshLineCombo();
}

// Each icon is filled with the palette's base colour, then a line is drawn at y 6 from x 2 to the
// width minus 3. With the 60×12 icon size set in MakeMiscPage, that runs from 2 to 57. Index 5
// uses NoPen, so its icon stays blank.
void TSetupForm::RefreshLineCombo() {
    // The six line styles drawn in the line colour beside their numbers.
    static constexpr Qt::PenStyle styles[6] = {Qt::SolidLine,   Qt::DashLine,       Qt::DotLine,
                                               Qt::DashDotLine, Qt::DashDotDotLine, Qt::NoPen};
    const QColor color = StoredToColor(m_lineColor);
    for (int i = 0; i < 6; ++i) {
        QPixmap picture(m_lineCombo->iconSize());
        picture.fill(palette().color(QPalette::Base));
        QPainter painter(&picture);
        painter.setPen(QPen(color, 1, styles[i]));
        painter.drawLine(2, 6, picture.width() - 3, 6);
        painter.end();
        m_lineCombo->setItemIcon(i, QIcon(picture));
    }
}

// The end colour is used only in a gradient. Without one, its panel and label are disabled and the
// frames are redrawn from the start colour alone.
void TSetupForm::GradientCheckBoxClick() {
    const bool on = m_gradientCheck->isChecked();
    for (size_t s = 0; s < 2; ++s) {
        m_gradPanels[s][1]->setEnabled(on);
        m_endLabels[s]->setEnabled(on);
    }
    RefreshWindowFrame(0);
    RefreshWindowFrame(1);
}

void TSetupForm::PreviewPanelClick(QToolButton* panel) {
    // The panel's current colour from its property seeds the dialog; cancelling changes nothing.
    const QColor color = QColorDialog::getColor(PanelColor(panel), this);
    if (!color.isValid())
        return;
    PaintPanel(panel, color);
    RefreshWindowFrame(0);
    RefreshWindowFrame(1);
}

// which must be 0 (active) or 1 (inactive); it is used as an index without a check. The frame is
// drawn on a pixmap the size of the image label, 220×16. A 12-pixel caption band is filled left to
// right from start to end when the gradient is on, or flat with start otherwise.
void TSetupForm::RefreshWindowFrame(int which) {
    const size_t s = size_t(which);
    QLabel* image = m_gradImage[s];
    const QColor start = PanelColor(m_gradPanels[s][0]);
    const QColor end = PanelColor(m_gradPanels[s][1]);
    const QColor text = PanelColor(m_gradPanels[s][2]);
    const bool gradient = m_gradientCheck->isChecked();
    QPixmap picture(image->size());
    picture.fill(palette().color(QPalette::Window));
    QPainter painter(&picture);
    const QRect caption(0, 0, picture.width(), 12);
    if (gradient) {
        QLinearGradient fill(caption.topLeft(), caption.topRight());
        fill.setColorAt(0, start);
        fill.setColorAt(1, end);
        painter.fillRect(caption, fill);
    } else {
        painter.fillRect(caption, start);
    }
    painter.setPen(Qt::black);
    painter.drawRect(caption.adjusted(0, 0, -1, -1));
    QFont font = m_gradFonts[s]->currentFont();
    font.setPointSize(8);
    font.setWeight(QFont::Normal);
    painter.setFont(font);
    painter.setPen(text);
    // With a 220×16 pixmap, the text area is x 2 to 202 and y 2 to 14. This leaves 18 pixels on
    // the right free for the close box.
    const QRect clip = picture.rect().adjusted(2, 2, -18, -2);
    painter.setClipRect(clip);
    painter.drawText(clip, Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral(" Тестовый заголовок "));
    painter.setClipping(false);
    // The 8×8 box sits at x 209, y 2. It is filled with the colour at the band's right end, which
    // is end with a gradient and start without, and it is crossed in the start colour.
    const QRect box(picture.width() - 11, 2, 8, 8);
    painter.fillRect(box, gradient ? end : start);
    painter.setPen(Qt::black);
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    painter.setPen(start);
    painter.drawLine(box.left() + 2, box.top() + 2, box.right() - 2, box.bottom() - 2);
    painter.drawLine(box.right() - 2, box.top() + 2, box.left() + 2, box.bottom() - 2);
    painter.end();
    image->setPixmap(picture);
}
