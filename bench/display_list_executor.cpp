// The display-list executor on the headless back-end:
//   - a draw whose state is unchanged (cache hits only, the CPU cost per
//     draw the render thread pays, with the headless back-end's draw), and
//     the executor's share of it alone;
//   - CommitDrawState with the built-in vertex and pixel shaders' own
//     constant buffers dirty;
//   - a screen batch of 10,000 rectangles, flushed;
//   - a state-cache lookup among 100 keys, beside std::map.

#include "bench/BenchGraphicsDevice.h"
#include "engine/gfx/device/DisplayListExecutor.h"
#include "engine/gfx/device/GpuBuffers.h"
#include "engine/gfx/device/RenderTargets.h"
#include "engine/gfx/device/ShaderObjects.h"

#include <benchmark/benchmark.h>

#include <map>
#include <random>
#include <vector>

using namespace vexa;

namespace {

// A device for a 320 x 180 mode with an executor replaying on its
// immediate context, the back buffer pushed, and the built-in shaders,
// declaration and a triangle's vertices bound.
class CBenchExecutor {
public:
    explicit CBenchExecutor(benchmark::State& state) : m_device(host::gpu::GpuBackend::Headless, state)
    {
        if (!m_device.Get()) return;
        DisplayMode mode;
        mode.m_nWidth = mode.m_nRequestedWidth = 320;
        mode.m_nHeight = mode.m_nRequestedHeight = 180;
        CGraphicsDevice* const pDevice = m_device.Get();
        if (!InitializeGraphicsDevice(pDevice, &mode, nullptr)) {
            state.SkipWithError("initialisation failed");
            return;
        }
        m_pExecutor = CreateDeferredExecutor(pDevice, nullptr, nullptr, false);
        if (!m_pExecutor) {
            state.SkipWithError("no executor");
            return;
        }
        m_pExecutor->UseContext(pDevice->GetImmediateContext());
        RenderTargetSurface* const pColour = pDevice->GetColourSurface();
        m_pExecutor->PushRenderTargets(&pColour, 1, nullptr, nullptr, nullptr, 0, 0, 0, 0);
        const ScreenVertex vertices[3] = {{-1, -1, 0, ~0u, 0, 0}, {-1, 1, 0, ~0u, 0, 0}, {1, 1, 0, ~0u, 0, 0}};
        m_pVertices = CreateVertexBuffer(pDevice, vertices, sizeof vertices, 0);
        m_pExecutor->SetVertexShader(pDevice->GetBuiltInVertexShader());
        m_pExecutor->SetPixelShader(pDevice->GetBuiltInPixelShader(0));
        m_pExecutor->SetVertexDeclaration(pDevice->GetBuiltInDeclaration());
        m_pExecutor->SetVertexBuffer(0, m_pVertices, sizeof(ScreenVertex), 0, false);
    }
    ~CBenchExecutor()
    {
        if (m_pVertices) m_pVertices->Release();
    }
    CDisplayListExecutor* Get() const { return m_pExecutor; }
    CGraphicsDevice* Device() const { return m_device.Get(); }

private:
    CBenchDevice m_device;
    CDisplayListExecutor* m_pExecutor = nullptr; // released with the device
    VertexBufferObject* m_pVertices = nullptr;
};

void BM_DrawWithUnchangedState(benchmark::State& state)
{
    CBenchExecutor executor(state);
    CDisplayListExecutor* const pExecutor = executor.Get();
    if (!pExecutor) return;
    pExecutor->Draw(3, 0, 3);
    for (auto _ : state) {
        pExecutor->SetCullMode(2);
        pExecutor->SetDepthTest(true);
        pExecutor->SetVertexShader(executor.Device()->GetBuiltInVertexShader());
        pExecutor->Draw(3, 0, 3);
    }
}
BENCHMARK(BM_DrawWithUnchangedState);

// The executor's share of that draw: its setters and commit, no GPU call.
void BM_CommitWithUnchangedState(benchmark::State& state)
{
    CBenchExecutor executor(state);
    CDisplayListExecutor* const pExecutor = executor.Get();
    if (!pExecutor) return;
    pExecutor->CommitDrawState(3);
    for (auto _ : state) {
        pExecutor->SetCullMode(2);
        pExecutor->SetDepthTest(true);
        pExecutor->SetVertexShader(executor.Device()->GetBuiltInVertexShader());
        benchmark::DoNotOptimize(pExecutor->CommitDrawState(3));
    }
}
BENCHMARK(BM_CommitWithUnchangedState);

void BM_CommitDrawStateWithDirtyConstants(benchmark::State& state)
{
    CBenchExecutor executor(state);
    CDisplayListExecutor* const pExecutor = executor.Get();
    if (!pExecutor) return;
    CGraphicsDevice* const pDevice = executor.Device();
    // The whole of each shader's first constant buffer is written each time.
    const ShaderProgramObject* const apShaders[2] = {pDevice->GetBuiltInVertexShader(),
                                                      pDevice->GetBuiltInPixelShader(0)};
    const std::uint32_t anStages[2] = {kVertexStage, kPixelStage};
    std::uint32_t anLocations[2] = {};
    for (std::uint32_t i = 0; i < 2; ++i) {
        const auto buffers = apShaders[i]->ConstantBuffers();
        if (buffers.empty()) continue;
        anLocations[i] = PackConstantLocation(buffers[0].m_nSlot, 0, std::min(buffers[0].m_nSize / 16, 16u));
    }
    pExecutor->CommitDrawState(3);
    float afData[64] = {};
    for (auto _ : state) {
        afData[0] += 1.0f;
        for (std::uint32_t i = 0; i < 2; ++i)
            if (anLocations[i])
                pExecutor->SetConstants(anStages[i], anLocations[i], afData, LocationCount(anLocations[i]) * 16);
        benchmark::DoNotOptimize(pExecutor->CommitDrawState(3));
    }
}
BENCHMARK(BM_CommitDrawStateWithDirtyConstants);

void BM_ScreenBatchOfRectangles(benchmark::State& state)
{
    CBenchExecutor executor(state);
    CDisplayListExecutor* const pExecutor = executor.Get();
    if (!pExecutor) return;
    pExecutor->EnterScreenMode();
    const float afTexture[4] = {0, 0, 1, 1};
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i) {
            const float x = static_cast<float>(i % 300);
            const float afRect[4] = {x, 10, x + 8, 18};
            pExecutor->AddRect(afRect, afTexture, 0xFFFFFFFFu, 0);
        }
        pExecutor->FlushPrimitives();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 10000);
    pExecutor->LeaveScreenMode();
}
BENCHMARK(BM_ScreenBatchOfRectangles)->Unit(benchmark::kMicrosecond);

std::vector<std::uint64_t> HundredKeys()
{
    std::mt19937_64 random(7);
    std::vector<std::uint64_t> keys(100);
    for (std::uint64_t& nKey : keys) nKey = random();
    return keys;
}

void BM_StateCacheLookup(benchmark::State& state)
{
    const std::vector<std::uint64_t> keys = HundredKeys();
    StateObjectCache<std::uint64_t, host::gpu::CGpuSampler> cache;
    for (const std::uint64_t nKey : keys) cache.Insert(nKey, nullptr);
    std::size_t n = 0;
    for (auto _ : state) {
        host::gpu::CGpuSampler* pSampler = nullptr;
        benchmark::DoNotOptimize(cache.Find(keys[n++ % keys.size()], &pSampler));
    }
}
BENCHMARK(BM_StateCacheLookup);

void BM_StdMapLookup(benchmark::State& state)
{
    const std::vector<std::uint64_t> keys = HundredKeys();
    std::map<std::uint64_t, host::gpu::CGpuSampler*> map;
    for (const std::uint64_t nKey : keys) map.emplace(nKey, nullptr);
    std::size_t n = 0;
    for (auto _ : state) benchmark::DoNotOptimize(map.find(keys[n++ % keys.size()]));
}
BENCHMARK(BM_StdMapLookup);

} // namespace
