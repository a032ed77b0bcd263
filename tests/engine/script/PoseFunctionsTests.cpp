#include "HostCallRig.h"

#include "engine/script/PoseFunctions.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <vector>

namespace scripttest {
namespace {

namespace pose = pelk::script::pose;
using testsupport::CScriptImageBuilder;
using testsupport::ScriptSlot;

// One PoseSRT: scale, parent, rotation quaternion, translation (lane 3 t).
struct Bone {
    float sx, sy, sz;
    std::int32_t parent;
    float qx, qy, qz, qw;
    float tx, ty, tz, tw = 0.0f;
};

// Lays out bones as consecutive PoseSRT entries (12 floats each), the
// parent index as int32 bits in lane 3 of the scale; the quaternion is
// normalised.
std::vector<float> PoseLanes(const std::vector<Bone>& bones)
{
    std::vector<float> out;
    for (const Bone& b : bones) {
        const float l = std::sqrt(b.qx * b.qx + b.qy * b.qy + b.qz * b.qz + b.qw * b.qw);
        const float lanes[12] = {b.sx, b.sy, b.sz, std::bit_cast<float>(b.parent), b.qx / l, b.qy / l, b.qz / l,
                                 b.qw / l, b.tx, b.ty, b.tz, b.tw};
        out.insert(out.end(), lanes, lanes + 12);
    }
    return out;
}

// Entries equal up to tolerance, the quaternion up to its sign, lane 3 of
// the scale (the parent) bit for bit.
void ExpectSameEntries(const std::vector<float>& got, const std::vector<float>& want, float tolerance)
{
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t e = 0; e < got.size() / 12; ++e) {
        const float* g = &got[12 * e];
        const float* w = &want[12 * e];
        EXPECT_EQ(Bits(g[3]), Bits(w[3])) << "parent of " << e;
        const float sign = g[4] * w[4] + g[5] * w[5] + g[6] * w[6] + g[7] * w[7] < 0 ? -1.0f : 1.0f;
        for (int k : {0, 1, 2, 8, 9, 10, 11})
            EXPECT_NEAR(g[k], w[k], tolerance) << "entry " << e << " lane " << k;
        for (int k = 4; k < 8; ++k)
            EXPECT_NEAR(sign * g[k], w[k], tolerance) << "entry " << e << " rotation lane " << k;
    }
}

const float kH = std::sqrt(0.5f);

TEST(PoseFunctions, OneRootBone)
{
    const std::vector<Bone> root = {{2, 3, 4, -1, 0, 0, kH, kH, 5, 6, 7, 0.5f}};
    HostCallRig rig;
    const std::int32_t p = rig.Vectors(PoseLanes(root));
    const std::int32_t out = rig.Vectors(std::vector<float>(24, 9));
    const std::int32_t m = rig.Vectors(std::vector<float>(16, 9));
    const std::uint64_t nUsed = rig.context.Used;

    // Entry 1 of out receives the copy; entry 0 stays.
    ASSERT_TRUE(rig.Call(pose::LocalSRTToGlobalSRT, {1, out, 1, p, 0}));
    EXPECT_EQ(rig.context.Used, nUsed);
    std::vector<float> want(12, 9.0f);
    const std::vector<float> lanes = PoseLanes(root);
    want.insert(want.end(), lanes.begin(), lanes.end());
    const std::vector<float> got = rig.Read(out);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t k = 0; k < got.size(); ++k)
        EXPECT_EQ(Bits(got[k]), Bits(want[k])) << k;

    // A quarter turn about z: x to y, y to -x; rows scaled by 2, 3, 4.
    ASSERT_TRUE(rig.Call(pose::LocalSRTToGlobalMatrix, {1, m, 0, p, 0}));
    const std::vector<float> matrix = rig.Read(m);
    const std::vector<float> wantMatrix = {0, 2, 0, 0, -3, 0, 0, 0, 0, 0, 4, 0, 5, 6, 7, 1};
    for (std::size_t k = 0; k < 16; ++k)
        EXPECT_NEAR(matrix[k], wantMatrix[k], 1e-5f) << k;

    // And back: the entry again, translation lane 3 and parent untouched.
    const std::int32_t back = rig.Vectors(PoseLanes({{1, 1, 1, -1, 1, 0, 0, 0, 0, 0, 0, 0.5f}}));
    ASSERT_TRUE(rig.Call(pose::GlobalMatrixToLocalSRT, {1, back, 0, m, 0}));
    ExpectSameEntries(rig.Read(back), lanes, 1e-5f);
}

TEST(PoseFunctions, ChainsCarryScaleIntoChildTranslations)
{
    // Root turned a quarter about z at (5, 0, 0); child scale 2, one unit
    // along x; grandchild scale 3, one unit along x.
    const std::vector<Bone> chain = {{1, 1, 1, -1, 0, 0, kH, kH, 5, 0, 0, 0},
                                     {2, 2, 2, 0, 0, 0, 0, 1, 1, 0, 0, 0.25f},
                                     {3, 3, 3, 1, 0, 0, 0, 1, 1, 0, 0, 0.75f}};
    HostCallRig rig;
    const std::int32_t p = rig.Vectors(PoseLanes(chain));
    const std::int32_t out = rig.Vectors(std::vector<float>(36, 9));
    // From bone 1: the root's global is found through the walk.
    ASSERT_TRUE(rig.Call(pose::LocalSRTToGlobalSRT, {2, out, 1, p, 1}));
    const std::vector<float> got = rig.Read(out);
    const std::vector<float> want = PoseLanes({{9, 9, 9, 0, 9, 9, 9, 9, 9, 9, 9, 9},
                                               {2, 2, 2, 0, 0, 0, kH, kH, 5, 1, 0, 0.25f},
                                               {6, 6, 6, 1, 0, 0, kH, kH, 5, 3, 0, 0.75f}});
    ExpectSameEntries({got.begin() + 12, got.end()}, {want.begin() + 12, want.end()}, 1e-5f);
    EXPECT_EQ(got[0], 9.0f);  // entry 0 untouched

    // Bad hierarchies and ranges fail before writing anything.
    struct Bad {
        const char* what;
        std::vector<Bone> bones;
        std::vector<RigArg> args;
    };
    const std::vector<Bone> cycle = {{1, 1, 1, 1, 0, 0, 0, 1, 0, 0, 0}, {1, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0}};
    const std::vector<Bone> self = {{1, 1, 1, -1, 0, 0, 0, 1, 0, 0, 0}, {1, 1, 1, 1, 0, 0, 0, 1, 0, 0, 0}};
    const std::vector<Bone> far = {{1, 1, 1, -1, 0, 0, 0, 1, 0, 0, 0}, {1, 1, 1, 5, 0, 0, 0, 1, 0, 0, 0}};
    const std::vector<Bone> fine = {{1, 1, 1, -1, 0, 0, 0, 1, 0, 0, 0}, {1, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0}};
    for (const auto& bones : {cycle, self, far}) {
        HostCallRig bad;
        const std::int32_t q = bad.Vectors(PoseLanes(bones));
        const std::int32_t o = bad.Vectors(std::vector<float>(32, 9));
        const std::uint64_t nUsed = bad.context.Used;
        EXPECT_FALSE(bad.Call(pose::LocalSRTToGlobalSRT, {1, o, 0, q, 1}));
        EXPECT_FALSE(bad.Call(pose::LocalSRTToGlobalMatrix, {1, o, 0, q, 1}));
        EXPECT_FALSE(bad.Call(pose::GlobalMatrixToLocalSRT, {1, q, 1, o, 0}));
        EXPECT_EQ(bad.Read(o), std::vector<float>(32, 9));
        EXPECT_EQ(bad.context.Used, nUsed);
    }
    HostCallRig r2;
    const std::int32_t q = r2.Vectors(PoseLanes(fine));
    const std::int32_t o = r2.Vectors(std::vector<float>(24, 9));
    const std::vector<std::vector<RigArg>> badCalls = {
        {2, o, 1, q, 0},     // destination entries past the array
        {2, o, 0, q, 1},     // source bones past the array
        {1, o, -1, q, 0},    // a negative entry
        {1, o, 0, o + 4, 0}, // not an array
        {1, o, 0, q, 0.0f},  // a decimal bone index
    };
    for (std::size_t k = 0; k < badCalls.size(); ++k)
        EXPECT_FALSE(r2.Call(pose::LocalSRTToGlobalSRT, badCalls[k])) << k;
    // Matrices: six rows cannot hold two matrices.
    EXPECT_FALSE(r2.Call(pose::LocalSRTToGlobalMatrix, {2, o, 0, q, 0}));
    EXPECT_FALSE(r2.Call(pose::GlobalMatrixToLocalSRT, {2, q, 0, o, 0}));
    EXPECT_EQ(r2.Read(o), std::vector<float>(24, 9));
    // Nothing to do: success, nothing written.
    EXPECT_TRUE(r2.Call(pose::LocalSRTToGlobalSRT, {0, o, 0, q, 0}));
    EXPECT_TRUE(r2.Call(pose::GlobalMatrixToLocalSRT, {-1, q, 0, o, 0}));
    EXPECT_EQ(r2.Read(o), std::vector<float>(24, 9));

    // An arena without room for the cache fails the call.
    HostCallRig small(1024);
    std::vector<Bone> many(6, Bone{1, 1, 1, -1, 0, 0, 0, 1, 0, 0, 0});
    const std::int32_t sp = small.Vectors(PoseLanes(many));
    const std::int32_t so = small.Vectors(std::vector<float>(4, 9));
    EXPECT_FALSE(small.Call(pose::LocalSRTToGlobalMatrix, {1, so, 0, sp, 5}));
    EXPECT_EQ(small.Read(so), std::vector<float>(4, 9));
}

// 64 roots; a mask structure (on, two words) as global 1.
void AddMask(CScriptImageBuilder& b, std::int32_t nOn, std::int32_t w0, std::int32_t w1)
{
    b.Global("mask", ScriptSlot::Structure(4));
    b.Slot(ScriptSlot::Integer(nOn));
    b.Slot(ScriptSlot::Array(2));
    b.Slot(ScriptSlot::Integer(w0));
    b.Slot(ScriptSlot::Integer(w1));
}

TEST(PoseFunctions, BoneMasksSelectTheBonesWritten)
{
    // 64 roots with scale 5 and translation (b + 1, 0, 0).
    std::vector<Bone> bones;
    for (int b = 0; b < 64; ++b)
        bones.push_back({5, 5, 5, -1, 0, 0, 0, 1, static_cast<float>(b + 1), 0, 0, 0});
    struct Case {
        const char* what;
        std::int32_t on, w0, w1;
        bool reference;
        std::vector<int> written;
    };
    std::vector<int> all, upper;
    for (int b = 0; b < 64; ++b) {
        all.push_back(b);
        if (b >= 32)
            upper.push_back(b);
    }
    const Case cases[] = {
        {"upper word", 1, 0, -1, true, upper},
        {"bits 0 and 33", 1, 1, 2, true, {0, 33}},
        {"mask off", 0, 0, 0, true, all},
        {"not a reference", 1, 0, 0, false, all},
    };
    for (const Case& c : cases) {
        std::vector<bool> expected(64, false);
        for (int b : c.written)
            expected[b] = true;
        const RigArg mask = c.reference ? RigArg::Reference(1) : RigArg(7);
        {
            HostCallRig rig;
            rig.globals = [&](CScriptImageBuilder& b) { AddMask(b, c.on, c.w0, c.w1); };
            const std::int32_t p = rig.Vectors(PoseLanes(bones));
            const std::int32_t m = rig.Vectors(std::vector<float>(64 * 16, 0));
            ASSERT_TRUE(rig.Call(pose::LocalSRTToGlobalMatrixWithBoneMask, {64, m, 0, p, 0, mask})) << c.what;
            const std::vector<float> got = rig.Read(m);
            for (int b = 0; b < 64; ++b) {
                EXPECT_EQ(got[16 * b + 12], expected[b] ? static_cast<float>(b + 1) : 0.0f) << c.what << " " << b;
                EXPECT_EQ(got[16 * b], expected[b] ? 5.0f : 0.0f) << c.what << " " << b;
            }
        }
        {
            HostCallRig rig;
            rig.globals = [&](CScriptImageBuilder& b) { AddMask(b, c.on, c.w0, c.w1); };
            const std::int32_t p = rig.Vectors(PoseLanes(bones));
            // Identity matrices translated by (0, 7, 0): written bones get
            // scale 1 and that translation.
            std::vector<float> matrices(64 * 16, 0);
            for (int b = 0; b < 64; ++b) {
                for (int r = 0; r < 4; ++r)
                    matrices[16 * b + 5 * r] = 1;
                matrices[16 * b + 13] = 7;
            }
            const std::int32_t m = rig.Vectors(matrices);
            ASSERT_TRUE(rig.Call(pose::GlobalMatrixToLocalSRTWithBoneMask, {64, p, 0, m, 0, mask})) << c.what;
            const std::vector<float> got = rig.Read(p);
            for (int b = 0; b < 64; ++b) {
                EXPECT_EQ(got[12 * b], expected[b] ? 1.0f : 5.0f) << c.what << " " << b;
                EXPECT_EQ(got[12 * b + 9], expected[b] ? 7.0f : 0.0f) << c.what << " " << b;
                EXPECT_EQ(std::bit_cast<std::int32_t>(got[12 * b + 3]), -1) << c.what << " " << b;
            }
        }
    }
}

// ---- A script ----------------------------------------------------------------------------

TEST(PoseScript, ToGlobalMatricesAndBack)
{
    const std::vector<float> local = PoseLanes({{1, 2, 1.5f, -1, 0.1f, 0.2f, 0.3f, 0.9f, 1, 2, 3, 0.5f},
                                                {0.5f, 0.5f, 2, 0, -0.3f, 0.5f, 0.1f, 0.8f, 0, 1, 0, -1},
                                                {3, 1, 1, 1, 0.7f, 0.1f, -0.2f, 0.6f, -2, 0.5f, 1, 2}});
    ScriptTestVm vm;
    HostCallRig arena;
    const std::int32_t p = arena.Vectors(local);
    const std::int32_t m = arena.Vectors(std::vector<float>(48, 0));
    // The copy that is rewritten keeps parents and translation lane 3 only.
    std::vector<float> scrambled = local;
    for (std::size_t k = 0; k < scrambled.size(); ++k) {
        if (k % 12 != 3 && k % 12 != 11)
            scrambled[k] = 42.0f;
    }
    const std::int32_t back = arena.Vectors(scrambled);
    CScriptImageBuilder b;
    const std::uint16_t toGlobal = b.Global("pelk::pose::LocalSRTToGlobalMatrix", ScriptSlot::HostFunction());
    const std::uint16_t toLocal = b.Global("pelk::pose::GlobalMatrixToLocalSRT", ScriptSlot::HostFunction());
    auto& code = b.Code();
    code.Op(op::Mark).PushInt(3).PushInt(m).PushInt(0).PushInt(p).PushInt(0).Op(op::HostCall, toGlobal);
    code.Op(op::Mark).PushInt(3).PushInt(back).PushInt(0).PushInt(m).PushInt(0).Op(op::HostCall, toLocal);
    code.Op(op::Yield);
    Instance i = vm.Start(b);
    i.Thread().SetUserContext(&arena.context);
    struct Named {
        const char* name;
        ScriptHostCallback fn;
    };
    const Named bound[] = {{"pelk::pose::LocalSRTToGlobalMatrix", pose::LocalSRTToGlobalMatrix},
                           {"pelk::pose::GlobalMatrixToLocalSRT", pose::GlobalMatrixToLocalSRT}};
    for (const auto& [name, fn] : bound) {
        ScriptHostBinding binding;
        binding.callback = fn;
        binding.name = name;
        ASSERT_TRUE(i.Thread().BindHostFunction(binding)) << name;
    }
    const std::uint64_t nUsed = arena.context.Used;
    ASSERT_TRUE(i.Thread().Run());
    EXPECT_EQ(arena.context.Used, nUsed);
    EXPECT_EQ(Values(i).Count(), 0u);
    ExpectSameEntries(arena.Read(back), local, 1e-5f);
}

} // namespace
} // namespace scripttest
