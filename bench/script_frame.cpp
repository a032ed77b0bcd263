// The host-function calling frame and the host's calls into scripts:
//   - one script call of a host function that adds two vector operands into
//     a third over 1, 16 and 256 elements (the frame's fixed cost against
//     the per-element cost); bench_script_frame_lua54 runs the same call as a
//     Lua 5.4 C function with three table arguments;
//   - InvokeScriptFunction of an empty function, with the working block on
//     the stack (16,384 bytes) and with the default 73,728 bytes from the
//     work allocator.

#include "tests/engine/script/CodeTestWorld.h"
#include "tests/engine/script/VectorAddHostFunction.h"

#include "engine/script/HostCallFrame.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace pelk::script;
using scripttest::CodeRecipe;
using scripttest::CodeTestWorld;
using testsupport::CScriptImageBuilder;
using testsupport::ScriptSlot;
namespace op = testsupport::op;

std::uint16_t AddVectors(ScriptHostCall& call) { return scripttest::AddVectorOperands(call, 0); }

void BM_HostCallVectorAdd(benchmark::State& state)
{
    const auto nCount = static_cast<std::uint32_t>(state.range(0));
    vexa::CMallocMemoryAllocator allocator;
    allocator.Init(64u << 20, 4);
    ScriptBuiltinTable* const pBuiltins = CreateBuiltinTable(&allocator);
    std::vector<std::uint64_t> arena((1u << 16) / 8);
    ScriptUserContext context;
    InitScriptUserContext(context, reinterpret_cast<std::uint8_t*>(arena.data()), arena.size() * 8);
    ReserveArgumentBuffer(context, 16);
    std::int32_t handles[3];
    for (std::int32_t& h : handles)
        h = CreateScriptArrayHandle(context, MakeArrayDescriptor(kElementVector, nCount));

    // "Step" makes one host call over the three arrays.
    CScriptImageBuilder b;
    auto& code = b.Code();
    const std::uint16_t add = b.Global("add", ScriptSlot::HostFunction());
    const auto start = code.NewLabel(), step = code.NewLabel();
    b.Function("Step", step);
    code.Branch(op::Jump, start);
    code.Bind(step).Op(op::Mark).PushInt(static_cast<std::int32_t>(nCount));
    for (const std::int32_t h : handles)
        code.PushInt(h).PushInt(0);
    code.Op(op::HostCall, add).Op(op::Return);
    code.Bind(start).Op(op::Yield);
    const std::vector<std::uint8_t> image = b.Build();

    ScriptProgram* const pProgram = ScriptProgram::Create(&allocator, pBuiltins, 4, 8, true);
    pelk::MemoryImageReader reader(image.data(), image.size());
    pProgram->Load(reader);
    ScriptGlobals* const pGlobals = ScriptGlobals::Create(&allocator, *pProgram, 4, 32, true);
    ScriptHostCall* const pHandle = ScriptHostCall::Create(&allocator, pBuiltins, ScriptStackCapacities{}, true);
    pHandle->Start(pProgram, pGlobals);
    ScriptThread& thread = pHandle->GetThread();
    thread.SetUserContext(&context);
    ScriptHostBinding binding;
    binding.callback = AddVectors;
    binding.name = "add";
    thread.BindHostFunction(binding);
    const ScriptGlobalLookup target = pProgram->FindGlobal("Step", pelk::HashStringCombine32("Step"));
    for (auto _ : state) {
        if (!thread.PrepareCall(target, 0) || !thread.Run()) {
            state.SkipWithError("the call failed");
            break;
        }
        ScriptValue none[1];
        thread.PopResults({none, 0});
    }
    state.SetItemsProcessed(state.iterations() * nCount);
    ScriptHostCall::Destroy(pHandle);
    ScriptGlobals::Destroy(pGlobals);
    ScriptProgram::Destroy(pProgram);
    DestroyBuiltinTable(pBuiltins);
}
BENCHMARK(BM_HostCallVectorAdd)->Arg(1)->Arg(16)->Arg(256);

void RunEmpty(benchmark::State& state, std::optional<std::vector<std::uint8_t>> evaluator)
{
    CScriptImageBuilder b;
    auto& code = b.Code();
    const auto start = code.NewLabel(), empty = code.NewLabel();
    b.Function("Empty", empty);
    code.Branch(op::Jump, start);
    code.Bind(empty).Op(op::Return);
    code.Bind(start).Op(op::Yield);
    CodeTestWorld world;
    CodeRecipe recipe = CodeRecipe::Of(b.Build());
    recipe.evaluator = std::move(evaluator);
    const CodeObject* const pCode = GetCodeObject(world.MakeCode(recipe));
    const ScriptFunctionRef function = InitScriptFunctionRef("Empty", "_");
    for (auto _ : state) {
        if (!InvokeScriptFunction(pCode, nullptr, world.Context(), function, {})) {
            state.SkipWithError("the call failed");
            break;
        }
    }
}

void BM_InvokeEmptyStackBlock(benchmark::State& state)
{
    RunEmpty(state, std::vector<std::uint8_t>{16, 16, 16, 4, 32, 4, 4, 0});
}
void BM_InvokeEmptyDefaultBlock(benchmark::State& state) { RunEmpty(state, std::nullopt); }
BENCHMARK(BM_InvokeEmptyStackBlock);
BENCHMARK(BM_InvokeEmptyDefaultBlock);

} // namespace
