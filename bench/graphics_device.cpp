// The graphics device:
//   - its initialisation for a 1920x1080 mode on lavapipe (swap chain,
//     back-buffer and depth surfaces, timing queries, the built-in shaders
//     translated for Vulkan), the start-up cost the application pays;
//   - a 64 KiB vertex-buffer map and commit, direct (a dynamic buffer
//     discarded whole) and through a staging copy (a static buffer), on the
//     headless back-end and on lavapipe.

#include "bench/BenchGraphicsDevice.h"
#include "engine/gfx/device/GraphicsDevice.h"
#include "engine/gfx/device/GpuBuffers.h"

#include <benchmark/benchmark.h>

#include <cstring>

using namespace vexa;

namespace {

constexpr std::uint32_t kUpload = 64 * 1024;

void BM_InitializeGraphicsDevice(benchmark::State& state)
{
    CBenchDevice device(host::gpu::GpuBackend::Vulkan, state);
    if (!device.Get()) return;
    const DisplayMode mode = FullHdMode();
    for (auto _ : state) {
        if (!InitializeGraphicsDevice(device.Get(), &mode, nullptr)) {
            state.SkipWithError("initialisation failed");
            return;
        }
    }
}
BENCHMARK(BM_InitializeGraphicsDevice)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_MapAndCommit(benchmark::State& state, host::gpu::GpuBackend eBackend, bool bDynamic)
{
    CBenchDevice device(eBackend, state);
    if (!device.Get()) return;
    const DisplayMode mode = FullHdMode();
    if (!InitializeGraphicsDevice(device.Get(), &mode, nullptr)) {
        state.SkipWithError("initialisation failed");
        return;
    }
    VertexBufferObject* const pBuffer = CreateVertexBuffer(device.Get(), nullptr, kUpload, bDynamic ? 1u : 0u);
    if (!pBuffer) {
        state.SkipWithError("no buffer");
        return;
    }
    for (auto _ : state) {
        void* pData = nullptr;
        MapVertexBufferRange(pBuffer, &pData, kMapDiscard, 0, kUpload);
        if (!pData) {
            state.SkipWithError("map failed");
            break;
        }
        std::memset(pData, 0x5A, kUpload);
        CommitBufferWrite(pBuffer);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kUpload);
    pBuffer->Release();
}
BENCHMARK_CAPTURE(BM_MapAndCommit, headless_direct, host::gpu::GpuBackend::Headless, true);
BENCHMARK_CAPTURE(BM_MapAndCommit, headless_staging, host::gpu::GpuBackend::Headless, false);
BENCHMARK_CAPTURE(BM_MapAndCommit, lavapipe_direct, host::gpu::GpuBackend::Vulkan, true);
BENCHMARK_CAPTURE(BM_MapAndCommit, lavapipe_staging, host::gpu::GpuBackend::Vulkan, false);

} // namespace
