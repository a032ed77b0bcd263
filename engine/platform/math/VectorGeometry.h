#pragma once
// Vector and quaternion geometry that the script maths, effects, collision
// and material code share: rotations about the X and Z axes and about a unit
// axis, quaternion powers, directions from two angles, perpendicular
// vectors, and the two spherical interpolations (quaternions, and unit
// 4-vectors through their midpoint). Conventions are those of EngineMath.h;
// every output may alias an input. Nothing checks its inputs: degenerate
// vectors give non-finite results.

#include "engine/platform/math/EngineMath.h"

namespace vexa {

// y' = y c - z s, z' = y s + z c with s, c from ComputeSinCos; x and w kept.
void RotateVectorAroundX(SVector4& out, const SVector4& v, float angle);
// x' = x c - y s, y' = x s + y c; z and w kept.
void RotateVectorAroundZ(SVector4& out, const SVector4& v, float angle);
// xyz = v c + (k x v) s + k (k . v)(1 - c) (Rodrigues) for a unit axis k
// and the sine and cosine of the angle; w = v.w.
void RotateVectorAroundAxis(SVector4& out, const SVector4& v, const SVector4& k, float sine, float cosine);

// QuaternionPow (the rotation of a unit quaternion with its angle
// multiplied by a power) is EngineMath.h's.

// The unit vector (-sin a cos b, -sin b, -cos a cos b), w 0, for angles a
// and b in degrees.
void MakeDirectionFromAngles(SVector4& out, float degreesA, float degreesB);
// All four floats finite.
bool VectorIsAllFinite(const SVector4& v);

// A unit vector perpendicular to v's x, y, z (w 0), from the axis plane
// its smallest components pick.
void MakePerpendicularVector(SVector4& out, const SVector4& v);
// first: a unit vector perpendicular to v; second: v x first normalised;
// both w 0.
void MakePerpendicularVectors(SVector4& first, SVector4& second, const SVector4& v);

// Spherical interpolation of quaternions by polynomial sine ratios, through
// -b when a . b < 0; t is not clamped; nothing is normalised.
void SlerpQuaternion(SQuaternion& out, const SQuaternion& a, const SQuaternion& b, float t);
// Spherical interpolation of unit 4-vectors in two halves through their
// normalised midpoint; nearly equal or opposite vectors take the
// renormalised linear blend.
void SlerpVectorsViaMidpoint(SVector4& out, const SVector4& a, const SVector4& b, float t);

} // namespace vexa
