#include "engine/gfx/device/GraphicsDevice.h"

#include "engine/gfx/device/GpuBuffers.h"
#include "engine/gfx/device/RenderTargets.h"
#include "engine/gfx/device/TextureFiles.h"
#include "engine/gfx/device/Textures.h"
#include "engine/gfx/device/VertexDeclarations.h"
#include "host/gpu/GpuDeferredContext.h"
#include "host/gpu/HeadlessGpu.h"
#include "tests/engine/gfx/device/DeviceTestSupport.h"

#include <SDL.h>

#include <cfloat>
#include <cstring>
#include <functional>

namespace gfxtest {
namespace {

using namespace vexa;
using host::gpu::GpuCall;
using host::gpu::Result;

std::uint32_t CountCalls(host::gpu::IGpuDevice* pGpu, GpuCall eCall)
{
    const std::vector<host::gpu::GpuCallRecord>* const pRecord =
        host::gpu::HeadlessCallRecord(static_cast<CFaultingGpuDevice*>(pGpu)->Inner());
    std::uint32_t n = 0;
    for (const host::gpu::GpuCallRecord& record : *pRecord) n += record.call == eCall;
    return n;
}

TEST(GraphicsDeviceDefaultsTest, SettingsModeAndConfigStartWithTheirDocumentedValues)
{
    const GraphicsDeviceSettings settings;
    EXPECT_EQ(settings.m_nCreationFlags, 0u);
    EXPECT_EQ(settings.m_executor.m_nRenderTargetSets, 32u);
    for (const std::uint32_t n : settings.m_executor.m_anStateCacheCapacities) EXPECT_EQ(n, 100u);
    EXPECT_EQ(settings.m_nViewSetFlags, 1);
    EXPECT_EQ(settings.m_nHookFlags, 0);
    EXPECT_EQ(settings.m_nMultithreadProtection, 0);
    EXPECT_EQ(settings.m_nFeatureLevelCount, 0u);
    EXPECT_EQ(settings.m_presentation.m_nTimingSets, 4u);
    EXPECT_EQ(settings.m_presentation.m_nWindowed, 1);
    EXPECT_EQ(settings.m_presentation.m_nContextLocking, 0);

    const std::uint32_t anConfig[10] = {1024, 16, 4194304, 262144, 32, 128, 3, 65536, 8, 1024};
    const DisplayListConfig config;
    EXPECT_EQ(std::memcmp(config.m_anSizes, anConfig, sizeof anConfig), 0);
    EXPECT_EQ(config.m_nGpuEvents, 0);
    EXPECT_EQ(config.m_nImmediateReplay, 0);

    const DisplayMode mode;
    const std::uint32_t anMode[12] = {640, 480, 2, 0, 5, 1, 9, 0, 640, 480, 0, 1};
    static_assert(sizeof(DisplayMode) == sizeof anMode);
    EXPECT_EQ(std::memcmp(&mode, anMode, sizeof anMode), 0);
}

TEST_F(DeviceTest, CreationHandsOutOneDeviceAndTheLastReleaseTearsItDown)
{
    CGraphicsDevice* const pDevice = Create();
    ASSERT_NE(pDevice, nullptr);
    EXPECT_EQ(GetGraphicsDevice(), pDevice);
    EXPECT_EQ(pDevice->GetRefCount(), 1);
    EXPECT_EQ(pDevice->GetDeferredReleaseCapacity(), 1024u);
    EXPECT_EQ(pDevice->GetGamma(), 1.0f);
    EXPECT_EQ(pDevice->GetExecutorChain(), pDevice);

    EXPECT_EQ(CreateGraphicsDevice(nullptr, nullptr), pDevice);
    EXPECT_EQ(pDevice->GetRefCount(), 2);
    ReleaseLocked(pDevice);
    EXPECT_EQ(GetGraphicsDevice(), pDevice);
    ReleaseLocked(pDevice);
    EXPECT_EQ(GetGraphicsDevice(), nullptr);
    EXPECT_EQ(m_allocator.GetLiveBlocks(), 0);
}

TEST_F(DeviceTest, SettingsNamingAnotherDeviceMakeItTheGlobalOne)
{
    CGraphicsDevice* const pDevice = Create();
    ASSERT_NE(pDevice, nullptr);
    GraphicsDeviceSettings adopting;
    adopting.m_pAdoptedDevice = pDevice;
    EXPECT_EQ(CreateGraphicsDevice(&adopting, nullptr), pDevice);
    EXPECT_EQ(pDevice->GetRefCount(), 2);
}

TEST_F(DeviceTest, RefusedCreationsLeaveNoDeviceBehind)
{
    // A single-threaded allocator is refused.
    contexttest::CTestAllocator singleThreaded;
    singleThreaded.SetThreadSafe(false);
    EXPECT_EQ(CreateGraphicsDevice(&m_settings, &singleThreaded), nullptr);
    // Out of memory for the device block, then for its release list.
    for (const int nGranted : {0, 1}) {
        m_allocator.FailAfter(nGranted);
        EXPECT_EQ(Create(), nullptr) << nGranted;
        EXPECT_EQ(GetGraphicsDevice(), nullptr) << nGranted;
        EXPECT_EQ(m_allocator.GetLiveBlocks(), 0) << nGranted;
    }
    m_allocator.FailAfter(-1);
    EXPECT_NE(Create(), nullptr);
}

TEST_F(DeviceTest, InitialisationMakesTheSurfacesQueriesAndBuiltInObjects)
{
    CGraphicsDevice* const pDevice = CreateInitialised();
    ASSERT_NE(pDevice, nullptr);
    EXPECT_TRUE(m_sink.m_codes.empty());
    ASSERT_NE(pDevice->GetSwapChain(), nullptr);
    EXPECT_TRUE(pDevice->GetSwapChain()->IsOffscreen());
    EXPECT_EQ(pDevice->GetColourSurface(), pDevice->GetSwapChainSurface());
    EXPECT_EQ(pDevice->GetBackBufferTarget(), nullptr);
    ASSERT_NE(pDevice->GetDepthSurface(), nullptr);
    EXPECT_EQ(pDevice->GetDepthSurface()->m_nFormat, 5u);
    EXPECT_EQ(pDevice->GetDepthTarget(), nullptr);
    EXPECT_EQ(pDevice->GetTimingSetCount(), 4u);
    for (std::uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(pDevice->GetTimingSets()[i].m_frameBegin->Kind(), host::gpu::QueryKind::Timestamp);
        EXPECT_EQ(pDevice->GetTimingSets()[i].m_disjoint->Kind(), host::gpu::QueryKind::TimestampDisjoint);
    }
    ASSERT_NE(pDevice->GetBuiltInVertexShader(), nullptr);
    EXPECT_EQ(pDevice->GetViewportLocation(), 0);
    EXPECT_EQ(pDevice->GetColorScaleLocation(), 16);
    for (std::uint32_t nSlot = 0; nSlot < kBuiltInPixelShaderCount; ++nSlot)
        EXPECT_EQ(pDevice->GetBuiltInPixelShader(nSlot) != nullptr, nSlot != 5) << nSlot;
    ASSERT_NE(pDevice->GetBuiltInDeclaration(), nullptr);
    EXPECT_EQ(pDevice->GetVertexDeclarations(), pDevice->GetBuiltInDeclaration());
    const VertexDeclaration& declaration = *pDevice->GetBuiltInDeclaration();
    ASSERT_EQ(declaration.ElementCount(), 3u);
    EXPECT_EQ(declaration.Elements()[1].m_nOffset, 12);
    EXPECT_EQ(declaration.Elements()[1].m_nType, 13);
    EXPECT_EQ(declaration.Elements()[1].m_nUsage, kSemanticColor);
    EXPECT_EQ(declaration.Elements()[2].m_nOffset, 16);
    EXPECT_EQ(declaration.Elements()[2].m_nUsage, kSemanticTexCoord);
    const host::gpu::SamplerDesc& sampler = pDevice->GetBuiltInSampler()->Desc();
    EXPECT_EQ(sampler.minFilter, host::gpu::FilterMode::Linear);
    EXPECT_EQ(sampler.mipFilter, host::gpu::FilterMode::Linear);
    EXPECT_EQ(sampler.addressW, host::gpu::AddressMode::Clamp);
    EXPECT_EQ(sampler.borderColor[0], 1.0f);
    EXPECT_EQ(sampler.borderColor[3], 1.0f);
    EXPECT_EQ(sampler.minLod, -FLT_MAX);
    EXPECT_EQ(sampler.maxLod, FLT_MAX);
    EXPECT_GT(pDevice->GetMemory(kMemoryShaderBytecode), 0);
}

// One edge case of initialisation: how the settings, mode and parameters
// are changed, and what must hold afterwards.
struct SInitialisationCase {
    const char* m_pszName;
    std::function<void(GraphicsDeviceSettings&, DisplayMode&)> m_change;
    bool m_bSucceeds;
    std::function<void(CGraphicsDevice*)> m_check;
};

class InitialisationCaseTest : public DeviceTest {};

TEST_F(InitialisationCaseTest, EdgeCasesOfInitialisation)
{
    host::gpu::GpuRef<host::gpu::IGpuDevice> external;
    ASSERT_EQ(host::gpu::CreateGpuDevice({}, &external), Result::Ok);
    host::gpu::GpuRef<host::gpu::CGpuDeferredContext> deferred;
    ASSERT_EQ(external->CreateDeferredContext(&deferred), Result::Ok);

    const SInitialisationCase cases[] = {
        {"immediate replay without multithread protection",
         [](GraphicsDeviceSettings& s, DisplayMode&) { s.m_presentation.m_displayLists.m_nImmediateReplay = 1; }, false,
         [](CGraphicsDevice* p) { EXPECT_EQ(p->GetGpu(), nullptr); }},
        {"immediate replay with protection clears GPU events and context locking",
         [](GraphicsDeviceSettings& s, DisplayMode&) {
             s.m_nMultithreadProtection = 1;
             s.m_presentation.m_displayLists.m_nImmediateReplay = 1;
             s.m_presentation.m_displayLists.m_nGpuEvents = 1;
             s.m_presentation.m_nContextLocking = 1;
         },
         true,
         [](CGraphicsDevice* p) {
             EXPECT_EQ(p->GetPresentation().m_displayLists.m_nGpuEvents, 0);
             EXPECT_EQ(p->GetPresentation().m_nContextLocking, 0);
             EXPECT_TRUE(p->GetImmediateContext()->GetMultithreadProtected());
         }},
        {"an external device with a deferred context",
         [&](GraphicsDeviceSettings& s, DisplayMode&) {
             s.m_pExternalDevice = external.Get();
             s.m_pExternalContext = deferred->Context();
         },
         false, [](CGraphicsDevice* p) { EXPECT_EQ(p->GetGpu(), nullptr); }},
        {"an external device with its immediate context and no swap chain",
         [&](GraphicsDeviceSettings& s, DisplayMode&) {
             s.m_pExternalDevice = external.Get();
             s.m_pExternalContext = external->ImmediateContext();
         },
         true,
         [&](CGraphicsDevice* p) {
             EXPECT_EQ(p->GetGpu(), external.Get());
             EXPECT_EQ(p->GetSwapChain(), nullptr);
             EXPECT_EQ(p->GetColourSurface(), nullptr);
             EXPECT_EQ(p->GetDepthSurface(), nullptr);
         }},
        {"colour format 5 becomes 1, buffer count 0 becomes 1",
         [](GraphicsDeviceSettings&, DisplayMode& m) {
             m.m_nColourFormat = 5;
             m.m_nBufferCount = 0;
         },
         true,
         [](CGraphicsDevice* p) {
             EXPECT_EQ(p->GetDisplayMode().m_nColourFormat, 1u);
             EXPECT_EQ(p->GetDisplayMode().m_nBufferCount, 1u);
             EXPECT_EQ(p->GetSwapChain()->Desc().bufferCount, 1u);
             EXPECT_EQ(p->GetSwapChain()->Desc().format, host::gpu::Format::B8G8R8A8_Unorm_Srgb);
         }},
        {"a linear mode gets a linear back buffer",
         [](GraphicsDeviceSettings&, DisplayMode& m) { m.m_nSrgb = 0; }, true,
         [](CGraphicsDevice* p) { EXPECT_EQ(p->GetSwapChain()->Desc().format, host::gpu::Format::B8G8R8A8_Unorm); }},
        {"depth format 125 makes no depth buffer",
         [](GraphicsDeviceSettings&, DisplayMode& m) { m.m_nDepthFormat = 125; }, true,
         [](CGraphicsDevice* p) {
             EXPECT_EQ(p->GetDepthSurface(), nullptr);
             EXPECT_EQ(p->GetDepthTarget(), nullptr);
         }},
        {"a readable depth buffer is a render target",
         [](GraphicsDeviceSettings&, DisplayMode& m) { m.m_nDepthIsTexture = 1; }, true,
         [](CGraphicsDevice* p) {
             ASSERT_NE(p->GetDepthTarget(), nullptr);
             EXPECT_EQ(p->GetDepthSurface(), &p->GetDepthTarget()->m_pSurfaces[0]);
         }},
        {"size overrides unlike the mode make a separate back buffer",
         [](GraphicsDeviceSettings& s, DisplayMode& m) {
             s.m_presentation.m_nWidthOverride = 1920;
             s.m_presentation.m_nHeightOverride = 1080;
             m.m_nWidth = 1280;
             m.m_nHeight = 720;
         },
         true,
         [](CGraphicsDevice* p) {
             EXPECT_EQ(p->GetSwapChain()->Desc().width, 1920u);
             EXPECT_EQ(p->GetSwapChain()->Desc().height, 1080u);
             ASSERT_NE(p->GetBackBufferTarget(), nullptr);
             EXPECT_EQ(p->GetColourSurface(), &p->GetBackBufferTarget()->m_pSurfaces[0]);
             EXPECT_EQ(p->GetColourSurface()->m_nWidth, 1280u);
             EXPECT_EQ(p->GetSwapChainSurface()->m_nWidth, 1920u);
         }},
        {"the separate back buffer byte asks for one at the mode's size",
         [](GraphicsDeviceSettings& s, DisplayMode&) { s.m_presentation.m_nSeparateBackBuffer = 1; }, true,
         [](CGraphicsDevice* p) { EXPECT_NE(p->GetBackBufferTarget(), nullptr); }},
        {"without a refresh rate source the swap chain runs at 60 Hz",
         [](GraphicsDeviceSettings&, DisplayMode&) {}, true,
         [](CGraphicsDevice* p) {
             EXPECT_EQ(p->GetSwapChain()->Desc().mode.refreshNumerator, 60u);
             EXPECT_EQ(p->GetSwapChain()->Desc().mode.refreshDenominator, 1u);
             EXPECT_EQ(p->GetSwapChain()->Desc().bufferUsage, 0x30u);
         }},
        {"a feature level list without 11_0 is refused",
         [](GraphicsDeviceSettings& s, DisplayMode&) {
             static const std::uint32_t anLevels[] = {0xA100};
             s.m_pFeatureLevels = anLevels;
             s.m_nFeatureLevelCount = 1;
         },
         false, [](CGraphicsDevice* p) { EXPECT_EQ(p->GetGpu(), nullptr); }},
    };
    for (const SInitialisationCase& c : cases) {
        SCOPED_TRACE(c.m_pszName);
        GraphicsDeviceSettings settings = m_settings;
        DisplayMode mode;
        mode.m_nWidth = mode.m_nRequestedWidth = 320;
        mode.m_nHeight = mode.m_nRequestedHeight = 180;
        c.m_change(settings, mode);
        CGraphicsDevice* const pDevice = CreateGraphicsDevice(&settings, &m_allocator);
        ASSERT_NE(pDevice, nullptr);
        EXPECT_EQ(InitializeGraphicsDevice(pDevice, &mode, nullptr), c.m_bSucceeds);
        c.m_check(pDevice);
        ReleaseLocked(pDevice);
        ASSERT_EQ(GetGraphicsDevice(), nullptr);
        EXPECT_EQ(m_allocator.GetLiveBlocks(), 0);
    }
}

TEST_F(DeviceTest, EveryFailedCreationDuringInitialisationIsReportedAndLeavesTheDeviceReInitialisable)
{
    // Count the creations of a whole initialisation, then fail each in turn.
    CGraphicsDevice* const pCounting = CreateInitialised();
    ASSERT_NE(pCounting, nullptr);
    const std::uint32_t nCreations = LastFaultingDevice()->CreationCount();
    ReleaseLocked(pCounting);
    ASSERT_GT(nCreations, 20u);

    for (std::uint32_t nFailing = 1; nFailing <= nCreations; ++nFailing) {
        SCOPED_TRACE(nFailing);
        m_sink.m_codes.clear();
        ScriptNextFaultingDevice(nFailing);
        CGraphicsDevice* const pDevice = Create();
        ASSERT_NE(pDevice, nullptr);
        EXPECT_FALSE(InitializeGraphicsDevice(pDevice, &m_mode, nullptr));
        EXPECT_EQ(m_sink.m_codes, std::vector<std::int32_t>{static_cast<std::int32_t>(Result::OutOfMemory)});
        EXPECT_TRUE(InitializeGraphicsDevice(pDevice, &m_mode, nullptr));
        EXPECT_NE(pDevice->GetBuiltInPixelShader(9), nullptr);
        ReleaseLocked(pDevice);
        ASSERT_EQ(GetGraphicsDevice(), nullptr);
        EXPECT_EQ(m_allocator.GetLiveBlocks(), 0);
    }
}

TEST_F(DeviceTest, ReInitialisationRecreatesEveryObjectAndTheShadowsAtTheirSizes)
{
    CGraphicsDevice* const pDevice = CreateInitialised();
    ASSERT_NE(pDevice, nullptr);
    CDisplayListExecutor* const pExecutor = CreateDeferredExecutor(pDevice, nullptr, nullptr, false);
    ASSERT_NE(pExecutor, nullptr);
    ASSERT_TRUE(GrowConstantBufferSlot(pDevice, 4, 3, 2048));
    EXPECT_EQ(pExecutor->GetShadowSize(4, 3), 2048u);
    host::gpu::IGpuDevice* const pGpu = pDevice->GetGpu();
    const host::gpu::CGpuSwapChain* const pSwapChain = pDevice->GetSwapChain();

    DisplayMode bigger = m_mode;
    bigger.m_nWidth = 640;
    bigger.m_nHeight = 360;
    bigger.m_nDepthIsTexture = 1;
    ASSERT_TRUE(InitializeGraphicsDevice(pDevice, &bigger, nullptr));
    EXPECT_EQ(pDevice->GetGpu(), pGpu);
    EXPECT_EQ(pDevice->GetSwapChain(), pSwapChain);
    EXPECT_EQ(CountCalls(pGpu, GpuCall::ResizeBuffers), 1u);
    EXPECT_EQ(pDevice->GetSwapChain()->Desc().width, 640u);
    EXPECT_EQ(pDevice->GetColourSurface()->m_nWidth, 640u);
    EXPECT_NE(pDevice->GetDepthTarget(), nullptr);
    EXPECT_EQ(pDevice->GetDisplayMode().m_nWidth, 640u);
    EXPECT_EQ(pDevice->GetTimingSetCount(), 4u);
    EXPECT_NE(pDevice->GetBuiltInVertexShader(), nullptr);
    EXPECT_EQ(pDevice->GetConstantBufferSize(4, 3), 2048u);
    EXPECT_EQ(pDevice->GetShadowSize(4, 3), 2048u);
    EXPECT_EQ(pExecutor->GetShadowSize(4, 3), 2048u);
    // Going fullscreen and back changes the swap chain's state.
    PresentationParameters fullscreen = pDevice->GetPresentation();
    fullscreen.m_nWindowed = 0;
    ASSERT_TRUE(InitializeGraphicsDevice(pDevice, &bigger, &fullscreen));
    EXPECT_TRUE(pDevice->GetSwapChain()->IsFullscreen());
    EXPECT_EQ(pDevice->GetSettings().m_presentation.m_nWindowed, 0);
    EXPECT_TRUE(HandleDeviceWindowEvent(pDevice, true) == false); // no hook asked for
}

TEST_F(DeviceTest, GrowingAConstantBufferSlotStopsAtTheFirstExecutorThatCannot)
{
    CGraphicsDevice* const pDevice = CreateInitialised();
    ASSERT_NE(pDevice, nullptr);
    CDisplayListExecutor* const pFirst = CreateDeferredExecutor(pDevice, nullptr, nullptr, false);
    CDisplayListExecutor* const pSecond = CreateDeferredExecutor(pDevice, nullptr, nullptr, false);
    CDisplayListExecutor* const pUnlinked = CreateDeferredExecutor(pDevice, nullptr, nullptr, true);
    ASSERT_TRUE(pFirst && pSecond && pUnlinked);
    EXPECT_EQ(pDevice->GetNextExecutor(), pFirst);
    EXPECT_EQ(pFirst->GetNextExecutor(), pSecond);
    EXPECT_EQ(pSecond->GetNextExecutor(), nullptr);

    ASSERT_TRUE(GrowConstantBufferSlot(pDevice, 0, 1, 1024));
    m_sink.m_codes.clear();
    m_allocator.FailAfter(1); // the device's shadow is made, the first deferred executor's is not
    EXPECT_FALSE(GrowConstantBufferSlot(pDevice, 0, 1, 3072));
    m_allocator.FailAfter(-1);
    EXPECT_TRUE(m_sink.m_codes.empty()); // memory, not a GPU call, ran out
    EXPECT_EQ(pDevice->GetConstantBufferSize(0, 1), 1024u);
    EXPECT_EQ(pDevice->GetShadowSize(0, 1), 3072u);
    EXPECT_EQ(pFirst->GetShadowSize(0, 1), 1024u);
    EXPECT_EQ(pSecond->GetShadowSize(0, 1), 1024u);
    EXPECT_EQ(pUnlinked->GetShadowSize(0, 1), 0u);
    EXPECT_FALSE(GrowConstantBufferSlot(pDevice, 6, 0, 1024));
    EXPECT_FALSE(GrowConstantBufferSlot(pDevice, 0, 14, 1024));

    // A new executor starts with every recorded size; a failure drops it.
    CDisplayListExecutor* const pLate = CreateDeferredExecutor(pDevice, nullptr, nullptr, true);
    ASSERT_NE(pLate, nullptr);
    EXPECT_EQ(pLate->GetShadowSize(0, 1), 1024u);
    ReleaseLocked(pLate);
    ReleaseLocked(pUnlinked);
    m_allocator.FailAfter(1); // the executor's block is had, its shadow is not
    EXPECT_EQ(CreateDeferredExecutor(pDevice, nullptr, nullptr, false), nullptr);
    m_allocator.FailAfter(-1);
    EXPECT_EQ(pSecond->GetNextExecutor(), nullptr);
}

TEST_F(DeviceTest, MemoryCountersReturnToWhereTheyWereWhenEveryObjectIsGone)
{
    CGraphicsDevice* const pDevice = CreateInitialised();
    ASSERT_NE(pDevice, nullptr);
    std::int64_t anBefore[kMemoryCounterCount];
    for (std::uint32_t i = 0; i < kMemoryCounterCount; ++i) anBefore[i] = pDevice->GetMemory(EMemoryCounter(i));
    auto delta = [&](EMemoryCounter e) { return pDevice->GetMemory(e) - anBefore[e]; };

    VertexBufferObject* const pStatic = CreateVertexBuffer(pDevice, nullptr, 96, 0);
    VertexBufferObject* const pDynamic = CreateVertexBuffer(pDevice, nullptr, 64, 1);
    IndexBufferObject* const pIndices = CreateIndexBuffer(pDevice, nullptr, 30, 1, 0);
    ConstantBufferObject* const pConstants = CreateConstantBufferOne(pDevice, 20);
    TextureObject* const pTexture = CreateTexture(pDevice, 8, 4, 2, 0, 0);
    TextureObject* const pTarget = CreateRenderTarget(pDevice, 8, 8, 1, 0, 0, 0);
    CubeTextureObject* const pCube = CreateCubeTexture(pDevice, 4, 1, 0, 0);
    VolumeTextureObject* const pVolume = CreateTexture3D(pDevice, 4, 4, 4, 1, 0, 0);
    ASSERT_TRUE(pStatic && pDynamic && pIndices && pConstants && pTexture && pTarget && pCube && pVolume);
    EXPECT_EQ(delta(kMemoryStaticBuffers), 96 + 30);
    EXPECT_EQ(delta(kMemoryDynamicBuffers), 64 + 20);
    EXPECT_EQ(delta(kMemoryStaticTextures), (8 * 4 + 4 * 2) * 4 + 4 * 4 * 6 * 4 + 4 * 4 * 4 * 4);
    EXPECT_EQ(delta(kMemoryDynamicTextures), 8 * 8 * 4);

    // A duplicate is not counted, and subtracts nothing when it goes.
    TextureObject* const pDuplicate = DuplicateTextureObject(pTexture);
    ASSERT_NE(pDuplicate, nullptr);
    EXPECT_EQ(delta(kMemoryStaticTextures), (8 * 4 + 4 * 2) * 4 + 4 * 4 * 6 * 4 + 4 * 4 * 4 * 4);
    pDuplicate->Release();

    TextureSlotTable* const pTable = CreateTextureSlotTable(pDevice, nullptr, 2);
    ASSERT_NE(pTable, nullptr);
    pDevice->AddMemory(kMemoryStaticTextures, 500);
    pTable->m_nLoadedBytes = 500;

    for (CResource* pObject : std::initializer_list<CResource*>{pStatic, pDynamic, pIndices, pConstants, pTexture,
                                                                pTarget, pCube, pVolume, pTable})
        EXPECT_EQ(pObject->Release(), 0);
    for (std::uint32_t i = 0; i < kMemoryCounterCount; ++i) EXPECT_EQ(delta(EMemoryCounter(i)), 0) << i;

    // Teardown takes the device's own objects off too, and unlinks them.
    ReleaseDeviceObjects(pDevice);
    EXPECT_EQ(pDevice->GetVertexDeclarations(), nullptr);
    for (std::uint32_t i = 0; i < kMemoryCounterCount; ++i) EXPECT_EQ(pDevice->GetMemory(EMemoryCounter(i)), 0) << i;
}

TEST_F(DeviceTest, DefaultHooksDescribeFormatsAndAskForDepthCopies)
{
    CGraphicsDevice* const pDevice = Create();
    ASSERT_NE(pDevice, nullptr);
    std::uint32_t anFormats[6];
    const std::uint32_t nCode = 0;
    EXPECT_EQ(pDevice->m_pfnDescribeFormat(anFormats, &nCode, pDevice->m_nDescribeFormatUser), 0u);
    const std::uint32_t anExpected[6] = {27, 28, 29, 28, 29, 28};
    EXPECT_EQ(std::memcmp(anFormats, anExpected, sizeof anExpected), 0);

    struct SOptionCase {
        std::uint32_t m_nKind, m_nFormat;
        std::uint8_t m_nReserved;
        std::uint8_t m_nExpected;
    };
    for (const SOptionCase& c : {SOptionCase{0, 5, 0, 1}, SOptionCase{3, 19, 0, 1}, SOptionCase{1, 5, 0, 0},
                                 SOptionCase{0, 0, 0, 0}, SOptionCase{0, 5, 1, 0}}) {
        RenderTargetRequest request;
        request.m_nKind = c.m_nKind;
        request.m_nFormat = c.m_nFormat;
        request.m_nReserved = c.m_nReserved;
        std::uint8_t nOut = 9;
        pDevice->m_pfnRenderTargetOption(&nOut, &request, 0);
        EXPECT_EQ(nOut, c.m_nExpected) << c.m_nKind << " " << c.m_nFormat;
    }
}

} // namespace
} // namespace gfxtest

namespace gfxtest {
namespace {

TEST_F(DeviceTest, TheHookedWindowGoesFullscreenAgainWhenActivated)
{
    m_settings.m_nHookFlags = 1;
    m_settings.m_presentation.m_nWindowed = 0;
    vexa::CGraphicsDevice* const pDevice = CreateInitialised();
    ASSERT_NE(pDevice, nullptr);
    host::gpu::CGpuSwapChain* const pSwapChain = pDevice->GetSwapChain();
    ASSERT_EQ(pSwapChain->SetFullscreenState(false), host::gpu::Result::Ok); // the window lost its screen
    EXPECT_TRUE(vexa::HandleDeviceWindowEvent(pDevice, false));
    EXPECT_FALSE(pSwapChain->IsFullscreen());
    EXPECT_TRUE(vexa::HandleDeviceWindowEvent(pDevice, true));
    EXPECT_TRUE(pSwapChain->IsFullscreen());

    // A windowed presentation is left alone.
    vexa::PresentationParameters windowed = pDevice->GetPresentation();
    windowed.m_nWindowed = 1;
    ASSERT_TRUE(vexa::InitializeGraphicsDevice(pDevice, &m_mode, &windowed));
    EXPECT_FALSE(vexa::HandleDeviceWindowEvent(pDevice, true));
}

// The hooked window is a real SDL window (dummy video driver); its focus
// events reach the device through the watch it installs at its first
// initialisation and removes at teardown.
class HookedWindowTest : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        m_pWindow = SDL_CreateWindow("hooked", 0, 0, 320, 180, SDL_WINDOW_HIDDEN);
        ASSERT_NE(m_pWindow, nullptr) << SDL_GetError();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        m_settings.m_pHookedWindow = m_pWindow;
    }
    void TearDown() override
    {
        DeviceTest::TearDown();
        if (m_pWindow) SDL_DestroyWindow(m_pWindow);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    void PushWindowEvent(Uint8 nEvent)
    {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = SDL_GetWindowID(m_pWindow);
        event.window.event = nEvent;
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
    void PushFocus(bool bGained)
    {
        PushWindowEvent(bGained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST);
    }

    SDL_Window* m_pWindow = nullptr;
};

TEST_F(HookedWindowTest, FocusEventsRunTheActivationRuleInFullscreenOnly)
{
    struct Case {
        const char* m_pszName;
        std::uint8_t m_nHookFlags;
        std::uint8_t m_nWindowed;
        bool m_bActs;
    };
    const Case cases[] = {
        {"hooked fullscreen", 1, 0, true},
        {"hooked windowed", 1, 1, false},
        {"not hooked", 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pszName);
        m_settings.m_nHookFlags = c.m_nHookFlags;
        m_settings.m_presentation.m_nWindowed = c.m_nWindowed;
        vexa::CGraphicsDevice* const pDevice = CreateInitialised();
        ASSERT_NE(pDevice, nullptr);
        EXPECT_EQ(pDevice->GetHookedWindow(), c.m_nHookFlags ? m_pWindow : nullptr);
        host::gpu::CGpuSwapChain* const pSwapChain = pDevice->GetSwapChain();
        ASSERT_EQ(pSwapChain->SetFullscreenState(false), Result::Ok); // the window lost its screen

        PushFocus(false);
        EXPECT_EQ(pDevice->GetHookedWindowShow(),
                  c.m_bActs ? vexa::EHookedWindowShow::kMinimised : vexa::EHookedWindowShow::kUntouched);
        EXPECT_FALSE(pSwapChain->IsFullscreen());
        PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED); // not an activation message: changes nothing
        PushFocus(true);
        EXPECT_EQ(pDevice->GetHookedWindowShow(),
                  c.m_bActs ? vexa::EHookedWindowShow::kRestored : vexa::EHookedWindowShow::kUntouched);
        EXPECT_EQ(pSwapChain->IsFullscreen(), c.m_bActs);

        // The messages stay queued for the window's own handling.
        std::uint32_t nQueued = 0;
        host::WindowMessage message;
        while (host::PollSdlWindowMessage(message)) ++nQueued;
        EXPECT_EQ(nQueued, 3u);
        vexa::ReleaseLocked(pDevice);
        ASSERT_EQ(vexa::GetGraphicsDevice(), nullptr);
    }
}

TEST_F(HookedWindowTest, TheWatchGoesWithTheDeviceAndSurvivesReinitialisation)
{
    m_settings.m_nHookFlags = 1;
    m_settings.m_presentation.m_nWindowed = 0;
    vexa::CGraphicsDevice* const pDevice = CreateInitialised();
    ASSERT_NE(pDevice, nullptr);
    ASSERT_TRUE(vexa::InitializeGraphicsDevice(pDevice, &m_mode, nullptr));
    PushFocus(false);
    EXPECT_EQ(pDevice->GetHookedWindowShow(), vexa::EHookedWindowShow::kMinimised);
    vexa::ReleaseLocked(pDevice);
    ASSERT_EQ(vexa::GetGraphicsDevice(), nullptr);
    // A focus change after teardown reaches no device (AddressSanitizer
    // would see a use of the freed device).
    PushFocus(true);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

TEST_F(HookedWindowTest, WithoutAHookedWindowThePresentationWindowIsWatched)
{
    // The headless back-end presents offscreen whatever the window; only
    // the hook reads it here.
    m_settings.m_pHookedWindow = nullptr;
    m_settings.m_presentation.m_pWindow = m_pWindow;
    m_settings.m_presentation.m_nWindowed = 0;
    m_settings.m_nHookFlags = 1;
    vexa::CGraphicsDevice* const pDevice = CreateInitialised();
    ASSERT_NE(pDevice, nullptr);
    EXPECT_EQ(pDevice->GetHookedWindow(), m_pWindow);
    PushFocus(false);
    EXPECT_EQ(pDevice->GetHookedWindowShow(), vexa::EHookedWindowShow::kMinimised);

    // Neither window: nothing to watch, and a focus change reaches nothing.
    vexa::ReleaseLocked(pDevice);
    m_settings.m_presentation.m_pWindow = nullptr;
    vexa::CGraphicsDevice* const pOffscreen = CreateInitialised();
    ASSERT_NE(pOffscreen, nullptr);
    EXPECT_EQ(pOffscreen->GetHookedWindow(), nullptr);
    PushFocus(false);
    EXPECT_EQ(pOffscreen->GetHookedWindowShow(), vexa::EHookedWindowShow::kUntouched);
}

} // namespace
} // namespace gfxtest
