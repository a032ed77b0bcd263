// The standard shader's display-list protocol on the headless back-end, as
// the renderer runs it per material draw: a shader set up over an archive
// of one variant (a vertex and a pixel program, the pixel one reading the
// shader's four own rows), with three material textures.
// - full run: the material hands over its texture list and changes its
//   four rows, then Bind, GetVariantCount, SelectVariant, CommitParameters,
//   ResetVariant, EndVariants, Unbind (the three textures are collected
//   again and the four rows recorded; the programs and the textures are the
//   device's already, so no binding is recorded);
// - commit unchanged: CommitParameters of the selected variant again with
//   nothing changed (nothing is recorded).
// The frame end, which waits for the render thread, is not timed.

#include "bench/BenchGraphicsDevice.h"
#include "engine/gfx/device/DisplayListSegments.h"
#include "engine/gfx/device/ShaderArchive.h"
#include "engine/gfx/device/ShaderParameterBinding.h"
#include "engine/gfx/device/TextureFiles.h"
#include "engine/gfx/device/Textures.h"
#include "engine/gfx/shaders/ShaderSharedContext.h"
#include "engine/gfx/shaders/StandardShader.h"
#include "tests/engine/gfx/shaders/ShaderTestSupport.h"
#include "tools/datawriters/ShaderArchiveWriter.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace vexa;

namespace {

constexpr std::uint32_t kRuns = 500;

// The shader's own rows, read by the pixel program.
constexpr ShaderParameterDescriptor kOwnRows[4] = {
    {"vTintA", 2, kParameterTypeFloat4, 0, 0},
    {"vTintB", 2, kParameterTypeFloat4, 0, 0},
    {"vTintC", 2, kParameterTypeFloat4, 0, 0},
    {"vTintD", 2, kParameterTypeFloat4, 0, 0},
};
constexpr ShaderParameterNameTable kOwnTable{nullptr, 0, 4, kOwnRows};

std::vector<std::uint8_t> OneVariantArchive()
{
    datawriters::CShaderArchiveWriter w;
    w.m_blocks.push_back({0, {}});
    w.m_entries = {{0, 0, 0}};
    w.m_programs[datawriters::kVertex].push_back(datawriters::ArchiveTestProgram(datawriters::kVertex, 0));
    w.m_programs[datawriters::kPixel].push_back(
        datawriters::ArchiveTestPixelProgram(0, {"vTintA", "vTintB", "vTintC", "vTintD"}));
    std::vector<std::uint8_t> texture(40, 0);
    texture[4] = 3; // three texture slots
    w.m_optionRecords[4] = {texture};
    return w.Build();
}

void RunShaderProtocol(benchmark::State& state, bool bFullRun)
{
    CBenchDevice device(host::gpu::GpuBackend::Headless, state);
    CGraphicsDevice* const pDevice = device.InitialisedForRecording(state);
    if (!pDevice) return;
    testsupport::CCountingAllocator allocator;
    ShaderSharedContext* const pContext = ShaderSharedContext::Acquire(pDevice, &allocator);
    ShaderArchive* const pArchive = gfxtest::LoadFixtureArchive(OneVariantArchive(), &allocator, &allocator);
    TextureSlotTable* const pSet = CreateTextureSlotTable(pDevice, nullptr, 3);
    TextureObject* apTextures[3] = {};
    bool bMade = pContext && pArchive && pSet;
    for (std::uint32_t i = 0; i < 3 && bMade; ++i) {
        apTextures[i] = CreateTexture(pDevice, 16, 16, 1, 0, 0);
        bMade = apTextures[i] != nullptr;
        if (bMade) pSet->Slots()[i] = &apTextures[i]->m_description;
    }
    CDisplayListSegments* const pSegments = pDevice->GetSegments();
    gfxtest::ShaderSetUpStorage storage; // outlives the shader: it holds its program slots
    {
        gfxtest::CTestShader shader;
        gfxtest::ShaderSetUpRequest request;
        request.m_pDevice = pDevice;
        request.m_pAllocator = &allocator;
        request.m_pArchive = pArchive;
        request.m_pOptionRows = &kOwnTable;
        request.m_pContext = pContext;
        if (bMade && gfxtest::SetUpFixtureShader(shader, request, &storage)) {
            const MaterialTextureList list = gfxtest::InOrderTextureList(3);
            ShaderParameterBlock* const pOwn = shader.m_pOptionBlock;
            float f = 0.0f;
            const auto changeMaterial = [&] {
                shader.SetMaterialTextures(list, pSet, 0);
                f += 1.0f;
                for (std::int32_t r = 0; r < 4; ++r) SetVectorConstant(pOwn, r, f, 0.5f, 0.25f, 1.0f);
            };
            changeMaterial();
            gfxtest::RunDrawProtocol(shader); // makes the programs and binds them on the device
            if (!bFullRun) {
                shader.Bind();
                shader.GetVariantCount();
                shader.SelectVariant(0);
                shader.CommitParameters();
            }
            for (auto _ : state) {
                const std::uint32_t* const pBefore = pSegments->GetCursor()->m_pNext;
                for (std::uint32_t i = 0; i < kRuns; ++i) {
                    if (bFullRun) {
                        changeMaterial();
                        gfxtest::RunDrawProtocol(shader);
                    } else {
                        shader.CommitParameters();
                    }
                }
                state.PauseTiming();
                const bool bRecorded = pSegments->GetCursor()->m_pNext != pBefore;
                pSegments->EndFrame();
                state.ResumeTiming();
                if (!bFullRun && bRecorded) {
                    state.SkipWithError("an unchanged commit recorded commands");
                    break;
                }
            }
            state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kRuns);
            if (!bFullRun) {
                shader.ResetVariant();
                shader.EndVariants();
                shader.Unbind();
            }
        } else {
            state.SkipWithError("the shader could not be set up");
        }
        gfxtest::UnbindStagesAndReplay(pContext, pSegments);
        pSegments->EndFrame();
    }
    if (pSet) pSet->Release();
    for (TextureObject* pTexture : apTextures)
        if (pTexture) pTexture->Release();
    if (pArchive) pArchive->Release();
    if (pContext) ReleaseLocked(pContext);
}

void BM_ShaderProtocolFullRun(benchmark::State& state)
{
    RunShaderProtocol(state, true);
}
BENCHMARK(BM_ShaderProtocolFullRun)->Unit(benchmark::kMicrosecond);

void BM_ShaderCommitUnchanged(benchmark::State& state)
{
    RunShaderProtocol(state, false);
}
BENCHMARK(BM_ShaderCommitUnchanged)->Unit(benchmark::kMicrosecond);

} // namespace
