#pragma once
// What the maths host functions share: single-precision arithmetic on the
// floats and four-float vectors of script arrays, degrees to radians, the
// truncation of decimals to integers, the tolerance of the nearly-zero and
// nearly-equal tests, the zero-divisor test, and element access that keeps
// the forward batch loop exact when operands overlap (every element is read
// into locals before anything of the same index is written).

#include "engine/script/HostCallFrame.h"
#include "engine/script/ScriptThread.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace pelk::script::math {

// The float nearest pi / 180.
inline constexpr float kDegreesToRadians = 0.017453292f;
static_assert(std::bit_cast<std::uint32_t>(kDegreesToRadians) == 0x3C8EFA35u);

// The smallest tolerance of the nearly tests, 100 times the float epsilon;
// also the parallel band of the line-plane intersection.
inline constexpr float kNearlyTolerance = 1.1920929e-05f;
static_assert(std::bit_cast<std::uint32_t>(kNearlyTolerance) == 0x37480000u);

inline constexpr std::int32_t kIntegerOfNaN = INT32_MIN;

// A decimal as an integer: truncation toward zero; NaN and values outside
// the int32 range give -2147483648.
inline std::int32_t TruncateToInteger(float x)
{
    if (!(x >= -2147483648.0f && x < 2147483648.0f))
        return kIntegerOfNaN;
    return static_cast<std::int32_t>(x);
}

// A divisor counts as zero when its ceiling is 0: every d in (-1, 0].
inline bool IsZeroDivisor(float d) { return std::ceil(d) == 0.0f; }

// x >= 1 gives 1, else the larger of -1 and x; NaN stays NaN.
inline float ClampUnit(float x)
{
    if (x >= 1.0f)
        return 1.0f;
    return -1.0f > x ? -1.0f : x;
}

// v >= hi gives hi, else lo when lo > v, else v (NaN passes through).
inline float ClampToRange(float v, float lo, float hi)
{
    if (v >= hi)
        return hi;
    return lo > v ? lo : v;
}

// Bits of a float with the sign cleared.
inline std::uint32_t MagnitudeBits(float x) { return std::bit_cast<std::uint32_t>(x) & 0x7fffffffu; }
inline bool IsNaNBits(float x) { return MagnitudeBits(x) > 0x7f800000u; }
inline bool IsInfinityBits(float x) { return MagnitudeBits(x) == 0x7f800000u; }
inline bool IsFiniteBits(float x) { return MagnitudeBits(x) < 0x7f800000u; }

struct Lanes {
    float v[4];
    float& operator[](int k) { return v[k]; }
    float operator[](int k) const { return v[k]; }
};

// Element i of an operand whose elements are nSize bytes apart times its
// stride.
inline std::uint8_t* ElementAt(std::uint8_t* p, std::int32_t i, std::int32_t nStride, std::uint32_t nSize)
{
    return p + static_cast<std::int64_t>(i) * nStride * static_cast<std::int64_t>(nSize);
}

inline Lanes LoadLanes(const std::uint8_t* p)
{
    Lanes out;
    std::memcpy(out.v, p, 16);
    return out;
}
inline void StoreLanes(std::uint8_t* p, const Lanes& v) { std::memcpy(p, v.v, 16); }
inline float LoadFloat(const std::uint8_t* p)
{
    float f;
    std::memcpy(&f, p, 4);
    return f;
}
inline void StoreFloat(std::uint8_t* p, float f) { std::memcpy(p, &f, 4); }

// Argument n of the current call as a decimal or an integer; false when it
// is absent or of another kind (the callers then fail the call).
inline bool DecimalArgument(const ScriptUserContext& context, std::int32_t n, float& out)
{
    if (n < 0 || n >= static_cast<std::int32_t>(context.CurrentCall->GetArgumentCount()))
        return false;
    return GetScriptDecimal(context.ArgumentBuffer[n], out);
}
inline bool IntegerArgument(const ScriptUserContext& context, std::int32_t n, std::int32_t& out)
{
    if (n < 0 || n >= static_cast<std::int32_t>(context.CurrentCall->GetArgumentCount()))
        return false;
    return GetScriptInteger(context.ArgumentBuffer[n], out);
}

// The members of the structure a reference argument names; false when the
// argument is no reference or names no structure.
template <std::size_t N>
bool StructureMembers(ScriptHostCall& call, const ScriptArgument& argument, ScriptVariableRef (&members)[N])
{
    ScriptVariableRef ref;
    return GetScriptVariableRef(argument, ref, call) && ref.CopyFrom(members);
}

// A ScriptCountedArray of the scripts: Count and the Elements array.
struct ScriptCountedArray {
    std::int32_t Count = 0;
    ScriptVariableRef Elements;

    bool Element(std::int32_t i, ScriptVariableRef& out) const
    {
        return i >= 0 && i < 0xffff && Elements.GetElement(out, static_cast<std::uint16_t>(i));
    }
};

// The counted array a reference argument names; false when the argument is
// no reference, names no structure or its Count is no integer.
inline bool ReadCountedArray(ScriptHostCall& call, const ScriptArgument& argument, ScriptCountedArray& out)
{
    ScriptVariableRef members[2];
    if (!StructureMembers(call, argument, members) || !members[0].ReadInteger(out.Count))
        return false;
    out.Elements = members[1];
    return true;
}

// The batch loop of a function whose operands are all single vectors: the
// destination, then NSources sources, read with the shape; NDecimals
// decimal arguments follow the last operand and are read once. For every
// element i in ascending order the sources are read, then the destination
// element, fn(d, s, k) updates d and d is written back. kHostCallFailed
// when an operand or a decimal argument does not check out (nothing is
// written then); 0 otherwise.
template <int NSources, int NDecimals, class Fn>
std::uint16_t RunVectorBatch(ScriptHostCall& call, std::string_view shape, Fn&& fn)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginOperandCall(call, cursor);
    std::uint8_t* p[NSources + 1] = {};
    if (!pContext || !ReadOperands(*pContext, shape, p))
        return kHostCallFailed;
    float k[NDecimals > 0 ? NDecimals : 1] = {};
    for (int j = 0; j < NDecimals; ++j) {
        if (!DecimalArgument(*pContext, 3 + 2 * NSources + j, k[j]))
            return kHostCallFailed;
    }
    for (std::int32_t i = 0; i < cursor.elementCount; ++i) {
        Lanes s[NSources];
        for (int m = 0; m < NSources; ++m)
            s[m] = LoadLanes(ElementAt(p[m + 1], i, 1, 16));
        std::uint8_t* const pDestination = ElementAt(p[0], i, 1, 16);
        Lanes d = LoadLanes(pDestination);
        fn(d, s, k);
        StoreLanes(pDestination, d);
    }
    return 0;
}

} // namespace pelk::script::math
