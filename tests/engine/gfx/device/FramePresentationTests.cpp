// The end of a frame and the back buffers over the headless back-end:
// PresentFrame's order (the frame's replayed work reaches the buffer before
// the present) and its requests, the deferred-release list, the resize with
// its render-thread waits and failures, the letterbox rectangle and the
// commands of the letterbox copy, and the adoption of external targets
// with its format tables.

#include "engine/gfx/device/FramePresentation.h"

#include "engine/gfx/device/DisplayListCommands.h"
#include "engine/gfx/device/DisplayListSegments.h"
#include "engine/gfx/device/GraphicsDevice.h"
#include "engine/gfx/device/RenderTargetSets.h"
#include "engine/gfx/device/RenderTargets.h"
#include "engine/gfx/device/ShaderObjects.h"
#include "engine/gfx/device/ShaderParameterBinding.h"
#include "engine/gfx/device/Textures.h"
#include "tests/engine/gfx/device/DeviceTestSupport.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace vexa;
using host::gpu::Format;
using host::gpu::GpuCall;
using host::gpu::GpuRef;

class FramePresentationTest : public gfxtest::DeviceTest {
protected:
    // A device at 320 x 180 whose back buffer is nBackWidth x nBackHeight
    // (0: the mode's).
    CGraphicsDevice* CreateWithBackBuffer(std::int32_t nBackWidth, std::int32_t nBackHeight)
    {
        m_settings.m_presentation.m_nWidthOverride = nBackWidth;
        m_settings.m_presentation.m_nHeightOverride = nBackHeight;
        return CreateInitialised();
    }

    // Records a frame that clears the colour surface to nColour (ABGR
    // bytes as the clear takes them: byte 0 red).
    static void RecordClearedFrame(CGraphicsDevice* pDevice, std::uint32_t nColour)
    {
        CDisplayListSegments* const pSegments = pDevice->GetSegments();
        ASSERT_NE(pSegments, nullptr);
        std::uint32_t anBegin[3] = {CommandWord(kCmdBeginFrame, kClearColour, 0), nColour, 0};
        PutFloat(anBegin + 2, 1.0f);
        ASSERT_TRUE(pSegments->Record(anBegin, 3));
        const std::uint32_t anEnd[2] = {CommandWord(kCmdEndFrame), 0};
        ASSERT_TRUE(pSegments->Record(anEnd, 2));
    }

    std::uint32_t CountCalls(GpuCall eCall) const
    {
        std::uint32_t n = 0;
        for (const host::gpu::GpuCallRecord& record : Calls()) n += record.call == eCall;
        return n;
    }
};

// The command indices of a run of recorded words.
std::vector<std::uint32_t> CommandIndices(const std::uint32_t* pBegin, const std::uint32_t* pEnd)
{
    std::vector<std::uint32_t> indices;
    for (const std::uint32_t* p = pBegin; p < pEnd;) {
        const std::uint32_t nWords = DisplayListCommandWords(p);
        if (nWords == 0) break;
        indices.push_back(p[0] & 0xFFFF);
        p += nWords;
    }
    return indices;
}

// ---- PresentFrame ------------------------------------------------------------------

TEST_F(FramePresentationTest, PresentShowsTheFramesReplayedWorkAndStartsTheNextRecording)
{
    CGraphicsDevice* const pDevice = CreateInitialised();
    ASSERT_NE(pDevice, nullptr);
    CDisplayListSegments* const pSegments = pDevice->GetSegments();
    ASSERT_NE(pSegments, nullptr);
    const std::uint32_t nPushed = pSegments->GetPushedCount();
    RecordClearedFrame(pDevice, 0xFF0000FFu); // opaque red
    const std::uint64_t nPresents = pDevice->GetSwapChain()->PresentCount();

    EXPECT_NE(PresentFrame(pDevice, nullptr), 0);

    // The frame's segment went to the render thread, and its command list
    // ran on the immediate context before the flush and the present.
    EXPECT_GT(pSegments->GetPushedCount(), nPushed);
    EXPECT_EQ(pSegments->GetSideQueueDone(), pSegments->GetSideQueueCount());
    EXPECT_GT(pSegments->GetLastFrameStatistics().m_nBytesRecorded, 0u);
    EXPECT_EQ(pSegments->GetFrameStatistics().m_nBytesRecorded, 0u);
    EXPECT_EQ(pDevice->GetSwapChain()->PresentCount(), nPresents + 1);
    const std::vector<host::gpu::GpuCallRecord>& calls = Calls();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[calls.size() - 2].call, GpuCall::Flush);
    EXPECT_EQ(calls.back().call, GpuCall::Present);
    std::vector<std::uint8_t> pixels;
    std::uint32_t nWidth = 0, nHeight = 0;
    ASSERT_EQ(pDevice->GetSwapChain()->ReadPresentedImage(&pixels, &nWidth, &nHeight), host::gpu::Result::Ok);
    ASSERT_EQ(pixels.size(), std::size_t{320} * 180 * 4);
    // B8G8R8A8: the red clear shows as red in every pixel.
    EXPECT_EQ(pixels[0], 0);
    EXPECT_EQ(pixels[2], 255);
    EXPECT_EQ(pixels[3], 255);
    EXPECT_EQ(std::memcmp(pixels.data(), pixels.data() + pixels.size() - 4, 4), 0);
    // Recording starts again at the buffer base.
    EXPECT_EQ(pSegments->GetSegmentStart(), pSegments->GetBufferBase());
}

TEST_F(FramePresentationTest, PresentRequestsChooseTheChainAndTheInterval)
{
    CGraphicsDevice* const pDevice = CreateInitialised();
    ASSERT_NE(pDevice, nullptr);
    host::gpu::SwapChainDesc desc = pDevice->GetSwapChain()->Desc();
    GpuRef<host::gpu::CGpuSwapChain> alternate;
    ASSERT_EQ(pDevice->GetGpu()->CreateSwapChain(desc, &alternate), host::gpu::Result::Ok);
    struct Case {
        const char* m_pszName;
        bool m_bRequest;
        PresentRequest m_request;
        std::uint64_t m_nOwnPresents;       // shown by the device's chain
        std::uint64_t m_nAlternatePresents; // shown by the alternate chain
        std::uint32_t m_nPresentCalls;      // Present calls of either
    };
    const Case cases[] = {
        {"no request: the settings' default, the device's chain", false, {}, 1, 0, 1},
        {"flag clear: the device's chain", true, {0, alternate.Get()}, 1, 0, 1},
        {"flag set with an alternate chain: that chain", true, {1, alternate.Get()}, 0, 1, 1},
        {"flag set without one: a test present that shows nothing", true, {1, nullptr}, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pszName);
        const std::uint64_t nOwn = pDevice->GetSwapChain()->PresentCount();
        const std::uint64_t nAlternate = alternate->PresentCount();
        const std::uint32_t nCalls = CountCalls(GpuCall::Present);
        PresentFrame(pDevice, c.m_bRequest ? &c.m_request : nullptr);
        EXPECT_EQ(pDevice->GetSwapChain()->PresentCount() - nOwn, c.m_nOwnPresents);
        EXPECT_EQ(alternate->PresentCount() - nAlternate, c.m_nAlternatePresents);
        EXPECT_EQ(CountCalls(GpuCall::Present) - nCalls, c.m_nPresentCalls);
    }
}

TEST_F(FramePresentationTest, PresentEmptiesTheDeferredReleaseList)
{
    CGraphicsDevice* const pDevice = CreateInitialised();
    ASSERT_NE(pDevice, nullptr);
    const std::int64_t nBefore = pDevice->GetMemory(kMemoryDynamicTextures) + pDevice->GetMemory(kMemoryStaticTextures);
    TextureObject* const pTexture = CreateTexture(pDevice, 64, 64, 1, 0, 1);
    ASSERT_NE(pTexture, nullptr);
    ASSERT_TRUE(pDevice->DeferRelease(kReleaseTexture, pTexture));
    // An entry of no known kind is dropped, not handed to a routine.
    int nStranger = 0;
    ASSERT_TRUE(pDevice->DeferRelease(kDeferredReleaseKindCount, &nStranger));
    EXPECT_EQ(pDevice->GetDeferredReleaseCount(), 2u);

    PresentFrame(pDevice, nullptr);

    EXPECT_EQ(pDevice->GetDeferredReleaseCount(), 0u);
    // The texture went to its destroy routine: its memory is uncounted and
    // freed (the fixture's allocator sees no leak at the end).
    EXPECT_EQ(pDevice->GetMemory(kMemoryDynamicTextures) + pDevice->GetMemory(kMemoryStaticTextures), nBefore);
}

TEST_F(FramePresentationTest, ReleasingTheDeviceObjectsDestroysDeferredEntries)
{
    CGraphicsDevice* const pDevice = CreateInitialised();
    ASSERT_NE(pDevice, nullptr);
    TextureObject* const pTexture = CreateTexture(pDevice, 16, 16, 1, 0, 1);
    ASSERT_NE(pTexture, nullptr);
    ASSERT_TRUE(pDevice->DeferRelease(kReleaseTexture, pTexture));
    // Re-initialising releases the device objects first: the entry is
    // destroyed there, not forgotten (the allocator would report the leak).
    ASSERT_TRUE(InitializeGraphicsDevice(pDevice, &m_mode, nullptr));
    EXPECT_EQ(pDevice->GetDeferredReleaseCount(), 0u);
}

TEST_F(FramePresentationTest, PresentWithoutADeviceDoesNothing)
{
    EXPECT_EQ(PresentFrame(nullptr, nullptr), 0);
    EXPECT_FALSE(ResizeBackBuffers(nullptr, 1));
    EXPECT_FALSE(DrawBackBufferLetterboxed(nullptr));
    EXPECT_FALSE(AdoptCurrentRenderTargets(nullptr));
    // A device made but not initialised has no context nor chain.
    CGraphicsDevice* const pDevice = Create();
    ASSERT_NE(pDevice, nullptr);
    EXPECT_NE(PresentFrame(pDevice, nullptr), 0);
    EXPECT_FALSE(ResizeBackBuffers(pDevice, 1));
    EXPECT_FALSE(AdoptCurrentRenderTargets(pDevice));
}

// ---- ResizeBackBuffers ---------------------------------------------------------------

TEST_F(FramePresentationTest, ResizeWaitsForTheRenderThreadAndOnceMoreForAnotherViewSet)
{
    struct Case {
        const char* m_pszName;
        std::int32_t m_nSrgb;
        std::uint32_t m_nFences; // fences the resize waited on
    };
    const Case cases[] = {
        {"the view set in use: one wait", 1, 1},
        {"another view set: the pending frame first, then the wait", 0, 2},
        {"back again", 1, 2},
    };
    CGraphicsDevice* const pDevice = CreateInitialised();
    ASSERT_NE(pDevice, nullptr);
    CDisplayListSegments* const pSegments = pDevice->GetSegments();
    ASSERT_NE(pSegments, nullptr);
    ASSERT_EQ(pDevice->GetColourSurface()->m_nViewSet, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pszName);
        PresentFrame(pDevice, nullptr);
        const std::uint32_t nSlot = pSegments->GetFrameSlot();
        const std::uint32_t nResizes = CountCalls(GpuCall::ResizeBuffers);
        ASSERT_TRUE(ResizeBackBuffers(pDevice, c.m_nSrgb));
        EXPECT_EQ(pSegments->GetFencesUsed(nSlot), c.m_nFences);
        // Every fence's side entry ran: nothing replayed still uses the old
        // buffers.
        EXPECT_EQ(pSegments->GetSideQueueDone(), pSegments->GetSideQueueCount());
        EXPECT_EQ(CountCalls(GpuCall::ResizeBuffers), nResizes + 1);
        EXPECT_EQ(pDevice->GetSwapChain()->Desc().format, c.m_nSrgb ? Format::B8G8R8A8_Unorm_Srgb
                                                                     : Format::B8G8R8A8_Unorm);
        ASSERT_NE(pDevice->GetColourSurface(), nullptr);
        EXPECT_EQ(pDevice->GetColourSurface(), pDevice->GetSwapChainSurface());
        EXPECT_EQ(pDevice->GetColourSurface()->m_nViewSet, c.m_nSrgb);
        EXPECT_EQ(pDevice->GetDisplayMode().m_nSrgb, static_cast<std::uint32_t>(c.m_nSrgb));
    }
    // The resized buffers present.
    RecordClearedFrame(pDevice, 0xFF00FF00u);
    const std::uint64_t nPresents = pDevice->GetSwapChain()->PresentCount();
    PresentFrame(pDevice, nullptr);
    EXPECT_EQ(pDevice->GetSwapChain()->PresentCount(), nPresents + 1);
}

TEST_F(FramePresentationTest, ResizeWaitsInImmediateReplayAndPastTheFenceCapacity)
{
    struct Case {
        const char* m_pszName;
        bool m_bImmediate;
        bool m_bFencesUsedUp; // the frame slot's fences are all taken: handle 0
    };
    const Case cases[] = {
        {"immediate replay", true, false},
        {"deferred, no fence left", false, true},
        {"immediate, no fence left", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pszName);
        m_settings.m_nMultithreadProtection = c.m_bImmediate ? 1 : 0;
        m_settings.m_presentation.m_displayLists.m_nImmediateReplay = c.m_bImmediate ? 1 : 0;
        CGraphicsDevice* const pDevice = CreateInitialised();
        ASSERT_NE(pDevice, nullptr);
        CDisplayListSegments* const pSegments = pDevice->GetSegments();
        ASSERT_EQ(pSegments->IsImmediateReplay(), c.m_bImmediate);
        RecordClearedFrame(pDevice, 0xFFFF0000u);
        PresentFrame(pDevice, nullptr);
        if (c.m_bFencesUsedUp) {
            while (pSegments->GetFencesUsed(pSegments->GetFrameSlot()) < 8) pSegments->InsertFence();
            ASSERT_EQ(pSegments->InsertFence(), 0u);
        }
        // Work the render thread has not replayed yet when the resize comes.
        std::uint32_t anBegin[3] = {CommandWord(kCmdBeginFrame, kClearColour, 0), 0xFF00FF00u, 0};
        PutFloat(anBegin + 2, 1.0f);
        ASSERT_TRUE(pSegments->Record(anBegin, 3));
        const std::uint32_t anEnd[2] = {CommandWord(kCmdEndFrame), 0};
        ASSERT_TRUE(pSegments->Record(anEnd, 2));
        m_sink.m_codes.clear();
        ASSERT_TRUE(ResizeBackBuffers(pDevice, 0));
        EXPECT_TRUE(m_sink.m_codes.empty());
        // Everything recorded before the resize was replayed, and in
        // deferred replay its command lists executed.
        EXPECT_EQ(pSegments->GetTakenCount(), pSegments->GetPushedCount());
        if (!c.m_bImmediate) {
            EXPECT_EQ(pSegments->GetSideQueueDone(), pSegments->GetSideQueueCount());
        }
        EXPECT_EQ(pDevice->GetColourSurface()->m_nViewSet, 0);
        PresentFrame(pDevice, nullptr);
        while (CGraphicsDevice* const p = GetGraphicsDevice()) ReleaseLocked(p);
    }
}

TEST_F(FramePresentationTest, ResizeFollowsTheOverridesWithASeparateTargetOfTheModeSize)
{
    CGraphicsDevice* const pDevice = CreateWithBackBuffer(400, 180);
    ASSERT_NE(pDevice, nullptr);
    ASSERT_TRUE(ResizeBackBuffers(pDevice, 0));
    EXPECT_EQ(pDevice->GetSwapChain()->Desc().width, 400u);
    EXPECT_EQ(pDevice->GetSwapChain()->Desc().height, 180u);
    ASSERT_NE(pDevice->GetSwapChainSurface(), nullptr);
    EXPECT_EQ(pDevice->GetSwapChainSurface()->m_nWidth, 400u);
    ASSERT_NE(pDevice->GetBackBufferTarget(), nullptr);
    EXPECT_EQ(pDevice->GetColourSurface(), &pDevice->GetBackBufferTarget()->m_pSurfaces[0]);
    EXPECT_EQ(pDevice->GetColourSurface()->m_nWidth, 320u);
    EXPECT_EQ(pDevice->GetColourSurface()->m_nHeight, 180u);
    EXPECT_EQ(pDevice->GetColourSurface()->m_nViewSet, 0);
}

TEST_F(FramePresentationTest, ResizeFailuresAreReportedAndLeaveTheSurfacesReleased)
{
    CGraphicsDevice* const pDevice = CreateInitialised();
    ASSERT_NE(pDevice, nullptr);
    {
        // An outside reference on the old buffer makes the resize fail.
        GpuRef<host::gpu::CGpuTexture> held;
        ASSERT_EQ(pDevice->GetSwapChain()->GetBuffer(0, &held), host::gpu::Result::Ok);
        m_sink.m_codes.clear();
        EXPECT_FALSE(ResizeBackBuffers(pDevice, 1));
        EXPECT_EQ(m_sink.m_codes.size(), 1u);
        EXPECT_EQ(pDevice->GetColourSurface(), nullptr);
        EXPECT_EQ(pDevice->GetSwapChainSurface(), nullptr);
    }
    // With the reference gone the next resize succeeds.
    ASSERT_TRUE(ResizeBackBuffers(pDevice, 1));
    ASSERT_NE(pDevice->GetColourSurface(), nullptr);
    // A view that cannot be made for the new buffer fails the resize too.
    gfxtest::LastFaultingDevice()->FailCreation(1);
    m_sink.m_codes.clear();
    EXPECT_FALSE(ResizeBackBuffers(pDevice, 1));
    EXPECT_FALSE(m_sink.m_codes.empty());
    EXPECT_EQ(pDevice->GetColourSurface(), nullptr);
    EXPECT_EQ(pDevice->GetDisplayMode().m_nSrgb, 1u);
}

// ---- Letterbox -------------------------------------------------------------------------

TEST(LetterboxRectTest, KeepsTheModesAspectWithBarsOnTheLongerSide)
{
    struct Case {
        float W, H, w, h;
        LetterboxRect m_expected;
    };
    const Case cases[] = {
        // Wider back buffer: bars left and right.
        {400, 180, 320, 180, {40, 0, 360, 180}},
        {1920, 1080, 1280, 720, {0, 0, 1920, 1080}}, // same aspect: no bars
        {2560, 1080, 1920, 1080, {320, 0, 2240, 1080}},
        // Taller back buffer: bars above and below.
        {320, 240, 320, 180, {0, 30, 320, 210}},
        {1280, 1024, 1920, 1080, {0, 152, 1280, 872}},
        // No size to keep an aspect of: the whole back buffer.
        {400, 180, 0, 180, {0, 0, 400, 180}},
        {400, 180, 320, 0, {0, 0, 400, 180}},
        {0, 0, 320, 180, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.W << "x" << c.H << " for " << c.w << "x" << c.h);
        const LetterboxRect rect = ComputeLetterboxRect(c.W, c.H, c.w, c.h);
        EXPECT_FLOAT_EQ(rect.m_fLeft, c.m_expected.m_fLeft);
        EXPECT_FLOAT_EQ(rect.m_fTop, c.m_expected.m_fTop);
        EXPECT_FLOAT_EQ(rect.m_fRight, c.m_expected.m_fRight);
        EXPECT_FLOAT_EQ(rect.m_fBottom, c.m_expected.m_fBottom);
    }
}

class LetterboxCopyTest : public FramePresentationTest {
protected:
    // Marks the open segment's cursor so that the words recorded after it
    // can be read.
    void Capture(CGraphicsDevice* pDevice)
    {
        ASSERT_NE(pDevice->GetSegments(), nullptr);
        m_pCaptured = pDevice;
        m_pBegin = pDevice->GetSegments()->GetCursor()->m_pNext;
    }
    const std::uint32_t* End() const { return m_pCaptured->GetSegments()->GetCursor()->m_pNext; }
    std::size_t Recorded() const { return static_cast<std::size_t>(End() - m_pBegin); }
    // The first command of an index in the captured words.
    const std::uint32_t* Find(std::uint32_t nIndex) const
    {
        for (const std::uint32_t* p = m_pBegin; p < End(); p += DisplayListCommandWords(p))
            if ((p[0] & 0xFFFF) == nIndex) return p;
        return nullptr;
    }

    CGraphicsDevice* m_pCaptured = nullptr;
    const std::uint32_t* m_pBegin = nullptr;
};

TEST_F(LetterboxCopyTest, NothingIsRecordedWithoutASeparateBackBuffer)
{
    CGraphicsDevice* const pDevice = CreateWithBackBuffer(0, 0);
    ASSERT_NE(pDevice, nullptr);
    ASSERT_EQ(pDevice->GetBackBufferTarget(), nullptr);
    Capture(pDevice);
    EXPECT_FALSE(DrawBackBufferLetterboxed(pDevice));
    EXPECT_EQ(Recorded(), 0u);
}

TEST_F(LetterboxCopyTest, TheCopyRecordsTheGammaRectangleIntoTheSwapChainBuffer)
{
    struct Case {
        const char* m_pszName;
        std::uint8_t m_nWindowed;
        float m_fGamma;
    };
    const Case cases[] = {{"in a window the device's gamma", 1, 2.2f}, {"in full screen 1.0", 0, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pszName);
        m_settings.m_presentation.m_nWindowed = c.m_nWindowed;
        CGraphicsDevice* const pDevice = CreateWithBackBuffer(400, 180);
        ASSERT_NE(pDevice, nullptr);
        ASSERT_NE(pDevice->GetBackBufferTarget(), nullptr);
        pDevice->SetGamma(2.2f);
        Capture(pDevice);
        ASSERT_TRUE(DrawBackBufferLetterboxed(pDevice));

        const std::vector<std::uint32_t> expected = {
            kCmdPushRenderTargets, kCmdPushRenderState, kCmdSetBlendEnable, kCmdSetAlphaTest, kCmdSetDrawMode,
            kCmdSetConstantsPixel, kCmdBindTexture,     kCmdDrawRect,       kCmdPopRenderState, kCmdPopRenderTargets};
        EXPECT_EQ(CommandIndices(m_pBegin, End()), expected);
        // The swap-chain surface alone, over its whole size, cleared black.
        const std::uint32_t* const pPush = Find(kCmdPushRenderTargets);
        ASSERT_NE(pPush, nullptr);
        EXPECT_EQ(pPush[1] & 0xFFFF, 0x101u);
        EXPECT_EQ((pPush[1] >> 16) & 0xFF, kClearColour);
        EXPECT_EQ(pPush[2], 0xFF000000u);
        EXPECT_EQ(ReadPointer<RenderTargetSurface>(pPush + 4), nullptr);
        EXPECT_EQ(ReadPointer<RenderTargetSurface>(pPush + 6), pDevice->GetSwapChainSurface());
        // Blending and alpha testing off (target 0).
        EXPECT_EQ(*Find(kCmdSetBlendEnable) >> 16, 0u);
        EXPECT_EQ(*Find(kCmdSetAlphaTest) >> 16, 0u);
        // Mode 5 with the gamma shader, and its constant.
        const std::uint32_t* const pMode = Find(kCmdSetDrawMode);
        EXPECT_EQ(pMode[0] >> 16, 5u);
        EXPECT_EQ(ReadPointer<PixelShaderObject>(pMode + 1), pDevice->GetBuiltInPixelShader(9));
        const std::uint32_t* const pGamma = Find(kCmdSetConstantsPixel);
        EXPECT_EQ(pGamma[0] >> 16, 1u);
        EXPECT_EQ(pGamma[1], pDevice->GetBuiltInPixelShader(9)->FindConstantLocation("gamma"));
        EXPECT_FLOAT_EQ(ReadFloat(pGamma + 2), c.m_fGamma);
        // The separate target's texture on pixel slot 0.
        const std::uint32_t* const pBind = Find(kCmdBindTexture);
        EXPECT_EQ((pBind[0] >> 16) & 0xFF, kPixelStage);
        EXPECT_EQ(pBind[0] >> 24, 0u);
        const TextureDescription& target = pDevice->GetBackBufferTarget()->m_description;
        EXPECT_EQ(ReadPointer<host::gpu::CGpuView>(pBind + 3), target.m_views[target.ActiveViewSet()].Get());
        // Into the letterbox rectangle, the whole texture, colour all ones.
        const std::uint32_t* const pRect = Find(kCmdDrawRect);
        const float afExpected[8] = {40, 0, 360, 180, 0, 0, 1, 1};
        for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(ReadFloat(pRect + 1 + i), afExpected[i]) << i;
        EXPECT_EQ(pRect[9], 0xFFFFFFFFu);
        EXPECT_EQ(Find(kCmdPopRenderTargets)[1], 0u);
        m_pCaptured = nullptr;
        while (CGraphicsDevice* const p = GetGraphicsDevice()) ReleaseLocked(p);
    }
}

TEST_F(LetterboxCopyTest, ARefusedSwapChainTargetRecordsNothingMore)
{
    CGraphicsDevice* const pDevice = CreateWithBackBuffer(400, 180);
    ASSERT_NE(pDevice, nullptr);
    // Fill the shadow stack of render-target sets until it refuses.
    RenderTargetSurface* pSwapSurface = pDevice->GetSwapChainSurface();
    int nPushed = 0;
    while (nPushed < 256 && pDevice->SetColorRenderTargets(&pSwapSurface, 1, true, 0, 0)) ++nPushed;
    ASSERT_LT(nPushed, 256);
    Capture(pDevice);
    EXPECT_FALSE(DrawBackBufferLetterboxed(pDevice));
    EXPECT_EQ(Recorded(), 0u);
    while (nPushed-- > 0) pDevice->RecordResolveRenderTargets(0);
}

TEST_F(FramePresentationTest, EveryLetterboxedFrameDrawsItsRectangleAtTheBackBufferSize)
{
    // Deferred replay: each frame is a new command list, whose screen
    // buffers must be mapped with discard again (an append to the previous
    // list's contents is refused, and the rectangle of the second frame
    // would be lost).
    CGraphicsDevice* const pDevice = CreateWithBackBuffer(400, 180);
    ASSERT_NE(pDevice, nullptr);
    CDisplayListSegments* const pSegments = pDevice->GetSegments();
    ASSERT_FALSE(pSegments->IsImmediateReplay());
    for (int nFrame = 0; nFrame < 3; ++nFrame) {
        SCOPED_TRACE(nFrame);
        std::uint32_t anBegin[3] = {CommandWord(kCmdBeginFrame, kClearColour, 0), 0xFF0000FFu, 0};
        PutFloat(anBegin + 2, 1.0f);
        ASSERT_TRUE(pSegments->Record(anBegin, 3));
        ASSERT_TRUE(DrawBackBufferLetterboxed(pDevice));
        const std::uint32_t anEnd[2] = {CommandWord(kCmdEndFrame), 0};
        ASSERT_TRUE(pSegments->Record(anEnd, 2));
        const std::uint32_t nDraws = CountCalls(GpuCall::DrawIndexed);
        m_sink.m_codes.clear();
        PresentFrame(pDevice, nullptr);
        EXPECT_EQ(CountCalls(GpuCall::DrawIndexed), nDraws + 1);
        EXPECT_TRUE(m_sink.m_codes.empty());
        std::vector<std::uint8_t> pixels;
        std::uint32_t nWidth = 0, nHeight = 0;
        ASSERT_EQ(pDevice->GetSwapChain()->ReadPresentedImage(&pixels, &nWidth, &nHeight), host::gpu::Result::Ok);
        EXPECT_EQ(nWidth, 400u);
        EXPECT_EQ(nHeight, 180u);
    }
}

// ---- External render targets ----------------------------------------------------------

TEST(AdoptedFormatTest, ViewFormatsMapToColourAndDepthCodes)
{
    struct ColourCase {
        Format m_eView;
        AdoptedColourFormat m_expected;
    };
    const ColourCase colours[] = {
        {Format::R8G8B8A8_Unorm_Srgb, {0, 1}}, {Format::B8G8R8A8_Unorm, {1, 0}},
        {Format::B8G8R8A8_Unorm_Srgb, {1, 1}}, {Format::R8G8B8A8_Unorm, {0, 0}},
        {Format::R16G16B16A16_Float, {0, 0}},  {Format::Unknown, {0, 0}},
    };
    for (const ColourCase& c : colours) {
        SCOPED_TRACE(static_cast<int>(c.m_eView));
        EXPECT_EQ(GetAdoptedColourFormat(c.m_eView), c.m_expected);
    }
    struct DepthCase {
        Format m_eView;
        std::uint32_t m_nExpected;
    };
    const DepthCase depths[] = {
        {Format::D32_Float_S8X24_Uint, 108}, {Format::D32_Float, 78}, {Format::D24_Unorm_S8_Uint, 5},
        {Format::D16_Unorm, 20},             {Format::R32_Float, 78}, {Format::Unknown, 78},
    };
    for (const DepthCase& c : depths) {
        SCOPED_TRACE(static_cast<int>(c.m_eView));
        EXPECT_EQ(GetAdoptedDepthFormat(c.m_eView), c.m_nExpected);
    }
}

class AdoptTargetsTest : public FramePresentationTest {
protected:
    GpuRef<host::gpu::CGpuView> MakeTarget(std::uint32_t nWidth, std::uint32_t nHeight, Format eFormat, bool bDepth)
    {
        host::gpu::TextureDesc desc;
        desc.dimension = host::gpu::ResourceDimension::Texture2D;
        desc.width = nWidth;
        desc.height = nHeight;
        desc.format = eFormat;
        desc.bindFlags = bDepth ? host::gpu::kBindDepthStencil : host::gpu::kBindRenderTarget;
        GpuRef<host::gpu::CGpuTexture> texture;
        GpuRef<host::gpu::CGpuView> view;
        EXPECT_EQ(m_pDevice->GetGpu()->CreateTexture(desc, nullptr, &texture), host::gpu::Result::Ok);
        if (!texture) return view;
        const host::gpu::ViewKind eKind = bDepth ? host::gpu::ViewKind::DepthStencil : host::gpu::ViewKind::RenderTarget;
        EXPECT_EQ(m_pDevice->GetGpu()->CreateView(eKind, texture.Get(), nullptr, &view), host::gpu::Result::Ok);
        return view;
    }
    void SetUp() override
    {
        FramePresentationTest::SetUp();
        m_pDevice = CreateInitialised();
        ASSERT_NE(m_pDevice, nullptr);
    }
    void Bind(host::gpu::CGpuView* pColour, host::gpu::CGpuView* pDepth)
    {
        ASSERT_EQ(m_pDevice->GetImmediateContext()->SetRenderTargets(pColour ? 1 : 0, &pColour, pDepth),
                  host::gpu::Result::Ok);
    }

    CGraphicsDevice* m_pDevice = nullptr;
};

TEST_F(AdoptTargetsTest, BoundViewsBecomeTheDevicesSurfaces)
{
    GpuRef<host::gpu::CGpuView> colour = MakeTarget(256, 128, Format::R8G8B8A8_Unorm_Srgb, false);
    GpuRef<host::gpu::CGpuView> depth = MakeTarget(256, 128, Format::D24_Unorm_S8_Uint, true);
    ASSERT_TRUE(colour && depth);
    Bind(colour.Get(), depth.Get());
    ASSERT_TRUE(AdoptCurrentRenderTargets(m_pDevice));
    RenderTargetSurface* const pColour = m_pDevice->GetColourSurface();
    ASSERT_NE(pColour, nullptr);
    EXPECT_EQ(pColour->m_targetView.Get(), colour.Get());
    EXPECT_EQ(pColour->m_nWidth, 256u);
    EXPECT_EQ(pColour->m_nHeight, 128u);
    EXPECT_EQ(pColour->m_nFormat, 0u);
    EXPECT_EQ(pColour->m_nViewSet, 1);
    RenderTargetSurface* const pDepth = m_pDevice->GetDepthSurface();
    ASSERT_NE(pDepth, nullptr);
    EXPECT_EQ(pDepth->m_targetView.Get(), depth.Get());
    EXPECT_EQ(pDepth->m_nFormat, 5u);

    // The same views again: the surfaces are kept.
    ASSERT_TRUE(AdoptCurrentRenderTargets(m_pDevice));
    EXPECT_EQ(m_pDevice->GetColourSurface(), pColour);
    EXPECT_EQ(m_pDevice->GetDepthSurface(), pDepth);

    // A new colour view replaces only the colour surface.
    GpuRef<host::gpu::CGpuView> other = MakeTarget(64, 32, Format::B8G8R8A8_Unorm, false);
    Bind(other.Get(), depth.Get());
    ASSERT_TRUE(AdoptCurrentRenderTargets(m_pDevice));
    EXPECT_EQ(m_pDevice->GetColourSurface()->m_targetView.Get(), other.Get());
    EXPECT_EQ(m_pDevice->GetColourSurface()->m_nFormat, 1u);
    EXPECT_EQ(m_pDevice->GetColourSurface()->m_nViewSet, 0);
    EXPECT_EQ(m_pDevice->GetDepthSurface(), pDepth);
    m_pDevice->GetImmediateContext()->ClearState();
}

TEST_F(AdoptTargetsTest, NothingBoundIsRefusedAndDepthAloneIsEnough)
{
    m_pDevice->GetImmediateContext()->ClearState();
    EXPECT_FALSE(AdoptCurrentRenderTargets(m_pDevice));
    // Depth alone is enough.
    GpuRef<host::gpu::CGpuView> depth = MakeTarget(32, 32, Format::D32_Float, true);
    Bind(nullptr, depth.Get());
    EXPECT_TRUE(AdoptCurrentRenderTargets(m_pDevice));
    EXPECT_EQ(m_pDevice->GetDepthSurface()->m_nFormat, 78u);
    m_pDevice->GetImmediateContext()->ClearState();
}

} // namespace
