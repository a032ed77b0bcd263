#pragma once
// The character rig's limb functions, pelk::math, in the batch form of the
// rig blend functions (RigBlendFunctions.h): a partial, per-axis follow of a
// bone relative to a rest frame (arms, and legs with an angle-driven
// offset), a shoulder frame aimed at the next joint, the joint matrix
// between two bones, a midpoint null, an up-vector null on the half-way
// rotation, and a z scale compensating a shortened limb. Products X Y apply
// X first; Euler angles are those of ExtractEulerAnglesFromMatrix.
//
//   CalcArm                     "iiiiiiiiiiiii_"        d, A, B, C, D, S (vectors)
//   CalcLeg                     "iiiiiiiiiiiiiii_"      d, A, B, C, D, S, T (vectors)
//   CalcShouldArm01             "iiiiiiiiiiiiidddddd_"  d, A, B, C, D, E; k13 .. k18
//   Control2BonesJointMatrix    "iiiiiiidddddb_"        d, A, B; v, s, th, r, m, flip
//   ControlMidNull              "iiiiiiiiiiidd_"        d, M, P, Q, R (axis-angle vectors); r1, r2
//   ControlUpVector             "iiiiiiiiiii_"          d, A, B, P, V (vectors)
//   CalculateJointScalingParam  "iiiiiiiiidddd_"        d (scale vectors), K (floats), P1, P2 (fixed);
//                                                       key, ratio, maximum, rest length
//
// CalcArm: K = C A, X = B K^-1 (rows normalised), e its Euler angles;
// d = D Rot(e S) K. CalcLeg then moves d along its rows by e T in degrees.
// A singular rest frame counts as no rotation; a zero axis or a next joint
// on the shoulder's own position aims nowhere (no turn).

#include "engine/script/ScriptThread.h"

#include <cstdint>

namespace pelk::script::math {

std::uint16_t CalcArm(ScriptHostCall& call);
std::uint16_t CalcLeg(ScriptHostCall& call);
std::uint16_t CalcShouldArm01(ScriptHostCall& call);
std::uint16_t Control2BonesJointMatrix(ScriptHostCall& call);
std::uint16_t ControlMidNull(ScriptHostCall& call);
std::uint16_t ControlUpVector(ScriptHostCall& call);
std::uint16_t CalculateJointScalingParam(ScriptHostCall& call);

} // namespace pelk::script::math
