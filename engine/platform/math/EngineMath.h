#pragma once
// Engine maths: plain float vectors, 4x4 matrices and quaternions, and the
// engine's own sine and cosine. Camera, model, collision, effect, map and
// layout code all build on these.
//
// Conventions:
//   - SVector4 holds (x, y, z, w); 3-vector operations read x, y, z only.
//   - SMatrix44 is row-major (element (r, c) at index 4r + c). Points and
//     directions are row vectors multiplied on the left: v' = v * M. Rows 0-2
//     are the transformed X, Y and Z axes, row 3 the translation, and column 3
//     is (0, 0, 0, 1) for affine matrices. A * B applies A first, then B.
//   - SQuaternion is (x, y, z, w) with w the scalar part; products are
//     Hamilton products and a unit quaternion rotates by v' = q v q*.
//   - Angles are radians. The look rotation builds X = up x forward, so up +Y
//     and forward +Z give the identity basis (X right, Y up, Z forward).
//
// Every output parameter may alias an input. Apart from InvertAffineMatrix
// and InvertMatrix nothing checks its inputs: normalising a zero vector or
// quaternion yields non-finite values, as it always has in the engine.

namespace vexa {

struct SVector4 {
    float x, y, z, w;

    friend bool operator==(const SVector4&, const SVector4&) = default;
};

struct SQuaternion {
    float x, y, z, w;

    static constexpr SQuaternion Identity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }

    friend bool operator==(const SQuaternion&, const SQuaternion&) = default;
};

struct SMatrix44 {
    float m_afElement[16]; // row-major: element (r, c) at 4r + c

    float& At(int r, int c) { return m_afElement[4 * r + c]; }
    float At(int r, int c) const { return m_afElement[4 * r + c]; }

    SVector4 Row(int r) const
    {
        return {At(r, 0), At(r, 1), At(r, 2), At(r, 3)};
    }
    void SetRow(int r, const SVector4& v)
    {
        At(r, 0) = v.x;
        At(r, 1) = v.y;
        At(r, 2) = v.z;
        At(r, 3) = v.w;
    }

    static constexpr SMatrix44 Identity()
    {
        return {{1.0f, 0.0f, 0.0f, 0.0f,
                 0.0f, 1.0f, 0.0f, 0.0f,
                 0.0f, 0.0f, 1.0f, 0.0f,
                 0.0f, 0.0f, 0.0f, 1.0f}};
    }

    friend bool operator==(const SMatrix44&, const SMatrix44&) = default;
};

// ---- Sine and cosine --------------------------------------------------------
// The engine's own sine and cosine: the angle is reduced to the first quadrant
// with single-precision multiples of pi, then evaluated with short Taylor
// polynomials (sine to t^5, cosine to t^6), switching to the co-function near
// pi/2. The error is below 1.3e-5 within one turn and 2.1e-5 up to 100
// radians. An angle of exactly 0 gives exactly (0, 1); an infinite or NaN
// angle gives NaN.
void ComputeSinCos(float angle, float& sine, float& cosine);
float ComputeSin(float angle);
float ComputeCos(float angle);

// cos(angle) + a^2 * (1 - cos(angle)): a diagonal term of the rotation matrix
// about a unit axis whose component is a.
float AxisAngleDiagonalTerm(float a, float angle);

// ---- Vectors ----------------------------------------------------------------
// x*row0 + y*row1 + z*row2 + w*row3 of m.
SVector4 TransformVectorByMatrix(const SVector4& v, const SMatrix44& m);
// Each row of `rows` transformed by m, that is the product rows * m.
SMatrix44 TransformVectorByMatrix(const SMatrix44& rows, const SMatrix44& m);
// out = v * m, the same product as above written lane by lane.
void TransformVector4ByMatrix(SVector4& out, const SMatrix44& m, const SVector4& v);

// x' = x*c + z*s, z' = z*c - x*s; y and w kept.
void RotateVectorAroundYAxis(SVector4& out, const SVector4& v, float angle);
// xyz divided by their length; w copied.
void NormalizeVector3KeepW(SVector4& out, const SVector4& v);

// ---- Matrices ---------------------------------------------------------------
// Inverse of an affine matrix (3x3 part plus translation). Returns false and
// leaves out untouched when the 3x3 determinant is exactly 0.
bool InvertAffineMatrix(SMatrix44& out, const SMatrix44& m);
// Inverse of a rotation-and-translation matrix: transposed 3x3, translation
// -(t.row0, t.row1, t.row2).
void InvertRigidMatrix(SMatrix44& out, const SMatrix44& m);
// Inverse when the three axis rows are orthogonal but scaled: column i of the
// result is row i divided by its squared length.
void InvertOrthogonalMatrix(SMatrix44& out, const SMatrix44& m);
// General 4x4 inverse by cofactors. Always writes out; returns false when the
// determinant is 0 or not finite, in which case out holds non-finite values.
// The determinant goes to *pDeterminant when given.
bool InvertMatrix(SMatrix44& out, const SMatrix44& m, float* pDeterminant = nullptr);

// row2 = normalize(forward), row0 = normalize(up x forward), row1 = row2 x row0,
// no translation. forward parallel to up gives non-finite rows.
void MakeLookRotationMatrix(SMatrix44& out, const SVector4& forward, const SVector4& up);
// m followed by a rotation about X (resp. Y) by angle: every row of m rotated.
void MakeRotationMatrixX(SMatrix44& out, const SMatrix44& m, float angle);
void MakeRotationMatrixY(SMatrix44& out, const SMatrix44& m, float angle);
// out's 3x3 = b's 3x3 * a's 3x3; translation 0; column 3 = (0, 0, 0, 1).
void MultiplyRotationParts(SMatrix44& out, const SMatrix44& a, const SMatrix44& b);
// Rotation rows of q (used as given, not normalised), row 3 = (t.xyz, 1).
void MakeMatrixFromQuaternionTranslation(SMatrix44& out, const SQuaternion& q, const SVector4& t);
// As above with rotation row i scaled by component i of scale: scale, then
// rotate, then translate.
void MakeMatrixFromScaleQuaternionTranslation(SMatrix44& out, const SVector4& scale,
                                              const SQuaternion& q, const SVector4& t);

// ---- Quaternions ------------------------------------------------------------
// Rotation of m's 3x3 part (trace method, largest-diagonal fallback).
void MakeQuaternionFromMatrix(SQuaternion& out, const SMatrix44& m);
// qz * qy * qx for angles (x, y, z): X applied first, then Y, then Z.
void MakeQuaternionFromEulerAngles(SQuaternion& out, const SVector4& angles);
// Shortest-arc rotation taking unit direction a to unit direction b; opposite
// directions give a half turn about an axis perpendicular to a.
void MakeQuaternionFromTwoVectors(SQuaternion& out, const SVector4& a, const SVector4& b);
// a * b (Hamilton product).
void MultiplyQuaternions(SQuaternion& out, const SQuaternion& a, const SQuaternion& b);
// q divided by its length over all four components.
void NormalizeQuaternion(SQuaternion& out, const SQuaternion& q);
// out.xyz = q v q*, out.w = v.w.
void RotateVectorByQuaternion(SVector4& out, const SQuaternion& q, const SVector4& v);
// The unit quaternion q raised to the real power s: the same axis, the angle
// times s. A vector part shorter than 25 x 2^-21 (no usable axis) gives q
// unchanged.
void QuaternionPow(SQuaternion& out, const SQuaternion& q, float s);

// ---- Quaternion axis and angle -------------------------------------------------
// (SlerpQuaternion is VectorGeometry.h's.)
// The rotation of q (normalised first) as (unit axis x, y, z, angle in
// radians, 0 to 2 pi); (0, 0, 1, 0) when the sine of the half angle lies
// within 0.0011920929 of 0, or q is zero.
void QuaternionToAxisAngle(SVector4& out, const SQuaternion& q);

} // namespace vexa
