// Display-list segments on the headless back-end, deferred replay:
//   - a frame of 2,000 commands pairs (a state change and a call) recorded
//     on the main thread, flushed in budgeted segments and replayed on the
//     render thread, closed by the frame end (side queue, command lists).
//     Words per second counts the recorded words of the whole frame, wall
//     time;
//   - recording through the device's segments (reserve, copy, flushes that
//     hand segments over) of a mix of state changes, 16-word constant writes
//     and draws: words per second of the recording alone;
//   - a frame of 2,000 draws end to end: the main thread's recording time
//     against the render thread's replay span (stamped by calls at the
//     frame's first and last command) and the whole frame with its end.

#include "bench/BenchGraphicsDevice.h"
#include "engine/gfx/device/DisplayListCommands.h"
#include "engine/gfx/device/DisplayListSegments.h"
#include "engine/gfx/device/GpuBuffers.h"
#include "engine/gfx/device/RenderTargetSets.h"
#include "engine/gfx/device/ShaderObjects.h"
#include "host/Clock.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstring>

using namespace vexa;

namespace {

void Nothing(const DisplayListCallRecord*, std::uint64_t) {}

// A device initialised for 320 x 180 with its segments; null (the benchmark
// skipped) when either cannot be had.
CDisplayListSegments* InitialisedSegments(const CBenchDevice& device, benchmark::State& state)
{
    if (!device.Get()) return nullptr;
    DisplayMode mode;
    mode.m_nWidth = mode.m_nRequestedWidth = 320;
    mode.m_nHeight = mode.m_nRequestedHeight = 180;
    if (!InitializeGraphicsDevice(device.Get(), &mode, nullptr)) {
        state.SkipWithError("the device did not initialise");
        return nullptr;
    }
    CDisplayListSegments* const pSegments = device.Get()->GetSegments();
    if (!pSegments) state.SkipWithError("the device has no display-list segments");
    return pSegments;
}

void BM_FrameOfTwoThousandCommands(benchmark::State& state)
{
    CBenchDevice device(host::gpu::GpuBackend::Headless, state);
    CDisplayListSegments* const pSegments = InitialisedSegments(device, state);
    if (!pSegments) return;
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

// The draw mix: per draw a cull-mode change, 16 words of vertex constants
// and a three-vertex draw (22 words); a flush every 64 draws hands the
// render thread its work as a frame would.
constexpr std::uint32_t kDraws = 2000;
constexpr std::uint32_t kDrawWords = 1 + 18 + 3;

// The frame's fixed start: the back buffer as target, the built-in screen
// shaders, declaration and a vertex buffer.
void RecordFrameStart(CDisplayListSegments* pSegments, CGraphicsDevice* pDevice, VertexBufferObject* pVertices)
{
    std::uint32_t anWords[32];
    std::uint32_t* p = PutWord(anWords, CommandWord(kCmdBeginFrame, 0x1, 0));
    p = PutWord(PutWord(p, 0), 0);
    p = PutPointer(PutWord(p, CommandWord(kCmdSetVertexShader)), pDevice->GetBuiltInVertexShader());
    p = PutPointer(PutWord(p, CommandWord(kCmdSetPixelShader)), pDevice->GetBuiltInPixelShader(0));
    p = PutPointer(PutWord(p, CommandWord(kCmdSetVertexDeclaration)), pDevice->GetBuiltInDeclaration());
    p = PutPointer(PutWord(PutWord(p, CommandWord(kCmdSetVertexBuffer, 0, sizeof(ScreenVertex))), 0), pVertices);
    pSegments->Record(anWords, static_cast<std::uint32_t>(p - anWords));
}

void RecordDraws(CDisplayListSegments* pSegments)
{
    float afConstants[16] = {};
    for (std::uint32_t i = 0; i < kDraws; ++i) {
        afConstants[0] = static_cast<float>(i);
        std::uint32_t* const pAt = pSegments->Reserve(kDrawWords);
        if (!pAt) return;
        std::uint32_t* p = PutWord(pAt, CommandWord(kCmdSetCullMode, 2 + (i & 1)));
        p = PutBytes(PutWord(PutWord(p, CommandWord(kCmdSetConstantsVertex, 16)), 1u << 28), afConstants, 64);
        p = PutWord(PutWord(PutWord(p, CommandWord(kCmdDraw, 3)), 0), 3);
        pSegments->GetCursor()->m_pNext = p;
        if (i % 64 == 63) pSegments->FlushDisplayList(false);
    }
}

void RecordFrameEnd(CDisplayListSegments* pSegments)
{
    const std::uint32_t anEnd[2] = {CommandWord(kCmdEndFrame), 0};
    pSegments->Record(anEnd, 2);
}

struct DrawFrameSetup {
    CGraphicsDevice* m_pDevice = nullptr;
    CDisplayListSegments* m_pSegments = nullptr;
    VertexBufferObject* m_pVertices = nullptr;

    bool Make(const CBenchDevice& device, benchmark::State& state)
    {
        m_pSegments = InitialisedSegments(device, state);
        if (!m_pSegments) return false;
        m_pDevice = device.Get();
        GrowConstantBufferSlot(m_pDevice, kVertexStage, 1, 256);
        const ScreenVertex vertices[3] = {{-1, -1, 0, ~0u, 0, 0}, {-1, 1, 0, ~0u, 0, 0}, {1, 1, 0, ~0u, 0, 0}};
        m_pVertices = CreateVertexBuffer(m_pDevice, vertices, sizeof vertices, 0);
        if (!m_pVertices) state.SkipWithError("no vertex buffer");
        return m_pVertices != nullptr;
    }
    ~DrawFrameSetup()
    {
        if (m_pVertices) m_pVertices->Release();
    }
};

void BM_RecordDrawMixThroughSegments(benchmark::State& state)
{
    CBenchDevice device(host::gpu::GpuBackend::Headless, state);
    DrawFrameSetup setup;
    if (!setup.Make(device, state)) return;
    for (auto _ : state) {
        RecordFrameStart(setup.m_pSegments, setup.m_pDevice, setup.m_pVertices);
        RecordDraws(setup.m_pSegments);
        RecordFrameEnd(setup.m_pSegments);
        state.PauseTiming();
        setup.m_pSegments->EndFrame();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kDraws * kDrawWords);
    state.counters["words/s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kDraws * kDrawWords, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RecordDrawMixThroughSegments)->Unit(benchmark::kMicrosecond);

// Render-thread stamps of a frame's first and last replayed command.
std::atomic<std::int64_t> g_nReplayStart{0};
std::atomic<std::int64_t> g_nReplayEnd{0};
void StampReplay(const DisplayListCallRecord*, std::uint64_t nWhich)
{
    (nWhich ? g_nReplayEnd : g_nReplayStart).store(host::QueryCounter(), std::memory_order_relaxed);
}

void RecordStamp(CDisplayListSegments* pSegments, std::uint64_t nWhich)
{
    std::uint32_t anCall[5] = {CommandWord(kCmdCallFunction)};
    PutQword(PutPointer(anCall + 1, reinterpret_cast<const void*>(&StampReplay)), nWhich);
    pSegments->Record(anCall, 5);
}

void BM_FrameOfTwoThousandDraws(benchmark::State& state)
{
    CBenchDevice device(host::gpu::GpuBackend::Headless, state);
    DrawFrameSetup setup;
    if (!setup.Make(device, state)) return;
    double fMainSeconds = 0, fRenderSeconds = 0;
    for (auto _ : state) {
        const std::int64_t nStart = host::QueryCounter();
        RecordStamp(setup.m_pSegments, 0);
        RecordFrameStart(setup.m_pSegments, setup.m_pDevice, setup.m_pVertices);
        RecordDraws(setup.m_pSegments);
        RecordFrameEnd(setup.m_pSegments);
        RecordStamp(setup.m_pSegments, 1);
        fMainSeconds += static_cast<double>(host::QueryCounter() - nStart) / host::kCounterFrequency;
        setup.m_pSegments->EndFrame();
        fRenderSeconds += static_cast<double>(g_nReplayEnd.load() - g_nReplayStart.load()) / host::kCounterFrequency;
    }
    const double fFrames = static_cast<double>(state.iterations());
    state.counters["main_ms"] = fMainSeconds * 1000 / fFrames;
    state.counters["render_ms"] = fRenderSeconds * 1000 / fFrames;
}
BENCHMARK(BM_FrameOfTwoThousandDraws)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
