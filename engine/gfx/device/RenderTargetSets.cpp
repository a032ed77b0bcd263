#include "engine/gfx/device/DisplayListExecutor.h"
#include "engine/gfx/device/DisplayListCommands.h"
#include "engine/gfx/device/GpuBuffers.h"
#include "engine/gfx/device/GraphicsDevice.h"
#include "engine/gfx/device/RenderTargets.h"
#include "engine/gfx/device/ShaderObjects.h"
#include "engine/gfx/device/TextureFormats.h"
#include "engine/gfx/device/Textures.h"
#include "engine/gfx/device/VertexDeclarations.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace vexa {

using host::gpu::GpuRef;

namespace {

std::uint32_t ArraySizeOf(const RenderTargetSurface* pSurface)
{
    return pSurface->m_texture ? pSurface->m_texture->Desc().arraySize : 1;
}

// Surfaces bound together share width, height, array size and samples.
bool SameShape(const RenderTargetSurface* pA, const RenderTargetSurface* pB)
{
    return pA->m_nWidth == pB->m_nWidth && pA->m_nHeight == pB->m_nHeight && ArraySizeOf(pA) == ArraySizeOf(pB) &&
           pA->m_nMultisampleIndex == pB->m_nMultisampleIndex;
}

host::gpu::CGpuResource* ResourceOf(const RenderTargetSurface* pSurface)
{
    return pSurface && pSurface->m_targetView ? pSurface->m_targetView->Resource() : nullptr;
}

// The subresource a surface's target view starts at: its mip of its first
// slice.
std::uint32_t SurfaceSubresource(const RenderTargetSurface* pSurface)
{
    const host::gpu::ViewDesc& view = pSurface->m_targetView->Desc();
    const std::uint32_t nMips = pSurface->m_texture ? pSurface->m_texture->Desc().mipLevels : 1;
    return view.firstArraySlice * nMips + view.mipSlice;
}

bool IsPlain2DView(const host::gpu::CGpuView* pView)
{
    const host::gpu::ViewDimension e = pView->Desc().dimension;
    return e == host::gpu::ViewDimension::Texture2D || e == host::gpu::ViewDimension::Texture2DArray;
}

// A shader view of the surface's mip and slices, to draw it into another
// surface: colour targets are read in the format of their target view (an
// sRGB target reads as sRGB), depth targets through their readable copy in
// the depth format's shader format. The view is kept in the surface's
// extra view and made again when the format asked for changes. Null for
// target views other than 2D and 2D arrays, and after a failed creation
// (reported to the device's error sink).
host::gpu::CGpuView* SurfaceSamplingView(CGraphicsDevice* pDevice, RenderTargetSurface* pSurface)
{
    if (!pDevice || !pSurface->m_targetView || !IsPlain2DView(pSurface->m_targetView.Get())) return nullptr;
    const host::gpu::ViewDesc& target = pSurface->m_targetView->Desc();
    const bool bDepth = IsDepthTextureFormat(pSurface->m_nFormat);
    host::gpu::ViewDesc desc;
    desc.format = bDepth ? GetShaderViewFormat(pSurface->m_nFormat, 0) : target.format;
    desc.dimension = target.dimension;
    desc.mostDetailedMip = target.mipSlice;
    desc.mipLevels = 1;
    desc.firstArraySlice = target.firstArraySlice;
    desc.arraySize = target.arraySize;
    host::gpu::CGpuTexture* const pResource =
        bDepth && pSurface->m_copyTexture ? pSurface->m_copyTexture.Get() : pSurface->m_texture.Get();
    if (!pResource || desc.format == host::gpu::Format::Unknown) return nullptr;
    if (const host::gpu::CGpuView* const pHad = pSurface->m_extraView.Get()) {
        const host::gpu::ViewDesc& had = pHad->Desc();
        if (pHad->Resource() == pResource && had.format == desc.format && had.dimension == desc.dimension &&
            had.mostDetailedMip == desc.mostDetailedMip && had.firstArraySlice == desc.firstArraySlice &&
            had.arraySize == desc.arraySize)
            return pSurface->m_extraView.Get();
    }
    GpuRef<host::gpu::CGpuView> view;
    if (pDevice->Report(pDevice->GetGpu()->CreateView(host::gpu::ViewKind::ShaderResource, pResource, &desc, &view)))
        return nullptr;
    pSurface->m_extraView = std::move(view);
    return pSurface->m_extraView.Get();
}

// A rectangle {left, top, right, bottom} inside a surface, not empty.
bool RectInside(const std::int32_t* r, const RenderTargetSurface* pSurface)
{
    return r[0] >= 0 && r[1] >= 0 && r[2] > r[0] && r[3] > r[1] &&
           r[2] <= static_cast<std::int32_t>(pSurface->m_nWidth) && r[3] <= static_cast<std::int32_t>(pSurface->m_nHeight);
}

void WholeRect(const RenderTargetSurface* pSurface, std::int32_t* r)
{
    r[0] = r[1] = 0;
    r[2] = static_cast<std::int32_t>(pSurface->m_nWidth);
    r[3] = static_cast<std::int32_t>(pSurface->m_nHeight);
}

// The rectangles of a copy, a null one standing for its whole surface;
// false when either is empty or lies outside its surface.
bool ResolveCopyRects(const std::int32_t* pSourceRect, const RenderTargetSurface* pSource,
                      const std::int32_t* pDestinationRect, const RenderTargetSurface* pDestination,
                      std::int32_t* s, std::int32_t* d)
{
    if (pSourceRect) std::copy_n(pSourceRect, 4, s);
    else WholeRect(pSource, s);
    if (pDestinationRect) std::copy_n(pDestinationRect, 4, d);
    else WholeRect(pDestination, d);
    return RectInside(s, pSource) && RectInside(d, pDestination);
}

// How a screen buffer is mapped: without overwrite when a batch appends
// behind earlier ones, with discard when it starts at 0. A deferred context
// maps with discard only: there every map discards, and the batch still
// writes and draws at its own position (the earlier batches have drawn).
host::gpu::MapType AppendMapType(const host::gpu::IGpuContext* pContext, bool bAppend)
{
    if (!bAppend || pContext->Type() == host::gpu::GpuContextType::Deferred) return host::gpu::MapType::WriteDiscard;
    return host::gpu::MapType::WriteNoOverwrite;
}

bool SameSize(const std::int32_t* s, const std::int32_t* d)
{
    return s[2] - s[0] == d[2] - d[0] && s[3] - s[1] == d[3] - d[1];
}

} // namespace

// ---- Sets ------------------------------------------------------------------------------------------

RenderTargetSet* CDisplayListExecutor::GetCurrentSet() const
{
    return m_pRenderTargetSets && m_nSetIndex >= 0 ? &m_pRenderTargetSets[m_nSetIndex] : nullptr;
}

RenderTargetSet* CDisplayListExecutor::PushRenderTargetSet(RenderTargetSurface* const* ppColour, std::uint32_t nCount,
                                                           RenderTargetSurface* pDepth)
{
    if (!m_pRenderTargetSets || nCount > kSetColourTargets ||
        m_nSetIndex + 1 >= static_cast<std::int32_t>(m_settings.m_nRenderTargetSets))
        return nullptr;
    if (nCount == 0 && !pDepth) return nullptr;
    for (std::uint32_t i = 0; i < nCount; ++i)
        if (!ppColour[i] || !SameShape(ppColour[i], ppColour[0])) return nullptr;
    if (pDepth && nCount > 0 && !SameShape(pDepth, ppColour[0])) return nullptr;
    FlushIfBatchOpen();
    RenderTargetSet& set = m_pRenderTargetSets[++m_nSetIndex];
    set = RenderTargetSet{};
    set.m_nColourCount = static_cast<std::int32_t>(nCount);
    for (std::uint32_t i = 0; i < nCount; ++i) set.m_apColour[i] = ppColour[i];
    set.m_pDepth = pDepth;
    set.m_pSizeSurface = nCount ? ppColour[0] : pDepth;
    set.m_nViewportCount = 1;
    // The recording side keeps the rectangles with the surface, so that it
    // finds its last ones on the next use.
    set.m_pScissors = m_bShadow ? set.m_pSizeSurface->m_anScissors : set.m_anScissors;
    set.m_pViewports = m_bShadow ? set.m_pSizeSurface->m_anViewports : set.m_anViewports;
    return &set;
}

void CDisplayListExecutor::UnbindResourceEverywhere(const host::gpu::CGpuResource* pResource)
{
    if (!pResource) return;
    for (std::uint32_t nStage = 0; nStage < kShaderStageCount; ++nStage) {
        for (std::uint32_t nSlot = 0; nSlot < kSamplerSlotCount; ++nSlot) {
            host::gpu::CGpuView* const pView = m_apViews[nStage][nSlot];
            if (!pView || pView->Resource() != pResource) continue;
            BindTexture(nStage, nSlot, kDefaultSamplerKey, nullptr);
        }
    }
}

void CDisplayListExecutor::ApplyRenderTargets()
{
    const RenderTargetSet* const pSet = GetCurrentSet();
    if (!pSet || !m_pContext) return;
    host::gpu::CGpuView* apTargets[kSetColourTargets] = {};
    const auto nCount = static_cast<std::uint32_t>(pSet->m_nColourCount);
    for (std::uint32_t i = 0; i < nCount; ++i) {
        UnbindResourceEverywhere(ResourceOf(pSet->m_apColour[i]));
        apTargets[i] = pSet->m_apColour[i]->m_targetView.Get();
    }
    UnbindResourceEverywhere(ResourceOf(pSet->m_pDepth));
    host::gpu::CGpuView* const pDepthView = pSet->m_pDepth ? pSet->m_pDepth->m_targetView.Get() : nullptr;
    if (nCount < m_nUsedRenderTargetUavs)
        m_pContext->SetRenderTargetsAndUnorderedAccessViews(nCount, apTargets, pDepthView, nCount,
                                                            m_nUsedRenderTargetUavs - nCount,
                                                            m_apRenderTargetUavs + nCount);
    else
        m_pContext->SetRenderTargets(nCount, apTargets, pDepthView);
    m_nDepthFormat = pSet->m_pDepth ? pSet->m_pDepth->m_nFormat : 125;
    m_bTargetMultisampled = pSet->m_pSizeSurface && pSet->m_pSizeSurface->m_nMultisampleIndex > 0;
    UpdateRasterizerKey();
    MarkDirty(kDirtyRasterizer);
}

void CDisplayListExecutor::ApplyCurrentSet()
{
    const RenderTargetSet* const pSet = GetCurrentSet();
    if (!pSet) return;
    ApplyRenderTargets();
    ApplyViewports(static_cast<std::uint32_t>(pSet->m_nViewportCount), pSet->m_pViewports);
    ApplyScissorRects(static_cast<std::uint32_t>(pSet->m_nViewportCount), pSet->m_pScissors);
}

bool CDisplayListExecutor::PushRenderTargets(RenderTargetSurface* const* ppColour, std::uint32_t nCount,
                                             RenderTargetSurface* pDepth, const std::int32_t* pViewport,
                                             const std::int32_t* pScissor, std::uint32_t nClearFlags,
                                             std::uint32_t nColour, float fDepth, std::uint32_t nStencil)
{
    RenderTargetSet* const pSet = PushRenderTargetSet(ppColour, nCount, pDepth);
    if (!pSet) return false;
    ApplyRenderTargets();
    const RenderTargetSurface* const pSize = pSet->m_pSizeSurface;
    const std::int32_t anWhole[4] = {0, 0, static_cast<std::int32_t>(pSize->m_nWidth),
                                     static_cast<std::int32_t>(pSize->m_nHeight)};
    std::memcpy(pSet->m_pViewports[0], pViewport ? pViewport : anWhole, sizeof anWhole);
    std::memcpy(pSet->m_pScissors[0], pScissor ? pScissor : anWhole, sizeof anWhole);
    ApplyViewports(1, pSet->m_pViewports);
    ApplyScissorRects(1, pSet->m_pScissors);
    Clear(nClearFlags, nColour, fDepth, nStencil);
    return true;
}

void CDisplayListExecutor::CopyDepthToReadable(const RenderTargetSurface* pDepth)
{
    if (!pDepth || !pDepth->m_copyTexture || !pDepth->m_texture || !m_pContext) return;
    host::gpu::CGpuTexture* const pSource = pDepth->m_texture.Get();
    host::gpu::CGpuTexture* const pCopy = pDepth->m_copyTexture.Get();
    // The surface's subresource is its mip; an array copies that mip of
    // every slice.
    const std::uint32_t nMip = pDepth->m_targetView ? pDepth->m_targetView->Desc().mipSlice : 0;
    const std::uint32_t nMips = pSource->Desc().mipLevels;
    const std::uint32_t nSlices = pSource->Desc().arraySize;
    if (nSlices < 2) {
        m_pContext->CopySubresourceRegion(pCopy, nMip, 0, 0, 0, pSource, nMip, nullptr);
        return;
    }
    for (std::uint32_t nSlice = 0; nSlice < nSlices; ++nSlice) {
        const std::uint32_t nSubresource = nSlice * nMips + nMip;
        m_pContext->CopySubresourceRegion(pCopy, nSubresource, 0, 0, 0, pSource, nSubresource, nullptr);
    }
}

void CDisplayListExecutor::PopRenderTargetSet(std::uint32_t nFlags)
{
    RenderTargetSet* const pSet = GetCurrentSet();
    if (!pSet) return;
    FlushIfBatchOpen();
    // Shaders that read the depth drawn here read the readable copy.
    if (nFlags & kPopCopyDepth) CopyDepthToReadable(pSet->m_pDepth);
    *pSet = RenderTargetSet{};
    --m_nSetIndex;
    if (RenderTargetSet* const pTop = GetCurrentSet()) {
        pTop->m_nViewportCount = 1;
        ApplyCurrentSet();
    }
}

void CDisplayListExecutor::ApplyViewports(std::uint32_t nCount, const std::int32_t (*pRects)[4])
{
    if (!m_pContext || !pRects) return;
    nCount = std::clamp(nCount, 1u, kSetRectangles);
    host::gpu::Viewport aViewports[kSetRectangles];
    for (std::uint32_t i = 0; i < nCount; ++i)
        aViewports[i] = {static_cast<float>(pRects[i][0]), static_cast<float>(pRects[i][1]),
                         static_cast<float>(pRects[i][2]), static_cast<float>(pRects[i][3]), m_afMinDepth[i],
                         m_afMaxDepth[i]};
    m_pContext->SetViewports(nCount, aViewports);
}

void CDisplayListExecutor::ApplyScissorRects(std::uint32_t nCount, const std::int32_t (*pRects)[4])
{
    if (!m_pContext || !pRects) return;
    nCount = std::clamp(nCount, 1u, kSetRectangles);
    host::gpu::ScissorRect aRects[kSetRectangles];
    for (std::uint32_t i = 0; i < nCount; ++i)
        aRects[i] = {pRects[i][0], pRects[i][1], pRects[i][0] + pRects[i][2], pRects[i][1] + pRects[i][3]};
    m_pContext->SetScissorRects(nCount, aRects);
}

void CDisplayListExecutor::SetViewports(std::uint32_t nCount, const ViewportRect* pViewports)
{
    RenderTargetSet* const pSet = GetCurrentSet();
    if (!pSet || !pViewports || nCount == 0) return;
    FlushIfBatchOpen();
    nCount = std::min(nCount, kSetRectangles);
    for (std::uint32_t i = 0; i < nCount; ++i) {
        const ViewportRect& v = pViewports[i];
        pSet->m_pViewports[i][0] = v.x;
        pSet->m_pViewports[i][1] = v.y;
        pSet->m_pViewports[i][2] = v.width;
        pSet->m_pViewports[i][3] = v.height;
        m_afMinDepth[i] = v.minDepth;
        m_afMaxDepth[i] = v.maxDepth;
    }
    pSet->m_nViewportCount = static_cast<std::int32_t>(nCount);
    ApplyViewports(nCount, pSet->m_pViewports);
    WriteViewportSize();
    if (m_bScreenMode) WriteScreenTransform();
}

void CDisplayListExecutor::SetScissorRects(std::uint32_t nCount, const std::int32_t (*pRects)[4])
{
    RenderTargetSet* const pSet = GetCurrentSet();
    if (!pSet || !pRects || nCount == 0) return;
    FlushIfBatchOpen();
    nCount = std::min(nCount, kSetRectangles);
    for (std::uint32_t i = 0; i < nCount; ++i) std::memcpy(pSet->m_pScissors[i], pRects[i], 16);
    ApplyScissorRects(static_cast<std::uint32_t>(pSet->m_nViewportCount), pSet->m_pScissors);
}

void CDisplayListExecutor::SetRenderTargetUav(std::uint32_t nSlot, host::gpu::CGpuView* pView)
{
    if (nSlot >= kUavSlotCount) return;
    FlushIfBatchOpen();
    m_apRenderTargetUavs[nSlot] = pView;
    m_nUsedRenderTargetUavs = 0;
    for (std::uint32_t i = 0; i < kUavSlotCount; ++i)
        if (m_apRenderTargetUavs[i]) m_nUsedRenderTargetUavs = i + 1;
    const RenderTargetSet* const pSet = GetCurrentSet();
    if (pSet && nSlot >= static_cast<std::uint32_t>(pSet->m_nColourCount)) ApplyRenderTargets();
}

// ---- Screen mode -------------------------------------------------------------------------------------

ShaderProgramObject* CDisplayListExecutor::ScreenVertexShader() const
{
    if (m_pScreenVertexShader) return m_pScreenVertexShader;
    return m_pBuiltInScreenVertexShader;
}

ShaderProgramObject* CDisplayListExecutor::DrawModePixelShader() const
{
    if (m_nDrawMode == 5) return m_pCustomPixelShader;
    return m_nDrawMode < kScreenPixelShaderCount ? m_apScreenPixelShaders[m_nDrawMode] : nullptr;
}

void CDisplayListExecutor::WriteScreenTransform()
{
    if (m_pScreenVertexShader || !m_pOwner) return;
    const RenderTargetSet* const pSet = GetCurrentSet();
    if (!pSet) return;
    const float fWidth = static_cast<float>(pSet->m_pViewports[0][2]);
    const float fHeight = static_cast<float>(pSet->m_pViewports[0][3]);
    float afConstants[8] = {};
    if (fWidth > 0.0f && fHeight > 0.0f) {
        afConstants[0] = m_afPixelScale[0] * 2.0f / fWidth;
        afConstants[1] = m_afPixelScale[1] * -2.0f / fHeight;
    }
    afConstants[2] = -1.0f;
    afConstants[3] = 1.0f;
    std::memcpy(afConstants + 4, m_afColorScale, 16);
    // Into the built-in vertex shader's own constant buffer (slot 0), which
    // goes up with the next draw; the built-in pixel shaders get their
    // alpha-test value as every pixel shader does.
    const std::int32_t nViewport = m_pOwner->GetViewportLocation();
    const std::int32_t nColour = m_pOwner->GetColorScaleLocation();
    if (nViewport >= 0) WriteShadow(kVertexStage, PackConstantLocation(0, static_cast<std::uint32_t>(nViewport), 1), afConstants, 16);
    if (nColour >= 0) WriteShadow(kVertexStage, PackConstantLocation(0, static_cast<std::uint32_t>(nColour), 1), afConstants + 4, 16);
}

void CDisplayListExecutor::EnterScreenMode()
{
    if (m_bScreenMode) return;
    FlushIfBatchOpen();
    m_savedScreen = {m_bDepthTest,        m_nCullMode,        m_nClipPlaneMask,     m_apStreams[0],
                     m_anStreamStrides[0], m_anStreamOffsets[0], m_pDeclaration, m_pIndexBuffer};
    SetDepthTest(false);
    SetCullMode(1);
    SetClipPlaneMask(0);
    SetVertexShader(ScreenVertexShader());
    SetPixelShader(DrawModePixelShader());
    SetVertexDeclaration(m_pScreenDeclaration);
    // Hull, domain and geometry stages are unbound on the context only:
    // leaving screen mode binds the cached ones again.
    if (m_pContext)
        for (const std::uint32_t nStage : {kHullStage, kDomainStage, kGeometryStage})
            m_pContext->SetShader(static_cast<host::gpu::ShaderStage>(nStage), nullptr);
    m_bScreenMode = true;
    WriteScreenTransform();
}

void CDisplayListExecutor::LeaveScreenMode()
{
    if (!m_bScreenMode) return;
    FlushIfBatchOpen();
    m_bScreenMode = false;
    SetDepthTest(m_savedScreen.m_bDepthTest);
    SetCullMode(m_savedScreen.m_nCullMode);
    SetClipPlaneMask(m_savedScreen.m_nClipPlaneMask);
    VertexBufferObject* const pStream = m_savedScreen.m_pStream;
    SetVertexBuffer(0, pStream, m_savedScreen.m_nStride, m_savedScreen.m_nOffset,
                    pStream ? pStream->m_nLayoutClass == 0 : false);
    SetVertexDeclaration(m_savedScreen.m_pDeclaration);
    SetIndexBuffer(m_savedScreen.m_pIndexBuffer);
    SetVertexShader(nullptr);
    SetPixelShader(nullptr);
    if (m_pContext)
        for (const std::uint32_t nStage : {kHullStage, kDomainStage, kGeometryStage})
            m_pContext->SetShader(static_cast<host::gpu::ShaderStage>(nStage), m_apShaders[nStage]
                                                                                   ? m_apShaders[nStage]->GetShader()
                                                                                   : nullptr);
}

void CDisplayListExecutor::SetScreenPixelScale(float fX, float fY)
{
    if (fX == m_afPixelScale[0] && fY == m_afPixelScale[1]) return;
    FlushIfBatchOpen();
    m_afPixelScale[0] = fX;
    m_afPixelScale[1] = fY;
    if (m_bScreenMode) WriteScreenTransform();
}

void CDisplayListExecutor::SetScreenColorScale(const float afScale[4])
{
    if (std::memcmp(afScale, m_afColorScale, 16) == 0) return;
    FlushIfBatchOpen();
    std::memcpy(m_afColorScale, afScale, 16);
    if (m_bScreenMode) WriteScreenTransform();
}

// ---- Screen buffers and the batcher --------------------------------------------------------------------

bool CDisplayListExecutor::CreateScreenBuffers(std::uint32_t nCapacity)
{
    ReleaseScreenBuffers();
    if (!m_pOwner || nCapacity < 4 || nCapacity > 65536) return nCapacity == 0;
    m_pScreenVertices = CreateVertexBuffer(m_pOwner, nullptr, nCapacity * sizeof(ScreenVertex), 1);
    m_pScreenIndices = CreateIndexBuffer(m_pOwner, nullptr, nCapacity / 4 * 6 * 2, 1, 1);
    if (!m_pScreenVertices || !m_pScreenIndices) {
        ReleaseScreenBuffers();
        return false;
    }
    m_nScreenCapacity = nCapacity;
    return true;
}

void CDisplayListExecutor::ReleaseScreenBuffers()
{
    if (m_pMappedVertices && m_pContext) {
        m_pContext->Unmap(m_pScreenVertices->m_buffer.Get(), 0);
        m_pContext->Unmap(m_pScreenIndices->m_buffer.Get(), 0);
    }
    m_pMappedVertices = nullptr;
    m_pMappedIndices = nullptr;
    for (VertexBufferObject*& pStream : m_apStreams)
        if (pStream == m_pScreenVertices) pStream = nullptr;
    if (m_pIndexBuffer == m_pScreenIndices) m_pIndexBuffer = nullptr;
    if (m_pScreenVertices) std::exchange(m_pScreenVertices, nullptr)->Release();
    if (m_pScreenIndices) std::exchange(m_pScreenIndices, nullptr)->Release();
    if (m_pIndexBuffer == m_pQuadIndices || m_pIndexBuffer == m_pFanIndices) m_pIndexBuffer = nullptr;
    if (m_pQuadIndices) std::exchange(m_pQuadIndices, nullptr)->Release();
    if (m_pFanIndices) std::exchange(m_pFanIndices, nullptr)->Release();
    m_nQuadIndexQuads = m_nFanIndexVertices = 0;
    m_nScreenCapacity = 0;
    m_nBatchStartVertex = m_nBatchStartIndex = m_nBatchVertices = m_nBatchIndices = 0;
    m_nBatchKind = kBatchNone;
}

void CDisplayListExecutor::RestartScreenBatch()
{
    if (m_pMappedVertices) return;
    m_nBatchStartVertex = m_nBatchStartIndex = m_nBatchVertices = m_nBatchIndices = 0;
}

bool CDisplayListExecutor::ReserveBatch(std::uint32_t nKind, std::uint32_t nVertices, std::uint32_t nIndices)
{
    if (!m_pContext || !m_nScreenCapacity) return false;
    const std::uint32_t nIndexCapacity = m_nScreenCapacity / 4 * 6;
    if (m_nBatchVertices + nVertices > m_nScreenCapacity || m_nBatchIndices + nIndices > nIndexCapacity) {
        // Full: draw what is there and start again at 0.
        FlushIfBatchOpen();
        m_nBatchStartVertex = m_nBatchStartIndex = m_nBatchVertices = m_nBatchIndices = 0;
    }
    if (nKind != m_nBatchKind) {
        FlushIfBatchOpen();
        m_nBatchKind = nKind;
    }
    if (!m_pMappedVertices) {
        host::gpu::MappedSubresource vertices, indices;
        const auto eVertexMap = AppendMapType(m_pContext, m_nBatchStartVertex != 0);
        const auto eIndexMap = AppendMapType(m_pContext, m_nBatchStartIndex != 0);
        host::gpu::CGpuBuffer* const pVertexBuffer = m_pScreenVertices->m_buffer.Get();
        host::gpu::CGpuBuffer* const pIndexBuffer = m_pScreenIndices->m_buffer.Get();
        if (m_pContext->Map(pVertexBuffer, 0, eVertexMap, 0, &vertices) != host::gpu::Result::Ok) return false;
        if (m_pContext->Map(pIndexBuffer, 0, eIndexMap, 0, &indices) != host::gpu::Result::Ok) {
            m_pContext->Unmap(pVertexBuffer, 0);
            return false;
        }
        m_pMappedVertices = static_cast<ScreenVertex*>(vertices.data);
        m_pMappedIndices = static_cast<std::uint16_t*>(indices.data);
    }
    return true;
}

void CDisplayListExecutor::AddColoredQuad(const float afPositions[8], const float afTexture[8],
                                          const std::uint32_t anColours[4], float fDepth)
{
    if (!ReserveBatch(kBatchTriangles, 4, 6)) return;
    // Corners go in the order 0, 2, 3, 1: a fan around the quad.
    static constexpr std::uint32_t kOrder[4] = {0, 2, 3, 1};
    const std::uint32_t a = m_nBatchVertices;
    for (std::uint32_t i = 0; i < 4; ++i) {
        const std::uint32_t c = kOrder[i];
        m_pMappedVertices[a + i] = {afPositions[2 * c], afPositions[2 * c + 1], fDepth, anColours[c],
                                    afTexture[2 * c], afTexture[2 * c + 1]};
    }
    const std::uint16_t anIndices[6] = {static_cast<std::uint16_t>(a),     static_cast<std::uint16_t>(a + 1),
                                        static_cast<std::uint16_t>(a + 2), static_cast<std::uint16_t>(a),
                                        static_cast<std::uint16_t>(a + 2), static_cast<std::uint16_t>(a + 3)};
    std::memcpy(m_pMappedIndices + m_nBatchIndices, anIndices, sizeof anIndices);
    m_nBatchVertices += 4;
    m_nBatchIndices += 6;
}

void CDisplayListExecutor::AddQuad(const float afPositions[8], const float afTexture[8], std::uint32_t nColour,
                                   float fDepth)
{
    const std::uint32_t anColours[4] = {nColour, nColour, nColour, nColour};
    AddColoredQuad(afPositions, afTexture, anColours, fDepth);
}

void CDisplayListExecutor::AddRect(const float afRect[4], const float afTexture[4], std::uint32_t nColour, float fDepth)
{
    const float afPositions[8] = {afRect[0], afRect[1], afRect[2], afRect[1], afRect[0], afRect[3], afRect[2], afRect[3]};
    const float afCorners[8] = {afTexture[0], afTexture[1], afTexture[2], afTexture[1],
                                afTexture[0], afTexture[3], afTexture[2], afTexture[3]};
    AddQuad(afPositions, afCorners, nColour, fDepth);
}

void CDisplayListExecutor::AddColoredTriangle(const float afPositions[6], const float afTexture[6],
                                              const std::uint32_t anColours[3], float fDepth)
{
    if (!ReserveBatch(kBatchTriangles, 3, 3)) return;
    const std::uint32_t a = m_nBatchVertices;
    for (std::uint32_t i = 0; i < 3; ++i) {
        m_pMappedVertices[a + i] = {afPositions[2 * i], afPositions[2 * i + 1], fDepth, anColours[i],
                                    afTexture[2 * i], afTexture[2 * i + 1]};
        m_pMappedIndices[m_nBatchIndices + i] = static_cast<std::uint16_t>(a + i);
    }
    m_nBatchVertices += 3;
    m_nBatchIndices += 3;
}

void CDisplayListExecutor::AddTriangle(const float afPositions[6], const float afTexture[6], std::uint32_t nColour,
                                       float fDepth)
{
    const std::uint32_t anColours[3] = {nColour, nColour, nColour};
    AddColoredTriangle(afPositions, afTexture, anColours, fDepth);
}

void CDisplayListExecutor::AddLine(float fX0, float fY0, float fX1, float fY1, std::uint32_t nColour, float fDepth)
{
    if (!ReserveBatch(kBatchLines, 2, 0)) return;
    m_pMappedVertices[m_nBatchVertices] = {fX0 + 0.5f, fY0 + 0.5f, fDepth, nColour, 0.0f, 0.0f};
    m_pMappedVertices[m_nBatchVertices + 1] = {fX1 + 0.5f, fY1 + 0.5f, fDepth, nColour, 0.0f, 0.0f};
    m_nBatchVertices += 2;
}

void CDisplayListExecutor::FlushPrimitives()
{
    if (!m_pMappedVertices || !m_pContext) return;
    // Closed first: the state changes below would otherwise flush again.
    m_pMappedVertices = nullptr;
    m_pMappedIndices = nullptr;
    m_pContext->Unmap(m_pScreenVertices->m_buffer.Get(), 0);
    m_pContext->Unmap(m_pScreenIndices->m_buffer.Get(), 0);
    SetVertexBuffer(0, m_pScreenVertices, sizeof(ScreenVertex), 0, false);
    SetIndexBuffer(m_pScreenIndices);
    if (m_nBatchKind == kBatchLines) {
        // Lines draw untextured: draw mode 0 for the batch.
        const std::uint32_t nMode = m_nDrawMode;
        m_nDrawMode = 0;
        if (m_bScreenMode) SetPixelShader(DrawModePixelShader());
        if (CommitDrawState(1) && m_nBatchVertices > m_nBatchStartVertex)
            m_pContext->Draw(m_nBatchVertices - m_nBatchStartVertex, m_nBatchStartVertex);
        m_nDrawMode = nMode;
        if (m_bScreenMode) SetPixelShader(DrawModePixelShader());
    } else if (m_nBatchKind == kBatchTriangles) {
        if (CommitDrawState(3) && m_nBatchIndices > m_nBatchStartIndex)
            m_pContext->DrawIndexed(m_nBatchIndices - m_nBatchStartIndex, m_nBatchStartIndex, 0);
    }
    ++m_nScreenBatches;
    m_nBatchStartVertex = m_nBatchVertices;
    m_nBatchStartIndex = m_nBatchIndices;
}

void CDisplayListExecutor::DrawUserVertices(std::uint32_t nTopologyCode, std::uint32_t nStride, std::uint32_t nCount,
                                            const void* pData)
{
    if (!m_pContext || !m_nScreenCapacity || !pData || nStride == 0 || nCount == 0) return;
    const std::uint64_t nBytes = std::uint64_t{nCount} * nStride;
    const std::uint64_t nUnits = (nBytes + sizeof(ScreenVertex) - 1) / sizeof(ScreenVertex);
    if (nUnits > m_nScreenCapacity) return;
    FlushIfBatchOpen();
    if (m_nBatchVertices + nUnits > m_nScreenCapacity) {
        m_nBatchVertices = m_nBatchStartVertex = 0;
        m_nBatchIndices = m_nBatchStartIndex = 0;
    }
    host::gpu::CGpuBuffer* const pBuffer = m_pScreenVertices->m_buffer.Get();
    const auto eMap = AppendMapType(m_pContext, m_nBatchVertices != 0);
    host::gpu::MappedSubresource mapped;
    if (m_pContext->Map(pBuffer, 0, eMap, 0, &mapped) != host::gpu::Result::Ok) return;
    const std::uint32_t nOffset = m_nBatchVertices * static_cast<std::uint32_t>(sizeof(ScreenVertex));
    std::memcpy(static_cast<std::uint8_t*>(mapped.data) + nOffset, pData, static_cast<std::size_t>(nBytes));
    m_pContext->Unmap(pBuffer, 0);
    // Later screen primitives append after these vertices.
    m_nBatchVertices += static_cast<std::uint32_t>(nUnits);
    m_nBatchStartVertex = m_nBatchVertices;
    SetVertexBuffer(0, m_pScreenVertices, nStride, nOffset, false);
    if (CommitDrawState(nTopologyCode)) CountDraw(m_pContext->Draw(nCount, 0));
}

namespace {

// A 16-bit index buffer of the given indices, replacing *ppBuffer; false
// when it cannot be made (the old one is gone then too).
bool RebuildIndices(CGraphicsDevice* pDevice, IndexBufferObject** ppBuffer, const std::vector<std::uint16_t>& indices)
{
    if (*ppBuffer) std::exchange(*ppBuffer, nullptr)->Release();
    if (indices.empty()) return false;
    *ppBuffer = CreateIndexBuffer(pDevice, indices.data(), static_cast<std::uint32_t>(indices.size() * 2), 1, 0);
    return *ppBuffer != nullptr;
}

} // namespace

void CDisplayListExecutor::DrawPrimitiveBuffer(VertexBufferObject* pBuffer, std::uint32_t nKind, std::uint32_t nStart,
                                               std::uint32_t nCount)
{
    FlushIfBatchOpen();
    if (!pBuffer || !m_pContext || !m_pOwner) return;
    SetVertexBuffer(0, pBuffer, sizeof(ScreenVertex), 0, false);
    switch (nKind) {
    case 6: { // quads
        const std::uint32_t nQuads = nCount / 4;
        // 16-bit indices reach 16384 quads.
        if (nQuads == 0 || nQuads > 16384) return;
        if (m_nQuadIndexQuads < nQuads) {
            std::vector<std::uint16_t> indices;
            indices.reserve(std::size_t{nQuads} * 6);
            for (std::uint32_t q = 0; q < nQuads; ++q)
                for (const std::uint32_t n : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(static_cast<std::uint16_t>(4 * q + n));
            if (m_pIndexBuffer == m_pQuadIndices) m_pIndexBuffer = nullptr; // the old one goes
            m_nQuadIndexQuads = RebuildIndices(m_pOwner, &m_pQuadIndices, indices) ? nQuads : 0;
            if (!m_nQuadIndexQuads) return;
        }
        SetIndexBuffer(m_pQuadIndices);
        if (CommitDrawState(3)) CountDraw(m_pContext->DrawIndexed(nQuads * 6, 0, static_cast<std::int32_t>(nStart)));
        break;
    }
    case 5: { // fan
        if (nCount < 3 || nCount > 65536) return;
        if (m_nFanIndexVertices < nCount) {
            std::vector<std::uint16_t> indices;
            indices.reserve((std::size_t{nCount} - 2) * 3);
            for (std::uint32_t j = 0; j + 2 < nCount; ++j)
                for (const std::uint32_t n : {0u, j + 1, j + 2}) indices.push_back(static_cast<std::uint16_t>(n));
            if (m_pIndexBuffer == m_pFanIndices) m_pIndexBuffer = nullptr; // the old one goes
            m_nFanIndexVertices = RebuildIndices(m_pOwner, &m_pFanIndices, indices) ? nCount : 0;
            if (!m_nFanIndexVertices) return;
        }
        SetIndexBuffer(m_pFanIndices);
        if (CommitDrawState(3))
            CountDraw(m_pContext->DrawIndexed(3 * nCount - 6, 0, static_cast<std::int32_t>(nStart)));
        break;
    }
    case 8: return;
    case 7:
        if (CommitDrawState(4)) CountDraw(m_pContext->Draw(nCount & ~3u, nStart));
        break;
    default:
        if (CommitDrawState(nKind)) CountDraw(m_pContext->Draw(nCount, nStart));
        break;
    }
    ++m_nScreenBatches;
}

void CDisplayListExecutor::SetScreenVertexShader(ShaderProgramObject* pShader)
{
    if (pShader == m_pScreenVertexShader) return;
    FlushIfBatchOpen();
    m_pScreenVertexShader = pShader;
    if (!m_bScreenMode) return;
    SetVertexShader(ScreenVertexShader());
    WriteScreenTransform();
}

// ---- Clears and copies -----------------------------------------------------------------------------------

CDisplayListExecutor::SlotZeroConstants CDisplayListExecutor::SaveSlotZeroConstants() const
{
    SlotZeroConstants saved;
    const ConstantShadow& vertex = m_shadows[kVertexStage][0];
    const ConstantShadow& pixel = m_shadows[kPixelStage][0];
    saved.m_nVertexBytes = vertex.m_pData ? std::min<std::uint32_t>(vertex.m_nSize, sizeof saved.m_abVertex) : 0;
    saved.m_nPixelBytes = pixel.m_pData ? std::min<std::uint32_t>(pixel.m_nSize, sizeof saved.m_abPixel) : 0;
    if (saved.m_nVertexBytes) std::memcpy(saved.m_abVertex, vertex.m_pData, saved.m_nVertexBytes);
    if (saved.m_nPixelBytes) std::memcpy(saved.m_abPixel, pixel.m_pData, saved.m_nPixelBytes);
    return saved;
}

void CDisplayListExecutor::RestoreSlotZeroConstants(const SlotZeroConstants& saved)
{
    const ConstantShadow& vertex = m_shadows[kVertexStage][0];
    const ConstantShadow& pixel = m_shadows[kPixelStage][0];
    if (saved.m_nVertexBytes && vertex.m_pData && vertex.m_nSize >= saved.m_nVertexBytes &&
        std::memcmp(vertex.m_pData, saved.m_abVertex, saved.m_nVertexBytes) != 0) {
        std::memcpy(vertex.m_pData, saved.m_abVertex, saved.m_nVertexBytes);
        m_anConstantDirty[kVertexStage] |= 1u;
    }
    if (saved.m_nPixelBytes && pixel.m_pData && pixel.m_nSize >= saved.m_nPixelBytes &&
        std::memcmp(pixel.m_pData, saved.m_abPixel, saved.m_nPixelBytes) != 0) {
        std::memcpy(pixel.m_pData, saved.m_abPixel, saved.m_nPixelBytes);
        m_anConstantDirty[kPixelStage] |= 1u;
    }
}

void CDisplayListExecutor::Clear(std::uint32_t nFlags, std::uint32_t nColour, float fDepth, std::uint32_t nStencil)
{
    // The whole-target clear takes byte 0 as red; the quad's vertex colour
    // is read as B8G8R8A8 (the declaration's colour type), byte 2 as red.
    // Red and blue are swapped for the quad so that both clear alike.
    const std::uint32_t nQuadColour =
        (nColour & 0xFF00FF00u) | ((nColour & 0xFFu) << 16) | ((nColour >> 16) & 0xFFu);
    const RenderTargetSet* const pSet = GetCurrentSet();
    if (!pSet || !m_pContext || (nFlags & 0x3F) == 0) return;
    const std::int32_t* const pViewport = pSet->m_pViewports[0];
    std::int32_t x = pViewport[0], y = pViewport[1], nWidth = pViewport[2], nHeight = pViewport[3];
    if (m_bScissor) {
        const std::int32_t* const pScissor = pSet->m_pScissors[0];
        nWidth = std::min(nWidth - std::max(0, pScissor[0] - x), pScissor[2]);
        nHeight = std::min(nHeight - std::max(0, pScissor[1] - y), pScissor[3]);
        x = std::max(x, pScissor[0]);
        y = std::max(y, pScissor[1]);
    }
    if (nWidth <= 0 || nHeight <= 0) return;
    FlushIfBatchOpen();
    const RenderTargetSurface* const pSize = pSet->m_pSizeSurface;
    if (x == 0 && y == 0 && nWidth == static_cast<std::int32_t>(pSize->m_nWidth) &&
        nHeight == static_cast<std::int32_t>(pSize->m_nHeight)) {
        if (nFlags & kClearColour) {
            const float afColour[4] = {(nColour & 0xFF) * 0.003921569f, ((nColour >> 8) & 0xFF) * 0.003921569f,
                                       ((nColour >> 16) & 0xFF) * 0.003921569f, (nColour >> 24) * 0.003921569f};
            for (std::int32_t i = 0; i < pSet->m_nColourCount; ++i)
                m_pContext->ClearRenderTargetView(pSet->m_apColour[i]->m_targetView.Get(), afColour);
        }
        if ((nFlags & (kClearDepth | kClearStencil)) && pSet->m_pDepth) {
            const std::uint32_t nDepthFlags = ((nFlags & kClearDepth) ? 1u : 0u) | ((nFlags & kClearStencil) ? 2u : 0u);
            m_pContext->ClearDepthStencilView(pSet->m_pDepth->m_targetView.Get(), nDepthFlags, fDepth,
                                              static_cast<std::uint8_t>(nStencil));
        }
        return;
    }
    // A quad over the viewport, drawn with the clear values, the state
    // around it restored afterwards.
    const bool bEntered = !m_bScreenMode;
    ShaderProgramObject* const pVertexShader = m_apShaders[kVertexStage];
    ShaderProgramObject* const pPixelShader = m_apShaders[kPixelStage];
    const std::uint32_t nMode = m_nDrawMode;
    ShaderProgramObject* const pCustom = m_pCustomPixelShader;
    const bool bDepthTest = m_bDepthTest, bDepthWrite = m_bDepthWrite, bStencil = m_bStencil;
    const std::uint32_t nDepthFunction = m_nDepthFunction;
    const std::uint32_t anStencil[7] = {m_nStencilFunction, m_nStencilReference, m_nStencilReadMask, m_nStencilFail,
                                        m_nStencilDepthFail, m_nStencilPass, m_nStencilWriteMask};
    const bool bAlphaTest = m_bAlphaTest, bBlend = m_abBlendEnable[0];
    const std::uint32_t anWriteMask = m_anWriteMasks[0];

    const SlotZeroConstants constants = SaveSlotZeroConstants();
    if (bEntered) EnterScreenMode();
    SetDrawMode(0, pCustom);
    SetPixelShader(DrawModePixelShader());
    SetAlphaTest(false);
    SetBlendEnable(0, false);
    if (!(nFlags & kClearColour)) SetColorWriteMask(0, 0, false);
    const bool bClearDepth = (nFlags & kClearDepth) != 0;
    SetDepthTest(bClearDepth);
    SetDepthWrite(bClearDepth);
    if (bClearDepth) SetDepthFunction(7);
    const bool bClearStencil = (nFlags & kClearStencil) != 0;
    SetStencilEnable(bClearStencil);
    if (bClearStencil) {
        SetStencilFunction(7, nStencil, 0xFF);
        SetStencilOperations(0, 0, 2);
        SetStencilWriteMask(0xFF);
    }
    const float afRect[4] = {0.0f, 0.0f, static_cast<float>(pViewport[2]), static_cast<float>(pViewport[3])};
    const float afTexture[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    AddRect(afRect, afTexture, nQuadColour, fDepth);
    FlushPrimitives();
    // The pixel shaders write their first target only: every further target
    // gets a quad of its own, bound alone, depth and stencil done already.
    if (pSet->m_nColourCount > 1 && (nFlags & kClearColour)) {
        SetDepthTest(false);
        SetDepthWrite(false);
        SetStencilEnable(false);
        for (std::int32_t i = 1; i < pSet->m_nColourCount; ++i) {
            host::gpu::CGpuView* const pTarget = pSet->m_apColour[i]->m_targetView.Get();
            m_pContext->SetRenderTargets(1, &pTarget, nullptr);
            AddRect(afRect, afTexture, nQuadColour, fDepth);
            FlushPrimitives();
        }
        ApplyRenderTargets();
    }

    // Restore.
    SetColorWriteMask(0, anWriteMask & 7, (anWriteMask & 8) != 0);
    SetBlendEnable(0, bBlend);
    SetAlphaTest(bAlphaTest);
    SetDepthTest(bDepthTest);
    SetDepthWrite(bDepthWrite);
    SetDepthFunction(nDepthFunction);
    SetStencilEnable(bStencil);
    SetStencilFunction(anStencil[0], anStencil[1], anStencil[2]);
    SetStencilOperations(anStencil[3], anStencil[4], anStencil[5]);
    SetStencilWriteMask(anStencil[6]);
    SetDrawMode(nMode, pCustom);
    if (bEntered) {
        LeaveScreenMode();
        SetVertexShader(pVertexShader);
        SetPixelShader(pPixelShader);
        RestoreSlotZeroConstants(constants);
    } else {
        SetPixelShader(DrawModePixelShader());
    }
}

bool CDisplayListExecutor::CopyTargetRect(std::uint32_t nIndex, const std::int32_t* pSourceRect,
                                          RenderTargetSurface* pDestination, const std::int32_t* pDestinationRect)
{
    const RenderTargetSet* const pSet = GetCurrentSet();
    // The index names a colour target of the current set, and nothing past it.
    if (!pSet || !m_pContext || !pDestination || nIndex >= static_cast<std::uint32_t>(pSet->m_nColourCount))
        return false;
    RenderTargetSurface* const pSource = pSet->m_apColour[nIndex];
    std::int32_t s[4], d[4];
    if (!ResolveCopyRects(pSourceRect, pSource, pDestinationRect, pDestination, s, d)) return false;
    if (!SameSize(s, d) || pSource->m_nFormat != pDestination->m_nFormat ||
        pSource->m_nViewSet != pDestination->m_nViewSet)
        return DrawTargetRect(pSource, s, pDestination, d);
    host::gpu::CGpuResource* const pSourceResource = ResourceOf(pSource);
    host::gpu::CGpuResource* const pDestinationResource = ResourceOf(pDestination);
    if (!pSourceResource || !pDestinationResource) return false;
    FlushIfBatchOpen();
    const host::gpu::Box box{static_cast<std::uint32_t>(s[0]), static_cast<std::uint32_t>(s[1]), 0,
                             static_cast<std::uint32_t>(s[2]), static_cast<std::uint32_t>(s[3]), 1};
    // Each side's own mip and first slice: a surface of mip 1 copies mip 1.
    return m_pContext->CopySubresourceRegion(pDestinationResource, SurfaceSubresource(pDestination),
                                             static_cast<std::uint32_t>(d[0]), static_cast<std::uint32_t>(d[1]), 0,
                                             pSourceResource, SurfaceSubresource(pSource), &box) ==
           host::gpu::Result::Ok;
}

bool CDisplayListExecutor::DrawTargetRect(RenderTargetSurface* pSource, const std::int32_t* s,
                                          RenderTargetSurface* pDestination, const std::int32_t* d)
{
    host::gpu::CGpuView* const pView = SurfaceSamplingView(m_pOwner, pSource);
    if (!pView) return false;
    // Arrays read slice 0 through built-in pixel shader 6 as the custom one.
    const bool bArray = pView->Desc().dimension == host::gpu::ViewDimension::Texture2DArray;
    return DrawSurfaceCopy(pView, pSource, s, pDestination, d, false, bArray ? 5u : 3u,
                           bArray ? m_apScreenPixelShaders[6] : nullptr);
}

bool CDisplayListExecutor::DrawSurfaceCopy(host::gpu::CGpuView* pView, const RenderTargetSurface* pSource,
                                           const std::int32_t* s, RenderTargetSurface* pDestination,
                                           const std::int32_t* d, bool bDepth, std::uint32_t nDrawMode,
                                           ShaderProgramObject* pPixelShader)
{
    // Clamped; point sampling for a copy of the same size, else linear.
    const std::uint64_t nSamplerKey = (std::uint64_t{0x30} << 16) | (SameSize(s, d) ? 0x0015u : 0x1415u);

    host::gpu::CGpuView* const pSavedView = m_apViews[kPixelStage][0];
    const std::uint64_t nSavedKey = m_anSamplerKeys[kPixelStage][0];
    const std::uint32_t nMode = m_nDrawMode;
    ShaderProgramObject* const pCustom = m_pCustomPixelShader;
    ShaderProgramObject* const pVertexShader = m_apShaders[kVertexStage];
    ShaderProgramObject* const pPixelShaderBefore = m_apShaders[kPixelStage];
    ShaderProgramObject* const pScreenShader = m_pScreenVertexShader;
    const bool bAlphaTest = m_bAlphaTest, bBlend = m_abBlendEnable[0];
    const bool bDepthTest = m_bDepthTest, bDepthWrite = m_bDepthWrite;
    const std::uint32_t nDepthFunction = m_nDepthFunction;
    const bool bEntered = !m_bScreenMode;
    const bool bPushed = bDepth ? PushRenderTargets(nullptr, 0, pDestination, nullptr, nullptr, 0, 0, 0.0f, 0)
                                : PushRenderTargets(&pDestination, 1, nullptr, nullptr, nullptr, 0, 0, 0.0f, 0);
    if (!bPushed) return false;
    const SlotZeroConstants constants = SaveSlotZeroConstants();
    if (bEntered) EnterScreenMode();
    SetScreenVertexShader(nullptr);
    SetDrawMode(nDrawMode, nDrawMode == 5 ? pPixelShader : pCustom);
    SetAlphaTest(false);
    SetBlendEnable(0, false);
    if (bDepth) {
        // The pixel shader writes the sampled depth wherever the rectangle
        // lands.
        SetDepthTest(true);
        SetDepthWrite(true);
        SetDepthFunction(7);
    }
    BindTexture(kPixelStage, 0, nSamplerKey, pView);
    const float fWidth = static_cast<float>(pSource->m_nWidth), fHeight = static_cast<float>(pSource->m_nHeight);
    const float afRect[4] = {static_cast<float>(d[0]), static_cast<float>(d[1]), static_cast<float>(d[2]),
                             static_cast<float>(d[3])};
    const float afTexture[4] = {s[0] / fWidth, s[1] / fHeight, s[2] / fWidth, s[3] / fHeight};
    AddRect(afRect, afTexture, 0xFFFFFFFFu, 0.0f);
    FlushPrimitives();

    BindTexture(kPixelStage, 0, pSavedView ? nSavedKey : kDefaultSamplerKey, pSavedView);
    if (bDepth) {
        SetDepthTest(bDepthTest);
        SetDepthWrite(bDepthWrite);
        SetDepthFunction(nDepthFunction);
    }
    SetBlendEnable(0, bBlend);
    SetAlphaTest(bAlphaTest);
    SetDrawMode(nMode, pCustom);
    SetScreenVertexShader(pScreenShader);
    if (bEntered) {
        LeaveScreenMode();
        SetVertexShader(pVertexShader);
        SetPixelShader(pPixelShaderBefore);
        RestoreSlotZeroConstants(constants);
    }
    // A depth copy leaves the destination's readable copy up to date.
    PopRenderTargetSet(bDepth ? kPopCopyDepth : 0);
    // The screen transform again follows the viewport of the set below.
    if (m_bScreenMode) WriteScreenTransform();
    return true;
}

bool CDisplayListExecutor::CopyDepthRect(const std::int32_t* pSourceRect, RenderTargetSurface* pDestination,
                                         const std::int32_t* pDestinationRect)
{
    const RenderTargetSet* const pSet = GetCurrentSet();
    if (!pSet || !pSet->m_pDepth || !m_pContext || !pDestination || !pDestination->m_targetView ||
        !IsDepthTextureFormat(pDestination->m_nFormat) || pDestination == pSet->m_pDepth)
        return false;
    RenderTargetSurface* const pSource = pSet->m_pDepth;
    std::int32_t s[4], d[4];
    if (!ResolveCopyRects(pSourceRect, pSource, pDestinationRect, pDestination, s, d)) return false;
    std::int32_t anSourceWhole[4], anDestinationWhole[4];
    WholeRect(pSource, anSourceWhole);
    WholeRect(pDestination, anDestinationWhole);
    FlushIfBatchOpen();
    // Whole surfaces of resources of one shape copy as resources.
    const host::gpu::TextureDesc* const pSourceDesc = pSource->m_texture ? &pSource->m_texture->Desc() : nullptr;
    const host::gpu::TextureDesc* const pDestinationDesc =
        pDestination->m_texture ? &pDestination->m_texture->Desc() : nullptr;
    if (std::equal(s, s + 4, anSourceWhole) && std::equal(d, d + 4, anDestinationWhole) && pSourceDesc &&
        pDestinationDesc && pSource->m_nFormat == pDestination->m_nFormat && pSourceDesc->width == pDestinationDesc->width &&
        pSourceDesc->height == pDestinationDesc->height && pSourceDesc->mipLevels == pDestinationDesc->mipLevels &&
        pSourceDesc->arraySize == pDestinationDesc->arraySize &&
        pSourceDesc->sampleCount == pDestinationDesc->sampleCount) {
        if (m_pContext->CopyResource(pDestination->m_texture.Get(), pSource->m_texture.Get()) != host::gpu::Result::Ok)
            return false;
        CopyDepthToReadable(pDestination);
        return true;
    }
    // Otherwise drawn: the source is read through its readable copy, which
    // is brought up to date first.
    CopyDepthToReadable(pSource);
    host::gpu::CGpuView* const pView = SurfaceSamplingView(m_pOwner, pSource);
    if (!pView) return false;
    const bool bArray = pView->Desc().dimension == host::gpu::ViewDimension::Texture2DArray;
    return DrawSurfaceCopy(pView, pSource, s, pDestination, d, true, 5,
                           m_apScreenPixelShaders[bArray ? 8 : 7]);
}

} // namespace vexa
