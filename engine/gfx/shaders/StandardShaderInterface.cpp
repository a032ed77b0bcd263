// The standard shader's bind-and-draw operations (the display-list family
// and the compute-target family) and the shared context's commits that
// they and the effect shaders use.

#include "engine/gfx/device/GraphicsDevice.h"
#include "engine/gfx/device/ShaderArchive.h"
#include "engine/gfx/device/ShaderParameterBinding.h"
#include "engine/gfx/shaders/PendingComputeTarget.h"
#include "engine/gfx/shaders/ShaderPrograms.h"
#include "engine/gfx/shaders/ShaderSharedContext.h"
#include "engine/gfx/shaders/ShaderTextureSlots.h"
#include "engine/gfx/shaders/StandardShader.h"
#include "engine/gfx/shaders/ViewParameters.h"

#include <algorithm>

namespace vexa {

namespace {

// Words of the lighting-options record the binding reads.
constexpr std::uint32_t kLightLimitsWord = 1; // four words: directional, point, spot, hemisphere
constexpr std::uint32_t kExcludedLightKindWord = 5;
constexpr std::uint32_t kFogModeWord = 6;
constexpr std::uint32_t kFogFormulaVariantWord = 7;
constexpr std::uint32_t kShadowFlagsWord = 8;

// The rows whose change needs the light constants packed again: litDir to
// litOcc of the lighting block, DirLit to HemiLit of the light buffers.
constexpr std::uint64_t kLightingPackRows = 0x3f8;
constexpr std::uint64_t kLightBufferPackRows = 0xf;

constexpr std::uint64_t RowBit(std::int32_t nRow)
{
    return std::uint64_t{1} << nRow;
}

// The entry that the selected variant names; entry 0 (the one Bind
// applied) while no variant is selected.
std::uint32_t SelectedEntry(const CShader& shader)
{
    return static_cast<std::uint32_t>(std::max(shader.m_nSelectedVariant, 0));
}

// Unbinding drops the texture set; a set that was held must be collected
// and bound again at the next commit.
void DropTextureSet(CShader& shader)
{
    if (!shader.m_pTextureSet) return;
    shader.m_pTextureSet->Release();
    shader.m_pTextureSet = nullptr;
    shader.m_nStateFlags |=
        kShaderStateCollectSlots | kShaderStateTextureListChanged | kShaderStateBindMaterialTextures;
}

// Puts the stages back after a shader: vertex with the context's current
// vertex program, hull, domain, geometry and compute with none, pixel with
// the current pixel program; each binder records its command (13 to 18)
// only when the device's cached program of the stage changes.
void RestoreStagesAfterShader(ShaderSharedContext& context)
{
    context.SetVertexProgram(context.m_apCurrentPrograms[kArchiveVertex]);
    context.SetHullProgram(nullptr);
    context.SetDomainProgram(nullptr);
    context.SetGeometryProgram(nullptr);
    context.SetComputeProgram(nullptr);
    context.SetPixelProgram(context.m_apCurrentPrograms[kArchivePixel]);
}

} // namespace

// ---- Binding --------------------------------------------------------------------------

bool CStandardShader::Bind()
{
    ShaderSharedContext* const pContext = ContextOf(*this);
    if (!pContext) return false; // never set up: nothing to bind on
    pContext->SetCurrentShader(this);
    const std::uint32_t* const anLighting = m_lightingOptions.m_anWords;
    pContext->SetExcludedLightKind(anLighting[kExcludedLightKindWord]);

    ViewParameterBlock* const pView = pContext->GetViewParameters();
    if (anLighting[kShadowFlagsWord] != 0 && pView && pView->m_pShadowTextureProvider) {
        // The provider binds its textures to the shader; the commit binds
        // them into the shadow slots again through this bit.
        pView->m_pShadowTextureProvider->BindTextures(*this);
        m_nStateFlags |= kShaderStateBindShadowTextures;
    }

    const std::uint32_t nFogMode = anLighting[kFogModeWord];
    const std::uint32_t nFogVariant = anLighting[kFogFormulaVariantWord];
    if (pContext->GetFogMode() != nFogMode || pContext->GetFogFormulaVariant() != nFogVariant) {
        pContext->SetFogMode(nFogMode);
        pContext->SetFogFormulaVariant(nFogVariant);
        pContext->SetFogParameters(pView ? pView->m_fog : pContext->GetFogRecord());
    }

    if (!ApplyProgramEntry(*this, 0)) {
        pContext->SetBlock(kShaderBlockOption, nullptr);
        return false;
    }
    return true;
}

bool CStandardShader::BindCompute(ShaderComputeTarget* pTarget, std::uint32_t nA, std::uint32_t nB)
{
    if (!PrepareCompute(pTarget, nA, nB)) return false;
    ShaderSharedContext* const pContext = ContextOf(*this);
    if (!pContext) return false;
    pContext->SetCurrentShader(this);
    if (!BindComputeProgramOfEntry(*this, pTarget, 0)) {
        pContext->SetBlock(kShaderBlockOption, nullptr);
        return false;
    }
    return true;
}

void CStandardShader::Unbind()
{
    DropTextureSet(*this);
    if (ShaderSharedContext* const pContext = ContextOf(*this)) RestoreStagesAfterShader(*pContext);
}

void CStandardShader::UnbindCompute(ShaderComputeTarget* pTarget)
{
    DropTextureSet(*this);
    if (ShaderSharedContext* const pContext = ContextOf(*this)) pContext->SetComputeProgramForTarget(pTarget, nullptr);
}

// ---- Variants -------------------------------------------------------------------------

std::uint32_t CStandardShader::GetComputeVariantCount()
{
    return m_pArchive ? m_pArchive->ReadWord(kHeaderEntriesPerCombination) : 0;
}

std::uint32_t CStandardShader::GetVariantCount()
{
    if (m_nStateFlags & kShaderStateWorkingChanged) RefreshShaderParameterSet(*this);
    return CStandardShader::GetComputeVariantCount();
}

void CStandardShader::EndComputeVariants() {}

void CStandardShader::EndVariants()
{
    CGraphicsDevice* const pDevice = DeviceOf(*this, ContextOf(*this));
    if (pDevice && pDevice->IsComputeSectionOpen()) pDevice->RecordComputeSection(false);
}

bool CStandardShader::SelectVariant(std::int32_t nVariant)
{
    if (nVariant < 0 || !ApplyProgramEntry(*this, static_cast<std::uint32_t>(nVariant))) return false;
    m_nSelectedVariant = nVariant;
    ApplyShaderVariant(this, nVariant);

    ShaderSharedContext* const pContext = ContextOf(*this);
    CGraphicsDevice* const pDevice = DeviceOf(*this, pContext);
    if (!pDevice) return true;
    const bool bCompute = pContext && pContext->m_apCurrentPrograms[kParameterStageCompute] != nullptr;
    if (bCompute && pDevice->IsComputeSectionOpen()) {
        OnComputeSectionVariant(nVariant);
        return true;
    }
    // Opens the section for a compute variant, closes it for a variant
    // without a compute program.
    pDevice->RecordComputeSection(bCompute);
    return true;
}

bool CStandardShader::SelectComputeVariant(ShaderComputeTarget* pTarget, std::int32_t nVariant)
{
    if (nVariant < 0 || !BindComputeProgramOfEntry(*this, pTarget, static_cast<std::uint32_t>(nVariant)))
        return false;
    m_nSelectedVariant = nVariant;
    OnComputeVariantSelected(pTarget, nVariant);
    return true;
}

void CStandardShader::ResetComputeVariant()
{
    m_nSelectedVariant = -1;
}

void CStandardShader::ResetVariant()
{
    m_nSelectedVariant = -1;
}

bool CStandardShader::GetDispatchSize(std::uint32_t*, std::uint32_t*, std::uint32_t*)
{
    return false;
}

// ---- Commits --------------------------------------------------------------------------

void CStandardShader::CommitParameters()
{
    if (m_nStateFlags & kShaderStateWorkingChanged) RefreshShaderParameterSet(*this);
    CommitTextureSlots(*this);
    if (m_nStateFlags & kShaderStateRebuildPrograms) ApplyProgramEntry(*this, SelectedEntry(*this));

    ShaderSharedContext* const pContext = ContextOf(*this);
    if (!pContext) return;
    ShaderParameterBlock* const pLighting = pContext->GetBlock(kSharedBlockLighting);
    ShaderParameterBlock* const pBuffers = pContext->GetBlock(kSharedBlockLightBuffers);
    if ((pLighting->m_nDirtyMask & kLightingPackRows) || (pBuffers->m_nDirtyMask & kLightBufferPackRows)) {
        LightLimits limits;
        for (std::uint32_t k = 0; k < kLightKindCount; ++k)
            limits.m_an[k] = m_lightingOptions.m_anWords[kLightLimitsWord + k];
        PackLightConstants(*pContext, limits);
        pLighting->m_nDirtyMask &= ~kLightingPackRows;
        pBuffers->m_nDirtyMask &= ~kLightBufferPackRows;
    }
    pContext->CommitConstants();
}

void CStandardShader::CommitComputeParameters(ShaderComputeTarget* pTarget)
{
    if (m_nStateFlags & kShaderStateWorkingChanged) RefreshShaderParameterSet(*this);
    if (m_nStateFlags & kShaderStateRebuildPrograms) BindComputeProgramOfEntry(*this, pTarget, SelectedEntry(*this));
    if (ShaderSharedContext* const pContext = ContextOf(*this)) pContext->CommitConstantsForTarget(pTarget);
}

// ---- One-variant convenience ------------------------------------------------------------

bool CStandardShader::BindFirstVariant()
{
    if (!CStandardShader::Bind()) return false;
    CStandardShader::GetVariantCount();
    return CStandardShader::SelectVariant(0);
}

void CStandardShader::EndBinding()
{
    if (m_nSelectedVariant == 0) ResetVariant();
    EndVariants();
    Unbind();
}

// ---- The shared context's commits ---------------------------------------------------------

namespace {

// Visits the blocks a commit covers, in commit order: the four plain shared
// blocks, the general block, then the current shader's blocks that are
// present. Each gets its mask of rows to commit and its dirty mask cleared
// afterwards.
template <class Plain, class General>
void ForEachCommitBlock(ShaderParameterBlock* const (&apBlocks)[kContextBlockSlotCount],
                        ListedShaderParameterBlock* pGeneral, std::uint64_t nGeneralRead, Plain commitPlain,
                        General commitGeneral)
{
    const auto plain = [&](ShaderParameterBlock* pBlock) {
        commitPlain(pBlock, pBlock->m_nDirtyMask & pBlock->m_nActiveMask);
        pBlock->m_nDirtyMask = 0;
    };
    for (std::uint32_t i = kSharedBlockTransform; i <= kSharedBlockCamera; ++i) plain(apBlocks[i]);
    commitGeneral(pGeneral, pGeneral->m_block.m_nDirtyMask & nGeneralRead);
    pGeneral->m_block.m_nDirtyMask = 0;
    for (std::uint32_t i = kShaderBlockOption; i < kContextBlockSlotCount; ++i)
        if (apBlocks[i]) plain(apBlocks[i]);
}

using StageFlush = bool (*)(ShaderParameterBlock*, ParameterCommandCursor*, std::uint64_t);
using ListedStageFlush = bool (*)(ListedShaderParameterBlock*, ParameterCommandCursor*, std::uint64_t);

// The commit blocks' rows as constant writes of one stage at the cursor.
void CommitStageRows(ShaderParameterBlock* const (&apBlocks)[kContextBlockSlotCount],
                     ListedShaderParameterBlock* pGeneral, std::uint64_t nGeneralRead, ParameterCommandCursor* pCursor,
                     StageFlush flush, ListedStageFlush flushListed)
{
    ForEachCommitBlock(
        apBlocks, pGeneral, nGeneralRead,
        [=](ShaderParameterBlock* pBlock, std::uint64_t nMask) { flush(pBlock, pCursor, nMask); },
        [=](ListedShaderParameterBlock* pListed, std::uint64_t nMask) { flushListed(pListed, pCursor, nMask); });
}

} // namespace

void ShaderSharedContext::CommitConstantsForTarget(ShaderComputeTarget* pTarget)
{
    ForEachCommitBlock(
        m_apBlocks, &m_general.m_listed, GeneralRowsRead(),
        [pTarget](ShaderParameterBlock* pBlock, std::uint64_t nMask) {
            CommitParameterRowsForTarget(pBlock, pTarget, nMask);
        },
        [pTarget](ListedShaderParameterBlock* pListed, std::uint64_t nMask) {
            CommitListedParameterRowsForTarget(pListed, pTarget, nMask);
        });
    ComputePendingScatterConstants();
}

void ShaderSharedContext::CommitPixelConstants()
{
    CommitStageRows(m_apBlocks, &m_general.m_listed, GeneralRowsRead(), GetDeviceCommandCursor(m_pDevice),
                    FlushPixelParameters, FlushPixelParametersListed);
}

void ShaderSharedContext::CommitVertexConstants()
{
    const std::uint64_t nObjectRows = RowBit(kRow_mL2P) | RowBit(kRow_mL2WT);
    const std::uint64_t nTransformRows = RowBit(kRow_mL2W) | RowBit(kRow_mW2P) | RowBit(kRow_mW2S);
    if ((GeneralRowsRead() & nObjectRows) && (m_apBlocks[kSharedBlockTransform]->m_nDirtyMask & nTransformRows))
        UpdateObjectMatrices();
    CommitStageRows(m_apBlocks, &m_general.m_listed, GeneralRowsRead(), GetDeviceCommandCursor(m_pDevice),
                    FlushVertexParameters, FlushVertexParametersListed);
}

} // namespace vexa
