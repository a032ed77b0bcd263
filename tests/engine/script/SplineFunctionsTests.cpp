#include "HostCallRig.h"

#include "engine/script/SplineFunctions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace scripttest {
namespace {

namespace m = pelk::script::math;
using testsupport::CScriptImageBuilder;
using testsupport::ScriptSlot;

void ExpectNear(const std::vector<float>& got, const std::vector<float>& want, float tolerance, const char* what)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t k = 0; k < got.size(); ++k)
        EXPECT_NEAR(got[k], want[k], tolerance) << what << " lane " << k;
}

std::vector<float> Positions(const std::vector<float>& points, const std::vector<float>& t)
{
    HostCallRig rig;
    const std::int32_t p = rig.Vectors(points);
    const std::int32_t f = rig.Floats(t);
    const std::int32_t d = rig.Vectors(std::vector<float>(4 * t.size(), 9.0f));
    const std::uint64_t nUsed = rig.context.Used;
    EXPECT_TRUE(rig.Call(m::RoundedNonuniformSpline,
                         {static_cast<std::int32_t>(t.size()), d, 0, f, 0, static_cast<std::int32_t>(points.size() / 4), p, 0}));
    EXPECT_EQ(rig.context.Used, nUsed);  // the tables were given back
    return rig.Read(d);
}

TEST(RoundedNonuniformSpline, PositionsThroughThePoints)
{
    struct Case {
        const char* name;
        std::vector<float> points, t, want;
    };
    const Case cases[] = {
        // Evenly spaced on a line: through every point, ends clamped. w runs
        // 0, 1, 2 with unscaled tangent w: T0.w = 1 - 2 = -1, T1.w = 2, so
        // the middle of the first segment has w = -1/8 + 3/4 - 1/2.
        {"line", {0, 0, 0, 0, 1, 0, 0, 1, 2, 0, 0, 2}, {0, 0.5f, 1, -1, 2, 0.25f},
         {0, 0, 0, 0, 1, 0, 0, 1, 2, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 2, 0.5f, 0, 0, 0.125f}},
        // Chord lengths 1 and 3: a quarter of the length is the first point.
        {"uneven", {0, 0, 0, 0, 1, 0, 0, 0, 4, 0, 0, 0}, {0.25f, 1}, {1, 0, 0, 0, 4, 0, 0, 0}},
        // Two points: a straight segment, w linear.
        {"two points", {0, 0, 0, 0, 2, 4, 0, 8}, {0, 0.25f, 1}, {0, 0, 0, 0, 0.5f, 1, 0, 2, 2, 4, 0, 8}},
        // One point: that point everywhere.
        {"one point", {3, 4, 5, 6}, {0, 0.5f}, {3, 4, 5, 6, 3, 4, 5, 6}},
        // A repeated point: its zero-length segment is skipped.
        {"repeated", {0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0}, {0.5f, 1}, {1, 0, 0, 0, 2, 0, 0, 0}},
    };
    for (const Case& c : cases)
        ExpectNear(Positions(c.points, c.t), c.want, 1e-5f, c.name);

    // A corner bends the curve off the chords but keeps it finite and
    // through the points; repeated points anywhere give no NaN.
    const std::vector<float> bent = Positions({0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0},
                                              {0, 0.2f, 0.5f, 0.7f, 1});
    for (float v : bent)
        EXPECT_TRUE(std::isfinite(v));
    ExpectNear({bent.begin() + 8, bent.begin() + 12}, {1, 0, 0, 0}, 1e-5f, "corner");
    EXPECT_GT(bent[5], -1.0f);
}

TEST(RoundedNonuniformSpline, BadCallsWriteNothing)
{
    HostCallRig rig;
    const std::int32_t p = rig.Vectors({0, 0, 0, 0, 1, 0, 0, 0});
    const std::int32_t f = rig.Floats({0.5f, 0.5f});
    const std::int32_t d = rig.Vectors(std::vector<float>(8, 9.0f));
    const std::vector<std::vector<RigArg>> bad = {
        {2, d, 0, f, 0, 0, p, 0},      // no point
        {2, d, 0, f, 0, 3, p, 0},      // points past the array
        {2, d, 0, f, 0, 2, p, 1},      // from index 1
        {3, d, 0, f, 0, 2, p, 0},      // the count walks past the parameters
        {2, d, 0, f, 0, 2.0f, p, 0},   // a decimal point count
        {2, d, 0, f, 0, 2, p},         // the points' index missing
    };
    for (std::size_t k = 0; k < bad.size(); ++k)
        EXPECT_FALSE(rig.Call(m::RoundedNonuniformSpline, bad[k])) << k;
    EXPECT_TRUE(rig.Call(m::RoundedNonuniformSpline, {0, d, 0, f, 0, 0, p, 0}));
    EXPECT_EQ(rig.Read(d), std::vector<float>(8, 9.0f));
}

// ---- With rotation -----------------------------------------------------------------------

struct RotationRig {
    HostCallRig rig;
    std::int32_t positions, rotations, parameters, points, start, spare, n;

    RotationRig(const std::vector<float>& p, const std::vector<float>& t, const std::vector<float>& q = {0, 0, 0, 1})
    {
        positions = rig.Vectors(std::vector<float>(4 * t.size(), 9.0f));
        rotations = rig.Vectors(std::vector<float>(4 * t.size(), 9.0f));
        parameters = rig.Floats(t);
        points = rig.Vectors(p);
        start = rig.Vectors(q);
        spare = rig.Vectors({7, 7, 7, 7});
        n = static_cast<std::int32_t>(p.size() / 4);
    }
    std::vector<RigArg> Head(std::int32_t m) const
    {
        return {m, positions, 0, rotations, 0, parameters, 0, n, points, 0, start, 0, spare, 0};
    }
    bool Plain(std::int32_t m) { return rig.Call(m::RoundedNonuniformSplineWithRotation, Head(m)); }
    bool Constrained(std::int32_t m, float fLength, float fBlend)
    {
        std::vector<RigArg> args = Head(m);
        args.emplace_back(fLength);
        args.emplace_back(fBlend);
        return rig.Call(m::RoundedNonuniformSplineLengthConstraintWithRotation, args);
    }
};

// The x axis turned by the rotation in lanes 4i .. 4i + 3.
std::vector<float> AxisX(const std::vector<float>& r, int i)
{
    const float x = r[4 * i], y = r[4 * i + 1], z = r[4 * i + 2], w = r[4 * i + 3];
    return {1 - 2 * y * y - 2 * z * z, 2 * x * y + 2 * w * z, 2 * x * z - 2 * w * y};
}

TEST(RoundedNonuniformSplineWithRotation, StraightLinesKeepTheStartRotation)
{
    const std::vector<float> line = {0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 0};
    const std::vector<float> t = {0, 0.3f, 0.5f, 1, -2};
    RotationRig s(line, t);
    const std::uint64_t nUsed = s.rig.context.Used;
    ASSERT_TRUE(s.Plain(5));
    EXPECT_EQ(s.rig.context.Used, nUsed);
    ExpectNear(s.rig.Read(s.rotations), {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}, 1e-6f,
               "rotations");
    // The positions are the plain function's.
    ExpectNear(s.rig.Read(s.positions), Positions(line, t), 1e-6f, "positions");

    // Confined to the first unit (G = 1, L = 1): t = 1 reaches (1, 0, 0); G
    // = 0 ignores L; L past the length covers everything.
    struct Case {
        float length, blend, want;
    };
    for (const Case& c : {Case{1, 1, 1}, Case{1, 0, 4}, Case{100, 1, 4}, Case{2, 0.5f, 3}}) {
        ASSERT_TRUE(s.Constrained(4, c.length, c.blend));
        EXPECT_NEAR(s.rig.Read(s.positions)[12], c.want, 1e-5f) << c.length << " " << c.blend;
    }
    // L and G must be decimals.
    EXPECT_FALSE(s.rig.Call(m::RoundedNonuniformSplineLengthConstraintWithRotation,
                            {1, s.positions, 0, s.rotations, 0, s.parameters, 0, s.n, s.points, 0, s.start, 0, s.spare,
                             0, 1, 1.0f}));
}

TEST(RoundedNonuniformSplineWithRotation, TheFrameFollowsTheCurve)
{
    // A quarter turn from +x to +y.
    const std::vector<float> corner = {0, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0};
    RotationRig s(corner, {0.5f, 1});
    ASSERT_TRUE(s.Plain(2));
    const std::vector<float> r = s.rig.Read(s.rotations);
    const std::vector<float> pos = s.rig.Read(s.positions);
    ExpectNear({pos.begin(), pos.begin() + 4}, {1, 0, 0, 0}, 1e-5f, "middle point");
    // At the middle point the x axis follows the tangent there, halfway
    // between the chords.
    const float h = std::sqrt(0.5f);
    ExpectNear(AxisX(r, 0), {h, h, 0}, 1e-4f, "middle tangent");
    // At the end it follows the end tangent (3 (0, 1, 0) - (h, h, 0)) / 2.
    const float ex = -h / 2, ey = (3 - h) / 2, el = std::sqrt(ex * ex + ey * ey);
    ExpectNear(AxisX(r, 1), {ex / el, ey / el, 0}, 1e-4f, "end tangent");
    for (int i = 0; i < 2; ++i) {
        const float l = std::hypot(std::hypot(r[4 * i], r[4 * i + 1]), std::hypot(r[4 * i + 2], r[4 * i + 3]));
        EXPECT_NEAR(l, 1.0f, 1e-5f) << i;
    }

    // A start rotation is carried along: at t = 0 the start tangent
    // (3 (1, 0, 0) - (h, h, 0)) / 2 turns the frame about z by its angle a,
    // after the start's quarter turn about x: (c h, s h, s h, c h) with c,
    // s the cosine and sine of a / 2.
    RotationRig turned(corner, {0}, {h, 0, 0, h});
    ASSERT_TRUE(turned.Plain(1));
    const float a = std::atan2(-h / 2, (3 - h) / 2);
    const float c = std::cos(a / 2), sn = std::sin(a / 2);
    ExpectNear(turned.rig.Read(turned.rotations), {c * h, sn * h, sn * h, c * h}, 1e-5f, "start carried");

    // No point or points past the array fail; one point gives it and the
    // start rotation.
    RotationRig single({5, 6, 7, 8}, {0.5f});
    ASSERT_TRUE(single.Plain(1));
    EXPECT_EQ(single.rig.Read(single.positions), (std::vector<float>{5, 6, 7, 8}));
    EXPECT_EQ(single.rig.Read(single.rotations), (std::vector<float>{0, 0, 0, 1}));
    single.n = 0;
    EXPECT_FALSE(single.Plain(1));
    single.n = 2;
    EXPECT_FALSE(single.Plain(1));
    EXPECT_TRUE(single.Plain(0));
}

// ---- A script ----------------------------------------------------------------------------

TEST(SplineScript, SamplesAPathByName)
{
    ScriptTestVm vm;
    HostCallRig arena;
    const std::int32_t t = arena.Floats({0, 0.5f, 1});
    const std::int32_t p = arena.Vectors({0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0});
    const std::int32_t d = arena.Vectors(std::vector<float>(12, 9));
    const std::int32_t r = arena.Vectors(std::vector<float>(12, 9));
    const std::int32_t q = arena.Vectors({0, 0, 0, 1});
    CScriptImageBuilder b;
    const std::uint16_t spline = b.Global("pelk::math::RoundedNonuniformSplineWithRotation", ScriptSlot::HostFunction());
    auto& code = b.Code();
    code.Op(op::Mark).PushInt(3).PushInt(d).PushInt(0).PushInt(r).PushInt(0).PushInt(t).PushInt(0).PushInt(3);
    code.PushInt(p).PushInt(0).PushInt(q).PushInt(0).PushInt(q).PushInt(0).Op(op::HostCall, spline).Op(op::Yield);
    Instance i = vm.Start(b);
    i.Thread().SetUserContext(&arena.context);
    ScriptHostBinding binding;
    binding.callback = m::RoundedNonuniformSplineWithRotation;
    binding.name = "pelk::math::RoundedNonuniformSplineWithRotation";
    ASSERT_TRUE(i.Thread().BindHostFunction(binding));
    ASSERT_TRUE(i.Thread().Run());
    EXPECT_EQ(Values(i).Count(), 0u);
    ExpectNear(arena.Read(d), {0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0}, 1e-6f, "positions");
    ExpectNear(arena.Read(r), {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}, 1e-6f, "rotations");
}

} // namespace
} // namespace scripttest
