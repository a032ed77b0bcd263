// The engine's own sine and cosine: exact zero, accuracy, period and the
// polynomial switch points.

#include "engine/platform/math/EngineMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using vexa::ComputeCos;
using vexa::ComputeSin;
using vexa::ComputeSinCos;

constexpr float kTwoPi = 6.2831855f;
constexpr float kHalfPi = 1.5707964f;


TEST(ComputeSinCos, ZeroIsExact)
{
    for (const float zero : {0.0f, -0.0f}) {
        float s = 5.0f;
        float c = 5.0f;
        ComputeSinCos(zero, s, c);
        EXPECT_EQ(s, 0.0f);
        EXPECT_EQ(c, 1.0f);
        EXPECT_EQ(ComputeSin(zero), 0.0f);
        EXPECT_EQ(ComputeCos(zero), 1.0f);
    }
}

TEST(ComputeSinCos, KnownAnglesAndQuadrantSigns)
{
    struct Case {
        float angle;
        float sine;
        float cosine;
        float tolerance;
    };
    const Case cases[] = {
        {kHalfPi, 1.0f, 0.0f, 1e-6f},
        {-kHalfPi, -1.0f, 0.0f, 1e-6f},
        {3.1415927f, 0.0f, -1.0f, 1e-6f},
        {-3.1415927f, 0.0f, -1.0f, 1e-6f},
        {4.712389f, -1.0f, 0.0f, 2e-6f},
        {kTwoPi, 0.0f, 1.0f, 1e-6f},
        {0.5f, 0.47942554f, 0.87758256f, 1e-5f},  // sine polynomial, cosine polynomial
        {0.8f, 0.71735609f, 0.69670671f, 1e-5f},  // complement for the sine only
        {1.2f, 0.93203909f, 0.36235775f, 1e-5f},  // complement for both
        {2.0f, 0.90929743f, -0.41614684f, 1e-5f}, // second quarter
        {-2.0f, -0.90929743f, -0.41614684f, 1e-5f},
        {4.0f, -0.75680250f, -0.65364362f, 1e-5f}, // third quarter
        {5.5f, -0.70554033f, 0.70866977f, 1e-5f},  // fourth quarter
        {-5.5f, 0.70554033f, 0.70866977f, 1e-5f},
    };
    for (const Case& c : cases) {
        float s = 0.0f;
        float co = 0.0f;
        ComputeSinCos(c.angle, s, co);
        EXPECT_NEAR(s, c.sine, c.tolerance) << "angle " << c.angle;
        EXPECT_NEAR(co, c.cosine, c.tolerance) << "angle " << c.angle;
    }
}

TEST(ComputeSinCos, OneTurnIsSubtractedExactly)
{
    const float angles[] = {7.0f, -7.0f, 9.5f, 12.0f};
    for (const float angle : angles) {
        const float reduced = angle > 0.0f ? angle - kTwoPi : angle + kTwoPi;
        EXPECT_EQ(ComputeSin(angle), ComputeSin(reduced)) << angle;
        EXPECT_EQ(ComputeCos(angle), ComputeCos(reduced)) << angle;
    }
}

// ComputeSin and ComputeCos are the two halves of ComputeSinCos, bit for bit,
// including across the points where the polynomials switch.
TEST(ComputeSinCos, SeparateHalvesAgreeWithThePair)
{
    for (float angle = -20.0f; angle < 20.0f; angle += 0.00137f) {
        float s = 0.0f;
        float c = 0.0f;
        ComputeSinCos(angle, s, c);
        ASSERT_EQ(s, ComputeSin(angle)) << angle;
        ASSERT_EQ(c, ComputeCos(angle)) << angle;
    }
}

TEST(ComputeSinCos, ContinuousAcrossPolynomialSwitches)
{
    const float switches[] = {0.6683185f, 0.9083185f, kHalfPi, 3.1415927f};
    for (const float at : switches) {
        const float below = std::nextafter(at, 0.0f);
        EXPECT_NEAR(ComputeSin(below), ComputeSin(at), 3e-5f) << at;
        EXPECT_NEAR(ComputeCos(below), ComputeCos(at), 3e-5f) << at;
    }
}

// Largest error against the double-precision library. Within one turn it is
// that of the polynomials (measured 1.25e-5, at the switch points); beyond,
// the single-precision turn 6.2831855 (1.7e-7 above 2 pi) adds a little per
// turn subtracted (measured 2.0e-5 at 100 radians).
TEST(ComputeSinCos, MaximumErrorOverHundredRadians)
{
    struct Case {
        float limit;
        double maxError;
    };
    const Case cases[] = {{kTwoPi, 1.3e-5}, {100.0f, 2.1e-5}};
    for (const Case& c : cases) {
        double worstSine = 0.0;
        double worstCosine = 0.0;
        const int steps = static_cast<int>(c.limit / 0.0005f);
        for (int i = -steps; i <= steps; ++i) {
            const float angle = static_cast<float>(i) * 0.0005f;
            float s = 0.0f;
            float co = 0.0f;
            ComputeSinCos(angle, s, co);
            const double exact = static_cast<double>(angle);
            worstSine = std::fmax(worstSine, std::fabs(s - std::sin(exact)));
            worstCosine = std::fmax(worstCosine, std::fabs(co - std::cos(exact)));
        }
        EXPECT_LT(worstSine, c.maxError) << "within " << c.limit;
        EXPECT_LT(worstCosine, c.maxError) << "within " << c.limit;
    }
}

TEST(ComputeSinCos, HugeAnglesFinishAndStayOnTheCircle)
{
    const float angles[] = {1.0e5f, -3.0e7f, 1.0e12f, 3.0e38f};
    for (const float angle : angles) {
        float s = 0.0f;
        float c = 0.0f;
        ComputeSinCos(angle, s, c);
        EXPECT_NEAR(s * s + c * c, 1.0f, 1e-4f) << angle;
        // The same reduction as the exact remainder of the engine's turn.
        const float reduced = std::fmod(std::fabs(angle), kTwoPi);
        EXPECT_EQ(std::fabs(s), std::fabs(ComputeSin(reduced))) << angle;
    }
}

TEST(ComputeSinCos, NonFiniteAnglesGiveNaN)
{
    const float angles[] = {std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN()};
    for (const float angle : angles) {
        float s = 0.0f;
        float c = 0.0f;
        ComputeSinCos(angle, s, c);
        EXPECT_TRUE(std::isnan(s));
        EXPECT_TRUE(std::isnan(c));
        EXPECT_TRUE(std::isnan(ComputeSin(angle)));
        EXPECT_TRUE(std::isnan(ComputeCos(angle)));
    }
}

TEST(AxisAngleDiagonalTerm, IsCosineBlendedByAxisComponent)
{
    const float angles[] = {0.0f, 0.7f, 2.5f, -4.0f};
    for (const float angle : angles) {
        EXPECT_FLOAT_EQ(vexa::AxisAngleDiagonalTerm(1.0f, angle), 1.0f) << angle;
        EXPECT_FLOAT_EQ(vexa::AxisAngleDiagonalTerm(0.0f, angle), ComputeCos(angle)) << angle;
        EXPECT_NEAR(vexa::AxisAngleDiagonalTerm(0.6f, angle),
                    std::cos(angle) + 0.36f * (1.0f - std::cos(angle)), 2e-5f)
            << angle;
    }
}

} // namespace
