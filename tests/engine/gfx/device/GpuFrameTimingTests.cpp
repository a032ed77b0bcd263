// GPU frame timing over the headless back-end, its queries answered by a
// scripted context: the timing ring's lag, disjoint frames, the executors'
// query tables, and the event-marker functions.

#include "engine/gfx/device/GpuFrameTiming.h"

#include "tests/engine/gfx/device/DeviceTestSupport.h"
#include "tests/engine/gfx/device/RecordingGpuContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace vexa;
using gfxtest::CRecordingGpuContext;
using host::gpu::CGpuQuery;
using host::gpu::QueryKind;
using host::gpu::Result;

constexpr std::uint64_t kFrequency = 1000000;
constexpr std::uint64_t kExecutorTicks = 7777;
constexpr std::uint64_t kStatisticsCount = 5;

// Puts a recording context over the device's immediate context for the
// test's lifetime and answers GetData by script: the frame timing queries
// by the frame that last used their set (begin 100 x frame, end 100 x frame
// + 50, the disjoint query with kFrequency and the frame's disjoint mark),
// executor queries with fixed values; a set no frame used yet is refused
// as never issued. Every ready-check answers "not ready" twice first, so
// that the waits are exercised.
class FrameTimingTest : public gfxtest::DeviceTest {
protected:
    void SetUp() override
    {
        gfxtest::DeviceTest::SetUp();
        m_pDevice = CreateInitialised();
        ASSERT_NE(m_pDevice, nullptr);
        m_pInner = m_pDevice->GetImmediateContext();
        m_pRecorder = std::make_unique<CRecordingGpuContext>(m_pInner);
        m_pRecorder->m_getData = [this](CGpuQuery* q, void* d, std::uint32_t s, std::uint32_t f) {
            return Answer(q, d, s, f);
        };
        m_pDevice->UseContext(m_pRecorder.get());
        m_anSetFrame.assign(m_pDevice->GetTimingSetCount(), 0);
    }
    void TearDown() override
    {
        if (m_pDevice) m_pDevice->UseContext(m_pInner);
        gfxtest::DeviceTest::TearDown();
    }

    // Runs frame nFrame's timing: begin, then collect.
    void RunFrame(std::uint32_t nFrame)
    {
        m_anSetFrame[m_pDevice->GetCurrentTimingSet()] = nFrame;
        BeginGpuFrameTiming(m_pDevice);
        CollectGpuFrameTiming(m_pDevice);
    }

    Result Answer(CGpuQuery* q, void* pData, std::uint32_t nSize, std::uint32_t nFlags)
    {
        const TimingQuerySet* const pSets = m_pDevice->GetTimingSets();
        for (std::uint32_t i = 0; i < m_anSetFrame.size(); ++i) {
            const TimingQuerySet& set = pSets[i];
            if (q != set.m_frameBegin.Get() && q != set.m_frameEnd.Get() && q != set.m_disjoint.Get()) continue;
            const std::uint32_t nFrame = m_anSetFrame[i];
            if (nFrame == 0) return Result::InvalidArg;
            if (nSize == 0) return ++m_nPolls % 3 ? Result::False : Result::Ok;
            if (q == set.m_disjoint.Get()) {
                if (m_unreadable.count(nFrame)) return Result::Fail;
                const host::gpu::TimestampDisjointData disjoint{kFrequency, m_disjoint.count(nFrame) ? 1u : 0u, 0};
                std::memcpy(pData, &disjoint, sizeof disjoint);
            } else {
                const std::uint64_t nTicks = 100 * nFrame + (q == set.m_frameEnd.Get() ? 50 : 0);
                std::memcpy(pData, &nTicks, sizeof nTicks);
            }
            return Result::Ok;
        }
        // An executor query: read once, without flushing.
        m_executorFlags.push_back(nFlags);
        if (q->Kind() == QueryKind::Timestamp && nSize == 8) {
            std::memcpy(pData, &kExecutorTicks, 8);
        } else if (q->Kind() == QueryKind::PipelineStatistics && nSize == sizeof(host::gpu::PipelineStatisticsData)) {
            std::uint64_t anCounters[11];
            std::fill(std::begin(anCounters), std::end(anCounters), kStatisticsCount);
            std::memcpy(pData, anCounters, sizeof anCounters);
        } else {
            return Result::InvalidArg;
        }
        return Result::Ok;
    }

    CGraphicsDevice* m_pDevice = nullptr;
    host::gpu::IGpuContext* m_pInner = nullptr;
    std::unique_ptr<CRecordingGpuContext> m_pRecorder;
    std::vector<std::uint32_t> m_anSetFrame;
    std::set<std::uint32_t> m_disjoint;   // frames whose interval is disjoint
    std::set<std::uint32_t> m_unreadable; // frames whose disjoint query fails
    std::vector<std::uint32_t> m_executorFlags;
    std::uint32_t m_nPolls = 0;
};

TEST_F(FrameTimingTest, TimesArriveOneRingMinusOneFramesLate)
{
    ASSERT_EQ(m_pDevice->GetTimingSetCount(), 4u);
    // Frames 1-3 read sets no frame has used: nothing, frequency unknown.
    for (std::uint32_t nFrame = 1; nFrame <= 3; ++nFrame) {
        RunFrame(nFrame);
        const GpuFrameTimes& times = m_pDevice->GetLastFrameTimes();
        EXPECT_EQ(times.m_nBegin, 0u) << nFrame;
        EXPECT_EQ(times.m_nEnd, 0u) << nFrame;
        EXPECT_EQ(times.m_nFrequency, 1u) << nFrame;
    }
    // From then on each collection reads the frame three before it: the
    // times read as frame 5 starts are those of frame 1.
    for (std::uint32_t nFrame = 4; nFrame <= 9; ++nFrame) {
        RunFrame(nFrame);
        const GpuFrameTimes& times = m_pDevice->GetLastFrameTimes();
        EXPECT_EQ(times.m_nBegin, 100u * (nFrame - 3)) << nFrame;
        EXPECT_EQ(times.m_nEnd, 100u * (nFrame - 3) + 50) << nFrame;
        EXPECT_EQ(times.m_nFrequency, kFrequency) << nFrame;
        EXPECT_FALSE(times.m_bDisjoint);
    }
    EXPECT_EQ(m_pDevice->GetCurrentTimingSet(), 9u % 4);
}

TEST_F(FrameTimingTest, BeginOpensTheDisjointQueryAndEndsTheBeginStamp)
{
    m_pRecorder->Take();
    BeginGpuFrameTiming(m_pDevice);
    EXPECT_EQ(m_pRecorder->Take(), (std::vector<std::string>{"Begin", "End"}));
    CollectGpuFrameTiming(m_pDevice);
    const std::vector<std::string> calls = m_pRecorder->Take();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0], "End");
    EXPECT_EQ(calls[1], "End");
}

TEST_F(FrameTimingTest, EveryExecutorOfTheChainMovesToItsNextSlot)
{
    CDisplayListExecutor* const pLinked = CreateDeferredExecutor(m_pDevice, nullptr, nullptr, false);
    CDisplayListExecutor* const pUnlinked = CreateDeferredExecutor(m_pDevice, nullptr, nullptr, true);
    ASSERT_NE(pLinked, nullptr);
    ASSERT_NE(pUnlinked, nullptr);
    for (std::uint32_t nFrame = 1; nFrame <= 5; ++nFrame) RunFrame(nFrame);
    EXPECT_EQ(m_pDevice->GetFrameSlot(), 1u);
    EXPECT_EQ(pLinked->GetFrameSlot(), 1u);
    EXPECT_EQ(pUnlinked->GetFrameSlot(), 0u); // not in the chain
    ReleaseLocked(pUnlinked);
}

// The executor tables, filled by CollectGpuFrameTiming for the slot it
// moves to, in a clean, a disjoint and an unreadable frame.
struct ExecutorCase {
    const char* m_pszName;
    bool m_bDisjoint;
    bool m_bUnreadable;
    std::uint64_t m_nTicks;      // issued timestamp's stored value
    std::uint64_t m_nStatistic;  // each counter of a finished statistics query
    std::uint64_t m_nFrequency;  // stored frequency
};

class ExecutorQueryTest : public FrameTimingTest, public ::testing::WithParamInterface<ExecutorCase> {};

TEST_P(ExecutorQueryTest, CollectsTheSlotThatComesRound)
{
    const ExecutorCase& c = GetParam();
    ASSERT_TRUE(CreateExecutorQueryTables(m_pDevice, m_pDevice, 4, 3, 2));
    ExecutorQueryTables* const pTables = m_pDevice->GetQueryTables();
    ASSERT_NE(pTables, nullptr);
    // Frames 1-4 fill the ring; frame 5's collection reads frame 2's set.
    for (std::uint32_t nFrame = 1; nFrame <= 4; ++nFrame) RunFrame(nFrame);
    if (c.m_bDisjoint) m_disjoint.insert(2);
    if (c.m_bUnreadable) m_unreadable.insert(2);
    const std::uint32_t nSlot = (m_pDevice->GetFrameSlot() + 1) % 4;
    // Timestamp 0 and 2 issued, 1 not (its stale value must not survive);
    // statistics 0 begun and ended, 1 only begun.
    pTables->m_timestampIssued[pTables->TimestampEntry(nSlot, 0)] = 1;
    pTables->m_timestampIssued[pTables->TimestampEntry(nSlot, 2)] = 1;
    pTables->m_timestamps[pTables->TimestampEntry(nSlot, 0)] = 99;
    pTables->m_statisticsState[pTables->StatisticsEntry(nSlot, 0)] = kStatisticsBegun | kStatisticsEnded;
    pTables->m_statisticsState[pTables->StatisticsEntry(nSlot, 1)] = kStatisticsBegun;
    m_executorFlags.clear();

    RunFrame(5);
    EXPECT_EQ(m_pDevice->GetFrameSlot(), nSlot);
    EXPECT_EQ(pTables->m_timestamps[pTables->TimestampEntry(nSlot, 0)], c.m_nTicks);
    EXPECT_EQ(pTables->m_timestamps[pTables->TimestampEntry(nSlot, 1)], 0u);
    EXPECT_EQ(pTables->m_timestamps[pTables->TimestampEntry(nSlot, 2)], c.m_nTicks);
    for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(pTables->m_timestampIssued[pTables->TimestampEntry(nSlot, i)], 0);
    EXPECT_EQ(pTables->m_statistics[pTables->StatisticsEntry(nSlot, 0)].psInvocations, c.m_nStatistic);
    EXPECT_EQ(pTables->m_statistics[pTables->StatisticsEntry(nSlot, 0)].csInvocations, c.m_nStatistic);
    EXPECT_EQ(pTables->m_statisticsState[pTables->StatisticsEntry(nSlot, 0)], 0);
    EXPECT_EQ(pTables->m_statisticsState[pTables->StatisticsEntry(nSlot, 1)], kStatisticsBegun);
    EXPECT_EQ(pTables->m_nFrequency, c.m_nFrequency);
    // Two timestamps and one statistics query, each read once, unflushed.
    EXPECT_EQ(m_executorFlags, std::vector<std::uint32_t>(3, host::gpu::kGetDataDoNotFlush));
    const GpuFrameTimes& times = m_pDevice->GetLastFrameTimes();
    EXPECT_EQ(times.m_bDisjoint, c.m_bDisjoint);
    EXPECT_EQ(times.m_nBegin, c.m_bDisjoint ? 0u : 200u);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, ExecutorQueryTest,
    ::testing::Values(ExecutorCase{"Clean", false, false, kExecutorTicks, kStatisticsCount, kFrequency},
                      ExecutorCase{"Disjoint", true, false, 0, 0, kFrequency},
                      // The frame's stamps still read; the ticks a second are unknown.
                      ExecutorCase{"DisjointUnreadable", false, true, kExecutorTicks, kStatisticsCount, 1}),
    [](const ::testing::TestParamInfo<ExecutorCase>& info) { return std::string(info.param.m_pszName); });

TEST_F(FrameTimingTest, QueryTablesAreNamedAndFailuresReported)
{
    ASSERT_TRUE(CreateExecutorQueryTables(m_pDevice, m_pDevice, 2, 2, 1));
    const ExecutorQueryTables* const pTables = m_pDevice->GetQueryTables();
    ASSERT_NE(pTables, nullptr);
    EXPECT_EQ(pTables->m_timestampQueries[pTables->TimestampEntry(1, 0)]->DebugName(), "TimeStamp[1][0]");
    EXPECT_EQ(pTables->m_statisticsQueries[pTables->StatisticsEntry(1, 0)]->DebugName(), "PipelineStatistics[1][0]");
    EXPECT_EQ(pTables->m_statisticsQueries[1]->Kind(), QueryKind::PipelineStatistics);
    EXPECT_EQ(m_pDevice->GetTimingSets()[2].m_disjoint->DebugName(), "Query[2].Disjoint");
    EXPECT_EQ(m_pDevice->GetTimingSets()[0].m_frameEnd->DebugName(), "Query[0].End");

    // No counts: no tables.
    ASSERT_TRUE(CreateExecutorQueryTables(m_pDevice, m_pDevice, 4, 0, 0));
    EXPECT_EQ(m_pDevice->GetQueryTables(), nullptr);

    // The fifth query fails: reported, no tables left behind.
    gfxtest::LastFaultingDevice()->FailCreation(5);
    EXPECT_FALSE(CreateExecutorQueryTables(m_pDevice, m_pDevice, 2, 2, 1));
    EXPECT_EQ(m_pDevice->GetQueryTables(), nullptr);
    EXPECT_EQ(m_sink.m_codes, std::vector<std::int32_t>{static_cast<std::int32_t>(Result::OutOfMemory)});
}

TEST_F(FrameTimingTest, PerfMarkersLoadOnceAndLabelTheImmediateContext)
{
    PerfBeginEventFn pfnBegin = nullptr;
    PerfEndEventFn pfnEnd = nullptr;
    EXPECT_FALSE(LoadPerfMarkerFunctions(nullptr, &pfnBegin, &pfnEnd));
    EXPECT_FALSE(LoadPerfMarkerFunctions(m_pDevice, nullptr, &pfnEnd));
    ASSERT_TRUE(LoadPerfMarkerFunctions(m_pDevice, &pfnBegin, &pfnEnd));
    ASSERT_NE(pfnBegin, nullptr);
    ASSERT_NE(pfnEnd, nullptr);

    // Loaded once: a later call hands out the same functions without
    // asking the layer again.
    gfxtest::LastFaultingDevice()->m_bNoDebugLabels = true;
    PerfBeginEventFn pfnBegin2 = nullptr;
    PerfEndEventFn pfnEnd2 = nullptr;
    ASSERT_TRUE(LoadPerfMarkerFunctions(m_pDevice, &pfnBegin2, &pfnEnd2));
    EXPECT_EQ(pfnBegin2, pfnBegin);
    EXPECT_EQ(pfnEnd2, pfnEnd);

    m_pRecorder->Take();
    EXPECT_EQ(pfnBegin(0xFF00FF00u, u"Schatten \u00e4"), 0);
    EXPECT_EQ(m_pRecorder->m_lastEventName, "Schatten \xc3\xa4");
    EXPECT_EQ(pfnEnd(), 0);
    EXPECT_EQ(m_pRecorder->Take(), (std::vector<std::string>{"BeginEvent", "EndEvent"}));
}

class PerfMarkerTest : public gfxtest::DeviceTest {};

TEST_F(PerfMarkerTest, StayOffWithoutDebugLabels)
{
    CGraphicsDevice* const pDevice = CreateInitialised();
    ASSERT_NE(pDevice, nullptr);
    gfxtest::LastFaultingDevice()->m_bNoDebugLabels = true;
    PerfBeginEventFn pfnBegin = nullptr;
    PerfEndEventFn pfnEnd = nullptr;
    EXPECT_FALSE(LoadPerfMarkerFunctions(pDevice, &pfnBegin, &pfnEnd));
    EXPECT_EQ(pfnBegin, nullptr);
    EXPECT_EQ(pfnEnd, nullptr);
}

} // namespace
