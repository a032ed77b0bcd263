#include "game/services/input/ViewUtilities.h"

#include <gtest/gtest.h>

#include <cmath>

using vexa::SMatrix44;
using vexa::SVector4;

namespace {

void ExpectNear(const SVector4& actual, const SVector4& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-6f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-6f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-6f) << what;
    EXPECT_NEAR(actual.w, expected.w, 1e-6f) << what;
}

TEST(ViewUtilities, ViewportMapsClipSpaceToScreen)
{
    SMatrix44 viewport;
    MakeViewportMatrix(viewport, 1920.0f, 1080.0f, 0.0f, 1.0f);
    ExpectNear(vexa::TransformVectorByMatrix(SVector4{-1.0f, 1.0f, 0.0f, 1.0f}, viewport),
               {0.0f, 0.0f, 0.0f, 1.0f}, "top left, near");
    ExpectNear(vexa::TransformVectorByMatrix(SVector4{1.0f, -1.0f, 1.0f, 1.0f}, viewport),
               {1920.0f, 1080.0f, 1.0f, 1.0f}, "bottom right, far");
    MakeViewportMatrix(viewport, 100.0f, 50.0f, 0.25f, 0.75f);
    ExpectNear(vexa::TransformVectorByMatrix(SVector4{0.0f, 0.0f, 0.5f, 1.0f}, viewport),
               {50.0f, 25.0f, 0.5f, 1.0f}, "centre");
}

TEST(ViewUtilities, HeadingTurnsFromPlusZTowardsPlusX)
{
    struct Case {
        SVector4 v;
        float angle;
    };
    const Case cases[] = {
        {{0.0f, 0.0f, 1.0f, 0.0f}, 0.0f},       {{1.0f, 0.0f, 0.0f, 0.0f}, 1.5707964f},
        {{-1.0f, 0.0f, 0.0f, 0.0f}, 4.712389f}, {{0.0f, 0.0f, -1.0f, 0.0f}, 3.1415927f},
        {{3.0f, 7.0f, 3.0f, 0.0f}, 0.7853982f}, // y and length do not matter
        {{-1e-7f, 0.0f, 1.0f, 0.0f}, 0.0f},     // just short of a turn rounds to 2 pi: 0
        {{0.0f, 0.0f, 0.0f, 0.0f}, 0.0f},       // no heading
    };
    for (const Case& c : cases) {
        const float angle = GetHeadingAngle(c.v);
        EXPECT_NEAR(angle, c.angle, 1e-6f) << c.v.x << "," << c.v.y << "," << c.v.z;
        EXPECT_GE(angle, 0.0f);
        EXPECT_LT(angle, 6.2831855f);
    }
}

TEST(ViewUtilities, LookRotationLookingStraightUpOrDown)
{
    struct Case {
        SVector4 forward, up;
        SVector4 row0, row1, row2;
    };
    const Case cases[] = {
        // Straight up with up along +y: up becomes (0, 0, -1).
        {{0, 1, 0, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, -1, 0}, {0, 1, 0, 0}},
        // Straight down: (0, 0, 1).
        {{0, -2, 0, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}, {0, -1, 0, 0}},
        // Straight up with up along -y: (0, 0, 1).
        {{0, 1, 0, 0}, {0, -1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {0, 1, 0, 0}},
        // The usual case keeps the up vector; the fourth components are 0.
        {{0, 0, 5, 9}, {0, 1, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}},
        {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        std::array<SVector4, 3> rows;
        MakeLookRotationMatrixB(rows, c.forward, c.up);
        ExpectNear(rows[0], c.row0, "row 0");
        ExpectNear(rows[1], c.row1, "row 1");
        ExpectNear(rows[2], c.row2, "row 2");
    }
}

TEST(ViewUtilities, DefaultUpVector)
{
    EXPECT_EQ(GetDefaultUpVector(), (SVector4{0.0f, 1.0f, 0.0f, 0.0f}));
}

} // namespace
