/*
 * Builds the colours page as two tabs: the film list's background picture and overall colour, and
 * a seven-row sample table for the fonts and colours of the details pane's elements. LoadColors
 * binds the page to a base, seeds the working picture from the base's texture and copies
 * CommColors into EditCommColors. From then on, the font and colour buttons edit the selected row
 * of EditCommColors directly, and the sample delegate paints from that same copy. StoreColors
 * passes the working picture and the background swatch's "Color" property to StoreColorsPage. Most
 * handlers return early while no base is bound.
 */
#include "settings/SetupColorsPage.h"

#include "base/Errors.h"
#include "base/FilmClass.h"
#include "base/MyUtils.h"
#include "base/PlatformUtils.h"
#include "settings/Unit17.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>

namespace {

// Row labels of the sample table, in the same order as EditCommColors; the sample texts below
// follow that order too.
const char* const ElementNames[7] = {"Жанр",     "Коробка",         "Актеры",       "Режиссер",
                                     "Компания", "Свойства фильма", "Номера дисков"};
const char* const ElementSamples[7] = {"Комедия",
                                       "Комедия",
                                       "Иван Петров, Мария Сидорова, Олег Смирнов",
                                       "Павел Кузнецов",
                                       "Северная студия, 2003",
                                       "1:24:53 / 624x352x24 / 44100Hz Stereo / 695 Мб",
                                       "[10] [12]"};

// The font of an element: its name and style, the height deciding the size.
QFont ElementFont(const TCommColor& color) {
    // A nonzero F_Height wins and is used by magnitude as a pixel size, so -13 and 13 both give 13
    // px. Only when it is zero does a positive F_Size set points; with both zero the family's
    // default size stays.
    QFont font(color.F_Name);
    if (color.F_Height != 0)
        font.setPixelSize(std::abs(color.F_Height));
    else if (color.F_Size > 0)
        font.setPointSize(color.F_Size);
    const TFontStyles style = ByteToFontStyle(color.F_Style);
    font.setBold(style.Bold);
    font.setItalic(style.Italic);
    return font;
}

// A row of the element preview in the element's edited colours and font.
class TCommSampleDelegate : public QStyledItemDelegate {
public:
    // colorOf maps a table row to its working colour, or to null, in which case the row is painted
    // the default way.
    explicit TCommSampleDelegate(std::function<const TCommColor*(int)> colorOf, QObject* parent)
        : QStyledItemDelegate(parent), m_colorOf(std::move(colorOf)) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const TCommColor* color = m_colorOf(index.row());
        if (!color) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // save/restore keeps this row's font and pen from leaking into the next row drawn with the
        // same painter.
        painter->save();
        painter->fillRect(option.rect, StoredToColor(color->B_Color));
        painter->setFont(ElementFont(*color));
        painter->setPen(StoredToColor(color->F_Color));
        // The text is inset one pixel from the top-left corner of the filled cell.
        painter->drawText(option.rect.adjusted(1, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                          index.data().toString());
        // The base class paint is not called for coloured rows, so focus is drawn here as a dotted
        // frame in the element's foreground colour.
        if (option.state & QStyle::State_HasFocus) {
            painter->setPen(QPen(StoredToColor(color->F_Color), 1, Qt::DotLine));
            painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
        }
        painter->restore();
    }

private:
    std::function<const TCommColor*(int)> m_colorOf;
};

// A fixed 60x21 sunken panel that acts as a colour swatch.
QWidget* Swatch(const char* name) {
    auto* panel = new QFrame;
    panel->setObjectName(QString::fromLatin1(name));
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setFixedSize(60, 21);
    return panel;
}

QPushButton* Button(const char* name, const QString& text) {
    auto* button = new QPushButton(text);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

} // namespace

// The list sheet is added first and the comment sheet second; FocusControl relies on the comment
// sheet being tab index 1.
TSetupColorsPage::TSetupColorsPage(const TSetupChoosers& choosers, QWidget* parent)
    : QWidget(parent), m_choosers(choosers) {
    auto* layout = new QVBoxLayout(this);
    m_pages = new QTabWidget;
    m_pages->setObjectName(QStringLiteral("PageControl2"));
    QWidget* list = MakeListSheet();
    list->setObjectName(QStringLiteral("ColorSheet"));
    QWidget* comment = MakeCommentSheet();
    comment->setObjectName(QStringLiteral("CommentSheet"));
    m_pages->addTab(list, QStringLiteral("Список фильмов"));
    m_pages->addTab(comment, QStringLiteral("Описание фильма"));
    layout->addWidget(m_pages);
}

QWidget* TSetupColorsPage::MakeListSheet() {
    auto* sheet = new QWidget;
    auto* layout = new QVBoxLayout(sheet);
    auto* group = new QGroupBox(QStringLiteral(" Фоновый рисунок "));
    auto* groupLayout = new QVBoxLayout(group);
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("ScrollBox1"));
    m_image = new QLabel;
    m_image->setObjectName(QStringLiteral("Image1"));
    m_image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The filter is installed on both the label and the viewport, so a double click on the picture
    // or on the empty area around a smaller picture opens the loader.
    m_image->installEventFilter(this);
    m_scroll->setWidget(m_image);
    m_scroll->viewport()->installEventFilter(this);
    m_scroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    groupLayout->addWidget(m_scroll, 1);
    m_loadButton = Button("mxFlatButton1", QStringLiteral("Загрузить"));
    QPushButton* clear = Button("mxFlatButton2", QStringLiteral("Очистить"));
    m_backPanel = Swatch("ColorPanel5");
    QPushButton* back = Button("ColorButton6", QStringLiteral("..."));
    back->setFixedWidth(28);
    auto* row = new QHBoxLayout;
    row->addWidget(m_loadButton);
    row->addWidget(clear);
    row->addStretch();
    row->addWidget(new QLabel(QStringLiteral("Общий фон :")));
    row->addWidget(m_backPanel);
    row->addWidget(back);
    groupLayout->addLayout(row);
    layout->addWidget(group);
    connect(m_loadButton, &QPushButton::clicked, this, &TSetupColorsPage::Image1DblClick);
    connect(clear, &QPushButton::clicked, this, &TSetupColorsPage::ClearPictureClick);
    connect(back, &QPushButton::clicked, this, &TSetupColorsPage::ColorButton6Click);
    // No base is bound yet, so this shows the empty 10x10 state.
    ShowPicture();
    return sheet;
}

QWidget* TSetupColorsPage::MakeCommentSheet() {
    auto* sheet = new QWidget;
    auto* layout = new QVBoxLayout(sheet);
    auto* group = new QGroupBox(QStringLiteral(" Настройка элемента "));
    auto* grid = new QGridLayout(group);
    m_fontName = new QLineEdit;
    m_fontName->setObjectName(QStringLiteral("CommFName"));
    QPushButton* font = Button("CommFontButton", QStringLiteral("..."));
    m_fontColor = Swatch("CommFColor");
    QPushButton* fore = Button("CommFColorButton", QStringLiteral("..."));
    m_backColor = Swatch("CommBColor");
    QPushButton* back = Button("CommBColorButton", QStringLiteral("..."));
    for (QPushButton* b : {font, fore, back})
        b->setFixedWidth(28);
    grid->addWidget(new QLabel(QStringLiteral("Шрифт : ")), 0, 0);
    grid->addWidget(m_fontName, 0, 1);
    grid->addWidget(font, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Цвет : ")), 1, 0);
    grid->addWidget(m_fontColor, 1, 1, Qt::AlignLeft);
    grid->addWidget(fore, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Фон : ")), 2, 0);
    grid->addWidget(m_backColor, 2, 1, Qt::AlignLeft);
    grid->addWidget(back, 2, 2);
    auto* notice =
        new QLabel(QStringLiteral("Выберите необходимое для настройки поле в нижнем окне."));
    notice->setWordWrap(true);
    grid->addWidget(notice, 0, 3, 3, 1);
    grid->setColumnStretch(3, 1);
    layout->addWidget(group);
    layout->addWidget(new QLabel(QStringLiteral("Пример")));
    // One row per element, one column for its sample text.
    m_sample = new QTableWidget(7, 1);
    m_sample->setObjectName(QStringLiteral("SampleComm"));
    m_sample->horizontalHeader()->hide();
    m_sample->horizontalHeader()->setStretchLastSection(true);
    m_sample->verticalHeader()->setFixedWidth(100);
    m_sample->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // A minimum of 1 lets CommRowHeight make rows shorter than the style's default minimum section
    // height.
    m_sample->verticalHeader()->setMinimumSectionSize(1);
    m_sample->verticalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_sample->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_sample->setSelectionMode(QAbstractItemView::SingleSelection);
    for (int r = 0; r < 7; ++r) {
        m_sample->setVerticalHeaderItem(r,
                                        new QTableWidgetItem(QString::fromUtf8(ElementNames[r])));
        m_sample->setItem(r, 0, new QTableWidgetItem(QString::fromUtf8(ElementSamples[r])));
        m_sample->setRowHeight(r, 16);
    }
    // The lambda reads m_base at each paint, so it follows both LoadColors and every later edit;
    // without a base, or for a row outside 0..6, it returns null.
    m_sample->setItemDelegate(new TCommSampleDelegate(
        [this](int row) -> const TCommColor* {
            if (!m_base || row < 0 || row >= 7)
                return nullptr;
            return &m_base->EditCommColors[size_t(row)];
        },
        m_sample));
    layout->addWidget(m_sample, 1);
    // Only the new current row is used; the other arguments of the signal are ignored.
    connect(m_sample, &QTableWidget::currentCellChanged, this,
            [this](int row) { SampleCommSelectCell(row); });
    connect(font, &QPushButton::clicked, this, &TSetupColorsPage::CommFontButtonClick);
    // Both colour buttons share one handler; the flag chooses B_Color (true) or F_Color (false).
    connect(fore, &QPushButton::clicked, this, [this] { CommColorButtonClick(false); });
    connect(back, &QPushButton::clicked, this, [this] { CommColorButtonClick(true); });
    return sheet;
}

void TSetupColorsPage::LoadColors(TFilmClass& base) {
    m_base = &base;
    // Reset comes first so that a picture loaded or cleared in an earlier showing does not stay
    // marked as touched.
    m_background.Reset();
    m_background.Picture = ImageOfTexture(base.Texture);
    ShowPicture();
    PaintSwatch(m_backPanel, StoredToColor(base.BackColor));
    // The page edits only this copy, never CommColors itself.
    base.EditCommColors = base.CommColors;
    for (int r = 0; r < 7; ++r)
        m_sample->setRowHeight(r, CommRowHeight(base.EditCommColors[size_t(r)]));
    // The selected element survives reloads; with no current row, currentRow is -1 and is clamped
    // to 0.
    m_element = std::clamp(m_sample->currentRow(), 0, 6);
    ShowElement();
    // Colours can change without any item text changing, so the viewport is repainted explicitly.
    m_sample->viewport()->update();
}

void TSetupColorsPage::StoreColors(TFilmClass& base) {
    // The background colour is read back from the swatch's "Color" property as it was last
    // painted.
    StoreColorsPage(base, m_background,
                    ColorToStored(m_backPanel->property("Color").value<QColor>()));
    // After storing, the picture state is reset so a later store does not apply the same change
    // again.
    m_background.Reset();
}

void TSetupColorsPage::DropWorkingPicture() {
    m_background.Reset();
    ShowPicture();
}

void TSetupColorsPage::ShowPicture() {
    if (m_background.Picture.isNull()) {
        m_image->setPixmap(QPixmap());
        // With no picture, the label shrinks to 10x10 so the scroll area shows nothing to scroll.
        m_image->resize(10, 10);
        return;
    }
    m_image->setPixmap(QPixmap::fromImage(m_background.Picture));
    // The label takes the picture's size, so the scroll area can scroll over all of it.
    m_image->resize(m_background.Picture.size());
}

void TSetupColorsPage::Image1DblClick() {
    // The base is needed for the error message, and the chooser for the file dialog.
    if (!m_base || !m_choosers.OpenFile)
        return;
    // Starts in the last picture folder, falling back to the user's pictures folder.
    QString folder = LoadDialogDir(QString::fromLatin1(kvdPictures));
    if (folder.isEmpty())
        folder = GetSpecialFolder(CSIDL_MYPICTURES);
    const QString file = m_choosers.OpenFile(QStringLiteral("Загрузить фоновый рисунок"), folder,
                                             QStringLiteral("Bitmap files|*.BMP;*.bmp"));
    if (file.isEmpty())
        return;
    try {
        SaveDialogDir(QString::fromLatin1(kvdPictures), QFileInfo(file).absolutePath() + "/");
    } catch (const ERegistryException&) {
        // The folder is only a convenience for the next time.
    }
    // If loading fails, the message is shown and the previous working picture and its Touched flag
    // stay as they were.
    try {
        m_background.Picture = LoadBackgroundPicture(file);
        m_background.Touched = true;
    } catch (const Exception& e) {
        m_base->Prompts().MessageDlg(e.Message(), TMsgDlgType::Error, mbOK);
        return;
    }
    ShowPicture();
}

void TSetupColorsPage::ClearPictureClick() {
    // Clearing also counts as a change: a null picture marked Touched.
    m_background.Picture = QImage();
    m_background.Touched = true;
    ShowPicture();
}

void TSetupColorsPage::ColorButton6Click() {
    if (!m_choosers.Color)
        return;
    const QColor chosen = m_choosers.Color(m_backPanel->property("Color").value<QColor>());
    // An invalid colour means nothing was chosen, and the swatch keeps its colour.
    if (chosen.isValid())
        PaintSwatch(m_backPanel, chosen);
}

void TSetupColorsPage::SampleCommSelectCell(int row) {
    // Rows outside 0..6, such as -1 when the current cell is cleared, keep the previous element.
    if (row < 0 || row >= 7)
        return;
    m_element = row;
    ShowElement();
}

void TSetupColorsPage::ShowElement() {
    if (!m_base)
        return;
    const TCommColor& color = m_base->EditCommColors[size_t(m_element)];
    PaintSwatch(m_fontColor, StoredToColor(color.F_Color));
    PaintSwatch(m_backColor, StoredToColor(color.B_Color));
    m_fontName->setText(color.F_Name);
}

void TSetupColorsPage::CommFontButtonClick() {
    if (!m_base || !m_choosers.Font)
        return;
    TCommColor& color = m_base->EditCommColors[size_t(m_element)];
    // The dialog starts from the family in the edit box; max keeps the point size positive when
    // F_Size is 0.
    QFont initial(m_fontName->text());
    initial.setPointSize(std::max(1, color.F_Size));
    const TFontStyles style = ByteToFontStyle(color.F_Style);
    initial.setBold(style.Bold);
    initial.setItalic(style.Italic);
    if (const std::optional<QFont> chosen = m_choosers.Font(initial)) {
        // A chosen font that has no point size (pixel-sized) keeps the old F_Size.
        const int points = chosen->pointSize() > 0 ? chosen->pointSize() : color.F_Size;
        color.F_Name = chosen->family();
        color.F_Size = points;
        TFontStyles styles;
        styles.Bold = chosen->bold();
        styles.Italic = chosen->italic();
        color.F_Style = FontStyleToByte(styles);
        // F_Height is recomputed from the points because ElementFont prefers the height over
        // F_Size.
        color.F_Height = FontHeightOfPoints(points);
        m_fontName->setText(color.F_Name);
        m_sample->setRowHeight(m_element, CommRowHeight(color));
    }
    m_sample->viewport()->update();
}

void TSetupColorsPage::CommColorButtonClick(bool background) {
    if (!m_base || !m_choosers.Color)
        return;
    TCommColor& color = m_base->EditCommColors[size_t(m_element)];
    // A reference to one of the two stored colours, so the same code edits either one.
    TColorValue& value = background ? color.B_Color : color.F_Color;
    const QColor chosen = m_choosers.Color(StoredToColor(value));
    if (!chosen.isValid())
        return;
    value = ColorToStored(chosen);
    PaintSwatch(background ? m_backColor : m_fontColor, chosen);
    m_sample->viewport()->update();
}

QWidget* TSetupColorsPage::FocusControl() const {
    // Tab 1 is the element sheet; any other tab focuses the load button.
    return m_pages->currentIndex() == 1 ? static_cast<QWidget*>(m_fontName) : m_loadButton;
}

bool TSetupColorsPage::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == m_image || watched == m_scroll->viewport()) &&
        event->type() == QEvent::MouseButtonDblClick) {
        Image1DblClick();
        // Returning true consumes the double click after opening the loader.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ------------------------------------------------------ the dialog's part

void TSetupForm::LoadColors() {
    // The dialog forwards to the page with its own base; the page keeps that base for later
    // handlers.
    m_colorsPage->LoadColors(*m_base);
}

void TSetupForm::StoreColors() {
    m_colorsPage->StoreColors(*m_base);
}
