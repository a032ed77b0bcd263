#include "engine/framework/ClockObjects.h"

#include "engine/framework/FrameworkContext.h"
#include "engine/framework/ObjectRecord.h"
#include "engine/framework/NameHash.h"
#include "engine/framework/ObjectCreation.h"
#include "engine/framework/ParameterValues.h"
#include "engine/framework/ResourceTable.h"
#include "engine/framework/TaskGraph.h"
#include "tests/support/CountingAllocator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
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
        // A coarse counter reads the same tick again when a frame's work is
        // shorter than a tick; that frame is paced like any other.
        {"a reading equal to the last start waits", 10, {1000, 1050, 1100}, nullptr, false, 1100, 0.0f, 0.1f, 3},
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

TEST(ParamObjects, DestroyGivesBackEveryResourceTheRecordHolds)
{
    testsupport::CCountingAllocator allocator;
    CFrameworkContext context(nullptr);
    context.SetAllocators(&allocator, &allocator, nullptr, nullptr);
    const std::uint32_t keys[] = {0x700};
    ASSERT_TRUE(BuildResourceTableSlots(context.Resources(), &context, keys, nullptr, nullptr, 1));
    ResourceSlot* pSlot = FindResourceSlot(context.Resources(), 0x700);
    for (IObjectTypeInfo* pType : {static_cast<IObjectTypeInfo*>(GetFrameObjectTypeInfo()),
                                   static_cast<IObjectTypeInfo*>(GetParallelObjectTypeInfo())}) {
        ObjectRecord record;
        ASSERT_TRUE(pType->CreateInstance(nullptr, &context, &record, nullptr));
        AddResourceReference(pSlot, &context);
        ASSERT_TRUE(AppendDependencies(RecordDependencies(&record), &context, &pSlot, 1));
        pType->DestroyInstance(nullptr, &context, &record);
        EXPECT_EQ(pSlot->GetUseCount(), 0u);
        EXPECT_EQ(record.m_pDependencyChain, nullptr);
    }
    ReleaseResourceTableSlots(context.Resources(), &context);
    EXPECT_EQ(allocator.GetLiveBlocks(), 0);
}

// 2D objects over a resource table with a map resource 0x500.
class MapObjectTest : public ::testing::Test {
protected:
    static constexpr std::uint32_t kMapKey = 0x500;

    void SetUp() override
    {
        m_context.SetAllocators(&m_allocator, &m_allocator, nullptr, nullptr);
        const std::uint32_t keys[] = {kMapKey, 0x600};
        ASSERT_TRUE(BuildResourceTableSlots(m_context.Resources(), &m_context, keys, nullptr, nullptr, 2));
        m_pMap = FindResourceSlot(m_context.Resources(), kMapKey);
        m_nBaseline = m_allocator.GetLiveBlocks();
    }
    void TearDown() override
    {
        EXPECT_EQ(m_pMap->GetUseCount(), 0u) << "a use of the map outlived its object";
        EXPECT_EQ(m_allocator.GetLiveBlocks(), m_nBaseline) << "the object leaked or freed too much";
        ReleaseResourceTableSlots(m_context.Resources(), &m_context);
    }

    // Properties; a count of 0 leaves a property out.
    struct SProperties {
        std::vector<std::uint32_t> cellNum;
        std::vector<std::uint32_t> cellUnitSize;
        std::vector<float> leftTop;
        std::uint32_t nResource = 0;
        std::vector<float> x;
        std::vector<float> z;
    };
    ObjectRecord* Create(const SProperties& p)
    {
        std::vector<CreationParameter> entries;
        auto add = [&](std::uint32_t nType, std::uint32_t nHash, const void* pValue, std::size_t nCount) {
            if (nCount != 0)
                entries.push_back({MakeValueFlags(nType, static_cast<std::uint32_t>(nCount)), nHash, nullptr, nullptr,
                                   pValue});
        };
        add(kValueUInt32, kCellNumHash, p.cellNum.data(), p.cellNum.size());
        add(kValueUInt32, kCellUnitSizeHash, p.cellUnitSize.data(), p.cellUnitSize.size());
        add(kValueFloat, kLeftTopHash, p.leftTop.data(), p.leftTop.size());
        add(kValueUInt32, k2DMapResourceHashHash, &p.nResource, p.nResource != 0 ? 1 : 0);
        add(kValueFloat, kXPointsHash, p.x.data(), p.x.size());
        add(kValueFloat, kZPointsHash, p.z.data(), p.z.size());
        const CreationParameterList list{static_cast<std::uint32_t>(entries.size()), entries.data()};
        return CreateFrameworkObject(&m_context, nullptr, Get2DMapObjectTypeInfo(), list, nullptr);
    }
    static C2DMapGrid& Grid(ObjectRecord* pRecord) { return *static_cast<C2DMapGrid*>(pRecord->m_pInstance); }
    void Load(const C2DMapResourceData& data) { m_pMap->m_pData = const_cast<C2DMapResourceData*>(&data); }

    testsupport::CCountingAllocator m_allocator;
    CFrameworkContext m_context{nullptr};
    ResourceSlot* m_pMap = nullptr;
    std::int64_t m_nBaseline = 0;
};

TEST_F(MapObjectTest, TheTypeDeclaresItsPropertiesUnderTheirNames)
{
    C2DMapTypeInfo* pType = Get2DMapObjectTypeInfo();
    std::string name;
    EXPECT_EQ(pType->GetTypeName(name), "2D");
    EXPECT_EQ(pType->GetBaseTypeHash(0), kMapBaseTypeHash);
    PropertyDescriptor properties[8];
    ASSERT_EQ(pType->EnumerateProperties(properties, 8, 0), 6u);
    const std::uint32_t flags[] = {0x05000002u, 0x05000002u, 0x08000002u, 0x05000001u, 0x08000000u, 0x08000000u};
    for (int i = 0; i < 6; ++i) {
        // The map resource's key is stored under a hash of its own, not
        // the hash of its display name.
        if (i != 3) {
            EXPECT_EQ(properties[i].m_nNameHash, ComputeNameHash(properties[i].m_pszName)) << properties[i].m_pszName;
        }
        EXPECT_EQ(properties[i].m_nFlags, flags[i]) << properties[i].m_pszName;
    }
    EXPECT_STREQ(properties[3].m_pszName, "VEXA2DMapResourceHash");
    EXPECT_EQ(pType->EnumerateProperties(properties, 8, 5), 1u);
}

TEST_F(MapObjectTest, WithoutPropertiesTheGridIsTheDefaultAndBuildsAtOnce)
{
    ObjectRecord* pRecord = Create({});
    ASSERT_NE(pRecord, nullptr);
    const C2DMapGrid& grid = Grid(pRecord);
    EXPECT_EQ(grid.m_nColumns, 128u);
    EXPECT_EQ(grid.m_nRows, 128u);
    EXPECT_EQ(grid.m_nCellWidth, 500u);
    EXPECT_EQ(grid.m_nCellDepth, 500u);
    EXPECT_EQ(grid.m_afOrigin[0], 0.0f);
    EXPECT_EQ(grid.m_afOrigin[1], 0.0f);
    EXPECT_EQ(grid.m_nXKeyCount + grid.m_nZKeyCount, 0u);
    EXPECT_NE(grid.m_pCells, nullptr);
    EXPECT_EQ(pRecord->GetBuildStages(), 0x0fe00000u);
    EXPECT_TRUE(StepObjectBuild(pRecord, nullptr, &m_context));
    EXPECT_TRUE(pRecord->IsBuilt());
    ReleaseObjectReference(pRecord, nullptr, &m_context);
}

TEST_F(MapObjectTest, TheGridReadsItsPropertiesAndTakesItsCellsFromTheLoadedMap)
{
    ObjectRecord* pRecord = Create({{4, 2}, {10, 20}, {-5.0f, 7.0f}, kMapKey, {6, 6, 18}, {0.25f, 0.75f}});
    ASSERT_NE(pRecord, nullptr);
    C2DMapGrid& grid = Grid(pRecord);
    EXPECT_EQ(grid.m_nColumns, 4u);
    EXPECT_EQ(grid.m_nRows, 2u);
    EXPECT_EQ(grid.m_nCellWidth, 10u);
    EXPECT_EQ(grid.m_nCellDepth, 20u);
    EXPECT_EQ(grid.m_afOrigin[0], -5.0f);
    EXPECT_EQ(grid.m_afOrigin[1], 7.0f);
    EXPECT_EQ(m_pMap->GetUseCount(), 1u) << "the object holds its map";
    EXPECT_FALSE(StepObjectBuild(pRecord, nullptr, &m_context)) << "the map is not loaded";

    const std::uint8_t cells[8] = {10, 11, 12, 13, 20, 21, 22, 23};
    const C2DMapResourceData data{cells, sizeof cells};
    Load(data);
    EXPECT_TRUE(StepObjectBuild(pRecord, nullptr, &m_context));
    ASSERT_TRUE(pRecord->IsBuilt());
    ASSERT_NE(pRecord->m_pInstance, nullptr);
    EXPECT_EQ(SampleByteGrid(grid, 30.0f, 30.0f), 23) << "column 3, row 1";
    EXPECT_EQ(SampleByteGrid(grid, -100.0f, 7.0f), 10);
    // The Z keys follow the three X keys.
    float fFraction = 0.0f;
    EXPECT_EQ(FindCyclicKeySegment(grid, 0.5f, 0.0f, 1.0f, 3, 2, fFraction), 1);
    EXPECT_FLOAT_EQ(fFraction, 0.5f);
    EXPECT_EQ(FindCyclicKeySegment(grid, 12.0f, 0.0f, 24.0f, 0, 3, fFraction), 2);
    EXPECT_FLOAT_EQ(fFraction, 0.5f);

    ReleaseObjectReference(pRecord, nullptr, &m_context);
    m_pMap->m_pData = nullptr;
}

TEST_F(MapObjectTest, CreationFailsWithoutTheMapOrWithFallingKeysAndKeepsNothing)
{
    struct Case {
        const char* what;
        SProperties properties;
    };
    const Case cases[] = {
        {"map not in the table", {{}, {}, {}, 0x999, {}, {}}},
        {"X keys fall", {{}, {}, {}, kMapKey, {6, 18, 12}, {}}},
        {"Z keys fall", {{}, {}, {}, kMapKey, {}, {0.5f, 0.25f}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Create(c.properties), nullptr) << c.what;
        EXPECT_EQ(m_pMap->GetUseCount(), 0u) << c.what;
        EXPECT_EQ(m_allocator.GetLiveBlocks(), m_nBaseline) << c.what;
    }
    // Memory running out at each allocation in turn.
    for (int nAllowed = 0;; ++nAllowed) {
        m_allocator.FailAfter(nAllowed);
        ObjectRecord* pRecord = Create({{}, {}, {}, kMapKey, {1, 2}, {}});
        m_allocator.FailAfter(-1);
        if (pRecord != nullptr) {
            EXPECT_GE(nAllowed, 4) << "record, grid, cells, keys and the dependency block";
            ReleaseObjectReference(pRecord, nullptr, &m_context);
            break;
        }
        EXPECT_EQ(m_pMap->GetUseCount(), 0u) << nAllowed;
        EXPECT_EQ(m_allocator.GetLiveBlocks(), m_nBaseline) << nAllowed;
    }
}

TEST_F(MapObjectTest, AMapOfAnotherSizeOrWithoutBytesFailsTheBuild)
{
    const std::vector<std::uint8_t> bytes(128 * 128 + 1, 5);
    struct Case {
        const char* what;
        C2DMapResourceData data;
    };
    const Case cases[] = {
        {"one byte too many", {bytes.data(), 128 * 128 + 1}},
        {"one byte short", {bytes.data(), 128 * 128 - 1}},
        {"no bytes", {nullptr, 128 * 128}},
    };
    for (const Case& c : cases) {
        ObjectRecord* pRecord = Create({{}, {}, {}, kMapKey, {}, {}});
        ASSERT_NE(pRecord, nullptr) << c.what;
        Load(c.data);
        StepObjectBuild(pRecord, nullptr, &m_context);
        EXPECT_TRUE(pRecord->IsBuilt()) << c.what;
        EXPECT_EQ(pRecord->m_pInstance, nullptr) << c.what;
        EXPECT_EQ(m_pMap->GetUseCount(), 0u) << c.what << ": the failed object gave its map back";
        ReleaseObjectReference(pRecord, nullptr, &m_context);
        m_pMap->m_pData = nullptr;
    }
}

TEST(ProcessorCount, IsAtLeastOne)
{
    EXPECT_GE(GetProcessorCount(), 1u);
}

} // namespace
} // namespace pelk
