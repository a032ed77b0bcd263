#include "engine/gfx/device/GpuResources.h"

#include "engine/gfx/device/GpuBuffers.h"
#include "engine/gfx/device/RenderTargets.h"
#include "engine/gfx/device/TextureFiles.h"
#include "engine/gfx/device/Textures.h"
#include "engine/gfx/device/TextureFormats.h"
#include "host/gpu/HeadlessGpu.h"
#include "engine/platform/context/EngineLock.h"
#include "tests/engine/gfx/device/DeviceTestSupport.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace gfxtest {
namespace {

using namespace vexa;
using host::gpu::GpuCall;
using host::gpu::Result;

class GpuResourcesTest : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        m_pDevice = CreateInitialised();
        ASSERT_NE(m_pDevice, nullptr);
        m_nFirstCall = Calls().size();
    }

    CGraphicsDevice* m_pDevice = nullptr;
};

std::vector<std::uint8_t> Iota(std::size_t n)
{
    std::vector<std::uint8_t> bytes(n);
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(i);
    return bytes;
}

TEST_F(GpuResourcesTest, BufferMapsGoDirectOrThroughStagingAndCopyOnlyWhatTheyMust)
{
    const std::vector<std::uint8_t> initial = Iota(64);
    VertexBufferObject* const pStatic = CreateVertexBuffer(m_pDevice, initial.data(), 64, 0);
    VertexBufferObject* const pDynamic = CreateVertexBuffer(m_pDevice, nullptr, 64, 1);
    ASSERT_TRUE(pStatic && pDynamic);
    NewCalls();

    struct SMapCase {
        const char* m_pszName;
        VertexBufferObject* m_pBuffer;
        std::uint32_t m_nMode, m_nOffset, m_nSize;
        std::vector<GpuCall> m_mapCalls;
        std::vector<GpuCall> m_commitCalls;
        bool m_bStaged;
    };
    const SMapCase cases[] = {
        {"whole non-dynamic discard: staging, no copy first", pStatic, kMapDiscard, 0, 0,
         {GpuCall::CreateBuffer, GpuCall::Map}, {GpuCall::Unmap, GpuCall::CopySubresourceRegion}, true},
        {"half a non-dynamic buffer in mode 3: copied first", pStatic, kMapDiscard, 0, 32,
         {GpuCall::CreateBuffer, GpuCall::CopyResource, GpuCall::Map},
         {GpuCall::Unmap, GpuCall::CopySubresourceRegion}, true},
        {"a read copies nothing back", pStatic, kMapRead, 16, 16,
         {GpuCall::CreateBuffer, GpuCall::CopyResource, GpuCall::Map}, {GpuCall::Unmap}, true},
        {"whole dynamic discard: direct", pDynamic, kMapDiscard, 0, 64, {GpuCall::Map}, {GpuCall::Unmap}, false},
        {"part of a dynamic buffer: staging", pDynamic, kMapWrite, 8, 8,
         {GpuCall::CreateBuffer, GpuCall::CopyResource, GpuCall::Map},
         {GpuCall::Unmap, GpuCall::CopySubresourceRegion}, true},
    };
    for (const SMapCase& c : cases) {
        SCOPED_TRACE(c.m_pszName);
        void* pData = nullptr;
        EXPECT_EQ(MapVertexBufferRange(c.m_pBuffer, &pData, c.m_nMode, c.m_nOffset, c.m_nSize), c.m_nMode);
        ASSERT_NE(pData, nullptr);
        EXPECT_EQ(NewCalls(), c.m_mapCalls);
        EXPECT_EQ(static_cast<bool>(c.m_pBuffer->m_staging), c.m_bStaged);
        EXPECT_EQ(c.m_pBuffer->m_nMapOffset, c.m_nOffset);
        EXPECT_EQ(c.m_pBuffer->m_nMapSize, c.m_nSize ? c.m_nSize : 64u);
        EXPECT_EQ(c.m_pBuffer->m_nMapMode, c.m_nMode);
        CommitBufferWrite(c.m_pBuffer);
        EXPECT_EQ(NewCalls(), c.m_commitCalls);
        EXPECT_FALSE(c.m_pBuffer->m_staging);
        EXPECT_EQ(c.m_pBuffer->m_nMapSize, 0u);
        EXPECT_EQ(c.m_pBuffer->m_nMapOffset, 0u);
    }
    EXPECT_TRUE(m_sink.m_codes.empty());
    pStatic->Release();
    pDynamic->Release();
}

TEST_F(GpuResourcesTest, WrittenRangesReachTheBufferAndOddRequestsMapNothing)
{
    const std::vector<std::uint8_t> initial = Iota(32);
    VertexBufferObject* const pBuffer = CreateVertexBuffer(m_pDevice, initial.data(), 32, 0);
    ASSERT_NE(pBuffer, nullptr);

    // Mode 1 at offset 8: the pointer is the first mapped byte; the rest stays.
    void* pData = nullptr;
    MapVertexBufferRange(pBuffer, &pData, kMapWrite, 8, 4);
    ASSERT_NE(pData, nullptr);
    EXPECT_EQ(*static_cast<std::uint8_t*>(pData), 8);
    std::memset(pData, 0xEE, 4);
    // A second map before the commit is refused and keeps the first.
    void* pSecond = reinterpret_cast<void*>(1);
    MapVertexBufferRange(pBuffer, &pSecond, kMapWrite, 0, 4);
    EXPECT_EQ(pSecond, nullptr);
    EXPECT_EQ(pBuffer->m_nMapOffset, 8u);
    CommitBufferWrite(pBuffer);

    std::vector<std::uint8_t> expected = initial;
    std::memset(expected.data() + 8, 0xEE, 4);
    const std::uint8_t* const pBytes = host::gpu::HeadlessSubresourceBytes(pBuffer->m_buffer.Get(), 0);
    EXPECT_EQ(std::vector<std::uint8_t>(pBytes, pBytes + 32), expected);

    struct SOddCase {
        std::uint32_t m_nMode, m_nOffset, m_nSize;
    };
    for (const SOddCase& c : {SOddCase{kMapWrite, 8, 0}, SOddCase{kMapWrite, 16, 32}, SOddCase{kMapNone, 0, 0}}) {
        pData = reinterpret_cast<void*>(1);
        MapVertexBufferRange(pBuffer, &pData, c.m_nMode, c.m_nOffset, c.m_nSize);
        EXPECT_EQ(pData, nullptr) << c.m_nOffset << " " << c.m_nSize;
        EXPECT_EQ(pBuffer->m_nMapSize, 0u);
    }
    CommitBufferWrite(pBuffer); // nothing mapped: nothing happens
    pBuffer->Release();
}

TEST_F(GpuResourcesTest, AFailedStagingCopyIsReportedAndLeavesTheBufferUnmapped)
{
    VertexBufferObject* const pBuffer = CreateVertexBuffer(m_pDevice, nullptr, 32, 0);
    ASSERT_NE(pBuffer, nullptr);
    LastFaultingDevice()->FailCreation(1);
    void* pData = reinterpret_cast<void*>(1);
    MapVertexBuffer(pBuffer, &pData, kMapWrite);
    EXPECT_EQ(pData, nullptr);
    EXPECT_EQ(m_sink.m_codes, std::vector<std::int32_t>{static_cast<std::int32_t>(Result::OutOfMemory)});
    EXPECT_EQ(pBuffer->m_nMapSize, 0u);
    EXPECT_FALSE(pBuffer->m_staging);
    pBuffer->Release();
}

TEST_F(GpuResourcesTest, IndexBuffersKnowTheirFormatAndIndexRange)
{
    const std::uint16_t an16[] = {5, 9, 7};
    const std::uint32_t an32[] = {70000, 12, 400};
    IndexBufferObject* const p16 = CreateIndexBuffer(m_pDevice, an16, sizeof an16, 1, 0);
    IndexBufferObject* const p32 = CreateIndexBuffer(m_pDevice, an32, sizeof an32, 2, 0);
    ASSERT_TRUE(p16 && p32);
    EXPECT_EQ(p16->m_nFormat, 57u);
    EXPECT_EQ(p16->m_nIndexCount, 3u);
    EXPECT_EQ(p16->m_nContentStamp, 1u);
    EXPECT_EQ(p32->m_nFormat, 42u);
    EXPECT_EQ(p32->m_nIndexCount, 3u);

    ASSERT_TRUE(UpdateIndexRange(p16, 77));
    EXPECT_EQ(p16->m_nSmallestIndex, 5u);
    EXPECT_EQ(p16->m_nIndexRange, 5u);
    EXPECT_EQ(p16->m_nContentStamp, 77u);
    EXPECT_EQ(p16->m_nMapSize, 0u);
    ASSERT_TRUE(UpdateIndexRange(p32, 2));
    EXPECT_EQ(p32->m_nSmallestIndex, 12u);
    EXPECT_EQ(p32->m_nIndexRange, 70000u - 12u + 1u);

    LastFaultingDevice()->FailCreation(1);
    EXPECT_FALSE(UpdateIndexRange(p16, 99));
    EXPECT_EQ(p16->m_nContentStamp, 77u);
    p16->Release();
    p32->Release();
}

TEST_F(GpuResourcesTest, ConstantBuffersHandTheirShadowToOneWriterAtATime)
{
    ConstantBufferObject* const pBuffer = CreateConstantBufferOne(m_pDevice, 20);
    ASSERT_NE(pBuffer, nullptr);
    EXPECT_EQ(pBuffer->m_buffer->Desc().byteWidth, 32u);
    EXPECT_EQ(pBuffer->m_nMapMode, kMapNone);
    void* pShadow = nullptr;
    EXPECT_EQ(MarkResourceInUse(pBuffer, &pShadow, kMapDiscard), 20u);
    EXPECT_EQ(pShadow, reinterpret_cast<std::uint8_t*>(pBuffer) + sizeof(ConstantBufferObject));
    EXPECT_EQ(pBuffer->m_nWriteCount, 1u);
    EXPECT_EQ(pBuffer->m_nMapMode, kMapDiscard);
    std::memset(pShadow, 0xAB, 20);
    MarkResourceIdle(pBuffer);
    EXPECT_EQ(pBuffer->m_nMapMode, kMapNone);
    EXPECT_EQ(pBuffer->m_nUploadedCount, 0u);
    pBuffer->Release();
}

TEST_F(GpuResourcesTest, TextureMapsStageTheMipTheyAskFor)
{
    TextureObject* const pTexture = CreateTexture(m_pDevice, 100, 20, 7, 0, 0);
    ASSERT_NE(pTexture, nullptr);
    EXPECT_EQ(pTexture->m_description.MipCount(), 7u);
    EXPECT_EQ(pTexture->m_nMapRecordCount, 7u);
    struct SMipCase {
        std::uint32_t m_nMip, m_nWidth, m_nHeight;
    };
    for (const SMipCase& c : {SMipCase{0, 100, 20}, SMipCase{3, 12, 2}, SMipCase{6, 1, 1}}) {
        void* pData = nullptr;
        const std::uint32_t nPitch = MapTexture(pTexture, &pData, c.m_nMip, kMapWrite);
        ASSERT_NE(pData, nullptr) << c.m_nMip;
        const host::gpu::CGpuTexture* const pStaging =
            static_cast<host::gpu::CGpuTexture*>(pTexture->m_pMapRecords[c.m_nMip].m_staging.Get());
        ASSERT_NE(pStaging, nullptr);
        EXPECT_EQ(pStaging->Desc().width, c.m_nWidth) << c.m_nMip;
        EXPECT_EQ(pStaging->Desc().height, c.m_nHeight) << c.m_nMip;
        EXPECT_EQ(pStaging->Desc().mipLevels, 1u);
        EXPECT_EQ(nPitch, c.m_nWidth * 4) << c.m_nMip;
        std::memset(pData, 0x40 + c.m_nMip, 4);
        UnmapTexture(pTexture, c.m_nMip);
        EXPECT_FALSE(pTexture->m_pMapRecords[c.m_nMip].m_staging);
        EXPECT_EQ(pTexture->m_pMapRecords[c.m_nMip].m_nMode, 0u);
        const std::uint8_t* const pBytes =
            host::gpu::HeadlessSubresourceBytes(pTexture->m_description.m_resource.Get(), c.m_nMip);
        EXPECT_EQ(pBytes[0], 0x40 + c.m_nMip);
    }
    // A mip out of range maps nothing.
    void* pData = reinterpret_cast<void*>(1);
    EXPECT_EQ(MapTexture(pTexture, &pData, 7, kMapRead), 0u);
    EXPECT_EQ(pData, nullptr);
    pTexture->Release();

    // A dynamic texture discarded is mapped directly.
    TextureObject* const pDynamic = CreateTexture(m_pDevice, 16, 16, 1, 0, 1);
    ASSERT_NE(pDynamic, nullptr);
    NewCalls();
    EXPECT_EQ(MapTexture(pDynamic, &pData, 0, kMapDiscard), 64u);
    EXPECT_EQ(NewCalls(), std::vector<GpuCall>{GpuCall::Map});
    EXPECT_FALSE(pDynamic->m_pMapRecords[0].m_staging);
    EXPECT_EQ(pDynamic->m_pMapRecords[0].m_nMode, kMapDiscard);
    UnmapTexture(pDynamic, 0);
    EXPECT_EQ(NewCalls(), std::vector<GpuCall>{GpuCall::Unmap});
    EXPECT_EQ(pDynamic->m_pMapRecords[0].m_nMode, 0u);
    pDynamic->Release();
}

TEST_F(GpuResourcesTest, CubeFacesAndVolumeMipsReachTheirSubresource)
{
    CubeTextureObject* const pCube = CreateCubeTextureArray(m_pDevice, 8, 2, 3, 0, 0);
    ASSERT_NE(pCube, nullptr);
    EXPECT_EQ(pCube->m_description.Kind(), kTextureKindCubeArray);
    EXPECT_EQ(pCube->m_nMapRecordCount, 3u * 2u * 6u);
    void* pData = nullptr;
    // Cube 1, mip 1, face 2: subresource 1 + (2 + 6) x 3 = 25, an edge of 4.
    EXPECT_EQ(MapCubeTextureFace(pCube, &pData, 1, 1, 2, kMapDiscard), 16u);
    ASSERT_NE(pData, nullptr);
    std::memset(pData, 0x5A, 16 * 4);
    UnmapCubeTextureFace(pCube, 1, 1, 2);
    EXPECT_EQ(host::gpu::HeadlessSubresourceBytes(pCube->m_description.m_resource.Get(), 25)[0], 0x5A);
    EXPECT_EQ(host::gpu::HeadlessSubresourceBytes(pCube->m_description.m_resource.Get(), 24)[0], 0);
    EXPECT_EQ(MapCubeTextureFace(pCube, &pData, 0, 0, 6, kMapRead), 0u);
    pCube->Release();

    VolumeTextureObject* const pVolume = CreateTexture3D(m_pDevice, 8, 4, 4, 2, 0, 0);
    ASSERT_NE(pVolume, nullptr);
    std::uint32_t anPitches[2] = {};
    const std::int32_t anOrigin[3] = {1, 1, 1};
    ASSERT_TRUE(LockVolumeTextureMip(pVolume, anPitches, &pData, 1, anOrigin, kMapWrite));
    // Mip 1 is 4 x 2 x 2 texels of 4 bytes.
    EXPECT_EQ(anPitches[0], 16u);
    EXPECT_EQ(anPitches[1], 32u);
    std::memset(pData, 0x77, 4);
    UnlockVolumeTextureMip(pVolume, 1);
    EXPECT_FALSE(pVolume->m_pMapRecords[1].m_staging);
    const std::uint8_t* const pBytes = host::gpu::HeadlessSubresourceBytes(pVolume->m_description.m_resource.Get(), 1);
    EXPECT_EQ(pBytes[1 * 32 + 1 * 16 + 1 * 4], 0x77);
    EXPECT_EQ(pBytes[0], 0);
    UnlockVolumeTextureMip(pVolume, 1); // nothing locked: nothing happens
    // An origin outside the mip is refused rather than handed out.
    for (const std::array<std::int32_t, 3>& anOutside : {std::array{4, 0, 0}, std::array{0, 2, 0}, std::array{0, 0, -1}}) {
        pData = reinterpret_cast<void*>(1);
        EXPECT_FALSE(LockVolumeTextureMip(pVolume, anPitches, &pData, 1, anOutside.data(), kMapRead));
        EXPECT_EQ(pData, nullptr);
    }
    EXPECT_FALSE(pVolume->m_pMapRecords[1].m_staging);
    pVolume->Release();
}

TEST_F(GpuResourcesTest, DescriptionsStartWithTheirFlagsAndSamplerKey)
{
    struct SDescriptionCase {
        std::uint32_t m_nMips;
        std::uint16_t m_nFirstWord;
    };
    for (const SDescriptionCase& c : {SDescriptionCase{1, 0x1415}, SDescriptionCase{2, 0x9415}}) {
        TextureObject* const pTexture = CreateTextureArray(m_pDevice, 4, 4, 3, c.m_nMips, 9, 0);
        ASSERT_NE(pTexture, nullptr);
        const TextureDescription& d = pTexture->m_description;
        EXPECT_EQ(d.FormatCode(), 9u);
        EXPECT_EQ(d.Kind(), kTextureKind2DArray);
        EXPECT_EQ(d.MipCount(), c.m_nMips);
        EXPECT_EQ(d.ActiveViewSet(), 0u);
        EXPECT_EQ(d.m_nFlags, 9 | 3 << 7 | c.m_nMips << 10);
        EXPECT_EQ(d.m_nDepthOrArraySize, 3);
        EXPECT_EQ(d.m_anSamplerWords[0], c.m_nFirstWord);
        EXPECT_EQ(d.m_anSamplerWords[1], 0x30);
        EXPECT_EQ(d.m_nSamplerExtra, 0u);
        EXPECT_EQ(d.m_nExtraViewFormat, kTextureFormatNone);
        pTexture->Release();
    }
}

TEST_F(GpuResourcesTest, SelectingAViewSetSwapsViewsAndDropsTheExtraView)
{
    TextureObject* const pTexture = CreateTexture(m_pDevice, 4, 4, 1, 0, 0);
    ASSERT_NE(pTexture, nullptr);
    TextureDescription& d = pTexture->m_description;
    ASSERT_TRUE(d.m_views[1]); // the device makes both sets up front
    d.m_extraView = d.m_views[0];
    d.m_nExtraViewFormat = 2;

    EXPECT_TRUE(SwitchTextureView(pTexture, 0)); // already active: nothing happens
    EXPECT_TRUE(d.m_extraView);
    EXPECT_EQ(d.m_nExtraViewFormat, 2);

    EXPECT_TRUE(SwitchTextureView(pTexture, 1));
    EXPECT_EQ(d.ActiveViewSet(), 1u);
    EXPECT_FALSE(d.m_extraView);
    EXPECT_EQ(d.m_nExtraViewFormat, kTextureFormatNone);

    // Without the sRGB views up front the other set's view is made on demand.
    d.m_views[0].Reset();
    GraphicsDeviceSettings& settings = const_cast<GraphicsDeviceSettings&>(m_pDevice->GetSettings());
    settings.m_nViewSetFlags = 0;
    EXPECT_TRUE(SelectTextureViewSet(&d, m_pDevice, 0));
    ASSERT_TRUE(d.m_views[0]);
    EXPECT_EQ(d.m_views[0]->Desc().format, host::gpu::Format::R8G8B8A8_Unorm);
    EXPECT_EQ(d.ActiveViewSet(), 0u);
    // A view that cannot be made keeps the active set.
    LastFaultingDevice()->FailCreation(1);
    EXPECT_FALSE(SelectTextureViewSet(&d, m_pDevice, 1));
    EXPECT_EQ(d.ActiveViewSet(), 0u);
    settings.m_nViewSetFlags = 1;
    pTexture->Release();
}

TEST_F(GpuResourcesTest, RestrictingViewMipsRebuildsTheViews)
{
    TextureObject* const pTexture = CreateTexture(m_pDevice, 16, 16, 5, 0, 0);
    ASSERT_NE(pTexture, nullptr);
    TextureDescription& d = pTexture->m_description;
    ASSERT_TRUE(RestrictTextureViewMips(&d, m_pDevice, 1, 3));
    EXPECT_EQ(d.m_views[0]->Desc().mostDetailedMip, 1u);
    EXPECT_EQ(d.m_views[0]->Desc().mipLevels, 3u);
    EXPECT_EQ(d.m_views[1]->Desc().mipLevels, 3u);
    EXPECT_EQ(d.m_views[1]->Desc().format, host::gpu::Format::R8G8B8A8_Unorm_Srgb);
    // The second rebuild failing keeps both old views.
    host::gpu::CGpuView* const pOld0 = d.m_views[0].Get();
    LastFaultingDevice()->FailCreation(2);
    EXPECT_FALSE(RestrictTextureViewMips(&d, m_pDevice, 0, 4));
    EXPECT_EQ(d.m_views[0].Get(), pOld0);
    EXPECT_EQ(d.m_views[0]->Desc().mostDetailedMip, 1u);
    pTexture->Release();
}

TEST(TextureSizeTest, SizesFollowTheRuleOfEachKind)
{
    struct SSizeCase {
        const char* m_pszName;
        std::uint32_t m_nFormat, m_nKind, m_nMips;
        std::uint16_t m_nWidth, m_nHeight, m_nDepth;
        std::uint64_t m_nSize;
    };
    const SSizeCase cases[] = {
        {"2D, three mips", 0, kTextureKind2D, 3, 8, 4, 1, (32 + 8 + 2) * 4},
        {"2D array of 3", 0, kTextureKind2DArray, 1, 4, 4, 3, 3 * 16 * 4},
        {"2D depth format: doubled", 5, kTextureKind2D, 1, 4, 4, 1, 2 * 16 * 4},
        {"2D block format: bits per pixel", 6, kTextureKind2D, 1, 8, 8, 1, 64 / 2},
        {"cube, two mips", 0, kTextureKindCube, 2, 4, 4, 1, (16 + 4) * 6 * 4},
        {"cube depth format: not doubled", 5, kTextureKindCube, 1, 2, 2, 1, 4 * 6 * 4},
        {"volume, depth halves too", 0, kTextureKindVolume, 2, 4, 4, 4, (64 + 8) * 4},
        {"kinds 5-7 have no size", 0, 5, 1, 4, 4, 1, 0},
    };
    for (const SSizeCase& c : cases) {
        TextureDescription d;
        d.m_nWidth = c.m_nWidth;
        d.m_nHeight = c.m_nHeight;
        d.m_nDepthOrArraySize = c.m_nDepth;
        d.SetFlags(c.m_nFormat, c.m_nKind, c.m_nMips, 0);
        EXPECT_EQ(GetTextureDescriptionSize(&d), c.m_nSize) << c.m_pszName;
    }
}

TEST(DataBlockTest, FindingBlocksWalksTheChainToItsLastBlock)
{
    // Blocks: {id 3, 2 words}, {id 7, 0 words}, {id 9, 1 word, last}.
    const std::uint8_t chain[] = {3, 0, 2, 0, 1, 2, 3, 4, 5, 6, 7, 8, 7, 0, 0, 0, 9, 0, 1, 1, 0xA, 0xB, 0xC, 0xD,
                                  /* past the last block */ 4, 0, 1, 1, 0, 0, 0, 0};
    const std::uint8_t lonely[] = {5, 0, 1, 1, 0, 0, 0, 0};
    struct SBlockCase {
        const char* m_pszName;
        const std::uint8_t* m_pChain;
        std::uint16_t m_nId;
        bool m_bFound;
        std::ptrdiff_t m_nPayloadAt;
        std::uint32_t m_nSize;
    };
    const SBlockCase cases[] = {
        {"first block", chain, 3, true, 4, 8},
        {"a block of length 0", chain, 7, true, 16, 0},
        {"the last block", chain, 9, true, 20, 4},
        {"nothing past the last block", chain, 4, false, 0, 0},
        {"a lone last block of another id", lonely, 6, false, 0, 0},
        {"no chain", nullptr, 3, false, 0, 0},
    };
    for (const SBlockCase& c : cases) {
        SCOPED_TRACE(c.m_pszName);
        TextureDescription d;
        d.m_pDataBlocks = c.m_pChain;
        const void* pData = nullptr;
        std::uint32_t nSize = 99;
        EXPECT_EQ(FindProgramDataBlock(&d, c.m_nId, &pData, &nSize), c.m_bFound);
        EXPECT_EQ(FindTaggedParameterBlock(&d, c.m_nId) != nullptr, c.m_bFound);
        if (!c.m_bFound) continue;
        EXPECT_EQ(static_cast<const std::uint8_t*>(pData), c.m_pChain + c.m_nPayloadAt);
        EXPECT_EQ(nSize, c.m_nSize);
    }
}

TEST_F(GpuResourcesTest, SlotTablesPointIntoTheirDescriptionArray)
{
    TextureDescriptionArray* const pArray = CreateTextureDescriptionArray(m_pDevice, 3, 12);
    ASSERT_NE(pArray, nullptr);
    EXPECT_EQ(m_pDevice->GetDescriptionArrays(), pArray);
    EXPECT_EQ(pArray->ExtraBytes(), reinterpret_cast<std::uint8_t*>(pArray->Entries() + 3));
    TextureSlotTable* const pTable = CreateTextureSlotTable(m_pDevice, pArray, 3);
    ASSERT_NE(pTable, nullptr);
    EXPECT_EQ(pArray->GetRefCount(), 2);
    EXPECT_EQ(pTable->Slots()[1], nullptr);
    PointSlotsAtArray(pTable);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(pTable->Slots()[i], pArray->Entries() + i);

    TextureSlotTable* const pCopy = CopyTextureObjectHeader(pTable);
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(pCopy->m_pArray, pArray);
    EXPECT_EQ(pArray->GetRefCount(), 3);
    EXPECT_EQ(pCopy->Slots()[2], pArray->Entries() + 2);

    // The array's entries give their views back when it goes.
    TextureObject* const pTexture = CreateTexture(m_pDevice, 4, 4, 1, 0, 0);
    ASSERT_NE(pTexture, nullptr);
    CopyTextureDescription(&pTexture->m_description, &pArray->Entries()[0]);
    EXPECT_EQ(pArray->Entries()[0].m_resource.Get(), pTexture->m_description.m_resource.Get());
    pTexture->Release();

    pCopy->Release();
    pTable->Release();
    EXPECT_EQ(pArray->Release(), 0);
    EXPECT_EQ(m_pDevice->GetDescriptionArrays(), nullptr);

    TextureDescription* const pLoose = AllocateTextureDescription(m_pDevice);
    ASSERT_NE(pLoose, nullptr);
    EXPECT_EQ(pLoose->m_nExtraViewFormat, kTextureFormatNone);
    FreeTextureDescription(pLoose, m_pDevice);
    FreeTextureDescription(nullptr, m_pDevice);
}

TEST(TextureFormatTest, CodesGiveTheirFormatsBitsAndDepthMark)
{
    using F = host::gpu::Format;
    struct SFormatCase {
        std::uint32_t m_nCode;
        F m_eResource, m_eShader, m_eShaderSrgb, m_eTarget;
        std::uint32_t m_nBits;
        bool m_bDepth;
    };
    const SFormatCase cases[] = {
        {0, F::R8G8B8A8_Typeless, F::R8G8B8A8_Unorm, F::R8G8B8A8_Unorm_Srgb, F::R8G8B8A8_Unorm, 32, false},
        {5, F::R24G8_Typeless, F::R24_Unorm_X8_Typeless, F::Unknown, F::D24_Unorm_S8_Uint, 32, true},
        {21, F::R16_Typeless, F::R16_Unorm, F::Unknown, F::D16_Unorm, 16, true},
        {34, F::B8G8R8X8_Typeless, F::B8G8R8X8_Unorm, F::B8G8R8X8_Unorm_Srgb, F::B8G8R8X8_Unorm, 32, false},
        {36, F::R16G16_Typeless, F::R16G16_Unorm, F::Unknown, F::R16G16_Unorm, 0, false},
        {108, F::R32G8X24_Typeless, F::R32_Float_X8X24_Typeless, F::Unknown, F::D32_Float_S8X24_Uint, 64, true},
        {120, F::R11G11B10_Float, F::R11G11B10_Float, F::Unknown, F::R11G11B10_Float, 32, false},
        {27, F::Unknown, F::Unknown, F::Unknown, F::Unknown, 16, false},
        {31, F::Unknown, F::Unknown, F::Unknown, F::Unknown, 32, true},
        {14, F::Unknown, F::Unknown, F::Unknown, F::Unknown, 0, false},
        {125, F::Unknown, F::Unknown, F::Unknown, F::Unknown, 0, false},
        {4000, F::Unknown, F::Unknown, F::Unknown, F::Unknown, 0, false},
    };
    for (const SFormatCase& c : cases) {
        const STextureFormatInfo& info = GetTextureFormatInfo(c.m_nCode);
        EXPECT_EQ(info.m_eResource, c.m_eResource) << c.m_nCode;
        EXPECT_EQ(GetShaderViewFormat(c.m_nCode, 0), c.m_eShader) << c.m_nCode;
        EXPECT_EQ(GetShaderViewFormat(c.m_nCode, 1), c.m_eShaderSrgb) << c.m_nCode;
        EXPECT_EQ(GetTargetViewFormat(c.m_nCode, 0), c.m_eTarget) << c.m_nCode;
        EXPECT_EQ(GetTextureFormatBits(c.m_nCode), c.m_nBits) << c.m_nCode;
        EXPECT_EQ(IsDepthTextureFormat(c.m_nCode), c.m_bDepth) << c.m_nCode;
    }
}

} // namespace
} // namespace gfxtest

namespace gfxtest {
namespace {

TEST_F(DeviceTest, WithContextLockingAMapWaitsForTheDeviceContextLock)
{
    m_settings.m_presentation.m_nContextLocking = 1;
    vexa::CGraphicsDevice* const pDevice = CreateInitialised();
    ASSERT_NE(pDevice, nullptr);
    ASSERT_EQ(pDevice->GetPresentation().m_nContextLocking, 1);
    vexa::VertexBufferObject* const pBuffer = vexa::CreateVertexBuffer(pDevice, nullptr, 64, 1);
    ASSERT_NE(pBuffer, nullptr);

    std::atomic<bool> bMapped{false};
    pDevice->GetContextLock()->Enter();
    std::thread mapper([&] {
        void* pData = nullptr;
        vexa::MapVertexBuffer(pBuffer, &pData, vexa::kMapDiscard);
        bMapped = pData != nullptr;
        vexa::CommitBufferWrite(pBuffer);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(bMapped) << "the map went ahead while the lock was held";
    pDevice->GetContextLock()->Leave();
    mapper.join();
    EXPECT_TRUE(bMapped);
    pBuffer->Release();
}

} // namespace
} // namespace gfxtest
