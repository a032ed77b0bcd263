// Rotation about a given (not normalised) axis, quaternions from an axis
// with the full angle's sine and cosine, and planes through three points.

#include "tests/engine/platform/math/MathTestSupport.h"

#include "engine/platform/math/AxisRotation.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using mathtest::QuaternionNear;
using mathtest::VectorNear;
using vexa::SQuaternion;
using vexa::SVector4;

TEST(AxisRotation, RodriguesUsesTheAxisAsGiven)
{
    struct Case {
        SVector4 v, u;
        float angle;
        SVector4 want;
    };
    const float kPi = 3.1415927f;
    const Case cases[] = {
        {{1, 0, 0, 7}, {0, 0, 1, 0}, kPi / 2, {0, 1, 0, 7}},
        {{0, 0, 5, 1}, {0, 0, 1, 0}, 1.0f, {0, 0, 5, 1}},  // along the axis: unchanged
        {{1, 0, 0, 0}, {0, 0, 0, 0}, kPi / 2, {0, 0, 0, 0}}, // zero axis: v c
        // Axis of length 2: c v + s (u x v) + u (u . v)(1 - c) with u
        // unscaled: at a half turn v = (0, 0, 1) goes to -v + 2 u (u . v).
        {{0, 0, 1, 0}, {0, 0, 2, 0}, kPi, {0, 0, 7, 0}},
    };
    for (const Case& c : cases) {
        SVector4 out;
        vexa::RotateVectorAroundAxisByAngle(out, c.v, c.u, c.angle);
        EXPECT_TRUE(VectorNear(out, c.want, 1e-4f));
    }
}

TEST(AxisRotation, QuaternionFromSinCosAndPlanes)
{
    const float h = std::sqrt(0.5f);
    SQuaternion q;
    vexa::MakeQuaternionFromAxisSinCos(q, {0, 0, 1, 0}, 1.0f, 0.0f);
    EXPECT_TRUE(QuaternionNear(q, {0, 0, h, h}, 1e-6f));
    vexa::MakeQuaternionFromAxisSinCos(q, {0, 0, 1, 0}, -1.0f, 0.0f);
    EXPECT_TRUE(QuaternionNear(q, {0, 0, -h, h}, 1e-6f));

    EXPECT_TRUE(VectorNear(vexa::MakePlaneFromPoints({0, 0, 2, 0}, {1, 0, 2, 0}, {0, 1, 2, 0}), {0, 0, 1, -2}, 1e-6f));
    const SVector4 flat = vexa::MakePlaneFromPoints({1, 1, 1, 0}, {2, 2, 2, 0}, {3, 3, 3, 0});
    EXPECT_EQ(flat, (SVector4{0, 0, 0, 0}));
    EXPECT_TRUE(std::signbit(flat.w));
    const SVector4 huge = vexa::MakePlaneFromPoints({0, 0, 0, 0}, {1e30f, 0, 0, 0}, {0, 1e30f, 0, 0});
    EXPECT_TRUE(std::isnan(huge.x) && std::isnan(huge.z));
}

} // namespace
