// Row-vector products, the four inverses, look and axis rotations and the
// matrices built from quaternions.

#include "tests/engine/platform/math/MathTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using mathtest::MatrixNear;
using mathtest::Product;
using mathtest::SampleAffine;
using mathtest::VectorNear;
using vexa::SMatrix44;
using vexa::SQuaternion;
using vexa::SVector4;

const SMatrix44 kIdentity = SMatrix44::Identity();

SMatrix44 Rows(const SVector4& r0, const SVector4& r1, const SVector4& r2, const SVector4& r3)
{
    SMatrix44 m;
    m.SetRow(0, r0);
    m.SetRow(1, r1);
    m.SetRow(2, r2);
    m.SetRow(3, r3);
    return m;
}

// A perspective-like matrix: column 3 is not (0, 0, 0, 1).
SMatrix44 SampleProjective()
{
    return Rows({1.5f, 0.2f, 0.0f, 0.1f}, {-0.3f, 2.0f, 0.4f, 0.0f}, {0.0f, 0.5f, 1.2f, 1.0f},
                {3.0f, -1.0f, -2.0f, 0.5f});
}

TEST(TransformVectorByMatrix, MultipliesRowVectorOnTheLeft)
{
    const SMatrix44 m = Rows({1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16});
    const SVector4 v{1.0f, 0.0f, -1.0f, 2.0f};
    // v * m = row0 - row2 + 2 row3.
    const SVector4 expected{18.0f, 20.0f, 22.0f, 24.0f};
    EXPECT_EQ(vexa::TransformVectorByMatrix(v, m), expected);

    SVector4 out{};
    vexa::TransformVector4ByMatrix(out, m, v);
    EXPECT_EQ(out, expected);

    SVector4 inPlace = v;
    vexa::TransformVector4ByMatrix(inPlace, m, inPlace);
    EXPECT_EQ(inPlace, expected);
}

TEST(TransformVectorByMatrix, FourRowsGiveTheMatrixProduct)
{
    const SMatrix44 a = Rows({1, 2, 0, 0}, {0, 1, 0, 0}, {0, 0, 2, 0}, {3, 0, 0, 1});
    const SMatrix44 b = Rows({0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 5, 1});
    const SMatrix44 expected =
        Rows({-2, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 2, 0}, {0, 3, 5, 1});
    EXPECT_EQ(Product(a, b), expected);
}

TEST(InvertAffineMatrix, ProductWithTheInverseIsTheIdentity)
{
    const SMatrix44 m = SampleAffine();
    SMatrix44 inverse{};
    ASSERT_TRUE(vexa::InvertAffineMatrix(inverse, m));
    EXPECT_TRUE(MatrixNear(Product(m, inverse), kIdentity, 2e-6f));
    EXPECT_TRUE(MatrixNear(Product(inverse, m), kIdentity, 2e-6f));
    EXPECT_EQ(inverse.At(0, 3), 0.0f);
    EXPECT_EQ(inverse.At(1, 3), 0.0f);
    EXPECT_EQ(inverse.At(2, 3), 0.0f);
    EXPECT_EQ(inverse.At(3, 3), 1.0f);

    SMatrix44 inPlace = m;
    ASSERT_TRUE(vexa::InvertAffineMatrix(inPlace, inPlace));
    EXPECT_EQ(inPlace, inverse);
}

TEST(InvertAffineMatrix, FlatMatrixLeavesTheOutputUntouched)
{
    const SMatrix44 flats[] = {
        Rows({0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {1, 2, 3, 1}),
        Rows({1, 2, 3, 0}, {2, 4, 6, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}), // rows 0 and 1 parallel
    };
    for (const SMatrix44& flat : flats) {
        const SMatrix44 before = Rows({7, 7, 7, 7}, {8, 8, 8, 8}, {9, 9, 9, 9}, {1, 1, 1, 1});
        SMatrix44 out = before;
        EXPECT_FALSE(vexa::InvertAffineMatrix(out, flat)) << flat;
        EXPECT_EQ(out, before);
    }
}

TEST(InvertRigidMatrix, TransposesAndMovesTheTranslation)
{
    SMatrix44 m;
    vexa::MakeMatrixFromQuaternionTranslation(m, {0.5f, 0.5f, 0.5f, 0.5f}, {1.0f, 2.0f, 3.0f, 0.0f});
    SMatrix44 inverse{};
    vexa::InvertRigidMatrix(inverse, m);
    EXPECT_TRUE(MatrixNear(Product(m, inverse), kIdentity, 1e-6f));
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(inverse.At(r, c), m.At(c, r));
    }
    EXPECT_EQ(inverse.Row(3).w, 1.0f);
}

TEST(InvertOrthogonalMatrix, UndoesScaledAxes)
{
    const SMatrix44 m = SampleAffine(); // orthogonal rows of lengths 2, 0.5 and 3
    SMatrix44 inverse{};
    vexa::InvertOrthogonalMatrix(inverse, m);
    EXPECT_TRUE(MatrixNear(Product(m, inverse), kIdentity, 2e-6f));

    SMatrix44 affine{};
    ASSERT_TRUE(vexa::InvertAffineMatrix(affine, m));
    EXPECT_TRUE(MatrixNear(inverse, affine, 2e-6f));
}

TEST(InvertMatrix, GeneralMatrixAndDeterminant)
{
    const SMatrix44 m = SampleProjective();
    SMatrix44 inverse{};
    float determinant = 0.0f;
    ASSERT_TRUE(vexa::InvertMatrix(inverse, m, &determinant));
    EXPECT_TRUE(MatrixNear(Product(m, inverse), kIdentity, 2e-6f));
    EXPECT_TRUE(MatrixNear(Product(inverse, m), kIdentity, 2e-6f));

    // det(diag(2, 3, 4, 5)) = 120; the inverse is the reciprocal diagonal.
    const SMatrix44 diagonal = Rows({2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 4, 0}, {0, 0, 0, 5});
    ASSERT_TRUE(vexa::InvertMatrix(inverse, diagonal, &determinant));
    EXPECT_FLOAT_EQ(determinant, 120.0f);
    EXPECT_TRUE(MatrixNear(
        inverse, Rows({0.5f, 0, 0, 0}, {0, 1 / 3.0f, 0, 0}, {0, 0, 0.25f, 0}, {0, 0, 0, 0.2f}),
        1e-7f));

    SMatrix44 affine{};
    ASSERT_TRUE(vexa::InvertAffineMatrix(affine, SampleAffine()));
    ASSERT_TRUE(vexa::InvertMatrix(inverse, SampleAffine()));
    EXPECT_TRUE(MatrixNear(inverse, affine, 2e-6f));
}

TEST(InvertMatrix, SingularMatrixIsReportedAndNeverStale)
{
    const SMatrix44 singular = Rows({1, 2, 3, 4}, {2, 4, 6, 8}, {0, 1, 0, 0}, {0, 0, 1, 1});
    SMatrix44 out = kIdentity;
    float determinant = 1.0f;
    EXPECT_FALSE(vexa::InvertMatrix(out, singular, &determinant));
    EXPECT_EQ(determinant, 0.0f);
    EXPECT_NE(out, kIdentity);
    bool bAnyNonFinite = false;
    for (const float element : out.m_afElement)
        bAnyNonFinite = bAnyNonFinite || !std::isfinite(element);
    EXPECT_TRUE(bAnyNonFinite);
}

TEST(MakeLookRotationMatrix, BuildsAnOrthonormalBasisFromForwardAndUp)
{
    struct Case {
        SVector4 forward;
        SVector4 up;
        SMatrix44 expected;
    };
    const Case cases[] = {
        // Up +Y and forward +Z: the identity (X right, Y up, Z forward).
        {{0, 0, 1, 0}, {0, 1, 0, 0}, kIdentity},
        // Lengths do not matter, nor does an up that only leans towards +Y.
        {{0, 0, 5, 7}, {0, 2, 1, 0}, kIdentity},
        // Looking along +X: the side axis is up x forward = -Z.
        {{3, 0, 0, 0}, {0, 1, 0, 0}, Rows({0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 1})},
        // Looking down -Y with up +Z.
        {{0, -1, 0, 0}, {0, 0, 1, 0}, Rows({1, 0, 0, 0}, {0, 0, 1, 0}, {0, -1, 0, 0}, {0, 0, 0, 1})},
    };
    for (const Case& c : cases) {
        SMatrix44 out{};
        vexa::MakeLookRotationMatrix(out, c.forward, c.up);
        EXPECT_TRUE(MatrixNear(out, c.expected, 1e-6f)) << "forward " << c.forward;
    }
}

TEST(MakeRotationMatrixX, AppendsAnXRotationToEveryRow)
{
    const float angle = 0.7f;
    float s = 0.0f;
    float c = 0.0f;
    vexa::ComputeSinCos(angle, s, c);
    const SMatrix44 rotation = Rows({1, 0, 0, 0}, {0, c, s, 0}, {0, -s, c, 0}, {0, 0, 0, 1});

    SMatrix44 out{};
    vexa::MakeRotationMatrixX(out, kIdentity, angle);
    EXPECT_TRUE(MatrixNear(out, rotation, 0.0f));

    // A quarter turn takes Y to Z.
    vexa::MakeRotationMatrixX(out, kIdentity, 1.5707964f);
    EXPECT_TRUE(VectorNear(out.Row(1), {0, 0, 1, 0}, 1e-6f));

    const SMatrix44 m = SampleProjective();
    SMatrix44 inPlace = m;
    vexa::MakeRotationMatrixX(inPlace, inPlace, angle);
    EXPECT_TRUE(MatrixNear(inPlace, Product(m, rotation), 1e-6f));
}

TEST(MakeRotationMatrixY, AppendsAYRotationToEveryRow)
{
    const float angle = -1.1f;
    float s = 0.0f;
    float c = 0.0f;
    vexa::ComputeSinCos(angle, s, c);
    const SMatrix44 rotation = Rows({c, 0, -s, 0}, {0, 1, 0, 0}, {s, 0, c, 0}, {0, 0, 0, 1});

    SMatrix44 out{};
    vexa::MakeRotationMatrixY(out, kIdentity, angle);
    EXPECT_TRUE(MatrixNear(out, rotation, 0.0f));

    // A quarter turn takes Z to X.
    vexa::MakeRotationMatrixY(out, kIdentity, 1.5707964f);
    EXPECT_TRUE(VectorNear(out.Row(2), {1, 0, 0, 0}, 1e-6f));

    const SMatrix44 m = SampleProjective();
    vexa::MakeRotationMatrixY(out, m, angle);
    EXPECT_TRUE(MatrixNear(out, Product(m, rotation), 1e-6f));
}

TEST(MultiplyRotationParts, SecondArgumentFirst)
{
    SMatrix44 a{};
    SMatrix44 b{};
    vexa::MakeRotationMatrixX(a, kIdentity, 0.4f);
    vexa::MakeRotationMatrixY(b, kIdentity, 1.3f);
    a.SetRow(3, {9, 9, 9, 1}); // translations are dropped
    b.SetRow(3, {7, 7, 7, 1});

    SMatrix44 out{};
    vexa::MultiplyRotationParts(out, a, b);

    SMatrix44 a3 = a;
    SMatrix44 b3 = b;
    a3.SetRow(3, {0, 0, 0, 1});
    b3.SetRow(3, {0, 0, 0, 1});
    EXPECT_TRUE(MatrixNear(out, Product(b3, a3), 1e-6f));
    EXPECT_FALSE(MatrixNear(out, Product(a3, b3), 1e-3f)); // the order matters here
}

TEST(MakeMatrixFromQuaternionTranslation, RotationRowsAndAffineTranslation)
{
    // A quarter turn about Z: X goes to Y, Y to -X.
    const SQuaternion q{0.0f, 0.0f, 0.70710678f, 0.70710678f};
    SMatrix44 m{};
    vexa::MakeMatrixFromQuaternionTranslation(m, q, {1.0f, 2.0f, 3.0f, 0.0f});
    EXPECT_TRUE(MatrixNear(m, Rows({0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {1, 2, 3, 1}), 1e-6f));

    // The rows are those of the rotation the quaternion itself performs.
    const SQuaternion tilted{0.1825742f, 0.3651484f, 0.5477226f, 0.7302967f};
    vexa::MakeMatrixFromQuaternionTranslation(m, tilted, {0, 0, 0, 0});
    const SVector4 axes[3] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    for (int i = 0; i < 3; ++i) {
        SVector4 rotated{};
        vexa::RotateVectorByQuaternion(rotated, tilted, axes[i]);
        EXPECT_TRUE(VectorNear(m.Row(i), rotated, 1e-6f)) << "axis " << i;
    }
}

TEST(MakeMatrixFromScaleQuaternionTranslation, ScalesBeforeRotating)
{
    const SQuaternion q{0.1825742f, 0.3651484f, 0.5477226f, 0.7302967f};
    const SVector4 scale{2.0f, 0.5f, 3.0f, 0.0f};
    const SVector4 t{4.0f, -5.0f, 6.0f, 0.0f};
    SMatrix44 rotation{};
    vexa::MakeMatrixFromQuaternionTranslation(rotation, q, t);
    SMatrix44 m{};
    vexa::MakeMatrixFromScaleQuaternionTranslation(m, scale, q, t);
    const SMatrix44 scaling = Rows({2.0f, 0, 0, 0}, {0, 0.5f, 0, 0}, {0, 0, 3.0f, 0}, {0, 0, 0, 1});
    EXPECT_TRUE(MatrixNear(m, Product(scaling, rotation), 1e-6f));
}

} // namespace
