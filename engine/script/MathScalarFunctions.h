#pragma once
// The scripts' scalar, vector-lane and float-array maths, pelk::math.
//
// Single decimals (arguments by position, each of the declared kind; a
// missing argument or one of another kind fails the call):
//   AbsF SinF CosF TanF ArcsinF ArccosF ArctanF SqrtF RecipSqrtF "d_d"
//   Arctan2F (y, x), PowF (x, y) "dd_d"; SinCosF "d_dd" (sine, cosine)
//   SelF (c, a, b) "ddd_d": a when c >= 0, else b (NaN c gives b)
//   CastDecimalToInteger "d_i", RoundF (mode, x) "id_i"
//   RoundUpToPowerOf2, RoundDownToPowerOf2 "i_i"
//   IsNaN IsInfinity IsNumeric "d_b"
//   IsNearlyEqual IsNotNearlyEqual (a, b, tolerance) "ddd_b",
//   IsNearlyZero IsNotNearlyZero (a, tolerance) "dd_b": a tolerance whose
//   magnitude is below kNearlyTolerance becomes kNearlyTolerance
// Sine and cosine are the engine's; the arc functions of the single forms
// clamp to [-1, 1], those of the lane forms do not.
//
// Vector lanes, batch form (n, destination, sources; every lane):
//   SinV CosV TanV ArcsinV ArccosV ArctanV SqrtV RecipSqrtV "iiiii_"
//   Arctan2V (d, y, x) "iiiiiii_", SinCosV (sine d, cosine d, s) "iiiiiii_"
//   ColorHSVToRGB ColorRGBToHSV "iiiii_" (hue in turns; w copied)
//   FloatXYZToVector (d vectors, x, y, z floats; w kept) "iiiii_", nine arguments read
//   GetMaxElementIndex GetMinElementIndex (vectors) "iii_i": one pushed index of
//   the largest / smallest |x|, |y|, |z| per vector, one result reported,
//   so only a count of 1 makes a well-formed call
//
// Float arrays, batch form over 4-byte floats:
//   AbsFArray FloatCopy "iiiii_"; FloatPow (d, s, e) "iiiiid_";
//   FloatClamp (d, s, min, max) "iiiiidd_"; FloatRound (d, s, mode) "iiiiii_";
//   FloatTrigonometry (d, s, operation, scale) "iiiiiid_";
//   FloatBasicOperation (d, a, b, operation) "iiiiiiii_";
//   FloatBasicOperationScalar (d, s, k, operation) "iiiiidi_";
//   FloatArrayFill (d, value) "iiii_"; FloatGetElements (s) "iii_*";
//   FloatSetElements (d, values...) "iii*_";
//   FloatFCurveArray (d, times, key curve reference) "riiiii_"
// Others:
//   FloatArray (n, value) "id_i": a new float array's handle
//   FloatFCurve (key curve reference, time) "dr_d": the value, or nothing
//   FloatRoundWithIntegerArray (n, counted array, d, s, mode) "iriiiii_"
//   IntegerSetElements (counted array, values...) "r*_"
//   IntegerToDecimalArray (float handle, index, counted array) "iir_"
//   IsGreaterArray IsLessArray (counted booleans, float handle, index, v) "riid_"
//   IsNearlyEqualArray (as above, tolerance) "riidd_"
//
// Every operand, handle, element range and argument kind is checked before
// anything is written; a call that does not check out fails.

#include "engine/script/HostMathSupport.h"
#include "engine/script/ScriptGlobals.h"

#include <cstdint>

namespace pelk::script::math {

// Hue, saturation, value (hue in turns) to red, green, blue and back; w is
// carried.
Lanes ConvertHsvToRgb(const Lanes& hsv);
Lanes ConvertRgbToHsv(const Lanes& rgb);

// The host's copy of a script's ScriptKeyCurve structure, read once per
// call. The script structure's members, in declaration order: KeyCount,
// OutOfRangeMode (1: outside the keys the first or last key's value holds),
// EmptyValue (of a curve without keys), MinValue and MaxValue (the clamp of
// every value), a reserved integer, KeyTimes (ascending), then the keys
// 0-15. A ScriptCurveKey's members: reserved, Interpolation, reserved,
// OutHandleOffset, reserved, InHandleOffset, Value, reserved.
struct ScriptKeyCurve {
    static constexpr std::int32_t kMaxKeys = 16;
    struct ScriptCurveKey {
        std::int32_t Interpolation = 0;  // of the segment ending here: 1 step, 2 linear, 3 cubic, 0 as before
        float OutHandleOffset = 0.0f;
        float InHandleOffset = 0.0f;
        float Value = 0.0f;
    };
    std::int32_t KeyCount = 0;  // clamped to [0, kMaxKeys]
    std::int32_t OutOfRangeMode = 0;
    float EmptyValue = 0.0f;
    float MinValue = 0.0f;
    float MaxValue = 0.0f;
    float KeyTimes[kMaxKeys] = {};
    ScriptCurveKey keys[kMaxKeys];
};

enum class CurveSample { Value, NoValue, UnknownMode };
// The clamped value at time t, or why there is none. With an unknown
// interpolation the value is 0 clamped.
CurveSample EvaluateKeyCurve(const ScriptKeyCurve& curve, float t, float& out);

std::uint16_t AbsF(ScriptHostCall& call);
std::uint16_t SinF(ScriptHostCall& call);
std::uint16_t CosF(ScriptHostCall& call);
std::uint16_t TanF(ScriptHostCall& call);
std::uint16_t ArcsinF(ScriptHostCall& call);
std::uint16_t ArccosF(ScriptHostCall& call);
std::uint16_t ArctanF(ScriptHostCall& call);
std::uint16_t Arctan2F(ScriptHostCall& call);
std::uint16_t SinCosF(ScriptHostCall& call);
std::uint16_t SqrtF(ScriptHostCall& call);
std::uint16_t RecipSqrtF(ScriptHostCall& call);
std::uint16_t PowF(ScriptHostCall& call);
std::uint16_t SelF(ScriptHostCall& call);
std::uint16_t CastDecimalToInteger(ScriptHostCall& call);
std::uint16_t RoundF(ScriptHostCall& call);
std::uint16_t RoundUpToPowerOf2(ScriptHostCall& call);
std::uint16_t RoundDownToPowerOf2(ScriptHostCall& call);
std::uint16_t IsNaN(ScriptHostCall& call);
std::uint16_t IsInfinity(ScriptHostCall& call);
std::uint16_t IsNumeric(ScriptHostCall& call);
std::uint16_t IsNearlyEqual(ScriptHostCall& call);
std::uint16_t IsNotNearlyEqual(ScriptHostCall& call);
std::uint16_t IsNearlyZero(ScriptHostCall& call);
std::uint16_t IsNotNearlyZero(ScriptHostCall& call);

std::uint16_t SinV(ScriptHostCall& call);
std::uint16_t CosV(ScriptHostCall& call);
std::uint16_t TanV(ScriptHostCall& call);
std::uint16_t ArcsinV(ScriptHostCall& call);
std::uint16_t ArccosV(ScriptHostCall& call);
std::uint16_t ArctanV(ScriptHostCall& call);
std::uint16_t Arctan2V(ScriptHostCall& call);
std::uint16_t SinCosV(ScriptHostCall& call);
std::uint16_t SqrtV(ScriptHostCall& call);
std::uint16_t RecipSqrtV(ScriptHostCall& call);
std::uint16_t ColorHSVToRGB(ScriptHostCall& call);
std::uint16_t ColorRGBToHSV(ScriptHostCall& call);
std::uint16_t FloatXYZToVector(ScriptHostCall& call);
std::uint16_t GetMaxElementIndex(ScriptHostCall& call);
std::uint16_t GetMinElementIndex(ScriptHostCall& call);

std::uint16_t AbsFArray(ScriptHostCall& call);
std::uint16_t FloatCopy(ScriptHostCall& call);
std::uint16_t FloatPow(ScriptHostCall& call);
std::uint16_t FloatClamp(ScriptHostCall& call);
std::uint16_t FloatRound(ScriptHostCall& call);
std::uint16_t FloatTrigonometry(ScriptHostCall& call);
std::uint16_t FloatBasicOperation(ScriptHostCall& call);
std::uint16_t FloatBasicOperationScalar(ScriptHostCall& call);
std::uint16_t FloatArrayFill(ScriptHostCall& call);
std::uint16_t FloatGetElements(ScriptHostCall& call);
std::uint16_t FloatSetElements(ScriptHostCall& call);
std::uint16_t FloatFCurveArray(ScriptHostCall& call);

std::uint16_t FloatArray(ScriptHostCall& call);
std::uint16_t FloatFCurve(ScriptHostCall& call);
std::uint16_t FloatRoundWithIntegerArray(ScriptHostCall& call);
std::uint16_t IntegerSetElements(ScriptHostCall& call);
std::uint16_t IntegerToDecimalArray(ScriptHostCall& call);
std::uint16_t IsGreaterArray(ScriptHostCall& call);
std::uint16_t IsLessArray(ScriptHostCall& call);
std::uint16_t IsNearlyEqualArray(ScriptHostCall& call);

} // namespace pelk::script::math
