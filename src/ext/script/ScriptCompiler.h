#pragma once
// The compiler: one pass of recursive descent from tokens to bytecode, with
// static types. Internal to the engine.
#include "ScriptEngine.h"
#include "ScriptLexer.h"
#include "ScriptProgram.h"

#include <map>
#include <optional>

namespace kscript {

// Thrown at the first error; carries the message.
struct CompileError {
    int row, col;
    QString text;
};

struct Symbol {
    enum Kind { Const, Type, Global, Local, Proc, Host } kind;
    explicit Symbol(Kind k = Const) : kind(k) {}
    int type = -1;
    Value value;   // Const
    int index = 0; // slot, routine or host routine
    bool byRef = false;
    // A routine's own variable: a hint names it when nothing uses it.
    bool hintUnused = false;
    mutable bool used = false;
    int row = 0, col = 0;
    QByteArray written;
};

// The signature of a user or host routine.
struct Signature {
    QByteArray name;
    std::vector<int> params;
    std::vector<bool> byRef;
    std::vector<QByteArray> paramNames;
    std::vector<QByteArray> paramWritten;
    int result = -1;
};

// An expression's value: a constant not yet emitted, or a value on the stack.
struct Operand {
    int type = -1;
    bool isConst = false;
    Value val;
};

// Where a designator stands: not yet emitted slot, a reference on the stack,
// an object property (object and index on the stack), or a plain value.
struct Place {
    enum K { None, Slot, Ref, Prop, Val } k = None;
    int type = -1;
    bool global = false;
    bool varParam = false;
    int slot = 0;
    bool constant = false;    // a const parameter: read-only
    std::vector<int> pathOps; // RefIndex/RefField instructions to settle
    int getter = -1, setter = -1;
    bool indexed = false;
    Operand operand; // Val with a constant
};

class Compiler {
public:
    Compiler(TScriptEngine& engine, Program& program);
    // Throws CompileError.
    void CompileProgram(const QByteArray& source);
    // A host declaration, parsed on its own.
    Signature ParseDeclaration(const QByteArray& text, bool& isFunction);

private:
    // Tokens.
    void NextToken();
    bool Accept(const char* s);
    void Expect(const char* s);
    QByteArray ExpectIdent();
    [[noreturn]] void Fail(const QString& text);
    [[noreturn]] void FailAt(const Token& t, const QString& text);
    void Enter();
    void Leave() { --m_depth; }

    // Types.
    void InitTypes();
    int AddType(TypeInfo t);
    int ParseType();
    int NamedType(const QByteArray& upper);
    const TypeInfo& T(int id) const { return m_p.types[size_t(id)]; }
    bool IsInt(int t) const { return T(t).kind == TK::Int; }
    bool IsReal(int t) const { return T(t).kind == TK::Real; }
    bool IsNumeric(int t) const { return IsInt(t) || IsReal(t); }
    bool IsStr(int t) const { return T(t).kind == TK::Str; }
    bool IsChar(int t) const { return T(t).kind == TK::Char; }
    bool IsOrdinal(int t) const;
    bool SameType(int a, int b) const;
    QString TypeName(int t) const;
    int64_t OrdLow(int t) const;
    int64_t OrdHigh(int t) const;
    size_t ValueCount(int t) const;
    Value DefaultValue(int t) const;

    // Declarations.
    void ParseConstSection(bool local);
    void ParseTypeSection();
    void ParseVarSection(bool local);
    void ParseRoutine();
    Signature ParseSignature(bool isFunction);
    int DeclareLocal(const QByteArray& name, const QByteArray& written, int type, bool param,
                     bool byRef);
    const Symbol* Find(const QByteArray& upper) const;
    void HintUnusedLocals();
    void Declare(const QByteArray& upper, const Symbol& s);
    Value ConstExpr(int* type);
    int HostType(const QByteArray& text, const Token& at);

    // Statements.
    void ParseBlock(); // begin ... end
    void ParseStatement();
    void ParseStatements(const char* until1, const char* until2 = nullptr);
    void ParseIf();
    void ParseCase();
    void ParseFor();
    void ParseWhile();
    void ParseRepeat();
    void ParseTry();
    void ParseAssignmentOrCall();
    void EmitLeave(int targetTryDepth);
    int NewTemp(int type);

    // Expressions.
    Operand Expression();
    Operand SimpleExpression();
    Operand Term();
    Operand Factor();
    Operand SetConstructor(int elemType);
    void Materialize(Operand& o);
    Operand Binary(const QByteArray& op, Operand l, Operand r, const Token& at);
    Operand Relation(const QByteArray& op, Operand l, Operand r, const Token& at);
    // Converts o (on the stack or constant) to type t or fails.
    void Coerce(Operand& o, int t, const Token& at);
    bool Assignable(int from, int to) const;
    void EmitStoreConversion(int to);
    Operand ExpectType(Operand o, int t, const Token& at);

    // Designators and calls.
    Place Designator(bool wantRef);
    Place Selectors(Place p, bool wantRef);
    void PlaceToValue(Place& p);
    void PlaceToRef(Place& p);
    Operand PlaceOperand(Place p);
    Place CallRoutine(const Signature& sig, Op op, int index, const Token& at);
    void Arguments(const Signature& sig, const Token& at);
    Place CallBuiltin(int id, const char* sig, const Token& at, bool haveParens, int selfArgs);
    Place CallSpecial(int id, const Token& at);
    Place MemberAccess(Place obj, const Token& at);
    Place TypeCast(int type, const Token& at);

    // Code.
    int Emit(Op op, int a = 0, int b = 0);
    int Here() const { return int(m_p.code.size()); }
    void Patch(int at, int target) { m_p.code[size_t(at)].a = target; }
    int Konst(const Value& v);
    void PushConst(const Value& v);

    TScriptEngine& m_engine;
    Program& m_p;
    Lexer* m_lex = nullptr;
    Token m_tok, m_prev;
    int m_depth = 0;
    size_t m_dataValues = 0; // values of every declared variable, against the data limit
    void CountData(int type, const Token& at);
    std::map<QByteArray, Symbol> m_globals;
    std::map<QByteArray, Symbol> m_locals;
    bool m_inRoutine = false;
    int m_proc = 0; // routine being compiled
    int m_resultSlot = -1;
    std::vector<Signature> m_sigs;     // by routine index
    std::vector<bool> m_defined;       // by routine index
    std::vector<Signature> m_hostSigs; // by host routine index
    std::map<QByteArray, int> m_builtins;
    // Loops and try blocks, for Break, Continue and Exit.
    struct LoopCtx {
        std::vector<int> breaks, continues;
        int tryDepth;
    };
    std::vector<LoopCtx> m_loops;
    // A try block being compiled (its kind is known only at EXCEPT or
    // FINALLY), or a finally block running with its marker on the stack.
    struct TryCtx {
        bool marker = false;
        std::vector<int> pushes, jumps; // the leave sequences through it
    };
    std::vector<TryCtx> m_tries;
    std::vector<int> m_exits;
    // Fixed types.
public:
    int tInteger = 0, tInt64, tCardinal, tByte, tShortInt, tWord, tSmallInt, tSingle, tDouble,
        tExtended, tString, tPChar, tChar, tWideChar, tBoolean, tStringList, tNil, tVoid, tDateTime,
        tArrayOfConst, tEmptySet;
};

} // namespace kscript
