/*
 * Evaluates bitwise filter expressions over 32-bit operands in one left-to-right pass, and
 * compares numbers and strings for the filter language. RunPass is a state machine over the
 * character sets that the constructor builds from the operator tables. Pending operators wait on a
 * TOpNode stack, ranked by their own priority plus a depth base for the enclosing parentheses. A
 * policy decides what the pass does: EvaluatePolicy resolves operands through GetValue and folds
 * values at once, while RecordPolicy appends the same operands and operations, in the same order,
 * to a TCalcProgram for later runs.
 */
#include "base/Calc.h"

#include "base/Win1251.h"

#include <algorithm>
#include <cstring>

namespace {

// Windows-1251 byte class of a character: anything beyond Latin-1 is a
// letter or sign of the upper half (Cyrillic, typographic signs).
inline unsigned ByteClass(QChar ch) {
    // A character from U+0100 up maps to 0x80, so it can index the 256-entry sets and begin an
    // operand.
    const char16_t u = ch.unicode();
    return u < 0x100 ? unsigned(u) : 0x80u;
}

// Only the Latin letters are lower-cased when the parser classifies a
// character.
inline unsigned LowerByteClass(QChar ch) {
    const unsigned c = ByteClass(ch);
    // Only the set lookups see the lowered class; TextAt then matches operator text exactly, so
    // "NOT" passes the PrefixStart test yet is read as an operand.
    return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
}

inline bool IsOperandStart(unsigned lower) {
    return lower == '#' || lower == '$' || (lower >= '0' && lower <= '9') || lower == '@' ||
           lower == '_' || (lower >= 'a' && lower <= 'z') || lower >= 0x80;
}

// Accepting "(" lets "not(a)" read as negation; "notx" fails the test and is read as one operand.
inline bool IsSeparator(QChar ch) {
    return ch == QLatin1Char('\t') || ch == QLatin1Char(' ') || ch == QLatin1Char('(');
}

inline bool IsBlank(unsigned c) {
    return c == '\t' || c == ' ';
}

// Whether the operator's text stands at position i of text, exactly.
bool TextAt(const QString& text, qsizetype i, const char* op) {
    const qsizetype len = qsizetype(std::strlen(op));
    if (i + len > text.size())
        return false;
    for (qsizetype k = 0; k < len; ++k)
        if (text[i + k] != QLatin1Char(op[k]))
            return false;
    return true;
}

// The one pass over an expression. The policy resolves operands and applies
// operations: Calculate evaluates on the spot, Parse records a program.
template <class Policy>
bool RunPass(const QString& text, const TCalculator::TCharSets& sets, TStack<TOpNode>& stack,
             Policy& policy, uint8_t& errorCode, int32_t& errorPos, int32_t& result) {
    // PrefixRead lasts one character: the loop resets it to ExpectOperand, and at the end of the
    // text it counts as a missing operand.
    enum State { ExpectOperand, PrefixRead, InOperand, AfterOperand, BinaryRead };
    const auto& prefixOps = TCalculator::PrefixOperators();
    const auto& binaryOps = TCalculator::BinaryOperators();

    stack.Clear();
    errorCode = CalcErrNone;
    errorPos = 0;
    auto fail = [&](uint8_t code, qsizetype pos) {
        errorCode = code;
        errorPos = int32_t(pos);
        return false;
    };

    // Each "(" adds 3 and each ")" takes 3, so balanced text ends at 1. Binary priority 1 and
    // prefix priority 2 stay below 3, so an operator inside a group outranks any outside: in "a
    // and (b or c)", "and" ranks 2 and "or" ranks 5.
    int32_t depthBase = 1;
    State state = ExpectOperand;
    QString operand;
    int32_t current = 0;
    int32_t pendingPriority = 0;
    TCalcOp pendingOp = TCalcOp::opAssign;
    const qsizetype n = text.size();

    // Pops each node ranked at least priority, folding current into it as the right operand. The
    // >= groups equal ranks from the left: in "a or b and c", reading "and" pops "or" first,
    // giving (a | b) & c. A prefix node's Left of 0 is ignored by opNot.
    auto reduce = [&](int32_t priority) {
        TOpNode node;
        while (stack.Count() > 0 && stack.Top().Priority >= priority) {
            stack.Pop(node);
            current = policy.Apply(node.Left, current, node.Op);
        }
    };

    for (qsizetype i = 0; i < n; ++i) {
        if (state == PrefixRead)
            state = ExpectOperand;
        const QChar ch = text[i];
        const unsigned c = LowerByteClass(ch);

        if (state == ExpectOperand) {
            if (sets.PrefixStart[c]) {
                const TOpDesc* match = nullptr;
                for (const TOpDesc& op : prefixOps) {
                    const qsizetype len = qsizetype(std::strlen(op.Text));
                    if (TextAt(text, i, op.Text) &&
                        (!op.NeedsSeparator || (i + len < n && IsSeparator(text[i + len])))) {
                        match = &op;
                        break;
                    }
                }
                if (match) {
                    // The node waits until a lower-ranked binary operator, or the end of the text,
                    // reduces it.
                    stack.Push(TOpNode{0, match->Priority + depthBase, match->Op});
                    i += qsizetype(std::strlen(match->Text)) - 1;
                    state = PrefixRead;
                    continue;
                }
            }
            if (IsOperandStart(c)) {
                operand = ch;
                state = InOperand;
                continue;
            }
            if (c == '(') {
                depthBase += 3;
                continue;
            }
            if (IsBlank(c))
                continue;
            return fail(CalcErrOperand, i + 1);
        }

        if (state == InOperand) {
            // Everything up to a terminator (tab, space, ")", "|" or "&") joins the operand, so
            // "aor b" holds the operand "aor".
            if (!sets.OperandTerminator[c]) {
                operand += ch;
                if (ch == QLatin1Char('[')) {
                    // A "[" takes in the text through the next "]", blanks and operators included;
                    // mid(i + 1, close - i) ends on the "]" itself.
                    const qsizetype close = text.indexOf(QLatin1Char(']'), i + 1);
                    if (close < 0)
                        return fail(CalcErrUnterminated, i + 1);
                    operand += QStringView(text).mid(i + 1, close - i);
                    i = close;
                } else if (ch == QLatin1Char('(')) {
                    // Parentheses inside an operand are taken in up to the matching ")" and leave
                    // depthBase alone.
                    int nesting = 1;
                    qsizetype j = i + 1;
                    for (; j < n; ++j) {
                        if (text[j] == QLatin1Char('('))
                            ++nesting;
                        else if (text[j] == QLatin1Char(')') && --nesting == 0)
                            break;
                    }
                    if (j >= n)
                        return fail(CalcErrOperand, i + 1);
                    operand += QStringView(text).mid(i + 1, j - i);
                    i = j;
                }
                continue;
            }
            state = AfterOperand; // the terminator itself is handled below
        }

        if (state == AfterOperand) {
            // The first binary operator whose text stands here is taken; a word operator without a
            // separator after it fails at once, and the others are not tried.
            if (sets.BinaryStart[c]) {
                const TOpDesc* match = nullptr;
                for (const TOpDesc& op : binaryOps) {
                    if (!TextAt(text, i, op.Text))
                        continue;
                    const qsizetype len = qsizetype(std::strlen(op.Text));
                    if (op.NeedsSeparator && !(i + len < n && IsSeparator(text[i + len])))
                        return fail(CalcErrAfterOperand, i + 1);
                    match = &op;
                    break;
                }
                if (!match)
                    return fail(CalcErrAfterOperand, i + 1);
                i += qsizetype(std::strlen(match->Text)) - 1;
                pendingOp = match->Op;
                pendingPriority = match->Priority + depthBase;
                state = BinaryRead;
            } else if (c == ')') {
                depthBase -= 3;
                if (depthBase < 0)
                    return fail(CalcErrParenthesis, i + 1);
                continue;
            } else if (IsBlank(c)) {
                continue;
            } else {
                return fail(CalcErrAfterOperand, i + 1);
            }
        }

        // A binary operator was read: the operand before it is complete.
        if (!policy.Resolve(operand, int32_t(i + 1), current))
            return fail(CalcErrOperand, i + 1);
        // The operand resolves before the stronger pending operators fold, which in record mode
        // yields postfix steps: "a or b and c" records a, b, or, c, and. The position reported is
        // that of the operator's last character.
        reduce(pendingPriority);
        stack.Push(TOpNode{current, pendingPriority, pendingOp});
        state = ExpectOperand;
    }

    // Open groups are reported first: "(a" gives CalcErrParenthesis, while "a and" or an empty
    // text gives CalcErrUnterminated, at position n.
    if (depthBase != 1)
        return fail(CalcErrParenthesis, n);
    if (state == ExpectOperand || state == PrefixRead)
        return fail(CalcErrUnterminated, n);
    if (!policy.Resolve(operand, int32_t(n), current))
        return fail(CalcErrOperand, n);
    reduce(INT32_MIN);
    result = current;
    return true;
}

struct EvaluatePolicy {
    TCalculator& calc;
    bool Resolve(const QString& name, int32_t, int32_t& value) {
        return calc.GetValue(name, value);
    }
    int32_t Apply(int32_t left, int32_t right, TCalcOp op) { return ApplyCalcOp(left, right, op); }
};

// Resolve always succeeds with 0, storing the name and the position a failure is reported at;
// Apply stores the operation. Steps recorded before a syntax error stay, so a run resolves those
// operands before it reports that error, as Calculate would.
struct RecordPolicy {
    TCalcProgram& program;
    bool Resolve(const QString& name, int32_t pos, int32_t& value) {
        TCalcProgram::TStep step;
        step.IsOperand = true;
        step.Operand = int32_t(program.Operands.size());
        program.Operands.append(name);
        program.OperandPositions.push_back(pos);
        program.Steps.push_back(step);
        value = 0;
        return true;
    }
    int32_t Apply(int32_t, int32_t, TCalcOp op) {
        TCalcProgram::TStep step;
        step.Op = op;
        program.Steps.push_back(step);
        return 0;
    }
};

// Decimal, or hexadecimal after "$"; the low 32 bits of the number. The
// whole text must convert.
bool ReadInteger(const QString& text, int32_t& value) {
    // "-1" gives magnitude 1, bits 2^64 - 1 and value -1; "$100000001" keeps its low 32 bits, 1; a
    // bare sign or "$" fails.
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    const bool hex = i < text.size() && text[i] == QLatin1Char('$');
    if (hex)
        ++i;
    if (i >= text.size())
        return false;
    const unsigned base = hex ? 16 : 10;
    quint64 magnitude = 0;
    for (; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        unsigned digit;
        if (u >= '0' && u <= '9')
            digit = u - '0';
        else if (hex && u >= 'a' && u <= 'f')
            digit = u - 'a' + 10;
        else if (hex && u >= 'A' && u <= 'F')
            digit = u - 'A' + 10;
        else
            return false;
        if (magnitude > (~quint64(0) - digit) / base)
            return false; // beyond 64 bits
        magnitude = magnitude * base + digit;
    }
    const quint64 bits = negative ? quint64(0) - magnitude : magnitude;
    value = int32_t(uint32_t(bits));
    return true;
}

} // namespace

int32_t ApplyCalcOp(int32_t left, int32_t right, TCalcOp op) {
    switch (op) {
    case TCalcOp::opAssign:
        return right;
    case TCalcOp::opOr:
        return left | right;
    case TCalcOp::opAnd:
        return left & right;
    case TCalcOp::opNot:
        return ~right;
    }
    return right;
}

const std::vector<TOpDesc>& TCalculator::PrefixOperators() {
    static const std::vector<TOpDesc> ops = {
        {"!", false, 2, TCalcOp::opNot},
        {"not", true, 2, TCalcOp::opNot},
    };
    return ops;
}

const std::vector<TOpDesc>& TCalculator::BinaryOperators() {
    static const std::vector<TOpDesc> ops = {
        {"|", false, 1, TCalcOp::opOr},
        {"&", false, 1, TCalcOp::opAnd},
        {"or", true, 1, TCalcOp::opOr},
        {"and", true, 1, TCalcOp::opAnd},
    };
    return ops;
}

// Symbol operators need no separator, so their first characters also end an operand ("a|b"
// splits); the first letters of word operators do not, so "order" stays one operand.
TCalculator::TCalculator() {
    for (const TOpDesc& op : PrefixOperators())
        m_sets.PrefixStart.set(static_cast<unsigned char>(op.Text[0]));
    m_sets.OperandTerminator.set('\t');
    m_sets.OperandTerminator.set(' ');
    m_sets.OperandTerminator.set(')');
    for (const TOpDesc& op : BinaryOperators()) {
        m_sets.BinaryStart.set(static_cast<unsigned char>(op.Text[0]));
        if (!op.NeedsSeparator)
            m_sets.OperandTerminator.set(static_cast<unsigned char>(op.Text[0]));
    }
}

bool TCalculator::ApplyOp(int32_t Left, int32_t Right, TCalcOp Op, int32_t& Result) {
    Result = ApplyCalcOp(Left, Right, Op);
    return true;
}

// Ok starts true, so a handler that leaves it alone accepts Value; a rejected operand reads as 0.
bool TCalculator::GetValue(const QString& Name, int32_t& Value) {
    if (OnGetValue) {
        bool ok = true;
        OnGetValue(*this, Name, ok, Value);
        if (!ok)
            Value = 0;
        return ok;
    }
    return ReadInteger(Name, Value);
}

// m_value changes only on success, so after a failure Value() still holds the previous result.
int32_t TCalculator::Calculate() {
    EvaluatePolicy policy{*this};
    int32_t result = 0;
    if (!RunPass(Text, m_sets, m_stack, policy, m_errorCode, m_errorPos, result))
        return 0;
    m_value = result;
    return result;
}

// A local stack keeps Calculate's stack and error state untouched; the program carries the errors,
// so the pass's return value is not needed.
TCalcProgram TCalculator::Parse() const {
    TCalcProgram program;
    RecordPolicy policy{program};
    TStack<TOpNode> stack;
    int32_t result = 0;
    RunPass(Text, m_sets, stack, policy, program.ErrorCode, program.ErrorPos, result);
    return program;
}

int32_t TCalculator::Execute(const TCalcProgram& program) {
    return Run(program, [&](int32_t index, int32_t& value) {
        return GetValue(program.Operands[index], value);
    });
}

// Comparisons.

TCompareOp CompareOpFromText(const QString& opText) {
    // Exact text only: ">=" gives None, which CompareResult answers with false.
    if (opText == QLatin1String("="))
        return TCompareOp::Equal;
    if (opText == QLatin1String("<>"))
        return TCompareOp::NotEqual;
    if (opText == QLatin1String(">"))
        return TCompareOp::Greater;
    if (opText == QLatin1String("<"))
        return TCompareOp::Less;
    if (opText == QLatin1String("=>"))
        return TCompareOp::GreaterEqual;
    if (opText == QLatin1String("<="))
        return TCompareOp::LessEqual;
    return TCompareOp::None;
}

bool CompareResult(TCompareOp op, int order) {
    switch (op) {
    case TCompareOp::Equal:
        return order == 0;
    case TCompareOp::NotEqual:
        return order != 0;
    case TCompareOp::Greater:
        return order > 0;
    case TCompareOp::Less:
        return order < 0;
    case TCompareOp::GreaterEqual:
        return order >= 0;
    case TCompareOp::LessEqual:
        return order <= 0;
    case TCompareOp::None:
        break;
    }
    return false;
}

bool CompareCardinal(TCompareOp op, uint32_t A, uint32_t B) {
    return CompareResult(op, A < B ? -1 : (A > B ? 1 : 0));
}

bool CompareStr(TCompareOp op, const char* a, qsizetype aSize, const char* b, qsizetype bSize) {
    return CompareResult(op, CompareBytes(a, aSize, b, bSize));
}

bool CompareCardinal(const QString& OpText, uint32_t A, uint32_t B) {
    return CompareCardinal(CompareOpFromText(OpText), A, B);
}

bool CompareFloat(const QString& OpText, double A, double B) {
    return CompareFloat(CompareOpFromText(OpText), A, B);
}

int CompareBytes(const char* a, qsizetype aSize, const char* b, qsizetype bSize) {
    // memcmp orders bytes as unsigned and is skipped for an empty side; when the common parts are
    // equal the shorter comes first, "ab" before "abc".
    const qsizetype common = std::min(aSize, bSize);
    const int r = common > 0 ? std::memcmp(a, b, size_t(common)) : 0;
    if (r != 0)
        return r;
    return aSize < bSize ? -1 : (aSize > bSize ? 1 : 0);
}

bool CompareStr(const QString& OpText, const QByteArray& A, const QByteArray& B) {
    return CompareResult(CompareOpFromText(OpText),
                         CompareBytes(A.constData(), A.size(), B.constData(), B.size()));
}

bool CompareStr(const QString& OpText, const QString& A, const QString& B) {
    return CompareStr(OpText, Win1251::Encode(A), Win1251::Encode(B));
}
