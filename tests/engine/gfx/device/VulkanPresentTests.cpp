// Presented frames on lavapipe, in both replay modes: a cleared 320 x 180
// frame reaches the offscreen swap chain through PresentFrame, and with a
// 400 x 180 back buffer the letterbox copy puts the frame between black
// bars left and right.
#include "engine/gfx/device/FramePresentation.h"

#include "engine/gfx/device/DisplayListCommands.h"
#include "engine/gfx/device/DisplayListSegments.h"
#include "engine/gfx/device/RenderTargetSets.h"
#include "tests/engine/gfx/device/VulkanTestSupport.h"

#include <cstdlib>
#include <tuple>

namespace gfxtest {
namespace {

using namespace vexa;

// (back-buffer width override, 0 for none; immediate replay)
class VulkanPresentTest : public VulkanDeviceFixture, public ::testing::WithParamInterface<std::tuple<int, bool>> {
protected:
    void SetUp() override
    {
        const auto [nBackWidth, bImmediate] = GetParam();
        m_settings.m_presentation.m_nWidthOverride = nBackWidth;
        m_settings.m_presentation.m_nHeightOverride = nBackWidth ? 180 : 0;
        m_settings.m_presentation.m_displayLists.m_nImmediateReplay = bImmediate ? 1 : 0;
        m_settings.m_nMultithreadProtection = bImmediate ? 1 : 0;
        VulkanDeviceFixture::SetUp();
    }
};

// B8G8R8A8 pixel at column x of row y, within 2 of the expected bytes.
void ExpectPixel(const std::vector<std::uint8_t>& pixels, std::uint32_t nWidth, std::uint32_t x, std::uint32_t y,
                 const std::uint8_t abExpected[4])
{
    const std::uint8_t* const p = pixels.data() + (std::size_t{y} * nWidth + x) * 4;
    for (int i = 0; i < 4; ++i)
        EXPECT_LE(std::abs(int{p[i]} - int{abExpected[i]}), 2) << "pixel (" << x << ", " << y << ") byte " << i;
}

TEST_P(VulkanPresentTest, AClearedFrameIsPresentedLetterboxedToTheBackBuffer)
{
    const std::uint32_t nBackWidth = std::get<0>(GetParam()) ? std::get<0>(GetParam()) : 320;
    CDisplayListSegments* const pSegments = m_pDevice->GetSegments();
    ASSERT_NE(pSegments, nullptr);
    // Two frames: the second shows that the bars are cleared again and the
    // next frame's recording started cleanly.
    for (int nFrame = 0; nFrame < 2; ++nFrame) {
        SCOPED_TRACE(nFrame);
        // The frame bracket: the back buffer cleared opaque red, and at the
        // frame end the letterbox copy into the swap-chain buffer when the
        // back buffer is a separate target.
        ASSERT_TRUE(m_pDevice->RecordBeginFrame(kClearColour, 0xFF0000FFu, 1.0f, 0));
        EXPECT_EQ(m_pDevice->GetBackBufferTarget() != nullptr, nBackWidth != 320);
        ASSERT_TRUE(m_pDevice->RecordEndFrame(0));
        m_sink.m_codes.clear();
        PresentFrame(m_pDevice, nullptr);
        EXPECT_TRUE(m_sink.m_codes.empty());

        std::vector<std::uint8_t> pixels;
        std::uint32_t nWidth = 0, nHeight = 0;
        ASSERT_EQ(m_pDevice->GetSwapChain()->ReadPresentedImage(&pixels, &nWidth, &nHeight), host::gpu::Result::Ok);
        ASSERT_EQ(nWidth, nBackWidth);
        ASSERT_EQ(nHeight, 180u);
        ASSERT_EQ(pixels.size(), std::size_t{nWidth} * nHeight * 4);
        const std::uint8_t abRed[4] = {0, 0, 255, 255};
        const std::uint8_t abBlack[4] = {0, 0, 0, 255};
        const std::uint32_t nLeft = (nBackWidth - 320) / 2;
        for (std::uint32_t y : {0u, 90u, 179u}) {
            for (std::uint32_t x : {nLeft, nLeft + 160, nLeft + 319}) ExpectPixel(pixels, nWidth, x, y, abRed);
            if (nLeft) {
                for (std::uint32_t x : {0u, nLeft - 1, nLeft + 320, nBackWidth - 1})
                    ExpectPixel(pixels, nWidth, x, y, abBlack);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BackBuffers, VulkanPresentTest,
                         ::testing::Combine(::testing::Values(0, 400), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<int, bool>>& info) {
                             return std::string(std::get<0>(info.param) ? "Letterboxed400x180" : "Plain320x180") +
                                    (std::get<1>(info.param) ? "Immediate" : "Deferred");
                         });

} // namespace
} // namespace gfxtest
