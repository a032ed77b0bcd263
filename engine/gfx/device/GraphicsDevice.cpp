#include "engine/gfx/device/GraphicsDevice.h"

#include "engine/gfx/device/BuiltInShaders.h"
#include "engine/gfx/device/DisplayListSegments.h"
#include "engine/gfx/device/FramePresentation.h"
#include "engine/gfx/device/GpuBuffers.h"
#include "engine/gfx/device/RenderTargets.h"
#include "engine/gfx/device/ShaderObjects.h"
#include "engine/gfx/device/TextureFormats.h"
#include "engine/gfx/device/VertexDeclarations.h"
#include "engine/platform/context/EngineContext.h"
#include "engine/platform/context/EngineLock.h"
#include "engine/platform/memory/MemoryAllocator.h"
#include "host/gpu/GpuDeferredContext.h"
#include "host/gpu/GpuDisplay.h"

#include <cfloat>
#include <cstring>
#include <mutex>
#include <new>

namespace vexa {

using host::gpu::GpuRef;
using host::gpu::Result;

namespace {

constexpr SAllocationTag kDeviceTag{5, 0, 0};

// Guards the global device pointer, creation and teardown.
std::recursive_mutex& DeviceLock()
{
    static std::recursive_mutex lock;
    return lock;
}

CGraphicsDevice* g_pDevice = nullptr;

// The default texture hooks.
std::uint32_t DefaultDescribeFormat(std::uint32_t anFormats[6], const std::uint32_t* pnCode, std::uint64_t)
{
    const STextureFormatInfo& info = GetTextureFormatInfo(*pnCode);
    anFormats[0] = static_cast<std::uint32_t>(info.m_eResource);
    anFormats[1] = static_cast<std::uint32_t>(info.m_eShaderView);
    anFormats[2] = static_cast<std::uint32_t>(info.m_eShaderViewSrgb);
    anFormats[3] = static_cast<std::uint32_t>(info.m_eTargetView);
    anFormats[4] = static_cast<std::uint32_t>(info.m_eTargetViewSrgb);
    anFormats[5] = static_cast<std::uint32_t>(info.m_eShaderView);
    return 0;
}

std::uint32_t DefaultRenderTargetOption(std::uint8_t* pnOut, const RenderTargetRequest* pRequest, std::uint64_t)
{
    *pnOut = pRequest->m_nReserved == 0 && pRequest->m_nAlwaysOne == 1 && IsDepthTextureFormat(pRequest->m_nFormat) &&
                     (pRequest->m_nKind == 0 || pRequest->m_nKind == 3)
                 ? 1
                 : 0;
    return 0;
}

Result DefaultCreateTexture2D(GpuRef<host::gpu::CGpuTexture>* pOut, const Texture2DCreation* pCreation, std::uint64_t)
{
    return pCreation->m_pDevice->CreateTexture(pCreation->m_desc, pCreation->m_pInitialData, pOut);
}

constexpr std::uint32_t kSampleCounts[3] = {1, 2, 4};

template <class T>
void ReleaseField(T*& p)
{
    if (p) std::exchange(p, nullptr)->Release();
}

} // namespace

// ---- The object -------------------------------------------------------------------

CGraphicsDevice::CGraphicsDevice()
{
    m_pfnDescribeFormat = DefaultDescribeFormat;
    m_pfnRenderTargetOption = DefaultRenderTargetOption;
    m_pfnCreateTexture2D = DefaultCreateTexture2D;
    m_pOwner = this;
}

CGraphicsDevice::~CGraphicsDevice() = default;

void CGraphicsDevice::Destroy()
{
    DestroyGraphicsDevice(this);
}

std::uint32_t CGraphicsDevice::GetConstantBufferSize(std::uint32_t nStage, std::uint32_t nSlot) const
{
    return nStage < kShaderStageCount && nSlot < kConstantBufferSlotCount ? m_anConstantBufferSizes[nStage][nSlot] : 0;
}

std::int64_t CGraphicsDevice::GetMemory(EMemoryCounter eCounter) const
{
    return eCounter < kMemoryCounterCount ? m_anMemory[eCounter].load(std::memory_order_relaxed) : 0;
}

void CGraphicsDevice::AddMemory(EMemoryCounter eCounter, std::int64_t nBytes)
{
    if (eCounter < kMemoryCounterCount) m_anMemory[eCounter].fetch_add(nBytes, std::memory_order_relaxed);
}

void CGraphicsDevice::SubtractMemory(EMemoryCounter eCounter, std::int64_t nBytes)
{
    if (eCounter < kMemoryCounterCount) m_anMemory[eCounter].fetch_sub(nBytes, std::memory_order_relaxed);
}

bool CGraphicsDevice::Report(Result r) const
{
    if (host::gpu::Succeeded(r)) return false;
    if (m_settings.m_pErrorSink) {
        const std::int32_t nCode = static_cast<std::int32_t>(r);
        m_settings.m_pErrorSink->ReportError(&nCode);
    }
    return true;
}

CGraphicsDevice::ContextGuard::ContextGuard(const CGraphicsDevice* pDevice)
{
    if (pDevice && pDevice->m_presentation.m_nContextLocking && pDevice->m_pLock) {
        m_pLock = pDevice->m_pLock;
        m_pLock->Enter();
    }
}

CGraphicsDevice::ContextGuard::~ContextGuard()
{
    if (m_pLock) m_pLock->Leave();
}

void* CGraphicsDevice::AllocateBlock(std::size_t nBytes) const
{
    return m_pAllocator->AllocateAligned(nBytes, 16, &kDeviceTag);
}

void CGraphicsDevice::FreeBlock(void* pBlock) const
{
    if (pBlock) m_pAllocator->Free(pBlock);
}

bool CGraphicsDevice::DeferRelease(std::uint32_t nKind, void* pObject)
{
    const std::lock_guard lock(m_objectListLock);
    if (!m_pDeferredReleases || m_nDeferredReleaseCount >= m_nDeferredReleaseCapacity) return false;
    m_pDeferredReleases[m_nDeferredReleaseCount++] = {nKind, pObject};
    return true;
}

void CGraphicsDevice::LinkDescriptionArray(TextureDescriptionArray* pArray)
{
    pArray->m_pNext = m_pDescriptionArrays;
    m_pDescriptionArrays = pArray;
}


// ---- Stage binding table ---------------------------------------------------------------

namespace {

template <host::gpu::ShaderStage eStage>
Result SetStageShaderResources(host::gpu::IGpuContext* pContext, std::uint32_t nFirst, std::uint32_t nCount,
                               host::gpu::CGpuView* const* ppViews)
{
    return pContext->SetShaderResources(eStage, nFirst, nCount, ppViews);
}

template <host::gpu::ShaderStage eStage>
Result SetStageSamplers(host::gpu::IGpuContext* pContext, std::uint32_t nFirst, std::uint32_t nCount,
                        host::gpu::CGpuSampler* const* ppSamplers)
{
    return pContext->SetSamplers(eStage, nFirst, nCount, ppSamplers);
}

template <host::gpu::ShaderStage eStage>
Result SetStageConstantBuffers(host::gpu::IGpuContext* pContext, std::uint32_t nFirst, std::uint32_t nCount,
                               host::gpu::CGpuBuffer* const* ppBuffers)
{
    return pContext->SetConstantBuffers(eStage, nFirst, nCount, ppBuffers);
}

using host::gpu::ShaderStage;
constexpr StageBindingTable kStageBindingTable{
    {SetStageShaderResources<ShaderStage::Vertex>, SetStageShaderResources<ShaderStage::Hull>,
     SetStageShaderResources<ShaderStage::Domain>, SetStageShaderResources<ShaderStage::Geometry>,
     SetStageShaderResources<ShaderStage::Pixel>, SetStageShaderResources<ShaderStage::Compute>},
    {SetStageSamplers<ShaderStage::Vertex>, SetStageSamplers<ShaderStage::Hull>, SetStageSamplers<ShaderStage::Domain>,
     SetStageSamplers<ShaderStage::Geometry>, SetStageSamplers<ShaderStage::Pixel>,
     SetStageSamplers<ShaderStage::Compute>},
    {SetStageConstantBuffers<ShaderStage::Vertex>, SetStageConstantBuffers<ShaderStage::Hull>,
     SetStageConstantBuffers<ShaderStage::Domain>, SetStageConstantBuffers<ShaderStage::Geometry>,
     SetStageConstantBuffers<ShaderStage::Pixel>, SetStageConstantBuffers<ShaderStage::Compute>},
};

} // namespace

const StageBindingTable& GetStageBindingTable()
{
    return kStageBindingTable;
}

// ---- Destroy routines ----------------------------------------------------------------

namespace {

template <class T>
void FreeObject(CGraphicsDevice* pDevice, T* pObject)
{
    pObject->~T();
    pDevice->FreeBlock(pObject);
}

// Whether a display list or an executor may still name an object: one
// recorded into a display list, or named by an executor of the device's
// chain (the recording shadow reaches the render executor when the next
// recording begins). Such an object is marked recorded, so its destroy
// routine makes the render executor forget it too.
template <class T>
bool MayBeNamed(CGraphicsDevice* pDevice, T* pObject)
{
    if (pObject->m_bRecorded) return true;
    for (CDisplayListExecutor* pExecutor = pDevice; pExecutor; pExecutor = pExecutor->GetNextExecutor()) {
        if (pExecutor->NamesObject(pObject)) {
            pObject->m_bRecorded = true;
            return true;
        }
    }
    return false;
}

// Every executor forgets an object about to be freed, so that one made
// later at the same address is bound again rather than taken as there. The
// render executor can only name a recorded one, and is reached under the
// replay lock (an object it never saw may be freed by the replay itself).
template <class T>
void ForgetEverywhere(CGraphicsDevice* pDevice, const T* pObject)
{
    for (CDisplayListExecutor* pExecutor = pDevice; pExecutor; pExecutor = pExecutor->GetNextExecutor())
        pExecutor->ForgetObject(pObject);
    CDisplayListExecutor* const pRender = pDevice->GetRenderExecutor();
    if (!pRender || !pObject->m_bRecorded) return;
    CDisplayListSegments* const pSegments = pDevice->GetSegments();
    const std::unique_lock<std::mutex> hold = pSegments ? pSegments->HoldReplay() : std::unique_lock<std::mutex>();
    pRender->ForgetObject(pObject);
}

} // namespace

template <class T>
void CGraphicsDevice::ReleaseNamedObject(std::uint32_t nKind, T* pObject, void (CGraphicsDevice::*pfnDestroy)(T*))
{
    if (m_pSegments && MayBeNamed(this, pObject)) {
        if (DeferRelease(nKind, pObject)) return;
        // No room to wait for the frame's end: wait for the replay of
        // everything recorded so far instead.
        m_pSegments->WaitForMarker(m_pSegments->InsertMarker());
    }
    (this->*pfnDestroy)(pObject);
}

void CGraphicsDevice::ReleaseVertexBuffer(VertexBufferObject* pBuffer)
{
    ReleaseNamedObject(kReleaseVertexBuffer, pBuffer, &CGraphicsDevice::DestroyVertexBuffer);
}

void CGraphicsDevice::ReleaseIndexBuffer(IndexBufferObject* pBuffer)
{
    ReleaseNamedObject(kReleaseIndexBuffer, pBuffer, &CGraphicsDevice::DestroyIndexBuffer);
}

void CGraphicsDevice::ReleaseVertexDeclaration(VertexDeclaration* pDeclaration)
{
    ReleaseNamedObject(kReleaseVertexDeclaration, pDeclaration, &CGraphicsDevice::DestroyVertexDeclaration);
}

void CGraphicsDevice::DestroyVertexBuffer(VertexBufferObject* pBuffer)
{
    ForgetEverywhere(this, pBuffer);
    if (!pBuffer->m_bUncounted)
        SubtractMemory(pBuffer->m_bDynamic ? kMemoryDynamicBuffers : kMemoryStaticBuffers,
                       static_cast<std::int64_t>(pBuffer->m_nSize));
    FreeObject(this, pBuffer);
}

void CGraphicsDevice::DestroyIndexBuffer(IndexBufferObject* pBuffer)
{
    ForgetEverywhere(this, pBuffer);
    SubtractMemory(pBuffer->m_bDynamic ? kMemoryDynamicBuffers : kMemoryStaticBuffers,
                   static_cast<std::int64_t>(pBuffer->WholeSize()));
    FreeObject(this, pBuffer);
}

void CGraphicsDevice::DestroyConstantBuffer(ConstantBufferObject* pBuffer)
{
    SubtractMemory(kMemoryDynamicBuffers, static_cast<std::int64_t>(pBuffer->m_nRequestedSize));
    FreeObject(this, pBuffer);
}

void CGraphicsDevice::DestroyTypedBuffer(TypedBufferObject* pBuffer)
{
    if (!pBuffer->m_bUncounted)
        SubtractMemory(pBuffer->m_eUsage == host::gpu::Usage::Immutable ? kMemoryStaticBuffers : kMemoryDynamicBuffers,
                       static_cast<std::int64_t>(pBuffer->m_nSize));
    FreeObject(this, pBuffer);
}

void CGraphicsDevice::DestroyTexture(TextureObject* pTexture)
{
    if (!pTexture->m_bUncounted) {
        const bool bDynamic = pTexture->m_bDynamic || pTexture->m_pSurfaces || pTexture->m_pMipViews;
        SubtractMemory(bDynamic ? kMemoryDynamicTextures : kMemoryStaticTextures,
                       static_cast<std::int64_t>(GetTextureObjectSize(pTexture)));
    }
    FreeObject(this, pTexture);
}

void CGraphicsDevice::DestroyCubeTexture(CubeTextureObject* pTexture)
{
    if (!pTexture->m_bUncounted) {
        const bool bDynamic = pTexture->m_bDynamic || pTexture->m_pSurfaces;
        SubtractMemory(bDynamic ? kMemoryDynamicTextures : kMemoryStaticTextures,
                       static_cast<std::int64_t>(GetCubeTextureObjectSize(pTexture)));
    }
    FreeObject(this, pTexture);
}

void CGraphicsDevice::DestroyVolumeTexture(VolumeTextureObject* pTexture)
{
    const bool bDynamic = pTexture->m_bDynamic || pTexture->m_pMipViews;
    SubtractMemory(bDynamic ? kMemoryDynamicTextures : kMemoryStaticTextures,
                   static_cast<std::int64_t>(GetVolumeTextureSize(&pTexture->m_description)));
    FreeObject(this, pTexture);
}

void CGraphicsDevice::DestroyTextureSlotTable(TextureSlotTable* pTable)
{
    if (pTable->m_nLoadedBytes != 0)
        SubtractMemory(kMemoryStaticTextures, static_cast<std::int64_t>(pTable->m_nLoadedBytes));
    FreeObject(this, pTable);
}

void CGraphicsDevice::DestroyTextureDescriptionArray(TextureDescriptionArray* pArray)
{
    for (TextureDescriptionArray** pp = &m_pDescriptionArrays; *pp; pp = &(*pp)->m_pNext) {
        if (*pp == pArray) {
            *pp = pArray->m_pNext;
            break;
        }
    }
    FreeObject(this, pArray);
}

void CGraphicsDevice::DestroyRenderTargetSurface(RenderTargetSurface* pSurface)
{
    if (pSurface->m_nOwnedByTexture) {
        pSurface->RestoreOwnedCount(); // the owning texture frees it
        return;
    }
    SubtractMemory(kMemoryDynamicTextures, static_cast<std::int64_t>(pSurface->Size()));
    FreeObject(this, pSurface);
}

void CGraphicsDevice::DestroyShaderStage(ShaderProgramObject* pShader)
{
    for (CDisplayListExecutor* pExecutor = this; pExecutor; pExecutor = pExecutor->GetNextExecutor())
        pExecutor->ForgetShaderProgram(pShader);
    if (m_pRenderExecutor) {
        const std::unique_lock<std::mutex> hold =
            m_pSegments ? m_pSegments->HoldReplay() : std::unique_lock<std::mutex>();
        m_pRenderExecutor->ForgetShaderProgram(pShader);
    }
    SubtractMemory(kMemoryShaderBytecode, pShader->BytecodeSize());
    FreeObject(this, pShader);
}

void CGraphicsDevice::ReleaseShaderStage(ShaderProgramObject* pShader)
{
    ReleaseNamedObject(kReleaseShaderStage, pShader, &CGraphicsDevice::DestroyShaderStage);
}

void CGraphicsDevice::DestroyVertexDeclaration(VertexDeclaration* pDeclaration)
{
    ForgetEverywhere(this, pDeclaration);
    {
        const std::lock_guard lock(m_objectListLock);
        for (VertexDeclaration** pp = &m_pDeclarations; *pp; pp = &(*pp)->m_pNext) {
            if (*pp == pDeclaration) {
                *pp = pDeclaration->m_pNext;
                break;
            }
        }
        for (VertexInputSignature* pSignature = m_pSignatures; pSignature; pSignature = pSignature->m_pNext)
            RemoveDeclarationLayouts(pSignature, pDeclaration);
    }
    FreeObject(this, pDeclaration);
}

void CGraphicsDevice::DestroyVertexSignature(VertexInputSignature* pSignature)
{
    {
        const std::lock_guard lock(m_objectListLock);
        for (VertexInputSignature** pp = &m_pSignatures; *pp; pp = &(*pp)->m_pNext) {
            if (*pp == pSignature) {
                *pp = pSignature->m_pNext;
                break;
            }
        }
    }
    FreeObject(this, pSignature);
}

// ---- Creation --------------------------------------------------------------------------

CGraphicsDevice* GetGraphicsDevice()
{
    const std::lock_guard lock(DeviceLock());
    return g_pDevice;
}

CGraphicsDevice* CreateGraphicsDevice(const GraphicsDeviceSettings* pSettings, IMemoryAllocator* pAllocator)
{
    const std::lock_guard lock(DeviceLock());
    if (pSettings && pSettings->m_pAdoptedDevice) {
        g_pDevice = pSettings->m_pAdoptedDevice;
        AddRefLocked(g_pDevice);
        return g_pDevice;
    }
    if (g_pDevice) {
        AddRefLocked(g_pDevice);
        return g_pDevice;
    }
    EngineContext* const pContext = GetEngineContext();
    if (!pAllocator && pContext) pAllocator = pContext->GetAllocator();
    // The device and its objects are allocated and freed from several threads.
    if (!pAllocator || !pAllocator->IsThreadSafe()) return nullptr;
    GraphicsDeviceSettings settings;
    if (pSettings) settings = *pSettings;
    EngineLock* const pLock = CreateLockObject(pContext);
    if (!pLock) return nullptr;
    const std::uint32_t nSets = settings.m_executor.m_nRenderTargetSets;
    const std::size_t nBytes = sizeof(CGraphicsDevice) + sizeof(RenderTargetSet) * nSets;
    void* const pBlock = pAllocator->AllocateAligned(nBytes, alignof(CGraphicsDevice), &kDeviceTag);
    if (!pBlock) {
        ReleaseLocked(pLock);
        return nullptr;
    }
    CGraphicsDevice* const pDevice = new (pBlock) CGraphicsDevice();
    RenderTargetSet* const pSets = reinterpret_cast<RenderTargetSet*>(static_cast<std::uint8_t*>(pBlock) +
                                                                      sizeof(CGraphicsDevice));
    for (std::uint32_t i = 0; i < nSets; ++i) new (pSets + i) RenderTargetSet();
    g_pDevice = pDevice;
    pDevice->m_settings = settings;
    pDevice->m_presentation = settings.m_presentation;
    pDevice->m_pAllocator = pAllocator;
    pDevice->m_pDeferredReleases = static_cast<CGraphicsDevice::SDeferredRelease*>(
        pDevice->AllocateBlock(sizeof(CGraphicsDevice::SDeferredRelease) * kDeferredReleaseCapacity));
    pDevice->m_nDeferredReleaseCapacity = pDevice->m_pDeferredReleases ? kDeferredReleaseCapacity : 0;
    if (!pDevice->m_pDeferredReleases || !pDevice->InitExecutor(settings.m_executor, pAllocator, pLock, pSets)) {
        // Nobody holds this device yet: take it down again rather than leave a
        // half-built device to the next caller.
        g_pDevice = nullptr;
        pDevice->FreeBlock(pDevice->m_pDeferredReleases);
        pDevice->~CGraphicsDevice();
        pAllocator->Free(pBlock);
        ReleaseLocked(pLock);
        return nullptr;
    }
    AddRefLocked(pDevice);
    if (pContext) AddRefLocked(pContext);
    pDevice->m_pEngineContext = pContext;
    return pDevice;
}

// ---- Initialisation --------------------------------------------------------------------

void QueryMultisampleQuality(CGraphicsDevice* pDevice)
{
    host::gpu::IGpuDevice* const pGpu = pDevice->GetGpu();
    for (std::uint32_t nIndex = 0; nIndex < 3; ++nIndex) {
        std::uint32_t nLimit = 0xFFFFFFFFu;
        for (std::uint32_t nCode = 0; nCode < kTextureFormatCount; ++nCode) {
            const host::gpu::Format eFormat = GetTargetViewFormat(nCode, 0);
            if (eFormat == host::gpu::Format::Unknown) continue;
            std::uint32_t nLevels = 0;
            if (host::gpu::Failed(pGpu->CheckMultisampleQualityLevels(eFormat, kSampleCounts[nIndex], &nLevels)))
                continue;
            if (nLevels > 0 && nLevels - 1 < nLimit) nLimit = nLevels - 1;
        }
        pDevice->m_anQualityLimits[nIndex] = nLimit;
    }
}

bool CreateDeviceSwapChain(CGraphicsDevice* pDevice, const DisplayMode* pMode)
{
    const PresentationParameters& parameters = pDevice->m_presentation;
    // The window manager's rate, else the output's, else 60 Hz.
    std::uint32_t nRefresh = host::gpu::DisplayRefreshRate(parameters.m_pWindow);
    if (nRefresh == 0) nRefresh = 60;
    const host::gpu::Format eFormat = GetTargetViewFormat(pMode->m_nColourFormat, pMode->m_nSrgb ? 1 : 0);
    host::gpu::DisplayModeDesc mode;
    if (parameters.m_nModeFlags & 1) {
        mode = parameters.m_modeDescription;
        mode.format = eFormat;
    } else {
        std::vector<host::gpu::DisplayModeDesc> modes;
        const Result r = host::gpu::GetDisplayModeList(0, eFormat, &modes);
        mode.format = eFormat;
        if (r != Result::NotCurrentlyAvailable) {
            if (pDevice->Report(r)) return false;
            if (!modes.empty()) {
                mode.scanlineOrdering = modes[0].scanlineOrdering;
                mode.scaling = modes[0].scaling;
            }
            mode.refreshNumerator = nRefresh;
            mode.refreshDenominator = 1;
        }
    }
    if (mode.refreshNumerator == 0) {
        mode.refreshNumerator = nRefresh;
        mode.refreshDenominator = 1;
    }
    host::gpu::SwapChainDesc desc;
    desc.width = parameters.m_nWidthOverride > 0 ? static_cast<std::uint32_t>(parameters.m_nWidthOverride) : pMode->m_nWidth;
    desc.height =
        parameters.m_nHeightOverride > 0 ? static_cast<std::uint32_t>(parameters.m_nHeightOverride) : pMode->m_nHeight;
    desc.mode = mode;
    desc.format = eFormat;
    const std::uint32_t nIndex = pMode->m_nMultisampleIndex < 3 ? pMode->m_nMultisampleIndex : 0;
    desc.sampleCount = kSampleCounts[nIndex];
    desc.sampleQuality = pDevice->m_anQualityLimits[nIndex];
    desc.bufferUsage = 0x30;
    desc.bufferCount = pMode->m_nBufferCount;
    desc.window = parameters.m_pWindow;
    desc.windowed = parameters.m_nWindowed != 0;
    desc.flags = parameters.m_nSwapChainFlags;
    GpuRef<host::gpu::CGpuSwapChain> swapChain;
    if (pDevice->Report(pDevice->GetGpu()->CreateSwapChain(desc, &swapChain))) return false;
    // Alt+Enter and the window association are SDL's own.
    pDevice->m_swapChain = std::move(swapChain);
    return true;
}

namespace {

bool FirstInitialisation(CGraphicsDevice* pDevice, const GraphicsDeviceSettings& settings, const DisplayMode& mode,
                         GpuRef<host::gpu::IGpuDevice>* pGpu, host::gpu::IGpuContext** ppContext,
                         GpuRef<host::gpu::CGpuSwapChain>* pExternalSwapChain)
{
    if (settings.m_pExternalDevice) {
        if (!settings.m_pExternalContext ||
            settings.m_pExternalContext->Type() != host::gpu::GpuContextType::Immediate)
            return false;
        *pGpu = GpuRef<host::gpu::IGpuDevice>::Share(settings.m_pExternalDevice);
        *ppContext = settings.m_pExternalContext;
        *pExternalSwapChain = GpuRef<host::gpu::CGpuSwapChain>::Share(settings.m_pExternalSwapChain);
        return true;
    }
    // The layer offers feature level 11_0 only.
    bool bLevelOffered = settings.m_pFeatureLevels == nullptr || settings.m_nFeatureLevelCount == 0;
    for (std::uint32_t i = 0; !bLevelOffered && i < settings.m_nFeatureLevelCount; ++i)
        bLevelOffered = settings.m_pFeatureLevels[i] == kFeatureLevel11_0;
    if (!bLevelOffered) {
        pDevice->Report(Result::Fail);
        return false;
    }
    host::gpu::GpuDeviceSettings gpuSettings;
    gpuSettings.backend = settings.m_eBackend;
    gpuSettings.window = settings.m_presentation.m_pWindow;
    GpuRef<host::gpu::IGpuDevice> gpu;
    const auto pfnCreate = settings.m_pfnCreateGpu ? settings.m_pfnCreateGpu : host::gpu::CreateGpuDevice;
    if (pDevice->Report(pfnCreate(gpuSettings, &gpu))) return false;
    host::gpu::IGpuContext* const pContext = gpu->ImmediateContext();
    if (settings.m_nMultithreadProtection) {
        pContext->SetMultithreadProtected(true);
        if (!pContext->GetMultithreadProtected()) return false;
    }
    (void)mode;
    *pGpu = std::move(gpu);
    *ppContext = pContext;
    return true;
}

} // namespace

bool CGraphicsDevice::CreateBackBufferSurfaces(std::uint32_t nWidth, std::uint32_t nHeight)
{
    if (!CreateColourSurfaces(nWidth, nHeight)) return false;
    if (m_mode.m_nDepthFormat != kTextureFormatNone) {
        if (!m_mode.m_nDepthIsTexture) {
            m_pDepthSurface = CreateRenderSurface(this, m_mode.m_nWidth, m_mode.m_nHeight, m_mode.m_nDepthFormat,
                                                  m_mode.m_nMultisampleIndex, 0);
            if (!m_pDepthSurface) return false;
        } else {
            m_pDepthTarget = CreateRenderTarget(this, m_mode.m_nWidth, m_mode.m_nHeight, 1, m_mode.m_nDepthFormat,
                                                m_mode.m_nMultisampleIndex, 0);
            if (!m_pDepthTarget) return false;
            m_pDepthSurface = &m_pDepthTarget->m_pSurfaces[0];
            m_pDepthSurface->AddRef();
        }
    }
    return true;
}

bool CGraphicsDevice::CreateBuiltInObjects()
{
    m_pBuiltInVertexShader = CreateVertexShader(this, BuiltInVertexShaderCode());
    if (!m_pBuiltInVertexShader) return false;
    const auto byteOffset = [](std::uint32_t nLocation) {
        return nLocation ? static_cast<std::int32_t>(LocationOffset(nLocation)) : -1;
    };
    m_nViewportLocation = byteOffset(m_pBuiltInVertexShader->FindConstantLocation("vexaViewport"));
    m_nColorScaleLocation = byteOffset(m_pBuiltInVertexShader->FindConstantLocation("vexaColorScale"));
    for (std::uint32_t nSlot = 0; nSlot < kBuiltInPixelShaderCount; ++nSlot) {
        const std::span<const std::uint8_t> code = BuiltInPixelShaderCode(nSlot);
        if (code.empty()) continue;
        m_apBuiltInPixelShaders[nSlot] = CreatePixelShader(this, code);
        if (!m_apBuiltInPixelShaders[nSlot]) return false;
    }
    const VertexDeclarationElement elements[3] = {
        {0, 0, kVertexFloat3, 0, kSemanticPosition, 0},
        {0, 12, kVertexColor, 0, kSemanticColor, 0},
        {0, 16, kVertexFloat2, 0, kSemanticTexCoord, 0},
    };
    m_pBuiltInDeclaration = AcquireVertexDeclaration(this, elements, 3);
    if (!m_pBuiltInDeclaration) return false;
    host::gpu::SamplerDesc sampler;
    sampler.minFilter = sampler.magFilter = sampler.mipFilter = host::gpu::FilterMode::Linear;
    sampler.addressU = sampler.addressV = sampler.addressW = host::gpu::AddressMode::Clamp;
    sampler.mipLodBias = 0.0f;
    sampler.maxAnisotropy = 1;
    sampler.comparisonFunc = host::gpu::ComparisonFunc::Never;
    for (float& f : sampler.borderColor) f = 1.0f;
    sampler.minLod = -FLT_MAX;
    sampler.maxLod = FLT_MAX;
    return !Report(m_gpu->CreateSampler(sampler, &m_builtInSampler));
}

bool InitializeGraphicsDevice(CGraphicsDevice* pDevice, const DisplayMode* pMode,
                              const PresentationParameters* pParameters)
{
    if (!pDevice || !pMode) return false;
    ReleaseDeviceObjects(pDevice);
    const PresentationParameters previous = pDevice->m_presentation;
    pDevice->m_presentation = pParameters ? *pParameters : pDevice->m_settings.m_presentation;
    PresentationParameters& parameters = pDevice->m_presentation;
    pDevice->m_nHeldOutput = parameters.m_nFullscreenOutput;
    DisplayMode mode = *pMode;
    if (mode.m_nBufferCount == 0) mode.m_nBufferCount = 1;
    mode.m_nColourFormat = 1;
    if (parameters.m_displayLists.m_nImmediateReplay) {
        if (!pDevice->m_settings.m_nMultithreadProtection) return false;
        parameters.m_displayLists.m_nGpuEvents = 0;
    }
    if (pDevice->m_settings.m_nMultithreadProtection) parameters.m_nContextLocking = 0;
    const std::uint32_t nWidth =
        parameters.m_nWidthOverride > 0 ? static_cast<std::uint32_t>(parameters.m_nWidthOverride) : mode.m_nWidth;
    const std::uint32_t nHeight =
        parameters.m_nHeightOverride > 0 ? static_cast<std::uint32_t>(parameters.m_nHeightOverride) : mode.m_nHeight;
    pDevice->m_mode.m_nMultisampleIndex = mode.m_nMultisampleIndex;
    if (!pDevice->m_pContext) {
        GpuRef<host::gpu::IGpuDevice> gpu;
        host::gpu::IGpuContext* pContext = nullptr;
        GpuRef<host::gpu::CGpuSwapChain> externalSwapChain;
        if (!FirstInitialisation(pDevice, pDevice->m_settings, mode, &gpu, &pContext, &externalSwapChain)) return false;
        pDevice->m_gpu = std::move(gpu);
        pDevice->m_pContext = pContext;
        pDevice->m_pGpu = pDevice->m_gpu.Get();
        QueryMultisampleQuality(pDevice);
        if (pDevice->m_settings.m_pExternalDevice) {
            pDevice->m_swapChain = std::move(externalSwapChain);
        } else if (!CreateDeviceSwapChain(pDevice, &mode)) {
            pDevice->m_pContext = nullptr;
            pDevice->m_pGpu = nullptr;
            pDevice->m_gpu.Reset();
            return false;
        }
        if (pDevice->m_settings.m_nHookFlags & 1) {
            // The hooked window's activation reaches DeviceWindowProc through
            // a watch on its SDL events. Without a window, or without a window
            // system, there is nothing to watch and the rule is only reached
            // through HandleDeviceWindowEvent.
            pDevice->m_bWindowHooked = true;
            pDevice->m_pHookedWindow = pDevice->m_settings.m_pHookedWindow ? pDevice->m_settings.m_pHookedWindow
                                                                            : parameters.m_pWindow;
            pDevice->m_pHookWatch = host::WatchSdlWindowMessages(pDevice->m_pHookedWindow, DeviceWindowProc, pDevice);
        }
    } else if (pDevice->m_swapChain) {
        host::gpu::CGpuSwapChain* const pSwapChain = pDevice->m_swapChain.Get();
        if (parameters.m_nModeFlags & 1) {
            host::gpu::DisplayModeDesc wanted = parameters.m_modeDescription;
            host::gpu::DisplayModeDesc compared = wanted;
            compared.width = previous.m_modeDescription.width;
            compared.height = previous.m_modeDescription.height;
            compared.format = previous.m_modeDescription.format;
            if (std::memcmp(&compared, &previous.m_modeDescription, sizeof compared) != 0) {
                wanted.width = nWidth;
                wanted.height = nHeight;
                wanted.format = GetTargetViewFormat(1, mode.m_nSrgb ? 1 : 0);
                if (pDevice->Report(pSwapChain->ResizeTarget(wanted))) return false;
            }
        }
        if (pDevice->Report(pSwapChain->ResizeBuffers(mode.m_nBufferCount, nWidth, nHeight,
                                                      GetTargetViewFormat(1, mode.m_nSrgb ? 1 : 0),
                                                      parameters.m_nSwapChainFlags)))
            return false;
        if (parameters.m_nWindowed != previous.m_nWindowed &&
            pDevice->Report(pSwapChain->SetFullscreenState(parameters.m_nWindowed == 0)))
            return false;
    }
    pDevice->m_mode = mode;
    if (pDevice->m_swapChain && !pDevice->CreateBackBufferSurfaces(nWidth, nHeight)) return false;
    // Timing queries.
    const std::uint32_t nSets = parameters.m_nTimingSets;
    if (nSets) {
        void* const pBlock = pDevice->AllocateBlock(sizeof(TimingQuerySet) * nSets);
        if (!pBlock) return false;
        pDevice->m_pTimingSets = static_cast<TimingQuerySet*>(pBlock);
        for (std::uint32_t i = 0; i < nSets; ++i) new (pDevice->m_pTimingSets + i) TimingQuerySet();
        pDevice->m_nTimingSetCount = nSets;
        for (std::uint32_t i = 0; i < nSets; ++i) {
            TimingQuerySet& set = pDevice->m_pTimingSets[i];
            host::gpu::IGpuDevice* const pGpu = pDevice->m_gpu.Get();
            if (pDevice->Report(pGpu->CreateQuery(host::gpu::QueryKind::Timestamp, &set.m_frameBegin)) ||
                pDevice->Report(pGpu->CreateQuery(host::gpu::QueryKind::Timestamp, &set.m_frameEnd)) ||
                pDevice->Report(pGpu->CreateQuery(host::gpu::QueryKind::TimestampDisjoint, &set.m_disjoint)))
                return false;
            SetDebugObjectNameFormatted(set.m_frameBegin.Get(), "Query[%d].Begin", static_cast<int>(i));
            SetDebugObjectNameFormatted(set.m_frameEnd.Get(), "Query[%d].End", static_cast<int>(i));
            SetDebugObjectNameFormatted(set.m_disjoint.Get(), "Query[%d].Disjoint", static_cast<int>(i));
        }
    }
    // A new ring starts at its first set, with nothing read yet.
    pDevice->m_nCurrentTimingSet = 0;
    pDevice->m_lastFrameTimes = GpuFrameTimes();
    if (!pDevice->CreateBuiltInObjects()) return false;
    for (CDisplayListExecutor* pExecutor = pDevice; pExecutor; pExecutor = pExecutor->GetNextExecutor())
        if (!pExecutor->CreateExecutorObjects(parameters.m_displayLists, pDevice, nSets)) return false;
    for (std::uint32_t nStage = 0; nStage < kShaderStageCount; ++nStage) {
        for (std::uint32_t nSlot = 0; nSlot < kConstantBufferSlotCount; ++nSlot) {
            const std::uint32_t nSize = pDevice->m_anConstantBufferSizes[nStage][nSlot];
            if (nSize == 0) continue;
            pDevice->m_anConstantBufferSizes[nStage][nSlot] = 0;
            if (!GrowConstantBufferSlot(pDevice, nStage, nSlot, nSize)) return false;
        }
    }
    pDevice->m_settings.m_presentation = parameters;
    return true;
}

bool GrowConstantBufferSlot(CGraphicsDevice* pDevice, std::uint32_t nStage, std::uint32_t nSlot, std::uint32_t nSize)
{
    if (!pDevice || nStage >= kShaderStageCount || nSlot >= kConstantBufferSlotCount) return false;
    const std::uint32_t nOld = pDevice->m_anConstantBufferSizes[nStage][nSlot];
    for (CDisplayListExecutor* pExecutor = pDevice; pExecutor; pExecutor = pExecutor->GetNextExecutor())
        if (!pExecutor->ResizeConstantShadow(nStage, nSlot, nOld, nSize)) return false;
    pDevice->m_anConstantBufferSizes[nStage][nSlot] = nSize;
    return true;
}

bool EnsureConstantBufferSlot(CGraphicsDevice* pDevice, std::uint32_t nStage, std::uint32_t nSlot, std::uint32_t nSize)
{
    if (!pDevice || nStage >= kShaderStageCount || nSlot >= kConstantBufferSlotCount) return false;
    const std::lock_guard lock(pDevice->m_constantGrowthLock);
    if (pDevice->m_anConstantBufferSizes[nStage][nSlot] >= nSize) return true;
    return GrowConstantBufferSlot(pDevice, nStage, nSlot, (nSize + 1023) & ~1023u);
}

CDisplayListExecutor* CreateDeferredExecutor(CGraphicsDevice* pDevice, const ExecutorSettings* pSettings,
                                             const DisplayListConfig* pConfig, bool bUnlinked)
{
    if (!pDevice || !pDevice->m_gpu) return nullptr;
    GpuRef<host::gpu::CGpuDeferredContext> deferred;
    if (pDevice->Report(pDevice->m_gpu->CreateDeferredContext(&deferred))) return nullptr;
    const ExecutorSettings settings = pSettings ? *pSettings : ExecutorSettings{};
    const std::size_t nBytes = sizeof(CDisplayListExecutor) + sizeof(RenderTargetSet) * settings.m_nRenderTargetSets;
    void* const pBlock = pDevice->AllocateBlock(nBytes);
    if (!pBlock) return nullptr;
    CDisplayListExecutor* const pExecutor = new (pBlock) CDisplayListExecutor();
    RenderTargetSet* const pSets =
        reinterpret_cast<RenderTargetSet*>(static_cast<std::uint8_t*>(pBlock) + sizeof(CDisplayListExecutor));
    for (std::uint32_t i = 0; i < settings.m_nRenderTargetSets; ++i) new (pSets + i) RenderTargetSet();
    pExecutor->m_pOwner = pDevice;
    pExecutor->m_pGpu = pDevice->m_gpu.Get();
    pExecutor->m_deferred = std::move(deferred);
    pExecutor->m_pContext = pExecutor->m_deferred->Context();
    AddRefLocked(pExecutor);
    bool bOk = true;
    for (std::uint32_t nStage = 0; bOk && nStage < kShaderStageCount; ++nStage)
        for (std::uint32_t nSlot = 0; bOk && nSlot < kConstantBufferSlotCount; ++nSlot)
            if (const std::uint32_t nSize = pDevice->m_anConstantBufferSizes[nStage][nSlot])
                bOk = pExecutor->ResizeConstantShadow(nStage, nSlot, 0, nSize);
    bOk = bOk && pExecutor->InitExecutor(settings, pDevice->m_pAllocator, nullptr, pSets) &&
          pExecutor->CreateExecutorObjects(pConfig ? *pConfig : DisplayListConfig{}, pDevice,
                                           pDevice->m_nTimingSetCount);
    if (!bOk) {
        ReleaseLocked(pExecutor);
        return nullptr;
    }
    if (!bUnlinked) {
        CDisplayListExecutor* pLast = pDevice;
        while (pLast->m_pNext) pLast = pLast->m_pNext;
        pLast->m_pNext = pExecutor;
    }
    return pExecutor;
}

bool HandleDeviceWindowEvent(CGraphicsDevice* pDevice, bool bActivated)
{
    if (!pDevice || !pDevice->m_bWindowHooked || pDevice->m_presentation.m_nWindowed || !pDevice->m_swapChain)
        return false;
    if (bActivated) {
        host::ShowSdlWindow(pDevice->m_pHookedWindow, host::EWindowShow::kRestore);
        pDevice->m_eHookedWindowShow = EHookedWindowShow::kRestored;
        pDevice->Report(pDevice->m_swapChain->SetFullscreenState(true));
    } else {
        host::ShowSdlWindow(pDevice->m_pHookedWindow, host::EWindowShow::kMinimize);
        pDevice->m_eHookedWindowShow = EHookedWindowShow::kMinimised;
    }
    return true;
}

void DeviceWindowProc(const host::WindowMessage& message, void* pUser)
{
    if (message.message == host::kMsgActivateApp)
        HandleDeviceWindowEvent(static_cast<CGraphicsDevice*>(pUser), message.wParam != 0);
}

// ---- Release and teardown -------------------------------------------------------------

void ReleaseDeviceObjects(CGraphicsDevice* pDevice)
{
    if (!pDevice) return;
    for (CDisplayListExecutor* pExecutor = pDevice; pExecutor; pExecutor = pExecutor->GetNextExecutor())
        pExecutor->ReleaseExecutorObjects();
    pDevice->ForgetRecordedBindings();
    ReleaseField(pDevice->m_pBuiltInVertexShader);
    for (PixelShaderObject*& pShader : pDevice->m_apBuiltInPixelShaders) ReleaseField(pShader);
    if (pDevice->m_pBuiltInDeclaration) ReleaseLocked(std::exchange(pDevice->m_pBuiltInDeclaration, nullptr));
    pDevice->m_nViewportLocation = -1;
    pDevice->m_nColorScaleLocation = -1;
    pDevice->m_builtInSampler.Reset();
    if (pDevice->m_pTimingSets) {
        for (std::uint32_t i = 0; i < pDevice->m_nTimingSetCount; ++i) pDevice->m_pTimingSets[i].~TimingQuerySet();
        pDevice->FreeBlock(std::exchange(pDevice->m_pTimingSets, nullptr));
        pDevice->m_nTimingSetCount = 0;
    }
    ReleaseField(pDevice->m_pColourSurface);
    ReleaseField(pDevice->m_pBackBufferTarget);
    ReleaseField(pDevice->m_pDepthSurface);
    ReleaseField(pDevice->m_pDepthTarget);
    ReleaseField(pDevice->m_pSwapChainSurface);
    pDevice->m_nHeldOutput = -1;
    EmptyDeferredReleases(pDevice);
}

void DestroyGraphicsDevice(CGraphicsDevice* pDevice)
{
    if (!pDevice) return;
    EngineContext* const pContext = pDevice->m_pEngineContext;
    {
        const std::lock_guard lock(DeviceLock());
        ReleaseDeviceObjects(pDevice);
        pDevice->FreeBlock(std::exchange(pDevice->m_pDeferredReleases, nullptr));
        host::StopWatchingSdlWindowMessages(std::exchange(pDevice->m_pHookWatch, nullptr));
        pDevice->m_bWindowHooked = false;
        pDevice->m_pHookedWindow = nullptr;
        // Deferred executors go with the device.
        CDisplayListExecutor* pExecutor = std::exchange(pDevice->m_pNext, nullptr);
        while (pExecutor) {
            CDisplayListExecutor* const pNext = std::exchange(pExecutor->m_pNext, nullptr);
            ReleaseLocked(pExecutor);
            pExecutor = pNext;
        }
        pDevice->ReleaseCachedObjects();
        pDevice->ReleaseShadows();
        if (pDevice->m_swapChain) {
            if (pDevice->m_swapChain->IsFullscreen()) pDevice->m_swapChain->SetFullscreenState(false);
            pDevice->m_swapChain.Reset();
        }
        if (pDevice->m_pContext) pDevice->m_pContext->ClearState();
        pDevice->m_pContext = nullptr;
        pDevice->m_pGpu = nullptr;
        EngineLock* const pLock = std::exchange(pDevice->m_pLock, nullptr);
        IMemoryAllocator* const pAllocator = pDevice->m_pAllocator;
        pDevice->m_gpu.Reset();
        pDevice->~CGraphicsDevice();
        pAllocator->Free(pDevice);
        if (pLock) ReleaseLocked(pLock);
        if (g_pDevice == pDevice) g_pDevice = nullptr;
    }
    if (pContext) ReleaseLocked(pContext);
}

} // namespace vexa
