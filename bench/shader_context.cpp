// The shared shader context on the headless back-end:
//   - CommitConstants with three bound rows changed across the six shared
//     blocks (material cDiff, camera vEye, general jitter), as one draw
//     after a per-draw colour, eye and jitter change commits them;
//   - SetCurrentShader with the shader already current, as every Bind of
//     the same shader makes.

#include "bench/BenchGraphicsDevice.h"
#include "engine/gfx/device/PendingCommandCursor.h"
#include "engine/gfx/device/ShaderObjects.h"
#include "engine/gfx/device/ShaderParameterBinding.h"
#include "engine/gfx/shaders/PendingShaderBase.h"
#include "engine/gfx/shaders/ShaderSharedContext.h"

#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

using namespace vexa;

namespace {

void Bind(ShaderParameterBlock* pBlock, std::uint32_t nStage, std::string_view name, std::uint32_t nOffset)
{
    ProgramRegisterTable table;
    table.m_nIdentity = 1;
    table.m_nCapacity = 64;
    AppendProgramRegisterRecords(&table, *pBlock, nStage, [&](std::string_view n) {
        return n == name ? PackConstantLocation(1, nOffset, 1) : 0u;
    });
    BindParameterLocations(pBlock, nStage, &table, 0, false);
}

void BM_CommitThreeDirtyRows(benchmark::State& state)
{
    CBenchDevice device(host::gpu::GpuBackend::Headless, state);
    if (!device.Get()) return;
    std::vector<std::uint32_t> words(1 << 16);
    ParameterCommandCursor cursor;
    AttachDeviceCommandCursor(device.Get(), &cursor);
    ShaderSharedContext* const pContext = ShaderSharedContext::Acquire(device.Get(), nullptr);
    if (!pContext) {
        state.SkipWithError("no context");
        return;
    }
    CShader shader;
    shader.m_pArchive = reinterpret_cast<ShaderArchive*>(&words); // only its presence is read
    shader.m_nGeneralRowMask = std::uint64_t{1} << kRow_jitter;
    pContext->SetCurrentShader(&shader);
    ShaderParameterBlock* const pMaterial = pContext->GetBlock(kSharedBlockMaterial);
    ShaderParameterBlock* const pCamera = pContext->GetBlock(kSharedBlockCamera);
    Bind(pMaterial, kParameterStageVertex, "cDiff", 0);
    Bind(pCamera, kParameterStagePixel, "vEye", 16);
    ProgramRegisterTable general;
    general.m_nIdentity = 1;
    general.m_nCapacity = 64;
    AppendProgramRegisterRecords(
        &general, *pContext->GetBlock(kSharedBlockGeneral), kParameterStagePixel,
        [](std::string_view n) { return n == "jitter" ? PackConstantLocation(1, 32, 1) : 0u; });
    BindParameterLocationsListed(pContext->GetGeneralBlock(), kParameterStagePixel, &general, 0, false);
    float f = 0.0f;
    for (auto _ : state) {
        cursor = ParameterCommandCursor::Over(words);
        f += 1.0f;
        SetVectorConstant(pMaterial, kRow_cDiff, f, 0, 0, 1);
        SetVectorConstant(pCamera, kRow_vEye, 0, f, 0, 1);
        SetVectorConstant(pContext->GetBlock(kSharedBlockGeneral), kRow_jitter, 0, 0, f, 1);
        pContext->CommitConstants();
        benchmark::DoNotOptimize(cursor.m_pNext);
    }
    pContext->SetCurrentShader(nullptr);
    AttachDeviceCommandCursor(device.Get(), nullptr);
    ReleaseLocked(pContext);
}
BENCHMARK(BM_CommitThreeDirtyRows);

void BM_SetCurrentShaderUnchanged(benchmark::State& state)
{
    CBenchDevice device(host::gpu::GpuBackend::Headless, state);
    if (!device.Get()) return;
    ShaderSharedContext* const pContext = ShaderSharedContext::Acquire(device.Get(), nullptr);
    if (!pContext) {
        state.SkipWithError("no context");
        return;
    }
    CShader shader;
    pContext->SetCurrentShader(&shader);
    for (auto _ : state) {
        pContext->SetCurrentShader(&shader);
        benchmark::DoNotOptimize(pContext->GetCurrentShader());
    }
    pContext->SetCurrentShader(nullptr);
    ReleaseLocked(pContext);
}
BENCHMARK(BM_SetCurrentShaderUnchanged);

} // namespace
