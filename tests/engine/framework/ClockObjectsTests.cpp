#include "engine/framework/ClockObjects.h"

#include "engine/framework/FrameworkContext.h"
#include "engine/framework/ObjectRecord.h"
#include "engine/framework/ParameterValues.h"
#include "engine/framework/TaskGraph.h"
#include "tests/support/CountingAllocator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace pelk {
namespace {

TEST(ByteGrid, PointsOffTheGridTakeTheNearestEdgeCell)
{
    testsupport::CCountingAllocator allocator;
    C2DMapGrid grid; // 128 x 128 cells of 500 x 500 units
    grid.m_afOrigin[0] = 0.0f;
    grid.m_afOrigin[1] = -1000.0f;
    ASSERT_TRUE(Create2DMapGrid(grid, &allocator, nullptr, 0, nullptr, 0));
    std::vector<std::uint8_t> cells(128 * 128);
    for (std::size_t i = 0; i < cells.size(); ++i)
        cells[i] = static_cast<std::uint8_t>(i * 7 + i / 128);
    ASSERT_TRUE(Fill2DMapCells(grid, cells.data(), cells.size()));
    struct Case {
        float x, z;
        int column, row;
    };
    const Case cases[] = {
        {1250.0f, -1000.0f, 2, 0}, {-10.0f, -1000.0f, 0, 0}, {99999.0f, -1000.0f, 127, 0},
        {499.9f, -501.0f, 0, 0},   {500.0f, -500.0f, 1, 1},  {0.0f, 99999.0f, 0, 127},
        {-1e30f, 1e30f, 0, 127},   {1e30f, -1e30f, 127, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SampleByteGrid(grid, c.x, c.z), cells[static_cast<std::size_t>(c.row * 128 + c.column)])
            << c.x << ", " << c.z;
    Destroy2DMapGrid(grid, &allocator);
    EXPECT_EQ(allocator.GetLiveBlocks(), 0);
}

TEST(ByteGrid, CellsComeOnlyFromDataOfTheExactSize)
{
    testsupport::CCountingAllocator allocator;
    C2DMapGrid grid;
    grid.m_nColumns = 4;
    grid.m_nRows = 3;
    ASSERT_TRUE(Create2DMapGrid(grid, &allocator, nullptr, 0, nullptr, 0));
    const std::uint8_t data[13] = {};
    EXPECT_FALSE(Fill2DMapCells(grid, data, 11));
    EXPECT_FALSE(Fill2DMapCells(grid, data, 13));
    EXPECT_FALSE(Fill2DMapCells(grid, nullptr, 12));
    EXPECT_TRUE(Fill2DMapCells(grid, data, 12));
    Destroy2DMapGrid(grid, &allocator);
    EXPECT_EQ(allocator.GetLiveBlocks(), 0);
}

TEST(ByteGrid, KeyListsMustNotGoDown)
{
    const float rising[] = {1.0f, 2.0f, 2.0f, 5.0f};
    const float falling[] = {1.0f, 3.0f, 2.0f};
    struct Case {
        const float* x;
        std::uint32_t nx;
        const float* z;
        std::uint32_t nz;
        int failAfter;
        bool created;
    };
    const Case cases[] = {
        {rising, 4, rising, 4, -1, true},    // equal neighbours are fine
        {falling, 3, rising, 4, -1, false},
        {rising, 4, falling, 3, -1, false},
        {rising, 4, rising, 4, 1, false},    // cells, but no room for the keys
        {rising, 4, nullptr, 0, 0, false},   // no room at all
    };
    for (const Case& c : cases) {
        testsupport::CCountingAllocator allocator;
        allocator.FailAfter(c.failAfter);
        C2DMapGrid grid;
        EXPECT_EQ(Create2DMapGrid(grid, &allocator, c.x, c.nx, c.z, c.nz), c.created);
        if (c.created) {
            EXPECT_EQ(grid.m_nXKeyCount, c.nx);
            EXPECT_EQ(grid.m_pKeys[c.nx], c.z[0]) << "the Z keys follow the X keys";
        } else {
            EXPECT_EQ(allocator.GetLiveBlocks(), 0) << "nothing is kept by a failed creation";
            EXPECT_EQ(grid.m_pCells, nullptr);
        }
        Destroy2DMapGrid(grid, &allocator);
        EXPECT_EQ(allocator.GetLiveBlocks(), 0);
    }
}

TEST(CyclicKeys, TheIntervalAroundATimeWrapsRoundThePeriod)
{
    testsupport::CCountingAllocator allocator;
    C2DMapGrid grid;
    grid.m_nColumns = grid.m_nRows = 1;
    const float hours[] = {6.0f, 12.0f, 18.0f};
    const float single[] = {10.0f};
    ASSERT_TRUE(Create2DMapGrid(grid, &allocator, hours, 3, single, 1));
    struct Case {
        float t, low, high;
        std::uint32_t first, count;
        std::int32_t index;
        float fraction;
    };
    const Case cases[] = {
        {9.0f, 0.0f, 24.0f, 0, 3, 1, 0.5f},       // between 6 and 12
        {3.0f, 0.0f, 24.0f, 0, 3, 0, 0.75f},      // from 18 a day earlier (-6) to 6
        {20.0f, 0.0f, 24.0f, 0, 3, 0, 1.0f / 6},  // from 18 to 6 a day later (30)
        {12.0f, 0.0f, 24.0f, 0, 3, 2, 0.0f},      // a key itself starts its interval
        {3.0f, 0.0f, 0.0f, 3, 1, 0, 1.0f},        // no period: the key meets itself
        {30.0f, 0.0f, 0.0f, 3, 1, 0, 1.0f},
    };
    for (const Case& c : cases) {
        float fraction = -1.0f;
        EXPECT_EQ(FindCyclicKeySegment(grid, c.t, c.low, c.high, c.first, c.count, fraction), c.index) << c.t;
        EXPECT_FLOAT_EQ(fraction, c.fraction) << c.t;
    }
    float fraction = -1.0f;
    EXPECT_EQ(FindCyclicKeySegment(grid, 1.0f, 0.0f, 24.0f, 0, 0, fraction), -1);
    EXPECT_EQ(FindCyclicKeySegment(grid, 1.0f, 0.0f, 24.0f, 3, 2, fraction), -1) << "past the stored keys";
    Destroy2DMapGrid(grid, &allocator);
    EXPECT_EQ(FindCyclicKeySegment(grid, 1.0f, 0.0f, 24.0f, 0, 3, fraction), -1) << "no key storage";
}

TEST(FrameClock, AdvanceWaitsOutTheFrameAndFillsTheDurations)
{
    struct Case {
        const char* what;
        std::uint32_t fps;
        std::vector<std::uint64_t> counter; // readings in turn
        const float* imposed;
        bool fixed;
        std::uint64_t start;   // ClockCount[0] afterwards
        float real;            // DeltaTimeReal[0]
        float step;            // DeltaTime[0]
        std::size_t readings;  // how many readings were taken
    };
    const float half = 0.5f;
    const Case cases[] = {
        {"waits until 1/fps passed", 10, {1030, 1060, 1090, 1120}, nullptr, false, 1120, 0.030f, 0.120f, 4},
        {"fixed step", 10, {1030, 1100}, nullptr, true, 1100, 0.030f, 0.1f, 2},
        {"imposed step", 10, {1200}, &half, true, 1200, 0.200f, 0.5f, 1},
        {"rate 0 counts as 1", 0, {1500, 2000}, nullptr, false, 2000, 0.5f, 1.0f, 2},
        {"a counter behind the last start does not wait", 10, {900}, nullptr, false, 900, 0.0f, 0.0f, 1},
    };
    for (const Case& c : cases) {
        CFrameClock clock{};
        clock.m_nFramePerSecond = c.fps;
        clock.m_anClockCount[0] = 1000;
        clock.m_anClockCount[1] = 900;
        clock.m_afDeltaTime[0] = 7.0f;
        clock.m_afDeltaTimeReal[1] = 3.0f;
        std::size_t nRead = 0;
        const auto read = [&] { return c.counter[std::min(nRead++, c.counter.size() - 1)]; };
        AdvanceFrameClock(clock, 1000, read, c.imposed, c.fixed, nullptr);
        EXPECT_EQ(nRead, c.readings) << c.what;
        EXPECT_EQ(clock.m_anClockCount[0], c.start) << c.what;
        EXPECT_EQ(clock.m_anClockCount[1], 1000u) << c.what;
        EXPECT_EQ(clock.m_anClockCount[2], 900u) << c.what;
        EXPECT_EQ(clock.m_afDeltaTime[1], 7.0f) << c.what;
        EXPECT_EQ(clock.m_afDeltaTimeReal[2], 3.0f) << c.what;
        if (c.counter[0] >= 1000) {
            EXPECT_FLOAT_EQ(clock.m_afDeltaTimeReal[0], c.real) << c.what;
            EXPECT_FLOAT_EQ(clock.m_afDeltaTime[0], c.step) << c.what;
        }
    }
}

TEST(ParamObjects, CreateReadsTheRateAndExportWritesItBack)
{
    CFrameTypeInfo frameType;
    CParallelTypeInfo parallelType;
    struct Case {
        IObjectTypeInfo* type;
        std::uint32_t hash;
        std::uint32_t offset;
        std::uint32_t typeHash;
    };
    const Case cases[] = {
        {&frameType, kFramePerSecondHash, 48, kFrameTypeHash},
        {&parallelType, kParallelUnitNumHash, 0, kParallelTypeHash},
    };
    for (const Case& c : cases) {
        testsupport::CCountingAllocator allocator;
        CFrameworkContext context(nullptr);
        context.SetAllocators(&allocator, nullptr, nullptr, nullptr);
        EXPECT_EQ(c.type->GetTypeHash(), c.typeHash);
        EXPECT_EQ(c.type->GetBaseTypeHash(0), kParamBaseTypeHash);

        const std::uint32_t nValue = 60;
        const CreationParameter entry{0x05000001u, c.hash, nullptr, nullptr, &nValue};
        const CreationParameterList list{1, &entry};
        ObjectRecord record;
        ASSERT_TRUE(c.type->CreateInstance(nullptr, &context, &record, &list));
        EXPECT_TRUE(record.IsBuilt());
        std::uint32_t nStored = 0;
        std::memcpy(&nStored, static_cast<std::uint8_t*>(record.m_pInstance) + c.offset, 4);
        EXPECT_EQ(nStored, 60u);

        // The instance property of that hash addresses the same value.
        ParameterDescriptor descriptor;
        ASSERT_EQ(c.type->EnumerateInstanceProperties(&descriptor, 1, 0), 1u);
        EXPECT_EQ(descriptor.m_nNameHash, c.hash);
        EXPECT_EQ(descriptor.m_nOffset, c.offset);

        ParameterDescriptor* pDescriptor = &descriptor;
        std::uint32_t nKey = c.hash;
        PropertyTable table{&pDescriptor, &nKey, 1};
        std::uint32_t nExported = 0;
        const CreationParameter target{0x05000001u, c.hash, nullptr, nullptr, &nExported};
        CreationParameterList targetList{1, &target};
        CreationParameterList* pTargetList = &targetList;
        EXPECT_FALSE(c.type->ExportParameters(nullptr, &record, c.hash, &pTargetList)) << "no property table";
        record.m_pPropertyTable = &table;
        EXPECT_FALSE(c.type->ExportParameters(nullptr, &record, 0x12345678, &pTargetList)) << "another hash";
        EXPECT_TRUE(c.type->ExportParameters(nullptr, &record, c.hash, &pTargetList));
        EXPECT_EQ(nExported, 60u);
        CreationParameterList emptyList{};
        CreationParameterList* pEmpty = &emptyList;
        EXPECT_FALSE(c.type->ExportParameters(nullptr, &record, c.hash, &pEmpty)) << "no such parameter";

        c.type->DestroyInstance(nullptr, &context, &record);
        EXPECT_EQ(record.m_pInstance, nullptr);
        EXPECT_EQ(allocator.GetLiveBlocks(), 0);

        allocator.FailAfter(0);
        ObjectRecord refused;
        EXPECT_FALSE(c.type->CreateInstance(nullptr, &context, &refused, &list));
        EXPECT_EQ(refused.m_pInstance, nullptr);
    }
}

TEST(ProcessorCount, IsAtLeastOne)
{
    EXPECT_GE(GetProcessorCount(), 1u);
}

} // namespace
} // namespace pelk
