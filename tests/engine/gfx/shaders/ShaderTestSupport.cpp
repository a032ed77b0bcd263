#include "tests/engine/gfx/shaders/ShaderTestSupport.h"

#include "engine/gfx/device/DisplayListExecutor.h"
#include "engine/gfx/device/DisplayListSegments.h"
#include "engine/gfx/device/Textures.h"
#include "engine/gfx/shaders/ShaderSharedContext.h"
#include "engine/platform/streams/MemoryStream.h"

namespace gfxtest {

vexa::ShaderArchive* LoadFixtureArchive(const std::vector<std::uint8_t>& bytes,
                                        vexa::IMemoryAllocator* pAllocator,
                                        vexa::IMemoryAllocator* pTailAllocator)
{
    vexa::CMemoryInputStream stream;
    stream.Open(bytes.data(), 0, bytes.size());
    return pTailAllocator ? vexa::LoadShaderArchive(&stream, pAllocator, pTailAllocator)
                          : vexa::ReadShaderArchive(&stream, pAllocator);
}

void ShaderSetUpStorage::SizeFor(const vexa::ShaderArchive* pArchive,
                                 const vexa::ShaderParameterNameTable* pOptionRows)
{
    for (std::uint32_t s = 0; s < vexa::kProgramStageCount; ++s)
        m_programs[s].assign(pArchive ? pArchive->StageCount(s) : 0, nullptr);
    const std::size_t nOptionBytes = pOptionRows ? vexa::ShaderParameterBlockSize(pOptionRows) : 0;
    m_optionBlock.assign((nOptionBytes + sizeof(Chunk) - 1) / sizeof(Chunk), Chunk{});
    m_parameterSets.assign(pArchive ? 2 * std::size_t{pArchive->ReadWord(vexa::kHeaderOption7BlockSize)} : 0,
                           0);
}

Stream& BindPixelTexture(Stream& s, std::uint32_t nSlot, const vexa::TextureDescription* pTexture)
{
    const std::uint64_t nKey = pTexture ? (std::uint64_t{pTexture->m_anSamplerWords[0]} |
                                           std::uint64_t{pTexture->m_anSamplerWords[1]} << 16 |
                                           std::uint64_t{pTexture->m_nSamplerExtra} << 32)
                                        : vexa::kDefaultSamplerKey;
    return s.Command(vexa::kCmdBindTexture, vexa::kPixelStage, nSlot)
        .Qword(nKey)
        .Pointer(pTexture ? pTexture->m_views[pTexture->ActiveViewSet()].Get() : nullptr);
}

vexa::MaterialTextureList InOrderTextureList(std::uint16_t nSlots)
{
    vexa::MaterialTextureList list{};
    list.m_nRecordCount = nSlots;
    list.m_nSlotCount = nSlots;
    list.m_nMainRecord = -1;
    for (std::uint16_t i = 0; i < nSlots; ++i) {
        list.m_aRecords[i].m_nTextureIndex = i;
        list.m_aRecords[i].m_nSlotValue = i;
    }
    return list;
}

bool RunDrawProtocol(vexa::CShader& shader, const std::function<void()>& draw)
{
    if (!shader.Bind()) return false;
    bool bSelected = true;
    const std::uint32_t nVariants = shader.GetVariantCount();
    for (std::uint32_t i = 0; i < nVariants; ++i) {
        if (!shader.SelectVariant(static_cast<std::int32_t>(i))) {
            bSelected = false;
            continue;
        }
        shader.CommitParameters();
        if (draw) draw();
        shader.ResetVariant();
    }
    shader.EndVariants();
    shader.Unbind();
    return bSelected;
}

void UnbindStagesAndReplay(vexa::ShaderSharedContext* pContext, vexa::CDisplayListSegments* pSegments)
{
    if (pContext) pContext->UnbindStagePrograms();
    if (pSegments) pSegments->WaitForMarker(pSegments->InsertMarker());
}

bool SetUpFixtureShader(vexa::CShader& shader, const ShaderSetUpRequest& request,
                        ShaderSetUpStorage* pStorage)
{
    pStorage->SizeFor(request.m_pArchive, request.m_pOptionRows);
    return vexa::SetUpShader(
        shader, request.m_pDevice, request.m_pAllocator, request.m_pArchive,
        pStorage->m_optionBlock.empty() ? nullptr : pStorage->m_optionBlock.data(), request.m_pOptionRows,
        static_cast<std::uint32_t>(request.m_blocks.size()), request.m_blocks.data(),
        pStorage->Programs(vexa::kArchiveVertex), pStorage->Programs(vexa::kArchivePixel),
        pStorage->Programs(vexa::kArchiveHull), pStorage->Programs(vexa::kArchiveDomain),
        pStorage->Programs(vexa::kArchiveGeometry), pStorage->Programs(vexa::kArchiveCompute),
        pStorage->m_parameterSets.empty() ? nullptr : pStorage->m_parameterSets.data(), request.m_pContext);
}

} // namespace gfxtest
