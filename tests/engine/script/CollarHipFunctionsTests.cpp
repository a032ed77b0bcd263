#include "HostCallRig.h"
#include "RigMatrices.h"

#include "engine/script/CollarHipFunctions.h"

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
using rig::NormalisedSum;
using rig::Product;
using rig::Quat;

// The engine's sine and cosine are within 1.3e-5 of the exact ones.
constexpr float kTolerance = 3e-5f;

Quat X(double degrees) { return AxisAngle(1, 0, 0, degrees); }
Quat Y(double degrees) { return AxisAngle(0, 1, 0, degrees); }
Quat Z(double degrees) { return AxisAngle(0, 0, 1, degrees); }
const Matrix kIdentity = Bone(Z(0));

// The bones M1 .. M11 of one call; all the identity unless set.
struct Bones {
    Matrix m[12];
    Bones()
    {
        for (Matrix& b : m)
            b = kIdentity;
        // The aim point lies along the hip bone's x axis.
        m[3] = Bone(Z(0), {5, 0, 0});
    }
};

// Runs one call: the points are vectors (x, y, z); the destination holds
// nC + nH + nG matrices.
struct CollarCall {
    Bones bones;
    std::vector<std::array<float, 3>> hips, arms, collars;
    std::vector<float> weights;
    bool bMixed = false;
    float range = 0.0f;
    int nExtraArguments = 0;

    bool Run(HostCallRig& r, std::vector<float>& out) const
    {
        std::vector<float> all;
        for (int j = 1; j <= 11; ++j)
            all.insert(all.end(), bones.m[j].begin(), bones.m[j].end());
        const std::int32_t b = r.Vectors(all);
        const auto points = [&r](const std::vector<std::array<float, 3>>& v) {
            std::vector<float> lanes;
            for (const auto& p : v)
                lanes.insert(lanes.end(), {p[0], p[1], p[2], 1.0f});
            lanes.resize(std::max<std::size_t>(lanes.size(), 4));
            return r.Vectors(lanes);
        };
        const std::int32_t h = points(hips), g = points(arms), c = points(collars);
        const std::size_t nTotal = hips.size() + arms.size() + collars.size();
        std::vector<float> w = weights;
        w.resize(std::max<std::size_t>(w.size(), 1));
        const std::int32_t ws = r.Floats(w);
        const std::int32_t d = r.Vectors(std::vector<float>(16 * std::max<std::size_t>(nTotal, 1), 0.0f));
        std::vector<RigArg> args = {1, static_cast<std::int32_t>(hips.size()), static_cast<std::int32_t>(arms.size()),
                                    static_cast<std::int32_t>(collars.size()), d, 0};
        for (int j = 0; j < 11; ++j)
            args.insert(args.end(), {b, 4 * j});
        args.insert(args.end(), {h, 0, g, 0, c, 0, ws, 0});
        if (bMixed)
            args.emplace_back(range);
        for (int j = 0; j < nExtraArguments; ++j)
            args.emplace_back(0);
        const bool bOk = r.Call(bMixed ? m::CalcCollarAndHipArm01N : m::CalcCollarAndHipArm01, args);
        out = r.Read(d);
        return bOk;
    }
};

Matrix Placed(const Quat& q, const std::array<float, 3>& v, const Matrix& frame) { return Product(Bone(q, v), frame); }

TEST(CollarHip, BonesInTheirReferencePoseKeepEveryPointInItsFrame)
{
    for (const bool bMixed : {false, true}) {
        CollarCall call;
        call.bMixed = bMixed;
        call.range = 30.0f;
        const Matrix chest = Bone(Z(30), {1, 2, 3});
        call.bones.m[4] = chest;
        call.bones.m[10] = Bone(X(15), {0, 1, 0});
        call.bones.m[11] = Bone(Y(10), {0, -1, 0});
        call.bones.m[5] = Product(call.bones.m[10], chest);
        call.bones.m[6] = Product(call.bones.m[11], chest);
        call.bones.m[7] = Bone(Z(0), {0, 0, 2});
        call.collars = {{0, 1, 0}, {0, -1, 0}};
        call.hips = {{0, 0, 1}};
        call.arms = {{1, 1, 0}, {0, 1, 1}};
        call.weights = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
        HostCallRig r(64 * 1024, 40);
        std::vector<float> out;
        ASSERT_TRUE(call.Run(r, out)) << bMixed;
        const Matrix frames[] = {chest, chest, call.bones.m[7], chest, chest};
        const std::array<float, 3> points[] = {{0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {1, 1, 0}, {0, 1, 1}};
        for (int k = 0; k < 5; ++k)
            rig::ExpectNear(MatrixAt(out, k), Placed(Z(0), points[k], frames[k]), kTolerance,
                            bMixed ? "mixed" : "plain");
    }
}

TEST(CollarHip, ArmPointsFollowBySwingDirectionFloorAndBoost)
{
    // One arm point, driven by arm 2 turned about z: the swing runs toward
    // +y. The point's direction from the reference decides its share.
    struct Case {
        const char* what;
        double swing;
        std::array<float, 3> point;
        float floor;
        double expected;
    };
    const Case cases[] = {
        {"in the swing direction", 45, {0, 1, 0}, 0, 45},
        {"a quarter turn stays", 90, {0, 2, 0}, 0, 90},
        {"three eighths grow by half, capped at a half turn", 135, {0, 1, 0}, 0, 180},
        {"opposite: the floor's share", 40, {0, -1, 0}, 0.25f, 10},
        {"across: the floor's share", 40, {3, 0, 1}, 0.5f, 20},
        {"across without a floor", 40, {0, 0, 1}, 0, 0},
        {"on the reference axis", 40, {7, 0, 0}, 0.5f, 20},
    };
    for (const Case& c : cases) {
        CollarCall call;
        call.bones.m[6] = Bone(Z(c.swing));
        call.arms = {c.point};
        call.weights = {c.floor};
        HostCallRig r(64 * 1024, 40);
        std::vector<float> out;
        ASSERT_TRUE(call.Run(r, out)) << c.what;
        rig::ExpectNear(MatrixAt(out, 0), Placed(Z(c.expected), c.point, kIdentity), kTolerance, c.what);
    }
}

TEST(CollarHip, TheFirstHalfOfTheArmPointsFollowsArm1)
{
    struct Case {
        int nArm;
        std::vector<double> expected;
    };
    const Case cases[] = {{1, {40}}, {2, {20, 40}}, {3, {20, 40, 40}}, {4, {20, 20, 40, 40}}};
    for (const Case& c : cases) {
        CollarCall call;
        call.bones.m[5] = Bone(Z(20));
        call.bones.m[6] = Bone(Z(40));
        call.arms.assign(c.nArm, {0, 1, 0});
        call.weights.assign(c.nArm, 0.0f);
        HostCallRig r(64 * 1024, 40);
        std::vector<float> out;
        ASSERT_TRUE(call.Run(r, out)) << c.nArm;
        for (int k = 0; k < c.nArm; ++k)
            rig::ExpectNear(MatrixAt(out, k), Placed(Z(c.expected[k]), {0, 1, 0}, kIdentity), kTolerance, "arm");
    }
}

TEST(CollarHip, HipPointsSwingWithTheAimedHipBone)
{
    // The aim point straight above the hip bone turns its x axis a quarter
    // about z; the hip frame M7 M1 carries the result.
    CollarCall call;
    call.bones.m[3] = Bone(Z(0), {0, 5, 0});
    call.bones.m[7] = Bone(Z(0), {0, 0, 2});
    call.bones.m[1] = Bone(Z(0), {1, 0, 0});
    const Matrix frame = Product(call.bones.m[7], call.bones.m[1]);
    call.hips = {{0, 1, 0}, {0, 0, 1}};
    call.weights = {0.0f, 0.5f};
    HostCallRig r(64 * 1024, 40);
    std::vector<float> out;
    ASSERT_TRUE(call.Run(r, out));
    rig::ExpectNear(MatrixAt(out, 0), Placed(Z(90), {0, 1, 0}, frame), kTolerance, "in the swing");
    rig::ExpectNear(MatrixAt(out, 1), Placed(Z(45), {0, 0, 1}, frame), kTolerance, "across, by the floor");
}

TEST(CollarHip, CollarPointsOfThePlainFormCountBothArmsEqually)
{
    CollarCall call;
    call.bones.m[5] = Bone(Z(20));
    call.bones.m[6] = Bone(Y(20));  // swings toward -z
    call.collars = {{0, 1, 0}};
    call.weights = {0.0f};
    HostCallRig r(64 * 1024, 40);
    std::vector<float> out;
    ASSERT_TRUE(call.Run(r, out));
    // Arm 1 swings the point fully, arm 2 not at all.
    rig::ExpectNear(MatrixAt(out, 0), Placed(NormalisedSum(Z(20), 1, Z(0), 1), {0, 1, 0}, kIdentity), kTolerance,
                    "both arms");
}

TEST(CollarHip, CollarPointsOfTheMixedFormFollowTheLeadingArm)
{
    struct Case {
        const char* what;
        double swing1, swing2;
        float range;
        float share;
    };
    const Case cases[] = {
        {"equal swings: the average", 20, 20, 30, 0.5f},
        {"arm 2 further by the range: arm 2 alone", 10, 30, 20, 1.0f},
        {"arm 2 further by half the range", 10, 30, 40, 0.75f},
        {"arm 1 further by the range: arm 1 alone", 30, 10, 20, 0.0f},
        {"an empty range: the leading arm", 10, 30, 0, 1.0f},
    };
    for (const Case& c : cases) {
        CollarCall call;
        call.bMixed = true;
        call.range = c.range;
        call.bones.m[5] = Bone(Z(c.swing1));
        call.bones.m[6] = Bone(Z(c.swing2));
        call.collars = {{0, 1, 0}};
        call.weights = {1.0f};  // the first point's twist is 0 for turns above 0
        HostCallRig r(64 * 1024, 40);
        std::vector<float> out;
        ASSERT_TRUE(call.Run(r, out)) << c.what;
        const Quat q = NormalisedSum(Z(c.swing1), 1 - c.share, Z(c.swing2), c.share);
        rig::ExpectNear(MatrixAt(out, 0), Placed(q, {0, 1, 0}, kIdentity), kTolerance, c.what);
    }
}

TEST(CollarHip, LaterCollarPointsTurnByTheArmsTwistTimesTheirWeight)
{
    // Arm 1 turned 20 degrees about z has a z angle, arm 2 turned about y
    // has none; both swing the diagonal point by the same angle.
    CollarCall call;
    call.bMixed = true;
    call.range = 30.0f;
    call.bones.m[5] = Bone(Z(20));
    call.bones.m[6] = Bone(Y(20));
    const float d = std::sqrt(0.5f);
    call.collars = {{0, d, -d}, {0, d, -d}};
    call.weights = {0.5f, 0.5f};
    HostCallRig r(64 * 1024, 40);
    std::vector<float> out;
    ASSERT_TRUE(call.Run(r, out));
    const double swing = 20.0 * std::sqrt(0.5);
    const Quat q = NormalisedSum(Z(swing), 0.5f, Y(swing), 0.5f);
    rig::ExpectNear(MatrixAt(out, 0), Placed(q, {0, d, -d}, kIdentity), kTolerance, "first point: no twist");
    const Matrix twisted = Product(Bone(X(-10)), Bone(q));
    Matrix expected = twisted;
    expected[12] = 0, expected[13] = d, expected[14] = -d;
    rig::ExpectNear(MatrixAt(out, 1), expected, kTolerance, "second point: minus half of arm 1's z angle");
}

TEST(CollarHip, CallsThatDoNotFitFailBeforeWriting)
{
    struct Case {
        const char* what;
        bool bMixed;
        int nExtra;
        std::size_t nDropWeights;
        bool bZeroBone;
        bool ok;
    };
    const Case cases[] = {
        {"plain form, 36 arguments", false, 0, 0, false, true},
        {"plain form with a 37th argument", false, 1, 0, false, false},
        {"mixed form, 37 arguments", true, 0, 0, false, true},
        {"mixed form with a 38th argument", true, 1, 0, false, false},
        {"weights short of the destination", false, 0, 1, false, false},
        {"a driving bone without an x axis", false, 0, 0, true, true},
    };
    for (const Case& c : cases) {
        CollarCall call;
        call.bMixed = c.bMixed;
        call.nExtraArguments = c.nExtra;
        call.bones.m[5] = Bone(Z(20));
        if (c.bZeroBone)
            call.bones.m[6] = Matrix{};
        call.collars = {{0, 1, 0}};
        call.arms = {{0, 1, 0}, {0, 1, 0}};
        call.hips = {{0, 1, 0}};
        call.weights = {0, 0, 0, 0};
        call.weights.resize(call.weights.size() - c.nDropWeights);
        HostCallRig r(64 * 1024, 40);
        std::vector<float> out;
        EXPECT_EQ(call.Run(r, out), c.ok) << c.what;
        for (const float f : out) {
            EXPECT_TRUE(std::isfinite(f)) << c.what;
            if (!c.ok) {
                EXPECT_EQ(f, 0.0f) << c.what;
            }
        }
    }
    // The registered 32 integers (and the decimal) are too few.
    HostCallRig r(64 * 1024, 40);
    std::vector<RigArg> args(32, RigArg(0));
    EXPECT_FALSE(r.Call(m::CalcCollarAndHipArm01, args));
    args.emplace_back(10.0f);
    EXPECT_FALSE(r.Call(m::CalcCollarAndHipArm01N, args));
}

TEST(CollarHip, EmptyGroupsAreSkipped)
{
    CollarCall call;
    call.bones.m[5] = Bone(Z(20));
    HostCallRig r(64 * 1024, 40);
    std::vector<float> out;
    ASSERT_TRUE(call.Run(r, out));
    for (const float f : out)
        EXPECT_EQ(f, 0.0f);
}

} // namespace
} // namespace scripttest
