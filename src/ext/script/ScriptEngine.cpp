/*
 * Runs the engine's compile-and-run cycle over the compiler and the VM: Compile collects host
 * names through OnCompile and keeps a Program only on success, and Execute runs it on a
 * stack-local Vm. m_vm is non-null only while Execute is under way, so Stop, Pause, Resume,
 * stepping and breakpoint changes reach the VM only then; when idle they only update engine state.
 * Listing turns the kept Program back into text, naming each instruction's row and column.
 * ErrorText maps run-time codes and their parameter to messages.
 */
#include "ScriptEngine.h"

#include "ScriptCompiler.h"
#include "ScriptVM.h"
#include "base/Win1251.h"

#include <QScopeGuard>

namespace kscript {

QString ScriptMessage::ToString() const {
    const char* kind =
        Kind == MessageKind::Error ? "Error" : (Kind == MessageKind::Warning ? "Warning" : "Hint");
    // Formats as "[Warning] (3:7): text" for a warning at row 3, column 7.
    return QStringLiteral("[%1] (%2:%3): %4").arg(QLatin1String(kind)).arg(Row).arg(Col).arg(Text);
}

// The one table of run-time messages.
QString ErrorText(int code, const QString& param) {
    switch (code) {
    case erNoError:
        return QString();
    case erCustomError:
        // RaiseException and conversion failures carry their whole message in Param, so it is
        // returned unchanged.
        return param;
    case erException:
        return QStringLiteral("Exception: ") + param;
    case erDivideByZero:
        return QStringLiteral("Division by zero");
    case erOutOfRange:
        return param.isEmpty() ? QStringLiteral("Out of range") : param;
    case erNilObject:
        return QStringLiteral("Object is nil or freed");
    case erConvertError:
        return param;
    case erOutOfMemory:
        return QStringLiteral("Out of script memory");
    case erStackOverflow:
        return QStringLiteral("Call depth limit reached");
    case erStepLimit:
        return QStringLiteral("Instruction limit reached");
    case erFormatError:
        return QStringLiteral("Invalid format '%1'").arg(param);
    default:
        // An unknown code falls back to its number, so code 42 with no parameter reads "Error 42".
        return param.isEmpty() ? QStringLiteral("Error %1").arg(code) : param;
    }
}

TScriptEngine::TScriptEngine() = default;
TScriptEngine::~TScriptEngine() = default;

void TScriptEngine::AddConstant(const QByteArray& name, const QByteArray& typeName, int64_t value) {
    m_hostConstants.push_back({name, typeName, value});
}

void TScriptEngine::AddFunction(const QByteArray& declaration, HostRoutine routine) {
    m_hostRoutines.push_back({declaration, std::move(routine)});
}

void TScriptEngine::AddVariable(const QByteArray& name, const QByteArray& typeName) {
    HostVariable v;
    v.Name = name;
    v.TypeName = typeName;
    m_hostVariables.push_back(v);
}

void TScriptEngine::AddClass(const QByteArray& name) {
    m_hostClasses.push_back(name);
}

// Names match without regard to case, and only the first match is set. Initial keeps the value for
// runs to come; during a run, the live global slot is also written when the VM yields one.
bool TScriptEngine::SetVariable(const QByteArray& name, const Value& value) {
    for (HostVariable& v : m_hostVariables) {
        if (v.Name.toUpper() != name.toUpper())
            continue;
        v.Initial = value;
        if (m_vm)
            if (Value* slot = m_vm->GlobalSlot(v.Slot))
                *slot = value;
        return true;
    }
    return false;
}

bool TScriptEngine::SetVariableObject(const QByteArray& name, QObject* object) {
    // Objects are handles into the running VM's object table, so binding needs both a run and a
    // compiled program with slot types.
    if (!m_vm || !m_program)
        return false;
    for (const HostVariable& v : m_hostVariables) {
        // A variable still at slot -1 has no global slot to type-check, so it is passed over.
        if (v.Name.toUpper() != name.toUpper() || v.Slot < 0)
            continue;
        const TypeInfo& t = m_program->types[size_t(m_program->globalTypes[size_t(v.Slot)])];
        if (t.kind != TK::Class)
            return false;
        // The VM takes ownership of the wrapper and returns the handle the script will see;
        // SetVariable then stores it both live and in Initial.
        const int64_t h = m_vm->AddObject(std::make_unique<HostObject>(t.classId, object));
        return SetVariable(name, Value::Obj(h));
    }
    return false;
}

bool TScriptEngine::Compile() {
    // Refused during a run, since the running VM reads m_program and the registration lists.
    if (m_vm)
        return false;
    // The old program is dropped first, so a failed compile leaves Compiled() false rather than
    // keeping a stale program.
    m_program.reset();
    m_messages.clear();
    // Registrations are rebuilt from scratch each time, so OnCompile must add every host name
    // again; nothing carries over from the previous compile.
    m_hostRoutines.clear();
    m_hostConstants.clear();
    m_hostVariables.clear();
    m_hostClasses.clear();
    if (OnCompile)
        OnCompile();
    auto program = std::make_unique<Program>();
    try {
        Compiler c(*this, *program);
        c.CompileProgram(Script);
    } catch (const CompileError& e) {
        // Only the first error is reported: the compiler throws and nothing after it is parsed.
        m_messages.append({MessageKind::Error, e.row, e.col, e.text});
        return false;
    }
    m_program = std::move(program);
    return true;
}

bool TScriptEngine::Execute() {
    if (m_vm)
        return false;
    m_error = ScriptError();
    m_stopped = false;
    if (!m_program) {
        m_error.Code = erCustomError;
        m_error.Param = QStringLiteral("The script is not compiled");
        m_error.Text = m_error.Param;
        return false;
    }
    Vm vm(*this, *m_program);
    // However the run ends, the host hears that it ended (an editor leaves
    // its running state). On a failure's way out the run's own failure goes
    // on; one of the hook's is dropped.
    auto ended = qScopeGuard([this] {
        try {
            if (OnAfterExecute)
                OnAfterExecute();
        } catch (...) {
        }
    });
    bool ok = false;
    {
        m_vm = &vm;
        m_state = EngineState::Running;
        // On every way out, a failure the machine does not catch included,
        // the engine lets go of the machine and is idle for the next run.
        const auto idle = qScopeGuard([this] {
            m_vm = nullptr;
            m_state = EngineState::Idle;
            // Object handles of this run mean nothing in the next one.
            for (HostVariable& v : m_hostVariables)
                if (v.Initial.k == VK::Obj)
                    v.Initial = Value();
        });
        // A StepInto or StepOver made while idle is handed to the VM before OnExecute, so the run
        // pauses at its first line. It is then cleared, so only this one run steps.
        if (m_pendingStep)
            vm.StartStepping(m_pendingStep);
        m_pendingStep = 0;
        if (OnExecute)
            OnExecute();
        ok = vm.Run();
    }
    // On a normal end the guard is dismissed and the hook is called directly. The idle guard has
    // already run by then, so the hook sees State() Idle, and an exception it throws reaches the
    // caller.
    ended.dismiss();
    if (OnAfterExecute)
        OnAfterExecute();
    return ok;
}

void TScriptEngine::Stop() {
    if (m_vm)
        m_vm->RequestStop();
    // Also cancels a step requested while idle, so Stop before Execute undoes StepInto or
    // StepOver.
    m_pendingStep = 0;
}

void TScriptEngine::Pause() {
    if (m_vm && m_state == EngineState::Running)
        m_vm->RequestPause();
}

void TScriptEngine::Resume() {
    // Continue takes the same codes as m_pendingStep: 0 resumes freely, 1 steps into, 2 steps
    // over.
    if (m_vm && m_state == EngineState::Paused)
        m_vm->Continue(0);
}

void TScriptEngine::StepInto() {
    if (m_vm)
        m_vm->Continue(1);
    else
        m_pendingStep = 1;
}

void TScriptEngine::StepOver() {
    if (m_vm)
        m_vm->Continue(2);
    else
        m_pendingStep = 2;
}

void TScriptEngine::SetBreakpoint(int row, bool on) {
    if (on)
        m_breakpoints.insert(row);
    else
        m_breakpoints.erase(row);
    // m_breakpoints stays the one record of breakpoints; a running VM rebuilds its own lookup from
    // it after each change.
    if (m_vm)
        m_vm->RebuildBreakpoints();
}

void TScriptEngine::ClearBreakpoints() {
    m_breakpoints.clear();
    if (m_vm)
        m_vm->RebuildBreakpoints();
}

int TScriptEngine::CurrentRow() const {
    return m_vm ? m_vm->Row() : 0;
}
int TScriptEngine::CurrentCol() const {
    return m_vm ? m_vm->Col() : 0;
}

VariableValue TScriptEngine::LookupVariable(const QByteArray& name) const {
    return m_vm ? m_vm->Lookup(name) : VariableValue();
}

namespace {
const char* OpName(Op op) {
    static const char* const names[] = {
        "NOP",     "PUSHI",    "PUSHK", "POP",  "DUP",    "SWAP",       "LOADG",    "STOREG",
        "LOADL",   "STOREL",   "REFG",  "REFL", "DEREF",  "STOREREF",   "INDEX",    "REFINDEX",
        "FIELD",   "REFFIELD", "ADDI",  "SUBI", "MULI",   "DIVI",       "MODI",     "ADDL",
        "SUBL",    "MULL",     "DIVL",  "MODL", "ADDR",   "SUBR",       "MULR",     "DIVR",
        "ADDS",    "NEGI",     "NEGL",  "NEGR", "ANDI",   "ORI",        "XORI",     "NOTI",
        "SHLI",    "SHRI",     "NOTB",  "XORB", "CMP",    "IN",         "SETBUILD", "SETADD",
        "SETSUB",  "SETMUL",   "CONV",  "JMP",  "JZ",     "JNZ",        "CALL",     "RET",
        "CALLB",   "CALLH",    "LINE",  "TRY",  "POPTRY", "ENDFINALLY", "PUSHJUMP", "RAISE",
        "MAKEARR", "HALT"};
    // The names are indexed by Op value, so their order must follow the enum. The assertion stops
    // the build when the count differs from Op::Halt + 1.
    static_assert(sizeof(names) / sizeof(names[0]) == size_t(Op::Halt) + 1);
    return names[size_t(op)];
}

QString ConstText(const Value& v) {
    switch (v.k) {
    case VK::Int:
        return QString::number(v.i);
    case VK::Real:
        return QString::fromLatin1(FloatToStr(v.d));
    case VK::Str:
        // Strings are cut to their first 40 bytes before decoding, keeping listing lines short.
        return QLatin1Char('\'') + Win1251::Decode(v.s.left(40)) + QLatin1Char('\'');
    case VK::Char:
        return QStringLiteral("#%1").arg(v.i);
    case VK::Bool:
        return v.i ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return QStringLiteral("<value>");
    }
}
} // namespace

QString TScriptEngine::Listing() const {
    if (!m_program)
        return QString();
    const Program& p = *m_program;
    QString out;
    for (size_t n = 0; n < p.procs.size(); ++n) {
        const ProcInfo& pr = p.procs[n];
        out += QStringLiteral("[%1] %2 (params %3, locals %4)\n")
                   .arg(n)
                   .arg(QString::fromLatin1(pr.name))
                   .arg(pr.paramCount)
                   .arg(pr.slotTypes.size());
        // Each routine owns code positions entry up to end, exclusive; a negative entry lists no
        // instructions.
        for (int pc = pr.entry; pc >= 0 && pc < pr.end; ++pc) {
            const Instr& in = p.code[size_t(pc)];
            QString args;
            switch (in.op) {
            case Op::PushK:
                args = ConstText(p.consts[size_t(in.a)]);
                break;
            case Op::Call:
                args = QString::fromLatin1(p.procs[size_t(in.a)].name);
                break;
            case Op::CallB:
                args = QStringLiteral("%1, %2")
                           .arg(QString::fromLatin1(p.builtinNames[size_t(in.a)]))
                           .arg(in.b);
                break;
            case Op::CallH:
                args = QStringLiteral("%1, %2")
                           .arg(QString::fromLatin1(p.hostNames[size_t(in.a)]))
                           .arg(in.b);
                break;
            case Op::Line:
                args = QStringLiteral("%1:%2").arg(in.a).arg(in.b);
                break;
            default:
                args = QStringLiteral("%1, %2").arg(in.a).arg(in.b);
                break;
            }
            // The offset is relative to the routine's entry, right-aligned in 5 columns, and the
            // opcode name is left-aligned in 10 (a negative field width). An instruction at pc 12
            // in a routine entered at 10 shows offset 2.
            out += QStringLiteral("  %1  [%2:%3]  %4 %5\n")
                       .arg(pc - pr.entry, 5)
                       .arg(p.pos[size_t(pc)].row)
                       .arg(p.pos[size_t(pc)].col)
                       .arg(QLatin1String(OpName(in.op)), -10)
                       .arg(args);
        }
    }
    return out;
}

} // namespace kscript
