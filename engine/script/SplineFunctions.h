#pragma once
// The scripts' rounded nonuniform splines, pelk::math: a cubic Hermite
// spline through n points whose segments are parameterised by their chord
// lengths (x, y, z) and whose tangents are chosen from the neighbouring
// points, sampled at fractions of the whole length (clamped to [0, 1]).
// The w components ride along as a fourth coordinate with unscaled tangent
// w. Operands are checked before anything is written; a bad operand, a
// point count below 1 or no arena room for the tables fails the call; a
// sample count of 0 or less writes nothing. Nothing is pushed.
//
//   RoundedNonuniformSpline            "iiiiiiii_"          m, d, t, n, points
//   RoundedNonuniformSplineWithRotation "iiiiiiiiiiiiii_"
//     m, positions, rotations, parameters, n, points, start quaternion, an
//     unused vector: the rotation is carried from the start by the smallest
//     turns that align its x axis with each point's tangent, and inside
//     the sample's segment with the curve's direction there.
//   RoundedNonuniformSplineLengthConstraintWithRotation "iiiiiiiiiiiiiiff_"
//     the same, then length L and blend G: the samples cover the first L
//     units of length as G goes to 1.
// One point gives that point; two points a straight segment; zero-length
// segments are skipped (a point equal to its neighbour takes the previous
// tangent).

#include "engine/script/ScriptGlobals.h"

#include <cstdint>

namespace pelk::script::math {

std::uint16_t RoundedNonuniformSpline(ScriptHostCall& call);
std::uint16_t RoundedNonuniformSplineWithRotation(ScriptHostCall& call);
std::uint16_t RoundedNonuniformSplineLengthConstraintWithRotation(ScriptHostCall& call);

} // namespace pelk::script::math
