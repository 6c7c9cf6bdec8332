// The built-in routines at run time.
#include "ScriptBuiltins.h"
#include "ScriptVM.h"
#include "base/DateTime.h"
#include "base/Win1251.h"

#include <QDate>
#include <array>
#include <cmath>

namespace kscript {

// Builds the table once, as a function-local static, and hands back the same vector on every call;
// BuiltinName scans it linearly. Each entry pairs an upper-case name with its id and a signature
// string.
const std::vector<BuiltinDef>& Builtins() {
    static const std::vector<BuiltinDef> table = {
        {"LENGTH", biLength, "*"},
        {"SETLENGTH", biSetLength, "*"},
        {"COPY", biCopy, "sii:s"},
        {"POS", biPos, "ss:i"},
        {"DELETE", biDelete, "Sii:"},
        {"INSERT", biInsert, "sSi:"},
        {"UPPERCASE", biUpperCase, "s:s"},
        {"LOWERCASE", biLowerCase, "s:s"},
        {"TRIM", biTrim, "s:s"},
        {"TRIMLEFT", biTrimLeft, "s:s"},
        {"TRIMRIGHT", biTrimRight, "s:s"},
        {"INTTOSTR", biIntToStr, "l:s"},
        {"STRTOINT", biStrToInt, "s:i"},
        {"STRTOINTDEF", biStrToIntDef, "si:i"},
        {"INTTOHEX", biIntToHex, "li:s"},
        {"FLOATTOSTR", biFloatToStr, "r:s"},
        {"STRTOFLOAT", biStrToFloat, "s:r"},
        {"FORMAT", biFormat, "sA:s"},
        {"CHR", biChr, "*"},
        {"ORD", biOrd, "*"},
        {"STRGET", biStrGet, "si:c"},
        {"STRSET", biStrSet, "ciS:"},
        {"STRINGOFCHAR", biStringOfChar, "ci:s"},
        {"REPLICATE", biReplicate, "ci:s"},
        {"PADL", biPadl, "si:s"},
        {"PADR", biPadr, "si:s"},
        {"PADZ", biPadz, "si:s"},
        {"INC", biInc, "*"},
        {"DEC", biDec, "*"},
        {"LOW", biLow, "*"},
        {"HIGH", biHigh, "*"},
        {"GETARRAYLENGTH", biGetArrayLength, "*"},
        {"SETARRAYLENGTH", biSetArrayLength, "*"},
        {"ASSIGNED", biAssigned, "*"},
        {"ABS", biAbs, "*"},
        {"ROUND", biRound, "r:l"},
        {"TRUNC", biTrunc, "r:l"},
        {"INT", biInt, "r:r"},
        {"SQRT", biSqrt, "r:r"},
        {"SIN", biSin, "r:r"},
        {"COS", biCos, "r:r"},
        {"PI", biPi, ":r"},
        {"ENCODEDATE", biEncodeDate, "iii:d"},
        {"ENCODETIME", biEncodeTime, "iiii:d"},
        {"TRYENCODEDATE", biTryEncodeDate, "iiiD:b"},
        {"TRYENCODETIME", biTryEncodeTime, "iiiiD:b"},
        {"DECODEDATE", biDecodeDate, "dWWW:"},
        {"DECODETIME", biDecodeTime, "dWWWW:"},
        {"DAYOFWEEK", biDayOfWeek, "d:i"},
        {"DATE", biDate, ":d"},
        {"TIME", biTime, ":d"},
        {"NOW", biNow, ":d"},
        {"DATETOSTR", biDateToStr, "d:s"},
        {"RAISEEXCEPTION", biRaiseException, "is:"},
        {"SUCC", biSucc, "*"},
        {"PRED", biPred, "*"},
    };
    return table;
}

// Each entry gives a member's name, its getter id, its setter id (-1 when there is none), a
// signature string and two flags. Only STRINGS, TEXT, COMMATEXT and SORTED have a setter id.
const std::vector<MemberDef>& StringListMembers() {
    static const std::vector<MemberDef> table = {
        {"FREE", slFree, -1, ":", false, false},
        {"ADD", slAdd, -1, "s:i", false, false},
        {"APPEND", slAppend, -1, "s:", false, false},
        {"INSERT", slInsert, -1, "is:", false, false},
        {"DELETE", slDelete, -1, "i:", false, false},
        {"CLEAR", slClear, -1, ":", false, false},
        {"INDEXOF", slIndexOf, -1, "s:i", false, false},
        {"SORT", slSort, -1, ":", false, false},
        {"FIND", slFind, -1, "sI:b", false, false},
        {"EXCHANGE", slExchange, -1, "ii:", false, false},
        {"MOVE", slMove, -1, "ii:", false, false},
        {"COUNT", slCount, -1, ":i", true, false},
        {"STRINGS", slGetString, slSetString, "i:s", true, true},
        {"TEXT", slGetText, slSetText, ":s", true, false},
        {"COMMATEXT", slGetCommaText, slSetCommaText, ":s", true, false},
        {"SORTED", slGetSorted, slSetSorted, ":b", true, false},
    };
    return table;
}

// Searches the builtin table first, then each member's getter and setter, so both ids of a
// property map to one name. slCreate appears in neither table and is matched on its own; any other
// unknown id gives "?".
const char* BuiltinName(int id) {
    for (const BuiltinDef& b : Builtins())
        if (b.id == id)
            return b.name;
    for (const MemberDef& m : StringListMembers()) {
        if (m.getter == id)
            return m.name;
        if (m.setter == id)
            return m.name;
    }
    return id == slCreate ? "CREATE" : "?";
}

namespace {

// Being noreturn lets callers end a non-void path with it, as the StrToInt case does. The byte
// message is decoded from Windows-1251 into the error's text.
[[noreturn]] void Throw(int code, const QByteArray& param = QByteArray()) {
    throw VmError{code, Win1251::Decode(param)};
}

// Builds the inverse of Win1251::UpCaseByte once: it starts from the identity, then maps each
// byte's upper-case form back to that byte. If two bytes upper-case to the same byte, the later
// one wins. For example, if 0x61 upper-cases to 0x41, then table[0x41] becomes 0x61.
unsigned char LowCaseByte(unsigned char b) {
    static const std::array<unsigned char, 256> table = [] {
        std::array<unsigned char, 256> t{};
        for (int i = 0; i < 256; ++i)
            t[size_t(i)] = static_cast<unsigned char>(i);
        for (int i = 0; i < 256; ++i) {
            const unsigned char up = Win1251::UpCaseByte(static_cast<unsigned char>(i));
            if (up != i)
                t[up] = static_cast<unsigned char>(i);
        }
        return t;
    }();
    return table[b];
}

// Takes the string by value so it can trim it. After an optional sign, "$" or "0x"/"0X" switches
// to hex; a prefix with no digits returns false. Trace of " -$1F ": neg is set, base 16, v = 31, r
// = -31, which passes the range check.
bool ParseInt(QByteArray s, int64_t& out, int64_t lo, int64_t hi) {
    s = s.trimmed();
    bool neg = false;
    qsizetype i = 0;
    if (i < s.size() && (s[i] == '-' || s[i] == '+'))
        neg = s[i++] == '-';
    int base = 10;
    if (i < s.size() && s[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= s.size())
        return false;
    uint64_t v = 0;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && (c | 0x20) >= 'a' && (c | 0x20) <= 'f')
            d = (c | 0x20) - 'a' + 10;
        else
            return false;
        // Rejects a digit string once the running value passes 2^60, long before the int32 bounds
        // callers use could be met.
        if (v > (uint64_t(1) << 60))
            return false;
        v = v * uint64_t(base) + uint64_t(d);
    }
    const int64_t r = neg ? -int64_t(v) : int64_t(v);
    // When the upper bound is INT32_MAX, an unsigned hex value up to 0xFFFFFFFF is read as a
    // 32-bit pattern. "$FFFFFFFF" gives -1 and "0x80000000" gives INT32_MIN, while the decimal
    // "4294967295" fails the range check below.
    if (base == 16 && !neg && hi == INT32_MAX && v <= 0xFFFFFFFFu) {
        out = int64_t(int32_t(uint32_t(v)));
        return true;
    }
    if (r < lo || r > hi)
        return false;
    out = r;
    return true;
}

// What the lines of Text take at most as a list: every line break (or, for
// comma text, every comma or blank) may start a line of its own, and a line
// costs more than its bytes.
int64_t ListBytesAtMost(const QByteArray& text, bool comma) {
    int64_t lines = 1;
    for (const char c : text) {
        if (comma ? c == ',' || static_cast<unsigned char>(c) <= ' ' : c == '\r' || c == '\n')
            ++lines;
    }
    // The count is an upper bound: CRLF counts as two breaks. For "a\r\nb" (4 bytes) lines is 3,
    // giving 4 + 3 * kLineBytes.
    return text.size() + lines * TScriptStringList::kLineBytes;
}

// A zero or negative n gives an empty array, so callers can pass a shortfall such as width minus
// length without checking its sign.
QByteArray Blanks(int64_t n, char c) {
    return n > 0 ? QByteArray(qsizetype(n), c) : QByteArray();
}

bool ValidTime(int64_t h, int64_t m, int64_t s, int64_t ms) {
    return h >= 0 && h < 24 && m >= 0 && m < 60 && s >= 0 && s < 60 && ms >= 0 && ms < 1000;
}

bool ValidDate(int64_t y, int64_t m, int64_t d) {
    // While probing the year, the month is replaced by 1 when it is out of range, so that QDate is
    // never built with a bad month. The second QDate is only built after the month check passes,
    // because && short-circuits. Example: 2023, 2, 29 fails because February has 28 days.
    return y >= 1 && y <= 9999 && QDate(int(y), int(m >= 1 && m <= 12 ? m : 1), 1).isValid() &&
           m >= 1 && m <= 12 && d >= 1 && d <= QDate(int(y), int(m), 1).daysInMonth();
}

double DateValue(int64_t y, int64_t m, int64_t d) {
    // Counts days from 1899-12-30, so 1899-12-31 gives 1.0 and 1900-01-01 gives 2.0. Callers check
    // ValidDate first.
    return double(QDate(1899, 12, 30).daysTo(QDate(int(y), int(m), int(d))));
}

QByteArray FormatFloatFixed(double v, int prec, bool thousands) {
    // Precision is clamped to 0..18.
    QByteArray s = QByteArray::number(v, 'f', std::clamp(prec, 0, 18));
    if (!thousands)
        return s;
    // Separators go in every three digits, moving left from the decimal point and never before the
    // sign. Inserting from right to left keeps the earlier positions valid. Example: "-1234567.5"
    // has dot 8 and start 1, so commas go in at 5 and then 2, giving "-1,234,567.5".
    const qsizetype dot = s.indexOf('.') < 0 ? s.size() : s.indexOf('.');
    const qsizetype start = s.startsWith('-') ? 1 : 0;
    for (qsizetype i = dot - 3; i > start; i -= 3)
        s.insert(i, ',');
    return s;
}

// Each spec reads "%", an optional "n:" argument index, an optional "-", a width, an optional
// ".prec" and a type letter. Width and precision may be "*", which takes the next Int argument.
// next is the argument cursor shared by all specs. Any malformed spec, wrong argument kind or
// shortage of arguments throws erFormatError carrying the format text.
QByteArray Format(Vm& vm, const QByteArray& fmt, const Value& args) {
    QByteArray out;
    const Agg empty;
    // A value with no aggregate acts as an empty argument list, so any spec that needs an argument
    // raises the error.
    const Agg& a = args.a ? *args.a : empty;
    size_t next = 0;
    const auto bad = [&]() { Throw(erFormatError, fmt); };
    for (qsizetype i = 0; i < fmt.size(); ++i) {
        if (fmt[i] != '%') {
            out += fmt[i];
            continue;
        }
        // A lone "%" at the end of the format is an error.
        if (++i >= fmt.size())
            bad();
        if (fmt[i] == '%') {
            out += '%';
            continue;
        }
        // Reads either "*" (which consumes an Int argument) or a run of digits. Digits are capped
        // at 2^20 so a huge width cannot run away. Returns whether anything was read.
        const auto number = [&](int64_t& v) {
            if (i < fmt.size() && fmt[i] == '*') {
                if (next >= a.size() || a[next].k != VK::Int)
                    bad();
                v = a[next++].i;
                ++i;
                return true;
            }
            bool any = false;
            v = 0;
            while (i < fmt.size() && fmt[i] >= '0' && fmt[i] <= '9') {
                v = std::min<int64_t>(v * 10 + (fmt[i] - '0'), 1 << 20);
                ++i;
                any = true;
            }
            return any;
        };
        int64_t width = 0, prec = -1, n = 0;
        bool left = false;
        // An argument index "n:".
        const qsizetype save = i;
        // The digits count as an index only when a ':' follows; otherwise i rewinds so the same
        // digits are read again as the width. For example, "%1:s" formats argument 1.
        if (number(n) && i < fmt.size() && fmt[i] == ':') {
            next = size_t(n);
            ++i;
        } else {
            i = save;
        }
        if (i < fmt.size() && fmt[i] == '-') {
            left = true;
            ++i;
        }
        number(width);
        if (i < fmt.size() && fmt[i] == '.') {
            ++i;
            // A "." with no digits after it means precision 0.
            if (!number(prec))
                prec = 0;
        }
        if (i >= fmt.size() || next >= a.size())
            bad();
        const Value& v = a[next++];
        // Or-ing with 0x20 folds the letter to lower case, so "%D" and "%X" are accepted; hex
        // output is upper case either way.
        const char t = char(fmt[i] | 0x20);
        QByteArray piece;
        switch (t) {
        case 'd':
        case 'u':
        case 'x': {
            if (v.k != VK::Int)
                bad();
            int64_t x = v.i;
            // Negative values in int32 range print as 32-bit two's complement, so -1 gives
            // "FFFFFFFF" with 'x' and "4294967295" with 'u'. Lower negatives use all 64 bits. 'd'
            // prints the magnitude, and INT64_MIN is special-cased because its absolute value does
            // not fit.
            if (t == 'x')
                piece = QByteArray::number(
                            qulonglong(x < 0 && x >= INT32_MIN ? uint32_t(x) : uint64_t(x)), 16)
                            .toUpper();
            else if (t == 'u' && x < 0)
                piece = QByteArray::number(qulonglong(x >= INT32_MIN ? uint32_t(x) : uint64_t(x)));
            else
                piece = QByteArray::number(qlonglong(std::llabs(x == INT64_MIN ? 0 : x)));
            if (x == INT64_MIN && t == 'd')
                piece = "9223372036854775808";
            if (prec > piece.size())
                piece = Blanks(prec - piece.size(), '0') + piece;
            // The sign is added after zero padding so it leads. For -5 with "%.4d", "5" becomes
            // "0005" and then "-0005".
            if (t == 'd' && x < 0)
                piece = '-' + piece;
            break;
        }
        case 's':
            if (v.k != VK::Str && v.k != VK::Char)
                bad();
            piece = v.AsStr();
            // For strings, the precision is a maximum length.
            if (prec >= 0 && prec < piece.size())
                piece.truncate(qsizetype(prec));
            break;
        case 'f':
        case 'n':
            if (v.k != VK::Int && v.k != VK::Real)
                bad();
            // An Int argument is accepted and widened. The precision defaults to 2, and 'n' adds
            // thousands separators.
            piece = FormatFloatFixed(v.AsReal(), prec < 0 ? 2 : int(prec), t == 'n');
            break;
        case 'e': {
            if (v.k != VK::Int && v.k != VK::Real)
                bad();
            // The precision here is the count of significant digits, so p - 1 digits go after the
            // point. The exponent is then padded to three digits after its sign: 1234.5 becomes
            // "1.23450000000000E+03", then "...E+003".
            const int p = prec < 0 ? 15 : std::clamp(int(prec), 1, 18);
            piece = QByteArray::number(v.AsReal(), 'E', p - 1);
            const qsizetype e = piece.indexOf('E');
            if (e >= 0) {
                QByteArray exp = piece.mid(e + 2);
                while (exp.size() < 3)
                    exp.prepend('0');
                piece = piece.left(e + 2) + exp;
            }
            break;
        }
        case 'g':
            if (v.k != VK::Int && v.k != VK::Real)
                bad();
            piece = FloatToStr(v.AsReal(), prec < 0 ? 15 : std::clamp(int(prec), 1, 18));
            break;
        default:
            bad();
        }
        // The padded size is reported before padding is built, and the running output size after
        // each piece. The 2^20 cap on width bounds this.
        vm.Allocate(piece.size() + width);
        if (piece.size() < width)
            piece = left ? piece + Blanks(width - piece.size(), ' ')
                         : Blanks(width - piece.size(), ' ') + piece;
        out += piece;
        vm.Allocate(out.size());
    }
    return out;
}

TScriptStringList* List(Vm& vm, const Value& v) {
    ScriptObject* o = vm.ObjectOf(v);
    // The static_cast below relies on ClassId 1 marking a TScriptStringList; any other object
    // raises erNilObject.
    if (o->ClassId != 1)
        Throw(erNilObject);
    return static_cast<TScriptStringList*>(o);
}

void CheckIndex(const TScriptStringList* l, int64_t i, bool allowEnd = false) {
    // Valid indexes run 0..size-1, and size itself is also allowed when allowEnd is set, which
    // lets an insert go at the end.
    if (i < 0 || i > l->Lines.size() || (!allowEnd && i == l->Lines.size()))
        Throw(erOutOfRange, "List index out of bounds (" + QByteArray::number(i) + ")");
}

} // namespace

// a holds the arguments already laid out by the signature; unknown ids fall through to an empty
// Value. Before dispatch, one unit is charged per 64 bytes of each string argument, so a 200-byte
// string costs 3.
Value CallBuiltin(Vm& vm, int id, Value* a, int count) {
    // Work in proportion to the string arguments.
    for (int n = 0; n < count; ++n)
        vm.Charge(a[n].s.size() >> 6);
    switch (id) {
    // A Char counts as 1 and a Str counts its bytes. Anything else counts the aggregate's size,
    // which is 0 when there is no aggregate.
    case biLength:
        if (a[0].k == VK::Char)
            return Value::Int(1);
        if (a[0].k == VK::Str)
            return Value::Int(a[0].s.size());
        return Value::Int(a[0].a ? int64_t(a[0].a->size()) : 0);
    case biSetLength: {
        // a[0] names a variable, which Target resolves. A negative length is treated as 0. A grown
        // string is zero-filled. An array is created if absent, and its new slots take a[2].
        Value& t = vm.Target(a[0]);
        const int64_t n = std::max<int64_t>(a[1].i, 0);
        if (t.k == VK::Str) {
            vm.Allocate(n);
            const qsizetype old = t.s.size();
            t.s.resize(qsizetype(n));
            if (n > old)
                std::fill(t.s.begin() + old, t.s.end(), '\0');
        } else {
            vm.Allocate(n * int64_t(sizeof(Value)));
            if (!t.a)
                t.a = std::make_shared<Agg>();
            t.a->resize(size_t(n), a[2]);
        }
        return Value();
    }
    case biCopy: {
        const QByteArray& s = a[0].s;
        // 1-based: a start below 1 acts as 1. A start past the end, or a count of zero or less,
        // gives ''. Copy('abcdef', 4, 10) clips n to 6 - 4 + 1 = 3 and gives "def".
        int64_t from = std::max<int64_t>(a[1].i, 1);
        if (from > s.size() || a[2].i <= 0)
            return Value::Str("");
        const int64_t n = std::min<int64_t>(a[2].i, s.size() - from + 1);
        return Value::Str(s.mid(qsizetype(from - 1), qsizetype(n)));
    }
    case biPos:
        // The needle is a[0] and the text is a[1]. indexOf gives -1 when the needle is missing, so
        // that case returns 0, and an empty needle also returns 0.
        return Value::Int(a[0].s.isEmpty() ? 0 : a[1].s.indexOf(a[0].s) + 1);
    case biDelete: {
        Value& t = vm.Target(a[0]);
        const int64_t i = a[1].i, n = a[2].i;
        // A start out of range or a count of zero or less leaves the string as it is; the count is
        // clipped to the end.
        if (i >= 1 && i <= t.s.size() && n > 0)
            t.s.remove(qsizetype(i - 1), qsizetype(std::min<int64_t>(n, t.s.size() - i + 1)));
        return Value();
    }
    case biInsert: {
        Value& t = vm.Target(a[1]);
        // a[0] is the text to insert and a[1] the target variable. The position is clamped to
        // 1..length+1, so Insert at 0 prepends and Insert at 100 into 'abc' appends.
        const int64_t i = std::clamp<int64_t>(a[2].i, 1, t.s.size() + 1);
        vm.Allocate(t.s.size() + a[0].s.size());
        t.s.insert(qsizetype(i - 1), a[0].s);
        return Value();
    }
    case biUpperCase:
    case biLowerCase: {
        QByteArray s = a[0].s;
        for (char& c : s)
            c = char(id == biUpperCase ? Win1251::UpCaseByte(static_cast<unsigned char>(c))
                                       : LowCaseByte(static_cast<unsigned char>(c)));
        return Value::Str(s);
    }
    case biTrim:
    case biTrimLeft:
    case biTrimRight: {
        const QByteArray& s = a[0].s;
        qsizetype b = 0, e = s.size();
        // Every byte at or below space counts as blank; checking b < e keeps the right scan from
        // passing the left one.
        if (id != biTrimRight)
            while (b < e && static_cast<unsigned char>(s[b]) <= ' ')
                ++b;
        if (id != biTrimLeft)
            while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ')
                --e;
        return Value::Str(s.mid(b, e - b));
    }
    case biIntToStr:
        return Value::Str(QByteArray::number(qlonglong(a[0].i)));
    case biStrToInt:
    case biStrToIntDef: {
        int64_t v;
        // Only the int32 range is accepted. On failure StrToIntDef returns a[1], and StrToInt
        // throws.
        if (ParseInt(a[0].s, v, INT32_MIN, INT32_MAX))
            return Value::Int(v);
        if (id == biStrToIntDef)
            return Value::Int(a[1].i);
        Throw(erConvertError, "'" + a[0].s + "' is not a valid integer value");
    }
    case biIntToHex: {
        const int64_t x = a[0].i;
        // As with Format's 'x', negatives in int32 range print as 8 hex digits. Zero padding is
        // capped at 64 digits and never truncates: IntToHex(255, 4) gives "00FF".
        QByteArray s =
            QByteArray::number(qulonglong(x < 0 && x >= INT32_MIN ? uint32_t(x) : uint64_t(x)), 16)
                .toUpper();
        const int64_t digits = std::min<int64_t>(a[1].i, 64);
        if (digits > s.size())
            s = Blanks(digits - s.size(), '0') + s;
        return Value::Str(s);
    }
    case biFloatToStr:
        return Value::Str(FloatToStr(a[0].AsReal()));
    case biStrToFloat: {
        QByteArray s = a[0].s.trimmed();
        // A comma is accepted as the decimal point. The character filter lets only digits, '.',
        // signs and e/E through, so spellings such as inf or nan fail, and non-finite results also
        // raise.
        s.replace(',', '.');
        bool ok = !s.isEmpty();
        for (char c : s)
            if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' ||
                  c == 'E'))
                ok = false;
        const double v = ok ? s.toDouble(&ok) : 0;
        if (!ok || !std::isfinite(v))
            Throw(erConvertError, "'" + a[0].s + "' is not a valid floating point value");
        return Value::Real(v);
    }
    case biFormat:
        return Value::Str(Format(vm, a[0].s, a[1]));
    case biStrGet: {
        const int64_t i = a[1].i;
        // 1-based, and the returned byte is read as unsigned.
        if (i < 1 || i > a[0].s.size())
            Throw(erOutOfRange);
        return Value::Char(static_cast<unsigned char>(a[0].s[qsizetype(i - 1)]));
    }
    case biStrSet: {
        // a[0] is the char, a[1] the 1-based index and a[2] the target string, which never grows.
        Value& t = vm.Target(a[2]);
        const int64_t i = a[1].i;
        if (i < 1 || i > t.s.size())
            Throw(erOutOfRange);
        t.s[qsizetype(i - 1)] = char(a[0].i);
        return Value();
    }
    case biStringOfChar:
    case biReplicate: {
        // A count below 0 gives '', as padding to a width the text passes does.
        const int64_t n = std::max<int64_t>(a[1].i, 0);
        vm.Allocate(n);
        return Value::Str(Blanks(n, char(a[0].i)));
    }
    case biPadl:
    case biPadr:
    case biPadz: {
        // fill is the shortfall from the width. When it is zero or negative, Blanks adds nothing
        // and the text is never cut. Padz('42', 5) gives "00042".
        const int64_t fill = a[1].i - a[0].s.size();
        vm.Allocate(std::max<int64_t>(fill, 0) + a[0].s.size());
        if (id == biPadr)
            return Value::Str(a[0].s + Blanks(fill, ' '));
        return Value::Str(Blanks(fill, id == biPadz ? '0' : ' ') + a[0].s);
    }
    case biLow:
        // Strings index from 1 and arrays from 0, so High of an empty or unassigned array is -1.
        return Value::Int(a[0].k == VK::Str ? 1 : 0);
    case biHigh:
        if (a[0].k == VK::Str)
            return Value::Int(a[0].s.size());
        return Value::Int((a[0].a ? int64_t(a[0].a->size()) : 0) - 1);
    case biAssigned:
        // A dynamic array counts as assigned only when non-empty; other kinds test the integer
        // field against zero.
        if (a[0].k == VK::DynArr)
            return Value::Bool(a[0].a && !a[0].a->empty());
        return Value::Bool(a[0].i != 0);
    case biAbs:
        if (a[0].k == VK::Real)
            return Value::Real(std::fabs(a[0].d));
        // The negation goes through unsigned to avoid signed overflow; INT64_MIN comes back
        // unchanged.
        return Value::Int(a[0].i < 0 ? int64_t(0 - uint64_t(a[0].i)) : a[0].i);
    case biRound:
    case biTrunc: {
        // nearbyint follows the current rounding mode; in the default mode that rounds halves to
        // even, so 2.5 gives 2 and 3.5 gives 4. The range check keeps the cast inside int64, and
        // it also rejects NaN because both comparisons fail.
        const double d = id == biRound ? std::nearbyint(a[0].AsReal()) : std::trunc(a[0].AsReal());
        if (!(d > -9.2e18 && d < 9.2e18))
            Throw(erOutOfRange);
        return Value::Int(int64_t(d));
    }
    case biInt:
        return Value::Real(std::trunc(a[0].AsReal()));
    case biSqrt:
        return Value::Real(std::sqrt(a[0].AsReal()));
    case biSin:
        return Value::Real(std::sin(a[0].AsReal()));
    case biCos:
        return Value::Real(std::cos(a[0].AsReal()));
    case biPi:
        return Value::Real(M_PI);
    case biEncodeDate:
        if (!ValidDate(a[0].i, a[1].i, a[2].i))
            Throw(erConvertError, "Invalid argument to date encode");
        return Value::Real(DateValue(a[0].i, a[1].i, a[2].i));
    case biEncodeTime:
        if (!ValidTime(a[0].i, a[1].i, a[2].i, a[3].i))
            Throw(erConvertError, "Invalid argument to time encode");
        // This gives a fraction of a day: 12:00:00.000 is 43200000 / 86400000 = 0.5.
        return Value::Real(double(a[0].i * 3600000 + a[1].i * 60000 + a[2].i * 1000 + a[3].i) /
                           86400000.0);
    case biTryEncodeDate: {
        const bool ok = ValidDate(a[0].i, a[1].i, a[2].i);
        // The out variable is written only on success and is otherwise untouched.
        if (ok)
            vm.Store(a[3], Value::Real(DateValue(a[0].i, a[1].i, a[2].i)));
        return Value::Bool(ok);
    }
    case biTryEncodeTime: {
        const bool ok = ValidTime(a[0].i, a[1].i, a[2].i, a[3].i);
        if (ok)
            vm.Store(a[4], Value::Real(
                               double(a[0].i * 3600000 + a[1].i * 60000 + a[2].i * 1000 + a[3].i) /
                               86400000.0));
        return Value::Bool(ok);
    }
    case biDecodeDate: {
        const double d = a[0].AsReal();
        if (!(d > -693594 && d < 2958466))
            Throw(erConvertError, "Invalid date");
        // floor drops the time part, and negative values count back from the base day, so -0.5
        // gives 1899-12-29.
        const QDate date = QDate(1899, 12, 30).addDays(qint64(std::floor(d)));
        vm.Store(a[1], Value::Int(date.year()));
        vm.Store(a[2], Value::Int(date.month()));
        vm.Store(a[3], Value::Int(date.day()));
        return Value();
    }
    case biDecodeTime: {
        const double d = a[0].AsReal();
        if (!std::isfinite(d))
            Throw(erConvertError, "Invalid time");
        // Only the magnitude of the fraction is used, so -1.25 decodes as 06:00. The result is
        // rounded to milliseconds and capped so that a fraction rounding up to a full day reads
        // 23:59:59.999. Example: 0.75 gives 64800000 ms, which is 18:00:00.000.
        int64_t ms = int64_t(std::llround(std::fabs(d - std::trunc(d)) * 86400000.0));
        ms = std::min<int64_t>(ms, 86399999);
        vm.Store(a[1], Value::Int(ms / 3600000));
        vm.Store(a[2], Value::Int(ms / 60000 % 60));
        vm.Store(a[3], Value::Int(ms / 1000 % 60));
        vm.Store(a[4], Value::Int(ms % 1000));
        return Value();
    }
    case biDayOfWeek: {
        const double d = a[0].AsReal();
        if (!(d > -1e9 && d < 1e9))
            Throw(erConvertError, "Invalid date");
        const int64_t days = int64_t(std::floor(d));
        // Adding 13 keeps C++'s negative remainder positive. Day 0 (1899-12-30, a Saturday) gives
        // 7, and day -1 gives 6, so 1 is Sunday.
        return Value::Int(((days % 7) + 13) % 7 + 1);
    }
    case biDate:
        return Value::Real(Date());
    case biTime: {
        const double n = Now();
        // The time is the fractional part of Now.
        return Value::Real(n - std::floor(n));
    }
    case biNow:
        return Value::Real(Now());
    case biDateToStr: {
        const double d = a[0].AsReal();
        if (!(d > -693594 && d < 2958466))
            Throw(erConvertError, "Invalid date");
        return Value::Str(Win1251::Encode(DateToStr(d)));
    }
    case biRaiseException:
        throw VmError{int(a[0].i), Win1251::Decode(a[1].s)};

    case slCreate:
        // The new list is handed to vm.AddObject, and the returned value wraps what AddObject
        // gives back.
        return Value::Obj(vm.AddObject(std::make_unique<TScriptStringList>()));
    case slFree:
        vm.FreeObject(a[0]);
        return Value();
    case slAdd:
    case slAppend: {
        TScriptStringList* l = List(vm, a[0]);
        // Add returns the index chosen by the list, which is sorted when Sorted is set; Append
        // discards it.
        vm.Allocate(a[1].s.size() + TScriptStringList::kLineBytes);
        const int i = l->Add(a[1].s);
        return id == slAdd ? Value::Int(i) : Value();
    }
    case slInsert: {
        TScriptStringList* l = List(vm, a[0]);
        CheckIndex(l, a[1].i, true);
        vm.Allocate(a[2].s.size() + TScriptStringList::kLineBytes);
        // The line goes in at the given index whether or not the list is Sorted.
        l->Lines.insert(qsizetype(a[1].i), a[2].s);
        return Value();
    }
    case slDelete: {
        TScriptStringList* l = List(vm, a[0]);
        CheckIndex(l, a[1].i);
        l->Lines.removeAt(qsizetype(a[1].i));
        return Value();
    }
    case slClear:
        List(vm, a[0])->Lines.clear();
        return Value();
    case slCount:
        return Value::Int(List(vm, a[0])->Lines.size());
    case slGetString: {
        TScriptStringList* l = List(vm, a[0]);
        CheckIndex(l, a[1].i);
        return Value::Str(l->Lines[qsizetype(a[1].i)]);
    }
    case slSetString: {
        TScriptStringList* l = List(vm, a[0]);
        CheckIndex(l, a[1].i);
        l->Lines[qsizetype(a[1].i)] = a[2].s;
        return Value();
    }
    case slIndexOf:
        vm.Charge(List(vm, a[0])->Lines.size());
        return Value::Int(List(vm, a[0])->IndexOf(a[1].s));
    case slGetText: {
        vm.Charge(List(vm, a[0])->Lines.size());
        const QByteArray t = List(vm, a[0])->Text();
        vm.Allocate(t.size());
        return Value::Str(t);
    }
    case slSetText:
        // The line count is only known after parsing, so the upper bound from ListBytesAtMost is
        // reported up front.
        vm.Allocate(ListBytesAtMost(a[1].s, false));
        List(vm, a[0])->SetText(a[1].s);
        return Value();
    case slGetCommaText: {
        vm.Charge(List(vm, a[0])->Lines.size());
        const QByteArray t = List(vm, a[0])->CommaText();
        vm.Allocate(t.size());
        return Value::Str(t);
    }
    case slSetCommaText:
        vm.Allocate(ListBytesAtMost(a[1].s, true));
        List(vm, a[0])->SetCommaText(a[1].s);
        return Value();
    case slGetSorted:
        return Value::Bool(List(vm, a[0])->Sorted);
    case slSetSorted: {
        TScriptStringList* l = List(vm, a[0]);
        // Turning Sorted on sorts at once, while turning it off keeps the current order; either
        // way 20 units per line are charged.
        l->Sorted = a[1].i != 0;
        vm.Charge(l->Lines.size() * 20);
        if (l->Sorted)
            l->Sort();
        return Value();
    }
    case slSort:
        vm.Charge(List(vm, a[0])->Lines.size() * 20);
        List(vm, a[0])->Sort();
        return Value();
    case slFind: {
        int index = 0;
        const bool found = List(vm, a[0])->Find(a[1].s, index);
        // The index is written back whether or not the text was found; when it is missing, the
        // index is the point where it would be inserted.
        vm.Store(a[2], Value::Int(index));
        return Value::Bool(found);
    }
    case slExchange: {
        TScriptStringList* l = List(vm, a[0]);
        CheckIndex(l, a[1].i);
        CheckIndex(l, a[2].i);
        l->Lines.swapItemsAt(qsizetype(a[1].i), qsizetype(a[2].i));
        return Value();
    }
    case slMove: {
        TScriptStringList* l = List(vm, a[0]);
        // Both indexes must name existing lines.
        CheckIndex(l, a[1].i);
        CheckIndex(l, a[2].i);
        l->Lines.move(qsizetype(a[1].i), qsizetype(a[2].i));
        return Value();
    }
    default:
        break;
    }
    return Value();
}

} // namespace kscript
