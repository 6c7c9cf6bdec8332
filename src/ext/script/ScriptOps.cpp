/*
 * Carries out the value-level work behind the arithmetic, bitwise, comparison, conversion and set
 * opcodes, taking Value operands and returning new Values. A zero divisor throws VmError with
 * erDivideByZero. Integer work is done in unsigned 64-bit arithmetic so overflow wraps instead of
 * being undefined, and the 32-bit opcodes then cut the result to a signed 32-bit value. A set is a
 * 32-byte bitmap, and an operand of any other size is read as the empty set. No state is kept
 * between calls.
 */
#include "ScriptOps.h"

#include "ScriptEngine.h"

#include <cmath>
#include <cstring>

namespace kscript {

namespace {
// Keeps the low 32 bits and sign-extends them, e.g. 2147483648 becomes -2147483648.
int64_t Wrap32(int64_t v) {
    return int64_t(int32_t(uint32_t(uint64_t(v))));
}
// Adding as uint64_t wraps modulo 2^64, so INT64_MAX + 1 gives INT64_MIN without signed-overflow
// undefined behaviour.
int64_t WrapAdd(int64_t a, int64_t b) {
    return int64_t(uint64_t(a) + uint64_t(b));
}
int64_t WrapSub(int64_t a, int64_t b) {
    return int64_t(uint64_t(a) - uint64_t(b));
}
int64_t WrapMul(int64_t a, int64_t b) {
    return int64_t(uint64_t(a) * uint64_t(b));
}
[[noreturn]] void DivZero() {
    throw VmError{erDivideByZero, QString()};
}
// Truncates toward zero (-7 / 2 = -3). A divisor of -1 is negated through unsigned arithmetic,
// because INT64_MIN / -1 would overflow; this way it yields INT64_MIN again.
int64_t Div(int64_t a, int64_t b) {
    if (b == 0)
        DivZero();
    if (b == -1)
        return int64_t(0 - uint64_t(a));
    return a / b;
}
// The remainder takes the dividend's sign (-7 mod 2 = -1). A divisor of -1 always gives 0, which
// sidesteps the INT64_MIN % -1 overflow.
int64_t Mod(int64_t a, int64_t b) {
    if (b == 0)
        DivZero();
    if (b == -1)
        return 0;
    return a % b;
}
} // namespace

Value Arith(Op op, const Value& a, const Value& b) {
    switch (op) {
    case Op::AddI:
        return Value::Int(Wrap32(WrapAdd(a.i, b.i)));
    case Op::SubI:
        return Value::Int(Wrap32(WrapSub(a.i, b.i)));
    case Op::MulI:
        return Value::Int(Wrap32(WrapMul(a.i, b.i)));
    case Op::DivI:
        return Value::Int(Wrap32(Div(a.i, b.i)));
    case Op::ModI:
        return Value::Int(Wrap32(Mod(a.i, b.i)));
    case Op::AddL:
        return Value::Int(WrapAdd(a.i, b.i));
    case Op::SubL:
        return Value::Int(WrapSub(a.i, b.i));
    case Op::MulL:
        return Value::Int(WrapMul(a.i, b.i));
    case Op::DivL:
        return Value::Int(Div(a.i, b.i));
    case Op::ModL:
        return Value::Int(Mod(a.i, b.i));
    case Op::AddR:
        return Value::Real(a.AsReal() + b.AsReal());
    case Op::SubR:
        return Value::Real(a.AsReal() - b.AsReal());
    case Op::MulR:
        return Value::Real(a.AsReal() * b.AsReal());
    // A zero real divisor, including -0.0, throws instead of producing an infinity.
    case Op::DivR:
        if (b.AsReal() == 0)
            DivZero();
        return Value::Real(a.AsReal() / b.AsReal());
    case Op::AddS:
        return Value::Str(a.AsStr() + b.AsStr());
    case Op::XorB:
        // Any nonzero i counts as true, so 2 xor 1 is false.
        return Value::Bool((a.i != 0) != (b.i != 0));
    case Op::SetAdd:
    case Op::SetSub:
    case Op::SetMul: {
        // Each operand is copied, or replaced by the empty set when it is not 32 bytes, so r can
        // be changed freely.
        QByteArray r = a.s.size() == 32 ? a.s : EmptySet();
        const QByteArray o = b.s.size() == 32 ? b.s : EmptySet();
        for (int n = 0; n < 32; ++n) {
            if (op == Op::SetAdd)
                r[n] = char(r[n] | o[n]);
            else if (op == Op::SetSub)
                r[n] = char(r[n] & ~o[n]);
            else
                r[n] = char(r[n] & o[n]);
        }
        Value v;
        v.k = VK::Set;
        v.s = r;
        return v;
    }
    default:
        break;
    }
    return Value();
}

// bits only matters to NotI. NegI wraps, so negating -2147483648 leaves it as it is.
Value Unary(Op op, const Value& a, int bits) {
    const auto fit = [bits](int64_t v) { return bits == 32 ? Wrap32(v) : v; };
    switch (op) {
    case Op::NegI:
        return Value::Int(Wrap32(int64_t(0 - uint64_t(a.i))));
    case Op::NegL:
        return Value::Int(int64_t(0 - uint64_t(a.i)));
    case Op::NegR:
        return Value::Real(-a.AsReal());
    case Op::NotI:
        // With bits 32, ~5 gives -6, which is then wrapped to 32 bits.
        return Value::Int(fit(~a.i));
    case Op::NotB:
        return Value::Bool(a.i == 0);
    // Opcodes this function does not handle return the operand unchanged.
    default:
        return a;
    }
}

// And, or and xor work on all 64 bits and are cut to the width at the end. Shifts first mask x to
// the width, and a count at or above the width gives 0. Because a negative count becomes a huge
// unsigned value, it gives 0 too. The default case is the logical right shift: -1 shr 28 at 32
// bits is 0xFFFFFFFF >> 28 = 15.
Value BitOp(Op op, int64_t a, int64_t b, int bits) {
    const uint64_t mask = bits == 32 ? 0xFFFFFFFFu : ~uint64_t(0);
    const uint64_t x = uint64_t(a), y = uint64_t(b);
    uint64_t v;
    switch (op) {
    case Op::AndI:
        v = x & y;
        break;
    case Op::OrI:
        v = x | y;
        break;
    case Op::XorI:
        v = x ^ y;
        break;
    case Op::ShlI:
        v = y >= uint64_t(bits) ? 0 : (x & mask) << y;
        break;
    default:
        v = y >= uint64_t(bits) ? 0 : (x & mask) >> y;
        break;
    }
    // At 32 bits the result is sign-extended, so 1 shl 31 gives -2147483648.
    return Value::Int(bits == 32 ? int64_t(int32_t(uint32_t(v))) : int64_t(v));
}

// Picks the comparison from the operand kinds in this order: real, string, set, dynamic array, and
// otherwise the i fields.
bool Compare(int rel, const Value& a, const Value& b) {
    int c = 0;
    if (a.k == VK::Real || b.k == VK::Real) {
        const double x = a.AsReal(), y = b.AsReal();
        c = x < y ? -1 : (x > y ? 1 : 0);
    } else if (a.k == VK::Str || b.k == VK::Str) {
        const QByteArray x = a.AsStr(), y = b.AsStr();
        const qsizetype n = std::min(x.size(), y.size());
        c = n ? std::memcmp(x.constData(), y.constData(), size_t(n)) : 0;
        if (c == 0)
            c = x.size() < y.size() ? -1 : (x.size() > y.size() ? 1 : 0);
    } else if (a.k == VK::Set) {
        const QByteArray x = a.s.size() == 32 ? a.s : EmptySet();
        const QByteArray y = b.s.size() == 32 ? b.s : EmptySet();
        bool sub = true, sup = true;
        for (int n = 0; n < 32; ++n) {
            sub = sub && (x[n] & ~y[n]) == 0;
            sup = sup && (y[n] & ~x[n]) == 0;
        }
        switch (rel) {
        case 0:
            return sub && sup;
        case 1:
            return !(sub && sup);
        case 4:
            return sub;
        case 5:
            return sup;
        default:
            return false;
        }
    } else if (a.k == VK::DynArr || b.k == VK::DynArr) {
        c = a.a == b.a ? 0 : 1;
    } else {
        c = a.i < b.i ? -1 : (a.i > b.i ? 1 : 0);
    }
    switch (rel) {
    case 0:
        return c == 0;
    case 1:
        return c != 0;
    case 2:
        return c < 0;
    case 3:
        return c > 0;
    case 4:
        return c <= 0;
    default:
        return c >= 0;
    }
}

// The wrap conversions keep the low bits, e.g. CvWrapU8 of 300 gives 44 and CvWrapS8 of 200 gives
// -56. CvSingle rounds through float. An unknown cv returns v unchanged.
Value Convert(int cv, const Value& v) {
    switch (cv) {
    case CvToReal:
        return Value::Real(v.AsReal());
    case CvCharToStr:
        return Value::Str(v.AsStr());
    case CvWrapU8:
        return Value::Int(int64_t(uint8_t(v.i)));
    case CvWrapS8:
        return Value::Int(int64_t(int8_t(uint8_t(v.i))));
    case CvWrapU16:
        return Value::Int(int64_t(uint16_t(v.i)));
    case CvWrapS16:
        return Value::Int(int64_t(int16_t(uint16_t(v.i))));
    case CvWrapU32:
        return Value::Int(int64_t(uint32_t(v.i)));
    case CvWrapS32:
        return Value::Int(Wrap32(v.i));
    case CvSingle:
        return Value::Real(double(float(v.AsReal())));
    case CvToChar:
        return Value::Char(static_cast<unsigned char>(v.i));
    case CvToBool:
        return Value::Bool(v.i != 0);
    case CvOrd:
        return Value::Int(v.i);
    default:
        return v;
    }
}

QByteArray EmptySet() {
    return QByteArray(32, '\0');
}

// Ordinal n lives in byte n >> 3 at bit n & 7, so 10 is byte 1, bit 2. An ordinal outside 0..255,
// or a set that is not 32 bytes, gives false.
bool SetHas(const QByteArray& set, int64_t n) {
    if (n < 0 || n > 255 || set.size() != 32)
        return false;
    return (static_cast<unsigned char>(set[int(n >> 3)]) >> (n & 7)) & 1;
}

// A set of the wrong size is reset to empty first. Ordinals outside 0..255 are ignored.
void SetInclude(QByteArray& set, int64_t n) {
    if (set.size() != 32)
        set = EmptySet();
    if (n >= 0 && n <= 255)
        set[int(n >> 3)] = char(set[int(n >> 3)] | (1 << (n & 7)));
}

} // namespace kscript
