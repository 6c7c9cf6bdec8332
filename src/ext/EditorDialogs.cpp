/*
 * Builds the script editor's three small dialogs in code and wires their buttons either to the
 * debugger or to the shared script text. The watch and evaluate dialogs act at once when they are
 * shown with their field already filled: the watch form adds the name and closes, and the evaluate
 * form shows the result. The find dialog serves both find and replace, and the replace flag
 * decides which widgets exist. So ReplaceEdit is null in a find dialog and BackwardRadio is null
 * in a replace dialog. Every search goes through QScintilla's findFirst on the editor and never
 * wraps past the end of the text.
 */
#include "ext/EditorDialogs.h"

#include "ext/script/ScriptDebugger.h"

#include <Qsci/qsciscintilla.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

// ---------------------------------------------------------------- add watch

TAddWatchForm::TAddWatchForm(TScriptDebugger& debugger, QWidget* parent)
    : QDialog(parent), m_debugger(debugger) {
    setObjectName(QStringLiteral("AddWatchForm"));
    setWindowTitle(QStringLiteral("Add Watch"));
    WatchEdit = new QLineEdit(this);
    WatchEdit->setObjectName(QStringLiteral("WatchEdit"));
    AddButton = new QPushButton(QStringLiteral("Add Watch"), this);
    // Default button, so Enter in the name field presses Add Watch.
    AddButton->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto* fields = new QHBoxLayout;
    fields->addWidget(new QLabel(QStringLiteral("Variable : "), this));
    fields->addWidget(WatchEdit, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(AddButton);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    connect(AddButton, &QPushButton::clicked, this, &TAddWatchForm::AddClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Returns the debugger's own list by reference, so a change made through it changes the debugger's
// watches.
QStringList& TAddWatchForm::WatchNames() {
    return m_debugger.WatchNames;
}

void TAddWatchForm::AddClick() {
    // Every press adds exactly one watch, an empty name too.
    const QString name = WatchEdit->text().trimmed();
    // The trimmed name is both the watch's name and the argument of NewWatchLine, whose result is
    // passed as the watch's line. The field is then cleared, so the next showing starts empty and
    // does not add again by itself.
    m_debugger.AddWatch(name, m_debugger.NewWatchLine(name));
    WatchEdit->clear();
    accept();
}

void TAddWatchForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A name filled in before the dialog is shown is added without a press. The add is queued to
    // the event loop, so the dialog finishes showing before AddClick accepts and closes it.
    if (WatchEdit->text().isEmpty())
        WatchEdit->setFocus();
    else
        QTimer::singleShot(0, this, &TAddWatchForm::AddClick);
}

// ---------------------------------------------------------------- evaluate

TEvaulateForm::TEvaulateForm(const TScriptDebugger& debugger, QWidget* parent)
    : QDialog(parent), m_debugger(debugger) {
    setObjectName(QStringLiteral("EvaulateForm"));
    setWindowTitle(QStringLiteral("EvaulateForm"));
    ExpressionBox = new QComboBox(this);
    ExpressionBox->setEditable(true);
    // Pressing Enter does not add a typed expression to the drop-down list.
    ExpressionBox->setInsertPolicy(QComboBox::NoInsert);
    ExpressionBox->setObjectName(QStringLiteral("ExpressionBox"));
    ResultMemo = new QPlainTextEdit(this);
    ResultMemo->setReadOnly(true);
    ResultMemo->setObjectName(QStringLiteral("ResultMemo"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Expression : "), this));
    layout->addWidget(ExpressionBox);
    layout->addWidget(new QLabel(QStringLiteral("Result :"), this));
    layout->addWidget(ResultMemo, 1);
    resize(360, 220);
    // Enter in the editable field is the only way to evaluate; the dialog has no button.
    connect(ExpressionBox->lineEdit(), &QLineEdit::returnPressed, this, &TEvaulateForm::Evaluate);
}

void TEvaulateForm::Evaluate() {
    // Each evaluation replaces the previous result rather than adding to it.
    ResultMemo->clear();
    const QString expression = ExpressionBox->currentText().trimmed();
    // The expression is trimmed and upper-cased before the debugger sees it, so " x " is evaluated
    // as "X".
    ResultMemo->appendPlainText(m_debugger.EvaluateLine(expression.toUpper()));
}

void TEvaulateForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A pre-filled expression is evaluated as soon as the dialog opens. The text is then selected,
    // so typing replaces it.
    if (!ExpressionBox->currentText().isEmpty())
        Evaluate();
    ExpressionBox->lineEdit()->selectAll();
    ExpressionBox->setFocus();
}

// ---------------------------------------------------------------- find, replace

TFindDialog::TFindDialog(QsciScintilla& text, bool replace, QWidget* parent)
    : QDialog(parent), m_text(text) {
    setWindowTitle(replace ? QStringLiteral("Replace") : QStringLiteral("Find"));
    setObjectName(replace ? QStringLiteral("ReplaceDialog") : QStringLiteral("FindDialog"));
    FindEdit = new QLineEdit(this);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Find what:"), FindEdit);
    // ReplaceEdit is created only here, so it stays null in a find dialog.
    if (replace) {
        ReplaceEdit = new QLineEdit(this);
        form->addRow(QStringLiteral("Replace with:"), ReplaceEdit);
    }
    CaseCheck = new QCheckBox(QStringLiteral("Match case"), this);
    WordCheck = new QCheckBox(QStringLiteral("Match whole word only"), this);
    form->addRow(CaseCheck);
    form->addRow(WordCheck);
    auto* buttons = new QDialogButtonBox(this);
    auto* next = buttons->addButton(QStringLiteral("Find Next"), QDialogButtonBox::ActionRole);
    // Find Next is the default button, so Enter repeats the search.
    next->setDefault(true);
    connect(next, &QPushButton::clicked, this, &TFindDialog::FindNext);
    if (replace) {
        connect(buttons->addButton(QStringLiteral("Replace"), QDialogButtonBox::ActionRole),
                &QPushButton::clicked, this, &TFindDialog::ReplaceOnce);
        connect(buttons->addButton(QStringLiteral("Replace All"), QDialogButtonBox::ActionRole),
                &QPushButton::clicked, this, &TFindDialog::ReplaceAll);
    } else {
        // The direction choice exists only in the find dialog; replace always searches down.
        auto* forward = new QRadioButton(QStringLiteral("Down"), this);
        BackwardRadio = new QRadioButton(QStringLiteral("Up"), this);
        forward->setChecked(true);
        auto* direction = new QHBoxLayout;
        direction->addWidget(BackwardRadio);
        direction->addWidget(forward);
        form->addRow(QStringLiteral("Direction:"), direction);
    }
    connect(buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole),
            &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

bool TFindDialog::Search(bool forward) {
    const QString what = FindEdit->text();
    if (what.isEmpty())
        return false;
    // A backward search starts before the current match, not inside it.
    int line = -1, index = -1;
    if (!forward && m_text.hasSelectedText()) {
        int l2, i2;
        m_text.getSelection(&line, &index, &l2, &i2);
    }
    // The arguments are: plain text rather than a regular expression, the case and whole-word
    // boxes, no wrap-around, the direction, and a start position. A start of -1,-1 means the
    // caret. Returns false when nothing more is found before the start or end of the text.
    return m_text.findFirst(what, false, CaseCheck->isChecked(), WordCheck->isChecked(), false,
                            forward, line, index);
}

bool TFindDialog::FindNext() {
    // BackwardRadio is null in a replace dialog, so that dialog always searches forward.
    return Search(!BackwardRadio || !BackwardRadio->isChecked());
}

bool TFindDialog::ReplaceOnce() {
    const QString what = FindEdit->text();
    if (what.isEmpty())
        return false;
    const Qt::CaseSensitivity cs = CaseCheck->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // If the selection is not already the sought text, compared with the case box only, the next
    // match is found and selected first; with none left nothing is replaced. For example, with
    // nothing selected, the first press both finds and replaces the next match.
    if (m_text.selectedText().compare(what, cs) != 0 && !Search(true))
        return false;
    m_text.replace(ReplaceEdit->text());
    // Selects the following match so the next press replaces it; returns false when that was the
    // last one.
    return Search(true);
}

int TFindDialog::ReplaceAll() {
    if (FindEdit->text().isEmpty())
        return 0;
    int count = 0;
    // All replacements form one undo step, so a single Undo restores the whole text.
    m_text.beginUndoAction();
    bool found = m_text.findFirst(FindEdit->text(), false, CaseCheck->isChecked(),
                                  WordCheck->isChecked(), false, true, 0, 0);
    while (found) {
        m_text.replace(ReplaceEdit->text());
        ++count;
        // findNext repeats the search with the same settings from the current position. An empty
        // find text has already returned 0, before any undo group was opened.
        found = m_text.findNext();
    }
    m_text.endUndoAction();
    return count;
}
