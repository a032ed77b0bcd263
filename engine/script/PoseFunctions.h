#pragma once
// The scripts' pose conversions, pelk::pose: a skeleton's pose as local
// scale-rotation-translation entries (PoseSRT, each bone relative to its
// parent) and as global transforms (each bone in the skeleton's space).
//
// A PoseSRT is three vectors of a vector array: scale (x, y, z, and the
// parent bone's index as int32 bits in lane 3, negative for a root),
// rotation quaternion, translation (lane 3 carried along). Bone k starts at
// vector 3k. Global matrices are four rows each, row 3 the translation.
//
//   LocalSRTToGlobalMatrix (n, matrices, first row, pose, first bone)      "iiiii_"
//   LocalSRTToGlobalMatrixWithBoneMask (the same, mask)                   "iiiiir_"
//   LocalSRTToGlobalSRT (n, pose out, first entry, pose, first bone)      "iiiii_"
//   GlobalMatrixToLocalSRT (n, pose, first bone, matrices, first row)     "iiiii_"
//   GlobalMatrixToLocalSRTWithBoneMask (the same, mask)                   "iiiiir_"
//
// Bones s .. s + n - 1 are processed in order; the last form rewrites the
// pose in place (parent index lanes and translation lane 3 untouched).
// Global scale is the per-axis product down the chain and scales the
// children's translations; rotations and translations compose as rigid
// matrices. The mask is a reference to a structure (integer, integer
// array): integer 0, or an argument of another shape, means every bone;
// otherwise bone b is processed when bit b mod 32 of element b div 32 is
// set (an element that cannot be read keeps the last word). A skipped bone
// leaves its destination as it was.
//
// Poses come from data, so every call is checked before anything is
// written: the arrays must hold the bones and matrices touched, and every
// bone from 0 to the last processed must have a parent below its own index
// or none (so there are no cycles and parents come first); the global
// cache must fit in the arena. A failed check fails the call. A count of 0
// or less writes nothing.

#include "engine/script/ScriptGlobals.h"

#include <cstdint>

namespace pelk::script::pose {

std::uint16_t LocalSRTToGlobalMatrix(ScriptHostCall& call);
std::uint16_t LocalSRTToGlobalMatrixWithBoneMask(ScriptHostCall& call);
std::uint16_t LocalSRTToGlobalSRT(ScriptHostCall& call);
std::uint16_t GlobalMatrixToLocalSRT(ScriptHostCall& call);
std::uint16_t GlobalMatrixToLocalSRTWithBoneMask(ScriptHostCall& call);

} // namespace pelk::script::pose
