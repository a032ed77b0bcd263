#include "engine/script/MathScalarFunctions.h"

#include "engine/platform/math/EngineMath.h"
#include "engine/platform/math/PowerOfTwo.h"
#include "engine/script/ScriptValue.h"

#include <bit>
#include <cmath>

namespace pelk::script::math {

namespace {

// ---- Single decimals -----------------------------------------------------------------

// The call's context with the arguments popped and at least nArguments of
// them; null when the call must fail.
ScriptUserContext* BeginScalarCall(ScriptHostCall& call, OperandCursor& cursor, std::int32_t nArguments)
{
    ScriptUserContext* const pContext = BeginHostCall(call, cursor);
    if (!pContext || call.GetArgumentCount() < nArguments)
        return nullptr;
    return pContext;
}

// f(x) of one decimal argument, one decimal result.
template <class Fn> std::uint16_t UnaryDecimal(ScriptHostCall& call, Fn fn)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginScalarCall(call, cursor, 1);
    float x = 0.0f;
    if (!pContext || !DecimalArgument(*pContext, 0, x))
        return kHostCallFailed;
    return call.PushDecimalResult(fn(x)) ? 1 : kHostCallFailed;
}

template <class Fn> std::uint16_t BinaryDecimal(ScriptHostCall& call, Fn fn)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginScalarCall(call, cursor, 2);
    float a = 0.0f, b = 0.0f;
    if (!pContext || !DecimalArgument(*pContext, 0, a) || !DecimalArgument(*pContext, 1, b))
        return kHostCallFailed;
    return call.PushDecimalResult(fn(a, b)) ? 1 : kHostCallFailed;
}

template <class Fn> std::uint16_t DecimalTest(ScriptHostCall& call, Fn fn)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginScalarCall(call, cursor, 1);
    float x = 0.0f;
    if (!pContext || !DecimalArgument(*pContext, 0, x))
        return kHostCallFailed;
    return call.PushBooleanResult(fn(x)) ? 1 : kHostCallFailed;
}

template <class Fn> std::uint16_t IntegerToInteger(ScriptHostCall& call, Fn fn)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginScalarCall(call, cursor, 1);
    std::int32_t n = 0;
    if (!pContext || !IntegerArgument(*pContext, 0, n))
        return kHostCallFailed;
    return call.PushIntegerResult(fn(n)) ? 1 : kHostCallFailed;
}

float RaiseTolerance(float t) { return std::fabs(t) < kNearlyTolerance ? kNearlyTolerance : t; }

// Reads (a, b, tolerance) or (a, tolerance) and pushes fn(a, b, t); for
// the zero tests b is 0 and unread.
template <class Fn> std::uint16_t NearlyTest(ScriptHostCall& call, bool bTwoOperands, Fn fn)
{
    OperandCursor cursor;
    const std::int32_t nArguments = bTwoOperands ? 3 : 2;
    ScriptUserContext* const pContext = BeginScalarCall(call, cursor, nArguments);
    float a = 0.0f, b = 0.0f, t = 0.0f;
    if (!pContext || !DecimalArgument(*pContext, 0, a) ||
        (bTwoOperands && !DecimalArgument(*pContext, 1, b)) || !DecimalArgument(*pContext, nArguments - 1, t))
        return kHostCallFailed;
    return call.PushBooleanResult(fn(a, b, RaiseTolerance(t))) ? 1 : kHostCallFailed;
}

// The rounding modes: 0 ceiling, 1 floor, 2 halves up. False for any other.
bool RoundByMode(std::int32_t nMode, float x, float& out)
{
    switch (nMode) {
    case 0: out = std::ceil(x); return true;
    case 1: out = std::floor(x); return true;
    case 2: out = std::floor(x + 0.5f); return true;
    default: return false;
    }
}

// ---- Batches of floats -------------------------------------------------------------

struct FloatBatch {
    OperandCursor cursor;
    ScriptUserContext* context = nullptr;
    std::uint8_t* p[4] = {};

    float In(int nOperand, std::int32_t i) const { return LoadFloat(ElementAt(p[nOperand], i, 1, 4)); }
    void Out(std::int32_t i, float f) const { StoreFloat(ElementAt(p[0], i, 1, 4), f); }
    std::int32_t Count() const { return cursor.elementCount; }
};

// Reads the operands of the shape; false when the call must fail.
bool BeginFloatBatch(ScriptHostCall& call, FloatBatch& batch, std::string_view letters, std::int32_t nFirstArgument = 1)
{
    batch.context = BeginOperandCall(call, batch.cursor);
    if (!batch.context)
        return false;
    batch.cursor.nextArgument = nFirstArgument;
    return ReadOperands(*batch.context, letters, batch.p);
}

// d = fn(s) for every element.
template <class Fn> void MapFloats(const FloatBatch& batch, Fn fn)
{
    for (std::int32_t i = 0; i < batch.Count(); ++i)
        batch.Out(i, fn(batch.In(1, i)));
}

template <class Fn> std::uint16_t UnaryFloats(ScriptHostCall& call, Fn fn)
{
    FloatBatch batch;
    if (!BeginFloatBatch(call, batch, shape::fF))
        return kHostCallFailed;
    MapFloats(batch, fn);
    return 0;
}

// ---- Vector lanes -------------------------------------------------------------------

template <class Fn> std::uint16_t LaneMap(ScriptHostCall& call, Fn fn)
{
    return RunVectorBatch<1, 0>(call, shape::vV, [fn](Lanes& d, const Lanes (&s)[1], const float (&)[1]) {
        for (int l = 0; l < 4; ++l)
            d[l] = fn(s[0][l]);
    });
}

template <class Fn> std::uint16_t WholeVectorMap(ScriptHostCall& call, Fn fn)
{
    return RunVectorBatch<1, 0>(call, shape::vV,
                                [fn](Lanes& d, const Lanes (&s)[1], const float (&)[1]) { d = fn(s[0]); });
}

// Index 0, 1 or 2 of the component the comparison prefers; ties go to the
// later component.
template <class Better> std::uint16_t ElementIndex(ScriptHostCall& call, Better better)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginOperandCall(call, cursor);
    std::uint8_t* p[1] = {};
    if (!pContext || !ReadOperands(*pContext, shape::V, p))
        return kHostCallFailed;
    for (std::int32_t i = 0; i < cursor.elementCount; ++i) {
        const Lanes v = LoadLanes(ElementAt(p[0], i, 1, 16));
        const float ax = std::fabs(v[0]), ay = std::fabs(v[1]), az = std::fabs(v[2]);
        const std::int32_t m = better(ax, ay) ? 0 : 1;
        const std::int32_t index = better((m == 0 ? ax : ay), az) ? m : 2;
        if (!call.PushIntegerResult(index))
            return kHostCallFailed;
    }
    // One result is reported whatever the count: the machine holds any
    // other count of pushes against the call.
    return 1;
}

// ---- Script structures -------------------------------------------------------------

float ReadDecimalOr0(const ScriptVariableRef& ref)
{
    float f = 0.0f;
    return ref.ReadDecimal(f) ? f : 0.0f;
}

std::int32_t ReadIntegerOr0(const ScriptVariableRef& ref)
{
    std::int32_t n = 0;
    return ref.ReadInteger(n) ? n : 0;
}

bool ReadKeyCurve(ScriptHostCall& call, const ScriptArgument& argument, ScriptKeyCurve& out)
{
    ScriptVariableRef members[7 + ScriptKeyCurve::kMaxKeys];
    if (!StructureMembers(call, argument, members))
        return false;
    out = ScriptKeyCurve{};
    // Keys past the sixteenth would be other members: the count is clamped.
    const std::int32_t n = ReadIntegerOr0(members[0]);
    out.KeyCount = n < 0 ? 0 : (n > ScriptKeyCurve::kMaxKeys ? ScriptKeyCurve::kMaxKeys : n);
    out.OutOfRangeMode = ReadIntegerOr0(members[1]);
    out.EmptyValue = ReadDecimalOr0(members[2]);
    out.MinValue = ReadDecimalOr0(members[3]);
    out.MaxValue = ReadDecimalOr0(members[4]);
    for (std::int32_t k = 0; k < out.KeyCount; ++k) {
        ScriptVariableRef time;
        if (members[6].GetElement(time, static_cast<std::uint16_t>(k)))
            out.KeyTimes[k] = ReadDecimalOr0(time);
        ScriptVariableRef key[7];
        if (!members[7 + k].CopyFrom(key))
            continue;
        out.keys[k].Interpolation = ReadIntegerOr0(key[1]);
        out.keys[k].OutHandleOffset = ReadDecimalOr0(key[3]);
        out.keys[k].InHandleOffset = ReadDecimalOr0(key[5]);
        out.keys[k].Value = ReadDecimalOr0(key[6]);
    }
    return true;
}

// The float elements [index, index + count) of the array a handle names,
// resolved directly; null when the handle names no array or the elements
// lie outside it (a count of 0 or less needs only the handle).
float* DirectFloats(const ScriptUserContext& context, const ScriptArgument& handle, const ScriptArgument& index,
                    std::int32_t nCount)
{
    std::int32_t nHandle = 0, nIndex = 0;
    if (!GetScriptInteger(handle, nHandle) || !GetScriptInteger(index, nIndex))
        return nullptr;
    const ScriptArrayHeader* const pHeader = ResolveArrayHandle(context, nHandle);
    if (!pHeader || !pHeader->data)
        return nullptr;
    const std::int64_t nFloats = static_cast<std::int64_t>(GetArrayElementCount(pHeader->descriptor)) *
                                 GetArrayElementSize(GetArrayElementType(pHeader->descriptor)) / 4;
    if (nCount > 0 && (nIndex < 0 || static_cast<std::int64_t>(nIndex) + nCount > nFloats))
        return nullptr;
    return static_cast<float*>(pHeader->data) + (nCount > 0 ? nIndex : 0);
}

// Writes fn(f[index + i]) as a boolean into Elements element i for
// i < Count; elements that cannot be reached or written are skipped.
template <class Fn> std::uint16_t CompareIntoArray(ScriptHostCall& call, std::int32_t nArguments, Fn fn)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginScalarCall(call, cursor, nArguments);
    if (!pContext)
        return kHostCallFailed;
    const ScriptArgument* const args = pContext->ArgumentBuffer;
    ScriptCountedArray counted;
    float v = 0.0f, t = 0.0f;
    if (!ReadCountedArray(call, args[0], counted) || !DecimalArgument(*pContext, 3, v) ||
        (nArguments > 4 && !DecimalArgument(*pContext, 4, t)))
        return kHostCallFailed;
    const float* const f = DirectFloats(*pContext, args[1], args[2], counted.Count);
    if (!f)
        return kHostCallFailed;
    for (std::int32_t i = 0; i < counted.Count; ++i) {
        ScriptVariableRef element;
        if (counted.Element(i, element))
            element.WriteBoolean(fn(f[i], v, t));
    }
    return 0;
}

} // namespace

// ---- Colour spaces ---------------------------------------------------------------

Lanes ConvertHsvToRgb(const Lanes& hsv)
{
    const float h = hsv[0], s = hsv[1], v = hsv[2], w = hsv[3];
    if (s == 0.0f)
        return {{v, v, v, w}};
    const float h6 = h * 6.0f;
    const std::uint32_t sector = static_cast<std::uint32_t>(TruncateToInteger(h6)) % 6u;
    const float f = h < 1.0f ? h6 - static_cast<float>(sector) : 0.0f;
    const float p = (1.0f - s) * v;
    const float q = (1.0f - s * f) * v;
    const float t = (1.0f - (1.0f - f) * s) * v;
    switch (sector) {
    case 0: return {{v, t, p, w}};
    case 1: return {{q, v, p, w}};
    case 2: return {{p, v, t, w}};
    case 3: return {{p, q, v, w}};
    case 4: return {{t, p, v, w}};
    default: return {{v, p, q, w}};
    }
}

Lanes ConvertRgbToHsv(const Lanes& rgb)
{
    const float r = rgb[0], g = rgb[1], b = rgb[2];
    enum { Red, Green, Blue } largest;
    float mx = 0.0f, dl = 0.0f;
    if (g > r) {
        if (b > g) {
            largest = Blue, mx = b, dl = b - r;
        } else {
            largest = Green, mx = g, dl = b > r ? g - r : g - b;
        }
    } else if (b > r) {
        largest = Blue, mx = b, dl = b - g;
    } else {
        largest = Red, mx = r, dl = b > g ? r - g : r - b;
    }
    float hue = 0.0f;
    if (dl > 0.0f) {
        switch (largest) {
        case Blue: hue = 60.0f * (r - g) / dl + 240.0f; break;
        case Green: hue = 60.0f * (b - r) / dl + 120.0f; break;
        case Red: hue = 60.0f * (g - b) / dl; break;
        }
        if (hue < 0.0f)
            hue += 360.0f;
        else if (hue > 360.0f)
            hue -= 360.0f;
    }
    return {{hue / 360.0f, mx != 0.0f ? dl / mx : 0.0f, mx, rgb[3]}};
}

// ---- Key curves ------------------------------------------------------------------

CurveSample EvaluateKeyCurve(const ScriptKeyCurve& curve, float t, float& out)
{
    const std::int32_t n = curve.KeyCount;
    std::int32_t j = 0;
    while (j < n && !(curve.KeyTimes[j] >= t))
        ++j;
    float value = 0.0f;
    CurveSample result = CurveSample::Value;
    if (j > 0 && j < n) {
        const ScriptKeyCurve::ScriptCurveKey& prev = curve.keys[j - 1];
        const ScriptKeyCurve::ScriptCurveKey& next = curve.keys[j];
        const std::int32_t mode = next.Interpolation != 0 ? next.Interpolation : prev.Interpolation;
        const float raw = (t - curve.KeyTimes[j - 1]) / (curve.KeyTimes[j] - curve.KeyTimes[j - 1]);
        const float u = raw >= 1.0f ? 1.0f : (0.0f > raw ? 0.0f : raw);
        switch (mode) {
        case 1: value = prev.Value; break;
        case 2: value = (1.0f - u) * prev.Value + u * next.Value; break;
        case 3: {
            const float c = 1.0f - u;
            const float p1 = prev.Value + prev.OutHandleOffset;
            const float p2 = next.Value + next.InHandleOffset;
            value = c * c * c * prev.Value + 3.0f * c * c * u * p1 + 3.0f * c * u * u * p2 + u * u * u * next.Value;
            break;
        }
        default: result = CurveSample::UnknownMode; break;
        }
    } else if (n == 0) {
        value = curve.EmptyValue;
    } else if (curve.OutOfRangeMode == 1) {
        value = curve.keys[j == 0 ? 0 : n - 1].Value;
    } else {
        return CurveSample::NoValue;
    }
    out = ClampToRange(value, curve.MinValue, curve.MaxValue);
    return result;
}

// ---- Single decimals ----------------------------------------------------------------

std::uint16_t AbsF(ScriptHostCall& call)
{
    return UnaryDecimal(call, [](float x) { return std::fabs(x); });
}
std::uint16_t SinF(ScriptHostCall& call) { return UnaryDecimal(call, vexa::ComputeSin); }
std::uint16_t CosF(ScriptHostCall& call) { return UnaryDecimal(call, vexa::ComputeCos); }
std::uint16_t TanF(ScriptHostCall& call)
{
    return UnaryDecimal(call, [](float x) { return std::tan(x); });
}
std::uint16_t ArcsinF(ScriptHostCall& call)
{
    return UnaryDecimal(call, [](float x) { return std::asin(ClampUnit(x)); });
}
std::uint16_t ArccosF(ScriptHostCall& call)
{
    return UnaryDecimal(call, [](float x) { return std::acos(ClampUnit(x)); });
}
std::uint16_t ArctanF(ScriptHostCall& call)
{
    return UnaryDecimal(call, [](float x) { return std::atan(x); });
}
std::uint16_t Arctan2F(ScriptHostCall& call)
{
    return BinaryDecimal(call, [](float y, float x) { return std::atan2(y, x); });
}
std::uint16_t SqrtF(ScriptHostCall& call)
{
    return UnaryDecimal(call, [](float x) { return std::sqrt(x); });
}
std::uint16_t RecipSqrtF(ScriptHostCall& call)
{
    return UnaryDecimal(call, [](float x) { return 1.0f / std::sqrt(x); });
}
std::uint16_t PowF(ScriptHostCall& call)
{
    return BinaryDecimal(call, [](float x, float y) { return std::pow(x, y); });
}

std::uint16_t SinCosF(ScriptHostCall& call)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginScalarCall(call, cursor, 1);
    float x = 0.0f;
    if (!pContext || !DecimalArgument(*pContext, 0, x))
        return kHostCallFailed;
    float s = 0.0f, c = 0.0f;
    vexa::ComputeSinCos(x, s, c);
    return call.PushDecimalResult(s) && call.PushDecimalResult(c) ? 2 : kHostCallFailed;
}

std::uint16_t SelF(ScriptHostCall& call)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginScalarCall(call, cursor, 3);
    float c = 0.0f, a = 0.0f, b = 0.0f;
    if (!pContext || !DecimalArgument(*pContext, 0, c) || !DecimalArgument(*pContext, 1, a) ||
        !DecimalArgument(*pContext, 2, b))
        return kHostCallFailed;
    return call.PushDecimalResult(c >= 0.0f ? a : b) ? 1 : kHostCallFailed;
}

std::uint16_t CastDecimalToInteger(ScriptHostCall& call)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginScalarCall(call, cursor, 1);
    float x = 0.0f;
    if (!pContext || !DecimalArgument(*pContext, 0, x))
        return kHostCallFailed;
    return call.PushIntegerResult(TruncateToInteger(x)) ? 1 : kHostCallFailed;
}

std::uint16_t RoundF(ScriptHostCall& call)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginScalarCall(call, cursor, 2);
    std::int32_t nMode = 0;
    float x = 0.0f;
    if (!pContext || !IntegerArgument(*pContext, 0, nMode) || !DecimalArgument(*pContext, 1, x))
        return kHostCallFailed;
    float r = 0.0f;
    const std::int32_t n = RoundByMode(nMode, x, r) ? TruncateToInteger(r) : 0;
    return call.PushIntegerResult(n) ? 1 : kHostCallFailed;
}

std::uint16_t RoundUpToPowerOf2(ScriptHostCall& call)
{
    return IntegerToInteger(call, [](std::int32_t n) {
        return n == 0 ? 0 : static_cast<std::int32_t>(vexa::RoundUpToPowerOfTwo(static_cast<std::uint32_t>(n)));
    });
}

std::uint16_t RoundDownToPowerOf2(ScriptHostCall& call)
{
    return IntegerToInteger(call, [](std::int32_t n) {
        return static_cast<std::int32_t>(std::bit_floor(static_cast<std::uint32_t>(n)));
    });
}

std::uint16_t IsNaN(ScriptHostCall& call) { return DecimalTest(call, IsNaNBits); }
std::uint16_t IsInfinity(ScriptHostCall& call) { return DecimalTest(call, IsInfinityBits); }
std::uint16_t IsNumeric(ScriptHostCall& call) { return DecimalTest(call, IsFiniteBits); }

std::uint16_t IsNearlyEqual(ScriptHostCall& call)
{
    return NearlyTest(call, true, [](float a, float b, float t) { return a >= b - t && a <= t + b; });
}
std::uint16_t IsNotNearlyEqual(ScriptHostCall& call)
{
    return NearlyTest(call, true, [](float a, float b, float t) { return a < b - t || a > t + b; });
}
std::uint16_t IsNearlyZero(ScriptHostCall& call)
{
    return NearlyTest(call, false, [](float a, float, float t) { return a >= -t && t >= a; });
}
std::uint16_t IsNotNearlyZero(ScriptHostCall& call)
{
    return NearlyTest(call, false, [](float a, float, float t) { return a < -t || t < a; });
}

// ---- Vector lanes ------------------------------------------------------------------

std::uint16_t SinV(ScriptHostCall& call) { return LaneMap(call, vexa::ComputeSin); }
std::uint16_t CosV(ScriptHostCall& call) { return LaneMap(call, vexa::ComputeCos); }
std::uint16_t TanV(ScriptHostCall& call)
{
    return LaneMap(call, [](float x) { return std::tan(x); });
}
std::uint16_t ArcsinV(ScriptHostCall& call)
{
    return LaneMap(call, [](float x) { return std::asin(x); });
}
std::uint16_t ArccosV(ScriptHostCall& call)
{
    return LaneMap(call, [](float x) { return std::acos(x); });
}
std::uint16_t ArctanV(ScriptHostCall& call)
{
    return LaneMap(call, [](float x) { return std::atan(x); });
}
std::uint16_t SqrtV(ScriptHostCall& call)
{
    return LaneMap(call, [](float x) { return std::sqrt(x); });
}
std::uint16_t RecipSqrtV(ScriptHostCall& call)
{
    return LaneMap(call, [](float x) { return 1.0f / std::sqrt(x); });
}

std::uint16_t Arctan2V(ScriptHostCall& call)
{
    return RunVectorBatch<2, 0>(call, shape::vVV, [](Lanes& d, const Lanes (&s)[2], const float (&)[1]) {
        for (int l = 0; l < 4; ++l)
            d[l] = std::atan2(s[0][l], s[1][l]);
    });
}

std::uint16_t SinCosV(ScriptHostCall& call)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginOperandCall(call, cursor);
    std::uint8_t* p[3] = {};
    if (!pContext || !ReadOperands(*pContext, shape::vvV, p))
        return kHostCallFailed;
    for (std::int32_t i = 0; i < cursor.elementCount; ++i) {
        const Lanes s = LoadLanes(ElementAt(p[2], i, 1, 16));
        Lanes sine, cosine;
        for (int l = 0; l < 4; ++l)
            vexa::ComputeSinCos(s[l], sine[l], cosine[l]);
        StoreLanes(ElementAt(p[0], i, 1, 16), sine);
        StoreLanes(ElementAt(p[1], i, 1, 16), cosine);
    }
    return 0;
}

std::uint16_t ColorHSVToRGB(ScriptHostCall& call) { return WholeVectorMap(call, ConvertHsvToRgb); }
std::uint16_t ColorRGBToHSV(ScriptHostCall& call) { return WholeVectorMap(call, ConvertRgbToHsv); }

std::uint16_t FloatXYZToVector(ScriptHostCall& call)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginOperandCall(call, cursor);
    std::uint8_t* p[4] = {};
    if (!pContext || !ReadOperands(*pContext, shape::vFFF, p))
        return kHostCallFailed;
    for (std::int32_t i = 0; i < cursor.elementCount; ++i) {
        const float x = LoadFloat(ElementAt(p[1], i, 1, 4));
        const float y = LoadFloat(ElementAt(p[2], i, 1, 4));
        const float z = LoadFloat(ElementAt(p[3], i, 1, 4));
        std::uint8_t* const d = ElementAt(p[0], i, 1, 16);
        StoreFloat(d, x);
        StoreFloat(d + 4, y);
        StoreFloat(d + 8, z);
    }
    return 0;
}

std::uint16_t GetMaxElementIndex(ScriptHostCall& call)
{
    return ElementIndex(call, [](float a, float b) { return a > b; });
}

std::uint16_t GetMinElementIndex(ScriptHostCall& call)
{
    return ElementIndex(call, [](float a, float b) { return a < b; });
}

// ---- Float arrays --------------------------------------------------------------------

std::uint16_t AbsFArray(ScriptHostCall& call)
{
    return UnaryFloats(call, [](float x) { return std::fabs(x); });
}

std::uint16_t FloatCopy(ScriptHostCall& call)
{
    return UnaryFloats(call, [](float x) { return x; });
}

std::uint16_t FloatPow(ScriptHostCall& call)
{
    FloatBatch batch;
    float e = 0.0f;
    if (!BeginFloatBatch(call, batch, shape::fF) || !DecimalArgument(*batch.context, 5, e))
        return kHostCallFailed;
    MapFloats(batch, [e](float s) { return std::pow(s, e); });
    return 0;
}

std::uint16_t FloatClamp(ScriptHostCall& call)
{
    FloatBatch batch;
    float lo = 0.0f, hi = 0.0f;
    if (!BeginFloatBatch(call, batch, shape::fF) || !DecimalArgument(*batch.context, 5, lo) ||
        !DecimalArgument(*batch.context, 6, hi))
        return kHostCallFailed;
    MapFloats(batch, [lo, hi](float s) { return ClampToRange(s, lo, hi); });
    return 0;
}

std::uint16_t FloatRound(ScriptHostCall& call)
{
    FloatBatch batch;
    std::int32_t nMode = 0;
    if (!BeginFloatBatch(call, batch, shape::fF) || !IntegerArgument(*batch.context, 5, nMode))
        return kHostCallFailed;
    if (nMode < 0 || nMode > 2)
        return 0;  // an unknown mode writes nothing
    MapFloats(batch, [nMode](float s) {
        float r = 0.0f;
        RoundByMode(nMode, s, r);
        return r;
    });
    return 0;
}

std::uint16_t FloatTrigonometry(ScriptHostCall& call)
{
    FloatBatch batch;
    std::int32_t nOperation = 0;
    float scale = 0.0f;
    if (!BeginFloatBatch(call, batch, shape::fF) || !IntegerArgument(*batch.context, 5, nOperation) ||
        !DecimalArgument(*batch.context, 6, scale))
        return kHostCallFailed;
    float (*f)(float) = nullptr;
    switch (nOperation) {
    case 0: f = vexa::ComputeSin; break;
    case 1: f = vexa::ComputeCos; break;
    case 2: f = [](float x) { return std::tan(x); }; break;
    case 3: f = [](float x) { return std::asin(ClampUnit(x)); }; break;
    case 4: f = [](float x) { return std::acos(ClampUnit(x)); }; break;
    case 5: f = [](float x) { return std::atan(ClampUnit(x)); }; break;
    default: return 0;
    }
    MapFloats(batch, [f, scale](float s) { return f(s) * scale; });
    return 0;
}

std::uint16_t FloatBasicOperation(ScriptHostCall& call)
{
    FloatBatch batch;
    std::int32_t nOperation = 0;
    if (!BeginFloatBatch(call, batch, shape::fFF) || !IntegerArgument(*batch.context, 7, nOperation))
        return kHostCallFailed;
    if (nOperation < 0 || nOperation > 3)
        return 0;
    for (std::int32_t i = 0; i < batch.Count(); ++i) {
        const float a = batch.In(1, i), b = batch.In(2, i);
        switch (nOperation) {
        case 0: batch.Out(i, a + b); break;
        case 1: batch.Out(i, a - b); break;
        case 2: batch.Out(i, a * b); break;
        default: batch.Out(i, IsZeroDivisor(b) ? 0.0f : a / b); break;
        }
    }
    return 0;
}

std::uint16_t FloatBasicOperationScalar(ScriptHostCall& call)
{
    FloatBatch batch;
    float k = 0.0f;
    std::int32_t nOperation = 0;
    if (!BeginFloatBatch(call, batch, shape::fF) || !DecimalArgument(*batch.context, 5, k) ||
        !IntegerArgument(*batch.context, 6, nOperation))
        return kHostCallFailed;
    switch (nOperation) {
    case 0: MapFloats(batch, [k](float s) { return k + s; }); break;
    case 1: MapFloats(batch, [k](float s) { return s - k; }); break;
    case 2: MapFloats(batch, [k](float s) { return k * s; }); break;
    case 3:
        if (IsZeroDivisor(k))
            MapFloats(batch, [](float) { return 0.0f; });
        else
            MapFloats(batch, [k](float s) { return s / k; });
        break;
    case 4: MapFloats(batch, [k](float s) { return k - s; }); break;
    case 5: MapFloats(batch, [k](float s) { return IsZeroDivisor(s) ? 0.0f : k / s; }); break;
    default: break;
    }
    return 0;
}

std::uint16_t FloatArrayFill(ScriptHostCall& call)
{
    FloatBatch batch;
    if (!BeginFloatBatch(call, batch, "f"))
        return kHostCallFailed;
    // Declared an integer, read as a decimal: either kind is taken.
    float value = 0.0f;
    std::int32_t n = 0;
    if (!DecimalArgument(*batch.context, 3, value)) {
        if (!IntegerArgument(*batch.context, 3, n))
            return kHostCallFailed;
        value = static_cast<float>(n);
    }
    for (std::int32_t i = 0; i < batch.Count(); ++i)
        batch.Out(i, value);
    return 0;
}

std::uint16_t FloatGetElements(ScriptHostCall& call)
{
    FloatBatch batch;
    if (!BeginFloatBatch(call, batch, shape::F))
        return kHostCallFailed;
    // The pushed count is the returned one: it must fit below the
    // machine's failure value.
    if (batch.Count() >= kHostCallFailed)
        return kHostCallFailed;
    std::int32_t nPushed = 0;
    for (std::int32_t i = 0; i < batch.Count(); ++i) {
        if (!call.PushDecimalResult(LoadFloat(ElementAt(batch.p[0], i, 1, 4))))
            return kHostCallFailed;
        ++nPushed;
    }
    return static_cast<std::uint16_t>(nPushed);
}

std::uint16_t FloatSetElements(ScriptHostCall& call)
{
    FloatBatch batch;
    if (!BeginFloatBatch(call, batch, "f"))
        return kHostCallFailed;
    // Every element needs its value: past the passed arguments the buffer
    // holds those of earlier calls.
    if (batch.Count() > 0 && static_cast<std::int64_t>(call.GetArgumentCount()) < 3 + static_cast<std::int64_t>(batch.Count()))
        return kHostCallFailed;
    for (std::int32_t i = 0; i < batch.Count(); ++i) {
        const ScriptArgument& a = batch.context->ArgumentBuffer[3 + i];
        float f = 0.0f;
        std::int32_t n = 0;
        if (GetScriptInteger(a, n))
            batch.Out(i, static_cast<float>(n));
        else if (GetScriptDecimal(a, f))
            batch.Out(i, f);
    }
    return 0;
}

std::uint16_t FloatFCurveArray(ScriptHostCall& call)
{
    FloatBatch batch;
    ScriptKeyCurve curve;
    if (!BeginFloatBatch(call, batch, shape::fF) || call.GetArgumentCount() < 6 ||
        !ReadKeyCurve(call, batch.context->ArgumentBuffer[5], curve))
        return kHostCallFailed;
    for (std::int32_t i = 0; i < batch.Count(); ++i) {
        float value = 0.0f;
        if (EvaluateKeyCurve(curve, batch.In(1, i), value) != CurveSample::Value)
            break;
        batch.Out(i, value);
    }
    return 0;
}

// ---- Other argument forms ---------------------------------------------------------------

std::uint16_t FloatArray(ScriptHostCall& call)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginScalarCall(call, cursor, 2);
    std::int32_t n = 0;
    float value = 0.0f;
    if (!pContext || !IntegerArgument(*pContext, 0, n) || !DecimalArgument(*pContext, 1, value) || n < 0 ||
        static_cast<std::uint32_t>(n) > kArrayCountMask)
        return kHostCallFailed;
    const std::int32_t nHandle =
        CreateScriptArrayHandle(*pContext, MakeArrayDescriptor(kElementFloat, static_cast<std::uint32_t>(n)));
    if (!call.PushIntegerResult(nHandle))
        return kHostCallFailed;
    // Handle 0 (no room) names no array: nothing is written.
    if (const ScriptArrayHeader* const pHeader = ResolveArrayHandle(*pContext, nHandle)) {
        float* const p = static_cast<float*>(pHeader->data);
        for (std::int32_t i = 0; i < n; ++i)
            p[i] = value;
    }
    return 1;
}

std::uint16_t FloatFCurve(ScriptHostCall& call)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginScalarCall(call, cursor, 2);
    ScriptKeyCurve curve;
    float t = 0.0f;
    if (!pContext || !ReadKeyCurve(call, pContext->ArgumentBuffer[0], curve) || !DecimalArgument(*pContext, 1, t))
        return kHostCallFailed;
    float value = 0.0f;
    if (EvaluateKeyCurve(curve, t, value) == CurveSample::NoValue)
        return 0;
    return call.PushDecimalResult(value) ? 1 : kHostCallFailed;
}

std::uint16_t FloatRoundWithIntegerArray(ScriptHostCall& call)
{
    FloatBatch batch;
    ScriptCountedArray counted;
    std::int32_t nMode = 0;
    if (!BeginFloatBatch(call, batch, shape::fF, 2) || !IntegerArgument(*batch.context, 6, nMode) ||
        !ReadCountedArray(call, batch.context->ArgumentBuffer[1], counted))
        return kHostCallFailed;
    for (std::int32_t i = 0; i < batch.Count(); ++i) {
        float r = 0.0f;
        if (!RoundByMode(nMode, batch.In(1, i), r))
            return 0;
        batch.Out(i, r);
        ScriptVariableRef element;
        if (counted.Element(i, element))
            element.WriteInteger(TruncateToInteger(r));
    }
    return 0;
}

std::uint16_t IntegerSetElements(ScriptHostCall& call)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginScalarCall(call, cursor, 1);
    ScriptCountedArray counted;
    if (!pContext || !ReadCountedArray(call, pContext->ArgumentBuffer[0], counted))
        return kHostCallFailed;
    // One value per element: past the passed arguments the buffer holds
    // those of earlier calls.
    if (counted.Count > 0 && static_cast<std::int64_t>(call.GetArgumentCount()) < 1 + static_cast<std::int64_t>(counted.Count))
        return kHostCallFailed;
    for (std::int32_t i = 0; i < counted.Count; ++i) {
        std::int32_t n = 0;
        ScriptVariableRef element;
        if (GetScriptInteger(pContext->ArgumentBuffer[1 + i], n) && counted.Element(i, element))
            element.WriteInteger(n);
    }
    return 0;
}

std::uint16_t IntegerToDecimalArray(ScriptHostCall& call)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginScalarCall(call, cursor, 3);
    ScriptCountedArray counted;
    if (!pContext || !ReadCountedArray(call, pContext->ArgumentBuffer[2], counted))
        return kHostCallFailed;
    float* const f = DirectFloats(*pContext, pContext->ArgumentBuffer[0], pContext->ArgumentBuffer[1], counted.Count);
    if (!f)
        return kHostCallFailed;
    for (std::int32_t i = 0; i < counted.Count; ++i) {
        ScriptVariableRef element;
        std::int32_t n = 0;
        if (counted.Element(i, element) && element.ReadInteger(n))
            f[i] = static_cast<float>(n);
    }
    return 0;
}

std::uint16_t IsGreaterArray(ScriptHostCall& call)
{
    return CompareIntoArray(call, 4, [](float f, float v, float) { return f > v; });
}

std::uint16_t IsLessArray(ScriptHostCall& call)
{
    return CompareIntoArray(call, 4, [](float f, float v, float) { return v > f; });
}

// The tolerance is used as given, without the minimum of the single form.
std::uint16_t IsNearlyEqualArray(ScriptHostCall& call)
{
    return CompareIntoArray(call, 5, [](float f, float v, float t) { return f >= v - t && f <= t + v; });
}

} // namespace pelk::script::math
