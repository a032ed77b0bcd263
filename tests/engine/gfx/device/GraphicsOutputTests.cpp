// The output reset the display code drives: a description's words become
// the device's mode, exclusive full screen fixes the back buffer at
// 1920 x 1080 (the mode letterboxed into it) and a window afterwards gets
// the mode's size back; the feature level the device reports.

#include "engine/gfx/device/GraphicsOutput.h"

#include "engine/gfx/device/RenderTargets.h"
#include "tests/engine/gfx/device/DeviceTestSupport.h"

namespace {

using namespace vexa;

using GraphicsOutputTest = gfxtest::DeviceTest;

TEST_F(GraphicsOutputTest, ResetsFollowTheDescriptionAndFullScreenFixesTheBackBuffer)
{
    struct Step {
        const char* m_pszName;
        SGraphicsOutputDesc m_desc;
        std::uint32_t m_nBackWidth, m_nBackHeight; // the swap chain's
        bool m_bSeparate;                           // a separate back-buffer target of the mode size
    };
    const Step steps[] = {
        {"a window", MakeGraphicsOutputDesc(1280, 720, true), 1280, 720, false},
        {"exclusive full screen", MakeGraphicsOutputDesc(1600, 900, false), 1920, 1080, true},
        {"a window again", MakeGraphicsOutputDesc(1024, 576, true), 1024, 576, false},
        {"full screen at its own size", MakeGraphicsOutputDesc(1920, 1080, false), 1920, 1080, false},
    };
    CGraphicsDevice* const pDevice = Create();
    ASSERT_NE(pDevice, nullptr);
    EXPECT_EQ(GetGraphicsOutput(pDevice), SGraphicsOutputDesc{}) << "not initialised";
    for (const Step& step : steps) {
        SCOPED_TRACE(step.m_pszName);
        ASSERT_TRUE(ResetGraphicsOutput(pDevice, &step.m_desc, nullptr));
        EXPECT_EQ(GetGraphicsOutput(pDevice), step.m_desc);
        EXPECT_EQ(pDevice->GetDisplayMode().m_nWidth, step.m_desc.GetWidth());
        EXPECT_EQ(pDevice->GetPresentation().m_nWindowed, step.m_desc.IsWindowed() ? 1 : 0);
        ASSERT_NE(pDevice->GetSwapChain(), nullptr);
        EXPECT_EQ(pDevice->GetSwapChain()->Desc().width, step.m_nBackWidth);
        EXPECT_EQ(pDevice->GetSwapChain()->Desc().height, step.m_nBackHeight);
        EXPECT_EQ(pDevice->GetBackBufferTarget() != nullptr, step.m_bSeparate);
        ASSERT_NE(pDevice->GetColourSurface(), nullptr);
        EXPECT_EQ(pDevice->GetColourSurface()->m_nWidth, step.m_desc.GetWidth());
    }
    // Without a description: the 1920 x 1080 window.
    ASSERT_TRUE(ResetGraphicsOutput(pDevice, nullptr, nullptr));
    EXPECT_EQ(GetGraphicsOutput(pDevice), MakeGraphicsOutputDesc(1920, 1080, true));
}

TEST_F(GraphicsOutputTest, ResetFailsWithoutADeviceOrWhenTheDeviceCannotStart)
{
    const SGraphicsOutputDesc desc = MakeGraphicsOutputDesc(640, 360, true);
    EXPECT_FALSE(ResetGraphicsOutput(nullptr, &desc, nullptr));
    EXPECT_EQ(GetGraphicsOutput(nullptr), SGraphicsOutputDesc{});
    m_settings.m_pfnCreateGpu = [](const host::gpu::GpuDeviceSettings&, host::gpu::GpuRef<host::gpu::IGpuDevice>*) {
        return host::gpu::Result::Fail;
    };
    CGraphicsDevice* const pRefusing = Create();
    ASSERT_NE(pRefusing, nullptr);
    EXPECT_FALSE(ResetGraphicsOutput(pRefusing, &desc, nullptr));
    EXPECT_EQ(GetGraphicsOutput(pRefusing), SGraphicsOutputDesc{});
}

TEST_F(GraphicsOutputTest, TheFeatureLevelIs11_0WhenOfferedElseTheHighestNamed)
{
    EXPECT_EQ(GetGraphicsFeatureLevel(nullptr), 0u);
    struct Case {
        std::vector<std::uint32_t> m_levels;
        std::uint32_t m_nExpected;
    };
    const Case cases[] = {
        {{}, kFeatureLevel11_0},
        {{0xA100, kFeatureLevel11_0}, kFeatureLevel11_0},
        {{0xA000, 0xA100}, 0xA100},
        {{0x9300}, 0x9300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_levels.size());
        m_settings.m_pFeatureLevels = c.m_levels.empty() ? nullptr : c.m_levels.data();
        m_settings.m_nFeatureLevelCount = static_cast<std::uint32_t>(c.m_levels.size());
        CGraphicsDevice* const pDevice = Create();
        ASSERT_NE(pDevice, nullptr);
        EXPECT_EQ(GetGraphicsFeatureLevel(pDevice), c.m_nExpected);
        ReleaseLocked(pDevice);
    }
}

} // namespace
