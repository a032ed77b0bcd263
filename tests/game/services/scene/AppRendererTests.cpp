#include "engine/framework/FrameworkContext.h"
#include "engine/platform/memory/MallocMemoryAllocator.h"
#include "game/app/startup/AppHooks.h"
#include "game/app/window/WindowManager.h"
#include "game/services/scene/AppRenderer.h"
#include "game/services/scene/DisplayListNames.h"
#include "game/services/scene/MapSoundObjects.h"
#include "engine/platform/context/TimingStats.h"
#include "tests/support/ByteBuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

namespace {

using vexa::EDeviceOperation;
using vexa::SDeviceOperation;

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

class AppRendererTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pDevice = vexa::CreateDisplayListRecorder();
        m_args.m_pDevice = m_pDevice;
        m_pRenderer = CreateAppRenderer(m_args);
        ASSERT_NE(m_pRenderer, nullptr);
        GetWindowManager() = CWindowManager();
        // The window manager's changes reach the renderer through the
        // application's hooks.
        InstallAppHooks();
    }
    void TearDown() override
    {
        RemoveAppHooks();
        DestroyAppRenderer(m_pRenderer);
        EXPECT_EQ(m_pDevice->GetRefCount(), 1);
        vexa::ReleaseLocked(m_pDevice);
    }

    static SDeviceOperation Op(EDeviceOperation eOperation, std::uint32_t nIndex = 0,
                               const char* pszLabel = "")
    {
        return {eOperation, nIndex, pszLabel};
    }

    std::size_t CountOps(EDeviceOperation eOperation) const
    {
        std::size_t nCount = 0;
        for (const SDeviceOperation& op : m_pDevice->GetOperations()) nCount += op.m_eOperation == eOperation;
        return nCount;
    }

    vexa::CDisplayListRecorder* m_pDevice = nullptr;
    pelk::impl_vexa::SRendererArgs m_args;
    CAppRenderer* m_pRenderer = nullptr;
};

TEST_F(AppRendererTest, ConstructionNamesTheRecordsAndEnablesNothing)
{
    using pelk::impl_vexa::kProfilerSections;
    EXPECT_EQ(m_pRenderer->GetProfilerEnable(), 0);
    EXPECT_EQ(m_pRenderer->GetProfilerRequest(), -1);
    EXPECT_EQ(m_pRenderer->GetCurrentSection(), -1);
    EXPECT_EQ(m_pRenderer->GetMarkerIndex(), -1);
    EXPECT_EQ(m_pRenderer->GetMarkerName(0), nullptr);
    for (std::size_t s = 0; s < kProfilerSections.size(); ++s) {
        const TimingStats::SSnapshot cpu = m_pRenderer->GetTimingStats(2 * s).Read();
        const TimingStats::SSnapshot gpu = m_pRenderer->GetTimingStats(2 * s + 1).Read();
        EXPECT_STREQ(cpu.m_pszName, kProfilerSections[s].m_pszLabel);
        EXPECT_EQ(std::strlen(cpu.m_pszName), 15u);
        EXPECT_EQ(cpu.m_nClockValue, 1000u); // no framework context: the millisecond clock
        EXPECT_EQ(gpu.m_nClockValue, 1u);
    }
    // With the request word alone nothing is timed.
    ASSERT_TRUE(m_pRenderer->BeginFrame());
    EXPECT_FALSE(m_pRenderer->IsTimingActive());
    EXPECT_FALSE(m_pRenderer->IsMarkerCaptureActive());
    m_pRenderer->EndFrame();
    EXPECT_TRUE(m_pDevice->GetOperations().empty());

    pelk::CFrameworkContext context(nullptr);
    m_args.m_pContext = &context;
    CAppRenderer* const pWithContext = CreateAppRenderer(m_args);
    ASSERT_NE(pWithContext, nullptr);
    EXPECT_EQ(pWithContext->GetTimingStats(0).Read().m_nClockValue,
              static_cast<std::uint64_t>(context.GetClockFrequency()));
    DestroyAppRenderer(pWithContext);
}

TEST_F(AppRendererTest, EveryEndingMarkerClosesItsSectionOnBothClocks)
{
    using pelk::impl_vexa::kProfilerSections;
    m_pRenderer->SetProfilerEnable(pelk::impl_vexa::kProfileSectionTiming);
    ASSERT_TRUE(m_pRenderer->BeginFrame());
    ASSERT_TRUE(m_pRenderer->IsTimingActive());
    EXPECT_EQ(m_pRenderer->GetCurrentSection(), 0);
    m_pRenderer->OnDisplayListMarker("RSM"); // not the first section's end
    EXPECT_EQ(m_pRenderer->GetCurrentSection(), 0);
    for (const auto& section : kProfilerSections) m_pRenderer->OnDisplayListMarker(section.m_pszEndMarker);
    EXPECT_EQ(m_pRenderer->GetCurrentSection(), 24);
    m_pRenderer->EndFrame();
    EXPECT_EQ(m_pRenderer->GetCurrentSection(), -1);

    for (std::size_t s = 0; s < 24; ++s) {
        const TimingStats::SSnapshot gpu = m_pRenderer->GetTimingStats(2 * s + 1).Read();
        EXPECT_EQ(m_pRenderer->GetTimingStats(2 * s).Read().m_nCount, 1u) << s;
        EXPECT_EQ(gpu.m_nCount, 1u) << s;
        EXPECT_EQ(gpu.m_nClockValue, vexa::CDisplayListRecorder::kTimestampFrequency) << s;
        EXPECT_EQ(gpu.m_anRing[0], vexa::CDisplayListRecorder::kTimestampStep) << s;
    }
    // "Transfer_S3D_Target" ends a section that is never timed.
    EXPECT_EQ(m_pRenderer->GetTimingStats(48).Read().m_nCount, 0u);
    EXPECT_EQ(m_pRenderer->GetTimingStats(49).Read().m_nCount, 0u);
    EXPECT_EQ(CountOps(EDeviceOperation::kIssueTimestamp), 25u);
    EXPECT_EQ(CountOps(EDeviceOperation::kBeginEvent), 24u);
    EXPECT_EQ(CountOps(EDeviceOperation::kEndEvent), 24u);

    const std::vector<SDeviceOperation> operations = m_pDevice->GetOperations();
    const std::vector<SDeviceOperation> first(operations.begin(), operations.begin() + 7);
    EXPECT_EQ(first, (std::vector<SDeviceOperation>{
                         Op(EDeviceOperation::kIssueTimestamp, 16),
                         Op(EDeviceOperation::kBeginEvent, 0, "SkyAmbient     "),
                         Op(EDeviceOperation::kIssueTimestamp, 17),
                         Op(EDeviceOperation::kReadTimestamp, 16),
                         Op(EDeviceOperation::kReadTimestamp, 17),
                         Op(EDeviceOperation::kEndEvent),
                         Op(EDeviceOperation::kBeginEvent, 0, "Grass, Wind    "),
                     }));
    EXPECT_EQ(operations.back(), Op(EDeviceOperation::kEndEvent));
}

TEST_F(AppRendererTest, AFrameEndingEarlyClosesItsOpenEvent)
{
    m_pRenderer->SetProfilerEnable(pelk::impl_vexa::kProfileSectionTiming);
    ASSERT_TRUE(m_pRenderer->BeginFrame());
    m_pRenderer->OnDisplayListMarker("SkyAmbient");
    m_pRenderer->OnDisplayListMarker("Update_Tree2Wind");
    m_pRenderer->EndFrame();
    EXPECT_EQ(CountOps(EDeviceOperation::kBeginEvent), 3u);
    EXPECT_EQ(CountOps(EDeviceOperation::kEndEvent), 3u);
    EXPECT_EQ(m_pRenderer->GetTimingStats(4).Read().m_nCount, 0u);

    // Switching the request off stops the timing from the next frame on.
    m_pDevice->ClearOperations();
    m_pRenderer->SetProfilerRequest(pelk::impl_vexa::kProfileMarkerCapture);
    ASSERT_TRUE(m_pRenderer->BeginFrame());
    m_pRenderer->OnDisplayListMarker("SkyAmbient");
    m_pRenderer->EndFrame();
    EXPECT_TRUE(m_pDevice->GetOperations().empty());
    EXPECT_EQ(m_pRenderer->GetTimingStats(0).Read().m_nCount, 1u);
}

TEST_F(AppRendererTest, CaptureMarkersAlternateTheTwoFormsAndAreReadBackAtTheEnd)
{
    m_pRenderer->SetProfilerEnable(pelk::impl_vexa::kProfileMarkerCapture);
    EXPECT_STREQ(m_pRenderer->GetMarkerName(3), "EndScene_HDR");
    ASSERT_TRUE(m_pRenderer->BeginFrame());
    ASSERT_TRUE(m_pRenderer->IsMarkerCaptureActive());
    EXPECT_FALSE(m_pRenderer->IsTimingActive());
    m_pRenderer->OnDisplayListMarker("RSM"); // out of turn: ignored
    for (const char* pszName : pelk::impl_vexa::kMarkerCaptureNames)
        m_pRenderer->OnDisplayListMarker(pszName);
    m_pRenderer->OnDisplayListMarker("ClearScene_Shadowmap"); // past the fourth: ignored
    EXPECT_EQ(m_pRenderer->GetMarkerIndex(), 4);
    m_pRenderer->EndFrame();
    EXPECT_EQ(m_pDevice->GetOperations(), (std::vector<SDeviceOperation>{
                                              Op(EDeviceOperation::kCaptureMarkerFirst, 0),
                                              Op(EDeviceOperation::kCaptureMarkerSecond, 0),
                                              Op(EDeviceOperation::kCaptureMarkerFirst, 1),
                                              Op(EDeviceOperation::kCaptureMarkerSecond, 1),
                                              Op(EDeviceOperation::kReadCapturedValue, 0),
                                              Op(EDeviceOperation::kReadCapturedValue, 1),
                                          }));
    const auto& results = m_pRenderer->GetMarkerResults();
    for (std::uint32_t nSlot = 0; nSlot < 2; ++nSlot) {
        const std::array<std::uint8_t, 16> value = m_pDevice->ReadCapturedValue(nSlot);
        EXPECT_EQ(std::memcmp(results.data() + 16 * nSlot, value.data(), 16), 0) << nSlot;
    }
    EXPECT_NE(results[0], 0);
}

TEST_F(AppRendererTest, TheWindowManagerAppliesItsChangesBeforeEveryFrame)
{
    CWindowManager& windows = GetWindowManager();
    windows.RequestWindowMode(1);
    windows.RequestDisplayMode(3);
    windows.RequestCursorSteps(-2);
    // Even a frame the base renderer refuses runs them first.
    m_pRenderer->SetFrameRefused(true);
    EXPECT_FALSE(m_pRenderer->BeginFrame());
    EXPECT_EQ(windows.m_operations,
              (std::vector<EWindowOperation>{EWindowOperation::kWindowMode, EWindowOperation::kDisplayMode,
                                             EWindowOperation::kCursor}));
    EXPECT_EQ(windows.m_nWindowMode, 1);
    EXPECT_EQ(windows.m_nDisplayMode, 3);
    EXPECT_EQ(windows.m_nPendingDisplayMode, -1);
    EXPECT_EQ(windows.m_nCursorShowCount, -2);
    EXPECT_EQ(m_pRenderer->GetBeginFrameCount(), 0u);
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
