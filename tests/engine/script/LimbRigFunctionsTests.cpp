#include "HostCallRig.h"
#include "RigMatrices.h"

#include "engine/script/LimbRigFunctions.h"

#include <gtest/gtest.h>

#include <cmath>

namespace scripttest {
namespace {

namespace m = pelk::script::math;
using rig::AxisAngle;
using rig::Bone;
using rig::Compose;
using rig::Euler;
using rig::Join;
using rig::Matrix;
using rig::MatrixAt;
using rig::Moved;
using rig::Product;
using rig::Quat;

// The engine's sine and cosine are within 1.3e-5 of the exact ones.
constexpr float kTolerance = 3e-5f;
constexpr float kDegreesPerRadian = 180.0f / 3.1415927f;

Quat X(double degrees) { return AxisAngle(1, 0, 0, degrees); }
Quat Y(double degrees) { return AxisAngle(0, 1, 0, degrees); }
Quat Z(double degrees) { return AxisAngle(0, 0, 1, degrees); }

std::vector<float> Zeros(std::size_t nMatrices) { return std::vector<float>(16 * nMatrices, 0.0f); }

bool AllFinite(const std::vector<float>& values)
{
    for (const float f : values) {
        if (!std::isfinite(f))
            return false;
    }
    return true;
}

TEST(LimbRig, CalcArmFollowsTheBoneByTheShareOfEachAxis)
{
    const Matrix a = Bone(Z(30), {1, 2, 3});
    const Matrix c = Bone(Y(10), {0.5f, 0, 0});
    const Matrix rest = Product(c, a);
    const Matrix d = Bone(Y(5), {0, 0.25f, 0});
    // B is the rest frame turned 20 degrees about its x axis, then 40 about z.
    const Matrix bx = Product(Bone(X(20)), rest);
    struct Case {
        const char* what;
        Matrix b, d;
        std::array<float, 4> s;
        Matrix expected;
    };
    const Matrix restRotationAtB = Bone(Compose(Z(40), X(20)));
    const Matrix b = Product(restRotationAtB, rest);
    const Case cases[] = {
        {"no share: D K whatever B is", b, d, {0, 0, 0, 0}, Product(d, rest)},
        {"the full share with D the identity: B's rotation at K's position", b, Bone(Z(0)), {1, 1, 1, 0},
         [&] {
             Matrix e = b;
             e[12] = rest[12];
             e[13] = rest[13];
             e[14] = rest[14];
             return e;
         }()},
        {"a scaled B: measured by its rows normalised", Product(Bone(Compose(Z(40), X(20)), {0, 0, 0}, {2, 2, 2}), rest),
         d, {1, 1, 1, 0}, Product(Product(d, restRotationAtB), rest)},
        {"half the x angle", bx, d, {0.5f, 1, 1, 0}, Product(Product(d, Bone(X(10))), rest)},
        {"the x share only of a z turn", Product(Bone(Z(40)), rest), d, {1, 0, 0, 0}, Product(d, rest)},
    };
    for (const Case& k : cases) {
        HostCallRig r;
        const std::int32_t bones = r.Vectors(Join({a, k.b, c, k.d}));
        const std::int32_t s = r.Vectors({k.s[0], k.s[1], k.s[2], k.s[3]});
        const std::int32_t out = r.Vectors(Zeros(1));
        ASSERT_TRUE(r.Call(m::CalcArm, {1, out, 0, bones, 0, bones, 4, bones, 8, bones, 12, s, 0})) << k.what;
        rig::ExpectNear(MatrixAt(r.Read(out), 0), k.expected, kTolerance, k.what);
    }
}

TEST(LimbRig, CalcLegAddsAnOffsetOfTheUnweightedAnglesInDegrees)
{
    const Matrix a = Bone(Z(30), {1, 2, 3});
    const Matrix c = Bone(Z(0));
    const Matrix b = Product(Bone(X(20)), Product(c, a));
    const Matrix d = Bone(Z(0), {0, 0, 1});
    struct Case {
        const char* what;
        std::array<float, 4> t;
        float ox, oy, oz;
    };
    const Case cases[] = {
        {"T zero: CalcArm", {0, 0, 0, 0}, 0, 0, 0},
        {"the x angle times T.x", {1, 0, 0, 0}, 20.0f, 0, 0},
        {"T scales each axis", {0.5f, 3, 3, 0}, 10.0f, 0, 0},
    };
    for (const Case& k : cases) {
        HostCallRig r;
        const std::int32_t bones = r.Vectors(Join({a, b, c, d}));
        const std::int32_t st = r.Vectors({0.5f, 1, 1, 0, k.t[0], k.t[1], k.t[2], k.t[3]});
        const std::int32_t legs = r.Vectors(Zeros(1));
        const std::int32_t arms = r.Vectors(Zeros(1));
        ASSERT_TRUE(r.Call(m::CalcLeg, {1, legs, 0, bones, 0, bones, 4, bones, 8, bones, 12, st, 0, st, 1}))
            << k.what;
        ASSERT_TRUE(r.Call(m::CalcArm, {1, arms, 0, bones, 0, bones, 4, bones, 8, bones, 12, st, 0})) << k.what;
        rig::ExpectNear(MatrixAt(r.Read(legs), 0), Moved(MatrixAt(r.Read(arms), 0), k.ox, k.oy, k.oz), 1e-3f,
                        k.what);
    }
}

TEST(LimbRig, CalcArmWithASingularRestFrameStaysFinite)
{
    HostCallRig r;
    const Matrix zero{};
    const std::int32_t bones = r.Vectors(Join({Bone(Z(30)), Bone(X(20)), zero, Bone(Z(0))}));
    const std::int32_t s = r.Vectors({1, 1, 1, 0});
    const std::int32_t out = r.Vectors(Zeros(1));
    ASSERT_TRUE(r.Call(m::CalcArm, {1, out, 0, bones, 0, bones, 4, bones, 8, bones, 12, s, 0}));
    EXPECT_TRUE(AllFinite(r.Read(out)));
}

TEST(LimbRig, CalcShouldArm01AimsAndTakesSideDependentOffsets)
{
    // A and C the identity: P is the identity. B places the next joint; E
    // measures: with the joint straight along P's x axis L = E^-1 E^-1.
    const float k18 = 0.5f;
    struct Case {
        const char* what;
        Matrix e;
        std::array<float, 3> joint;
        std::array<float, 6> k;
        Matrix side0, side1;
    };
    const float offset = 0.1f * kDegreesPerRadian;
    const Case cases[] = {
        {"E the identity: P itself", Bone(Z(0)), {5, 0, 0}, {1, 1, 1, 1, 1, k18}, Bone(Z(0)), Bone(Z(0))},
        {"positive y: offsets on side 0 only", Euler(0, -0.1f, 0), {5, 0, 0}, {0, 0, 0, 1, 0, k18},
         Euler(0, 0.2f, 0, {offset, 0, -offset}), Euler(0, 0, 0)},
        {"negative y: offsets on the mirrored side only", Euler(0, 0.1f, 0), {5, 0, 0}, {0, 0, 0, 1, 0, k18},
         Euler(0, 0, 0), Euler(0, -0.2f, 0, {offset, 0, offset})},
        {"z into x with opposite signs per side", Euler(0, 0, -0.1f), {5, 0, 0}, {0, 1, 0, 0, 0.5f, 0},
         Euler(0.2f, 0, 0.1f), Euler(-0.2f, 0, 0.1f)},
        {"aimed at a joint along y", Bone(Z(0)), {0, 3, 0}, {0, 0, 0, 0, 1, 0}, Bone(Z(90)), Bone(Z(90))},
    };
    for (const Case& c : cases) {
        HostCallRig r;
        const Matrix b = Bone(Z(0), c.joint);
        // Both elements read the same bones: each operand holds two copies.
        const std::int32_t bones = r.Vectors(Join({Bone(Z(0)), Bone(Z(0)), b, b, Bone(Z(0)), Bone(Z(0)),
                                                   Bone(Z(0)), Bone(Z(0)), c.e, c.e}));
        const std::int32_t out = r.Vectors(Zeros(2));
        std::vector<RigArg> args = {2, out, 0, bones, 0, bones, 8, bones, 16, bones, 24, bones, 32};
        for (const float k : c.k)
            args.emplace_back(k);
        ASSERT_TRUE(r.Call(m::CalcShouldArm01, args)) << c.what;
        const std::vector<float> result = r.Read(out);
        rig::ExpectNear(MatrixAt(result, 0), c.side0, kTolerance, c.what);
        rig::ExpectNear(MatrixAt(result, 1), c.side1, kTolerance, c.what);
    }
}

TEST(LimbRig, CalcShouldArm01WithoutADirectionOrAgainstItStaysFinite)
{
    for (const std::array<float, 3> joint : {std::array<float, 3>{0, 0, 0}, std::array<float, 3>{-4, 0, 0}}) {
        HostCallRig r;
        const std::int32_t bones = r.Vectors(Join({Bone(Z(0)), Bone(Z(0), joint), Bone(Z(0)), Bone(Z(0)), Bone(Z(0))}));
        const std::int32_t out = r.Vectors(Zeros(1));
        ASSERT_TRUE(r.Call(m::CalcShouldArm01, {1, out, 0, bones, 0, bones, 4, bones, 8, bones, 12, bones, 16, 1.0f,
                                                1.0f, 1.0f, 1.0f, 1.0f, 1.0f}));
        const std::vector<float> result = r.Read(out);
        EXPECT_TRUE(AllFinite(result)) << joint[0];
        // The rows stay a rotation: unit length.
        EXPECT_NEAR(result[0] * result[0] + result[1] * result[1] + result[2] * result[2], 1.0f, 1e-4f) << joint[0];
    }
}

TEST(LimbRig, Control2BonesJointMatrixPushesTheJointAlongItsY)
{
    // A scaled (2, 1, 3) without a turn, B unturned at (1, 2, 3): the joint
    // has A's scale at B's origin, moved t along its y axis.
    const Matrix a = Bone(Z(0), {9, 9, 9}, {2, 1, 3});
    const Matrix b = Bone(Z(0), {1, 2, 3});
    struct Case {
        const char* what;
        float v, s, th, r, m;
        bool flip;
        float t;
    };
    const Case cases[] = {
        {"below the threshold", 1, 20, 2, 1, 5, false, 0},
        {"below the threshold with a negative maximum", 1, 20, 2, 1, -2, false, -2},
        {"above: (v - th) r h / 80", 10, 40, 2, 10, 5, false, 2},
        {"above and flipped", 10, 40, 2, 10, 5, true, -2},
        {"capped at h m", 10, 40, 2, 10, 0.5f, false, 1},
    };
    for (const Case& c : cases) {
        HostCallRig r;
        const std::int32_t bones = r.Vectors(Join({a, b}));
        const std::int32_t out = r.Vectors(Zeros(1));
        ASSERT_TRUE(r.Call(m::Control2BonesJointMatrix,
                           {1, out, 0, bones, 0, bones, 4, c.v, c.s, c.th, c.r, c.m, RigArg::Boolean(c.flip)}))
            << c.what;
        rig::ExpectNear(MatrixAt(r.Read(out), 0), Bone(Z(0), {1, 2 + c.t, 3}, {2, 1, 3}), kTolerance, c.what);
    }
    // Turned bones meet half way.
    HostCallRig r;
    const std::int32_t bones = r.Vectors(Join({Bone(X(20), {9, 9, 9}), Bone(X(40), {1, 2, 3})}));
    const std::int32_t out = r.Vectors(Zeros(1));
    ASSERT_TRUE(r.Call(m::Control2BonesJointMatrix,
                       {1, out, 0, bones, 0, bones, 4, 10.0f, 40.0f, 2.0f, 10.0f, 5.0f, RigArg::Boolean(false)}));
    const Matrix half = Bone(X(30), {1, 2, 3});
    rig::ExpectNear(MatrixAt(r.Read(out), 0), Moved(half, 0, 2, 0), kTolerance, "half way");
}

TEST(LimbRig, ControlMidNullTurnsLocallyAndJumpsToTheMidpoint)
{
    const float third = 3.1415927f / 3.0f;
    struct Case {
        const char* what;
        std::array<float, 4> axisAngle;
        float r1, r2;
        Matrix expected;
    };
    const Case cases[] = {
        {"closer than r1 + r2: M's position", {1, 0, 0, third}, 3, 2, Bone(Compose(Z(30), X(60)), {1, 1, 1})},
        {"at r1 + r2: the midpoint", {2, 0, 0, third}, 2, 2, Bone(Compose(Z(30), X(60)), {2, 0, 0})},
        {"a zero axis: M's rotation", {0, 0, 0, third}, 3, 2, Bone(Z(30), {1, 1, 1})},
    };
    for (const Case& c : cases) {
        HostCallRig r;
        const std::int32_t base = r.Vectors(Join({Bone(Z(30), {1, 1, 1})}));
        const std::int32_t points = r.Vectors({0, 0, 0, 1, 4, 0, 0, 1});
        const std::int32_t rotation = r.Vectors({c.axisAngle[0], c.axisAngle[1], c.axisAngle[2], c.axisAngle[3]});
        const std::int32_t out = r.Vectors(Zeros(1));
        ASSERT_TRUE(r.Call(m::ControlMidNull, {1, out, 0, base, 0, points, 0, points, 1, rotation, 0, c.r1, c.r2}))
            << c.what;
        rig::ExpectNear(MatrixAt(r.Read(out), 0), c.expected, kTolerance, c.what);
    }
}

TEST(LimbRig, ControlUpVectorPlacesTheHalfWayFrameWithALocalOffset)
{
    HostCallRig r;
    const std::int32_t bones = r.Vectors(Join({Bone(X(20), {5, 5, 5}), Bone(X(60), {7, 7, 7})}));
    const std::int32_t vectors = r.Vectors({1, 2, 3, 1, 0, 2, 0, 0});
    const std::int32_t out = r.Vectors(Zeros(1));
    ASSERT_TRUE(r.Call(m::ControlUpVector, {1, out, 0, bones, 0, bones, 4, vectors, 0, vectors, 1}));
    const Matrix half = Bone(X(40));
    rig::ExpectNear(MatrixAt(r.Read(out), 0),
                    Bone(X(40), {1 + 2 * half[4], 2 + 2 * half[5], 3 + 2 * half[6]}), kTolerance, "up vector");
}

TEST(LimbRig, CalculateJointScalingParamStretchesTheKeyedJoints)
{
    struct Case {
        const char* what;
        std::array<float, 3> p2;
        float rest, maximum;
        std::array<float, 3> z;
    };
    // Keys 1, 1.00001 (within the tolerance) and 2; key value 1; ratio 0.5.
    const float stretched = 4.0f * 0.5f / 3.0f + 0.5f;
    const Case cases[] = {
        {"shortened: L ratio / c + 1 - ratio", {3, 0, 0}, 4, 2, {stretched, stretched, 1}},
        {"capped at the maximum", {3, 0, 0}, 40, 2, {2, 2, 1}},
        {"not shorter than at rest", {3, 0, 0}, 3, 2, {1, 1, 1}},
        {"folded to nothing: the maximum", {0, 0, 0}, 1, 1.5f, {1.5f, 1.5f, 1}},
    };
    for (const Case& c : cases) {
        HostCallRig r;
        const std::int32_t keys = r.Floats({1.0f, 1.00001f, 2.0f});
        const std::int32_t points = r.Vectors({0, 0, 0, 0, c.p2[0], c.p2[1], c.p2[2], 0});
        const std::int32_t out = r.Vectors(std::vector<float>(12, 9.0f));
        ASSERT_TRUE(r.Call(m::CalculateJointScalingParam,
                           {3, out, 0, keys, 0, points, 0, points, 1, 1.0f, 0.5f, c.maximum, c.rest}))
            << c.what;
        const std::vector<float> result = r.Read(out);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(result[4 * i], 1.0f) << c.what;
            EXPECT_EQ(result[4 * i + 1], 1.0f) << c.what;
            EXPECT_NEAR(result[4 * i + 2], c.z[i], 1e-6f) << c.what << " element " << i;
            EXPECT_EQ(result[4 * i + 3], 1.0f) << c.what;
        }
    }
}

TEST(LimbRig, BadCallsFailBeforeWritingAndEmptyCountsTouchNothing)
{
    HostCallRig r;
    const std::int32_t a = r.Vectors(Join({Bone(X(10)), Bone(X(20))}));
    const std::int32_t v = r.Vectors({1, 1, 1, 0, 1, 1, 1, 0});
    const std::int32_t f = r.Floats({1, 1});
    const std::int32_t d = r.Vectors(Zeros(2));
    struct Case {
        const char* what;
        ScriptHostCallback fn;
        std::vector<RigArg> args;
    };
    const Case failing[] = {
        {"weights past their array", m::CalcArm, {2, d, 0, a, 0, a, 0, a, 0, a, 0, v, 1}},
        {"offset factors missing", m::CalcLeg, {1, d, 0, a, 0, a, 0, a, 0, a, 0, v, 0}},
        {"E past its array", m::CalcShouldArm01, {1, d, 0, a, 0, a, 0, a, 0, a, 0, a, 5, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f}},
        {"a handle of no array", m::Control2BonesJointMatrix, {1, d + 4, 0, a, 0, a, 0, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, RigArg::Boolean(false)}},
        {"an index as a decimal", m::ControlMidNull, {1, d, 0, a, 0, v, 0.0f, v, 0, v, 0, 1.0f, 1.0f}},
        {"a count past the destination", m::ControlUpVector, {3, d, 0, a, 0, a, 0, v, 0, v, 0}},
        {"a fixed point past its array", m::CalculateJointScalingParam, {1, d, 0, f, 0, v, 0, v, 2, 1.0f, 1.0f, 1.0f, 1.0f}},
        {"keys past their array", m::CalculateJointScalingParam, {2, d, 0, f, 1, v, 0, v, 1, 1.0f, 1.0f, 1.0f, 1.0f}},
    };
    for (const Case& c : failing) {
        EXPECT_FALSE(r.Call(c.fn, c.args)) << c.what;
        for (const float x : r.Read(d))
            EXPECT_EQ(x, 0.0f) << c.what;
    }
    const Case empty[] = {
        {"CalcArm", m::CalcArm, {0, d, 0, a, 0, a, 0, a, 0, a, 0, v, 0}},
        {"CalcLeg", m::CalcLeg, {-1, d, 0, a, 0, a, 0, a, 0, a, 0, v, 0, v, 0}},
        {"CalcShouldArm01", m::CalcShouldArm01, {0, d, 0, a, 0, a, 0, a, 0, a, 0, a, 0, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f}},
        {"Control2BonesJointMatrix", m::Control2BonesJointMatrix, {0, d, 0, a, 0, a, 0, 9.0f, 1.0f, 1.0f, 1.0f, 1.0f, RigArg::Boolean(true)}},
        {"ControlMidNull", m::ControlMidNull, {-2, d, 0, a, 0, v, 0, v, 0, v, 0, 1.0f, 1.0f}},
        {"ControlUpVector", m::ControlUpVector, {0, d, 0, a, 0, a, 0, v, 0, v, 0}},
        {"CalculateJointScalingParam", m::CalculateJointScalingParam, {0, d, 0, f, 0, v, 0, v, 1, 1.0f, 1.0f, 1.0f, 1.0f}},
    };
    for (const Case& c : empty) {
        EXPECT_TRUE(r.Call(c.fn, c.args)) << c.what;
        EXPECT_EQ(r.ResultCount(), 0u) << c.what;
        for (const float x : r.Read(d))
            EXPECT_EQ(x, 0.0f) << c.what;
    }
}

} // namespace
} // namespace scripttest
