#include "engine/gfx/device/DisplayListExecutor.h"

#include "engine/gfx/device/DisplayListSegments.h"
#include "engine/gfx/device/GpuBuffers.h"
#include "engine/gfx/device/GpuFrameTiming.h"
#include "engine/gfx/device/GraphicsDevice.h"
#include "engine/gfx/device/RenderTargets.h"
#include "engine/gfx/device/ShaderObjects.h"
#include "engine/gfx/device/Textures.h"
#include "engine/gfx/device/VertexDeclarations.h"
#include "engine/platform/memory/MemoryAllocator.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cstring>
#include <utility>

namespace vexa {

using host::gpu::GpuRef;
using host::gpu::ShaderStage;

namespace {

constexpr SAllocationTag kShadowTag{5, 0, 0};

ShaderStage StageOf(std::uint32_t nStage)
{
    return static_cast<ShaderStage>(nStage);
}

host::gpu::CGpuShader* GpuShaderOf(const ShaderProgramObject* pShader)
{
    return pShader ? pShader->GetShader() : nullptr;
}

// The stage object as its own stage's class, or null when it is of
// another stage (a caller may bind any program at any stage).
template <class T>
const T* StageObjectAs(const ShaderProgramObject* pShader)
{
    return pShader && pShader->Stage() == T::kStage ? static_cast<const T*>(pShader) : nullptr;
}

// The "rtbClipPlane" location and plane count of a vertex, domain or
// geometry stage object; {0, 0} for other stages.
std::pair<std::uint32_t, std::uint32_t> ClipPlanesOf(const ShaderProgramObject* pShader)
{
    if (const auto* p = StageObjectAs<VertexShaderObject>(pShader)) return {p->m_nClipPlaneLocation, p->m_nClipPlaneCount};
    if (const auto* p = StageObjectAs<DomainShaderObject>(pShader)) return {p->m_nClipPlaneLocation, p->m_nClipPlaneCount};
    if (const auto* p = StageObjectAs<GeometryShaderObject>(pShader))
        return {p->m_nClipPlaneLocation, p->m_nClipPlaneCount};
    return {0, 0};
}

// What vertex shaders of the same inputs share: their input signature.
const void* InputSignatureOf(const ShaderProgramObject* pShader)
{
    const auto* const pVertex = StageObjectAs<VertexShaderObject>(pShader);
    return pVertex ? static_cast<const void*>(pVertex->m_pSignature) : nullptr;
}

// Scale of the constant depth bias by the depth format: the number of
// steps of the format's depth range.
double DepthBiasScale(std::uint32_t nDepthFormat)
{
    switch (nDepthFormat) {
    case 5:
    case 19: return 16777215.0;
    case 20:
    case 21: return 65535.0;
    case 78:
    case 79:
    case 108:
    case 109: return 16777216.0;
    default: return 0.0;
    }
}

// Topology codes of the draw commands; false for codes without one.
bool TopologyOfCode(std::uint32_t nCode, std::uint32_t nControlPoints, host::gpu::PrimitiveTopology* pTopology)
{
    using host::gpu::PrimitiveTopology;
    switch (nCode) {
    case 0: *pTopology = PrimitiveTopology::PointList; return true;
    case 1: *pTopology = PrimitiveTopology::LineList; return true;
    case 2: *pTopology = PrimitiveTopology::LineStrip; return true;
    case 3: *pTopology = PrimitiveTopology::TriangleList; return true;
    case 4: *pTopology = PrimitiveTopology::TriangleStrip; return true;
    case kTopologyPatchList:
        // A patch list takes its control points from the bound hull shader;
        // without one there is no patch topology to draw with.
        if (nControlPoints == 0 || nControlPoints > 32) return false;
        *pTopology = host::gpu::PatchList(nControlPoints);
        return true;
    default: return false;
    }
}

} // namespace

float AlphaTestThreshold(bool bEnabled, std::uint32_t nFunction, std::uint32_t nReference)
{
    if (!bEnabled) return -FLT_MAX;
    switch (nFunction) {
    case 0: return FLT_MAX;
    case 2: return nReference == 255 ? 1.0f : -FLT_MAX;
    case 4: return (static_cast<float>(nReference) + 0.1f) * 0.003921569f;
    case 5: return nReference == 0 ? 0.0003921569f : -FLT_MAX;
    case 6: return static_cast<float>(nReference) * 0.003921569f;
    default: return -FLT_MAX;
    }
}

// ---- State-object caches -----------------------------------------------------------------

template <class Key, class Object>
std::size_t StateObjectCache<Key, Object>::LowerBound(const Key& key) const
{
    return static_cast<std::size_t>(std::lower_bound(m_keys.begin(), m_keys.end(), key) - m_keys.begin());
}

template <class Key, class Object>
bool StateObjectCache<Key, Object>::Find(const Key& key, Object** ppObject) const
{
    const std::size_t n = LowerBound(key);
    if (n == m_keys.size() || m_keys[n] != key) return false;
    *ppObject = m_objects[n].Get();
    return true;
}

template <class Key, class Object>
void StateObjectCache<Key, Object>::Insert(const Key& key, GpuRef<Object> object)
{
    MakeRoom();
    const auto n = static_cast<std::ptrdiff_t>(LowerBound(key));
    m_keys.insert(m_keys.begin() + n, key);
    m_objects.insert(m_objects.begin() + n, std::move(object));
}

template class StateObjectCache<std::uint64_t, host::gpu::CGpuSampler>;
template class StateObjectCache<std::uint64_t, host::gpu::CGpuRasterizerState>;
template class StateObjectCache<BlendCacheKey, host::gpu::CGpuBlendState>;
template class StateObjectCache<std::uint64_t, host::gpu::CGpuDepthStencilState>;

// ---- Life ----------------------------------------------------------------------------------

CDisplayListExecutor::CDisplayListExecutor()
{
    SetDefaultRenderState();
    ResetStateCache();
}

CDisplayListExecutor::~CDisplayListExecutor()
{
    // Qualified: a derived class's slot 6 has run in its own destructor.
    CDisplayListExecutor::ReleaseExecutorObjects();
}

void CDisplayListExecutor::Destroy()
{
    // Deferred executors live in a block of the device allocator.
    CGraphicsDevice* const pOwner = m_pOwner;
    this->~CDisplayListExecutor();
    pOwner->FreeBlock(this);
}

bool CDisplayListExecutor::InitExecutor(const ExecutorSettings& settings, IMemoryAllocator* pAllocator,
                                        EngineLock* pLock, RenderTargetSet* pSets)
{
    m_settings = settings;
    m_pExecutorAllocator = pAllocator;
    m_pLock = pLock;
    m_pRenderTargetSets = pSets;
    m_samplerCache.SetCapacity(settings.m_anStateCacheCapacities[kSamplerCache]);
    m_rasterizerCache.SetCapacity(settings.m_anStateCacheCapacities[kRasterizerCache]);
    m_blendCache.SetCapacity(settings.m_anStateCacheCapacities[kBlendCache]);
    m_depthStencilCache.SetCapacity(settings.m_anStateCacheCapacities[kDepthStencilCache]);
    return true;
}

void CDisplayListExecutor::UseContext(host::gpu::IGpuContext* pContext)
{
    // The annotation interface is the context's: it follows the context.
    if (m_pAnnotation) m_pAnnotation = pContext;
    m_pContext = pContext;
    ResetStateCache();
}

bool CDisplayListExecutor::CreateExecutorObjects(const DisplayListConfig& config, CGraphicsDevice* pDevice,
                                                 std::uint32_t nFrameSlots)
{
    m_bShadow = m_pContext && m_pContext->Type() == host::gpu::GpuContextType::Immediate;
    // Tables of no slots hold nothing: a device without timing sets has none.
    const std::uint32_t nTimestamps = nFrameSlots ? config.m_anSizes[kSizeTimestampsPerSlot] : 0;
    const std::uint32_t nStatistics = nFrameSlots ? config.m_nStatisticsPerSlot : 0;
    if (!CreateExecutorQueryTables(this, pDevice, nFrameSlots, nTimestamps, nStatistics)) return false;
    m_defaultSampler = host::gpu::GpuRef<host::gpu::CGpuSampler>::Share(pDevice ? pDevice->GetBuiltInSampler()
                                                                                : nullptr);
    if (!CreateScreenBuffers(config.m_anSizes[kSizeScreenVertices])) return false;
    ReleaseScreenShaders();
    if (pDevice) {
        if ((m_pBuiltInScreenVertexShader = pDevice->GetBuiltInVertexShader())) AddRefLocked(m_pBuiltInScreenVertexShader);
        for (std::uint32_t i = 0; i < kScreenPixelShaderCount; ++i)
            if ((m_apScreenPixelShaders[i] = pDevice->GetBuiltInPixelShader(i))) AddRefLocked(m_apScreenPixelShaders[i]);
        if ((m_pScreenDeclaration = pDevice->GetBuiltInDeclaration())) AddRefLocked(m_pScreenDeclaration);
    }
    m_pAnnotation = config.m_nNoAnnotation ? nullptr : m_pContext;
    m_config = config;
    return true;
}

void CDisplayListExecutor::ReleaseScreenShaders()
{
    if (m_pBuiltInScreenVertexShader) std::exchange(m_pBuiltInScreenVertexShader, nullptr)->Release();
    for (PixelShaderObject*& pShader : m_apScreenPixelShaders)
        if (pShader) std::exchange(pShader, nullptr)->Release();
    if (m_pScreenDeclaration) ReleaseLocked(std::exchange(m_pScreenDeclaration, nullptr));
}

void CDisplayListExecutor::ReleaseExecutorObjects()
{
    m_queryTables.reset();
    ReleaseScreenBuffers();
    ReleaseScreenShaders();
    ReleaseCachedObjects();
    m_pAnnotation = nullptr;
    ReleaseShadows();
    m_config = DisplayListConfig{};
}

void CDisplayListExecutor::ReleaseCachedObjects()
{
    m_samplerCache.Clear();
    m_rasterizerCache.Clear();
    m_blendCache.Clear();
    m_depthStencilCache.Clear();
    m_defaultSampler.Reset();
}

std::size_t CDisplayListExecutor::GetCachedStateCount(EStateCache eCache) const
{
    switch (eCache) {
    case kSamplerCache: return m_samplerCache.Size();
    case kRasterizerCache: return m_rasterizerCache.Size();
    case kBlendCache: return m_blendCache.Size();
    case kDepthStencilCache: return m_depthStencilCache.Size();
    }
    return 0;
}

// ---- Constant shadows ------------------------------------------------------------------------

IMemoryAllocator* CDisplayListExecutor::ShadowAllocator() const
{
    if (m_pOwner) {
        if (IMemoryAllocator* const pSecond = m_pOwner->GetSettings().m_pSecondAllocator) return pSecond;
        if (IMemoryAllocator* const pMain = m_pOwner->GetAllocator()) return pMain;
    }
    return m_pExecutorAllocator;
}

bool CDisplayListExecutor::ResizeConstantShadow(std::uint32_t nStage, std::uint32_t nSlot, std::uint32_t nKeepBytes,
                                                std::uint32_t nNewSize)
{
    if (nStage >= kShaderStageCount || nSlot >= kConstantBufferSlotCount) return false;
    // Every block of an executor comes from one allocator, chosen at the first.
    if (!m_pShadowAllocator) m_pShadowAllocator = ShadowAllocator();
    IMemoryAllocator* const pAllocator = m_pShadowAllocator;
    if (!pAllocator) return false;
    const std::uint32_t nBytes = (nNewSize + 15) & ~15u;
    auto* const pNew = static_cast<std::uint8_t*>(pAllocator->AllocateAligned(nBytes ? nBytes : 16, 16, &kShadowTag));
    if (!pNew) return false;
    ConstantShadow& shadow = m_shadows[nStage][nSlot];
    const std::uint32_t nKeep = std::min({nKeepBytes, shadow.m_nSize, nBytes});
    if (nKeep) std::memcpy(pNew, shadow.m_pData, nKeep);
    std::memset(pNew + nKeep, 0, nBytes - nKeep);
    if (shadow.m_pData) pAllocator->Free(shadow.m_pData);
    shadow.m_pData = pNew;
    shadow.m_nSize = nNewSize;
    return true;
}

void CDisplayListExecutor::ReleaseShadows()
{
    IMemoryAllocator* const pAllocator = m_pShadowAllocator;
    for (auto& stage : m_shadows) {
        for (ConstantShadow& shadow : stage) {
            if (shadow.m_pData && pAllocator) pAllocator->Free(shadow.m_pData);
            shadow = {};
        }
    }
}

std::uint32_t CDisplayListExecutor::GetShadowSize(std::uint32_t nStage, std::uint32_t nSlot) const
{
    return nStage < kShaderStageCount && nSlot < kConstantBufferSlotCount ? m_shadows[nStage][nSlot].m_nSize : 0;
}

const std::uint8_t* CDisplayListExecutor::GetShadowData(std::uint32_t nStage, std::uint32_t nSlot) const
{
    return nStage < kShaderStageCount && nSlot < kConstantBufferSlotCount ? m_shadows[nStage][nSlot].m_pData
                                                                            : nullptr;
}

bool CDisplayListExecutor::WriteShadow(std::uint32_t nStage, std::uint32_t nLocation, const void* pData,
                                       std::uint32_t nBytes)
{
    if (nStage >= kShaderStageCount || nLocation == 0) return false;
    const std::uint32_t nSlot = ConstantLocationSlot(nLocation);
    const std::uint32_t nOffset = ConstantLocationOffset(nLocation);
    if (nSlot >= kConstantBufferSlotCount) return false;
    ConstantShadow& shadow = m_shadows[nStage][nSlot];
    if (std::uint64_t{nOffset} + nBytes > shadow.m_nSize) return false;
    if (nBytes) std::memcpy(shadow.m_pData + nOffset, pData, nBytes);
    m_anConstantDirty[nStage] |= 1u << nSlot;
    return true;
}

bool CDisplayListExecutor::SetConstants(std::uint32_t nStage, std::uint32_t nLocation, const void* pData,
                                        std::uint32_t nBytes)
{
    return WriteShadow(nStage, nLocation, pData, nBytes);
}

bool CDisplayListExecutor::SetConstantArray(std::uint32_t nStage, std::uint32_t nLocation, std::uint32_t nElementSize,
                                            std::uint32_t nFirst, std::uint32_t nCount, const void* pData)
{
    if (nStage >= kShaderStageCount || nLocation == 0 || nElementSize == 0) return false;
    const std::uint32_t nSlot = ConstantLocationSlot(nLocation);
    if (nSlot >= kConstantBufferSlotCount) return false;
    if (nCount == 0) return true;
    const std::uint64_t nPitch = nElementSize >= 16 ? nElementSize : 16;
    const std::uint64_t nStart = ConstantLocationOffset(nLocation) + nFirst * nPitch;
    ConstantShadow& shadow = m_shadows[nStage][nSlot];
    if (nStart + (nCount - 1) * nPitch + nElementSize > shadow.m_nSize) return false;
    const auto* const pSource = static_cast<const std::uint8_t*>(pData);
    if (nElementSize >= 16) {
        std::memcpy(shadow.m_pData + nStart, pSource, std::size_t{nCount} * nElementSize);
    } else {
        // Scalars and 2-vectors of a shader array each take a 16-byte register.
        for (std::uint32_t i = 0; i < nCount; ++i)
            std::memcpy(shadow.m_pData + nStart + i * nPitch, pSource + std::size_t{i} * nElementSize, nElementSize);
    }
    m_anConstantDirty[nStage] |= 1u << nSlot;
    return true;
}

void CDisplayListExecutor::SetConstantBuffer(std::uint32_t nStage, std::uint32_t nSlot, ConstantBufferObject* pBuffer,
                                             const void* pData, std::uint32_t nBytes)
{
    if (nStage >= kShaderStageCount || nSlot >= kConstantBufferSlotCount) return;
    FlushIfBatchOpen();
    FlushIfBatchOpen();
    if (pData && pBuffer && pBuffer->m_buffer && m_pContext) {
        host::gpu::MappedSubresource mapped;
        if (m_pContext->Map(pBuffer->m_buffer.Get(), 0, host::gpu::MapType::WriteDiscard, 0, &mapped) ==
            host::gpu::Result::Ok) {
            const std::uint32_t nFit = std::min<std::uint64_t>(nBytes, pBuffer->m_buffer->Desc().byteWidth);
            std::memcpy(mapped.data, pData, nFit);
            m_pContext->Unmap(pBuffer->m_buffer.Get(), 0);
        }
    }
    host::gpu::CGpuBuffer* const pGpuBuffer = pBuffer ? pBuffer->m_buffer.Get() : nullptr;
    if (m_apConstantBuffers[nStage][nSlot] != pGpuBuffer) {
        m_apConstantBuffers[nStage][nSlot] = pGpuBuffer;
        if (m_pContext) m_pContext->SetConstantBuffers(StageOf(nStage), nSlot, 1, &pGpuBuffer);
    }
    m_anBoundSizes[nStage][nSlot] = pBuffer ? static_cast<std::uint32_t>(pBuffer->m_nRequestedSize) : 0;
    m_anConstantDirty[nStage] &= ~(1u << nSlot);
}

void CDisplayListExecutor::UploadDirtyConstants(std::uint32_t nStage, ShaderProgramObject* pShader)
{
    if (nStage >= kShaderStageCount) return;
    if (pShader && m_pContext) {
        for (const ShaderConstantBufferEntry& entry : pShader->ConstantBuffers()) {
            if (entry.m_nSlot >= kConstantBufferSlotCount || !(m_anConstantDirty[nStage] & (1u << entry.m_nSlot)))
                continue;
            if (!entry.m_buffer) continue;
            host::gpu::CGpuBuffer* const pGpuBuffer = entry.m_buffer.Get();
            const ConstantShadow& shadow = m_shadows[nStage][entry.m_nSlot];
            host::gpu::MappedSubresource mapped;
            if (m_pContext->Map(pGpuBuffer, 0, host::gpu::MapType::WriteDiscard, 0, &mapped) == host::gpu::Result::Ok) {
                const std::uint32_t nBytes = std::min({entry.m_nSize, shadow.m_nSize, pGpuBuffer->Desc().byteWidth});
                if (nBytes) std::memcpy(mapped.data, shadow.m_pData, nBytes);
                m_pContext->Unmap(pGpuBuffer, 0);
            }
            if (m_apConstantBuffers[nStage][entry.m_nSlot] != pGpuBuffer) {
                m_apConstantBuffers[nStage][entry.m_nSlot] = pGpuBuffer;
                m_pContext->SetConstantBuffers(StageOf(nStage), entry.m_nSlot, 1, &pGpuBuffer);
                m_anBoundSizes[nStage][entry.m_nSlot] = entry.m_nSize;
            }
        }
    }
    m_anConstantDirty[nStage] = 0;
}

void CDisplayListExecutor::MarkShaderConstantsDirty(std::uint32_t nStage, ShaderProgramObject* pShader)
{
    if (!pShader) return;
    // A slot whose bound buffer is smaller than the shader's needs the
    // shader's own buffer, uploaded at the next draw.
    for (const ShaderConstantBufferEntry& entry : pShader->ConstantBuffers())
        if (entry.m_nSlot < kConstantBufferSlotCount && m_anBoundSizes[nStage][entry.m_nSlot] < entry.m_nSize)
            m_anConstantDirty[nStage] |= 1u << entry.m_nSlot;
}

// ---- Keys ------------------------------------------------------------------------------------

void CDisplayListExecutor::UpdateRasterizerKey()
{
    FlushIfBatchOpen();
    std::uint32_t nFlags = m_nFillMode == 2 ? 1u : 0u;
    nFlags |= (m_nCullMode & 3) << 1;
    if (m_bScissor) nFlags |= 1u << 3;
    if (m_bMultisample && m_bTargetMultisampled) nFlags |= 1u << 4;
    if (m_bAntialiasedLines) nFlags |= 1u << 5;
    float fSlope = 0.0f;
    if (m_bDepthBias) {
        const double fScale = DepthBiasScale(m_nDepthFormat);
        if (fScale != 0.0) {
            const double fBias = std::clamp(static_cast<double>(m_fConstantBias) * fScale, -33554432.0, 33554431.0);
            nFlags |= static_cast<std::uint32_t>(static_cast<std::int32_t>(fBias)) << 6;
            fSlope = m_fSlopeScaledBias;
        }
    }
    if (nFlags != m_rasterizerKey.m_nFlags || std::bit_cast<std::uint32_t>(fSlope) !=
                                                  std::bit_cast<std::uint32_t>(m_rasterizerKey.m_fSlopeScaledBias)) {
        m_rasterizerKey.m_nFlags = nFlags;
        m_rasterizerKey.m_fSlopeScaledBias = fSlope;
        MarkDirty(kDirtyRasterizer);
    }
}

void CDisplayListExecutor::UpdateDepthStencilKey()
{
    FlushIfBatchOpen();
    std::uint32_t nFlags = (m_bDepthTest ? 1u : 0u) | (m_bDepthWrite ? 2u : 0u) | ((m_nDepthFunction & 7) << 2);
    if (m_bStencil) nFlags |= 1u << 5;
    nFlags |= (m_nStencilReadMask & 0xFF) << 6;
    nFlags |= (m_nStencilWriteMask & 0xFF) << 14;
    const auto nFace = static_cast<std::uint16_t>((m_nStencilFail & 7) | ((m_nStencilDepthFail & 7) << 3) |
                                                  ((m_nStencilPass & 7) << 6) | ((m_nStencilFunction & 7) << 9));
    if (nFlags != m_depthStencilKey.m_nFlags || nFace != m_depthStencilKey.m_nFront) {
        m_depthStencilKey = {nFlags, nFace, nFace};
        MarkDirty(kDirtyDepthStencil);
    }
}

void CDisplayListExecutor::UpdateBlendFlags()
{
    FlushIfBatchOpen();
    std::uint32_t nWriteMask = 0;
    std::uint32_t nFlags = 0;
    for (std::uint32_t i = 0; i < kBlendTargetCount; ++i) {
        nWriteMask |= (m_anWriteMasks[i] & 0xF) << (4 * i);
        if (m_abBlendEnable[i]) nFlags |= 1u << i;
    }
    // Target 0's word folded into the flags word.
    const std::uint32_t nWord = m_anBlendWords[0];
    nFlags |= ((nWord >> 8) & 0xF) << 8;    // source colour
    nFlags |= ((nWord >> 16) & 0xF) << 12;  // destination colour
    nFlags |= (nWord & 7) << 16;            // colour operation
    nFlags |= ((nWord >> 12) & 0xF) << 19;  // source alpha
    nFlags |= ((nWord >> 20) & 0xF) << 23;  // destination alpha
    nFlags |= ((nWord >> 4) & 7) << 27;     // alpha operation
    if (m_bIndependentBlend) nFlags |= 1u << 30;
    if (m_bAlphaToCoverage) nFlags |= 1u << 31;
    bool bChanged = nWriteMask != m_blendKey.m_nWriteMask || nFlags != m_blendKey.m_nFlags;
    for (std::uint32_t i = 1; i < kBlendTargetCount; ++i) {
        const std::uint32_t nExtension = m_bIndependentBlend ? m_anBlendWords[i] : 0;
        bChanged = bChanged || m_anBlendExtension[i - 1] != nExtension;
        m_anBlendExtension[i - 1] = nExtension;
    }
    m_blendKey.m_nWriteMask = nWriteMask;
    m_blendKey.m_nFlags = nFlags;
    m_blendKey.m_pnTargetWords = m_bIndependentBlend ? m_anBlendExtension : nullptr;
    if (bChanged) MarkDirty(kDirtyBlend);
}

// ---- Rasterizer, depth-stencil and blend setters ----------------------------------------------

void CDisplayListExecutor::SetTargetFormats(std::uint32_t nDepthFormat, bool bMultisampled)
{
    m_nDepthFormat = nDepthFormat;
    m_bTargetMultisampled = bMultisampled;
    UpdateRasterizerKey();
}

void CDisplayListExecutor::SetCullMode(std::uint32_t nMode)
{
    if (nMode < 1 || nMode > 3 || nMode == m_nCullMode) return;
    m_nCullMode = nMode;
    UpdateRasterizerKey();
}

void CDisplayListExecutor::SetFillMode(std::uint32_t nMode)
{
    if ((nMode != 2 && nMode != 3) || nMode == m_nFillMode) return;
    m_nFillMode = nMode;
    UpdateRasterizerKey();
}

void CDisplayListExecutor::SetScissorEnable(bool bOn)
{
    if (bOn == m_bScissor) return;
    m_bScissor = bOn;
    UpdateRasterizerKey();
}

void CDisplayListExecutor::SetMultisample(bool bOn)
{
    if (bOn == m_bMultisample) return;
    m_bMultisample = bOn;
    UpdateRasterizerKey();
}

void CDisplayListExecutor::SetAntialiasedLines(bool bOn)
{
    if (bOn == m_bAntialiasedLines) return;
    m_bAntialiasedLines = bOn;
    UpdateRasterizerKey();
}

void CDisplayListExecutor::SetDepthBiasEnable(bool bOn)
{
    if (bOn == m_bDepthBias) return;
    m_bDepthBias = bOn;
    UpdateRasterizerKey();
}

void CDisplayListExecutor::SetDepthBias(float fSlopeScaled, float fConstant)
{
    if (std::bit_cast<std::uint32_t>(fSlopeScaled) == std::bit_cast<std::uint32_t>(m_fSlopeScaledBias) &&
        std::bit_cast<std::uint32_t>(fConstant) == std::bit_cast<std::uint32_t>(m_fConstantBias))
        return;
    m_fSlopeScaledBias = fSlopeScaled;
    m_fConstantBias = fConstant;
    UpdateRasterizerKey();
}

void CDisplayListExecutor::SetDepthTest(bool bOn)
{
    if (bOn == m_bDepthTest) return;
    m_bDepthTest = bOn;
    UpdateDepthStencilKey();
}

void CDisplayListExecutor::SetDepthWrite(bool bOn)
{
    if (bOn == m_bDepthWrite) return;
    m_bDepthWrite = bOn;
    UpdateDepthStencilKey();
}

void CDisplayListExecutor::SetDepthFunction(std::uint32_t nFunction)
{
    if ((nFunction & 7) == m_nDepthFunction) return;
    m_nDepthFunction = nFunction & 7;
    UpdateDepthStencilKey();
}

void CDisplayListExecutor::SetStencilEnable(bool bOn)
{
    if (bOn == m_bStencil) return;
    m_bStencil = bOn;
    UpdateDepthStencilKey();
}

void CDisplayListExecutor::SetStencilFunction(std::uint32_t nFunction, std::uint32_t nReference,
                                              std::uint32_t nReadMask)
{
    nFunction &= 7;
    nReference &= 0xFF;
    nReadMask &= 0xFF;
    if (nFunction == m_nStencilFunction && nReference == m_nStencilReference && nReadMask == m_nStencilReadMask)
        return;
    // The reference goes with the state object's binding, not its key.
    if (nReference != m_nStencilReference) MarkDirty(kDirtyDepthStencil);
    m_nStencilFunction = nFunction;
    m_nStencilReference = nReference;
    m_nStencilReadMask = nReadMask;
    UpdateDepthStencilKey();
}

void CDisplayListExecutor::SetStencilOperations(std::uint32_t nFail, std::uint32_t nDepthFail, std::uint32_t nPass)
{
    nFail &= 7;
    nDepthFail &= 7;
    nPass &= 7;
    if (nFail == m_nStencilFail && nDepthFail == m_nStencilDepthFail && nPass == m_nStencilPass) return;
    m_nStencilFail = nFail;
    m_nStencilDepthFail = nDepthFail;
    m_nStencilPass = nPass;
    UpdateDepthStencilKey();
}

void CDisplayListExecutor::SetStencilWriteMask(std::uint32_t nMask)
{
    if ((nMask & 0xFF) == m_nStencilWriteMask) return;
    m_nStencilWriteMask = nMask & 0xFF;
    UpdateDepthStencilKey();
}

void CDisplayListExecutor::SetBlendEnable(std::uint32_t nTarget, bool bOn)
{
    if (nTarget >= kBlendTargetCount || m_abBlendEnable[nTarget] == bOn) return;
    m_abBlendEnable[nTarget] = bOn;
    UpdateBlendFlags();
}

void CDisplayListExecutor::SetBlendFunction(std::uint32_t nTarget, std::uint32_t nWord)
{
    if (nTarget == 255) {
        bool bSame = !m_bIndependentBlend;
        for (const std::uint32_t nOld : m_anBlendWords) bSame = bSame && nOld == nWord;
        if (bSame) return;
        for (std::uint32_t& n : m_anBlendWords) n = nWord;
        m_bIndependentBlend = false;
    } else {
        if (nTarget >= kBlendTargetCount || m_anBlendWords[nTarget] == nWord) return;
        m_anBlendWords[nTarget] = nWord;
        m_bIndependentBlend = false;
        for (const std::uint32_t n : m_anBlendWords) m_bIndependentBlend = m_bIndependentBlend || n != m_anBlendWords[0];
    }
    UpdateBlendFlags();
}

void CDisplayListExecutor::SetColorWriteMask(std::uint32_t nTarget, std::uint32_t nRgbMask, bool bAlpha)
{
    if (nTarget >= kBlendTargetCount) return;
    const std::uint32_t nMask = (nRgbMask & 7) | (bAlpha ? 8u : 0u);
    if (nMask == m_anWriteMasks[nTarget]) return;
    m_anWriteMasks[nTarget] = nMask;
    UpdateBlendFlags();
}

void CDisplayListExecutor::SetAlphaToCoverage(bool bOn)
{
    if (bOn == m_bAlphaToCoverage) return;
    m_bAlphaToCoverage = bOn;
    UpdateBlendFlags();
}

// ---- Alpha test, clip planes and geometry parameters ------------------------------------------

void CDisplayListExecutor::WriteAlphaThreshold()
{
    FlushIfBatchOpen();
    m_fAlphaThreshold = AlphaTestThreshold(m_bAlphaTest, m_nAlphaFunction, m_nAlphaReference);
    // The pixel shaders discard a pixel when its alpha + vATest.x is below
    // 0, so the location holds the negated threshold: a pixel passes when
    // its alpha reaches the threshold, and a disabled test passes all.
    const float fTestValue = -m_fAlphaThreshold;
    if (const auto* const pPixel = StageObjectAs<PixelShaderObject>(m_apShaders[kPixelStage]))
        WriteShadow(kPixelStage, pPixel->m_nAlphaTestLocation, &fTestValue, sizeof fTestValue);
}

void CDisplayListExecutor::SetAlphaTest(bool bOn)
{
    if (bOn == m_bAlphaTest) return;
    m_bAlphaTest = bOn;
    WriteAlphaThreshold();
}

void CDisplayListExecutor::SetAlphaFunction(std::uint32_t nFunction, std::uint32_t nReference)
{
    nFunction &= 7;
    nReference &= 0xFF;
    if (nFunction == m_nAlphaFunction && nReference == m_nAlphaReference) return;
    m_nAlphaFunction = nFunction;
    m_nAlphaReference = nReference;
    WriteAlphaThreshold();
}

void CDisplayListExecutor::WriteClipPlanesOf(std::uint32_t nStage, ShaderProgramObject* pShader)
{
    const auto [nLocation, nCount] = ClipPlanesOf(pShader);
    if (!nLocation) return;
    const std::uint32_t nPlanes = std::min(nCount, kClipPlaneCount);
    WriteShadow(nStage, nLocation, m_aafEffectivePlanes, nPlanes * 16);
}

void CDisplayListExecutor::WriteClipPlanes()
{
    FlushIfBatchOpen();
    for (std::uint32_t i = 0; i < kClipPlaneCount; ++i) {
        const bool bOn = ((m_nClipPlaneMask >> (4 * i)) & 0xF) != 0;
        for (std::uint32_t c = 0; c < 4; ++c) m_aafEffectivePlanes[i][c] = bOn ? m_aafClipPlanes[i][c] : 0.0f;
    }
    WriteClipPlanesOf(kVertexStage, m_apShaders[kVertexStage]);
    WriteClipPlanesOf(kDomainStage, m_apShaders[kDomainStage]);
    WriteClipPlanesOf(kGeometryStage, m_apShaders[kGeometryStage]);
}

void CDisplayListExecutor::SetClipPlaneMask(std::uint32_t nMask)
{
    if (nMask == m_nClipPlaneMask) return;
    m_nClipPlaneMask = nMask;
    WriteClipPlanes();
}

void CDisplayListExecutor::SetClipPlane(std::uint32_t nPlane, const float afPlane[4])
{
    if (nPlane >= kClipPlaneCount || std::memcmp(m_aafClipPlanes[nPlane], afPlane, 16) == 0) return;
    std::memcpy(m_aafClipPlanes[nPlane], afPlane, 16);
    WriteClipPlanes();
}

void CDisplayListExecutor::WriteGeometryParameters()
{
    // The float parameter is the point size, the integer one the
    // point-sprite switch.
    const auto* const pGeometry = StageObjectAs<GeometryShaderObject>(m_apShaders[kGeometryStage]);
    if (!pGeometry) return;
    FlushIfBatchOpen();
    WriteShadow(kGeometryStage, pGeometry->m_nPointSizeLocation, &m_fGeometryFloat, 4);
    WriteShadow(kGeometryStage, pGeometry->m_nPointSpriteEnableLocation, &m_nGeometryInteger, 4);
}

void CDisplayListExecutor::WriteViewportSize()
{
    // The point scale is {1/width, 1/height} of viewport 0.
    const auto* const pGeometry = StageObjectAs<GeometryShaderObject>(m_apShaders[kGeometryStage]);
    const RenderTargetSet* const pSet = GetCurrentSet();
    if (!pGeometry || !pGeometry->m_nPointScaleLocation || !pSet) return;
    const std::int32_t nWidth = pSet->m_pViewports[0][2], nHeight = pSet->m_pViewports[0][3];
    if (nWidth <= 0 || nHeight <= 0) return;
    const float afSize[2] = {1.0f / static_cast<float>(nWidth), 1.0f / static_cast<float>(nHeight)};
    WriteShadow(kGeometryStage, pGeometry->m_nPointScaleLocation, afSize, sizeof afSize);
}

void CDisplayListExecutor::SetGeometryInteger(std::int32_t nValue)
{
    if (nValue == m_nGeometryInteger) return;
    m_nGeometryInteger = nValue;
    WriteGeometryParameters();
}

void CDisplayListExecutor::SetGeometryFloat(float fValue)
{
    if (std::bit_cast<std::uint32_t>(fValue) == std::bit_cast<std::uint32_t>(m_fGeometryFloat)) return;
    m_fGeometryFloat = fValue;
    WriteGeometryParameters();
}

void CDisplayListExecutor::SetDrawMode(std::uint32_t nMode, ShaderProgramObject* pCustomPixelShader)
{
    if (nMode > 9 || (nMode == m_nDrawMode && pCustomPixelShader == m_pCustomPixelShader)) return;
    FlushIfBatchOpen();
    m_nDrawMode = nMode;
    m_pCustomPixelShader = pCustomPixelShader;
    if (m_bScreenMode) SetPixelShader(DrawModePixelShader());
}

// ---- Shaders -----------------------------------------------------------------------------------

void CDisplayListExecutor::BindStageShader(std::uint32_t nStage, ShaderProgramObject* pShader)
{
    FlushIfBatchOpen();
    m_apShaders[nStage] = pShader;
    if (m_pContext) m_pContext->SetShader(StageOf(nStage), GpuShaderOf(pShader));
    MarkShaderConstantsDirty(nStage, pShader);
}

void CDisplayListExecutor::SetVertexShader(ShaderProgramObject* pShader)
{
    ShaderProgramObject* const pOld = m_apShaders[kVertexStage];
    if (pShader == pOld) return;
    if (InputSignatureOf(pShader) != InputSignatureOf(pOld)) MarkDirty(kDirtyInputLayout);
    BindStageShader(kVertexStage, pShader);
    WriteClipPlanesOf(kVertexStage, pShader);
}

void CDisplayListExecutor::SetPixelShader(ShaderProgramObject* pShader)
{
    if (pShader == m_apShaders[kPixelStage]) return;
    BindStageShader(kPixelStage, pShader);
    WriteAlphaThreshold();
}

void CDisplayListExecutor::SetGeometryShader(ShaderProgramObject* pShader)
{
    if (pShader == m_apShaders[kGeometryStage]) return;
    BindStageShader(kGeometryStage, pShader);
    WriteGeometryParameters();
    WriteViewportSize();
    WriteClipPlanesOf(kGeometryStage, pShader);
}

void CDisplayListExecutor::SetHullShader(ShaderProgramObject* pShader)
{
    if (pShader == m_apShaders[kHullStage]) return;
    BindStageShader(kHullStage, pShader);
    const auto* const pHull = StageObjectAs<HullShaderObject>(pShader);
    const std::uint32_t nPoints = pHull ? pHull->m_nControlPoints : 0;
    if (nPoints != m_nControlPoints) {
        m_nControlPoints = nPoints;
        if (m_nTopologyCode == kTopologyPatchList) m_nTopologyCode = kTopologyNone;
    }
}

void CDisplayListExecutor::SetDomainShader(ShaderProgramObject* pShader)
{
    if (pShader == m_apShaders[kDomainStage]) return;
    BindStageShader(kDomainStage, pShader);
    WriteClipPlanesOf(kDomainStage, pShader);
}

void CDisplayListExecutor::SetComputeShader(ShaderProgramObject* pShader)
{
    if (pShader == m_apShaders[kComputeStage]) return;
    BindStageShader(kComputeStage, pShader);
}

void CDisplayListExecutor::ForgetShaderProgram(const ShaderProgramObject* pShader)
{
    if (!pShader) return;
    for (std::uint32_t nStage = 0; nStage < kShaderStageCount; ++nStage) {
        if (m_apShaders[nStage] != pShader) continue;
        m_apShaders[nStage] = nullptr;
        // The input layout was made for the program's signature, which may
        // go with it.
        if (nStage == kVertexStage) MarkDirty(kDirtyInputLayout);
    }
    if (m_pCustomPixelShader == pShader) m_pCustomPixelShader = nullptr;
    if (m_pScreenVertexShader == pShader) m_pScreenVertexShader = nullptr;
}

bool CDisplayListExecutor::NamesShaderProgram(const ShaderProgramObject* pShader) const
{
    if (!pShader) return false;
    for (const ShaderProgramObject* pBound : m_apShaders)
        if (pBound == pShader) return true;
    return m_pCustomPixelShader == pShader || m_pScreenVertexShader == pShader;
}

void CDisplayListExecutor::ForgetObject(const VertexBufferObject* pBuffer)
{
    if (!pBuffer) return;
    for (VertexBufferObject*& pStream : m_apStreams)
        if (pStream == pBuffer) pStream = nullptr;
    if (m_savedScreen.m_pStream == pBuffer) m_savedScreen.m_pStream = nullptr;
}

void CDisplayListExecutor::ForgetObject(const IndexBufferObject* pBuffer)
{
    if (!pBuffer) return;
    if (m_pIndexBuffer == pBuffer) m_pIndexBuffer = nullptr;
    if (m_savedScreen.m_pIndexBuffer == pBuffer) m_savedScreen.m_pIndexBuffer = nullptr;
}

void CDisplayListExecutor::ForgetObject(const VertexDeclaration* pDeclaration)
{
    if (!pDeclaration) return;
    if (m_pDeclaration == pDeclaration) {
        m_pDeclaration = nullptr;
        MarkDirty(kDirtyInputLayout);
    }
    if (m_savedScreen.m_pDeclaration == pDeclaration) m_savedScreen.m_pDeclaration = nullptr;
}

bool CDisplayListExecutor::NamesObject(const VertexBufferObject* pBuffer) const
{
    if (!pBuffer) return false;
    for (const VertexBufferObject* pStream : m_apStreams)
        if (pStream == pBuffer) return true;
    return m_savedScreen.m_pStream == pBuffer;
}

bool CDisplayListExecutor::NamesObject(const IndexBufferObject* pBuffer) const
{
    return pBuffer && (m_pIndexBuffer == pBuffer || m_savedScreen.m_pIndexBuffer == pBuffer);
}

bool CDisplayListExecutor::NamesObject(const VertexDeclaration* pDeclaration) const
{
    return pDeclaration && (m_pDeclaration == pDeclaration || m_savedScreen.m_pDeclaration == pDeclaration);
}

// ---- Buffers -----------------------------------------------------------------------------------

void CDisplayListExecutor::BindVertexStream(std::uint32_t nSlot)
{
    // The GPU layer has 16 vertex-buffer slots; streams above are kept for
    // the input layout's layout classes only.
    if (!m_pContext || nSlot >= host::gpu::kVertexBufferSlots) return;
    host::gpu::CGpuBuffer* const pBuffer = m_apStreams[nSlot] ? m_apStreams[nSlot]->m_buffer.Get() : nullptr;
    m_pContext->SetVertexBuffers(nSlot, 1, &pBuffer, &m_anStreamStrides[nSlot], &m_anStreamOffsets[nSlot]);
}

void CDisplayListExecutor::SetVertexBuffer(std::uint32_t nSlot, VertexBufferObject* pBuffer, std::uint32_t nStride,
                                           std::uint32_t nOffset, bool bPerInstance)
{
    if (nSlot >= kVertexStreamCount) return;
    const std::uint8_t nClass = bPerInstance ? 0 : 1;
    if (nClass != m_anLayoutClass[nSlot]) {
        m_anLayoutClass[nSlot] = nClass;
        MarkDirty(kDirtyInputLayout);
    }
    if (pBuffer == m_apStreams[nSlot] && nStride == m_anStreamStrides[nSlot] && nOffset == m_anStreamOffsets[nSlot])
        return;
    FlushIfBatchOpen();
    m_apStreams[nSlot] = pBuffer;
    m_anStreamStrides[nSlot] = nStride;
    m_anStreamOffsets[nSlot] = nOffset;
    if (pBuffer) pBuffer->m_nStride = nStride;
    BindVertexStream(nSlot);
}

void CDisplayListExecutor::BindIndexBuffer()
{
    if (!m_pContext) return;
    if (!m_pIndexBuffer) {
        m_pContext->SetIndexBuffer(nullptr, host::gpu::Format::R32_Uint, 0);
        return;
    }
    const host::gpu::Format eFormat =
        m_pIndexBuffer->m_nFormat == kIndexFormat16 ? host::gpu::Format::R16_Uint : host::gpu::Format::R32_Uint;
    m_pContext->SetIndexBuffer(m_pIndexBuffer->m_buffer.Get(), eFormat, 0);
}

void CDisplayListExecutor::SetIndexBuffer(IndexBufferObject* pBuffer)
{
    if (pBuffer == m_pIndexBuffer) return;
    FlushIfBatchOpen();
    m_pIndexBuffer = pBuffer;
    BindIndexBuffer();
}

void CDisplayListExecutor::SetVertexDeclaration(VertexDeclaration* pDeclaration)
{
    if (pDeclaration == m_pDeclaration) return;
    FlushIfBatchOpen();
    m_pDeclaration = pDeclaration;
    MarkDirty(kDirtyInputLayout);
}

void CDisplayListExecutor::BindStreamOutTargets()
{
    if (m_pContext) m_pContext->SetStreamOutputTargets(kStreamOutSlotCount, m_apStreamOut, m_anStreamOutOffsets);
}

void CDisplayListExecutor::SetStreamOutTarget(std::uint32_t nSlot, host::gpu::CGpuBuffer* pBuffer,
                                              std::uint32_t nOffset)
{
    if (nSlot >= kStreamOutSlotCount) return;
    if (pBuffer == m_apStreamOut[nSlot] && nOffset == m_anStreamOutOffsets[nSlot]) return;
    FlushIfBatchOpen();
    m_apStreamOut[nSlot] = pBuffer;
    m_anStreamOutOffsets[nSlot] = nOffset;
    BindStreamOutTargets();
}

// ---- Views and samplers ------------------------------------------------------------------------

host::gpu::CGpuSampler* CDisplayListExecutor::SamplerOfKey(std::uint64_t nKey)
{
    if (nKey == kDefaultSamplerKey) return m_defaultSampler.Get();
    host::gpu::CGpuSampler* pSampler = nullptr;
    if (m_samplerCache.Find(nKey, &pSampler)) return pSampler;
    SamplerStateKey key;
    key.m_nAddressAndFilter = static_cast<std::uint16_t>(nKey & 0xFFFF);
    key.m_nAnisotropyAndComparison = static_cast<std::uint16_t>((nKey >> 16) & 0xFFFF);
    key.m_fLodBias = std::bit_cast<float>(static_cast<std::uint32_t>(nKey >> 32));
    m_samplerCache.MakeRoom();
    GpuRef<host::gpu::CGpuSampler> sampler = CreateSamplerStateFromKey(m_pOwner, key);
    pSampler = sampler.Get();
    m_samplerCache.Insert(nKey, std::move(sampler));
    return pSampler;
}

void CDisplayListExecutor::ApplySampler(std::uint32_t nStage, std::uint32_t nSlot)
{
    FlushIfBatchOpen();
    host::gpu::CGpuSampler* const pSampler = SamplerOfKey(m_anSamplerKeys[nStage][nSlot]);
    if (m_pContext) m_pContext->SetSamplers(StageOf(nStage), nSlot, 1, &pSampler);
}

void CDisplayListExecutor::SetShaderResourceView(std::uint32_t nStage, std::uint32_t nSlot, host::gpu::CGpuView* pView)
{
    if (nStage >= kShaderStageCount || nSlot >= kShaderResourceSlotCount || m_apViews[nStage][nSlot] == pView) return;
    FlushIfBatchOpen();
    m_apViews[nStage][nSlot] = pView;
    if (m_pContext) m_pContext->SetShaderResources(StageOf(nStage), nSlot, 1, &pView);
}

void CDisplayListExecutor::BindTexture(std::uint32_t nStage, std::uint32_t nSlot, std::uint64_t nSamplerKey,
                                       host::gpu::CGpuView* pView)
{
    if (nStage >= kShaderStageCount || nSlot >= kSamplerSlotCount) return;
    // No view: the slot is emptied and samples with the default sampler.
    const std::uint64_t nKey = pView ? nSamplerKey : kDefaultSamplerKey;
    if (nKey != m_anSamplerKeys[nStage][nSlot]) {
        m_anSamplerKeys[nStage][nSlot] = nKey;
        m_anSamplerPending[nStage] &= ~(1u << nSlot);
        ApplySampler(nStage, nSlot);
    }
    SetShaderResourceView(nStage, nSlot, pView);
}

void CDisplayListExecutor::BindShaderResource(std::uint32_t nStage, std::uint32_t nSlot,
                                              const TextureDescription* pTexture)
{
    host::gpu::CGpuView* pView = nullptr;
    if (pTexture) {
        pView = pTexture->m_views[pTexture->ActiveViewSet()].Get();
        if (!pView) pView = pTexture->m_views[0].Get();
    }
    SetShaderResourceView(nStage, nSlot, pView);
}

void CDisplayListExecutor::BindBufferView(std::uint32_t nStage, std::uint32_t nSlot, const TypedBufferObject* pBuffer)
{
    SetShaderResourceView(nStage, nSlot, pBuffer ? pBuffer->m_shaderView.Get() : nullptr);
}

void CDisplayListExecutor::SetComputeUav(std::uint32_t nSlot, host::gpu::CGpuView* pView)
{
    if (nSlot >= kUavSlotCount || m_apComputeUavs[nSlot] == pView) return;
    FlushIfBatchOpen();
    m_apComputeUavs[nSlot] = pView;
    if (m_pContext) m_pContext->SetUnorderedAccessViews(ShaderStage::Compute, nSlot, 1, &pView);
}

void CDisplayListExecutor::ApplyPendingSamplers(std::uint32_t nStage)
{
    const std::uint32_t nPending = std::exchange(m_anSamplerPending[nStage], 0u);
    for (std::uint32_t nSlot = 0; nSlot < kSamplerSlotCount; ++nSlot)
        if (nPending & (1u << nSlot)) ApplySampler(nStage, nSlot);
}

template <class Rewrite>
void CDisplayListExecutor::OverrideSamplers(std::uint32_t nStage, Rewrite rewrite)
{
    if (nStage >= kShaderStageCount) return;
    for (std::uint32_t nSlot = 0; nSlot < kSamplerSlotCount; ++nSlot) {
        std::uint64_t& nKey = m_anSamplerKeys[nStage][nSlot];
        if (nKey == kDefaultSamplerKey) continue;
        const std::uint64_t nNew = rewrite(nKey);
        if (nNew == nKey) continue;
        nKey = nNew;
        m_anSamplerPending[nStage] |= 1u << nSlot;
    }
    if (m_anSamplerLocks[nStage] == 0) ApplyPendingSamplers(nStage);
}

void CDisplayListExecutor::LockSamplers(std::uint32_t nStage)
{
    if (nStage >= kShaderStageCount) return;
    if (m_anSamplerLocks[nStage]++ == 0) m_anSamplerPending[nStage] = 0;
}

void CDisplayListExecutor::UnlockSamplers(std::uint32_t nStage)
{
    if (nStage >= kShaderStageCount || m_anSamplerLocks[nStage] == 0) return;
    if (--m_anSamplerLocks[nStage] == 0) ApplyPendingSamplers(nStage);
}

void CDisplayListExecutor::SetSamplerAddressModes(std::uint32_t nStage, std::uint32_t nU, std::uint32_t nV,
                                                  std::uint32_t nW)
{
    const std::uint64_t nBits = (nU & 3) | ((nV & 3) << 2) | ((nW & 3) << 4);
    OverrideSamplers(nStage, [nBits](std::uint64_t nKey) { return (nKey & ~std::uint64_t{0x3F}) | nBits; });
}

void CDisplayListExecutor::SetSamplerFilters(std::uint32_t nStage, std::uint32_t nMag, std::uint32_t nMin,
                                             std::uint32_t nMip)
{
    const std::uint64_t nBits = ((nMag & 3) << 10) | ((nMin & 3) << 12) | ((nMip & 3) << 14);
    OverrideSamplers(nStage, [nBits](std::uint64_t nKey) { return (nKey & ~std::uint64_t{0xFC00}) | nBits; });
}

void CDisplayListExecutor::SetSamplerLodBias(std::uint32_t nStage, float fBias)
{
    const std::uint64_t nBits = std::uint64_t{std::bit_cast<std::uint32_t>(fBias)} << 32;
    OverrideSamplers(nStage, [nBits](std::uint64_t nKey) { return (nKey & 0xFFFFFFFFu) | nBits; });
}

void CDisplayListExecutor::SetSamplerMaxLod(std::uint32_t nStage, std::uint32_t nLimit)
{
    const std::uint64_t nBits = std::uint64_t{nLimit & 0xF} << 6;
    OverrideSamplers(nStage, [nBits](std::uint64_t nKey) { return (nKey & ~std::uint64_t{0x3C0}) | nBits; });
}

void CDisplayListExecutor::SetSamplerAnisotropy(std::uint32_t nStage, std::uint32_t nCode)
{
    const std::uint64_t nBits = std::uint64_t{nCode & 7} << 16;
    OverrideSamplers(nStage, [nBits](std::uint64_t nKey) { return (nKey & ~std::uint64_t{0x70000}) | nBits; });
}

// ---- Draws ---------------------------------------------------------------------------------------

bool CDisplayListExecutor::CommitDrawState(std::uint32_t nTopologyCode)
{
    if (!m_pContext) return false;
    FlushIfBatchOpen();
    if (nTopologyCode != m_nTopologyCode) {
        host::gpu::PrimitiveTopology eTopology;
        if (!TopologyOfCode(nTopologyCode, m_nControlPoints, &eTopology)) return false;
        m_pContext->SetPrimitiveTopology(eTopology);
        m_nTopologyCode = nTopologyCode;
    }
    if (m_nDirty & kDirtyInputLayout) {
        const auto* const pVertex = StageObjectAs<VertexShaderObject>(m_apShaders[kVertexStage]);
        host::gpu::CGpuInputLayout* const pLayout =
            pVertex && pVertex->m_pSignature && m_pDeclaration
                ? GetInputLayout(pVertex->m_pSignature, m_pDeclaration, pVertex, m_anLayoutClass)
                : nullptr;
        if (!pLayout) return false;
        m_pContext->SetInputLayout(pLayout);
        m_nDirty &= ~kDirtyInputLayout;
    }
    if (m_nDirty & kDirtyRasterizer) {
        const std::uint64_t nKey =
            m_rasterizerKey.m_nFlags | std::uint64_t{std::bit_cast<std::uint32_t>(m_rasterizerKey.m_fSlopeScaledBias)}
                                           << 32;
        host::gpu::CGpuRasterizerState* pState = nullptr;
        if (!m_rasterizerCache.Find(nKey, &pState)) {
            m_rasterizerCache.MakeRoom();
            GpuRef<host::gpu::CGpuRasterizerState> state = CreateRasterizerStateFromKey(m_pOwner, m_rasterizerKey);
            pState = state.Get();
            m_rasterizerCache.Insert(nKey, std::move(state));
        }
        m_pContext->SetRasterizerState(pState);
        m_nDirty &= ~kDirtyRasterizer;
    }
    if (m_nDirty & kDirtyBlend) {
        BlendCacheKey key;
        key.m_nKey = m_blendKey.m_nWriteMask | std::uint64_t{m_blendKey.m_nFlags} << 32;
        if (m_bIndependentBlend)
            for (std::uint32_t i = 0; i + 1 < kBlendTargetCount; ++i)
                key.m_anTargetWords[i] = static_cast<std::int32_t>(m_anBlendExtension[i]);
        host::gpu::CGpuBlendState* pState = nullptr;
        if (!m_blendCache.Find(key, &pState)) {
            m_blendCache.MakeRoom();
            GpuRef<host::gpu::CGpuBlendState> state = CreateBlendStateFromKey(m_pOwner, m_blendKey);
            pState = state.Get();
            m_blendCache.Insert(key, std::move(state));
        }
        m_pContext->SetBlendState(pState, nullptr, 0xFFFFFFFFu);
        m_nDirty &= ~kDirtyBlend;
    }
    if (m_nDirty & kDirtyDepthStencil) {
        const std::uint64_t nKey = m_depthStencilKey.m_nFlags | std::uint64_t{m_depthStencilKey.m_nFront} << 32 |
                                   std::uint64_t{m_depthStencilKey.m_nBack} << 48;
        host::gpu::CGpuDepthStencilState* pState = nullptr;
        if (!m_depthStencilCache.Find(nKey, &pState)) {
            m_depthStencilCache.MakeRoom();
            GpuRef<host::gpu::CGpuDepthStencilState> state =
                CreateDepthStencilStateFromKey(m_pOwner, m_depthStencilKey);
            pState = state.Get();
            m_depthStencilCache.Insert(nKey, std::move(state));
        }
        m_pContext->SetDepthStencilState(pState, m_nStencilReference);
        m_nDirty &= ~kDirtyDepthStencil;
    }
    for (const std::uint32_t nStage : {kVertexStage, kHullStage, kDomainStage, kGeometryStage, kPixelStage})
        if (m_apShaders[nStage] && m_anConstantDirty[nStage]) UploadDirtyConstants(nStage, m_apShaders[nStage]);
    return true;
}

void CDisplayListExecutor::CountDraw(host::gpu::Result r)
{
    if (r == host::gpu::Result::Ok) ++m_nDraws;
}

void CDisplayListExecutor::Draw(std::uint32_t nTopologyCode, std::uint32_t nStart, std::uint32_t nCount)
{
    if (CommitDrawState(nTopologyCode)) CountDraw(m_pContext->Draw(nCount, nStart));
}

void CDisplayListExecutor::DrawIndexed(std::uint32_t nTopologyCode, std::uint32_t nStart, std::uint32_t nCount)
{
    if (CommitDrawState(nTopologyCode)) CountDraw(m_pContext->DrawIndexed(nCount, nStart, 0));
}

void CDisplayListExecutor::DrawIndexedAllInstanced(std::uint32_t nTopologyCode, std::uint32_t nInstances)
{
    if (!m_pIndexBuffer) return;
    if (CommitDrawState(nTopologyCode))
        CountDraw(m_pContext->DrawIndexedInstanced(m_pIndexBuffer->m_nIndexCount, nInstances, 0, 0, 0));
}

void CDisplayListExecutor::DrawIndexedInstanced(std::uint32_t nTopologyCode, std::uint32_t nStart,
                                                std::uint32_t nPerInstance, std::uint32_t nInstances)
{
    if (CommitDrawState(nTopologyCode))
        CountDraw(m_pContext->DrawIndexedInstanced(nPerInstance, nInstances, nStart, 0, 0));
}

void CDisplayListExecutor::DrawInstanced(std::uint32_t nTopologyCode, std::uint32_t nPerInstance,
                                         std::uint32_t nInstances, std::uint32_t nStart, std::uint32_t nStartInstance)
{
    if (CommitDrawState(nTopologyCode))
        CountDraw(m_pContext->DrawInstanced(nPerInstance, nInstances, nStart, nStartInstance));
}

void CDisplayListExecutor::DrawInstancedIndirect(std::uint32_t nTopologyCode, host::gpu::CGpuBuffer* pArguments,
                                                 std::uint32_t nOffset)
{
    if (pArguments && CommitDrawState(nTopologyCode))
        CountDraw(m_pContext->DrawInstancedIndirect(pArguments, nOffset));
}

void CDisplayListExecutor::DrawIndexedInstancedIndirect(std::uint32_t nTopologyCode,
                                                        host::gpu::CGpuBuffer* pArguments, std::uint32_t nOffset)
{
    if (pArguments && CommitDrawState(nTopologyCode))
        CountDraw(m_pContext->DrawIndexedInstancedIndirect(pArguments, nOffset));
}

void CDisplayListExecutor::DrawAuto(std::uint32_t nTopologyCode)
{
    if (CommitDrawState(nTopologyCode)) CountDraw(m_pContext->DrawAuto());
}

void CDisplayListExecutor::Dispatch(std::uint32_t nX, std::uint32_t nY, std::uint32_t nZ)
{
    if (!m_pContext) return;
    if (m_apShaders[kComputeStage] && m_anConstantDirty[kComputeStage])
        UploadDirtyConstants(kComputeStage, m_apShaders[kComputeStage]);
    if (m_pContext->Dispatch(nX, nY, nZ) == host::gpu::Result::Ok) ++m_nDispatches;
}

// ---- Whole state -------------------------------------------------------------------------------

void CDisplayListExecutor::ResetStateCache()
{
    for (auto& stage : m_apViews)
        for (host::gpu::CGpuView*& pView : stage) pView = nullptr;
    for (auto& stage : m_anSamplerKeys)
        for (std::uint64_t& nKey : stage) nKey = kDefaultSamplerKey;
    for (std::uint32_t nStage = 0; nStage < kShaderStageCount; ++nStage) {
        m_anSamplerLocks[nStage] = 0;
        m_anSamplerPending[nStage] = 0;
        m_anConstantDirty[nStage] = 0;
        m_apShaders[nStage] = nullptr;
        for (std::uint32_t nSlot = 0; nSlot < kConstantBufferSlotCount; ++nSlot) {
            m_apConstantBuffers[nStage][nSlot] = nullptr;
            m_anBoundSizes[nStage][nSlot] = 0;
        }
    }
    for (std::uint32_t i = 0; i < kVertexStreamCount; ++i) {
        m_apStreams[i] = nullptr;
        m_anStreamStrides[i] = 0;
        m_anStreamOffsets[i] = 0;
    }
    for (host::gpu::CGpuView*& pView : m_apComputeUavs) pView = nullptr;
    for (std::uint32_t i = 0; i < kStreamOutSlotCount; ++i) {
        m_apStreamOut[i] = nullptr;
        m_anStreamOutOffsets[i] = 0;
    }
    m_pIndexBuffer = nullptr;
    m_nTopologyCode = kTopologyNone;
    m_nControlPoints = 0;
    RestartScreenBatch();
    // The context's own state objects and input layout are back at their
    // defaults too: the next draw sends them again.
    m_nDirty |= kDirtyRasterizer | kDirtyBlend | kDirtyDepthStencil | kDirtyInputLayout;
}

void CDisplayListExecutor::SetDefaultRenderState()
{
    m_nCullMode = 2;
    m_nFillMode = 3;
    m_bScissor = m_bMultisample = m_bAntialiasedLines = m_bDepthBias = false;
    m_fSlopeScaledBias = m_fConstantBias = 0.0f;
    for (std::uint32_t i = 0; i < kBlendTargetCount; ++i) {
        m_anBlendWords[i] = 0x1100;
        m_abBlendEnable[i] = false;
        m_anWriteMasks[i] = 0xF;
    }
    m_bAlphaToCoverage = m_bIndependentBlend = false;
    m_bDepthTest = m_bDepthWrite = true;
    m_nDepthFunction = 1;
    m_bStencil = false;
    m_nStencilFunction = 7;
    m_nStencilReference = 0;
    m_nStencilReadMask = m_nStencilWriteMask = 0xFF;
    m_nStencilFail = m_nStencilDepthFail = m_nStencilPass = 0;
    m_bAlphaTest = false;
    m_nAlphaFunction = 7;
    m_nAlphaReference = 0;
    m_fAlphaThreshold = AlphaTestThreshold(false, 7, 0);
    m_nDrawMode = 4;
    m_pCustomPixelShader = nullptr;
    m_nClipPlaneMask = 0;
    std::memset(m_aafClipPlanes, 0, sizeof m_aafClipPlanes);
    std::memset(m_aafEffectivePlanes, 0, sizeof m_aafEffectivePlanes);
    m_nGeometryInteger = 0;
    m_fGeometryFloat = 1.0f;
    for (ShaderProgramObject*& pShader : m_apShaders) pShader = nullptr;
    m_pIndexBuffer = nullptr;
    m_pDeclaration = nullptr;
    for (std::uint32_t i = 0; i < kVertexStreamCount; ++i) {
        m_apStreams[i] = nullptr;
        m_anLayoutClass[i] = 1;
    }
    UpdateRasterizerKey();
    UpdateDepthStencilKey();
    UpdateBlendFlags();
    m_nDirty |= kDirtyRasterizer | kDirtyBlend | kDirtyDepthStencil;
}

void CDisplayListExecutor::ResendAllState()
{
    if (!m_pContext) return;
    RestartScreenBatch();
    for (std::uint32_t nStage = 0; nStage < kShaderStageCount; ++nStage) {
        m_pContext->SetShaderResources(StageOf(nStage), 0, kShaderResourceSlotCount, m_apViews[nStage]);
        host::gpu::CGpuSampler* apSamplers[kSamplerSlotCount];
        for (std::uint32_t nSlot = 0; nSlot < kSamplerSlotCount; ++nSlot)
            apSamplers[nSlot] = SamplerOfKey(m_anSamplerKeys[nStage][nSlot]);
        m_pContext->SetSamplers(StageOf(nStage), 0, kSamplerSlotCount, apSamplers);
        m_anSamplerPending[nStage] = 0;
    }
    m_pContext->SetUnorderedAccessViews(ShaderStage::Compute, 0, kUavSlotCount, m_apComputeUavs);
    for (std::uint32_t nStage = 0; nStage < kShaderStageCount; ++nStage) {
        for (std::uint32_t nSlot = 0; nSlot < kConstantBufferSlotCount; ++nSlot) {
            host::gpu::CGpuBuffer* const pGpuBuffer = m_apConstantBuffers[nStage][nSlot];
            if (!pGpuBuffer) continue;
            const ConstantShadow& shadow = m_shadows[nStage][nSlot];
            if ((m_anConstantDirty[nStage] & (1u << nSlot)) && shadow.m_pData) {
                host::gpu::MappedSubresource mapped;
                if (m_pContext->Map(pGpuBuffer, 0, host::gpu::MapType::WriteDiscard, 0, &mapped) ==
                    host::gpu::Result::Ok) {
                    std::memcpy(mapped.data, shadow.m_pData,
                                std::min({m_anBoundSizes[nStage][nSlot], shadow.m_nSize, pGpuBuffer->Desc().byteWidth}));
                    m_pContext->Unmap(pGpuBuffer, 0);
                }
            }
            m_pContext->SetConstantBuffers(StageOf(nStage), nSlot, 1, &pGpuBuffer);
        }
        m_anConstantDirty[nStage] = 0;
    }
    BindStreamOutTargets();
    BindIndexBuffer();
    // In screen mode the hull, domain and geometry stages stay unbound.
    for (std::uint32_t nStage = 0; nStage < kShaderStageCount; ++nStage) {
        const bool bScreenOff = m_bScreenMode && nStage >= kHullStage && nStage <= kGeometryStage;
        m_pContext->SetShader(StageOf(nStage), bScreenOff ? nullptr : GpuShaderOf(m_apShaders[nStage]));
    }
    m_nDirty |= kDirtyInputLayout;
    for (std::uint32_t nSlot = 0; nSlot < host::gpu::kVertexBufferSlots; ++nSlot) BindVertexStream(nSlot);
    // The topology is sent again by the next draw. The hull shader stays
    // bound, so its control-point count is kept for the next patch draw.
    m_nTopologyCode = kTopologyNone;
    m_nBatchStartVertex = m_nBatchStartIndex = m_nBatchVertices = m_nBatchIndices = 0;
    ApplyCurrentSet();
    m_nDirty |= kDirtyRasterizer | kDirtyBlend | kDirtyDepthStencil;
}

} // namespace vexa
