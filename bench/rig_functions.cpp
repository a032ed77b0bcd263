// One frame of a typical character rig through a script: the follow bones
// of both arms (CalcArm) and both legs (CalcLeg), the collar, hip and arm
// points of the upper body (CalcCollarAndHipArm01N with 12 points) and four
// twist bones (MatrixBlendTwistAndTrans), each a host call of the script
// function "Frame". The rig functions should cost well under 20 microseconds
// per character and frame.

#include "bench/BenchScript.h"
#include "tests/support/ScriptImageWriter.h"

#include "engine/platform/math/EngineMath.h"
#include "engine/script/CollarHipFunctions.h"
#include "engine/script/HostCallFrame.h"
#include "engine/script/LimbRigFunctions.h"
#include "engine/script/RigBlendFunctions.h"
#include "engine/script/Script.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using namespace pelk::script;
using testsupport::CScriptImageBuilder;
using testsupport::ScriptSlot;
namespace op = testsupport::op;
namespace m = pelk::script::math;

// A bone turned by the given angle about a tilted axis, at the given place.
void WriteBone(float* p, float angle, float x, float y, float z)
{
    const float n = std::sqrt(1.0f + 0.25f + 0.0625f);
    const float s = std::sin(angle * 0.5f), c = std::cos(angle * 0.5f);
    vexa::SMatrix44 bone;
    vexa::MakeMatrixFromQuaternionTranslation(bone, {s / n, 0.5f * s / n, 0.25f * s / n, c}, {x, y, z, 1.0f});
    std::memcpy(p, bone.m_afElement, 64);
}

class RigFrame {
public:
    RigFrame() : m_arena((1u << 20) / 8)
    {
        InitScriptUserContext(context, reinterpret_cast<std::uint8_t*>(m_arena.data()), m_arena.size() * 8);
        ReserveArgumentBuffer(context, 40);
        // The skeleton: 32 bones; the outputs: 32 matrices; the points and
        // the weights of the collar call; the follow shares and leg offsets.
        m_skeleton = Array(kElementVector, 32 * 4);
        float* const pBones = Data(m_skeleton);
        for (int k = 0; k < 32; ++k)
            WriteBone(pBones + 16 * k, 0.05f * static_cast<float>(k), 0.1f * k, 1.0f, -0.05f * k);
        m_out = Array(kElementVector, 32 * 4);
        m_points = Array(kElementVector, 12);
        float* const pPoints = Data(m_points);
        for (int k = 0; k < 12; ++k) {
            pPoints[4 * k] = 0.1f * k;
            pPoints[4 * k + 1] = std::cos(0.5f * k);
            pPoints[4 * k + 2] = std::sin(0.5f * k);
            pPoints[4 * k + 3] = 1.0f;
        }
        m_weights = Array(kElementFloat, 12);
        for (int k = 0; k < 12; ++k)
            Data(m_weights)[k] = 0.25f;
        m_shares = Array(kElementVector, 2);
        for (int k = 0; k < 8; ++k)
            Data(m_shares)[k] = k < 4 ? 0.5f : 0.1f;
    }
    void Build()
    {
        CScriptImageBuilder b;
        auto& code = b.Code();
        const std::uint16_t arm = b.Global("arm", ScriptSlot::HostFunction());
        const std::uint16_t leg = b.Global("leg", ScriptSlot::HostFunction());
        const std::uint16_t collar = b.Global("collar", ScriptSlot::HostFunction());
        const std::uint16_t twist = b.Global("twist", ScriptSlot::HostFunction());
        const auto start = code.NewLabel(), frame = code.NewLabel();
        b.Function("Frame", frame);
        code.Branch(op::Jump, start);
        code.Bind(frame);
        const auto bone = [&](int k) { code.PushInt(m_skeleton).PushInt(4 * k); };
        for (int side = 0; side < 2; ++side) {
            code.Op(op::Mark).PushInt(1).PushInt(m_out).PushInt(4 * side);
            for (int k = 0; k < 4; ++k)
                bone(side * 4 + k);
            code.PushInt(m_shares).PushInt(0).Op(op::HostCall, arm);
        }
        for (int side = 0; side < 2; ++side) {
            code.Op(op::Mark).PushInt(1).PushInt(m_out).PushInt(8 + 4 * side);
            for (int k = 0; k < 4; ++k)
                bone(8 + side * 4 + k);
            code.PushInt(m_shares).PushInt(0).PushInt(m_shares).PushInt(1).Op(op::HostCall, leg);
        }
        // 4 hip, 4 arm and 4 collar points.
        code.Op(op::Mark).PushInt(1).PushInt(4).PushInt(4).PushInt(4).PushInt(m_out).PushInt(16);
        for (int k = 0; k < 11; ++k)
            bone(16 + k);
        code.PushInt(m_points).PushInt(0).PushInt(m_points).PushInt(4).PushInt(m_points).PushInt(8);
        code.PushInt(m_weights).PushInt(0).PushDec(30.0f).Op(op::HostCall, collar);
        for (int k = 0; k < 4; ++k) {
            code.Op(op::Mark).PushInt(1).PushInt(m_out).PushInt(4 * (28 + k));
            bone(2 * k);
            bone(2 * k + 1);
            code.PushDec(0.5f).PushDec(0.5f).PushInt(0).Op(op::HostCall, twist);
        }
        code.Op(op::Return);
        code.Bind(start).Op(op::Yield);
        m_script.Start(b, context,
                       {{"arm", m::CalcArm},
                        {"leg", m::CalcLeg},
                        {"collar", m::CalcCollarAndHipArm01N},
                        {"twist", m::MatrixBlendTwistAndTrans}},
                       "Frame");
    }

    bool Run() { return m_script.Call(); }

    ScriptUserContext context;

private:
    std::int32_t Array(std::uint32_t nType, std::int32_t n)
    {
        return CreateScriptArrayHandle(context, MakeArrayDescriptor(nType, static_cast<std::uint32_t>(n)));
    }
    float* Data(std::int32_t nHandle) { return static_cast<float*>(ResolveArrayHandle(context, nHandle)->data); }

    std::vector<std::uint64_t> m_arena;
    CBenchScript m_script;
    std::int32_t m_skeleton = 0, m_out = 0, m_points = 0, m_weights = 0, m_shares = 0;
};

void BM_RigFrame(benchmark::State& state)
{
    RigFrame rig;
    rig.Build();
    for (auto _ : state) {
        if (!rig.Run()) {
            state.SkipWithError("a rig call failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RigFrame)->Unit(benchmark::kMicrosecond);

} // namespace
