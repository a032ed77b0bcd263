#include "tests/engine/gfx/shaders/ShaderTestSupport.h"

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
