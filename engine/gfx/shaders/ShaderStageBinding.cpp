// The shared context's stage binders: which program each stage runs, where
// the shared and the current shader's parameter rows sit in its slots, and
// the display-list commands that switch the programs.
#include "engine/gfx/device/GraphicsDevice.h"
#include "engine/gfx/shaders/Shader.h"
#include "engine/gfx/shaders/ShaderPrograms.h"
#include "engine/gfx/shaders/ShaderSharedContext.h"
#include "engine/gfx/shaders/StandardShader.h"

namespace vexa {

namespace {

ArchiveProgram* DescriptionOf(const ShaderStageProgram* pProgram)
{
    return pProgram ? pProgram->m_pDescription : nullptr;
}

} // namespace

// ---- Slot counts and layout -----------------------------------------------------------

std::uint32_t ShaderSharedContext::CountSharedParameters(std::uint32_t nStage, const CShader& shader) const
{
    if (nStage >= kParameterStageCount) return 0;
    std::uint32_t nCount = 0;
    for (std::uint32_t b = kSharedBlockTransform; b <= kSharedBlockCamera; ++b)
        nCount += m_apBlocks[b]->m_anStageParameterCounts[nStage];
    const ShaderParameterBlock& general = m_general.m_listed.m_block;
    return nCount + CountStageRows(general, nStage, ListedRowsOfMask(general, shader.m_nSystemConstantMask));
}

bool ShaderSharedContext::BindSharedParameters(std::uint32_t nStage, ShaderStageProgram* pProgram,
                                               const CShader& shader)
{
    if (nStage >= kParameterStageCount) return false;
    std::uint32_t nOffset = 0;
    for (std::uint32_t b = kSharedBlockTransform; b <= kSharedBlockCamera; ++b) {
        if (!BindProgramParameterRows(pProgram, nStage, *m_apBlocks[b], nOffset, ~std::uint64_t{0}))
            return false;
        nOffset += m_apBlocks[b]->m_anStageParameterCounts[nStage];
    }
    const ShaderParameterBlock& general = m_general.m_listed.m_block;
    return BindProgramParameterRows(pProgram, nStage, general, nOffset,
                                    ListedRowsOfMask(general, shader.m_nSystemConstantMask));
}

// ---- Stage binders ----------------------------------------------------------------------

bool ShaderSharedContext::TakeStageForce(std::uint32_t nStage)
{
    const std::uint64_t nRecorded =
        m_pDevice ? reinterpret_cast<std::uintptr_t>(m_pDevice->GetRecordedStageProgram(nStage)) : 0;
    const bool bForce = m_abStageForceRebind[nStage] ||
                        ProgramHandle(m_apCurrentPrograms[nStage]) != nRecorded;
    m_abStageForceRebind[nStage] = false;
    return bForce;
}

void ShaderSharedContext::ResolveStage(std::uint32_t nStage, const ShaderStageProgram* pProgram, bool bForce,
                                       bool bSharedToo)
{
    const ProgramRegisterTable* const pTable = pProgram ? &pProgram->m_bindings : nullptr;
    std::uint32_t nOffset = 0;
    for (std::uint32_t b = kSharedBlockTransform; b <= kSharedBlockCamera; ++b) {
        if (bSharedToo) BindParameterLocations(m_apBlocks[b], nStage, pTable, nOffset, bForce);
        nOffset += m_apBlocks[b]->m_anStageParameterCounts[nStage];
    }
    if (bSharedToo) BindParameterLocationsListed(&m_general.m_listed, nStage, pTable, nOffset, bForce);
    nOffset += m_general.m_listed.m_block.m_anStageParameterCounts[nStage];
    for (std::uint32_t b = kShaderBlockOption; b < kContextBlockSlotCount; ++b) {
        if (!m_apBlocks[b]) continue;
        BindParameterLocations(m_apBlocks[b], nStage, pTable, nOffset, bForce);
        nOffset += m_apBlocks[b]->m_anStageParameterCounts[nStage];
    }
}

void ShaderSharedContext::SetStageProgram(std::uint32_t nStage, ShaderStageProgram* pProgram)
{
    const bool bPinned = m_pPinnedBinding && m_pPinnedBinding->StageCount(nStage) >= 0;
    if (!bPinned) {
        const bool bForce = TakeStageForce(nStage);
        const ShaderStageProgram* const pCurrent = m_apCurrentPrograms[nStage];
        if (bForce || pProgram != pCurrent)
            ResolveStage(nStage, pProgram, bForce, true);
        else if (!pProgram)
            ResolveStage(nStage, nullptr, false, false);
    }
    m_apCurrentPrograms[nStage] = pProgram;
    if (m_pDevice) m_pDevice->RecordStageProgram(nStage, DescriptionOf(pProgram));
}

void ShaderSharedContext::SetVertexProgram(ShaderStageProgram* pProgram)
{
    SetStageProgram(kParameterStageVertex, pProgram);
}

void ShaderSharedContext::SetPixelProgram(ShaderStageProgram* pProgram)
{
    SetStageProgram(kParameterStagePixel, pProgram);
}

void ShaderSharedContext::SetHullProgram(ShaderStageProgram* pProgram)
{
    SetStageProgram(kParameterStageHull, pProgram);
}

void ShaderSharedContext::SetDomainProgram(ShaderStageProgram* pProgram)
{
    SetStageProgram(kParameterStageDomain, pProgram);
}

void ShaderSharedContext::SetGeometryProgram(ShaderStageProgram* pProgram)
{
    SetStageProgram(kParameterStageGeometry, pProgram);
}

void ShaderSharedContext::SetComputeProgram(ShaderStageProgram* pProgram)
{
    SetStageProgram(kParameterStageCompute, pProgram);
}

void ShaderSharedContext::SetComputeProgramForTarget(ShaderComputeTarget*, ShaderStageProgram* pProgram)
{
    constexpr std::uint32_t s = kParameterStageCompute;
    if (!(m_pPinnedBinding && m_pPinnedBinding->StageCount(s) >= 0)) {
        const bool bForce = m_abStageForceRebind[s];
        m_abStageForceRebind[s] = false;
        if (bForce || pProgram != m_apCurrentPrograms[s])
            ResolveStage(s, pProgram, bForce, true);
    }
    m_apCurrentPrograms[s] = pProgram;
}

void ShaderSharedContext::UnbindStagePrograms()
{
    for (std::uint32_t s = 0; s < kParameterStageCount; ++s) SetStageProgram(s, nullptr);
}

void ShaderSharedContext::ForgetStageProgram(const ShaderStageProgram* pProgram)
{
    if (!pProgram) return;
    for (std::uint32_t s = 0; s < kParameterStageCount; ++s) {
        if (m_apCurrentPrograms[s] != pProgram) continue;
        m_apCurrentPrograms[s] = nullptr;
        m_abStageForceRebind[s] = true;
    }
}

// ---- Pinned binding ---------------------------------------------------------------------

bool ShaderSharedContext::SetPinnedProgramBinding(PinnedProgramBinding* pBinding)
{
    if (pBinding == m_pPinnedBinding) return true;
    if (pBinding) {
        if (!m_pCurrentShader || pBinding->m_nKey != m_pCurrentShader->m_nSystemConstantMask) return false;
        for (std::uint32_t s = 0; s < kParameterStageCount; ++s) {
            const std::int32_t nCount = pBinding->StageCount(s);
            if (nCount >= 0 && static_cast<std::uint32_t>(nCount) !=
                                   CStandardShader::CountStageParameters(*m_pCurrentShader, s))
                return false;
        }
        pBinding->AddRef();
    }
    if (m_pPinnedBinding) m_pPinnedBinding->Release();
    m_pPinnedBinding = pBinding;
    if (!pBinding) return true;

    bool abForce[kParameterStageCount];
    for (std::uint32_t s = 0; s < kParameterStageCount; ++s) abForce[s] = TakeStageForce(s);
    std::uint32_t anOffsets[kParameterStageCount] = {};
    const auto advance = [&anOffsets](const ShaderParameterBlock& block) {
        for (std::uint32_t s = 0; s < kParameterStageCount; ++s)
            anOffsets[s] += block.m_anStageParameterCounts[s];
    };
    for (std::uint32_t b = kSharedBlockTransform; b <= kSharedBlockCamera; ++b) {
        BindRegisterMap(m_apBlocks[b], pBinding->m_map, anOffsets, abForce);
        advance(*m_apBlocks[b]);
    }
    BindRegisterMapListed(&m_general.m_listed, pBinding->m_map, anOffsets, abForce);
    advance(m_general.m_listed.m_block);
    for (std::uint32_t b = kShaderBlockOption; b < kContextBlockSlotCount; ++b) {
        if (!m_apBlocks[b]) continue;
        BindRegisterMap(m_apBlocks[b], pBinding->m_map, anOffsets, abForce);
        advance(*m_apBlocks[b]);
    }
    return true;
}

} // namespace vexa
