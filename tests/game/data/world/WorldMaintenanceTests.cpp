#include "game/data/world/WorldMaintenance.h"

#include "game/app/startup/AppHooks.h"
#include "game/screens/info/InfoDialogs.h"
#include "tests/game/data/StandInRecorder.h"
#include "tests/game/data/world/QueryWorldTest.h"

#include <gtest/gtest.h>

namespace {

using worldtest::Bytes;

// The area summary's table is the information dialogs', reached through the
// application's hooks.
class CMaintenanceTest : public worldtest::CQueryWorldTest {
protected:
    void SetUp() override
    {
        CQueryWorldTest::SetUp();
        InstallAppHooks();
    }
    void TearDown() override
    {
        RemoveAppHooks();
        CQueryWorldTest::TearDown();
    }
};

TEST_F(CMaintenanceTest, GemSlotsRiseToTheirCapAndEmptySlotsStay)
{
    CGemData& gem = *Root().GetGem(4);
    gem.SetSlot(0, 12, 3, 5);
    gem.SetSlot(1, 0, 2, 9); // no area: never changes
    gem.SetSlot(2, 13, 7, 7);
    CGemData& none = *Root().GetGem(0);
    none.SetSlot(0, 12, 1, 5); // gem 0 is not valid
    const int expected[][3] = {{4, 2, 7}, {5, 2, 7}, {5, 2, 7}};
    for (const auto& levels : expected) {
        EXPECT_EQ(AdvanceGemLevels(), 1);
        EXPECT_EQ(gem.GetLevel(0), levels[0]);
        EXPECT_EQ(gem.GetLevel(1), levels[1]);
        EXPECT_EQ(gem.GetLevel(2), levels[2]);
    }
    EXPECT_EQ(none.GetLevel(0), 1);
}

TEST_F(CMaintenanceTest, AGemLevelAboveItsCapIsLeftAlone)
{
    CGemData& gem = *Root().GetGem(6);
    gem.SetSlot(0, 12, 0, 2);
    // Levels come from saves and caps from the fixed data: a level may
    // already stand above the cap.
    const Bytes state = {12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0, 0};
    worldtest::Read(state, 26, false, [&](ArchiveStream& s) { EXPECT_TRUE(gem.SerializeState(s)); });
    ASSERT_EQ(gem.GetLevel(0), 9);
    AdvanceGemLevels();
    EXPECT_EQ(gem.GetLevel(0), 9);
}

TEST_F(CMaintenanceTest, AreaHoldingsCountTheForcesHexesAndClampItsId)
{
    // Area 3 centred on hex 500; its hexes 500, 501 and 502. Hex states are
    // read as a save stores them, so a force id of 60 stays as stored.
    CAreaData& area = *Root().GetArea(3);
    area.SetHomeCity(1);
    area.SetCentreHex(500);
    const std::pair<int, std::uint8_t> hexes[] = {{500, 60}, {501, 60}, {502, 7}};
    for (const auto& [nHex, nForce] : hexes) {
        CHexData& hex = *Root().GetHex(nHex);
        hex.SetAreaId(3);
        const Bytes state = {nForce, 0, 0, 0, 0};
        worldtest::Read(state, 26, false, [&](ArchiveStream& s) { EXPECT_TRUE(hex.SerializeState(s)); });
    }
    ASSERT_EQ(area.GetForceId(), 60);
    // Area 4: valid, on hex 600 of force 7, holding nothing else.
    CAreaData& other = *Root().GetArea(4);
    other.SetHomeCity(2);
    other.SetCentreHex(600);
    Root().GetHex(600)->SetAreaId(4);
    Root().GetHex(600)->SetForceId(7);
    // Area 5 is not valid (no home city) and keeps its table entry.
    AreaHoldingTable()[5] = 77;
    Root().GetArea(5)->SetWordB(33);

    EXPECT_EQ(RefreshAreaHoldings(), 1);
    EXPECT_EQ(area.GetWordB(), 2);
    EXPECT_EQ(area.GetOwner(), 51);
    EXPECT_EQ(other.GetWordB(), 1);
    EXPECT_EQ(other.GetOwner(), 7);
    EXPECT_EQ(AreaHoldingTable()[3], 2);
    EXPECT_EQ(AreaHoldingTable()[4], 1);
    EXPECT_EQ(AreaHoldingTable()[5], 77);
    EXPECT_EQ(Root().GetArea(5)->GetWordB(), 33);
}

TEST_F(CMaintenanceTest, PlayerForceFromAPerson)
{
    MakeForce(7, 7, 700, 10);
    CPersonData& person = MakePerson(20, 701, person_status::kLastServing, 7);
    World().SetPlayerForceId(3);
    World().SetPlayerFromPerson(nullptr);
    EXPECT_EQ(World().GetPlayerForceId(), 3);
    World().SetPlayerFromPerson(&person);
    EXPECT_EQ(World().GetPlayerForceId(), 7);
    EXPECT_EQ(World().GetPlayerForce(), Root().GetForce(7));

    // A district that is not in use belongs to no force.
    person.SetDistrictId(30);
    World().SetPlayerFromPerson(&person);
    EXPECT_EQ(World().GetPlayerForceId(), 0);
}

TEST_F(CMaintenanceTest, UnregisteringARecordLinkClearsTheBackReferenceOfThatRecordOnly)
{
    CRecordLinkMap& links = Root().GetRecordLinkMap();
    CPersonData first;
    CPersonData second;
    IGameData* pFirstRef = &first;
    IGameData* pSecondRef = &second;
    links.Register(&first, &pFirstRef);
    links.Register(&second, &pSecondRef);
    links.Register(nullptr, &pSecondRef);
    EXPECT_EQ(links.GetCount(), 2u);

    UnregisterRecordLink(nullptr);
    CPersonData stranger;
    UnregisterRecordLink(&stranger);
    EXPECT_EQ(links.GetCount(), 2u);

    UnregisterRecordLink(&first);
    EXPECT_EQ(pFirstRef, nullptr);
    EXPECT_EQ(pSecondRef, &second);
    EXPECT_FALSE(links.IsLinked(&first));
    EXPECT_FALSE(links.Unregister(&first));

    Root().ResetWorld();
    EXPECT_EQ(pSecondRef, nullptr);
    EXPECT_EQ(links.GetCount(), 0u);
}

} // namespace
