// The vertex-buffer bind recorder on the headless back-end: binds of what a
// slot already holds, which the device's records turn away without writing
// a word (the common case of a pass drawing many items from one buffer),
// and binds that alternate two buffers, each recording its four words at
// the open segment. Items are binds.

#include "bench/BenchGraphicsDevice.h"
#include "engine/gfx/device/DeviceCommandRecorders.h"
#include "engine/gfx/device/DisplayListSegments.h"
#include "engine/gfx/device/GpuBuffers.h"
#include "engine/gfx/device/GpuResources.h"

#include <benchmark/benchmark.h>

using namespace vexa;

namespace {

constexpr std::uint32_t kBindsPerFrame = 1000;

// Runs kBindsPerFrame binds a frame, alternating buffers or not, and closes
// each frame so that the render thread replays what was recorded.
void RunBinds(benchmark::State& state, bool bAlternate)
{
    CBenchDevice device(host::gpu::GpuBackend::Headless, state);
    if (!device.Get()) return;
    DisplayMode mode;
    mode.m_nWidth = mode.m_nRequestedWidth = 320;
    mode.m_nHeight = mode.m_nRequestedHeight = 180;
    if (!InitializeGraphicsDevice(device.Get(), &mode, nullptr) || !device.Get()->GetSegments()) {
        state.SkipWithError("the device has no display lists");
        return;
    }
    VertexBufferObject* const apBuffers[2] = {CreateVertexBuffer(device.Get(), nullptr, 256, 0),
                                              CreateVertexBuffer(device.Get(), nullptr, 256, 0)};
    if (apBuffers[0] && apBuffers[1]) {
        CDisplayListSegments* const pSegments = device.Get()->GetSegments();
        for (auto _ : state) {
            for (std::uint32_t i = 0; i < kBindsPerFrame; ++i)
                BindVertexBufferCommand(device.Get(), 0, apBuffers[bAlternate ? i & 1 : 0], 32, 0);
            state.PauseTiming();
            pSegments->EndFrame();
            state.ResumeTiming();
        }
        state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kBindsPerFrame);
    } else {
        state.SkipWithError("no vertex buffers");
    }
    for (VertexBufferObject* pBuffer : apBuffers)
        if (pBuffer) pBuffer->Release();
}

void BM_RepeatVertexBufferBinds(benchmark::State& state) { RunBinds(state, false); }
void BM_AlternatingVertexBufferBinds(benchmark::State& state) { RunBinds(state, true); }

BENCHMARK(BM_RepeatVertexBufferBinds)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AlternatingVertexBufferBinds)->Unit(benchmark::kMicrosecond);

} // namespace
