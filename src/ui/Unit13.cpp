// The description editor: document, toolbars, formatting that follows the
// caret, status bar, placement. The picture panel is in Unit13Pictures.cpp.
#include "ui/Unit13.h"

#include "base/Description.h"
#include "base/DescriptionStyles.h"
#include "base/PlatformUtils.h"
#include "base/gui/WidgetPrompts.h"
#include "ui/Registry.h"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QFontComboBox>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTextBlock>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The toolbar glyphs: drawn here, a letter or sign on a 16-pixel square.
QIcon GlyphIcon(const QString& glyph, const QFont& font, QColor colour = Qt::black) {
    // The pixmap starts transparent so only the glyph shows on the toolbar, and the text is
    // centred in the whole 16 by 16 square, so a two-character glyph such as "A+" gets the same
    // square as a single letter.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font);
    p.setPen(colour);
    p.drawText(pixmap.rect(), Qt::AlignCenter, glyph);
    return QIcon(pixmap);
}

// Lines of an alignment glyph: each line's left and right end.
QIcon AlignIcon(Qt::Alignment align) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(Qt::black);
    // Five lines with their rows spaced unevenly. The extra i / 2 gives y = 3, 5, 8, 10 and 13 for
    // i = 0 to 4.
    for (int i = 0; i < 5; ++i) {
        const int y = 3 + i * 2 + (i > 0 ? i / 2 : 0);
        const int len = (align == Qt::AlignJustify || i % 2 == 0) ? 12 : 8;
        int x = 2;
        // Each line fits in columns 2 to 13. A centred 8-pixel line starts at x = 2 + (12 - 8) / 2
        // = 4, and a right-aligned one at 14 - 8 = 6, so both end at column 13 or before.
        if (align == Qt::AlignHCenter)
            x = 2 + (12 - len) / 2;
        else if (align == Qt::AlignRight)
            x = 14 - len;
        // The end point given to drawLine is inclusive, so a line of len pixels ends at x + len -
        // 1.
        p.drawLine(x, y, x + len - 1, y);
    }
    return QIcon(pixmap);
}

// Two overlapping sheets: the copy glyph no common font draws.
QIcon CopyIcon() {
    // The white brush fills each rectangle. Because the second sheet is drawn after the first, it
    // covers the part of the first sheet's outline that lies beneath it, and the two read as
    // stacked sheets.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawRect(2, 2, 8, 9);
    p.drawRect(6, 5, 8, 9);
    return QIcon(pixmap);
}

// These are only the sizes offered in the size box. Any number can be typed there, and the
// NoInsert policy set below keeps typed sizes out of this list.
const QStringList kFontSizes = {"8",  "9",  "10", "11", "12", "14", "16", "18",
                                "20", "22", "24", "26", "28", "36", "48", "72"};

} // namespace

// ---------------------------------------------------------------- creation

TForm13::TForm13(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form13"));
    setWindowTitle(QStringLiteral("Редактирование описания"));
    // The dialog stays above other windows and is modal, so the caller waits until it is closed.
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setModal(true);
    resize(760, 520);

    // The dialog holds an embedded QMainWindow, flagged as a plain widget. This gives it movable
    // toolbars and a status bar, which a QDialog does not have on its own.
    MainArea = new QMainWindow(this);
    MainArea->setObjectName(QStringLiteral("MainArea"));
    MainArea->setWindowFlags(Qt::Widget);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(MainArea);

    // The document keeps a reference back to the form, so it can reach its handlers. The splitter
    // becomes its parent when the document is added to it.
    rve = new TRichViewEdit(*this);
    Splitter1 = new QSplitter(Qt::Horizontal, MainArea);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->addWidget(rve);
    // CreatePicturePanel makes Panel1 a child of Splitter1, so the splitter has to exist before
    // this call.
    CreatePicturePanel();
    Splitter1->addWidget(Panel1);
    // Only the document has a stretch factor. When the dialog grows, the extra width goes to the
    // text and the picture panel keeps its width.
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setSizes({520, 240});
    MainArea->setCentralWidget(Splitter1);

    sb = new QStatusBar(MainArea);
    sb->setObjectName(QStringLiteral("sb"));
    sb->setSizeGripEnabled(false);
    // The status bar has three panels: the caret position, the modified mark, and a third panel at
    // least 200 pixels wide that takes the rest of the width.
    for (int i = 0; i < 3; ++i) {
        sbPanel[i] = new QLabel(sb);
        sbPanel[i]->setObjectName(QStringLiteral("sbPanel%1").arg(i));
        sbPanel[i]->setFrameShape(QFrame::StyledPanel);
        sbPanel[i]->setMinimumWidth(i == 2 ? 200 : 90);
        sb->addWidget(sbPanel[i], i == 2 ? 1 : 0);
    }
    sbPanel[0]->setAlignment(Qt::AlignCenter);
    MainArea->setStatusBar(sb);

    // The toolbars must exist before the document's signals are connected, because those signals
    // run handlers that enable, disable and check the buttons.
    CreateToolbars();
    ConnectDocument();

    ChooseColour = [this](const QColor& initial) {
        return QColorDialog::getColor(initial, this, QStringLiteral("Цвет"));
    };

    // FormCreate: cut and copy follow the selection, undo and redo the
    // document, paste the clipboard; the picture panel starts visible in
    // the user's picture folder.
    btnCut->setEnabled(false);
    btnCopy->setEnabled(false);
    UpdateUndoRedo();
    ClipboardChange();
    Panel1->setVisible(true);
    // FillFileList reads the filter box's current mask, so this call needs the picture panel to be
    // built first. An empty or missing folder falls back to the home folder.
    SetPictureFolder(GetSpecialFolder(CSIDL_MYPICTURES));
    // These calls bring the controls in line with the document as it is now, before the first
    // keystroke.
    rveCaretMove();
    rveCurTextStyleChanged();
    rveCurParaStyleChanged();
    // The placement is restored last, once every toolbar and the splitter exist.
    RestorePlacement();
}

TForm13::~TForm13() {
    // The placement is saved under the same group name that RestorePlacement reads.
    SavePlacement();
}

// If no Prompts object has been set, a TWidgetPrompts is built on first use and kept for the rest
// of the form's life.
TPrompts& TForm13::Ask() {
    if (Prompts)
        return *Prompts;
    if (!m_ownPrompts)
        m_ownPrompts = std::make_unique<TWidgetPrompts>(this);
    return *m_ownPrompts;
}

// Every toolbar starts at the top and may be moved to any side. Its object name is the only thing
// that tells apart the bars that share a caption.
QToolBar* TForm13::AddToolbar(const char* name, const QString& caption) {
    auto* bar = new QToolBar(caption, MainArea);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setAllowedAreas(Qt::AllToolBarAreas);
    bar->setIconSize(QSize(16, 16));
    MainArea->addToolBar(Qt::TopToolBarArea, bar);
    return bar;
}

// The glyph is drawn in the button's own font at 12 pixels. Toggle buttons are checkable, so they
// keep a checked state that the handlers read.
QToolButton* TForm13::AddButton(QToolBar* bar, const char* name, const QString& hint,
                                const QString& glyph, bool toggle) {
    auto* button = new QToolButton(bar);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(hint);
    button->setAutoRaise(true);
    button->setCheckable(toggle);
    QFont font = button->font();
    font.setPixelSize(12);
    button->setIcon(GlyphIcon(glyph, font));
    bar->addWidget(button);
    return button;
}

void TForm13::CreateToolbars() {
    // Several bars share each of these two captions, so bars with the same caption differ only by
    // their object names.
    const QString standard = QStringLiteral("Стандартная");
    const QString formatting = QStringLiteral("Форматирование");
    Toolbar971 = AddToolbar("Toolbar971", standard);
    btnFind = AddButton(Toolbar971, "btnFind", QStringLiteral("Искать текст"), "?");
    btnReplace = AddButton(Toolbar971, "btnReplace", QStringLiteral("Зменить текст"), "ab");
    Toolbar972 = AddToolbar("Toolbar972", standard);
    btnCut = AddButton(Toolbar972, "btnCut", QStringLiteral("Вырезать в буфер"), "✂");
    btnCopy = AddButton(Toolbar972, "btnCopy", QStringLiteral("Копировать в буфер"), {});
    btnCopy->setIcon(CopyIcon());
    btnPaste = AddButton(Toolbar972, "btnPaste", QStringLiteral("Вставить из буфера"), "▤");
    Toolbar973 = AddToolbar("Toolbar973", standard);
    btnRedo = AddButton(Toolbar973, "btnRedo", QStringLiteral("Повторить"), "↷");
    btnUndo = AddButton(Toolbar973, "btnUndo", QStringLiteral("Отменить"), "↶");
    Toolbar977 = AddToolbar("Toolbar977", standard);
    btnPictures =
        AddButton(Toolbar977, "btnPictures", QStringLiteral("Панель выбора картинок"), "▣", true);

    Toolbar975 = AddToolbar("Toolbar975", formatting);
    cmbFont = new QFontComboBox(Toolbar975);
    cmbFont->setObjectName(QStringLiteral("cmbFont"));
    cmbFont->setToolTip(QStringLiteral("Шрифт"));
    cmbFont->setMaximumWidth(170);
    // This starts the font box on Arial, the same family that ConnectDocument sets as the
    // document's default font.
    cmbFont->setCurrentText(QStringLiteral("Arial"));
    Toolbar975->addWidget(cmbFont);
    cmbFontSize = new QComboBox(Toolbar975);
    cmbFontSize->setObjectName(QStringLiteral("cmbFontSize"));
    cmbFontSize->setToolTip(QStringLiteral("Размер шрифта"));
    cmbFontSize->setEditable(true);
    cmbFontSize->addItems(kFontSizes);
    // With NoInsert, a typed size is applied to the text but is never added to the list of sizes.
    cmbFontSize->setInsertPolicy(QComboBox::NoInsert);
    cmbFontSize->setMinimumContentsLength(3);
    Toolbar975->addWidget(cmbFontSize);

    Toolbar976 = AddToolbar("Toolbar976", formatting);
    QFont boldFont = font();
    boldFont.setPixelSize(13);
    boldFont.setBold(true);
    btnBold = AddButton(Toolbar976, "btnBold", QStringLiteral("Полужирный"), "Ж", true);
    btnBold->setIcon(GlyphIcon(QStringLiteral("Ж"), boldFont));
    btnUnderline = AddButton(Toolbar976, "btnUnderline", QStringLiteral("Подчеркнутый"), "Ч", true);
    btnItalic = AddButton(Toolbar976, "btnItalic", QStringLiteral("Курсив"), "К", true);
    btnStrikeout =
        AddButton(Toolbar976, "btnStrikeout", QStringLiteral("Перечеркнутый"), "З", true);
    // Each button is paired with its style code. The loop gives each button an icon drawn in its
    // own attribute and stores the code that the shared handler reads back.
    const std::pair<QToolButton*, int> attributes[] = {{btnBold, scBold},
                                                       {btnItalic, scItalic},
                                                       {btnUnderline, scUnderline},
                                                       {btnStrikeout, scStrikeOut}};
    for (const auto& [button, tag] : attributes) {
        QFont f = button->font();
        f.setPixelSize(13);
        f.setBold(tag == scBold);
        f.setItalic(tag == scItalic);
        f.setUnderline(tag == scUnderline);
        f.setStrikeOut(tag == scStrikeOut);
        button->setIcon(GlyphIcon(button == btnBold        ? QStringLiteral("Ж")
                                  : button == btnItalic    ? QStringLiteral("К")
                                  : button == btnUnderline ? QStringLiteral("Ч")
                                                           : QStringLiteral("З"),
                                  f));
        button->setProperty("Tag", tag);
        // All four buttons share one handler. The button is captured in the lambda so the handler
        // knows which attribute was clicked.
        connect(button, &QToolButton::clicked, this, [this, b = button] { btnItalicClick(b); });
    }

    Toolbar978 = AddToolbar("Toolbar978", formatting);
    // The group is exclusive, so exactly one alignment button stays checked. The paragraph handler
    // reads which one it is.
    m_alignGroup = new QButtonGroup(this);
    m_alignGroup->setExclusive(true);
    const std::tuple<QToolButton**, const char*, QString, Qt::Alignment> aligns[] = {
        {&btnLeft, "btnLeft", QStringLiteral("По левому краю"), Qt::AlignLeft},
        {&btnCenter, "btnCenter", QStringLiteral("По центру"), Qt::AlignHCenter},
        {&btnRight, "btnRight", QStringLiteral("По правому краю"), Qt::AlignRight},
        {&btnJustify, "btnJustify", QStringLiteral("По ширине"), Qt::AlignJustify}};
    for (const auto& [slot, name, hint, align] : aligns) {
        *slot = AddButton(Toolbar978, name, hint, {}, true);
        (*slot)->setIcon(AlignIcon(align));
        m_alignGroup->addButton(*slot);
        // All four alignment buttons call the same handler. By the time clicked is emitted, the
        // group has already checked the new button, so rveParaStyleConversion sees the new choice.
        connect(*slot, &QToolButton::clicked, this, &TForm13::btnLeftClick);
    }
    btnLeft->setChecked(true);

    Toolbar9710 = AddToolbar("Toolbar9710", formatting);
    btnIdentDec = AddButton(Toolbar9710, "btnIdentDec", QStringLiteral("Уменьшить отступ"), "⇤");
    btnIdentInc = AddButton(Toolbar9710, "btnIdentInc", QStringLiteral("Увеличить отступ"), "⇥");
    Toolbar979 = AddToolbar("Toolbar979", formatting);
    btnFontColor = AddButton(Toolbar979, "btnFontColor", QStringLiteral("Цвет шрифта"), "A");
    btnFontColor->setIcon(GlyphIcon(QStringLiteral("A"), boldFont, Qt::red));
    btnBackColor = AddButton(Toolbar979, "btnBackColor", QStringLiteral("Выделение цветом"), "▮");
    btnBackColor->setIcon(GlyphIcon(QStringLiteral("▮"), boldFont, QColor(0xE0, 0xC0, 0x00)));
    Toolbar974 = AddToolbar("Toolbar974", formatting);
    btnIncSize =
        AddButton(Toolbar974, "btnIncSize", QStringLiteral("Увелиить размер шрифта"), "A+");
    btnDecSize =
        AddButton(Toolbar974, "btnDecSize", QStringLiteral("Уменьшить размер шрифта"), "a-");

    connect(btnFind, &QToolButton::clicked, this, &TForm13::btnFindClick);
    connect(btnReplace, &QToolButton::clicked, this, &TForm13::btnReplaceClick);
    // Cut, copy and paste go straight to the text control's own slots. Only their enabled state is
    // managed here.
    connect(btnCut, &QToolButton::clicked, rve, &QTextEdit::cut);
    connect(btnCopy, &QToolButton::clicked, rve, &QTextEdit::copy);
    connect(btnPaste, &QToolButton::clicked, rve, &QTextEdit::paste);
    connect(btnUndo, &QToolButton::clicked, this, &TForm13::btnUndoClick);
    connect(btnRedo, &QToolButton::clicked, this, &TForm13::btnRedoClick);
    connect(btnPictures, &QToolButton::clicked, this, &TForm13::btnPicturesClick);
    connect(btnIdentDec, &QToolButton::clicked, this, &TForm13::btnIdentDecClick);
    connect(btnIdentInc, &QToolButton::clicked, this, &TForm13::btnIdentIncClick);
    connect(btnFontColor, &QToolButton::clicked, this, &TForm13::btnFontColorClick);
    connect(btnBackColor, &QToolButton::clicked, this, &TForm13::btnBackColorClick);
    connect(btnIncSize, &QToolButton::clicked, this, &TForm13::btnIncSizeClick);
    connect(btnDecSize, &QToolButton::clicked, this, &TForm13::btnDecSizeClick);
    connect(cmbFont, &QComboBox::activated, this, &TForm13::cmbFontClick);
    connect(cmbFontSize, &QComboBox::activated, this, &TForm13::cmbFontSizeClick);
    // A size typed into the box is applied when editing finishes, as well as when an item is
    // picked from the list.
    connect(cmbFontSize->lineEdit(), &QLineEdit::editingFinished, this, &TForm13::cmbFontSizeClick);
    // The filter lets Escape close the dialog from these boxes and lets Enter apply the size.
    for (QWidget* w : {static_cast<QWidget*>(cmbFont), static_cast<QWidget*>(cmbFontSize)})
        w->installEventFilter(this);
}

void TForm13::ConnectDocument() {
    QTextDocument* doc = rve->document();
    // A size of 10 matches m_pendingSize's starting value and the fallback size in
    // cmbFontSizeClick.
    doc->setDefaultFont(QFont(QStringLiteral("Arial"), 10));
    connect(rve, &QTextEdit::currentCharFormatChanged, this, &TForm13::rveCurTextStyleChanged);
    // Any move of the caret refreshes both the position shown in the status bar and the alignment
    // buttons.
    connect(rve, &QTextEdit::cursorPositionChanged, this, [this] {
        rveCaretMove();
        rveCurParaStyleChanged();
    });
    connect(rve, &QTextEdit::textChanged, this, &TForm13::rveChange);
    connect(rve, &QTextEdit::undoAvailable, this, &TForm13::UpdateUndoRedo);
    connect(rve, &QTextEdit::redoAvailable, this, &TForm13::UpdateUndoRedo);
    connect(rve, &QTextEdit::copyAvailable, this, &TForm13::rveSelect);
    // The paste button follows the clipboard even while the document does not change.
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &TForm13::ClipboardChange);
}

// ---------------------------------------------------------------- showing

void TForm13::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The dialog is centred on the available area of its screen each time it is shown.
    if (QScreen* screen = this->screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    // FormActivate runs after the base class has shown the dialog, so the focus and the control
    // states apply to the visible window.
    FormActivate();
}

void TForm13::FormActivate() {
    rve->setFocus();
    // The pictures button is set to match the panel's real visibility.
    btnPictures->setChecked(Panel1->isVisible());
    // Every status display and toolbar control is refreshed from the document as it is when the
    // dialog is shown.
    rveChange();
    rveCaretMove();
    rveCurTextStyleChanged();
    rveCurParaStyleChanged();
}

void TForm13::FocusDocument() {
    // Focus goes back to the text after a toolbar action, but only while the dialog is visible.
    if (isVisible())
        rve->setFocus();
}

bool TForm13::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool fontBox = watched == cmbFont || watched == cmbFontSize;
        // Escape in any widget this form filters closes the dialog with reject(). There is no OK
        // button, so this is how the dialog is closed from the keyboard.
        if (key->key() == Qt::Key_Escape) {
            reject();
            return true;
        }
        // Enter in either font box is consumed here and runs the size handler, so the dialog
        // itself never receives it.
        if (fontBox && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            cmbFontSizeClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- styles

void TForm13::rveStyleConversion(int code) {
    // Builds the style inputs from the toolbar's current state and the pending font, size and
    // colour. StyleConversion turns them into a character format, which is merged into the
    // selection, or into the caret's format when nothing is selected.
    TStyleInputs in;
    in.Bold = btnBold->isChecked();
    in.Italic = btnItalic->isChecked();
    in.Underline = btnUnderline->isChecked();
    in.StrikeOut = btnStrikeout->isChecked();
    in.FontName = m_pendingFont;
    in.FontSize = m_pendingSize;
    // The colour is read only for the two colour codes. It comes from the dynamic property that
    // the colour handlers set just before they call this method.
    if (code == scTextColour || code == scBackColour)
        in.Colour = property("PendingColour").value<QColor>();
    rve->mergeCurrentCharFormat(StyleConversion(code, in));
}

void TForm13::rveParaStyleConversion(int code) {
    // Justify is the choice when none of the other three buttons is checked.
    Qt::Alignment align = Qt::AlignJustify;
    if (btnLeft->isChecked())
        align = Qt::AlignLeft;
    else if (btnRight->isChecked())
        align = Qt::AlignRight;
    else if (btnCenter->isChecked())
        align = Qt::AlignHCenter;
    ApplyParaStyleConversion(rve->textCursor(), code, align);
}

void TForm13::btnItalicClick(QToolButton* button) {
    // The style code comes from the Tag property set in CreateToolbars.
    const int tag = button->property("Tag").toInt();
    const QTextCharFormat style = rve->currentCharFormat();
    bool has = false;
    switch (tag) {
    case scBold:
        // Any weight of at least QFont::Bold counts as bold. A semibold weight of 600 does not.
        has = style.fontWeight() >= QFont::Bold;
        break;
    case scItalic:
        has = style.fontItalic();
        break;
    case scUnderline:
        has = style.fontUnderline();
        break;
    default:
        has = style.fontStrikeOut();
        break;
    }
    // The button follows the caret's style, not its own last state.
    button->setChecked(!has);
    rveStyleConversion(tag);
}

void TForm13::btnLeftClick() {
    rveParaStyleConversion(pcAlignment);
}

void TForm13::btnIdentIncClick() {
    rveParaStyleConversion(pcIndentMore);
}

void TForm13::btnIdentDecClick() {
    rveParaStyleConversion(pcIndentLess);
}

void TForm13::cmbFontClick() {
    // m_updating is set while rveCurTextStyleChanged writes into the box, which stops that change
    // being applied back to the text. Empty text is ignored.
    if (!cmbFont->currentText().isEmpty() && !m_updating) {
        m_pendingFont = cmbFont->currentText();
        rveStyleConversion(scFontName);
    }
    FocusDocument();
}

void TForm13::cmbFontSizeClick() {
    const QString text = cmbFontSize->currentText();
    if (!text.isEmpty() && !m_updating) {
        bool ok = false;
        // Spaces around the number are allowed, so " 14 " gives 14. Text that is not a number,
        // such as "abc", gives 10.
        const int size = text.trimmed().toInt(&ok);
        ApplyFontSize(ok ? size : 10);
    }
    FocusDocument();
}

void TForm13::ApplyFontSize(int size) {
    // ClampFontSize keeps the size in its range. The result is kept as the pending size, which
    // rveStyleConversion reads.
    m_pendingSize = ClampFontSize(size);
    rveStyleConversion(scFontSize);
}

void TForm13::btnIncSizeClick() {
    // The size goes up by one point from the caret's actual size, not to the next size in the
    // list: 10 becomes 11. The document's default font gives the size when the format sets none.
    ApplyFontSize(StyleFontSize(rve->currentCharFormat(), rve->document()->defaultFont()) + 1);
    FocusDocument();
}

void TForm13::btnDecSizeClick() {
    ApplyFontSize(StyleFontSize(rve->currentCharFormat(), rve->document()->defaultFont()) - 1);
    FocusDocument();
}

void TForm13::btnFontColorClick() {
    // Text with no colour of its own starts the chooser at black, and text with no highlight
    // starts it at white.
    const QBrush current = rve->currentCharFormat().foreground();
    const QColor colour =
        ChooseColour(current.style() == Qt::NoBrush ? QColor(Qt::black) : current.color());
    // QColorDialog gives an invalid colour on cancel, and then nothing changes.
    if (!colour.isValid())
        return;
    setProperty("PendingColour", colour);
    rveStyleConversion(scTextColour);
}

void TForm13::btnBackColorClick() {
    const QBrush current = rve->currentCharFormat().background();
    const QColor colour =
        ChooseColour(current.style() == Qt::NoBrush ? QColor(Qt::white) : current.color());
    if (!colour.isValid())
        return;
    setProperty("PendingColour", colour);
    rveStyleConversion(scBackColour);
}

void TForm13::btnUndoClick() {
    // The buttons are refreshed right after the undo, without waiting for the document's signals.
    rve->undo();
    UpdateUndoRedo();
}

void TForm13::btnRedoClick() {
    rve->redo();
    UpdateUndoRedo();
}

// Find and replace search the document from the caret on, starting over at
// the top once.
void TForm13::btnFindClick() {
    // The selected text, if any, is offered as the starting search text.
    bool ok = false;
    const QString text =
        QInputDialog::getText(this, QStringLiteral("Искать текст"), QStringLiteral("Текст:"),
                              QLineEdit::Normal, rve->textCursor().selectedText(), &ok);
    if (!ok || text.isEmpty())
        return;
    // QTextEdit::find searches forward from the caret and selects the match. On a miss, the caret
    // moves to the top and the search runs once more. If that also misses, the caret stays at the
    // top.
    if (!rve->find(text)) {
        rve->moveCursor(QTextCursor::Start);
        if (!rve->find(text))
            Ask().MessageDlg(QStringLiteral("Текст \"%1\" не найден").arg(text),
                             TMsgDlgType::Information, mbOK);
    }
}

void TForm13::btnReplaceClick() {
    bool ok = false;
    const QString what = QInputDialog::getText(this, QStringLiteral("Зменить текст"),
                                               QStringLiteral("Что заменить:"), QLineEdit::Normal,
                                               rve->textCursor().selectedText(), &ok);
    if (!ok || what.isEmpty())
        return;
    const QString with =
        QInputDialog::getText(this, QStringLiteral("Зменить текст"),
                              QStringLiteral("Чем заменить:"), QLineEdit::Normal, {}, &ok);
    if (!ok)
        return;
    // The edit block is opened on the document, so every replacement made inside it is undone in a
    // single step.
    QTextCursor edit(rve->document());
    edit.beginEditBlock();
    int count = 0;
    // Each search starts after the text just inserted. So replacing "a" with "aa" does not find
    // the new text again, and the loop ends. With the default flags, matching ignores case.
    for (QTextCursor found = rve->document()->find(what); !found.isNull();
         found = rve->document()->find(what, found)) {
        found.insertText(with);
        ++count;
    }
    edit.endEditBlock();
    // The count is shown even when it is zero.
    Ask().MessageDlg(QStringLiteral("Заменено: %1").arg(count), TMsgDlgType::Information, mbOK);
}

// ---------------------------------------------------------------- following

void TForm13::rveCurTextStyleChanged() {
    // The controls are set while m_updating is 1, so the font and size handlers do not apply their
    // new values back to the text. Setting a button's checked state does not emit clicked.
    m_updating = 1;
    const QTextCharFormat style = rve->currentCharFormat();
    const QStringList families = style.fontFamilies().toStringList();
    // A format that names no family shows the document's default family.
    cmbFont->setCurrentText(families.isEmpty() ? rve->document()->defaultFont().family()
                                               : families.first());
    cmbFontSize->setCurrentText(
        QString::number(StyleFontSize(style, rve->document()->defaultFont())));
    btnBold->setChecked(style.fontWeight() >= QFont::Bold);
    btnItalic->setChecked(style.fontItalic());
    btnUnderline->setChecked(style.fontUnderline());
    btnStrikeout->setChecked(style.fontStrikeOut());
    m_updating = 0;
}

void TForm13::rveCurParaStyleChanged() {
    // The masked alignment is tested as justify, then centre, then right. Anything else, including
    // a block with no alignment set, shows as left.
    const Qt::Alignment align =
        rve->textCursor().blockFormat().alignment() & Qt::AlignHorizontal_Mask;
    if (align & Qt::AlignJustify)
        btnJustify->setChecked(true);
    else if (align & Qt::AlignHCenter)
        btnCenter->setChecked(true);
    else if (align & Qt::AlignRight)
        btnRight->setChecked(true);
    else
        btnLeft->setChecked(true);
}

void TForm13::rveCaretMove() {
    const QTextCursor c = rve->textCursor();
    // The status shows the column within the paragraph, then the paragraph number, both counted
    // from zero. The start of the text shows "0: 0".
    sbPanel[0]->setText(QStringLiteral("%1: %2").arg(c.positionInBlock()).arg(c.blockNumber()));
}

void TForm13::rveChange() {
    // The modified mark follows undo availability, so undoing every edit clears it again.
    sbPanel[1]->setText(rve->document()->isUndoAvailable() ? QStringLiteral("Изменено")
                                                           : QString());
    UpdateUndoRedo();
}

void TForm13::UpdateUndoRedo() {
    btnUndo->setEnabled(rve->document()->isUndoAvailable());
    btnRedo->setEnabled(rve->document()->isRedoAvailable());
    sbPanel[1]->setText(rve->document()->isUndoAvailable() ? QStringLiteral("Изменено")
                                                           : QString());
}

void TForm13::rveSelect(bool available) {
    // copyAvailable reports whether there is a selection, and cut and copy are enabled only while
    // there is one.
    btnCut->setEnabled(available);
    btnCopy->setEnabled(available);
}

void TForm13::InsertPicture(const QImage& picture) {
    // AddDescriptionImage registers the picture with the document under a name. An empty name
    // means nothing is inserted.
    const QString name = AddDescriptionImage(*rve->document(), picture);
    if (!name.isEmpty())
        rve->textCursor().insertImage(name);
}

void TForm13::ClipboardChange() {
    // canPaste goes through the document control's canInsertFromMimeData, so a picture on the
    // clipboard also enables paste.
    btnPaste->setEnabled(rve->canPaste());
}

// ---------------------------------------------------------------- placement

void TForm13::RestorePlacement() {
    RestoreWindowPlacement(PlacementGroup(QStringLiteral("EditForm")), *this, *MainArea);
}

void TForm13::SavePlacement() {
    SaveWindowPlacement(PlacementGroup(QStringLiteral("EditForm")), *this, *MainArea);
}

// ---------------------------------------------------------------- document

TRichViewEdit::TRichViewEdit(TForm13& form) : m_form(form) {
    setObjectName(QStringLiteral("rve"));
    // Rich text is accepted on paste and drop, so formatting and pictures come along with the
    // text.
    setAcceptRichText(true);
}

bool TRichViewEdit::canInsertFromMimeData(const QMimeData* source) const {
    // Clipboard data that holds only a picture is accepted here, in addition to what QTextEdit
    // accepts itself.
    return source->hasImage() || QTextEdit::canInsertFromMimeData(source);
}

void TRichViewEdit::insertFromMimeData(const QMimeData* source) {
    // A pasted picture is read once and becomes one of the description's
    // own; pasted HTML shows only pictures the description already has.
    if (source->hasImage() && !source->hasHtml()) {
        // The picture goes in at the caret through the form, which stores it with the description.
        m_form.InsertPicture(qvariant_cast<QImage>(source->imageData()));
        return;
    }
    QTextEdit::insertFromMimeData(source);
}

QVariant TRichViewEdit::loadResource(int type, const QUrl&) {
    // Pictures come from the description alone: nothing pasted or typed
    // can make the editor read a file or an address.
    return DescriptionLoadResource(type);
}

void TRichViewEdit::keyPressEvent(QKeyEvent* event) {
    // Escape in the text closes the dialog instead of reaching QTextEdit.
    if (event->key() == Qt::Key_Escape) {
        m_form.reject();
        return;
    }
    QTextEdit::keyPressEvent(event);
}
