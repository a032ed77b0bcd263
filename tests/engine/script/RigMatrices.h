#pragma once
// Bone matrices and quaternions for the rig function tests, built from an
// axis, an angle in degrees, a per-axis scale and a translation, and the
// comparisons the tests make between them.

#include "engine/platform/math/EngineMath.h"
#include "engine/platform/math/MatrixBuilders.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace scripttest::rig {

using Matrix = std::array<float, 16>;
using Quat = std::array<float, 4>;

// The rotation of the given degrees about a unit axis.
inline Quat AxisAngle(float x, float y, float z, double degrees)
{
    const double half = degrees * 3.14159265358979323846 / 360.0;
    const double s = std::sin(half);
    return {static_cast<float>(x * s), static_cast<float>(y * s), static_cast<float>(z * s),
            static_cast<float>(std::cos(half))};
}
inline Quat Compose(const Quat& p, const Quat& q)  // q first, then p
{
    vexa::SQuaternion out;
    vexa::MultiplyQuaternions(out, {p[0], p[1], p[2], p[3]}, {q[0], q[1], q[2], q[3]});
    return {out.x, out.y, out.z, out.w};
}

// A bone: rotation q, rows scaled by s, translation t.
inline Matrix Bone(const Quat& q, std::array<float, 3> t = {0, 0, 0}, std::array<float, 3> s = {1, 1, 1})
{
    vexa::SMatrix44 m;
    vexa::MakeMatrixFromScaleQuaternionTranslation(m, {s[0], s[1], s[2], 0.0f}, {q[0], q[1], q[2], q[3]},
                                                   {t[0], t[1], t[2], 1.0f});
    Matrix out;
    for (int i = 0; i < 16; ++i)
        out[i] = m.m_afElement[i];
    return out;
}

// A B, A applied first (the engine's row-vector product).
inline Matrix Product(const Matrix& a, const Matrix& b)
{
    Matrix out{};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a[4 * r + k] * b[4 * k + c];
            out[4 * r + c] = sum;
        }
    }
    return out;
}
// The Euler rotation X(x) Y(y) Z(z) of the angles in radians, with t as row 3.
inline Matrix Euler(float x, float y, float z, std::array<float, 3> t = {0, 0, 0})
{
    vexa::SMatrix44 m;
    vexa::MakeRotationMatrixFromEuler(m, {x, y, z, 0.0f});
    Matrix out;
    for (int i = 0; i < 16; ++i)
        out[i] = m.m_afElement[i];
    out[12] = t[0];
    out[13] = t[1];
    out[14] = t[2];
    return out;
}

// M moved by o along its own rows 0 to 2.
inline Matrix Moved(Matrix m, float ox, float oy, float oz)
{
    for (int c = 0; c < 4; ++c)
        m[12 + c] += ox * m[c] + oy * m[4 + c] + oz * m[8 + c];
    return m;
}
// wa a + wb b over its length, in double precision.
inline Quat NormalisedSum(const Quat& a, float wa, const Quat& b, float wb)
{
    double q[4];
    double length = 0;
    for (int i = 0; i < 4; ++i) {
        q[i] = double(wa) * a[i] + double(wb) * b[i];
        length += q[i] * q[i];
    }
    length = std::sqrt(length);
    return {float(q[0] / length), float(q[1] / length), float(q[2] / length), float(q[3] / length)};
}

inline std::vector<float> Join(std::initializer_list<Matrix> matrices)
{
    std::vector<float> out;
    for (const Matrix& m : matrices)
        out.insert(out.end(), m.begin(), m.end());
    return out;
}
inline Matrix MatrixAt(const std::vector<float>& values, std::size_t n)
{
    Matrix out;
    for (int i = 0; i < 16; ++i)
        out[i] = values.at(16 * n + i);
    return out;
}

inline void ExpectNear(const Matrix& actual, const Matrix& expected, float tolerance, const char* what)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << what << " element " << i;
}
// Equal as rotations: q or -q.
inline void ExpectSameRotation(const Quat& actual, const Quat& expected, float tolerance, const char* what)
{
    const float d = actual[0] * expected[0] + actual[1] * expected[1] + actual[2] * expected[2] +
                    actual[3] * expected[3];
    const float sign = d < 0.0f ? -1.0f : 1.0f;
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(actual[i], sign * expected[i], tolerance) << what << " component " << i;
}

} // namespace scripttest::rig
