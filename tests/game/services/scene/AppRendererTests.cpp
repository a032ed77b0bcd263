#include "engine/framework/FrameworkContext.h"
#include "engine/gfx/device/DisplayListSegments.h"
#include "engine/gfx/device/FramePresentation.h"
#include "engine/gfx/device/GpuFrameTiming.h"
#include "engine/gfx/device/GraphicsDevice.h"
#include "engine/gfx/device/RenderTargetSets.h"
#include "engine/platform/memory/MallocMemoryAllocator.h"
#include "game/app/startup/AppHooks.h"
#include "game/app/window/WindowManager.h"
#include "game/services/scene/AppRenderer.h"
#include "game/services/scene/DisplayListNames.h"
#include "game/services/scene/MapSoundObjects.h"
#include "engine/platform/context/TimingStats.h"
#include "tests/engine/gfx/device/CommandStreamBuilder.h"
#include "tests/support/ByteBuilder.h"
#include "tests/support/TestGraphicsDevice.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

namespace {

TEST(TimingStats, AverageIsTheFirstSampleUntilTheRingWraps)
{
    TimingStats stats;
    stats.Reset("GBuffer        ", 1000);
    EXPECT_EQ(stats.Read().m_nMinimum, ~std::uint64_t{0});
    EXPECT_EQ(stats.Read().m_nCount, 0u);

    stats.AddSample(100, 150);
    EXPECT_EQ(stats.Read().m_dAverage, 50.0);
    for (std::uint64_t i = 2; i <= 10; ++i) {
        stats.AddSample(0, i * 10);
        EXPECT_EQ(stats.Read().m_dAverage, 50.0) << i;
    }
    // The eleventh sample lands in entry 0 and the average takes all ten.
    stats.AddSample(0, 5);
    const TimingStats::SSnapshot snapshot = stats.Read();
    EXPECT_EQ(snapshot.m_nCount, 11u);
    EXPECT_EQ(snapshot.m_anRing[0], 5u);
    EXPECT_EQ(snapshot.m_dAverage, (5.0 + 20 + 30 + 40 + 50 + 60 + 70 + 80 + 90 + 100) / 10);
    EXPECT_EQ(snapshot.m_nMaximum, 100u);
    EXPECT_EQ(snapshot.m_nMinimum, 5u);
    EXPECT_EQ(snapshot.m_nClockValue, 1000u);
    EXPECT_STREQ(snapshot.m_pszName, "GBuffer        ");
    // The duration is unsigned: an end before its start wraps.
    stats.AddSample(10, 9);
    EXPECT_EQ(stats.Read().m_nMaximum, ~std::uint64_t{0});
}

TEST(TimingStats, SamplesFromSeveralThreadsAreAllCounted)
{
    TimingStats stats;
    stats.Reset("x", 1);
    constexpr int kThreads = 4;
    constexpr int kSamples = 2000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&stats, t] {
            for (int i = 0; i < kSamples; ++i) stats.AddSample(0, static_cast<std::uint64_t>(t + 1));
        });
    }
    for (std::thread& thread : threads) thread.join();
    const TimingStats::SSnapshot snapshot = stats.Read();
    EXPECT_EQ(snapshot.m_nCount, std::uint64_t{kThreads * kSamples});
    EXPECT_EQ(snapshot.m_nMaximum, 4u);
    EXPECT_EQ(snapshot.m_nMinimum, 1u);
}

// The application renderer with no graphics device: its records, and the
// window manager's part of its frame.
class AppRendererTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GetWindowManager() = CWindowManager();
        // The window manager's changes reach the renderer through the
        // application's hooks.
        InstallAppHooks();
    }
    void TearDown() override { RemoveAppHooks(); }

    pelk::impl_vexa::SRendererArgs m_args;
};

TEST_F(AppRendererTest, ConstructionNamesTheRecordsAndEnablesNothing)
{
    using pelk::impl_vexa::kProfilerSections;
    CAppRenderer* const pRenderer = CreateAppRenderer(m_args);
    ASSERT_NE(pRenderer, nullptr);
    EXPECT_EQ(pRenderer->GetProfilerEnable(), 0);
    EXPECT_EQ(pRenderer->GetProfilerRequest(), -1);
    EXPECT_EQ(pRenderer->GetCurrentSection(), -1);
    EXPECT_EQ(pRenderer->GetMarkerIndex(), -1);
    EXPECT_EQ(pRenderer->GetMarkerName(0), nullptr);
    for (std::size_t s = 0; s < kProfilerSections.size(); ++s) {
        const TimingStats::SSnapshot cpu = pRenderer->GetTimingStats(2 * s).Read();
        const TimingStats::SSnapshot gpu = pRenderer->GetTimingStats(2 * s + 1).Read();
        EXPECT_STREQ(cpu.m_pszName, kProfilerSections[s].m_pszLabel);
        EXPECT_EQ(std::strlen(cpu.m_pszName), 15u);
        EXPECT_EQ(cpu.m_nClockValue, 1000u); // no framework context: the millisecond clock
        EXPECT_EQ(gpu.m_nClockValue, 1u);
    }
    // Without a device the base renderer refuses the frame and reads nothing.
    pRenderer->SetProfilerEnable(pelk::impl_vexa::kProfileSectionTiming | pelk::impl_vexa::kProfileMarkerCapture);
    EXPECT_FALSE(pRenderer->BeginFrame());
    EXPECT_FALSE(pRenderer->IsTimingActive());
    EXPECT_EQ(pRenderer->ReadGpuTimestamp(16), 0u);
    EXPECT_EQ(pRenderer->GetGpuTimestampFrequency(), 1u);
    DestroyAppRenderer(pRenderer);

    pelk::CFrameworkContext context(nullptr);
    m_args.m_pContext = &context;
    CAppRenderer* const pWithContext = CreateAppRenderer(m_args);
    ASSERT_NE(pWithContext, nullptr);
    EXPECT_EQ(pWithContext->GetTimingStats(0).Read().m_nClockValue,
              static_cast<std::uint64_t>(context.GetClockFrequency()));
    DestroyAppRenderer(pWithContext);
}

TEST_F(AppRendererTest, TheWindowManagerAppliesItsChangesBeforeEveryFrame)
{
    CAppRenderer* const pRenderer = CreateAppRenderer(m_args);
    ASSERT_NE(pRenderer, nullptr);
    CWindowManager& windows = GetWindowManager();
    windows.RequestWindowMode(1);
    windows.RequestDisplayMode(3);
    windows.RequestCursorSteps(-2);
    // Even a frame the base renderer refuses runs them first.
    pRenderer->SetFrameRefused(true);
    EXPECT_FALSE(pRenderer->BeginFrame());
    EXPECT_EQ(windows.m_operations,
              (std::vector<EWindowOperation>{EWindowOperation::kWindowMode, EWindowOperation::kDisplayMode,
                                             EWindowOperation::kCursor}));
    EXPECT_EQ(windows.m_nWindowMode, 1);
    EXPECT_EQ(windows.m_nDisplayMode, 3);
    EXPECT_EQ(windows.m_nPendingDisplayMode, -1);
    EXPECT_EQ(windows.m_nCursorShowCount, -2);
    EXPECT_EQ(pRenderer->GetBeginFrameCount(), 0u);
    DestroyAppRenderer(pRenderer);
}

// The frame profiler on a graphics device over the headless GPU back-end,
// initialised with room for the profiler's timestamps (16 to 40) and GPU
// events on: what it records into the device's display list or side queue,
// and the timestamps it reads back a ring of frames later.
class FrameProfilerTest : public ::testing::Test {
protected:
    static constexpr std::uint32_t kTimestampsPerSlot = 48;

    void TearDown() override
    {
        if (m_pRenderer) DestroyAppRenderer(m_pRenderer);
        if (m_device.Get()) {
            EXPECT_EQ(m_device.Get()->GetRefCount(), 1);
        }
    }

    // The device initialised at 320 x 180 with the replay mode and event
    // route given, and the renderer on it.
    void Start(bool bImmediateReplay, bool bEventsThroughSideQueue = false,
               std::uint32_t nTimestamps = kTimestampsPerSlot)
    {
        vexa::CGraphicsDevice* const pDevice = m_device.Get();
        ASSERT_NE(pDevice, nullptr);
        vexa::DisplayMode mode;
        mode.m_nWidth = mode.m_nRequestedWidth = 320;
        mode.m_nHeight = mode.m_nRequestedHeight = 180;
        vexa::PresentationParameters parameters;
        parameters.m_displayLists.m_anSizes[vexa::kSizeTimestampsPerSlot] = nTimestamps;
        parameters.m_displayLists.m_nImmediateReplay = bImmediateReplay ? 1 : 0;
        parameters.m_displayLists.m_nGpuEvents = bEventsThroughSideQueue ? 1 : 0;
        ASSERT_TRUE(vexa::InitializeGraphicsDevice(pDevice, &mode, &parameters));
        m_pSegments = pDevice->GetSegments();
        ASSERT_NE(m_pSegments, nullptr);
        m_pSegments->SetGpuEventsEnabled(true);
        pelk::impl_vexa::SRendererArgs args;
        args.m_pDevice = pDevice;
        m_pRenderer = CreateAppRenderer(args);
        ASSERT_NE(m_pRenderer, nullptr);
    }

    static std::vector<const char*> AllEndingMarkers()
    {
        std::vector<const char*> markers;
        for (const auto& section : pelk::impl_vexa::kProfilerSections) markers.push_back(section.m_pszEndMarker);
        return markers;
    }

    // Timestamp query n of the current frame slot.
    host::gpu::CGpuQuery* TimestampQuery(std::uint32_t n) const
    {
        const vexa::ExecutorQueryTables* const pTables = m_device.Get()->GetQueryTables();
        return pTables->m_timestampQueries[pTables->TimestampEntry(m_pSegments->GetFrameSlot(), n)].Get();
    }

    // The words a section's event begins with (colour 0, the label with its
    // terminator, padded to words).
    static void BeginEvent(gfxtest::Stream& s, std::uint32_t nSection)
    {
        const char* const pszLabel = pelk::impl_vexa::kProfilerSections[nSection].m_pszLabel;
        const auto nBytes = static_cast<std::uint32_t>(std::strlen(pszLabel) + 1);
        s.Command(vexa::kCmdBeginGpuEvent, (nBytes + 3) / 4).Word(0).Bytes(pszLabel, nBytes);
    }
    // Immediate replay: the words a timed frame records when sections
    // [0, nClosed) are closed by their markers (and the frame then ends).
    gfxtest::Words TimedFrameWords(std::uint32_t nClosed) const
    {
        gfxtest::Stream s;
        s.Command(vexa::kCmdEndTimestampQuery).Pointer(TimestampQuery(16));
        BeginEvent(s, 0);
        for (std::uint32_t n = 0; n < nClosed; ++n) {
            s.Command(vexa::kCmdEndTimestampQuery).Pointer(TimestampQuery(17 + n));
            s.Command(vexa::kCmdEndGpuEvent);
            if (n + 1 < 24) BeginEvent(s, n + 1);
        }
        if (nClosed < 24) s.Command(vexa::kCmdEndGpuEvent);
        return s.Get();
    }

    // A device frame around the renderer's (its begin, the markers, its
    // end), presented; returns the words the renderer's part recorded.
    gfxtest::Words RecordRendererFrame(const std::vector<const char*>& markers)
    {
        vexa::CGraphicsDevice* const pDevice = m_device.Get();
        EXPECT_TRUE(pDevice->RecordBeginFrame(vexa::kClearColour, 0xFF000000u, 1.0f, 0));
        std::uint32_t* pMark = nullptr;
        gfxtest::TakeRecordedWords(m_pSegments, &pMark);
        EXPECT_TRUE(m_pRenderer->BeginFrame());
        for (const char* pszName : markers) m_pRenderer->OnDisplayListMarker(pszName);
        m_pRenderer->EndFrame();
        const gfxtest::Words words = gfxtest::TakeRecordedWords(m_pSegments, &pMark);
        EXPECT_TRUE(pDevice->RecordEndFrame(0));
        vexa::PresentFrame(pDevice, nullptr);
        return words;
    }

    static testsupport::CTestGraphicsDevice::SOptions Options()
    {
        testsupport::CTestGraphicsDevice::SOptions options;
        options.m_bMultithreadProtection = true;
        return options;
    }

    testsupport::CTestGraphicsDevice m_device{Options()};
    vexa::CDisplayListSegments* m_pSegments = nullptr;
    CAppRenderer* m_pRenderer = nullptr;
};

TEST_F(FrameProfilerTest, NothingIsRecordedUnlessBothTheEnableByteAndTheRequestAsk)
{
    ASSERT_NO_FATAL_FAILURE(Start(true));
    // The request word alone (all bits, after construction).
    EXPECT_EQ(RecordRendererFrame(AllEndingMarkers()), gfxtest::Words{});
    EXPECT_FALSE(m_pRenderer->IsTimingActive());
    // The enable byte alone.
    m_pRenderer->SetProfilerEnable(pelk::impl_vexa::kProfileSectionTiming | pelk::impl_vexa::kProfileMarkerCapture);
    m_pRenderer->SetProfilerRequest(0);
    EXPECT_EQ(RecordRendererFrame(AllEndingMarkers()), gfxtest::Words{});
    EXPECT_FALSE(m_pRenderer->IsMarkerCaptureActive());
    for (std::size_t r = 0; r < 48; ++r) EXPECT_EQ(m_pRenderer->GetTimingStats(r).Read().m_nCount, 0u) << r;
}

TEST_F(FrameProfilerTest, EveryEndingMarkerClosesItsSectionOnBothClocks)
{
    ASSERT_NO_FATAL_FAILURE(Start(true));
    m_pRenderer->SetProfilerEnable(pelk::impl_vexa::kProfileSectionTiming);
    const gfxtest::Words expected = TimedFrameWords(24);
    std::vector<const char*> markers = AllEndingMarkers();
    markers.insert(markers.begin(), "RSM"); // not the first section's end
    EXPECT_EQ(RecordRendererFrame(markers), expected);
    EXPECT_EQ(m_pRenderer->GetCurrentSection(), -1);

    for (std::size_t s = 0; s < 24; ++s) {
        EXPECT_EQ(m_pRenderer->GetTimingStats(2 * s).Read().m_nCount, 1u) << s;
        EXPECT_EQ(m_pRenderer->GetTimingStats(2 * s + 1).Read().m_nCount, 1u) << s;
    }
    // "Transfer_S3D_Target" ends a section that is never timed.
    EXPECT_EQ(m_pRenderer->GetTimingStats(48).Read().m_nCount, 0u);
    EXPECT_EQ(m_pRenderer->GetTimingStats(49).Read().m_nCount, 0u);
}

TEST_F(FrameProfilerTest, AFrameEndingEarlyClosesItsOpenEvent)
{
    ASSERT_NO_FATAL_FAILURE(Start(true));
    m_pRenderer->SetProfilerEnable(pelk::impl_vexa::kProfileSectionTiming);
    const gfxtest::Words expected = TimedFrameWords(2);
    EXPECT_EQ(RecordRendererFrame({"SkyAmbient", "Update_Tree2Wind"}), expected);
    EXPECT_EQ(m_pRenderer->GetTimingStats(3).Read().m_nCount, 1u);
    EXPECT_EQ(m_pRenderer->GetTimingStats(4).Read().m_nCount, 0u);

    // Switching the request off stops the timing from the next frame on.
    m_pRenderer->SetProfilerRequest(pelk::impl_vexa::kProfileMarkerCapture);
    EXPECT_EQ(RecordRendererFrame({"SkyAmbient"}), gfxtest::Words{});
    EXPECT_EQ(m_pRenderer->GetTimingStats(0).Read().m_nCount, 1u);
}

TEST_F(FrameProfilerTest, DeferredReplayQueuesTheQueriesAndEventsInOrderOnTheSideQueue)
{
    ASSERT_NO_FATAL_FAILURE(Start(false, true));
    m_pRenderer->SetProfilerEnable(pelk::impl_vexa::kProfileSectionTiming);
    vexa::CGraphicsDevice* const pDevice = m_device.Get();
    ASSERT_TRUE(pDevice->RecordBeginFrame(vexa::kClearColour, 0xFF000000u, 1.0f, 0));
    const std::uint32_t nFirst = m_pSegments->GetSideQueueCount();
    ASSERT_TRUE(m_pRenderer->BeginFrame());
    m_pRenderer->OnDisplayListMarker("SkyAmbient");
    // Every entry but the command lists the flushes hand back.
    std::vector<vexa::SideQueueEntry> entries;
    for (std::uint32_t i = nFirst; i < m_pSegments->GetSideQueueCount(); ++i) {
        const vexa::SideQueueEntry& entry = m_pSegments->GetSideQueue()[i];
        if (entry.m_nType != vexa::kSideCommandList) entries.push_back(entry);
    }
    const auto Value = [](const void* p) { return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p)); };
    ASSERT_EQ(entries.size(), 5u);
    const std::int32_t anTypes[] = {vexa::kSideTimestampQuery, vexa::kSideBeginEvent, vexa::kSideTimestampQuery,
                                    vexa::kSideEndEvent, vexa::kSideBeginEvent};
    for (std::size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(entries[i].m_nType, anTypes[i]) << i;
    EXPECT_EQ(entries[0].m_nValue, Value(TimestampQuery(16)));
    EXPECT_EQ(entries[2].m_nValue, Value(TimestampQuery(17)));
    // An event's entry points at its colour word, the label behind it.
    const auto* const pEvent = reinterpret_cast<const std::uint32_t*>(static_cast<std::uintptr_t>(entries[4].m_nValue));
    EXPECT_EQ(pEvent[0], 0u);
    EXPECT_STREQ(reinterpret_cast<const char*>(pEvent + 1), "Grass, Wind    ");
    m_pRenderer->EndFrame();
    ASSERT_TRUE(pDevice->RecordEndFrame(0));
    vexa::PresentFrame(pDevice, nullptr);
}

TEST_F(FrameProfilerTest, TimestampsArriveWhenTheirFrameSlotComesRound)
{
    for (const bool bImmediate : {false, true}) {
        SCOPED_TRACE(bImmediate ? "immediate replay" : "deferred replay");
        // Each pass re-initialises the device for its replay mode.
        if (m_pRenderer) DestroyAppRenderer(std::exchange(m_pRenderer, nullptr));
        ASSERT_NO_FATAL_FAILURE(Start(bImmediate));
        m_pRenderer->SetProfilerEnable(pelk::impl_vexa::kProfileSectionTiming);
        const std::uint32_t nSets = m_device.Get()->GetTimingSetCount();
        ASSERT_GE(nSets, 2u);
        // Until the first frame's slot comes round every read is 0.
        for (std::uint32_t nFrame = 0; nFrame < nSets; ++nFrame) {
            RecordRendererFrame(AllEndingMarkers());
            EXPECT_EQ(m_pRenderer->GetTimingStats(1).Read().m_nMaximum, 0u) << nFrame;
        }
        // Then the frame reads the times of the frame a ring earlier, which
        // its slot's table holds until the slot comes round again: the
        // headless back-end's nanosecond clock.
        const vexa::ExecutorQueryTables* const pTables = m_device.Get()->GetQueryTables();
        const std::uint32_t nSlot = m_pSegments->GetFrameSlot();
        RecordRendererFrame(AllEndingMarkers());
        const auto Stamp = [&](std::uint32_t n) { return pTables->m_timestamps[pTables->TimestampEntry(nSlot, n)]; };
        EXPECT_NE(Stamp(16), 0u);
        EXPECT_GT(Stamp(40), Stamp(16));
        EXPECT_EQ(m_pRenderer->GetGpuTimestampFrequency(), 1'000'000'000u);
        for (std::uint32_t s = 0; s < 24; ++s) {
            const TimingStats::SSnapshot gpu = m_pRenderer->GetTimingStats(2 * s + 1).Read();
            EXPECT_EQ(gpu.m_nCount, nSets + 1) << s;
            EXPECT_EQ(gpu.m_nClockValue, 1'000'000'000u) << s;
            EXPECT_EQ(gpu.m_anRing[nSets % 10], Stamp(17 + s) - Stamp(16 + s)) << s;
        }
        // The next frame's slot was read from its own earlier frame.
        EXPECT_NE(m_pRenderer->ReadGpuTimestamp(16), 0u);
    }
}

TEST_F(FrameProfilerTest, TablesTooSmallForTheProfilerRecordAndReadNothing)
{
    ASSERT_NO_FATAL_FAILURE(Start(true, false, 16));
    m_pRenderer->SetProfilerEnable(pelk::impl_vexa::kProfileSectionTiming);
    m_pSegments->SetGpuEventsEnabled(false);
    for (int nFrame = 0; nFrame < 6; ++nFrame)
        EXPECT_EQ(RecordRendererFrame(AllEndingMarkers()), gfxtest::Words{}) << nFrame;
    EXPECT_EQ(m_pRenderer->ReadGpuTimestamp(16), 0u);
    EXPECT_EQ(m_pRenderer->GetTimingStats(1).Read().m_nCount, 6u);
    EXPECT_EQ(m_pRenderer->GetTimingStats(1).Read().m_nMaximum, 0u);
}

TEST_F(FrameProfilerTest, CaptureMarkersAlternateTheTwoFormsAndAreReadBackAtTheEnd)
{
    ASSERT_NO_FATAL_FAILURE(Start(true));
    m_pRenderer->SetProfilerEnable(pelk::impl_vexa::kProfileMarkerCapture);
    EXPECT_STREQ(m_pRenderer->GetMarkerName(3), "EndScene_HDR");
    vexa::CGraphicsDevice* const pDevice = m_device.Get();
    ASSERT_TRUE(pDevice->RecordBeginFrame(vexa::kClearColour, 0xFF000000u, 1.0f, 0));
    ASSERT_TRUE(m_pRenderer->BeginFrame());
    ASSERT_TRUE(m_pRenderer->IsMarkerCaptureActive());
    EXPECT_FALSE(m_pRenderer->IsTimingActive());
    m_pRenderer->OnDisplayListMarker("RSM"); // out of turn: ignored
    EXPECT_EQ(pDevice->ReadCapturedMarkerValue(0), (std::array<std::uint8_t, 16>{}));
    const char* const* pName = pelk::impl_vexa::kMarkerCaptureNames.data();
    m_pRenderer->OnDisplayListMarker(pName[0]);
    std::uint64_t anHalves[2];
    std::memcpy(anHalves, pDevice->ReadCapturedMarkerValue(0).data(), 16);
    EXPECT_EQ(anHalves[1], 0u) << "the second form has not run yet";
    for (std::size_t n = 1; n < 4; ++n) m_pRenderer->OnDisplayListMarker(pName[n]);
    m_pRenderer->OnDisplayListMarker("ClearScene_Shadowmap"); // past the fourth: ignored
    EXPECT_EQ(m_pRenderer->GetMarkerIndex(), 4);
    m_pRenderer->EndFrame();
    ASSERT_TRUE(pDevice->RecordEndFrame(0));
    vexa::PresentFrame(pDevice, nullptr);

    // Slot 0 holds the first pair, slot 1 the second; the rest stays clear.
    const auto& results = m_pRenderer->GetMarkerResults();
    for (std::uint32_t nSlot = 0; nSlot < 2; ++nSlot) {
        const std::array<std::uint8_t, 16> value = pDevice->ReadCapturedMarkerValue(nSlot);
        EXPECT_EQ(std::memcmp(results.data() + 16 * nSlot, value.data(), 16), 0) << nSlot;
        std::memcpy(anHalves, value.data(), 16);
        EXPECT_GE(anHalves[1], anHalves[0]) << nSlot;
    }
    for (std::size_t n = 32; n < results.size(); ++n) EXPECT_EQ(results[n], 0) << n;
    // A slot past the device's eleven reads zeros and captures nothing.
    pDevice->CaptureMarkerFirst(vexa::CGraphicsDevice::kMarkerCaptureSlotCount);
    EXPECT_EQ(pDevice->ReadCapturedMarkerValue(vexa::CGraphicsDevice::kMarkerCaptureSlotCount),
              (std::array<std::uint8_t, 16>{}));
}

TEST(GetCommandName, NamesByIndexWithinTheTable)
{
    testsupport::CByteBuilder table;
    table.U32(2).U32(12).U32(17);
    table.CString("Draw").CString("Clear");
    const std::vector<std::uint8_t>& bytes = table.Data();
    EXPECT_STREQ(GetCommandName(bytes.data(), bytes.size(), 0), "Draw");
    EXPECT_STREQ(GetCommandName(bytes.data(), bytes.size(), 1), "Clear");
    EXPECT_EQ(GetCommandName(bytes.data(), bytes.size(), 2), nullptr);
    EXPECT_EQ(GetCommandName(bytes.data(), 3, 0), nullptr);
    EXPECT_EQ(GetCommandName(nullptr, 16, 0), nullptr);

    struct SCase {
        const char* m_pszWhat;
        std::vector<std::uint8_t> m_table;
    };
    const SCase cases[] = {
        {"the offset entry past the end", testsupport::CByteBuilder().U32(2).U32(12).Data()},
        {"an offset past the end", testsupport::CByteBuilder().U32(1).U32(200).CString("x").Data()},
        {"a name without its terminator", testsupport::CByteBuilder().U32(1).U32(8).Bytes("Draw").Data()},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(GetCommandName(c.m_table.data(), c.m_table.size(), c.m_table.size() > 8 ? 0 : 1), nullptr)
            << c.m_pszWhat;
    }
}

TEST(MapSoundObjects, MusicTracksRunFromZeroToTwentySeven)
{
    EXPECT_FALSE(IsValidMusicTrack(-1));
    EXPECT_TRUE(IsValidMusicTrack(0));
    EXPECT_TRUE(IsValidMusicTrack(27));
    EXPECT_FALSE(IsValidMusicTrack(28));
}

TEST(MapSoundObjects, SoundObjectsStartInTheirInitialState)
{
    CSE3DManager manager;
    EXPECT_EQ(manager.m_nFlags, 0u);
    EXPECT_EQ(manager.m_nActiveId, -1);
    EXPECT_EQ(manager.m_nActiveCount, 0);
    for (const auto& map : manager.m_maps) EXPECT_TRUE(map.empty());
    for (auto& block : manager.m_lockedBlocks) {
        EXPECT_EQ(block.m_abyData, (std::array<std::uint8_t, 64>{}));
        ASSERT_TRUE(block.m_lock.try_lock());
        block.m_lock.unlock();
    }

    const auto pPlayer = std::make_unique<GameSoundPlayer>();
    EXPECT_EQ(pPlayer->m_nEnabled, 1);
    EXPECT_EQ(pPlayer->m_anCurrentIds, (std::array<std::int32_t, 3>{-1, -1, -1}));
    EXPECT_EQ(pPlayer->m_voices.m_nVoiceCount, 8);
    EXPECT_EQ(pPlayer->m_voices.m_nFrameRate, 60);
    EXPECT_EQ(pPlayer->m_voices.m_fScale, 1.0f);
    for (const SVoiceChannel& channel : pPlayer->m_voices.m_channels) {
        EXPECT_EQ(channel.m_nSoundId, -1);
        EXPECT_EQ(channel.m_fLevel, 1.0f);
        EXPECT_EQ(channel.m_request.m_nSoundId, -1);
        EXPECT_EQ(channel.m_request.m_nParameter, 0);
        EXPECT_EQ(channel.m_request.m_nHandle, -1);
        EXPECT_EQ(channel.m_request.m_nStartTime, 0u);
    }
    EXPECT_EQ(pPlayer->m_fMusicVolume, 100.0f);
    EXPECT_EQ(pPlayer->m_nFadeStep, 1);
    EXPECT_EQ(pPlayer->m_nCurrentTrack, -1);
    EXPECT_EQ(pPlayer->m_fAmbientVolume, 100.0f);
}

TEST(MapSoundObjects, EffectListsSortByPriorityThenKey)
{
    vexa::CMallocMemoryAllocator allocator;
    ASSERT_TRUE(allocator.Init(1 << 16, 4));
    qlib::shared_pointer_pool pool;
    ASSERT_TRUE(pool.Initialize(16, 2, &allocator, true));
    auto* const pHandle = pool.AcquireListHandle();
    ASSERT_NE(pHandle, nullptr);
    MapEffectRecord records[] = {{1, 30}, {5, 20}, {1, 10}, {5, 10}, {0, 1}, {5, 20}};
    for (MapEffectRecord& record : records) pool.AddNode(pHandle->index, true)->value = &record;

    SortPoolListByPriority(pool, pHandle->index);
    std::vector<const MapEffectRecord*> order;
    for (auto* pNode = pool.GetFirstNode(pHandle->index); pNode; pNode = pNode->next)
        order.push_back(static_cast<const MapEffectRecord*>(pNode->value));
    // Equal records keep their order (records 1 and 5).
    EXPECT_EQ(order, (std::vector<const MapEffectRecord*>{&records[3], &records[1], &records[5], &records[2],
                                                          &records[0], &records[4]}));
    EXPECT_EQ(pool.GetFirstNode(pHandle->index)->value, &records[3]);
    EXPECT_EQ(pool.GetLastNode(pHandle->index)->value, &records[4]);
    pool.Terminate();
}

} // namespace
