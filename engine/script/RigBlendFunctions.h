#pragma once
// The character rig's blend and twist functions, pelk::math. Each blends
// whole bone matrices (16 floats row by row: rows 0-2 the local x, y, z axes
// with their lengths the scale, row 3 the translation) or quaternions
// (x, y, z, w) in the batch form
//   n, destination handle, destination index, operand handle, operand index, ...
// over elements 0 .. n - 1 in ascending order; a matrix operand advances by
// one matrix per element, operands called fixed are read once. Every
// source element is read before the destination element is written. A count
// of 0 or less writes nothing. A bad handle or index, an integer argument of
// another kind or an axis index other than 0, 1 or 2 fails the call; a
// decimal or boolean argument of another kind counts as 0 or false.
//
//   MatrixBlendRotAndTrans        "iiiiiiid_"        d, A, B; t
//   MatrixBlendAlongStretch       "iiiiiiiiiiidd_"   d, A, B, P (fixed), Q (fixed); r, e
//   MatrixBlendTwistAndTrans      "iiiiiiiddi_"      d, A, B; tr, tt, k
//   MatrixBlendTwistAndTrans2     "iiiiiiiiiiiddi_"  d, A, B, TA, TB; tr, tt, k
//   MatrixBlendTwistAroundXAxis   "iiiiiiiiidb_"     d, R (fixed), S, W (floats); D, invert
//   MatrixBrendRotationEachAxis   "iiiiiiiiiddd_"    d, F, A, B; wx, wy, wz
//   QuaternionInterpolateTwist    "iiiiiiidi_"       d, Qa, Qb (quaternions); t, k
//   TwistDegreeAroundAxis         "iiiii_d"          M handle, index, V handle, index, k; pushes degrees
//
// The swing that turns unit axis a onto unit axis b along the shortest arc
// is what every twist function builds on; dots within 0.9999881-1.0000119
// count as parallel and keep the base rotation, opposite axes swing half a
// turn about an axis perpendicular to a.

#include "engine/platform/math/EngineMath.h"
#include "engine/script/ScriptThread.h"

#include <cstdint>

namespace pelk::script::math {

// The swing of a onto b; false when there is none (parallel axes, or a or b
// of zero length).
bool SwingQuaternion(vexa::SQuaternion& out, const vexa::SVector4& a, const vexa::SVector4& b);
// q with its axis a carried onto b: SwingQuaternion(a, b) * q, or q itself
// when there is no swing.
vexa::SQuaternion SwingQuaternionOnto(const vexa::SQuaternion& q, const vexa::SVector4& a, const vexa::SVector4& b);

std::uint16_t MatrixBlendRotAndTrans(ScriptHostCall& call);
std::uint16_t MatrixBlendAlongStretch(ScriptHostCall& call);
std::uint16_t MatrixBlendTwistAndTrans(ScriptHostCall& call);
std::uint16_t MatrixBlendTwistAndTrans2(ScriptHostCall& call);
std::uint16_t MatrixBlendTwistAroundXAxis(ScriptHostCall& call);
std::uint16_t MatrixBrendRotationEachAxis(ScriptHostCall& call);
std::uint16_t QuaternionInterpolateTwist(ScriptHostCall& call);
std::uint16_t TwistDegreeAroundAxis(ScriptHostCall& call);

} // namespace pelk::script::math
