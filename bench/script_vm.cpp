// The script machine on the four programs of ScriptBenchPrograms.h; the
// same programs on Lua 5.4 and LuaJIT (JIT off) are in script_vm_lua.cpp.

#include "ScriptBenchPrograms.h"
#include "engine/platform/memory/MallocMemoryAllocator.h"
#include "engine/script/Script.h"

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <vector>

namespace {

using namespace pelk::script;

std::uint16_t AddCallback(ScriptHostCall& call)
{
    ScriptValue args[2];
    std::int32_t a = 0;
    std::int32_t b = 0;
    if (!call.PopArguments(args) || !GetScriptInteger(args[0], a) || !GetScriptInteger(args[1], b))
        return kHostCallFailed;
    call.PushIntegerResult(a + b);
    return 1;
}

// One program with its globals and a thread, on its own allocator.
class Machine {
public:
    explicit Machine(const testsupport::CScriptImageBuilder& builder) : m_image(builder.Build())
    {
        if (!m_allocator.Init(64u << 20, 4))
            throw std::runtime_error("allocator");
        m_pBuiltins = CreateBuiltinTable(&m_allocator);
        m_pProgram = ScriptProgram::Create(&m_allocator, m_pBuiltins, 4, 8, true);
        pelk::MemoryImageReader reader(m_image.data(), m_image.size());
        if (!m_pProgram || !m_pProgram->Load(reader))
            throw std::runtime_error("load");
        m_pGlobals = ScriptGlobals::Create(&m_allocator, *m_pProgram, 8, 64, true);
        m_pHandle = ScriptHostCall::Create(&m_allocator, m_pBuiltins, ScriptStackCapacities{}, true);
        if (!m_pGlobals || !m_pHandle || !m_pHandle->Start(m_pProgram, m_pGlobals))
            throw std::runtime_error("start");
        ScriptHostBinding binding;
        binding.callback = AddCallback;
        binding.name = "add";
        m_pHandle->GetThread().BindHostFunction(binding);
    }
    ~Machine()
    {
        ScriptHostCall::Destroy(m_pHandle);
        ScriptGlobals::Destroy(m_pGlobals);
        ScriptProgram::Destroy(m_pProgram);
        DestroyBuiltinTable(m_pBuiltins);
    }
    ScriptThread& Thread() { return m_pHandle->GetThread(); }
    void Restart() { m_pHandle->Start(m_pProgram, m_pGlobals); }
    ScriptProgram& Program() { return *m_pProgram; }

private:
    std::vector<std::uint8_t> m_image;
    vexa::CMallocMemoryAllocator m_allocator;
    ScriptBuiltinTable* m_pBuiltins = nullptr;
    ScriptProgram* m_pProgram = nullptr;
    ScriptGlobals* m_pGlobals = nullptr;
    ScriptHostCall* m_pHandle = nullptr;
};

void RunToEnd(benchmark::State& state, const testsupport::CScriptImageBuilder& builder)
{
    Machine machine(builder);
    for (auto _ : state) {
        machine.Restart();
        if (!machine.Thread().Run() || !machine.Thread().IsFinished())
            state.SkipWithError("the program halted");
    }
    state.SetItemsProcessed(state.iterations() * scriptbench::kLoopCount);
}

void BM_ScriptVmIntegerLoop(benchmark::State& state) { RunToEnd(state, scriptbench::IntegerLoop()); }
void BM_ScriptVmHostCalls(benchmark::State& state) { RunToEnd(state, scriptbench::HostCalls()); }
void BM_ScriptVmArrayElements(benchmark::State& state) { RunToEnd(state, scriptbench::Arrays()); }

void BM_ScriptVmFib25(benchmark::State& state)
{
    Machine machine(scriptbench::Fib());
    const ScriptGlobalLookup fib = machine.Program().FindGlobal("fib", pelk::HashStringCombine32("fib"));
    for (auto _ : state) {
        machine.Restart();
        ScriptThread& t = machine.Thread();
        ScriptHostCall(t).PushIntegerResult(scriptbench::kFibArgument);
        ScriptValue result;
        std::int32_t n = 0;
        if (!t.PrepareCall(fib, 1) || !t.Run() || !t.PopResults({&result, 1}) || !GetScriptInteger(result, n) ||
            n != 75025)
            state.SkipWithError("fib(25) went wrong");
    }
}

BENCHMARK(BM_ScriptVmIntegerLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScriptVmFib25)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScriptVmHostCalls)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScriptVmArrayElements)->Unit(benchmark::kMicrosecond);

} // namespace
