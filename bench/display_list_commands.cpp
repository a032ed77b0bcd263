// The display-list command stream:
//   - recording a mix of state changes, 16-word constant writes and draws
//     with the word-writing helpers (words per second);
//   - replaying that mix on an executor over the headless back-end (the
//     cost per command, state mostly unchanged as in a real frame).

#include "bench/BenchGraphicsDevice.h"
#include "engine/gfx/device/DisplayListCommands.h"
#include "engine/gfx/device/DisplayListExecutor.h"
#include "engine/gfx/device/GpuBuffers.h"
#include "engine/gfx/device/ShaderObjects.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace vexa;

namespace {

constexpr std::uint32_t kGroups = 1000;    // one group: 6 commands, 44 words
constexpr std::uint32_t kGroupCommands = 6;

// Writes kGroups groups of a cull mode, a depth test, a vertex shader, 16
// words of vertex constants, 16 of pixel constants and a draw; returns the
// words written.
std::uint32_t RecordMix(std::uint32_t* pWords, const void* pShader)
{
    std::uint32_t* p = pWords;
    float afConstants[16] = {};
    for (std::uint32_t i = 0; i < kGroups; ++i) {
        afConstants[0] = static_cast<float>(i);
        p = PutWord(p, CommandWord(kCmdSetCullMode, 2));
        p = PutWord(p, CommandWord(kCmdSetDepthTest, 1));
        p = PutPointer(PutWord(p, CommandWord(kCmdSetVertexShader)), pShader);
        p = PutBytes(PutWord(PutWord(p, CommandWord(kCmdSetConstantsVertex, 16)), 1u << 28), afConstants, 64);
        p = PutBytes(PutWord(PutWord(p, CommandWord(kCmdSetConstantsPixel, 16)), 1u << 28), afConstants, 64);
        p = PutWord(PutWord(PutWord(p, CommandWord(kCmdDraw, 3)), 0), 3);
    }
    return static_cast<std::uint32_t>(p - pWords);
}

void BM_RecordCommandMix(benchmark::State& state)
{
    std::vector<std::uint32_t> words(kGroups * 64);
    std::uint32_t nWords = 0;
    for (auto _ : state) {
        nWords = RecordMix(words.data(), &words);
        benchmark::DoNotOptimize(words.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * nWords);
    state.counters["words"] = nWords;
}
BENCHMARK(BM_RecordCommandMix)->Unit(benchmark::kMicrosecond);

void BM_ReplayCommandMix(benchmark::State& state)
{
    CBenchDevice device(host::gpu::GpuBackend::Headless, state);
    CGraphicsDevice* const pDevice = device.Get();
    if (!pDevice) return;
    DisplayMode mode;
    mode.m_nWidth = mode.m_nRequestedWidth = 320;
    mode.m_nHeight = mode.m_nRequestedHeight = 180;
    if (!InitializeGraphicsDevice(pDevice, &mode, nullptr)) {
        state.SkipWithError("initialisation failed");
        return;
    }
    CDisplayListExecutor* const pExecutor = CreateDeferredExecutor(pDevice, nullptr, nullptr, false);
    if (!pExecutor) {
        state.SkipWithError("no executor");
        return;
    }
    pExecutor->UseContext(pDevice->GetImmediateContext());
    GrowConstantBufferSlot(pDevice, kVertexStage, 1, 256);
    GrowConstantBufferSlot(pDevice, kPixelStage, 1, 256);
    const ScreenVertex vertices[3] = {{-1, -1, 0, ~0u, 0, 0}, {-1, 1, 0, ~0u, 0, 0}, {1, 1, 0, ~0u, 0, 0}};
    VertexBufferObject* const pVertices = CreateVertexBuffer(pDevice, vertices, sizeof vertices, 0);
    std::vector<std::uint32_t> words(kGroups * 64);
    std::uint32_t* p = words.data();
    RenderTargetSurface* const pColour = pDevice->GetColourSurface();
    p = PutPointer(PutPointer(PutWord(PutWord(PutWord(PutWord(p, CommandWord(kCmdPushRenderTargets)), 1 | 1 << 8), 0),
                                      0),
                              nullptr),
                   pColour);
    p = PutPointer(PutWord(p, CommandWord(kCmdSetPixelShader)), pDevice->GetBuiltInPixelShader(0));
    p = PutPointer(PutWord(p, CommandWord(kCmdSetVertexDeclaration)), pDevice->GetBuiltInDeclaration());
    p = PutPointer(PutWord(PutWord(p, CommandWord(kCmdSetVertexBuffer, 0, sizeof(ScreenVertex))), 0), pVertices);
    ReplayDisplayListSegment(*pExecutor, words.data(), p);
    const std::uint32_t nWords = RecordMix(words.data(), pDevice->GetBuiltInVertexShader());
    for (auto _ : state)
        benchmark::DoNotOptimize(ReplayDisplayListSegment(*pExecutor, words.data(), words.data() + nWords));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kGroups * kGroupCommands);
    if (pVertices) pVertices->Release();
}
BENCHMARK(BM_ReplayCommandMix)->Unit(benchmark::kMicrosecond);

} // namespace
