#include "HostCallRig.h"
#include "RigMatrices.h"

#include "engine/script/RigPlacementFunctions.h"

#include <gtest/gtest.h>

#include <cmath>

namespace scripttest {
namespace {

namespace m = pelk::script::math;
using rig::AxisAngle;
using rig::Bone;
using rig::Compose;
using rig::Join;
using rig::Matrix;
using rig::MatrixAt;
using rig::Quat;

// The engine's sine and cosine of the quarter turn are within 1.3e-5.
constexpr float kTolerance = 3e-5f;
constexpr float kArcTolerance = 1e-3f;

Quat X(double degrees) { return AxisAngle(1, 0, 0, degrees); }
Quat Z(double degrees) { return AxisAngle(0, 0, 1, degrees); }

TEST(RigPlacement, AlignAlong2BonesSpreadsMatricesAlongTheChain)
{
    // The first bone spans 0 to 2 along x from the origin, the second 2 to
    // 6 turned a quarter about z from (4, 0, 0). Every result is turned a
    // quarter about its own x axis.
    const Quat q1 = Z(0), q2 = Z(90);
    const float s1 = 4.0f, s2 = 8.0f;
    struct Case {
        const char* what;
        float position;
        Quat rotation;
        std::array<float, 3> translation;
        float tolerance;
    };
    const Case cases[] = {
        {"the start: M1 unmoved", 0.0f, q1, {0, 0, 0}, kTolerance},
        {"between -1 and 0: M1 with a negative weight", -0.5f, q1, {-1, 0, 0}, kTolerance},
        {"1.5: M1 at 0.75, in the joint cell", 1.5f, Z(45), {3, 0, 0}, kArcTolerance},
        {"L1: M2 at 0, in the joint cell", 2.0f, Z(45), {4, 0, 0}, kArcTolerance},
        {"inside the second bone", 4.0f, q2, {4, 4, 0}, kTolerance},
        {"the end", 6.0f, q2, {4, 8, 0}, kTolerance},
    };
    for (const Case& c : cases) {
        HostCallRig r;
        const std::int32_t bones = r.Vectors(Join({Bone(q1), Bone(q2, {4, 0, 0})}));
        const std::int32_t x = r.Floats({c.position});
        const std::int32_t d = r.Vectors(std::vector<float>(16, 0.0f));
        ASSERT_TRUE(r.Call(m::MatrixAlignAlong2Bones, {1, d, 0, bones, 0, bones, 4, x, 0, 2.0f, 6.0f, s1, s2}))
            << c.what;
        rig::ExpectNear(MatrixAt(r.Read(d), 0), Bone(Compose(c.rotation, X(90)), c.translation), c.tolerance, c.what);
    }
}

TEST(RigPlacement, AlignAlong2BonesStopsAtThePositionsOutsideTheChain)
{
    struct Case {
        const char* what;
        std::vector<float> positions;
        float l1, l2;
        int written;
    };
    const Case cases[] = {
        {"all inside", {0.0f, 1.0f, 3.0f}, 2.0f, 6.0f, 3},
        {"-1 stops the call there", {0.0f, -1.0f, 3.0f}, 2.0f, 6.0f, 1},
        {"past the last cell", {5.5f, 7.0f, 1.0f}, 2.0f, 6.0f, 1},
        {"a first length not below the total", {0.0f, 1.0f, 3.0f}, 6.0f, 6.0f, 0},
        {"a negative first length", {0.0f, 1.0f, 3.0f}, -1.0f, 6.0f, 0},
        {"a first length of 0 at position 0", {0.0f, 0.0f, 0.0f}, 0.0f, 6.0f, 3},
    };
    for (const Case& c : cases) {
        HostCallRig r;
        const std::int32_t bones = r.Vectors(Join({Bone(Z(0)), Bone(Z(90), {4, 0, 0})}));
        const std::int32_t x = r.Floats(c.positions);
        const std::int32_t d = r.Vectors(std::vector<float>(48, 0.0f));
        ASSERT_TRUE(r.Call(m::MatrixAlignAlong2Bones, {3, d, 0, bones, 0, bones, 4, x, 0, c.l1, c.l2, 1.0f, 1.0f}))
            << c.what;
        const std::vector<float> out = r.Read(d);
        for (int i = 0; i < 3; ++i) {
            const Matrix e = MatrixAt(out, i);
            EXPECT_EQ(e[15], i < c.written ? 1.0f : 0.0f) << c.what << " element " << i;
            for (const float f : e)
                EXPECT_TRUE(std::isfinite(f)) << c.what;
        }
    }
}

TEST(RigPlacement, AlignOnPlaneBuildsAFrameFromADirectionAndThePlaneNormal)
{
    HostCallRig r;
    const std::int32_t v1 = r.Vectors({1, 2, 3, 9, 5, 5, 5, 9});
    const std::int32_t v2 = r.Vectors({1, 2, 5, 9, 5, 5, 5, 9});  // the second a zero-length direction
    const std::int32_t plane = r.Vectors({0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0});
    const std::int32_t d = r.Vectors(std::vector<float>(32, 7.0f));
    ASSERT_TRUE(r.Call(m::MatrixAlignOnPlane, {2, d, 0, v1, 0, v2, 0, plane, 0, plane, 1, plane, 2}));
    const std::vector<float> out = r.Read(d);
    EXPECT_EQ(MatrixAt(out, 0), (Matrix{0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 1, 2, 3, 1}));
    EXPECT_EQ(MatrixAt(out, 1), (Matrix{0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 5, 5, 5, 1}));
}

TEST(RigPlacement, ConvertAxisRelabelsAndMirrorsRows)
{
    const Matrix source{1, 2, 3, 7, 4, 5, 6, 7, 8, 9, 10, 7, 11, 12, 13, 0};
    struct Case {
        const char* what;
        std::int32_t c0, c1, c2;
        Matrix expected;
    };
    const Matrix untouched{};
    const Case cases[] = {
        {"identity codes", 0, 1, 2, {1, 2, 3, 0, 4, 5, 6, 0, 8, 9, 10, 0, 11, 12, 13, 1}},
        {"x and z mirrored", 3, 1, 5, {-1, -2, -3, 0, 4, 5, 6, 0, -8, -9, -10, 0, 11, 12, 13, 1}},
        {"rotated labels", 1, 2, 0, {4, 5, 6, 0, 8, 9, 10, 0, 1, 2, 3, 0, 11, 12, 13, 1}},
        {"code -1", -1, 1, 2, untouched},
        {"code 6", 0, 1, 6, untouched},
    };
    for (const Case& c : cases) {
        HostCallRig r;
        const std::int32_t s = r.Vectors(Join({source}));
        const std::int32_t d = r.Vectors(std::vector<float>(16, 0.0f));
        ASSERT_TRUE(r.Call(m::MatrixConvertAxis, {1, d, 0, s, 0, c.c0, c.c1, c.c2})) << c.what;
        EXPECT_EQ(MatrixAt(r.Read(d), 0), c.expected) << c.what;
    }
}

// M turned half about its x axis, then moved by o in that frame.
Matrix HalfTurnedOffset(Matrix m, float ox, float oy, float oz)
{
    for (int i = 4; i < 12; ++i) {
        if (i % 4 != 3)
            m[i] = -m[i];
    }
    for (int c = 0; c < 4; ++c)
        m[12 + c] += ox * m[c] + oy * m[4 + c] + oz * m[8 + c];
    return m;
}

TEST(RigPlacement, LocalTranslateFromRotationGrowsTheOffsetWithTheAngle)
{
    const Matrix bone = Bone(Z(90), {10, 0, 0}, {1, 2, 1});
    struct Case {
        const char* what;
        bool sized;
        std::vector<RigArg> tail;  // the arguments after the operands
        float ox, oy, oz;
    };
    const Case cases[] = {
        {"flags 0: V alone", false, {6.0f, 2.0f, 3.0f, 4.0f, 2.0f, 5.0f, 5.0f, 0}, 1, 2, 3},
        {"x limited and negated, y by its divisor, z off", false,
         {6.0f, 2.0f, 3.0f, 4.0f, 2.0f, 5.0f, 5.0f, 1 | 2 | 4}, 1 - 2, 2 + 2, 3},
        {"a negative angle counts as 0", false, {-6.0f, 2.0f, 3.0f, 4.0f, -1.0f, 5.0f, 5.0f, 1 | 4 | 16}, 0, 2, 3},
        {"a zero divisor gives no offset", false, {6.0f, 0.0f, 3.0f, 4.0f, 9.0f, 9.0f, 9.0f, 1}, 1, 2, 3},
        {"sized: slopes over 7, everything times h / 43.5", true,
         {7.0f, 87.0f, 2.0f, 1.0f, 0.0f, 9.0f, 9.0f, 9.0f, 1 | 4 | 16 | 32}, 2 * (1 + 2), 2 * (2 + 1), 2 * 3},
    };
    for (const Case& c : cases) {
        HostCallRig r;
        const std::int32_t mm = r.Vectors(Join({bone}));
        const std::int32_t v = r.Vectors({1, 2, 3, 0});
        const std::int32_t d = r.Vectors(std::vector<float>(16, 0.0f));
        std::vector<RigArg> args{1, d, 0, mm, 0, v, 0};
        args.insert(args.end(), c.tail.begin(), c.tail.end());
        ASSERT_TRUE(r.Call(c.sized ? m::MatrixLocalTranslateFromRotation : m::MatrixLocalTranslateFromRotation2, args))
            << c.what;
        rig::ExpectNear(MatrixAt(r.Read(d), 0), HalfTurnedOffset(bone, c.ox, c.oy, c.oz), 1e-5f, c.what);
    }
}

TEST(RigPlacement, GraduallyScaleByDistanceMovesTowardTheNearReferenceScale)
{
    // RA: turned a quarter about x (unit axis x, so its radius is D = 4),
    // scale 2, at the origin. RB: no rotation, so radius 0, at (10, 0, 0).
    HostCallRig r;
    const std::int32_t references = r.Vectors(Join({Bone(X(90), {0, 0, 0}, {2, 2, 2}), Bone(Z(0), {10, 0, 0}, {5, 5, 5})}));
    struct Case {
        const char* what;
        float x;
        float scale;
    };
    const Case cases[] = {
        {"at RA: RA's scale", 0.0f, 2.0f},
        {"half RA's radius away", 2.0f, 1.5f},
        {"beyond RA's radius", 5.0f, 1.0f},
        {"at RB, whose radius is 0", 10.0f, 1.0f},
    };
    std::vector<Matrix> bones;
    for (const Case& c : cases)
        bones.push_back(Bone(Z(30), {c.x, 0, 0}));
    std::vector<float> sources;
    for (const Matrix& b : bones)
        sources.insert(sources.end(), b.begin(), b.end());
    const std::int32_t s = r.Vectors(sources);
    const std::int32_t d = r.Vectors(std::vector<float>(16, 0.0f));
    ASSERT_TRUE(r.Call(m::MatrixGraduallyScaleByDistance, {4, d, 0, s, 0, references, 0, references, 4, 4.0f}));
    const std::vector<float> out = r.Read(d);
    for (int i = 0; i < 4; ++i) {
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(out[4 * i + k], cases[i].scale, 1e-5f) << cases[i].what;
        EXPECT_EQ(out[4 * i + 3], 1.0f) << cases[i].what;
    }
}

// The axis-angle vector v as a rotation applied to u.
vexa::SVector4 RotateByAxisAngle(const std::vector<float>& v, std::size_t n, vexa::SVector4 u)
{
    const Quat q = AxisAngle(v[4 * n], v[4 * n + 1], v[4 * n + 2], v[4 * n + 3] * 180.0 / 3.14159265358979323846);
    vexa::SVector4 out;
    vexa::RotateVectorByQuaternion(out, {q[0], q[1], q[2], q[3]}, u);
    return out;
}

TEST(RigPlacement, DirectionAndUpBecomeAnAxisAngleVector)
{
    HostCallRig r;
    const std::int32_t directions = r.Vectors({0, 2, 0, 0, 0, 0, 3, 0});
    const std::int32_t ups = r.Vectors({1, 0, 0, 0, 0, 0, 1, 0, 0, 5, 0, 0});
    const std::int32_t d = r.Vectors(std::vector<float>(12, 9.0f));
    // The direction's stride of 0 keeps the first direction for all three.
    ASSERT_TRUE(r.Call(m::RotationDirYUpToAxisAngleVector, {3, d, 0, directions, 0, ups, 0, 0}));
    const std::vector<float> out = r.Read(d);
    EXPECT_EQ(std::vector<float>(out.begin(), out.begin() + 4), (std::vector<float>{0, 0, 1, 0})) << "the identity";
    // Up along z: the y axis stays on the direction, x goes to z.
    const vexa::SVector4 y = RotateByAxisAngle(out, 1, {0, 1, 0, 0});
    const vexa::SVector4 x = RotateByAxisAngle(out, 1, {1, 0, 0, 0});
    EXPECT_NEAR(y.y, 1.0f, 1e-4f);
    EXPECT_NEAR(x.z, 1.0f, 1e-4f);
    // Up along the direction: a finite rotation that still keeps y on it.
    for (int k = 8; k < 12; ++k)
        EXPECT_TRUE(std::isfinite(out[k]));
    EXPECT_NEAR(RotateByAxisAngle(out, 2, {0, 1, 0, 0}).y, 1.0f, 1e-4f);

    // Without stride arguments both operands advance by one.
    ASSERT_TRUE(r.Call(m::RotationDirYUpToAxisAngleVector, {2, d, 0, directions, 0, ups, 1}));
    const std::vector<float> second = r.Read(d);
    EXPECT_NEAR(RotateByAxisAngle(second, 1, {0, 1, 0, 0}).z, 1.0f, 1e-4f) << "the second direction, z";
    EXPECT_EQ(std::vector<float>(second.begin() + 8, second.end()), std::vector<float>(out.begin() + 8, out.end()))
        << "past the count";
}

TEST(RigPlacement, BadCallsFailBeforeWriting)
{
    HostCallRig r;
    const std::int32_t a = r.Vectors(Join({Bone(Z(10)), Bone(Z(20))}));
    const std::int32_t x = r.Floats({0.0f});
    const std::int32_t d = r.Vectors(std::vector<float>(32, 0.0f));
    struct Case {
        const char* what;
        ScriptHostCallback fn;
        std::vector<RigArg> args;
    };
    const Case failing[] = {
        {"a fixed bone past its array", m::MatrixAlignAlong2Bones, {1, d, 0, a, 0, a, 5, x, 0, 1.0f, 2.0f, 1.0f, 1.0f}},
        {"positions past their array", m::MatrixAlignAlong2Bones, {2, d, 0, a, 0, a, 4, x, 0, 1.0f, 2.0f, 1.0f, 1.0f}},
        {"a plane point past its array", m::MatrixAlignOnPlane, {1, d, 0, a, 0, a, 0, a, 0, a, 0, a, 8}},
        {"an axis code as a decimal", m::MatrixConvertAxis, {1, d, 0, a, 0, 0, 1.0f, 2}},
        {"flags missing", m::MatrixLocalTranslateFromRotation2, {1, d, 0, a, 0, a, 0, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f}},
        {"a count past the source", m::MatrixConvertAxis, {3, d, 0, a, 0, 0, 1, 2}},
        {"a fixed reference past its array", m::MatrixGraduallyScaleByDistance, {1, d, 0, a, 0, a, 0, a, 5, 1.0f}},
        {"a stride walking past the ups", m::RotationDirYUpToAxisAngleVector, {2, d, 0, a, 0, a, 0, 1, 9}},
    };
    for (const Case& c : failing) {
        EXPECT_FALSE(r.Call(c.fn, c.args)) << c.what;
        for (const float f : r.Read(d))
            EXPECT_EQ(f, 0.0f) << c.what;
    }
}

} // namespace
} // namespace scripttest
