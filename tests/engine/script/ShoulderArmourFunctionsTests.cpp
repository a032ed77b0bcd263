#include "HostCallRig.h"
#include "RigMatrices.h"

#include "engine/script/ShoulderArmourFunctions.h"

#include <gtest/gtest.h>

#include <cmath>

namespace scripttest {
namespace {

namespace m = pelk::script::math;
using rig::AxisAngle;
using rig::Compose;
using rig::Bone;
using rig::Join;
using rig::Matrix;
using rig::MatrixAt;
using rig::Moved;
using rig::Product;
using rig::Quat;

// The engine's sine and cosine are within 1.3e-5 of the exact ones.
constexpr float kTolerance = 3e-5f;

Quat X(double degrees) { return AxisAngle(1, 0, 0, degrees); }
Quat Y(double degrees) { return AxisAngle(0, 1, 0, degrees); }
Quat Z(double degrees) { return AxisAngle(0, 0, 1, degrees); }

// P0 .. P4 then R1 .. R4, each (k, 10 + k, 20 + k, 30 + k).
std::vector<float> SettingVectors()
{
    std::vector<float> v;
    for (int k = 0; k < 9; ++k)
        v.insert(v.end(), {float(k), float(10 + k), float(20 + k), float(30 + k)});
    return v;
}
std::vector<RigArg> SettingArguments(std::int32_t nRecord, std::int32_t nVectors)
{
    std::vector<RigArg> args = {0, nRecord, 0};
    for (int k = 0; k < 9; ++k)
        args.insert(args.end(), {nVectors, k});
    return args;
}
std::array<float, 4> Lanes(const std::vector<float>& v, int n) { return {v[4 * n], v[4 * n + 1], v[4 * n + 2], v[4 * n + 3]}; }

TEST(ShoulderArmour, SettingRecordsHoldBothSidesMirrored)
{
    HostCallRig r;
    const std::int32_t vectors = r.Vectors(SettingVectors());
    const std::int32_t record = r.Vectors(std::vector<float>(72, 0.0f));
    ASSERT_TRUE(r.Call(m::BuildShoulderArmorSettingInfo, SettingArguments(record, vectors)));
    const std::vector<float> out = r.Read(record);
    for (int k = 0; k < 5; ++k) {
        const float f = float(k);
        EXPECT_EQ(Lanes(out, k), (std::array<float, 4>{f, 10 + f, 20 + f, 30 + f})) << "P" << k;
        EXPECT_EQ(Lanes(out, 5 + k), (std::array<float, 4>{f, -10 - f, 20 + f, 30 + f})) << "mirrored P" << k;
    }
    for (int k = 0; k < 4; ++k) {
        const float f = float(5 + k);
        EXPECT_EQ(Lanes(out, 10 + k), (std::array<float, 4>{f, 10 + f, 20 + f, 30 + f})) << "R" << k + 1;
        EXPECT_EQ(Lanes(out, 14 + k), (std::array<float, 4>{-f, 10 + f, -20 - f, 30 + f})) << "mirrored R" << k + 1;
    }
}

TEST(ShoulderArmour, OneSidedSettingWritesItsMirrorOnlyWhenAsked)
{
    for (const bool bMirror : {false, true}) {
        HostCallRig r;
        const std::int32_t vectors = r.Vectors(SettingVectors());
        const std::int32_t record = r.Vectors(std::vector<float>(36, 0.0f));
        const std::int32_t mirror = r.Vectors(std::vector<float>(40, 0.0f));
        std::vector<RigArg> args = SettingArguments(record, vectors);
        args.insert(args.end(), {bMirror ? mirror : 0, 1});
        ASSERT_TRUE(r.Call(m::BuildShoulderArmorSettingInfo2, args)) << bMirror;
        EXPECT_EQ(r.Read(record), SettingVectors()) << bMirror;
        const std::vector<float> out = r.Read(mirror);
        EXPECT_EQ(Lanes(out, 0), (std::array<float, 4>{})) << "before the mirror's index";
        for (int k = 0; k < 9; ++k) {
            const float f = float(k);
            const std::array<float, 4> mirrored =
                k < 5 ? std::array<float, 4>{f, -10 - f, 20 + f, 30 + f} : std::array<float, 4>{-f, 10 + f, -20 - f, 30 + f};
            const std::array<float, 4> expected = bMirror ? mirrored : std::array<float, 4>{};
            EXPECT_EQ(Lanes(out, 1 + k), expected) << bMirror << " vector " << k;
        }
    }
}

TEST(ShoulderArmour, PrepareMeasuresTheOpeningAngleAndTheRimDistances)
{
    // The plate axes make the setting frame the identity; both arms sit
    // unturned at the origin, reach 1. Side 1 is shifted 0.5 along x and
    // its elbow lies at (3, 1, 0); side 2 is mirrored (its frame's x
    // axis points along -x) and its elbow lies at (-3, 0, 1).
    HostCallRig r;
    const std::int32_t bones = r.Vectors(Join({Bone(Z(0)), Bone(Z(0)), Bone(Z(0), {2, 1, 0}), Bone(Z(0)),
                                               Bone(Z(0)), Bone(Z(0), {-4, 0, 1})}));
    const std::int32_t axes = r.Vectors({0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0});
    const std::int32_t measures = r.Floats(std::vector<float>(11, -1.0f));
    ASSERT_TRUE(r.Call(m::PrepareShoulderArmor, {0, bones, 0, bones, 4, bones, 8, bones, 12, bones, 16, bones, 20,
                                                 axes, 0, measures, 0, 0.5f, 0.0f, 1.0f}));
    const std::vector<float> out = r.Read(measures);
    const float expected[11] = {1.0f,
                                std::atan2(1.0f, 2.5f) * 57.29578f, 2.5f, std::sqrt(8.25f), std::sqrt(10.25f),
                                std::sqrt(8.25f),
                                // Mirrored: rim points 2 and 4 swap, so point 2 is the near one.
                                std::atan2(1.0f, 3.0f) * 57.29578f, std::sqrt(11.0f), 3.0f, std::sqrt(11.0f),
                                std::sqrt(13.0f)};
    for (int k = 0; k < 11; ++k)
        EXPECT_NEAR(out[k], expected[k], 1e-4f) << "measure " << k;
    const std::vector<float> plates = r.Read(bones);
    rig::ExpectNear(MatrixAt(plates, 0), Bone(Z(0), {0.5f, 0, 0}), kTolerance, "side 1 plate");
    // The mirrored frame is half a turn about z from the arm: the plate
    // turns a fifth of the way, along the slerp's arc (its sine ratios
    // come from a short polynomial).
    rig::ExpectNear(MatrixAt(plates, 3), Bone(Z(36)), 1e-3f, "side 2 plate");
}

TEST(ShoulderArmour, OneSidedPrepareMatchesTheSideOfTheTwoSidedForm)
{
    for (const bool bMirrored : {false, true}) {
        HostCallRig r;
        const Matrix arm = Bone(Compose(Z(10), X(5)), {1, 2, 3}, {2, 2, 2});
        const Matrix elbow = Bone(Y(30), {4, 2, 3});
        const std::int32_t bones = r.Vectors(Join({Bone(Z(0)), arm, elbow, Bone(Z(0)), arm, elbow, Bone(Z(0))}));
        const std::int32_t axes = r.Vectors({0, 1, 0.1f, 0, 0, 0, 1, 0, 1, 0.2f, 0, 0});
        const std::int32_t both = r.Floats(std::vector<float>(11, 0.0f));
        const std::int32_t one = r.Floats(std::vector<float>(6, 0.0f));
        ASSERT_TRUE(r.Call(m::PrepareShoulderArmor, {0, bones, 0, bones, 4, bones, 8, bones, 12, bones, 16, bones, 20,
                                                     axes, 0, both, 0, 0.25f, 0.25f, 1.5f}));
        ASSERT_TRUE(r.Call(m::PrepareShoulderArmor2, {0, bones, 24, bones, 4, bones, 8, axes, 0, one, 0, 0.25f, 1.5f,
                                                      RigArg::Boolean(bMirrored)}));
        const std::vector<float> a = r.Read(both), b = r.Read(one);
        for (int k = 0; k < 6; ++k)
            EXPECT_FLOAT_EQ(b[k], a[k == 0 ? 0 : k + (bMirrored ? 5 : 0)]) << bMirrored << " measure " << k;
        const std::vector<float> plates = r.Read(bones);
        EXPECT_EQ(MatrixAt(plates, 6), MatrixAt(plates, bMirrored ? 3 : 0)) << bMirrored;
    }
}

// A one-sided record: P0 = (1, 0, 0), P1 = (0, 2, 0), P2 .. P4 = (0, 0, 3);
// R1 = (30, 0, 0), R2 .. R4 = (0, 0, 50).
std::vector<float> OneSideRecord()
{
    return {1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 3, 0, 0, 0, 3, 0, 0, 0, 3, 0,
            30, 0, 0, 0, 0, 0, 50, 0, 0, 0, 50, 0, 0, 0, 50, 0};
}

TEST(ShoulderArmour, ControlWeighsTheRimPointsByTheElbowsCloseness)
{
    const Matrix arm = Bone(Z(20), {1, 2, 3}, {1, 2, 1});
    const float size = 46.0f;  // u = 2
    const float reach = 2.0f;  // b = 2 sqrt 2
    const float far = 3.0f;
    struct Case {
        const char* what;
        std::vector<float> measures;
        Matrix expected;
    };
    const Matrix base = Moved(arm, 2, 0, 0);
    const float b = std::sqrt(2.0f) * reach;
    const Case cases[] = {
        {"the elbow far from every rim point", {reach, 36, far, far, far, far}, base},
        {"at rim point 1: its angle and offset in full", {reach, 36, 0, far, far, far},
         Product(Bone(X(30), {0, 4, 0}), base)},
        {"the opening angle scales both", {reach, 72, 0, far, far, far}, Product(Bone(X(60), {0, 8, 0}), base)},
        {"half way to rim point 1 alone: normalised to the full weight", {reach, 36, b / 2, far, far, far},
         Product(Bone(X(30), {0, 4, 0}), base)},
        {"a zero reach radius: no weights", {0, 36, 0, 0, 0, 0}, base},
    };
    for (const Case& c : cases) {
        HostCallRig r;
        const std::int32_t bones = r.Vectors(Join({Matrix{}, arm}));
        const std::int32_t measures = r.Floats(c.measures);
        const std::int32_t record = r.Vectors(OneSideRecord());
        ASSERT_TRUE(
            r.Call(m::ControlShoulderArmor2, {0, bones, 0, bones, 4, measures, 0, record, 0, size})) << c.what;
        rig::ExpectNear(MatrixAt(r.Read(bones), 0), c.expected, kTolerance, c.what);
    }
}

TEST(ShoulderArmour, TwoSidedControlDrivesTheSecondSideByItsMirroredVectors)
{
    HostCallRig r;
    const Matrix arm = Bone(Z(0), {1, 2, 3});
    const std::int32_t bones = r.Vectors(Join({Matrix{}, arm, Matrix{}, arm}));
    // Side 1 far from its rim, side 2 at its rim point 1.
    const std::int32_t measures = r.Floats({1, 36, 5, 5, 5, 5, 36, 0, 5, 5, 5});
    const std::int32_t vectors = r.Vectors(OneSideRecord());
    const std::int32_t record = r.Vectors(std::vector<float>(72, 0.0f));
    std::vector<RigArg> build = {0, record, 0};
    for (int k = 0; k < 9; ++k)
        build.insert(build.end(), {vectors, k});
    ASSERT_TRUE(r.Call(m::BuildShoulderArmorSettingInfo, build));
    ASSERT_TRUE(r.Call(m::ControlShoulderArmor, {0, bones, 0, bones, 4, bones, 8, bones, 12, measures, 0, record, 0,
                                                 23.0f}));
    const std::vector<float> out = r.Read(bones);
    rig::ExpectNear(MatrixAt(out, 0), Moved(arm, 1, 0, 0), kTolerance, "side 1");
    // The mirrored R1 turns -30 about x, the mirrored P1 shifts along -y.
    rig::ExpectNear(MatrixAt(out, 2), Product(Bone(X(-30), {0, -2, 0}), Moved(arm, 1, 0, 0)), kTolerance, "side 2");
}

TEST(ShoulderArmour, CallsThatDoNotFitFailBeforeWriting)
{
    HostCallRig r;
    const std::int32_t bones = r.Vectors(Join({Matrix{}, Bone(Z(0)), Bone(Z(0), {2, 0, 0})}));
    const std::int32_t axes = r.Vectors({0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0});
    const std::int32_t six = r.Floats({1, 36, 0, 5, 5, 5});
    const std::int32_t record = r.Vectors(OneSideRecord());
    const std::int32_t out = r.Vectors(std::vector<float>(72, 0.0f));
    const std::int32_t vectors = r.Vectors(SettingVectors());
    struct Case {
        const char* what;
        ScriptHostCallback fn;
        std::vector<RigArg> args;
    };
    std::vector<RigArg> shortRecord = SettingArguments(out, vectors);
    shortRecord[2] = 60;  // 18 vectors from vector 60 of 72
    std::vector<RigArg> noMirror = SettingArguments(out, vectors);
    std::vector<RigArg> shortMirror = SettingArguments(out, vectors);
    shortMirror.insert(shortMirror.end(), {out, 66});
    std::vector<RigArg> badP = SettingArguments(out, vectors);
    badP[10] = 9;  // P4 past the nine vectors
    const Case cases[] = {
        {"a record past its array", m::BuildShoulderArmorSettingInfo, shortRecord},
        {"a rim offset past its array", m::BuildShoulderArmorSettingInfo, badP},
        {"no mirror arguments", m::BuildShoulderArmorSettingInfo2, noMirror},
        {"a mirror record past its array", m::BuildShoulderArmorSettingInfo2, shortMirror},
        {"measures short of a two-sided block", m::PrepareShoulderArmor,
         {0, out, 0, bones, 4, bones, 8, out, 4, bones, 4, bones, 8, axes, 0, six, 0, 0.0f, 0.0f, 1.0f}},
        {"plate axes short of three vectors", m::PrepareShoulderArmor2,
         {0, out, 0, bones, 4, bones, 8, axes, 1, six, 0, 0.0f, 1.0f, RigArg::Boolean(false)}},
        {"a one-sided record for the two-sided control", m::ControlShoulderArmor,
         {0, out, 0, bones, 4, out, 4, bones, 4, six, 0, record, 0, 23.0f}},
        {"the registered fourteen arguments", m::ControlShoulderArmor2,
         {0, out, 0, bones, 4, six, 0, record, 0, 0, 0, 0, 0, 23.0f}},
        {"nine arguments", m::ControlShoulderArmor2, {0, out, 0, bones, 4, six, 0, record, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(r.Call(c.fn, c.args)) << c.what;
        for (const float f : r.Read(out))
            EXPECT_EQ(f, 0.0f) << c.what;
    }
}

} // namespace
} // namespace scripttest
