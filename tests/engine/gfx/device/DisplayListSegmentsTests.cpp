// Display-list segments over the headless back-end with a real render
// thread, in both replay modes: flushing and reopening, the buffer wrap
// with its marker wait, markers, fences and their handles, the side queue,
// the budget, and the stop that replays what is still queued. Nothing here
// sleeps for timing: the tests wait on markers, fences and the frame end.

#include "engine/gfx/device/DisplayListSegments.h"

#include "engine/gfx/device/DisplayListCommands.h"
#include "engine/gfx/device/GpuFrameTiming.h"
#include "engine/gfx/device/GraphicsDevice.h"
#include "host/DebugOutput.h"
#include "host/Sync.h"
#include "tests/engine/gfx/device/DeviceTestSupport.h"
#include "tests/engine/gfx/device/RecordingGpuContext.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace vexa;

// What CallFunction commands replayed: their arguments in order and the
// kind of context they ran on.
struct ReplayLog {
    std::mutex m_lock;
    std::vector<std::uint64_t> m_arguments;
    std::vector<host::gpu::GpuContextType> m_contexts;
};
ReplayLog* g_pLog = nullptr;

void LogReplay(const DisplayListCallRecord* pRecord, std::uint64_t nArgument)
{
    const std::lock_guard lock(g_pLog->m_lock);
    g_pLog->m_arguments.push_back(nArgument);
    g_pLog->m_contexts.push_back(pRecord->m_pContext->Type());
}

enum class EReplay { kDeferred, kImmediate };

class DisplayListSegmentsTest : public gfxtest::DeviceTest, public ::testing::WithParamInterface<EReplay> {
protected:
    void SetUp() override
    {
        gfxtest::DeviceTest::SetUp();
        g_pLog = &m_log;
        m_pDevice = CreateInitialised();
        ASSERT_NE(m_pDevice, nullptr);
        m_pRender = CreateDeferredExecutor(m_pDevice, nullptr, nullptr, false);
        ASSERT_NE(m_pRender, nullptr);
        if (Immediate()) m_pRender->UseContext(m_pDevice->GetImmediateContext());
        m_setup.m_config.m_nImmediateReplay = Immediate() ? 1 : 0;
        m_setup.m_pGpu = m_pDevice->GetGpu();
        m_setup.m_pImmediate = m_pDevice->GetImmediateContext();
        m_setup.m_pRenderExecutor = m_pRender;
        m_setup.m_pContextLock = m_pDevice->GetContextLock();
        m_setup.m_pErrorSink = &m_sink;
        m_setup.m_pAllocator = m_pDevice->GetAllocator();
    }
    void TearDown() override
    {
        m_segments.Destroy();
        g_pLog = nullptr;
        gfxtest::DeviceTest::TearDown();
    }
    bool Immediate() const { return GetParam() == EReplay::kImmediate; }
    // A small buffer: 1024 words with a 128-word reserve.
    void UseSmallBuffer()
    {
        m_setup.m_config.m_anSizes[kSizeCommandBufferBytes] = 4096;
        m_setup.m_config.m_anSizes[kSizeReserveBytes] = 512;
    }
    bool RecordCall(std::uint64_t nArgument)
    {
        std::uint32_t anWords[5] = {CommandWord(kCmdCallFunction)};
        PutQword(PutPointer(anWords + 1, reinterpret_cast<const void*>(&LogReplay)), nArgument);
        return m_segments.Record(anWords, 5);
    }
    std::vector<std::uint64_t> Replayed()
    {
        const std::lock_guard lock(m_log.m_lock);
        return m_log.m_arguments;
    }
    std::vector<std::uint64_t> Sequence(std::uint64_t nCount)
    {
        std::vector<std::uint64_t> values;
        for (std::uint64_t i = 1; i <= nCount; ++i) values.push_back(i);
        return values;
    }

    ReplayLog m_log;
    CGraphicsDevice* m_pDevice = nullptr;
    CDisplayListExecutor* m_pRender = nullptr;
    DisplayListSegmentsSetup m_setup;
    CDisplayListSegments m_segments;
};

INSTANTIATE_TEST_SUITE_P(Modes, DisplayListSegmentsTest, ::testing::Values(EReplay::kDeferred, EReplay::kImmediate),
                         [](const auto& info) { return info.param == EReplay::kDeferred ? "Deferred" : "Immediate"; });

TEST(DisplayListSegmentIds, FenceHandlesAndMarkerIdsPackTheirFields)
{
    struct Case {
        std::uint32_t nSlot, nIndex, nSide, nHandle;
    };
    const Case cases[] = {
        {0, 0, 0, 0x80000000u},
        {2, 3, 5, 0x80050302u},
        {3, 7, 1023, 0x83FF0703u},
        {255, 255, 0x7FFF, 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        const std::uint32_t nHandle = FenceHandle(c.nSlot, c.nIndex, c.nSide);
        EXPECT_EQ(nHandle, c.nHandle) << c.nSlot << ' ' << c.nIndex << ' ' << c.nSide;
        EXPECT_EQ(FenceHandleSlot(nHandle), c.nSlot);
        EXPECT_EQ(FenceHandleIndex(nHandle), c.nIndex);
        EXPECT_EQ(FenceHandleSideIndex(nHandle), c.nSide);
    }
    EXPECT_EQ(SegmentMarkerId(0x1234, 0x15), 0x50001234u); // generation keeps its low 4 bits
    EXPECT_EQ(SegmentMarkerId(0x1FFFFFFF, 0), 0x0FFFFFFFu);
}

TEST_P(DisplayListSegmentsTest, RefusesConfigsItCannotRunSafely)
{
    struct Case {
        const char* pszWhat;
        std::uint32_t nField, nValue;
    };
    const Case cases[] = {
        {"buffer smaller than two reserves", kSizeCommandBufferBytes, 262144},
        {"tiny reserve", kSizeReserveBytes, 32},
        {"no ring", kSizeRingEntries, 0},
        {"ring beyond the semaphore", kSizeRingEntries, 1024},
        {"side queue beyond the handle's 15 bits", kSizeSideQueueEntries, 0x8000},
        {"priority index past the table", kSizePriorityIndex, 7},
    };
    for (const Case& c : cases) {
        DisplayListSegmentsSetup setup = m_setup;
        setup.m_config.m_anSizes[c.nField] = c.nValue;
        EXPECT_FALSE(m_segments.Create(setup)) << c.pszWhat;
        EXPECT_FALSE(m_segments.IsCreated()) << c.pszWhat;
    }
    DisplayListSegmentsSetup setup = m_setup;
    setup.m_pRenderExecutor = nullptr;
    EXPECT_FALSE(m_segments.Create(setup));
    ASSERT_TRUE(m_segments.Create(m_setup));
    EXPECT_EQ(m_segments.GetBudget(), 32);
    EXPECT_EQ(m_segments.GetBufferEnd() - m_segments.GetBufferBase(), 4194304 / 4);
}

TEST_P(DisplayListSegmentsTest, FlushHandsSegmentsToTheRenderThreadInOrder)
{
    ASSERT_TRUE(m_segments.Create(m_setup));
    EXPECT_EQ(m_segments.FlushDisplayList(true), 32); // empty at the frame start: nothing
    EXPECT_EQ(m_segments.GetPushedCount(), 0u);

    ASSERT_TRUE(RecordCall(1));
    ASSERT_TRUE(RecordCall(2));
    m_segments.FlushDisplayList(true);
    EXPECT_EQ(m_segments.GetPushedCount(), 1u);
    // The reopened segment starts with SegmentStart.
    EXPECT_EQ(m_segments.GetSegmentStart()[0], CommandWord(kCmdSegmentStart));
    // A second reopening flush right after holds only that SegmentStart.
    m_segments.FlushDisplayList(true);
    EXPECT_EQ(m_segments.GetPushedCount(), 1u);

    ASSERT_TRUE(RecordCall(3));
    m_segments.FlushDisplayList(false);
    ASSERT_TRUE(RecordCall(4));
    m_segments.EndFrame();
    EXPECT_EQ(Replayed(), Sequence(4));
    EXPECT_EQ(m_segments.GetLastFrameStatistics().m_nFlushes, 3u);
    EXPECT_EQ(m_segments.GetLastFrameStatistics().m_nBytesRecorded, 4u * (4 * 5 + 1)); // four calls and one SegmentStart
    // Every command ran on the context of the mode.
    const auto eExpected = Immediate() ? host::gpu::GpuContextType::Immediate : host::gpu::GpuContextType::Deferred;
    for (const auto eType : m_log.m_contexts) EXPECT_EQ(eType, eExpected);
    // The next frame records from the base again.
    EXPECT_EQ(m_segments.GetSegmentStart(), m_segments.GetBufferBase());
    EXPECT_EQ(m_segments.GetSideQueueCount(), 0u);
}

// The buffers come from the device's allocator; one that cannot give them
// (an engine heap smaller than the command buffer) leaves them to the
// process heap rather than the device without display lists.
TEST_P(DisplayListSegmentsTest, BuffersComeFromTheDeviceAllocatorOrElseTheHeap)
{
    const std::int64_t nBefore = m_allocator.GetLiveBlocks();
    ASSERT_TRUE(m_segments.Create(m_setup));
    EXPECT_EQ(m_allocator.GetLiveBlocks(), nBefore + 3);
    m_segments.Destroy();
    EXPECT_EQ(m_allocator.GetLiveBlocks(), nBefore);

    m_allocator.FailAfter(1); // the command buffer fits, the ring and side queue do not
    const bool bCreated = m_segments.Create(m_setup);
    m_allocator.FailAfter(-1);
    ASSERT_TRUE(bCreated);
    EXPECT_EQ(m_allocator.GetLiveBlocks(), nBefore + 1);
    for (std::uint64_t i = 1; i <= 3; ++i) ASSERT_TRUE(RecordCall(i));
    m_segments.EndFrame();
    EXPECT_EQ(Replayed(), Sequence(3));
    m_segments.Destroy();
    EXPECT_EQ(m_allocator.GetLiveBlocks(), nBefore);

    // Without an allocator every buffer is the heap's.
    m_setup.m_pAllocator = nullptr;
    ASSERT_TRUE(m_segments.Create(m_setup));
    EXPECT_EQ(m_allocator.GetLiveBlocks(), nBefore);
    ASSERT_TRUE(RecordCall(4));
    m_segments.EndFrame();
    EXPECT_EQ(Replayed(), Sequence(4));
}

// A frame's first segment has no SegmentStart: a single one-word command
// there is work that must reach the render thread, not a segment to skip.
TEST_P(DisplayListSegmentsTest, AFrameOfOneOneWordCommandIsReplayed)
{
    ASSERT_TRUE(m_segments.Create(m_setup));
    const std::uint32_t nCommand = CommandWord(kCmdFlushPrimitives);
    ASSERT_TRUE(m_segments.Record(&nCommand, 1));
    m_segments.EndFrame();
    EXPECT_EQ(m_segments.GetPushedCount(), 1u);
    EXPECT_EQ(m_segments.GetLastFrameStatistics().m_nBytesRecorded, 4u);
    // After a reopening flush the same check still skips a bare SegmentStart.
    ASSERT_TRUE(RecordCall(1));
    m_segments.FlushDisplayList(true);
    const std::uint32_t nPushed = m_segments.GetPushedCount();
    m_segments.FlushDisplayList(true);
    EXPECT_EQ(m_segments.GetPushedCount(), nPushed);
    m_segments.EndFrame();
    EXPECT_EQ(Replayed(), Sequence(1));
}

TEST_P(DisplayListSegmentsTest, DeferredSegmentsReturnCommandListsThroughTheSideQueue)
{
    ASSERT_TRUE(m_segments.Create(m_setup));
    ASSERT_TRUE(RecordCall(1));
    m_segments.FlushDisplayList(true);
    ASSERT_TRUE(RecordCall(2));
    m_segments.FlushDisplayList(true);
    ASSERT_EQ(m_segments.GetSideQueueCount(), 2u);
    for (std::uint32_t i = 0; i < 2; ++i) EXPECT_EQ(m_segments.GetSideQueue()[i].m_nType, kSideCommandList);
    m_segments.ExecuteSideQueue(2, false);
    EXPECT_EQ(m_segments.GetSideQueueDone(), 2u);
    // Executed (or, in immediate replay, all ones) and cleared.
    for (std::uint32_t i = 0; i < 2; ++i) EXPECT_EQ(m_segments.GetSideQueue()[i].m_nValue, 0u);
    EXPECT_EQ(Replayed(), Sequence(2));
    EXPECT_TRUE(m_sink.m_codes.empty());
}

TEST_P(DisplayListSegmentsTest, AFlushBelowTheReserveWrapsToTheBase)
{
    UseSmallBuffer();
    ASSERT_TRUE(m_segments.Create(m_setup));
    std::uint64_t nCalls = 0;
    // 400 commands of 5 words: twice round the 1024-word buffer.
    std::uint32_t nWraps = 0;
    while (nCalls < 400) {
        ASSERT_TRUE(RecordCall(++nCalls));
        if (nCalls % 10 != 0) continue;
        m_segments.FlushDisplayList(false);
        if (m_segments.GetFrameStatistics().m_nWraps == nWraps) continue;
        // The wrapping flush ended its segment with a marker, waited for it
        // and restarted at the base with SegmentStart.
        ++nWraps;
        EXPECT_EQ(m_segments.GetSegmentStart(), m_segments.GetBufferBase());
        EXPECT_EQ(m_segments.GetBufferBase()[0], CommandWord(kCmdSegmentStart));
        EXPECT_EQ(m_segments.GetCursor()->m_pNext, m_segments.GetBufferBase() + 1);
    }
    EXPECT_GE(nWraps, 2u);
    m_segments.EndFrame();
    EXPECT_EQ(Replayed(), Sequence(nCalls));
    EXPECT_TRUE(m_sink.m_codes.empty());
}

TEST_P(DisplayListSegmentsTest, ReservingMoreThanIsLeftFlushesAndARecordPastTheReserveIsRefused)
{
    UseSmallBuffer();
    ASSERT_TRUE(m_segments.Create(m_setup));
    std::vector<std::uint32_t> big(126, CommandWord(kCmdSegmentStart)); // fits the 128-word reserve with slack
    EXPECT_FALSE(m_segments.Record(big.data(), 126));
    EXPECT_TRUE(m_segments.Record(big.data(), 125));
    // Without any explicit flush, recording never passes the buffer end.
    for (std::uint64_t i = 1; i <= 400; ++i) {
        ASSERT_TRUE(RecordCall(i));
        ASSERT_LE(m_segments.GetCursor()->m_pNext, m_segments.GetBufferEnd());
    }
    EXPECT_GE(m_segments.GetFrameStatistics().m_nWraps, 1u);
    m_segments.EndFrame();
    EXPECT_EQ(Replayed(), Sequence(400));
}

TEST_P(DisplayListSegmentsTest, AnEmitterShortOfRoomAtTheCursorFlushesInsteadOfOverflowing)
{
    UseSmallBuffer();
    ASSERT_TRUE(m_segments.Create(m_setup));
    ParameterCommandCursor* const pCursor = m_segments.GetCursor();
    // Write calls straight at the cursor, as the parameter upload does,
    // until fewer than 25 words are left before its end.
    std::uint64_t nCalls = 0;
    while (pCursor->m_pEnd - pCursor->m_pNext >= 25) {
        pCursor->m_pNext = PutQword(PutPointer(PutWord(pCursor->m_pNext, CommandWord(kCmdCallFunction)),
                                               reinterpret_cast<const void*>(&LogReplay)),
                                    ++nCalls);
    }
    ASSERT_TRUE(pCursor->Room(30));
    EXPECT_FALSE(pCursor->m_bOverflowed);
    EXPECT_EQ(m_segments.GetFrameStatistics().m_nWraps, 1u);
    EXPECT_EQ(pCursor->m_pNext, m_segments.GetBufferBase() + 1); // after the SegmentStart
    // What no flush can make room for still overflows.
    EXPECT_FALSE(pCursor->Room(1024));
    EXPECT_TRUE(pCursor->m_bOverflowed);
    m_segments.EndFrame();
    EXPECT_EQ(Replayed(), Sequence(nCalls));
    EXPECT_FALSE(m_segments.GetCursor()->m_bOverflowed); // the next frame starts afresh
}

TEST_P(DisplayListSegmentsTest, MarkersPassOnceReplayed)
{
    ASSERT_TRUE(m_segments.Create(m_setup));
    EXPECT_TRUE(m_segments.IsMarkerPassed(0));
    const std::uint32_t nMarker = m_segments.InsertMarker();
    ASSERT_NE(nMarker, 0u);
    EXPECT_EQ(nMarker >> 28, m_segments.GetGeneration() & 0xF);
    EXPECT_EQ(m_segments.GetBufferBase()[nMarker & 0x0FFFFFFF], kSegmentMarkerRecorded);
    EXPECT_FALSE(m_segments.IsMarkerPassed(nMarker));
    EXPECT_FALSE(m_segments.CheckMarker(nMarker)); // flushes the open segment
    EXPECT_EQ(m_segments.GetPushedCount(), 1u);
    m_segments.WaitForMarker(nMarker);
    EXPECT_TRUE(m_segments.IsMarkerPassed(nMarker));
    EXPECT_EQ(m_segments.GetBufferBase()[nMarker & 0x0FFFFFFF], kSegmentMarkerReplayed);

    // WaitForMarker flushes a marker still in the open segment by itself.
    const std::uint32_t nSecond = m_segments.InsertMarker();
    m_segments.WaitForMarker(nSecond);
    EXPECT_TRUE(m_segments.IsMarkerPassed(nSecond));
    m_segments.EndFrame();
    // A marker of an earlier generation counts as passed.
    const std::uint32_t nOld = m_segments.InsertMarker();
    m_segments.EndFrame();
    EXPECT_TRUE(m_segments.IsMarkerPassed(nOld));
}

TEST_P(DisplayListSegmentsTest, FencesPassAfterTheWorkBeforeThem)
{
    ASSERT_TRUE(m_segments.Create(m_setup));
    EXPECT_TRUE(m_segments.PollFence(0));
    ASSERT_TRUE(RecordCall(1));
    const std::uint64_t nFence = m_segments.InsertFence();
    ASSERT_NE(nFence, 0u);
    EXPECT_EQ(FenceHandleSlot(nFence), m_segments.GetFrameSlot());
    EXPECT_EQ(FenceHandleIndex(nFence), 0u);
    EXPECT_NE(nFence & 0x80000000u, 0u);
    EXPECT_EQ(FenceHandleSideIndex(nFence), Immediate() ? 0u : 1u); // after the segment's command list
    EXPECT_FALSE(m_segments.PollFence(nFence)); // nothing pushed it yet
    m_segments.WaitForFence(nFence);
    EXPECT_TRUE(m_segments.PollFence(nFence));
    EXPECT_EQ(Replayed(), Sequence(1));
    EXPECT_TRUE(m_sink.m_codes.empty());

    // A fence of an earlier frame polls as passed.
    const std::uint64_t nPending = m_segments.InsertFence();
    m_segments.EndFrame();
    EXPECT_TRUE(m_segments.PollFence(nPending));
}

TEST_P(DisplayListSegmentsTest, TheNinthFenceOfAFrameIsHandleZero)
{
    ASSERT_TRUE(m_segments.Create(m_setup));
    const host::CDebugCapture capture;
    std::vector<std::uint64_t> fences;
    for (int i = 0; i < 9; ++i) fences.push_back(m_segments.InsertFence());
    for (int i = 0; i < 8; ++i) EXPECT_EQ(FenceHandleIndex(fences[i]), static_cast<std::uint32_t>(i));
    EXPECT_EQ(fences[8], 0u);
    EXPECT_EQ(m_segments.GetFencesUsed(m_segments.GetFrameSlot()), 9u); // counted past the capacity
    m_segments.WaitForFence(fences[7]);
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(m_segments.PollFence(fences[i])) << i;
    m_segments.EndFrame();
    // The slot that comes round starts empty again.
    EXPECT_EQ(m_segments.GetFencesUsed(m_segments.GetFrameSlot()), 0u);
    EXPECT_NE(m_segments.InsertFence(), 0u);
    // A handle 0 leaves its caller unprotected: said, once a run.
    for (int i = 0; i < 9; ++i) m_segments.InsertFence();
    m_segments.EndFrame();
    const std::string text = capture.Text();
    const std::size_t nFirst = text.find("more fences in a frame");
    EXPECT_NE(nFirst, std::string::npos);
    EXPECT_EQ(text.find("more fences in a frame", nFirst + 1), std::string::npos);
}

TEST_P(DisplayListSegmentsTest, AFullSideQueueGivesNoFenceButKeepsTheFrame)
{
    m_setup.m_config.m_anSizes[kSizeSideQueueEntries] = 6;
    m_setup.m_config.m_anSizes[kSizeFencesPerSlot] = 16;
    ASSERT_TRUE(m_segments.Create(m_setup));
    std::uint64_t nCalls = 0;
    std::vector<std::uint64_t> fences;
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(RecordCall(++nCalls));
        fences.push_back(m_segments.InsertFence());
    }
    ASSERT_TRUE(RecordCall(++nCalls));
    EXPECT_LE(m_segments.GetSideQueueCount(), 6u);
    if (!Immediate()) {
        EXPECT_EQ(fences[0] == 0, false);
        EXPECT_EQ(fences[7], 0u); // no room left: handle 0
    }
    m_segments.EndFrame();
    // Every command still replayed and, in deferred replay, ran on the GPU
    // through the frame's last command list.
    EXPECT_EQ(Replayed(), Sequence(nCalls));
    for (const std::uint64_t nFence : fences) EXPECT_TRUE(m_segments.PollFence(nFence));
}

TEST_P(DisplayListSegmentsTest, TheBudgetFlushesEveryThirtyTwoCommands)
{
    ASSERT_TRUE(m_segments.Create(m_setup));
    for (int i = 1; i <= 31; ++i) {
        ASSERT_TRUE(RecordCall(static_cast<std::uint64_t>(i)));
        m_segments.SpendBudget();
    }
    EXPECT_EQ(m_segments.GetPushedCount(), 0u);
    EXPECT_EQ(m_segments.GetBudget(), 1);
    ASSERT_TRUE(RecordCall(32));
    m_segments.SpendBudget();
    EXPECT_EQ(m_segments.GetPushedCount(), 1u);
    EXPECT_EQ(m_segments.GetBudget(), 32);
    m_segments.EndFrame();
    EXPECT_EQ(Replayed(), Sequence(32));
}

TEST_P(DisplayListSegmentsTest, StoppingReplaysEverySegmentStillQueued)
{
    m_setup.m_config.m_anSizes[kSizeRingEntries] = 4;
    ASSERT_TRUE(m_segments.Create(m_setup));
    // More segments than the ring holds: the producer waits on a full ring.
    for (std::uint64_t i = 1; i <= 40; ++i) {
        ASSERT_TRUE(RecordCall(i));
        m_segments.FlushDisplayList(false);
    }
    EXPECT_EQ(m_segments.GetPushedCount(), 40u);
    m_segments.Destroy();
    EXPECT_EQ(Replayed(), Sequence(40));
    EXPECT_FALSE(m_segments.IsCreated());
    EXPECT_EQ(m_segments.GetBudget(), -1);
}

TEST_P(DisplayListSegmentsTest, DestroyReleasesCommandListsNeverExecuted)
{
    const std::uint64_t nLiveBefore = m_pDevice->GetGpu()->LiveObjectCount();
    ASSERT_TRUE(m_segments.Create(m_setup));
    for (std::uint64_t i = 1; i <= 3; ++i) {
        ASSERT_TRUE(RecordCall(i));
        m_segments.FlushDisplayList(true);
    }
    m_segments.Destroy();
    EXPECT_EQ(Replayed(), Sequence(3));
    // The fence queries and the three command lists are all gone.
    EXPECT_EQ(m_pDevice->GetGpu()->LiveObjectCount(), nLiveBefore);
}

TEST_P(DisplayListSegmentsTest, EachFrameStartsTheRenderExecutorFromTheRecordingState)
{
    m_setup.m_pRecordingShadow = m_pDevice;
    ASSERT_TRUE(m_segments.Create(m_setup));
    m_pDevice->SetAlphaTest(true);
    m_pDevice->SetAlphaFunction(4, 100); // greater than 100
    m_pDevice->SetDrawMode(6, nullptr);
    EXPECT_NE(m_pRender->GetDrawMode(), 6u);
    m_segments.EndFrame();
    EXPECT_EQ(m_pRender->GetDrawMode(), 6u);
    EXPECT_FLOAT_EQ(m_pRender->GetAlphaThreshold(), m_pDevice->GetAlphaThreshold());
    EXPECT_FLOAT_EQ(m_pRender->GetAlphaThreshold(), AlphaTestThreshold(true, 4, 100));
}

TEST_P(DisplayListSegmentsTest, GpuEventsRecordNothingWhileOffAndTheirWordsWhenOn)
{
    ASSERT_TRUE(m_segments.Create(m_setup));
    std::uint32_t* const pStart = m_segments.GetCursor()->m_pNext;
    EXPECT_FALSE(m_segments.BeginGpuEvent(0xFF00FF00u, "Frame"));
    EXPECT_FALSE(m_segments.EndGpuEvent());
    EXPECT_EQ(m_segments.GetCursor()->m_pNext, pStart);

    m_segments.SetGpuEventsEnabled(true);
    struct Case {
        const char* pszText;
        std::uint32_t nTextWords; // (length + 4) / 4: the terminator always fits
    };
    const Case cases[] = {{"", 1}, {"abc", 1}, {"abcd", 2}, {"Shadow pass", 3}};
    for (const Case& c : cases) {
        std::uint32_t* const p = m_segments.GetCursor()->m_pNext;
        ASSERT_TRUE(m_segments.BeginGpuEvent(0x11223344u, c.pszText));
        EXPECT_EQ(p[0], CommandWord(kCmdBeginGpuEvent, c.nTextWords)) << c.pszText;
        EXPECT_EQ(p[1], 0x11223344u);
        EXPECT_STREQ(reinterpret_cast<const char*>(p + 2), c.pszText);
        EXPECT_EQ(m_segments.GetCursor()->m_pNext, p + 2 + c.nTextWords) << c.pszText;
    }
    std::uint32_t* const p = m_segments.GetCursor()->m_pNext;
    ASSERT_TRUE(m_segments.BeginGpuEventFormatted("pass %d of %s", 3, "five"));
    EXPECT_EQ(p[1], 0u); // the formatted form has colour 0
    EXPECT_STREQ(reinterpret_cast<const char*>(p + 2), "pass 3 of five");
    // A text past the formatting buffer is cut to 1023 bytes.
    const std::string long_(3000, 'x');
    std::uint32_t* const pLong = m_segments.GetCursor()->m_pNext;
    ASSERT_TRUE(m_segments.BeginGpuEvent(0, long_.c_str()));
    EXPECT_EQ(pLong[0], CommandWord(kCmdBeginGpuEvent, 256));
    EXPECT_TRUE(m_segments.EndGpuEvent());
    m_segments.EndFrame();
}

TEST_P(DisplayListSegmentsTest, EventsThroughTheSideQueueBeginOnTheImmediateContextInOrder)
{
    if (Immediate()) GTEST_SKIP() << "immediate replay records its events as commands";
    m_setup.m_config.m_nGpuEvents = 1;
    UseSmallBuffer();
    ASSERT_TRUE(m_segments.Create(m_setup));
    m_segments.SetGpuEventsEnabled(true);
    NewCalls();
    std::uint32_t* const p = m_segments.GetCursor()->m_pNext;
    ASSERT_TRUE(m_segments.BeginGpuEvent(7, "Scene"));
    EXPECT_EQ(p[0], CommandWord(kCmdEmbeddedText, 1 + 2));
    ASSERT_GE(m_segments.GetSideQueueCount(), 2u);
    const std::uint32_t nBeginEntry = m_segments.GetSideQueueCount() - 1;
    EXPECT_EQ(m_segments.GetSideQueue()[nBeginEntry].m_nType, kSideBeginEvent);
    ASSERT_TRUE(RecordCall(1));
    ASSERT_TRUE(m_segments.EndGpuEvent());
    // Enough recording to wrap the small buffer: the event text must have
    // been read before its words are written again.
    for (std::uint64_t i = 2; i <= 300; ++i) ASSERT_TRUE(RecordCall(i));
    EXPECT_GE(m_segments.GetFrameStatistics().m_nWraps, 1u);
    EXPECT_GT(m_segments.GetSideQueueDone(), nBeginEntry);
    m_segments.EndFrame();
    std::vector<host::gpu::GpuCall> events;
    for (const host::gpu::GpuCall call : NewCalls())
        if (call == host::gpu::GpuCall::BeginEvent || call == host::gpu::GpuCall::EndEvent) events.push_back(call);
    EXPECT_EQ(events, (std::vector{host::gpu::GpuCall::BeginEvent, host::gpu::GpuCall::EndEvent}));
    EXPECT_EQ(Replayed(), Sequence(300));
}

TEST_P(DisplayListSegmentsTest, SideQueueEventTextsAreWidenedFromTheCodePage)
{
    if (Immediate()) GTEST_SKIP() << "immediate replay records its events as commands";
    gfxtest::CRecordingGpuContext recorder(m_pDevice->GetImmediateContext());
    m_setup.m_pImmediate = &recorder;
    m_setup.m_config.m_nGpuEvents = 1;
    ASSERT_TRUE(m_segments.Create(m_setup));
    m_segments.SetGpuEventsEnabled(true);
    struct Case {
        const char* pszWhat;
        std::string text;     // as recorded, in the system code page
        std::string expected; // the label the context gets, UTF-8
    };
    const Case cases[] = {
        {"ASCII", "Shadow pass", "Shadow pass"},
        {"two-byte characters", "\x93\xfa\x96\x7b pass", "\xe6\x97\xa5\xe6\x9c\xac pass"},
        {"half-width katakana", "\xb1\xb2", "\xef\xbd\xb1\xef\xbd\xb2"},
        // A lead byte with no trail byte is no text of the code page: the
        // bytes go as they are.
        {"truncated character", "ab\x93", "ab\x93"},
        // Cut at the formatting buffer: 1023 bytes reach the label.
        {"overlong", std::string(2000, 'y'), std::string(1023, 'y')},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(m_segments.BeginGpuEvent(0, c.text.c_str())) << c.pszWhat;
        m_segments.ExecuteSideQueue(m_segments.GetSideQueueCount(), false);
        EXPECT_EQ(recorder.m_lastEventName, c.expected) << c.pszWhat;
        ASSERT_TRUE(m_segments.EndGpuEvent());
    }
    m_segments.EndFrame();
}

// The device records into segments of its own: its command cursor is the
// open segment's, and what is written there replays on its render executor
// in the configured mode. Re-initialising and tearing down stop the thread.
class DeviceSegmentsTest : public gfxtest::DeviceTest, public ::testing::WithParamInterface<EReplay> {
protected:
    bool Immediate() const { return GetParam() == EReplay::kImmediate; }
    // A device replaying in the test's mode; the config may be changed first.
    CGraphicsDevice* CreateForMode()
    {
        m_settings.m_presentation.m_displayLists.m_nImmediateReplay = Immediate() ? 1 : 0;
        m_settings.m_nMultithreadProtection = Immediate() ? 1 : 0;
        CGraphicsDevice* const pDevice = CreateInitialised();
        if (pDevice && (!pDevice->GetSegments() || !pDevice->GetRenderExecutor())) {
            ADD_FAILURE() << "the device has no segments";
            return nullptr;
        }
        return pDevice;
    }
    // Records SetConstants of four floats for a stage's slot at a byte offset.
    static bool RecordConstants(CDisplayListSegments* pSegments, std::uint32_t nCommand, std::uint32_t nSlot,
                                std::uint32_t nOffset, const float (&afValues)[4])
    {
        std::uint32_t anWords[6] = {CommandWord(nCommand, 4), (nSlot << 28) | nOffset};
        std::memcpy(anWords + 2, afValues, sizeof afValues);
        return pSegments->Record(anWords, 6);
    }
    static const float* ShadowAt(const CDisplayListExecutor* pExecutor, std::uint32_t nStage, std::uint32_t nSlot,
                                 std::uint32_t nOffset)
    {
        const std::uint8_t* const pData = pExecutor->GetShadowData(nStage, nSlot);
        return pData ? reinterpret_cast<const float*>(pData + nOffset) : nullptr;
    }
};

INSTANTIATE_TEST_SUITE_P(Modes, DeviceSegmentsTest, ::testing::Values(EReplay::kDeferred, EReplay::kImmediate),
                         [](const auto& info) { return info.param == EReplay::kDeferred ? "Deferred" : "Immediate"; });

TEST_P(DeviceSegmentsTest, TheDeviceCursorIsItsOpenSegment)
{
    ReplayLog log;
    g_pLog = &log;
    const bool bImmediate = GetParam() == EReplay::kImmediate;
    m_settings.m_presentation.m_displayLists.m_nImmediateReplay = bImmediate ? 1 : 0;
    m_settings.m_nMultithreadProtection = bImmediate ? 1 : 0;
    CGraphicsDevice* const pDevice = CreateInitialised();
    ASSERT_NE(pDevice, nullptr);
    CDisplayListSegments* const pSegments = pDevice->GetSegments();
    ASSERT_NE(pSegments, nullptr);
    ASSERT_NE(pDevice->GetRenderExecutor(), nullptr);
    EXPECT_EQ(pSegments->IsImmediateReplay(), bImmediate);
    ParameterCommandCursor* const pCursor = GetDeviceCommandCursor(pDevice);
    ASSERT_EQ(pCursor, pSegments->GetCursor());

    std::uint32_t* p = pCursor->m_pNext;
    p = PutWord(p, CommandWord(kCmdCallFunction));
    p = PutQword(PutPointer(p, reinterpret_cast<const void*>(&LogReplay)), 7);
    pCursor->m_pNext = p;
    pSegments->EndFrame();
    EXPECT_EQ(log.m_arguments, std::vector<std::uint64_t>{7});
    ASSERT_EQ(log.m_contexts.size(), 1u);
    EXPECT_EQ(log.m_contexts[0],
              bImmediate ? host::gpu::GpuContextType::Immediate : host::gpu::GpuContextType::Deferred);

    // A new mode makes new segments; the old thread has stopped.
    ASSERT_TRUE(InitializeGraphicsDevice(pDevice, &m_mode, nullptr));
    ASSERT_NE(pDevice->GetSegments(), nullptr);
    EXPECT_EQ(GetDeviceCommandCursor(pDevice), pDevice->GetSegments()->GetCursor());
    ReleaseDeviceObjects(pDevice);
    EXPECT_EQ(pDevice->GetSegments(), nullptr);
    EXPECT_EQ(pDevice->GetRenderExecutor(), nullptr);
    g_pLog = nullptr;
}


// A shader loading mid-frame grows a constant slot: the render executor,
// which replays outside the device's chain, grows with it and keeps what
// it already held, so constants recorded before and after the growth both
// replay.
TEST_P(DeviceSegmentsTest, AConstantSlotGrownWhileRecordingGrowsTheRenderExecutorToo)
{
    CGraphicsDevice* const pDevice = CreateForMode();
    ASSERT_NE(pDevice, nullptr);
    CDisplayListSegments* const pSegments = pDevice->GetSegments();
    CDisplayListExecutor* const pRender = pDevice->GetRenderExecutor();
    ASSERT_TRUE(GrowConstantBufferSlot(pDevice, kVertexStage, 1, 64));
    ASSERT_NE(pRender->GetShadowData(kVertexStage, 1), nullptr);

    ASSERT_TRUE(RecordConstants(pSegments, kCmdSetConstantsVertex, 1, 16, {1, 2, 3, 4}));
    pSegments->FlushDisplayList(true); // replays while the slot grows
    ASSERT_TRUE(GrowConstantBufferSlot(pDevice, kVertexStage, 1, 1024));
    ASSERT_TRUE(RecordConstants(pSegments, kCmdSetConstantsVertex, 1, 768, {5, 6, 7, 8}));
    pSegments->EndFrame();

    const float* const pKept = ShadowAt(pRender, kVertexStage, 1, 16);
    const float* const pGrown = ShadowAt(pRender, kVertexStage, 1, 768);
    ASSERT_NE(pKept, nullptr);
    EXPECT_EQ(std::vector<float>(pKept, pKept + 4), (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(std::vector<float>(pGrown, pGrown + 4), (std::vector<float>{5, 6, 7, 8}));
    // The device's own shadow grew as well.
    EXPECT_NE(ShadowAt(pDevice, kVertexStage, 1, 1020), nullptr);
    EXPECT_EQ(pDevice->GetConstantBufferSize(kVertexStage, 1), 1024u);
}

// Shaders load on loader threads: a slot growing there while the render
// thread replays into it must neither lose a write nor free the block under
// the replay.
TEST_P(DeviceSegmentsTest, ALoaderThreadGrowingASlotDuringReplayLosesNoWrite)
{
    CGraphicsDevice* const pDevice = CreateForMode();
    ASSERT_NE(pDevice, nullptr);
    CDisplayListSegments* const pSegments = pDevice->GetSegments();
    ASSERT_TRUE(GrowConstantBufferSlot(pDevice, kPixelStage, 2, 256));
    std::atomic<bool> bStarted{false};
    std::thread loader([&] {
        bStarted = true;
        for (std::uint32_t nSize = 2048; nSize <= 64 * 1024; nSize += 2048)
            EXPECT_TRUE(EnsureConstantBufferSlot(pDevice, kPixelStage, 2, nSize));
    });
    while (!bStarted) host::YieldThread();
    for (std::uint32_t i = 1; i <= 300; ++i) {
        const float f = static_cast<float>(i);
        ASSERT_TRUE(RecordConstants(pSegments, kCmdSetConstantsPixel, 2, 32, {f, f, f, f}));
        pSegments->FlushDisplayList(true);
    }
    loader.join();
    pSegments->EndFrame();
    const float* const pValue = ShadowAt(pDevice->GetRenderExecutor(), kPixelStage, 2, 32);
    ASSERT_NE(pValue, nullptr);
    EXPECT_EQ(pValue[0], 300.0f);
    EXPECT_EQ(pDevice->GetConstantBufferSize(kPixelStage, 2), 64u * 1024);
}

// The frame end collects the device's GPU timing once a frame and moves
// its frame slot, which the segments' fences follow; the frame's timing
// begins exactly once, with the side queue (deferred) or at the replayed
// BeginFrame (immediate).
TEST_P(DeviceSegmentsTest, EachFrameEndCollectsTheTimingAndMovesTheFrameSlot)
{
    CGraphicsDevice* const pDevice = CreateForMode();
    ASSERT_NE(pDevice, nullptr);
    CDisplayListSegments* const pSegments = pDevice->GetSegments();
    ASSERT_EQ(pDevice->GetTimingSetCount(), 4u);
    for (std::uint32_t nFrame = 1; nFrame <= 5; ++nFrame) {
        const std::uint32_t anFrame[5] = {CommandWord(kCmdBeginFrame), 0, 0, CommandWord(kCmdEndFrame), 0};
        ASSERT_TRUE(pSegments->Record(anFrame, 5));
        const std::uint64_t nFence = pSegments->InsertFence();
        EXPECT_EQ(FenceHandleSlot(nFence), pDevice->GetFrameSlot()) << nFrame;
        NewCalls();
        pSegments->EndFrame();
        const std::vector<host::gpu::GpuCall> calls = NewCalls();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), host::gpu::GpuCall::Begin), 1) << nFrame;
        EXPECT_EQ(pDevice->GetCurrentTimingSet(), nFrame % 4) << nFrame;
        EXPECT_EQ(pDevice->GetFrameSlot(), nFrame % 4) << nFrame;
        EXPECT_EQ(pSegments->GetFrameSlot(), nFrame % 4) << nFrame;
        EXPECT_EQ(pSegments->GetFencesUsed(pSegments->GetFrameSlot()), 0u) << nFrame;
        EXPECT_TRUE(pSegments->PollFence(nFence)) << nFrame; // an earlier frame's
    }
    // The fifth frame read the first one's set: both stamps, in order.
    const GpuFrameTimes& times = pDevice->GetLastFrameTimes();
    EXPECT_FALSE(times.m_bDisjoint);
    EXPECT_NE(times.m_nBegin, 0u);
    EXPECT_GE(times.m_nEnd, times.m_nBegin);
    EXPECT_TRUE(m_sink.m_codes.empty());
}

// Timestamps and pipeline statistics of the device's query tables: each
// index records once a frame, in the stream of its mode, and its result is
// there when the frame slot comes round.
TEST_P(DeviceSegmentsTest, QueriesRecordOnceAFrameAndAnswerWhenTheirSlotComesRound)
{
    m_settings.m_presentation.m_displayLists.m_nStatisticsPerSlot = 2;
    CGraphicsDevice* const pDevice = CreateForMode();
    ASSERT_NE(pDevice, nullptr);
    CDisplayListSegments* const pSegments = pDevice->GetSegments();
    const ExecutorQueryTables* const pTables = pDevice->GetQueryTables();
    ASSERT_NE(pTables, nullptr);
    ASSERT_EQ(pTables->m_nTimestamps, 16u);
    const std::uint32_t nSlot = pSegments->GetFrameSlot();

    struct Step {
        const char* pszWhat;
        bool (CDisplayListSegments::*pfnRecord)(std::uint32_t);
        std::uint32_t nIndex;
        bool bRecords;
    };
    const Step steps[] = {
        {"timestamp", &CDisplayListSegments::RecordTimestamp, 3, true},
        {"the same timestamp again", &CDisplayListSegments::RecordTimestamp, 3, false},
        {"timestamp past the table", &CDisplayListSegments::RecordTimestamp, 16, false},
        {"statistics ended before begun", &CDisplayListSegments::EndPipelineStatistics, 1, false},
        {"statistics begun", &CDisplayListSegments::BeginPipelineStatistics, 1, true},
        {"statistics begun again", &CDisplayListSegments::BeginPipelineStatistics, 1, false},
        {"statistics ended", &CDisplayListSegments::EndPipelineStatistics, 1, true},
        {"statistics ended again", &CDisplayListSegments::EndPipelineStatistics, 1, false},
        {"statistics past the table", &CDisplayListSegments::BeginPipelineStatistics, 2, false},
    };
    std::vector<std::int32_t> sideTypes;
    for (const Step& step : steps) {
        const std::uint32_t nSide = pSegments->GetSideQueueCount();
        std::uint32_t* const pCursor = pSegments->GetCursor()->m_pNext;
        EXPECT_EQ((pSegments->*step.pfnRecord)(step.nIndex), step.bRecords) << step.pszWhat;
        if (!step.bRecords) continue;
        if (Immediate()) {
            EXPECT_EQ(pSegments->GetSideQueueCount(), nSide) << step.pszWhat;
            EXPECT_EQ(pSegments->GetCursor()->m_pNext, pCursor + 3) << step.pszWhat;
        } else {
            ASSERT_GT(pSegments->GetSideQueueCount(), nSide) << step.pszWhat;
            sideTypes.push_back(pSegments->GetSideQueue()[pSegments->GetSideQueueCount() - 1].m_nType);
        }
    }
    if (Immediate()) {
        const std::uint32_t* p = pSegments->GetSegmentStart();
        std::vector<std::uint32_t> words;
        for (; p < pSegments->GetCursor()->m_pNext; p += DisplayListCommandWords(p)) words.push_back(p[0]);
        EXPECT_EQ(words, (std::vector<std::uint32_t>{CommandWord(kCmdEndTimestampQuery), CommandWord(kCmdBeginEndQuery),
                                                     CommandWord(kCmdBeginEndQuery, kQueryEndFlag)}));
    } else {
        EXPECT_EQ(sideTypes, (std::vector<std::int32_t>{kSideTimestampQuery, kSideBeginStatistics, kSideEndStatistics}));
    }
    pSegments->EndFrame();
    // Ended on the GPU: the queries answer.
    host::gpu::IGpuContext* const pContext = pDevice->GetImmediateContext();
    std::uint64_t nTicks = 0;
    EXPECT_EQ(pContext->GetData(pTables->m_timestampQueries[pTables->TimestampEntry(nSlot, 3)].Get(), &nTicks, 8, 0),
              host::gpu::Result::Ok);
    host::gpu::PipelineStatisticsData statistics;
    EXPECT_EQ(pContext->GetData(pTables->m_statisticsQueries[pTables->StatisticsEntry(nSlot, 1)].Get(), &statistics,
                                sizeof statistics, 0),
              host::gpu::Result::Ok);

    // Three frames later the slot comes round: its results are read, and the
    // index records again. (A frame that recorded nothing has no side entry
    // and only moves the slot: these frames record a command each.)
    const std::uint32_t nCommand = CommandWord(kCmdFlushPrimitives);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pSegments->GetTimestamp(3), 0u);
        ASSERT_TRUE(pSegments->Record(&nCommand, 1));
        pSegments->EndFrame();
    }
    ASSERT_EQ(pSegments->GetFrameSlot(), nSlot);
    EXPECT_NE(pSegments->GetTimestamp(3), 0u);
    EXPECT_EQ(pSegments->GetTimestamp(4), 0u); // never issued
    EXPECT_TRUE(pSegments->GetPipelineStatistics(1, &statistics));
    EXPECT_FALSE(pSegments->GetPipelineStatistics(2, &statistics));
    EXPECT_TRUE(pSegments->RecordTimestamp(3));
    EXPECT_TRUE(pSegments->BeginPipelineStatistics(1));
    EXPECT_TRUE(pSegments->EndPipelineStatistics(1));
    pSegments->EndFrame();
    EXPECT_TRUE(m_sink.m_codes.empty());
}

// With the side queue full, fences are 0 and queries and GPU events record
// nothing; the frame still closes, and the log says so once per frame.
TEST_P(DeviceSegmentsTest, AFullSideQueueRecordsNoQueryAndSaysSoOnceAFrame)
{
    if (Immediate()) GTEST_SKIP() << "immediate replay records queries as commands";
    m_settings.m_presentation.m_displayLists.m_anSizes[kSizeSideQueueEntries] = 4;
    m_settings.m_presentation.m_displayLists.m_nGpuEvents = 1;
    CGraphicsDevice* const pDevice = CreateForMode();
    ASSERT_NE(pDevice, nullptr);
    CDisplayListSegments* const pSegments = pDevice->GetSegments();
    pSegments->SetGpuEventsEnabled(true);
    const host::CDebugCapture capture;
    for (int nFrame = 0; nFrame < 2; ++nFrame) {
        std::vector<bool> recorded;
        for (std::uint32_t i = 0; i < 4; ++i) recorded.push_back(pSegments->RecordTimestamp(i));
        // The last entry stays for the frame's closing command list.
        EXPECT_EQ(recorded, (std::vector<bool>{true, true, true, false})) << nFrame;
        EXPECT_EQ(pSegments->InsertFence(), 0u);
        EXPECT_FALSE(pSegments->BeginGpuEvent(0, "late"));
        EXPECT_FALSE(pSegments->EndGpuEvent());
        EXPECT_LE(pSegments->GetSideQueueCount(), 4u);
        pSegments->EndFrame();
    }
    const std::string text = capture.Text();
    std::size_t nLines = 0;
    for (std::size_t at = text.find("side queue is full"); at != std::string::npos;
         at = text.find("side queue is full", at + 1))
        ++nLines;
    EXPECT_EQ(nLines, 2u);
}


// The command buffer, ring, side queue and fence records are made once:
// frames with fences, queries, markers and constant writes take nothing more
// from the device's allocator.
TEST_P(DeviceSegmentsTest, FramesTakeNoFurtherMemory)
{
    m_settings.m_presentation.m_displayLists.m_nStatisticsPerSlot = 1;
    CGraphicsDevice* const pDevice = CreateForMode();
    ASSERT_NE(pDevice, nullptr);
    CDisplayListSegments* const pSegments = pDevice->GetSegments();
    ASSERT_TRUE(GrowConstantBufferSlot(pDevice, kVertexStage, 0, 256));
    const auto runFrame = [&](std::uint32_t nFrame) {
        const float f = static_cast<float>(nFrame);
        for (std::uint32_t i = 0; i < 40; ++i) {
            RecordConstants(pSegments, kCmdSetConstantsVertex, 0, 16 * (i % 8), {f, f, f, f});
            if (i % 10 == 0) pSegments->FlushDisplayList(true);
        }
        pSegments->RecordTimestamp(0);
        pSegments->BeginPipelineStatistics(0);
        pSegments->EndPipelineStatistics(0);
        pSegments->WaitForMarker(pSegments->InsertMarker());
        pSegments->WaitForFence(pSegments->InsertFence());
        pSegments->EndFrame();
    };
    runFrame(0);
    const std::int64_t nLive = m_allocator.GetLiveBlocks();
    for (std::uint32_t nFrame = 1; nFrame <= 20; ++nFrame) runFrame(nFrame);
    EXPECT_EQ(m_allocator.GetLiveBlocks(), nLive);
    EXPECT_TRUE(m_sink.m_codes.empty());
}

} // namespace
