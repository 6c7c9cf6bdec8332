// Declarations, types and routines of the compiler.
#include "ScriptCompiler.h"
#include "ScriptBuiltins.h"
#include "ScriptOps.h"

#include <algorithm>

namespace kscript {

namespace {
// Limit on the depth counted by Enter; each nested ParseType call enters once, so a type nested
// more than 256 levels deep fails with "Nesting too deep" instead of recursing further.
constexpr int kMaxNesting = 256;
QString S(const QByteArray& b) {
    // Identifiers and message texts are bytes; Latin-1 maps each byte to one character.
    return QString::fromLatin1(b);
}
} // namespace

Compiler::Compiler(TScriptEngine& engine, Program& program) : m_engine(engine), m_p(program) {
    // Keys of m_builtins let Declare refuse user names that clash with a built-in routine.
    InitTypes();
    for (const BuiltinDef& b : Builtins())
        m_builtins[b.name] = b.id;
    // Procedure 0 is always the main block. m_sigs and m_defined are kept index-parallel to
    // m_p.procs, so the main block also gets an empty signature and counts as defined.
    m_p.procs.push_back(ProcInfo{}); // the main block
    m_p.procs[0].name = "main";
    m_sigs.push_back(Signature{});
    m_defined.push_back(true);
}

// ---- tokens

void Compiler::NextToken() {
    // m_prev keeps the token just consumed, and Emit records its position for each instruction.
    m_prev = m_tok;
    m_tok = m_lex->Next();
    // A lexer error becomes a compile error at that token, so parsing never sees an Error token.
    if (m_tok.kind == Tok::Error)
        FailAt(m_tok, S(m_tok.text));
}

bool Compiler::Accept(const char* s) {
    // Returns false without consuming when there is no match, which lets callers try alternatives
    // in turn.
    if (!m_tok.Is(s))
        return false;
    NextToken();
    return true;
}

void Compiler::Expect(const char* s) {
    if (!Accept(s))
        Fail(QStringLiteral("'%1' expected").arg(QLatin1String(s)));
}

QByteArray Compiler::ExpectIdent() {
    // Reserved words cannot be names. The returned text is the key form used by Find and Declare,
    // while callers that need the spelling as written take the token's raw before calling.
    if (m_tok.kind != Tok::Ident || IsReservedWord(m_tok.text))
        Fail(QStringLiteral("Identifier expected"));
    const QByteArray t = m_tok.text;
    NextToken();
    return t;
}

void Compiler::Fail(const QString& text) {
    FailAt(m_tok, text);
}

void Compiler::FailAt(const Token& t, const QString& text) {
    // Every compile error is an exception carrying row and column; HostType and the host routine
    // loop catch it to replace the message.
    throw CompileError{t.row, t.col, text};
}

void Compiler::Enter() {
    if (++m_depth > kMaxNesting)
        Fail(QStringLiteral("Nesting too deep"));
}

// ---- code

int Compiler::Emit(Op op, int a, int b) {
    // The pos vector stays parallel to code, one source position per instruction; the returned
    // index lets jump operands be patched later.
    m_p.code.push_back({op, a, b});
    m_p.pos.push_back({m_prev.row, m_prev.col});
    return Here() - 1;
}

int Compiler::Konst(const Value& v) {
    // No deduplication: each call appends a new pool entry, even for an equal value.
    m_p.consts.push_back(v);
    return int(m_p.consts.size()) - 1;
}

void Compiler::PushConst(const Value& v) {
    // Integers that fit in 32 bits go inline as PushI's operand; everything else goes through the
    // constant pool, e.g. 5 gives PushI 5, and 5000000000 gives PushK with a pool index.
    if (v.k == VK::Int && v.i >= INT32_MIN && v.i <= INT32_MAX)
        Emit(Op::PushI, int(v.i));
    else
        Emit(Op::PushK, Konst(v));
}

// ---- types

int Compiler::AddType(TypeInfo t) {
    // Types are only appended, so a type id stays valid for the whole compilation.
    m_p.types.push_back(std::move(t));
    return int(m_p.types.size()) - 1;
}

void Compiler::InitTypes() {
    const auto make = [this](TK k, int code, const char* name, int64_t lo = 0, int64_t hi = 0) {
        TypeInfo t;
        t.kind = k;
        t.code = code;
        t.name = name;
        t.low = lo;
        t.high = hi;
        return AddType(t);
    };
    tVoid = make(TK::Void, tcVoid, "void");
    tInteger = make(TK::Int, tcS32, "Integer", INT32_MIN, INT32_MAX);
    tInt64 = make(TK::Int, tcS64, "Int64", INT64_MIN, INT64_MAX);
    tCardinal = make(TK::Int, tcU32, "Cardinal", 0, UINT32_MAX);
    tByte = make(TK::Int, tcU8, "Byte", 0, 255);
    tShortInt = make(TK::Int, tcS8, "ShortInt", -128, 127);
    tWord = make(TK::Int, tcU16, "Word", 0, 65535);
    tSmallInt = make(TK::Int, tcS16, "SmallInt", -32768, 32767);
    tSingle = make(TK::Real, tcSingle, "Single");
    tDouble = make(TK::Real, tcDouble, "Double");
    tExtended = make(TK::Real, tcExtended, "Extended");
    // TDateTime has its own id but shares Double's kind and code, so SameType treats the two as
    // the same type.
    tDateTime = make(TK::Real, tcDouble, "TDateTime");
    tString = make(TK::Str, tcString, "string");
    tPChar = make(TK::Str, tcPChar, "PChar");
    tChar = make(TK::Char, tcChar, "Char", 0, 255);
    tWideChar = make(TK::Char, tcWideChar, "WideChar", 0, 255);
    tBoolean = make(TK::Bool, tcEnum, "Boolean", 0, 1);
    tNil = make(TK::Nil, tcClass, "nil");
    tStringList = make(TK::Class, tcClass, "TStringList");
    // SameType compares class types by classId: TStringList gets 1 here, while host classes get
    // 100 plus their position in CompileProgram.
    m_p.types[size_t(tStringList)].classId = 1;
    tArrayOfConst = make(TK::ArrayOfConst, tcArray, "array of const");
    tEmptySet = make(TK::Set, tcSet, "set");
    // Keys are upper case, the form Find looks up, and several spellings share one id: LONGINT is
    // Integer, LONGWORD is Cardinal, REAL is Double and ANSISTRING is string.
    const std::pair<const char*, int> names[] = {
        {"INTEGER", tInteger},   {"LONGINT", tInteger},    {"INT64", tInt64},
        {"CARDINAL", tCardinal}, {"LONGWORD", tCardinal},  {"BYTE", tByte},
        {"SHORTINT", tShortInt}, {"WORD", tWord},          {"SMALLINT", tSmallInt},
        {"SINGLE", tSingle},     {"DOUBLE", tDouble},      {"EXTENDED", tExtended},
        {"REAL", tDouble},       {"TDATETIME", tDateTime}, {"STRING", tString},
        {"ANSISTRING", tString}, {"PCHAR", tPChar},        {"CHAR", tChar},
        {"WIDECHAR", tWideChar}, {"BOOLEAN", tBoolean},    {"TSTRINGLIST", tStringList}};
    for (const auto& [n, t] : names) {
        Symbol s(Symbol::Type);
        s.type = t;
        m_globals[n] = s;
    }
    const auto boolConst = [this](const char* n, bool v) {
        Symbol s(Symbol::Const);
        s.type = tBoolean;
        s.value = Value::Bool(v);
        m_globals[n] = s;
    };
    boolConst("TRUE", true);
    boolConst("FALSE", false);
    // Predeclared Integer constants holding the engine's error codes, under upper-case names.
    const std::pair<const char*, int> codes[] = {
        {"ERCUSTOMERROR", erCustomError},   {"EREXCEPTION", erException},
        {"ERDIVIDEBYZERO", erDivideByZero}, {"EROUTOFRANGE", erOutOfRange},
        {"ERNILOBJECT", erNilObject},       {"ERCONVERTERROR", erConvertError}};
    for (const auto& [n, c] : codes) {
        Symbol s(Symbol::Const);
        s.type = tInteger;
        s.value = Value::Int(c);
        m_globals[n] = s;
    }
}

// Enumerations, characters and Booleans count as ordinal beside integers, so they can serve as
// array bounds and set bases.
bool Compiler::IsOrdinal(int t) const {
    const TK k = T(t).kind;
    return k == TK::Int || k == TK::Char || k == TK::Bool || k == TK::Enum;
}

int64_t Compiler::OrdLow(int t) const {
    return T(t).low;
}
int64_t Compiler::OrdHigh(int t) const {
    return T(t).high;
}

bool Compiler::SameType(int a, int b) const {
    // The same type id always matches; beyond that, comparison goes by kind and contents.
    if (a == b)
        return true;
    const TypeInfo &x = T(a), &y = T(b);
    if (x.kind != y.kind)
        return false;
    switch (x.kind) {
    case TK::Int:
    case TK::Real:
    case TK::Str:
    case TK::Char:
        // Scalar types match only with the same storage code. A subrange copies its base's code,
        // so 1..10 matches Integer, but Byte does not match Integer.
        return x.code == y.code;
    case TK::Bool:
        return true;
    case TK::DynArray:
        return SameType(x.elem, y.elem);
    case TK::Set:
        // A set whose element type is below zero matches any set; sets over two integer types
        // match even when those types differ.
        return x.elem < 0 || y.elem < 0 || SameType(x.elem, y.elem) ||
               (IsInt(x.elem) && IsInt(y.elem));
    case TK::Class:
        return x.classId == y.classId;
    case TK::Enum:
        // Enumerations match when they list the same names and start at the same low, so a
        // subrange of an enumeration starting at its first value matches the enumeration.
        return x.names == y.names && x.low == y.low;
    default:
        return false;
    }
}

QString Compiler::TypeName(int t) const {
    return S(T(t).name);
}

// Counts the Value slots a type occupies: one for each scalar, and one for a record or static
// array itself plus its contents. For example, a record of an Integer and array[1..3] of Byte
// counts 1 + 1 + (1 + 3) = 6.
size_t Compiler::ValueCount(int t) const {
    const TypeInfo& ti = T(t);
    if (ti.kind == TK::Record) {
        size_t n = 1;
        for (const FieldInfo& f : ti.fields)
            n += ValueCount(f.type);
        return n;
    }
    if (ti.kind == TK::Array) {
        const size_t per = ValueCount(ti.elem);
        const uint64_t count = uint64_t(ti.high - ti.low + 1);
        // Large counts are clamped to SIZE_MAX / 4, so the product stays within size_t and sums
        // built from it keep headroom.
        if (per && count > SIZE_MAX / 4 / per)
            return SIZE_MAX / 4;
        return 1 + size_t(count) * per;
    }
    return 1;
}

// Builds the zero value of a type. Records and static arrays get a newly made Agg filled
// recursively, with one entry per field or per element in low..high order.
Value Compiler::DefaultValue(int t) const {
    const TypeInfo& ti = T(t);
    Value v;
    switch (ti.kind) {
    case TK::Int:
    case TK::Enum:
        return Value::Int(0);
    case TK::Real:
        return Value::Real(0);
    case TK::Str:
        return Value::Str(QByteArray(""));
    case TK::Char:
        return Value::Char(0);
    case TK::Bool:
        return Value::Bool(false);
    case TK::Set:
        v.k = VK::Set;
        v.s = EmptySet();
        return v;
    case TK::Record:
        v.k = VK::Agg;
        v.a = std::make_shared<Agg>();
        for (const FieldInfo& f : ti.fields)
            v.a->push_back(DefaultValue(f.type));
        return v;
    case TK::Array:
        v.k = VK::Agg;
        v.a = std::make_shared<Agg>(size_t(ti.high - ti.low + 1), DefaultValue(ti.elem));
        return v;
    case TK::DynArray:
        v.k = VK::DynArr;
        return v;
    case TK::Class:
    case TK::Nil:
        // Object references start as nil, which is object 0.
        return Value::Obj(0);
    default:
        return v;
    }
}

int Compiler::NamedType(const QByteArray& upper) {
    const Symbol* s = Find(upper);
    if (!s || s->kind != Symbol::Type)
        Fail(QStringLiteral("Unknown type '%1'").arg(S(upper)));
    return s->type;
}

// Tries the type forms in order: an enumeration in parentheses, a static or dynamic array, a
// record, a set, a named type, and finally a constant subrange lo..hi. It returns the id of a
// newly added type, except for a named type, whose existing id is returned.
int Compiler::ParseType() {
    Enter();
    const Token at = m_tok;
    int result = -1;
    if (Accept("(")) {
        TypeInfo t;
        t.kind = TK::Enum;
        t.code = tcEnum;
        t.name = "enumeration";
        // The type is added before its names are parsed, so each name's constant symbol can refer
        // to it; values count from 0 in order of listing.
        const int id = AddType(t);
        int64_t n = 0;
        do {
            const Token nameTok = m_tok;
            const QByteArray name = ExpectIdent();
            m_p.types[size_t(id)].names.push_back(nameTok.raw);
            Symbol s(Symbol::Const);
            s.type = id;
            s.value = Value::Int(n++);
            Declare(name, s);
            // Checked after declaring, so the 257th name fails; this keeps enumeration values
            // within 0..255, the range that set bases accept.
            if (n > 256)
                Fail(QStringLiteral("Too many enumeration values"));
        } while (Accept(","));
        Expect(")");
        m_p.types[size_t(id)].high = n - 1;
        result = id;
    } else if (Accept("ARRAY")) {
        if (Accept("[")) {
            std::vector<std::pair<int64_t, int64_t>> ranges;
            do {
                int64_t lo, hi;
                // A bound that names an ordinal type takes its whole range, e.g. array[Byte] is
                // 0..255. Types with more than 65536 values are refused, so array[Integer] fails.
                if (m_tok.kind == Tok::Ident && Find(m_tok.text) &&
                    Find(m_tok.text)->kind == Symbol::Type) {
                    const int it = NamedType(ExpectIdent());
                    if (!IsOrdinal(it) || OrdHigh(it) - OrdLow(it) > 65535)
                        FailAt(at, QStringLiteral("Invalid array bounds"));
                    lo = OrdLow(it);
                    hi = OrdHigh(it);
                } else {
                    int t1, t2;
                    // Otherwise the bounds are two constant expressions separated by "..".
                    lo = ConstExpr(&t1).i;
                    Expect("..");
                    hi = ConstExpr(&t2).i;
                    if (!IsOrdinal(t1) || !IsOrdinal(t2))
                        FailAt(at, QStringLiteral("Invalid array bounds"));
                }
                // Empty ranges and ranges of 2^31 or more elements are refused, e.g. [1..0].
                if (hi < lo || hi - lo >= (int64_t(1) << 31))
                    FailAt(at, QStringLiteral("Invalid array bounds"));
                ranges.emplace_back(lo, hi);
            } while (Accept(","));
            Expect("]");
            Expect("OF");
            int elem = ParseType();
            // Several ranges become nested arrays built from the inside out: array[1..2, 0..4] of
            // Char is an array 1..2 whose elements are arrays 0..4 of Char.
            for (auto r = ranges.rbegin(); r != ranges.rend(); ++r) {
                TypeInfo t;
                t.kind = TK::Array;
                t.code = tcArray;
                t.name = "array";
                t.low = r->first;
                t.high = r->second;
                t.elem = elem;
                elem = AddType(t);
            }
            result = elem;
        } else {
            Expect("OF");
            TypeInfo t;
            t.kind = TK::DynArray;
            t.code = tcDynArray;
            t.name = "array";
            t.elem = ParseType();
            result = AddType(t);
        }
    } else if (Accept("RECORD")) {
        TypeInfo t;
        t.kind = TK::Record;
        t.code = tcRecord;
        t.name = "record";
        // The semicolon after the last field may be left out: without ';' the loop ends, and END
        // is then required.
        while (!m_tok.Is("END")) {
            std::vector<QByteArray> names;
            do {
                names.push_back(ExpectIdent());
            } while (Accept(","));
            Expect(":");
            const int ft = ParseType();
            for (const QByteArray& n : names) {
                // Field names must be unique across the whole record, not only within one name
                // list.
                for (const FieldInfo& f : t.fields)
                    if (f.name == n)
                        Fail(QStringLiteral("Duplicate identifier '%1'").arg(S(n)));
                t.fields.push_back({n, ft});
            }
            if (!Accept(";"))
                break;
        }
        Expect("END");
        result = AddType(t);
    } else if (Accept("SET")) {
        Expect("OF");
        const int et = ParseType();
        // Set elements must lie in 0..255, e.g. set of Byte is accepted, set of Integer fails.
        if (!IsOrdinal(et) || OrdLow(et) < 0 || OrdHigh(et) > 255)
            FailAt(at, QStringLiteral("Set base type out of range"));
        TypeInfo t;
        t.kind = TK::Set;
        t.code = tcSet;
        t.name = "set";
        t.elem = et;
        result = AddType(t);
    } else if (m_tok.kind == Tok::Ident && Find(m_tok.text) &&
               Find(m_tok.text)->kind == Symbol::Type) {
        result = NamedType(ExpectIdent());
    } else {
        // A subrange "lo..hi" of an ordinal type.
        int t1, t2;
        const Value lo = ConstExpr(&t1);
        Expect("..");
        const Value hi = ConstExpr(&t2);
        if (!IsOrdinal(t1) || !SameType(t1, t2) || hi.i < lo.i)
            FailAt(at, QStringLiteral("Invalid subrange"));
        // The subrange copies its base type, keeping its kind, code and names, so it behaves like
        // the base under SameType but with narrower bounds.
        TypeInfo t = T(t1);
        t.low = lo.i;
        t.high = hi.i;
        result = AddType(t);
    }
    // Refuses any single type whose value count exceeds the memory limit in Value slots plus one;
    // a MemoryLimit of 0 turns the check off.
    if (ValueCount(result) > m_engine.MemoryLimit / sizeof(Value) + 1 && m_engine.MemoryLimit != 0)
        FailAt(at, QStringLiteral("Data type too large"));
    Leave();
    return result;
}

// ---- symbols

void Compiler::HintUnusedLocals() {
    // Only var-section locals carry hintUnused, and Find marks a local used on any lookup. The
    // hints are sorted by row, then column, so they appear in source order whatever order the
    // table keeps.
    std::vector<const Symbol*> unused;
    for (const auto& [name, s] : m_locals)
        if (s.hintUnused && !s.used)
            unused.push_back(&s);
    std::sort(unused.begin(), unused.end(), [](const Symbol* a, const Symbol* b) {
        return std::pair(a->row, a->col) < std::pair(b->row, b->col);
    });
    for (const Symbol* s : unused)
        m_engine.m_messages.append({MessageKind::Hint, s->row, s->col,
                                    QStringLiteral("Variable '%1' never used").arg(S(s->written))});
}

const Symbol* Compiler::Find(const QByteArray& upper) const {
    // Inside a routine, locals shadow globals of the same name; outside one, locals are never
    // consulted.
    if (m_inRoutine) {
        const auto l = m_locals.find(upper);
        if (l != m_locals.end()) {
            l->second.used = true;
            return &l->second;
        }
    }
    const auto g = m_globals.find(upper);
    return g != m_globals.end() ? &g->second : nullptr;
}

void Compiler::Declare(const QByteArray& upper, const Symbol& s) {
    // Only the current table and the built-ins are checked, so a local may reuse a global's name
    // but not a built-in's.
    auto& table = m_inRoutine ? m_locals : m_globals;
    if (table.count(upper) || m_builtins.count(upper))
        Fail(QStringLiteral("Duplicate identifier '%1'").arg(S(upper)));
    table[upper] = s;
}

int Compiler::DeclareLocal(const QByteArray& name, const QByteArray& written, int type, bool param,
                           bool byRef) {
    // Slots are numbered in order of declaration; ParseRoutine declares parameters first, then
    // Result, then the var, const and type sections. A by-reference slot starts as an empty Value,
    // and an empty name reserves an unnamed temporary with no symbol.
    ProcInfo& p = m_p.procs[size_t(m_proc)];
    const int slot = int(p.slotTypes.size());
    p.slotTypes.push_back(type);
    p.frameInit.push_back(byRef ? Value() : DefaultValue(type));
    if (!name.isEmpty()) {
        VarInfo v;
        v.name = name;
        v.written = written;
        v.type = type;
        v.slot = slot;
        v.byRef = byRef;
        v.param = param;
        p.locals.push_back(v);
        Symbol s(Symbol::Local);
        s.type = type;
        s.index = slot;
        s.byRef = byRef;
        Declare(name, s);
    }
    return slot;
}

void Compiler::CountData(int type, const Token& at) {
    // Keeps a running total over every declaration counted so far and fails once it passes the
    // memory limit in Value slots; a MemoryLimit of 0 disables it.
    m_dataValues += ValueCount(type);
    if (m_engine.MemoryLimit && m_dataValues > m_engine.MemoryLimit / sizeof(Value))
        FailAt(at, QStringLiteral("Data type too large"));
}

int Compiler::NewTemp(int type) {
    return DeclareLocal(QByteArray(), QByteArray(), type, false, false);
}

Value Compiler::ConstExpr(int* type) {
    const Token at = m_tok;
    // The expression must fold to a constant and emit no code: an unchanged Here() proves that
    // nothing was compiled.
    const int mark = Here();
    Operand o = Expression();
    if (!o.isConst || Here() != mark)
        FailAt(at, QStringLiteral("Constant expression expected"));
    *type = o.type;
    return o.val;
}

// ---- sections

void Compiler::ParseConstSection(bool) {
    // The section ends at the first reserved word, such as the keyword of the next section.
    while (m_tok.kind == Tok::Ident && !IsReservedWord(m_tok.text)) {
        const Token nameTok = m_tok;
        const QByteArray name = ExpectIdent();
        if (Accept(":")) {
            // A typed constant: an initialised variable.
            const int t = ParseType();
            Expect("=");
            int ct;
            Operand o;
            o.val = ConstExpr(&ct);
            o.type = ct;
            o.isConst = true;
            // The constant is converted to the declared type at compile time, and a mismatch is
            // reported at the name.
            Coerce(o, t, nameTok);
            CountData(t, nameTok);
            // Inside a routine the value becomes the slot's frame initialiser; a global instead
            // gets the next index in globals, globalTypes and globalInit, three vectors kept in
            // step.
            if (m_inRoutine) {
                const int slot = DeclareLocal(name, nameTok.raw, t, false, false);
                m_p.procs[size_t(m_proc)].frameInit[size_t(slot)] = o.val;
            } else {
                Symbol s(Symbol::Global);
                s.type = t;
                s.index = int(m_p.globalInit.size());
                Declare(name, s);
                m_p.globals.push_back({name, nameTok.raw, t, s.index, false, false});
                m_p.globalTypes.push_back(t);
                m_p.globalInit.push_back(o.val);
            }
        } else {
            Expect("=");
            // An untyped constant gets no storage, only a symbol holding its value and type.
            Symbol s(Symbol::Const);
            s.value = ConstExpr(&s.type);
            Declare(name, s);
        }
        Expect(";");
    }
}

void Compiler::ParseTypeSection() {
    while (m_tok.kind == Tok::Ident && !IsReservedWord(m_tok.text)) {
        const Token nameTok = m_tok;
        const QByteArray name = ExpectIdent();
        Expect("=");
        Symbol s(Symbol::Type);
        const int base = ParseType();
        // A named copy, so messages and the debugger can show the name;
        // enumerations and records keep their identity through the copy.
        s.type = base;
        // Only the placeholder names "enumeration", "record" and "array" are replaced, so "T =
        // Integer" leaves Integer's name intact and "U = T" keeps the name T. The symbol shares
        // the base type id, so the new name is the same type.
        if (T(base).kind == TK::Enum || T(base).kind == TK::Record || T(base).kind == TK::Array) {
            if (m_p.types[size_t(base)].name == "enumeration" ||
                m_p.types[size_t(base)].name == "record" || m_p.types[size_t(base)].name == "array")
                m_p.types[size_t(base)].name = nameTok.raw;
        }
        Declare(name, s);
        Expect(";");
    }
}

void Compiler::ParseVarSection(bool local) {
    while (m_tok.kind == Tok::Ident && !IsReservedWord(m_tok.text)) {
        std::vector<Token> names;
        do {
            names.push_back(m_tok);
            ExpectIdent();
        } while (Accept(","));
        Expect(":");
        const int t = ParseType();
        std::optional<Value> init;
        // An initial value is allowed only with a single name: "a: Integer = 5" works, while "a,
        // b: Integer = 5" fails with "';' expected".
        if (names.size() == 1 && Accept("=")) {
            int ct;
            Operand o;
            o.val = ConstExpr(&ct);
            o.type = ct;
            o.isConst = true;
            Coerce(o, t, names[0]);
            init = o.val;
        }
        for (const Token& n : names) {
            CountData(t, n);
            if (local) {
                const int slot = DeclareLocal(n.text, n.raw, t, false, false);
                // The position and spelling are kept so HintUnusedLocals can report the variable
                // where it was declared.
                Symbol& declared = m_locals[n.text];
                declared.hintUnused = true;
                declared.row = n.row;
                declared.col = n.col;
                declared.written = n.raw;
                if (init)
                    m_p.procs[size_t(m_proc)].frameInit[size_t(slot)] = *init;
            } else {
                Symbol s(Symbol::Global);
                s.type = t;
                s.index = int(m_p.globalInit.size());
                Declare(n.text, s);
                m_p.globals.push_back({n.text, n.raw, t, s.index, false, false});
                m_p.globalTypes.push_back(t);
                m_p.globalInit.push_back(init ? *init : DefaultValue(t));
            }
        }
        Expect(";");
    }
}

// Parameter groups are separated by ';'. VAR makes a group by-reference, while CONST and OUT are
// accepted and leave it by value.
Signature Compiler::ParseSignature(bool isFunction) {
    Signature sig;
    sig.name = m_tok.raw;
    ExpectIdent();
    if (Accept("(")) {
        if (!m_tok.Is(")")) {
            do {
                bool byRef = false;
                if (Accept("VAR"))
                    byRef = true;
                else if (!Accept("CONST"))
                    Accept("OUT");
                std::vector<Token> names;
                do {
                    names.push_back(m_tok);
                    ExpectIdent();
                } while (Accept(","));
                Expect(":");
                const int t = ParseType();
                for (const Token& n : names) {
                    sig.params.push_back(t);
                    sig.byRef.push_back(byRef);
                    sig.paramNames.push_back(n.text);
                    sig.paramWritten.push_back(n.raw);
                }
            } while (Accept(";"));
        }
        Expect(")");
    }
    if (isFunction) {
        Expect(":");
        sig.result = ParseType();
    }
    return sig;
}

void Compiler::ParseRoutine() {
    // Runs after PROCEDURE or FUNCTION has been consumed, so m_prev holds that keyword.
    const Token head = m_prev;
    const bool isFunction = head.Is("FUNCTION");
    const Token nameTok = m_tok;
    Signature sig = ParseSignature(isFunction);
    Expect(";");
    const QByteArray upper = nameTok.text;
    int index;
    const auto g = m_globals.find(upper);
    // A name with a pending forward declaration reuses its procedure index, and its body must
    // match the forward declaration's parameter count, result type and by-reference flags.
    if (g != m_globals.end() && g->second.kind == Symbol::Proc &&
        !m_defined[size_t(g->second.index)]) {
        index = g->second.index;
        const Signature& old = m_sigs[size_t(index)];
        if (old.params.size() != sig.params.size() || old.result != sig.result ||
            old.byRef != sig.byRef)
            FailAt(nameTok,
                   QStringLiteral("Declaration of '%1' differs from its forward declaration")
                       .arg(S(sig.name)));
        m_sigs[size_t(index)] = sig;
    } else {
        index = int(m_p.procs.size());
        ProcInfo info;
        info.name = sig.name;
        info.paramCount = int(sig.params.size());
        info.resultType = sig.result;
        m_p.procs.push_back(info);
        m_sigs.push_back(sig);
        m_defined.push_back(false);
        Symbol s(Symbol::Proc);
        s.index = index;
        s.type = sig.result;
        Declare(upper, s);
    }
    // A forward declaration leaves m_defined false; CompileProgram fails if no body follows.
    if (Accept("FORWARD")) {
        Expect(";");
        return;
    }
    m_defined[size_t(index)] = true;
    m_inRoutine = true;
    // The frame is rebuilt from empty, because a forward declaration allocated no slots.
    m_locals.clear();
    m_proc = index;
    ProcInfo& info = m_p.procs[size_t(index)];
    info.slotTypes.clear();
    info.frameInit.clear();
    info.locals.clear();
    info.firstRow = head.row;
    for (size_t i = 0; i < sig.params.size(); ++i)
        CountData(sig.params[i], nameTok);
    for (size_t i = 0; i < sig.params.size(); ++i)
        DeclareLocal(sig.paramNames[i], sig.paramWritten[i], sig.params[i], true, sig.byRef[i]);
    m_resultSlot = -1;
    if (isFunction)
        m_resultSlot = DeclareLocal("RESULT", "Result", sig.result, false, false);
    for (;;) {
        if (Accept("VAR"))
            ParseVarSection(true);
        else if (Accept("CONST"))
            ParseConstSection(true);
        else if (Accept("TYPE"))
            ParseTypeSection();
        else
            break;
    }
    if (m_tok.Is("PROCEDURE") || m_tok.Is("FUNCTION"))
        Fail(QStringLiteral("Nested routines are not supported"));
    // Jump sites gathered in m_exits while the block compiles all land on the Ret emitted after
    // it.
    m_p.procs[size_t(index)].entry = Here();
    m_exits.clear();
    ParseBlock();
    for (int j : m_exits)
        Patch(j, Here());
    Emit(Op::Ret);
    m_p.procs[size_t(index)].end = Here();
    m_p.procs[size_t(index)].lastRow = m_prev.row;
    HintUnusedLocals();
    Expect(";");
    // Returns to global scope, so later sections declare into m_globals again.
    m_inRoutine = false;
    m_locals.clear();
    m_proc = 0;
    m_resultSlot = -1;
}

int Compiler::HostType(const QByteArray& text, const Token& at) {
    // Parses a type given as text by swapping in a temporary lexer and restoring the previous one
    // on both paths. Any parse error or trailing text becomes one error at the given token.
    Lexer l(text);
    Lexer* keep = m_lex;
    m_lex = &l;
    int t = -1;
    try {
        NextToken();
        t = ParseType();
        if (m_tok.kind != Tok::End)
            Fail(QString());
    } catch (const CompileError&) {
        m_lex = keep;
        FailAt(at, QStringLiteral("Invalid host type '%1'").arg(S(text)));
    }
    m_lex = keep;
    return t;
}

void Compiler::CompileProgram(const QByteArray& source) {
    Lexer lex(source);
    m_lex = &lex;
    NextToken();
    // Host names first: constants, classes, variables, routines.
    for (const QByteArray& c : m_engine.m_hostClasses) {
        TypeInfo t;
        t.kind = TK::Class;
        t.code = tcClass;
        t.name = c;
        t.classId = 100 + int(&c - m_engine.m_hostClasses.data());
        Symbol s(Symbol::Type);
        s.type = AddType(t);
        m_globals[c.toUpper()] = s;
    }
    // Host declarations are parsed with temporary lexers that overwrite m_tok, so the first source
    // token is saved, used as the position of host errors, and restored afterwards.
    const Token saved = m_tok;
    for (const auto& c : m_engine.m_hostConstants) {
        const int t = HostType(c.typeName, saved);
        Symbol s(Symbol::Const);
        s.type = t;
        // Host constants hold integer values, whatever type text they give.
        s.value = Value::Int(c.value);
        if (m_globals.count(c.name.toUpper()))
            FailAt(saved, QStringLiteral("Duplicate identifier '%1'").arg(S(c.name)));
        m_globals[c.name.toUpper()] = s;
    }
    for (HostVariable& v : m_engine.m_hostVariables) {
        const int t = HostType(v.TypeName, saved);
        Symbol s(Symbol::Global);
        s.type = t;
        s.index = int(m_p.globalInit.size());
        // The slot is written back to the host variable so the host can find its global.
        v.Slot = s.index;
        m_globals[v.Name.toUpper()] = s;
        m_p.globals.push_back({v.Name.toUpper(), v.Name, t, s.index, false, false});
        m_p.globalTypes.push_back(t);
        m_p.globalInit.push_back(DefaultValue(t));
    }
    for (const auto& r : m_engine.m_hostRoutines) {
        Lexer l(r.declaration);
        Lexer* keep = m_lex;
        m_lex = &l;
        Signature sig;
        try {
            NextToken();
            const bool isFunction = m_tok.Is("FUNCTION");
            if (!isFunction && !m_tok.Is("PROCEDURE"))
                Fail(QString());
            NextToken();
            sig = ParseSignature(isFunction);
            Accept(";");
            if (m_tok.kind != Tok::End)
                Fail(QString());
        } catch (const CompileError&) {
            FailAt(saved, QStringLiteral("Invalid host declaration '%1'").arg(S(r.declaration)));
        }
        m_lex = keep;
        Symbol s(Symbol::Host);
        s.index = int(m_hostSigs.size());
        s.type = sig.result;
        m_p.hostNames.push_back(sig.name);
        // A function gets the zero value of its result type, and a procedure, whose result is
        // below zero, gets an empty Value.
        m_p.hostDefaults.push_back(sig.result >= 0 ? DefaultValue(sig.result) : Value());
        if (m_globals.count(sig.name.toUpper()))
            FailAt(saved, QStringLiteral("Duplicate identifier '%1'").arg(S(sig.name)));
        m_globals[sig.name.toUpper()] = s;
        m_hostSigs.push_back(std::move(sig));
    }
    m_tok = saved;

    // The PROGRAM header is optional.
    if (Accept("PROGRAM")) {
        ExpectIdent();
        Expect(";");
    }
    // Sections may come in any order and may repeat until the main BEGIN.
    for (;;) {
        if (Accept("CONST"))
            ParseConstSection(false);
        else if (Accept("TYPE"))
            ParseTypeSection();
        else if (Accept("VAR"))
            ParseVarSection(false);
        else if (Accept("PROCEDURE") || Accept("FUNCTION"))
            ParseRoutine();
        else
            break;
    }
    // Starts at 1 because procedure 0 is the main block, which is always defined.
    for (size_t i = 1; i < m_defined.size(); ++i)
        if (!m_defined[i])
            Fail(QStringLiteral("Unsatisfied forward declaration '%1'").arg(S(m_sigs[i].name)));
    if (!m_tok.Is("BEGIN"))
        Fail(QStringLiteral("'BEGIN' expected"));
    m_proc = 0;
    m_p.procs[0].entry = Here();
    m_p.procs[0].firstRow = m_tok.row;
    m_exits.clear();
    ParseBlock();
    for (int j : m_exits)
        Patch(j, Here());
    // The main block ends with Halt rather than Ret.
    Emit(Op::Halt);
    m_p.procs[0].end = Here();
    m_p.procs[0].lastRow = m_prev.row;
    Expect(".");
    // builtinNames is indexed by built-in id, from 0 to biCount - 1.
    for (size_t i = 0; i < size_t(biCount); ++i)
        m_p.builtinNames.push_back(BuiltinName(int(i)));
    m_lex = nullptr;
}

Signature Compiler::ParseDeclaration(const QByteArray& text, bool& isFunction) {
    // Parses a routine header from text: the first token is consumed as the keyword, and only
    // FUNCTION sets isFunction. Afterwards m_lex is left null rather than restored.
    Lexer l(text);
    m_lex = &l;
    NextToken();
    isFunction = m_tok.Is("FUNCTION");
    NextToken();
    Signature sig = ParseSignature(isFunction);
    m_lex = nullptr;
    return sig;
}

} // namespace kscript
