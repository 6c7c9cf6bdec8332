/*
 * Runs a compiled Program as a stack machine over m_stack and a list of frames. Run builds the
 * globals and the main frame, then keeps re-entering Loop, which executes one instruction at a
 * time. Script errors throw VmError, while stops, limits and memory failures throw VmAbort.
 * HandleError sends a VmError to the innermost try handler, and Fail records it in the engine's
 * error when there is none. Every instruction uses up a budget that triggers SlowPath's checks,
 * Line instructions let OnLine pause for breakpoints and stepping, and Allocate/CheckRoom measure
 * live data against the memory limit. Host routines see their arguments through TScriptCall, and
 * the objects they register in the handle table are freed when Run ends.
 */
#include "ScriptVM.h"

#include "ScriptBuiltins.h"
#include "base/Win1251.h"

#include <QEventLoop>
#include <set>

namespace kscript {

namespace {
// Instructions executed between two SlowPath checks.
constexpr int64_t kCheckEvery = 1024;
// Minimum time in milliseconds between two OnIdle calls.
constexpr int64_t kIdleMs = 20;
// Bytes (16 MiB) created since the last measurement after which Allocate measures live data again.
constexpr int64_t kMeasureEvery = 16 << 20;
int64_t Wrap32(int64_t v) {
    return int64_t(int32_t(uint32_t(uint64_t(v))));
}
} // namespace

// Formats with %g at the given count of significant digits, giving names for NaN and infinities
// and an upper-case E exponent with no plus sign.
QByteArray FloatToStr(double v, int precision) {
    if (std::isnan(v))
        return "NAN";
    if (std::isinf(v))
        return v > 0 ? "INF" : "-INF";
    QByteArray s = QByteArray::number(v, 'g', precision);
    const qsizetype e = s.indexOf('e');
    if (e < 0)
        return s;
    // "1e+20" -> "1E20", "1e-05" -> "1E-5"
    QByteArray mant = s.left(e);
    QByteArray exp = s.mid(e + 1);
    bool neg = exp.startsWith('-');
    if (exp.startsWith('+') || exp.startsWith('-'))
        exp.remove(0, 1);
    // Strips leading zeros but keeps one digit, so "e+00" becomes "E0".
    while (exp.size() > 1 && exp.startsWith('0'))
        exp.remove(0, 1);
    return mant + 'E' + (neg ? "-" : "") + exp;
}

Vm::Vm(TScriptEngine& engine, const Program& program) : m_e(engine), m_p(program) {}
Vm::~Vm() = default;

// Returns null when Run has not yet built the globals or the slot is out of range.
Value* Vm::GlobalSlot(int slot) {
    if (!m_globals || slot < 0 || size_t(slot) >= m_globals->size())
        return nullptr;
    return &(*m_globals)[size_t(slot)];
}

// A zero budget sends the next instruction into SlowPath, which throws the stop. Quitting the wait
// loop wakes WaitPaused.
void Vm::RequestStop() {
    m_stop = true;
    m_budget = 0;
    if (m_waitLoop)
        m_waitLoop->quit();
}

// Takes effect at the next Line instruction, in OnLine.
void Vm::RequestPause() {
    m_pause = true;
}

// stepMode 1 pauses at the next line anywhere. Mode 2 pauses at the next line whose frame depth is
// at most the current one, so calls are stepped over. 0 runs on to a breakpoint.
void Vm::Continue(int stepMode) {
    m_stepMode = stepMode;
    m_stepDepth = m_frames.size();
    m_e.m_state = EngineState::Running;
    if (m_waitLoop)
        m_waitLoop->quit();
}

// Moves each breakpoint to the nearest row at or after it that has a Line instruction in a routine
// whose row range covers it. For example, a breakpoint on row 10 with Line rows 9 and 12 marks row
// 12. m_breakRows is indexed by row.
void Vm::RebuildBreakpoints() {
    m_breakRows.clear();
    for (int bp : m_e.m_breakpoints) {
        for (const ProcInfo& pr : m_p.procs) {
            if (bp < pr.firstRow || bp > pr.lastRow || pr.entry < 0)
                continue;
            int best = 0;
            for (int pc = pr.entry; pc < pr.end; ++pc) {
                const Instr& in = m_p.code[size_t(pc)];
                if (in.op == Op::Line && in.a >= bp && (best == 0 || in.a < best))
                    best = in.a;
            }
            if (best > 0) {
                if (m_breakRows.size() <= size_t(best))
                    m_breakRows.resize(size_t(best) + 1);
                m_breakRows[size_t(best)] = true;
            }
        }
    }
}

// Handles count up from m_nextHandle. 0 stands for nil and is refused by ObjectOf.
int64_t Vm::AddObject(std::unique_ptr<ScriptObject> o) {
    const int64_t h = m_nextHandle++;
    m_objects[h] = std::move(o);
    return h;
}

// A nil handle, or one that is not in the table (already freed), throws erNilObject.
ScriptObject* Vm::ObjectOf(const Value& v) {
    const auto it = m_objects.find(v.i);
    if (v.i == 0 || it == m_objects.end())
        throw VmError{erNilObject, QString()};
    return it->second.get();
}

// Freeing nil does nothing. Erasing the entry destroys the object, and an unknown handle throws.
void Vm::FreeObject(const Value& v) {
    if (v.i == 0)
        return;
    if (!m_objects.erase(v.i))
        throw VmError{erNilObject, QString()};
}

// A reference keeps the aggregate in a and the slot in i. j is a 1-based character position inside
// a string, or 0 for the whole slot.
Value& Vm::Target(const Value& ref) {
    if (ref.k != VK::Ref || !ref.a || ref.i < 0 || size_t(ref.i) >= ref.a->size())
        throw VmError{erOutOfRange, QString()};
    return (*ref.a)[size_t(ref.i)];
}

// With j set, reads a single character, e.g. j = 1 is the first byte.
Value Vm::Load(const Value& ref) {
    Value& t = Target(ref);
    if (ref.j == 0)
        return t;
    if (ref.j < 1 || ref.j > t.s.size())
        throw VmError{erOutOfRange, QString()};
    return Value::Char(static_cast<unsigned char>(t.s[qsizetype(ref.j - 1)]));
}

// With j set, only the low byte of v is written into the string. A shared string is charged size
// >> 6 (640 bytes cost 10), because the non-const write copies it.
void Vm::Store(const Value& ref, Value v) {
    Value& t = Target(ref);
    if (ref.j == 0) {
        t = std::move(v);
        return;
    }
    if (ref.j < 1 || ref.j > t.s.size())
        throw VmError{erOutOfRange, QString()};
    if (!t.s.isDetached())
        Charge(t.s.size() >> 6);
    t.s[qsizetype(ref.j - 1)] = char(v.i);
}

// Assumes nothing created since the last measurement has been freed, so it may overstate the use
// but never understate it.
bool Vm::NearLimit(int64_t bytes) const {
    // What was allocated since the last check may all still be live.
    return m_liveSeen + uint64_t(m_created) + uint64_t(bytes) > m_e.MemoryLimit;
}

// Negative requests, and requests above the whole limit, abort at once. Each KiB also costs one
// instruction, so 1 MiB takes 1024 steps. Live data is measured again only after kMeasureEvery
// bytes or when the estimate could pass the limit; otherwise the bytes simply accumulate in
// m_created. With MemoryLimit 0, only the step accounting applies.
void Vm::Allocate(int64_t bytes) {
    if (bytes < 0 || (m_e.MemoryLimit && uint64_t(bytes) > m_e.MemoryLimit))
        throw VmAbort{erOutOfMemory, QString()};
    // Big operations count as work too, so instruction limits bound time.
    m_budget -= bytes >> 10;
    m_steps += uint64_t(bytes >> 10);
    if (m_e.MemoryLimit && (m_created > kMeasureEvery || NearLimit(bytes))) {
        const uint64_t live = LiveBytes();
        if (live + uint64_t(bytes) > m_e.MemoryLimit)
            throw VmAbort{erOutOfMemory, QString()};
        m_liveSeen = live;
        m_created = 0;
    }
    m_created += bytes;
}

// Runs the same test as Allocate but records nothing. It measures only when the estimate is near
// the limit.
void Vm::CheckRoom(int64_t bytes) {
    if (bytes < 0 || (m_e.MemoryLimit && uint64_t(bytes) > m_e.MemoryLimit))
        throw VmAbort{erOutOfMemory, QString()};
    if (m_e.MemoryLimit && NearLimit(bytes) && LiveBytes() + uint64_t(bytes) > m_e.MemoryLimit)
        throw VmAbort{erOutOfMemory, QString()};
}

// Counts each reachable Value plus its string bytes and its aggregate, each shared buffer only
// once. The aggregate behind a reference is not walked, so it counts only when it is reached by
// another path. Of the objects, only string lists add their Bytes.
size_t Vm::LiveBytes() const {
    std::set<const void*> seen;
    size_t total = 0;
    std::function<void(const Value&)> walk = [&](const Value& v) {
        total += sizeof(Value);
        if (!v.s.isEmpty() && seen.insert(v.s.constData()).second)
            total += size_t(v.s.size());
        if (v.a && v.k != VK::Ref && seen.insert(v.a.get()).second)
            for (const Value& x : *v.a)
                walk(x);
    };
    if (m_globals)
        for (const Value& v : *m_globals)
            walk(v);
    for (const Frame& f : m_frames)
        for (const Value& v : *f.locals)
            walk(v);
    for (const Value& v : m_stack)
        walk(v);
    for (const auto& [h, o] : m_objects) {
        (void)h;
        if (o->ClassId == 1)
            total += size_t(static_cast<TScriptStringList*>(o.get())->Bytes());
    }
    return total;
}

// An abort with code 0 is a requested stop, and Run turns it into m_stopped rather than an error.
void Vm::SlowPath() {
    if (m_stop)
        throw VmAbort{0, QString()};
    if (m_e.InstructionLimit && m_steps > m_e.InstructionLimit)
        throw VmAbort{erStepLimit, QString()};
    m_budget = kCheckEvery;
    if (m_e.OnIdle && m_idleTimer.elapsed() >= kIdleMs) {
        m_e.OnIdle();
        m_idleTimer.restart();
        if (m_stop)
            throw VmAbort{0, QString()};
    }
}

// Loops because a wait may return while the state is still Paused. Restarting the idle timer stops
// the paused time from forcing an OnIdle call at once.
void Vm::WaitPaused() {
    m_e.m_state = EngineState::Paused;
    while (m_e.m_state == EngineState::Paused && !m_stop) {
        if (m_e.WaitWhilePaused) {
            m_e.WaitWhilePaused();
        } else {
            QEventLoop loop;
            m_waitLoop = &loop;
            loop.exec();
            m_waitLoop = nullptr;
        }
    }
    m_e.m_state = EngineState::Running;
    m_idleTimer.restart();
    if (m_stop)
        throw VmAbort{0, QString()};
}

void Vm::OnLine(int row, int col) {
    m_row = row;
    m_col = col;
    const bool atBreak = size_t(row) < m_breakRows.size() && m_breakRows[size_t(row)];
    // Mode 2 is done once the frame count is back at or below the depth Continue recorded.
    const bool stepDone = m_stepMode == 1 || (m_stepMode == 2 && m_frames.size() <= m_stepDepth);
    const bool pause = atBreak || stepDone || m_pause;
    if (pause) {
        m_pause = false;
        m_stepMode = 0;
        m_e.m_state = EngineState::Paused;
    }
    // The state is set to Paused before the callbacks, so a handler can call Continue and the wait
    // below is then skipped.
    if (m_e.OnLineInfo)
        m_e.OnLineInfo(row, col);
    if (atBreak && m_e.OnBreakpoint && m_e.m_state == EngineState::Paused)
        m_e.OnBreakpoint(row, col);
    if (m_stop)
        throw VmAbort{0, QString()};
    // A handler may have resumed or stepped already.
    if (m_e.m_state == EngineState::Paused)
        WaitPaused();
}

// The top argc stack values move into the first local slots, and stackBase marks where they began
// so Ret can cut the stack back to it. The frame's slots are charged as memory.
void Vm::Call(int proc, int argc) {
    if (m_e.CallDepthLimit && int(m_frames.size()) >= m_e.CallDepthLimit)
        throw VmAbort{erStackOverflow, QString()};
    const ProcInfo& p = m_p.procs[size_t(proc)];
    Allocate(int64_t(p.frameInit.size() * sizeof(Value)));
    Frame f{proc, m_pc, std::make_shared<Agg>(p.frameInit), m_stack.size() - size_t(argc)};
    for (int i = 0; i < argc; ++i)
        (*f.locals)[size_t(i)] = std::move(m_stack[f.stackBase + size_t(i)]);
    m_stack.resize(f.stackBase);
    m_frames.push_back(std::move(f));
    // m_locals points into the frame's vector and must be refreshed after every frame change.
    m_locals = m_frames.back().locals->data();
    m_pc = p.entry;
}

// The arguments are popped before the routine runs. The result starts as hostDefaults[index], and
// an Empty default marks a procedure, for which nothing is pushed. A std::exception becomes
// erException with its message.
void Vm::CallHost(int index, int argc) {
    std::vector<Value> args(std::make_move_iterator(m_stack.end() - argc),
                            std::make_move_iterator(m_stack.end()));
    m_stack.resize(m_stack.size() - size_t(argc));
    TScriptCall call(*this, std::move(args));
    call.m_result = m_p.hostDefaults[size_t(index)];
    try {
        m_e.m_hostRoutines[size_t(index)].routine(call);
    } catch (const VmError&) {
        throw;
    } catch (const VmAbort&) {
        throw;
    } catch (const std::exception& ex) {
        throw VmError{erException, QString::fromUtf8(ex.what())};
    }
    // Restarting the timer keeps time spent in the host from triggering OnIdle right away.
    m_idleTimer.restart();
    if (m_p.hostDefaults[size_t(index)].k != VK::Empty) {
        // What the host made counts against the data limit like the
        // script's own strings.
        Allocate(call.m_result.s.size());
        m_stack.push_back(std::move(call.m_result));
    }
    if (m_stop)
        throw VmAbort{0, QString()};
}

// Unwinds to the innermost try by cutting frames and stack back to the depths that Try recorded. A
// finally handler also gets a marker with i = 1 that indexes the saved error, so EndFinally can
// rethrow it. Returns false when no try is active.
bool Vm::HandleError(const VmError& e, int pc) {
    if (m_tries.empty())
        return false;
    const TryEntry t = m_tries.back();
    m_tries.pop_back();
    m_frames.resize(t.frames);
    m_locals = m_frames.back().locals->data();
    m_stack.resize(t.stack);
    if (t.finally) {
        m_saved.push_back({e, pc});
        Value m;
        m.k = VK::Marker;
        m.i = 1;
        m.j = int64_t(m_saved.size()) - 1;
        m_stack.push_back(std::move(m));
    }
    m_pc = t.handler;
    return true;
}

// Proc and Pos come from the routine whose code range holds pc. Row and column are left unchanged
// when pc has no recorded position.
void Vm::Fail(int code, const QString& param, int pc) {
    ScriptError& err = m_e.m_error;
    err.Code = code;
    err.Param = param;
    err.Text = ErrorText(code, param);
    if (pc >= 0 && size_t(pc) < m_p.pos.size()) {
        err.Row = m_p.pos[size_t(pc)].row;
        err.Col = m_p.pos[size_t(pc)].col;
    }
    for (size_t i = 0; i < m_p.procs.size(); ++i) {
        const ProcInfo& pr = m_p.procs[i];
        if (pc >= pr.entry && pc < pr.end) {
            err.Proc = int(i);
            err.Pos = pc - pr.entry;
        }
    }
}

// A host variable's Initial replaces the compiled initial value of its slot, unless it is Empty or
// the slot is negative. The main frame returns to -1. After a handled error, Loop is entered again
// at the handler. The run succeeds when the engine's error code is still erNoError.
bool Vm::Run() {
    m_globals = std::make_shared<Agg>(m_p.globalInit);
    for (const HostVariable& v : m_e.m_hostVariables)
        if (v.Slot >= 0 && v.Initial.k != VK::Empty)
            (*m_globals)[size_t(v.Slot)] = v.Initial;
    RebuildBreakpoints();
    m_idleTimer.start();
    m_stack.reserve(256);
    const ProcInfo& main = m_p.procs[0];
    m_frames.push_back({0, -1, std::make_shared<Agg>(main.frameInit), 0});
    m_locals = m_frames.back().locals->data();
    m_pc = main.entry;
    m_budget = kCheckEvery;
    for (;;) {
        try {
            Loop();
            break;
        } catch (const VmError& e) {
            if (!HandleError(e, m_cur)) {
                Fail(e.code, e.param, m_cur);
                break;
            }
        } catch (const VmAbort& a) {
            if (a.code == 0) {
                m_e.m_stopped = true;
                break;
            }
            Fail(a.code, a.param, m_cur);
            break;
        }
    }
    // Frees every object the script left behind.
    m_objects.clear();
    m_frames.clear();
    m_stack.clear();
    return m_e.m_error.Code == erNoError;
}

void Vm::Loop() {
    const Instr* code = m_p.code.data();
    for (;;) {
        // The budget is checked before each instruction, so stops and limits are seen within
        // kCheckEvery steps.
        if (--m_budget <= 0)
            SlowPath();
        ++m_steps;
        // m_cur keeps the pc of the running instruction, for error positions and try handling.
        m_cur = m_pc;
        const Instr& in = code[m_pc++];
        switch (in.op) {
        case Op::Nop:
            break;
        case Op::PushI:
            m_stack.push_back(Value::Int(in.a));
            break;
        case Op::PushK:
            m_stack.push_back(m_p.consts[size_t(in.a)]);
            break;
        case Op::Pop:
            m_stack.pop_back();
            break;
        case Op::Dup:
            m_stack.push_back(m_stack.back());
            break;
        case Op::Swap:
            std::swap(m_stack[m_stack.size() - 1], m_stack[m_stack.size() - 2]);
            break;
        case Op::LoadG:
            m_stack.push_back((*m_globals)[size_t(in.a)]);
            break;
        case Op::StoreG:
            (*m_globals)[size_t(in.a)] = std::move(m_stack.back());
            m_stack.pop_back();
            break;
        case Op::LoadL:
            m_stack.push_back(m_locals[in.a]);
            break;
        case Op::StoreL:
            m_locals[in.a] = std::move(m_stack.back());
            m_stack.pop_back();
            break;
        case Op::RefG:
        case Op::RefL: {
            Value r;
            r.k = VK::Ref;
            r.a = in.op == Op::RefG ? m_globals : m_frames.back().locals;
            r.i = in.a;
            m_stack.push_back(std::move(r));
            break;
        }
        case Op::Deref:
            m_stack.back() = Load(m_stack.back());
            break;
        case Op::StoreRef: {
            Value v = std::move(m_stack.back());
            m_stack.pop_back();
            Store(m_stack.back(), std::move(v));
            m_stack.pop_back();
            break;
        }
        case Op::Index: {
            // Subtracts the low bound a, so index 7 of an array[5..9] reads element 2.
            const int64_t idx = m_stack.back().i - in.a;
            m_stack.pop_back();
            Value& c = m_stack.back();
            if (c.k == VK::Str) {
                if (idx < 0 || idx >= c.s.size())
                    throw VmError{erOutOfRange, QString()};
                c = Value::Char(static_cast<unsigned char>(c.s[qsizetype(idx)]));
            } else {
                if (!c.a || idx < 0 || size_t(idx) >= c.a->size())
                    throw VmError{erOutOfRange, QString()};
                Value e = (*c.a)[size_t(idx)];
                c = std::move(e);
            }
            break;
        }
        // For a string target, the reference is kept and j becomes the character position
        // (1..length), with a ignored. A reference that already points at a character cannot be
        // indexed. When b is set and the element array is shared, a copy is made first, so writing
        // through the reference does not change other holders.
        case Op::RefIndex: {
            const int64_t idx = m_stack.back().i;
            m_stack.pop_back();
            Value& r = m_stack.back();
            if (r.j != 0)
                throw VmError{erOutOfRange, QString()};
            Value& t = Target(r);
            if (t.k == VK::Str) {
                if (idx < 1 || idx > t.s.size())
                    throw VmError{erOutOfRange, QString()};
                r.j = idx;
                break;
            }
            const int64_t e = idx - in.a;
            if (!t.a || e < 0 || size_t(e) >= t.a->size())
                throw VmError{erOutOfRange, QString()};
            if (in.b && t.k == VK::Agg && t.a.use_count() > 1) {
                Allocate(int64_t(t.a->size() * sizeof(Value)));
                t.a = std::make_shared<Agg>(*t.a);
            }
            AggPtr c = t.a;
            r.a = std::move(c);
            r.i = e;
            break;
        }
        case Op::Field: {
            Value& c = m_stack.back();
            Value e = (*c.a)[size_t(in.a)];
            c = std::move(e);
            break;
        }
        // Works like RefIndex, copying a shared record when b asks for a writable reference.
        case Op::RefField: {
            Value& r = m_stack.back();
            Value& t = Target(r);
            if (!t.a)
                throw VmError{erOutOfRange, QString()};
            if (in.b && t.a.use_count() > 1) {
                Allocate(int64_t(t.a->size() * sizeof(Value)));
                t.a = std::make_shared<Agg>(*t.a);
            }
            AggPtr c = t.a;
            r.a = std::move(c);
            r.i = in.a;
            break;
        }
        // An inline fast path with the same 32-bit wrapping as Arith.
        case Op::AddI: {
            const int64_t b = m_stack.back().i;
            m_stack.pop_back();
            Value& a = m_stack.back();
            a.i = Wrap32(int64_t(uint64_t(a.i) + uint64_t(b)));
            a.k = VK::Int;
            break;
        }
        case Op::SubI: {
            const int64_t b = m_stack.back().i;
            m_stack.pop_back();
            Value& a = m_stack.back();
            a.i = Wrap32(int64_t(uint64_t(a.i) - uint64_t(b)));
            a.k = VK::Int;
            break;
        }
        // A Char on the left becomes a string before appending. The combined length is charged as
        // memory.
        case Op::AddS: {
            Value b = std::move(m_stack.back());
            m_stack.pop_back();
            Value& a = m_stack.back();
            const QByteArray bs = b.AsStr();
            if (a.k == VK::Char)
                a = Value::Str(a.AsStr());
            Allocate(a.s.size() + bs.size());
            a.s.append(bs);
            break;
        }
        case Op::MulI:
        case Op::DivI:
        case Op::ModI:
        case Op::AddL:
        case Op::SubL:
        case Op::MulL:
        case Op::DivL:
        case Op::ModL:
        case Op::AddR:
        case Op::SubR:
        case Op::MulR:
        case Op::DivR:
        case Op::SetAdd:
        case Op::SetSub:
        case Op::SetMul:
        case Op::XorB: {
            Value b = std::move(m_stack.back());
            m_stack.pop_back();
            m_stack.back() = Arith(in.op, m_stack.back(), b);
            break;
        }
        case Op::NegI:
        case Op::NegL:
        case Op::NegR:
        case Op::NotI:
        case Op::NotB:
            m_stack.back() = Unary(in.op, m_stack.back(), in.a);
            break;
        case Op::AndI:
        case Op::OrI:
        case Op::XorI:
        case Op::ShlI:
        case Op::ShrI: {
            const int64_t b = m_stack.back().i;
            m_stack.pop_back();
            m_stack.back() = BitOp(in.op, m_stack.back().i, b, in.a);
            break;
        }
        case Op::Cmp: {
            Value b = std::move(m_stack.back());
            m_stack.pop_back();
            Value& a = m_stack.back();
            // Two integers compare directly. Any other pair is charged the shorter string length
            // >> 6 and goes to Compare.
            const bool r =
                (a.k == VK::Int && b.k == VK::Int)
                    ? (in.a == 0   ? a.i == b.i
                       : in.a == 1 ? a.i != b.i
                       : in.a == 2 ? a.i < b.i
                       : in.a == 3 ? a.i > b.i
                       : in.a == 4 ? a.i <= b.i
                                   : a.i >= b.i)
                    : (Charge(std::min(a.s.size(), b.s.size()) >> 6), Compare(in.a, a, b));
            a = Value::Bool(r);
            break;
        }
        case Op::In: {
            Value set = std::move(m_stack.back());
            m_stack.pop_back();
            m_stack.back() = Value::Bool(SetHas(set.s, m_stack.back().i));
            break;
        }
        // Pops a pairs of [lo hi] and includes every ordinal in each range, clamped to 0..255. A
        // pair with lo > hi adds nothing.
        case Op::SetBuild: {
            Value v;
            v.k = VK::Set;
            v.s = EmptySet();
            const size_t base = m_stack.size() - size_t(in.a) * 2;
            for (size_t n = base; n < m_stack.size(); n += 2) {
                const int64_t lo = std::max<int64_t>(m_stack[n].i, 0);
                const int64_t hi = std::min<int64_t>(m_stack[n + 1].i, 255);
                for (int64_t x = lo; x <= hi; ++x)
                    SetInclude(v.s, x);
            }
            m_stack.resize(base);
            m_stack.push_back(std::move(v));
            break;
        }
        case Op::Conv:
            m_stack.back() = Convert(in.a, m_stack.back());
            break;
        case Op::Jmp:
            m_pc = in.a;
            break;
        // Pops the condition, and any nonzero i counts as true.
        case Op::Jz: {
            const bool v = m_stack.back().i != 0;
            m_stack.pop_back();
            if (!v)
                m_pc = in.a;
            break;
        }
        case Op::Jnz: {
            const bool v = m_stack.back().i != 0;
            m_stack.pop_back();
            if (v)
                m_pc = in.a;
            break;
        }
        case Op::Call:
            Call(in.a, in.b);
            break;
        // A function's result lives in the slot right after its parameters, and it is pushed once
        // the stack is cut back to the caller's base.
        case Op::Ret: {
            Frame f = std::move(m_frames.back());
            m_frames.pop_back();
            m_locals = m_frames.back().locals->data();
            m_stack.resize(f.stackBase);
            const ProcInfo& p = m_p.procs[size_t(f.proc)];
            if (p.resultType >= 0)
                m_stack.push_back(std::move((*f.locals)[size_t(p.paramCount)]));
            m_pc = f.ret;
            break;
        }
        // The built-in reads its arguments in place on the stack. They are popped afterwards, and
        // an Empty result pushes nothing.
        case Op::CallB: {
            Value* args = m_stack.data() + m_stack.size() - size_t(in.b);
            Value r = CallBuiltin(*this, in.a, args, in.b);
            m_stack.resize(m_stack.size() - size_t(in.b));
            if (r.k != VK::Empty)
                m_stack.push_back(std::move(r));
            break;
        }
        case Op::CallH:
            CallHost(in.a, in.b);
            break;
        case Op::Line:
            OnLine(in.a, in.b);
            break;
        // Records the handler, whether it is a finally block, and the frame and stack depths that
        // HandleError unwinds to.
        case Op::Try:
            m_tries.push_back({in.a, in.b == 1, m_frames.size(), m_stack.size()});
            break;
        case Op::PopTry:
            m_tries.pop_back();
            break;
        // A marker with i = 0 carries the target that EndFinally jumps to after the finally block.
        case Op::PushJump: {
            Value m;
            m.k = VK::Marker;
            m.i = 0;
            m.j = in.a;
            m_stack.push_back(std::move(m));
            break;
        }
        // Resetting m_cur to the saved pc makes the rethrown error report its original position.
        case Op::EndFinally: {
            const Value m = std::move(m_stack.back());
            m_stack.pop_back();
            if (m.i == 0) {
                m_pc = int(m.j);
            } else {
                const SavedError s = m_saved[size_t(m.j)];
                m_cur = s.pc;
                throw s.e;
            }
            break;
        }
        // The message is on top and the code beneath it. The message is decoded from Win1251.
        case Op::Raise: {
            const QByteArray msg = m_stack.back().AsStr();
            m_stack.pop_back();
            const int code = int(m_stack.back().i);
            m_stack.pop_back();
            throw VmError{code, Win1251::Decode(msg)};
        }
        // The top a values become the array in the order they were pushed.
        case Op::MakeArr: {
            Value v;
            v.k = VK::DynArr;
            v.a = std::make_shared<Agg>(std::make_move_iterator(m_stack.end() - in.a),
                                        std::make_move_iterator(m_stack.end()));
            m_stack.resize(m_stack.size() - size_t(in.a));
            m_stack.push_back(std::move(v));
            break;
        }
        case Op::Halt:
            return;
        }
    }
}

// Builds the debugger's text from the type code. Strings are quoted, a Char is '#' followed by the
// character, and a WideChar is '#' followed by its number. Other kinds set has to false.
QString Vm::ValueText(const Value& v, int type, bool& has) const {
    const int code = m_p.types[size_t(type)].code;
    has = true;
    switch (code) {
    case tcU8:
    case tcS8:
    case tcU16:
    case tcS16:
    case tcU32:
    case tcS32:
    case tcS64:
        return QString::number(v.i);
    case tcSingle:
        return QString::fromLatin1(FloatToStr(v.AsReal(), 7));
    case tcDouble:
    case tcExtended:
        return QString::fromLatin1(FloatToStr(v.AsReal()));
    case tcString:
        return QLatin1Char('\'') + Win1251::Decode(v.s) + QLatin1Char('\'');
    case tcPChar:
        return Win1251::Decode(v.s);
    case tcChar:
        return QLatin1Char('#') + Win1251::Decode(QByteArray(1, char(v.i)));
    case tcWideChar:
        return QLatin1Char('#') + QString::number(v.i);
    default:
        has = false;
        return QString();
    }
}

// Matching ignores case by upper-casing. The current routine's variables are searched first, then
// its parameters, then the globals. The main block's frame (proc 0) is skipped, so only its
// globals are searched. A var parameter is read through its reference, and an invalid reference
// leaves Found set but gives no text.
VariableValue Vm::Lookup(const QByteArray& name) const {
    VariableValue out;
    const QByteArray upper = name.toUpper();
    const VarInfo* found = nullptr;
    const Value* slot = nullptr;
    if (!m_frames.empty() && m_frames.back().proc != 0) {
        const Frame& f = m_frames.back();
        const ProcInfo& p = m_p.procs[size_t(f.proc)];
        for (bool params : {false, true}) {
            for (const VarInfo& v : p.locals)
                if (!found && v.param == params && v.name == upper) {
                    found = &v;
                    slot = &(*f.locals)[size_t(v.slot)];
                }
        }
    }
    if (!found && m_globals) {
        for (const VarInfo& v : m_p.globals)
            if (!found && v.name == upper) {
                found = &v;
                slot = &(*m_globals)[size_t(v.slot)];
            }
    }
    if (!found)
        return out;
    out.Found = true;
    out.TypeCode = m_p.types[size_t(found->type)].code;
    Value value = *slot;
    if (found->byRef) {
        try {
            value = const_cast<Vm*>(this)->Load(*slot);
        } catch (const VmError&) {
            return out;
        }
    }
    out.Text = ValueText(value, found->type, out.HasText);
    return out;
}

// ---- host calls

// A value parameter as it is; a var parameter read through its reference.
Value TScriptCall::Arg(int i) const {
    // at() throws std::out_of_range for a bad index, and CallHost turns that into erException.
    const Value& v = m_args.at(size_t(i));
    return v.k == VK::Ref ? m_vm.Load(v) : v;
}
QByteArray TScriptCall::Str(int i) const {
    return Arg(i).AsStr();
}
int64_t TScriptCall::Int(int i) const {
    return Arg(i).i;
}
double TScriptCall::Real(int i) const {
    return Arg(i).AsReal();
}
bool TScriptCall::Bool(int i) const {
    return Arg(i).i != 0;
}

// A nil handle gives null. A freed or unknown handle throws erNilObject.
ScriptObject* TScriptCall::Object(int i) const {
    const Value v = Arg(i);
    return v.i == 0 ? nullptr : m_vm.ObjectOf(v);
}

// Null for nil, or for an object that is not a string list.
TScriptStringList* TScriptCall::StringList(int i) const {
    ScriptObject* o = Object(i);
    return o && o->ClassId == 1 ? static_cast<TScriptStringList*>(o) : nullptr;
}

// Charges the string's bytes, then writes through the argument's reference. Store throws
// erOutOfRange when the argument is not a reference.
void TScriptCall::SetVar(int i, const Value& v) {
    m_vm.Allocate(v.s.size());
    m_vm.Store(m_args.at(size_t(i)), v);
}

// A string list is charged its Bytes before it is registered. A null object returns the nil handle
// 0.
void TScriptCall::ReturnObject(std::unique_ptr<ScriptObject> object) {
    if (object && object->ClassId == 1)
        m_vm.Allocate(static_cast<const TScriptStringList*>(object.get())->Bytes());
    m_result = Value::Obj(object ? m_vm.AddObject(std::move(object)) : 0);
}

// Only checks for room. Nothing is recorded, so a later Allocate still counts the bytes.
void TScriptCall::Reserve(int64_t bytes) {
    m_vm.CheckRoom(bytes);
}

void TScriptCall::ChargeHostData(int64_t totalBytes) {
    m_vm.CheckHostData(totalBytes);
}

} // namespace kscript
