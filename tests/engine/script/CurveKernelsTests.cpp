#include "engine/script/CurveKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace pelk::script::math;

constexpr float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(BernsteinWeights, ValuesAndZeroPowers)
{
    struct Case {
        std::uint32_t n, i;
        float x, expected;
    };
    const Case cases[] = {
        {0, 0, 0.0f, 1.0f},      // 0^0 on both sides
        {3, 3, 1.0f, 1.0f},      // (1 - 1)^0
        {3, 0, 0.0f, 1.0f},
        {3, 1, 0.5f, 0.375f},
        {3, 2, 0.25f, 3.0f * 0.0625f * 0.75f},
        {2, 1, 1.0f, 0.0f},
        {4, 2, 0.5f, 0.375f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BernsteinWeight(c.n, c.i, c.x), c.expected) << c.n << "," << c.i << "," << c.x;
}

TEST(BernsteinWeights, HighDegreesKeepExactCoefficients)
{
    // 13! does not fit 32 bits; the weights still sum to one and the
    // coefficients are the binomial ones.
    EXPECT_EQ(BernsteinWeight(13, 6, 1.0f), 0.0f);
    EXPECT_EQ(BernsteinWeight(13, 13, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ(BernsteinWeight(13, 6, 0.5f), 1716.0f / 8192.0f);
    EXPECT_FLOAT_EQ(BernsteinWeight(20, 10, 0.5f), 184756.0f / 1048576.0f);
    float sum = 0.0f;
    for (std::uint32_t i = 0; i <= 16; ++i)
        sum += BernsteinWeight(16, i, 0.3f);
    EXPECT_NEAR(sum, 1.0f, 1e-5f);
    // Up to degree 12 the coefficient is the exact factorial quotient.
    EXPECT_EQ(BernsteinWeight(12, 6, 0.5f), 924.0f * std::pow(0.5f, 6.0f) * std::pow(0.5f, 6.0f));
}

SVector4 Row(const SMatrix44& m, int r) { return m.Row(r); }

TEST(BezierFrames, EndPointsOutsideTheRangeAndFixedRotationOnALine)
{
    const SVector4 points[2] = {{0, 0, 0, 1}, {4, 0, 0, 1}};
    const float params[4] = {-2.0f, 0.25f, 0.5f, 7.0f};
    SMatrix44 out[4];
    ASSERT_TRUE(EvaluateBezierFrames(out, params, 4, points, 2, SMatrix44::Identity()));
    EXPECT_EQ(Row(out[0], 3), (SVector4{0, 0, 0, 1}));
    EXPECT_EQ(Row(out[1], 3), (SVector4{1, 0, 0, 1}));
    EXPECT_EQ(Row(out[2], 3), (SVector4{2, 0, 0, 1}));
    EXPECT_EQ(Row(out[3], 3), (SVector4{4, 0, 0, 1}));
    // The first tangent is the start's x axis: the identity rotation, kept.
    for (int j = 0; j < 4; ++j)
        for (int r = 0; r < 3; ++r)
            EXPECT_EQ(Row(out[j], r), Row(SMatrix44::Identity(), r)) << j << "," << r;
}

TEST(BezierFrames, TurnsTheStartRowTowardTheTangent)
{
    // A line along y from a start facing x: one quarter turn about z, then
    // the same rotation for every later frame.
    const SVector4 points[2] = {{0, 0, 0, 0}, {0, 2, 0, 0}};
    const float params[3] = {0.0f, 0.5f, 1.0f};
    SMatrix44 out[3];
    ASSERT_TRUE(EvaluateBezierFrames(out, params, 3, points, 2, SMatrix44::Identity()));
    for (int j = 0; j < 3; ++j) {
        EXPECT_NEAR(out[j].At(0, 0), 0.0f, 1e-6f) << j;
        EXPECT_NEAR(out[j].At(0, 1), 1.0f, 1e-6f) << j;
        EXPECT_NEAR(out[j].At(1, 0), -1.0f, 1e-6f) << j;
        EXPECT_NEAR(out[j].At(2, 2), 1.0f, 1e-6f) << j;
        for (int r = 0; r < 3; ++r)
            EXPECT_EQ(Row(out[j], r), Row(out[0], r));
    }
    EXPECT_EQ(Row(out[1], 3), (SVector4{0, 1, 0, 1}));

    // A quadratic curve: the point is the Bernstein sum.
    const SVector4 quad[3] = {{0, 0, 0, 0}, {1, 2, 0, 0}, {2, 0, 0, 0}};
    const float half = 0.5f;
    ASSERT_TRUE(EvaluateBezierFrames(out, &half, 1, quad, 3, SMatrix44::Identity()));
    EXPECT_EQ(Row(out[0], 3), (SVector4{1, 1, 0, 1}));
    EXPECT_NEAR(out[0].At(0, 0), 1.0f, 1e-6f);  // the tangent at the top is x again
}

TEST(BezierFrames, DegenerateInputs)
{
    SMatrix44 out[1];
    out[0] = SMatrix44{};
    const float t = 0.5f;
    // No control point: rejected, nothing written.
    EXPECT_FALSE(EvaluateBezierFrames(out, &t, 1, nullptr, 0, SMatrix44::Identity()));
    EXPECT_EQ(out[0], SMatrix44{});
    // One control point has no tangent: the frame keeps the start rotation
    // and sits at the point instead of turning into NaN.
    const SVector4 one = {3, 4, 5, 1};
    ASSERT_TRUE(EvaluateBezierFrames(out, &t, 1, &one, 1, SMatrix44::Identity()));
    EXPECT_EQ(Row(out[0], 0), (SVector4{1, 0, 0, 0}));
    EXPECT_EQ(Row(out[0], 3), (SVector4{3, 4, 5, 1}));
}

TEST(CurvePoints, EndPointsAndMidpoints)
{
    const SVector4 a{1, 2, 3, 4}, b{5, -6, 7, 8}, c{-9, 10, 11, 12}, d{13, 14, -15, 16};
    SVector4 out{};
    CatmullRomPoint(out, a, b, c, d, 0.0f);
    EXPECT_EQ(out, b);
    CatmullRomPoint(out, a, b, c, d, 1.0f);
    EXPECT_EQ(out, c);
    CatmullRomPoint(out, a, b, c, d, 0.5f);  // (-a + 9b + 9c - d) / 16
    EXPECT_EQ(out.x, (-1.0f + 45.0f - 81.0f - 13.0f) / 16.0f);
    HermitePoint(out, a, b, c, d, 0.0f);
    EXPECT_EQ(out, a);
    HermitePoint(out, a, b, c, d, 1.0f);
    EXPECT_EQ(out, c);
    HermitePoint(out, a, b, c, d, 0.5f);  // (p0 + p1) / 2 + (m0 - m1) / 8
    EXPECT_EQ(out.y, (2.0f + 10.0f) / 2.0f + (-6.0f - 14.0f) / 8.0f);
    HermitePoint(out, a, b, c, d, 2.0f);  // not clamped
    EXPECT_EQ(out.x, 5.0f * 1.0f + 2.0f * 5.0f - 4.0f * -9.0f + 4.0f * 13.0f);
}

TEST(LineGeometry, PointToLineDistance)
{
    float t = 0.0f;
    EXPECT_EQ(PointToLineDistance(t, {0, 0, 0, 9}, {4, 0, 0, 9}, {1, 3, 0, -9}), 3.0f);
    EXPECT_EQ(t, 0.25f);
    EXPECT_EQ(PointToLineDistance(t, {1, 1, 1, 0}, {1, 1, 2, 0}, {1, 1, -1, 0}), 0.0f);
    EXPECT_EQ(t, -2.0f);
    EXPECT_TRUE(std::isnan(PointToLineDistance(t, {1, 1, 1, 0}, {1, 1, 1, 0}, {0, 0, 0, 0})));
    EXPECT_TRUE(std::isnan(t));
}

TEST(LineGeometry, IntersectLinePlane)
{
    SVector4 point{7, 7, 7, 7};
    float t = 0.0f;
    ASSERT_TRUE(IntersectLinePlane(point, t, {0, 0, 1, -1}, {0, 0, 0, 0}, {0, 0, 2, 0}));
    EXPECT_EQ(t, 0.5f);
    EXPECT_EQ(point, (SVector4{0, 0, 1, 1}));

    // In the plane, and within the parallel band: false, the point kept, the
    // parameter holding c.
    point = {7, 7, 7, 7};
    EXPECT_FALSE(IntersectLinePlane(point, t, {0, 0, 1, -1}, {0, 0, 1, 0}, {5, 3, 1, 0}));
    EXPECT_EQ(t, 0.0f);
    EXPECT_FALSE(IntersectLinePlane(point, t, {0, 0, 1, 0}, {0, 0, 0, 0}, {1, 0, 1.1920929e-05f, 0}));
    EXPECT_EQ(t, 1.1920929e-05f);
    EXPECT_EQ(point, (SVector4{7, 7, 7, 7}));
    // Just outside the band it intersects (behind p: t negative).
    EXPECT_TRUE(IntersectLinePlane(point, t, {0, 0, 1, 1}, {0, 0, 0, 0}, {0, 0, 1.5e-05f, 0}));
    EXPECT_LT(t, 0.0f);
}

TEST(LaneClassification, BitPatternsInEveryLane)
{
    struct Case {
        SVector4 v;
        bool allInf, allNaN, anyInf, anyFinite;
    };
    const Case cases[] = {
        {{kInf, -kInf, kInf, -kInf}, true, false, true, false},
        {{kNaN, -kNaN, kNaN, kNaN}, false, true, false, false},
        {{kNaN, kInf, kNaN, kNaN}, false, false, true, false},
        {{1, 2, 3, -0.0f}, false, false, false, true},
        {{kNaN, kNaN, kNaN, 0.0f}, false, false, false, true},
        {{kInf, kInf, kInf, 1e38f}, false, false, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsAllInfinite4(c.v), c.allInf) << c.v.x << c.v.w;
        EXPECT_EQ(IsAllNaN4(c.v), c.allNaN) << c.v.x << c.v.w;
        EXPECT_EQ(IsAnyInfinite4(c.v), c.anyInf) << c.v.x << c.v.w;
        EXPECT_EQ(IsAnyFinite4(c.v), c.anyFinite) << c.v.x << c.v.w;
    }
}

} // namespace
