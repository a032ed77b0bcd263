#include "engine/gfx/device/GpuResources.h"

#include "engine/gfx/device/GraphicsDevice.h"
#include "engine/gfx/device/RenderTargets.h"
#include "engine/gfx/device/TextureFiles.h"
#include "engine/gfx/device/TextureFormats.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace vexa {

using host::gpu::GpuRef;
using host::gpu::Result;

namespace {

// The 2D size is doubled for these formats: the depth formats, whose
// shader-readable copy takes as much again.
constexpr std::uint32_t kDoubledFormats[] = {5, 19, 20, 21, 31, 32, 47, 48, 74, 75, 78, 79, 108, 109, 110, 121};

bool IsDoubledFormat(std::uint32_t nCode)
{
    for (const std::uint32_t n : kDoubledFormats)
        if (n == nCode) return true;
    return false;
}

std::uint32_t HalfAtLeastOne(std::uint32_t n)
{
    return n > 1 ? n / 2 : 1;
}

std::uint32_t Shifted(std::uint32_t n, std::uint32_t nShift)
{
    const std::uint32_t v = nShift < 32 ? n >> nShift : 0;
    return v ? v : 1;
}

template <class TBuffer>
std::uint32_t MapBufferRange(TBuffer* pBuffer, void** ppData, std::uint32_t nMode, std::uint32_t nOffset,
                             std::uint32_t nSize, std::uint64_t nWholeSize)
{
    if (ppData) *ppData = nullptr;
    if (!pBuffer || !ppData || !pBuffer->m_buffer) return nMode;
    // A buffer mapped already keeps its mapping: a second map would lose
    // the first staging copy and the range its commit needs.
    if (pBuffer->m_nMapSize != 0) return nMode;
    if (nMode > kMapDiscard) return nMode;
    if (nSize == 0) {
        if (nOffset != 0) return nMode;
        nSize = static_cast<std::uint32_t>(nWholeSize);
    }
    if (nSize == 0 || std::uint64_t{nOffset} + nSize > nWholeSize) return nMode;
    CGraphicsDevice* const pDevice = pBuffer->GetDevice();
    const bool bWholeDiscard = nOffset == 0 && nSize == nWholeSize && nMode == kMapDiscard;
    void* pData = nullptr;
    if (pBuffer->m_bDynamic && bWholeDiscard) {
        host::gpu::MappedSubresource mapped;
        Result r;
        {
            const CGraphicsDevice::ContextGuard guard(pDevice);
            r = pDevice->GetImmediateContext()->Map(pBuffer->m_buffer.Get(), 0, host::gpu::MapType::WriteDiscard,
                                                    0, &mapped);
        }
        if (pDevice->Report(r)) return nMode;
        pData = mapped.data;
    } else {
        std::uint8_t* const pBase = static_cast<std::uint8_t*>(
            MapBufferThroughStaging(pDevice, pBuffer->m_buffer.Get(), nMode, bWholeDiscard, &pBuffer->m_staging));
        if (!pBase) return nMode;
        pData = pBase + nOffset;
    }
    *ppData = pData;
    pBuffer->m_nMapOffset = nOffset;
    pBuffer->m_nMapSize = nSize;
    pBuffer->m_nMapMode = nMode;
    return nMode;
}

template <class TBuffer>
void CommitBuffer(TBuffer* pBuffer)
{
    if (!pBuffer || pBuffer->m_nMapSize == 0) return;
    EndBufferMapping(pBuffer->GetDevice(), pBuffer->m_buffer.Get(), &pBuffer->m_staging, pBuffer->m_nMapMode,
                     pBuffer->m_nMapOffset, pBuffer->m_nMapSize);
    pBuffer->m_nMapOffset = 0;
    pBuffer->m_nMapSize = 0;
}

// A staging texture for one subresource of a texture: 2D of the mip's size
// (or 3D for volumes), one mip, the texture's format and sampling.
GpuRef<host::gpu::CGpuTexture> CreateStagingCopy(CGraphicsDevice* pDevice, const host::gpu::TextureDesc& source,
                                                 std::uint32_t nMip, std::uint32_t nMode, bool bVolume)
{
    host::gpu::TextureDesc desc;
    desc.dimension = bVolume ? host::gpu::ResourceDimension::Texture3D : host::gpu::ResourceDimension::Texture2D;
    desc.width = Shifted(source.width, nMip);
    desc.height = Shifted(source.height, nMip);
    desc.depth = bVolume ? Shifted(source.depth, nMip) : 1;
    desc.mipLevels = 1;
    desc.arraySize = 1;
    desc.format = source.format;
    desc.sampleCount = source.sampleCount;
    desc.sampleQuality = source.sampleQuality;
    desc.usage = host::gpu::Usage::Staging;
    desc.cpuAccessFlags = StagingAccessOfMode(nMode);
    GpuRef<host::gpu::CGpuTexture> staging;
    if (pDevice->Report(pDevice->GetGpu()->CreateTexture(desc, nullptr, &staging))) return nullptr;
    return staging;
}

// Maps subresource nIndex of a texture through a staging copy of mip nMip;
// the copy is skipped in mode 3. Fills the record on success.
bool MapStaged(CGraphicsDevice* pDevice, host::gpu::CGpuTexture* pResource, std::uint32_t nIndex,
               std::uint32_t nMip, std::uint32_t nMode, bool bVolume, SubresourceMapRecord* pRecord,
               host::gpu::MappedSubresource* pMapped)
{
    GpuRef<host::gpu::CGpuTexture> staging = CreateStagingCopy(pDevice, pResource->Desc(), nMip, nMode, bVolume);
    if (!staging) return false;
    Result r = Result::Ok;
    {
        const CGraphicsDevice::ContextGuard guard(pDevice);
        host::gpu::IGpuContext* const pContext = pDevice->GetImmediateContext();
        if (nMode != kMapDiscard)
            r = pContext->CopySubresourceRegion(staging.Get(), 0, 0, 0, 0, pResource, nIndex, nullptr);
        if (host::gpu::Succeeded(r)) r = pContext->Map(staging.Get(), 0, MapTypeOfMode(nMode), 0, pMapped);
    }
    if (pDevice->Report(r)) return false;
    pRecord->m_staging = std::move(staging);
    pRecord->m_nMode = nMode;
    return true;
}

// Unmaps a staged record, copying back to subresource nIndex for modes
// 1-3, and empties it.
void UnmapStaged(CGraphicsDevice* pDevice, host::gpu::CGpuResource* pResource, std::uint32_t nIndex,
                 SubresourceMapRecord* pRecord)
{
    const CGraphicsDevice::ContextGuard guard(pDevice);
    host::gpu::IGpuContext* const pContext = pDevice->GetImmediateContext();
    pDevice->Report(pContext->Unmap(pRecord->m_staging.Get(), 0));
    if (pRecord->m_nMode >= kMapWrite && pRecord->m_nMode <= kMapDiscard)
        pDevice->Report(pContext->CopySubresourceRegion(pResource, nIndex, 0, 0, 0, pRecord->m_staging.Get(), 0,
                                                        nullptr));
    pRecord->m_staging.Reset();
    pRecord->m_nMode = 0;
}

template <class T>
T* NewArray(CGraphicsDevice* pDevice, std::uint32_t nCount)
{
    if (nCount == 0) return nullptr;
    void* const pBlock = pDevice->AllocateBlock(sizeof(T) * nCount);
    if (!pBlock) return nullptr;
    T* const p = static_cast<T*>(pBlock);
    for (std::uint32_t i = 0; i < nCount; ++i) new (p + i) T();
    return p;
}

template <class T>
void DeleteArray(CGraphicsDevice* pDevice, T* p, std::uint32_t nCount)
{
    if (!p) return;
    for (std::uint32_t i = 0; i < nCount; ++i) p[i].~T();
    pDevice->FreeBlock(p);
}

} // namespace

host::gpu::MapType MapTypeOfMode(std::uint32_t nMode)
{
    switch (nMode) {
    case kMapRead: return host::gpu::MapType::Read;
    case kMapReadWrite: return host::gpu::MapType::ReadWrite;
    default: return host::gpu::MapType::Write;
    }
}

std::uint32_t StagingAccessOfMode(std::uint32_t nMode)
{
    switch (nMode) {
    case kMapRead: return host::gpu::kCpuAccessRead;
    case kMapReadWrite: return host::gpu::kCpuAccessRead | host::gpu::kCpuAccessWrite;
    default: return host::gpu::kCpuAccessWrite;
    }
}

void* MapBufferThroughStaging(CGraphicsDevice* pDevice, host::gpu::CGpuBuffer* pBuffer, std::uint32_t nMode,
                              bool bNoCopyIn, GpuRef<host::gpu::CGpuBuffer>* pStaging)
{
    host::gpu::BufferDesc desc;
    desc.byteWidth = pBuffer->Desc().byteWidth;
    desc.usage = host::gpu::Usage::Staging;
    desc.cpuAccessFlags = StagingAccessOfMode(nMode);
    GpuRef<host::gpu::CGpuBuffer> staging;
    if (pDevice->Report(pDevice->GetGpu()->CreateBuffer(desc, nullptr, &staging))) return nullptr;
    host::gpu::MappedSubresource mapped;
    Result r;
    {
        const CGraphicsDevice::ContextGuard guard(pDevice);
        host::gpu::IGpuContext* const pContext = pDevice->GetImmediateContext();
        r = Result::Ok;
        if (!bNoCopyIn) r = pContext->CopyResource(staging.Get(), pBuffer);
        if (host::gpu::Succeeded(r)) r = pContext->Map(staging.Get(), 0, MapTypeOfMode(nMode), 0, &mapped);
    }
    if (pDevice->Report(r)) return nullptr; // the staging copy goes with its reference
    *pStaging = std::move(staging);
    return mapped.data;
}

void EndBufferMapping(CGraphicsDevice* pDevice, host::gpu::CGpuBuffer* pBuffer,
                      GpuRef<host::gpu::CGpuBuffer>* pStaging, std::uint32_t nMode, std::uint64_t nOffset,
                      std::uint64_t nSize)
{
    host::gpu::IGpuContext* const pContext = pDevice->GetImmediateContext();
    if (*pStaging) {
        {
            const CGraphicsDevice::ContextGuard guard(pDevice);
            pDevice->Report(pContext->Unmap(pStaging->Get(), 0));
            if (nMode >= kMapWrite && nMode <= kMapDiscard) {
                host::gpu::Box box;
                box.left = static_cast<std::uint32_t>(nOffset);
                box.right = static_cast<std::uint32_t>(nOffset + nSize);
                pDevice->Report(pContext->CopySubresourceRegion(pBuffer, 0, box.left, 0, 0, pStaging->Get(), 0, &box));
            }
        }
        pStaging->Reset();
    } else {
        const CGraphicsDevice::ContextGuard guard(pDevice);
        pDevice->Report(pContext->Unmap(pBuffer, 0));
    }
}

// ---- Objects ---------------------------------------------------------------------

VertexBufferObject::VertexBufferObject(CGraphicsDevice* pDevice, GpuRef<host::gpu::CGpuBuffer> buffer,
                                       std::uint64_t nSize, bool bDynamic, bool bUncounted)
    : CGpuObjectBase(pDevice), m_buffer(std::move(buffer)), m_nSize(nSize), m_bDynamic(bDynamic),
      m_bUncounted(bUncounted)
{
}

void VertexBufferObject::HandBack()
{
    GetDevice()->ReleaseVertexBuffer(this);
}

IndexBufferObject::IndexBufferObject(CGraphicsDevice* pDevice, GpuRef<host::gpu::CGpuBuffer> buffer,
                                     std::uint32_t nIndexType, std::uint32_t nByteLength, bool bDynamic)
    : CGpuObjectBase(pDevice), m_buffer(std::move(buffer)), m_nFormat(nIndexType == 1 ? kIndexFormat16 : kIndexFormat32),
      m_bDynamic(bDynamic)
{
    m_nIndexCount = nByteLength / ElementSize();
}

void IndexBufferObject::HandBack()
{
    GetDevice()->ReleaseIndexBuffer(this);
}

ConstantBufferObject::ConstantBufferObject(CGraphicsDevice* pDevice, GpuRef<host::gpu::CGpuBuffer> buffer,
                                           std::uint64_t nRequestedSize)
    : CGpuObjectBase(pDevice), m_nRequestedSize(nRequestedSize), m_buffer(std::move(buffer)),
      m_pShadow(reinterpret_cast<std::uint8_t*>(this) + sizeof(ConstantBufferObject))
{
}

void ConstantBufferObject::HandBack()
{
    GetDevice()->DestroyConstantBuffer(this);
}

void TextureDescription::SetFlags(std::uint32_t nFormat, std::uint32_t nKind, std::uint32_t nMips,
                                  std::uint32_t nViewSet)
{
    m_nFlags = static_cast<std::uint16_t>((nFormat & 0x7F) | (nKind & 7) << 7 | (nMips & 0x1F) << 10 |
                                          (nViewSet & 1) << 15);
}

void TextureDescription::InitSamplerKey()
{
    m_anSamplerWords[0] = MipCount() >= 2 ? 0x9415 : 0x1415;
    m_anSamplerWords[1] = 0x30;
    m_nSamplerExtra = 0;
}

void TextureDescription::ReleaseInterfaces()
{
    m_resource.Reset();
    m_views[0].Reset();
    m_views[1].Reset();
    m_extraView.Reset();
    m_unorderedView.Reset();
    m_nExtraViewFormat = 125;
}

void CTextureObjectBase::ReleaseTextureParts()
{
    DeleteArray(GetDevice(), m_pMapRecords, m_nMapRecordCount);
    m_pMapRecords = nullptr;
    m_nMapRecordCount = 0;
}

namespace {

void InitDescription(TextureDescription* pDescription, GpuRef<host::gpu::CGpuTexture> resource,
                     GpuRef<host::gpu::CGpuView> view0, GpuRef<host::gpu::CGpuView> view1, std::uint32_t nWidth,
                     std::uint32_t nHeight, std::uint32_t nDepth, std::uint32_t nFormat, std::uint32_t nKind,
                     std::uint32_t nMips, std::uint32_t nViewSet)
{
    pDescription->m_resource = std::move(resource);
    pDescription->m_views[0] = std::move(view0);
    pDescription->m_views[1] = std::move(view1);
    pDescription->m_nWidth = static_cast<std::uint16_t>(nWidth);
    pDescription->m_nHeight = static_cast<std::uint16_t>(nHeight);
    pDescription->m_nDepthOrArraySize = static_cast<std::uint16_t>(nDepth ? nDepth : 1);
    pDescription->SetFlags(nFormat, nKind, nMips, nViewSet);
    pDescription->InitSamplerKey();
}

} // namespace

TextureObject::TextureObject(CGraphicsDevice* pDevice, GpuRef<host::gpu::CGpuTexture> resource,
                             GpuRef<host::gpu::CGpuView> view0, GpuRef<host::gpu::CGpuView> view1,
                             GpuRef<host::gpu::CGpuView> unorderedView, std::uint32_t nWidth, std::uint32_t nHeight,
                             std::uint32_t nFormat, std::uint32_t nMips, std::uint32_t nViewSet, bool bDynamic,
                             std::uint32_t nArraySize)
    : CTextureObjectBase(pDevice)
{
    InitDescription(&m_description, std::move(resource), std::move(view0), std::move(view1), nWidth, nHeight,
                    nArraySize ? nArraySize : 1, nFormat, nArraySize ? kTextureKind2DArray : kTextureKind2D, nMips,
                    nViewSet);
    m_description.m_unorderedView = std::move(unorderedView);
    m_bDynamic = bDynamic;
    m_nMapRecordCount = nMips * m_description.m_nDepthOrArraySize;
    m_pMapRecords = NewArray<SubresourceMapRecord>(pDevice, m_nMapRecordCount);
    if (!m_pMapRecords) m_nMapRecordCount = 0;
}

TextureObject::~TextureObject()
{
    ReleaseTextureParts();
    DeleteArray(GetDevice(), m_pMipViews, m_description.MipCount());
    if (m_pSurfaces) {
        for (std::uint32_t i = 0; i < m_nSurfaceCount; ++i) m_pSurfaces[i].~RenderTargetSurface();
        GetDevice()->FreeBlock(m_pSurfaces);
    }
    m_description.ReleaseInterfaces();
}

void TextureObject::HandBack()
{
    GetDevice()->DestroyTexture(this);
}

CubeTextureObject::CubeTextureObject(CGraphicsDevice* pDevice, GpuRef<host::gpu::CGpuTexture> resource,
                                     GpuRef<host::gpu::CGpuView> view0, GpuRef<host::gpu::CGpuView> view1,
                                     std::uint32_t nEdge, std::uint32_t nFormat, std::uint32_t nMips,
                                     std::uint32_t nViewSet, bool bDynamic, std::uint32_t nCubeCount)
    : CTextureObjectBase(pDevice)
{
    InitDescription(&m_description, std::move(resource), std::move(view0), std::move(view1), nEdge, nEdge,
                    nCubeCount ? nCubeCount : 1, nFormat, nCubeCount ? kTextureKindCubeArray : kTextureKindCube,
                    nMips, nViewSet);
    m_bDynamic = bDynamic;
    m_nMapRecordCount = nMips * m_description.m_nDepthOrArraySize * 6;
    m_pMapRecords = NewArray<SubresourceMapRecord>(pDevice, m_nMapRecordCount);
    if (!m_pMapRecords) m_nMapRecordCount = 0;
}

CubeTextureObject::~CubeTextureObject()
{
    ReleaseTextureParts();
    if (m_pSurfaces) {
        for (std::uint32_t i = 0; i < m_nSurfaceCount; ++i) m_pSurfaces[i].~RenderTargetSurface();
        GetDevice()->FreeBlock(m_pSurfaces);
    }
    m_description.ReleaseInterfaces();
}

void CubeTextureObject::HandBack()
{
    GetDevice()->DestroyCubeTexture(this);
}

VolumeTextureObject::VolumeTextureObject(CGraphicsDevice* pDevice, GpuRef<host::gpu::CGpuTexture> resource,
                                         GpuRef<host::gpu::CGpuView> view0, GpuRef<host::gpu::CGpuView> view1,
                                         std::uint32_t nWidth, std::uint32_t nHeight, std::uint32_t nDepth,
                                         std::uint32_t nFormat, std::uint32_t nMips, std::uint32_t nViewSet,
                                         bool bDynamic)
    : CTextureObjectBase(pDevice)
{
    InitDescription(&m_description, std::move(resource), std::move(view0), std::move(view1), nWidth, nHeight,
                    nDepth, nFormat, kTextureKindVolume, nMips, nViewSet);
    m_bDynamic = bDynamic;
    m_nMapRecordCount = nMips;
    m_pMapRecords = NewArray<SubresourceMapRecord>(pDevice, m_nMapRecordCount);
    if (!m_pMapRecords) m_nMapRecordCount = 0;
}

VolumeTextureObject::~VolumeTextureObject()
{
    ReleaseTextureParts();
    DeleteArray(GetDevice(), m_pMipViews, m_description.MipCount());
    m_description.ReleaseInterfaces();
}

void VolumeTextureObject::HandBack()
{
    GetDevice()->DestroyVolumeTexture(this);
}

TextureDescriptionArray::TextureDescriptionArray(CGraphicsDevice* pDevice, std::int32_t nCount)
    : CGpuObjectBase(pDevice), m_nCount(nCount)
{
    TextureDescription* const pEntries = Entries();
    for (std::int32_t i = 0; i < nCount; ++i) new (pEntries + i) TextureDescription();
}

TextureDescriptionArray::~TextureDescriptionArray()
{
    TextureDescription* const pEntries = Entries();
    for (std::int32_t i = 0; i < m_nCount; ++i) {
        pEntries[i].ReleaseInterfaces();
        pEntries[i].~TextureDescription();
    }
}

std::size_t TextureDescriptionArray::BlockSize(std::int32_t nCount, std::size_t nExtra)
{
    return sizeof(TextureDescriptionArray) + sizeof(TextureDescription) * static_cast<std::size_t>(nCount) + nExtra;
}

TextureDescription* TextureDescriptionArray::Entries()
{
    return reinterpret_cast<TextureDescription*>(reinterpret_cast<std::uint8_t*>(this) +
                                                 sizeof(TextureDescriptionArray));
}

std::uint8_t* TextureDescriptionArray::ExtraBytes()
{
    return reinterpret_cast<std::uint8_t*>(Entries() + m_nCount);
}

void TextureDescriptionArray::HandBack()
{
    GetDevice()->DestroyTextureDescriptionArray(this);
}

TextureSlotTable::TextureSlotTable(CGraphicsDevice* pDevice, TextureDescriptionArray* pArray, std::int32_t nSlots)
    : CGpuObjectBase(pDevice), m_pArray(pArray), m_nSlotCount(nSlots)
{
    if (m_pArray) m_pArray->AddRef();
    for (std::int32_t i = 0; i < nSlots; ++i) Slots()[i] = nullptr;
}

TextureSlotTable::~TextureSlotTable()
{
    if (m_pArray) m_pArray->Release();
}

std::size_t TextureSlotTable::BlockSize(std::int32_t nSlots)
{
    return sizeof(TextureSlotTable) + sizeof(TextureDescription*) * static_cast<std::size_t>(nSlots);
}

TextureDescription** TextureSlotTable::Slots()
{
    return reinterpret_cast<TextureDescription**>(reinterpret_cast<std::uint8_t*>(this) + sizeof(TextureSlotTable));
}

void TextureSlotTable::HandBack()
{
    GetDevice()->DestroyTextureSlotTable(this);
}

// ---- Buffers ---------------------------------------------------------------------

std::uint32_t MapVertexBufferRange(VertexBufferObject* pBuffer, void** ppData, std::uint32_t nMode,
                                   std::uint32_t nOffset, std::uint32_t nSize)
{
    return MapBufferRange(pBuffer, ppData, nMode, nOffset, nSize, pBuffer ? pBuffer->m_nSize : 0);
}

std::uint32_t MapVertexBuffer(VertexBufferObject* pBuffer, void** ppData, std::uint32_t nMode)
{
    return MapVertexBufferRange(pBuffer, ppData, nMode, 0, 0);
}

std::uint32_t MapIndexBufferRange(IndexBufferObject* pBuffer, void** ppData, std::uint32_t nMode,
                                  std::uint32_t nOffset, std::uint32_t nSize)
{
    return MapBufferRange(pBuffer, ppData, nMode, nOffset, nSize, pBuffer ? pBuffer->WholeSize() : 0);
}

std::uint32_t MapIndexBuffer(IndexBufferObject* pBuffer, void** ppData, std::uint32_t nMode)
{
    return MapIndexBufferRange(pBuffer, ppData, nMode, 0, 0);
}

void CommitBufferWrite(VertexBufferObject* pBuffer)
{
    CommitBuffer(pBuffer);
}

void CommitBufferWrite(IndexBufferObject* pBuffer)
{
    CommitBuffer(pBuffer);
}

bool UpdateIndexRange(IndexBufferObject* pBuffer, std::uint32_t nStamp)
{
    void* pData = nullptr;
    MapIndexBuffer(pBuffer, &pData, kMapRead);
    if (!pData) return false;
    std::uint32_t nSmallest = 0xFFFFFFFFu;
    std::uint32_t nLargest = 0;
    for (std::uint32_t i = 0; i < pBuffer->m_nIndexCount; ++i) {
        std::uint32_t nIndex;
        if (pBuffer->m_nFormat == kIndexFormat16) {
            std::uint16_t n16;
            std::memcpy(&n16, static_cast<const std::uint8_t*>(pData) + i * 2, 2);
            nIndex = n16;
        } else {
            std::memcpy(&nIndex, static_cast<const std::uint8_t*>(pData) + i * 4, 4);
        }
        if (nIndex < nSmallest) nSmallest = nIndex;
        if (nIndex > nLargest) nLargest = nIndex;
    }
    CommitBufferWrite(pBuffer);
    pBuffer->m_nContentStamp = nStamp;
    pBuffer->m_nSmallestIndex = nSmallest;
    pBuffer->m_nIndexRange = nLargest - nSmallest + 1;
    return true;
}

std::uint64_t MarkResourceInUse(ConstantBufferObject* pBuffer, void** ppShadow, std::uint32_t nMode)
{
    *ppShadow = pBuffer->m_pShadow;
    ++pBuffer->m_nWriteCount;
    pBuffer->m_nMapMode = nMode;
    return pBuffer->m_nRequestedSize;
}

void MarkResourceIdle(ConstantBufferObject* pBuffer)
{
    pBuffer->m_nMapMode = kMapNone;
}

// ---- Textures --------------------------------------------------------------------

std::uint32_t MapTextureSubresource(TextureObject* pTexture, void** ppData, std::uint32_t nSlice,
                                    std::uint32_t nMip, std::uint32_t nMode)
{
    if (ppData) *ppData = nullptr;
    if (!pTexture || !ppData || !pTexture->m_description.m_resource || nMode > kMapDiscard) return 0;
    const std::uint32_t nMips = pTexture->m_description.MipCount();
    const std::uint32_t nIndex = nMip + nMips * nSlice;
    if (nMip >= nMips || nIndex >= pTexture->m_nMapRecordCount) return 0;
    SubresourceMapRecord* const pRecord = &pTexture->m_pMapRecords[nIndex];
    if (pRecord->m_staging || pRecord->m_nMode != 0) return 0; // mapped already
    CGraphicsDevice* const pDevice = pTexture->GetDevice();
    host::gpu::CGpuTexture* const pResource = pTexture->m_description.m_resource.Get();
    host::gpu::MappedSubresource mapped;
    if (pTexture->m_bDynamic && nMode == kMapDiscard) {
        Result r;
        {
            const CGraphicsDevice::ContextGuard guard(pDevice);
            r = pDevice->GetImmediateContext()->Map(pResource, nIndex, host::gpu::MapType::WriteDiscard, 0, &mapped);
        }
        if (pDevice->Report(r)) return 0;
        pRecord->m_staging.Reset();
        pRecord->m_nMode = kMapDiscard;
    } else if (!MapStaged(pDevice, pResource, nIndex, nMip, nMode, false, pRecord, &mapped)) {
        return 0;
    }
    *ppData = mapped.data;
    return mapped.rowPitch;
}

std::uint32_t MapTexture(TextureObject* pTexture, void** ppData, std::uint32_t nMip, std::uint32_t nMode)
{
    return MapTextureSubresource(pTexture, ppData, 0, nMip, nMode);
}

void UnmapTextureSubresource(TextureObject* pTexture, std::uint32_t nSlice, std::uint32_t nMip)
{
    if (!pTexture) return;
    const std::uint32_t nIndex = nMip + pTexture->m_description.MipCount() * nSlice;
    if (nIndex >= pTexture->m_nMapRecordCount) return;
    SubresourceMapRecord* const pRecord = &pTexture->m_pMapRecords[nIndex];
    CGraphicsDevice* const pDevice = pTexture->GetDevice();
    if (pRecord->m_staging) {
        UnmapStaged(pDevice, pTexture->m_description.m_resource.Get(), nIndex, pRecord);
    } else if (pRecord->m_nMode == kMapDiscard) {
        const CGraphicsDevice::ContextGuard guard(pDevice);
        pDevice->Report(pDevice->GetImmediateContext()->Unmap(pTexture->m_description.m_resource.Get(), nIndex));
    }
    pRecord->m_nMode = 0;
}

void UnmapTexture(TextureObject* pTexture, std::uint32_t nMip)
{
    UnmapTextureSubresource(pTexture, 0, nMip);
}

std::uint32_t MapCubeTextureFace(CubeTextureObject* pTexture, void** ppData, std::uint32_t nCube,
                                 std::uint32_t nMip, std::uint32_t nFace, std::uint32_t nMode)
{
    if (ppData) *ppData = nullptr;
    if (!pTexture || !ppData || !pTexture->m_description.m_resource || nMode > kMapDiscard || nFace >= 6) return 0;
    const std::uint32_t nMips = pTexture->m_description.MipCount();
    const std::uint32_t nIndex = nMip + (nFace + 6 * nCube) * nMips;
    if (nMip >= nMips || nIndex >= pTexture->m_nMapRecordCount) return 0;
    SubresourceMapRecord* const pRecord = &pTexture->m_pMapRecords[nIndex];
    if (pRecord->m_staging) return 0;
    host::gpu::MappedSubresource mapped;
    if (!MapStaged(pTexture->GetDevice(), pTexture->m_description.m_resource.Get(), nIndex, nMip, nMode, false,
                   pRecord, &mapped))
        return 0;
    *ppData = mapped.data;
    return mapped.rowPitch;
}

void UnmapCubeTextureFace(CubeTextureObject* pTexture, std::uint32_t nCube, std::uint32_t nMip,
                          std::uint32_t nFace)
{
    if (!pTexture || nFace >= 6) return;
    const std::uint32_t nIndex = nMip + (nFace + 6 * nCube) * pTexture->m_description.MipCount();
    if (nIndex >= pTexture->m_nMapRecordCount) return;
    SubresourceMapRecord* const pRecord = &pTexture->m_pMapRecords[nIndex];
    if (pRecord->m_staging)
        UnmapStaged(pTexture->GetDevice(), pTexture->m_description.m_resource.Get(), nIndex, pRecord);
    pRecord->m_nMode = 0;
}

bool LockVolumeTextureMip(VolumeTextureObject* pTexture, std::uint32_t anPitches[2], void** ppData,
                          std::uint32_t nMip, const std::int32_t anOrigin[3], std::uint32_t nMode)
{
    if (ppData) *ppData = nullptr;
    if (!pTexture || !ppData || !pTexture->m_description.m_resource || nMode > kMapDiscard ||
        nMip >= pTexture->m_nMapRecordCount)
        return false;
    SubresourceMapRecord* const pRecord = &pTexture->m_pMapRecords[nMip];
    if (pRecord->m_staging) return false;
    // The voxel must lie in the mip: its address is handed out.
    const TextureDescription& d = pTexture->m_description;
    const std::int64_t anSize[3] = {Shifted(d.m_nWidth, nMip), Shifted(d.m_nHeight, nMip),
                                    Shifted(d.m_nDepthOrArraySize, nMip)};
    for (int i = 0; i < 3; ++i)
        if (anOrigin[i] < 0 || anOrigin[i] >= anSize[i]) return false;
    host::gpu::MappedSubresource mapped;
    if (!MapStaged(pTexture->GetDevice(), pTexture->m_description.m_resource.Get(), nMip, nMip, nMode, true,
                   pRecord, &mapped))
        return false;
    anPitches[0] = mapped.rowPitch;
    anPitches[1] = mapped.depthPitch;
    const std::int64_t nBits = GetTextureFormatBits(pTexture->m_description.FormatCode());
    const std::int64_t nOffset = std::int64_t{anOrigin[2]} * mapped.depthPitch +
                                 std::int64_t{anOrigin[1]} * mapped.rowPitch + std::int64_t{anOrigin[0]} * nBits / 8;
    *ppData = static_cast<std::uint8_t*>(mapped.data) + nOffset;
    return true;
}

void UnlockVolumeTextureMip(VolumeTextureObject* pTexture, std::uint32_t nMip)
{
    if (!pTexture || nMip >= pTexture->m_nMapRecordCount) return;
    SubresourceMapRecord* const pRecord = &pTexture->m_pMapRecords[nMip];
    if (!pRecord->m_staging) return;
    UnmapStaged(pTexture->GetDevice(), pTexture->m_description.m_resource.Get(), nMip, pRecord);
}

namespace {

// A shader view of another view set (or mip range) over the same resource,
// from the dimension of an existing view.
GpuRef<host::gpu::CGpuView> RemakeView(CGraphicsDevice* pDevice, const host::gpu::CGpuView* pView,
                                       host::gpu::Format eFormat, std::uint32_t nFirstMip, std::uint32_t nMips)
{
    host::gpu::ViewDesc desc = pView->Desc();
    switch (desc.dimension) {
    case host::gpu::ViewDimension::Texture1D:
    case host::gpu::ViewDimension::Texture1DArray:
    case host::gpu::ViewDimension::Texture2D:
    case host::gpu::ViewDimension::Texture2DArray:
    case host::gpu::ViewDimension::Texture3D:
    case host::gpu::ViewDimension::TextureCube:
    case host::gpu::ViewDimension::TextureCubeArray: break;
    default: return nullptr;
    }
    if (eFormat != host::gpu::Format::Unknown) desc.format = eFormat;
    desc.mostDetailedMip = nFirstMip;
    desc.mipLevels = nMips;
    GpuRef<host::gpu::CGpuView> view;
    if (pDevice->Report(pDevice->GetGpu()->CreateView(host::gpu::ViewKind::ShaderResource, pView->Resource(),
                                                      &desc, &view)))
        return nullptr;
    return view;
}

} // namespace

bool SelectTextureViewSet(TextureDescription* pDescription, CGraphicsDevice* pDevice, std::uint32_t nSet)
{
    if (!pDescription || nSet > 1) return false;
    if (pDescription->ActiveViewSet() == nSet) return true;
    if (!pDevice->CreatesBothViewSets()) {
        const host::gpu::CGpuView* const pActive = pDescription->m_views[pDescription->ActiveViewSet()].Get();
        if (!pActive) return false;
        const host::gpu::Format eFormat = GetShaderViewFormat(pDescription->FormatCode(), nSet);
        if (eFormat == host::gpu::Format::Unknown) return false;
        GpuRef<host::gpu::CGpuView> view =
            RemakeView(pDevice, pActive, eFormat, pActive->Desc().mostDetailedMip, pActive->Desc().mipLevels);
        if (!view) return false;
        pDescription->m_views[nSet] = std::move(view);
    }
    pDescription->m_nFlags = static_cast<std::uint16_t>((pDescription->m_nFlags & 0x7FFF) | nSet << 15);
    pDescription->m_extraView.Reset();
    pDescription->m_nExtraViewFormat = 125;
    return true;
}

bool SwitchTextureView(CTextureObjectBase* pTexture, std::uint32_t nSet)
{
    return pTexture && SelectTextureViewSet(&pTexture->m_description, pTexture->GetDevice(), nSet);
}

bool RestrictTextureViewMips(TextureDescription* pDescription, CGraphicsDevice* pDevice, std::uint32_t nFirst,
                             std::uint32_t nLast)
{
    if (!pDescription || nLast < nFirst) return false;
    const bool bBoth = pDevice->CreatesBothViewSets();
    const std::uint32_t nActive = pDescription->ActiveViewSet();
    const std::uint32_t nMips = nLast - nFirst + 1;
    GpuRef<host::gpu::CGpuView> rebuilt[2];
    if (bBoth || nActive == 0) {
        if (!pDescription->m_views[0]) return false;
        rebuilt[0] = RemakeView(pDevice, pDescription->m_views[0].Get(), host::gpu::Format::Unknown, nFirst, nMips);
        if (!rebuilt[0]) return false;
    }
    if ((bBoth || nActive == 1) && pDescription->m_views[1]) {
        rebuilt[1] = RemakeView(pDevice, pDescription->m_views[1].Get(), host::gpu::Format::Unknown, nFirst, nMips);
        if (!rebuilt[1]) return false; // the rebuilt view 0 goes with its reference
    }
    pDescription->m_views[0] = std::move(rebuilt[0]);
    pDescription->m_views[1] = std::move(rebuilt[1]);
    return true;
}

// ---- Sizes -----------------------------------------------------------------------

namespace {

std::uint64_t PlanarSize(const TextureDescription* pDescription, std::uint32_t nShift, std::uint32_t nFaces)
{
    const std::uint64_t nBits = GetTextureFormatBits(pDescription->FormatCode());
    std::uint32_t nWidth = pDescription->m_nWidth;
    std::uint32_t nHeight = pDescription->m_nHeight;
    const std::uint64_t nLayers = std::uint64_t{pDescription->m_nDepthOrArraySize} << nShift;
    std::uint64_t nTotal = 0;
    for (std::uint32_t nMip = 0; nMip < pDescription->MipCount(); ++nMip) {
        nTotal += nLayers * nHeight * nWidth * nFaces * nBits / 8;
        nWidth = HalfAtLeastOne(nWidth);
        nHeight = HalfAtLeastOne(nHeight);
    }
    return nTotal;
}

} // namespace

std::uint64_t GetTextureObjectSize(const TextureObject* pTexture)
{
    const std::uint32_t nShift = pTexture->m_pSurfaces ? pTexture->m_pSurfaces[0].m_nMultisampleIndex : 0;
    std::uint64_t nSize = PlanarSize(&pTexture->m_description, nShift, 1);
    if (IsDoubledFormat(pTexture->m_description.FormatCode())) nSize *= 2;
    return nSize;
}

std::uint64_t GetCubeTextureObjectSize(const CubeTextureObject* pTexture)
{
    const std::uint32_t nShift = pTexture->m_pSurfaces ? pTexture->m_pSurfaces[0].m_nMultisampleIndex : 0;
    return PlanarSize(&pTexture->m_description, nShift, 6);
}

std::uint64_t GetVolumeTextureSize(const TextureDescription* pDescription)
{
    const std::uint64_t nBits = GetTextureFormatBits(pDescription->FormatCode());
    std::uint32_t nWidth = pDescription->m_nWidth;
    std::uint32_t nHeight = pDescription->m_nHeight;
    std::uint32_t nDepth = pDescription->m_nDepthOrArraySize;
    std::uint64_t nTotal = 0;
    for (std::uint32_t nMip = 0; nMip < pDescription->MipCount(); ++nMip) {
        nTotal += std::uint64_t{nDepth} * nHeight * nWidth * nBits / 8;
        nWidth = HalfAtLeastOne(nWidth);
        nHeight = HalfAtLeastOne(nHeight);
        nDepth = HalfAtLeastOne(nDepth);
    }
    return nTotal;
}

std::uint64_t GetTextureDescriptionSize(const TextureDescription* pDescription)
{
    switch (pDescription->Kind()) {
    case kTextureKind2D:
    case kTextureKind2DArray: {
        const std::uint64_t nSize = PlanarSize(pDescription, 0, 1);
        return IsDoubledFormat(pDescription->FormatCode()) ? nSize * 2 : nSize;
    }
    case kTextureKindCube:
    case kTextureKindCubeArray: return PlanarSize(pDescription, 0, 6);
    case kTextureKindVolume: return GetVolumeTextureSize(pDescription);
    default: return 0;
    }
}

// ---- Descriptions, data blocks, slot tables ----------------------------------------

void CopyTextureDescription(const TextureDescription* pSource, TextureDescription* pDestination)
{
    *pDestination = *pSource;
}

TextureDescription* AllocateTextureDescription(CGraphicsDevice* pDevice)
{
    void* const pBlock = pDevice->AllocateBlock(sizeof(TextureDescription));
    return pBlock ? new (pBlock) TextureDescription() : nullptr;
}

void FreeTextureDescription(TextureDescription* pDescription, CGraphicsDevice* pDevice)
{
    if (!pDescription) return;
    pDescription->~TextureDescription();
    pDevice->FreeBlock(pDescription);
}

namespace {

// Walks a chain to the first block of an id: its header, or null.
const std::uint8_t* FindBlock(const std::uint8_t* pChain, std::uint16_t nId)
{
    if (!pChain) return nullptr;
    for (const std::uint8_t* p = pChain;;) {
        std::uint16_t nBlockId;
        std::memcpy(&nBlockId, p, 2);
        if (nBlockId == nId) return p;
        if (p[3] != 0) return nullptr;
        p += 4 + 4 * std::size_t{p[2]};
    }
}

} // namespace

bool FindProgramDataBlock(const TextureDescription* pDescription, std::uint16_t nId, const void** ppData,
                          std::uint32_t* pnSize)
{
    const std::uint8_t* const pBlock = pDescription ? FindBlock(pDescription->m_pDataBlocks, nId) : nullptr;
    if (!pBlock) return false;
    *ppData = pBlock + 4;
    *pnSize = 4u * pBlock[2];
    return true;
}

const void* FindTaggedParameterBlock(const TextureDescription* pDescription, std::uint16_t nId)
{
    const std::uint8_t* const pBlock = pDescription ? FindBlock(pDescription->m_pDataBlocks, nId) : nullptr;
    return pBlock ? pBlock + 4 : nullptr;
}

void PointSlotsAtArray(TextureSlotTable* pTable)
{
    if (!pTable || !pTable->m_pArray) return;
    TextureDescription* const pEntries = pTable->m_pArray->Entries();
    const std::int32_t nCount = std::min(pTable->m_nSlotCount, pTable->m_pArray->m_nCount);
    for (std::int32_t i = 0; i < nCount; ++i) pTable->Slots()[i] = &pEntries[i];
}

TextureSlotTable* CopyTextureObjectHeader(TextureSlotTable* pTable)
{
    if (!pTable) return nullptr;
    TextureSlotTable* const pCopy = CreateTextureSlotTable(pTable->GetDevice(), pTable->m_pArray, pTable->m_nSlotCount);
    if (!pCopy) return nullptr;
    for (std::int32_t i = 0; i < pTable->m_nSlotCount; ++i) pCopy->Slots()[i] = pTable->Slots()[i];
    return pCopy;
}

} // namespace vexa
