#include "game/services/random/Random.h"
#include "game/data/archive/WorldData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/WorldServices.h"
#include "tests/game/data/WorldTestSupport.h"
#include "tests/support/ByteBuilder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

void PrintTo(const GameDate& date, std::ostream* pOut);

namespace {

using testsupport::CByteBuilder;
using worldtest::Bytes;
using worldtest::CWorldTest;
using worldtest::Read;
using worldtest::Write;

CByteBuilder& Date(CByteBuilder& builder, int nYear, int nMonth, int nDay, int nHour)
{
    return builder.I16(static_cast<std::int16_t>(nYear))
        .U8(static_cast<std::uint8_t>(nMonth))
        .U8(static_cast<std::uint8_t>(nDay))
        .U8(static_cast<std::uint8_t>(nHour));
}

// Steps 1 to 6 of the stored world state, each field with a value of its
// own, in the order the steps store them.
void AddScenarioPart(CByteBuilder& builder, std::int32_t nVersion)
{
    builder.Bytes("Ardenwork chronic");              // title, 17 bytes
    builder.I32(101).U16(2345);                      // value A, focus person
    Date(builder, 3, 4, 5, 6);                       // date A
    builder.I32(102);                                // value B
    Date(builder, 190, 1, 1, 0);                     // start date
    Date(builder, 195, 7, 12, 8);                    // current date
    for (int i = 201; i <= 207; ++i) builder.I32(i); // C, D, E, scenario kind, F, G, H
    builder.U16(301).U16(302).U16(303);              // word triple
    if (nVersion > 22) builder.U8(11).U8(12).U8(13); // byte triple
    builder.I32(1800).I32(180).I32(60);              // elapsed days, ten-day periods, months
    builder.I32(0x12345678);                         // the random seed
    builder.I32(999).I32(0);                         // seed value, the int32 kept as 0
}

// Steps 8 to 11: the rest of a save.
void AddSavePart(CByteBuilder& builder, std::int32_t nVersion)
{
    for (std::uint32_t i = 0; i < 32; ++i) builder.U32(i * 3 + 1).U32(~i); // flag words, event flag words
    for (std::uint32_t n = 0; n < 1024; ++n) builder.U32(n * 7);           // packed dates
    for (std::uint16_t n = 0; n < 100; ++n) builder.U16(static_cast<std::uint16_t>(n + 500)); // word table
    builder.I32(-77);                                                                         // value I
    builder.U8(1).U8(2).U8(3);                                                                // byte block
    for (std::uint8_t n = 0; n < 12; ++n) builder.U8(static_cast<std::uint8_t>(20 + n));      // byte grid
    builder.U8(0x81);                                                                         // state flags
    builder.I32(4242);                                                                        // value J
    if (nVersion <= 24) builder.Fill(0xEE, 864).Fill(0xDD, 72).I32(-1); // the dropped block
    builder.U8(4).U8(5).U16(600).U16(1999).U8(7); // pair forces, pair word, log ring position, pair byte
    builder.I32(2).I32(8).I32(3);                 // listed forces
    builder.U8(8);                                // the player's force
    builder.U8(2);                                // listed person count
    for (std::uint16_t n = 0; n < 5; ++n) builder.U16(static_cast<std::uint16_t>(1000 + n));
    for (std::int32_t n = 0; n < 5; ++n) builder.I32(-n);
    for (std::int32_t n = 0; n < 7; ++n) builder.I32(10 + n); // order defaults
    builder.U8(66).U8(67).I32(68);                            // bytes K, L, value M
    Date(builder, 196, 2, 3, 4);                              // date B
}

Bytes ScenarioImage(std::int32_t nVersion)
{
    CByteBuilder builder;
    AddScenarioPart(builder, nVersion);
    return builder.Take();
}

Bytes SaveImage(std::int32_t nVersion)
{
    CByteBuilder builder;
    AddScenarioPart(builder, nVersion);
    AddSavePart(builder, nVersion);
    return builder.Take();
}

TEST_F(CWorldTest, ScenarioStoresOnlyTheLeadingSteps)
{
    const Bytes image = ScenarioImage(26);
    ASSERT_EQ(image.size(), 103u);
    World().SetFlagBitA(700, true);
    World().SetPackedDate(9, 100, 2, 3);
    SetRandomSeed(1);

    const auto result =
        Read(image, 26, true, [&](ArchiveStream& s) { EXPECT_TRUE(World().SerializeState(s)); });
    EXPECT_EQ(result.m_nErrors, 0);
    EXPECT_EQ(result.m_nLeft, 0u);
    EXPECT_EQ(World().GetCurrentDate(), (GameDate{195, 7, 12, 8}));
    EXPECT_EQ(World().GetStartDate(), (GameDate{190, 1, 1, 0}));
    EXPECT_EQ(World().GetFocusPersonId(), 2345);
    EXPECT_EQ(World().GetScenarioKind(), 204);
    EXPECT_EQ(World().GetElapsedDays(), 1800);
    EXPECT_EQ(World().GetElapsedTenDayPeriods(), 180);
    EXPECT_EQ(World().GetElapsedMonths(), 60);
    EXPECT_EQ(World().GetSeedValue(), 999);
    EXPECT_EQ(GetRandomSeed(), 0x12345678) << "a loaded seed becomes the game's seed";
    // What a scenario does not carry stays as the reset left it.
    EXPECT_EQ(World().GetPlayerForceId(), 0);
    EXPECT_TRUE(World().TestFlag(700));
    EXPECT_EQ(World().GetPackedDate(9), (100u << 9 | 2u << 5 | 3u));

    EXPECT_EQ(Write(26, true, [&](ArchiveStream& s) { EXPECT_TRUE(World().SerializeState(s)); }), image);
}

// The player's force is stored at the end of step 10, after the listed
// forces, not beside the current date where the field list puts it.
TEST_F(CWorldTest, SaveStoresEveryStepInOrder)
{
    const Bytes image = SaveImage(26);
    ASSERT_EQ(image.size(), 4761u + 4u * 2u);

    const auto result =
        Read(image, 26, false, [&](ArchiveStream& s) { EXPECT_TRUE(World().SerializeState(s)); });
    EXPECT_EQ(result.m_nErrors, 0);
    EXPECT_EQ(result.m_nLeft, 0u);
    EXPECT_EQ(World().GetPlayerForceId(), 8);
    EXPECT_EQ(World().GetLogRingPosition(), 1999);
    std::vector<int> listed(World().GetListedForces().begin(), World().GetListedForces().end());
    EXPECT_EQ(listed, (std::vector<int>{8, 3}));
    EXPECT_TRUE(World().TestFlag(0)) << "flag word 0 is 1";
    EXPECT_FALSE(World().TestFlag(1));
    EXPECT_TRUE(World().TestFlag(34)) << "flag word 1 is 4";
    EXPECT_TRUE(World().TestEventFlag(0)) << "event flag word 0 is ~0";
    EXPECT_FALSE(World().TestEventFlag(32)) << "event flag word 1 is ~1";
    EXPECT_TRUE(World().TestEventFlag(33));
    EXPECT_EQ(World().GetPackedDate(1023), 1023u * 7u);
    EXPECT_TRUE(World().GetStateFlagBit0());
    EXPECT_EQ(World().GetOrderDefault(6), 16);
    EXPECT_EQ(World().GetCurrentDate(), (GameDate{195, 7, 12, 8}));

    EXPECT_EQ(Write(26, false, [&](ArchiveStream& s) { EXPECT_TRUE(World().SerializeState(s)); }), image);
}

TEST_F(CWorldTest, VersionGatesOfTheWorldState)
{
    struct SCase {
        std::int32_t nVersion;
        std::size_t nSize;
    };
    // Version 22 has no byte triple; 24 and below carry the 940 dropped
    // bytes after value J.
    const SCase cases[] = {{22, 4769 - 3 + 940}, {23, 4769 + 940}, {24, 4769 + 940}, {25, 4769}, {26, 4769}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.nVersion);
        const Bytes image = SaveImage(c.nVersion);
        ASSERT_EQ(image.size(), c.nSize);
        World().Reset();
        const auto result =
            Read(image, c.nVersion, false, [&](ArchiveStream& s) { EXPECT_TRUE(World().SerializeState(s)); });
        EXPECT_EQ(result.m_nLeft, 0u);
        EXPECT_EQ(World().GetPlayerForceId(), 8);
        EXPECT_EQ(World().GetElapsedDays(), 1800);
        const Bytes written = Write(c.nVersion, false, [&](ArchiveStream& s) { World().SerializeState(s); });
        EXPECT_EQ(written.size(), c.nSize) << "the dropped block is written as zeros";
    }
    EXPECT_EQ(ScenarioImage(22).size(), 100u);
}

TEST_F(CWorldTest, ATruncatedWorldStateKeepsTheGamesSeed)
{
    Bytes image = ScenarioImage(26);
    image.resize(93); // ends inside the stored seed
    SetRandomSeed(55);
    const auto result =
        Read(image, 26, true, [&](ArchiveStream& s) { EXPECT_FALSE(World().SerializeState(s)); });
    EXPECT_GT(result.m_nErrors, 0);
    EXPECT_EQ(GetRandomSeed(), 55);
}

TEST_F(CWorldTest, ResetGivesTheWorldItsStartingValues)
{
    World().SetPlayerForceId(3);
    World().SetFlagBitA(5, true);
    World().SetPackedDate(2, 1, 1, 1);
    World().GetListedForces().Append(4);
    World().Reset();
    EXPECT_EQ(World().GetPlayerForceId(), 0);
    EXPECT_FALSE(World().TestFlag(5));
    EXPECT_EQ(World().GetPackedDate(2), 0u);
    EXPECT_TRUE(World().GetListedForces().IsEmpty());
    EXPECT_EQ(World().GetCurrentDate(), (GameDate{0, 1, 1, 0}));
    const int expectedDefaults[] = {1, 0, 0, 2, 2, 1, 1};
    for (int n = 0; n < 7; ++n) EXPECT_EQ(World().GetOrderDefault(n), expectedDefaults[n]) << n;

    // Values G and H start at 1 and the word triple at 0xFFFF.
    SetRandomSeed(0x01020304);
    const Bytes image = Write(26, true, [&](ArchiveStream& s) { World().SerializeState(s); });
    ASSERT_EQ(image.size(), 103u);
    EXPECT_EQ(Bytes(image.begin() + 62, image.begin() + 76),
              CByteBuilder().I32(1).I32(1).U16(0xFFFF).U16(0xFFFF).U16(0xFFFF).Take());
    EXPECT_EQ(Bytes(image.begin() + 91, image.begin() + 95), CByteBuilder().I32(0x01020304).Take());
}

TEST_F(CWorldTest, TwoHourStepsAdvanceTheClockAndTheCounters)
{
    struct SCase {
        GameDate from;
        GameDate to;
        int nResult;
        int nDays, nTenDays, nMonths;
    };
    const SCase cases[] = {
        {{5, 12, 30, 22}, {6, 1, 1, 0}, 0, 1, 1, 1}, // a new year
        {{5, 3, 1, 22}, {5, 3, 2, 0}, 1, 1, 0, 0},   // day 2: no new period
        {{5, 3, 10, 22}, {5, 3, 11, 0}, 0, 1, 1, 0}, {{5, 3, 20, 22}, {5, 3, 21, 0}, 0, 1, 1, 0},
        {{5, 3, 30, 22}, {5, 4, 1, 0}, 0, 1, 1, 1},  {{5, 3, 4, 10}, {5, 3, 4, 12}, 1, 0, 0, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.from));
        World().Reset();
        World().SetCurrentDate(c.from);
        EXPECT_EQ(AdvanceWorldClock(), c.nResult);
        EXPECT_EQ(World().GetCurrentDate(), c.to);
        EXPECT_EQ(World().GetElapsedDays(), c.nDays);
        EXPECT_EQ(World().GetElapsedTenDayPeriods(), c.nTenDays);
        EXPECT_EQ(World().GetElapsedMonths(), c.nMonths);
    }
}

TEST_F(CWorldTest, TheClockWithoutAWorldDoesNothing)
{
    DestroyWorldData();
    EXPECT_EQ(AdvanceWorldClock(), 0);
    ASSERT_TRUE(CreateWorldData());
}

TEST_F(CWorldTest, MovingTheClockCountsTheDaysBetween)
{
    struct SCase {
        GameDate from;
        GameDate to;
        int nDays, nTenDays, nMonths;
    };
    const SCase cases[] = {
        {{5, 3, 10, 0}, {6, 1, 15, 8}, 305, 30, 10},
        {{6, 1, 15, 8}, {5, 3, 10, 0}, -305, -30, -10}, // divisions truncate toward zero
        {{5, 3, 10, 0}, {5, 3, 3, 0}, -7, 0, 0},
    };
    for (const SCase& c : cases) {
        World().Reset();
        World().SetCurrentDate(c.from);
        World().SetDateCountingElapsed(c.to);
        EXPECT_EQ(World().GetCurrentDate(), c.to);
        EXPECT_EQ(World().GetElapsedDays(), c.nDays);
        EXPECT_EQ(World().GetElapsedTenDayPeriods(), c.nTenDays);
        EXPECT_EQ(World().GetElapsedMonths(), c.nMonths);
    }
}

TEST_F(CWorldTest, PackedDatesAreClampedAndBounded)
{
    World().SetPackedDate(5, 400, 13, 31);
    EXPECT_EQ(World().GetPackedDate(5), 350u << 9 | 12u << 5 | 30u);
    World().SetPackedDate(6, -5, 0, -2);
    EXPECT_EQ(World().GetPackedDate(6), 0u << 9 | 1u << 5 | 1u);
    int nYear = 0, nMonth = 0, nDay = 0;
    EXPECT_TRUE(World().UnpackDateEntry(5, nYear, nMonth, nDay));
    EXPECT_EQ(nYear, 350);
    EXPECT_EQ(nMonth, 12);
    EXPECT_EQ(nDay, 30);

    // Entries beyond the table are ignored rather than written past it.
    World().SetPackedDate(1024, 1, 1, 1);
    World().SetPackedDate(-1, 1, 1, 1);
    EXPECT_EQ(World().GetPackedDate(1024), 0u);
    EXPECT_FALSE(World().UnpackDateEntry(1024, nYear, nMonth, nDay));
}

TEST_F(CWorldTest, FlagBitsAreBounded)
{
    for (const int n : {0, 31, 32, 1023}) {
        World().SetFlagBitA(n, true);
        World().SetEventFlag(n, true);
        EXPECT_TRUE(World().TestFlag(n)) << n;
        EXPECT_TRUE(World().TestEventFlag(n)) << n;
    }
    World().SetFlagBitA(31, false);
    EXPECT_FALSE(World().TestFlag(31));
    EXPECT_TRUE(World().TestFlag(32));
    // Bits beyond the 1024 are ignored; the event flags lie right after the
    // flags in a save, so a stray write would show there.
    World().SetFlagBitA(1024, true);
    World().SetFlagBitA(-1, true);
    EXPECT_FALSE(World().TestFlag(1024));
    EXPECT_FALSE(World().TestEventFlag(1));
}

TEST_F(CWorldTest, AchievementBitsAndCountersAreBounded)
{
    for (const int n : {0, 4, 31}) World().SetAchievementBit(n, true);
    World().SetAchievementBit(4, false);
    World().SetAchievementBit(32, true);
    World().SetAchievementBit(-1, true);
    EXPECT_TRUE(World().TestAchievementBit(0));
    EXPECT_FALSE(World().TestAchievementBit(4));
    EXPECT_TRUE(World().TestAchievementBit(31));
    EXPECT_FALSE(World().TestAchievementBit(32));
    EXPECT_FALSE(World().TestAchievementBit(-1));

    World().SetAchievementCounter(0, 65535);
    World().SetAchievementCounter(1, 12);
    World().SetAchievementCounter(2, 99);
    World().SetAchievementCounter(-1, 99);
    EXPECT_EQ(World().GetAchievementCounter(0), 65535);
    EXPECT_EQ(World().GetAchievementCounter(1), 12);
    EXPECT_EQ(World().GetAchievementCounter(2), 0);
    EXPECT_EQ(World().GetAchievementCounter(-1), 0);

    World().SetEventPersonFlags(CWorldData::kEventPerson5006 | CWorldData::kEventPerson5008);
    EXPECT_EQ(World().GetEventPersonFlags(), 3);
}

TEST_F(CWorldTest, ListedForcesTakeTheForcesIds)
{
    qlib::ptr_list<CForceData*> forces;
    forces.AppendToSharedList(Root().GetForce(9));
    forces.AppendToSharedList(Root().GetForce(2));
    World().GetListedForces().Append(50);
    World().SetListedForces(forces);
    std::vector<int> listed(World().GetListedForces().begin(), World().GetListedForces().end());
    EXPECT_EQ(listed, (std::vector<int>{9, 2}));
}

TEST(WorldTempData, FlagsAreZeroOrOne)
{
    CWorldTempData temp;
    EXPECT_EQ(temp.GetFlowFlag(), 0);
    temp.SetFlowFlag(true);
    temp.SetTutorialFlag(true);
    EXPECT_EQ(temp.GetFlowFlag(), 1);
    EXPECT_EQ(temp.GetTutorialFlag(), 1);
    temp.SetFlowFlag(false);
    EXPECT_EQ(temp.GetFlowFlag(), 0);
}

} // namespace
