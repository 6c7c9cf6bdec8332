#pragma once
// Arithmetic and comparison shared by the VM and the compiler's constant
// folding, so a folded constant equals what the run would compute.
#include "ScriptProgram.h"

#include <QString>

namespace kscript {

// A run-time error on its way out of the VM (or out of constant folding).
struct VmError {
    int code;
    QString param;
};

// Integer, real and string operations by opcode; throws VmError.
Value Arith(Op op, const Value& a, const Value& b);
Value Unary(Op op, const Value& a, int bits);
// and, or, xor, shl, shr on 32 or 64 bits.
Value BitOp(Op op, int64_t a, int64_t b, int bits);
// Relation 0 =, 1 <>, 2 <, 3 >, 4 <=, 5 >=; strings compare byte-wise.
bool Compare(int relation, const Value& a, const Value& b);
Value Convert(int cv, const Value& v);
// Sets: 32 bytes, bit n for ordinal n.
bool SetHas(const QByteArray& set, int64_t n);
void SetInclude(QByteArray& set, int64_t n);
QByteArray EmptySet();

} // namespace kscript
