#include "engine/platform/math/VectorGeometry.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

using vexa::SQuaternion;
using vexa::SVector4;

void ExpectNear(const SVector4& v, const SVector4& e, float tolerance, const char* what)
{
    EXPECT_NEAR(v.x, e.x, tolerance) << what;
    EXPECT_NEAR(v.y, e.y, tolerance) << what;
    EXPECT_NEAR(v.z, e.z, tolerance) << what;
    EXPECT_NEAR(v.w, e.w, tolerance) << what;
}

float Dot4(const SVector4& a, const SVector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
float Dot3(const SVector4& a, const SVector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

TEST(VectorGeometry, AxisRotationsKeepTheirAxisAndW)
{
    const float kQuarter = 1.5707964f;
    struct Case {
        const char* what;
        void (*fn)(SVector4&, const SVector4&, float);
        SVector4 v;
        float angle;
        SVector4 expected;
    };
    const Case cases[] = {
        {"z: x to y", vexa::RotateVectorAroundZ, {1, 0, 0, 1}, kQuarter, {0, 1, 0, 1}},
        {"z keeps z", vexa::RotateVectorAroundZ, {0, 1, 5, 7}, kQuarter, {-1, 0, 5, 7}},
        {"x: y to z", vexa::RotateVectorAroundX, {3, 1, 0, 9}, kQuarter, {3, 0, 1, 9}},
        {"x: z to -y", vexa::RotateVectorAroundX, {0, 0, 1, 0}, kQuarter, {0, -1, 0, 0}},
    };
    for (const Case& c : cases) {
        SVector4 out{};
        c.fn(out, c.v, c.angle);
        ExpectNear(out, c.expected, 3e-5f, c.what);
        // The untouched lanes are copied exactly, also in place.
        SVector4 same = c.v;
        c.fn(same, same, c.angle);
        EXPECT_EQ(same, out) << c.what;
    }
    // Rodrigues about the unit z axis agrees with the Z rotation.
    SVector4 axis{};
    vexa::RotateVectorAroundAxis(axis, {1, 2, 3, 4}, {0, 0, 1, 0}, 1.0f, 0.0f);
    ExpectNear(axis, {-2, 1, 3, 4}, 1e-6f, "axis rotation");
}

TEST(VectorGeometry, QuaternionPowerScalesTheAngle)
{
    // A half turn about z raised to 0.5 is a quarter turn; to 0 the identity.
    const float h = std::sqrt(0.5f);
    SQuaternion q{};
    vexa::QuaternionPow(q, {0, 0, 1, 0}, 0.5f);
    EXPECT_NEAR(q.z, h, 3e-5f);
    EXPECT_NEAR(q.w, h, 3e-5f);
    vexa::QuaternionPow(q, {0, h, 0, h}, 0.0f);
    EXPECT_EQ(q, (SQuaternion{0, 0, 0, 1}));
    // A vector part shorter than 1.1920929e-05 is copied unchanged.
    const SQuaternion tiny{1e-5f, 0, 0, 0.5f};
    vexa::QuaternionPow(q, tiny, 3.0f);
    EXPECT_EQ(q, tiny);
}

TEST(VectorGeometry, DirectionsAndPerpendiculars)
{
    SVector4 d{};
    vexa::MakeDirectionFromAngles(d, 0.0f, 0.0f);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(d.x), 0x80000000u);  // -0
    EXPECT_EQ(std::bit_cast<std::uint32_t>(d.y), 0x80000000u);
    EXPECT_EQ(d.z, -1.0f);
    EXPECT_EQ(d.w, 0.0f);
    vexa::MakeDirectionFromAngles(d, 90.0f, 0.0f);
    ExpectNear(d, {-1, 0, 0, 0}, 3e-5f, "a = 90");
    vexa::MakeDirectionFromAngles(d, 0.0f, 90.0f);
    ExpectNear(d, {0, -1, 0, 0}, 3e-5f, "b = 90");

    struct Case {
        SVector4 v;
        SVector4 expected;
    };
    const Case cases[] = {
        {{0, 0, 1, 0}, {-1, 0, 0, 0}},
        {{1, 0, 0, 0}, {0, -1, 0, 0}},
        {{0, 1, 0, 0}, {0, 0, -1, 0}},
        {{0, 3, 4, 9}, {0, 0.8f, -0.6f, 0}},
    };
    for (const Case& c : cases) {
        SVector4 p{};
        vexa::MakePerpendicularVector(p, c.v);
        ExpectNear(p, c.expected, 1e-6f, "perpendicular");
    }
    // The pair: both unit, both perpendicular to v and to each other.
    for (const SVector4 v : {SVector4{1, 2, 3, 0}, SVector4{-5, 0.5f, 0.25f, 7}, SVector4{0, 0, 2, 0}}) {
        SVector4 a{}, b{};
        vexa::MakePerpendicularVectors(a, b, v);
        EXPECT_NEAR(Dot3(a, a), 1.0f, 1e-5f);
        EXPECT_NEAR(Dot3(b, b), 1.0f, 1e-5f);
        EXPECT_NEAR(Dot3(a, v), 0.0f, 1e-5f);
        EXPECT_NEAR(Dot3(b, v), 0.0f, 1e-5f);
        EXPECT_NEAR(Dot3(a, b), 0.0f, 1e-5f);
        EXPECT_EQ(a.w, 0.0f);
        EXPECT_EQ(b.w, 0.0f);
    }
    SVector4 a{}, b{};
    vexa::MakePerpendicularVectors(a, b, {0, 0, 0, 0});
    EXPECT_FALSE(vexa::VectorIsAllFinite(a));
    EXPECT_TRUE(vexa::VectorIsAllFinite({1, -3e38f, 0, -0.0f}));
    EXPECT_FALSE(vexa::VectorIsAllFinite({1, 2, 3, std::numeric_limits<float>::infinity()}));
    EXPECT_FALSE(vexa::VectorIsAllFinite({std::numeric_limits<float>::quiet_NaN(), 2, 3, 4}));
}

TEST(VectorGeometry, SphericalInterpolationsFollowTheArc)
{
    const float h = std::sqrt(0.5f);
    // Quaternions: identity to a quarter turn about z; halfway is an eighth.
    const SQuaternion a{0, 0, 0, 1}, b{0, 0, h, h};
    const float c8 = std::cos(0.3926991f), s8 = std::sin(0.3926991f);
    struct Case {
        float t;
        SQuaternion expected;
    };
    const Case cases[] = {{0.0f, a}, {1.0f, b}, {0.5f, {0, 0, s8, c8}}};
    for (const Case& c : cases) {
        SQuaternion q{};
        vexa::SlerpQuaternion(q, a, b, c.t);
        EXPECT_NEAR(q.z, c.expected.z, 2e-4f) << c.t;
        EXPECT_NEAR(q.w, c.expected.w, 2e-4f) << c.t;
    }
    // Through -b when a . b < 0.
    SQuaternion q{};
    vexa::SlerpQuaternion(q, a, {0, 0, -h, -h}, 1.0f);
    EXPECT_NEAR(q.z, h, 1e-4f);
    EXPECT_NEAR(q.w, h, 1e-4f);

    // Unit vectors via the midpoint: the ends, the middle, a quarter.
    const SVector4 x{1, 0, 0, 0}, y{0, 1, 0, 0};
    SVector4 v{};
    for (const float t : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
        vexa::SlerpVectorsViaMidpoint(v, x, y, t);
        const float angle = t * 1.5707964f;
        ExpectNear(v, {std::cos(angle), std::sin(angle), 0, 0}, 2e-4f, "midpoint slerp");
    }
    // Nearly equal vectors take the renormalised blend.
    const SVector4 n{0.99f, std::sqrt(1.0f - 0.99f * 0.99f), 0, 0};
    vexa::SlerpVectorsViaMidpoint(v, x, n, 0.5f);
    EXPECT_NEAR(Dot4(v, v), 1.0f, 1e-5f);
}

} // namespace
