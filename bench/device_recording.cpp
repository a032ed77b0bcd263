// The device's recording side on the headless back-end, deferred replay: a
// frame of 500 rounds of a constant buffer written and bound (16 words of
// inline data), a texture binding that changes, one that does not (nothing
// recorded) and a screen rectangle, bracketed by RecordBeginFrame and
// RecordEndFrame. The main thread's recording is timed alone (the frame
// end, which waits for the render thread, is not): words/s counts the
// words it recorded.

#include "bench/BenchGraphicsDevice.h"
#include "engine/gfx/device/DisplayListSegments.h"
#include "engine/gfx/device/GpuBuffers.h"
#include "engine/gfx/device/Textures.h"

#include <benchmark/benchmark.h>

#include <cstring>

using namespace vexa;

namespace {

void BM_RecordedFrame(benchmark::State& state)
{
    CBenchDevice device(host::gpu::GpuBackend::Headless, state);
    CGraphicsDevice* const pDevice = device.InitialisedForRecording(state);
    if (!pDevice) return;
    CDisplayListSegments* const pSegments = pDevice->GetSegments();
    ConstantBufferObject* const pConstants = CreateConstantBuffer(pDevice, nullptr, 64);
    TextureObject* const apTextures[2] = {CreateTexture(pDevice, 16, 16, 1, 0, 0), CreateTexture(pDevice, 16, 16, 1, 0, 0)};
    if (!pConstants || !apTextures[0] || !apTextures[1]) {
        state.SkipWithError("the objects could not be made");
        return;
    }
    const float afRect[4] = {0, 0, 8, 8}, afTexture[4] = {0, 0, 1, 1};
    std::uint64_t nWords = 0;
    for (auto _ : state) {
        pDevice->RecordBeginFrame(0, 0, 1.0f, 0);
        pDevice->PushRenderState();
        for (std::uint32_t i = 0; i < 500; ++i) {
            void* pShadow = nullptr;
            MarkResourceInUse(pConstants, &pShadow, 3);
            std::memset(pShadow, static_cast<int>(i), 64);
            MarkResourceIdle(pConstants);
            pDevice->RecordSetConstantBuffer(kPixelStage, 1, pConstants);
            pDevice->RecordBindTextureCommand(kPixelStage, 0, &apTextures[i & 1]->m_description);
            pDevice->RecordBindTextureCommand(kPixelStage, 1, &apTextures[0]->m_description);
            pDevice->RecordDrawRect(afRect, afTexture, ~0u, 0.0f);
        }
        pDevice->PopRenderState();
        pDevice->RecordEndFrame(0);
        state.PauseTiming();
        pSegments->EndFrame();
        nWords += pSegments->GetLastFrameStatistics().m_nBytesRecorded / 4;
        state.ResumeTiming();
    }
    state.counters["words/s"] = benchmark::Counter(static_cast<double>(nWords), benchmark::Counter::kIsRate);
    pConstants->Release();
    apTextures[0]->Release();
    apTextures[1]->Release();
}
BENCHMARK(BM_RecordedFrame)->Unit(benchmark::kMicrosecond);

} // namespace
