// Spherical interpolation with its polynomial sine ratios, and powers of
// unit quaternions.

#include "engine/platform/math/VectorGeometry.h"
#include "tests/engine/platform/math/MathTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using mathtest::QuaternionNear;
using vexa::SQuaternion;

// The rotation of the given radians about the unit axis (x, y, z).
SQuaternion AxisAngle(float x, float y, float z, double radians)
{
    const double s = std::sin(radians / 2);
    return {static_cast<float>(x * s), static_cast<float>(y * s), static_cast<float>(z * s),
            static_cast<float>(std::cos(radians / 2))};
}

TEST(QuaternionBlend, SlerpFollowsTheShorterArcWithoutNormalising)
{
    const double pi = 3.14159265358979323846;
    struct Case {
        const char* what;
        SQuaternion a, b;
        float t;
        SQuaternion expected;
        float tolerance;
    };
    const SQuaternion b = AxisAngle(0, 0, 1, pi / 2);
    const SQuaternion negatedB{-b.x, -b.y, -b.z, -b.w};
    const Case cases[] = {
        {"t 0", SQuaternion::Identity(), b, 0.0f, SQuaternion::Identity(), 1e-6f},
        {"t 1", SQuaternion::Identity(), b, 1.0f, b, 1e-6f},
        {"half a quarter turn", SQuaternion::Identity(), b, 0.5f, AxisAngle(0, 0, 1, pi / 4), 2e-4f},
        {"a quarter of a quarter turn", SQuaternion::Identity(), b, 0.25f, AxisAngle(0, 0, 1, pi / 8), 2e-4f},
        {"the shorter arc to a negated end", SQuaternion::Identity(), negatedB, 0.5f, AxisAngle(0, 0, 1, pi / 4),
         2e-4f},
        // Outside the polynomial's band the weights are linear: the result
        // is shorter than a unit quaternion and stays so.
        {"close rotations blend linearly", SQuaternion::Identity(), AxisAngle(1, 0, 0, 0.2), 0.5f,
         {0.5f * AxisAngle(1, 0, 0, 0.2).x, 0.0f, 0.0f, 0.5f + 0.5f * AxisAngle(1, 0, 0, 0.2).w}, 1e-6f},
    };
    for (const Case& c : cases) {
        SQuaternion out{};
        vexa::SlerpQuaternion(out, c.a, c.b, c.t);
        EXPECT_TRUE(QuaternionNear(out, c.expected, c.tolerance)) << c.what;
    }
}

TEST(QuaternionBlend, PowScalesTheAngleAboutTheSameAxis)
{
    const SQuaternion q = AxisAngle(0, 0.6f, 0.8f, 1.2);
    struct Case {
        const char* what;
        SQuaternion q;
        float s;
        SQuaternion expected;
    };
    const Case cases[] = {
        {"power 1", q, 1.0f, q},
        {"power 0", q, 0.0f, SQuaternion::Identity()},
        {"half", q, 0.5f, AxisAngle(0, 0.6f, 0.8f, 0.6)},
        {"negative", q, -2.0f, AxisAngle(0, 0.6f, 0.8f, -2.4)},
        {"no vector part: unchanged", {0, 0, 0, 1}, 3.0f, {0, 0, 0, 1}},
        {"a vector part below the tolerance: unchanged", {1e-6f, 0, 0, -1}, 0.5f, {1e-6f, 0, 0, -1}},
    };
    for (const Case& c : cases) {
        SQuaternion out{};
        vexa::QuaternionPow(out, c.q, c.s);
        EXPECT_TRUE(QuaternionNear(out, c.expected, 5e-5f)) << c.what;
    }
}

TEST(QuaternionBlend, ToAxisAngleGivesTheUnitAxisAndTheWholeAngle)
{
    const double pi = 3.14159265358979323846;
    struct Case {
        const char* what;
        SQuaternion q;
        vexa::SVector4 expected;
        float tolerance;
    };
    const SQuaternion quarter = AxisAngle(0, 0.6f, 0.8f, pi / 2);
    const Case cases[] = {
        {"a quarter turn", quarter, {0, 0.6f, 0.8f, static_cast<float>(pi / 2)}, 5e-5f},
        {"not normalised", {3 * quarter.x, 3 * quarter.y, 3 * quarter.z, 3 * quarter.w},
         {0, 0.6f, 0.8f, static_cast<float>(pi / 2)}, 5e-5f},
        {"the negated quaternion: the other way round", {-quarter.x, -quarter.y, -quarter.z, -quarter.w},
         {0, -0.6f, -0.8f, static_cast<float>(3 * pi / 2)}, 5e-5f},
        {"the identity", SQuaternion::Identity(), {0, 0, 1, 0}, 0.0f},
        {"a tiny angle", AxisAngle(1, 0, 0, 1e-3), {0, 0, 1, 0}, 0.0f},
        {"zero", {0, 0, 0, 0}, {0, 0, 1, 0}, 0.0f},
    };
    for (const Case& c : cases) {
        vexa::SVector4 out{};
        vexa::QuaternionToAxisAngle(out, c.q);
        EXPECT_TRUE(mathtest::VectorNear(out, c.expected, c.tolerance)) << c.what;
    }
}

} // namespace
