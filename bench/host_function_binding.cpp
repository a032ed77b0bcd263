// Binding every host function into one program, the start-up cost a script
// pays once per Code object: a program declaring all 564 qualified names as
// host functions, the type infos registered under their keys, and per
// iteration fresh globals and a started thread into which each key is
// looked up and bound by name. The same set-up without the binding is
// measured beside it, so the binding's share is the difference.

#include "engine/framework/FrameworkContext.h"
#include "engine/framework/TypeRegistry.h"
#include "engine/platform/memory/MallocMemoryAllocator.h"
#include "engine/script/HostFunctionTable.h"
#include "engine/script/Script.h"
#include "tests/support/ScriptImageWriter.h"
#include "tests/support/TypeRegistryContext.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace pelk::script;
using testsupport::CScriptImageBuilder;
using testsupport::ScriptSlot;
namespace op = testsupport::op;

void RunBinding(benchmark::State& state, bool bBind)
{
    vexa::CMallocMemoryAllocator allocator;
    allocator.Init(64u << 20, 4);
    ScriptBuiltinTable* const pBuiltins = CreateBuiltinTable(&allocator);
    testsupport::CTypeRegistryContext registry;
    pelk::CFrameworkContext* const pContext = &registry.m_context;
    bool bReady = pelk::BeginTypeRegistration(pContext, 1024);
    std::vector<std::uint32_t> hashes;
    CScriptImageBuilder b;
    for (const pelk::HostFunctionEntry& entry : pelk::GetHostFunctionEntries()) {
        bReady = bReady && pelk::RegisterTypeInfo(pContext, entry.m_nTypeHash, &entry.m_pGetTypeInfo());
        hashes.push_back(entry.m_nTypeHash);
        b.Global(entry.m_pszQualifiedName, ScriptSlot::HostFunction());
    }
    bReady = bReady && pelk::EndTypeRegistration(pContext);
    b.Code().Op(op::Yield);
    const std::vector<std::uint8_t> image = b.Build();
    ScriptProgram* const pProgram = ScriptProgram::Create(&allocator, pBuiltins, 4, 8, true);
    pelk::MemoryImageReader reader(image.data(), image.size());
    bReady = bReady && pProgram && pProgram->Load(reader);
    if (!bReady) state.SkipWithError("the set-up failed");

    for (auto _ : state) {
        if (!bReady) break;
        ScriptGlobals* const pGlobals = ScriptGlobals::Create(&allocator, *pProgram, 0, 0, true);
        ScriptHostCall* const pHandle = ScriptHostCall::Create(&allocator, pBuiltins, ScriptStackCapacities{}, true);
        if (!pGlobals || !pHandle || !pHandle->Start(pProgram, pGlobals)) {
            state.SkipWithError("the thread failed to start");
            break;
        }
        if (bBind) {
            for (const std::uint32_t nHash : hashes)
                pelk::BindHostFunctionTypeInfo(pelk::FindTypeInfoByHash(pContext, nHash), pHandle->GetThread());
            if (pGlobals->GetRegisteredCount() != hashes.size()) {
                state.SkipWithError("a function stayed unbound");
                break;
            }
        }
        benchmark::DoNotOptimize(pGlobals->GetRegisteredCount());
        ScriptHostCall::Destroy(pHandle);
        ScriptGlobals::Destroy(pGlobals);
    }
    if (bBind) state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(hashes.size()));
    if (pProgram) ScriptProgram::Destroy(pProgram);
    DestroyBuiltinTable(pBuiltins);
}

void BM_BindAllHostFunctions(benchmark::State& state) { RunBinding(state, true); }
void BM_StartWithoutBinding(benchmark::State& state) { RunBinding(state, false); }

BENCHMARK(BM_BindAllHostFunctions);
BENCHMARK(BM_StartWithoutBinding);

} // namespace
