#include "HostCallRig.h"

#include "engine/script/VectorGeometryFunctions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace scripttest {
namespace {

namespace m = pelk::script::math;
using Floats = std::vector<float>;

const float kQuarter = 1.5707964f;
const float kH = std::sqrt(0.5f);

void ExpectNear(const Floats& actual, const Floats& expected, float tolerance, const char* what)
{
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (std::size_t k = 0; k < actual.size(); ++k) {
        if (std::isnan(expected[k]))
            EXPECT_TRUE(std::isnan(actual[k])) << what << ", float " << k;
        else if (tolerance == 0.0f)
            EXPECT_EQ(Bits(actual[k]), Bits(expected[k])) << what << ", float " << k << ": " << actual[k];
        else
            EXPECT_NEAR(actual[k], expected[k], tolerance) << what << ", float " << k;
    }
}

// One element per operand; the destination is preset to 91-94; decimals and
// extra arguments follow the operands. A tolerance of 0 compares bits.
TEST(VectorGeometryFunctions, OneElementTable)
{
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        ScriptHostCallback fn;
        std::vector<Floats> sources;
        std::vector<RigArg> extra;
        Floats expected;
        float tolerance;
    };
    const Case cases[] = {
        {"cross, w 0", m::VectorCross, {{1, 0, 0, 7}, {0, 1, 0, 9}}, {}, {0, 0, 1, 0}, 0},
        {"normalise xyz keeps w", m::Vector3Normalize, {{3, 0, 4, 9}}, {}, {0.6f, 0, 0.8f, 9}, 1e-7f},
        {"normalise alias", m::VectorNormalize, {{3, 0, 4, 9}}, {}, {0.6f, 0, 0.8f, 9}, 1e-7f},
        {"normalise zero gives NaN, w still copied", m::Vector3Normalize, {{0, 0, 0, 5}}, {}, {kNaN, kNaN, kNaN, 5},
         0},
        {"normalise four", m::Vector4Normalize, {{0, 3, 0, 4}}, {}, {0, 0.6f, 0, 0.8f}, 1e-7f},
        {"normalise quaternion", m::VectorNormalizeQuaternion, {{0, 0, 0, 0}}, {}, {kNaN, kNaN, kNaN, kNaN}, 0},
        {"project parallel, n not normalised", m::VectorProjectParallel, {{0, 0, 2, 0}, {1, 2, 3, 4}}, {},
         {0, 0, 12, 4}, 0},
        {"project perpendicular", m::VectorProjectPerpendicular, {{0, 0, 1, 0}, {1, 2, 3, 4}}, {}, {1, 2, 0, 4}, 0},
        {"perpendicular of z", m::VectorPerpendicularity1Out, {{0, 0, 1, 0}}, {}, {-1, 0, 0, 0}, 0},
        {"perpendicular of x", m::VectorPerpendicularity1Out, {{1, 0, 0, 0}}, {}, {0, -1, 0, 0}, 0},
        {"perpendicular of y", m::VectorPerpendicularity1Out, {{0, 1, 0, 0}}, {}, {0, 0, -1, 0}, 0},
        {"rotate z", m::VectorRotateZ, {{1, 0, 0, 1}}, {kQuarter}, {0, 1, 0, 1}, 3e-5f},
        {"rotate x copies x and w", m::VectorRotateX, {{5, 1, 0, 6}}, {kQuarter}, {5, 0, 1, 6}, 3e-5f},
        {"rotate y", m::VectorRotateY, {{0, 0, 1, 6}}, {kQuarter}, {1, 0, 0, 6}, 3e-5f},
        {"rotate about an axis by sine and cosine", m::VectorRotateAxisSinCos, {{1, 2, 3, 4}, {0, 0, 1, 0}},
         {1.0f, 0.0f}, {-2, 1, 3, 4}, 1e-6f},
        {"apply quaternion", m::VectorApplyQuaternion, {{0, 0, kH, kH}, {1, 0, 0, 8}}, {}, {0, 1, 0, 8}, 1e-6f},
        {"quaternion product applies b first", m::VectorMultiplyQuaternion, {{1, 0, 0, 0}, {0, 1, 0, 0}}, {},
         {0, 0, 1, 0}, 0},
        {"inverse sets the zero's sign bit", m::VectorInverseQuaternion, {{1, -2, 0, 3}}, {}, {-1, 2, -0.0f, 3}, 0},
        {"power 0 of a rotation is the identity", m::VectorScaleQuaternion, {{0, kH, 0, kH}}, {0.0f},
         {0, 0, 0, 1}, 0},
        {"power of a short vector part copies", m::VectorScaleQuaternion, {{1e-5f, 0, 0, 1}}, {0.0f},
         {1e-5f, 0, 0, 1}, 0},
        {"slerp vectors halfway", m::VectorInterpolateSpherical, {{1, 0, 0, 0}, {0, 1, 0, 0}}, {0.5f},
         {kH, kH, 0, 0}, 2e-4f},
        {"quaternion slerp, t 1.5 clamped without a flag", m::VectorInterpolateSphericalQuaternion,
         {{0, 0, 0, 1}, {0, 0, kH, kH}}, {1.5f}, {0, 0, kH, kH}, 2e-4f},
        {"clamped through -b", m::VectorInterpolateSphericalQuaternion, {{0, 0, 0, 1}, {0, 0, -kH, -kH}}, {1.5f},
         {0, 0, kH, kH}, 2e-4f},
        {"flag false extrapolates", m::VectorInterpolateSphericalQuaternion, {{0, 0, 0, 1}, {0, 0, kH, kH}},
         {2.0f, RigArg::Boolean(false)}, {0, 0, 1, 0}, 1e-2f},
        {"flag true clamps below 0", m::VectorInterpolateSphericalQuaternion, {{0, 0, 0, 1}, {0, 0, kH, kH}},
         {-1.0f, RigArg::Boolean(true)}, {0, 0, 0, 1}, 1e-6f},
        {"a flag of another kind leaves clamping on", m::VectorInterpolateSphericalQuaternion,
         {{0, 0, 0, 1}, {0, 0, kH, kH}}, {1.5f, 0}, {0, 0, kH, kH}, 2e-4f},
    };
    for (const Case& c : cases) {
        HostCallRig rig;
        const std::int32_t d = rig.Vectors({91, 92, 93, 94});
        std::vector<RigArg> args = {1, d, 0};
        for (const Floats& s : c.sources) {
            args.emplace_back(rig.Vectors(s));
            args.emplace_back(0);
        }
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        ASSERT_TRUE(rig.Call(c.fn, args)) << c.what;
        ExpectNear(rig.Read(d), c.expected, c.tolerance, c.what);
    }
}

TEST(VectorGeometryFunctions, DirectionFillsEveryElement)
{
    HostCallRig rig;
    const std::int32_t d = rig.Vectors(Floats(12, 5.0f));
    ASSERT_TRUE(rig.Call(m::VectorDirection, {2, d, 1, 0.0f, 0.0f}));
    ExpectNear(rig.Read(d), {5, 5, 5, 5, -0.0f, -0.0f, -1, 0, -0.0f, -0.0f, -1, 0}, 0, "a = b = 0");
    ASSERT_TRUE(rig.Call(m::VectorDirection, {1, d, 0, 90.0f, 0.0f}));
    ExpectNear(rig.Read(d), {-1, 0, 0, 0, -0.0f, -0.0f, -1, 0, -0.0f, -0.0f, -1, 0}, 3e-5f, "a = 90");
    EXPECT_FALSE(rig.Call(m::VectorDirection, {1, d, 0, 90.0f, 0}));
}

TEST(VectorGeometryFunctions, TransformsPairElementIWithMatrixI)
{
    HostCallRig rig;
    // Matrix 0: the identity with translation (1, 2, 3); matrix 1: scale 2.
    const std::int32_t mats = rig.Vectors({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1,
                                           2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1});
    const std::int32_t v = rig.Vectors({1, 1, 1, 1, 1, 1, 1, 0});
    const std::int32_t d = rig.Vectors(Floats(8, 0.0f));
    ASSERT_TRUE(rig.Call(m::VectorTransform, {2, d, 0, mats, 0, v, 0}));
    ExpectNear(rig.Read(d), {2, 3, 4, 1, 2, 2, 2, 0}, 0, "transform");
    ASSERT_TRUE(rig.Call(m::VectorTransformNormal, {2, d, 0, mats, 0, v, 0}));
    ExpectNear(rig.Read(d), {1, 1, 1, 1, 2, 2, 2, 0}, 0, "normal transform ignores row 3");
    // Two matrices need eight rows from the index: starting at row 4 fails.
    EXPECT_FALSE(rig.Call(m::VectorTransform, {2, d, 0, mats, 4, v, 0}));
}

TEST(VectorGeometryFunctions, StridesOfCrossAndQuaternionSlerp)
{
    HostCallRig rig;
    const std::int32_t a = rig.Vectors({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0});
    const std::int32_t d = rig.Vectors(Floats(8, 9.0f));
    // b stride 0: every a crossed with a[1] = y.
    ASSERT_TRUE(rig.Call(m::VectorCross, {2, d, 0, a, 0, a, 1, 2, 0}));
    ExpectNear(rig.Read(d), {0, 0, 1, 0, -1, 0, 0, 0}, 0, "cross strides");

    // Per-element t from a float array (stride 2), clamped, a stride 0.
    const std::int32_t q = rig.Vectors({0, 0, 0, 1, 0, 0, kH, kH});
    const std::int32_t t = rig.Floats({0.0f, 7.0f, 5.0f});
    ASSERT_TRUE(rig.Call(m::VectorInterpolateSphericalQuaternionFloat,
                         {2, d, 0, q, 0, q, 1, t, 0, RigArg::Boolean(true), 0, 0, 2}));
    ExpectNear(rig.Read(d), {0, 0, 0, 1, 0, 0, kH, kH}, 2e-4f, "float t, clamped");
    ASSERT_TRUE(rig.Call(m::VectorInterpolateSphericalQuaternionFloat,
                         {1, d, 0, q, 0, q, 1, t, 0, RigArg::Boolean(true), 0, 0, 2}));
    EXPECT_FALSE(rig.Call(m::VectorInterpolateSphericalQuaternionFloat,
                          {2, d, 0, q, 0, q, 1, t, 0, RigArg::Boolean(true), 0, 0, 3}));
}

TEST(VectorGeometryFunctions, BadCallsFailBeforeWriting)
{
    HostCallRig rig;
    const std::int32_t a = rig.Vectors({1, 2, 3, 4, 5, 6, 7, 8});
    const std::int32_t d = rig.Vectors(Floats(8, 0.0f));
    struct Case {
        const char* what;
        ScriptHostCallback fn;
        std::vector<RigArg> args;
    };
    const Case cases[] = {
        {"integer angle", m::VectorRotateZ, {1, d, 0, a, 0, 1}},
        {"missing cosine", m::VectorRotateAxisSinCos, {1, d, 0, a, 0, a, 0, 1.0f}},
        {"missing t", m::VectorInterpolateSphericalQuaternion, {1, d, 0, a, 0, a, 0}},
        {"count past the end", m::VectorCross, {3, d, 0, a, 0, a, 0}},
        {"second destination past the end", m::VectorPerpendicularity2Out, {2, d, 0, d, 1, a, 0}},
        {"float operand missing", m::VectorInterpolateSphericalQuaternionFloat, {1, d, 0, a, 0, a, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(rig.Call(c.fn, c.args)) << c.what;
        EXPECT_EQ(rig.Read(d), Floats(8, 0.0f)) << c.what;
    }
}

} // namespace
} // namespace scripttest
