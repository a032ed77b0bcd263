#pragma once
// The character rig's placement functions, pelk::math, in the batch form of
// the rig blend functions (RigBlendFunctions.h): matrices spread along a
// chain of two bones, frames aligned on a plane, a relabelling of matrix
// axes, a scale that moves toward that of two reference joints near them
// (each joint's radius is D times the x of its unit rotation axis), a local
// offset that grows with an angle, and a direction with an up vector as an
// axis-angle vector (the direction the y axis).
//
//   MatrixAlignAlong2Bones        "iiiiiiiiidddd_"     d, M1 (fixed), M2 (fixed), X (floats); L1, L2, s1, s2
//   MatrixAlignOnPlane            "iiiiiiiiiiiii_"     d, V1, V2, P0, P1, P2 (the plane points fixed)
//   MatrixConvertAxis             "iiiiiiii_"          d, S; axis codes c0, c1, c2
//   MatrixGraduallyScaleByDistance "iiiiiiiiid_"       d (scale vectors), S, RA (fixed), RB (fixed); D
//   RotationDirYUpToAxisAngleVector "iiiiiii*_"        d (axis-angle vectors), directions, ups; optional
//                                                      strides of the directions (7) and ups (8)
//   MatrixLocalTranslateFromRotation2  "iiiiiiidddddddi_"   d, M, V; a, dx, dy, dz, mx, my, mz, flags
//   MatrixLocalTranslateFromRotation   "iiiiiiiddddddddi_"  d, M, V; a, h, kx, ky, kz, mx, my, mz, flags
//
// Axis codes: 0 +x, 1 +y, 2 +z, 3 -x, 4 -y, 5 -z. Offset flags: 1 x on,
// 2 x negated, 4 y on, 8 y negated, 16 z on, 32 z negated.

#include "engine/script/ScriptThread.h"

#include <cstdint>

namespace pelk::script::math {

std::uint16_t MatrixAlignAlong2Bones(ScriptHostCall& call);
std::uint16_t MatrixAlignOnPlane(ScriptHostCall& call);
std::uint16_t MatrixConvertAxis(ScriptHostCall& call);
std::uint16_t MatrixGraduallyScaleByDistance(ScriptHostCall& call);
std::uint16_t RotationDirYUpToAxisAngleVector(ScriptHostCall& call);
std::uint16_t MatrixLocalTranslateFromRotation2(ScriptHostCall& call);
std::uint16_t MatrixLocalTranslateFromRotation(ScriptHostCall& call);

} // namespace pelk::script::math
