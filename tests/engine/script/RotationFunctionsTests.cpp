#include "HostCallRig.h"

#include "engine/platform/math/EngineMath.h"
#include "engine/script/RotationFunctions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace scripttest {
namespace {

namespace m = pelk::script::math;

constexpr float kPi = 3.1415927f;

void ExpectNear(const std::vector<float>& got, const std::vector<float>& want, float tolerance, const char* what)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t k = 0; k < got.size(); ++k)
        EXPECT_NEAR(got[k], want[k], tolerance) << what << " lane " << k;
}

// One call over one element per operand: the destination's contents after.
struct Row {
    const char* what;
    ScriptHostCallback fn;
    std::vector<std::vector<float>> sources;  // one vector each
    std::vector<RigArg> tail;                 // arguments after the operands
    std::vector<float> want;
};

std::vector<float> CallOne(const Row& row)
{
    HostCallRig rig;
    const std::int32_t d = rig.Vectors({9, 9, 9, 9});
    std::vector<RigArg> args = {1, d, 0};
    for (const auto& s : row.sources) {
        args.emplace_back(rig.Vectors(s));
        args.emplace_back(0);
    }
    args.insert(args.end(), row.tail.begin(), row.tail.end());
    EXPECT_TRUE(rig.Call(row.fn, args)) << row.what;
    return rig.Read(d);
}

TEST(RotationFunctions, ConversionsAndCompositions)
{
    float s = 0, c = 0;
    vexa::ComputeSinCos(kPi / 2, s, c);
    const float h = std::sqrt(0.5f);
    const Row rows[] = {
        // A near-zero axis is no rotation; a long axis is normalised first.
        {"axis (0, 0, 0.001)", m::QuaternionCreateByRotationAxisAngle, {{0, 0, 0.001f, 0}}, {1.0f}, {0, 0, 0, 1}},
        {"axis (0, 0, 2), pi", m::QuaternionCreateByRotationAxisAngle, {{0, 0, 2, 0}}, {kPi}, {0, 0, s, c}},
        {"axis-angle vector", m::QuaternionCreateByRotationAxisAngleVector, {{0, 0, 2, kPi}}, {}, {0, 0, s, c}},
        // Identity and minus identity (angle 2 pi) both give axis z, angle 0.
        {"identity to axis-angle", m::VectorRotationAxisAngleFromQuaternion, {{0, 0, 0, 1}}, {}, {0, 0, 1, 0}},
        {"minus identity", m::VectorRotationAxisAngleFromQuaternion, {{0, 0, 0, -1}}, {}, {0, 0, 1, 0}},
        {"quarter turn, not unit", m::VectorRotationAxisAngleFromQuaternion, {{0, 2 * h, 0, 2 * h}}, {},
         {0, 1, 0, kPi / 2}},
        {"add", m::VectorRotationAxisAngleAdd, {{0, 0, 1, 0.5f}, {0, 0, 1, 0.25f}}, {}, {0, 0, 1, 0.75f}},
        {"subtract", m::VectorRotationAxisAngleSubtract, {{0, 0, 1, 0.5f}, {0, 0, 1, 0.25f}}, {}, {0, 0, 1, 0.25f}},
        {"add a zero axis", m::VectorRotationAxisAngleAdd, {{0, 1, 0, 0.5f}, {0, 0, 0, 3}}, {}, {0, 1, 0, 0.5f}},
        {"scale add", m::VectorScaleAddAxisAngle, {{0, 0, 1, 0.5f}, {0, 0, 1, 0.25f}}, {2.0f}, {0, 0, 1, 1.0f}},
        {"euler radians about z", m::QuaternionCreateByEulerAngles, {{0, 0, kPi / 2, 0}}, {}, {0, 0, h, h}},
        {"euler degrees about x", m::VectorEulerDegreesToQuaternion, {{90, 0, 0, 0}}, {}, {h, 0, 0, h}},
        {"euler degrees to axis-angle", m::VectorEulerDegreesToAxisAngle, {{0, -90, 0, 0}}, {}, {0, -1, 0, kPi / 2}},
        {"two vectors", m::QuaternionCreateByVectors, {{1, 0, 0, 0}, {0, 1, 0, 0}}, {}, {0, 0, h, h}},
        {"lie vector", m::QuaternionCreateByLieVector, {{0, 3, 4, 7}}, {}, {0, 0.6f, 0.8f, 5}},
    };
    for (const Row& row : rows)
        ExpectNear(CallOne(row), row.want, 2e-5f, row.what);
}

TEST(RotationFunctions, EulerOrders)
{
    const std::vector<float> angles = {30, -50, 70, 0};
    // Order 5 is the plain conversion.
    const std::vector<float> plain = CallOne({"plain", m::VectorEulerDegreesToQuaternion, {angles}, {}, {}});
    HostCallRig rig;
    const std::int32_t a = rig.Vectors(angles);
    const std::int32_t d = rig.Vectors({9, 9, 9, 9});
    ASSERT_TRUE(rig.Call(m::VectorEulerDegreesToQuaternionArbitraryOrder, {1, d, 0, a, 0, 5}));
    ExpectNear(rig.Read(d), plain, 1e-6f, "order 5");
    // Order 0 applies Z first: the reverse product of the three.
    const float k = 0.017453292f;
    vexa::SQuaternion qx, qy, qz, xy, xyz;
    vexa::MakeQuaternionFromEulerAngles(qx, {30 * k, 0, 0, 0});
    vexa::MakeQuaternionFromEulerAngles(qy, {0, -50 * k, 0, 0});
    vexa::MakeQuaternionFromEulerAngles(qz, {0, 0, 70 * k, 0});
    vexa::MultiplyQuaternions(xy, qx, qy);
    vexa::MultiplyQuaternions(xyz, xy, qz);
    ASSERT_TRUE(rig.Call(m::VectorEulerDegreesToQuaternionArbitraryOrder, {1, d, 0, a, 0, 0}));
    ExpectNear(rig.Read(d), {xyz.x, xyz.y, xyz.z, xyz.w}, 1e-6f, "order 0");
    // The axis-angle form of order 0: its quaternion again.
    ASSERT_TRUE(rig.Call(m::VectorEulerDegreesToAxisAngleArbitraryOrder, {1, d, 0, a, 0, 0}));
    const std::vector<float> aa = rig.Read(d);
    const float half = aa[3] / 2;
    ExpectNear({aa[0] * std::sin(half), aa[1] * std::sin(half), aa[2] * std::sin(half), std::cos(half)},
               {xyz.x, xyz.y, xyz.z, xyz.w}, 1e-4f, "axis-angle order 0");
    // An order outside 0-5 fails and writes nothing.
    const std::vector<float> before = rig.Read(d);
    EXPECT_FALSE(rig.Call(m::VectorEulerDegreesToQuaternionArbitraryOrder, {1, d, 0, a, 0, 6}));
    EXPECT_FALSE(rig.Call(m::VectorEulerDegreesToAxisAngleArbitraryOrder, {1, d, 0, a, 0, -1}));
    EXPECT_FALSE(rig.Call(m::VectorEulerDegreesToQuaternionArbitraryOrder, {1, d, 0, a, 0, 1.0f}));
    EXPECT_EQ(rig.Read(d), before);
}

TEST(RotationFunctions, MatricesToQuaternions)
{
    // A quarter turn about z with rows scaled 2, 3, 4 and a translation.
    HostCallRig rig;
    const std::int32_t mtx = rig.Vectors({0, 2, 0, 0, -3, 0, 0, 0, 0, 0, 4, 0, 5, 6, 7, 1});
    const std::int32_t d = rig.Vectors({9, 9, 9, 9, 9, 9, 9, 9});
    ASSERT_TRUE(rig.Call(m::QuaternionCreateByRotationMatrix, {1, d, 1, mtx, 0}));
    const float h = std::sqrt(0.5f);
    ExpectNear(rig.Read(d), {9, 9, 9, 9, 0, 0, h, h}, 1e-6f, "quarter turn");
    // Two matrices do not fit in four rows.
    EXPECT_FALSE(rig.Call(m::QuaternionCreateByRotationMatrix, {2, d, 0, mtx, 0}));
}

TEST(RotationFunctions, Planes)
{
    const Row rows[] = {
        {"point and normal", m::PlaneCreateByPointAndNormal, {{1, 2, 3, 1}, {0, 0, 2, 0}}, {}, {0, 0, 2, -6}},
        {"points", m::PlaneCreateByPoints, {{0, 0, 1, 0}, {1, 0, 1, 0}, {0, 1, 1, 0}}, {}, {0, 0, 1, -1}},
        {"normalize", m::PlaneNormalize, {{0, 3, 4, 10}}, {}, {0, 0.6f, 0.8f, 2}},
    };
    for (const Row& row : rows)
        ExpectNear(CallOne(row), row.want, 1e-6f, row.what);
    // Collinear points: the zero normal and d = -0.
    const std::vector<float> flat =
        CallOne({"collinear", m::PlaneCreateByPoints, {{1, 1, 1, 0}, {2, 2, 2, 0}, {3, 3, 3, 0}}, {}, {}});
    EXPECT_EQ(flat, (std::vector<float>{0, 0, 0, 0}));
    EXPECT_TRUE(std::signbit(flat[3]));

    // PlaneDot pushes a . b over four lanes per element: the signed
    // distance of a point (w 1) from a plane with a unit normal.
    HostCallRig rig;
    const std::int32_t planes = rig.Vectors({0, 0, 1, -1, 0, 1, 0, 2});
    const std::int32_t points = rig.Vectors({5, 5, 4, 1, 0, -3, 0, 1});
    ASSERT_TRUE(rig.Call(m::PlaneDot, {2, planes, 0, points, 0}));
    ASSERT_EQ(rig.ResultCount(), 2u);
    EXPECT_EQ(rig.DecimalResult(0), 3.0f);
    EXPECT_EQ(rig.DecimalResult(1), -1.0f);
    EXPECT_FALSE(rig.Call(m::PlaneDot, {3, planes, 0, points, 0}));
}

TEST(RotationFunctions, RotatingVectorsAndAxisAngleForms)
{
    const float h = std::sqrt(0.5f);
    const Row rows[] = {
        // Sine and cosine of the full angle: a quarter turn, and its negative.
        {"sin cos", m::QuaternionCreateByRotationAxisSinCos, {{0, 0, 1, 0}}, {1.0f, 0.0f}, {0, 0, h, h}},
        {"negative sine", m::QuaternionCreateByRotationAxisSinCos, {{0, 0, 1, 0}}, {-1.0f, 0.0f}, {0, 0, -h, h}},
        {"half turn", m::QuaternionCreateByRotationAxisSinCos, {{1, 0, 0, 0}}, {0.0f, -1.0f}, {1, 0, 0, 0}},
        // x about z by a quarter turn is y; w from the vector.
        {"rotate", m::VectorRotateAxisAngle, {{1, 0, 0, 5}, {0, 0, 1, 0}}, {kPi / 2}, {0, 1, 0, 5}},
        {"rotate about itself", m::VectorRotateAxisAngle, {{0, 0, 3, 1}, {0, 0, 1, 0}}, {1.0f}, {0, 0, 3, 1}},
    };
    for (const Row& row : rows)
        ExpectNear(CallOne(row), row.want, 2e-5f, row.what);

    HostCallRig rig;
    const std::int32_t axes = rig.Vectors({0, 1, 0, 9, 1, 0, 0, 9});
    const std::int32_t degrees = rig.Floats({90, -180});
    const std::int32_t aa = rig.Vectors(std::vector<float>(8, 0));
    ASSERT_TRUE(rig.Call(m::AxisAndAngleDegreesToVectorRotationAxisAngle, {2, aa, 0, axes, 0, degrees, 0}));
    ExpectNear(rig.Read(aa), {0, 1, 0, kPi / 2, 1, 0, 0, -kPi}, 1e-6f, "to axis-angle");
    // And back: the axis destination keeps its w, the angles become degrees.
    const std::int32_t axesBack = rig.Vectors({7, 7, 7, 7, 7, 7, 7, 7});
    const std::int32_t anglesBack = rig.Floats({0, 0});
    ASSERT_TRUE(rig.Call(m::VectorRotationAxisAngleToAxisAndAngleDegrees, {2, axesBack, 0, anglesBack, 0, aa, 0}));
    ExpectNear(rig.Read(axesBack), {0, 1, 0, 7, 1, 0, 0, 7}, 0, "axes back");
    ExpectNear(rig.Read(anglesBack), {90, -180}, 1e-4f, "degrees back");
    EXPECT_FALSE(rig.Call(m::AxisAndAngleDegreesToVectorRotationAxisAngle, {3, aa, 0, axes, 0, degrees, 0}));
}

TEST(RotationFunctions, ApplyAxisAngleVectorWithStrides)
{
    HostCallRig rig;
    // One quarter turn about z used for every vector (stride 0), vectors
    // every second element (stride 2).
    const std::int32_t aa = rig.Vectors({0, 0, 1, kPi / 2});
    const std::int32_t zero = rig.Vectors({0, 0, 0, 3});
    const std::int32_t v = rig.Vectors({1, 0, 0, 4, 9, 9, 9, 9, 0, 2, 0, 5});
    const std::int32_t d = rig.Vectors(std::vector<float>(8, 0));
    ASSERT_TRUE(rig.Call(m::VectorApplyAxisAngleVector, {2, d, 0, aa, 0, v, 0, 0, 2}));
    ExpectNear(rig.Read(d), {0, 1, 0, 4, -2, 0, 0, 5}, 1e-4f, "rotated");
    // Without strides both advance by one; a zero axis copies the vector.
    ASSERT_TRUE(rig.Call(m::VectorApplyAxisAngleVector, {1, d, 1, zero, 0, v, 1}));
    ExpectNear(rig.Read(d), {0, 1, 0, 4, 9, 9, 9, 9}, 2e-5f, "copied");
    // Stride 1 on the one-element axis array walks past it.
    EXPECT_FALSE(rig.Call(m::VectorApplyAxisAngleVector, {2, d, 0, aa, 0, v, 0, 1, 2}));
}

TEST(RotationFunctions, EulerAnglesBackFromRotations)
{
    // The rotation orders as RotationToEuler names them (applied first to
    // last) and the arbitrary-order conversion that builds each.
    const std::int32_t kBuiltBy[6] = {5, 3, 4, 1, 2, 0};
    const std::vector<float> angles = {20, -35, 50, 0};
    for (std::int32_t o = 0; o < 6; ++o) {
        HostCallRig rig;
        const std::int32_t a = rig.Vectors(angles);
        const std::int32_t aa = rig.Vectors({0, 0, 0, 0});
        const std::int32_t d = rig.Vectors({9, 9, 9, 7});
        ASSERT_TRUE(rig.Call(m::VectorEulerDegreesToAxisAngleArbitraryOrder, {1, aa, 0, a, 0, kBuiltBy[o]}));
        ASSERT_TRUE(rig.Call(m::RotationToEuler, {1, d, 0, aa, 0, o}));
        ExpectNear(rig.Read(d), {20, -35, 50, 7}, 5e-3f, "order");
        if (o == 0) {
            // The plain degrees conversion applies X first, as order 0.
            const std::int32_t e = rig.Vectors({9, 9, 9, 9});
            ASSERT_TRUE(rig.Call(m::AxisAngleToEulerZYXDegrees, {1, e, 0, aa, 0}));
            ExpectNear(rig.Read(e), {20, -35, 50, 0}, 5e-3f, "ZYX degrees, w 0");
        }
    }
    // Gimbal lock at Y = 90: X becomes 0.
    HostCallRig rig;
    const std::int32_t a = rig.Vectors({30, 90, 40, 0});
    const std::int32_t aa = rig.Vectors({0, 0, 0, 0});
    const std::int32_t d = rig.Vectors({9, 9, 9, 9});
    ASSERT_TRUE(rig.Call(m::VectorEulerDegreesToAxisAngle, {1, aa, 0, a, 0}));
    ASSERT_TRUE(rig.Call(m::RotationToEuler, {1, d, 0, aa, 0, 0}));
    const std::vector<float> g = rig.Read(d);
    EXPECT_EQ(g[0], 0.0f);
    EXPECT_NEAR(g[1], 90.0f, 0.2f);
    // A near-zero axis is the identity; an unknown order leaves the element.
    const std::int32_t zero = rig.Vectors({0, 0, 0.001f, 2});
    ASSERT_TRUE(rig.Call(m::RotationToEuler, {1, d, 0, zero, 0, 3}));
    ExpectNear(rig.Read(d), {0, 0, 0, 9}, 0, "identity");
    ASSERT_TRUE(rig.Call(m::RotationToEuler, {1, d, 0, aa, 0, 6}));
    ExpectNear(rig.Read(d), {0, 0, 0, 9}, 0, "order 6");

    // Angles of a matrix, radians, w kept: a quarter turn about z.
    const std::int32_t mtx = rig.Vectors({0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 3, 3, 3, 1});
    const std::int32_t r = rig.Vectors({9, 9, 9, 5});
    ASSERT_TRUE(rig.Call(m::VectorAnglesFromRotationZYX, {1, r, 0, mtx, 0}));
    ExpectNear(rig.Read(r), {0, 0, kPi / 2, 5}, 1e-6f, "matrix angles");
}

} // namespace
} // namespace scripttest
