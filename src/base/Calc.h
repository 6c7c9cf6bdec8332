#pragma once
// The evaluator of filter expressions: operands are opaque words that a
// callback turns into 32-bit values, combined bitwise by "or"/"|",
// "and"/"&" and the prefix negation "not"/"!", with parentheses. "and" and
// "or" share one priority and group from left to right; a prefix operator
// binds tighter; each "(" lifts everything inside it above what is outside.
//
// Besides the one-pass Calculate, an expression can be parsed once into a
// TCalcProgram and run many times (the film filter runs one mask over every
// film of a base); running a program gives exactly what Calculate gives,
// including the error code and position.
#include "base/Stack.h"

#include <QString>
#include <QStringList>
#include <bitset>
#include <cstdint>
#include <functional>
#include <vector>

enum class TCalcOp : uint8_t {
    opAssign = 0, // result := right
    opOr = 1,     // bitwise or
    opAnd = 2,    // bitwise and
    opNot = 3,    // bitwise complement of right; left is ignored
};

struct TOpDesc {
    const char* Text;
    bool NeedsSeparator; // a word operator must be followed by TAB, space or "("
    int32_t Priority;
    TCalcOp Op;
};

// One pending operation while an expression is evaluated.
struct TOpNode {
    int32_t Left = 0;
    int32_t Priority = 0; // the operator's priority plus the depth base
    TCalcOp Op = TCalcOp::opAssign;
};

// Error codes of an evaluation.
enum : uint8_t {
    CalcErrNone = 0,
    CalcErrAfterOperand = 2, // neither blank, ")" nor an operator after an operand
    CalcErrOperand = 3,      // nothing that starts an operand, or it does not resolve
    CalcErrUnterminated = 4, // "[" never closed, or the text ends where an operand is due
    CalcErrParenthesis = 5,  // ")" without "(", or "(" left open
};

// The parsed form of one expression: the operands in the order evaluation
// resolves them, the operations between them in postfix order, and the
// syntax error the evaluation runs into after those operands, if any.
struct TCalcProgram {
    struct TStep {
        bool IsOperand = false;
        TCalcOp Op = TCalcOp::opAssign;
        int32_t Operand = 0; // index into Operands
    };
    QStringList Operands;
    // Where a failure to resolve each operand is reported.
    std::vector<int32_t> OperandPositions;
    std::vector<TStep> Steps;
    uint8_t ErrorCode = CalcErrNone;
    int32_t ErrorPos = 0;
};

int32_t ApplyCalcOp(int32_t left, int32_t right, TCalcOp op);

class TCalculator {
public:
    using TGetValueEvent =
        std::function<void(TCalculator& Sender, const QString& Name, bool& Ok, int32_t& Value)>;

    TCalculator();
    virtual ~TCalculator() = default;
    TCalculator(const TCalculator&) = delete;
    TCalculator& operator=(const TCalculator&) = delete;

    QString Text;
    TGetValueEvent OnGetValue;

    // Evaluates Text. On success sets Value and returns it; on failure sets
    // ErrorCode and ErrorPos (1-based) and returns 0. Exceptions of the
    // OnGetValue handler pass through.
    int32_t Calculate();

    // Text parsed once; Execute runs such a program as Calculate would run
    // the text it came from, resolving the operands with GetValue.
    TCalcProgram Parse() const;
    int32_t Execute(const TCalcProgram& program);
    // Runs a program with another resolver: resolve(OperandIndex, Value)
    // answers whether operand OperandIndex resolved. Sets ErrorCode, ErrorPos
    // and Value as Calculate does.
    template <class Resolve> int32_t Run(const TCalcProgram& program, Resolve&& resolve);

    // For a caller that resolves a program of one operand itself: the state
    // Run leaves before the operand resolves, and after it resolved to Value
    // (returned).
    void BeginOperand() {
        m_stack.Clear();
        m_errorCode = CalcErrNone;
        m_errorPos = 0;
    }
    int32_t EndOperand(int32_t Value) {
        m_value = Value;
        return Value;
    }

    // Resolves one operand. With OnGetValue set, asks it; otherwise reads the
    // name as a decimal or "$"-hexadecimal integer and keeps its low 32 bits.
    virtual bool GetValue(const QString& Name, int32_t& Value);
    static bool ApplyOp(int32_t Left, int32_t Right, TCalcOp Op, int32_t& Result);

    uint8_t ErrorCode() const { return m_errorCode; }
    int32_t ErrorPos() const { return m_errorPos; }
    int32_t Value() const { return m_value; }
    const TStack<TOpNode>& Stack() const { return m_stack; }

    static const std::vector<TOpDesc>& PrefixOperators();
    static const std::vector<TOpDesc>& BinaryOperators();

    // Character sets of the parser, over Windows-1251 byte values; a
    // character above 0xFF counts as a byte from 0x80 up.
    struct TCharSets {
        std::bitset<256> BinaryStart;
        std::bitset<256> PrefixStart;
        std::bitset<256> OperandTerminator;
    };

private:
    // Run beyond a program of one operand.
    template <class Resolve>
    [[gnu::noinline]] int32_t RunSteps(const TCalcProgram& program, Resolve& resolve);
    template <class Resolve>
    bool ResolveOperand(const TCalcProgram& program, int32_t operand, Resolve& resolve,
                        int32_t& value);

    TCharSets m_sets;
    TStack<TOpNode> m_stack;
    uint8_t m_errorCode = CalcErrNone;
    int32_t m_errorPos = 0;
    int32_t m_value = 0;
    std::vector<int32_t> m_values; // operand values of Run, kept to save allocations
};

template <class Resolve>
bool TCalculator::ResolveOperand(const TCalcProgram& program, int32_t operand, Resolve& resolve,
                                 int32_t& value) {
    if (resolve(operand, value))
        return true;
    m_errorCode = CalcErrOperand;
    m_errorPos = program.OperandPositions[size_t(operand)];
    return false;
}

template <class Resolve> int32_t TCalculator::Run(const TCalcProgram& program, Resolve&& resolve) {
    BeginOperand();
    // One operand and nothing else, the commonest filter: its value is the
    // result, without the value stack.
    if (program.Steps.size() == 1 && program.Steps[0].IsOperand &&
        program.ErrorCode == CalcErrNone) {
        int32_t value = 0;
        if (!ResolveOperand(program, program.Steps[0].Operand, resolve, value))
            return 0;
        return EndOperand(value);
    }
    return RunSteps(program, resolve);
}

template <class Resolve>
int32_t TCalculator::RunSteps(const TCalcProgram& program, Resolve& resolve) {
    m_values.clear();
    for (const TCalcProgram::TStep& step : program.Steps) {
        if (step.IsOperand) {
            int32_t value = 0;
            if (!ResolveOperand(program, step.Operand, resolve, value))
                return 0;
            m_values.push_back(value);
        } else {
            const int32_t right = m_values.back();
            m_values.pop_back();
            int32_t left = 0;
            if (step.Op != TCalcOp::opNot) {
                left = m_values.back();
                m_values.pop_back();
            }
            m_values.push_back(ApplyCalcOp(left, right, step.Op));
        }
    }
    if (program.ErrorCode != CalcErrNone) {
        m_errorCode = program.ErrorCode;
        m_errorPos = program.ErrorPos;
        return 0;
    }
    m_value = m_values.empty() ? 0 : m_values.back();
    return m_value;
}

// The three comparisons of the filter language. OpText is one of "=", "<>",
// ">", "<", "=>" and "<=" ("=>" is greater or equal), taken exactly as it is;
// any other text relates nothing and gives false. Each answers whether A
// stands in that relation to B.
enum class TCompareOp : uint8_t { Equal, NotEqual, Greater, Less, GreaterEqual, LessEqual, None };
TCompareOp CompareOpFromText(const QString& opText);
bool CompareResult(TCompareOp op, int order); // order: <0, 0 or >0 for A against B

bool CompareCardinal(TCompareOp op, uint32_t A, uint32_t B);
// Written out so that a NaN relates to nothing but "<>"; inline, as the
// filter compares a date or a number of every film with it.
inline bool CompareFloat(TCompareOp op, double A, double B) {
    switch (op) {
    case TCompareOp::Equal:
        return A == B;
    case TCompareOp::NotEqual:
        return A != B;
    case TCompareOp::Greater:
        return A > B;
    case TCompareOp::Less:
        return A < B;
    case TCompareOp::GreaterEqual:
        return A >= B;
    case TCompareOp::LessEqual:
        return A <= B;
    case TCompareOp::None:
        break;
    }
    return false;
}
bool CompareStr(TCompareOp op, const char* a, qsizetype aSize, const char* b, qsizetype bSize);

bool CompareCardinal(const QString& OpText, uint32_t A, uint32_t B);
bool CompareFloat(const QString& OpText, double A, double B);
// Ordinal comparison of the Windows-1251 bytes, case-sensitive; a proper
// prefix is smaller.
bool CompareStr(const QString& OpText, const QString& A, const QString& B);
bool CompareStr(const QString& OpText, const QByteArray& A, const QByteArray& B);
int CompareBytes(const char* a, qsizetype aSize, const char* b, qsizetype bSize);
