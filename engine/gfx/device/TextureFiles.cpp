#include "engine/gfx/device/TextureFiles.h"

#include "engine/gfx/device/GraphicsDevice.h"
#include "engine/gfx/device/TextureFormats.h"
#include "engine/gfx/device/Textures.h"
#include "engine/platform/memory/MemoryAllocator.h"
#include "engine/platform/streams/Stream.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <new>
#include <vector>

namespace vexa {

using host::gpu::CGpuTexture;
using host::gpu::CGpuView;
using host::gpu::Format;
using host::gpu::GpuRef;

namespace {

constexpr SAllocationTag kLoadingTag{5, 0, 0};
constexpr std::uint32_t kFixedHeaderOld = 20;
constexpr std::uint32_t kFixedHeaderNew = 28;
constexpr std::uint32_t kExtendedFixedPart = 12;
constexpr std::uint32_t kExtendedLargest = 20;

// The second digit of the version: 2 to 6 ("1600" to "4600" count as 6).
std::uint32_t VersionDigit(std::uint32_t nVersion)
{
    return ((nVersion >> 8) & 0xFF) - '0';
}

bool IsAcceptedVersion(std::uint32_t nVersion)
{
    return nVersion == kTextureFileVersion0200 || nVersion == kTextureFileVersion0300 ||
           nVersion == kTextureFileVersion0400 || nVersion == kTextureFileVersion0500 ||
           (nVersion >= kTextureFileVersion0600 && nVersion <= kTextureFileVersion4600);
}

std::uint32_t ReadU32(const std::uint8_t* p)
{
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

bool ReadExactly(IInputStream* pStream, void* pBuffer, std::uint64_t nBytes)
{
    return nBytes == 0 || pStream->Read(pBuffer, 0, nBytes) == nBytes;
}

bool SkipExactly(IInputStream* pStream, std::uint64_t nBytes)
{
    return nBytes == 0 || pStream->Skip(nBytes) == nBytes;
}

bool IsBlockCompressed(std::uint32_t nFormat)
{
    switch (nFormat) {
    case 6: case 7: case 8: case 16: case 17: case 18: case 71: case 72: return true;
    default: return (nFormat >= 80 && nFormat <= 83) || (nFormat >= 86 && nFormat <= 102);
    }
}

std::uint32_t CeilLog2(std::uint32_t n)
{
    return n <= 1 ? 0 : static_cast<std::uint32_t>(std::bit_width(n - 1));
}

// Memory for the level images: the settings' loading allocator, or the
// device's.
class CLevelBuffers {
public:
    explicit CLevelBuffers(CGraphicsDevice* pDevice)
        : m_pDevice(pDevice), m_pAllocator(pDevice->GetSettings().m_pLoadingAllocator)
    {
    }
    ~CLevelBuffers()
    {
        for (void* p : m_blocks) m_pAllocator ? m_pAllocator->Free(p) : m_pDevice->FreeBlock(p);
    }
    CLevelBuffers(const CLevelBuffers&) = delete;
    CLevelBuffers& operator=(const CLevelBuffers&) = delete;

    std::uint8_t* Allocate(std::size_t nBytes)
    {
        void* const p = m_pAllocator ? m_pAllocator->AllocateAligned(std::max<std::size_t>(nBytes, 1), 16, &kLoadingTag)
                                     : m_pDevice->AllocateBlock(std::max<std::size_t>(nBytes, 1));
        if (p) m_blocks.push_back(p);
        return static_cast<std::uint8_t*>(p);
    }

private:
    CGraphicsDevice* m_pDevice;
    IMemoryAllocator* m_pAllocator;
    std::vector<void*> m_blocks;
};

// What one entry of the file describes, after dropping levels.
struct STextureEntry {
    std::uint64_t m_nHeader = 0;
    TextureExtendedHeader m_extended;
    std::uint32_t m_nKind = 0;
    std::uint32_t m_nFormat = 0;
    std::uint32_t m_nDropped = 0;
    std::uint32_t m_nMips = 0;          // after dropping
    std::uint32_t m_nWidth = 0;         // of the largest level kept
    std::uint32_t m_nHeight = 0;
    std::uint32_t m_nDepth = 1;         // volume depth
    std::uint32_t m_nLayers = 1;        // images per level: slices, or 6 per cube
    std::uint32_t m_nArraySize = 1;     // slices, or cubes
    std::uint32_t m_nStoredWidth = 0;   // of level 0 as stored
    std::uint32_t m_nStoredHeight = 0;
    std::uint32_t m_nStoredDepth = 1;
};

std::uint32_t ImagesOfLevel(const STextureEntry& entry, std::uint32_t nStoredLevel)
{
    return entry.m_nKind == kTextureKindVolume ? CGpuTexture::Mip(entry.m_nStoredDepth, nStoredLevel)
                                                : entry.m_nLayers;
}

// Reads the entry's header words and checks them against what the sizes
// can hold.
bool ReadEntry(IInputStream* pStream, std::uint32_t nVersion, std::uint32_t nFirstMip, std::int32_t nLargestLevel,
               STextureEntry* pEntry)
{
    std::uint8_t abHeader[8];
    if (!ReadExactly(pStream, abHeader, 8)) return false;
    std::uint64_t h = 0;
    for (int i = 7; i >= 0; --i) h = h << 8 | abHeader[i];
    TextureExtendedHeader& ext = pEntry->m_extended;
    ext = {};
    ext.m_nWidth = 1u << gt1v::Log2Width(h);
    ext.m_nHeight = 1u << gt1v::Log2Height(h);
    if (gt1v::HasExtendedHeader(h) && VersionDigit(nVersion) >= 6) {
        std::uint8_t abExtended[kExtendedLargest];
        if (!ReadExactly(pStream, abExtended, kExtendedFixedPart)) return false;
        ext.m_nSize = ReadU32(abExtended);
        if (ext.m_nSize < kExtendedFixedPart) return false;
        std::memcpy(&ext.m_fMipLodBias, abExtended + 4, 4);
        ext.m_nFlags = ReadU32(abExtended + 8);
        const std::uint32_t nKept = std::min(ext.m_nSize, kExtendedLargest) - kExtendedFixedPart;
        if (!ReadExactly(pStream, abExtended + kExtendedFixedPart, nKept)) return false;
        if (nKept >= 4) ext.m_nWidth = ReadU32(abExtended + 12);
        if (nKept >= 8) ext.m_nHeight = ReadU32(abExtended + 16);
        // Newer writers may add fields: skip them.
        if (!SkipExactly(pStream, ext.m_nSize - kExtendedFixedPart - nKept)) return false;
    }
    const std::uint32_t nKind = gt1v::Kind(h);
    // An entry of another kind has no size rule: nothing after it could be found.
    if (nKind > kTextureKindCubeArray) return false;
    const bool b2D = nKind == kTextureKind2D || nKind == kTextureKind2DArray;
    if (b2D && (ext.m_nWidth == 0 || ext.m_nHeight == 0 || ext.m_nWidth > 0xFFFF || ext.m_nHeight > 0xFFFF))
        return false;
    // The mip count must fit the largest side.
    std::uint32_t nLargestSide = b2D ? std::max(ext.m_nWidth, ext.m_nHeight)
                                     : 1u << std::max(gt1v::Log2Width(h), gt1v::Log2Height(h));
    if (nKind == kTextureKindVolume) nLargestSide = std::max(nLargestSide, 1u << gt1v::Log2Depth(h));
    const std::uint32_t nMips = gt1v::MipCount(h);
    if (nMips == 0 || nMips > static_cast<std::uint32_t>(std::bit_width(nLargestSide))) return false;

    pEntry->m_nKind = nKind;
    pEntry->m_nFormat = gt1v::Format(h);
    pEntry->m_nStoredWidth = b2D ? ext.m_nWidth : 1u << gt1v::Log2Width(h);
    pEntry->m_nStoredHeight = b2D ? ext.m_nHeight : nKind == kTextureKindVolume ? 1u << gt1v::Log2Height(h)
                                                                                  : pEntry->m_nStoredWidth;
    pEntry->m_nStoredDepth = nKind == kTextureKindVolume ? 1u << gt1v::Log2Depth(h) : 1;
    const std::uint32_t nListed = (ext.m_nFlags >> 4) & 0xFFF;
    switch (nKind) {
    case kTextureKind2DArray: pEntry->m_nArraySize = std::max(nListed, 1u); break;
    case kTextureKindCubeArray: pEntry->m_nArraySize = std::max(nListed, 1u); break;
    default: pEntry->m_nArraySize = 1; break; // a kind-1 cube is one cube whatever its flags say
    }
    pEntry->m_nLayers = nKind == kTextureKindCube || nKind == kTextureKindCubeArray ? 6 * pEntry->m_nArraySize
                        : nKind == kTextureKind2DArray                              ? pEntry->m_nArraySize
                                                                                    : 1;

    pEntry->m_nDropped = LimitTextureMips(&h, nFirstMip, nLargestLevel, b2D ? &ext : nullptr);
    pEntry->m_nHeader = h;
    pEntry->m_nMips = gt1v::MipCount(h);
    if (b2D) {
        pEntry->m_nWidth = ext.m_nWidth;
        pEntry->m_nHeight = ext.m_nHeight;
    } else {
        pEntry->m_nWidth = 1u << gt1v::Log2Width(h);
        pEntry->m_nHeight = nKind == kTextureKindVolume ? 1u << gt1v::Log2Height(h) : pEntry->m_nWidth;
        pEntry->m_nDepth = nKind == kTextureKindVolume ? 1u << gt1v::Log2Depth(h) : 1;
    }
    return true;
}

void FillDescription(const STextureEntry& entry, TextureDescription* pDescription)
{
    const std::uint64_t h = entry.m_nHeader;
    const std::uint32_t nW = entry.m_nKind == kTextureKindVolume || entry.m_nKind == kTextureKind2DArray
                                 ? gt1v::Field(h, 40, 2)
                                 : 1u;
    const std::uint32_t nMipFilter = entry.m_nMips >= 2 ? gt1v::Field(h, 52, 4) & 3 : 0;
    pDescription->m_anSamplerWords[0] = static_cast<std::uint16_t>(
        gt1v::Field(h, 32, 2) | gt1v::Field(h, 36, 2) << 2 | nW << 4 | (entry.m_extended.m_nFlags & 0xF) << 6 |
        gt1v::Field(h, 44, 2) << 10 | gt1v::Field(h, 48, 2) << 12 | nMipFilter << 14);
    // Anisotropy code, comparison off, comparison function code 3.
    pDescription->m_anSamplerWords[1] = static_cast<std::uint16_t>(gt1v::Field(h, 56, 3) | 3u << 4);
    std::memcpy(&pDescription->m_nSamplerExtra, &entry.m_extended.m_fMipLodBias, 4);
    pDescription->SetFlags(entry.m_nFormat, entry.m_nKind, entry.m_nMips, (entry.m_extended.m_nFlags >> 24) & 1);
    pDescription->m_nWidth = static_cast<std::uint16_t>(entry.m_nWidth);
    pDescription->m_nHeight = static_cast<std::uint16_t>(entry.m_nHeight);
    pDescription->m_nDepthOrArraySize = static_cast<std::uint16_t>(
        entry.m_nKind == kTextureKindVolume ? entry.m_nDepth
        : entry.m_nKind == kTextureKind2DArray || entry.m_nKind == kTextureKindCubeArray ? entry.m_nArraySize
                                                                                         : 1);
    pDescription->m_resource.Reset();
    pDescription->m_views[0].Reset();
    pDescription->m_views[1].Reset();
    pDescription->m_pDataBlocks = nullptr;
    pDescription->m_nExtraViewFormat = static_cast<std::uint8_t>(kTextureFormatNone);
}

// Row pitch of a stored image (the same rule as its size).
std::uint32_t StoredRowPitch(std::uint32_t nKind, std::uint32_t nFormat, std::uint32_t nWidth)
{
    const std::uint32_t nBits = GetTextureFormatBits(nFormat);
    if (!IsBlockCompressed(nFormat)) return nWidth * nBits / 8;
    const bool bRounded = nKind == kTextureKind2D || nKind == kTextureKind2DArray;
    return (bRounded ? (nWidth + 3) & ~3u : nWidth) * nBits / 2;
}

// Reads the kept levels into one buffer per subresource and makes the
// texture and its views. False fails the load.
bool LoadPixelData(CGraphicsDevice* pDevice, IInputStream* pStream, const STextureEntry& entry,
                   TextureDescription* pDescription)
{
    // The dropped levels are skipped, every image of them.
    for (std::uint32_t nLevel = 0; nLevel < entry.m_nDropped; ++nLevel) {
        const std::uint64_t nImage =
            TextureFileImageSize(entry.m_nKind, entry.m_nFormat, CGpuTexture::Mip(entry.m_nStoredWidth, nLevel),
                                 CGpuTexture::Mip(entry.m_nStoredHeight, nLevel));
        if (!SkipExactly(pStream, nImage * ImagesOfLevel(entry, nLevel))) return false;
    }
    const std::uint32_t nMips = entry.m_nMips;
    const bool bVolume = entry.m_nKind == kTextureKindVolume;
    const std::uint32_t nSubresources = bVolume ? nMips : nMips * entry.m_nLayers;
    std::vector<host::gpu::SubresourceData> initial(nSubresources);
    CLevelBuffers buffers(pDevice);
    const bool bCompressed = IsBlockCompressed(entry.m_nFormat);
    for (std::uint32_t nMip = 0; nMip < nMips; ++nMip) {
        const std::uint32_t nStoredLevel = nMip + entry.m_nDropped;
        const std::uint32_t nWidth = CGpuTexture::Mip(entry.m_nStoredWidth, nStoredLevel);
        const std::uint32_t nHeight = CGpuTexture::Mip(entry.m_nStoredHeight, nStoredLevel);
        const std::uint64_t nStoredSize = TextureFileImageSize(entry.m_nKind, entry.m_nFormat, nWidth, nHeight);
        // Sizes come from the file: an image past 32 bits cannot be made.
        if (nStoredSize > UINT32_MAX / 2) return false;
        const std::uint32_t nStored = static_cast<std::uint32_t>(nStoredSize);
        // Compressed levels stored short (cube and volume levels below a
        // block) are padded to whole blocks for the GPU.
        const std::uint32_t nPitch = bCompressed ? StoredRowPitch(kTextureKind2D, entry.m_nFormat, nWidth)
                                                 : StoredRowPitch(entry.m_nKind, entry.m_nFormat, nWidth);
        const std::uint32_t nWhole =
            bCompressed ? static_cast<std::uint32_t>(TextureFileImageSize(kTextureKind2D, entry.m_nFormat, nWidth, nHeight))
                        : nStored;
        const std::uint32_t nImages = ImagesOfLevel(entry, nStoredLevel);
        if (bVolume) {
            std::uint8_t* const pLevel = buffers.Allocate(std::size_t{nWhole} * nImages);
            if (!pLevel) return false;
            for (std::uint32_t nSlice = 0; nSlice < nImages; ++nSlice) {
                std::uint8_t* const pImage = pLevel + std::size_t{nWhole} * nSlice;
                if (!ReadExactly(pStream, pImage, nStored)) return false;
                std::memset(pImage + nStored, 0, nWhole - nStored);
            }
            initial[nMip] = {pLevel, nPitch, nWhole};
            continue;
        }
        for (std::uint32_t nLayer = 0; nLayer < nImages; ++nLayer) {
            std::uint8_t* const pImage = buffers.Allocate(nWhole);
            if (!pImage || !ReadExactly(pStream, pImage, nStored)) return false;
            std::memset(pImage + nStored, 0, nWhole - nStored);
            initial[nMip + nLayer * nMips] = {pImage, nPitch, nWhole};
        }
    }

    const TextureFormatSet formats = DescribeTextureFormat(pDevice, entry.m_nFormat);
    GpuRef<CGpuTexture> texture;
    switch (entry.m_nKind) {
    case kTextureKind2D:
    case kTextureKind2DArray:
        // A 2D texture of a code without a resource format stays without one.
        if (formats.m_eResource == Format::Unknown && entry.m_nKind == kTextureKind2D) return true;
        texture = CreateTexture2DResource(pDevice, entry.m_nWidth, entry.m_nHeight, nMips, formats.m_eResource,
                                          entry.m_nFormat, 0, host::gpu::kBindShaderResource,
                                          host::gpu::Usage::Immutable, 0, initial.data(),
                                          entry.m_nKind == kTextureKind2DArray ? entry.m_nArraySize : 1, 0);
        break;
    case kTextureKindCube:
    case kTextureKindCubeArray:
        texture = CreateTexture2DResource(pDevice, entry.m_nWidth, entry.m_nWidth, nMips, formats.m_eResource,
                                          entry.m_nFormat, 0, host::gpu::kBindShaderResource,
                                          host::gpu::Usage::Immutable, 0, initial.data(), entry.m_nLayers,
                                          host::gpu::kMiscTextureCube);
        break;
    default:
        texture = CreateVolumeResource(pDevice, entry.m_nWidth, entry.m_nHeight, entry.m_nDepth, nMips,
                                       entry.m_nFormat, initial.data(), false, host::gpu::Usage::Immutable);
        break;
    }
    if (!texture) return false;

    const std::uint32_t nActive = (entry.m_extended.m_nFlags >> 24) & 1;
    const auto makeView = [&](std::uint32_t nSet) -> GpuRef<CGpuView> {
        switch (entry.m_nKind) {
        case kTextureKind2D:
        case kTextureKind2DArray:
            return Create2DShaderView(pDevice, texture.Get(), formats.m_eShaderView[nSet], 0, nMips,
                                      entry.m_nKind == kTextureKind2DArray);
        case kTextureKindCube:
        case kTextureKindCubeArray:
            return CreateCubeShaderView(pDevice, texture.Get(), entry.m_nFormat, nSet, nMips,
                                        entry.m_nKind == kTextureKindCubeArray);
        default: return CreateVolumeShaderView(pDevice, texture.Get(), entry.m_nFormat, nSet, nMips);
        }
    };
    const bool bBoth = pDevice->CreatesBothViewSets();
    if (bBoth || nActive == 0) {
        pDescription->m_views[0] = makeView(0);
        if (!pDescription->m_views[0]) return false;
    }
    if (bBoth || nActive == 1) {
        pDescription->m_views[1] = makeView(1);
        if (!pDescription->m_views[1] && nActive == 1 && entry.m_nKind != kTextureKind2D) return false;
    }
    pDescription->m_resource = std::move(texture);
    return true;
}

// Points a description at the next k blocks of the data-block area,
// marking the k-th as the last of its group. False when the chain runs
// past the area.
bool TakeDataBlocks(std::uint8_t* pArea, std::size_t nAreaBytes, std::size_t* pnOffset, std::uint32_t nCount,
                    TextureDescription* pDescription)
{
    if (nCount == 0) return true;
    std::size_t nOffset = *pnOffset;
    std::uint8_t* const pFirst = pArea + nOffset;
    for (std::uint32_t i = 0; i < nCount; ++i) {
        if (nOffset + 4 > nAreaBytes) return false;
        std::uint8_t* const pBlock = pArea + nOffset;
        const std::size_t nNext = nOffset + 4 + 4 * std::size_t{pBlock[2]};
        if (nNext > nAreaBytes) return false;
        pBlock[3] = i + 1 == nCount ? 1 : 0;
        nOffset = nNext;
    }
    pDescription->m_pDataBlocks = pFirst;
    *pnOffset = nOffset;
    return true;
}

} // namespace

std::uint64_t TextureFileImageSize(std::uint32_t nKind, std::uint32_t nFormat, std::uint32_t nWidth,
                                   std::uint32_t nHeight)
{
    const std::uint64_t nPitch = StoredRowPitch(nKind, nFormat, nWidth);
    if (!IsBlockCompressed(nFormat)) return nPitch * nHeight;
    const bool bRounded = nKind == kTextureKind2D || nKind == kTextureKind2DArray;
    return (bRounded ? std::uint64_t{(nHeight + 3) & ~3u} : nHeight) * nPitch / 4;
}

bool ReadTextureFileHeader(IInputStream* pStream, TextureFileHeader* pHeader)
{
    if (!pStream || !pHeader) return false;
    std::uint8_t ab[kFixedHeaderNew];
    if (!ReadExactly(pStream, ab, kFixedHeaderOld)) return false;
    TextureFileHeader header;
    header.m_nMagic = ReadU32(ab);
    header.m_nVersion = ReadU32(ab + 4);
    header.m_nUnused = ReadU32(ab + 8);
    header.m_nHeaderSize = ReadU32(ab + 12);
    header.m_nTextureCount = ReadU32(ab + 16);
    if (header.m_nMagic != kTextureFileMagic || !IsAcceptedVersion(header.m_nVersion)) return false;
    std::uint32_t nFixed = kFixedHeaderOld;
    if (VersionDigit(header.m_nVersion) >= 5) {
        if (!ReadExactly(pStream, ab + kFixedHeaderOld, kFixedHeaderNew - kFixedHeaderOld)) return false;
        header.m_nPlatform = ReadU32(ab + 20);
        header.m_nDataBlockBytes = ReadU32(ab + 24);
        if (header.m_nPlatform != 0 && header.m_nPlatform != 10) return false;
        nFixed = kFixedHeaderNew;
    }
    if (header.m_nHeaderSize < nFixed || header.m_nTextureCount > INT32_MAX) return false;
    if (!SkipExactly(pStream, header.m_nHeaderSize - nFixed)) return false;
    *pHeader = header;
    return true;
}

std::uint32_t LimitTextureMips(std::uint64_t* pHeader, std::uint32_t nFirstMip, std::int32_t nLargestLevel,
                               TextureExtendedHeader* pExtended)
{
    std::uint64_t h = *pHeader;
    std::uint32_t nMips = gt1v::MipCount(h);
    std::uint32_t anLog2[3] = {gt1v::Log2Width(h), gt1v::Log2Height(h), gt1v::Log2Depth(h)};
    std::uint32_t nDropped = 0;
    for (std::uint32_t nStep = 0; nStep < nFirstMip && nMips >= 2; ++nStep) {
        for (std::uint32_t& n : anLog2)
            if (n != 0) --n;
        if (pExtended) {
            if (pExtended->m_nWidth > 1) pExtended->m_nWidth /= 2;
            if (pExtended->m_nHeight > 1) pExtended->m_nHeight /= 2;
        }
        --nMips;
        ++nDropped;
    }
    if (nLargestLevel < kAllTextureLevels) {
        const std::uint32_t nKind = gt1v::Kind(h);
        std::uint32_t n = 0;
        bool bLimit = true;
        if (nKind == kTextureKind2D || nKind == kTextureKind2DArray) {
            const std::uint32_t nLargest = pExtended ? std::max(pExtended->m_nWidth, pExtended->m_nHeight)
                                                     : 1u << std::max(anLog2[0], anLog2[1]);
            bLimit = nLargest >= 2;
            n = CeilLog2(nLargest);
        } else {
            n = std::max(anLog2[0], anLog2[1]);
        }
        const std::int64_t nExcess = static_cast<std::int64_t>(n) - nLargestLevel;
        if (bLimit && nExcess > 0 && nMips >= 1) {
            const std::uint32_t d = static_cast<std::uint32_t>(std::min<std::int64_t>(nMips - 1, nExcess));
            nMips -= d;
            for (std::uint32_t& nLog2 : anLog2) nLog2 = nLog2 > d ? nLog2 - d : 0;
            if (pExtended) {
                pExtended->m_nWidth = std::max(pExtended->m_nWidth >> d, 1u);
                pExtended->m_nHeight = std::max(pExtended->m_nHeight >> d, 1u);
            }
            nDropped += d;
        }
    }
    h &= ~(std::uint64_t{0xF} << 4 | std::uint64_t{0xFFF} << 16);
    h |= std::uint64_t{nMips} << 4 | std::uint64_t{anLog2[0]} << 16 | std::uint64_t{anLog2[1]} << 20 |
         std::uint64_t{anLog2[2]} << 24;
    *pHeader = h;
    return nDropped;
}

TextureDescriptionArray* CreateTextureDescriptionArray(CGraphicsDevice* pDevice, std::int32_t nCount,
                                                       std::size_t nExtraBytes)
{
    if (!pDevice || nCount < 0) return nullptr;
    void* const pBlock = AllocateDeviceBlock(pDevice, TextureDescriptionArray::BlockSize(nCount, nExtraBytes));
    if (!pBlock) return nullptr;
    TextureDescriptionArray* const pArray = new (pBlock) TextureDescriptionArray(pDevice, nCount);
    pArray->AddRef();
    pDevice->LinkDescriptionArray(pArray);
    return pArray;
}

TextureSlotTable* CreateTextureSlotTable(CGraphicsDevice* pDevice, TextureDescriptionArray* pArray,
                                         std::int32_t nSlots)
{
    if (!pDevice || nSlots < 0) return nullptr;
    void* const pBlock = AllocateDeviceBlock(pDevice, TextureSlotTable::BlockSize(nSlots));
    if (!pBlock) return nullptr;
    TextureSlotTable* const pTable = new (pBlock) TextureSlotTable(pDevice, pArray, nSlots);
    pTable->AddRef();
    return pTable;
}

TextureSlotTable* CreateTextureObject(CGraphicsDevice* pDevice, std::int32_t nSlots)
{
    return CreateTextureSlotTable(pDevice, nullptr, nSlots);
}

TextureSlotTable* CreateTextureFromStreamRange(CGraphicsDevice* pDevice, IInputStream* pStream,
                                               std::uint32_t nFirstMip, std::int32_t nLargestLevel)
{
    if (!pDevice || !pStream) return nullptr;
    TextureFileHeader header;
    if (!ReadTextureFileHeader(pStream, &header)) return nullptr;
    const std::int32_t nCount = static_cast<std::int32_t>(header.m_nTextureCount);
    // The offset table tells nothing the entries do not; a short one is a
    // truncated file.
    if (!SkipExactly(pStream, std::uint64_t{header.m_nTextureCount} * 4)) return nullptr;
    TextureDescriptionArray* const pArray = CreateTextureDescriptionArray(pDevice, nCount, header.m_nDataBlockBytes);
    if (!pArray) return nullptr;
    TextureSlotTable* const pTable = CreateTextureSlotTable(pDevice, pArray, nCount);
    pArray->Release(); // the table holds it
    if (!pTable) return nullptr;
    PointSlotsAtArray(pTable);
    const auto fail = [pTable]() -> TextureSlotTable* {
        pTable->Release();
        return nullptr;
    };
    std::uint8_t* const pArea = pArray->ExtraBytes();
    if (!ReadExactly(pStream, pArea, header.m_nDataBlockBytes)) return fail();

    std::size_t nBlockOffset = 0;
    std::uint64_t nLoadedBytes = 0;
    TextureDescription* const pEntries = pArray->Entries();
    for (std::int32_t i = 0; i < nCount; ++i) {
        STextureEntry entry;
        if (!ReadEntry(pStream, header.m_nVersion, nFirstMip, nLargestLevel, &entry)) return fail();
        FillDescription(entry, &pEntries[i]);
        if (!LoadPixelData(pDevice, pStream, entry, &pEntries[i])) return fail();
        if (!TakeDataBlocks(pArea, header.m_nDataBlockBytes, &nBlockOffset, gt1v::DataBlockCount(entry.m_nHeader),
                            &pEntries[i]))
            return fail();
        nLoadedBytes += GetTextureDescriptionSize(&pEntries[i]);
    }
    if (pTable->m_nLoadedBytes != 0)
        pDevice->SubtractMemory(kMemoryStaticTextures, static_cast<std::int64_t>(pTable->m_nLoadedBytes));
    pTable->m_nLoadedBytes = nLoadedBytes;
    pDevice->AddMemory(kMemoryStaticTextures, static_cast<std::int64_t>(nLoadedBytes));
    return pTable;
}

TextureSlotTable* CreateTextureFromStream(CGraphicsDevice* pDevice, IInputStream* pStream)
{
    return CreateTextureFromStreamRange(pDevice, pStream, 0, kAllTextureLevels);
}

} // namespace vexa
