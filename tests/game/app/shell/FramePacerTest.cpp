#include "game/app/shell/FramePacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A counter that advances only when the pacer sleeps: each sleep of n ms
// moves it by n ms worth of counts, and a zero-length sleep by g_nYieldCounts.
std::uint64_t g_nCounter = 0;
std::uint64_t g_nFrequency = 1000;
std::uint64_t g_nYieldCounts = 1;
std::vector<std::uint32_t> g_sleeps;

std::uint64_t ReadCounter()
{
    return g_nCounter;
}
std::uint64_t Frequency()
{
    return g_nFrequency;
}
void Sleep(std::uint32_t nMs)
{
    g_sleeps.push_back(nMs);
    g_nCounter += nMs == 0 ? g_nYieldCounts : nMs * g_nFrequency / 1000;
}
constexpr FramePacer::SClock kClock{&ReadCounter, &Frequency, &Sleep};

void SetClock(std::uint64_t nCounter, std::uint64_t nFrequency, std::uint64_t nYieldCounts = 1)
{
    g_nCounter = nCounter;
    g_nFrequency = nFrequency;
    g_nYieldCounts = nYieldCounts;
    g_sleeps.clear();
}

TEST(FramePacer, TheFirstPassMeasuresFromZeroAndDoesNotSleepOnARunningCounter)
{
    SetClock(5000, 1000);
    FramePacer pacer;
    EXPECT_EQ(pacer.GetInterval(), 2u);
    pacer.Wait(kClock);
    EXPECT_TRUE(g_sleeps.empty());
    EXPECT_EQ(pacer.GetLastRelease(), 5000u);
}

TEST(FramePacer, AMillisecondCounterWaitsThirtyThreeCountsInWholeSleeps)
{
    SetClock(5000, 1000);
    FramePacer pacer;
    pacer.Wait(kClock);
    g_nCounter += 10; // the pass took 10 ms
    pacer.Wait(kClock);
    EXPECT_EQ(g_sleeps, std::vector<std::uint32_t>{23});
    EXPECT_EQ(pacer.GetLastRelease(), 5033u);
}

TEST(FramePacer, AFineCounterSleepsWholeMillisecondsThenYieldsToTheTarget)
{
    SetClock(100'000'000, 10'000'000, 1000);
    FramePacer pacer;
    pacer.Wait(kClock);
    // Period 333,333 counts; 3,333 counts (0.33 ms) pass in the update.
    g_nCounter += 3'333;
    pacer.Wait(kClock);
    // 330,000 counts left: 33 ms, then 0 ms sleeps of 1000 counts each.
    ASSERT_FALSE(g_sleeps.empty());
    EXPECT_EQ(g_sleeps.front(), 33u);
    for (std::size_t n = 1; n < g_sleeps.size(); ++n) EXPECT_EQ(g_sleeps[n], 0u) << n;
    EXPECT_EQ(g_sleeps.size(), 1u);
    EXPECT_EQ(pacer.GetLastRelease(), 100'333'333u);
}

TEST(FramePacer, ALatePassDoesNotSleepAndTheNextTargetCountsFromItsRelease)
{
    SetClock(5000, 1000);
    FramePacer pacer;
    pacer.Wait(kClock);
    g_nCounter += 50; // longer than the 33-count period
    pacer.Wait(kClock);
    EXPECT_TRUE(g_sleeps.empty());
    EXPECT_EQ(pacer.GetLastRelease(), 5050u);
    g_nCounter += 30;
    pacer.Wait(kClock);
    EXPECT_EQ(g_sleeps, std::vector<std::uint32_t>{3});
    EXPECT_EQ(pacer.GetLastRelease(), 5083u);
}

TEST(FramePacer, LessThanAMillisecondLeftOnlyYields)
{
    SetClock(1'000'000, 10'000'000, 2'000);
    FramePacer pacer;
    pacer.Wait(kClock);
    g_nCounter += 330'000; // 3,333 counts (0.33 ms) left
    pacer.Wait(kClock);
    EXPECT_EQ(g_sleeps, (std::vector<std::uint32_t>{0, 0}));
    EXPECT_EQ(pacer.GetLastRelease(), 1'334'000u);
}

} // namespace
