// Frame timing on lavapipe: the timing ring's real timestamps arrive a ring
// minus one frames late, in order, at the layer's timestamp frequency.
#include "engine/gfx/device/GpuFrameTiming.h"
#include "engine/gfx/device/GraphicsDevice.h"
#include "engine/gfx/device/RenderTargets.h"
#include "tests/engine/gfx/device/VulkanTestSupport.h"

namespace gfxtest {
namespace {

using namespace vexa;

using VulkanFrameTimingTest = VulkanDeviceFixture;

TEST_F(VulkanFrameTimingTest, RingReadsRealTimestampsOfTheOldestFrame)
{
    ASSERT_EQ(m_pDevice->GetTimingSetCount(), 4u);
    const float afBlack[4] = {0, 0, 0, 1};
    std::uint64_t nLastEnd = 0;
    for (std::uint32_t nFrame = 1; nFrame <= 7; ++nFrame) {
        BeginGpuFrameTiming(m_pDevice);
        // Some work inside the frame.
        m_pDevice->GetImmediateContext()->ClearRenderTargetView(
            m_pDevice->GetColourSurface()->m_targetView.Get(), afBlack);
        CollectGpuFrameTiming(m_pDevice);
        const GpuFrameTimes& times = m_pDevice->GetLastFrameTimes();
        if (nFrame < 4) {
            EXPECT_EQ(times.m_nBegin, 0u) << nFrame;
            EXPECT_EQ(times.m_nFrequency, 1u) << nFrame;
            continue;
        }
        EXPECT_FALSE(times.m_bDisjoint);
        EXPECT_GT(times.m_nFrequency, 1u);
        EXPECT_GT(times.m_nBegin, 0u) << nFrame;
        EXPECT_GE(times.m_nEnd, times.m_nBegin) << nFrame;
        EXPECT_GE(times.m_nBegin, nLastEnd) << nFrame; // frames in order
        nLastEnd = times.m_nEnd;
    }
}

} // namespace
} // namespace gfxtest
