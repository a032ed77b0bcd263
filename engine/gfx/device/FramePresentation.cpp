#include "engine/gfx/device/FramePresentation.h"

#include "engine/gfx/device/DisplayListCommands.h"
#include "engine/gfx/device/DisplayListSegments.h"
#include "engine/gfx/device/GpuBuffers.h"
#include "engine/gfx/device/GraphicsDevice.h"
#include "engine/gfx/device/RenderTargetSets.h"
#include "engine/gfx/device/RenderTargets.h"
#include "engine/gfx/device/ShaderObjects.h"
#include "engine/gfx/device/TextureFormats.h"
#include "engine/platform/context/EngineContext.h"
#include "host/DebugOutput.h"

#include <mutex>
#include <utility>

namespace vexa {

using host::gpu::Format;
using host::gpu::GpuRef;

namespace {

template <class T>
void ReleaseSurfaceField(T*& p)
{
    if (p) std::exchange(p, nullptr)->Release();
}

// The back-buffer size: the presentation's overrides where set, else the
// mode's.
void BackBufferSize(const CGraphicsDevice& device, std::uint32_t* pnWidth, std::uint32_t* pnHeight)
{
    const PresentationParameters& presentation = device.GetPresentation();
    *pnWidth = presentation.m_nWidthOverride > 0 ? static_cast<std::uint32_t>(presentation.m_nWidthOverride)
                                                 : device.GetDisplayMode().m_nWidth;
    *pnHeight = presentation.m_nHeightOverride > 0 ? static_cast<std::uint32_t>(presentation.m_nHeightOverride)
                                                   : device.GetDisplayMode().m_nHeight;
}

// Waits until no replayed work of the recorded frame can still use the
// back buffers: a fence after everything recorded so far, and its wait.
// A fence beyond the frame slot's capacity has the handle 0, which passes
// at once; then a segment marker and the whole side queue stand in for it.
void WaitForReplayedWork(CDisplayListSegments* pSegments)
{
    if (const std::uint64_t nFence = pSegments->InsertFence()) {
        pSegments->WaitForFence(nFence);
        return;
    }
    if (const std::uint32_t nMarker = pSegments->InsertMarker()) pSegments->WaitForMarker(nMarker);
    pSegments->ExecuteSideQueue(pSegments->GetSideQueueCount(), false);
}

constexpr std::uint32_t kOpaqueBlack = 0xFF000000u;

std::uint32_t FloatWord(float fValue)
{
    std::uint32_t nWord;
    PutFloat(&nWord, fValue);
    return nWord;
}

std::uint32_t MultisampleIndexOf(std::uint32_t nSamples)
{
    return nSamples >= 4 ? 2 : nSamples >= 2 ? 1 : 0;
}

} // namespace

// ---- Deferred releases --------------------------------------------------------

void EmptyDeferredReleases(CGraphicsDevice* pDevice)
{
    if (!pDevice) return;
    // Entries are taken in order, each outside the list's lock (a destroy
    // routine takes the device's locks of its own, and other threads may
    // queue meanwhile); one queued during the pass is still taken in it.
    for (std::uint32_t i = 0;; ++i) {
        CGraphicsDevice::SDeferredRelease entry{};
        {
            const std::lock_guard lock(pDevice->m_objectListLock);
            if (i >= pDevice->m_nDeferredReleaseCount) {
                pDevice->m_nDeferredReleaseCount = 0;
                return;
            }
            entry = pDevice->m_pDeferredReleases[i];
        }
        if (!entry.m_pObject) continue;
        switch (entry.m_nKind) {
        case kReleaseVertexBuffer: pDevice->DestroyVertexBuffer(static_cast<VertexBufferObject*>(entry.m_pObject)); break;
        case kReleaseIndexBuffer: pDevice->DestroyIndexBuffer(static_cast<IndexBufferObject*>(entry.m_pObject)); break;
        case kReleaseConstantBuffer:
            pDevice->DestroyConstantBuffer(static_cast<ConstantBufferObject*>(entry.m_pObject));
            break;
        case kReleaseTypedBuffer: pDevice->DestroyTypedBuffer(static_cast<TypedBufferObject*>(entry.m_pObject)); break;
        case kReleaseTexture: pDevice->DestroyTexture(static_cast<TextureObject*>(entry.m_pObject)); break;
        case kReleaseCubeTexture: pDevice->DestroyCubeTexture(static_cast<CubeTextureObject*>(entry.m_pObject)); break;
        case kReleaseVolumeTexture:
            pDevice->DestroyVolumeTexture(static_cast<VolumeTextureObject*>(entry.m_pObject));
            break;
        case kReleaseRenderTargetSurface:
            pDevice->DestroyRenderTargetSurface(static_cast<RenderTargetSurface*>(entry.m_pObject));
            break;
        case kReleaseShaderStage: pDevice->DestroyShaderStage(static_cast<ShaderProgramObject*>(entry.m_pObject)); break;
        case kReleaseVertexDeclaration:
            pDevice->DestroyVertexDeclaration(static_cast<VertexDeclaration*>(entry.m_pObject));
            break;
        default:
            // An entry of no known kind has no routine to go to: it is
            // dropped, and said so, rather than destroyed the wrong way.
            host::DebugOutput("graphics device: a deferred release of unknown kind was dropped\n");
            break;
        }
    }
}

// ---- Present --------------------------------------------------------------------

std::int64_t PresentFrame(CGraphicsDevice* pDevice, const PresentRequest* pRequest)
{
    if (!pDevice) return 0;
    // The frame's last segment, the side queue to the frame's end (command
    // lists executed, the wait added to the frame's), the frame statistics,
    // and the next frame's recording.
    if (CDisplayListSegments* const pSegments = pDevice->GetSegments()) pSegments->EndFrame();
    EmptyDeferredReleases(pDevice);
    PresentRequest request;
    if (pRequest) {
        request = *pRequest;
    } else {
        request.m_nAlternate = pDevice->GetSettings().m_nAlternatePresent;
        request.m_pAlternateSwapChain = pDevice->GetSettings().m_pAlternateSwapChain;
    }
    if (host::gpu::IGpuContext* const pContext = pDevice->GetImmediateContext()) {
        const CGraphicsDevice::ContextGuard guard(pDevice);
        pContext->Flush();
        host::gpu::CGpuSwapChain* const pSwapChain = pDevice->GetSwapChain();
        if (request.m_nAlternate) {
            if (request.m_pAlternateSwapChain)
                request.m_pAlternateSwapChain->Present(0, 0);
            else if (pSwapChain)
                pSwapChain->Present(0, host::gpu::kPresentTest);
        } else if (pSwapChain) {
            pSwapChain->Present(pDevice->GetDisplayMode().m_nSyncInterval, 0);
        }
    }
    return GetTimeCounter();
}

// ---- Back-buffer resizing ----------------------------------------------------------

bool CGraphicsDevice::CreateColourSurfaces(std::uint32_t nWidth, std::uint32_t nHeight)
{
    GpuRef<host::gpu::CGpuTexture> buffer;
    if (Report(m_swapChain->GetBuffer(0, &buffer))) return false;
    const std::uint32_t nViewSet = m_mode.m_nSrgb ? 1 : 0;
    m_pSwapChainSurface = CreateSurfaceForTexture(this, nWidth, nHeight, m_mode.m_nColourFormat,
                                                  m_mode.m_nMultisampleIndex, nViewSet, buffer.Get());
    buffer.Reset();
    if (!m_pSwapChainSurface) return false;
    if (nWidth == m_mode.m_nWidth && nHeight == m_mode.m_nHeight && !m_presentation.m_nSeparateBackBuffer) {
        m_pColourSurface = m_pSwapChainSurface;
    } else {
        m_pBackBufferTarget = CreateRenderTarget(this, m_mode.m_nWidth, m_mode.m_nHeight, 1, m_mode.m_nColourFormat,
                                                 m_mode.m_nMultisampleIndex, nViewSet);
        if (!m_pBackBufferTarget) return false;
        m_pColourSurface = &m_pBackBufferTarget->m_pSurfaces[0];
    }
    m_pColourSurface->AddRef();
    return true;
}

bool ResizeBackBuffers(CGraphicsDevice* pDevice, std::int32_t nSrgb)
{
    if (!pDevice || !pDevice->m_swapChain) return false;
    const std::uint32_t nViewSet = nSrgb ? 1 : 0;
    if (CDisplayListSegments* const pSegments = pDevice->GetSegments()) {
        const std::uint32_t nInUse =
            pDevice->m_pColourSurface ? pDevice->m_pColourSurface->m_nViewSet : (pDevice->m_mode.m_nSrgb ? 1 : 0);
        // Another view set: the render thread first finishes the frame
        // recorded so far.
        if (nViewSet != nInUse) {
            pSegments->FlushDisplayList(true);
            WaitForReplayedWork(pSegments);
        }
        WaitForReplayedWork(pSegments);
    }
    ReleaseSurfaceField(pDevice->m_pColourSurface);
    ReleaseSurfaceField(pDevice->m_pBackBufferTarget);
    ReleaseSurfaceField(pDevice->m_pSwapChainSurface);
    {
        // The immediate context lets go of the old buffers' views, which
        // would keep the buffers alive through the resize.
        const CGraphicsDevice::ContextGuard guard(pDevice);
        if (pDevice->m_pContext) pDevice->m_pContext->SetRenderTargets(0, nullptr, nullptr);
    }
    std::uint32_t nWidth = 0, nHeight = 0;
    BackBufferSize(*pDevice, &nWidth, &nHeight);
    if (pDevice->Report(pDevice->m_swapChain->ResizeBuffers(pDevice->m_mode.m_nBufferCount, nWidth, nHeight,
                                                            GetTargetViewFormat(pDevice->m_mode.m_nColourFormat, nViewSet),
                                                            pDevice->m_presentation.m_nSwapChainFlags)))
        return false;
    const std::uint32_t nPrevious = pDevice->m_mode.m_nSrgb;
    pDevice->m_mode.m_nSrgb = nViewSet;
    if (!pDevice->CreateColourSurfaces(nWidth, nHeight)) {
        pDevice->m_mode.m_nSrgb = nPrevious;
        return false;
    }
    return true;
}

// ---- Letterbox ---------------------------------------------------------------------

LetterboxRect ComputeLetterboxRect(float fBackWidth, float fBackHeight, float fModeWidth, float fModeHeight)
{
    // A zero or negative size has no aspect to keep (and would divide by
    // zero): the image takes the whole back buffer.
    if (!(fBackWidth > 0.0f && fBackHeight > 0.0f && fModeWidth > 0.0f && fModeHeight > 0.0f))
        return {0.0f, 0.0f, fBackWidth > 0.0f ? fBackWidth : 0.0f, fBackHeight > 0.0f ? fBackHeight : 0.0f};
    const float fAspect = fModeWidth / fModeHeight;
    LetterboxRect rect;
    if (fBackWidth / fBackHeight >= fAspect) {
        rect.m_fLeft = (fBackWidth - fBackHeight * fAspect) / 2.0f;
        rect.m_fRight = rect.m_fLeft + fBackHeight * fAspect;
        rect.m_fBottom = fBackHeight;
    } else {
        rect.m_fTop = (fBackHeight - fBackWidth / fAspect) / 2.0f;
        rect.m_fRight = fBackWidth;
        rect.m_fBottom = rect.m_fTop + fBackWidth / fAspect;
    }
    return rect;
}

bool DrawBackBufferLetterboxed(CGraphicsDevice* pDevice)
{
    if (!pDevice) return false;
    TextureObject* const pTarget = pDevice->GetBackBufferTarget();
    RenderTargetSurface* pSwapSurface = pDevice->GetSwapChainSurface();
    if (!pTarget || !pSwapSurface || pDevice->GetColourSurface() == pSwapSurface) return false;
    // The swap-chain buffer as the only colour target, viewport and scissor
    // over all of it. It is cleared to opaque black first: the bars beside
    // the image would otherwise show whatever an earlier frame, or no frame
    // at all, left in the buffer.
    if (!pDevice->SetColorRenderTargets(&pSwapSurface, 1, true, kClearColour, kOpaqueBlack)) return false;
    if (pDevice->PushRenderState()) {
        const std::uint32_t anStates[2] = {CommandWord(kCmdSetBlendEnable, 0, 0), CommandWord(kCmdSetAlphaTest, 0)};
        pDevice->RecordWords(anStates, 2);
        std::uint32_t nBackWidth = 0, nBackHeight = 0;
        BackBufferSize(*pDevice, &nBackWidth, &nBackHeight);
        const LetterboxRect rect =
            ComputeLetterboxRect(static_cast<float>(nBackWidth), static_cast<float>(nBackHeight),
                                 static_cast<float>(pDevice->GetDisplayMode().m_nWidth),
                                 static_cast<float>(pDevice->GetDisplayMode().m_nHeight));
        // Draw mode 5 with the gamma pixel shader.
        PixelShaderObject* const pGamma = pDevice->GetBuiltInPixelShader(9);
        pDevice->RecordSetDrawMode(5, pGamma);
        if (const std::uint32_t nLocation = pGamma ? pGamma->FindConstantLocation("gamma") : 0) {
            const float fGamma = pDevice->GetPresentation().m_nWindowed ? pDevice->GetGamma() : 1.0f;
            const std::uint32_t anGamma[3] = {CommandWord(kCmdSetConstantsPixel, 1), nLocation, FloatWord(fGamma)};
            pDevice->RecordWords(anGamma, 3);
        }
        pDevice->RecordBindTextureCommand(kPixelStage, 0, &pTarget->m_description);
        const float afRect[4] = {rect.m_fLeft, rect.m_fTop, rect.m_fRight, rect.m_fBottom};
        const float afTexture[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        pDevice->RecordDrawRect(afRect, afTexture, 0xFFFFFFFFu, 0.0f);
        pDevice->PopRenderState();
    }
    pDevice->RecordResolveRenderTargets(0);
    return true;
}

// ---- External render targets ----------------------------------------------------------

AdoptedColourFormat GetAdoptedColourFormat(Format eViewFormat)
{
    switch (eViewFormat) {
    case Format::R8G8B8A8_Unorm_Srgb: return {0, 1};
    case Format::B8G8R8A8_Unorm: return {1, 0};
    case Format::B8G8R8A8_Unorm_Srgb: return {1, 1};
    default: return {0, 0};
    }
}

std::uint32_t GetAdoptedDepthFormat(Format eViewFormat)
{
    switch (eViewFormat) {
    case Format::D32_Float_S8X24_Uint: return 108;
    case Format::D32_Float: return 78;
    case Format::D24_Unorm_S8_Uint: return 5;
    case Format::D16_Unorm: return 20;
    default: return 78;
    }
}

bool CGraphicsDevice::AdoptView(host::gpu::CGpuView* pView, bool bDepth)
{
    RenderTargetSurface*& pSurface = bDepth ? m_pDepthSurface : m_pColourSurface;
    if (pSurface && pSurface->m_targetView.Get() == pView) return true;
    ReleaseSurfaceField(pSurface);
    host::gpu::CGpuResource* const pResource = pView->Resource();
    if (!pResource || pResource->Dimension() != host::gpu::ResourceDimension::Texture2D) return false;
    auto* const pTexture = static_cast<host::gpu::CGpuTexture*>(pResource);
    const host::gpu::TextureDesc& desc = pTexture->Desc();
    std::uint32_t nFormat = 0, nViewSet = 0;
    if (bDepth) {
        nFormat = GetAdoptedDepthFormat(pView->Desc().format);
    } else {
        const AdoptedColourFormat colour = GetAdoptedColourFormat(pView->Desc().format);
        nFormat = colour.m_nFormat;
        nViewSet = colour.m_nViewSet;
    }
    pSurface = CreateSurfaceForView(this, desc.width, desc.height, nFormat, MultisampleIndexOf(desc.sampleCount),
                                    nViewSet, pTexture, pView);
    return pSurface != nullptr;
}

bool AdoptCurrentRenderTargets(CGraphicsDevice* pDevice)
{
    if (!pDevice || !pDevice->m_pContext) return false;
    GpuRef<host::gpu::CGpuView> colour, depth;
    {
        const CGraphicsDevice::ContextGuard guard(pDevice);
        pDevice->m_pContext->GetRenderTargets(&colour, &depth);
    }
    if (!colour && !depth) return false;
    if (colour && !pDevice->AdoptView(colour.Get(), false)) return false;
    if (depth && !pDevice->AdoptView(depth.Get(), true)) return false;
    return true;
}

} // namespace vexa
