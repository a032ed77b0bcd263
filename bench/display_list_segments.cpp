// Display-list segments on the headless back-end, deferred replay: a frame
// of 2,000 commands pairs (a state change and a call) recorded on the main
// thread, flushed in budgeted segments and replayed on the render thread,
// closed by the frame end (side queue, command lists). Words per second
// counts the recorded words of the whole frame, wall time.

#include "bench/BenchGraphicsDevice.h"
#include "engine/gfx/device/DisplayListCommands.h"
#include "engine/gfx/device/DisplayListSegments.h"

#include <benchmark/benchmark.h>

using namespace vexa;

namespace {

void Nothing(const DisplayListCallRecord*, std::uint64_t) {}

void BM_FrameOfTwoThousandCommands(benchmark::State& state)
{
    CBenchDevice device(host::gpu::GpuBackend::Headless, state);
    if (!device.Get()) return;
    DisplayMode mode;
    mode.m_nWidth = mode.m_nRequestedWidth = 320;
    mode.m_nHeight = mode.m_nRequestedHeight = 180;
    if (!InitializeGraphicsDevice(device.Get(), &mode, nullptr)) {
        state.SkipWithError("the device did not initialise");
        return;
    }
    CDisplayListSegments* const pSegments = device.Get()->GetSegments();
    if (!pSegments) {
        state.SkipWithError("the device has no display-list segments");
        return;
    }
    std::uint32_t anCall[5] = {CommandWord(kCmdCallFunction)};
    PutQword(PutPointer(anCall + 1, reinterpret_cast<const void*>(&Nothing)), 0);
    std::uint64_t nWords = 0;
    for (auto _ : state) {
        for (std::uint32_t i = 0; i < 2000; ++i) {
            const std::uint32_t nState = CommandWord(kCmdSetDepthTest, i & 1);
            pSegments->Record(&nState, 1);
            pSegments->Record(anCall, 5);
            pSegments->SpendBudget();
        }
        pSegments->EndFrame();
        nWords += 2000 * 6;
    }
    state.counters["words/s"] = benchmark::Counter(static_cast<double>(nWords), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FrameOfTwoThousandCommands)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
