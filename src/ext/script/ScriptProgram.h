#pragma once
// The compiled form of a script: types, routines, globals, bytecode with the
// source position of every instruction, and the debug names of variables.
// Produced by the compiler, run by the VM, read by the debugger.
#include "ScriptValue.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace kscript {

// Base type codes as the debugger reports them.
enum TypeCode : int {
    tcU8 = 1,
    tcS8 = 2,
    tcU16 = 3,
    tcS16 = 4,
    tcU32 = 5,
    tcS32 = 6,
    tcSingle = 7,
    tcDouble = 8,
    tcExtended = 9,
    tcString = 10,
    tcRecord = 11,
    tcArray = 12,
    tcClass = 13,
    tcS64 = 17,
    tcPChar = 18,
    tcChar = 19,
    tcWideChar = 20,
    tcDynArray = 24,
    tcSet = 25,
    tcEnum = 129, // Boolean and enumerations
    tcVoid = 0,
};

enum class TK : uint8_t {
    Void,
    Int,  // code says which width
    Real, // code: single, double, extended
    Str,  // string or PChar
    Char, // Char or WideChar
    Bool,
    Enum,
    Set,
    Record,
    Array, // static
    DynArray,
    Class,
    Nil,
    ArrayOfConst, // the argument list of Format
};

struct FieldInfo {
    QByteArray name; // upper-cased
    int type;
};

struct TypeInfo {
    TK kind = TK::Void;
    int code = tcVoid;
    QByteArray name;               // as declared, for messages
    int64_t low = 0, high = 0;     // static array bounds; enum range
    int elem = -1;                 // array element / set element type
    std::vector<FieldInfo> fields; // record fields
    std::vector<QByteArray> names; // enumeration names as written
    int classId = 0;               // Class: 1 TStringList, else a host class
};

enum class Op : uint8_t {
    Nop,
    PushI, // a: int32 immediate
    PushK, // a: constant pool index
    Pop,
    Dup,
    Swap,
    LoadG, // a: global slot
    StoreG,
    LoadL, // a: local slot
    StoreL,
    RefG, // pushes a reference to global slot a
    RefL,
    Deref,    // reference -> value
    StoreRef, // [ref value] -> stores
    Index,    // [container index] -> element; a: low bound
    RefIndex, // [ref index] -> ref of element; a: low bound
    Field,    // [record] -> field a
    RefField,
    AddI,
    SubI,
    MulI,
    DivI,
    ModI, // 32-bit wrap
    AddL,
    SubL,
    MulL,
    DivL,
    ModL, // 64-bit
    AddR,
    SubR,
    MulR,
    DivR,
    AddS, // string concatenation
    NegI,
    NegL,
    NegR,
    AndI,
    OrI,
    XorI,
    NotI,
    ShlI,
    ShrI, // a: 32 or 64 bits
    NotB,
    XorB,
    Cmp,      // a: relation (0 =, 1 <>, 2 <, 3 >, 4 <=, 5 >=)
    In,       // [ordinal set] -> Boolean
    SetBuild, // a: element count; pairs [lo hi] -> set
    SetAdd,
    SetSub,
    SetMul,
    Conv, // a: Cv below
    Jmp,  // a: target
    Jz,   // pops; jumps when false
    Jnz,
    Call, // a: routine
    Ret,
    CallB, // a: built-in, b: argument count
    CallH, // a: host routine, b: argument count
    Line,  // a: row, b: column
    Try,   // a: handler, b: 0 except / 1 finally
    PopTry,
    EndFinally,
    PushJump, // a: target, resumed after a finally block
    Raise,    // [code message]
    MakeArr,  // a: count -> array of const
    Halt,
};

enum Cv : int {
    CvToReal,
    CvCharToStr,
    CvWrapU8,
    CvWrapS8,
    CvWrapU16,
    CvWrapS16,
    CvWrapU32,
    CvWrapS32,
    CvSingle,
    CvToChar,
    CvToBool,
    CvOrd,
};

struct Instr {
    Op op = Op::Nop;
    int32_t a = 0;
    int32_t b = 0;
};

struct VarInfo {
    QByteArray name;    // upper-cased
    QByteArray written; // as declared
    int type = -1;
    int slot = 0;
    bool byRef = false; // var parameter: the slot holds a reference
    bool param = false;
};

struct ProcInfo {
    QByteArray name; // as declared
    int entry = -1;  // first instruction
    int end = 0;     // one past the last instruction
    int paramCount = 0;
    int resultType = -1; // -1 for a procedure
    int firstRow = 0, lastRow = 0;
    std::vector<int> slotTypes;   // every local slot's type
    std::vector<Value> frameInit; // every local slot's initial value
    std::vector<VarInfo> locals;  // parameters first, then the variables
};

struct SourcePos {
    int row = 0, col = 0;
};

struct Program {
    std::vector<TypeInfo> types;
    std::vector<Value> consts;
    std::vector<Instr> code;
    std::vector<SourcePos> pos;  // one per instruction
    std::vector<ProcInfo> procs; // 0 is the main block
    std::vector<VarInfo> globals;
    std::vector<int> globalTypes;
    std::vector<Value> globalInit;
    std::vector<QByteArray> builtinNames; // by built-in id, for the listing
    std::vector<QByteArray> hostNames;    // by host routine index
    std::vector<Value> hostDefaults;      // a host function's result before it sets one
};

} // namespace kscript
