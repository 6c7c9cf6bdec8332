#pragma once
// The bytecode VM. Calls keep their frames on an explicit stack (no C++
// recursion per script call); errors unwind to the innermost try block.
// Internal to the engine.
#include "ScriptEngine.h"
#include "ScriptOps.h"

#include <QElapsedTimer>
#include <algorithm>
#include <unordered_map>

class QEventLoop;

namespace kscript {

// Ends a run whatever try blocks the script has: a stop (code 0) or a limit.
struct VmAbort {
    int code;
    QString param;
};

class Vm {
public:
    Vm(TScriptEngine& engine, const Program& program);
    ~Vm();
    // Runs the main block; fills the engine's error. True without an error.
    bool Run();

    // Debugging, from the engine.
    void RequestStop();
    void RequestPause();
    void Continue(int stepMode); // 0 run, 1 step into, 2 step over
    void StartStepping(int stepMode) { m_stepMode = stepMode, m_stepDepth = 1; }
    void RebuildBreakpoints();
    int Row() const { return m_row; }
    int Col() const { return m_col; }
    VariableValue Lookup(const QByteArray& name) const;
    Value* GlobalSlot(int slot);

    // For built-ins and host calls.
    int64_t AddObject(std::unique_ptr<ScriptObject> o);
    ScriptObject* ObjectOf(const Value& v); // throws for nil or freed
    void FreeObject(const Value& v);
    Value& Target(const Value& ref);
    Value Load(const Value& ref);
    void Store(const Value& ref, Value v);
    // Refuses a string or array of N bytes that would take the live data
    // past the limit, and counts it towards the next check of the live data.
    void Allocate(int64_t bytes);
    // Refuses, without counting, a result of N bytes that could not be kept:
    // a host routine asks before it builds a big one.
    void CheckRoom(int64_t bytes);
    void CheckHostData(int64_t totalBytes) const {
        if (m_e.MemoryLimit && uint64_t(std::max<int64_t>(totalBytes, 0)) > m_e.MemoryLimit)
            throw VmAbort{erOutOfMemory, QString()};
    }
    // Counts long work (a comparison, search or copy of many bytes) as
    // instructions, so instruction limits bound time.
    void Charge(int64_t work) {
        m_budget -= work;
        m_steps += uint64_t(std::max<int64_t>(work, 0));
    }

private:
    struct Frame {
        int proc;
        int ret;
        AggPtr locals;
        size_t stackBase;
    };
    struct TryEntry {
        int handler;
        bool finally;
        size_t frames;
        size_t stack;
    };
    struct SavedError {
        VmError e;
        int pc;
    };
    void Loop();
    void SlowPath();
    void OnLine(int row, int col);
    void WaitPaused();
    void Call(int proc, int argc);
    void CallHost(int index, int argc);
    bool HandleError(const VmError& e, int pc);
    void Fail(int code, const QString& param, int pc);
    size_t LiveBytes() const;
    bool NearLimit(int64_t bytes) const;
    QString ValueText(const Value& v, int type, bool& has) const;

    TScriptEngine& m_e;
    const Program& m_p;
    AggPtr m_globals;
    std::vector<Frame> m_frames;
    std::vector<Value> m_stack;
    std::vector<TryEntry> m_tries;
    std::vector<SavedError> m_saved;
    Value* m_locals = nullptr;
    int m_pc = 0;
    int m_cur = 0; // the instruction being run
    std::unordered_map<int64_t, std::unique_ptr<ScriptObject>> m_objects;
    int64_t m_nextHandle = 1;

    // Checks come every so many instructions (or at once after a stop).
    int64_t m_budget = 0;
    uint64_t m_steps = 0;
    QElapsedTimer m_idleTimer;
    int64_t m_created = 0;   // bytes allocated since the last live-data check
    uint64_t m_liveSeen = 0; // the live data at that check
    bool m_stop = false;
    bool m_pause = false;
    int m_stepMode = 0;
    size_t m_stepDepth = 0;
    std::vector<bool> m_breakRows;
    int m_row = 0, m_col = 0;
    QEventLoop* m_waitLoop = nullptr;
};

QByteArray FloatToStr(double v, int precision = 15);

} // namespace kscript
