// Matrix inverses, rotations and matrices built from quaternions.

#include "engine/platform/math/EngineMath.h"

#include <cmath>

namespace vexa {

namespace {

float Dot3(const SVector4& a, const SVector4& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

SVector4 Cross3(const SVector4& a, const SVector4& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}

SVector4 Normalize3(const SVector4& v)
{
    const float length = std::sqrt(Dot3(v, v));
    return {v.x / length, v.y / length, v.z / length, 0.0f};
}

// Sets the translation row to 0 and column 3 to (0, 0, 0, 1).
void ClearAffineRest(SMatrix44& out)
{
    out.At(0, 3) = 0.0f;
    out.At(1, 3) = 0.0f;
    out.At(2, 3) = 0.0f;
    out.SetRow(3, {0.0f, 0.0f, 0.0f, 1.0f});
}

// The rotation rows of q, each with w 0 (q used as given).
void WriteQuaternionRows(SMatrix44& out, const SQuaternion& q)
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    out.SetRow(0, {1.0f - 2.0f * y * y - 2.0f * z * z, 2.0f * x * y + 2.0f * w * z,
                   2.0f * x * z - 2.0f * w * y, 0.0f});
    out.SetRow(1, {2.0f * x * y - 2.0f * w * z, 1.0f - 2.0f * z * z - 2.0f * x * x,
                   2.0f * y * z + 2.0f * w * x, 0.0f});
    out.SetRow(2, {2.0f * x * z + 2.0f * w * y, 2.0f * y * z - 2.0f * w * x,
                   1.0f - 2.0f * x * x - 2.0f * y * y, 0.0f});
}

} // namespace

bool InvertAffineMatrix(SMatrix44& out, const SMatrix44& m)
{
    const float m00 = m.At(0, 0), m01 = m.At(0, 1), m02 = m.At(0, 2);
    const float m10 = m.At(1, 0), m11 = m.At(1, 1), m12 = m.At(1, 2);
    const float m20 = m.At(2, 0), m21 = m.At(2, 1), m22 = m.At(2, 2);

    const float c00 = m11 * m22 - m12 * m21;
    const float c01 = m02 * m21 - m01 * m22;
    const float c02 = m01 * m12 - m02 * m11;
    const float det = m00 * c00 + m10 * c01 + m20 * c02;
    if (det == 0.0f)
        return false; // a flat 3x3 has no inverse; the caller keeps what it had

    const float invDet = 1.0f / det;
    SMatrix44 r;
    r.SetRow(0, {c00 * invDet, c01 * invDet, c02 * invDet, 0.0f});
    r.SetRow(1, {(m20 * m12 - m10 * m22) * invDet, (m00 * m22 - m20 * m02) * invDet,
                 (m10 * m02 - m00 * m12) * invDet, 0.0f});
    r.SetRow(2, {(m10 * m21 - m20 * m11) * invDet, (m20 * m01 - m00 * m21) * invDet,
                 (m00 * m11 - m10 * m01) * invDet, 0.0f});
    const SVector4 t = m.Row(3);
    r.SetRow(3, {-(t.x * r.At(0, 0) + t.y * r.At(1, 0) + t.z * r.At(2, 0)),
                 -(t.x * r.At(0, 1) + t.y * r.At(1, 1) + t.z * r.At(2, 1)),
                 -(t.x * r.At(0, 2) + t.y * r.At(1, 2) + t.z * r.At(2, 2)), 1.0f});
    out = r;
    return true;
}

void InvertRigidMatrix(SMatrix44& out, const SMatrix44& m)
{
    const SVector4 row0 = m.Row(0), row1 = m.Row(1), row2 = m.Row(2), t = m.Row(3);
    out.SetRow(0, {row0.x, row1.x, row2.x, 0.0f});
    out.SetRow(1, {row0.y, row1.y, row2.y, 0.0f});
    out.SetRow(2, {row0.z, row1.z, row2.z, 0.0f});
    out.SetRow(3, {-Dot3(t, row0), -Dot3(t, row1), -Dot3(t, row2), 1.0f});
}

void InvertOrthogonalMatrix(SMatrix44& out, const SMatrix44& m)
{
    const SVector4 rows[3] = {m.Row(0), m.Row(1), m.Row(2)};
    const SVector4 t = m.Row(3);
    SMatrix44 r;
    for (int i = 0; i < 3; ++i) {
        const float inverseSquare = 1.0f / Dot3(rows[i], rows[i]);
        r.At(0, i) = rows[i].x * inverseSquare;
        r.At(1, i) = rows[i].y * inverseSquare;
        r.At(2, i) = rows[i].z * inverseSquare;
        r.At(3, i) = -Dot3(t, rows[i]) * inverseSquare;
    }
    r.At(0, 3) = 0.0f;
    r.At(1, 3) = 0.0f;
    r.At(2, 3) = 0.0f;
    r.At(3, 3) = 1.0f;
    out = r;
}

bool InvertMatrix(SMatrix44& out, const SMatrix44& m, float* pDeterminant)
{
    const float a00 = m.At(0, 0), a01 = m.At(0, 1), a02 = m.At(0, 2), a03 = m.At(0, 3);
    const float a10 = m.At(1, 0), a11 = m.At(1, 1), a12 = m.At(1, 2), a13 = m.At(1, 3);
    const float a20 = m.At(2, 0), a21 = m.At(2, 1), a22 = m.At(2, 2), a23 = m.At(2, 3);
    const float a30 = m.At(3, 0), a31 = m.At(3, 1), a32 = m.At(3, 2), a33 = m.At(3, 3);

    // 2x2 minors of the top two rows (s) and of the bottom two rows (c).
    const float s0 = a00 * a11 - a10 * a01;
    const float s1 = a00 * a12 - a10 * a02;
    const float s2 = a00 * a13 - a10 * a03;
    const float s3 = a01 * a12 - a11 * a02;
    const float s4 = a01 * a13 - a11 * a03;
    const float s5 = a02 * a13 - a12 * a03;
    const float c0 = a20 * a31 - a30 * a21;
    const float c1 = a20 * a32 - a30 * a22;
    const float c2 = a20 * a33 - a30 * a23;
    const float c3 = a21 * a32 - a31 * a22;
    const float c4 = a21 * a33 - a31 * a23;
    const float c5 = a22 * a33 - a32 * a23;

    const float det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    if (pDeterminant != nullptr)
        *pDeterminant = det;
    // A singular matrix still gets the (non-finite) cofactor product written,
    // never stale contents; the result tells the caller.
    const float k = 1.0f / det;

    SMatrix44 r;
    r.SetRow(0, {(a11 * c5 - a12 * c4 + a13 * c3) * k, (-a01 * c5 + a02 * c4 - a03 * c3) * k,
                 (a31 * s5 - a32 * s4 + a33 * s3) * k, (-a21 * s5 + a22 * s4 - a23 * s3) * k});
    r.SetRow(1, {(-a10 * c5 + a12 * c2 - a13 * c1) * k, (a00 * c5 - a02 * c2 + a03 * c1) * k,
                 (-a30 * s5 + a32 * s2 - a33 * s1) * k, (a20 * s5 - a22 * s2 + a23 * s1) * k});
    r.SetRow(2, {(a10 * c4 - a11 * c2 + a13 * c0) * k, (-a00 * c4 + a01 * c2 - a03 * c0) * k,
                 (a30 * s4 - a31 * s2 + a33 * s0) * k, (-a20 * s4 + a21 * s2 - a23 * s0) * k});
    r.SetRow(3, {(-a10 * c3 + a11 * c1 - a12 * c0) * k, (a00 * c3 - a01 * c1 + a02 * c0) * k,
                 (-a30 * s3 + a31 * s1 - a32 * s0) * k, (a20 * s3 - a21 * s1 + a22 * s0) * k});
    out = r;
    return det != 0.0f && std::isfinite(det);
}

void MakeLookRotationMatrix(SMatrix44& out, const SVector4& forward, const SVector4& up)
{
    // The side axis is taken from the forward direction before it is
    // normalised; only its direction matters.
    const SVector4 row2 = Normalize3(forward);
    const SVector4 row0 = Normalize3(Cross3(up, forward));
    const SVector4 row1 = Cross3(row2, row0);
    out.SetRow(0, row0);
    out.SetRow(1, row1);
    out.SetRow(2, row2);
    out.SetRow(3, {0.0f, 0.0f, 0.0f, 1.0f});
}

void MakeRotationMatrixX(SMatrix44& out, const SMatrix44& m, float angle)
{
    float s = 0.0f;
    float c = 0.0f;
    ComputeSinCos(angle, s, c);
    for (int r = 0; r < 4; ++r) {
        const SVector4 row = m.Row(r);
        out.SetRow(r, {row.x, row.y * c - row.z * s, row.y * s + row.z * c, row.w});
    }
}

void MakeRotationMatrixY(SMatrix44& out, const SMatrix44& m, float angle)
{
    float s = 0.0f;
    float c = 0.0f;
    ComputeSinCos(angle, s, c);
    for (int r = 0; r < 4; ++r) {
        const SVector4 row = m.Row(r);
        out.SetRow(r, {row.x * c + row.z * s, row.y, row.z * c - row.x * s, row.w});
    }
}

void MultiplyRotationParts(SMatrix44& out, const SMatrix44& a, const SMatrix44& b)
{
    SMatrix44 r;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            r.At(row, col) = b.At(row, 0) * a.At(0, col) + b.At(row, 1) * a.At(1, col) +
                             b.At(row, 2) * a.At(2, col);
        }
    }
    ClearAffineRest(r);
    out = r;
}

void MakeMatrixFromQuaternionTranslation(SMatrix44& out, const SQuaternion& q, const SVector4& t)
{
    const SVector4 translation = t; // t may live inside out
    WriteQuaternionRows(out, q);
    out.SetRow(3, {translation.x, translation.y, translation.z, 1.0f});
}

void MakeMatrixFromScaleQuaternionTranslation(SMatrix44& out, const SVector4& scale,
                                              const SQuaternion& q, const SVector4& t)
{
    const SVector4 s = scale;
    const SVector4 translation = t;
    WriteQuaternionRows(out, q);
    const float factors[3] = {s.x, s.y, s.z};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            out.At(r, c) *= factors[r];
    }
    out.SetRow(3, {translation.x, translation.y, translation.z, 1.0f});
}

} // namespace vexa
