#include "HostCallRig.h"
#include "RigMatrices.h"

#include "engine/script/RigBlendFunctions.h"

#include <gtest/gtest.h>

#include <cmath>

namespace scripttest {
namespace {

namespace m = pelk::script::math;
using rig::AxisAngle;
using rig::Bone;
using rig::Join;
using rig::Matrix;
using rig::MatrixAt;
using rig::Quat;

constexpr float kTolerance = 1e-5f;
// The slerp's sine ratios come from a short polynomial: blends between two
// different rotations match the exact arc only to this.
constexpr float kArcTolerance = 1e-3f;

Quat X(double degrees) { return AxisAngle(1, 0, 0, degrees); }
Quat Z(double degrees) { return AxisAngle(0, 0, 1, degrees); }

bool AllFinite(const std::vector<float>& values)
{
    for (const float f : values) {
        if (!std::isfinite(f))
            return false;
    }
    return true;
}

TEST(RigSwing, TurnsTheFirstAxisOntoTheSecondAlongTheShortestArc)
{
    struct Case {
        const char* what;
        vexa::SVector4 a, b;
        bool swings;
    };
    const float c = std::cos(0.3f), s = std::sin(0.3f);
    const Case cases[] = {
        {"a quarter turn about z", {1, 0, 0, 0}, {0, 1, 0, 0}, true},
        {"a small angle", {1, 0, 0, 0}, {c, s, 0, 0}, true},
        {"parallel", {0, 1, 0, 0}, {0, 1, 0, 0}, false},
        {"inside the parallel band", {1, 0, 0, 0}, {0.99999f, 0.0044721f, 0, 0}, false},
        {"opposite", {1, 0, 0, 0}, {-1, 0, 0, 0}, true},
        {"opposite along a diagonal", {0.6f, 0.8f, 0, 0}, {-0.6f, -0.8f, 0, 0}, true},
        {"a zero axis", {0, 0, 0, 0}, {1, 0, 0, 0}, false},
    };
    for (const Case& k : cases) {
        vexa::SQuaternion q{};
        ASSERT_EQ(m::SwingQuaternion(q, k.a, k.b), k.swings) << k.what;
        if (!k.swings)
            continue;
        vexa::SVector4 turned;
        vexa::RotateVectorByQuaternion(turned, q, k.a);
        EXPECT_NEAR(turned.x, k.b.x, 1e-4f) << k.what;
        EXPECT_NEAR(turned.y, k.b.y, 1e-4f) << k.what;
        EXPECT_NEAR(turned.z, k.b.z, 1e-4f) << k.what;
        EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-4f) << k.what;
    }
}

TEST(RigBlend, RotAndTransBlendsRotationAndTranslationAndDropsScale)
{
    HostCallRig r;
    // The quaternion of a scaled matrix is read with its scale, so only
    // unscaled bones blend along the exact arc; a scaled A at weight 0
    // still gives A's rotation without its scale.
    const std::int32_t a =
        r.Vectors(Join({Bone(Z(0)), Bone(X(10), {1, 2, 3}), Bone(Z(30), {1, 1, 1}, {2, 3, 4})}));
    const std::int32_t b = r.Vectors(Join({Bone(Z(90), {10, 0, 0}), Bone(X(10), {3, 2, 1}), Bone(X(80), {5, 5, 5})}));
    const std::int32_t d = r.Vectors(std::vector<float>(48, 7.0f));
    ASSERT_TRUE(r.Call(m::MatrixBlendRotAndTrans, {2, d, 0, a, 0, b, 0, 0.5f}));
    const std::vector<float> out = r.Read(d);
    rig::ExpectNear(MatrixAt(out, 0), Bone(Z(45), {5, 0, 0}), kArcTolerance, "half way from 0 to 90 about z");
    rig::ExpectNear(MatrixAt(out, 1), Bone(X(10), {2, 2, 2}), kTolerance, "equal rotations");
    for (const float f : MatrixAt(out, 2))
        EXPECT_EQ(f, 7.0f) << "past the count";
    ASSERT_TRUE(r.Call(m::MatrixBlendRotAndTrans, {1, d, 8, a, 8, b, 8, 0.0f}));
    rig::ExpectNear(MatrixAt(r.Read(d), 2), Bone(Z(30), {1, 1, 1}), kTolerance, "weight 0 of a scaled A");
}

TEST(RigBlend, AlongStretchSwitchesOnTheDistanceBetweenTwoFixedPoints)
{
    // A: scaled, 0 degrees about z at the origin; B: 90 degrees at (10, 0, 0).
    const Matrix boneA = Bone(Z(0), {0, 0, 0}, {2, 2, 2});
    const Matrix boneB = Bone(Z(90), {10, 0, 0});
    struct Case {
        const char* what;
        float distance, range, start;
        Matrix expected;
        float tolerance;
    };
    const Case cases[] = {
        {"beyond the range: a copy of A", 5.0f, 2.0f, 2.0f, boneA, 0.0f},
        {"before the start: a copy of B", 1.0f, 2.0f, 2.0f, boneB, 0.0f},
        {"at the range's end: weight 0, A without its scale", 4.0f, 2.0f, 2.0f, Bone(Z(0)), kTolerance},
        {"at the start: weight 1", 2.0f, 2.0f, 2.0f, boneB, kTolerance},
        {"an empty range at its start keeps A's rotation", 2.0f, 0.0f, 2.0f, Bone(Z(0)), kTolerance},
    };
    for (const Case& c : cases) {
        HostCallRig r;
        // Two elements share the one pair of points.
        const std::int32_t a = r.Vectors(Join({boneA, boneA}));
        const std::int32_t b = r.Vectors(Join({boneB, boneB}));
        const std::int32_t points = r.Vectors({1, 1, 1, 0, 1, 1 + c.distance, 1, 0});
        const std::int32_t d = r.Vectors(std::vector<float>(32, 0.0f));
        ASSERT_TRUE(r.Call(m::MatrixBlendAlongStretch, {2, d, 0, a, 0, b, 0, points, 0, points, 1, c.range, c.start}))
            << c.what;
        const std::vector<float> out = r.Read(d);
        ASSERT_TRUE(AllFinite(out)) << c.what;
        rig::ExpectNear(MatrixAt(out, 0), c.expected, c.tolerance, c.what);
        rig::ExpectNear(MatrixAt(out, 1), c.expected, c.tolerance, c.what);
    }
    // Inside the range an unscaled A blends along the arc: two thirds of
    // the way from the start to the range's end is weight 1/3.
    HostCallRig r;
    const std::int32_t a = r.Vectors(Join({Bone(Z(0))}));
    const std::int32_t b = r.Vectors(Join({boneB}));
    const std::int32_t points = r.Vectors({0, 0, 0, 0, 0, 0, 4, 0});
    const std::int32_t d = r.Vectors(std::vector<float>(16, 0.0f));
    ASSERT_TRUE(r.Call(m::MatrixBlendAlongStretch, {1, d, 0, a, 0, b, 0, points, 0, points, 1, 3.0f, 2.0f}));
    rig::ExpectNear(MatrixAt(r.Read(d), 0), Bone(Z(30), {10.0f / 3.0f, 0, 0}), kArcTolerance, "weight 1/3");
}

TEST(RigBlend, TwistAndTransBlendsOnlyTheTwistAboutTheChosenAxis)
{
    // B's quaternion is read with its scale, so B is scaled only where the
    // weight tr is 0 and B's rotation does not reach the result.
    const std::array<float, 3> unit{1, 1, 1};
    const std::array<float, 3> scaled{1, 2, 3};
    struct Case {
        const char* what;
        Quat a, b;
        std::array<float, 3> scale;
        int axis;
        float tr;
        Quat expected;
        float tolerance;
    };
    const Case cases[] = {
        {"parallel x axes, tr 0: A's rotation with B's scale", X(30), X(90), scaled, 0, 0.0f, X(30), kTolerance},
        {"parallel x axes, tr 1: B's rotation", X(30), X(90), unit, 0, 1.0f, X(90), kTolerance},
        {"parallel x axes, half the twist", X(30), X(90), unit, 0, 0.5f, X(60), kArcTolerance},
        {"swung x axis, tr 0: the swing without B's twist", X(0), rig::Compose(Z(90), X(40)), scaled, 0, 0.0f,
         Z(90), kTolerance},
        {"swung x axis, tr 1", X(0), rig::Compose(Z(90), X(40)), unit, 0, 1.0f, rig::Compose(Z(90), X(40)),
         kTolerance},
        {"z axes parallel under a z turn", Z(20), Z(80), scaled, 2, 0.0f, Z(20), kTolerance},
    };
    for (const Case& c : cases) {
        HostCallRig r;
        const std::int32_t a = r.Vectors(Join({Bone(c.a, {0, 0, 0})}));
        const std::int32_t b = r.Vectors(Join({Bone(c.b, {4, 0, 8}, c.scale)}));
        const std::int32_t d = r.Vectors(std::vector<float>(16, 0.0f));
        ASSERT_TRUE(r.Call(m::MatrixBlendTwistAndTrans, {1, d, 0, a, 0, b, 0, c.tr, 0.25f, c.axis})) << c.what;
        rig::ExpectNear(MatrixAt(r.Read(d), 0), Bone(c.expected, {1, 0, 2}, c.scale), c.tolerance, c.what);
    }
}

TEST(RigBlend, TwistAndTrans2TakesTheTranslationFromItsOwnMatrices)
{
    HostCallRig r;
    const std::int32_t a = r.Vectors(Join({Bone(X(30), {100, 100, 100})}));
    const std::int32_t b = r.Vectors(Join({Bone(X(90), {200, 200, 200})}));
    const std::int32_t ta = r.Vectors(Join({Bone(Z(50), {2, 0, 0})}));
    const std::int32_t tb = r.Vectors(Join({Bone(Z(10), {4, 8, 0})}));
    const std::int32_t d = r.Vectors(std::vector<float>(16, 0.0f));
    ASSERT_TRUE(r.Call(m::MatrixBlendTwistAndTrans2, {1, d, 0, a, 0, b, 0, ta, 0, tb, 0, 1.0f, 0.5f, 0}));
    rig::ExpectNear(MatrixAt(r.Read(d), 0), Bone(X(90), {3, 4, 0}), kTolerance, "B's twist, mid translation");
}

TEST(RigBlend, OppositeAxesGiveAFiniteHalfTurn)
{
    HostCallRig r;
    const std::int32_t a = r.Vectors(Join({Bone(X(0))}));
    const std::int32_t b = r.Vectors(Join({Bone(Z(180))}));
    const std::int32_t d = r.Vectors(std::vector<float>(16, 0.0f));
    ASSERT_TRUE(r.Call(m::MatrixBlendTwistAndTrans, {1, d, 0, a, 0, b, 0, 0.0f, 0.0f, 0}));
    const std::vector<float> out = r.Read(d);
    ASSERT_TRUE(AllFinite(out));
    EXPECT_NEAR(out[0], -1.0f, 1e-4f);  // the x axis carried onto B's
    EXPECT_NEAR(out[1], 0.0f, 1e-4f);
    EXPECT_NEAR(out[2], 0.0f, 1e-4f);
}

TEST(RigBlend, TwistAroundXAxisWeighsTheSourceAgainstTheFixedReference)
{
    struct Case {
        const char* what;
        float weight, divisor;
        bool invert;
        Quat expected;
        float tolerance;
    };
    const Case cases[] = {
        {"weight 0: R's twist", 0.0f, 2.0f, false, X(20), kTolerance},
        {"weight D: S's rotation", 2.0f, 2.0f, false, X(80), kTolerance},
        {"half", 1.0f, 2.0f, false, X(50), kArcTolerance},
        {"inverted weight 0: S's rotation", 0.0f, 2.0f, true, X(80), kTolerance},
        {"inverted weight D: R's twist", 2.0f, 2.0f, true, X(20), kTolerance},
        {"a zero divisor keeps R's twist", 1.0f, 0.0f, false, X(20), kTolerance},
    };
    for (const Case& c : cases) {
        HostCallRig r;
        const std::int32_t reference = r.Vectors(Join({Bone(X(20), {9, 9, 9})}));
        const std::int32_t s = r.Vectors(Join({Bone(X(80), {1, 2, 3}), Bone(X(80), {4, 5, 6})}));
        const std::int32_t w = r.Floats({c.weight, c.weight});
        const std::int32_t d = r.Vectors(std::vector<float>(32, 0.0f));
        ASSERT_TRUE(r.Call(m::MatrixBlendTwistAroundXAxis,
                           {2, d, 0, reference, 0, s, 0, w, 0, c.divisor, RigArg::Boolean(c.invert)}))
            << c.what;
        const std::vector<float> out = r.Read(d);
        rig::ExpectNear(MatrixAt(out, 0), Bone(c.expected, {1, 2, 3}), c.tolerance, c.what);
        rig::ExpectNear(MatrixAt(out, 1), Bone(c.expected, {4, 5, 6}), c.tolerance, c.what);
    }
    // Swung: S turned a quarter about z; at weight 0 the x axis follows S.
    HostCallRig r;
    const std::int32_t reference = r.Vectors(Join({Bone(X(0))}));
    const std::int32_t s = r.Vectors(Join({Bone(rig::Compose(Z(90), X(40)))}));
    const std::int32_t w = r.Floats({0.0f});
    const std::int32_t d = r.Vectors(std::vector<float>(16, 0.0f));
    ASSERT_TRUE(r.Call(m::MatrixBlendTwistAroundXAxis, {1, d, 0, reference, 0, s, 0, w, 0, 1.0f, RigArg::Boolean(false)}));
    rig::ExpectNear(MatrixAt(r.Read(d), 0), Bone(Z(90)), kTolerance, "swung reference");
}

TEST(RigBlend, RotationEachAxisTurnsEachAxisByItsOwnWeight)
{
    // The axes are compared as stored, so A is unscaled; the scale comes
    // from the frame.
    const Matrix frame = Bone(Z(70), {5, 6, 7}, {1, 2, 3});
    struct Case {
        const char* what;
        Quat a, b;
        float wx, wy, wz;
        Quat expected;
        float tolerance;
    };
    const Case cases[] = {
        {"no weights: A's rotation", X(30), Z(90), 0.0f, 0.0f, 0.0f, X(30), kTolerance},
        {"x weight 1: the x axis along B's", X(0), Z(90), 1.0f, 0.0f, 0.0f, Z(90), kTolerance},
        {"x weight one half", X(0), Z(90), 0.5f, 0.0f, 0.0f, Z(45), kTolerance},
        {"weights on parallel axes do nothing", X(0), X(60), 1.0f, 0.0f, 0.0f, X(0), kTolerance},
        {"y and z weights on a turn about x", X(0), X(60), 0.0f, 0.5f, 0.5f, rig::Compose(X(30), X(30)), 1e-4f},
    };
    for (const Case& c : cases) {
        HostCallRig r;
        const std::int32_t f = r.Vectors(Join({frame}));
        const std::int32_t a = r.Vectors(Join({Bone(c.a, {100, 0, 0})}));
        const std::int32_t b = r.Vectors(Join({Bone(c.b)}));
        const std::int32_t d = r.Vectors(std::vector<float>(16, 0.0f));
        ASSERT_TRUE(r.Call(m::MatrixBrendRotationEachAxis, {1, d, 0, f, 0, a, 0, b, 0, c.wx, c.wy, c.wz}))
            << c.what;
        rig::ExpectNear(MatrixAt(r.Read(d), 0), Bone(c.expected, {5, 6, 7}, {1, 2, 3}), c.tolerance, c.what);
    }
}

TEST(RigBlend, QuaternionInterpolateTwistStoresTheUnnormalisedBlend)
{
    struct Case {
        const char* what;
        Quat qa, qb;
        float t;
        int axis;
        Quat expected;  // exactly as stored, sign included
        float tolerance;
    };
    const Quat b = X(90);
    const Quat negatedB{-b[0], -b[1], -b[2], -b[3]};
    const Case cases[] = {
        {"t 1 gives Qb", X(30), b, 1.0f, 0, b, kTolerance},
        {"t 1 with a negative dot gives Qb negated", X(30), negatedB, 1.0f, 0, b, kTolerance},
        {"t 0 gives the swung Qa", X(0), rig::Compose(Z(90), X(40)), 0.0f, 0, Z(90), kTolerance},
        {"half the twist", X(30), b, 0.5f, 0, X(60), 2e-3f},
        {"about y", AxisAngle(0, 1, 0, 10), AxisAngle(0, 1, 0, 50), 0.0f, 1, AxisAngle(0, 1, 0, 10), kTolerance},
    };
    for (const Case& c : cases) {
        HostCallRig r;
        const std::int32_t qa = r.Vectors({c.qa[0], c.qa[1], c.qa[2], c.qa[3]});
        const std::int32_t qb = r.Vectors({c.qb[0], c.qb[1], c.qb[2], c.qb[3]});
        const std::int32_t d = r.Vectors({0, 0, 0, 0});
        ASSERT_TRUE(r.Call(m::QuaternionInterpolateTwist, {1, d, 0, qa, 0, qb, 0, c.t, c.axis})) << c.what;
        const std::vector<float> out = r.Read(d);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(out[i], c.expected[i], c.tolerance) << c.what << " component " << i;
    }
}

TEST(RigBlend, TwistDegreeAroundAxisMeasuresTheTwistInDegrees)
{
    struct Case {
        const char* what;
        Quat bone;
        int axis;
        float degrees;
    };
    const Case cases[] = {
        {"equal to the reference", X(0), 0, 0.0f},
        {"40 degrees about x", X(40), 0, 40.0f},
        {"the sign is not kept", X(-40), 0, 40.0f},
        {"a swing alone is no twist", Z(60), 0, 0.0f},
        {"twist and swing", rig::Compose(Z(60), X(25)), 0, 25.0f},
        {"about z", Z(120), 2, 120.0f},
    };
    for (const Case& c : cases) {
        HostCallRig r;
        const std::int32_t bone = r.Vectors(Join({Bone(c.bone, {1, 2, 3})}));
        const std::int32_t axes = r.Vectors({0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0});
        ASSERT_TRUE(r.Call(m::TwistDegreeAroundAxis, {bone, 0, axes, 1, c.axis})) << c.what;
        ASSERT_EQ(r.ResultCount(), 1u) << c.what;
        EXPECT_NEAR(r.DecimalResult(0), c.degrees, 0.02f) << c.what;
    }
}

TEST(RigBlend, BadCallsFailBeforeWritingAndEmptyCountsTouchNothing)
{
    HostCallRig r;
    const std::int32_t a = r.Vectors(Join({Bone(X(10)), Bone(X(20))}));
    const std::int32_t q = r.Vectors({0, 0, 0, 1, 0, 0, 0, 1});
    const std::int32_t w = r.Floats({1, 1});
    const std::int32_t d = r.Vectors(std::vector<float>(32, 0.0f));
    struct Case {
        const char* what;
        ScriptHostCallback fn;
        std::vector<RigArg> args;
    };
    const Case failing[] = {
        {"axis index 3", m::MatrixBlendTwistAndTrans, {1, d, 0, a, 0, a, 0, 0.5f, 0.5f, 3}},
        {"axis index -1", m::MatrixBlendTwistAndTrans2, {1, d, 0, a, 0, a, 0, a, 0, a, 0, 0.5f, 0.5f, -1}},
        {"axis index as a decimal", m::QuaternionInterpolateTwist, {1, d, 0, q, 0, q, 0, 0.5f, 1.0f}},
        {"axis index missing", m::QuaternionInterpolateTwist, {1, d, 0, q, 0, q, 0, 0.5f}},
        {"a matrix operand past its array", m::MatrixBlendRotAndTrans, {2, d, 0, a, 1, a, 0, 0.5f}},
        {"a count past the destination", m::MatrixBrendRotationEachAxis, {3, d, 0, a, 0, a, 0, a, 0, 1.0f, 1.0f, 1.0f}},
        {"a fixed point past its array", m::MatrixBlendAlongStretch, {1, d, 0, a, 0, a, 0, q, 0, q, 2, 1.0f, 1.0f}},
        {"a handle of no array", m::MatrixBlendTwistAroundXAxis, {1, d + 4, 0, a, 0, a, 0, w, 0, 1.0f, RigArg::Boolean(false)}},
        {"the weights past their array", m::MatrixBlendTwistAroundXAxis, {2, d, 0, a, 0, a, 0, w, 1, 1.0f, RigArg::Boolean(false)}},
        {"reference axes past their array", m::TwistDegreeAroundAxis, {a, 0, q, 0, 0}},
        {"twist axis index 5", m::TwistDegreeAroundAxis, {a, 0, a, 0, 5}},
    };
    for (const Case& c : failing) {
        EXPECT_FALSE(r.Call(c.fn, c.args)) << c.what;
        for (const float f : r.Read(d))
            EXPECT_EQ(f, 0.0f) << c.what;
    }
    const Case empty[] = {
        {"MatrixBlendRotAndTrans", m::MatrixBlendRotAndTrans, {0, d, 0, a, 0, a, 0, 0.5f}},
        {"MatrixBlendAlongStretch", m::MatrixBlendAlongStretch, {-1, d, 0, a, 0, a, 0, q, 0, q, 1, 1.0f, 1.0f}},
        {"MatrixBlendTwistAndTrans", m::MatrixBlendTwistAndTrans, {0, d, 0, a, 0, a, 0, 0.5f, 0.5f, 0}},
        {"MatrixBlendTwistAndTrans2", m::MatrixBlendTwistAndTrans2, {0, d, 0, a, 0, a, 0, a, 0, a, 0, 0.5f, 0.5f, 0}},
        {"MatrixBlendTwistAroundXAxis", m::MatrixBlendTwistAroundXAxis, {0, d, 0, a, 0, a, 0, w, 0, 1.0f, RigArg::Boolean(true)}},
        {"MatrixBrendRotationEachAxis", m::MatrixBrendRotationEachAxis, {-3, d, 0, a, 0, a, 0, a, 0, 1.0f, 1.0f, 1.0f}},
        {"QuaternionInterpolateTwist", m::QuaternionInterpolateTwist, {0, d, 0, q, 0, q, 0, 0.5f, 0}},
    };
    for (const Case& c : empty) {
        EXPECT_TRUE(r.Call(c.fn, c.args)) << c.what;
        EXPECT_EQ(r.ResultCount(), 0u) << c.what;
        for (const float f : r.Read(d))
            EXPECT_EQ(f, 0.0f) << c.what;
    }
}

TEST(RigBlend, WeightsOfAnotherKindCountAsZero)
{
    HostCallRig r;
    const std::int32_t a = r.Vectors(Join({Bone(X(30), {0, 0, 0})}));
    const std::int32_t b = r.Vectors(Join({Bone(X(90), {8, 0, 0})}));
    const std::int32_t d = r.Vectors(std::vector<float>(16, 0.0f));
    ASSERT_TRUE(r.Call(m::MatrixBlendRotAndTrans, {1, d, 0, a, 0, b, 0, RigArg::Boolean(true)}));
    rig::ExpectNear(MatrixAt(r.Read(d), 0), Bone(X(30)), kTolerance, "a boolean weight");
}


// ---- A rig script using several functions ----------------------------------------------

TEST(RigScript, TwistBlendMeasuredByTheScriptItself)
{
    ScriptTestVm vm;
    HostCallRig arena;
    const std::int32_t a = arena.Vectors(Join({Bone(X(30), {0, 0, 0})}));
    const std::int32_t b = arena.Vectors(Join({Bone(X(90), {2, 0, 0})}));
    const std::int32_t d = arena.Vectors(std::vector<float>(32, 0.0f));
    const std::int32_t axes = arena.Vectors({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0});
    testsupport::CScriptImageBuilder builder;
    const std::uint16_t twist = builder.Global("pelk::math::MatrixBlendTwistAndTrans", testsupport::ScriptSlot::HostFunction());
    const std::uint16_t blend = builder.Global("pelk::math::MatrixBlendRotAndTrans", testsupport::ScriptSlot::HostFunction());
    const std::uint16_t measure = builder.Global("pelk::math::TwistDegreeAroundAxis", testsupport::ScriptSlot::HostFunction());
    auto& code = builder.Code();
    // d[0] = the twist blend half way; d[1] = A and B blended a quarter.
    code.Op(op::Mark).PushInt(1).PushInt(d).PushInt(0).PushInt(a).PushInt(0).PushInt(b).PushInt(0);
    code.PushDec(0.5f).PushDec(0.5f).PushInt(0).Op(op::HostCall, twist);
    code.Op(op::Mark).PushInt(1).PushInt(d).PushInt(4).PushInt(a).PushInt(0).PushInt(b).PushInt(0);
    code.PushDec(0.25f).Op(op::HostCall, blend);
    code.Op(op::Mark).PushInt(d).PushInt(0).PushInt(axes).PushInt(0).PushInt(0).Op(op::HostCall, measure);
    code.Op(op::Mark).PushInt(d).PushInt(4).PushInt(axes).PushInt(0).PushInt(0).Op(op::HostCall, measure);
    code.Op(op::Yield);
    Instance i = vm.Start(builder);
    i.Thread().SetUserContext(&arena.context);
    struct Named {
        const char* name;
        ScriptHostCallback fn;
    };
    const Named bound[] = {{"pelk::math::MatrixBlendTwistAndTrans", m::MatrixBlendTwistAndTrans},
                           {"pelk::math::MatrixBlendRotAndTrans", m::MatrixBlendRotAndTrans},
                           {"pelk::math::TwistDegreeAroundAxis", m::TwistDegreeAroundAxis}};
    for (const auto& [name, fn] : bound) {
        ScriptHostBinding binding;
        binding.callback = fn;
        binding.name = name;
        ASSERT_TRUE(i.Thread().BindHostFunction(binding)) << name;
    }
    ASSERT_TRUE(i.Thread().Run());
    ASSERT_EQ(Values(i).Count(), 2u);
    EXPECT_NEAR(std::bit_cast<float>(Values(i)[0].payload), 60.0f, 0.1f);
    EXPECT_NEAR(std::bit_cast<float>(Values(i)[1].payload), 45.0f, 0.1f);
    const std::vector<float> out = arena.Read(d);
    EXPECT_NEAR(out[12], 1.0f, kTolerance);   // the twist blend's translation
    EXPECT_NEAR(out[28], 0.5f, kTolerance);   // the quarter blend's
}

} // namespace
} // namespace scripttest
