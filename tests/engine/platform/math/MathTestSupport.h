#pragma once
// Comparisons and sample values shared by the engine maths tests.

#include "engine/platform/math/EngineMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace vexa {

inline std::ostream& operator<<(std::ostream& os, const SVector4& v)
{
    return os << '(' << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ')';
}

inline std::ostream& operator<<(std::ostream& os, const SQuaternion& q)
{
    return os << "q(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ')';
}

inline std::ostream& operator<<(std::ostream& os, const SMatrix44& m)
{
    os << '[';
    for (int r = 0; r < 4; ++r)
        os << (r == 0 ? "" : " | ") << m.Row(r);
    return os << ']';
}

} // namespace vexa

namespace mathtest {

inline ::testing::AssertionResult VectorNear(const vexa::SVector4& actual,
                                             const vexa::SVector4& expected, float tolerance)
{
    const float a[4] = {actual.x, actual.y, actual.z, actual.w};
    const float e[4] = {expected.x, expected.y, expected.z, expected.w};
    for (int i = 0; i < 4; ++i) {
        if (!(std::fabs(a[i] - e[i]) <= tolerance))
            return ::testing::AssertionFailure() << actual << " is not within " << tolerance
                                                 << " of " << expected;
    }
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult QuaternionNear(const vexa::SQuaternion& actual,
                                                 const vexa::SQuaternion& expected,
                                                 float tolerance)
{
    const vexa::SVector4 a{actual.x, actual.y, actual.z, actual.w};
    const vexa::SVector4 e{expected.x, expected.y, expected.z, expected.w};
    if (VectorNear(a, e, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual << " is not within " << tolerance << " of "
                                         << expected;
}

// q and -q are the same rotation.
inline ::testing::AssertionResult SameRotation(const vexa::SQuaternion& actual,
                                               const vexa::SQuaternion& expected, float tolerance)
{
    const vexa::SQuaternion negated{-expected.x, -expected.y, -expected.z, -expected.w};
    if (QuaternionNear(actual, expected, tolerance) || QuaternionNear(actual, negated, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual << " is not the rotation " << expected;
}

inline ::testing::AssertionResult MatrixNear(const vexa::SMatrix44& actual,
                                             const vexa::SMatrix44& expected, float tolerance)
{
    for (int i = 0; i < 16; ++i) {
        if (!(std::fabs(actual.m_afElement[i] - expected.m_afElement[i]) <= tolerance))
            return ::testing::AssertionFailure() << actual << "\n is not within " << tolerance
                                                 << " of\n " << expected << " (element " << i
                                                 << ')';
    }
    return ::testing::AssertionSuccess();
}

// a * b: a applied first, then b.
inline vexa::SMatrix44 Product(const vexa::SMatrix44& a, const vexa::SMatrix44& b)
{
    return vexa::TransformVectorByMatrix(a, b);
}

// A rotation (about a tilted axis), a non-uniform scale and a translation.
inline vexa::SMatrix44 SampleAffine()
{
    vexa::SMatrix44 m;
    const vexa::SQuaternion q{0.1825742f, 0.3651484f, 0.5477226f, 0.7302967f};
    vexa::MakeMatrixFromScaleQuaternionTranslation(m, {2.0f, 0.5f, 3.0f, 0.0f}, q,
                                                   {4.0f, -5.0f, 6.0f, 0.0f});
    return m;
}

} // namespace mathtest
