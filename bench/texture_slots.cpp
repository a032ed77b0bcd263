// The texture step a shader runs in every CommitParameters, on the headless
// back-end with deferred replay, per draw of a frame of 500 draws:
// - unchanged: three slot textures already bound, nothing to collect; the
//   16 bindings reach the device's cache and none is recorded (the common
//   case of a material drawn again);
// - new list: a material hands its texture list over before each draw
//   (alternating between two sets of three textures), so the slots are
//   collected and three bindings recorded.
// The frame end, which waits for the render thread, is not timed.

#include "bench/BenchGraphicsDevice.h"
#include "engine/gfx/device/DisplayListSegments.h"
#include "engine/gfx/device/TextureFiles.h"
#include "engine/gfx/device/Textures.h"
#include "engine/gfx/shaders/ShaderSharedContext.h"
#include "engine/gfx/shaders/StandardShader.h"

#include <benchmark/benchmark.h>

using namespace vexa;

namespace {

constexpr std::uint32_t kDraws = 500;

MaterialTextureList ThreeSlotList()
{
    MaterialTextureList list{};
    list.m_nRecordCount = 3;
    list.m_nSlotCount = 3;
    list.m_nMainRecord = -1;
    for (std::uint16_t i = 0; i < 3; ++i) {
        list.m_aRecords[i].m_nTextureIndex = i;
        list.m_aRecords[i].m_nSlotValue = i;
    }
    return list;
}

void RunTextureStep(benchmark::State& state, bool bNewList)
{
    CBenchDevice device(host::gpu::GpuBackend::Headless, state);
    CGraphicsDevice* const pDevice = device.InitialisedForRecording(state);
    if (!pDevice) return;
    testsupport::CCountingAllocator contextAllocator;
    ShaderSharedContext* const pContext = ShaderSharedContext::Acquire(pDevice, &contextAllocator);
    TextureObject* apTextures[6] = {};
    TextureSlotTable* apSets[2] = {CreateTextureSlotTable(pDevice, nullptr, 3),
                                   CreateTextureSlotTable(pDevice, nullptr, 3)};
    bool bMade = pContext && apSets[0] && apSets[1];
    for (std::uint32_t i = 0; i < 6 && bMade; ++i) {
        apTextures[i] = CreateTexture(pDevice, 16, 16, 1, 0, 0);
        bMade = apTextures[i] != nullptr;
        if (bMade) apSets[i / 3]->Slots()[i % 3] = &apTextures[i]->m_description;
    }
    if (bMade) {
        CStandardShader shader;
        shader.m_pDevice = pDevice;
        shader.m_pSharedContext = pContext;
        InitBindingTables(&shader.m_bindingTables);
        shader.m_textureOptions.m_nCount = 3;
        const MaterialTextureList list = ThreeSlotList();
        shader.SetMaterialTextures(list, apSets[0], 0);
        CommitTextureSlots(shader);
        CDisplayListSegments* const pSegments = pDevice->GetSegments();
        std::uint32_t nFrame = 0;
        for (auto _ : state) {
            for (std::uint32_t i = 0; i < kDraws; ++i) {
                if (bNewList) shader.SetMaterialTextures(list, apSets[(i + nFrame) & 1], 0);
                CommitTextureSlots(shader);
            }
            state.PauseTiming();
            pSegments->EndFrame();
            ++nFrame;
            state.ResumeTiming();
        }
        state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kDraws);
        if (shader.m_pTextureSet) shader.m_pTextureSet->Release();
        shader.m_pTextureSet = nullptr;
        shader.m_pDevice = nullptr;
        shader.m_pSharedContext = nullptr;
        pSegments->EndFrame();
    } else {
        state.SkipWithError("the objects could not be made");
    }
    for (TextureSlotTable* pSet : apSets)
        if (pSet) pSet->Release();
    for (TextureObject* pTexture : apTextures)
        if (pTexture) pTexture->Release();
    if (pContext) ReleaseLocked(pContext);
}

void BM_TextureStepUnchanged(benchmark::State& state)
{
    RunTextureStep(state, false);
}
BENCHMARK(BM_TextureStepUnchanged)->Unit(benchmark::kMicrosecond);

void BM_TextureStepNewList(benchmark::State& state)
{
    RunTextureStep(state, true);
}
BENCHMARK(BM_TextureStepNewList)->Unit(benchmark::kMicrosecond);

} // namespace
