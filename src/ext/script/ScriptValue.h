#pragma once
// Run-time values of the script language. Strings are Windows-1251 bytes.
// Records and static arrays are values shared copy-on-write; dynamic arrays
// are shared by reference; objects are handles into the run's object table,
// so a freed or nil object is detected instead of followed.
#include <QByteArray>
#include <cstdint>
#include <memory>
#include <vector>

namespace kscript {

struct Value;
using Agg = std::vector<Value>;
using AggPtr = std::shared_ptr<Agg>;

enum class VK : uint8_t {
    Empty,  // no value (procedure result, unset)
    Int,    // every integer type and enumerations: i
    Real,   // Single, Double, Extended, TDateTime: d
    Str,    // string and PChar: s
    Char,   // Char and WideChar: i
    Bool,   // i is 0 or 1
    Set,    // s holds 32 bytes, one bit per ordinal 0..255
    Agg,    // record or static array, copy-on-write: a
    DynArr, // dynamic array, by reference: a (null when empty)
    Obj,    // object handle: i (0 is nil)
    Ref,    // reference to a slot: a is the container, i the index, j the
            // string position (0 = the whole slot)
    Marker, // bookkeeping of try/finally: i kind, j payload
};

struct Value {
    VK k = VK::Empty;
    int64_t i = 0;
    double d = 0;
    int64_t j = 0;
    QByteArray s;
    AggPtr a;

    static Value Int(int64_t v) {
        Value x;
        x.k = VK::Int;
        x.i = v;
        return x;
    }
    static Value Real(double v) {
        Value x;
        x.k = VK::Real;
        x.d = v;
        return x;
    }
    static Value Str(QByteArray v) {
        Value x;
        x.k = VK::Str;
        x.s = std::move(v);
        return x;
    }
    static Value Char(unsigned char c) {
        Value x;
        x.k = VK::Char;
        x.i = c;
        return x;
    }
    static Value Bool(bool b) {
        Value x;
        x.k = VK::Bool;
        x.i = b ? 1 : 0;
        return x;
    }
    static Value Obj(int64_t handle) {
        Value x;
        x.k = VK::Obj;
        x.i = handle;
        return x;
    }
    // Numbers as the language sees them, whatever the kind holds.
    double AsReal() const { return k == VK::Real ? d : double(i); }
    QByteArray AsStr() const { return k == VK::Char ? QByteArray(1, char(i)) : s; }
};

} // namespace kscript
