#pragma once
// The host functions that read and write the named parameters of framework
// objects. A script names one parameter by three integers: the handle of an
// object array, the element index in it and the 32-bit hash of the
// parameter's name, looked up in the object's property table. Element n of
// the parameter lies n element sizes after element 0.
//
// Every function checks the whole address before it touches anything (the
// array handle and index through the checked object-array accessor, then a
// name hash that is not 0, an object with its parameter data block and its
// property table, a name that is found, and at least one element); a failed
// check writes nothing and pushes nothing. In a group loop a bad group ends
// the loop and the groups before it stay written.
//
// The address look-up, the value conversions, the clamping and the
// interpolation are public so that the curve-driven writes use the same
// rules.

#include "engine/script/HostCallFrame.h"

#include <cstdint>

namespace pelk::script {

// One resolved parameter of one object.
struct ObjectParamAddress {
    ObjectRecord* object = nullptr;
    ObjectParamDescriptor* descriptor = nullptr;
    std::uint32_t count = 0;      // flags bits 0-23
    std::uint32_t valueType = 0;  // flags bits 24-27
};

// Resolves (array handle, element index, name hash) with the checks above;
// bRequireElements adds the check for at least one element. False when a
// check fails.
bool ResolveObjectParam(const ScriptUserContext& context, std::int32_t nHandle, std::int32_t nElement,
                        std::int32_t nNameHash, bool bRequireElements, ObjectParamAddress& out);
// The same for a name hash in the same object as an address already found.
bool ResolveSiblingParam(const ObjectParamAddress& owner, std::int32_t nNameHash, ObjectParamAddress& out);
// The address of element n, which must be below the count.
std::uint8_t* ObjectParamElement(const ObjectParamAddress& address, std::uint32_t n);

// Whether the element index argument names an element of the parameter.
bool ReadParamIndex(const ScriptArgument& argument, const ObjectParamAddress& address, std::uint32_t& out);

// Value types the value-writing functions handle: the integer codes 0-5,
// float (8) and double (9).
bool IsScalarParamType(std::uint32_t nValueType);
// The current value of a scalar element as a double; false for other types.
bool ReadParamAsDouble(const ObjectParamAddress& address, std::uint32_t n, double& out);
// Stores an integer, boolean or decimal script value into a scalar element
// by the conversion rules (integers keep their low bits, decimals are
// truncated toward zero, booleans are 0 or 1). False, with nothing
// written, for another kind of value; true without a write for a parameter
// that is not scalar.
bool StoreParamValue(const ObjectParamAddress& address, std::uint32_t n, const ScriptArgument& value);

// Stores a double into a scalar element: the signed integer codes 0, 2
// and 4 truncated toward zero through a 32-bit integer, the unsigned codes
// 1, 3 and 5 through a 64-bit integer, the low bits kept; float rounded,
// double as it is. Other types are not written (false).
bool StoreParamDouble(const ObjectParamAddress& address, std::uint32_t n, double v);

// Clamp flags: bit 0 raises the value to the minimum, bit 1 then lowers it
// to the maximum, so with both and a minimum above the maximum the result
// is the maximum. An integer value takes integer bounds, a decimal decimal
// bounds; a boolean is kept as it is. False (the group is refused) for a
// value of another kind or bounds of another kind than the value.
bool ClampScriptValue(std::int32_t nFlags, const ScriptArgument& value, const ScriptArgument& minimum,
                      const ScriptArgument& maximum, ScriptArgument& out);
// Moves element n towards the target by the factor t (the target's
// weight): c + (target - c) t in double, truncated toward zero for an
// integer target, rounded to float for a decimal one. A boolean target is
// written when t is at least 0.5 and leaves the element otherwise. False
// for a target of another kind.
bool InterpolateParamValue(const ObjectParamAddress& address, std::uint32_t n, const ScriptArgument& target,
                           float t);

} // namespace pelk::script

namespace pelk::base {

using pelk::script::ScriptHostCall;

std::uint16_t GetObjectParam(ScriptHostCall& call);
std::uint16_t GetObjectParamBool(ScriptHostCall& call);
std::uint16_t GetObjectParamArraySize(ScriptHostCall& call);
std::uint16_t GetObjectParamTypeInfo(ScriptHostCall& call);
std::uint16_t GetObjectParamVector4Array(ScriptHostCall& call);
std::uint16_t SetObjectParamVector4Array(ScriptHostCall& call);
// Also the callback of SetObjectParamBool and SetObjectParamForVariableLength.
std::uint16_t SetObjectParam(ScriptHostCall& call);
std::uint16_t SetObjectParamClamp(ScriptHostCall& call);
std::uint16_t SetObjectParamInterpolate(ScriptHostCall& call);
std::uint16_t SetObjectParamClampInterpolate(ScriptHostCall& call);
std::uint16_t IncObjectParam(ScriptHostCall& call);
std::uint16_t DecObjectParam(ScriptHostCall& call);
std::uint16_t AddObjectParam(ScriptHostCall& call);
std::uint16_t SetObjectParamContainsCheckResult(ScriptHostCall& call);

} // namespace pelk::base
