// The buffer creators over the headless back-end: what each asks of the GPU
// layer (descriptions, views, calls), the memory counters, the requests
// refused before any GPU call, failures unwinding, and the CPU map and
// commit of typed buffers.
#include "engine/gfx/device/GpuBuffers.h"

#include "engine/gfx/device/GraphicsDevice.h"
#include "engine/platform/context/EngineLock.h"
#include "host/gpu/HeadlessGpu.h"
#include "tests/engine/gfx/device/DeviceTestSupport.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

namespace gfxtest {
namespace {

using namespace vexa;
using host::gpu::Format;
using host::gpu::GpuCall;
using host::gpu::Result;
using host::gpu::Usage;
using host::gpu::ViewDimension;

class GpuBuffersTest : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        m_pDevice = CreateInitialised();
        ASSERT_NE(m_pDevice, nullptr);
        NewCalls();
    }

    std::vector<std::int64_t> Counters() const
    {
        std::vector<std::int64_t> counters;
        for (std::uint32_t i = 0; i < kMemoryCounterCount; ++i)
            counters.push_back(m_pDevice->GetMemory(static_cast<EMemoryCounter>(i)));
        return counters;
    }
    std::vector<std::uint8_t> GpuBytes(host::gpu::CGpuBuffer* pBuffer) const
    {
        const std::uint8_t* const p = host::gpu::HeadlessSubresourceBytes(pBuffer, 0);
        return std::vector<std::uint8_t>(p, p + pBuffer->Desc().byteWidth);
    }

    CGraphicsDevice* m_pDevice = nullptr;
};

std::vector<std::uint8_t> Iota(std::size_t n, std::uint8_t nFirst = 0)
{
    std::vector<std::uint8_t> bytes(n);
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(nFirst + i);
    return bytes;
}

TEST_F(GpuBuffersTest, ShaderBuffersGetTheirMiscFlagsAndViewsOverWholeElements)
{
    struct SCase {
        const char* m_pszName;
        std::function<TypedBufferObject*(CGraphicsDevice*)> m_create;
        std::uint32_t m_nMisc, m_nStride;
        Format m_eViewFormat;
        std::uint32_t m_nElements;
        bool m_bRaw;
    };
    constexpr std::uint32_t kBoth = host::gpu::kBindShaderResource | host::gpu::kBindUnorderedAccess;
    const SCase cases[] = {
        {"raw with indirect arguments", [](CGraphicsDevice* d) { return CreateRawBuffer(d, nullptr, 64, 0, kBoth, 1); },
         0x30, 0, Format::R32_Typeless, 16, true},
        {"raw", [](CGraphicsDevice* d) { return CreateRawBuffer(d, nullptr, 64, 0, kBoth, 0); }, 0x20, 0,
         Format::R32_Typeless, 16, true},
        {"typed row 0 of 64 bytes", [](CGraphicsDevice* d) { return CreateTypedBuffer(d, nullptr, 64, 0, 0, kBoth, 0); },
         0, 0, Format::R32G32B32A32_Float, 4, false},
        {"typed with indirect arguments",
         [](CGraphicsDevice* d) { return CreateTypedBuffer(d, nullptr, 20, 24, 0, kBoth, 1); }, 0x10, 0,
         Format::R32_Uint, 5, false},
        {"typed row 3, a partial element left out",
         [](CGraphicsDevice* d) { return CreateTypedBuffer(d, nullptr, 40, 3, 0, kBoth, 0); }, 0, 0,
         Format::R32G32B32_Float, 3, false},
        {"typed row 38", [](CGraphicsDevice* d) { return CreateTypedBuffer(d, nullptr, 5, 38, 0, kBoth, 0); }, 0, 0,
         Format::R8_Sint, 5, false},
        {"structured", [](CGraphicsDevice* d) { return CreateStructuredBuffer(d, nullptr, 48, 12, 0, kBoth); }, 0x40,
         12, Format::Unknown, 4, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.m_pszName);
        TypedBufferObject* const pBuffer = c.m_create(m_pDevice);
        ASSERT_NE(pBuffer, nullptr);
        EXPECT_EQ(NewCalls(), (std::vector<GpuCall>{GpuCall::CreateBuffer, GpuCall::CreateView, GpuCall::CreateView}));
        const host::gpu::BufferDesc& desc = pBuffer->m_buffer->Desc();
        EXPECT_EQ(desc.miscFlags, c.m_nMisc);
        EXPECT_EQ(desc.structureStride, c.m_nStride);
        EXPECT_EQ(desc.bindFlags, kBoth);
        EXPECT_EQ(pBuffer->m_nSize, desc.byteWidth);
        ASSERT_TRUE(pBuffer->m_shaderView && pBuffer->m_unorderedView);
        const host::gpu::ViewDesc& shader = pBuffer->m_shaderView->Desc();
        const host::gpu::ViewDesc& unordered = pBuffer->m_unorderedView->Desc();
        for (const host::gpu::ViewDesc* pView : {&shader, &unordered}) {
            EXPECT_EQ(pView->format, c.m_eViewFormat);
            EXPECT_EQ(pView->firstElement, 0u);
            EXPECT_EQ(pView->elementCount, c.m_nElements);
            EXPECT_EQ(pView->flags, c.m_bRaw ? 1u : 0u);
        }
        EXPECT_EQ(shader.dimension, c.m_bRaw ? ViewDimension::BufferEx : ViewDimension::Buffer);
        EXPECT_EQ(unordered.dimension, ViewDimension::Buffer);
        EXPECT_EQ(pBuffer->m_pVertexBuffer, nullptr);
        EXPECT_EQ(GetTypedBufferSize(pBuffer, nullptr), desc.byteWidth);
        pBuffer->Release();
    }
    EXPECT_TRUE(m_sink.m_codes.empty());
}

TEST_F(GpuBuffersTest, UsageIndexSelectsUsageAccessAndCounterAndOnlyAskedViewsAreMade)
{
    const std::vector<std::uint8_t> data = Iota(32);
    struct SCase {
        std::uint32_t m_nUsage, m_nBind;
        Usage m_eUsage;
        std::uint32_t m_nCpuAccess;
        EMemoryCounter m_eCounter;
        bool m_bShaderView, m_bUnorderedView;
    };
    const SCase cases[] = {
        {0, 0x80, Usage::Default, 0, kMemoryDynamicBuffers, false, true},
        {1, 0x08, Usage::Immutable, 0, kMemoryStaticBuffers, true, false},
        {2, 0x08, Usage::Dynamic, 0x10000, kMemoryDynamicBuffers, true, false},
        {3, 0x00, Usage::Staging, 0x30000, kMemoryDynamicBuffers, false, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.m_nUsage);
        const std::vector<std::int64_t> before = Counters();
        TypedBufferObject* const pBuffer = CreateTypedBuffer(m_pDevice, data.data(), 32, 23, c.m_nUsage, c.m_nBind, 0);
        ASSERT_NE(pBuffer, nullptr);
        EXPECT_EQ(pBuffer->m_buffer->Desc().usage, c.m_eUsage);
        EXPECT_EQ(pBuffer->m_eUsage, c.m_eUsage);
        EXPECT_EQ(pBuffer->m_buffer->Desc().cpuAccessFlags, c.m_nCpuAccess);
        EXPECT_EQ(static_cast<bool>(pBuffer->m_shaderView), c.m_bShaderView);
        EXPECT_EQ(static_cast<bool>(pBuffer->m_unorderedView), c.m_bUnorderedView);
        EXPECT_EQ(GpuBytes(pBuffer->m_buffer.Get()), data);
        std::vector<std::int64_t> expected = before;
        expected[c.m_eCounter] += 32;
        EXPECT_EQ(Counters(), expected);
        pBuffer->Release();
        EXPECT_EQ(Counters(), before);
    }
}

TEST_F(GpuBuffersTest, ATypedBufferBoundAsVertexBufferHasAnUncountedCompanion)
{
    const std::vector<std::int64_t> before = Counters();
    const std::uint64_t nLive = LastFaultingDevice()->LiveObjectCount();
    TypedBufferObject* const pBuffer =
        CreateTypedBuffer(m_pDevice, nullptr, 48, 0, 2, host::gpu::kBindVertexBuffer | host::gpu::kBindShaderResource, 0);
    ASSERT_NE(pBuffer, nullptr);
    VertexBufferObject* const pCompanion = pBuffer->m_pVertexBuffer;
    ASSERT_NE(pCompanion, nullptr);
    EXPECT_EQ(pCompanion->m_buffer.Get(), pBuffer->m_buffer.Get());
    EXPECT_EQ(pCompanion->m_nSize, 48u);
    EXPECT_TRUE(pCompanion->m_bDynamic);
    EXPECT_TRUE(pCompanion->m_bUncounted);
    EXPECT_EQ(pCompanion->GetRefCount(), 1);
    std::vector<std::int64_t> expected = before;
    expected[kMemoryDynamicBuffers] += 48; // once, by the typed buffer
    EXPECT_EQ(Counters(), expected);
    // Only the one GPU buffer: the companion shares it.
    EXPECT_EQ(NewCalls(), (std::vector<GpuCall>{GpuCall::CreateBuffer, GpuCall::CreateView}));
    pBuffer->Release();
    EXPECT_EQ(Counters(), before);
    EXPECT_EQ(LastFaultingDevice()->LiveObjectCount(), nLive);
}

TEST_F(GpuBuffersTest, RequestsWithoutAGpuMeaningReturnNullBeforeAnyGpuCall)
{
    const std::vector<std::uint8_t> data = Iota(64);
    struct SCase {
        const char* m_pszName;
        std::function<void*(CGraphicsDevice*)> m_create;
    };
    const SCase cases[] = {
        {"usage index 4", [](CGraphicsDevice* d) { return CreateTypedBuffer(d, nullptr, 64, 0, 4, 8, 0); }},
        {"format row 39", [](CGraphicsDevice* d) { return CreateTypedBuffer(d, nullptr, 64, 39, 0, 8, 0); }},
        {"raw usage index 9", [](CGraphicsDevice* d) { return CreateRawBuffer(d, nullptr, 64, 9, 8, 0); }},
        {"vertex dynamic 2", [&](CGraphicsDevice* d) { return CreateVertexBuffer(d, data.data(), 64, 2); }},
        {"stream-output dynamic 3",
         [&](CGraphicsDevice* d) { return CreateStreamOutputVertexBuffer(d, data.data(), 64, 3); }},
        {"index format code 0", [&](CGraphicsDevice* d) { return CreateIndexBuffer(d, data.data(), 64, 0, 0); }},
        {"index format code 3", [&](CGraphicsDevice* d) { return CreateIndexBuffer(d, data.data(), 64, 3, 0); }},
        {"index dynamic 2", [&](CGraphicsDevice* d) { return CreateIndexBuffer(d, data.data(), 64, 1, 2); }},
    };
    const std::vector<std::int64_t> before = Counters();
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.m_pszName);
        EXPECT_EQ(c.m_create(m_pDevice), nullptr);
        EXPECT_TRUE(NewCalls().empty());
    }
    EXPECT_EQ(Counters(), before);
    EXPECT_TRUE(m_sink.m_codes.empty());
}

TEST_F(GpuBuffersTest, AFailingGpuCallIsReportedAndUndoesWhatWasMade)
{
    constexpr std::uint32_t kBoth = host::gpu::kBindShaderResource | host::gpu::kBindUnorderedAccess;
    const std::vector<std::int64_t> before = Counters();
    const std::uint64_t nLive = LastFaultingDevice()->LiveObjectCount();
    // Creation 1 is the buffer, 2 the shader-resource view, 3 the
    // unordered-access view.
    for (std::uint32_t nFailing = 1; nFailing <= 3; ++nFailing) {
        SCOPED_TRACE(nFailing);
        m_sink.m_codes.clear();
        LastFaultingDevice()->FailCreation(nFailing);
        EXPECT_EQ(CreateStructuredBuffer(m_pDevice, nullptr, 64, 16, 0, kBoth), nullptr);
        EXPECT_EQ(m_sink.m_codes, std::vector<std::int32_t>{static_cast<std::int32_t>(Result::OutOfMemory)});
        EXPECT_EQ(LastFaultingDevice()->LiveObjectCount(), nLive);
        EXPECT_EQ(Counters(), before);
    }
    // The GPU layer refuses what it cannot make: a structured buffer whose
    // size is no multiple of its stride, a constant buffer of 0 bytes.
    m_sink.m_codes.clear();
    EXPECT_EQ(CreateStructuredBuffer(m_pDevice, nullptr, 50, 16, 0, kBoth), nullptr);
    EXPECT_EQ(CreateConstantBuffer(m_pDevice, nullptr, 0), nullptr);
    EXPECT_EQ(m_sink.m_codes, (std::vector<std::int32_t>{static_cast<std::int32_t>(Result::InvalidArg),
                                                         static_cast<std::int32_t>(Result::InvalidArg)}));
    // The memory for the object itself is not there: nothing stays behind.
    m_allocator.FailAfter(0);
    EXPECT_EQ(CreateTypedBuffer(m_pDevice, nullptr, 64, 0, 0, kBoth, 0), nullptr);
    EXPECT_EQ(CreateIndexBuffer(m_pDevice, nullptr, 64, 1, 0), nullptr);
    EXPECT_EQ(CreateConstantBufferOne(m_pDevice, 64), nullptr);
    m_allocator.FailAfter(-1);
    EXPECT_EQ(LastFaultingDevice()->LiveObjectCount(), nLive);
    EXPECT_EQ(Counters(), before);
}

TEST_F(GpuBuffersTest, ConstantBuffersRoundTheGpuBufferAndKeepAShadowOfTheAskedSize)
{
    const std::vector<std::uint8_t> data = Iota(20, 1);
    const std::vector<std::int64_t> before = Counters();
    ConstantBufferObject* const pWithData = CreateConstantBuffer(m_pDevice, data.data(), 20);
    ConstantBufferObject* const pEmpty = CreateEmptyConstantBuffer(m_pDevice, 20, 0xDEAD);
    ASSERT_TRUE(pWithData && pEmpty);
    for (ConstantBufferObject* const pBuffer : {pWithData, pEmpty}) {
        const host::gpu::BufferDesc& desc = pBuffer->m_buffer->Desc();
        EXPECT_EQ(desc.byteWidth, 32u);
        EXPECT_EQ(desc.usage, Usage::Dynamic);
        EXPECT_EQ(desc.bindFlags, std::uint32_t{host::gpu::kBindConstantBuffer});
        EXPECT_EQ(desc.cpuAccessFlags, std::uint32_t{host::gpu::kCpuAccessWrite});
        EXPECT_EQ(pBuffer->m_nRequestedSize, 20u);
        EXPECT_EQ(pBuffer->m_pShadow, reinterpret_cast<std::uint8_t*>(pBuffer) + sizeof(ConstantBufferObject));
    }
    // The GPU buffer takes the data and zeros up to 32 bytes, never the 12
    // bytes past the caller's 20; the shadow starts as the contents.
    std::vector<std::uint8_t> expected = data;
    expected.resize(32, 0);
    EXPECT_EQ(GpuBytes(pWithData->m_buffer.Get()), expected);
    EXPECT_EQ(std::vector<std::uint8_t>(pWithData->m_pShadow, pWithData->m_pShadow + 20), data);
    EXPECT_EQ(std::vector<std::uint8_t>(pEmpty->m_pShadow, pEmpty->m_pShadow + 20), std::vector<std::uint8_t>(20, 0));
    std::vector<std::int64_t> counted = before;
    counted[kMemoryDynamicBuffers] += 40;
    EXPECT_EQ(Counters(), counted);
    pWithData->Release();
    pEmpty->Release();
    EXPECT_EQ(Counters(), before);
}

TEST_F(GpuBuffersTest, VertexAndIndexBuffersTakeTheirBindingUsageAndCounter)
{
    const std::vector<std::uint8_t> data = Iota(30);
    struct SCase {
        const char* m_pszName;
        std::function<CGpuObjectBase*(CGraphicsDevice*)> m_create;
        std::function<host::gpu::CGpuBuffer*(CGpuObjectBase*)> m_buffer;
        std::uint32_t m_nBind;
        bool m_bDynamic;
        std::int64_t m_nCounted;
    };
    const auto vertexBuffer = [](CGpuObjectBase* p) { return static_cast<VertexBufferObject*>(p)->m_buffer.Get(); };
    const auto indexBuffer = [](CGpuObjectBase* p) { return static_cast<IndexBufferObject*>(p)->m_buffer.Get(); };
    const SCase cases[] = {
        {"static vertices", [&](CGraphicsDevice* d) { return CreateVertexBuffer(d, data.data(), 30, 0); }, vertexBuffer,
         0x1, false, 30},
        {"dynamic vertices", [&](CGraphicsDevice* d) { return CreateVertexBuffer(d, nullptr, 30, 1); }, vertexBuffer,
         0x1, true, 30},
        {"stream output", [&](CGraphicsDevice* d) { return CreateStreamOutputVertexBuffer(d, nullptr, 30, 0); },
         vertexBuffer, 0x11, false, 30},
        {"16-bit indices", [&](CGraphicsDevice* d) { return CreateIndexBuffer(d, data.data(), 30, 1, 0); }, indexBuffer,
         0x2, false, 30},
        // 30 bytes hold 7 whole 32-bit indices: counted as 28, as taken off.
        {"32-bit dynamic indices", [&](CGraphicsDevice* d) { return CreateIndexBuffer(d, nullptr, 30, 2, 1); },
         indexBuffer, 0x2, true, 28},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.m_pszName);
        const std::vector<std::int64_t> before = Counters();
        CGpuObjectBase* const pObject = c.m_create(m_pDevice);
        ASSERT_NE(pObject, nullptr);
        const host::gpu::BufferDesc& desc = c.m_buffer(pObject)->Desc();
        EXPECT_EQ(desc.byteWidth, 30u);
        EXPECT_EQ(desc.bindFlags, c.m_nBind);
        EXPECT_EQ(desc.usage, c.m_bDynamic ? Usage::Dynamic : Usage::Default);
        EXPECT_EQ(desc.cpuAccessFlags, c.m_bDynamic ? 0x10000u : 0u);
        std::vector<std::int64_t> expected = before;
        expected[c.m_bDynamic ? kMemoryDynamicBuffers : kMemoryStaticBuffers] += c.m_nCounted;
        EXPECT_EQ(Counters(), expected);
        pObject->Release();
        EXPECT_EQ(Counters(), before);
    }
    EXPECT_TRUE(m_sink.m_codes.empty());
}

TEST_F(GpuBuffersTest, MapsGoDirectOrThroughStagingAndCopyOnlyWhatTheyMust)
{
    const std::vector<std::uint8_t> initial = Iota(64);
    TypedBufferObject* const pDynamic = CreateTypedBuffer(m_pDevice, initial.data(), 64, 23, 2, 0x8, 0);
    TypedBufferObject* const pDefault = CreateTypedBuffer(m_pDevice, initial.data(), 64, 23, 0, 0x8, 0);
    TypedBufferObject* const pStaging = CreateTypedBuffer(m_pDevice, initial.data(), 64, 23, 3, 0, 0);
    ASSERT_TRUE(pDynamic && pDefault && pStaging);
    NewCalls();

    struct SCase {
        const char* m_pszName;
        TypedBufferObject* m_pBuffer;
        std::uint32_t m_nMode, m_nOffset, m_nSize;
        std::vector<GpuCall> m_mapCalls, m_commitCalls;
        bool m_bStaged;
        bool m_bSeesContents; // the mapped bytes are the buffer's
        bool m_bWritesBack;   // bytes written while mapped reach the buffer
    };
    const SCase cases[] = {
        {"dynamic, mode 3, whole: direct", pDynamic, kMapDiscard, 0, 0, {GpuCall::Map}, {GpuCall::Unmap}, false, false,
         true},
        {"dynamic, mode 3, part: staging without copying in", pDynamic, kMapDiscard, 16, 16,
         {GpuCall::CreateBuffer, GpuCall::Map}, {GpuCall::Unmap, GpuCall::CopySubresourceRegion}, true, false, true},
        {"default, mode 0: copied in, nothing back", pDefault, kMapRead, 8, 8,
         {GpuCall::CreateBuffer, GpuCall::CopyResource, GpuCall::Map}, {GpuCall::Unmap}, true, true, false},
        {"default, mode 1, part: copied in and back", pDefault, kMapWrite, 40, 8,
         {GpuCall::CreateBuffer, GpuCall::CopyResource, GpuCall::Map},
         {GpuCall::Unmap, GpuCall::CopySubresourceRegion}, true, true, true},
        {"default, mode 3, whole: staging, nothing copied in", pDefault, kMapDiscard, 0, 64,
         {GpuCall::CreateBuffer, GpuCall::Map}, {GpuCall::Unmap, GpuCall::CopySubresourceRegion}, true, false, true},
        {"staging, whole: direct", pStaging, kMapReadWrite, 0, 0, {GpuCall::Map}, {GpuCall::Unmap}, false, true, true},
        {"staging, part: a staging copy of it", pStaging, kMapReadWrite, 4, 4,
         {GpuCall::CreateBuffer, GpuCall::CopyResource, GpuCall::Map},
         {GpuCall::Unmap, GpuCall::CopySubresourceRegion}, true, true, true},
    };
    std::uint8_t nFill = 0xA0;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.m_pszName);
        const std::vector<std::uint8_t> contents = GpuBytes(c.m_pBuffer->m_buffer.Get());
        const std::uint32_t nSize = c.m_nSize ? c.m_nSize : 64;
        void* pData = nullptr;
        EXPECT_EQ(MapGpuBufferRange(c.m_pBuffer, &pData, c.m_nMode, c.m_nOffset, c.m_nSize), nSize);
        ASSERT_NE(pData, nullptr);
        EXPECT_EQ(NewCalls(), c.m_mapCalls);
        EXPECT_EQ(static_cast<bool>(c.m_pBuffer->m_staging), c.m_bStaged);
        EXPECT_EQ(c.m_pBuffer->m_nMapOffset, c.m_nOffset);
        EXPECT_EQ(c.m_pBuffer->m_nMapSize, nSize);
        EXPECT_EQ(c.m_pBuffer->m_nMapMode, c.m_nMode);
        std::uint8_t* const pBytes = static_cast<std::uint8_t*>(pData);
        if (c.m_bSeesContents) {
            EXPECT_EQ(std::vector<std::uint8_t>(pBytes, pBytes + nSize),
                      std::vector<std::uint8_t>(contents.begin() + c.m_nOffset, contents.begin() + c.m_nOffset + nSize));
        }
        std::memset(pBytes, ++nFill, nSize);

        CommitGpuBufferWrite(c.m_pBuffer);
        EXPECT_EQ(NewCalls(), c.m_commitCalls);
        EXPECT_FALSE(c.m_pBuffer->m_staging);
        EXPECT_EQ(c.m_pBuffer->m_nMapSize, 0u);
        EXPECT_EQ(c.m_pBuffer->m_nMapOffset, 0u);
        // Only the mapped range changes, and only when written back.
        std::vector<std::uint8_t> expected = contents;
        if (c.m_bWritesBack) std::memset(expected.data() + c.m_nOffset, nFill, nSize);
        EXPECT_EQ(GpuBytes(c.m_pBuffer->m_buffer.Get()), expected);
    }
    EXPECT_TRUE(m_sink.m_codes.empty());
    pDynamic->Release();
    pDefault->Release();
    pStaging->Release();
}

TEST_F(GpuBuffersTest, MapsThatCannotBeMadeReturnZeroAndLeaveTheBufferUnmapped)
{
    TypedBufferObject* const pBuffer = CreateTypedBuffer(m_pDevice, nullptr, 32, 23, 0, 0x8, 0);
    ASSERT_NE(pBuffer, nullptr);
    NewCalls();
    struct SCase {
        const char* m_pszName;
        std::uint32_t m_nMode, m_nOffset, m_nSize;
    };
    const SCase cases[] = {
        {"size 0 at an offset", kMapWrite, 8, 0},
        {"a range past the end", kMapWrite, 16, 32},
        {"an offset past the end", kMapRead, 40, 4},
        {"mode 4", kMapNone, 0, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.m_pszName);
        void* pData = reinterpret_cast<void*>(1);
        EXPECT_EQ(MapGpuBufferRange(pBuffer, &pData, c.m_nMode, c.m_nOffset, c.m_nSize), 0u);
        EXPECT_EQ(pData, nullptr);
        EXPECT_EQ(pBuffer->m_nMapSize, 0u);
    }
    EXPECT_TRUE(NewCalls().empty());

    // A second map before the commit is refused; the first keeps its range.
    void* pFirst = nullptr;
    EXPECT_EQ(MapGpuBuffer(pBuffer, &pFirst, kMapWrite), 32u);
    void* pSecond = reinterpret_cast<void*>(1);
    EXPECT_EQ(MapGpuBufferRange(pBuffer, &pSecond, kMapRead, 4, 4), 0u);
    EXPECT_EQ(pSecond, nullptr);
    EXPECT_EQ(pBuffer->m_nMapSize, 32u);
    CommitGpuBufferWrite(pBuffer);
    CommitGpuBufferWrite(pBuffer); // nothing mapped: nothing happens
    NewCalls();

    // A staging copy the GPU layer cannot make is reported.
    LastFaultingDevice()->FailCreation(1);
    void* pData = reinterpret_cast<void*>(1);
    EXPECT_EQ(MapGpuBuffer(pBuffer, &pData, kMapRead), 0u);
    EXPECT_EQ(pData, nullptr);
    EXPECT_FALSE(pBuffer->m_staging);
    EXPECT_EQ(m_sink.m_codes, std::vector<std::int32_t>{static_cast<std::int32_t>(Result::OutOfMemory)});
    EXPECT_EQ(MapGpuBuffer(nullptr, &pData, kMapRead), 0u);
    std::uint32_t nSize = 7;
    EXPECT_EQ(GetTypedBufferSize(nullptr, &nSize), 0u);
    EXPECT_EQ(nSize, 0u);
    EXPECT_EQ(GetTypedBufferSize(pBuffer, &nSize), 32u);
    EXPECT_EQ(nSize, 32u);
    pBuffer->Release();
}

TEST_F(DeviceTest, WithContextLockingATypedBufferMapWaitsForTheDeviceContextLock)
{
    m_settings.m_presentation.m_nContextLocking = 1;
    CGraphicsDevice* const pDevice = CreateInitialised();
    ASSERT_NE(pDevice, nullptr);
    TypedBufferObject* const pBuffer = CreateTypedBuffer(pDevice, nullptr, 64, 0, 2, 0x8, 0);
    ASSERT_NE(pBuffer, nullptr);

    std::atomic<bool> bMapped{false};
    pDevice->GetContextLock()->Enter();
    std::thread mapper([&] {
        void* pData = nullptr;
        MapGpuBuffer(pBuffer, &pData, kMapDiscard); // the direct path
        bMapped = pData != nullptr;
        CommitGpuBufferWrite(pBuffer);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(bMapped) << "the map went ahead while the lock was held";
    pDevice->GetContextLock()->Leave();
    mapper.join();
    EXPECT_TRUE(bMapped);
    pBuffer->Release();
}

TEST(GpuBufferFormats, RowsGiveFormatAndElementSize)
{
    struct SCase {
        std::uint32_t m_nRow;
        Format m_eFormat;
        std::uint32_t m_nSize;
    };
    const SCase cases[] = {
        {0, Format::R32G32B32A32_Float, 16}, {2, Format::R32G32B32A32_Sint, 16}, {5, Format::R32G32B32_Sint, 12},
        {6, Format::R16G16B16A16_Float, 8},  {10, Format::R16G16B16A16_Sint, 8}, {13, Format::R32G32_Sint, 8},
        {14, Format::R8G8B8A8_Unorm, 4},     {18, Format::R16G16_Float, 4},      {23, Format::R32_Float, 4},
        {24, Format::R32_Uint, 4},           {26, Format::R8G8_Unorm, 2},        {32, Format::R16_Uint, 2},
        {34, Format::R16_Sint, 2},           {35, Format::R8_Unorm, 1},          {38, Format::R8_Sint, 1},
        {39, Format::Unknown, 0},            {0xFFFFFFFFu, Format::Unknown, 0},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(GetBufferElementFormat(c.m_nRow), c.m_eFormat) << c.m_nRow;
        EXPECT_EQ(GetBufferElementSize(c.m_nRow), c.m_nSize) << c.m_nRow;
    }
}

} // namespace
} // namespace gfxtest
