// The executor's own objects over the headless back-end: what slot 5
// makes (query tables, screen buffers, references to the device's default
// sampler and screen shaders, the annotation interface, the config copy),
// that a failure of any creation step is reported and leaves nothing behind
// once released, and that slot 6 and the destructor give everything back.
#include "engine/gfx/device/DisplayListExecutor.h"
#include "engine/gfx/device/GpuFrameTiming.h"
#include "tests/engine/gfx/device/DeviceTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace vexa;
using host::gpu::Result;

// Two frame slots of two timestamps and one statistics query: six query
// creations, then the screen vertex and index buffers.
constexpr std::uint32_t kSlots = 2;
constexpr std::uint32_t kCreations = kSlots * (2 + 1) + 2;

class ExecutorObjectsTest : public gfxtest::DeviceTest {
protected:
    void SetUp() override
    {
        gfxtest::DeviceTest::SetUp();
        m_pDevice = CreateInitialised();
        ASSERT_NE(m_pDevice, nullptr);
        m_config.m_anSizes[1] = 2; // timestamps per slot
        m_config.m_nStatisticsPerSlot = 1;
    }
    std::uint64_t Live() const { return gfxtest::LastFaultingDevice()->Inner()->LiveObjectCount(); }
    // An unlinked executor that made nothing of its own (no queries, no
    // screen buffers).
    CDisplayListExecutor* CreateBare()
    {
        DisplayListConfig bare;
        bare.m_anSizes[0] = 0;
        bare.m_anSizes[1] = 0;
        return CreateDeferredExecutor(m_pDevice, nullptr, &bare, true);
    }

    CGraphicsDevice* m_pDevice = nullptr;
    DisplayListConfig m_config;
};

TEST_F(ExecutorObjectsTest, SlotFiveMakesTheObjectsAndCopiesTheConfig)
{
    CDisplayListExecutor* const pExecutor = CreateBare();
    ASSERT_NE(pExecutor, nullptr);
    m_config.m_anSizes[9] = 77;
    const std::uint32_t nBefore = gfxtest::LastFaultingDevice()->CreationCount();
    ASSERT_TRUE(pExecutor->CreateExecutorObjects(m_config, m_pDevice, kSlots));
    EXPECT_EQ(gfxtest::LastFaultingDevice()->CreationCount() - nBefore, kCreations);
    const ExecutorQueryTables* const pTables = pExecutor->GetQueryTables();
    ASSERT_NE(pTables, nullptr);
    EXPECT_EQ(pTables->m_nSlots, kSlots);
    EXPECT_EQ(pTables->m_nTimestamps, 2u);
    EXPECT_EQ(pTables->m_nStatistics, 1u);
    EXPECT_EQ(pExecutor->GetConfig().m_anSizes[9], 77u);
    // A deferred executor is no shadow; its annotation interface is its
    // context's, and follows the context it replays on.
    EXPECT_FALSE(pExecutor->IsShadow());
    EXPECT_EQ(pExecutor->GetAnnotation(), pExecutor->GetContext());
    pExecutor->UseContext(m_pDevice->GetImmediateContext());
    EXPECT_EQ(pExecutor->GetAnnotation(), m_pDevice->GetImmediateContext());
    // The device's executor part is the shadow.
    EXPECT_TRUE(m_pDevice->IsShadow());
    ReleaseLocked(pExecutor);
}

// Query tables come only with a count and slots to hold them; an executor
// told to leave the annotation interface alone has none.
struct CountCase {
    const char* m_pszName;
    std::uint32_t m_nTimestamps, m_nStatistics, m_nSlots;
    bool m_bTables;
};

class ExecutorQueryCountTest : public ExecutorObjectsTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(ExecutorQueryCountTest, TablesOnlyWhenCounted)
{
    const CountCase& c = GetParam();
    CDisplayListExecutor* const pExecutor = CreateBare();
    ASSERT_NE(pExecutor, nullptr);
    m_config.m_anSizes[1] = c.m_nTimestamps;
    m_config.m_nStatisticsPerSlot = c.m_nStatistics;
    m_config.m_nNoAnnotation = 1;
    ASSERT_TRUE(pExecutor->CreateExecutorObjects(m_config, m_pDevice, c.m_nSlots));
    EXPECT_EQ(pExecutor->GetQueryTables() != nullptr, c.m_bTables);
    EXPECT_EQ(pExecutor->GetAnnotation(), nullptr);
    EXPECT_TRUE(m_sink.m_codes.empty());
    ReleaseLocked(pExecutor);
}

INSTANTIATE_TEST_SUITE_P(Counts, ExecutorQueryCountTest,
                         ::testing::Values(CountCase{"None", 0, 0, 2, false},
                                           CountCase{"TimestampsOnly", 3, 0, 2, true},
                                           CountCase{"StatisticsOnly", 0, 1, 2, true},
                                           // No frame slots: nothing to hold them.
                                           CountCase{"NoSlots", 3, 1, 0, false}),
                         [](const auto& info) { return std::string(info.param.m_pszName); });

// Each creation step of slot 5 failing in turn: false, the result code
// reported, and after slot 6 the GPU device holds no more than before.
struct FailureCase {
    const char* m_pszName;
    std::uint32_t m_nFailing; // n-th creation of slot 5
    bool m_bTablesKept;       // the query tables were whole before it
};

class ExecutorObjectsFailureTest : public ExecutorObjectsTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ExecutorObjectsFailureTest, ReportedAndNothingLeaked)
{
    const FailureCase& c = GetParam();
    CDisplayListExecutor* const pExecutor = CreateBare();
    ASSERT_NE(pExecutor, nullptr);
    const std::uint64_t nLive = Live();
    gfxtest::LastFaultingDevice()->FailCreation(c.m_nFailing);
    EXPECT_FALSE(pExecutor->CreateExecutorObjects(m_config, m_pDevice, kSlots));
    EXPECT_EQ(m_sink.m_codes, std::vector<std::int32_t>{static_cast<std::int32_t>(Result::OutOfMemory)});
    EXPECT_EQ(pExecutor->GetQueryTables() != nullptr, c.m_bTablesKept);
    pExecutor->ReleaseExecutorObjects();
    EXPECT_EQ(Live(), nLive);
    EXPECT_EQ(pExecutor->GetQueryTables(), nullptr);
    ReleaseLocked(pExecutor);

    // Made through the device, the executor does not come to be at all;
    // its deferred context is the creation before slot 5's.
    m_sink.m_codes.clear();
    const std::uint64_t nLiveBefore = Live();
    gfxtest::LastFaultingDevice()->FailCreation(c.m_nFailing + 1);
    EXPECT_EQ(CreateDeferredExecutor(m_pDevice, nullptr, &m_config, true), nullptr);
    EXPECT_EQ(m_sink.m_codes.size(), 1u);
    EXPECT_EQ(Live(), nLiveBefore);
}

INSTANTIATE_TEST_SUITE_P(Steps, ExecutorObjectsFailureTest,
                         ::testing::Values(FailureCase{"FirstTimestamp", 1, false},
                                           FailureCase{"LastTimestamp", 4, false},
                                           FailureCase{"FirstStatistics", 5, false},
                                           FailureCase{"LastStatistics", 6, false},
                                           FailureCase{"ScreenVertices", 7, true},
                                           FailureCase{"ScreenIndices", 8, true}),
                         [](const auto& info) { return std::string(info.param.m_pszName); });

TEST_F(ExecutorObjectsTest, SlotSixTwiceAndTheDestructorGiveEverythingBack)
{
    const std::uint64_t nLive = Live();
    CDisplayListExecutor* const pExecutor = CreateBare();
    ASSERT_NE(pExecutor, nullptr);
    const std::uint64_t nBare = Live();
    ASSERT_TRUE(pExecutor->CreateExecutorObjects(m_config, m_pDevice, kSlots));
    ASSERT_TRUE(pExecutor->ResizeConstantShadow(kPixelStage, 3, 0, 256));
    ASSERT_NE(pExecutor->GetQueryTables(), nullptr);
    EXPECT_GT(Live(), nBare);
    for (int nRound = 0; nRound < 2; ++nRound) {
        pExecutor->ReleaseExecutorObjects();
        EXPECT_EQ(pExecutor->GetQueryTables(), nullptr);
        EXPECT_EQ(pExecutor->GetAnnotation(), nullptr);
        EXPECT_EQ(pExecutor->GetShadowData(kPixelStage, 3), nullptr);
        EXPECT_EQ(pExecutor->GetShadowSize(kPixelStage, 3), 0u);
        EXPECT_EQ(pExecutor->GetConfig().m_nStatisticsPerSlot, 0u);
        EXPECT_EQ(pExecutor->GetConfig().m_anSizes[1], DisplayListConfig{}.m_anSizes[1]);
        EXPECT_EQ(Live(), nBare) << "round " << nRound;
    }
    // Made again, then dropped whole: the destructor runs slot 6.
    ASSERT_TRUE(pExecutor->CreateExecutorObjects(m_config, m_pDevice, kSlots));
    ASSERT_TRUE(pExecutor->ResizeConstantShadow(kVertexStage, 0, 0, 64));
    ReleaseLocked(pExecutor);
    EXPECT_EQ(Live(), nLive);
    // The device's allocator is checked for leftover blocks at tear-down.
}

} // namespace
