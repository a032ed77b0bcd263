#pragma once
// The scripts' vector geometry and quaternion functions, pelk::math, in the
// batch form (n, destination, sources...[, decimals]; element i of every
// operand, sources read before destination element i is written). Angles
// are radians except VectorDirection's degrees. Quaternions are (x, y, z, w)
// with w the scalar part and are not normalised. Nothing is pushed.
//
//   VectorCross                   "iiiiiii*_"    d, a, b[, stride a, stride b]   a x b, w 0
//   Vector3Normalize, VectorNormalize "iiiii_"   d, s     xyz / |xyz|, w copied
//   Vector4Normalize, VectorNormalizeQuaternion "iiiii_" d, s   all four / |s|
//   VectorDirection               "iiidd_"       d, a, b (degrees)  every element the
//                                                unit (-sin a cos b, -sin b, -cos a cos b), w 0
//   VectorProjectParallel         "iiiiiii_"     d, n, v  n (n . v), w of v (n not normalised)
//   VectorProjectPerpendicular    "iiiiiii_"     d, n, v  v - n (n . v), w of v
//   VectorPerpendicularity1Out    "iiiii_"       d, s     a unit vector perpendicular to s
//   VectorPerpendicularity2Out    "iiiiiii_"     d1, d2, s  two: d1 as above, d2 = s x d1 normalised
//   VectorRotateX, Y, Z           "iiiiid_"      d, s, angle
//   VectorRotateAxisSinCos        "iiiiiiidd_"   d, v, k, sine, cosine   about the unit axis k
//   VectorTransform               "iiiiiii_"     d, m (matrices), v   v m_i (all four lanes)
//   VectorTransformNormal         "iiiiiii_"     d, m, v  xyz by m_i's 3x3, w of v
//   VectorApplyQuaternion         "iiiiiii_"     d, q, v  v rotated by q, w of v
//   VectorMultiplyQuaternion      "iiiiiii_"     d, a, b  the Hamilton product a b
//   VectorInverseQuaternion       "iiiii_"       d, s     (-x, -y, -z, w), sign bits flipped
//   VectorScaleQuaternion         "iiiiid_"      d, s, x  the rotation's angle times x
//   VectorInterpolateSpherical    "iiiiiiid_"    d, a, b, t   unit 4-vectors via their midpoint
//   VectorInterpolateSphericalQuaternion "iiiiiiid*_"  d, a, b, t[, clamp, stride a, stride b]
//   VectorInterpolateSphericalQuaternionFloat "iiiiiiiiii*_" d, a, b, T (floats)[, clamp,
//                                                stride a, stride b, stride T]
//       the clamp flag (a boolean; absent or of another kind means true)
//       limits t to [0, 1].
//
// Degenerate input gives non-finite lanes (normalising zero gives NaN), not
// a failure. A bad operand or a decimal argument of the wrong kind fails
// the call before anything is written.

#include "engine/script/ScriptGlobals.h"

#include <cstdint>

namespace pelk::script::math {

std::uint16_t VectorCross(ScriptHostCall& call);
std::uint16_t Vector3Normalize(ScriptHostCall& call);
std::uint16_t VectorNormalize(ScriptHostCall& call);
std::uint16_t Vector4Normalize(ScriptHostCall& call);
std::uint16_t VectorNormalizeQuaternion(ScriptHostCall& call);
std::uint16_t VectorDirection(ScriptHostCall& call);
std::uint16_t VectorProjectParallel(ScriptHostCall& call);
std::uint16_t VectorProjectPerpendicular(ScriptHostCall& call);
std::uint16_t VectorPerpendicularity1Out(ScriptHostCall& call);
std::uint16_t VectorPerpendicularity2Out(ScriptHostCall& call);
std::uint16_t VectorRotateX(ScriptHostCall& call);
std::uint16_t VectorRotateY(ScriptHostCall& call);
std::uint16_t VectorRotateZ(ScriptHostCall& call);
std::uint16_t VectorRotateAxisSinCos(ScriptHostCall& call);
std::uint16_t VectorTransform(ScriptHostCall& call);
std::uint16_t VectorTransformNormal(ScriptHostCall& call);
std::uint16_t VectorApplyQuaternion(ScriptHostCall& call);
std::uint16_t VectorMultiplyQuaternion(ScriptHostCall& call);
std::uint16_t VectorInverseQuaternion(ScriptHostCall& call);
std::uint16_t VectorScaleQuaternion(ScriptHostCall& call);
std::uint16_t VectorInterpolateSpherical(ScriptHostCall& call);
std::uint16_t VectorInterpolateSphericalQuaternion(ScriptHostCall& call);
std::uint16_t VectorInterpolateSphericalQuaternionFloat(ScriptHostCall& call);

} // namespace pelk::script::math
