// The shared shader context on the headless back-end:
//   - CommitConstants with three bound rows changed across the six shared
//     blocks (material cDiff, camera vEye, general jitter), as one draw
//     after a per-draw colour, eye and jitter change commits them;
//   - SetCurrentShader with the shader already current, as every Bind of
//     the same shader makes;
//   - ApplyViewParameterBlock with 4 directional, 16 point and 8 spot
//     lights, then the light packing of one shader reading all seven light
//     rows in the vertex and pixel stages (target: under 5 us).

#include "bench/BenchGraphicsDevice.h"
#include "engine/gfx/device/GraphicsDevice.h"
#include "engine/gfx/device/ShaderObjects.h"
#include "engine/gfx/device/ShaderParameterBinding.h"
#include "engine/gfx/shaders/StandardShader.h"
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
    CStandardShader shader;
    shader.m_nSystemConstantMask = std::uint64_t{1} << kRow_jitter;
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
    CStandardShader shader;
    pContext->SetCurrentShader(&shader);
    for (auto _ : state) {
        pContext->SetCurrentShader(&shader);
        benchmark::DoNotOptimize(pContext->GetCurrentShader());
    }
    pContext->SetCurrentShader(nullptr);
    ReleaseLocked(pContext);
}
BENCHMARK(BM_SetCurrentShaderUnchanged);

void BM_ApplyViewAndPackLights(benchmark::State& state)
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
    std::vector<DirectionalLightRecord> dir(4, {{0, -1, 0, 0}, {1, 1, 1, 1}});
    std::vector<PointLightRecord> point(16, {{1, 2, 3, 1}, {1, 1, 1, 1}, {0, 0, 0, 0}, {1, 0.1f, 0.01f, 0}});
    std::vector<SpotLightRecord> spot(
        8, {{1, 2, 3, 1}, {0, 0, 1, 0}, {1, 1, 1, 1}, {}, {1, 0, 0, 0}, {0.9f, 0.8f, 0, 0}});
    ViewParameterBlock view;
    view.m_anLightCounts[0] = 4;
    view.m_anLightCounts[1] = 16;
    view.m_anLightCounts[2] = 8;
    view.m_pDirectionalLights = dir.data();
    view.m_pPointLights = point.data();
    view.m_pSpotLights = spot.data();
    view.m_pCamera = const_cast<S_CAMERA*>(&pContext->GetDefaultCamera());
    ShaderParameterBlock* const pLighting = pContext->GetBlock(kSharedBlockLighting);
    for (std::int32_t nRow = kRow_litDir; nRow <= kRow_litOcc; ++nRow) {
        ShaderParameterEntry& entry = pLighting->Entry(static_cast<std::uint32_t>(nRow));
        for (std::uint32_t s : {kParameterStageVertex, kParameterStagePixel}) {
            entry.m_anArrayLocation[s] = PackConstantLocation(1, 0, 32);
            entry.m_anBoundCount[s] = 32;
        }
        pLighting->m_nActiveMask |= std::uint64_t{1} << nRow;
    }
    const LightLimits limits{{4, 16, 8, 0}};
    for (auto _ : state) {
        cursor = ParameterCommandCursor::Over(words);
        pContext->SetViewParameterBlock(&view);
        PackLightConstants(*pContext, limits);
        benchmark::DoNotOptimize(cursor.m_pNext);
    }
    pContext->SetViewParameters(nullptr);
    AttachDeviceCommandCursor(device.Get(), nullptr);
    ReleaseLocked(pContext);
}
BENCHMARK(BM_ApplyViewAndPackLights);

} // namespace
