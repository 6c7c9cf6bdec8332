#pragma once
// The debugger of the script editor apart from its window: the run state,
// the line the paused script stands on, a pending resume, the watches, the
// message log and the caption. The window shows what this class holds and
// forwards its commands here; tests drive it without a window.
#include "ext/script/MyCompiler.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

class QEventLoop;

// How a line of the script text is drawn: a breakpoint wins over the line
// the script stands on.
enum class TLineMark { None, Breakpoint, Active };

class TScriptDebugger {
public:
    explicit TScriptDebugger(TCompiler& compiler);
    ~TScriptDebugger();
    TScriptDebugger(const TScriptDebugger&) = delete;
    TScriptDebugger& operator=(const TScriptDebugger&) = delete;

    TCompiler& Compiler;
    kscript::TScriptEngine& Engine() { return Compiler.CodeExec; }
    const kscript::TScriptEngine& Engine() const { return Compiler.CodeExec; }

    // Row and column (from 1) of the line where a paused script stands; 0 or
    // -1 mean none.
    int32_t ActiveLine = 0;
    int32_t ActiveCol = 0;
    // Set by Run while a script is paused; the wait consumes it.
    bool ResumeRequest = false;
    // The watched names and the line shown for each.
    QStringList WatchNames;
    QStringList WatchLines;
    // The lines of the message list.
    QStringList Log;
    QString Caption = QStringLiteral("Редактор скриптов - Kinolent");

    // ---- What the window shows; unset hooks are not called.
    std::function<void()> OnCaptionChanged;
    std::function<void()> OnLogChanged;
    std::function<void()> OnWatchesChanged;
    // The line marks changed (active line or breakpoints).
    std::function<void()> OnMarksChanged;
    // Puts the caret of the script text on Row and Col (from 1).
    std::function<void(int row, int col)> OnCaret;
    // Before a run: clear the debug output, bind Self and Application.
    std::function<void()> OnBeforeRun;
    std::function<void()> OnBind;
    // The script has paused and is about to wait (a breakpoint, a step, Pause).
    std::function<void()> OnPaused;
    // Lets the window's messages through while a script runs.
    std::function<void()> ProcessMessages;

    bool Running() const { return Engine().State() != kscript::EngineState::Idle; }
    bool Paused() const { return Engine().State() == kscript::EngineState::Paused; }

    // ---- Commands.
    // Compiles Source and fills the log. Refused (False) while a script runs.
    bool Compile(const QByteArray& source);
    // The bytecode listing after a successful compile; empty otherwise.
    QString Decompile(const QByteArray& source);
    // Paused: resume. Otherwise compile and run.
    void Run(const QByteArray& source);
    // Running: one step. Otherwise compile and run stepping from the first line.
    void StepOver(const QByteArray& source) { Step(source, false); }
    void StepInto(const QByteArray& source) { Step(source, true); }
    void Pause();
    void Reset();

    // ---- Breakpoints and line marks (rows from 1).
    void ToggleBreakpoint(int row);
    // Replaces the breakpoints (the window's marks after the text changed).
    void SetBreakpoints(const QList<int>& rows);
    TLineMark MarkOf(int row) const;

    // ---- Variables.
    // Name + " = " + value text while a script runs and the name has a value
    // text; empty otherwise.
    QString VariableLine(const QString& name) const;
    // The first line of a watch added by the add-watch dialog.
    QString NewWatchLine(const QString& name) const;
    // The result line of the evaluate dialog.
    QString EvaluateLine(const QString& expression) const;
    void AddWatch(const QString& name, const QString& line);
    void RemoveWatch(int index);
    void RefreshWatches();

private:
    void Step(const QByteArray& source, bool into);
    void Execute();
    void SetCaption(const QString& caption);
    void SetActive(int row, int col);
    void WaitWhilePaused();
    void Wake();
    void LogChanged();
    void MarksChanged();
    QEventLoop* m_wait = nullptr;
    bool m_woken = false;
};

// The Pascal identifier around character Index of Line; empty when there is
// none. Index may stand just after the word.
QString IdentifierAt(const QString& line, int index);
