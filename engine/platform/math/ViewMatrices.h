#pragma once
// Camera matrices in the engine's row-vector convention (EngineMath.h):
// right-handed view, orthographic and perspective projections.

#include "engine/platform/math/EngineMath.h"

namespace vexa {

// The view matrix of an eye at e looking along f with up u: z = normalise(f),
// x = normalise(u x z), y = z x x as columns 0-2, row 3 = (-(x . e),
// -(y . e), -(z . e), 1). Normalising a zero vector gives zero; an infinite
// squared length gives NaN.
void MakeLookToViewMatrix(SMatrix44& out, const SVector4& e, const SVector4& f, const SVector4& u);

// Flags bit 2 (value 2) selects the [0, 1] depth form. e divides m33.
void MakeOrthoMatrixRH(SMatrix44& out, float width, float height, float n, float f, int flags, float e);
// fov is the vertical field of view in radians; e divides m11.
void MakePerspectiveFovMatrixRH(SMatrix44& out, float fov, float aspect, float n, float f, int flags, float e);

} // namespace vexa
