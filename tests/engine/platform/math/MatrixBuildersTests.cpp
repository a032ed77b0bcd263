#include "engine/platform/math/MatrixBuilders.h"
#include "engine/platform/math/ViewMatrices.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using vexa::SMatrix44;
using vexa::SQuaternion;
using vexa::SVector4;

void ExpectNear(const SMatrix44& a, const SMatrix44& b, float tolerance, const char* what)
{
    for (int k = 0; k < 16; ++k)
        EXPECT_NEAR(a.m_afElement[k], b.m_afElement[k], tolerance) << what << ", element " << k;
}

SMatrix44 Product(const SMatrix44& a, const SMatrix44& b) { return vexa::TransformVectorByMatrix(a, b); }

TEST(MatrixBuilders, EulerOrderIsXThenYThenZ)
{
    const SVector4 angles{0.3f, -0.7f, 1.1f, 0.0f};
    SMatrix44 x, y, z, e;
    vexa::MakeRotationMatrixFromEuler(x, {angles.x, 0, 0, 0});
    vexa::MakeRotationMatrixFromEuler(y, {0, angles.y, 0, 0});
    vexa::MakeRotationMatrixFromEuler(z, {0, 0, angles.z, 0});
    vexa::MakeRotationMatrixFromEuler(e, angles);
    ExpectNear(e, Product(Product(x, y), z), 1e-6f, "X Y Z");
    // The engine's quaternion of the same angles gives the same rotation.
    SQuaternion q;
    vexa::MakeQuaternionFromEulerAngles(q, angles);
    SMatrix44 fromQuaternion;
    vexa::MakeRotationMatrixFromQuaternion(fromQuaternion, q);
    ExpectNear(fromQuaternion, e, 1e-4f, "quaternion");
    // Matrix to quaternion and back, up to the quaternion's sign.
    SQuaternion back;
    vexa::MakeQuaternionFromMatrix(back, e);
    const float sign = back.w * q.w + back.x * q.x + back.y * q.y + back.z * q.z < 0 ? -1.0f : 1.0f;
    EXPECT_NEAR(sign * back.x, q.x, 1e-4f);
    EXPECT_NEAR(sign * back.w, q.w, 1e-4f);
    // Not normalised: twice a unit quaternion gives different rows.
    SMatrix44 doubled;
    vexa::MakeRotationMatrixFromQuaternion(doubled, {2 * q.x, 2 * q.y, 2 * q.z, 2 * q.w});
    EXPECT_GT(std::fabs(doubled.At(0, 0) - fromQuaternion.At(0, 0)), 0.01f);
}

TEST(MatrixBuilders, EulerAnglesOfARotationMatrix)
{
    // Away from gimbal lock the angles rebuild the matrix they came from.
    const SVector4 cases[] = {{0.3f, -0.7f, 1.1f, 0}, {-2.5f, 0.2f, -3.0f, 0}, {0, 0, 0, 0}, {1.0f, 1.4f, 0.5f, 0}};
    for (const SVector4& angles : cases) {
        SMatrix44 m, rebuilt;
        vexa::MakeRotationMatrixFromEuler(m, angles);
        SVector4 e{9, 9, 9, 7};
        vexa::ExtractEulerAnglesFromMatrix(e, m);
        EXPECT_EQ(e.w, 7.0f) << "w is not written";
        vexa::MakeRotationMatrixFromEuler(rebuilt, e);
        ExpectNear(rebuilt, m, 2e-5f, "round trip");
    }
    // Gimbal lock (y a quarter turn): z is 0 and x carries the whole twist.
    SMatrix44 locked, rebuilt;
    vexa::MakeRotationMatrixFromEuler(locked, {0.4f, 1.5707964f, 0.3f, 0});
    SVector4 e{};
    vexa::ExtractEulerAnglesFromMatrix(e, locked);
    EXPECT_FLOAT_EQ(e.y, 1.5707964f);
    EXPECT_EQ(e.z, 0.0f);
    vexa::MakeRotationMatrixFromEuler(rebuilt, e);
    ExpectNear(rebuilt, locked, 1e-4f, "gimbal lock");
    // A row 0 beyond unit length is clamped rather than giving NaN.
    SMatrix44 beyond = SMatrix44::Identity();
    beyond.At(0, 2) = -1.5f;
    vexa::ExtractEulerAnglesFromMatrix(e, beyond);
    EXPECT_FLOAT_EQ(e.y, 1.5707964f);
}

TEST(MatrixBuilders, InverseOfTheUpper3x3)
{
    SMatrix44 m = SMatrix44::Identity();
    m.SetRow(0, {2, 1, 0, 0.5f});
    m.SetRow(1, {0, 3, 0, 0});
    m.SetRow(2, {1, 0, 4, 0});
    m.SetRow(3, {7, 8, 9, 1});
    SMatrix44 inverse;
    ASSERT_TRUE(vexa::InvertMatrix3x3(inverse, m));
    SMatrix44 rotationPart = m;
    rotationPart.SetRow(0, {2, 1, 0, 0});
    rotationPart.SetRow(3, {0, 0, 0, 1});
    ExpectNear(Product(rotationPart, inverse), SMatrix44::Identity(), 1e-6f, "M M^-1");
    SMatrix44 kept{};
    kept.At(1, 2) = 42.0f;
    SMatrix44 singular = m;
    singular.SetRow(1, {4, 2, 0, 0});
    EXPECT_FALSE(vexa::InvertMatrix3x3(kept, singular));
    EXPECT_EQ(kept.At(1, 2), 42.0f);
    EXPECT_EQ(kept.At(0, 0), 0.0f);
}

TEST(MatrixBuilders, AxisRotationsAndRowEdits)
{
    SMatrix44 r;
    // A non-unit axis is normalised; a quarter turn about z.
    vexa::MakeRotationMatrixFromAxisSinCos(r, {0, 0, 3, 0}, 1.0f, 0.0f);
    SMatrix44 z;
    vexa::MakeRotationMatrixFromEuler(z, {0, 0, 1.5707964f, 0});
    ExpectNear(r, z, 3e-5f, "axis z");
    vexa::MakeRotationMatrixFromAxisSinCos(r, {0, 0, 0, 0}, 1.0f, 0.0f);
    EXPECT_TRUE(std::isnan(r.At(0, 0)));
    // The axis-angle form takes its axis as given: a zero axis leaves the
    // cosine on the diagonal, and the angle's sign turns the other way.
    vexa::MakeRotationMatrixFromAxisAngle(r, {0, 0, 1, 7}, 1.5707964f);
    ExpectNear(r, z, 3e-5f, "axis-angle z");
    vexa::MakeRotationMatrixFromAxisAngle(r, {0, 0, 1, 0}, -1.5707964f);
    EXPECT_NEAR(r.At(0, 1), -1.0f, 3e-5f);
    EXPECT_NEAR(r.At(1, 0), 1.0f, 3e-5f);
    vexa::MakeRotationMatrixFromAxisAngle(r, {0, 0, 0, 0}, 1.0471976f);
    EXPECT_NEAR(r.At(0, 0), 0.5f, 3e-5f);
    EXPECT_NEAR(r.At(1, 1), 0.5f, 3e-5f);
    EXPECT_NEAR(r.At(2, 2), 0.5f, 3e-5f);
    EXPECT_EQ(r.At(0, 1), 0.0f);
    EXPECT_EQ(r.Row(3), (SVector4{0, 0, 0, 1}));

    SMatrix44 m = SMatrix44::Identity();
    m.SetRow(3, {1, 2, 3, 1});
    SMatrix44 out;
    vexa::PostMultiplyMatrixByTranslation(out, m, {10, 20, 30, 0});
    EXPECT_EQ(out.Row(3), (SVector4{11, 22, 33, 1}));
    EXPECT_EQ(out.Row(0), (SVector4{1, 0, 0, 0}));
    vexa::ScaleMatrix(out, m, {2, 3, 4, 5});
    EXPECT_EQ(out.Row(3), (SVector4{2, 6, 12, 1}));
    vexa::TransposeMatrix(out, m);
    EXPECT_EQ(out.At(0, 3), 1.0f);
    EXPECT_EQ(out.At(2, 3), 3.0f);
    // Z about every row, translation included.
    vexa::RotateMatrixAroundZ(out, m, 1.5707964f);
    EXPECT_NEAR(out.At(3, 0), -2.0f, 3e-5f);
    EXPECT_NEAR(out.At(3, 1), 1.0f, 3e-5f);
    EXPECT_EQ(out.At(3, 3), 1.0f);
    // X and Y the same way: rows (1, 0, 0), (0, c, s), (0, -s, c) and
    // (c, 0, -s), (0, 1, 0), (s, 0, c) of the identity, row 3 turned too.
    vexa::RotateMatrixAroundX(out, m, 1.5707964f);
    ExpectNear(out, {{1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 1, -3, 2, 1}}, 3e-5f, "about x");
    vexa::RotateMatrixAroundY(out, m, 1.5707964f);
    ExpectNear(out, {{0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 3, 2, -1, 1}}, 3e-5f, "about y");
    // Yaw-pitch of (x, 0) equals Euler of (x, 0, 0).
    SMatrix44 yawPitch, euler;
    vexa::RotateMatrixByYawPitch(yawPitch, SMatrix44::Identity(), {0.4f, 0.9f, 0, 0});
    vexa::MakeRotationMatrixFromEuler(euler, {0.4f, 0.9f, 0, 0});
    ExpectNear(yawPitch, euler, 1e-6f, "yaw pitch");
}

TEST(MatrixBuilders, LookToViewOfZeroAndInfiniteDirections)
{
    SMatrix44 v;
    vexa::MakeLookToViewMatrix(v, {1, 2, 3, 1}, {0, 0, 0, 0}, {0, 1, 0, 0});
    for (int k = 0; k < 15; ++k)
        EXPECT_EQ(v.m_afElement[k], 0.0f) << k;
    EXPECT_EQ(v.At(3, 3), 1.0f);
    vexa::MakeLookToViewMatrix(v, {0, 0, 0, 1}, {0, 0, INFINITY, 0}, {0, 1, 0, 0});
    EXPECT_TRUE(std::isnan(v.At(0, 2)));
}

} // namespace
