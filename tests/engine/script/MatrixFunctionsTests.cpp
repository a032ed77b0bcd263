#include "HostCallHarness.h"
#include "HostCallRig.h"

#include "engine/script/MatrixFunctions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace scripttest {
namespace {

namespace m = pelk::script::math;
using Floats = std::vector<float>;

const float kQuarter = 1.5707964f;
const Floats kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

Floats Translation(float x, float y, float z) { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1}; }

// v M for a row vector.
Floats Transform(const Floats& v, const Floats& mat)
{
    Floats out(4, 0.0f);
    for (int c = 0; c < 4; ++c)
        for (int k = 0; k < 4; ++k)
            out[c] += v[k] * mat[4 * k + c];
    return out;
}

Floats Multiply(const Floats& a, const Floats& b)
{
    Floats out(16, 0.0f);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k)
                out[4 * r + c] += a[4 * r + k] * b[4 * k + c];
    return out;
}

void ExpectNear(const Floats& actual, const Floats& expected, float tolerance, const char* what)
{
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (std::size_t k = 0; k < actual.size(); ++k)
        EXPECT_NEAR(actual[k], expected[k], tolerance) << what << ", float " << k;
}

Floats First(const Floats& all, std::size_t n) { return Floats(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(n)); }

TEST(MatrixFunctions, BuildersFromAnglesVectorsAndParts)
{
    const float h = std::sqrt(0.5f);
    struct Case {
        const char* what;
        ScriptHostCallback fn;
        std::vector<Floats> sources;
        std::vector<RigArg> decimals;
        Floats expected;
        float tolerance;
    };
    const Case cases[] = {
        {"identity", m::MatrixIdentity, {}, {}, kIdentity, 0},
        {"rotation X(0) is exactly the identity", m::MatrixRotationX, {}, {0.0f}, kIdentity, 0},
        {"rotation Z turns x into y", m::MatrixRotationZ, {}, {kQuarter}, {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
         3e-5f},
        {"rotation Y", m::MatrixRotationY, {}, {kQuarter}, {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1}, 3e-5f},
        {"translation", m::MatrixTranslation, {{1, 2, 3, 9}}, {}, Translation(1, 2, 3), 0},
        {"scaling", m::MatrixScaling, {{2, 3, 4, 9}}, {}, {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1}, 0},
        {"quaternion: a quarter turn about z", m::MatrixRotationQuaternion, {{0, 0, h, h}}, {},
         {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 1e-6f},
        {"ZYX of (0, 0, z) is Z(z)", m::MatrixRotationZYX, {{0, 0, kQuarter, 0}}, {},
         {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 3e-5f},
        {"YX of (x, 0) is X(x)", m::MatrixRotationYX, {{kQuarter, 0, 0, 0}}, {},
         {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1}, 3e-5f},
        {"axis angle, axis not unit", m::MatrixRotationAxisAngle, {{0, 0, 5, 0}}, {kQuarter},
         {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 3e-5f},
        {"axis angle, zero axis gives c times the identity", m::MatrixRotationAxisAngle, {{0, 0, 0, 0}}, {0.0f},
         kIdentity, 0},
        {"axis sine cosine", m::MatrixRotationAxisSinCos, {{0, 0, 1, 0}}, {1.0f, 0.0f},
         {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 0},
        {"lie vector, k = 2 / |v|^2", m::MatrixRotationLieVector, {{0, 0, 1, 0}}, {},
         {-1, 2, 0, 0, -2, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 0},
        {"direction and up", m::MatrixRotationDirUp, {{0, 0, 2, 0}, {0, 3, 0, 0}}, {}, kIdentity, 1e-6f},
        {"translation and quaternion", m::MatrixTransQuaternion, {{0, 0, 0, 1}, {4, 5, 6, 0}}, {},
         Translation(4, 5, 6), 0},
        {"scale, quaternion, translation", m::MatrixTransQuaternionScale, {{2, 3, 4, 0}, {0, 0, 0, 1}, {4, 5, 6, 0}},
         {}, {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 4, 5, 6, 1}, 0},
        {"scale, angles, translation", m::MatrixTransRotZYXScale, {{2, 3, 4, 0}, {0, 0, 0, 0}, {4, 5, 6, 0}}, {},
         {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 4, 5, 6, 1}, 0},
        {"axis-angle (0, 0, 0, 3) is no rotation", m::MatrixTransAxisAngleScale,
         {{1, 1, 1, 0}, {0, 0, 0, 3}, {7, 8, 9, 0}}, {}, Translation(7, 8, 9), 0},
        {"axis-angle a half turn about y", m::MatrixTransAxisAngleScale,
         {{1, 1, 1, 0}, {0, 2, 0, 3.1415927f}, {0, 0, 0, 0}}, {},
         {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1}, 3e-5f},
        {"linear blend of translations, t not clamped", m::MatrixTransQuaternionLinear,
         {{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 0}, {2, 4, 6, 0}}, {1.5f}, Translation(3, 6, 9), 1e-6f},
        {"from rows and position", m::MatrixFromVector3D, {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}},
         {}, {1, 2, 3, 0, 5, 6, 7, 0, 9, 10, 11, 0, 13, 14, 15, 1}, 0},
        {"shadow on y = 0 from a point light", m::MatrixShadow, {{0, 10, 0, 1}, {0, 2, 0, 0}}, {},
         {10, 0, 0, 0, 0, 0, 0, -1, 0, 0, 10, 0, 0, 0, 0, 10}, 0},
    };
    for (const Case& c : cases) {
        HostCallRig rig;
        const std::int32_t d = rig.Vectors(Floats(16, 77.0f));
        std::vector<RigArg> args = {1, d, 0};
        for (const Floats& s : c.sources) {
            args.emplace_back(rig.Vectors(s));
            args.emplace_back(0);
        }
        args.insert(args.end(), c.decimals.begin(), c.decimals.end());
        ASSERT_TRUE(rig.Call(c.fn, args)) << c.what;
        ExpectNear(rig.Read(d), c.expected, c.tolerance, c.what);
    }
}

TEST(MatrixFunctions, ViewAndProjectionMatrices)
{
    HostCallRig rig;
    const std::int32_t d = rig.Vectors(Floats(16, 0.0f));
    const std::int32_t eye = rig.Vectors({0, 0, 5, 1});
    const std::int32_t origin = rig.Vectors({0, 0, 0, 1});
    const std::int32_t up = rig.Vectors({0, 3, 0, 0});
    ASSERT_TRUE(rig.Call(m::MatrixLookAtRH, {1, d, 0, eye, 0, origin, 0, up, 0}));
    ExpectNear(rig.Read(d), Translation(0, 0, -5), 0, "look at the origin from +z");
    // The eye on its target: the zero direction normalises to zero.
    ASSERT_TRUE(rig.Call(m::MatrixLookAtRH, {1, d, 0, eye, 0, eye, 0, up, 0}));
    ExpectNear(rig.Read(d), {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 0, "zero direction");
    const std::int32_t far = rig.Vectors({0, 0, -3e38f, 1});
    ASSERT_TRUE(rig.Call(m::MatrixLookAtRH, {1, d, 0, eye, 0, far, 0, up, 0}));
    EXPECT_TRUE(std::isnan(rig.Read(d)[2]));

    ASSERT_TRUE(rig.Call(m::MatrixPerspectiveFovRH, {1, d, 0, kQuarter, 2.0f, 1.0f, 3.0f, 0, 1.0f}));
    ExpectNear(rig.Read(d), {0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, -2, -1, 0, 0, -3, 0}, 1e-6f, "perspective");
    ASSERT_TRUE(rig.Call(m::MatrixPerspectiveFovRH, {1, d, 0, kQuarter, 2.0f, 1.0f, 3.0f, 2, 2.0f}));
    ExpectNear(rig.Read(d), {0.25f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, -1.5f, -1, 0, 0, -1.5f, 0}, 1e-6f, "[0, 1] depth");
    ASSERT_TRUE(rig.Call(m::MatrixOrthoRH, {1, d, 0, 2.0f, 4.0f, 1.0f, 3.0f, 2, 1.0f}));
    ExpectNear(rig.Read(d), {1, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, -0.5f, 0, 0, 0, -0.5f, 1}, 0, "ortho");
    EXPECT_FALSE(rig.Call(m::MatrixOrthoRH, {1, d, 0, 2.0f, 4.0f, 1.0f, 3.0f, 2.0f, 1.0f}));
}

TEST(MatrixFunctions, MultiplyAppliesTheSecondOperandFirst)
{
    HostCallRig rig;
    const Floats rotation = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const std::int32_t a = rig.Vectors(Translation(1, 0, 0));
    const std::int32_t b = rig.Vectors(rotation);
    const std::int32_t d = rig.Vectors(Floats(16, 0.0f));
    ASSERT_TRUE(rig.Call(m::MatrixMultiply, {1, d, 0, a, 0, b, 0}));
    // (1, 0, 0) is rotated to (0, 1, 0), then moved by (1, 0, 0).
    ExpectNear(Transform({1, 0, 0, 1}, rig.Read(d)), {1, 1, 0, 1}, 0, "B A");
    // The 3x3 form drops the translation.
    ASSERT_TRUE(rig.Call(m::MatrixMultiply3x3, {1, d, 0, b, 0, b, 0}));
    ExpectNear(rig.Read(d), Multiply(rotation, rotation), 0, "3x3");
}

TEST(MatrixFunctions, RotateAndLocalRotateTreatTheTranslationDifferently)
{
    HostCallRig rig;
    const Floats source = {1, 0, 0, 0.5f, 0, 1, 0, 0.5f, 0, 0, 1, 0.5f, 0, 2, 0, 1};
    const std::int32_t s = rig.Vectors(source);
    const std::int32_t d = rig.Vectors(Floats(16, 0.0f));
    ASSERT_TRUE(rig.Call(m::MatrixRotateX, {1, d, 0, s, 0, kQuarter}));
    ExpectNear(rig.Read(d), {1, 0, 0, 0.5f, 0, 0, 1, 0.5f, 0, -1, 0, 0.5f, 0, 0, 2, 1}, 3e-5f, "M X, row 3 turned");
    ASSERT_TRUE(rig.Call(m::MatrixLocalRotateXAngle, {1, d, 0, s, 0, kQuarter}));
    ExpectNear(rig.Read(d), {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 2, 0, 1}, 3e-5f, "X M, row 3 kept, w reset");
    ASSERT_TRUE(rig.Call(m::MatrixLocalRotateXAngleDegree, {1, d, 0, s, 0, 90.0f}));
    ExpectNear(rig.Read(d), {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 2, 0, 1}, 3e-5f, "degrees");
    ASSERT_TRUE(rig.Call(m::MatrixLocalRotateZSinCos, {1, d, 0, s, 0, 1.0f, 0.0f}));
    ExpectNear(rig.Read(d), {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 2, 0, 1}, 0, "Z M by sine and cosine");
    // M Z(z) through the ZYX form; the call needs all seven arguments.
    const std::int32_t angles = rig.Vectors({0, 0, kQuarter, 0});
    ASSERT_TRUE(rig.Call(m::MatrixRotateZYX, {1, d, 0, s, 0, angles, 0}));
    ExpectNear(First(rig.Read(d), 4), {0, 1, 0, 0.5f}, 3e-5f, "M ZYX");
    EXPECT_FALSE(rig.Call(m::MatrixRotateZYX, {1, d, 0, s, 0, angles}));
}

TEST(MatrixFunctions, InversesAndTheirSingularCases)
{
    HostCallRig rig;
    // Scale 2, a quarter turn about z, translation (1, 2, 3).
    const Floats affine = {0, 2, 0, 0, -2, 0, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1};
    const std::int32_t s = rig.Vectors(affine);
    const std::int32_t d = rig.Vectors(Floats(16, 0.0f));
    for (const ScriptHostCallback fn : {m::MatrixInverse, m::MatrixInverseAffine, m::MatrixInverseTransRotZYXScale}) {
        ASSERT_TRUE(rig.Call(fn, {1, d, 0, s, 0}));
        ExpectNear(Multiply(affine, rig.Read(d)), kIdentity, 1e-6f, "M M^-1");
    }
    const Floats rigid = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    const std::int32_t r = rig.Vectors(rigid);
    ASSERT_TRUE(rig.Call(m::MatrixInverseTransRotZYX, {1, d, 0, r, 0}));
    ExpectNear(Multiply(rigid, rig.Read(d)), kIdentity, 0, "rigid");
    ASSERT_TRUE(rig.Call(m::MatrixInverseRotationZYX, {1, d, 0, r, 0}));
    ExpectNear(rig.Read(d), {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 0, "rotation transposed");
    ASSERT_TRUE(rig.Call(m::MatrixInverse3x3, {1, d, 0, s, 0}));
    ExpectNear(rig.Read(d), {0, -0.5f, 0, 0, 0.5f, 0, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1}, 0, "3x3");

    // A singular 3x3 leaves the destination for the 3x3 and affine forms.
    const std::int32_t singular = rig.Vectors({1, 2, 3, 0, 2, 4, 6, 0, 0, 0, 1, 0, 5, 5, 5, 1});
    for (const ScriptHostCallback fn : {m::MatrixInverse3x3, m::MatrixInverseAffine}) {
        const std::int32_t kept = rig.Vectors(Floats(16, 42.0f));
        ASSERT_TRUE(rig.Call(fn, {1, kept, 0, singular, 0}));
        EXPECT_EQ(rig.Read(kept), Floats(16, 42.0f));
    }
}

TEST(MatrixFunctions, ScreenOrthogonalityDeterminantAndScale)
{
    HostCallRig rig;
    const std::int32_t d = rig.Vectors(Floats(16, 3.0f));
    ASSERT_TRUE(rig.Call(m::MatrixScreen, {1, d, 0, 640.0f, 480.0f, 10.0f, 20.0f, 0.0f, 1.0f, 0}));
    ExpectNear(rig.Read(d), {320, 0, 0, 0, 0, -240, 0, 0, 0, 0, 0.5f, 0, 10, 20, 0.5f, 1}, 0, "flags 0");
    ASSERT_TRUE(rig.Call(m::MatrixScreen, {1, d, 0, 640.0f, 480.0f, 10.0f, 20.0f, 0.0f, 1.0f, 2}));
    EXPECT_EQ(rig.Read(d)[10], 1.0f);
    EXPECT_EQ(rig.Read(d)[14], 0.0f);

    // A rotation scaled by 1.0005 passes, by 1.001 not; a sheared one fails.
    const float c = std::cos(0.3f), s = std::sin(0.3f);
    Floats three;
    for (const float k : {1.0005f, 1.001f})
        three.insert(three.end(), {c * k, s * k, 0, 0, -s * k, c * k, 0, 0, 0, 0, k, 0, 0, 0, 0, 1});
    three.insert(three.end(), {1, 0.01f, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    const std::int32_t matrices = rig.Vectors(three);
    ASSERT_TRUE(rig.Call(m::MatrixIsOrthogonal, {3, matrices, 0}));
    ASSERT_EQ(rig.ResultCount(), 3u);
    EXPECT_NE(rig.IntegerResult(0), 0);
    EXPECT_EQ(rig.IntegerResult(1), 0);
    EXPECT_EQ(rig.IntegerResult(2), 0);

    const std::int32_t scaled = rig.Vectors({0, 2, 0, 0, -3, 0, 0, 0, 0, 0, 4, 0, 1, 2, 3, 1});
    ASSERT_TRUE(rig.Call(m::MatrixDeterminant, {1, scaled, 0}));
    ASSERT_EQ(rig.ResultCount(), 1u);
    EXPECT_FLOAT_EQ(rig.DecimalResult(0), 24.0f);
    const std::int32_t v = rig.Vectors({0, 0, 0, 9});
    ASSERT_TRUE(rig.Call(m::MatrixExtractScale, {1, v, 0, scaled, 0}));
    EXPECT_EQ(rig.Read(v), (Floats{2, 3, 4, 9}));
}

TEST(MatrixFunctions, VectorsInAndOutByRowsOrColumns)
{
    HostCallRig rig;
    const Floats source = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const std::int32_t s = rig.Vectors(source);
    const std::int32_t a = rig.Vectors(Floats(4, 0.0f)), b = rig.Vectors(Floats(4, 0.0f));
    const std::int32_t c = rig.Vectors(Floats(4, 0.0f)), e = rig.Vectors(Floats(4, 0.0f));
    ASSERT_TRUE(rig.Call(m::MatrixGetVectors, {1, a, 0, b, 0, c, 0, e, 0, s, 0, 1}));
    EXPECT_EQ(rig.Read(a), (Floats{1, 5, 9, 13}));
    EXPECT_EQ(rig.Read(e), (Floats{4, 8, 12, 16}));
    const std::int32_t d = rig.Vectors(Floats(16, 0.0f));
    ASSERT_TRUE(rig.Call(m::MatrixSetVectors, {1, d, 0, a, 0, b, 0, c, 0, e, 0, 1}));
    EXPECT_EQ(rig.Read(d), source);
    ASSERT_TRUE(rig.Call(m::MatrixSetVectors, {1, d, 0, a, 0, b, 0, c, 0, e, 0, 0}));
    ASSERT_TRUE(rig.Call(m::MatrixTranspose, {1, d, 0, d, 0}));
    EXPECT_EQ(rig.Read(d), source);
}

TEST(MatrixFunctions, RefMatrixIdentityMakesAnArrayOrFails)
{
    HostCallRig rig;
    ASSERT_TRUE(rig.Call(m::RefMatrixIdentity, {2}));
    ASSERT_EQ(rig.ResultCount(), 1u);
    const std::int32_t nHandle = rig.IntegerResult(0);
    ASSERT_NE(nHandle, 0);
    Floats two = kIdentity;
    two.insert(two.end(), kIdentity.begin(), kIdentity.end());
    EXPECT_EQ(rig.Read(nHandle), two);

    HostCallRig small(1024);
    EXPECT_FALSE(small.Call(m::RefMatrixIdentity, {100}));
    EXPECT_FALSE(small.Call(m::RefMatrixIdentity, {-1}));
}

TEST(MatrixFunctions, MatrixOperandsAreCheckedAsWholeMatrices)
{
    HostCallRig rig;
    const std::int32_t s = rig.Vectors(Floats(32, 1.0f));
    const std::int32_t d = rig.Vectors(Floats(28, 0.0f));
    EXPECT_FALSE(rig.Call(m::MatrixCopy, {2, d, 0, s, 0}));
    EXPECT_FALSE(rig.Call(m::MatrixCopy, {1, d, 4, s, 4}));
    EXPECT_FALSE(rig.Call(m::MatrixRotateX, {1, d, 0, s, 0, 1}));
    EXPECT_EQ(rig.Read(d), Floats(28, 0.0f));
    ASSERT_TRUE(rig.Call(m::MatrixCopy, {1, d, 3, s, 4}));
    EXPECT_EQ(First(rig.Read(d), 12), Floats(12, 0.0f));
    // FromVector3D's strides: row sources stride 0, the position stride 1.
    const std::int32_t rows = rig.Vectors({1, 0, 0, 0, 2, 2, 2, 2});
    const std::int32_t out = rig.Vectors(Floats(32, 0.0f));
    ASSERT_TRUE(rig.Call(m::MatrixFromVector3D, {2, out, 0, rows, 0, rows, 0, rows, 0, rows, 0, 0, 0, 0, 1}));
    ExpectNear(rig.Read(out), {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1,
                               1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 2, 2, 2, 1}, 0, "strides");
}

} // namespace
} // namespace scripttest

namespace scripttest {
namespace {

// Scale (2, 3, 4), a quarter turn about z, translation (5, 6, 7).
const Floats kScaledQuarterTurn = {0, 2, 0, 0, -3, 0, 0, 0, 0, 0, 4, 0, 5, 6, 7, 1};

void ExpectNear(const Floats& actual, const Floats& expected, const char* what)
{
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (std::size_t k = 0; k < actual.size(); ++k)
        EXPECT_NEAR(actual[k], expected[k], 1e-5f) << what << " lane " << k;
}

TEST(MatrixToSRT, EachModeGivesItsRotationForm)
{
    const float h = std::sqrt(0.5f);
    struct Case {
        const char* what;
        std::int32_t mode;
        Floats rotation;
    };
    const Case cases[] = {
        {"mode 0: Euler degrees, w written 0", 0, {0, 0, 90, 0}},
        {"mode 1: unit quaternion", 1, {0, 0, h, h}},
        {"mode 2: axis-angle", 2, {0, 0, 1, kQuarter}},
    };
    for (const Case& c : cases) {
        HostCallRig rig;
        const std::int32_t src = rig.Vectors(kScaledQuarterTurn);
        const std::int32_t s = rig.Vectors({9, 9, 9, 9}), r = rig.Vectors({9, 9, 9, 9}), t = rig.Vectors({9, 9, 9, 9});
        ASSERT_TRUE(rig.Call(m::MatrixToSRT, {1, s, 0, r, 0, t, 0, src, 0, c.mode})) << c.what;
        EXPECT_EQ(rig.ResultCount(), 0u);
        ExpectNear(rig.Read(s), {2, 3, 4, 1}, c.what);
        ExpectNear(rig.Read(r), c.rotation, c.what);
        EXPECT_EQ(rig.Read(t), (Floats{5, 6, 7, 1})) << c.what;
    }
}

TEST(MatrixToSRT, UnknownModeStopsAtTheFirstMatrixOnlyWhenARotationIsWanted)
{
    Floats two = kScaledQuarterTurn;
    two.insert(two.end(), kIdentity.begin(), kIdentity.end());
    const Floats untouched(8, 9.0f);
    struct Case {
        const char* what;
        bool rotation;
        Floats scales, translations;
    };
    const Case cases[] = {
        {"mode 5 with a rotation: the first scale only", true, {2, 3, 4, 1, 9, 9, 9, 9}, untouched},
        {"mode 5 without a rotation: every scale and translation", false, {2, 3, 4, 1, 1, 1, 1, 1},
         {5, 6, 7, 1, 0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        HostCallRig rig;
        const std::int32_t src = rig.Vectors(two);
        const std::int32_t s = rig.Vectors(untouched), r = rig.Vectors(untouched), t = rig.Vectors(untouched);
        ASSERT_TRUE(rig.Call(m::MatrixToSRT, {2, s, 0, c.rotation ? r : 0, 0, t, 0, src, 0, 5})) << c.what;
        ExpectNear(rig.Read(s), c.scales, c.what);
        EXPECT_EQ(rig.Read(r), untouched) << c.what;
        EXPECT_EQ(rig.Read(t), c.translations) << c.what;
    }
}

TEST(MatrixToSRT, LeftOutDestinationsAndBadOperands)
{
    HostCallRig rig;
    const std::int32_t src = rig.Vectors(kScaledQuarterTurn);
    const std::int32_t r = rig.Vectors({9, 9, 9, 9}), small = rig.Vectors({9, 9, 9, 9});
    ASSERT_TRUE(rig.Call(m::MatrixToSRT, {1, 0, 0, r, 0, 0, 0, src, 0, 1}));
    ExpectNear(rig.Read(r), {0, 0, std::sqrt(0.5f), std::sqrt(0.5f)}, "rotation alone");
    // A zero row divides by a zero length.
    const std::int32_t flat = rig.Vectors({0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    ASSERT_TRUE(rig.Call(m::MatrixToSRT, {1, 0, 0, r, 0, 0, 0, flat, 0, 1}));
    EXPECT_FALSE(std::isfinite(rig.Read(r)[0]) && std::isfinite(rig.Read(r)[1]) && std::isfinite(rig.Read(r)[2]) &&
                 std::isfinite(rig.Read(r)[3]));
    EXPECT_FALSE(rig.Call(m::MatrixToSRT, {1, 0, 0, 0, 0, 0, 0, small, 0, 1})) << "source smaller than a matrix";
    EXPECT_FALSE(rig.Call(m::MatrixToSRT, {2, small, 0, 0, 0, 0, 0, src, 0, 1})) << "two matrices, one scale";
    EXPECT_FALSE(rig.Call(m::MatrixToSRT, {1, 12345, 0, 0, 0, 0, 0, src, 0, 1})) << "handle of no array";
    EXPECT_FALSE(rig.Call(m::MatrixToSRT, {1, 0, 0, 0, 0, 0, 0, src, 0, 1.0f})) << "decimal mode";
    EXPECT_FALSE(rig.Call(m::MatrixToSRT, {1, 0, 0, 0, 0, 0, 0, src, 0})) << "mode missing";
}

TEST(MatrixToSRT, OrthonormalRotationsWithPositiveScalesRoundTrip)
{
    HostCallRig rig;
    // Some rotation about a slanted axis, scaled and moved.
    const std::int32_t q = rig.Vectors({0.2f, -0.4f, 0.5f, 0.7416198f});
    const std::int32_t scale = rig.Vectors({1.5f, 0.5f, 2.0f, 1.0f}), move = rig.Vectors({-1, 2, 3, 1});
    const std::int32_t original = rig.Vectors(Floats(16, 0.0f)), rebuilt = rig.Vectors(Floats(16, 0.0f));
    ASSERT_TRUE(rig.Call(m::MatrixTransQuaternionScale, {1, original, 0, scale, 0, q, 0, move, 0}));
    const std::int32_t s = rig.Vectors(Floats(4, 0.0f)), r = rig.Vectors(Floats(4, 0.0f)), t = rig.Vectors(Floats(4, 0.0f));
    ASSERT_TRUE(rig.Call(m::MatrixToSRT, {1, s, 0, r, 0, t, 0, original, 0, 1}));
    ASSERT_TRUE(rig.Call(m::MatrixTransQuaternionScale, {1, rebuilt, 0, s, 0, r, 0, t, 0}));
    ExpectNear(rig.Read(rebuilt), rig.Read(original), "matrix -> SRT -> matrix");
}

// A script binds the functions by their names: a quarter turn about z is
// built, then taken apart into Euler degrees and a translation.
TEST(MatrixToSRT, AScriptTakesApartWhatItBuilt)
{
    HostCallRig rig;
    const std::int32_t m = rig.Vectors(Floats(16, 0.0f));
    const std::int32_t r = rig.Vectors({9, 9, 9, 9}), t = rig.Vectors({9, 9, 9, 9});
    testsupport::CScriptImageBuilder builder;
    const std::uint16_t build = builder.Global("pelk::math::MatrixRotationZ", testsupport::ScriptSlot::HostFunction());
    const std::uint16_t split = builder.Global("pelk::math::MatrixToSRT", testsupport::ScriptSlot::HostFunction());
    auto& code = builder.Code();
    code.Op(op::Mark).PushInts({1, m, 0}).PushDec(kQuarter).Op(op::HostCall, build);
    code.Op(op::Mark).PushInts({1, 0, 0, r, 0, t, 0, m, 0, 0}).Op(op::HostCall, split).Op(op::Yield);
    ScriptTestVm vm;
    const Instance instance = vm.Start(builder);
    ASSERT_TRUE(BindAndRun(instance, rig.context,
                           {{"pelk::math::MatrixRotationZ", m::MatrixRotationZ}, {"pelk::math::MatrixToSRT", m::MatrixToSRT}}));
    ExpectNear(rig.Read(r), {0, 0, 90, 0}, "Euler degrees");
    EXPECT_EQ(rig.Read(t), (Floats{0, 0, 0, 1}));
}

} // namespace
} // namespace scripttest
