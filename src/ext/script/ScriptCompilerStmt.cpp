// Statements of the compiler.
#include "ScriptCompiler.h"

namespace kscript {

// A BEGIN ... END block: the statements inside are read up to END, which is then consumed.
void Compiler::ParseBlock() {
    Expect("BEGIN");
    ParseStatements("END");
    Expect("END");
}

// Reads statements separated by ';' until the current token is until1 or until2 (until2 may be
// null), leaving the terminator for the caller to consume. The terminator is tested both before
// and after each statement, so empty statements and a trailing ';' are accepted: "a; ; b;"
// followed by END ends cleanly.
void Compiler::ParseStatements(const char* until1, const char* until2) {
    for (;;) {
        if (m_tok.Is(until1) || (until2 && m_tok.Is(until2)))
            return;
        ParseStatement();
        if (m_tok.Is(until1) || (until2 && m_tok.Is(until2)))
            return;
        if (!Accept(";"))
            Fail(QStringLiteral("';' expected"));
    }
}

// Compiles one statement, which may be empty: a lone terminator or ';' emits no code.
void Compiler::ParseStatement() {
    Enter();
    if (m_tok.kind == Tok::End)
        Fail(QStringLiteral("Unexpected end of file"));
    // Tokens that end or separate statements get no Line entry, and neither does BEGIN, since each
    // statement inside the block emits its own.
    if (!m_tok.Is(";") && !m_tok.Is("END") && !m_tok.Is("UNTIL") && !m_tok.Is("EXCEPT") &&
        !m_tok.Is("FINALLY") && !m_tok.Is("ELSE") && !m_tok.Is("BEGIN")) {
        Emit(Op::Line, m_tok.row, m_tok.col);
        m_p.pos.back() = {m_tok.row, m_tok.col};
    }
    if (m_tok.Is("BEGIN")) {
        ParseBlock();
    } else if (Accept("IF")) {
        ParseIf();
    } else if (Accept("CASE")) {
        ParseCase();
    } else if (Accept("FOR")) {
        ParseFor();
    } else if (Accept("WHILE")) {
        ParseWhile();
    } else if (Accept("REPEAT")) {
        ParseRepeat();
    } else if (Accept("TRY")) {
        ParseTry();
    } else if (m_tok.Is("EXIT")) {
        NextToken();
        // EXIT leaves every open try block (target depth 0), and its jump is kept in m_exits so
        // its target can be filled in later.
        EmitLeave(0);
        m_exits.push_back(Emit(Op::Jmp));
    } else if (m_tok.Is("BREAK") || m_tok.Is("CONTINUE")) {
        const bool brk = m_tok.Is("BREAK");
        if (m_loops.empty())
            Fail(brk ? QStringLiteral("BREAK outside a loop")
                     : QStringLiteral("CONTINUE outside a loop"));
        NextToken();
        // Only try blocks opened inside the innermost loop are left, because tryDepth is the
        // number of open try blocks when that loop began. The jump is filed with that loop, which
        // patches it once its continue point or its end is known.
        EmitLeave(m_loops.back().tryDepth);
        (brk ? m_loops.back().breaks : m_loops.back().continues).push_back(Emit(Op::Jmp));
    } else if (m_tok.kind == Tok::Ident && !IsReservedWord(m_tok.text)) {
        ParseAssignmentOrCall();
    } else if (!m_tok.Is(";") && !m_tok.Is("END") && !m_tok.Is("UNTIL") && !m_tok.Is("EXCEPT") &&
               !m_tok.Is("FINALLY") && !m_tok.Is("ELSE")) {
        Fail(QStringLiteral("Statement expected"));
    }
    Leave();
}

// Leaves the try blocks above Target: each finally block runs on the way.
// The kind of a block is known only at its end, so every leave emits the
// finally form, which ParseTry turns into a plain exit for except blocks.
void Compiler::EmitLeave(int target) {
    // Walks from the innermost try block outward down to index target, so nested finally blocks
    // are entered innermost first.
    for (int d = int(m_tries.size()) - 1; d >= target; --d) {
        TryCtx& t = m_tries[size_t(d)];
        if (t.marker) {
            Emit(Op::Pop); // the marker of a finally block that is running
            continue;
        }
        // For a try body, PopTry drops the block's entry. PushJump is then patched to the
        // instruction right after the Jmp, where the walk goes on with the next outer block. The
        // Jmp's target, the handler, is filled in by ParseTry.
        Emit(Op::PopTry);
        t.pushes.push_back(Emit(Op::PushJump));
        t.jumps.push_back(Emit(Op::Jmp));
        Patch(t.pushes.back(), Here());
    }
}

// An "else if" chain is a list of branches, not nesting: it is read in a
// loop, so any number of branches compiles without deeper recursion.
void Compiler::ParseIf() {
    // Collects one jump from the end of each taken branch to the end of the whole chain; "IF a
    // THEN x ELSE IF b THEN y ELSE z" collects two.
    std::vector<int> toEnd;
    for (;;) {
        const Token at = m_tok;
        Operand c = Expression();
        Coerce(c, tBoolean, at);
        Materialize(c);
        Expect("THEN");
        // Jz skips the THEN statement when the condition is false, landing on the ELSE part or
        // after the statement.
        const int jz = Emit(Op::Jz);
        ParseStatement();
        if (!Accept("ELSE")) {
            Patch(jz, Here());
            break;
        }
        toEnd.push_back(Emit(Op::Jmp));
        Patch(jz, Here());
        // A plain ELSE statement ends the chain, while ELSE IF consumes the IF and loops to read
        // the next condition.
        if (!m_tok.Is("IF")) {
            ParseStatement();
            break;
        }
        // The line of the next "if", as a statement of its own would have.
        Emit(Op::Line, m_tok.row, m_tok.col);
        m_p.pos.back() = {m_tok.row, m_tok.col};
        NextToken();
    }
    for (const int jmp : toEnd)
        Patch(jmp, Here());
}

void Compiler::ParseCase() {
    // The selector is evaluated once and kept in a temp, which each label test reloads.
    const Token at = m_tok;
    Operand sel = Expression();
    Materialize(sel);
    if (!IsOrdinal(sel.type) && !IsStr(sel.type))
        FailAt(at, QStringLiteral("Ordinal or string selector expected"));
    const bool isStr = IsStr(sel.type);
    const int tmp = NewTemp(sel.type);
    Emit(Op::StoreL, tmp);
    Expect("OF");
    std::vector<int> toEnd;
    while (!m_tok.Is("ELSE") && !m_tok.Is("END")) {
        std::vector<int> toBody;
        do {
            const Token lt = m_tok;
            int t1;
            Value lo = ConstExpr(&t1);
            // A string selector takes string or char labels. An ordinal selector takes labels of
            // its own type, any integer label when it is an integer, or any char label when it is
            // a char.
            const bool ok = isStr ? (IsStr(t1) || IsChar(t1))
                                  : (IsOrdinal(t1) &&
                                     (SameType(t1, sel.type) || (IsInt(t1) && IsInt(sel.type)) ||
                                      (IsChar(t1) && IsChar(sel.type))));
            if (!ok)
                FailAt(lt, QStringLiteral("Type mismatch"));
            // Char labels are turned into strings so they compare as strings with the selector.
            if (isStr)
                lo = Value::Str(lo.AsStr());
            if (Accept("..")) {
                int t2;
                Value hi = ConstExpr(&t2);
                if (isStr)
                    hi = Value::Str(hi.AsStr());
                // A range needs two comparisons: if the test against lo fails, skip jumps past the
                // second test; if the test against hi succeeds, control goes to the body.
                Emit(Op::LoadL, tmp);
                PushConst(lo);
                Emit(Op::Cmp, 5);
                const int skip = Emit(Op::Jz);
                Emit(Op::LoadL, tmp);
                PushConst(hi);
                Emit(Op::Cmp, 4);
                toBody.push_back(Emit(Op::Jnz));
                Patch(skip, Here());
            } else {
                // A single label jumps to the body when its comparison with the selector succeeds.
                Emit(Op::LoadL, tmp);
                PushConst(lo);
                Emit(Op::Cmp, 0);
                toBody.push_back(Emit(Op::Jnz));
            }
        } while (Accept(","));
        Expect(":");
        // Reached when no label of this branch matched, it jumps over the body to the next
        // branch's tests.
        const int next = Emit(Op::Jmp);
        for (int j : toBody)
            Patch(j, Here());
        ParseStatement();
        toEnd.push_back(Emit(Op::Jmp));
        Patch(next, Here());
        // Without a ';' after a branch the list ends, so only ELSE or END may follow.
        if (!Accept(";"))
            break;
    }
    // The ELSE part is a statement list up to END and needs no BEGIN.
    if (Accept("ELSE"))
        ParseStatements("END");
    Expect("END");
    for (int j : toEnd)
        Patch(j, Here());
}

void Compiler::ParseFor() {
    const Token at = m_tok;
    // The counter must be a plain global or local of ordinal type; by-reference variables and
    // other kinds of symbol are rejected.
    const QByteArray name = ExpectIdent();
    const Symbol* s = Find(name);
    if (!s || (s->kind != Symbol::Global && s->kind != Symbol::Local) || s->byRef ||
        !IsOrdinal(s->type))
        FailAt(at, QStringLiteral("Ordinal variable expected as the loop counter"));
    const bool global = s->kind == Symbol::Global;
    const int slot = s->index;
    const int type = s->type;
    const Op load = global ? Op::LoadG : Op::LoadL;
    const Op store = global ? Op::StoreG : Op::StoreL;
    Expect(":=");
    Operand from = Expression();
    Coerce(from, type, at);
    Materialize(from);
    // The start value is stored into the counter before the limit is evaluated, and the limit is
    // evaluated only once and kept in a temp.
    Emit(store, slot);
    bool down = false;
    if (Accept("DOWNTO"))
        down = true;
    else
        Expect("TO");
    Operand to = Expression();
    Coerce(to, type, at);
    Materialize(to);
    const int limit = NewTemp(type);
    Emit(Op::StoreL, limit);
    Expect("DO");
    // Checks before the first round and compares before stepping, so the
    // counter never steps past the limit (no wrap at the type's end).
    Emit(load, slot);
    Emit(Op::LoadL, limit);
    Emit(Op::Cmp, down ? 2 : 3);
    const int skip = Emit(Op::Jnz);
    const int top = Here();
    // The loop records the current try depth, so BREAK and CONTINUE inside it leave only the try
    // blocks opened within the loop.
    m_loops.push_back({{}, {}, int(m_tries.size())});
    ParseStatement();
    // The context is copied out before pop_back destroys it.
    LoopCtx loop = m_loops.back();
    m_loops.pop_back();
    // CONTINUE goes to the end-of-round test rather than to the top, so the counter still steps.
    for (int j : loop.continues)
        Patch(j, Here());
    Emit(load, slot);
    Emit(Op::LoadL, limit);
    // The loop ends when the counter equals the limit, before any step: FOR i := 1 TO 3 runs with
    // 1, 2 and 3 and leaves with i at 3, never computing 4.
    Emit(Op::Cmp, 0);
    const int done = Emit(Op::Jnz);
    Emit(load, slot);
    Emit(Op::PushI, 1);
    Emit(down ? Op::SubL : Op::AddL);
    EmitStoreConversion(type);
    Emit(store, slot);
    Emit(Op::Jmp, top);
    // The initial skip, the end-of-round exit and every BREAK all land after the loop.
    Patch(skip, Here());
    Patch(done, Here());
    for (int j : loop.breaks)
        Patch(j, Here());
}

void Compiler::ParseWhile() {
    // top is the start of the condition's code, so each round re-evaluates the condition.
    const int top = Here();
    const Token at = m_tok;
    Operand c = Expression();
    Coerce(c, tBoolean, at);
    Materialize(c);
    Expect("DO");
    const int jz = Emit(Op::Jz);
    m_loops.push_back({{}, {}, int(m_tries.size())});
    ParseStatement();
    LoopCtx loop = m_loops.back();
    m_loops.pop_back();
    // CONTINUE jumps straight back to the condition.
    for (int j : loop.continues)
        Patch(j, top);
    Emit(Op::Jmp, top);
    Patch(jz, Here());
    for (int j : loop.breaks)
        Patch(j, Here());
}

void Compiler::ParseRepeat() {
    // The body is a statement list up to UNTIL and needs no BEGIN; the condition is tested after
    // each round, so the body always runs at least once.
    const int top = Here();
    m_loops.push_back({{}, {}, int(m_tries.size())});
    ParseStatements("UNTIL");
    Expect("UNTIL");
    LoopCtx loop = m_loops.back();
    m_loops.pop_back();
    // CONTINUE lands on the code of the UNTIL condition.
    for (int j : loop.continues)
        Patch(j, Here());
    const Token at = m_tok;
    Operand c = Expression();
    Coerce(c, tBoolean, at);
    Materialize(c);
    // Jumps back to the top while the condition is false; true falls through to the end.
    Emit(Op::Jz, top);
    for (int j : loop.breaks)
        Patch(j, Here());
}

void Compiler::ParseTry() {
    // The Try instruction's target is the handler, which is patched once the handler's start is
    // known.
    const int tryAt = Emit(Op::Try);
    m_tries.push_back(TryCtx{});
    ParseStatements("EXCEPT", "FINALLY");
    const bool isFinally = m_tok.Is("FINALLY");
    if (!isFinally && !m_tok.Is("EXCEPT"))
        Fail(QStringLiteral("'EXCEPT' or 'FINALLY' expected"));
    NextToken();
    // The body's context is popped before the handler is parsed, so BREAK, CONTINUE or EXIT inside
    // the handler do not unwind this block again.
    const TryCtx ctx = m_tries.back();
    m_tries.pop_back();
    // The normal end of the body drops the try entry.
    Emit(Op::PopTry);
    if (isFinally) {
        // Field b of the Try instruction is set only for the finally form.
        m_p.code[size_t(tryAt)].b = 1;
        // On the normal path, the address after EndFinally is pushed and control falls into the
        // block. Leaves from the body reach the same handler with their own pushed addresses.
        const int push = Emit(Op::PushJump);
        const int handler = Here();
        Patch(tryAt, handler);
        for (int j : ctx.jumps)
            Patch(j, handler);
        // A marker lies on the stack while the finally block runs; leaving
        // the block by Break, Continue or Exit drops it.
        TryCtx running;
        running.marker = true;
        m_tries.push_back(running);
        ParseStatements("END");
        m_tries.pop_back();
        Emit(Op::EndFinally);
        Patch(push, Here());
    } else {
        // For an except block, each leave from the body has its PushJump turned into a Nop and its
        // Jmp aimed at the next instruction, so the leave goes on without entering the handler.
        for (size_t n = 0; n < ctx.jumps.size(); ++n) {
            m_p.code[size_t(ctx.pushes[n])].op = Op::Nop;
            Patch(ctx.jumps[n], ctx.jumps[n] + 1);
        }
        // The normal path jumps over the handler, so only the Try instruction's target leads into
        // it.
        const int jmp = Emit(Op::Jmp);
        Patch(tryAt, Here());
        ParseStatements("END");
        Patch(jmp, Here());
    }
    Expect("END");
}

void Compiler::ParseAssignmentOrCall() {
    const Token at = m_tok;
    // The designator is read before it is known whether this statement is an assignment or a call.
    Place p = Designator(true);
    if (m_tok.Is(":=")) {
        const Token opTok = m_tok;
        NextToken();
        if (p.constant)
            FailAt(at, QStringLiteral("Cannot assign to a constant"));
        if (p.k == Place::Prop) {
            if (p.setter < 0)
                FailAt(at, QStringLiteral("Property is read-only"));
            Operand v = Expression();
            Coerce(v, p.type, opTok);
            Materialize(v);
            // The setter call takes one more argument for an indexed property than for a plain
            // one.
            Emit(Op::CallB, p.setter, p.indexed ? 3 : 2);
            return;
        }
        // A direct slot stores straight into its global or local; VAR parameters and other places
        // go through a reference.
        if (p.k == Place::Slot && !p.varParam) {
            Operand v = Expression();
            Coerce(v, p.type, opTok);
            Materialize(v);
            Emit(p.global ? Op::StoreG : Op::StoreL, p.slot);
            return;
        }
        if (p.k != Place::Slot && p.k != Place::Ref)
            FailAt(at, QStringLiteral("Variable required"));
        // The reference is pushed before the value, and StoreRef then consumes both.
        PlaceToRef(p);
        Operand v = Expression();
        Coerce(v, p.type, opTok);
        Materialize(v);
        Emit(Op::StoreRef);
        return;
    }
    // A place of kind None has left nothing on the stack, so a procedure call needs no cleanup.
    if (p.k == Place::None)
        return;
    // A function call used as a statement has its result popped; a constant value standing alone
    // is not a statement.
    if (p.k == Place::Val && !p.operand.isConst) {
        Emit(Op::Pop);
        return;
    }
    FailAt(at, QStringLiteral("Statement expected"));
}

} // namespace kscript
