/*
 * Runs the script editor's highlighter setup over a working copy of the editor styles. Execute
 * copies the caller's styles in. FontClick and ColorClick each change one attribute through the
 * ChooseFontStyle and ChooseColor hooks, and ShowStyles reapplies the copy to the read-only sample
 * so every change shows at once. The copy goes back to the caller only when the dialog is
 * accepted. The font-style dialog works the same way, editing a copy of one attribute and writing
 * it back only on OK.
 */
#include "ext/SetupEditor.h"

#include <Qsci/qsciscintilla.h>

#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFont>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The sample holds a comment, keywords, identifiers, a number, strings and symbols, so each
// highlighted attribute appears. It is UTF-8 text and is read as such, because the sample editor
// is set to UTF-8.
const char kSample[] = "{ Пример скрипта }\n"
                       "procedure Show(S: string);\n"
                       "var\n"
                       "  I: Integer;\n"
                       "begin\n"
                       "  I := 42 + Length(S); // число\n"
                       "  Writeln('Строка ' + IntToStr(I));\n"
                       "end;\n";

// Font style and colour of an attribute: the face and size are the
// editor's own, so only the four styles and the colour are offered.
bool FontStyleDialog(QWidget* parent, THighlightAttr& attr) {
    QDialog dlg(parent);
    dlg.setWindowTitle(QStringLiteral("Настройки шрифта"));
    auto* bold = new QCheckBox(QStringLiteral("Жирный"), &dlg);
    auto* italic = new QCheckBox(QStringLiteral("Курсив"), &dlg);
    auto* underline = new QCheckBox(QStringLiteral("Подчёркнутый"), &dlg);
    auto* strike = new QCheckBox(QStringLiteral("Зачёркнутый"), &dlg);
    bold->setChecked(attr.Bold);
    italic->setChecked(attr.Italic);
    underline->setChecked(attr.Underline);
    strike->setChecked(attr.StrikeOut);
    QColor color = attr.Foreground;
    auto* colorButton = new QPushButton(QStringLiteral("Цвет..."), &dlg);
    // The colour lives in a local captured by reference, so a chosen colour reaches Attr only if
    // the dialog ends with OK. A cancelled colour dialog returns an invalid colour and leaves the
    // local unchanged.
    QObject::connect(colorButton, &QPushButton::clicked, &dlg, [&] {
        const QColor chosen = QColorDialog::getColor(color, &dlg);
        if (chosen.isValid())
            color = chosen;
    });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dlg);
    for (QWidget* w : {static_cast<QWidget*>(bold), static_cast<QWidget*>(italic),
                       static_cast<QWidget*>(underline), static_cast<QWidget*>(strike),
                       static_cast<QWidget*>(colorButton), static_cast<QWidget*>(buttons)})
        layout->addWidget(w);
    // On Cancel, Attr is left untouched and false is returned; the check boxes and the colour are
    // read back only on accept.
    if (dlg.exec() != QDialog::Accepted)
        return false;
    attr.Bold = bold->isChecked();
    attr.Italic = italic->isChecked();
    attr.Underline = underline->isChecked();
    attr.StrikeOut = strike->isChecked();
    attr.Foreground = color;
    return true;
}

} // namespace

TSetupEditForm::TSetupEditForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("SetupEditForm"));
    setWindowTitle(QStringLiteral("Настройки редактора скриптов"));
    ListBox = new QListWidget(this);
    ListBox->setObjectName(QStringLiteral("ListBox"));
    ListBox->addItems({QStringLiteral("Основной фон"), QStringLiteral("Основной шрифт"),
                       QStringLiteral("Ключевые слова"), QStringLiteral("Комментарии"),
                       QStringLiteral("Идентификаторы"), QStringLiteral("Числа"),
                       QStringLiteral("Строки"), QStringLiteral("Символы")});
    ListBox->setFixedWidth(160);
    FontButton = new QPushButton(QStringLiteral("Настройки шрифта"), this);
    ColorButton = new QPushButton(QStringLiteral("Настройки фона"), this);
    // Both buttons start disabled, and the currentRowChanged handler enables them once a row is
    // selected, since FontClick and ColorClick need an entry to act on.
    FontButton->setEnabled(false);
    ColorButton->setEnabled(false);
    Sample = new QsciScintilla(this);
    PasSyn = new TEditorLexer(Sample);
    Sample->setLexer(PasSyn);
    Sample->setUtf8(true);
    Sample->setText(QString::fromUtf8(kSample));
    Sample->setReadOnly(true);
    Sample->setMinimumSize(360, 200);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* side = new QVBoxLayout;
    side->addWidget(ListBox, 1);
    side->addWidget(FontButton);
    side->addWidget(ColorButton);
    auto* top = new QHBoxLayout;
    top->addLayout(side);
    top->addWidget(Sample, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(buttons);

    // The choices go through these hooks so a test can answer them; by default they open the real
    // dialogs, parented to this form.
    ChooseFontStyle = [this](THighlightAttr& attr) { return FontStyleDialog(this, attr); };
    ChooseColor = [this](const QColor& initial) { return QColorDialog::getColor(initial, this); };
    connect(ListBox, &QListWidget::currentRowChanged, this, [this](int row) {
        FontButton->setEnabled(row >= 0);
        ColorButton->setEnabled(row >= 0);
    });
    connect(FontButton, &QPushButton::clicked, this, &TSetupEditForm::FontClick);
    connect(ColorButton, &QPushButton::clicked, this, &TSetupEditForm::ColorClick);
}

TAttrIndex TSetupEditForm::AttrOfEntry(int row) {
    // Rows 0 (background) and 1 (main font) both map to attrSpace, so the eight list entries cover
    // seven attributes. Any other row, -1 included, also falls back to attrSpace.
    static constexpr TAttrIndex kEntries[] = {attrSpace,      attrSpace,  attrKey,    attrComment,
                                              attrIdentifier, attrNumber, attrString, attrSymbol};
    return row >= 0 && row < 8 ? kEntries[row] : attrSpace;
}

bool TSetupEditForm::Execute(TEditorStyles& styles) {
    // Working on a copy is what lets Cancel drop every change: the caller's styles are written
    // only after an accepted exec.
    Styles = styles;
    ShowStyles();
    // No entry starts selected, so the buttons stay or become disabled until the user picks one.
    ListBox->setCurrentRow(-1);
    if (exec() != QDialog::Accepted)
        return false;
    styles = Styles;
    return true;
}

void TSetupEditForm::FontClick() {
    if (ListBox->currentRow() < 0)
        return;
    THighlightAttr& attr = Styles.Attr[AttrOfEntry(ListBox->currentRow())];
    // The attribute is edited through a copy, so a cancelled style dialog leaves it as it was.
    THighlightAttr changed = attr;
    if (!ChooseFontStyle(changed))
        return;
    attr = changed;
    ShowStyles();
}

void TSetupEditForm::ColorClick() {
    if (ListBox->currentRow() < 0)
        return;
    THighlightAttr& attr = Styles.Attr[AttrOfEntry(ListBox->currentRow())];
    // An attribute without a valid background of its own starts the choice from attrSpace's
    // background. For example, picking Comments with no background set opens the dialog on the
    // main background colour.
    const QColor initial =
        attr.Background.isValid() ? attr.Background : Styles.Attr[attrSpace].Background;
    const QColor chosen = ChooseColor(initial);
    // An invalid colour means the dialog was cancelled, and nothing changes.
    if (!chosen.isValid())
        return;
    attr.Background = chosen;
    ShowStyles();
}

void TSetupEditForm::ShowStyles() {
    // Reapplies every attribute to the sample's lexer with a fixed Courier New 10 font, then
    // recolours the sample text so the change shows.
    PasSyn->Apply(Styles, QFont(QStringLiteral("Courier New"), 10));
    Sample->recolor();
}
