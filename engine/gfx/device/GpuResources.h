#pragma once
// The engine's objects over GPU resources: vertex, index and constant
// buffers, 2D textures (plain and array), cube textures (plain and array)
// and volume textures, the texture description every texture carries, the
// description arrays and slot tables of loaded texture files, and the CPU
// access to their contents: a buffer range or a texture subresource mapped
// directly when the resource is dynamic and the caller discards it, through
// a temporary staging copy otherwise, then committed back.
//
// Every object counts its references without a lock (creation, release and
// mapping happen on the recording thread); the device function that makes
// one adds its first reference, and the last release hands it back to the
// device, which takes its bytes off the memory counters, runs the
// destructor and frees the memory through the device allocator.
//
// Map modes, shared by buffers, textures and constant buffers:
//   0 read, 1 write keeping the rest, 2 read and write, 3 write with the
//   contents discarded, 4 not mapped (constant buffers only).

#include "engine/platform/context/Resource.h"
#include "host/gpu/GpuDevice.h"

#include <cstddef>
#include <cstdint>

namespace vexa {

class CGraphicsDevice;
class RenderTargetSurface;

inline constexpr std::uint32_t kMapRead = 0;
inline constexpr std::uint32_t kMapWrite = 1;
inline constexpr std::uint32_t kMapReadWrite = 2;
inline constexpr std::uint32_t kMapDiscard = 3;
inline constexpr std::uint32_t kMapNone = 4;

// Index formats of the two index types (1: 16-bit, 2: 32-bit).
inline constexpr std::uint32_t kIndexFormat16 = 57;
inline constexpr std::uint32_t kIndexFormat32 = 42;

// Texture kinds (bits 7-9 of a description's flags).
inline constexpr std::uint32_t kTextureKind2D = 0;
inline constexpr std::uint32_t kTextureKindCube = 1;
inline constexpr std::uint32_t kTextureKindVolume = 2;
inline constexpr std::uint32_t kTextureKind2DArray = 3;
inline constexpr std::uint32_t kTextureKindCubeArray = 4;

// The GPU map type and staging CPU access of a map mode.
host::gpu::MapType MapTypeOfMode(std::uint32_t nMode);
std::uint32_t StagingAccessOfMode(std::uint32_t nMode);

// The staging path of a buffer map: a staging copy of the buffer's width,
// the GPU contents copied in unless bNoCopyIn (the caller discards what it
// maps), mapped with the mode's type. Returns the mapped data (the copy's
// first byte) or null, the failure reported.
void* MapBufferThroughStaging(CGraphicsDevice* pDevice, host::gpu::CGpuBuffer* pBuffer, std::uint32_t nMode,
                              bool bNoCopyIn, host::gpu::GpuRef<host::gpu::CGpuBuffer>* pStaging);
// Ends a buffer mapping: a direct one is unmapped; a staging copy is
// unmapped, its range copied back for modes 1-3, and released.
void EndBufferMapping(CGraphicsDevice* pDevice, host::gpu::CGpuBuffer* pBuffer,
                      host::gpu::GpuRef<host::gpu::CGpuBuffer>* pStaging, std::uint32_t nMode, std::uint64_t nOffset,
                      std::uint64_t nSize);

// Reference-counted GPU objects: the last release hands the object back to
// its device (HandBack), which frees it.
class CGpuObjectBase : public CResource {
public:
    CGraphicsDevice* GetDevice() const { return m_pDevice; }

protected:
    explicit CGpuObjectBase(CGraphicsDevice* pDevice) : m_pDevice(pDevice) {}
    void Destroy() override { HandBack(); }
    virtual void HandBack() = 0;

private:
    CGraphicsDevice* const m_pDevice;
};

class VertexBufferObject final : public CGpuObjectBase {
public:
    VertexBufferObject(CGraphicsDevice* pDevice, host::gpu::GpuRef<host::gpu::CGpuBuffer> buffer,
                       std::uint64_t nSize, bool bDynamic, bool bUncounted);

    host::gpu::GpuRef<host::gpu::CGpuBuffer> m_buffer;
    std::uint64_t m_nSize = 0;
    std::uint32_t m_nStride = 0;       // the stride it was last bound to a stream with
    std::uint32_t m_nLayoutClass = 1;  // 1 per-vertex data, 0 per-instance data
    bool m_bDynamic = false;
    bool m_bUncounted = false;         // the creator left the memory counters alone
    std::uint32_t m_nMapOffset = 0;
    std::uint32_t m_nMapSize = 0;      // 0: not mapped
    std::uint32_t m_nMapMode = 0;
    host::gpu::GpuRef<host::gpu::CGpuBuffer> m_staging;
    // Set once the object's address has gone into a display list: from then
    // on segments not yet replayed and the executors may name it, so its
    // last release waits for the frame's end.
    bool m_bRecorded = false;

private:
    void HandBack() override;
};

class IndexBufferObject final : public CGpuObjectBase {
public:
    // nIndexType 1: 16-bit indices, else 32-bit.
    IndexBufferObject(CGraphicsDevice* pDevice, host::gpu::GpuRef<host::gpu::CGpuBuffer> buffer,
                      std::uint32_t nIndexType, std::uint32_t nByteLength, bool bDynamic);

    std::uint32_t ElementSize() const { return m_nFormat == kIndexFormat16 ? 2 : 4; }
    std::uint64_t WholeSize() const { return std::uint64_t{ElementSize()} * m_nIndexCount; }

    host::gpu::GpuRef<host::gpu::CGpuBuffer> m_buffer;
    std::uint32_t m_nFormat = kIndexFormat16;
    std::uint32_t m_nIndexCount = 0;
    std::uint32_t m_nContentStamp = 1; // the caller's stamp of the contents UpdateIndexRange saw
    std::uint32_t m_nSmallestIndex = 0;
    std::uint32_t m_nIndexRange = 0;   // largest - smallest + 1
    // Set once the object's address has gone into a display list: from then
    // on segments not yet replayed and the executors may name it, so its
    // last release waits for the frame's end.
    bool m_bRecorded = false;
    std::uint32_t m_nMapOffset = 0;
    std::uint32_t m_nMapSize = 0;
    std::uint32_t m_nMapMode = 0;
    host::gpu::GpuRef<host::gpu::CGpuBuffer> m_staging;
    bool m_bDynamic = false;

private:
    void HandBack() override;
};

// One block with the object first and the CPU shadow of its contents after.
class ConstantBufferObject final : public CGpuObjectBase {
public:
    ConstantBufferObject(CGraphicsDevice* pDevice, host::gpu::GpuRef<host::gpu::CGpuBuffer> buffer,
                         std::uint64_t nRequestedSize);
    static std::size_t BlockSize(std::uint64_t nRequestedSize)
    {
        return sizeof(ConstantBufferObject) + static_cast<std::size_t>(nRequestedSize);
    }

    std::uint64_t m_nRequestedSize = 0; // the GPU buffer is this rounded up to 16
    host::gpu::GpuRef<host::gpu::CGpuBuffer> m_buffer;
    host::gpu::GpuRef<host::gpu::CGpuObject> m_second;
    std::uint8_t* m_pShadow = nullptr;
    std::uint32_t m_nWriteCount = 0;
    std::uint32_t m_nUploadedCount = 0; // the write count at the last upload of the shadow
    std::uint32_t m_nMapMode = kMapNone;

private:
    void HandBack() override;
};

// What every texture carries, and what description arrays hold.
struct TextureDescription {
    host::gpu::GpuRef<host::gpu::CGpuTexture> m_resource;
    host::gpu::GpuRef<host::gpu::CGpuView> m_views[2]; // shader views of view sets 0 and 1
    host::gpu::GpuRef<host::gpu::CGpuView> m_extraView; // a view in another engine format
    host::gpu::GpuRef<host::gpu::CGpuView> m_unorderedView;
    const std::uint8_t* m_pDataBlocks = nullptr;
    std::uint16_t m_nWidth = 0;
    std::uint16_t m_nHeight = 0;
    std::uint16_t m_nDepthOrArraySize = 1;
    // Bits 0-6 format code, 7-9 kind, 10-14 mip count, 15 active view set.
    std::uint16_t m_nFlags = 0;
    // Sampler key: words 0x1415 (0x9415 with two mips or more) and 0x30, then 0.
    std::uint16_t m_anSamplerWords[2] = {0, 0};
    std::uint32_t m_nSamplerExtra = 0;
    std::uint8_t m_nReserved0 = 0;
    std::uint8_t m_nExtraViewFormat = 125;
    std::uint8_t m_anReserved1[6] = {};

    std::uint32_t FormatCode() const { return m_nFlags & 0x7F; }
    std::uint32_t Kind() const { return (m_nFlags >> 7) & 7; }
    std::uint32_t MipCount() const { return (m_nFlags >> 10) & 0x1F; }
    std::uint32_t ActiveViewSet() const { return m_nFlags >> 15; }
    void SetFlags(std::uint32_t nFormat, std::uint32_t nKind, std::uint32_t nMips, std::uint32_t nViewSet);
    // Sets the words a texture starts with.
    void InitSamplerKey();
    // Releases the five interfaces; the extra-view format becomes none.
    void ReleaseInterfaces();
};

// How one subresource of a texture is mapped: through a staging copy
// (staging set), directly (staging null, mode 3), or not (mode 0).
struct SubresourceMapRecord {
    host::gpu::GpuRef<host::gpu::CGpuResource> m_staging;
    std::uint32_t m_nMode = 0;
};

// Common part of the three texture objects.
class CTextureObjectBase : public CGpuObjectBase {
public:
    TextureDescription m_description;
    SubresourceMapRecord* m_pMapRecords = nullptr;
    std::uint32_t m_nMapRecordCount = 0;
    bool m_bDynamic = false;

protected:
    using CGpuObjectBase::CGpuObjectBase;
    // Releases every staging copy still held, then the description's views.
    void ReleaseTextureParts();
};

class TextureObject final : public CTextureObjectBase {
public:
    // nArraySize 0: a plain texture (kind 0, array size 1); else kind 3.
    TextureObject(CGraphicsDevice* pDevice, host::gpu::GpuRef<host::gpu::CGpuTexture> resource,
                  host::gpu::GpuRef<host::gpu::CGpuView> view0, host::gpu::GpuRef<host::gpu::CGpuView> view1,
                  host::gpu::GpuRef<host::gpu::CGpuView> unorderedView, std::uint32_t nWidth,
                  std::uint32_t nHeight, std::uint32_t nFormat, std::uint32_t nMips, std::uint32_t nViewSet,
                  bool bDynamic, std::uint32_t nArraySize);
    ~TextureObject() override;

    RenderTargetSurface* m_pSurfaces = nullptr;    // render targets only
    std::uint32_t m_nSurfaceCount = 0;
    host::gpu::GpuRef<host::gpu::CGpuView>* m_pMipViews = nullptr;
    bool m_bPerSliceSurfaces = false;
    bool m_bUncounted = false;

private:
    void HandBack() override;
};

class CubeTextureObject final : public CTextureObjectBase {
public:
    // nCubeCount 0: a plain cube (kind 1); else a cube array (kind 4).
    CubeTextureObject(CGraphicsDevice* pDevice, host::gpu::GpuRef<host::gpu::CGpuTexture> resource,
                      host::gpu::GpuRef<host::gpu::CGpuView> view0, host::gpu::GpuRef<host::gpu::CGpuView> view1,
                      std::uint32_t nEdge, std::uint32_t nFormat, std::uint32_t nMips, std::uint32_t nViewSet,
                      bool bDynamic, std::uint32_t nCubeCount);
    ~CubeTextureObject() override;

    RenderTargetSurface* m_pSurfaces = nullptr;
    std::uint32_t m_nSurfaceCount = 0;
    bool m_bUncounted = false;

private:
    void HandBack() override;
};

class VolumeTextureObject final : public CTextureObjectBase {
public:
    VolumeTextureObject(CGraphicsDevice* pDevice, host::gpu::GpuRef<host::gpu::CGpuTexture> resource,
                        host::gpu::GpuRef<host::gpu::CGpuView> view0, host::gpu::GpuRef<host::gpu::CGpuView> view1,
                        std::uint32_t nWidth, std::uint32_t nHeight, std::uint32_t nDepth, std::uint32_t nFormat,
                        std::uint32_t nMips, std::uint32_t nViewSet, bool bDynamic);
    ~VolumeTextureObject() override;

    // One unordered-access view per mip, for volumes made for GPU writing.
    host::gpu::GpuRef<host::gpu::CGpuView>* m_pMipViews = nullptr;

private:
    void HandBack() override;
};

// A node of the device's list of description arrays: the descriptions of a
// loaded texture file, then the extra bytes its creator asked for.
class TextureDescriptionArray final : public CGpuObjectBase {
public:
    TextureDescriptionArray(CGraphicsDevice* pDevice, std::int32_t nCount);
    ~TextureDescriptionArray() override;
    // Block size of an array of n descriptions and nExtra bytes.
    static std::size_t BlockSize(std::int32_t nCount, std::size_t nExtra);
    TextureDescription* Entries();
    // Just past the last description.
    std::uint8_t* ExtraBytes();

    TextureDescriptionArray* m_pNext = nullptr;
    std::int32_t m_nCount = 0;

private:
    void HandBack() override;
};

// Texture slots pointing into a description array.
class TextureSlotTable final : public CGpuObjectBase {
public:
    TextureSlotTable(CGraphicsDevice* pDevice, TextureDescriptionArray* pArray, std::int32_t nSlots);
    ~TextureSlotTable() override;
    static std::size_t BlockSize(std::int32_t nSlots);
    TextureDescription** Slots();

    TextureDescriptionArray* m_pArray = nullptr; // one reference
    std::uint64_t m_nLoadedBytes = 0;            // what the texture-file loader loaded into the array
    std::int32_t m_nSlotCount = 0;

private:
    void HandBack() override;
};

// ---- Buffers -----------------------------------------------------------------
// Maps a range (size 0 with offset 0: the whole buffer; with another offset
// nothing happens); *ppData is the first mapped byte, null on failure. A
// buffer already mapped is refused. Returns the mode.
std::uint32_t MapVertexBufferRange(VertexBufferObject* pBuffer, void** ppData, std::uint32_t nMode,
                                   std::uint32_t nOffset, std::uint32_t nSize);
std::uint32_t MapVertexBuffer(VertexBufferObject* pBuffer, void** ppData, std::uint32_t nMode);
std::uint32_t MapIndexBufferRange(IndexBufferObject* pBuffer, void** ppData, std::uint32_t nMode,
                                  std::uint32_t nOffset, std::uint32_t nSize);
std::uint32_t MapIndexBuffer(IndexBufferObject* pBuffer, void** ppData, std::uint32_t nMode);
// Ends a mapping, copying written bytes back for modes 1-3.
void CommitBufferWrite(VertexBufferObject* pBuffer);
void CommitBufferWrite(IndexBufferObject* pBuffer);
// Scans the indices for the smallest and the range; false when unmappable.
bool UpdateIndexRange(IndexBufferObject* pBuffer, std::uint32_t nStamp);
// The shadow for a writer: counts a write, stores the mode, returns the size.
std::uint64_t MarkResourceInUse(ConstantBufferObject* pBuffer, void** ppShadow, std::uint32_t nMode);
void MarkResourceIdle(ConstantBufferObject* pBuffer);

// ---- Textures ----------------------------------------------------------------
// Maps one subresource; returns its row pitch (0 on failure, *ppData null).
std::uint32_t MapTextureSubresource(TextureObject* pTexture, void** ppData, std::uint32_t nSlice,
                                    std::uint32_t nMip, std::uint32_t nMode);
std::uint32_t MapTexture(TextureObject* pTexture, void** ppData, std::uint32_t nMip, std::uint32_t nMode);
void UnmapTextureSubresource(TextureObject* pTexture, std::uint32_t nSlice, std::uint32_t nMip);
void UnmapTexture(TextureObject* pTexture, std::uint32_t nMip);
std::uint32_t MapCubeTextureFace(CubeTextureObject* pTexture, void** ppData, std::uint32_t nCube,
                                 std::uint32_t nMip, std::uint32_t nFace, std::uint32_t nMode);
void UnmapCubeTextureFace(CubeTextureObject* pTexture, std::uint32_t nCube, std::uint32_t nMip,
                          std::uint32_t nFace);
// Locks one mip of a volume; anPitches gets {row pitch, depth pitch} and
// *ppData the address of voxel (x, y, z). False on failure.
bool LockVolumeTextureMip(VolumeTextureObject* pTexture, std::uint32_t anPitches[2], void** ppData,
                          std::uint32_t nMip, const std::int32_t anOrigin[3], std::uint32_t nMode);
void UnlockVolumeTextureMip(VolumeTextureObject* pTexture, std::uint32_t nMip);

bool SelectTextureViewSet(TextureDescription* pDescription, CGraphicsDevice* pDevice, std::uint32_t nSet);
bool SwitchTextureView(CTextureObjectBase* pTexture, std::uint32_t nSet);
bool RestrictTextureViewMips(TextureDescription* pDescription, CGraphicsDevice* pDevice, std::uint32_t nFirst,
                             std::uint32_t nLast);

// Bytes of every mip (see the memory counters of the device).
std::uint64_t GetTextureObjectSize(const TextureObject* pTexture);
std::uint64_t GetCubeTextureObjectSize(const CubeTextureObject* pTexture);
std::uint64_t GetVolumeTextureSize(const TextureDescription* pDescription);
std::uint64_t GetTextureDescriptionSize(const TextureDescription* pDescription);

// ---- Descriptions, data blocks and slot tables -------------------------------
void CopyTextureDescription(const TextureDescription* pSource, TextureDescription* pDestination);
TextureDescription* AllocateTextureDescription(CGraphicsDevice* pDevice);
void FreeTextureDescription(TextureDescription* pDescription, CGraphicsDevice* pDevice);
// A data-block chain: blocks of {id u16, payload words u8, last u8} then the
// payload. The first block with the id: true, its payload and size in bytes.
bool FindProgramDataBlock(const TextureDescription* pDescription, std::uint16_t nId, const void** ppData,
                          std::uint32_t* pnSize);
const void* FindTaggedParameterBlock(const TextureDescription* pDescription, std::uint16_t nId);
// Slot i points at entry i of the table's array (nothing without an array).
void PointSlotsAtArray(TextureSlotTable* pTable);
// A new table of the same slots sharing the array; null when out of memory.
TextureSlotTable* CopyTextureObjectHeader(TextureSlotTable* pTable);

} // namespace vexa
