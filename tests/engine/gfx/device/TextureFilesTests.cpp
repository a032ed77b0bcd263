// "GT1V" texture files over the headless back-end: every accepted version
// and header form, mip dropping, the data-block chain, sampler words and
// view sets, short compressed levels, and the files the loader refuses.
#include "engine/gfx/device/TextureFiles.h"

#include "engine/gfx/device/GraphicsDevice.h"
#include "engine/gfx/device/TextureFormats.h"
#include "engine/gfx/device/Textures.h"
#include "engine/platform/streams/MemoryStream.h"
#include "host/gpu/HeadlessGpu.h"
#include "tests/engine/gfx/device/DeviceTestSupport.h"
#include "tools/datawriters/Gt1vWriter.h"
#include "tools/demodata/DemoTextures.h"

#include <climits>
#include <cstring>

namespace gfxtest {
namespace {

using namespace vexa;
using datawriters::Gt1vBytes;
using datawriters::Gt1vDataBlock;
using datawriters::Gt1vFile;
using datawriters::Gt1vTexture;

// A texture whose every image is filled with one byte telling its level
// (high nibble) and its slice or face (low nibble).
Gt1vTexture MakeTexture(std::uint32_t nKind, std::uint32_t nFormat, std::uint32_t nLog2Width,
                        std::uint32_t nLog2Height, std::uint32_t nMips, std::uint32_t nLayers = 1)
{
    Gt1vTexture t;
    t.m_nKind = nKind;
    t.m_nFormat = nFormat;
    t.m_nLog2Width = nLog2Width;
    t.m_nLog2Height = nLog2Height;
    t.m_nMips = nMips;
    const bool bCompressed = nFormat == 6;
    const std::uint32_t nBits = nFormat == 6 ? 4 : 32;
    for (std::uint32_t nLevel = 0; nLevel < nMips; ++nLevel) {
        const std::uint32_t w = std::max(1u << nLog2Width >> nLevel, 1u);
        const std::uint32_t h = std::max(1u << nLog2Height >> nLevel, 1u);
        const std::uint32_t nBytes = datawriters::Gt1vImageBytes(nKind, nBits, bCompressed, w, h);
        for (std::uint32_t nLayer = 0; nLayer < nLayers; ++nLayer)
            t.m_pixels.insert(t.m_pixels.end(), nBytes, static_cast<std::uint8_t>(nLevel << 4 | nLayer));
    }
    return t;
}

Gt1vFile OneTextureFile(std::uint32_t nVersion, Gt1vTexture texture)
{
    Gt1vFile file;
    file.m_nVersion = nVersion;
    file.m_textures.push_back(std::move(texture));
    return file;
}

class TextureFilesTest : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        m_pDevice = CreateInitialised();
        ASSERT_NE(m_pDevice, nullptr);
        m_nStatic = m_pDevice->GetMemory(kMemoryStaticTextures);
        m_nLive = LastFaultingDevice()->LiveObjectCount();
    }

    TextureSlotTable* Load(const Gt1vBytes& bytes, std::uint32_t nFirstMip = 0,
                           std::int32_t nLargest = kAllTextureLevels)
    {
        CMemoryInputStream stream;
        stream.Open(bytes.data(), 0, bytes.size());
        return CreateTextureFromStreamRange(m_pDevice, &stream, nFirstMip, nLargest);
    }
    // A refused file leaves nothing behind.
    void ExpectRefused(const Gt1vBytes& bytes, const char* pszWhy)
    {
        TextureSlotTable* const pTable = Load(bytes);
        EXPECT_EQ(pTable, nullptr) << pszWhy;
        if (pTable) pTable->Release();
        EXPECT_EQ(m_pDevice->GetDescriptionArrays(), nullptr) << pszWhy;
        EXPECT_EQ(LastFaultingDevice()->LiveObjectCount(), m_nLive) << pszWhy;
        EXPECT_EQ(m_pDevice->GetMemory(kMemoryStaticTextures), m_nStatic) << pszWhy;
    }
    static std::uint8_t FirstByte(const TextureDescription* pDescription, std::uint32_t nSubresource)
    {
        const std::uint8_t* const p =
            host::gpu::HeadlessSubresourceBytes(pDescription->m_resource.Get(), nSubresource);
        return p ? *p : 0xEE;
    }

    CGraphicsDevice* m_pDevice = nullptr;
    std::int64_t m_nStatic = 0;
    std::uint64_t m_nLive = 0;
};

TEST_F(TextureFilesTest, AcceptedVersionsAndPlatformWords)
{
    struct Case {
        std::uint32_t m_nVersion, m_nPlatform;
        bool m_bLoads;
    };
    const Case cases[] = {
        {0x30303230, 0, true},  {0x30303330, 0, true},  {0x30303430, 0, true},  {0x30303530, 0, true},
        {0x30303530, 10, true}, {0x30303530, 5, false}, {0x30303630, 0, true},  {0x30303631, 0, true},
        {0x30303632, 10, true}, {0x30303633, 0, true},  {0x30303634, 0, true},  {0x30303635, 0, false},
        {0x30303130, 0, false}, {0x30303730, 0, false}, {0x30303030, 0, false},
    };
    for (const Case& c : cases) {
        Gt1vFile file = OneTextureFile(c.m_nVersion, MakeTexture(0, 0, 2, 2, 1));
        file.m_nPlatform = c.m_nPlatform;
        TextureSlotTable* const pTable = Load(datawriters::WriteGt1vFile(file));
        EXPECT_EQ(pTable != nullptr, c.m_bLoads) << std::hex << c.m_nVersion << " platform " << c.m_nPlatform;
        if (pTable) {
            EXPECT_EQ(pTable->m_nSlotCount, 1);
            EXPECT_TRUE(pTable->Slots()[0]->m_resource);
            pTable->Release();
        }
    }
    Gt1vBytes bytes = datawriters::WriteGt1vFile(OneTextureFile(0x30303630, MakeTexture(0, 0, 2, 2, 1)));
    bytes[3] = 'W';
    ExpectRefused(bytes, "wrong magic");
}

TEST_F(TextureFilesTest, OldVersionsHaveNoDataBlockAreaWhateverBytes20To27Hold)
{
    Gt1vFile file = OneTextureFile(datawriters::kGt1vVersion0300, MakeTexture(0, 0, 3, 2, 2));
    // Words of 10 and 16 where "0500" has its platform word and area size.
    file.m_headerExtra = {10, 0, 0, 0, 16, 0, 0, 0};
    TextureSlotTable* const pTable = Load(datawriters::WriteGt1vFile(file));
    ASSERT_NE(pTable, nullptr);
    const TextureDescription* const pDescription = pTable->Slots()[0];
    EXPECT_EQ(pDescription->m_nWidth, 8u);
    EXPECT_EQ(pDescription->m_nHeight, 4u);
    EXPECT_EQ(FirstByte(pDescription, 1), 0x10);
    pTable->Release();

    file.m_nHeaderSizeOverride = 16;
    ExpectRefused(datawriters::WriteGt1vFile(file), "header size below the fixed part");
}

TEST_F(TextureFilesTest, ExtendedHeadersAreReadFromVersion0600Only)
{
    // In "0500" the 20 bytes of an extended header are the first pixel bytes
    // of the 4 x 4 image; the second texture must still be found after it.
    Gt1vTexture first = MakeTexture(0, 0, 2, 2, 1);
    first.m_bExtended = true;
    first.m_nWidth = 2;
    first.m_nHeight = 2;
    first.m_nExtendedSize = 20;
    first.m_pixels.resize(first.m_pixels.size() - 20);
    Gt1vFile file = OneTextureFile(datawriters::kGt1vVersion0500, first);
    file.m_textures.push_back(MakeTexture(0, 0, 0, 0, 1));
    TextureSlotTable* pTable = Load(datawriters::WriteGt1vFile(file));
    ASSERT_NE(pTable, nullptr);
    EXPECT_EQ(pTable->Slots()[0]->m_nWidth, 4u);
    EXPECT_EQ(FirstByte(pTable->Slots()[0], 0), 20) << "the extended header's size word as a pixel";
    EXPECT_EQ(pTable->Slots()[1]->m_nWidth, 1u);
    pTable->Release();

    // From "0600" it gives the sizes, which need not be powers of two; a
    // longer header has its extra bytes skipped.
    Gt1vTexture wide = MakeTexture(0, 0, 0, 0, 2);
    wide.m_bExtended = true;
    wide.m_nExtendedSize = 28;
    wide.m_nWidth = 6;
    wide.m_nHeight = 3;
    wide.m_pixels.assign((6 * 3 + 3 * 1) * 4, 0x5A);
    file = OneTextureFile(datawriters::kGt1vVersion0600, wide);
    file.m_textures.push_back(MakeTexture(0, 0, 1, 1, 1));
    pTable = Load(datawriters::WriteGt1vFile(file));
    ASSERT_NE(pTable, nullptr);
    EXPECT_EQ(pTable->Slots()[0]->m_nWidth, 6u);
    EXPECT_EQ(pTable->Slots()[0]->m_nHeight, 3u);
    EXPECT_EQ(pTable->Slots()[0]->m_resource->Desc().mipLevels, 2u);
    EXPECT_EQ(pTable->Slots()[1]->m_nWidth, 2u);
    EXPECT_EQ(FirstByte(pTable->Slots()[1], 0), 0x00);
    pTable->Release();
}

TEST_F(TextureFilesTest, LimitTextureMipsDropsFirstMipsAndLevelsAboveTheLargest)
{
    struct Case {
        std::uint32_t m_nKind, m_nMips, m_nLog2W, m_nLog2H, m_nLog2D;
        bool m_bExtended;
        std::uint32_t m_nWidth, m_nHeight, m_nFirst;
        std::int32_t m_nLargest;
        std::uint32_t m_nDropped, m_nMipsAfter, m_nLog2WAfter, m_nLog2HAfter, m_nLog2DAfter, m_nWidthAfter,
            m_nHeightAfter;
    };
    const Case cases[] = {
        {0, 9, 8, 8, 0, true, 256, 256, 2, kAllTextureLevels, 2, 7, 6, 6, 0, 64, 64},
        {0, 1, 8, 8, 0, true, 256, 256, 2, kAllTextureLevels, 0, 1, 8, 8, 0, 256, 256},
        {0, 11, 10, 9, 0, true, 1024, 512, 0, 8, 2, 9, 8, 7, 0, 256, 128},
        {0, 7, 0, 0, 0, true, 100, 60, 0, 5, 2, 5, 0, 0, 0, 25, 15},
        {0, 1, 0, 0, 0, true, 1, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1},
        {0, 9, 8, 8, 0, true, 256, 256, 0, 0, 8, 1, 0, 0, 0, 1, 1},
        {0, 9, 8, 8, 0, true, 256, 256, 0, INT32_MIN, 8, 1, 0, 0, 0, 1, 1},
        {1, 7, 6, 6, 0, false, 0, 0, 0, 4, 2, 5, 4, 4, 0, 0, 0},
        {2, 5, 3, 2, 4, false, 0, 0, 1, 1, 2, 3, 1, 0, 2, 0, 0},
    };
    for (const Case& c : cases) {
        Gt1vTexture t;
        t.m_nKind = c.m_nKind;
        t.m_nMips = c.m_nMips;
        t.m_nLog2Width = c.m_nLog2W;
        t.m_nLog2Height = c.m_nLog2H;
        t.m_nLog2Depth = c.m_nLog2D;
        t.m_nDataBlocks = 3;
        std::uint64_t h = datawriters::PackGt1vHeader(t);
        TextureExtendedHeader ext;
        ext.m_nWidth = c.m_nWidth;
        ext.m_nHeight = c.m_nHeight;
        EXPECT_EQ(LimitTextureMips(&h, c.m_nFirst, c.m_nLargest, c.m_bExtended ? &ext : nullptr), c.m_nDropped)
            << c.m_nMips << " " << c.m_nWidth;
        EXPECT_EQ(gt1v::MipCount(h), c.m_nMipsAfter);
        EXPECT_EQ(gt1v::Log2Width(h), c.m_nLog2WAfter);
        EXPECT_EQ(gt1v::Log2Height(h), c.m_nLog2HAfter);
        EXPECT_EQ(gt1v::Log2Depth(h), c.m_nLog2DAfter);
        EXPECT_EQ(gt1v::DataBlockCount(h), 3u) << "the other fields stay";
        if (c.m_bExtended) {
            EXPECT_EQ(ext.m_nWidth, c.m_nWidthAfter);
            EXPECT_EQ(ext.m_nHeight, c.m_nHeightAfter);
        }
    }
}

TEST_F(TextureFilesTest, DroppedLevelsAreSkippedForEveryFaceAndSlice)
{
    struct Case {
        std::uint32_t m_nKind, m_nLayers, m_nFirst;
        std::int32_t m_nLargest;
        std::uint32_t m_nEdgeAfter, m_nMipsAfter, m_nFirstLevelKept;
    };
    const Case cases[] = {
        {0, 1, 2, kAllTextureLevels, 4, 3, 2},
        {3, 3, 1, kAllTextureLevels, 8, 4, 1},
        {1, 6, 0, 2, 4, 3, 2},
        {4, 12, 3, kAllTextureLevels, 2, 2, 3},
    };
    for (const Case& c : cases) {
        Gt1vTexture t = MakeTexture(c.m_nKind, 0, 4, 4, 5, c.m_nLayers);
        if (c.m_nKind == 3 || c.m_nKind == 4) {
            t.m_bExtended = true;
            t.m_nWidth = t.m_nHeight = 16;
            t.m_nExtendedFlags = (c.m_nKind == 4 ? c.m_nLayers / 6 : c.m_nLayers) << 4;
        }
        TextureSlotTable* const pTable =
            Load(datawriters::WriteGt1vFile(OneTextureFile(datawriters::kGt1vVersion0600, t)), c.m_nFirst, c.m_nLargest);
        ASSERT_NE(pTable, nullptr) << c.m_nKind;
        const TextureDescription* const d = pTable->Slots()[0];
        EXPECT_EQ(d->m_nWidth, c.m_nEdgeAfter) << c.m_nKind;
        EXPECT_EQ(d->MipCount(), c.m_nMipsAfter) << c.m_nKind;
        ASSERT_EQ(d->m_resource->Desc().arraySize, c.m_nLayers);
        EXPECT_EQ(d->m_resource->Desc().mipLevels, c.m_nMipsAfter);
        for (std::uint32_t nLayer = 0; nLayer < c.m_nLayers; ++nLayer) {
            for (std::uint32_t nMip = 0; nMip < c.m_nMipsAfter; ++nMip) {
                EXPECT_EQ(FirstByte(d, nMip + nLayer * c.m_nMipsAfter), (c.m_nFirstLevelKept + nMip) << 4 | nLayer)
                    << "kind " << c.m_nKind << " layer " << nLayer << " mip " << nMip;
            }
        }
        pTable->Release();
    }
}

TEST_F(TextureFilesTest, VolumesAndShortCompressedCubeLevelsLoad)
{
    Gt1vTexture volume;
    volume.m_nKind = 2;
    volume.m_nFormat = 0;
    volume.m_nLog2Width = 2;
    volume.m_nLog2Height = 1;
    volume.m_nLog2Depth = 2;
    volume.m_nMips = 3;
    for (std::uint32_t nLevel = 0; nLevel < 3; ++nLevel) {
        const std::uint32_t w = std::max(4u >> nLevel, 1u), h = std::max(2u >> nLevel, 1u), d = std::max(4u >> nLevel, 1u);
        for (std::uint32_t z = 0; z < d; ++z) volume.m_pixels.insert(volume.m_pixels.end(), w * h * 4, nLevel << 4 | z);
    }
    // BC1 cube of 16 x 16 to 1 x 1: the 2 x 2 level stores 2 bytes a face,
    // the 1 x 1 level none.
    Gt1vTexture cube = MakeTexture(1, 6, 4, 4, 5, 6);
    EXPECT_EQ(cube.m_pixels.size(), (128u + 32 + 8 + 2 + 0) * 6);
    Gt1vFile file = OneTextureFile(datawriters::kGt1vVersion0600, volume);
    file.m_textures.push_back(cube);
    TextureSlotTable* const pTable = Load(datawriters::WriteGt1vFile(file));
    ASSERT_NE(pTable, nullptr);
    const TextureDescription* const v = pTable->Slots()[0];
    EXPECT_EQ(v->Kind(), kTextureKindVolume);
    EXPECT_EQ(v->m_nDepthOrArraySize, 4u);
    EXPECT_EQ(v->m_resource->Desc().depth, 4u);
    const std::uint8_t* const pMip1 = host::gpu::HeadlessSubresourceBytes(v->m_resource.Get(), 1);
    ASSERT_NE(pMip1, nullptr);
    EXPECT_EQ(pMip1[0], 0x10);
    EXPECT_EQ(pMip1[8], 0x11) << "second depth slice of mip 1 (2 x 1 texels a slice)";
    const TextureDescription* const c = pTable->Slots()[1];
    EXPECT_EQ(c->m_resource->Desc().arraySize, 6u);
    EXPECT_EQ(c->m_views[0]->Desc().dimension, host::gpu::ViewDimension::TextureCube);
    const std::uint8_t* const pSmall = host::gpu::HeadlessSubresourceBytes(c->m_resource.Get(), 3 + 5 * 5);
    ASSERT_NE(pSmall, nullptr);
    EXPECT_EQ(pSmall[0], 0x35);
    EXPECT_EQ(pSmall[1], 0x35);
    EXPECT_EQ(pSmall[2], 0x00) << "padded to a whole block";
    pTable->Release();
}

TEST_F(TextureFilesTest, DataBlocksAreHandedOutInGroupsWithTheLastMarked)
{
    Gt1vFile file;
    file.m_nVersion = datawriters::kGt1vVersion0600;
    for (std::uint16_t nId = 1; nId <= 4; ++nId)
        file.m_dataBlocks.push_back({nId, std::vector<std::uint32_t>(nId, 0xA0u + nId), nId == 2 ? std::uint8_t{1} : std::uint8_t{0}});
    Gt1vTexture first = MakeTexture(0, 0, 1, 1, 1);
    first.m_nDataBlocks = 1;
    Gt1vTexture second = MakeTexture(0, 0, 1, 1, 1);
    second.m_nDataBlocks = 3;
    file.m_textures = {first, MakeTexture(0, 0, 0, 0, 1), second};
    TextureSlotTable* const pTable = Load(datawriters::WriteGt1vFile(file));
    ASSERT_NE(pTable, nullptr);
    const void* pData = nullptr;
    std::uint32_t nSize = 0;
    EXPECT_TRUE(FindProgramDataBlock(pTable->Slots()[0], 1, &pData, &nSize));
    EXPECT_FALSE(FindProgramDataBlock(pTable->Slots()[0], 2, &pData, &nSize)) << "block 1 ends the first group";
    EXPECT_EQ(pTable->Slots()[1]->m_pDataBlocks, nullptr);
    const TextureDescription* const pSecond = pTable->Slots()[2];
    ASSERT_NE(pSecond->m_pDataBlocks, nullptr);
    EXPECT_EQ(pSecond->m_pDataBlocks[3], 0) << "a stored last flag inside a group is cleared";
    ASSERT_TRUE(FindProgramDataBlock(pSecond, 4, &pData, &nSize));
    EXPECT_EQ(nSize, 16u);
    EXPECT_EQ(static_cast<const std::uint8_t*>(pData)[-1], 1) << "the third block of the group is the last";
    EXPECT_EQ(*static_cast<const std::uint32_t*>(pData), 0xA4u);
    EXPECT_FALSE(FindProgramDataBlock(pSecond, 1, &pData, &nSize));
    pTable->Release();
}

TEST_F(TextureFilesTest, SamplerWordsFlagsAndViewSetsComeFromTheHeaders)
{
    Gt1vTexture t = MakeTexture(3, 0, 2, 2, 2, 2);
    t.m_nAddressU = 1;
    t.m_nAddressV = 2;
    t.m_nAddressW = 3;
    t.m_nMagFilter = 1;
    t.m_nMinFilter = 2;
    t.m_nMipFilter = 1;
    t.m_nAnisotropy = 4;
    t.m_bExtended = true;
    t.m_nWidth = t.m_nHeight = 4;
    t.m_fMipLodBias = 1.5f;
    t.m_nExtendedFlags = 5 | 2 << 4 | 1u << 24;
    Gt1vTexture single = MakeTexture(0, 0, 1, 1, 1);
    single.m_nAddressW = 3;
    single.m_nMipFilter = 1;
    Gt1vFile file = OneTextureFile(datawriters::kGt1vVersion0600, t);
    file.m_textures.push_back(single);
    TextureSlotTable* pTable = Load(datawriters::WriteGt1vFile(file));
    ASSERT_NE(pTable, nullptr);
    const TextureDescription* const a = pTable->Slots()[0];
    EXPECT_EQ(a->m_anSamplerWords[0], 1 | 2 << 2 | 3 << 4 | 5 << 6 | 1 << 10 | 2 << 12 | 1 << 14);
    EXPECT_EQ(a->m_anSamplerWords[1], 4 | 3 << 4);
    float fBias;
    std::memcpy(&fBias, &a->m_nSamplerExtra, 4);
    EXPECT_EQ(fBias, 1.5f);
    EXPECT_EQ(a->Kind(), kTextureKind2DArray);
    EXPECT_EQ(a->m_nDepthOrArraySize, 2u);
    EXPECT_EQ(a->ActiveViewSet(), 1u);
    EXPECT_EQ(a->m_views[1]->Desc().format, host::gpu::Format::R8G8B8A8_Unorm_Srgb);
    EXPECT_EQ(a->m_views[1]->Desc().dimension, host::gpu::ViewDimension::Texture2DArray);
    EXPECT_EQ(a->m_nExtraViewFormat, kTextureFormatNone);
    // A plain 2D texture clamps W to code 1 and a single mip has no mip filter.
    EXPECT_EQ(pTable->Slots()[1]->m_anSamplerWords[0], 1 << 4);
    pTable->Release();

    // Without both view sets up front only the active one is made.
    struct Case {
        std::uint8_t m_nViewSetFlags;
        std::uint32_t m_nActive;
        bool m_bLinear, m_bSrgb;
    };
    const Case cases[] = {{0, 0, true, false}, {0, 1, false, true}, {1, 0, true, true}, {1, 1, true, true}};
    for (const Case& c : cases) {
        while (CGraphicsDevice* const pOld = GetGraphicsDevice()) ReleaseLocked(pOld);
        m_settings.m_nViewSetFlags = c.m_nViewSetFlags;
        m_pDevice = CreateInitialised();
        ASSERT_NE(m_pDevice, nullptr);
        Gt1vTexture plain = MakeTexture(0, 0, 1, 1, 1);
        plain.m_bExtended = true;
        plain.m_nWidth = plain.m_nHeight = 2;
        plain.m_nExtendedFlags = c.m_nActive << 24;
        pTable = Load(datawriters::WriteGt1vFile(OneTextureFile(datawriters::kGt1vVersion0600, plain)));
        ASSERT_NE(pTable, nullptr);
        EXPECT_EQ(static_cast<bool>(pTable->Slots()[0]->m_views[0]), c.m_bLinear) << int(c.m_nViewSetFlags) << c.m_nActive;
        EXPECT_EQ(static_cast<bool>(pTable->Slots()[0]->m_views[1]), c.m_bSrgb) << int(c.m_nViewSetFlags) << c.m_nActive;
        pTable->Release();
    }
}

TEST_F(TextureFilesTest, LoadedBytesCountAsStaticTexturesUntilTheTableGoes)
{
    Gt1vFile file = OneTextureFile(datawriters::kGt1vVersion0400, MakeTexture(0, 0, 3, 3, 4));
    file.m_textures.push_back(MakeTexture(1, 6, 3, 3, 1, 6));
    // A 2D texture of a code without a resource format is left without one.
    Gt1vTexture noFormat = MakeTexture(0, 27, 1, 1, 1);
    noFormat.m_pixels.assign(2 * 2 * 2, 0);
    file.m_textures.push_back(noFormat);
    file.m_textures.push_back(MakeTexture(0, 0, 0, 0, 1));
    TextureSlotTable* const pTable = Load(datawriters::WriteGt1vFile(file));
    ASSERT_NE(pTable, nullptr);
    EXPECT_FALSE(pTable->Slots()[2]->m_resource);
    EXPECT_TRUE(pTable->Slots()[3]->m_resource);
    const std::uint64_t nExpected = (64 + 16 + 4 + 1) * 4 + 8 * 8 * 6 * 4 / 8 + 2 * 2 * 2 + 4;
    EXPECT_EQ(pTable->m_nLoadedBytes, nExpected);
    EXPECT_EQ(m_pDevice->GetMemory(kMemoryStaticTextures) - m_nStatic, static_cast<std::int64_t>(nExpected));
    TextureSlotTable* const pCopy = DuplicateTextureSlotTable(pTable);
    pTable->Release();
    EXPECT_EQ(m_pDevice->GetMemory(kMemoryStaticTextures), m_nStatic);
    if (pCopy) {
        EXPECT_TRUE(pCopy->Slots()[3]->m_resource) << "the copy holds the array";
        pCopy->Release();
    }
}

TEST_F(TextureFilesTest, MalformedFilesAreRefused)
{
    const auto bytesOf = [](Gt1vFile file) { return datawriters::WriteGt1vFile(file); };
    const auto withTexture = [](const Gt1vTexture& t) { return OneTextureFile(datawriters::kGt1vVersion0600, t); };
    Gt1vTexture noMips = MakeTexture(0, 0, 2, 2, 1);
    noMips.m_nMips = 0;
    ExpectRefused(bytesOf(withTexture(noMips)), "mip count 0");
    Gt1vTexture tooManyMips = MakeTexture(0, 0, 2, 2, 3);
    tooManyMips.m_nMips = 4;
    ExpectRefused(bytesOf(withTexture(tooManyMips)), "more mips than a 4 x 4 texture has");
    Gt1vTexture otherKind = MakeTexture(0, 0, 2, 2, 1);
    otherKind.m_nKind = 5;
    ExpectRefused(bytesOf(withTexture(otherKind)), "kind 5");
    Gt1vTexture shortExtended = MakeTexture(0, 0, 2, 2, 1);
    shortExtended.m_bExtended = true;
    shortExtended.m_nExtendedSize = 8;
    ExpectRefused(bytesOf(withTexture(shortExtended)), "extended header below its fixed part");
    Gt1vTexture zeroWidth = MakeTexture(0, 0, 2, 2, 1);
    zeroWidth.m_bExtended = true;
    zeroWidth.m_nWidth = 0;
    zeroWidth.m_nHeight = 4;
    ExpectRefused(bytesOf(withTexture(zeroWidth)), "extended width 0");
    Gt1vTexture huge = MakeTexture(0, 4, 0, 0, 1);
    huge.m_bExtended = true;
    huge.m_nWidth = huge.m_nHeight = 0xFFFF;
    ExpectRefused(bytesOf(withTexture(huge)), "an image past 32 bits");

    Gt1vTexture grouped = MakeTexture(0, 0, 2, 2, 1);
    grouped.m_nDataBlocks = 3;
    Gt1vFile chain = withTexture(grouped);
    chain.m_dataBlocks = {{1, {1, 2}, 0}, {2, {3}, 1}};
    ExpectRefused(bytesOf(chain), "more blocks asked for than the chain holds");
    grouped.m_nDataBlocks = 1;
    chain = withTexture(grouped);
    chain.m_dataBlocks = {{1, {1, 2, 3}, 1}};
    chain.m_nDataBlockBytesOverride = 8;
    Gt1vBytes bytes = bytesOf(chain);
    bytes.erase(bytes.begin() + 28 + 4 + 8, bytes.begin() + 28 + 4 + 16);
    ExpectRefused(bytes, "a block whose payload runs past the area");

    // Every truncation of a valid file with all parts is refused.
    Gt1vTexture whole = MakeTexture(3, 0, 2, 1, 2, 2);
    whole.m_bExtended = true;
    whole.m_nWidth = 4;
    whole.m_nHeight = 2;
    whole.m_nExtendedFlags = 2 << 4;
    whole.m_nDataBlocks = 1;
    Gt1vFile complete = withTexture(whole);
    complete.m_dataBlocks = {{7, {1}, 0}};
    const Gt1vBytes full = bytesOf(complete);
    TextureSlotTable* const pTable = Load(full);
    ASSERT_NE(pTable, nullptr) << "the whole file loads";
    pTable->Release();
    for (std::size_t n = 0; n < full.size(); ++n) ExpectRefused(Gt1vBytes(full.begin(), full.begin() + n), "truncated");
}

TEST_F(TextureFilesTest, LevelImagesComeFromTheLoadingAllocatorAndGoBackAfterCreation)
{
    testsupport::CCountingAllocator loading;
    while (CGraphicsDevice* const pOld = GetGraphicsDevice()) ReleaseLocked(pOld);
    m_settings.m_pLoadingAllocator = &loading;
    m_pDevice = CreateInitialised();
    ASSERT_NE(m_pDevice, nullptr);
    // A 2D array of 2 slices and 3 mips: one buffer a subresource.
    Gt1vTexture t = MakeTexture(3, 0, 2, 2, 3, 2);
    t.m_bExtended = true;
    t.m_nWidth = t.m_nHeight = 4;
    t.m_nExtendedFlags = 2 << 4;
    TextureSlotTable* const pTable =
        Load(datawriters::WriteGt1vFile(OneTextureFile(datawriters::kGt1vVersion0600, t)));
    ASSERT_NE(pTable, nullptr);
    EXPECT_EQ(loading.GetRequests(), 6);
    EXPECT_EQ(loading.GetLiveBlocks(), 0);
    EXPECT_EQ(FirstByte(pTable->Slots()[0], 2 + 1 * 3), 0x21);
    pTable->Release();
}

TEST_F(TextureFilesTest, DemoTestCardLoadsWithItsWholeMipChain)
{
    const Gt1vBytes bytes = demodata::BuildTestCardTexture();
    TextureSlotTable* const pTable = Load(bytes);
    ASSERT_NE(pTable, nullptr);
    ASSERT_EQ(pTable->m_nSlotCount, 1);
    const TextureDescription* const d = pTable->Slots()[0];
    EXPECT_EQ(d->m_nWidth, demodata::kTestCardWidth);
    EXPECT_EQ(d->m_nHeight, demodata::kTestCardHeight);
    EXPECT_EQ(d->MipCount(), 9u);
    const std::uint8_t* const pTexels = host::gpu::HeadlessSubresourceBytes(d->m_resource.Get(), 0);
    ASSERT_NE(pTexels, nullptr);
    for (const auto& [x, y] : {std::pair{0u, 0u}, std::pair{100u, 20u}, std::pair{255u, 127u}, std::pair{37u, 100u}}) {
        std::uint32_t nTexel;
        std::memcpy(&nTexel, pTexels + (y * demodata::kTestCardWidth + x) * 4, 4);
        EXPECT_EQ(nTexel, demodata::TestCardTexel(x, y)) << x << "," << y;
    }
    pTable->Release();
    TextureSlotTable* const pSmaller = Load(bytes, 1);
    ASSERT_NE(pSmaller, nullptr);
    EXPECT_EQ(pSmaller->Slots()[0]->m_nWidth, demodata::kTestCardWidth / 2);
    pSmaller->Release();
}

} // namespace
} // namespace gfxtest
