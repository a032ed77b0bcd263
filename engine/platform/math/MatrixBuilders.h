#pragma once
// Rotation matrices from Euler angles, quaternions and axes, and the small
// matrix edits the script maths, materials and effects share, in the
// engine's row-vector convention (EngineMath.h). Every output may alias an
// input. Rotation builders write rows 0-2 with w 0 and row 3 (0, 0, 0, 1).

#include "engine/platform/math/EngineMath.h"

namespace vexa {

// X(x) Y(y) Z(z) for angles (x, y, z) in radians: turned about x first.
void MakeRotationMatrixFromEuler(SMatrix44& out, const SVector4& angles);
// The rotation rows of q, used as given (not normalised).
void MakeRotationMatrixFromQuaternion(SMatrix44& out, const SQuaternion& q);
// About axis u by the given sine and cosine; u is used as given when its
// squared length lies within [0.9999881, 1.0000119], else normalised (a
// zero axis gives non-finite values).
void MakeRotationMatrixFromAxisSinCos(SMatrix44& out, const SVector4& u, float sine, float cosine);
// About axis n by angle (radians, right-hand rule), with ComputeSinCos's
// sine and cosine; n is used as given, so a zero axis gives the cosine
// times the identity in rows 0-2. Never fails.
void MakeRotationMatrixFromAxisAngle(SMatrix44& out, const SVector4& n, float angle);

// The angles (x, y, z) in radians whose MakeRotationMatrixFromEuler gives
// m's rotation; w is not written. Near gimbal lock (|m02| within 1.2e-5 of
// 1) y is a quarter turn and z is 0. Never fails.
void ExtractEulerAnglesFromMatrix(SVector4& out, const SMatrix44& m);

// Upper 3x3 inverted, row 3 and the last column (0, 0, 0, 1). False, with
// out left as it was, when the 3x3 determinant is exactly 0.
bool InvertMatrix3x3(SMatrix44& out, const SMatrix44& m);
// Every row's x, y, z multiplied by s.x, s.y, s.z: M diag(s); w kept.
void ScaleMatrix(SMatrix44& out, const SMatrix44& m, const SVector4& s);
// M T(t): every row's x, y, z gain that row's w times t; w kept.
void PostMultiplyMatrixByTranslation(SMatrix44& out, const SMatrix44& m, const SVector4& t);
void TransposeMatrix(SMatrix44& out, const SMatrix44& m);

// M X(angle) and M Y(angle), every row, w kept: the rotations of
// MakeRotationMatrixX and MakeRotationMatrixY under the names of the set.
inline void RotateMatrixAroundX(SMatrix44& out, const SMatrix44& m, float angle)
{
    MakeRotationMatrixX(out, m, angle);
}
inline void RotateMatrixAroundY(SMatrix44& out, const SMatrix44& m, float angle)
{
    MakeRotationMatrixY(out, m, angle);
}
// M Z(angle), every row, w kept.
void RotateMatrixAroundZ(SMatrix44& out, const SMatrix44& m, float angle);
// M times the rotation of MakeRotationMatrixFromEuler; w kept.
void RotateMatrixByEulerZYX(SMatrix44& out, const SMatrix44& m, const SVector4& angles);
// M X(x) Y(y) for angles (x, y); w kept.
void RotateMatrixByYawPitch(SMatrix44& out, const SMatrix44& m, const SVector4& angles);

} // namespace vexa
