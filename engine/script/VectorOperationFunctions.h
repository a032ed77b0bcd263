#pragma once
// The scripts' vector functions that pick their arithmetic from an integer
// operation code, pelk::math. Each walks its sources with optional strides
// (a trailing stride argument per source; absent means 1, 0 reuses the
// first element for every i); the destination never has a stride. Element
// i of every source is read before destination element i is written.
//
//   VectorBasicOperation  "iiiiiiii*_"   n, d, a, b, code[, stride a, stride b]
//       0 a + b, 1 a - b, 2 a * b, 3 a / b per component; 4-7 the same in
//       x, y, z with w taken from a. A divisor whose ceiling is 0 (every
//       value in (-1, 0]) gives 0 in its component.
//   VectorScaleFloat      "iiiiiiii*_"   n, d, s, K (floats), code[, stride s, stride K]
//   VectorScaleAddFloat   "iiiiiiiiii*_" n, d, a, K (floats), b, code[, stride a, stride K, stride b]
//       vector codes 0-2 and 4-6, whole-matrix codes 3 and 7 (operands of
//       16 floats, element i of a matrix source 64 bytes times i times its
//       stride from its start); the divide codes test K with the same
//       zero-divisor rule and write the row's zero form.
//
// A code outside the table writes nothing and the call succeeds; a code
// that is not an integer, or an operand that does not check out, fails the
// call before anything is written. Nothing is pushed.

#include "engine/script/ScriptGlobals.h"

#include <cstdint>

namespace pelk::script::math {

std::uint16_t VectorBasicOperation(ScriptHostCall& call);
std::uint16_t VectorScaleFloat(ScriptHostCall& call);
std::uint16_t VectorScaleAddFloat(ScriptHostCall& call);

} // namespace pelk::script::math
