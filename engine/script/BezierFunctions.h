#pragma once
// The scripts' curve sampling, pelk::math: Bezier curves evaluated at a
// list of parameters, a Bezier curve of any degree sampled at constant
// speed with a rotation frame that follows it, element-wise Catmull-Rom
// and Hermite segments between vector arrays, and a float array filled
// with evenly spaced values. Operands are {array handle, element index}
// pairs checked before anything is written; a bad handle, index, count or
// an argument of the wrong kind fails the call. A count of 0 or less
// writes nothing. Nothing is pushed.
//
//   Bezier3, Bezier3LikeCustomCurve   "iiiiiiiiiii_"       n, d, t, P0, P1, P2
//   Bezier5                           "iiiiiiiiiiiiiii_"   n, d, t, P0 .. P4
//     d[i] is the curve at parameter t[i] clamped to [0, 1]; the control
//     points are single elements. Bezier3LikeCustomCurve passes through P1
//     at t = 0.5 in x, y and z; its w is the plain sum u P0.w + 4tu P1.w +
//     t P2.w (u = 1 - t).
//   VectorCatmullRom, VectorHermite   "iiiiiiiiiiid_"      n, d, V1, V2, V3, V4, t
//     all five operands advance one vector per element; t is not clamped.
//   BuildLinearlyInterpolatedArray    "iiddd_"             handle, first, count, a, b
//     count values from a to b evenly spaced (a alone for a count of 1);
//     the count may be an integer or a decimal (truncated).
//   ConstantSpeedBezier               "iiiiiiiiiiiiiiff_"
//     m, positions, rotations, parameters, c, control points (c vectors),
//     start quaternion, an unused vector, length L, blend G: m samples
//     spread evenly along the curve's length (over its first L units as G
//     goes to 1), each with its point and the rotation of the frame carried
//     from the start quaternion along the curve. Its tables live in the
//     script arena for the call only; a distance past the curve's end
//     gives the end point; no control point or no arena room fails it.

#include "engine/script/ScriptGlobals.h"

#include <cstdint>

namespace pelk::script::math {

std::uint16_t Bezier3(ScriptHostCall& call);
std::uint16_t Bezier3LikeCustomCurve(ScriptHostCall& call);
std::uint16_t Bezier5(ScriptHostCall& call);
std::uint16_t ConstantSpeedBezier(ScriptHostCall& call);
std::uint16_t VectorCatmullRom(ScriptHostCall& call);
std::uint16_t VectorHermite(ScriptHostCall& call);
std::uint16_t BuildLinearlyInterpolatedArray(ScriptHostCall& call);

} // namespace pelk::script::math
