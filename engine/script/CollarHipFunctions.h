#pragma once
// The character rig's collar and hip functions, pelk::math: in one call,
// the matrices of the auxiliary bones that keep the collar, shoulders and
// hips in shape while the arms and thighs swing. Each such bone is a point
// with a local position, turned by a swing that follows how far its driving
// bone has left its reference pose (measured in a frame) and how well the
// point lies in the direction of that swing, at least by its weight floor;
// swings beyond a quarter turn grow by half again, capped at a half turn.
//
//   CalcCollarAndHipArm01   36 integers: count (no effect), nH, nG, nC;
//                           destination (nC + nH + nG matrices: collar,
//                           hip, then arm points); M1 .. M11 (one matrix
//                           each); hip points H, arm points G, collar
//                           points C (vectors); weights W (one float per
//                           destination element)
//   CalcCollarAndHipArm01N  the same 36, then the blend range L in degrees
//
// Both are registered with fewer letters than they read; a call with any
// other number of arguments fails. The collar points of the first form
// follow both arms equally; those of the second follow the arm that swung
// further once it leads by L, and turn about their x axis by the arms'
// twist times their weight.

#include "engine/script/ScriptThread.h"

#include <cstdint>

namespace pelk::script::math {

std::uint16_t CalcCollarAndHipArm01(ScriptHostCall& call);
std::uint16_t CalcCollarAndHipArm01N(ScriptHostCall& call);

} // namespace pelk::script::math
