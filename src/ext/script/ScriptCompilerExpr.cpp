// Expressions, designators and calls of the compiler.
#include "ScriptBuiltins.h"
#include "ScriptCompiler.h"
#include "ScriptOps.h"

#include <cstring>

namespace kscript {

namespace {
// Compiles expressions, designators and calls into bytecode in one pass, folding constants along
// the way. An Operand is either a constant not yet emitted or a value already on the stack, and
// Materialize pushes a pending constant only when it is needed, so an operator whose two sides are
// both constant is computed at compile time and emits nothing. Expression, SimpleExpression, Term
// and Factor call each other downward to give precedence: relations, then additive operators, then
// multiplicative ones, then unary ones and primaries. Designator turns a name into a Place,
// Selectors extends it with indexing, fields and members, and PlaceToValue or PlaceToRef settles
// it as a value or a reference. Calls push their arguments left to right and then emit one call
// instruction that carries the argument count.
QString S(const QByteArray& b) {
    return QString::fromLatin1(b);
}

// Maps an integer type code to the conversion that wraps a value to that width. Any other code,
// tcS64 included, gives -1 and no conversion is emitted.
int CvForCode(int code) {
    switch (code) {
    case tcU8:
        return CvWrapU8;
    case tcS8:
        return CvWrapS8;
    case tcU16:
        return CvWrapU16;
    case tcS16:
        return CvWrapS16;
    case tcU32:
        return CvWrapU32;
    case tcS32:
        return CvWrapS32;
    default:
        return -1;
    }
}
} // namespace

// Calling this again is harmless: once the constant has been pushed, isConst is false. Callers
// materialize the left side before the right one so the stack keeps left below right.
void Compiler::Materialize(Operand& o) {
    if (!o.isConst)
        return;
    PushConst(o.val);
    o.isConst = false;
}

// After the SameType check, the target kind decides what is allowed. Any integer width goes to any
// other, because Coerce wraps it. Integers widen to reals and a Char goes to a string. A set is
// accepted when the source has no element type yet (elem < 0), when the element types match, or
// when both element types are integers. Class and dynamic array targets accept only nil. Enums and
// records reach the default branch, so they need the very same type.
bool Compiler::Assignable(int from, int to) const {
    if (SameType(from, to))
        return true;
    const TK f = T(from).kind, t = T(to).kind;
    switch (t) {
    case TK::Int:
        return f == TK::Int;
    case TK::Real:
        return f == TK::Int || f == TK::Real;
    case TK::Str:
        return f == TK::Str || f == TK::Char;
    case TK::Char:
        return f == TK::Char;
    case TK::Bool:
        return f == TK::Bool;
    case TK::Set:
        return f == TK::Set && (T(from).elem < 0 || SameType(T(from).elem, T(to).elem) ||
                                (IsInt(T(from).elem) && IsInt(T(to).elem)));
    case TK::Class:
    case TK::DynArray:
        return f == TK::Nil;
    default:
        return false;
    }
}

// Used after arithmetic done in 64 bits (AddL or SubL) to narrow the result back to the variable's
// type. Int64 gets no conversion because CvForCode returns -1 for it. Char and Boolean targets get
// CvToChar or CvToBool, and other kinds get nothing.
void Compiler::EmitStoreConversion(int to) {
    const TypeInfo& t = T(to);
    if (t.kind == TK::Int) {
        const int cv = CvForCode(t.code);
        if (cv >= 0)
            Emit(Op::Conv, cv);
    } else if (t.kind == TK::Char) {
        Emit(Op::Conv, CvToChar);
    } else if (t.kind == TK::Bool) {
        Emit(Op::Conv, CvToBool);
    }
}

// Checks the types first, then picks at most one conversion. A constant is converted here at
// compile time; a value on the stack gets a Conv instruction. In both cases the operand's type
// becomes t.
void Compiler::Coerce(Operand& o, int t, const Token& at) {
    if (!Assignable(o.type, t))
        FailAt(at, QStringLiteral("Type mismatch: %1 and %2").arg(TypeName(o.type), TypeName(t)));
    const TypeInfo &from = T(o.type), &to = T(t);
    int cv = -1;
    if (to.kind == TK::Int) {
        // No wrap is needed when the codes are equal, when the target is 64-bit, or when every
        // value of the source fits the target. For example, Byte to SmallInt fits (source tcU8,
        // target not tcS8), while Integer to Byte does not, so CvWrapU8 is chosen.
        if (from.code != to.code && to.code != tcS64) {
            const bool fits = (from.code == tcU8 && to.code != tcS8) ||
                              (from.code == tcS8 && (to.code == tcS16 || to.code == tcS32)) ||
                              (from.code == tcU16 && (to.code == tcS32 || to.code == tcU32)) ||
                              (from.code == tcS16 && to.code == tcS32);
            if (!fits)
                cv = CvForCode(to.code);
        }
    } else if (to.kind == TK::Real) {
        // A Single target is always rounded with CvSingle, even from another real. Other real
        // targets convert only integer sources, so Double to Extended emits nothing.
        if (to.code == tcSingle)
            cv = CvSingle;
        else if (from.kind == TK::Int)
            cv = CvToReal;
    } else if (to.kind == TK::Str && from.kind == TK::Char) {
        cv = CvCharToStr;
    }
    if (cv >= 0) {
        if (o.isConst)
            o.val = Convert(cv, o.val);
        else
            Emit(Op::Conv, cv);
    }
    o.type = t;
}

// Enter and Leave bracket the recursion-depth count m_depth around each nested expression.
Operand Compiler::Expression() {
    Enter();
    Operand l = SimpleExpression();
    static const char* const rels[] = {"=", "<>", "<", ">", "<=", ">=", "IN"};
    // Only one relation is taken, so relations do not chain: in a = b = c the second = is left for
    // the caller, where it causes an error.
    for (const char* r : rels) {
        if (m_tok.Is(r)) {
            const Token at = m_tok;
            NextToken();
            Operand rhs = SimpleExpression();
            l = Relation(at.text, l, rhs, at);
            break;
        }
    }
    Leave();
    return l;
}

Operand Compiler::SimpleExpression() {
    Operand l = Term();
    for (;;) {
        const Token at = m_tok;
        // Short-circuit OR, used only when the left side is Boolean; integer OR falls through to
        // Binary below. Dup keeps a copy of the left value for Jnz to test. When the left value is
        // true, the jump skips the right side and the copy left on the stack is the result.
        // Otherwise Pop drops it and the right side's value becomes the result. A constant left
        // side is still emitted, and the result is never constant.
        if (m_tok.Is("OR") && T(l.type).kind == TK::Bool) {
            NextToken();
            Materialize(l);
            Emit(Op::Dup);
            const int j = Emit(Op::Jnz);
            Emit(Op::Pop);
            Operand r = Term();
            Coerce(r, tBoolean, at);
            Materialize(r);
            Patch(j, Here());
            l = Operand{tBoolean, false, {}};
        } else if (m_tok.Is("+") || m_tok.Is("-") || m_tok.Is("OR") || m_tok.Is("XOR")) {
            NextToken();
            Operand r = Term();
            l = Binary(at.text, l, r, at);
        } else {
            return l;
        }
    }
}

Operand Compiler::Term() {
    Operand l = Factor();
    for (;;) {
        const Token at = m_tok;
        // Short-circuit AND for a Boolean left side: Jz skips the right side when the left value
        // is false, and the duplicated false stays as the result. Integer AND falls through to
        // Binary.
        if (m_tok.Is("AND") && T(l.type).kind == TK::Bool) {
            NextToken();
            Materialize(l);
            Emit(Op::Dup);
            const int j = Emit(Op::Jz);
            Emit(Op::Pop);
            Operand r = Factor();
            Coerce(r, tBoolean, at);
            Materialize(r);
            Patch(j, Here());
            l = Operand{tBoolean, false, {}};
        } else if (m_tok.Is("*") || m_tok.Is("/") || m_tok.Is("DIV") || m_tok.Is("MOD") ||
                   m_tok.Is("AND") || m_tok.Is("SHL") || m_tok.Is("SHR")) {
            NextToken();
            Operand r = Factor();
            l = Binary(at.text, l, r, at);
        } else {
            return l;
        }
    }
}

// Chooses the opcode and the static result type for one operator, then either folds both constants
// or emits the instruction.
Operand Compiler::Binary(const QByteArray& op, Operand l, Operand r, const Token& at) {
    const TK lk = T(l.type).kind, rk = T(r.type).kind;
    const auto mismatch = [&]() {
        FailAt(at,
               QStringLiteral("Type mismatch: %1 and %2").arg(TypeName(l.type), TypeName(r.type)));
    };
    Op code = Op::Nop;
    int result = -1;
    int bits = 32;
    // Integer operations run in 64 bits when either side is Int64 or Cardinal (tcU32), so Cardinal
    // + Integer yields Int64 while Byte + Word yields Integer.
    const bool wide = T(l.type).code == tcS64 || T(r.type).code == tcS64 ||
                      T(l.type).code == tcU32 || T(r.type).code == tcU32;
    const bool ints = lk == TK::Int && rk == TK::Int;
    const bool nums = IsNumeric(l.type) && IsNumeric(r.type);
    // Concatenation accepts any mix of Str and Char and always yields String, so 'a' + 'b' is a
    // String.
    if (op == "+" && (lk == TK::Str || lk == TK::Char) && (rk == TK::Str || rk == TK::Char)) {
        code = Op::AddS;
        result = tString;
    } else if (lk == TK::Set && rk == TK::Set && (op == "+" || op == "-" || op == "*")) {
        if (!SameType(l.type, r.type))
            mismatch();
        code = op == "+" ? Op::SetAdd : (op == "-" ? Op::SetSub : Op::SetMul);
        // Takes the type of whichever side has a known element type, so [] + s yields the type of
        // s.
        result = T(l.type).elem >= 0 ? l.type : r.type;
    } else if (op == "+" || op == "-" || op == "*") {
        if (!nums)
            mismatch();
        if (ints) {
            result = wide ? tInt64 : tInteger;
            code = op == "+"
                       ? (wide ? Op::AddL : Op::AddI)
                       : (op == "-" ? (wide ? Op::SubL : Op::SubI) : (wide ? Op::MulL : Op::MulI));
        } else {
            // Mixing a real with any numeric gives Extended, and / gives Extended even for two
            // integers: 7 / 2 is an Extended constant.
            result = tExtended;
            code = op == "+" ? Op::AddR : (op == "-" ? Op::SubR : Op::MulR);
        }
    } else if (op == "/") {
        if (!nums)
            mismatch();
        result = tExtended;
        code = Op::DivR;
    } else if (op == "DIV" || op == "MOD") {
        if (!ints)
            mismatch();
        result = wide ? tInt64 : tInteger;
        code = op == "DIV" ? (wide ? Op::DivL : Op::DivI) : (wide ? Op::ModL : Op::ModI);
    } else if (op == "AND" || op == "OR" || op == "XOR" || op == "SHL" || op == "SHR") {
        if (op == "XOR" && lk == TK::Bool && rk == TK::Bool) {
            code = Op::XorB;
            result = tBoolean;
        } else {
            if (!ints)
                mismatch();
            result = wide ? tInt64 : tInteger;
            bits = wide ? 64 : 32;
            code =
                op == "AND"
                    ? Op::AndI
                    : (op == "OR" ? Op::OrI
                                  : (op == "XOR" ? Op::XorI : (op == "SHL" ? Op::ShlI : Op::ShrI)));
        }
    } else {
        mismatch();
    }
    // The bit operations get the width in bits; the other operations get their operands as Values.
    const bool bitOp = code == Op::AndI || code == Op::OrI || code == Op::XorI ||
                       code == Op::ShlI || code == Op::ShrI;
    // Folding happens at compile time. A VmError raised while folding is reported at the operator
    // as a compile error. The value's kind is forced to Str or Set so that it matches the static
    // result type.
    if (l.isConst && r.isConst) {
        Operand o{result, true, {}};
        try {
            if (bitOp) {
                o.val = BitOp(code, l.val.i, r.val.i, bits);
            } else {
                o.val = Arith(code, l.val, r.val);
                if (result == tString)
                    o.val.k = VK::Str;
                if (T(result).kind == TK::Set)
                    o.val.k = VK::Set;
            }
        } catch (const VmError&) {
            FailAt(at, QStringLiteral("Division by zero"));
        }
        return o;
    }
    // When only the left side is constant, the right value is already on the stack. Pushing the
    // left one puts it on top, so Swap restores the left-below-right order that the instruction
    // expects. In every other case the left value is already below, and only the right side may
    // still be pending.
    if (l.isConst) {
        Materialize(l);
        Emit(Op::Swap);
    } else {
        Materialize(r);
    }
    // The bit width is passed as the operand of every opcode, although only the bit operations set
    // it to 64.
    Emit(code, bits);
    return Operand{result, false, {}};
}

Operand Compiler::Relation(const QByteArray& op, Operand l, Operand r, const Token& at) {
    // IN needs an ordinal on the left and a set on the right. It folds with SetHas when both are
    // constant and otherwise emits In, with the element below the set.
    if (op == "IN") {
        if (!IsOrdinal(l.type) || T(r.type).kind != TK::Set)
            FailAt(
                at,
                QStringLiteral("Type mismatch: %1 and %2").arg(TypeName(l.type), TypeName(r.type)));
        if (l.isConst && r.isConst)
            return Operand{tBoolean, true, Value::Bool(SetHas(r.val.s, l.val.i))};
        if (l.isConst) {
            Materialize(l);
            Emit(Op::Swap);
        } else {
            Materialize(r);
        }
        Emit(Op::In);
        return Operand{tBoolean, false, {}};
    }
    const TK lk = T(l.type).kind, rk = T(r.type).kind;
    const auto strish = [](TK k) { return k == TK::Str || k == TK::Char; };
    const auto refish = [](TK k) { return k == TK::Class || k == TK::Nil || k == TK::DynArray; };
    // Comparable pairs are: numeric with numeric, string or char with string or char, Boolean with
    // Boolean, enums or sets of the same type, and references where one side is nil or both are
    // the same type.
    bool ok =
        (IsNumeric(l.type) && IsNumeric(r.type)) || (strish(lk) && strish(rk)) ||
        (lk == TK::Bool && rk == TK::Bool) || (lk == TK::Enum && SameType(l.type, r.type)) ||
        (lk == TK::Set && rk == TK::Set && SameType(l.type, r.type)) ||
        (refish(lk) && refish(rk) && (lk == TK::Nil || rk == TK::Nil || SameType(l.type, r.type)));
    if (!ok)
        FailAt(at,
               QStringLiteral("Type mismatch: %1 and %2").arg(TypeName(l.type), TypeName(r.type)));
    static const char* const rels[] = {"=", "<>", "<", ">", "<=", ">="};
    int rel = 0;
    // Turns the operator into the index 0 to 5 in the order =, <>, <, >, <=, >=. Cmp carries this
    // index, and Compare takes the same index when folding.
    for (int i = 0; i < 6; ++i)
        if (op == rels[i])
            rel = i;
    // Sets reject < and > (indices 2 and 3) but accept =, <>, <= and >=.
    if (lk == TK::Set && (rel == 2 || rel == 3))
        FailAt(at, QStringLiteral("Invalid operator for sets"));
    if (l.isConst && r.isConst)
        return Operand{tBoolean, true, Value::Bool(Compare(rel, l.val, r.val))};
    if (l.isConst) {
        Materialize(l);
        Emit(Op::Swap);
    } else {
        Materialize(r);
    }
    Emit(Op::Cmp, rel);
    return Operand{tBoolean, false, {}};
}

// Parses a primary: a literal, a parenthesized expression, a unary operator, a set constructor,
// nil, or a designator.
Operand Compiler::Factor() {
    Enter();
    const Token at = m_tok;
    Operand o;
    if (m_tok.kind == Tok::Int) {
        o.isConst = true;
        o.val = Value::Int(m_tok.ival);
        // The literal's value decides its type: 3000000000 is outside the 32-bit range and becomes
        // Int64, while 5 is Integer.
        o.type = (m_tok.ival >= INT32_MIN && m_tok.ival <= INT32_MAX) ? tInteger : tInt64;
        NextToken();
    } else if (m_tok.kind == Tok::Real) {
        o.isConst = true;
        o.val = Value::Real(m_tok.rval);
        o.type = tExtended;
        NextToken();
    } else if (m_tok.kind == Tok::String) {
        o.isConst = true;
        // A one-character string literal is a Char constant, so 'a' has type Char. Any other
        // length is a String. Null text is replaced by an empty array.
        if (m_tok.text.size() == 1) {
            o.val = Value::Char(static_cast<unsigned char>(m_tok.text[0]));
            o.type = tChar;
        } else {
            o.val = Value::Str(m_tok.text.isNull() ? QByteArray("") : m_tok.text);
            o.type = tString;
        }
        NextToken();
    } else if (Accept("(")) {
        o = Expression();
        Expect(")");
    } else if (Accept("NOT")) {
        o = Factor();
        // On a Boolean, NOT is logical. On an integer it is bitwise, done in 64 bits for Int64 and
        // Cardinal and in 32 bits otherwise. The result type widens to Integer or Int64, so NOT
        // applied to a Byte gives an Integer.
        if (T(o.type).kind == TK::Bool) {
            if (o.isConst)
                o.val = Value::Bool(o.val.i == 0);
            else
                Emit(Op::NotB);
        } else if (IsInt(o.type)) {
            const int bits = T(o.type).code == tcS64 || T(o.type).code == tcU32 ? 64 : 32;
            if (o.isConst)
                o.val = Unary(Op::NotI, o.val, bits);
            else
                Emit(Op::NotI, bits);
            o.type = bits == 64 ? tInt64 : tInteger;
        } else {
            FailAt(at, QStringLiteral("Type mismatch"));
        }
    } else if (Accept("-")) {
        o = Factor();
        Op op;
        // Reals keep their own type under negation. Integers widen the same way as for NOT, and a
        // constant is negated at compile time.
        if (IsReal(o.type)) {
            op = Op::NegR;
        } else if (IsInt(o.type)) {
            const bool wide = T(o.type).code == tcS64 || T(o.type).code == tcU32;
            op = wide ? Op::NegL : Op::NegI;
            o.type = wide ? tInt64 : tInteger;
        } else {
            FailAt(at, QStringLiteral("Type mismatch"));
        }
        if (o.isConst)
            o.val = Unary(op, o.val, 0);
        else
            Emit(op);
    } else if (Accept("+")) {
        // Unary plus only checks that the operand is numeric; it emits nothing and keeps the type.
        o = Factor();
        if (!IsNumeric(o.type))
            FailAt(at, QStringLiteral("Type mismatch"));
    } else if (Accept("[")) {
        o = SetConstructor(-1);
    } else if (Accept("NIL")) {
        o.isConst = true;
        o.val = Value::Obj(0);
        o.type = tNil;
    } else if (m_tok.kind == Tok::Ident && !IsReservedWord(m_tok.text)) {
        // A designator whose Place is None is a call to a procedure without a result, which cannot
        // stand in an expression.
        Place p = Designator(false);
        if (p.k == Place::None)
            FailAt(at, QStringLiteral("The procedure has no value"));
        o = PlaceOperand(p);
    } else {
        Fail(QStringLiteral("Expression expected"));
    }
    Leave();
    return o;
}

// The element type parameter is ignored. Every constructor registers a new set type whose element
// type is the first element's type.
Operand Compiler::SetConstructor(int) {
    // An empty [] is a constant of tEmptySet, which has no element type, so Assignable and Binary
    // accept it against any set.
    if (Accept("]")) {
        Value v;
        v.k = VK::Set;
        v.s = EmptySet();
        return Operand{tEmptySet, true, v};
    }
    // Code emitted from mark onward is discarded when every element turns out to be constant.
    const int mark = Here();
    bool allConst = true;
    int elem = -1;
    int count = 0;
    QByteArray set = EmptySet();
    do {
        const Token at = m_tok;
        Operand lo = Expression();
        if (!IsOrdinal(lo.type))
            FailAt(at, QStringLiteral("Ordinal expected"));
        if (elem < 0)
            elem = lo.type;
        else if (!SameType(elem, lo.type) && !(IsInt(elem) && IsInt(lo.type)))
            FailAt(at, QStringLiteral("Type mismatch"));
        const bool loConst = lo.isConst;
        const Value loVal = lo.val;
        // Each element pushes a low and a high bound. A single value is pushed and then
        // duplicated, so SetBuild always reads count pairs.
        Materialize(lo);
        bool hiConst = loConst;
        Value hiVal = loVal;
        if (Accept("..")) {
            Operand hi = Expression();
            if (!IsOrdinal(hi.type))
                FailAt(at, QStringLiteral("Ordinal expected"));
            hiConst = hi.isConst;
            hiVal = hi.val;
            Materialize(hi);
        } else {
            Emit(Op::Dup);
        }
        // Constant bounds also fill the compile-time bit set, limited to 0 to 255: [1..3, 5]
        // includes 1, 2, 3 and 5, and [300] includes nothing.
        if (loConst && hiConst) {
            for (int64_t n = std::max<int64_t>(loVal.i, 0); n <= std::min<int64_t>(hiVal.i, 255);
                 ++n)
                SetInclude(set, n);
        } else {
            allConst = false;
        }
        ++count;
    } while (Accept(","));
    Expect("]");
    TypeInfo t;
    t.kind = TK::Set;
    t.code = tcSet;
    t.name = "set";
    t.elem = elem;
    const int type = AddType(t);
    if (allConst) {
        // The position table is cut together with the code so that the two stay the same length.
        m_p.code.resize(size_t(mark));
        m_p.pos.resize(size_t(mark));
        Value v;
        v.k = VK::Set;
        v.s = set;
        return Operand{type, true, v};
    }
    Emit(Op::SetBuild, count);
    return Operand{type, false, {}};
}

// ---- designators

void Compiler::PlaceToValue(Place& p) {
    // Slot: loads the slot, and a var parameter's slot holds a reference that is dereferenced.
    // Ref: sets the b operand of every RefIndex and RefField on the path to 0 and dereferences.
    // Prop: calls the getter with the object, plus the index when it is indexed. Val: pushes any
    // pending constant. Afterwards the place is a non-constant Val.
    switch (p.k) {
    case Place::Slot:
        Emit(p.global ? Op::LoadG : Op::LoadL, p.slot);
        if (p.varParam)
            Emit(Op::Deref);
        break;
    case Place::Ref:
        for (int op : p.pathOps)
            m_p.code[size_t(op)].b = 0;
        Emit(Op::Deref);
        break;
    case Place::Prop:
        Emit(Op::CallB, p.getter, p.indexed ? 2 : 1);
        break;
    case Place::Val:
        Materialize(p.operand);
        break;
    case Place::None:
        Fail(QStringLiteral("The procedure has no value"));
    }
    p.k = Place::Val;
    p.operand = Operand{p.type, false, {}};
    p.pathOps.clear();
}

void Compiler::PlaceToRef(Place& p) {
    // A global gives RefG. A local var parameter already holds a reference, so LoadL pushes it.
    // Any other local gives RefL.
    if (p.k == Place::Slot) {
        if (p.global)
            Emit(Op::RefG, p.slot);
        else
            Emit(p.varParam ? Op::LoadL : Op::RefL, p.slot);
        p.k = Place::Ref;
    } else if (p.k == Place::Ref) {
        for (int op : p.pathOps)
            m_p.code[size_t(op)].b = 1;
    } else {
        // Values, properties and procedure calls cannot be referenced, so var arguments and Inc on
        // them fail here.
        Fail(QStringLiteral("Variable required"));
    }
}

// A Val place is returned as it is, so a named constant stays foldable in the expressions that use
// it.
Operand Compiler::PlaceOperand(Place p) {
    if (p.k == Place::Val)
        return p.operand;
    PlaceToValue(p);
    return Operand{p.type, false, {}};
}

// Resolves the leading identifier through Find. A name that is not a symbol is looked up among the
// builtins.
Place Compiler::Designator(bool wantRef) {
    const Token at = m_tok;
    const QByteArray name = ExpectIdent();
    const Symbol* s = Find(name);
    Place p;
    if (!s) {
        const auto b = m_builtins.find(name);
        if (b == m_builtins.end())
            FailAt(at, QStringLiteral("Unknown identifier '%1'").arg(S(at.raw)));
        // A builtin whose signature is "*" has hand-written parsing in CallSpecial; every other
        // builtin is parsed from its signature string.
        for (const BuiltinDef& d : Builtins())
            if (d.id == b->second)
                p = std::strcmp(d.sig, "*") == 0 ? CallSpecial(d.id, at)
                                                 : CallBuiltin(d.id, d.sig, at, true, 0);
        return Selectors(p, wantRef);
    }
    switch (s->kind) {
    // A constant becomes a pending constant value. It returns without Selectors, so it cannot be
    // indexed or dotted.
    case Symbol::Const:
        p.k = Place::Val;
        p.type = s->type;
        p.operand = Operand{s->type, true, s->value};
        return p;
    case Symbol::Global:
    case Symbol::Local:
        p.k = Place::Slot;
        p.type = s->type;
        p.global = s->kind == Symbol::Global;
        p.slot = s->index;
        p.varParam = s->byRef;
        return Selectors(p, wantRef);
    case Symbol::Proc:
        // Inside its own body, a function name followed by := assigns the result slot. Any other
        // use of the name, recursion included, is a call.
        if (m_inRoutine && s->index == m_proc && m_resultSlot >= 0 && m_tok.Is(":=")) {
            p.k = Place::Slot;
            p.type = s->type;
            p.slot = m_resultSlot;
            return p;
        }
        return Selectors(CallRoutine(m_sigs[size_t(s->index)], Op::Call, s->index, at), wantRef);
    case Symbol::Host:
        return Selectors(CallRoutine(m_hostSigs[size_t(s->index)], Op::CallH, s->index, at),
                         wantRef);
    case Symbol::Type:
        // A type name followed by ( is a typecast. A class type with classId 1 accepts only
        // .CREATE, which calls slCreate with no arguments.
        if (m_tok.Is("("))
            return Selectors(TypeCast(s->type, at), wantRef);
        if (T(s->type).kind == TK::Class && T(s->type).classId == 1 && Accept(".")) {
            const Token m = m_tok;
            if (ExpectIdent() != "CREATE")
                FailAt(m, QStringLiteral("Unknown member '%1'").arg(S(m.raw)));
            // The parentheses after CREATE are optional, but when present they must be empty.
            Accept("(") && (Expect(")"), true);
            Emit(Op::CallB, slCreate, 0);
            p.k = Place::Val;
            p.type = tStringList;
            p.operand = Operand{tStringList, false, {}};
            return Selectors(p, wantRef);
        }
        FailAt(at, QStringLiteral("Type name used as a value"));
    }
    return p;
}

// Applies [ and . repeatedly until neither follows. wantRef is not consulted; each step decides
// between reference and value from the kind of the place.
Place Compiler::Selectors(Place p, bool wantRef) {
    for (;;) {
        // A property must be read before it can be indexed or dotted further, because its getter
        // yields the value.
        if (p.k == Place::Prop && (m_tok.Is("[") || m_tok.Is(".")))
            PlaceToValue(p);
        if (p.k == Place::None && (m_tok.Is("[") || m_tok.Is(".")))
            Fail(QStringLiteral("The procedure has no value"));
        const Token at = m_tok;
        if (Accept("[")) {
            const TypeInfo& ti = T(p.type);
            // Indexing an object of classId 1 is its default indexed string property. The object
            // and then the index are left on the stack, and the place becomes an indexed Prop that
            // the caller reads or writes. continue lets more selectors follow the read.
            if (ti.kind == TK::Class && ti.classId == 1) {
                PlaceToValue(p);
                Operand idx = Expression();
                Coerce(idx, tInteger, at);
                Materialize(idx);
                Expect("]");
                p.k = Place::Prop;
                p.getter = slGetString;
                p.setter = slSetString;
                p.indexed = true;
                p.type = tString;
                continue;
            }
            // Indices separated by commas select one dimension each, as in a[i, j]. Strings start
            // at 1, static arrays at their declared low bound, and dynamic arrays at 0.
            do {
                const TypeInfo& t = T(p.type);
                int elem, low;
                if (t.kind == TK::Str) {
                    elem = tChar;
                    low = 1;
                } else if (t.kind == TK::Array) {
                    elem = t.elem;
                    low = int(t.low);
                } else if (t.kind == TK::DynArray) {
                    elem = t.elem;
                    low = 0;
                } else {
                    FailAt(at, QStringLiteral("Array type required"));
                }
                // Variables and reference paths are indexed by reference, so the element can later
                // be assigned or passed as a var argument. Temporary values are indexed by value.
                const bool byRef = p.k == Place::Slot || p.k == Place::Ref;
                if (byRef)
                    PlaceToRef(p);
                else
                    PlaceToValue(p);
                const Token it = m_tok;
                Operand idx = Expression();
                if (!IsOrdinal(idx.type))
                    FailAt(it, QStringLiteral("Ordinal index expected"));
                // Char, enum, Boolean, Int64 and Cardinal indices are converted with CvOrd. Other
                // integer types are pushed as they are.
                if (T(idx.type).code == tcS64 || T(idx.type).code == tcU32 || !IsInt(idx.type)) {
                    Materialize(idx);
                    Emit(Op::Conv, CvOrd);
                } else {
                    Materialize(idx);
                }
                if (byRef) {
                    // The instruction's position is recorded so that PlaceToValue or PlaceToRef
                    // can set its b operand once it is known how the place is used.
                    p.pathOps.push_back(Emit(Op::RefIndex, low, 1));
                    p.k = Place::Ref;
                } else {
                    Emit(Op::Index, low);
                    p.operand = Operand{elem, false, {}};
                }
                p.type = elem;
            } while (Accept(","));
            Expect("]");
        } else if (Accept(".")) {
            const TypeInfo& ti = T(p.type);
            if (ti.kind == TK::Class) {
                p = MemberAccess(p, at);
                continue;
            }
            if (ti.kind != TK::Record)
                FailAt(at, QStringLiteral("Record or object expected"));
            const Token ft = m_tok;
            const QByteArray field = ExpectIdent();
            int index = -1;
            // Fields are found by a linear search on their names. With duplicate names, the last
            // match wins.
            for (size_t i = 0; i < ti.fields.size(); ++i)
                if (ti.fields[i].name == field)
                    index = int(i);
            if (index < 0)
                FailAt(ft, QStringLiteral("Unknown field '%1'").arg(S(ft.raw)));
            const int ftype = ti.fields[size_t(index)].type;
            if (p.k == Place::Slot || p.k == Place::Ref) {
                PlaceToRef(p);
                p.pathOps.push_back(Emit(Op::RefField, index, 1));
            } else {
                PlaceToValue(p);
                Emit(Op::Field, index);
                p.operand = Operand{ftype, false, {}};
            }
            p.type = ftype;
        } else {
            break;
        }
    }
    (void)wantRef;
    return p;
}

// ---- calls

void Compiler::Arguments(const Signature& sig, const Token& at) {
    // With no parentheses, n stays 0, so a call without them is accepted only when the routine
    // takes no parameters.
    size_t n = 0;
    if (Accept("(")) {
        if (!m_tok.Is(")")) {
            do {
                if (n >= sig.params.size())
                    Fail(QStringLiteral("Too many parameters"));
                const Token a = m_tok;
                // A var argument must be a variable of exactly the parameter's type, because the
                // callee writes through the reference and no conversion is applied. Its reference
                // is pushed.
                if (sig.byRef[n]) {
                    if (m_tok.kind != Tok::Ident)
                        FailAt(a, QStringLiteral("Variable required"));
                    Place q = Designator(true);
                    if (q.k != Place::Slot && q.k != Place::Ref)
                        FailAt(a, QStringLiteral("Variable required"));
                    if (!SameType(q.type, sig.params[n]))
                        FailAt(a, QStringLiteral("Type mismatch: %1 and %2")
                                      .arg(TypeName(q.type), TypeName(sig.params[n])));
                    PlaceToRef(q);
                } else {
                    // A value argument is converted to the parameter type and pushed.
                    Operand o = Expression();
                    Coerce(o, sig.params[n], a);
                    Materialize(o);
                }
                ++n;
            } while (Accept(","));
        }
        Expect(")");
    }
    if (n != sig.params.size())
        FailAt(at, QStringLiteral("Invalid number of parameters"));
}

Place Compiler::CallRoutine(const Signature& sig, Op op, int index, const Token& at) {
    Arguments(sig, at);
    // The instruction carries the routine index and the argument count. A function yields a
    // non-constant Val; a procedure yields a None place, which Factor rejects.
    Emit(op, index, int(sig.params.size()));
    Place p;
    if (sig.result >= 0) {
        p.k = Place::Val;
        p.type = sig.result;
        p.operand = Operand{sig.result, false, {}};
    }
    return p;
}

// Maps a builtin signature letter to a type. The uppercase letters map to the same types as the
// lowercase ones. Any other letter gives -1, and as a result letter that makes the call yield no
// value.
static int LetterType(const Compiler& c, char l) {
    switch (l) {
    case 's':
    case 'S':
        return c.tString;
    case 'c':
        return c.tChar;
    case 'i':
    case 'I':
    case 'W':
        return c.tInteger;
    case 'l':
        return c.tInt64;
    case 'r':
        return c.tDouble;
    case 'd':
    case 'D':
        return c.tDateTime;
    case 'b':
    case 'B':
        return c.tBoolean;
    case 'o':
        return c.tStringList;
    default:
        return -1;
    }
}

// The signature is a list of parameter letters, a colon, and then a result letter, so "si:s" takes
// a string and an integer and returns a string. The signature must contain a colon. The unnamed
// bool is ignored.
Place Compiler::CallBuiltin(int id, const char* sig, const Token& at, bool, int selfArgs) {
    const char* colon = std::strchr(sig, ':');
    const int count = int(colon - sig);
    const bool paren = Accept("(");
    for (int n = 0; n < count; ++n) {
        // Parentheses may be left out only when there are no parameters. Whenever parentheses
        // appear, the closing one is required.
        if (!paren)
            FailAt(at, QStringLiteral("Invalid number of parameters"));
        if (n > 0 && !Accept(","))
            FailAt(m_tok, QStringLiteral("Invalid number of parameters"));
        const char l = sig[n];
        const Token a = m_tok;
        // 'A' is a bracketed list of Integer, Real, String, Char or Boolean items. They are pushed
        // and gathered by MakeArr with their count.
        if (l == 'A') {
            Expect("[");
            int items = 0;
            if (!m_tok.Is("]")) {
                do {
                    Operand o = Expression();
                    const TK k = T(o.type).kind;
                    if (k != TK::Int && k != TK::Real && k != TK::Str && k != TK::Char &&
                        k != TK::Bool)
                        FailAt(a, QStringLiteral("Type mismatch"));
                    Materialize(o);
                    ++items;
                } while (Accept(","));
            }
            Expect("]");
            Emit(Op::MakeArr, items);
        } else if (l >= 'A' && l <= 'Z') {
            if (m_tok.kind != Tok::Ident)
                FailAt(a, QStringLiteral("Variable required"));
            Place q = Designator(true);
            if (q.k != Place::Slot && q.k != Place::Ref)
                FailAt(a, QStringLiteral("Variable required"));
            const TK k = T(q.type).kind;
            const bool ok = (l == 'S' && k == TK::Str) || (l == 'D' && k == TK::Real) ||
                            ((l == 'W' || l == 'I') && k == TK::Int) || (l == 'B' && k == TK::Bool);
            if (!ok)
                FailAt(a, QStringLiteral("Type mismatch"));
            PlaceToRef(q);
        } else {
            Operand o = Expression();
            Coerce(o, LetterType(*this, l), a);
            Materialize(o);
        }
    }
    if (paren)
        Expect(")");
    // selfArgs counts the object that MemberAccess has already pushed, so a member method with two
    // letters is called with 3 arguments.
    Emit(Op::CallB, id, count + selfArgs);
    Place p;
    const int rt = LetterType(*this, colon[1]);
    if (rt >= 0) {
        p.k = Place::Val;
        p.type = rt;
        p.operand = Operand{rt, false, {}};
    }
    return p;
}

// Builtins whose argument types decide the result or the code. Each one requires parentheses.
Place Compiler::CallSpecial(int id, const Token& at) {
    Place result;
    const auto val = [&](int type, Operand o) {
        Place p;
        p.k = Place::Val;
        p.type = type;
        o.type = type;
        p.operand = o;
        return p;
    };
    Expect("(");
    const Token a = m_tok;
    switch (id) {
    case biLength:
    case biGetArrayLength:
    case biLow:
    case biHigh: {
        // Low or High of a type name gives a constant: the bounds of a static array or the range
        // of an ordinal type, made into a Char or Boolean value when the type is one.
        if ((id == biLow || id == biHigh) && m_tok.kind == Tok::Ident && Find(m_tok.text) &&
            Find(m_tok.text)->kind == Symbol::Type) {
            const int t = NamedType(ExpectIdent());
            Expect(")");
            if (T(t).kind == TK::Array)
                return val(tInteger,
                           Operand{tInteger, true, Value::Int(id == biLow ? T(t).low : T(t).high)});
            if (!IsOrdinal(t))
                FailAt(a, QStringLiteral("Type mismatch"));
            Value v = Value::Int(id == biLow ? OrdLow(t) : OrdHigh(t));
            if (IsChar(t))
                v = Value::Char(static_cast<unsigned char>(v.i));
            else if (T(t).kind == TK::Bool)
                v = Value::Bool(v.i != 0);
            return val(t, Operand{t, true, v});
        }
        const int mark = Here();
        Operand o = Expression();
        Expect(")");
        const TypeInfo& t = T(o.type);
        // For a static array the argument's code is discarded and the answer is constant:
        // array[2..5] gives Low 2, High 5 and Length 4.
        if (t.kind == TK::Array) {
            m_p.code.resize(size_t(mark));
            m_p.pos.resize(size_t(mark));
            const int64_t v = id == biLow ? t.low : (id == biHigh ? t.high : t.high - t.low + 1);
            return val(tInteger, Operand{tInteger, true, Value::Int(v)});
        }
        if (t.kind == TK::Str || t.kind == TK::Char || t.kind == TK::DynArray) {
            // A constant string or char folds to its length, or to 1 for Low. High also gives the
            // length, so High('abc') is 3. Other cases call biLength, which also serves
            // GetArrayLength.
            if (o.isConst && t.kind != TK::DynArray) {
                const int64_t n = o.val.AsStr().size();
                return val(tInteger, Operand{tInteger, true, Value::Int(id == biLow ? 1 : n)});
            }
            Materialize(o);
            Emit(Op::CallB, id == biGetArrayLength ? biLength : id, 1);
            return val(tInteger, Operand{tInteger, false, {}});
        }
        // Low or High of an ordinal expression drops its code and gives the bounds of its type.
        if ((id == biLow || id == biHigh) && IsOrdinal(o.type)) {
            m_p.code.resize(size_t(mark));
            m_p.pos.resize(size_t(mark));
            return val(o.type, Operand{o.type, true,
                                       Value::Int(id == biLow ? OrdLow(o.type) : OrdHigh(o.type))});
        }
        FailAt(a, QStringLiteral("Type mismatch"));
    }
    case biSetLength:
    case biSetArrayLength: {
        // The variable must be a string or a dynamic array. Its reference, the new length as Int64
        // and a fill value are pushed. The fill value is the element default for arrays and 0 for
        // strings. Both builtin ids call biSetLength, and the result has no value.
        Place q = Designator(true);
        if (q.k != Place::Slot && q.k != Place::Ref)
            FailAt(a, QStringLiteral("Variable required"));
        const TypeInfo& t = T(q.type);
        if (t.kind != TK::Str && t.kind != TK::DynArray)
            FailAt(a, QStringLiteral("Type mismatch"));
        const int elem = t.elem;
        const bool dyn = t.kind == TK::DynArray;
        PlaceToRef(q);
        Expect(",");
        const Token nt = m_tok;
        Operand n = Expression();
        Coerce(n, tInt64, nt);
        Materialize(n);
        Expect(")");
        if (dyn)
            Emit(Op::PushK, Konst(DefaultValue(elem)));
        else
            Emit(Op::PushI, 0);
        Emit(Op::CallB, biSetLength, 3);
        return result;
    }
    case biInc:
    case biDec: {
        Place q = Designator(true);
        if ((q.k != Place::Slot && q.k != Place::Ref) || !IsOrdinal(q.type))
            FailAt(a, QStringLiteral("Ordinal variable required"));
        // A plain variable is loaded and stored in place. Anything else is referenced and
        // duplicated, so the reference stays below the new value for StoreRef.
        const bool simple = q.k == Place::Slot && !q.varParam;
        if (simple) {
            Emit(q.global ? Op::LoadG : Op::LoadL, q.slot);
        } else {
            PlaceToRef(q);
            Emit(Op::Dup);
            Emit(Op::Deref);
        }
        if (Accept(",")) {
            const Token nt = m_tok;
            Operand n = Expression();
            Coerce(n, tInt64, nt);
            Materialize(n);
        } else {
            Emit(Op::PushI, 1);
        }
        Expect(")");
        // The step defaults to 1 and is added in 64 bits. EmitStoreConversion then narrows the sum
        // to the variable's type, using CvWrapU8 for a Byte.
        Emit(id == biInc ? Op::AddL : Op::SubL);
        EmitStoreConversion(q.type);
        if (simple)
            Emit(q.global ? Op::StoreG : Op::StoreL, q.slot);
        else
            Emit(Op::StoreRef);
        return result;
    }
    case biOrd:
    case biChr:
    case biSucc:
    case biPred: {
        Operand o = Expression();
        Expect(")");
        // Chr takes any integer as Int64 and converts it to Char, folding when the argument is
        // constant.
        if (id == biChr) {
            Coerce(o, tInt64, a);
            if (o.isConst)
                return val(tChar, Operand{tChar, true, Convert(CvToChar, o.val)});
            Materialize(o);
            Emit(Op::Conv, CvToChar);
            return val(tChar, Operand{tChar, false, {}});
        }
        if (!IsOrdinal(o.type))
            FailAt(a, QStringLiteral("Ordinal expected"));
        if (id == biOrd) {
            // Ord yields Int64 for Int64 and Cardinal arguments and Integer for the others. A
            // constant ordinal reuses its integer field.
            const int t = T(o.type).code == tcS64 || T(o.type).code == tcU32 ? tInt64 : tInteger;
            if (o.isConst)
                return val(t, Operand{t, true, Value::Int(o.val.i)});
            Materialize(o);
            Emit(Op::Conv, CvOrd);
            return val(t, Operand{t, false, {}});
        }
        // Succ and Pred always emit code, even for a constant argument. The result keeps the
        // argument's type, converted back by EmitStoreConversion.
        const int t = o.type;
        Materialize(o);
        Emit(Op::Conv, CvOrd);
        Emit(Op::PushI, 1);
        Emit(id == biSucc ? Op::AddL : Op::SubL);
        EmitStoreConversion(t);
        return val(t, Operand{t, false, {}});
    }
    case biAssigned: {
        Operand o = Expression();
        Expect(")");
        const TK k = T(o.type).kind;
        if (k != TK::Class && k != TK::DynArray && k != TK::Nil)
            FailAt(a, QStringLiteral("Type mismatch"));
        Materialize(o);
        Emit(Op::CallB, biAssigned, 1);
        return val(tBoolean, Operand{tBoolean, false, {}});
    }
    case biAbs: {
        Operand o = Expression();
        Expect(")");
        if (!IsNumeric(o.type))
            FailAt(a, QStringLiteral("Type mismatch"));
        // A real argument gives Extended and Int64 gives Int64. Any other integer, Cardinal
        // included, gives Integer, and the result is wrapped to 32 bits.
        const int t = IsReal(o.type) ? tExtended : (T(o.type).code == tcS64 ? tInt64 : tInteger);
        Materialize(o);
        Emit(Op::CallB, biAbs, 1);
        if (t == tInteger)
            Emit(Op::Conv, CvWrapS32);
        return val(t, Operand{t, false, {}});
    }
    default:
        break;
    }
    FailAt(at, QStringLiteral("Unknown identifier"));
}

// The object is pushed before its member is parsed. Only classId 1 has members, looked up in
// StringListMembers. Methods go through CallBuiltin with the object counted as one argument. A
// property becomes a Prop typed by its signature's result letter. An indexed property parses
// [index] as an Integer right away, so the stack holds the object and then the index, as
// PlaceToValue's two-argument getter call expects.
Place Compiler::MemberAccess(Place obj, const Token& at) {
    const TypeInfo& ti = T(obj.type);
    PlaceToValue(obj);
    const Token m = m_tok;
    const QByteArray name = ExpectIdent();
    if (ti.classId != 1)
        FailAt(m, QStringLiteral("Unknown member '%1'").arg(S(m.raw)));
    for (const MemberDef& d : StringListMembers()) {
        if (name != d.name)
            continue;
        if (!d.property)
            return CallBuiltin(d.getter, d.sig, m, true, 1);
        Place p;
        p.k = Place::Prop;
        p.getter = d.getter;
        p.setter = d.setter;
        p.indexed = d.indexed;
        p.type = LetterType(*this, std::strchr(d.sig, ':')[1]);
        if (d.indexed) {
            Expect("[");
            const Token it = m_tok;
            Operand idx = Expression();
            Coerce(idx, tInteger, it);
            Materialize(idx);
            Expect("]");
        }
        return p;
    }
    (void)at;
    FailAt(m, QStringLiteral("Unknown member '%1'").arg(S(m.raw)));
}

// The target kind chooses both the check and the conversion. Integers and enums take any ordinal
// via CvOrd, Char and Boolean take any ordinal, Real takes any numeric, String takes a string or
// char, and a class takes a class or nil with no conversion. Every other kind is rejected. An
// integer target is also wrapped to its width: Byte(300) applies CvOrd and then CvWrapU8. A
// constant argument is folded.
Place Compiler::TypeCast(int type, const Token& at) {
    Expect("(");
    Operand o = Expression();
    Expect(")");
    const TypeInfo& t = T(type);
    Place p;
    p.k = Place::Val;
    p.type = type;
    int cv = -1;
    bool ok = false;
    switch (t.kind) {
    case TK::Int:
    case TK::Enum:
        ok = IsOrdinal(o.type);
        cv = CvOrd;
        break;
    case TK::Char:
        ok = IsOrdinal(o.type);
        cv = CvToChar;
        break;
    case TK::Bool:
        ok = IsOrdinal(o.type);
        cv = CvToBool;
        break;
    case TK::Real:
        ok = IsNumeric(o.type);
        cv = CvToReal;
        break;
    case TK::Str:
        ok = IsStr(o.type) || IsChar(o.type);
        cv = CvCharToStr;
        break;
    case TK::Class:
        ok = T(o.type).kind == TK::Class || T(o.type).kind == TK::Nil;
        break;
    default:
        break;
    }
    if (!ok)
        FailAt(at, QStringLiteral("Invalid typecast"));
    const int wrap = t.kind == TK::Int ? CvForCode(t.code) : -1;
    if (o.isConst) {
        if (cv >= 0)
            o.val = Convert(cv, o.val);
        if (wrap >= 0)
            o.val = Convert(wrap, o.val);
        p.operand = Operand{type, true, o.val};
        return p;
    }
    if (cv >= 0)
        Emit(Op::Conv, cv);
    if (wrap >= 0)
        Emit(Op::Conv, wrap);
    p.operand = Operand{type, false, {}};
    return p;
}

// Returns the converted operand instead of changing the caller's copy.
Operand Compiler::ExpectType(Operand o, int t, const Token& at) {
    Coerce(o, t, at);
    return o;
}

} // namespace kscript
