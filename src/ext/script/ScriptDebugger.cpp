/*
 * Connects a script engine to an editor window as a debugger. The constructor installs callbacks
 * on the compiler and on the engine that update the caption, the active-line mark and the watches,
 * and every change is reported through optional On* hooks. While a script is paused, the engine
 * calls WaitWhilePaused, which runs a nested event loop so the window stays live; Run, Step and
 * Reset end that loop through Wake. A resume is requested through ResumeRequest and carried out
 * once the wait returns or at the next idle callback. WatchNames and WatchLines are parallel lists
 * that stay the same length.
 */
#include "ext/script/ScriptDebugger.h"

#include <QEventLoop>

using kscript::EngineState;

TScriptDebugger::TScriptDebugger(TCompiler& compiler) : Compiler(compiler) {
    // The optional OnBind hook runs first, then the caption shows the running state.
    Compiler.OnExecute = [this] {
        if (OnBind)
            OnBind();
        SetCaption(QStringLiteral("Editor - Running"));
    };
    // Clears the active mark when a run ends; MarkOf shows only rows above 0, so row 0 marks no
    // line.
    Compiler.OnAfterExecute = [this] {
        SetCaption(QStringLiteral("Editor"));
        SetActive(0, 0);
    };
    Compiler.OnBreakpoint = [this](int row, int col) {
        // A breakpoint hit outside a run is ignored. Otherwise the engine is paused and the caret
        // and the watches follow the stop.
        if (!Running())
            return;
        SetCaption(QStringLiteral("Editor - Paused"));
        Engine().Pause();
        if (OnCaret)
            OnCaret(row, col);
        RefreshWatches();
    };
    Compiler.OnLineInfo = [this](int row, int col) {
        // Outside a pause, the active mark is cleared only when one is shown.
        if (Paused()) {
            SetActive(row, col);
            // A step or a pause lands here: the watches show the new values.
            RefreshWatches();
        } else if (ActiveLine > 0) {
            SetActive(-1, -1);
        }
    };
    Compiler.OnIdle = [this] {
        // Runs during execution: it pumps window messages and carries out a resume that was
        // requested while no wait loop was running.
        if (ProcessMessages)
            ProcessMessages();
        if (ResumeRequest) {
            ResumeRequest = false;
            Engine().Resume();
            SetActive(0, 0);
        }
    };
    // The engine calls this while paused, and it blocks inside the nested loop.
    Engine().WaitWhilePaused = [this] { WaitWhilePaused(); };
}

// The callbacks capture this, so they are all cleared before the debugger goes away.
TScriptDebugger::~TScriptDebugger() {
    Compiler.OnExecute = nullptr;
    Compiler.OnAfterExecute = nullptr;
    Compiler.OnBreakpoint = nullptr;
    Compiler.OnLineInfo = nullptr;
    Compiler.OnIdle = nullptr;
    Engine().WaitWhilePaused = nullptr;
}

// ---------------------------------------------------------------- running

bool TScriptDebugger::Compile(const QByteArray& source) {
    // Recompiling would pull the program from under the paused run.
    if (Running())
        return false;
    // The log is replaced by the new messages and the caret moves to the first message. The
    // success line is added only when compiling succeeds.
    kscript::TScriptEngine& e = Engine();
    e.Script = source;
    const bool ok = e.Compile();
    Log.clear();
    for (const kscript::ScriptMessage& m : e.Messages())
        Log << m.ToString();
    if (!e.Messages().isEmpty() && OnCaret)
        OnCaret(e.Messages().first().Row, e.Messages().first().Col);
    if (ok)
        Log << QStringLiteral("Succesfully compiled");
    LogChanged();
    return ok;
}

QString TScriptDebugger::Decompile(const QByteArray& source) {
    // Returns an empty string when compilation fails.
    return Compile(source) ? Engine().Listing() : QString();
}

void TScriptDebugger::Execute() {
    if (OnBeforeRun)
        OnBeforeRun();
    kscript::TScriptEngine& e = Engine();
    // Success adds only a log line. A failure logs the error's text, position, procedure and
    // bytecode position, then moves the caret to the error.
    if (e.Execute()) {
        Log << QStringLiteral("Succesfully Execute");
        LogChanged();
        return;
    }
    const kscript::ScriptError& err = e.LastError();
    Log << QStringLiteral("Runtime Error: %1 at [%2:%3] bytecode pos:%4:%5")
               .arg(err.Text)
               .arg(err.Row)
               .arg(err.Col)
               .arg(err.Proc)
               .arg(err.Pos);
    LogChanged();
    if (OnCaret)
        OnCaret(err.Row, err.Col);
}

void TScriptDebugger::Run(const QByteArray& source) {
    // While paused, Run requests a resume, which WaitWhilePaused carries out once Wake ends its
    // loop. While running freely it does nothing; otherwise it compiles and runs.
    if (Paused()) {
        ResumeRequest = true;
        Wake();
        return;
    }
    if (Running())
        return;
    if (Compile(source))
        Execute();
}

void TScriptDebugger::Step(const QByteArray& source, bool into) {
    kscript::TScriptEngine& e = Engine();
    if (Running()) {
        // Paused: one statement on. Running freely: the script stops at its
        // next statement (over calls for Step Over).
        into ? e.StepInto() : e.StepOver();
        Wake();
        return;
    }
    // When not running, the step mode is armed before execution starts, so the script stops at its
    // first statement.
    if (!Compile(source))
        return;
    into ? e.StepInto() : e.StepOver();
    RefreshWatches();
    Execute();
}

void TScriptDebugger::Pause() {
    // A pause is requested only for a running script that is not already paused.
    if (Running() && !Paused())
        Engine().Pause();
}

void TScriptDebugger::Reset() {
    if (!Running())
        return;
    // Stopping alone would leave a paused script inside its wait loop, so Wake ends that loop as
    // well.
    Compiler.Stop();
    Wake();
    RefreshWatches();
}

void TScriptDebugger::WaitWhilePaused() {
    // The window stays live while the script waits; Run, a step or Reset ends
    // the wait.
    QEventLoop loop;
    // m_wait lets Wake reach this loop; it is cleared before returning, so a later Wake does
    // nothing.
    m_wait = &loop;
    if (OnPaused)
        OnPaused();
    // A handler may already have resumed, stepped or stopped the script.
    if (Paused() && !m_woken)
        loop.exec();
    // Both fields are reset for the next pause. m_woken records a Wake that arrives before exec,
    // because a quit sent to a QEventLoop before exec does not end the later exec.
    m_woken = false;
    m_wait = nullptr;
    // A resume requested during the wait is carried out here, after the loop has ended.
    if (ResumeRequest) {
        ResumeRequest = false;
        Engine().Resume();
        SetActive(0, 0);
    }
}

void TScriptDebugger::Wake() {
    // Does nothing when no wait loop is running.
    if (m_wait) {
        m_woken = true;
        m_wait->quit();
    }
}

// ---------------------------------------------------------------- marks

void TScriptDebugger::ToggleBreakpoint(int row) {
    Engine().SetBreakpoint(row, !Engine().HasBreakpoint(row));
    MarksChanged();
}

void TScriptDebugger::SetBreakpoints(const QList<int>& rows) {
    // Replaces the whole breakpoint set, without raising MarksChanged as ToggleBreakpoint does.
    Engine().ClearBreakpoints();
    for (int row : rows)
        Engine().SetBreakpoint(row, true);
}

TLineMark TScriptDebugger::MarkOf(int row) const {
    // A breakpoint mark takes precedence over the active-line mark on the same row.
    if (Engine().HasBreakpoint(row))
        return TLineMark::Breakpoint;
    if (ActiveLine > 0 && row == ActiveLine)
        return TLineMark::Active;
    return TLineMark::None;
}

void TScriptDebugger::SetActive(int row, int col) {
    // An unchanged position raises no MarksChanged.
    if (row == ActiveLine && col == ActiveCol)
        return;
    ActiveLine = row;
    ActiveCol = col;
    MarksChanged();
}

// ---------------------------------------------------------------- variables

QString TScriptDebugger::VariableLine(const QString& name) const {
    // Returns empty when not running or when the name has no displayable value; RefreshWatches
    // stores this as the watch line.
    if (!Running())
        return QString();
    const kscript::VariableValue v = Engine().LookupVariable(name.toLatin1());
    if (!v.Found || !v.HasText)
        return QString();
    return name + QStringLiteral(" = ") + v.Text;
}

QString TScriptDebugger::NewWatchLine(const QString& name) const {
    // Unlike VariableLine, a failed lookup gives its reason: either an unknown name or a value
    // without text.
    const QString unknown = name + QStringLiteral(": Unknown variable");
    if (!Running())
        return unknown;
    const kscript::VariableValue v = Engine().LookupVariable(name.toLatin1());
    if (!v.Found)
        return unknown;
    if (!v.HasText)
        return name + QStringLiteral(": Unknown type");
    return name + QStringLiteral(": ") + v.Text;
}

QString TScriptDebugger::EvaluateLine(const QString& expression) const {
    // Outside a run, no lookup is made.
    const kscript::VariableValue v =
        Running() ? Engine().LookupVariable(expression.toLatin1()) : kscript::VariableValue();
    if (!v.Found)
        return QStringLiteral("Unknown variable");
    return v.HasText ? v.Text : QStringLiteral("Unknown type");
}

void TScriptDebugger::AddWatch(const QString& name, const QString& line) {
    WatchNames << name;
    WatchLines << line;
    if (OnWatchesChanged)
        OnWatchesChanged();
}

void TScriptDebugger::RemoveWatch(int index) {
    if (index < 0 || index >= WatchNames.size())
        return;
    WatchNames.removeAt(index);
    WatchLines.removeAt(index);
    if (OnWatchesChanged)
        OnWatchesChanged();
}

void TScriptDebugger::RefreshWatches() {
    // The lines are rebuilt from the names, one per name and in the same order.
    WatchLines.clear();
    for (const QString& name : WatchNames)
        WatchLines << (Running() ? VariableLine(name)
                                 : name + QStringLiteral(": Unknown variable"));
    if (OnWatchesChanged)
        OnWatchesChanged();
}

// ---------------------------------------------------------------- hooks

void TScriptDebugger::SetCaption(const QString& caption) {
    Caption = caption;
    if (OnCaptionChanged)
        OnCaptionChanged();
}

void TScriptDebugger::LogChanged() {
    if (OnLogChanged)
        OnLogChanged();
}

void TScriptDebugger::MarksChanged() {
    if (OnMarksChanged)
        OnMarksChanged();
}

namespace {
bool IsIdentChar(QChar c) {
    // Only ASCII letters, digits and '_' count as identifier characters.
    return c.unicode() < 128 && (c.isLetterOrNumber() || c == QLatin1Char('_'));
}
} // namespace

QString IdentifierAt(const QString& line, int index) {
    // The index is clamped to 0..size, so a caret at the end of the line still finds the word
    // before it.
    index = qBound(0, index, int(line.size()));
    int start = index, end = index;
    // With "x := foo_1+2" and index 6, start moves back to 5 and end forward to 10, giving
    // "foo_1"; with "12ab" the leading digits are skipped, giving "ab".
    while (start > 0 && IsIdentChar(line[start - 1]))
        --start;
    while (end < line.size() && IsIdentChar(line[end]))
        ++end;
    // A word starts with a letter or "_"; skip a leading run of digits.
    while (start < end && line[start].isDigit())
        ++start;
    return line.mid(start, end - start);
}
