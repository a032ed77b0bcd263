// The scripts' maths host functions against the same loops written
// directly in C++, to show what the calling frame costs per element:
//   - VectorAdd over 1,024 vectors through one script host call, and the
//     plain loop over the same arrays;
//   - FloatFCurveArray over 1,024 samples of a 16-key curve held in a
//     script structure (read once per call), and the curve evaluated by
//     EvaluateKeyCurve in a plain loop;
//   - MatrixMultiply over 512 matrices (a skeleton's worth) and
//     VectorTransform over 4,096 vectors, each against its plain loop;
//   - VectorCopyWith2IndexArray gathering 256 vectors through two index
//     lists held in script structures (every entry read through a
//     variable reference).

#include "bench/BenchScript.h"
#include "tests/support/ScriptImageWriter.h"

#include "engine/script/HostCallFrame.h"
#include "engine/script/MathScalarFunctions.h"
#include "engine/script/MatrixFunctions.h"
#include "engine/script/VectorGeometryFunctions.h"
#include "engine/script/Script.h"
#include "engine/script/VectorArithmeticFunctions.h"
#include "engine/script/VectorArrayFunctions.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

namespace {

using namespace pelk::script;
using testsupport::CScriptImageBuilder;
using testsupport::ScriptSlot;
namespace op = testsupport::op;
namespace m = pelk::script::math;

constexpr std::int32_t kCount = 1024;

// A run's arena and a script whose function "Step" makes one call of the
// bound host function with the arguments the code writer pushes; globals
// laid out by the layout writer follow the host function's slot. The
// arrays are made in the context before Build.
class MathScript {
public:
    MathScript() : m_arena((4u << 20) / 8)
    {
        InitScriptUserContext(context, reinterpret_cast<std::uint8_t*>(m_arena.data()), m_arena.size() * 8);
        ReserveArgumentBuffer(context, 16);
    }
    void Build(ScriptHostCallback callback, const std::function<void(CScriptImageBuilder&)>& layout,
               const std::function<void(testsupport::CScriptAssembler&)>& arguments)
    {
        CScriptImageBuilder b;
        auto& code = b.Code();
        const std::uint16_t fn = b.Global("fn", ScriptSlot::HostFunction());
        if (layout)
            layout(b);
        const auto start = code.NewLabel(), step = code.NewLabel();
        b.Function("Step", step);
        code.Branch(op::Jump, start);
        code.Bind(step).Op(op::Mark);
        arguments(code);
        code.Op(op::HostCall, fn).Op(op::Return);
        code.Bind(start).Op(op::Yield);
        m_script.Start(b, context, {{"fn", callback}}, "Step");
    }

    bool Step() { return m_script.Call(); }

    ScriptUserContext context;

private:
    std::vector<std::uint64_t> m_arena;
    CBenchScript m_script;
};

// Array handles are fixed offsets of the arena: the arrays are made
// before the first call, so the arguments can be pushed as constants.
std::int32_t MakeArray(ScriptUserContext& context, std::uint32_t nType, std::int32_t n, float fFill)
{
    const std::int32_t h = CreateScriptArrayHandle(context, MakeArrayDescriptor(nType, static_cast<std::uint32_t>(n)));
    float* const p = static_cast<float*>(ResolveArrayHandle(context, h)->data);
    const std::int32_t nFloats = n * static_cast<std::int32_t>(GetArrayElementSize(nType)) / 4;
    for (std::int32_t k = 0; k < nFloats; ++k)
        p[k] = fFill + 0.001f * static_cast<float>(k);
    return h;
}

void BM_VectorAddHostCall(benchmark::State& state)
{
    MathScript script;
    std::int32_t h[3] = {};
    for (std::int32_t& handle : h)
        handle = MakeArray(script.context, kElementVector, kCount, 1.0f);
    script.Build(m::VectorAdd, nullptr, [&](testsupport::CScriptAssembler& code) {
        code.PushInt(kCount);
        for (const std::int32_t handle : h)
            code.PushInt(handle).PushInt(0);
    });
    for (auto _ : state) {
        if (!script.Step()) {
            state.SkipWithError("the call failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_VectorAddHostCall);

void BM_VectorAddDirect(benchmark::State& state)
{
    std::vector<float> d(4 * kCount), a(4 * kCount, 1.0f), b(4 * kCount, 2.0f);
    for (auto _ : state) {
        for (std::int32_t i = 0; i < 4 * kCount; ++i)
            d[i] = a[i] + b[i];
        benchmark::DoNotOptimize(d.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_VectorAddDirect);

// A 16-key curve alternating the three interpolations, keys one unit apart.
void LayOutCurve(CScriptImageBuilder& b)
{
    b.Global("curve", ScriptSlot::Structure(6 + 17 + 16 * 9));
    for (const ScriptSlot& s : {ScriptSlot::Integer(16), ScriptSlot::Integer(1), ScriptSlot::Decimal(0),
                                ScriptSlot::Decimal(-1000), ScriptSlot::Decimal(1000), ScriptSlot::Integer(0)})
        b.Slot(s);
    b.Slot(ScriptSlot::Array(16));
    for (int k = 0; k < 16; ++k)
        b.Slot(ScriptSlot::Decimal(static_cast<float>(k)));
    for (int k = 0; k < 16; ++k) {
        b.Slot(ScriptSlot::Structure(8));
        for (const ScriptSlot& s : {ScriptSlot::Integer(0), ScriptSlot::Integer(1 + k % 3), ScriptSlot::Decimal(0),
                                    ScriptSlot::Decimal(0.5f), ScriptSlot::Decimal(0), ScriptSlot::Decimal(-0.5f),
                                    ScriptSlot::Decimal(static_cast<float>(k * k % 7)), ScriptSlot::Decimal(0)})
            b.Slot(s);
    }
}

m::ScriptKeyCurve DirectCurve()
{
    m::ScriptKeyCurve curve;
    curve.KeyCount = 16;
    curve.OutOfRangeMode = 1;
    curve.MinValue = -1000;
    curve.MaxValue = 1000;
    for (int k = 0; k < 16; ++k) {
        curve.KeyTimes[k] = static_cast<float>(k);
        curve.keys[k] = {1 + k % 3, 0.5f, -0.5f, static_cast<float>(k * k % 7)};
    }
    return curve;
}

void BM_FloatFCurveArrayHostCall(benchmark::State& state)
{
    MathScript script;
    const std::int32_t hd = MakeArray(script.context, kElementFloat, kCount, 0.0f);
    const std::int32_t ht = MakeArray(script.context, kElementFloat, kCount, 0.0f);
    float* const pTimes = static_cast<float*>(ResolveArrayHandle(script.context, ht)->data);
    for (std::int32_t i = 0; i < kCount; ++i)
        pTimes[i] = 15.0f * static_cast<float>(i) / kCount;
    script.Build(m::FloatFCurveArray, LayOutCurve, [&](testsupport::CScriptAssembler& code) {
        code.PushInt(kCount).PushInt(hd).PushInt(0).PushInt(ht).PushInt(0).Op(op::PushVarRef, 1);
    });
    for (auto _ : state) {
        if (!script.Step()) {
            state.SkipWithError("the call failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_FloatFCurveArrayHostCall);

void BM_KeyCurveDirect(benchmark::State& state)
{
    const m::ScriptKeyCurve curve = DirectCurve();
    std::vector<float> times(kCount), out(kCount);
    for (std::int32_t i = 0; i < kCount; ++i)
        times[i] = 15.0f * static_cast<float>(i) / kCount;
    for (auto _ : state) {
        for (std::int32_t i = 0; i < kCount; ++i)
            m::EvaluateKeyCurve(curve, times[i], out[i]);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_KeyCurveDirect);

// Products of n pairs of matrices through one call; the plain loop forms
// the same B A products row by row.
void BM_MatrixMultiplyHostCall(benchmark::State& state)
{
    constexpr std::int32_t kMatrices = 512;
    MathScript script;
    std::int32_t h[3] = {};
    for (std::int32_t& handle : h)
        handle = MakeArray(script.context, kElementVector, 4 * kMatrices, 0.5f);
    script.Build(m::MatrixMultiply, nullptr, [&](testsupport::CScriptAssembler& code) {
        code.PushInt(kMatrices);
        for (const std::int32_t handle : h)
            code.PushInt(handle).PushInt(0);
    });
    for (auto _ : state) {
        if (!script.Step()) {
            state.SkipWithError("the call failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kMatrices);
}
BENCHMARK(BM_MatrixMultiplyHostCall);

void BM_MatrixMultiplyDirect(benchmark::State& state)
{
    constexpr std::int32_t kMatrices = 512;
    std::vector<float> d(16 * kMatrices), a(16 * kMatrices, 0.5f), b(16 * kMatrices, 0.25f);
    for (auto _ : state) {
        for (std::int32_t i = 0; i < kMatrices; ++i) {
            const float* const pa = &a[16 * i];
            const float* const pb = &b[16 * i];
            float* const pd = &d[16 * i];
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c)
                    pd[4 * r + c] = pb[4 * r] * pa[c] + pb[4 * r + 1] * pa[4 + c] + pb[4 * r + 2] * pa[8 + c] +
                                    pb[4 * r + 3] * pa[12 + c];
        }
        benchmark::DoNotOptimize(d.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMatrices);
}
BENCHMARK(BM_MatrixMultiplyDirect);

// Vector i times matrix i.
void BM_VectorTransformHostCall(benchmark::State& state)
{
    constexpr std::int32_t kVectors = 4096;
    MathScript script;
    const std::int32_t hd = MakeArray(script.context, kElementVector, kVectors, 0.0f);
    const std::int32_t hm = MakeArray(script.context, kElementVector, 4 * kVectors, 0.5f);
    const std::int32_t hv = MakeArray(script.context, kElementVector, kVectors, 1.0f);
    script.Build(m::VectorTransform, nullptr, [&](testsupport::CScriptAssembler& code) {
        code.PushInt(kVectors).PushInt(hd).PushInt(0).PushInt(hm).PushInt(0).PushInt(hv).PushInt(0);
    });
    for (auto _ : state) {
        if (!script.Step()) {
            state.SkipWithError("the call failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kVectors);
}
BENCHMARK(BM_VectorTransformHostCall);

void BM_VectorTransformDirect(benchmark::State& state)
{
    constexpr std::int32_t kVectors = 4096;
    std::vector<float> d(4 * kVectors), mats(16 * kVectors, 0.5f), v(4 * kVectors, 1.0f);
    for (auto _ : state) {
        for (std::int32_t i = 0; i < kVectors; ++i) {
            const float* const pm = &mats[16 * i];
            const float* const pv = &v[4 * i];
            for (int c = 0; c < 4; ++c)
                d[4 * i + c] = pv[0] * pm[c] + pv[1] * pm[4 + c] + pv[2] * pm[8 + c] + pv[3] * pm[12 + c];
        }
        benchmark::DoNotOptimize(d.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVectors);
}
BENCHMARK(BM_VectorTransformDirect);

constexpr std::int32_t kIndexCount = 256;

// Two ScriptCountedArray globals of kIndexCount block numbers: destination
// blocks in order, source blocks reversed.
void LayOutIndexLists(CScriptImageBuilder& b)
{
    for (int list = 0; list < 2; ++list) {
        b.Global(list == 0 ? "to" : "from", ScriptSlot::Structure(2 + kIndexCount));
        b.Slot(ScriptSlot::Integer(kIndexCount));
        b.Slot(ScriptSlot::Array(kIndexCount));
        for (std::int32_t k = 0; k < kIndexCount; ++k)
            b.Slot(ScriptSlot::Integer(list == 0 ? k : kIndexCount - 1 - k));
    }
}

void BM_VectorCopyWith2IndexArrayHostCall(benchmark::State& state)
{
    MathScript script;
    const std::int32_t hd = MakeArray(script.context, kElementVector, kIndexCount, 0.0f);
    const std::int32_t hs = MakeArray(script.context, kElementVector, kIndexCount, 1.0f);
    script.Build(m::VectorCopyWith2IndexArray, LayOutIndexLists, [&](testsupport::CScriptAssembler& code) {
        code.PushInt(1).PushInt(hd).PushInt(0).PushInt(hs).PushInt(0);
        code.Op(op::PushVarRef, 1).Op(op::PushVarRef, static_cast<std::uint16_t>(1 + 3 + kIndexCount));
    });
    for (auto _ : state) {
        if (!script.Step()) {
            state.SkipWithError("the call failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kIndexCount);
}
BENCHMARK(BM_VectorCopyWith2IndexArrayHostCall);

} // namespace
