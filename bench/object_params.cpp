// Script access to framework objects, one script call of a host function
// per iteration:
//   - GetObjectParam and SetObjectParam on an object of 4 parameters (the
//     name is found by linear comparison) and of 64 (binary search);
//   - ObjectArrayWithFind of 16 names from the object database, the run
//     holding each object found (the run's references are given back and
//     the arena rewound after every call);
//   - SetObjectParamWithFCurve with 8 groups, each evaluating a named
//     curve of 4 linear keys into a float element (the per-frame write of
//     an animation-driven parameter).

#include "bench/BenchScript.h"
#include "tests/engine/script/CodeTestWorld.h"
#include "tests/engine/script/TestParamObject.h"
#include "tests/support/FCurveText.h"

#include "engine/framework/FunctionCurves.h"
#include "engine/script/CurveParamFunctions.h"
#include "engine/script/HostCallFrame.h"
#include "engine/script/ObjectArrayFunctions.h"
#include "engine/script/ObjectParamFunctions.h"

#include <benchmark/benchmark.h>

#include <deque>
#include <vector>

namespace {

using namespace pelk::script;
using testsupport::CScriptImageBuilder;
using testsupport::ScriptSlot;
namespace op = testsupport::op;

// A thread whose function "Step" calls the host function once with
// constant arguments: integers, or what push(code) pushes.
class HostCallLoop {
public:
    HostCallLoop(ScriptUserContext& context, ScriptHostCallback callback, const std::vector<std::int32_t>& args)
        : HostCallLoop(context, callback, [&args](testsupport::CScriptAssembler& code) { code.PushInts(args); })
    {
    }
    template <class Push> HostCallLoop(ScriptUserContext& context, ScriptHostCallback callback, Push push)
    {
        CScriptImageBuilder b;
        auto& code = b.Code();
        const std::uint16_t fn = b.Global("fn", ScriptSlot::HostFunction());
        const auto start = code.NewLabel(), step = code.NewLabel();
        b.Function("Step", step);
        code.Branch(op::Jump, start);
        code.Bind(step).Op(op::Mark);
        push(code);
        code.Op(op::HostCall, fn).Op(op::Return);
        code.Bind(start).Op(op::Yield);
        m_script.Start(b, context, {{"fn", callback}}, "Step");
    }
    bool Step() { return m_script.Call(); }

private:
    CBenchScript m_script;
};

struct Arena {
    Arena() : storage((1u << 16) / 8)
    {
        InitScriptUserContext(context, reinterpret_cast<std::uint8_t*>(storage.data()), storage.size() * 8);
        ReserveArgumentBuffer(context, 16);
    }
    std::vector<std::uint64_t> storage;
    ScriptUserContext context;
};

void RunParamCall(benchmark::State& state, ScriptHostCallback callback, bool bWrite)
{
    const auto nParams = static_cast<std::uint32_t>(state.range(0));
    scripttest::TestParamObject object;
    for (std::uint32_t k = 0; k < nParams; ++k)
        object.Add(0x1000u + 0x9e3779b1u * k, pelk::kValueInt32, 4);
    object.Seal();
    Arena arena;
    ScriptArrayHeader* const pArray = CreateScriptArray(arena.context, {nullptr, MakeArrayDescriptor(kElementObject, 1)}, true);
    static_cast<pelk::ObjectRecord**>(pArray->data)[0] = &object.record;
    const std::int32_t nHash = static_cast<std::int32_t>(0x1000u + 0x9e3779b1u * (nParams - 1));
    std::vector<std::int32_t> args{GetArrayHandle(arena.context, pArray), 0, nHash, 2};
    if (bWrite)
        args.push_back(7);
    HostCallLoop loop(arena.context, callback, args);
    for (auto _ : state) {
        if (!loop.Step()) {
            state.SkipWithError("the call failed");
            break;
        }
    }
}

void BM_GetObjectParam(benchmark::State& state) { RunParamCall(state, pelk::base::GetObjectParam, false); }
void BM_SetObjectParam(benchmark::State& state) { RunParamCall(state, pelk::base::SetObjectParam, true); }
BENCHMARK(BM_GetObjectParam)->Arg(4)->Arg(64);
BENCHMARK(BM_SetObjectParam)->Arg(4)->Arg(64);

void BM_ObjectArrayWithFind16(benchmark::State& state)
{
    std::deque<pelk::ObjectRecord> objects(16);  // outlives the world's slots
    scripttest::CodeTestWorld world;
    std::vector<std::int32_t> names;
    for (std::uint32_t k = 0; k < 16; ++k) {
        objects[k].m_nReferenceWord = 0x00010001u;  // the bench's own, never given back
        world.Name(&objects[k], 0x5000u + k);
        names.push_back(static_cast<std::int32_t>(0x5000u + k));
    }
    Arena arena;
    arena.context.FrameworkContext = world.Context();
    HostCallLoop loop(arena.context, pelk::base::ObjectArrayWithFind, names);
    const std::uint64_t nUsed = arena.context.Used;
    ScriptArrayHeader* const pLast = arena.context.LastArray;
    for (auto _ : state) {
        if (!loop.Step()) {
            state.SkipWithError("the call failed");
            break;
        }
        ReleaseRunObjects(arena.context, nullptr);
        arena.context.Used = nUsed;
        arena.context.LastArray = pLast;
    }
    state.SetItemsProcessed(state.iterations() * 16);
}
BENCHMARK(BM_ObjectArrayWithFind16);

void BM_SetObjectParamWithFCurve8(benchmark::State& state)
{
    constexpr std::uint32_t kGroups = 8;
    scripttest::CodeTestWorld world;
    std::vector<pelk::ObjectRecord*> curves;
    const std::string text = testsupport::CCurveText()
                                 .Header(4, 0, -1000, 1000)
                                 .Key(0, 0, 2)
                                 .Key(10, 5, 2)
                                 .Key(20, 30, 2)
                                 .Key(30, 0, 0)
                                 .Bytes();
    const pelk::CreationParameter parameter{
        pelk::MakeValueFlags(pelk::kValueUInt8, static_cast<std::uint32_t>(text.size())), pelk::kByteCodeHash,
        "ByteCode", "", text.data()};
    for (std::uint32_t k = 0; k < kGroups; ++k) {
        pelk::ObjectRecord* const pCurve =
            pelk::CreateFrameworkObject(world.Context(), nullptr, pelk::GetFCurveObjectTypeInfo(), {1, &parameter},
                                        nullptr);
        if (!pCurve) {
            state.SkipWithError("no curve");
            return;
        }
        world.Name(pCurve, 0x7000u + k);
        curves.push_back(pCurve);
    }
    scripttest::TestParamObject object;
    object.Add(0x1234u, pelk::kValueFloat, kGroups);
    object.Seal();
    Arena arena;
    arena.context.FrameworkContext = world.Context();
    ScriptArrayHeader* const pArray =
        CreateScriptArray(arena.context, {nullptr, MakeArrayDescriptor(kElementObject, 1)}, true);
    static_cast<pelk::ObjectRecord**>(pArray->data)[0] = &object.record;
    const std::int32_t nObjects = GetArrayHandle(arena.context, pArray);
    {
        HostCallLoop loop(arena.context, pelk::base::SetObjectParamWithFCurve,
                          [&](testsupport::CScriptAssembler& code) {
                              code.PushInts({nObjects, 0, 0x1234});
                              for (std::uint32_t k = 0; k < kGroups; ++k) {
                                  code.PushInts({static_cast<std::int32_t>(k), static_cast<std::int32_t>(0x7000u + k)});
                                  code.PushDec(2.5f * static_cast<float>(k + 1));
                                  code.PushInts({-1});
                              }
                          });
        for (auto _ : state) {
            if (!loop.Step()) {
                state.SkipWithError("the call failed");
                break;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kGroups);
    for (pelk::ObjectRecord* pCurve : curves)
        pelk::ReleaseObjectReference(pCurve, nullptr, world.Context());
}
BENCHMARK(BM_SetObjectParamWithFCurve8);

} // namespace
