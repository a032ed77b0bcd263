#pragma once
// Rotations about a given axis and planes through three points, on the
// vectors of EngineMath.h. The axis is used as given (not normalised).

#include "engine/platform/math/EngineMath.h"

namespace vexa {

// v c + (u x v) s + u (u . v)(1 - c) with s, c of angle by ComputeSinCos
// (the Rodrigues form); w = v.w.
void RotateVectorAroundAxisByAngle(SVector4& out, const SVector4& v, const SVector4& u, float angle);

// The rotation about u by the angle whose full sine and cosine are given:
// w = sqrt(c / 2 + 1 / 2), h = sqrt(1 / 2 - c / 2), negative when s < 0;
// out = (u.x h, u.y h, u.z h, w).
void MakeQuaternionFromAxisSinCos(SQuaternion& out, const SVector4& u, float s, float c);

// The plane (n, d) through a, b and c: n = normalise((a - b) x (a - c))
// over x, y, z (a zero cross product gives the zero normal, an infinite
// squared length NaN), d = -(n . a).
SVector4 MakePlaneFromPoints(const SVector4& a, const SVector4& b, const SVector4& c);

} // namespace vexa
