#include "engine/platform/math/MatrixBuilders.h"

#include <algorithm>
#include <cmath>

namespace vexa {

namespace {

void SetRotationRows(SMatrix44& out, const SVector4& r0, const SVector4& r1, const SVector4& r2)
{
    out.SetRow(0, {r0.x, r0.y, r0.z, 0.0f});
    out.SetRow(1, {r1.x, r1.y, r1.z, 0.0f});
    out.SetRow(2, {r2.x, r2.y, r2.z, 0.0f});
    out.SetRow(3, {0.0f, 0.0f, 0.0f, 1.0f});
}

// Every row of m times the 3x3 rotation r; w kept.
void RotateRows(SMatrix44& out, const SMatrix44& m, const SMatrix44& r)
{
    const SMatrix44 in = m;
    for (int row = 0; row < 4; ++row) {
        const SVector4 v = in.Row(row);
        out.SetRow(row, {v.x * r.At(0, 0) + v.y * r.At(1, 0) + v.z * r.At(2, 0),
                         v.x * r.At(0, 1) + v.y * r.At(1, 1) + v.z * r.At(2, 1),
                         v.x * r.At(0, 2) + v.y * r.At(1, 2) + v.z * r.At(2, 2), v.w});
    }
}

} // namespace

void MakeRotationMatrixFromEuler(SMatrix44& out, const SVector4& angles)
{
    float sx, cx, sy, cy, sz, cz;
    ComputeSinCos(angles.x, sx, cx);
    ComputeSinCos(angles.y, sy, cy);
    ComputeSinCos(angles.z, sz, cz);
    SetRotationRows(out, {cy * cz, cy * sz, -sy, 0}, {sx * sy * cz - cx * sz, sx * sy * sz + cx * cz, sx * cy, 0},
                    {cx * sy * cz + sx * sz, cx * sy * sz - sx * cz, cx * cy, 0});
}

namespace {

constexpr float kHalfPi = 1.5707964f;
constexpr float kNearZero = 1.1920929e-05f;     // 100 float epsilons
constexpr float kPairNearZero = 0.0011920929f;  // squared length of a degenerate (m12, m22)

// atan2f(y, x), or a quarter turn by the sign of y when x is nearly 0.
float GuardedAtan2(float y, float x)
{
    if (std::fabs(x) <= kNearZero)
        return y < 0.0f ? -kHalfPi : kHalfPi;
    return std::atan2(y, x);
}

} // namespace

void ExtractEulerAnglesFromMatrix(SVector4& out, const SMatrix44& m)
{
    const float b = std::clamp(-m.At(0, 2), -1.0f, 1.0f);
    const float fb = std::fabs(b);
    if (fb >= 0.9999881f && fb <= 1.0000119f) {
        out.y = b < 0.0f ? -kHalfPi : kHalfPi;
        out.z = 0.0f;
        out.x = GuardedAtan2(-m.At(2, 1), m.At(1, 1));
        return;
    }
    out.y = std::asin(b);
    out.z = GuardedAtan2(m.At(0, 1), m.At(0, 0));
    float y = m.At(1, 2), x = m.At(2, 2);
    if (!(y * y + x * x > kPairNearZero)) {
        // Rows 1 and 2 lost their pair: rebuild it from row 0's neighbours.
        float sz = 0.0f, cz = 1.0f;
        ComputeSinCos(out.z, sz, cz);
        y = m.At(1, 0) * cz * b + m.At(2, 0) * sz;
        x = m.At(2, 0) * cz * b - m.At(1, 0) * sz;
    }
    out.x = GuardedAtan2(y, x);
}

void MakeRotationMatrixFromQuaternion(SMatrix44& out, const SQuaternion& q)
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    SetRotationRows(out, {1 - 2 * y * y - 2 * z * z, 2 * x * y + 2 * w * z, 2 * x * z - 2 * w * y, 0},
                    {2 * x * y - 2 * w * z, 1 - 2 * z * z - 2 * x * x, 2 * y * z + 2 * w * x, 0},
                    {2 * x * z + 2 * w * y, 2 * y * z - 2 * w * x, 1 - 2 * x * x - 2 * y * y, 0});
}

namespace {

// The rotation rows about the axis as given.
void SetAxisRotationRows(SMatrix44& out, const SVector4& axis, float sine, float cosine)
{
    const float m = 1.0f - cosine, s = sine, c = cosine;
    const float x = axis.x, y = axis.y, z = axis.z;
    SetRotationRows(out, {x * x * m + c, x * y * m + z * s, x * z * m - y * s, 0},
                    {x * y * m - z * s, y * y * m + c, y * z * m + x * s, 0},
                    {x * z * m + y * s, y * z * m - x * s, z * z * m + c, 0});
}

} // namespace

void MakeRotationMatrixFromAxisSinCos(SMatrix44& out, const SVector4& u, float sine, float cosine)
{
    SVector4 axis = u;
    const float q = axis.x * axis.x + axis.y * axis.y + axis.z * axis.z;
    if (!(q >= 0.9999881f && q <= 1.0000119f)) {
        const float length = std::sqrt(q);
        axis = {axis.x / length, axis.y / length, axis.z / length, axis.w};
    }
    SetAxisRotationRows(out, axis, sine, cosine);
}

void MakeRotationMatrixFromAxisAngle(SMatrix44& out, const SVector4& n, float angle)
{
    float sine = 0.0f, cosine = 1.0f;
    ComputeSinCos(angle, sine, cosine);
    SetAxisRotationRows(out, n, sine, cosine);
}

bool InvertMatrix3x3(SMatrix44& out, const SMatrix44& m)
{
    const auto a = [&m](int row, int col) { return m.At(row, col); };
    const float det = a(0, 0) * (a(1, 1) * a(2, 2) - a(1, 2) * a(2, 1)) -
                      a(0, 1) * (a(1, 0) * a(2, 2) - a(1, 2) * a(2, 0)) +
                      a(0, 2) * (a(1, 0) * a(2, 1) - a(1, 1) * a(2, 0));
    if (det == 0.0f)
        return false;
    const float r = 1.0f / det;
    SMatrix44 inverse = SMatrix44::Identity();
    inverse.At(0, 0) = (a(1, 1) * a(2, 2) - a(1, 2) * a(2, 1)) * r;
    inverse.At(0, 1) = (a(0, 2) * a(2, 1) - a(0, 1) * a(2, 2)) * r;
    inverse.At(0, 2) = (a(0, 1) * a(1, 2) - a(0, 2) * a(1, 1)) * r;
    inverse.At(1, 0) = (a(1, 2) * a(2, 0) - a(1, 0) * a(2, 2)) * r;
    inverse.At(1, 1) = (a(0, 0) * a(2, 2) - a(0, 2) * a(2, 0)) * r;
    inverse.At(1, 2) = (a(0, 2) * a(1, 0) - a(0, 0) * a(1, 2)) * r;
    inverse.At(2, 0) = (a(1, 0) * a(2, 1) - a(1, 1) * a(2, 0)) * r;
    inverse.At(2, 1) = (a(0, 1) * a(2, 0) - a(0, 0) * a(2, 1)) * r;
    inverse.At(2, 2) = (a(0, 0) * a(1, 1) - a(0, 1) * a(1, 0)) * r;
    out = inverse;
    return true;
}

void ScaleMatrix(SMatrix44& out, const SMatrix44& m, const SVector4& s)
{
    const SVector4 f = s;
    for (int r = 0; r < 4; ++r) {
        const SVector4 v = m.Row(r);
        out.SetRow(r, {v.x * f.x, v.y * f.y, v.z * f.z, v.w});
    }
}

void PostMultiplyMatrixByTranslation(SMatrix44& out, const SMatrix44& m, const SVector4& t)
{
    const SVector4 u = t;
    for (int r = 0; r < 4; ++r) {
        const SVector4 v = m.Row(r);
        out.SetRow(r, {v.x + v.w * u.x, v.y + v.w * u.y, v.z + v.w * u.z, v.w});
    }
}

void TransposeMatrix(SMatrix44& out, const SMatrix44& m)
{
    const SMatrix44 in = m;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            out.At(r, c) = in.At(c, r);
    }
}

void RotateMatrixAroundZ(SMatrix44& out, const SMatrix44& m, float angle)
{
    float s, c;
    ComputeSinCos(angle, s, c);
    SMatrix44 r = SMatrix44::Identity();
    SetRotationRows(r, {c, s, 0, 0}, {-s, c, 0, 0}, {0, 0, 1, 0});
    RotateRows(out, m, r);
}

void RotateMatrixByEulerZYX(SMatrix44& out, const SMatrix44& m, const SVector4& angles)
{
    SMatrix44 r;
    MakeRotationMatrixFromEuler(r, angles);
    RotateRows(out, m, r);
}

void RotateMatrixByYawPitch(SMatrix44& out, const SMatrix44& m, const SVector4& angles)
{
    float sx, cx, sy, cy;
    ComputeSinCos(angles.x, sx, cx);
    ComputeSinCos(angles.y, sy, cy);
    SMatrix44 r;
    SetRotationRows(r, {cy, 0, -sy, 0}, {sx * sy, cx, sx * cy, 0}, {cx * sy, -sx, cx * cy, 0});
    RotateRows(out, m, r);
}

} // namespace vexa
