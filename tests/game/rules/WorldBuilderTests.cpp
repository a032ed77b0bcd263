#include "tests/support/WorldBuilderTest.h"

#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/RelationIterators.h"
#include "game/data/world/RuleHooks.h"
#include "tests/support/RuleRecorders.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using worldbuild::HexIdAt;

using WorldBuilderTest = worldbuild::CWorldBuilderTest;

TEST_F(WorldBuilderTest, TheMapStartsPassableAndOwnerless)
{
    for (const int nHex : {0, 219, 220, 24200, 48399}) {
        EXPECT_EQ(m_world.Hex(nHex).GetTerrainId(), worldbuild::kDefaultTerrain) << nHex;
        EXPECT_EQ(m_world.Hex(nHex).GetForceId(), 0) << nHex;
        EXPECT_GT(m_world.Hex(nHex).GetTerrainMoveCost(), 0) << nHex;
    }
    EXPECT_EQ(m_world.Root().GetHex(48400), m_world.Root().GetHex(0)) << "out of range reads record 0";
    EXPECT_EQ(m_world.Root().GetForce(52), m_world.Root().GetForce(0));
}

TEST_F(WorldBuilderTest, BuiltRecordsAreValidAndFoundByTheirOwners)
{
    CForceData& force = m_world.Force(4);
    EXPECT_TRUE(IsValidRecord(&force));
    CPersonData* const pRuler = m_world.Root().FindPerson(m_world.Force(4).RulerId());
    ASSERT_TRUE(IsValidRecord(pRuler));
    EXPECT_EQ(pRuler->GetForceId(), 4);
    CCityData& city = m_world.City(2, 4, HexIdAt(3, 3));
    EXPECT_TRUE(IsValidRecord(&city));
    EXPECT_EQ(city.GetForceId(), 4);
    CArmyUnitData& unit = m_world.ArmyUnit(6, pRuler->GetPersonId(), HexIdAt(4, 3));
    EXPECT_TRUE(IsValidRecord(&unit));
    EXPECT_EQ(unit.GetForceId(), 4);
    int nUnits = 0;
    for (const CArmyUnitData* const p : CForceArmyUnitIterator::RangeOf(force)) nUnits += p == &unit ? 1 : 0;
    EXPECT_EQ(nUnits, 1);
    EXPECT_EQ(&m_world.Force(4).Record(), &force) << "asking again gives the same force";
}

TEST_F(WorldBuilderTest, GatesAreasAndMapObjectsStandOnTheirHexes)
{
    m_world.Force(4);
    m_world.City(2, 4, HexIdAt(3, 3));
    CGateData& gate = m_world.Gate(3, HexIdAt(8, 3));
    EXPECT_TRUE(IsValidRecord(&gate));
    EXPECT_EQ(gate.GetFootholdId(), 54);
    EXPECT_EQ(m_world.Hex(HexIdAt(8, 3)).GetObjectId(), 54);
    CAreaData& area = m_world.Area(12, 2, HexIdAt(5, 5));
    EXPECT_TRUE(IsValidRecord(&area));
    EXPECT_EQ(m_world.Hex(HexIdAt(5, 5)).GetAreaId(), 12);
    CObjectData& object = m_world.MapObject(100, HexIdAt(9, 9), 3);
    EXPECT_TRUE(IsValidRecord(&object));
    EXPECT_EQ(m_world.Hex(HexIdAt(9, 9)).GetObjectId(), 100);
}

TEST_F(WorldBuilderTest, ObjectsOnSeveralHexesAndUnitsOfAForceWithAHome)
{
    CObjectData& gateWalls = m_world.MapObject(53, {HexIdAt(20, 3), HexIdAt(21, 3), HexIdAt(21, 4)}, 5);
    EXPECT_EQ(gateWalls.GetHexId(), HexIdAt(20, 3)) << "anchored on the first hex";
    for (const int nHex : {HexIdAt(20, 3), HexIdAt(21, 3), HexIdAt(21, 4)})
        EXPECT_EQ(m_world.Hex(nHex).GetObjectId(), 53) << nHex;

    m_world.City(4, 0, HexIdAt(30, 3));
    CArmyUnitData& homed = m_world.ForceArmyUnit(2, 2, HexIdAt(30, 3), 4);
    CArmyUnitData& homeless = m_world.ForceArmyUnit(3, 2, HexIdAt(31, 3));
    for (CArmyUnitData* const pUnit : {&homed, &homeless}) {
        EXPECT_TRUE(IsValidRecord(pUnit));
        EXPECT_EQ(pUnit->GetForceId(), 2);
        EXPECT_NE(pUnit->GetLeader(), m_world.Force(2).RulerId()) << "a leader of its own, not the ruler";
        EXPECT_EQ(m_world.Root().FindPerson(pUnit->GetLeader()), &m_world.LeaderOf(pUnit->GetId()));
    }
    EXPECT_EQ(homed.FindHomeFoothold(), m_world.Root().GetCity(4));
    EXPECT_EQ(homeless.FindHomeFoothold(), nullptr);
}

TEST_F(WorldBuilderTest, ThePainterSetsTerrainOwnerAndAreaPerCharacter)
{
    m_world.Paint(218, 0, {"a.b", "ba"}, {{'a', {2, 5, 9}}, {'b', {3, 6, 10}}});
    EXPECT_EQ(m_world.Hex(HexIdAt(218, 0)).GetTerrainId(), 2);
    EXPECT_EQ(m_world.Hex(HexIdAt(218, 0)).GetForceId(), 5);
    EXPECT_EQ(m_world.Hex(HexIdAt(218, 0)).GetAreaId(), 9);
    EXPECT_EQ(m_world.Hex(HexIdAt(219, 0)).GetForceId(), 0) << "'.' leaves the hex";
    EXPECT_EQ(m_world.Hex(HexIdAt(218, 1)).GetAreaId(), 10);
    EXPECT_EQ(m_world.Hex(HexIdAt(0, 1)).GetForceId(), 0) << "the window does not wrap";
    EXPECT_EQ(m_world.OwnerPicture(218, 0, 2, 2), (std::vector<std::string>{"50", "65"}));
}

TEST_F(WorldBuilderTest, MapDataBytesHoldOneRecordPerHex)
{
    const auto bytes = worldbuild::CWorldBuilder::MapDataBytes([](int n) { return n % 31; },
                                                               [](int n) { return n % 501 + 256; });
    ASSERT_EQ(bytes.size(), 4u + 16u * 48400u);
    const auto Word = [&bytes](std::size_t nAt) { return bytes[nAt] | (bytes[nAt + 1] << 8); };
    for (const int nHex : {0, 1, 500, 48399}) {
        const std::size_t nAt = 4 + 16 * static_cast<std::size_t>(nHex);
        EXPECT_EQ(Word(nAt + 4), nHex % 31) << nHex;
        EXPECT_EQ(Word(nAt + 6), nHex % 501 + 256) << nHex;
        EXPECT_EQ(Word(nAt), 0) << nHex;
    }
    m_world.Paint(1, 0, {"x"}, {{'x', {7, 0, 300}}});
    const auto world = m_world.MapDataBytesOfWorld();
    EXPECT_EQ(world[4 + 16 + 4], 7);
    EXPECT_EQ(world[4 + 16 + 6] | (world[4 + 16 + 7] << 8), 300);
}

TEST_F(WorldBuilderTest, MapDataPaddingFillsEverythingButTheHexWords)
{
    const auto terrain = [](int) { return 0x0102; };
    const auto area = [](int) { return 0x0304; };
    const auto bytes = worldbuild::CWorldBuilder::MapDataBytes(terrain, area, {0x12345678, 0xA5, 0x5A});
    EXPECT_EQ((std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 4)),
              (std::vector<std::uint8_t>{0x78, 0x56, 0x34, 0x12}))
        << "the header word, little-endian";
    const std::vector<std::uint8_t> record{0xA5, 0xA5, 0xA5, 0xA5, 0x02, 0x01, 0x04, 0x03,
                                           0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A};
    for (const std::size_t nHex : {std::size_t{0}, std::size_t{48399}}) {
        const auto first = bytes.begin() + static_cast<std::ptrdiff_t>(4 + 16 * nHex);
        EXPECT_EQ(std::vector<std::uint8_t>(first, first + 16), record) << nHex;
    }
}

TEST(WorldBuilderRestart, AStoppedWorldStartsAgainFresh)
{
    worldbuild::CWorldBuilder world;
    ASSERT_TRUE(world.Start());
    world.Force(5).Relation(6, 90);
    world.Stop();
    ASSERT_TRUE(world.Start());
    EXPECT_EQ(world.Root().GetForce(5)->GetRelation(6), 0);
    EXPECT_FALSE(IsValidRecord(world.Root().GetForce(5)));
}

TEST(RuleHooks, HeadlessAnswersAndRecordedCalls)
{
    IRuleDialogs& headless = GetRuleDialogs();
    EXPECT_EQ(headless.OpenYesNoMessageDialog(1, ""), 0);
    EXPECT_FALSE(headless.RunTimedWait(10));
    EXPECT_EQ(headless.ChooseCandidate(1195, 3), 0);
    EXPECT_EQ(headless.ChooseCandidate(1195, 0), -1);
    EXPECT_EQ(headless.AskDisasterContinue(24658, ""), 0);
    EXPECT_FALSE(headless.IsGameStateModeOne());
    EXPECT_FALSE(headless.IsCurrentGameStateFlagged());
    EXPECT_FALSE(headless.IsDirectionManagerBusy());
    EXPECT_FALSE(headless.IsDuelManagerBusy());
    {
        worldbuild::CRecordingRuleDialogs dialogs;
        worldbuild::CRecordingRulePresentation presentation;
        dialogs.QueueAnswer(1);
        EXPECT_EQ(GetRuleDialogs().OpenYesNoMessageDialog(12, ""), 1);
        EXPECT_EQ(GetRuleDialogs().OpenYesNoMessageDialog(13, ""), 0) << "answers ran out: headless";
        ShowRuleMessage(11744, 0);
        ShowRuleMessage(11745, 5012);
        GetRulePresentation().PlaySound(3, 48400);
        EXPECT_EQ(dialogs.ShownMessages(), (std::vector<std::int32_t>{11744, 11745}));
        EXPECT_EQ(dialogs.Calls().size(), 4u);
        ASSERT_EQ(presentation.Calls().size(), 1u);
        EXPECT_EQ(presentation.Calls()[0], (worldbuild::SRuleCall{"PlaySound", {3, 48400}}));
    }
    EXPECT_EQ(&GetRuleDialogs(), &headless) << "the recorder put the headless policy back";
}

} // namespace
