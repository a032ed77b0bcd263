#include "engine/platform/context/TimingStats.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TimingStats, TheProfilerNamesItsFirstFiveRecordsWithTheirClocks)
{
    NameProfilerTimingRecords(19200000, 1000000000);
    const TimingStats* const pRecords = GetProfilerTimingRecords();
    struct Case {
        const char* name;
        std::uint64_t clock;
    };
    const Case named[] = {{"RenderGraphGPU", 19200000},
                          {"RenderGraphCPU", 1000000000},
                          {"AllRender", 1000000000},
                          {"TaskGraphCPU", 1000000000},
                          {"RenderGraphGPUCommandNum", 1}};
    for (std::size_t n = 0; n < std::size(named); ++n) {
        const TimingStats::SSnapshot stats = pRecords[n].Read();
        ASSERT_NE(stats.m_pszName, nullptr) << n;
        EXPECT_EQ(std::string(stats.m_pszName), named[n].name);
        EXPECT_EQ(stats.m_nClockValue, named[n].clock) << named[n].name;
        EXPECT_EQ(stats.m_nCount, 0u);
        EXPECT_EQ(stats.m_nMinimum, ~std::uint64_t{0});
    }
    for (std::size_t n = std::size(named); n < kProfilerTimingRecordCount; ++n)
        EXPECT_EQ(pRecords[n].Read().m_pszName, nullptr) << "record " << n << " was named";
}

TEST(TimingStats, SamplesKeepTheExtremesAndTheAverageOfTheRing)
{
    TimingStats stats;
    stats.Reset("FPS", 1000);
    stats.AddSample(100, 130);
    stats.AddSample(200, 190); // an end before its start wraps, as unsigned
    const TimingStats::SSnapshot read = stats.Read();
    EXPECT_EQ(read.m_nCount, 2u);
    EXPECT_EQ(read.m_nMinimum, 30u);
    EXPECT_EQ(read.m_nMaximum, ~std::uint64_t{0} - 9);
    EXPECT_DOUBLE_EQ(read.m_dAverage, 30.0) << "the average waits for the ring to wrap";

    // Reset clears the figures and renames.
    stats.Reset("Other", 1);
    const TimingStats::SSnapshot cleared = stats.Read();
    EXPECT_EQ(cleared.m_nCount, 0u);
    EXPECT_EQ(cleared.m_nMaximum, 0u);
    EXPECT_EQ(cleared.m_nMinimum, ~std::uint64_t{0});
    EXPECT_DOUBLE_EQ(cleared.m_dAverage, 0.0);
    EXPECT_STREQ(cleared.m_pszName, "Other");
}

} // namespace
