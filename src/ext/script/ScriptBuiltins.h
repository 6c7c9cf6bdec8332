#pragma once
// The built-in routines and the methods of TStringList. A signature lists
// the parameters, a colon and the result: s string, c Char, i Integer,
// l Int64, r Double, d TDateTime, b Boolean, o TStringList, A array of
// const; upper case is a var parameter (S string, D TDateTime, W any
// integer variable, I Integer). An empty result is a procedure. Routines
// whose signature is "*" take any types and are compiled specially.
#include "ScriptValue.h"

#include <vector>

namespace kscript {
class Vm;

enum Builtin : int {
    biLength,
    biSetLength,
    biCopy,
    biPos,
    biDelete,
    biInsert,
    biUpperCase,
    biLowerCase,
    biTrim,
    biTrimLeft,
    biTrimRight,
    biIntToStr,
    biStrToInt,
    biStrToIntDef,
    biIntToHex,
    biFloatToStr,
    biStrToFloat,
    biFormat,
    biChr,
    biOrd,
    biStrGet,
    biStrSet,
    biStringOfChar,
    biReplicate,
    biPadl,
    biPadr,
    biPadz,
    biInc,
    biDec,
    biLow,
    biHigh,
    biGetArrayLength,
    biSetArrayLength,
    biAssigned,
    biAbs,
    biRound,
    biTrunc,
    biInt,
    biSqrt,
    biSin,
    biCos,
    biPi,
    biEncodeDate,
    biEncodeTime,
    biTryEncodeDate,
    biTryEncodeTime,
    biDecodeDate,
    biDecodeTime,
    biDayOfWeek,
    biDate,
    biTime,
    biNow,
    biDateToStr,
    biRaiseException,
    biSucc,
    biPred,
    // TStringList; the object is the first argument.
    slCreate,
    slFree,
    slAdd,
    slAppend,
    slInsert,
    slDelete,
    slClear,
    slCount,
    slGetString,
    slSetString,
    slIndexOf,
    slGetText,
    slSetText,
    slGetCommaText,
    slSetCommaText,
    slGetSorted,
    slSetSorted,
    slSort,
    slFind,
    slExchange,
    slMove,
    biCount
};

struct BuiltinDef {
    const char* name;
    int id;
    const char* sig;
};

// Routines callable by name.
const std::vector<BuiltinDef>& Builtins();
// TStringList members: methods by name; properties have a getter and
// optionally a setter.
struct MemberDef {
    const char* name;
    int getter; // method id, or the property's getter
    int setter; // -1: read-only or a method
    const char* sig;
    bool property;
    bool indexed;
};
const std::vector<MemberDef>& StringListMembers();
const char* BuiltinName(int id);

// Runs built-in Id on its arguments (var parameters arrive as references).
Value CallBuiltin(Vm& vm, int id, Value* args, int count);

} // namespace kscript
