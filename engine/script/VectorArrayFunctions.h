#pragma once
// The scripts' vector arrays, pelk::math: arrays of element type 3 (four
// floats x, y, z, w) created in the run's arena, filled with constants or
// repeated patterns, copied, swapped, and read or written one component at
// a time. Operands are {array handle, element index} pairs checked by the
// calling frame before anything is written; a bad handle, index, count or
// an argument of the wrong kind fails the call.
//
// Creating functions (argument 0 the element count n; push the handle):
//   RefVectorZero, RefVectorOne, RefVectorUnitX/Y/Z/W   "i_i"   every element the constant
//   RefVectorUnitSRT  "i_i"  by i mod 3: (1, 1, 1, w with all bits set), (0, 0, 0, 1), (0, 0, 0, 1)
//   Vector4Array      "i*_i" n, then up to four component values (integer or decimal)
// A count of 0 or less makes an empty array; a count above the descriptor's
// 24 bits, or an arena without room, fails the call.
//
// Fills (nothing pushed):
//   VectorZero, VectorUnitX/Y/Z/W, VectorZeroHomo       "iii_"  n, d
//   Vector4ArrayFill             "iiiiii_"  n repetitions, m vectors per pattern, d, pattern p
//   Vector4ArrayFillWithDecimal  "iiii_"    n, m, d, then up to 16 pattern floats as decimals
//       (a non-decimal leaves its float 0; m above 4 fails the call)
//
// Copies (nothing pushed):
//   VectorCopy, VectorCopyXYZ  "iiiii*_"  n, d, s[, stride d[, stride s]]; the sources are read
//       before anything is written, so overlapping ranges copy as memmove does; XYZ keeps d's w
//   VectorSwap                 "iiiii_"   n, a, b
//   Lists are references to ScriptCountedArray structures {Count, Elements}; m is vectors
//   per block, block k starts at vector k m of its operand. Every entry and every block is
//   checked before anything is written: a reference to no such structure, an entry of the
//   wrong kind or a block outside its array fails the call.
//   VectorCopyWithIndexArray   "iiiiir_"  m, d, s, list: block i of d = block list[i] of s
//   VectorCopyWith2IndexArray  "iiiiirr_" m, d, s, list D, list S: block D[i] of d = block S[i]
//       of s, for i below D's Count
//   VectorSelectWithBooleanArray "iiriiiiii_" m, d, list (argument 3), a, stride of a, b[,
//       stride of b]: block i of d = the m vectors of a from i m (stride of a) when entry i is
//       true, else those of b from i m (stride of b). The registered letters place the
//       reference at argument 2; calls follow the layout read here, and a call whose
//       argument 3 is no list reference fails.
//
// A view of an object's parameter (pushes its handle, or 0 when the object has no vector or
// matrix parameter of that name):
//   Vector4ArrayWithObjectParameter "iiiiib_i" most vectors c, object array, index, name hash,
//       first element e, flag: an array over the parameter's own data from element e (at most
//       the element count), of min(c, vectors left) vectors, four per matrix; writes through
//       it change the parameter. The flag sets descriptor bit 31.
//
// Components:
//   VectorGetElements   "iiii_*"  n, s, mask: pushes s[i].c for every component c (x, y, z, w:
//       bits 1, 2, 4, 8) set in the mask, component-major; returns the number pushed
//   VectorSetElements   "iiii*_"  n, d, mask, values in the same order; a value that is absent
//       or not a decimal leaves its component unchanged
//   VectorToFloatXYZ    "iiiiiiiii_"   n, fx, fy, fz, v
//   Vector3DFromMatrix  "iiiiiiiiiii_" n, d0, d1, d2, d3, matrices m: rows 0-2 with w = 0,
//       row 3 with w = 1

#include "engine/script/ScriptGlobals.h"

#include <cstdint>

namespace pelk::script::math {

std::uint16_t RefVectorZero(ScriptHostCall& call);
std::uint16_t RefVectorOne(ScriptHostCall& call);
std::uint16_t RefVectorUnitX(ScriptHostCall& call);
std::uint16_t RefVectorUnitY(ScriptHostCall& call);
std::uint16_t RefVectorUnitZ(ScriptHostCall& call);
std::uint16_t RefVectorUnitW(ScriptHostCall& call);
std::uint16_t RefVectorUnitSRT(ScriptHostCall& call);
std::uint16_t Vector4Array(ScriptHostCall& call);

std::uint16_t VectorZero(ScriptHostCall& call);
std::uint16_t VectorUnitX(ScriptHostCall& call);
std::uint16_t VectorUnitY(ScriptHostCall& call);
std::uint16_t VectorUnitZ(ScriptHostCall& call);
std::uint16_t VectorUnitW(ScriptHostCall& call);
std::uint16_t VectorZeroHomo(ScriptHostCall& call);
std::uint16_t Vector4ArrayFill(ScriptHostCall& call);
std::uint16_t Vector4ArrayFillWithDecimal(ScriptHostCall& call);

std::uint16_t VectorCopy(ScriptHostCall& call);
std::uint16_t VectorCopyXYZ(ScriptHostCall& call);
std::uint16_t VectorSwap(ScriptHostCall& call);
std::uint16_t VectorCopyWithIndexArray(ScriptHostCall& call);
std::uint16_t VectorCopyWith2IndexArray(ScriptHostCall& call);
std::uint16_t VectorSelectWithBooleanArray(ScriptHostCall& call);
std::uint16_t Vector4ArrayWithObjectParameter(ScriptHostCall& call);

std::uint16_t VectorGetElements(ScriptHostCall& call);
std::uint16_t VectorSetElements(ScriptHostCall& call);
std::uint16_t VectorToFloatXYZ(ScriptHostCall& call);
std::uint16_t Vector3DFromMatrix(ScriptHostCall& call);

} // namespace pelk::script::math
