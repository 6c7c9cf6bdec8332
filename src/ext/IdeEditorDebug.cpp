// The script editor's compile, run and debug commands, the routines it
// offers to scripts, and how it shows the debugger's state: line marks,
// watches, the log and value hints.
#include "ext/IdeEditor.h"

#include "base/Win1251.h"
#include "ext/EditorDialogs.h"
#include "ext/PickTree.h"
#include "ext/SrcResults.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolTip>
#include <algorithm>

namespace {
// Markers of the script text; the higher number wins a line's background.
constexpr int kActiveMarker = 0;
// Each breakpoint line gets two marks: this background and the kBreakSymbol circle. Margin 1 is
// set to show only the circle.
constexpr int kBreakMarker = 1;
constexpr int kBreakSymbol = 2;
// The indicator that draws marked lines' text white.
constexpr int kWhiteText = 8;
// This is Scintilla's indicator style that recolours text. Paired with kWhiteText, it draws the
// text of marked lines white over their coloured background.
constexpr int kIndicTextFore = 17; // INDIC_TEXTFORE
} // namespace

// The routines are added inside OnCompile, not here, so they are registered on CodeExec each time
// the compiler runs that callback. The fetch panel takes the status bar's spare width (stretch 1)
// and shows the compiler's status text.
void TEditor::CreateRoutines() {
    BindSearchResults(*Compiler, this);
    auto* fetchPanel = new QLabel;
    StatusBar->addWidget(fetchPanel, 1);
    Compiler->OnStatus = [fetchPanel](const QString& text) { fetchPanel->setText(text); };
    Compiler->OnCompile = [this] {
        using kscript::TScriptCall;
        kscript::TScriptEngine& e = Compiler->CodeExec;
        // Script strings are Windows-1251 bytes. They are decoded before going to the debug
        // output, and the output box is shown on the first write.
        e.AddFunction("procedure Writeln(s: string)", [this](TScriptCall& c) {
            DebugOut->appendPlainText(Win1251::Decode(c.Str(0)));
            DebugGroupBox->show();
        });
        // A cancelled box, or no InputQuery at all, stores an empty string into the var parameter.
        e.AddFunction("procedure readln(var s: string)", [this](TScriptCall& c) {
            c.SetVarStr(0,
                        Win1251::Encode(Ask(QStringLiteral("Script"), {}, {}).value_or(QString())));
        });
        e.AddClass("TForm");
        e.AddClass("TApplication");
        // Self and Application are only declared here. OnBind in BindDebugger gives them their
        // objects.
        e.AddVariable("Self", "TForm");
        e.AddVariable("Application", "TApplication");
        AddPickTreeRoutines(e, this, CurrentGroup);
        // On cancel the default comes back. For example, Input('T', 'Name', 'x') cancelled returns
        // 'x'.
        e.AddFunction("function Input(ACaption, APrompt, ADefault: String): string",
                      [this](TScriptCall& c) {
                          const QString fallback = Win1251::Decode(c.Str(2));
                          c.ReturnStr(Win1251::Encode(
                              Ask(Win1251::Decode(c.Str(0)), Win1251::Decode(c.Str(1)), fallback)
                                  .value_or(fallback)));
                      });
        // The page is cleared first, so a null list leaves it empty.
        e.AddFunction("procedure ShowWEBPage(List: TStringList)", [this](TScriptCall& c) {
            WebPage->clear();
            if (const kscript::TScriptStringList* list = c.StringList(0)) {
                QStringList lines;
                lines.reserve(list->Lines.size());
                for (const QByteArray& line : list->Lines)
                    lines << Win1251::Decode(line);
                WebPage->setPlainText(lines.join(QLatin1Char('\n')));
            }
        });
        // X is taken as a 1-based column and Y as a 0-based line. On a 3-line page, X=0, Y=99
        // gives line clamp(99, 0, 2) = 2 and column clamp(-1, ...) = 0, which is the start of the
        // last line.
        e.AddFunction("procedure SetWEBPos(X, Y: Integer)", [this](TScriptCall& c) {
            // A position outside the page goes to its nearest place.
            const QTextDocument* doc = WebPage->document();
            const QTextBlock block = doc->findBlockByNumber(
                int(std::clamp<int64_t>(c.Int(1), 0, doc->blockCount() - 1)));
            const int column = int(std::clamp<int64_t>(c.Int(0) - 1, 0, block.length() - 1));
            QTextCursor cursor(block);
            cursor.setPosition(block.position() + column);
            WebPage->setTextCursor(cursor);
            WebPage->ensureCursorVisible();
        });
    };
}

// Without InputQuery every question counts as cancelled: readln gets an empty string and Input
// gets its default.
std::optional<QString> TEditor::Ask(const QString& caption, const QString& prompt,
                                    const QString& text) {
    return InputQuery ? InputQuery(caption, prompt, text) : std::nullopt;
}

void TEditor::BindDebugger() {
    TScriptDebugger& d = *Debugger;
    d.OnCaptionChanged = [this] { setWindowTitle(Debugger->Caption); };
    d.OnLogChanged = [this] { RefreshLog(); };
    d.OnWatchesChanged = [this] { RefreshWatchList(); };
    d.OnMarksChanged = [this] { RefreshMarks(); };
    d.OnCaret = [this](int row, int col) { SetCaret(row, col); };
    d.OnBeforeRun = [this] { DebugOut->clear(); };
    // This gives the engine's Self and Application variables the editor window and the application
    // object.
    d.OnBind = [this] {
        Compiler->CodeExec.SetVariableObject("Self", this);
        Compiler->CodeExec.SetVariableObject("Application", QCoreApplication::instance());
    };
    // The debugger calls this to let pending window events run.
    d.ProcessMessages = [] { QApplication::processEvents(QEventLoop::AllEvents); };

    ed->markerDefine(QsciScintilla::Background, kActiveMarker);
    ed->setMarkerBackgroundColor(QColor(0, 0, 160), kActiveMarker);
    ed->markerDefine(QsciScintilla::Background, kBreakMarker);
    ed->setMarkerBackgroundColor(QColor(192, 0, 0), kBreakMarker);
    ed->markerDefine(QsciScintilla::Circle, kBreakSymbol);
    ed->setMarkerBackgroundColor(QColor(192, 0, 0), kBreakSymbol);
    ed->setMarginMarkerMask(1, 1 << kBreakSymbol);
    ed->SendScintilla(QsciScintillaBase::SCI_INDICSETSTYLE, kWhiteText, kIndicTextFore);
    ed->SendScintilla(QsciScintillaBase::SCI_INDICSETFORE, kWhiteText, QColor(Qt::white));

    // The pointer must rest 400 ms before a value hint is asked for.
    ed->SendScintilla(QsciScintillaBase::SCI_SETMOUSEDWELLTIME, 400);
    connect(ed, &QsciScintillaBase::SCN_DWELLSTART, this, [this](int position, int x, int y) {
        // A negative position means the pointer is not over text. An empty hint shows no tooltip.
        const QString hint = position < 0 ? QString() : HintAt(position);
        if (!hint.isEmpty())
            QToolTip::showText(ed->viewport()->mapToGlobal(QPoint(x, y)), hint, ed);
    });
    connect(ed, &QsciScintillaBase::SCN_DWELLEND, this, [] { QToolTip::hideText(); });
}

// Breakpoint rows are gathered from the current marks and turned from 0-based lines into the
// engine's 1-based rows. The text is returned as Windows-1251 bytes.
QByteArray TEditor::Source() const {
    // Breakpoint marks move with the text; the engine takes them as they now stand.
    QList<int> rows;
    for (int line = ed->markerFindNext(0, 1 << kBreakMarker); line >= 0;
         line = ed->markerFindNext(line + 1, 1 << kBreakMarker))
        rows << line + 1;
    // While a script runs, the engine keeps its own breakpoints and the marks do not replace them.
    if (!Debugger->Running())
        Debugger->SetBreakpoints(rows);
    return Win1251::Encode(ed->text());
}

// ---------------------------------------------------------------- commands

void TEditor::CompileClick() {
    Debugger->Compile(Source());
}

void TEditor::DecompileClick() {
    const QString listing = Debugger->Decompile(Source());
    if (listing.isEmpty())
        return;
    DebugOut->setPlainText(listing);
    DebugGroupBox->show();
}

// If Exit was asked for during the run, the window closes once Run has returned and the script has
// stopped.
void TEditor::RunClick() {
    Debugger->Run(Source());
    FinishPendingClose();
}

void TEditor::StepOverClick() {
    Debugger->StepOver(Source());
    FinishPendingClose();
}

void TEditor::StepIntoClick() {
    Debugger->StepInto(Source());
    FinishPendingClose();
}

void TEditor::PauseClick() {
    Debugger->Pause();
}

void TEditor::ResetClick() {
    Debugger->Reset();
}

// The window closes only when a close is pending and nothing runs. Otherwise the request stays for
// the next command.
void TEditor::FinishPendingClose() {
    if (m_closePending && !Debugger->Running()) {
        m_closePending = false;
        close();
    }
}

// Evaluation needs a running script. The dialog opens with the identifier at the caret.
void TEditor::EvaulateClick() {
    if (!Debugger->Running())
        return;
    TEvaulateForm& form = EvaulateForm();
    form.ExpressionBox->setEditText(CaretWord());
    form.exec();
}

// If an identifier is at the caret, it is added as a watch at once and the watches are refreshed.
// Otherwise the dialog asks for one.
void TEditor::AddWatchClick() {
    const QString word = CaretWord();
    if (word.isEmpty()) {
        AddWatchForm().exec();
        return;
    }
    Debugger->AddWatch(word, QString());
    Debugger->RefreshWatches();
}

// The marks are synced into the engine first, so the toggle acts on the breakpoints where the text
// now has them. Line + 1 converts the 0-based caret line to a 1-based row.
void TEditor::BreakpointClick() {
    int line = 0, index = 0;
    ed->getCursorPosition(&line, &index);
    Source(); // the engine's breakpoints as the marks stand
    Debugger->ToggleBreakpoint(line + 1);
}

// The dialog is created on first use with the editor as parent, then reused.
TEvaulateForm& TEditor::EvaulateForm() {
    if (!m_evaluate)
        m_evaluate = new TEvaulateForm(*Debugger, this);
    return *m_evaluate;
}

TAddWatchForm& TEditor::AddWatchForm() {
    if (!m_addWatch)
        m_addWatch = new TAddWatchForm(*Debugger, this);
    return *m_addWatch;
}

// Only unmodified Delete and Insert are handled. Delete removes the selected watch. Insert clears
// the edit box and opens the add dialog.
bool TEditor::WatchKey(QKeyEvent* key) {
    const auto mods =
        key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (mods != Qt::NoModifier)
        return false;
    if (key->key() == Qt::Key_Delete) {
        Debugger->RemoveWatch(WatchListBox->currentRow());
        return true;
    }
    if (key->key() == Qt::Key_Insert) {
        AddWatchForm().WatchEdit->clear();
        AddWatchForm().exec();
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- showing

QString TEditor::CaretWord() const {
    int line = 0, index = 0;
    ed->getCursorPosition(&line, &index);
    return IdentifierAt(ed->text(line), index);
}

// The text position is turned into line and index, then the identifier there goes to the debugger.
// No identifier gives no hint.
QString TEditor::HintAt(int position) const {
    int line = 0, index = 0;
    ed->lineIndexFromPosition(position, &line, &index);
    const QString word = IdentifierAt(ed->text(line), index);
    return word.isEmpty() ? QString() : Debugger->VariableLine(word);
}

// Debugger rows and columns are 1-based. A row of 0 or less leaves the caret alone, and a column
// below 1 becomes the line start.
void TEditor::SetCaret(int row, int col) {
    if (row <= 0)
        return;
    ed->setCursorPosition(row - 1, qMax(col - 1, 0));
    ed->ensureLineVisible(row - 1);
}

// All indicators and marks are cleared, then rebuilt from the engine's breakpoints. Rows outside
// 1..lines are skipped.
void TEditor::RefreshMarks() {
    // Only the marked lines are touched: the text is never styled again.
    const int length = ed->length();
    ed->SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, kWhiteText);
    ed->SendScintilla(QsciScintillaBase::SCI_INDICATORCLEARRANGE, 0, length);
    ed->markerDeleteAll(kActiveMarker);
    ed->markerDeleteAll(kBreakMarker);
    ed->markerDeleteAll(kBreakSymbol);
    // This fills the white-text indicator over the whole line, line end included.
    const auto paint = [this](int line) {
        const int start = int(ed->positionFromLineIndex(line, 0));
        ed->SendScintilla(QsciScintillaBase::SCI_INDICATORFILLRANGE, start, ed->lineLength(line));
    };
    const int lines = ed->lines();
    for (int row : Debugger->Engine().Breakpoints()) {
        if (row < 1 || row > lines)
            continue;
        ed->markerAdd(row - 1, kBreakMarker);
        ed->markerAdd(row - 1, kBreakSymbol);
        paint(row - 1);
    }
    const int active = Debugger->ActiveLine;
    // The active colour goes only on a line the debugger reports as Active.
    if (active >= 1 && active <= lines && Debugger->MarkOf(active) == TLineMark::Active) {
        ed->markerAdd(active - 1, kActiveMarker);
        paint(active - 1);
    }
    // The view still scrolls to the active line even when that line carries no active mark.
    if (active >= 1 && active <= lines)
        ed->ensureLineVisible(active - 1);
}

// Items are trimmed or appended until the count matches, then every item's text is reset. Existing
// rows and the selection stay in place.
void TEditor::RefreshWatchList() {
    const TScriptDebugger& d = *Debugger;
    // Line i stays watch i: the list is rebuilt only when the count changes.
    while (WatchListBox->count() > d.WatchLines.size())
        delete WatchListBox->takeItem(WatchListBox->count() - 1);
    while (WatchListBox->count() < d.WatchLines.size())
        WatchListBox->addItem(QString());
    for (int i = 0; i < d.WatchLines.size(); ++i)
        WatchListBox->item(i)->setText(d.WatchLines[i]);
}

// The log is rebuilt in full on each change and scrolled to its newest entry.
void TEditor::RefreshLog() {
    Log->clear();
    Log->addItems(Debugger->Log);
    Log->scrollToBottom();
}
