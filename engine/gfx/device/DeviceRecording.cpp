// The recording side of the graphics device: render targets, viewports,
// textures, constant buffers, screen draws and the frame bracket, recorded
// as display-list commands against the device's shadow of the replayed
// state (GraphicsDevice.h).

#include "engine/gfx/device/DisplayListCommands.h"
#include "engine/gfx/device/DisplayListSegments.h"
#include "engine/gfx/device/GraphicsDevice.h"
#include "engine/gfx/device/FramePresentation.h"
#include "engine/gfx/device/RenderTargets.h"
#include "engine/gfx/device/ShaderObjects.h"
#include "engine/gfx/device/Textures.h"
#include "host/Thread.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace vexa {

namespace {

host::gpu::CGpuResource* ResourceOfSurface(const RenderTargetSurface* pSurface)
{
    return pSurface && pSurface->m_targetView ? pSurface->m_targetView->Resource() : nullptr;
}

std::uint64_t SamplerKeyOf(const TextureDescription& texture)
{
    std::uint64_t nKey = 0;
    static_assert(sizeof texture.m_anSamplerWords + sizeof texture.m_nSamplerExtra == 8);
    std::memcpy(&nKey, texture.m_anSamplerWords, 4);
    std::memcpy(reinterpret_cast<std::uint8_t*>(&nKey) + 4, &texture.m_nSamplerExtra, 4);
    return nKey;
}

// The rectangle a clear of the set covers as replay computes it: viewport 0,
// limited by scissor 0 while the scissor test is on.
void EffectiveClearRect(const std::int32_t* pViewport, const std::int32_t* pScissor, bool bScissor,
                        std::int32_t* pOut)
{
    std::int32_t x = pViewport[0], y = pViewport[1], w = pViewport[2], h = pViewport[3];
    if (bScissor) {
        const std::int32_t sx = pScissor[0], sy = pScissor[1];
        const std::int32_t nw = std::min(w - std::max(0, sx - x), pScissor[2]);
        const std::int32_t nh = std::min(h - std::max(0, sy - y), pScissor[3]);
        x = std::max(x, sx);
        y = std::max(y, sy);
        w = nw;
        h = nh;
    }
    pOut[0] = x;
    pOut[1] = y;
    pOut[2] = w;
    pOut[3] = h;
}

} // namespace

// ---- Words ------------------------------------------------------------------------------

ParameterCommandCursor* CGraphicsDevice::GetCommandCursor() const
{
    if (m_pAttachedCursor) return m_pAttachedCursor;
    return m_pSegments ? m_pSegments->GetCursor() : nullptr;
}

ParameterCommandCursor* GetDeviceCommandCursor(CGraphicsDevice* pDevice)
{
    return pDevice ? pDevice->GetCommandCursor() : nullptr;
}

void AttachDeviceCommandCursor(CGraphicsDevice* pDevice, ParameterCommandCursor* pCursor)
{
    if (pDevice) pDevice->m_pAttachedCursor = pCursor;
}

std::uint32_t* CGraphicsDevice::ReserveCommand(std::uint32_t nWords)
{
    return m_pSegments ? m_pSegments->Reserve(nWords) : nullptr;
}

void CGraphicsDevice::CommitCommand(std::uint32_t* pEnd)
{
    m_pSegments->GetCursor()->m_pNext = pEnd;
}

bool CGraphicsDevice::RecordWords(const std::uint32_t* pWords, std::uint32_t nWords)
{
    return m_pSegments && m_pSegments->Record(pWords, nWords);
}

bool CGraphicsDevice::RecordScreenDraw(const std::uint32_t* pWords, std::uint32_t nWords)
{
    if (!RecordWords(pWords, nWords)) return false;
    m_pSegments->SpendBudget();
    return true;
}

// ---- Textures ---------------------------------------------------------------------------

bool CGraphicsDevice::RecordBindTexture(std::uint32_t nStage, std::uint32_t nSlot, std::uint64_t nKey,
                                        host::gpu::CGpuView* pView)
{
    std::uint32_t anWords[5];
    PutPointer(PutQword(PutWord(anWords, CommandWord(kCmdBindTexture, nStage, nSlot)), nKey), pView);
    return RecordWords(anWords, 5);
}

bool CGraphicsDevice::RecordBindTextureCommand(std::uint32_t nStage, std::uint32_t nSlot,
                                               const TextureDescription* pTexture)
{
    if (nStage >= kShaderStageCount || nSlot >= kSamplerSlotCount) return false;
    return BindShadowed(nStage, nSlot, pTexture ? SamplerKeyOf(*pTexture) : kDefaultSamplerKey,
                        pTexture ? pTexture->m_views[pTexture->ActiveViewSet()].Get() : nullptr,
                        pTexture ? pTexture->m_resource.Get() : nullptr);
}

bool CGraphicsDevice::BindShadowed(std::uint32_t nStage, std::uint32_t nSlot, std::uint64_t nKey,
                                   host::gpu::CGpuView* pView, const host::gpu::CGpuResource* pResource)
{
    if (m_apViews[nStage][nSlot] == pView && m_anSamplerKeys[nStage][nSlot] == nKey) return true;
    if (!RecordBindTexture(nStage, nSlot, nKey, pView)) return false;
    m_apViews[nStage][nSlot] = pView;
    m_anSamplerKeys[nStage][nSlot] = nKey;
    m_apBoundTextures[nStage][nSlot] = pResource;
    return true;
}

bool CGraphicsDevice::BindTextureSubresourceView(std::uint32_t nStage, std::uint32_t nSlot, TextureObject* pTexture,
                                                 std::uint32_t nView)
{
    if (!pTexture || !pTexture->m_pMipViews || nView >= pTexture->m_description.MipCount() ||
        !pTexture->m_pMipViews[nView])
        return false;
    // The mip view stands in for view set 0 of a copy of the record, so the
    // texture itself never changes.
    TextureDescription stand;
    stand.m_resource = pTexture->m_description.m_resource;
    stand.m_views[0] = pTexture->m_pMipViews[nView];
    stand.m_nFlags = pTexture->m_description.m_nFlags & 0x7FFF;
    std::copy_n(pTexture->m_description.m_anSamplerWords, 2, stand.m_anSamplerWords);
    stand.m_nSamplerExtra = pTexture->m_description.m_nSamplerExtra;
    return RecordBindTextureCommand(nStage, nSlot, &stand);
}

bool CGraphicsDevice::BindTextureAsFormat(std::uint32_t nStage, std::uint32_t nSlot, TextureDescription* pTexture,
                                          std::uint32_t nFormat)
{
    if (!pTexture || nFormat == pTexture->FormatCode()) return RecordBindTextureCommand(nStage, nSlot, pTexture);
    if (nStage >= kShaderStageCount || nSlot >= kSamplerSlotCount) return false;
    if (!pTexture->m_extraView || pTexture->m_nExtraViewFormat != nFormat) {
        pTexture->m_extraView = {};
        pTexture->m_nExtraViewFormat = 125;
        host::gpu::CGpuTexture* const pResource = pTexture->m_resource.Get();
        const std::uint32_t nViewSet = pTexture->ActiveViewSet();
        const std::uint32_t nMips = pTexture->MipCount();
        host::gpu::GpuRef<host::gpu::CGpuView> view;
        if (pResource) {
            switch (pTexture->Kind()) {
            case kTextureKind2D:
                view = Create2DShaderViewForFormat(this, pResource, nFormat, nViewSet, nMips, false);
                break;
            case kTextureKind2DArray:
                view = Create2DShaderViewForFormat(this, pResource, nFormat, nViewSet, nMips, true);
                break;
            case kTextureKindCube: view = CreateCubeShaderView(this, pResource, nFormat, nViewSet, nMips, false); break;
            case kTextureKindCubeArray:
                view = CreateCubeShaderView(this, pResource, nFormat, nViewSet, nMips, true);
                break;
            case kTextureKindVolume: view = CreateVolumeShaderView(this, pResource, nFormat, nViewSet, nMips); break;
            default: break;
            }
        }
        if (!view) return false;
        pTexture->m_extraView = std::move(view);
        pTexture->m_nExtraViewFormat = static_cast<std::uint8_t>(nFormat);
    }
    // The shadow takes the extra view, so that binding the texture's own
    // view there afterwards is recorded again.
    return BindShadowed(nStage, nSlot, SamplerKeyOf(*pTexture), pTexture->m_extraView.Get(),
                        pTexture->m_resource.Get());
}

void CGraphicsDevice::UnbindTextureEverywhere(const host::gpu::CGpuResource* pResource)
{
    if (!pResource) return;
    for (std::uint32_t nStage = 0; nStage < kShaderStageCount; ++nStage) {
        for (std::uint32_t nSlot = 0; nSlot < kBoundTextureSlots; ++nSlot) {
            if (m_apBoundTextures[nStage][nSlot] != pResource) continue;
            if (!m_apViews[nStage][nSlot] && m_anSamplerKeys[nStage][nSlot] == kDefaultSamplerKey) continue;
            if (!RecordBindTexture(nStage, nSlot, kDefaultSamplerKey, nullptr)) continue;
            m_apViews[nStage][nSlot] = nullptr;
            m_anSamplerKeys[nStage][nSlot] = kDefaultSamplerKey;
            m_apBoundTextures[nStage][nSlot] = nullptr;
        }
    }
}

// ---- Constant buffers -------------------------------------------------------------------

bool CGraphicsDevice::RecordSetConstantBuffer(std::uint32_t nStage, std::uint32_t nSlot,
                                              ConstantBufferObject* pBuffer)
{
    if (nStage >= kShaderStageCount || nSlot >= kConstantBufferSlotCount) return false;
    const bool bInline = pBuffer && pBuffer->m_pShadow && pBuffer->m_nWriteCount != pBuffer->m_nUploadedCount;
    const auto nBytes = bInline ? static_cast<std::uint32_t>(pBuffer->m_nRequestedSize) : 0u;
    const std::uint32_t nWords = 3 + (nBytes + 3) / 4;
    std::uint32_t* p = ReserveCommand(nWords);
    if (!p) return false;
    p = PutWord(p, CommandWord(kCmdSetConstantBuffer, nSlot | (nStage & 0xF) << 8 | (bInline ? 1u : 0u) << 12));
    p = PutPointer(p, pBuffer);
    if (bInline) {
        p = PutBytes(p, pBuffer->m_pShadow, nBytes);
        pBuffer->m_nUploadedCount = pBuffer->m_nWriteCount;
    }
    CommitCommand(p);
    return true;
}

// ---- Render targets ---------------------------------------------------------------------

bool CGraphicsDevice::PushTargets(RenderTargetSurface* const* ppColour, RenderTargetSurface* pDepth,
                                  std::uint32_t nCount, bool bKeepDepth, bool bFullViewport, std::uint32_t nClearFlags,
                                  std::uint32_t nClearColour, float fClearDepth, std::uint32_t nClearStencil)
{
    if (nCount > kSetColourTargets || !m_pSegments) return false;
    const RenderTargetSet* const pCurrent = GetCurrentSet();
    RenderTargetSurface* apColour[kSetColourTargets] = {};
    for (std::uint32_t i = 0; i < nCount; ++i)
        apColour[i] = ppColour && ppColour[i] ? ppColour[i] : pCurrent ? pCurrent->m_apColour[i] : nullptr;
    if (bKeepDepth && !pDepth && pCurrent) pDepth = pCurrent->m_pDepth;

    const std::uint32_t nWords = 6 + 2 * nCount + (bFullViewport ? 0 : 8);
    // The words are had before the set is pushed, so a refusal leaves the
    // shadow as it was.
    std::uint32_t* p = ReserveCommand(nWords);
    if (!p) return false;
    RenderTargetSet* const pSet = PushRenderTargetSet(apColour, nCount, pDepth);
    if (!pSet) return false;
    p = PutWord(p, CommandWord(kCmdPushRenderTargets));
    p = PutWord(p, nCount | (bFullViewport ? 1u : 0u) << 8 | (nClearFlags & 0xFF) << 16 | (nClearStencil & 0xFF) << 24);
    p = PutWord(p, nClearColour);
    p = PutFloat(p, fClearDepth);
    p = PutPointer(p, pDepth);
    for (std::uint32_t i = 0; i < nCount; ++i) p = PutPointer(p, apColour[i]);
    if (!bFullViewport) {
        std::memcpy(p, pSet->m_pViewports[0], 16);
        std::memcpy(p + 4, pSet->m_pScissors[0], 16);
        p += 8;
    }
    CommitCommand(p);

    for (std::uint32_t i = 0; i < nCount; ++i) UnbindTextureEverywhere(ResourceOfSurface(apColour[i]));
    UnbindTextureEverywhere(ResourceOfSurface(pDepth));

    if (nClearFlags & 0x3F) {
        // The replayed clear draws a quad with shaders of its own when it
        // does not cover the whole target: the shaders bound after it must
        // then be recorded even when the shadow holds them already.
        const RenderTargetSurface* const pSize = pSet->m_pSizeSurface;
        const std::int32_t anWhole[4] = {0, 0, static_cast<std::int32_t>(pSize->m_nWidth),
                                         static_cast<std::int32_t>(pSize->m_nHeight)};
        std::int32_t anRect[4];
        EffectiveClearRect(bFullViewport ? anWhole : pSet->m_pViewports[0],
                           bFullViewport ? anWhole : pSet->m_pScissors[0], m_bScissor, anRect);
        const bool bWhole = anRect[0] == 0 && anRect[1] == 0 && anRect[2] == anWhole[2] && anRect[3] == anWhole[3];
        if (!bWhole && !m_bScreenMode) {
            m_apShaders[kVertexStage] = nullptr;
            m_apShaders[kPixelStage] = nullptr;
        }
    }
    return true;
}

bool CGraphicsDevice::SetRenderTargets(RenderTargetSurface* const* ppColour, RenderTargetSurface* pDepth,
                                       std::uint32_t nCount, bool bFullViewport, std::uint32_t nClearFlags,
                                       std::uint32_t nClearColour, float fClearDepth, std::uint32_t nClearStencil)
{
    return PushTargets(ppColour, pDepth, nCount, true, bFullViewport, nClearFlags, nClearColour, fClearDepth,
                       nClearStencil);
}

bool CGraphicsDevice::SetColorRenderTargets(RenderTargetSurface* const* ppColour, std::uint32_t nCount,
                                            bool bFullViewport, std::uint32_t nClearFlags,
                                            std::uint32_t nClearColour)
{
    return PushTargets(ppColour, nullptr, nCount, false, bFullViewport, nClearFlags, nClearColour, 1.0f, 0);
}

bool CGraphicsDevice::SetDepthTarget(RenderTargetSurface* pDepth, bool bFullViewport, std::uint32_t nClearFlags,
                                     float fClearDepth, std::uint32_t nClearStencil)
{
    return PushTargets(nullptr, pDepth, 0, true, bFullViewport, nClearFlags, 0, fClearDepth, nClearStencil);
}

bool CGraphicsDevice::RecordResolveRenderTargets(std::uint32_t nFlags)
{
    RenderTargetSet* const pSet = GetCurrentSet();
    if (!pSet || !m_pSegments) return false;
    *pSet = RenderTargetSet{};
    --m_nSetIndex;
    // The targets the replayed pop binds again must not stay bound as
    // textures.
    if (RenderTargetSet* const pTop = GetCurrentSet()) {
        pTop->m_nViewportCount = 1;
        for (std::int32_t i = 0; i < pTop->m_nColourCount; ++i)
            UnbindTextureEverywhere(ResourceOfSurface(pTop->m_apColour[i]));
        UnbindTextureEverywhere(ResourceOfSurface(pTop->m_pDepth));
    }
    const std::uint32_t anWords[2] = {CommandWord(kCmdPopRenderTargets), nFlags};
    return RecordWords(anWords, 2);
}

std::uint32_t CGraphicsDevice::GetCurrentColorTargetCount() const
{
    const RenderTargetSet* const pSet = GetCurrentSet();
    return pSet ? static_cast<std::uint32_t>(pSet->m_nColourCount) : 0;
}

RenderTargetSurface* CGraphicsDevice::GetCurrentColorTarget(std::uint32_t nIndex) const
{
    const RenderTargetSet* const pSet = GetCurrentSet();
    return pSet && nIndex < static_cast<std::uint32_t>(pSet->m_nColourCount) ? pSet->m_apColour[nIndex] : nullptr;
}

RenderTargetSurface* CGraphicsDevice::GetCurrentDepthTarget() const
{
    const RenderTargetSet* const pSet = GetCurrentSet();
    return pSet ? pSet->m_pDepth : nullptr;
}

// ---- Viewport and scissor -------------------------------------------------------------------

bool CGraphicsDevice::SetViewport(const ViewportRecord& viewport)
{
    RenderTargetSet* const pSet = GetCurrentSet();
    if (!pSet) return false;
    const std::int32_t anRect[4] = {viewport.m_nX, viewport.m_nY, viewport.m_nWidth, viewport.m_nHeight};
    // Scissor 0 follows the viewport; when that changes it, the scissor is
    // recorded too, or replay would keep the old one.
    const bool bScissorChanges = std::memcmp(pSet->m_pScissors[0], anRect, sizeof anRect) != 0;
    const std::uint32_t nWords = 7 + (bScissorChanges ? 5 : 0);
    std::uint32_t* p = ReserveCommand(nWords);
    if (!p) return false;
    p = PutWord(p, CommandWord(kCmdSetViewports, 1));
    std::memcpy(p, anRect, sizeof anRect);
    p = PutFloat(PutFloat(p + 4, viewport.m_fMinDepth), viewport.m_fMaxDepth);
    if (bScissorChanges) {
        p = PutWord(p, CommandWord(kCmdSetScissorRects, 1));
        std::memcpy(p, anRect, sizeof anRect);
        p += 4;
    }
    CommitCommand(p);
    std::memcpy(pSet->m_pViewports[0], anRect, sizeof anRect);
    std::memcpy(pSet->m_pScissors[0], anRect, sizeof anRect);
    m_afMinDepth[0] = viewport.m_fMinDepth;
    m_afMaxDepth[0] = viewport.m_fMaxDepth;
    pSet->m_nViewportCount = 1;
    return true;
}

bool CGraphicsDevice::SetScissorRect(const ScissorRecord& scissor)
{
    RenderTargetSet* const pSet = GetCurrentSet();
    if (!pSet) return false;
    const std::int32_t anRect[4] = {scissor.m_nX, scissor.m_nY, scissor.m_nWidth, scissor.m_nHeight};
    std::uint32_t* p = ReserveCommand(5);
    if (!p) return false;
    p = PutWord(p, CommandWord(kCmdSetScissorRects, 1));
    std::memcpy(p, anRect, sizeof anRect);
    CommitCommand(p + 4);
    std::memcpy(pSet->m_pScissors[0], anRect, sizeof anRect);
    return true;
}

bool CGraphicsDevice::GetViewport(ViewportRecord* pViewport) const
{
    if (!pViewport) return false;
    const RenderTargetSet* const pSet = GetCurrentSet();
    if (!pSet) {
        *pViewport = ViewportRecord{0, 0, 0, 0, 0.0f, 0.0f};
        return false;
    }
    const std::int32_t* const r = pSet->m_pViewports[0];
    *pViewport = ViewportRecord{r[2], r[3], r[0], r[1], m_afMinDepth[0], m_afMaxDepth[0]};
    return true;
}

bool CGraphicsDevice::GetScissorRect(ScissorRecord* pScissor) const
{
    if (!pScissor) return false;
    const RenderTargetSet* const pSet = GetCurrentSet();
    if (!pSet) {
        *pScissor = ScissorRecord{};
        return false;
    }
    const std::int32_t* const r = pSet->m_pScissors[0];
    *pScissor = ScissorRecord{r[0], r[1], r[2], r[3]};
    return true;
}

// ---- Screen-space drawing -------------------------------------------------------------------

bool CGraphicsDevice::PushRenderState()
{
    if (!RecordWords(std::array{CommandWord(kCmdPushRenderState)}.data(), 1)) return false;
    m_savedScreen.m_bDepthTest = m_bDepthTest;
    m_savedScreen.m_nCullMode = m_nCullMode;
    m_savedScreen.m_nClipPlaneMask = m_nClipPlaneMask;
    m_savedScreen.m_pStream = m_apStreams[0];
    m_savedScreen.m_nStride = m_anStreamStrides[0];
    m_savedScreen.m_nOffset = m_anStreamOffsets[0];
    m_savedScreen.m_pDeclaration = m_pDeclaration;
    m_savedScreen.m_pIndexBuffer = m_pIndexBuffer;
    m_bDepthTest = false;
    m_nCullMode = 1;
    m_nClipPlaneMask = 0;
    m_apShaders[kVertexStage] = ScreenVertexShader();
    m_apShaders[kPixelStage] = DrawModePixelShader();
    m_pDeclaration = m_pScreenDeclaration;
    m_bScreenMode = true;
    return true;
}

bool CGraphicsDevice::PopRenderState()
{
    if (!RecordWords(std::array{CommandWord(kCmdPopRenderState)}.data(), 1)) return false;
    m_bDepthTest = m_savedScreen.m_bDepthTest;
    m_nCullMode = m_savedScreen.m_nCullMode;
    m_nClipPlaneMask = m_savedScreen.m_nClipPlaneMask;
    m_apStreams[0] = m_savedScreen.m_pStream;
    m_anStreamStrides[0] = m_savedScreen.m_nStride;
    m_anStreamOffsets[0] = m_savedScreen.m_nOffset;
    m_pDeclaration = m_savedScreen.m_pDeclaration;
    m_pIndexBuffer = m_savedScreen.m_pIndexBuffer;
    m_apShaders[kVertexStage] = nullptr;
    m_apShaders[kPixelStage] = nullptr;
    m_bScreenMode = false;
    return true;
}

bool CGraphicsDevice::RecordSetDrawMode(std::uint32_t nMode, ShaderProgramObject* pCustomPixelShader)
{
    if (nMode == m_nDrawMode && pCustomPixelShader == m_pCustomPixelShader) return true;
    std::uint32_t anWords[3];
    PutPointer(PutWord(anWords, CommandWord(kCmdSetDrawMode, nMode)), pCustomPixelShader);
    if (!RecordWords(anWords, 3)) return false;
    m_nDrawMode = nMode;
    m_pCustomPixelShader = pCustomPixelShader;
    if (pCustomPixelShader) pCustomPixelShader->m_bRecorded = true;
    if (m_bScreenMode) m_apShaders[kPixelStage] = DrawModePixelShader();
    return true;
}

bool CGraphicsDevice::RecordDrawRect(const float afRect[4], const float afTexture[4], std::uint32_t nColour,
                                     float fDepth)
{
    std::uint32_t anWords[11];
    std::uint32_t* p = PutWord(anWords, CommandWord(kCmdDrawRect));
    for (int i = 0; i < 4; ++i) p = PutFloat(p, afRect[i]);
    for (int i = 0; i < 4; ++i) p = PutFloat(p, afTexture[i]);
    PutFloat(PutWord(p, nColour), fDepth);
    return RecordScreenDraw(anWords, 11);
}

bool CGraphicsDevice::RecordDrawRectInt(const std::int32_t anRect[4], const float afTexture[4], std::uint32_t nColour,
                                        float fDepth)
{
    float afRect[4];
    for (int i = 0; i < 4; ++i) afRect[i] = static_cast<float>(anRect[i]);
    return RecordDrawRect(afRect, afTexture, nColour, fDepth);
}

bool CGraphicsDevice::RecordDrawColoredQuad(const float afPositions[8], const float afTexture[8],
                                            const std::uint32_t anColours[4], float fDepth)
{
    std::uint32_t anWords[22];
    std::uint32_t* p = PutWord(anWords, CommandWord(kCmdDrawColoredQuad));
    for (int i = 0; i < 8; ++i) p = PutFloat(p, afPositions[i]);
    for (int i = 0; i < 8; ++i) p = PutFloat(p, afTexture[i]);
    for (int i = 0; i < 4; ++i) p = PutWord(p, anColours[i]);
    PutFloat(p, fDepth);
    return RecordScreenDraw(anWords, 22);
}

bool CGraphicsDevice::RecordDrawColoredQuadInt(const std::int32_t anPositions[8], const float afTexture[8],
                                               const std::uint32_t anColours[4], float fDepth)
{
    float afPositions[8];
    for (int i = 0; i < 8; ++i) afPositions[i] = static_cast<float>(anPositions[i]);
    return RecordDrawColoredQuad(afPositions, afTexture, anColours, fDepth);
}

bool CGraphicsDevice::RecordDrawLine(float fX0, float fY0, float fX1, float fY1, std::uint32_t nColour, float fDepth)
{
    std::uint32_t anWords[7];
    std::uint32_t* p = PutWord(anWords, CommandWord(kCmdDrawLine));
    for (const float f : {fX0, fY0, fX1, fY1}) p = PutFloat(p, f);
    PutFloat(PutWord(p, nColour), fDepth);
    return RecordScreenDraw(anWords, 7);
}

bool CGraphicsDevice::RecordCopyTextureRect(std::uint32_t nIndex, const std::int32_t* pSourceRect,
                                            RenderTargetSurface* pDestination, const std::int32_t* pDestinationRect)
{
    const RenderTargetSurface* const pSource = GetCurrentColorTarget(nIndex);
    if (!pSource || !pDestination) return false;
    const std::int32_t anSource[4] = {0, 0, static_cast<std::int32_t>(pSource->m_nWidth),
                                      static_cast<std::int32_t>(pSource->m_nHeight)};
    const std::int32_t anDestination[4] = {0, 0, static_cast<std::int32_t>(pDestination->m_nWidth),
                                           static_cast<std::int32_t>(pDestination->m_nHeight)};
    std::uint32_t anWords[11];
    anWords[0] = CommandWord(kCmdCopyTextureRect, nIndex);
    std::memcpy(anWords + 1, pSourceRect ? pSourceRect : anSource, 16);
    std::memcpy(anWords + 5, pDestinationRect ? pDestinationRect : anDestination, 16);
    PutPointer(anWords + 9, pDestination);
    return RecordScreenDraw(anWords, 11);
}

// ---- Frame bracket and reset --------------------------------------------------------------

bool CGraphicsDevice::RecordBeginFrame(std::uint32_t nClearFlags, std::uint32_t nClearColour, float fClearDepth,
                                       std::uint32_t nClearStencil)
{
    if (!m_pSegments || !m_pColourSurface) return false;
    // An external device without a swap chain renders into whatever targets
    // its owner has bound: they become this frame's back buffer.
    if (m_settings.m_pExternalDevice && !GetSwapChain() && !AdoptCurrentRenderTargets(this)) return false;
    std::uint32_t* p = ReserveCommand(3);
    if (!p) return false;
    RenderTargetSurface* pColour = m_pColourSurface;
    RenderTargetSet* const pSet = PushRenderTargetSet(&pColour, 1, m_pDepthSurface);
    if (!pSet) return false;
    const std::int32_t anWhole[4] = {0, 0, static_cast<std::int32_t>(pColour->m_nWidth),
                                     static_cast<std::int32_t>(pColour->m_nHeight)};
    std::memcpy(pSet->m_pViewports[0], anWhole, sizeof anWhole);
    std::memcpy(pSet->m_pScissors[0], anWhole, sizeof anWhole);
    p = PutWord(p, CommandWord(kCmdBeginFrame, nClearFlags, nClearStencil));
    CommitCommand(PutFloat(PutWord(p, nClearColour), fClearDepth));
    m_nReplayThreadId = host::CurrentThreadId();
    return true;
}

bool CGraphicsDevice::RecordEndFrame(std::uint32_t nPopFlags)
{
    if (!m_pSegments) return false;
    DrawBackBufferLetterboxed(this);
    std::uint32_t* const p = ReserveCommand(2);
    if (!p) return false;
    if (RenderTargetSet* const pSet = GetCurrentSet()) {
        *pSet = RenderTargetSet{};
        --m_nSetIndex;
    }
    // The render thread has closed the frame before (the last frame end
    // waited for its work): its counters are settled.
    if (m_pRenderExecutor) {
        m_nLastFrameDraws = m_pRenderExecutor->m_nLastFrameDraws;
        m_nLastFrameScreenBatches = m_pRenderExecutor->m_nLastFrameScreenBatches;
        m_nLastFrameDispatches = m_pRenderExecutor->m_nLastFrameDispatches;
    }
    CommitCommand(PutWord(PutWord(p, CommandWord(kCmdEndFrame)), nPopFlags));
    ResetStateCache();
    for (auto& stage : m_apBoundTextures) std::fill(std::begin(stage), std::end(stage), nullptr);
    m_pSegments->FlushDisplayList(true);
    return true;
}

bool CGraphicsDevice::ResetDeviceBindings()
{
    if (GetCurrentSet() || !m_pSegments) return false;
    auto recordNull = [this](std::uint32_t nCommand) {
        std::uint32_t anWords[3];
        PutPointer(PutWord(anWords, CommandWord(nCommand)), nullptr);
        return RecordWords(anWords, 3);
    };
    if (m_pScreenVertexShader && recordNull(kCmdSetScreenVertexShader)) m_pScreenVertexShader = nullptr;
    if (m_nDrawMode != 0 || m_pCustomPixelShader) RecordSetDrawMode(0, nullptr);
    static constexpr struct {
        std::uint32_t m_nStage, m_nCommand;
    } kShaderCommands[] = {{kPixelStage, kCmdSetPixelShader},     {kVertexStage, kCmdSetVertexShader},
                           {kGeometryStage, kCmdSetGeometryShader}, {kHullStage, kCmdSetHullShader},
                           {kDomainStage, kCmdSetDomainShader},     {kComputeStage, kCmdSetComputeShader}};
    for (const auto& shader : kShaderCommands)
        if (m_apShaders[shader.m_nStage] && recordNull(shader.m_nCommand)) m_apShaders[shader.m_nStage] = nullptr;
    if (m_pIndexBuffer && recordNull(kCmdSetIndexBuffer)) m_pIndexBuffer = nullptr;
    for (std::uint32_t nSlot = 0; nSlot < kBoundTextureSlots; ++nSlot)
        RecordBindTextureCommand(kPixelStage, nSlot, nullptr);
    if (m_pDeclaration && recordNull(kCmdSetVertexDeclaration)) m_pDeclaration = nullptr;
    for (std::uint32_t nSlot = 0; nSlot < kVertexStreamCount; ++nSlot) {
        if (!m_apStreams[nSlot] && !m_anStreamStrides[nSlot] && !m_anStreamOffsets[nSlot]) continue;
        std::uint32_t anWords[4];
        PutPointer(PutWord(PutWord(anWords, CommandWord(kCmdSetVertexBuffer, nSlot)), 0), nullptr);
        if (!RecordWords(anWords, 4)) continue;
        m_apStreams[nSlot] = nullptr;
        m_anStreamStrides[nSlot] = 0;
        m_anStreamOffsets[nSlot] = 0;
    }
    return true;
}

} // namespace vexa
