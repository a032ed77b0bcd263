#pragma once
// The scripts' vector measures and tests, pelk::math: functions that hand
// their answers back as results, one or two per element, in ascending
// element order (both results of element i before those of i + 1). Lengths
// and dots use x, y, z unless w is named; sums run x, y, z, then w.
//
//   LengthOf, LengthOfQuaternion (with w)      "iii_*"       n, s           length of s
//   LengthVecToVec                             "iiiii_*"     n, a, b        length of b - a
//   LengthOfArray                              "iiiii_"      n, f, s        f[i] = length of s (nothing pushed)
//   LengthBetween                              "iiiiiii_*"   n, p, q, r     distance of r from the line p q,
//                                                                           then the line parameter t of its foot
//   VectorDot                                  "iiiii*_*"    n, a, b[, w flag[, stride a, stride b[, f]]]
//       the three-component dot, or the four-component one when the flag
//       (an integer) is not 0; with a float operand (arguments 8 and 9)
//       each dot is also written to f[i].
//   VectorIntersectPlaneLine                   "iiiiiiiii_*" n, d, plane, p, q
//       a boolean (the line p q meets the plane), then t; on a hit
//       d = p + t (q - p) with w 1. A line within 1.1920929e-05 of parallel
//       pushes false and N . (q - p) and leaves d.
//   VectorIsAll/AnyEqual, Less, LessEqual      "iiiii_*"     n, a, b        ordered compares of x, y, z, w
//   VectorIsAll/AnyNaN, Infinity, Numeric      "iii_*"       n, s           bit classes, either sign
//
// A count of 0 pushes nothing. A negative count, an operand or argument
// that does not check out, or a result that does not fit on the stack
// fails the call (no array is written then, apart from the elements done
// before the stack ran out).

#include "engine/script/ScriptGlobals.h"

#include <cstdint>

namespace pelk::script::math {

std::uint16_t LengthOf(ScriptHostCall& call);
std::uint16_t LengthOfQuaternion(ScriptHostCall& call);
std::uint16_t LengthVecToVec(ScriptHostCall& call);
std::uint16_t LengthOfArray(ScriptHostCall& call);
std::uint16_t LengthBetween(ScriptHostCall& call);
std::uint16_t VectorDot(ScriptHostCall& call);
std::uint16_t VectorIntersectPlaneLine(ScriptHostCall& call);
std::uint16_t VectorIsAllEqual(ScriptHostCall& call);
std::uint16_t VectorIsAnyEqual(ScriptHostCall& call);
std::uint16_t VectorIsAllLess(ScriptHostCall& call);
std::uint16_t VectorIsAnyLess(ScriptHostCall& call);
std::uint16_t VectorIsAllLessEqual(ScriptHostCall& call);
std::uint16_t VectorIsAnyLessEqual(ScriptHostCall& call);
std::uint16_t VectorIsAllNaN(ScriptHostCall& call);
std::uint16_t VectorIsAnyNaN(ScriptHostCall& call);
std::uint16_t VectorIsAllInfinity(ScriptHostCall& call);
std::uint16_t VectorIsAnyInfinity(ScriptHostCall& call);
std::uint16_t VectorIsAllNumeric(ScriptHostCall& call);
std::uint16_t VectorIsAnyNumeric(ScriptHostCall& call);

} // namespace pelk::script::math
