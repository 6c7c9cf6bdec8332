#pragma once
// The script engine: compiles a Pascal-like script (Windows-1251 source) to
// bytecode and runs it in a VM with line information, breakpoints, stepping,
// variable look-up and a bytecode listing.
//
// Typical use:
//   TScriptEngine e;
//   e.OnCompile = [&] { e.AddFunction("function Twice(X: Integer): Integer",
//                                     [](TScriptCall& c) { c.Return(2 * c.Int(0)); }); };
//   e.Script = source;
//   if (e.Compile() && !e.Execute()) show(e.LastError().Text);
//
// Everything runs on the calling thread. A run is always stoppable: OnIdle
// comes at least every 50 ms of running, and Stop() acts at the next
// instruction. Scripts cannot reach files, processes, libraries or windows
// except through the routines the host registers.
#include "ScriptObjects.h"
#include "ScriptProgram.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <vector>

namespace kscript {
class Vm;
class TScriptEngine;

enum class MessageKind { Error, Warning, Hint };

// One compiler message; Row and Col count from 1.
struct ScriptMessage {
    MessageKind Kind = MessageKind::Error;
    int Row = 0, Col = 0;
    QString Text;
    // "[Error] (row:col): text", as the editor lists messages.
    QString ToString() const;
};

// Run-time error codes.
enum ErrorCode : int {
    erNoError = 0,
    erCustomError = 1, // RaiseException
    erException = 2,   // an exception of a host routine
    erDivideByZero = 3,
    erOutOfRange = 4,
    erNilObject = 5,     // nil or freed object used
    erConvertError = 6,  // StrToInt, StrToFloat, EncodeDate...
    erOutOfMemory = 7,   // the script data limit
    erStackOverflow = 8, // the call depth limit
    erStepLimit = 9,     // the instruction limit of headless runs
    erFormatError = 10,
};

struct ScriptError {
    int Code = erNoError;
    QString Param; // the detail: a host exception's message, a bad value
    QString Text;  // the message for Code and Param
    int Row = 0, Col = 0;
    int Proc = 0; // routine number (0 is the main block)
    int Pos = 0;  // bytecode position within that routine
};
// The text of an error code with its parameter, from the message table.
QString ErrorText(int code, const QString& param);

// A host routine's exception with a message: reported as erException.
struct ScriptHostError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The arguments and result of one call of a host routine. Index i counts the
// declared parameters from 0.
class TScriptCall {
public:
    int Count() const { return int(m_args.size()); }
    Value Arg(int i) const;
    QByteArray Str(int i) const;
    int64_t Int(int i) const;
    double Real(int i) const;
    bool Bool(int i) const;
    // An object parameter; nullptr for nil.
    ScriptObject* Object(int i) const;
    TScriptStringList* StringList(int i) const;
    // Writes a var parameter.
    void SetVar(int i, const Value& v);
    void SetVarStr(int i, const QByteArray& s) { SetVar(i, Value::Str(s)); }
    // The result of a function.
    void Return(const Value& v) { m_result = v; }
    void ReturnStr(const QByteArray& s) { m_result = Value::Str(s); }
    void ReturnInt(int64_t v) { m_result = Value::Int(v); }
    void ReturnBool(bool b) { m_result = Value::Bool(b); }
    void ReturnReal(double d) { m_result = Value::Real(d); }
    // Hands a new object to the script (a TStringList result, say); the run
    // owns it from then on. Results, var strings and string lists count
    // against the run's data limit: past it the run ends out of memory.
    void ReturnObject(std::unique_ptr<ScriptObject> object);
    // Ends the run out of memory, before a big result is built, when
    // Bytes more would not fit under the data limit.
    void Reserve(int64_t bytes);
    // Data the host keeps on the script's behalf (rows of a picker, say)
    // counts against the run's data limit: the run ends out of memory when
    // TotalBytes, all such data held now, passes it.
    void ChargeHostData(int64_t totalBytes);

private:
    friend class Vm;
    TScriptCall(Vm& vm, std::vector<Value> args) : m_vm(vm), m_args(std::move(args)) {}
    Vm& m_vm;
    std::vector<Value> m_args;
    Value m_result;
};
using HostRoutine = std::function<void(TScriptCall&)>;

// What the debugger shows of one variable.
struct VariableValue {
    bool Found = false;
    int TypeCode = 0; // see TypeCode; 1-10 and 17-20 have a value text
    bool HasText = false;
    QString Text; // the value text: 10 quoted, 19 "#" + char, 20 "#" + code
};

enum class EngineState { Idle, Running, Paused };

struct HostVariable {
    QByteArray Name;
    QByteArray TypeName;
    int Slot = -1;
    Value Initial;
};

class TScriptEngine {
public:
    TScriptEngine();
    ~TScriptEngine();
    TScriptEngine(const TScriptEngine&) = delete;
    TScriptEngine& operator=(const TScriptEngine&) = delete;

    // The source text, Windows-1251.
    QByteArray Script;

    // --- Registration: call these from OnCompile, which fires at the start of
    // every compilation. Declarations are parsed by the script's own parser;
    // a bad declaration makes the compilation fail with a message.
    // A constant of an ordinal type ("Longint", "Integer", ...).
    void AddConstant(const QByteArray& name, const QByteArray& typeName, int64_t value);
    // A routine: "function Name(A: string; var B: Integer): TStringList" or
    // "procedure Name;". Exceptions the routine throws end the run with
    // erException and their message.
    void AddFunction(const QByteArray& declaration, HostRoutine routine);
    // A global variable of a named type; its value is set with SetVariable
    // (typically from OnExecute) and SetVariableObject.
    void AddVariable(const QByteArray& name, const QByteArray& typeName);
    // An opaque class type for host objects (a window, the application).
    void AddClass(const QByteArray& name);
    // Binds a host object to a variable of a registered class during a run.
    bool SetVariableObject(const QByteArray& name, QObject* object);
    bool SetVariable(const QByteArray& name, const Value& value);

    // --- Compilation.
    // Compiles Script: True on success. The first error stops.
    bool Compile();
    bool Compiled() const { return m_program != nullptr; }
    const QList<ScriptMessage>& Messages() const { return m_messages; }
    // The bytecode listing of the compiled script, naming each instruction's
    // source row and column.
    QString Listing() const;

    // --- Running.
    // Runs the compiled script to its end: True unless a run-time error ended
    // it (a stopped run is not an error; see Stopped()).
    bool Execute();
    const ScriptError& LastError() const { return m_error; }
    bool Stopped() const { return m_stopped; }
    EngineState State() const { return m_state; }

    // Debugging; each acts on a running script. StepInto and StepOver on an
    // idle engine make the next Execute pause at the first line.
    void Stop();
    void Pause();
    void Resume();
    void StepInto();
    void StepOver();
    // Line breakpoints by source row (from 1). A row without code breaks at
    // the routine's next row with code.
    void SetBreakpoint(int row, bool on);
    bool HasBreakpoint(int row) const { return m_breakpoints.count(row) != 0; }
    void ClearBreakpoints();
    const std::set<int>& Breakpoints() const { return m_breakpoints; }
    // Where a paused or running script stands.
    int CurrentRow() const;
    int CurrentCol() const;
    // Looks a variable up while a script runs: in the main block among the
    // globals only; in a routine among its locals, then its parameters, then
    // the globals. Name is compared without regard to case.
    VariableValue LookupVariable(const QByteArray& name) const;

    // --- Limits. Zero switches a limit off.
    uint64_t InstructionLimit = 0;   // for headless runs and fuzzing
    size_t MemoryLimit = 256u << 20; // bytes of script data
    int CallDepthLimit = 10000;

    // --- Events (Sender is implied: the engine that fires them).
    std::function<void()> OnCompile;                    // register the host's names here
    std::function<void()> OnExecute;                    // before a run: bind variables here
    std::function<void()> OnAfterExecute;               // after a run
    std::function<void(int row, int col)> OnLineInfo;   // each statement while running
    std::function<void(int row, int col)> OnBreakpoint; // a breakpoint was hit
    std::function<void()> OnIdle;                       // at least every 50 ms of running
    // While paused the engine waits here; the hook should block (run a local
    // event loop, say) until Resume, StepInto, StepOver or Stop is called.
    // Without a hook the engine runs a local event loop of its own.
    std::function<void()> WaitWhilePaused;

private:
    friend class Vm;
    friend class Compiler;
    struct HostRoutineDecl {
        QByteArray declaration;
        HostRoutine routine;
    };
    struct HostConstant {
        QByteArray name, typeName;
        int64_t value;
    };
    std::vector<HostRoutineDecl> m_hostRoutines;
    std::vector<HostConstant> m_hostConstants;
    std::vector<HostVariable> m_hostVariables;
    std::vector<QByteArray> m_hostClasses;

    std::unique_ptr<Program> m_program;
    QList<ScriptMessage> m_messages;
    ScriptError m_error;
    bool m_stopped = false;
    EngineState m_state = EngineState::Idle;
    std::set<int> m_breakpoints;
    int m_pendingStep = 0; // 1 step into, 2 step over before a run
    Vm* m_vm = nullptr;    // while running
};

} // namespace kscript
