// Stage binding on the headless back-end: SetCurrentShader with the shader
// already current, then its program entry applied again, as every draw of
// the same shader does. Each of the six stage binders compares the
// program with the current one and the device's record of the stage, and
// nothing is recorded.

#include "bench/BenchGraphicsDevice.h"
#include "engine/gfx/device/GraphicsDevice.h"
#include "engine/gfx/device/ShaderArchive.h"
#include "engine/gfx/device/ShaderOptions.h"
#include "engine/gfx/device/ShaderParameterBinding.h"
#include "engine/gfx/shaders/ShaderPrograms.h"
#include "engine/gfx/shaders/ShaderSharedContext.h"
#include "engine/gfx/shaders/StandardShader.h"
#include "engine/platform/streams/MemoryStream.h"
#include "tests/support/CountingAllocator.h"
#include "tools/datawriters/ShaderArchiveWriter.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace vexa;

namespace {

void BM_RebindUnchangedPrograms(benchmark::State& state)
{
    CBenchDevice device(host::gpu::GpuBackend::Headless, state);
    if (!device.Get()) return;
    DisplayMode mode;
    mode.m_nWidth = mode.m_nRequestedWidth = 320;
    mode.m_nHeight = mode.m_nRequestedHeight = 180;
    if (!InitializeGraphicsDevice(device.Get(), &mode, nullptr)) {
        state.SkipWithError("no initialised device");
        return;
    }
    datawriters::CShaderArchiveWriter writer;
    writer.m_blocks.push_back({0, {}});
    writer.m_entries = {{0, 0, 0}};
    writer.m_programs[datawriters::kVertex].push_back(
        datawriters::ArchiveTestProgram(datawriters::kVertex, 0));
    writer.m_programs[datawriters::kPixel].push_back(datawriters::ArchiveTestProgram(datawriters::kPixel, 0));
    const std::vector<std::uint8_t> bytes = writer.Build();
    CMemoryInputStream stream;
    stream.Open(bytes.data(), 0, bytes.size());
    testsupport::CCountingAllocator allocator;
    ShaderArchive* const pArchive = LoadShaderArchive(&stream, &allocator, &allocator);
    std::vector<std::uint32_t> words(1 << 12);
    ParameterCommandCursor cursor = ParameterCommandCursor::Over(words);
    AttachDeviceCommandCursor(device.Get(), &cursor);
    ShaderSharedContext* const pContext = ShaderSharedContext::Acquire(device.Get(), &allocator);
    if (!pArchive || !pContext) {
        state.SkipWithError("no archive or context");
        if (pArchive) pArchive->Release();
        if (pContext) ReleaseLocked(pContext);
        AttachDeviceCommandCursor(device.Get(), nullptr);
        return;
    }
    {
        CStandardShader shader;
        shader.m_pArchive = pArchive;
        AddRefLocked(device.Get());
        shader.m_pDevice = device.Get();
        shader.m_pAllocator = &allocator;
        ShaderStageProgram* apSlots[kProgramStageCount] = {};
        for (std::uint32_t s = 0; s < kProgramStageCount; ++s) shader.m_apStagePrograms[s] = &apSlots[s];
        shader.m_nStateFlags |= kShaderStateReselect | kShaderStateRebuildPrograms;
        pContext->SetCurrentShader(&shader);
        if (!CStandardShader::ApplyProgramEntry(shader, 0)) state.SkipWithError("entry not applied");
        std::uint32_t* const pAfterFirst = cursor.m_pNext;
        for (auto _ : state) {
            pContext->SetCurrentShader(&shader);
            benchmark::DoNotOptimize(CStandardShader::ApplyProgramEntry(shader, 0));
        }
        if (cursor.m_pNext != pAfterFirst) state.SkipWithError("an unchanged program was recorded");
        pContext->SetCurrentShader(nullptr);
    }
    ReleaseLocked(pContext);
    AttachDeviceCommandCursor(device.Get(), nullptr);
}
BENCHMARK(BM_RebindUnchangedPrograms);

} // namespace
