#pragma once
// Small view helpers other subsystems build on: the viewport matrix, a look
// rotation that copes with looking straight up or down, and the heading of
// a direction.

#include "engine/platform/math/EngineMath.h"

#include <array>

// Rows (w/2, 0, 0, 0), (0, -h/2, 0, 0), (0, 0, f - n, 0), (w/2, h/2, n, 1):
// for row vectors, x and y from -1..1 to 0..w and h..0, depth from 0..1 to
// n..f.
void MakeViewportMatrix(vexa::SMatrix44& out, float fWidth, float fHeight, float fDepthMin, float fDepthMax);

// Three rows of a rotation looking along forward: row 2 the normalised
// forward, row 0 normalise(up x forward), row 1 row 2 x row 0, each with a
// fourth component of 0. Looking straight up or down (forward's x and z
// within 25/2097152 of 0) the up vector becomes (0, 0, -y) when up points
// up, else (0, 0, y), with y forward's normalised y.
void MakeLookRotationMatrixB(std::array<vexa::SVector4, 3>& out, const vexa::SVector4& forward,
                             const vexa::SVector4& up);

// (0, 1, 0, 0).
const vexa::SVector4& GetDefaultUpVector();

// The heading of a direction in [0, 2 pi): 0 along +z, pi/2 along +x. A
// zero vector has no heading and gives 0.
float GetHeadingAngle(const vexa::SVector4& v);
