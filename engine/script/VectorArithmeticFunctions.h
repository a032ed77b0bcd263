#pragma once
// The scripts' element-wise vector arithmetic, pelk::math: each function
// combines vectors (four floats x, y, z, w, elements of script arrays of
// element type 3) component by component in the batch form
//   n, destination handle, destination index, source handle, source index, ...[, decimals]
// element i of every operand for i = 0 .. n - 1 in ascending order, the
// sources of i read before destination element i is written, so in-place
// calls are exact and overlapping ranges give the forward loop's result.
// The XYZ variants compute x, y, z and take w from the first source. A
// count of 0 or less touches nothing. Operands are checked before anything
// is written; a bad handle, index, count or an argument of the wrong kind
// (a decimal argument must be a decimal) fails the call. Nothing is pushed.
//
//   VectorAdd, VectorAddXYZ, VectorSubtract, VectorSubtractXYZ,
//   VectorMultiply, VectorMultiplyXYZ                     "iiiiiii_"    d, a, b
//   VectorMultiplyAdd (a b + c), VectorNegativeMultiplySubtract (c - a b)
//                                                         "iiiiiiiii_"  d, a, b, c
//   VectorMax, VectorMin  (a when a > b / a < b, else b: ties and NaN give b)
//                                                         "iiiiiii_"    d, a, b
//   VectorAbsolute                                        "iiiii_"      d, s
//   VectorClamp  (max when c >= max, else min when min > c, else c)
//                                                         "iiiiidd_"    d, s, min, max
//   VectorScale, VectorScaleXYZ, VectorScaleW             "iiiiid_"     d, s, k
//   VectorScaleAdd (a + k b), VectorScaleSubtract (a - k b) and their XYZ forms
//                                                         "iiiiiiid_"   d, a, b, k
//   VectorScaleDivide, VectorScaleDivideXYZ               "iiiiid_"     d, s, k
//       s times 1 / k; a k whose ceiling is 0 (every k in (-1, 0]) writes
//       zero vectors instead (the XYZ form keeps the destination's w)
//   VectorInterpolateLinear, VectorInterpolateLinearXYZ   "iiiiiiid_"   d, a, b, t
//       (1 - t) a + t b, t not clamped

#include "engine/script/ScriptGlobals.h"

#include <cstdint>

namespace pelk::script::math {

std::uint16_t VectorAdd(ScriptHostCall& call);
std::uint16_t VectorAddXYZ(ScriptHostCall& call);
std::uint16_t VectorSubtract(ScriptHostCall& call);
std::uint16_t VectorSubtractXYZ(ScriptHostCall& call);
std::uint16_t VectorMultiply(ScriptHostCall& call);
std::uint16_t VectorMultiplyXYZ(ScriptHostCall& call);
std::uint16_t VectorMultiplyAdd(ScriptHostCall& call);
std::uint16_t VectorNegativeMultiplySubtract(ScriptHostCall& call);
std::uint16_t VectorMax(ScriptHostCall& call);
std::uint16_t VectorMin(ScriptHostCall& call);
std::uint16_t VectorAbsolute(ScriptHostCall& call);
std::uint16_t VectorClamp(ScriptHostCall& call);
std::uint16_t VectorScale(ScriptHostCall& call);
std::uint16_t VectorScaleXYZ(ScriptHostCall& call);
std::uint16_t VectorScaleW(ScriptHostCall& call);
std::uint16_t VectorScaleAdd(ScriptHostCall& call);
std::uint16_t VectorScaleAddXYZ(ScriptHostCall& call);
std::uint16_t VectorScaleSubtract(ScriptHostCall& call);
std::uint16_t VectorScaleSubtractXYZ(ScriptHostCall& call);
std::uint16_t VectorScaleDivide(ScriptHostCall& call);
std::uint16_t VectorScaleDivideXYZ(ScriptHostCall& call);
std::uint16_t VectorInterpolateLinear(ScriptHostCall& call);
std::uint16_t VectorInterpolateLinearXYZ(ScriptHostCall& call);

} // namespace pelk::script::math
