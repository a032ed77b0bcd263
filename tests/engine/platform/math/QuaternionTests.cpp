// Quaternions from matrices (with the branch ties), Euler angles and pairs of
// directions; products, normalisation and vector rotation.

#include "tests/engine/platform/math/MathTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using mathtest::QuaternionNear;
using mathtest::SameRotation;
using mathtest::VectorNear;
using vexa::SMatrix44;
using vexa::SQuaternion;
using vexa::SVector4;

constexpr float kRoot2 = 0.70710678f;

SMatrix44 RotationOf(const SQuaternion& q)
{
    SMatrix44 m{};
    vexa::MakeMatrixFromQuaternionTranslation(m, q, {0, 0, 0, 0});
    return m;
}

SVector4 Rotate(const SQuaternion& q, const SVector4& v)
{
    SVector4 out{};
    vexa::RotateVectorByQuaternion(out, q, v);
    return out;
}

SQuaternion FromEuler(float x, float y, float z)
{
    SQuaternion q{};
    vexa::MakeQuaternionFromEulerAngles(q, {x, y, z, 0.0f});
    return q;
}

// The engine's sine and cosine are good to about 1e-5, so Euler quaternions
// are that far from unit length; comparisons with matrices want them exact.
SQuaternion UnitFromEuler(float x, float y, float z)
{
    SQuaternion q = FromEuler(x, y, z);
    vexa::NormalizeQuaternion(q, q);
    return q;
}

TEST(MakeQuaternionFromMatrix, TraceAndLargestDiagonalBranches)
{
    struct Case {
        const char* name;
        SQuaternion rotation; // the matrix is built from this
        SQuaternion expected; // the exact sign the branch yields
    };
    const Case cases[] = {
        {"identity", {0, 0, 0, 1}, {0, 0, 0, 1}},
        {"half turn about X", {1, 0, 0, 0}, {1, 0, 0, 0}},
        {"half turn about Y", {0, 1, 0, 0}, {0, 1, 0, 0}},
        {"half turn about Z", {0, 0, 1, 0}, {0, 0, 1, 0}},
        {"negated quaternion, same matrix", {0, -1, 0, 0}, {0, 1, 0, 0}},
        // Ties of the diagonal (trace -1): X wins over Y when m00 = m11 ...
        {"X over Y", {kRoot2, -kRoot2, 0, 0}, {kRoot2, -kRoot2, 0, 0}},
        {"X over Y, other sign", {-kRoot2, kRoot2, 0, 0}, {kRoot2, -kRoot2, 0, 0}},
        // ... Z needs to be strictly the largest, so X wins a tie with Z ...
        {"X over Z", {kRoot2, 0, -kRoot2, 0}, {kRoot2, 0, -kRoot2, 0}},
        // ... and Y wins a tie with Z.
        {"Y over Z", {0, -kRoot2, kRoot2, 0}, {0, kRoot2, -kRoot2, 0}},
    };
    for (const Case& c : cases) {
        SQuaternion q{};
        vexa::MakeQuaternionFromMatrix(q, RotationOf(c.rotation));
        EXPECT_TRUE(QuaternionNear(q, c.expected, 1e-6f)) << c.name;
    }
}

TEST(MakeQuaternionFromMatrix, RecoversRotationsThroughEveryBranch)
{
    const SVector4 angles[] = {
        {0.3f, -0.2f, 0.1f, 0},  // trace > 0
        {3.0f, 0.1f, 0.2f, 0},   // mostly about X
        {0.1f, 2.9f, -0.2f, 0},  // mostly about Y
        {-0.2f, 0.1f, 3.05f, 0}, // mostly about Z
        {2.0f, 2.0f, 2.0f, 0},
    };
    for (const SVector4& a : angles) {
        const SQuaternion q = UnitFromEuler(a.x, a.y, a.z);
        SQuaternion back{};
        vexa::MakeQuaternionFromMatrix(back, RotationOf(q));
        EXPECT_TRUE(SameRotation(back, q, 2e-6f)) << a;
    }
}

TEST(MakeQuaternionFromEulerAngles, SingleAxisIsTheHalfAngleRotation)
{
    const float angles[] = {0.0f, 0.25f, 1.0f, -2.0f, 3.1415927f, 5.0f};
    for (const float angle : angles) {
        float s = 0.0f;
        float c = 0.0f;
        vexa::ComputeSinCos(angle * 0.5f, s, c);
        EXPECT_EQ(FromEuler(angle, 0, 0), (SQuaternion{s, 0, 0, c})) << angle;
        EXPECT_EQ(FromEuler(0, angle, 0), (SQuaternion{0, s, 0, c})) << angle;
        EXPECT_EQ(FromEuler(0, 0, angle), (SQuaternion{0, 0, s, c})) << angle;
    }
}

TEST(MakeQuaternionFromEulerAngles, AppliesXThenYThenZ)
{
    const float x = 0.4f, y = -1.1f, z = 2.3f;
    const SQuaternion combined = FromEuler(x, y, z);
    const SVector4 v{1.0f, 2.0f, -0.5f, 1.0f};
    const SVector4 stepwise = Rotate(FromEuler(0, 0, z), Rotate(FromEuler(0, y, 0), Rotate(FromEuler(x, 0, 0), v)));
    EXPECT_TRUE(VectorNear(Rotate(combined, v), stepwise, 2e-6f));

    SQuaternion product{};
    vexa::MultiplyQuaternions(product, FromEuler(0, 0, z), FromEuler(0, y, 0));
    vexa::MultiplyQuaternions(product, product, FromEuler(x, 0, 0));
    EXPECT_TRUE(QuaternionNear(product, combined, 1e-6f));
}

TEST(MakeQuaternionFromTwoVectors, OppositeDirectionsGiveAPerpendicularHalfTurn)
{
    struct Case {
        SVector4 a;
        SVector4 b;
        SQuaternion expected;
    };
    const float n = kRoot2;
    const Case cases[] = {
        // The axis of a's smallest component, crossed with a.
        {{1, 0, 0, 0}, {-1, 0, 0, 0}, {0, 1, 0, 0}},   // Z x X
        {{-1, 0, 0, 0}, {1, 0, 0, 0}, {0, -1, 0, 0}},
        {{0, 1, 0, 0}, {0, -1, 0, 0}, {-1, 0, 0, 0}},  // |ax| = |az|: Z x Y
        {{0, 0, 1, 0}, {0, 0, -1, 0}, {1, 0, 0, 0}},   // |ax| = |ay| < |az|: Y x Z
        {{n, n, 0, 0}, {-n, -n, 0, 0}, {-n, n, 0, 0}}, // |ax| = |ay|: Z
        {{0, n, n, 0}, {0, -n, -n, 0}, {0, -n, n, 0}}, // X smallest: X x a
        // Not quite opposite, but past the limit where the half angle is used.
        {{1, 0, 0, 0}, {-0.9992001f, 0.0399893f, 0, 0}, {0, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        SQuaternion q{};
        vexa::MakeQuaternionFromTwoVectors(q, c.a, c.b);
        EXPECT_TRUE(QuaternionNear(q, c.expected, 1e-6f)) << c.a << " to " << c.b;
    }
}

TEST(MakeQuaternionFromTwoVectors, ShortestArcTakesAToB)
{
    struct Case {
        SVector4 a;
        SVector4 b;
        float tolerance;
    };
    const Case cases[] = {
        {{1, 0, 0, 0}, {0, 1, 0, 0}, 1e-6f},
        {{0, 0, 1, 0}, {0.6f, 0, 0.8f, 0}, 1e-6f},
        {{0.48f, 0.6f, 0.64f, 0}, {-0.8f, 0, 0.6f, 0}, 1e-6f},
        // Just inside the limit of the half-angle formula, where d + 1 keeps
        // only a few significant bits.
        {{1, 0, 0, 0}, {-0.9987503f, 0.0499792f, 0, 0}, 1e-4f},
    };
    for (const Case& c : cases) {
        SQuaternion q{};
        vexa::MakeQuaternionFromTwoVectors(q, c.a, c.b);
        EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, c.tolerance);
        EXPECT_GT(q.w, 0.0f);
        EXPECT_TRUE(VectorNear(Rotate(q, c.a), c.b, c.tolerance)) << c.a << " to " << c.b;
    }
}

TEST(MakeQuaternionFromTwoVectors, SameDirectionIsTheIdentity)
{
    struct Case {
        SVector4 a;
        SVector4 b;
    };
    const Case cases[] = {
        {{0, 1, 0, 0}, {0, 1, 0, 0}},
        {{1.0001f, 0, 0, 0}, {1, 0, 0, 0}},             // dot product above 1
        {{1, 0, 0, 0}, {0.99999999f, 0.00001f, 0, 0}}, // cross product within the limit
    };
    for (const Case& c : cases) {
        SQuaternion q{};
        vexa::MakeQuaternionFromTwoVectors(q, c.a, c.b);
        EXPECT_EQ(q, SQuaternion::Identity()) << c.a << " to " << c.b;
    }
}

TEST(MultiplyQuaternions, HamiltonProduct)
{
    const SQuaternion i{1, 0, 0, 0}, j{0, 1, 0, 0}, k{0, 0, 1, 0};
    SQuaternion out{};
    vexa::MultiplyQuaternions(out, i, j);
    EXPECT_EQ(out, k);
    vexa::MultiplyQuaternions(out, j, i);
    EXPECT_EQ(out, (SQuaternion{0, 0, -1, 0}));
    vexa::MultiplyQuaternions(out, k, k);
    EXPECT_EQ(out, (SQuaternion{0, 0, 0, -1}));

    // a * b rotates by b first, then by a.
    const SQuaternion a = FromEuler(0.3f, 0, 0);
    const SQuaternion b = FromEuler(0, 0.9f, 0);
    vexa::MultiplyQuaternions(out, a, b);
    const SVector4 v{0.5f, -1.0f, 2.0f, 0.0f};
    EXPECT_TRUE(VectorNear(Rotate(out, v), Rotate(a, Rotate(b, v)), 2e-6f));

    SQuaternion inPlace = a;
    vexa::MultiplyQuaternions(inPlace, inPlace, b);
    EXPECT_EQ(inPlace, out);
}

TEST(QuaternionPow, ScalesTheAngleAboutTheSameAxis)
{
    // A turn of 1.2 rad about a tilted axis, raised to several powers, is the
    // turn of 1.2 s rad about that axis.
    const float angle = 1.2f;
    const SVector4 axis{0.48f, 0.6f, 0.64f, 0.0f};
    const auto turn = [&](float a) {
        return SQuaternion{axis.x * std::sin(a / 2), axis.y * std::sin(a / 2), axis.z * std::sin(a / 2),
                           std::cos(a / 2)};
    };
    const SQuaternion q = turn(angle);
    for (const float s : {0.0f, 0.25f, 0.5f, 1.0f, 2.0f, -1.0f}) {
        SQuaternion out{};
        vexa::QuaternionPow(out, q, s);
        EXPECT_TRUE(QuaternionNear(out, turn(angle * s), 3e-5f)) << "power " << s;
    }
    SQuaternion out{};
    vexa::QuaternionPow(out, q, 0.0f);
    EXPECT_EQ(out.w, 1.0f);

    SQuaternion inPlace = q;
    vexa::QuaternionPow(inPlace, inPlace, 0.5f);
    vexa::QuaternionPow(out, q, 0.5f);
    EXPECT_EQ(inPlace, out);
}

TEST(QuaternionPow, NoUsableAxisGivesTheInputUnchanged)
{
    // The vector part must be at least 25 x 2^-21 long; below it the input,
    // even one that is not of unit length, comes back as it was.
    const float kLimit = 25.0f * std::ldexp(1.0f, -21);
    const SQuaternion cases[] = {
        SQuaternion::Identity(),
        {0.0f, 0.0f, 0.0f, -1.0f},
        {kLimit * 0.99f, 0.0f, 0.0f, 1.0f},
        {0.0f, 0.0f, 0.0f, 3.0f},
    };
    for (const SQuaternion& q : cases) {
        SQuaternion out{1, 2, 3, 4};
        vexa::QuaternionPow(out, q, 0.3f);
        EXPECT_EQ(out, q) << q.x << " " << q.w;
    }
    // At the limit itself the axis is used.
    SQuaternion out{};
    vexa::QuaternionPow(out, {kLimit, 0.0f, 0.0f, 1.0f}, 0.0f);
    EXPECT_EQ(out.x, 0.0f);
}

TEST(NormalizeQuaternion, DividesAllFourComponents)
{
    SQuaternion out{};
    vexa::NormalizeQuaternion(out, {0, 0, 0, 2});
    EXPECT_EQ(out, SQuaternion::Identity());
    vexa::NormalizeQuaternion(out, {1, -1, 1, 1});
    EXPECT_TRUE(QuaternionNear(out, {0.5f, -0.5f, 0.5f, 0.5f}, 1e-7f));
}

TEST(RotateVectorByQuaternion, MatchesTheRotationMatrixAndKeepsW)
{
    const SQuaternion q = UnitFromEuler(0.7f, -0.4f, 1.9f);
    const SMatrix44 m = RotationOf(q);
    const SVector4 vectors[] = {{1, 0, 0, 7}, {0.3f, -2.0f, 5.0f, 0}, {-1, -1, -1, 1}};
    for (const SVector4& v : vectors) {
        const SVector4 rotated = Rotate(q, v);
        SVector4 expected = vexa::TransformVectorByMatrix(SVector4{v.x, v.y, v.z, 0.0f}, m);
        expected.w = v.w;
        EXPECT_TRUE(VectorNear(rotated, expected, 2e-6f)) << v;
    }

    SVector4 inPlace{0, 1, 0, 3};
    vexa::RotateVectorByQuaternion(inPlace, {0.0f, 0.0f, kRoot2, kRoot2}, inPlace);
    EXPECT_TRUE(VectorNear(inPlace, {-1, 0, 0, 3}, 1e-6f)); // quarter turn about Z
}

TEST(RotateVectorAroundYAxis, TurnsXTowardsMinusZ)
{
    SVector4 out{};
    vexa::RotateVectorAroundYAxis(out, {1, 5, 0, 9}, 1.5707964f);
    EXPECT_TRUE(VectorNear(out, {0, 5, -1, 9}, 1e-6f));

    SMatrix44 m{};
    vexa::MakeRotationMatrixY(m, SMatrix44::Identity(), 0.8f);
    const SVector4 v{0.3f, -2.0f, 5.0f, 1.0f};
    vexa::RotateVectorAroundYAxis(out, v, 0.8f);
    EXPECT_TRUE(VectorNear(out, vexa::TransformVectorByMatrix(v, m), 1e-6f));
}

TEST(NormalizeVector3KeepW, UnitLengthAndSameW)
{
    SVector4 out{};
    vexa::NormalizeVector3KeepW(out, {3, 0, -4, 42});
    EXPECT_TRUE(VectorNear(out, {0.6f, 0, -0.8f, 42}, 1e-7f));
}

} // namespace
