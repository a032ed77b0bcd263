// Frame timing on lavapipe: the timing ring's real timestamps arrive a ring
// minus one frames late, in order, at the layer's timestamp frequency.
#include "engine/gfx/device/GpuFrameTiming.h"

#include "engine/gfx/device/DisplayListCommands.h"
#include "engine/gfx/device/DisplayListSegments.h"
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

// Timestamps, pipeline statistics and a fence recorded through the device's
// segments (deferred replay: side entries between the render thread's
// command lists) come back from the GPU when their frame slot comes round,
// in recording order.
TEST_F(VulkanFrameTimingTest, SegmentQueriesComeBackARingLaterInOrder)
{
    PresentationParameters parameters = m_pDevice->GetPresentation();
    parameters.m_displayLists.m_nStatisticsPerSlot = 1;
    ASSERT_TRUE(InitializeGraphicsDevice(m_pDevice, &m_mode, &parameters));
    CDisplayListSegments* const pSegments = m_pDevice->GetSegments();
    ASSERT_NE(pSegments, nullptr);
    ASSERT_NE(m_pDevice->GetQueryTables(), nullptr);
    const std::uint32_t anBegin[3] = {CommandWord(kCmdBeginFrame, 0x1, 0), 0xff203040u, 0};
    const std::uint32_t anClear[3] = {CommandWord(kCmdClear, 0x1, 0), 0xff406080u, 0};
    const std::uint32_t anEnd[2] = {CommandWord(kCmdEndFrame), 0};
    const std::uint32_t nSlot = pSegments->GetFrameSlot();
    for (std::uint32_t nFrame = 1; nFrame <= 5; ++nFrame) {
        ASSERT_TRUE(pSegments->Record(anBegin, 3));
        EXPECT_TRUE(pSegments->RecordTimestamp(0)) << nFrame;
        EXPECT_TRUE(pSegments->BeginPipelineStatistics(0)) << nFrame;
        ASSERT_TRUE(pSegments->Record(anClear, 3));
        EXPECT_TRUE(pSegments->EndPipelineStatistics(0)) << nFrame;
        EXPECT_TRUE(pSegments->RecordTimestamp(1)) << nFrame;
        const std::uint64_t nFence = pSegments->InsertFence();
        ASSERT_TRUE(pSegments->Record(anEnd, 2));
        pSegments->WaitForFence(nFence);
        EXPECT_TRUE(pSegments->PollFence(nFence)) << nFrame;
        pSegments->EndFrame();
        // Frames 1-3 move to slots no frame used yet; from frame 4 on each
        // frame end reads the frame three before it.
        EXPECT_EQ(pSegments->GetFrameSlot(), (nSlot + nFrame) % 4);
        if (nFrame < 4) {
            EXPECT_EQ(pSegments->GetTimestamp(0), 0u) << nFrame;
            continue;
        }
        const std::uint64_t nFirst = pSegments->GetTimestamp(0);
        const std::uint64_t nSecond = pSegments->GetTimestamp(1);
        EXPECT_GT(nFirst, 0u) << nFrame;
        EXPECT_GE(nSecond, nFirst) << nFrame;
        EXPECT_GT(m_pDevice->GetQueryTables()->m_nFrequency, 1u);
        host::gpu::PipelineStatisticsData statistics;
        EXPECT_TRUE(pSegments->GetPipelineStatistics(0, &statistics));
    }
    EXPECT_TRUE(m_sink.m_codes.empty());
}

} // namespace
} // namespace gfxtest
