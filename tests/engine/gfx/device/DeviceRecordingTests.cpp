// The recording side of the graphics device over the headless back-end:
// the words each operation records at the open segment's cursor (compared
// exactly), the shadow comparisons that record nothing for unchanged
// values, the targets unbound as textures before they are pushed, inline
// constant data only after a write, the frame bracket, the reset of the
// bindings, the command budget, and a recorded frame replayed by the render
// thread.

#include "engine/gfx/device/DisplayListCommands.h"
#include "engine/gfx/device/DisplayListSegments.h"
#include "engine/gfx/device/GpuBuffers.h"
#include "engine/gfx/device/GraphicsDevice.h"
#include "engine/gfx/device/RenderTargets.h"
#include "engine/gfx/device/Textures.h"
#include "tests/engine/gfx/device/CommandStreamBuilder.h"
#include "tests/engine/gfx/device/DeviceTestSupport.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace vexa;
using gfxtest::Stream;
using gfxtest::Words;
using Viewport = CGraphicsDevice::ViewportRecord;
using Scissor = CGraphicsDevice::ScissorRecord;

std::uint64_t KeyOf(const TextureDescription& texture)
{
    return std::uint64_t{texture.m_anSamplerWords[0]} | std::uint64_t{texture.m_anSamplerWords[1]} << 16 |
           std::uint64_t{texture.m_nSamplerExtra} << 32;
}

class DeviceRecordingTest : public gfxtest::DeviceTest {
protected:
    void SetUp() override
    {
        gfxtest::DeviceTest::SetUp();
        Configure();
        m_pDevice = CreateInitialised();
        ASSERT_NE(m_pDevice, nullptr);
        m_pSegments = m_pDevice->GetSegments();
        ASSERT_NE(m_pSegments, nullptr);
        m_pTexture = CreateTexture(m_pDevice, 16, 16, 1, 0, 0);
        m_pTarget = CreateRenderTarget(m_pDevice, 320, 180, 1, m_pDevice->GetColourSurface()->m_nFormat, 0, 0);
        m_pSecondTarget = CreateRenderTarget(m_pDevice, 320, 180, 1, m_pDevice->GetColourSurface()->m_nFormat, 0, 0);
        m_pSmallTarget = CreateRenderTarget(m_pDevice, 64, 64, 1, m_pDevice->GetColourSurface()->m_nFormat, 0, 0);
        ASSERT_TRUE(m_pTexture && m_pTarget && m_pSecondTarget && m_pSmallTarget);
        Take();
    }
    void TearDown() override
    {
        // Whatever was recorded is replayed before the objects it names go.
        if (m_pSegments) m_pSegments->EndFrame();
        for (CGpuObjectBase* pObject : {static_cast<CGpuObjectBase*>(m_pTexture),
                                        static_cast<CGpuObjectBase*>(m_pTarget),
                                        static_cast<CGpuObjectBase*>(m_pSecondTarget),
                                        static_cast<CGpuObjectBase*>(m_pSmallTarget)})
            if (pObject) pObject->Release();
        gfxtest::DeviceTest::TearDown();
    }
    // Settings of the device to be made.
    virtual void Configure() {}
    // The words recorded since the last look.
    Words Take() { return gfxtest::TakeRecordedWords(m_pSegments, &m_pMark); }
    RenderTargetSurface* Surface() const { return &m_pTarget->m_pSurfaces[0]; }
    const TextureDescription& Texture() const { return m_pTexture->m_description; }
    const TextureDescription& TargetTexture() const { return m_pTarget->m_description; }
    Stream BindWords(std::uint32_t nStage, std::uint32_t nSlot, const TextureDescription* pTexture)
    {
        return Stream()
            .Command(kCmdBindTexture, nStage, nSlot)
            .Qword(pTexture ? KeyOf(*pTexture) : kDefaultSamplerKey)
            .Pointer(pTexture ? pTexture->m_views[pTexture->ActiveViewSet()].Get() : nullptr);
    }
    Stream& PushWords(Stream& s, std::uint32_t nCount, std::uint32_t nFlags, RenderTargetSurface* pDepth,
                      RenderTargetSurface* const* ppColour)
    {
        s.Command(kCmdPushRenderTargets).Word(nCount | 1 << 8 | nFlags << 16).Word(0).Float(1.0f).Pointer(pDepth);
        for (std::uint32_t i = 0; i < nCount; ++i) s.Pointer(ppColour[i]);
        return s;
    }

    CGraphicsDevice* m_pDevice = nullptr;
    CDisplayListSegments* m_pSegments = nullptr;
    TextureObject* m_pTexture = nullptr;
    TextureObject* m_pTarget = nullptr;
    TextureObject* m_pSecondTarget = nullptr;
    TextureObject* m_pSmallTarget = nullptr;
    std::uint32_t* m_pMark = nullptr;
};

// Each case runs its steps on a fresh frame and compares every word the
// last step recorded.
TEST_F(DeviceRecordingTest, EachOperationRecordsExactlyItsWords)
{
    struct Case {
        std::string m_name;
        std::function<void()> m_prepare;
        std::function<bool()> m_act;
        std::function<Words()> m_expected;
        bool m_bResult = true;
    };
    const Viewport vga{640, 480, 0, 0, 0.0f, 1.0f};
    const std::vector<Case> cases = {
        {"the same texture bound twice records once",
         [&] { m_pDevice->RecordBindTextureCommand(kPixelStage, 2, &Texture()); },
         [&] { return m_pDevice->RecordBindTextureCommand(kPixelStage, 2, &Texture()); }, [] { return Words{}; }},
        {"a new texture records its key and active view",
         [] {}, [&] { return m_pDevice->RecordBindTextureCommand(kVertexStage, 15, &Texture()); },
         [&] { return BindWords(kVertexStage, 15, &Texture()).Get(); }},
        {"a target bound at pixel slot 3 is pushed, then unbound there",
         [&] { m_pDevice->RecordBindTextureCommand(kPixelStage, 3, &TargetTexture()); },
         [&] {
             RenderTargetSurface* pColour = Surface();
             return m_pDevice->SetColorRenderTargets(&pColour, 1, true, 0, 0);
         },
         [&] {
             RenderTargetSurface* pColour = Surface();
             Stream s;
             PushWords(s, 1, 0, nullptr, &pColour);
             Stream unbind = BindWords(kPixelStage, 3, nullptr);
             for (std::uint32_t w : unbind.Get()) s.Word(w);
             return s.Get();
         }},
        {"SetViewport records the viewport, and the scissor it changes",
         [] {}, [&] { return m_pDevice->SetViewport(vga); },
         [] {
             return Stream()
                 .Command(kCmdSetViewports, 1).Word(0).Word(0).Word(640).Word(480).Float(0.0f).Float(1.0f)
                 .Command(kCmdSetScissorRects, 1).Word(0).Word(0).Word(640).Word(480)
                 .Get();
         }},
        {"SetViewport over the scissor it already has records the viewport only",
         [&] { m_pDevice->SetScissorRect({0, 0, 640, 480}); }, [&] { return m_pDevice->SetViewport(vga); },
         [] {
             return Stream().Command(kCmdSetViewports, 1).Word(0).Word(0).Word(640).Word(480).Float(0.0f).Float(1.0f)
                 .Get();
         }},
        {"SetScissorRect records one rectangle",
         [] {}, [&] { return m_pDevice->SetScissorRect({1, 2, 3, 4}); },
         [] { return Stream().Command(kCmdSetScissorRects, 1).Word(1).Word(2).Word(3).Word(4).Get(); }},
        {"binding through another format, then the texture's own view, records both",
         [&] { ASSERT_TRUE(m_pDevice->BindTextureAsFormat(kPixelStage, 0, &m_pTexture->m_description, 9)); },
         [&] { return m_pDevice->RecordBindTextureCommand(kPixelStage, 0, &Texture()); },
         [&] { return BindWords(kPixelStage, 0, &Texture()).Get(); }},
        {"a format whose view cannot be made records nothing",
         [] {}, [&] { return m_pDevice->BindTextureAsFormat(kPixelStage, 0, &m_pTexture->m_description, 1); },
         [] { return Words{}; }, false},
        {"a push of surfaces of two sizes is refused with nothing recorded",
         [] {},
         [&] {
             RenderTargetSurface* const apColour[2] = {Surface(), &m_pSmallTarget->m_pSurfaces[0]};
             return m_pDevice->SetColorRenderTargets(apColour, 2, true, 0, 0);
         },
         [] { return Words{}; }, false},
        {"a push keeping the viewport carries the surface's rectangles and takes the current depth",
         [&] {
             RenderTargetSurface* pColour = Surface();
             m_pDevice->SetColorRenderTargets(&pColour, 1, true, 0, 0);
             m_pDevice->SetViewport({100, 50, 10, 20, 0.0f, 1.0f});
             m_pDevice->RecordResolveRenderTargets(0);
         },
         [&] {
             RenderTargetSurface* pColour = Surface();
             return m_pDevice->SetRenderTargets(&pColour, nullptr, 1, false, kClearDepth, 0x11223344u, 0.25f, 9);
         },
         [&] {
             return Stream()
                 .Command(kCmdPushRenderTargets).Word(1 | kClearDepth << 16 | 9 << 24).Word(0x11223344u).Float(0.25f)
                 .Pointer(m_pDevice->GetDepthSurface()).Pointer(Surface())
                 .Word(10).Word(20).Word(100).Word(50).Word(10).Word(20).Word(100).Word(50)
                 .Get();
         }},
        {"a depth target alone keeps no colour target",
         [] {}, [&] { return m_pDevice->SetDepthTarget(nullptr, true, kClearDepth | kClearStencil, 1.0f, 0); },
         [&] {
             return Stream()
                 .Command(kCmdPushRenderTargets).Word(0 | 1 << 8 | (kClearDepth | kClearStencil) << 16).Word(0)
                 .Float(1.0f).Pointer(m_pDevice->GetDepthSurface())
                 .Get();
         }},
        {"a texture without per-mip views binds nothing through one",
         [] {}, [&] { return m_pDevice->BindTextureSubresourceView(kPixelStage, 6, m_pTexture, 0); },
         [] { return Words{}; }, false},
        {"a draw mode equal to the shadow's records nothing",
         [&] { m_pDevice->RecordSetDrawMode(3, nullptr); }, [&] { return m_pDevice->RecordSetDrawMode(3, nullptr); },
         [] { return Words{}; }},
        {"a resolve records the pop and unbinds the targets bound again",
         [&] {
             RenderTargetSurface* pColour = Surface();
             m_pDevice->SetColorRenderTargets(&pColour, 1, true, 0, 0);
             m_pDevice->RecordBindTextureCommand(kPixelStage, 1, &TargetTexture());
             pColour = &m_pSecondTarget->m_pSurfaces[0];
             m_pDevice->SetColorRenderTargets(&pColour, 1, true, 0, 0);
         },
         [&] { return m_pDevice->RecordResolveRenderTargets(kPopCopyDepth); },
         [&] {
             Stream s = BindWords(kPixelStage, 1, nullptr);
             return s.Command(kCmdPopRenderTargets).Word(kPopCopyDepth).Get();
         }},
        {"a coloured quad of integer corners records them as floats",
         [] {},
         [&] {
             const std::int32_t anCorners[8] = {1, 2, 3, 4, 5, 6, 7, 8};
             const float afTexture[8] = {0, 0, 1, 0, 0, 1, 1, 1};
             const std::uint32_t anColours[4] = {0xA, 0xB, 0xC, 0xD};
             return m_pDevice->RecordDrawColoredQuadInt(anCorners, afTexture, anColours, 0.5f);
         },
         [] {
             Stream s;
             s.Command(kCmdDrawColoredQuad);
             for (int i = 1; i <= 8; ++i) s.Float(static_cast<float>(i));
             s.Float(0).Float(0).Float(1).Float(0).Float(0).Float(1).Float(1).Float(1);
             return s.Word(0xA).Word(0xB).Word(0xC).Word(0xD).Float(0.5f).Get();
         }},
        {"a line records its end points, colour and depth",
         [] {}, [&] { return m_pDevice->RecordDrawLine(1.5f, 2, 300, 4, 0xFF00FF00u, 0.25f); },
         [] {
             return Stream().Command(kCmdDrawLine).Float(1.5f).Float(2).Float(300).Float(4).Word(0xFF00FF00u)
                 .Float(0.25f).Get();
         }},
        {"a copy with null rectangles records the whole surfaces",
         [] {}, [&] { return m_pDevice->RecordCopyTextureRect(0, nullptr, &m_pSmallTarget->m_pSurfaces[0], nullptr); },
         [&] {
             return Stream()
                 .Command(kCmdCopyTextureRect, 0).Word(0).Word(0).Word(320).Word(180).Word(0).Word(0).Word(64).Word(64)
                 .Pointer(&m_pSmallTarget->m_pSurfaces[0])
                 .Get();
         }},
        {"a copy from a target the set does not have is refused",
         [] {}, [&] { return m_pDevice->RecordCopyTextureRect(1, nullptr, Surface(), nullptr); },
         [] { return Words{}; }, false},
    };
    for (const Case& c : cases) {
        m_pSegments->EndFrame();
        ASSERT_TRUE(m_pDevice->RecordBeginFrame(0, 0, 1.0f, 0)) << c.m_name;
        c.m_prepare();
        Take();
        EXPECT_EQ(c.m_act(), c.m_bResult) << c.m_name;
        EXPECT_EQ(Take(), c.m_expected()) << c.m_name;
        while (m_pDevice->GetCurrentColorTargetCount() + (m_pDevice->GetCurrentDepthTarget() ? 1 : 0) > 0)
            m_pDevice->RecordResolveRenderTargets(0);
        m_pDevice->RecordEndFrame(0);
        Take();
    }
}

TEST_F(DeviceRecordingTest, ViewportAndScissorReadBackFromTheShadowAndZerosWithoutASet)
{
    Viewport viewport{1, 1, 1, 1, 1.0f, 1.0f};
    Scissor scissor{1, 1, 1, 1};
    EXPECT_FALSE(m_pDevice->GetViewport(&viewport));
    EXPECT_FALSE(m_pDevice->GetScissorRect(&scissor));
    EXPECT_EQ(viewport, (Viewport{0, 0, 0, 0, 0.0f, 0.0f}));
    EXPECT_EQ(scissor, (Scissor{0, 0, 0, 0}));
    EXPECT_FALSE(m_pDevice->SetViewport({640, 480, 0, 0, 0.0f, 1.0f}));
    EXPECT_FALSE(m_pDevice->SetScissorRect({0, 0, 1, 1}));
    EXPECT_TRUE(Take().empty());

    ASSERT_TRUE(m_pDevice->RecordBeginFrame(0, 0, 1.0f, 0));
    ASSERT_TRUE(m_pDevice->GetViewport(&viewport));
    EXPECT_EQ(viewport, (Viewport{320, 180, 0, 0, 0.0f, 0.0f}));
    ASSERT_TRUE(m_pDevice->SetViewport({640, 480, 0, 0, 0.0f, 1.0f}));
    ASSERT_TRUE(m_pDevice->GetViewport(&viewport));
    EXPECT_EQ(viewport, (Viewport{640, 480, 0, 0, 0.0f, 1.0f}));
    ASSERT_TRUE(m_pDevice->GetScissorRect(&scissor));
    EXPECT_EQ(scissor, (Scissor{0, 0, 640, 480}));
    ASSERT_TRUE(m_pDevice->SetScissorRect({5, 6, 7, 8}));
    ASSERT_TRUE(m_pDevice->GetScissorRect(&scissor));
    EXPECT_EQ(scissor, (Scissor{5, 6, 7, 8}));
    m_pDevice->RecordEndFrame(0);
}

TEST_F(DeviceRecordingTest, ConstantDataGoesInlineOnlyAfterAWrite)
{
    ConstantBufferObject* const pBuffer = CreateConstantBuffer(m_pDevice, nullptr, 20);
    ASSERT_NE(pBuffer, nullptr);
    void* pShadow = nullptr;
    MarkResourceInUse(pBuffer, &pShadow, 3);
    const std::uint8_t abData[20] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    std::memcpy(pShadow, abData, sizeof abData);
    MarkResourceIdle(pBuffer);
    Take();

    const std::uint32_t nInline = 9 | kPixelStage << 8 | 1 << 12;
    ASSERT_TRUE(m_pDevice->RecordSetConstantBuffer(kPixelStage, 9, pBuffer));
    EXPECT_EQ(Take(), Stream().Command(kCmdSetConstantBuffer, nInline).Pointer(pBuffer).Bytes(abData, 20).Get());
    ASSERT_TRUE(m_pDevice->RecordSetConstantBuffer(kPixelStage, 9, pBuffer));
    EXPECT_EQ(Take(), Stream().Command(kCmdSetConstantBuffer, 9 | kPixelStage << 8).Pointer(pBuffer).Get());
    EXPECT_FALSE(m_pDevice->RecordSetConstantBuffer(kShaderStageCount, 0, pBuffer));
    EXPECT_FALSE(m_pDevice->RecordSetConstantBuffer(kPixelStage, kConstantBufferSlotCount, pBuffer));
    EXPECT_TRUE(Take().empty());
    m_pSegments->EndFrame();
    pBuffer->Release();
}

TEST_F(DeviceRecordingTest, TheFrameBracketRecordsBeginAndEndAndForgetsTheShadow)
{
    ASSERT_TRUE(m_pDevice->RecordBeginFrame(kClearColour | kClearDepth, 0xFF112233u, 0.5f, 7));
    EXPECT_EQ(Take(), Stream().Command(kCmdBeginFrame, kClearColour | kClearDepth, 7).Word(0xFF112233u).Float(0.5f)
                          .Get());
    EXPECT_EQ(m_pDevice->GetCurrentColorTarget(0), m_pDevice->GetColourSurface());
    EXPECT_EQ(m_pDevice->GetCurrentDepthTarget(), m_pDevice->GetDepthSurface());
    EXPECT_EQ(m_pDevice->GetCurrentColorTarget(1), nullptr);
    EXPECT_EQ(m_pDevice->GetReplayThreadId(), host::CurrentThreadId());
    ASSERT_TRUE(m_pDevice->RecordBindTextureCommand(kPixelStage, 0, &Texture()));
    EXPECT_NE(m_pDevice->GetBoundTexture(kPixelStage, 0), nullptr);

    const std::uint32_t nFlushes = m_pSegments->GetFrameStatistics().m_nFlushes;
    ASSERT_TRUE(m_pDevice->RecordEndFrame(0));
    EXPECT_EQ(m_pSegments->GetFrameStatistics().m_nFlushes, nFlushes + 1);
    EXPECT_EQ(m_pDevice->GetCurrentColorTargetCount(), 0u);
    EXPECT_EQ(m_pDevice->GetBoundTexture(kPixelStage, 0), nullptr);
    // The shadow forgot the binding: the next frame records it again.
    m_pSegments->EndFrame();
    Take();
    ASSERT_TRUE(m_pDevice->RecordBeginFrame(0, 0, 1.0f, 0));
    Take();
    ASSERT_TRUE(m_pDevice->RecordBindTextureCommand(kPixelStage, 0, &Texture()));
    EXPECT_EQ(Take(), BindWords(kPixelStage, 0, &Texture()).Get());
    m_pDevice->RecordEndFrame(0);
}

TEST_F(DeviceRecordingTest, ResetDeviceBindingsClearsWhatTheShadowHoldsOutsideASet)
{
    ASSERT_TRUE(m_pDevice->RecordBeginFrame(0, 0, 1.0f, 0));
    EXPECT_FALSE(m_pDevice->ResetDeviceBindings());
    ASSERT_TRUE(m_pDevice->RecordBindTextureCommand(kPixelStage, 4, &Texture()));
    ASSERT_TRUE(m_pDevice->RecordSetDrawMode(2, nullptr));
    ASSERT_TRUE(m_pDevice->RecordResolveRenderTargets(0));
    Take();
    ASSERT_TRUE(m_pDevice->ResetDeviceBindings());
    const Words expected = Stream()
                               .Command(kCmdSetDrawMode, 0).Pointer(nullptr)
                               .Command(kCmdBindTexture, kPixelStage, 4).Qword(kDefaultSamplerKey).Pointer(nullptr)
                               .Get();
    EXPECT_EQ(Take(), expected);
    // Nothing is left to clear.
    ASSERT_TRUE(m_pDevice->ResetDeviceBindings());
    EXPECT_TRUE(Take().empty());
    m_pDevice->RecordEndFrame(0);
}

TEST_F(DeviceRecordingTest, ScreenStateSavedByPushRenderStateComesBackOnPop)
{
    ASSERT_TRUE(m_pDevice->RecordBeginFrame(0, 0, 1.0f, 0));
    ASSERT_TRUE(m_pDevice->PushRenderState());
    EXPECT_TRUE(m_pDevice->IsScreenMode());
    ASSERT_TRUE(m_pDevice->RecordSetDrawMode(5, nullptr));
    ASSERT_TRUE(m_pDevice->PopRenderState());
    EXPECT_FALSE(m_pDevice->IsScreenMode());
    EXPECT_EQ(Take(), Stream()
                          .Command(kCmdBeginFrame, 0, 0).Word(0).Float(1.0f)
                          .Command(kCmdPushRenderState)
                          .Command(kCmdSetDrawMode, 5).Pointer(nullptr)
                          .Command(kCmdPopRenderState)
                          .Get());
    m_pDevice->RecordEndFrame(0);
}

TEST_F(DeviceRecordingTest, TheThirtySecondDrawAfterAFlushFlushes)
{
    ASSERT_TRUE(m_pDevice->RecordBeginFrame(0, 0, 1.0f, 0));
    m_pSegments->FlushDisplayList(false);
    const std::uint32_t nFlushes = m_pSegments->GetFrameStatistics().m_nFlushes;
    const float afRect[4] = {0, 0, 8, 8}, afTexture[4] = {0, 0, 1, 1};
    for (int i = 1; i < 32; ++i) ASSERT_TRUE(m_pDevice->RecordDrawRect(afRect, afTexture, ~0u, 0.0f));
    EXPECT_EQ(m_pSegments->GetFrameStatistics().m_nFlushes, nFlushes);
    EXPECT_EQ(m_pSegments->GetBudget(), 1);
    ASSERT_TRUE(m_pDevice->RecordDrawRect(afRect, afTexture, ~0u, 0.0f));
    EXPECT_EQ(m_pSegments->GetFrameStatistics().m_nFlushes, nFlushes + 1);
    EXPECT_EQ(m_pSegments->GetBudget(), 32);
    m_pDevice->RecordEndFrame(0);
}

// The replay on the render thread, deferred and on the immediate context.
class DeviceRecordingReplayTest : public DeviceRecordingTest, public ::testing::WithParamInterface<bool> {
protected:
    void Configure() override
    {
        m_settings.m_presentation.m_displayLists.m_nImmediateReplay = GetParam() ? 1 : 0;
        m_settings.m_nMultithreadProtection = GetParam() ? 1 : 0;
    }
};

INSTANTIATE_TEST_SUITE_P(Modes, DeviceRecordingReplayTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Immediate" : "Deferred"; });

TEST_P(DeviceRecordingReplayTest, ARecordedFrameReplaysOnTheRenderThread)
{
    EXPECT_EQ(m_pSegments->IsImmediateReplay(), GetParam());
    // Three frames, each drawing its rectangle (the screen buffers are
    // mapped with discard on the deferred context every frame); the screen
    // batches of a frame reach the device's last-frame counters at the end
    // of the frame after it.
    const float afRect[4] = {10, 10, 50, 40}, afTexture[4] = {0, 0, 1, 1};
    for (int nFrame = 0; nFrame < 3; ++nFrame) {
        ASSERT_TRUE(m_pDevice->RecordBeginFrame(kClearColour, 0xFF000000u, 1.0f, 0));
        ASSERT_TRUE(m_pDevice->PushRenderState());
        ASSERT_TRUE(m_pDevice->RecordBindTextureCommand(kPixelStage, 0, &Texture()));
        ASSERT_TRUE(m_pDevice->RecordDrawRect(afRect, afTexture, ~0u, 0.0f));
        ASSERT_TRUE(m_pDevice->PopRenderState());
        ASSERT_TRUE(m_pDevice->RecordEndFrame(0));
        m_pSegments->EndFrame();
    }
    EXPECT_EQ(m_pDevice->GetRenderExecutor()->GetLastFrameScreenBatchCount(), 1u);
    EXPECT_EQ(m_pDevice->GetLastFrameScreenBatchCount(), 1u);
    EXPECT_EQ(std::count_if(Calls().begin(), Calls().end(),
                            [](const host::gpu::GpuCallRecord& r) {
                                return r.call == host::gpu::GpuCall::DrawIndexed && r.result == host::gpu::Result::Ok;
                            }),
              3);
    EXPECT_EQ(m_pDevice->GetCurrentColorTargetCount(), 0u);
    EXPECT_TRUE(m_sink.m_codes.empty());
}

} // namespace
