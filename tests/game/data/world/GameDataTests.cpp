#include "game/data/world/GameData.h"
#include "game/services/archive/ArchiveStream.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace {

// Rules, screens and the root's lookup by kind test records by these numbers,
// so each kind is pinned to its own.
TEST(DataTypeCode, EveryKindHasItsStoredNumber)
{
    struct SCase {
        DataTypeCode code;
        std::int32_t nNumber;
    };
    const SCase cases[] = {
        {DataTypeCode::CmdAction, 0},     {DataTypeCode::World, 1},     {DataTypeCode::Foothold, 2},
        {DataTypeCode::Region, 3},        {DataTypeCode::State, 4},     {DataTypeCode::City, 5},
        {DataTypeCode::Gate, 6},          {DataTypeCode::Force, 7},     {DataTypeCode::District, 8},
        {DataTypeCode::Hex, 9},           {DataTypeCode::Area, 10},     {DataTypeCode::Object, 11},
        {DataTypeCode::Terrain, 12},      {DataTypeCode::Facility, 13}, {DataTypeCode::Person, 14},
        {DataTypeCode::Formation, 15},    {DataTypeCode::Tactics, 16},  {DataTypeCode::Item, 17},
        {DataTypeCode::Kingdom, 18},      {DataTypeCode::Rank, 19},     {DataTypeCode::Post, 20},
        {DataTypeCode::Doctrine, 21},     {DataTypeCode::Policy, 22},   {DataTypeCode::Gem, 23},
        {DataTypeCode::MakeName, 24},     {DataTypeCode::Log, 25},      {DataTypeCode::Personality, 26},
        {DataTypeCode::ArmyUnit, 27},     {DataTypeCode::Proposal, 28}, {DataTypeCode::Troops, 29},
        {DataTypeCode::PolicyEffect, 30}, {DataTypeCode::Hint, 32},     {DataTypeCode::Dictionary, 33},
        {DataTypeCode::Campaign, 34},     {DataTypeCode::History, 35},  {DataTypeCode::NeighborInterp, 36},
        {DataTypeCode::Caution, 255},
    };
    for (const SCase& c : cases) EXPECT_EQ(static_cast<std::int32_t>(c.code), c.nNumber);
}

TEST(DataTypeCode, OnlyKindsOneToTwentyEightAreLookedUpByKind)
{
    struct SCase {
        std::int32_t nCode;
        bool bLookup;
    };
    const SCase cases[] = {{-1, false}, {0, false},  {1, true},   {2, true},   {14, true},
                           {28, true},  {29, false}, {31, false}, {255, false}};
    for (const SCase& c : cases) EXPECT_EQ(IsLookupDataType(c.nCode), c.bLookup) << c.nCode;
}

// Two record kinds in the shapes the pools use: one whose none record (pool
// position 0) is not valid, one that answers valid for every record.
class CPooledRecord : public IGameData {
public:
    explicit CPooledRecord(int nPosition) : m_nPosition(nPosition) {}
    DataTypeCode GetDataType() const override { return DataTypeCode::City; }
    bool IsValid() const override { return m_nPosition != 0; }
    void Clear() override {}
    bool SerializeState(ArchiveStream&) override { return true; }
    bool SerializeFixed(ArchiveStream&) override { return true; }
    void AfterLoad() override {}

private:
    int m_nPosition;
};

class CAlwaysValidRecord : public CPooledRecord {
public:
    using CPooledRecord::CPooledRecord;
    DataTypeCode GetDataType() const override { return DataTypeCode::Hex; }
    bool IsValid() const override { return true; }
};

TEST(IsValidRecord, NullIsNeverValidAndOtherwiseTheRecordDecides)
{
    EXPECT_FALSE(IsValidRecord(nullptr));

    const CPooledRecord none(0);
    const CPooledRecord city(3);
    const CAlwaysValidRecord noneHex(0);
    const IGameData* const records[] = {&none, &city, &noneHex};
    const bool expected[] = {false, true, true};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(IsValidRecord(records[i]), expected[i]) << i;
    EXPECT_EQ(noneHex.GetDataType(), DataTypeCode::Hex);
}

TEST(IGameData, SpareWordStartsAtZeroAndBelongsToEachRecord)
{
    CPooledRecord first(1);
    CPooledRecord second(2);
    EXPECT_EQ(first.GetEvalValue(), 0);
    first.SetEvalValue(-42);
    EXPECT_EQ(first.GetEvalValue(), -42);
    EXPECT_EQ(second.GetEvalValue(), 0);
}

// A record kind whose save state is empty, as a region's is: it stores
// nothing and answers only whether the stream is still sound.
class CFixedOnlyRecord : public CPooledRecord {
public:
    using CPooledRecord::CPooledRecord;
    DataTypeCode GetDataType() const override { return DataTypeCode::Region; }
    bool SerializeState(ArchiveStream& stream) override { return SerializeNothing(stream); }
};

TEST(IGameData, ARecordWithoutStateLeavesTheStreamAndReportsEarlierErrors)
{
    CFixedOnlyRecord region(3);
    std::array<std::uint8_t, 4> memory{};
    ArchiveStream writer(kArchiveVersionCurrent);
    ASSERT_TRUE(writer.OpenMemory(memory.data(), 4, kArchiveModeWrite, false));
    EXPECT_TRUE(region.SerializeState(writer));
    EXPECT_EQ(writer.GetPosition(), 0u);

    ArchiveStream reader(kArchiveVersionCurrent);
    ASSERT_TRUE(reader.OpenMemory(static_cast<const void*>(memory.data()), 4, kArchiveModeRead, false));
    EXPECT_TRUE(region.SerializeState(reader));
    EXPECT_EQ(reader.GetPosition(), 0u);
    std::uint64_t nTooWide = 0;
    EXPECT_FALSE(reader.Serialize(nTooWide));
    EXPECT_FALSE(region.SerializeState(reader)) << "an error counted before it";
    EXPECT_EQ(reader.GetErrorCount(), 1);
}

} // namespace
