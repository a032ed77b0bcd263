#include "HostCallRig.h"

#include "engine/script/BezierFunctions.h"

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

// ---- Curves at a list of parameters ------------------------------------------------------

TEST(BezierCurves, SamplesAtClampedParameters)
{
    // P0, P1, P2 (and P3, P4 for the quartic) as one array, one element each.
    const std::vector<float> p = {0, 0, 0, 0, 1, 1, 1, 1, 2, 0, 0, 2, 3, 3, 0, -1, 4, 0, 4, 8};
    struct Case {
        const char* name;
        ScriptHostCallback fn;
        int points;
        std::vector<float> t;
        std::vector<float> want;
    };
    const Case cases[] = {
        // Outside [0, 1] the ends; the middle of the quadratic.
        {"Bezier3", m::Bezier3, 3, {-1, 0.5f, 2}, {0, 0, 0, 0, 1, 0.5f, 0.5f, 1, 2, 0, 0, 2}},
        // Through P1 at 0.5 in x, y, z; w the plain weighted sum
        // 0.5 P0.w + P1.w + 0.5 P2.w. At 0.25: u 0.75, B 0.75.
        {"Bezier3LikeCustomCurve", m::Bezier3LikeCustomCurve, 3, {0.5f, 0.25f, 7},
         {1, 1, 1, 2, 0.75f * 0 + 0.75f * (1 - 1) + 0.25f * 2, 0.75f, 0.75f, 0.75f + 0.5f, 2, 0, 0, 2}},
        // Exactly 0 and 1 copy P0 and P4; at 0.5 the binomial weights
        // 1/16, 4/16, 6/16, 4/16, 1/16.
        {"Bezier5", m::Bezier5, 5, {0, 1, 0.5f},
         {0, 0, 0, 0, 4, 0, 4, 8, (4 + 12 + 12 + 4) / 16.0f, 16 / 16.0f, (4 + 4) / 16.0f,
          (4 + 12 - 4 + 8) / 16.0f}},
    };
    for (const Case& c : cases) {
        HostCallRig rig;
        const std::int32_t points = rig.Vectors(p);
        const std::int32_t t = rig.Floats(c.t);
        const std::int32_t d = rig.Vectors(std::vector<float>(4 * (c.t.size() + 1), 9.0f));
        std::vector<RigArg> args = {static_cast<std::int32_t>(c.t.size()), d, 1, t, 0};
        for (int k = 0; k < c.points; ++k) {
            args.emplace_back(points);
            args.emplace_back(k);
        }
        ASSERT_TRUE(rig.Call(c.fn, args)) << c.name;
        std::vector<float> want = {9, 9, 9, 9};
        want.insert(want.end(), c.want.begin(), c.want.end());
        ExpectNear(rig.Read(d), want, 1e-6f, c.name);
    }
}

TEST(BezierCurves, ControlPointsNeedOneElementAndBadCallsWriteNothing)
{
    HostCallRig rig;
    // Three control points, one element each.
    const std::int32_t points = rig.Vectors({0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2});
    const std::int32_t t = rig.Floats({0.5f, 0.5f, 0.5f, 0.5f});
    const std::int32_t d = rig.Vectors(std::vector<float>(16, 9.0f));
    // Four samples from three fixed control points: the points need not
    // have four elements each.
    ASSERT_TRUE(rig.Call(m::Bezier3, {4, d, 0, t, 0, points, 0, points, 1, points, 2}));
    EXPECT_EQ(rig.Read(d), std::vector<float>(16, 1.0f));

    const std::vector<float> before = rig.Read(d);
    const std::vector<std::vector<RigArg>> bad = {
        {4, d, 0, t, 0, points, 0, points, 1, points, 3},   // a control point past the end
        {5, d, 0, t, 0, points, 0, points, 1, points, 2},   // the count walks past the parameters
        {4, d, 1, t, 0, points, 0, points, 1, points, 2},   // and past the destination
        {4, d, 0, t, 0, points, 0, points, 1, 12345, 2},    // not an array
        {4, d, 0, t, 0, points, 0, points, 1.0f, points, 2}, // an index of the wrong kind
        {4, d, 0, t, 0, points, 0, points, 1},               // a control point missing
    };
    for (std::size_t k = 0; k < bad.size(); ++k) {
        EXPECT_FALSE(rig.Call(m::Bezier3, bad[k])) << k;
        EXPECT_EQ(rig.Read(d), before) << k;
    }
    // A count of 0 or below writes nothing and succeeds.
    for (const std::int32_t n : {0, -3})
        EXPECT_TRUE(rig.Call(m::Bezier5, {n, d, 0, t, 0, points, 0, points, 1, points, 2, points, 0, points, 1}));
    EXPECT_EQ(rig.Read(d), before);
}

// ---- Element-wise segments ---------------------------------------------------------------

TEST(BezierCurves, CatmullRomAndHermiteSegmentEnds)
{
    const std::vector<float> v1 = {1, 2, 3, 4, -1, 0, 0, 0};
    const std::vector<float> v2 = {5, 6, 7, 8, 0, -1, 0, 0};
    const std::vector<float> v3 = {9, 10, 11, 12, 0, 0, -1, 0};
    const std::vector<float> v4 = {13, 14, 15, 16, 0, 0, 0, -1};
    auto concat = [](std::vector<float> a, const std::vector<float>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    struct Case {
        const char* name;
        ScriptHostCallback fn;
        float t;
        std::vector<float> want;
    };
    // t = 0.5: Catmull-Rom weights -1/16, 9/16, 9/16, -1/16; Hermite
    // 1/2, 1/8, 1/2, -1/8. Every element its own operands.
    auto mix = [&](const float (&w)[4], int i) {
        std::vector<float> r(4);
        for (int l = 0; l < 4; ++l)
            r[l] = w[0] * v1[4 * i + l] + w[1] * v2[4 * i + l] + w[2] * v3[4 * i + l] + w[3] * v4[4 * i + l];
        return r;
    };
    const float cr[4] = {-1 / 16.0f, 9 / 16.0f, 9 / 16.0f, -1 / 16.0f};
    const float he[4] = {0.5f, 0.125f, 0.5f, -0.125f};
    const Case cases[] = {
        {"CatmullRom 0", m::VectorCatmullRom, 0, v2},
        {"CatmullRom 1", m::VectorCatmullRom, 1, v3},
        {"CatmullRom 0.5", m::VectorCatmullRom, 0.5f, concat(mix(cr, 0), mix(cr, 1))},
        {"Hermite 0", m::VectorHermite, 0, v1},
        {"Hermite 1", m::VectorHermite, 1, v3},
        {"Hermite 0.5", m::VectorHermite, 0.5f, concat(mix(he, 0), mix(he, 1))},
        // Not clamped: t = 2 extrapolates (Hermite 2t^3 - 3t^2 + 1 = 5 on V1, ...).
        {"Hermite 2", m::VectorHermite, 2, concat(mix({5, 2, -4, 4}, 0), mix({5, 2, -4, 4}, 1))},
    };
    for (const Case& c : cases) {
        HostCallRig rig;
        const std::int32_t a = rig.Vectors(v1), b = rig.Vectors(v2), e = rig.Vectors(v3), f = rig.Vectors(v4);
        const std::int32_t d = rig.Vectors(std::vector<float>(8, 9.0f));
        ASSERT_TRUE(rig.Call(c.fn, {2, d, 0, a, 0, b, 0, e, 0, f, 0, c.t})) << c.name;
        ExpectNear(rig.Read(d), c.want, 1e-5f, c.name);
        // t must be a decimal.
        EXPECT_FALSE(rig.Call(c.fn, {2, d, 0, a, 0, b, 0, e, 0, f, 0, 1})) << c.name;
    }
}

// ---- Evenly spaced floats ----------------------------------------------------------------

TEST(BezierCurves, LinearlyInterpolatedArrays)
{
    struct Case {
        const char* name;
        RigArg count;
        float a, b;
        std::vector<float> want;  // elements 1 onwards of a 7-float array of 9s
        bool ok = true;
    };
    const Case cases[] = {
        {"five", 5, 0, 1, {0, 0.25f, 0.5f, 0.75f, 1, 9}},
        {"reversed", 3, 2, -2, {2, 0, -2, 9, 9, 9}},
        {"one is a", 1, 3, 7, {3, 9, 9, 9, 9, 9}},
        {"decimal count truncated", 2.9f, 1, 2, {1, 2, 9, 9, 9, 9}},
        {"zero", 0, 1, 2, {9, 9, 9, 9, 9, 9}},
        {"negative", -4, 1, 2, {9, 9, 9, 9, 9, 9}},
        {"past the end", 7, 0, 1, {9, 9, 9, 9, 9, 9}, false},
        {"count a boolean", RigArg::Boolean(true), 0, 1, {9, 9, 9, 9, 9, 9}, false},
    };
    for (const Case& c : cases) {
        HostCallRig rig;
        const std::int32_t f = rig.Floats(std::vector<float>(7, 9.0f));
        EXPECT_EQ(rig.Call(m::BuildLinearlyInterpolatedArray, {f, 1, c.count, c.a, c.b}), c.ok) << c.name;
        std::vector<float> want = {9};
        want.insert(want.end(), c.want.begin(), c.want.end());
        EXPECT_EQ(rig.Read(f), want) << c.name;
    }
    // The ends must be decimals; a bad handle or index fails too.
    HostCallRig rig;
    const std::int32_t f = rig.Floats(std::vector<float>(4, 9.0f));
    EXPECT_FALSE(rig.Call(m::BuildLinearlyInterpolatedArray, {f, 0, 2, 0, 1.0f}));
    EXPECT_FALSE(rig.Call(m::BuildLinearlyInterpolatedArray, {f, -1, 2, 0.0f, 1.0f}));
    EXPECT_FALSE(rig.Call(m::BuildLinearlyInterpolatedArray, {f + 4, 0, 2, 0.0f, 1.0f}));
    EXPECT_FALSE(rig.Call(m::BuildLinearlyInterpolatedArray, {f, 0, 2, 0.0f}));
    EXPECT_EQ(rig.Read(f), std::vector<float>(4, 9.0f));
}

// ---- Constant speed ----------------------------------------------------------------------

struct SpeedRig {
    HostCallRig rig;
    std::int32_t positions, rotations, parameters, points, start, spare;

    SpeedRig(const std::vector<float>& controlPoints, const std::vector<float>& t)
    {
        const std::size_t m = t.size();
        positions = rig.Vectors(std::vector<float>(4 * m, 9.0f));
        rotations = rig.Vectors(std::vector<float>(4 * m, 9.0f));
        parameters = rig.Floats(t);
        points = rig.Vectors(controlPoints);
        start = rig.Vectors({0, 0, 0, 1});
        spare = rig.Vectors({7, 7, 7, 7});
    }
    bool Call(std::int32_t m, std::int32_t c, float fLength, float fBlend)
    {
        return rig.Call(m::ConstantSpeedBezier, {m, positions, 0, rotations, 0, parameters, 0, c, points, 0, start, 0,
                                                 spare, 0, fLength, fBlend});
    }
};

TEST(ConstantSpeedBezier, SpreadsSamplesEvenlyAlongTheLength)
{
    // A straight line with bunched control points: the plain curve moves
    // slowly at its ends, constant speed spaces the samples evenly.
    SpeedRig s({0, 0, 0, 0, 0, 0, 0, 0, 10, 0, 0, 0, 10, 0, 0, 0}, {0, 0.25f, 0.5f, 0.75f, 1});
    const std::uint64_t nUsed = s.rig.context.Used;
    ASSERT_TRUE(s.Call(5, 4, 0, 0));
    EXPECT_EQ(s.rig.context.Used, nUsed);  // the tables were given back
    const std::vector<float> pos = s.rig.Read(s.positions), rot = s.rig.Read(s.rotations);
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(pos[4 * i], 2.5f * i, 0.3f) << i;
        EXPECT_NEAR(pos[4 * i + 1], 0, 1e-5f) << i;
        EXPECT_NEAR(pos[4 * i + 2], 0, 1e-5f) << i;
        EXPECT_NEAR(pos[4 * i + 3], 1, 1e-6f) << i;
        // Along x from an identity start: the rotation stays identity.
        EXPECT_NEAR(std::fabs(rot[4 * i + 3]), 1, 1e-5f) << i;
    }
    EXPECT_EQ(pos[0], 0.0f);
    EXPECT_NEAR(pos[16], 10.0f, 1e-5f);

    // With G = 1 and L = 5 the samples cover the first 5 units only.
    ASSERT_TRUE(s.Call(5, 4, 5, 1));
    const std::vector<float> half = s.rig.Read(s.positions);
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(half[4 * i], 1.25f * i, 0.3f) << i;
    // L beyond the length: the whole curve again.
    ASSERT_TRUE(s.Call(5, 4, 1000, 1));
    EXPECT_NEAR(s.rig.Read(s.positions)[16], 10.0f, 1e-5f);
}

TEST(ConstantSpeedBezier, EndsDistancesPastTheEndAndBadInput)
{
    // A bend: the frame turns from x towards y.
    const std::vector<float> bend = {0, 0, 0, 0, 4, 0, 0, 0, 4, 4, 0, 0};
    {
        SpeedRig s(bend, {0, 1, 1.5f});
        ASSERT_TRUE(s.Call(3, 3, 0, 0));
        const std::vector<float> pos = s.rig.Read(s.positions), rot = s.rig.Read(s.rotations);
        ExpectNear({pos.begin(), pos.begin() + 4}, {0, 0, 0, 1}, 1e-6f, "first point");
        ExpectNear({pos.begin() + 4, pos.begin() + 8}, {4, 4, 0, 1}, 1e-5f, "last point");
        // A parameter past 1 finds no segment: the end of the curve.
        ExpectNear({pos.begin() + 8, pos.end()}, {4, 4, 0, 1}, 1e-5f, "past the end");
        // At the end the tangent is y: a quarter turn about z.
        const float h = std::sqrt(0.5f);
        EXPECT_NEAR(std::fabs(rot[6]), h, 1e-3f);
        EXPECT_NEAR(std::fabs(rot[7]), h, 1e-3f);
    }
    {
        SpeedRig s(bend, {0.5f});
        const std::vector<float> before = s.rig.Read(s.positions);
        // No control point; control points past the array; an integer length.
        EXPECT_FALSE(s.Call(1, 0, 0, 0));
        EXPECT_FALSE(s.Call(1, 4, 0, 0));
        EXPECT_FALSE(s.rig.Call(m::ConstantSpeedBezier, {1, s.positions, 0, s.rotations, 0, s.parameters, 0, 3, s.points,
                                                         0, s.start, 0, s.spare, 0, 1, 0.0f}));
        EXPECT_EQ(s.rig.Read(s.positions), before);
        // Nothing to sample: success, nothing written, even without points.
        EXPECT_TRUE(s.Call(0, 0, 0, 0));
        EXPECT_EQ(s.rig.Read(s.positions), before);
    }
    {
        // An arena too small for the tables fails the call and keeps the arena.
        HostCallRig rig(2048);
        const std::int32_t out = rig.Vectors(std::vector<float>(8, 0));
        const std::int32_t rot = rig.Vectors(std::vector<float>(8, 0));
        const std::int32_t t = rig.Floats({0, 1});
        const std::int32_t points = rig.Vectors(std::vector<float>(4 * 12, 1));
        const std::uint64_t nUsed = rig.context.Used;
        EXPECT_FALSE(rig.Call(m::ConstantSpeedBezier, {2, out, 0, rot, 0, t, 0, 12, points, 0, points, 0, points, 0,
                                                       0.0f, 0.0f}));
        EXPECT_EQ(rig.context.Used, nUsed);
    }
}

// ---- A script ----------------------------------------------------------------------------

TEST(CurveScript, FillsParametersAndSamplesACurve)
{
    ScriptTestVm vm;
    HostCallRig arena;
    const std::int32_t t = arena.Floats(std::vector<float>(3, 0));
    const std::int32_t p = arena.Vectors({0, 0, 0, 0, 2, 2, 2, 2, 4, 0, 0, 0});
    const std::int32_t d = arena.Vectors(std::vector<float>(12, 9));
    CScriptImageBuilder b;
    const std::uint16_t fill = b.Global("pelk::math::BuildLinearlyInterpolatedArray", ScriptSlot::HostFunction());
    const std::uint16_t curve = b.Global("pelk::math::Bezier3LikeCustomCurve", ScriptSlot::HostFunction());
    auto& code = b.Code();
    code.Op(op::Mark).PushInt(t).PushInt(0).PushInt(3).PushDec(0.0f).PushDec(1.0f).Op(op::HostCall, fill);
    code.Op(op::Mark).PushInt(3).PushInt(d).PushInt(0).PushInt(t).PushInt(0);
    for (int k = 0; k < 3; ++k)
        code.PushInt(p).PushInt(k);
    code.Op(op::HostCall, curve).Op(op::Yield);
    Instance i = vm.Start(b);
    i.Thread().SetUserContext(&arena.context);
    struct Named {
        const char* name;
        ScriptHostCallback fn;
    };
    const Named bound[] = {{"pelk::math::BuildLinearlyInterpolatedArray", m::BuildLinearlyInterpolatedArray},
                           {"pelk::math::Bezier3LikeCustomCurve", m::Bezier3LikeCustomCurve}};
    for (const auto& [name, fn] : bound) {
        ScriptHostBinding binding;
        binding.callback = fn;
        binding.name = name;
        ASSERT_TRUE(i.Thread().BindHostFunction(binding)) << name;
    }
    ASSERT_TRUE(i.Thread().Run());
    EXPECT_EQ(Values(i).Count(), 0u);
    EXPECT_EQ(arena.Read(t), (std::vector<float>{0, 0.5f, 1}));
    ExpectNear(arena.Read(d), {0, 0, 0, 0, 2, 2, 2, 2, 4, 0, 0, 0}, 1e-6f, "through P1");
}

} // namespace
} // namespace scripttest
