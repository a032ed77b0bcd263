// The foothold attack through the relay areas: arrival, the areas passed as
// taken by the threshold, refused plans, off-route areas, the engagement of
// nearby enemies and the facility built on the way.

#include "game/ai/nodes/troops/TroopsMarchNodes.h"
#include "game/data/records/PersonData.h"
#include "game/rules/armies/ArmyEvaluation.h"
#include "game/rules/map/HexGrid.h"
#include "tests/game/ai/nodes/troops/TroopsMarchTestSupport.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace marchtest;
using RelayBlock = SBTAttackFootholdRelayAreaAttack;

class FootholdRelayAttackTest : public marchtest::CTroopsMarchTest {
protected:
    CAttackFootholdRelayAreaAttackNode& Node(int nThreshold)
    {
        return Plant<CAttackFootholdRelayAreaAttackNode>(
            {0, nThreshold, KeyWord("Build"), KeyWord("Engage")});
    }
};

TEST_F(FootholdRelayAttackTest, AUnitInsideTheFootholdsAreaHasArrivedOnEveryTick)
{
    Block(2, kEnemy);
    Unit(1, HexIdAt(4, 50));
    Unit(2, HexIdAt(41, 51));
    Relay({Seat(2)});
    auto& node = Node(50);
    for (int nTick = 0; nTick < 2; ++nTick) {
        EXPECT_EQ(Tick(node), kSuccess) << nTick;
        EXPECT_EQ(RelayHexes()[0], Seat(2)) << "nothing else was looked at";
    }
    // Even a foothold no longer hostile: arrival is the first test.
    m_world.Root().GetCity(1)->SetDistrictId(kOwn);
    EXPECT_EQ(Tick(node), kSuccess);
}

TEST_F(FootholdRelayAttackTest, AreasOnTheRouteArePassedWhenTheirOwnShareIsAboveTheThreshold)
{
    // Area 2 is wholly the troops' own; area 3 only by its seat (1 of 15).
    Block(2, kOwn);
    Block(3, kEnemy);
    m_world.Hex(Seat(3)).SetForceId(kOwn);
    CArmyUnitData& unit = Unit(1, HexIdAt(4, 50));
    struct Case {
        int nThreshold;
        int nStatus;
        int nArea; // the area the unit is sent to; 0 for none
    };
    const Case cases[] = {
        {100, kRunning, 2}, // nothing is ever passed
        {50, kRunning, 3},  // area 2 passed, area 3 (6 per cent) not
        {6, kRunning, 3},   // 6 is not above 6
        {5, kSuccess, 0},   // both passed: the walk is over at once
        {-1, kSuccess, 0},
    };
    for (const Case& c : cases) {
        Relay({Seat(2), Seat(3)});
        auto& node = Node(c.nThreshold);
        EXPECT_EQ(Tick(node), c.nStatus) << c.nThreshold;
        EXPECT_EQ(AreaOfHex(unit.GetRouteHex(0)), c.nArea) << c.nThreshold;
        if (c.nStatus == kSuccess) {
            EXPECT_EQ(RelayHexes(), std::vector<int>(10, kNone)) << c.nThreshold;
            EXPECT_EQ(BlockOf<RelayBlock>(node).m_nStarted, 0) << "finished plans start again";
        } else {
            EXPECT_EQ(BlockOf<RelayBlock>(node).m_pCurrentArea->GetId(), c.nArea) << c.nThreshold;
        }
    }
}

TEST_F(FootholdRelayAttackTest, RefusedPlans)
{
    Block(2, kEnemy);
    CArmyUnitData& unit = Unit(1, HexIdAt(4, 50));
    struct Case {
        const char* what;
        int nPurpose;
        int nFootholdDistrict;
        int nPurposeAfter;
        bool bRelayCleared;
    };
    const Case cases[] = {
        {"a foothold of the troops' own force", 2, kOwn, 7, false},
        {"a no-march purpose", 17, kEnemy, 17, true},
        {"purpose 0", 0, kEnemy, 0, true},
    };
    for (const Case& c : cases) {
        Relay({Seat(2)});
        Troops().SetPurpose(c.nPurpose);
        Troops().SetTargetIndex(1);
        m_world.Root().GetCity(1)->SetDistrictId(c.nFootholdDistrict);
        auto& node = Node(50);
        EXPECT_EQ(Tick(node), kFailure) << c.what;
        EXPECT_EQ(Troops().GetPurpose(), c.nPurposeAfter) << c.what;
        if (c.nPurposeAfter == 7) {
            EXPECT_EQ(Troops().GetTargetIndex(), unit.GetHexId()) << c.what;
        }
        EXPECT_EQ(RelayHexes()[0], c.bRelayCleared ? kNone : Seat(2)) << c.what;
        EXPECT_EQ(BlockOf<RelayBlock>(node).m_nStarted, 0) << c.what;
    }
}

TEST_F(FootholdRelayAttackTest, AHostileAreaTheLeadStandsInIsCaughtUpWhenNearEnoughForThePurpose)
{
    // Area 3 (enemy, seated on (12, 50)) reaches east along row 50 to
    // column 20; areas 7 and 8 are the relay areas planned.
    Block(3, kEnemy);
    for (int c = 13; c <= 20; ++c) {
        m_world.Hex(HexIdAt(c, 50)).SetAreaId(3);
        m_world.Hex(HexIdAt(c, 50)).SetForceId(kEnemy);
    }
    Block(7, kEnemy);
    Block(8, kEnemy);
    CArmyUnitData& unit = Unit(1, HexIdAt(16, 50));
    struct Case {
        int nPurpose;
        int nColumn; // of the lead unit on row 50, 4 + n hexes from the seat
        bool bCaughtUp;
    };
    const Case cases[] = {
        {8, 16, true}, {8, 17, false}, {9, 18, true}, {9, 19, false}, {11, 13, false}, {2, 20, true},
    };
    for (const Case& c : cases) {
        MoveUnit(unit, HexIdAt(c.nColumn, 50));
        Troops().SetPurpose(c.nPurpose);
        Relay({Seat(7), 0, Seat(8)});
        auto& node = Node(50);
        EXPECT_EQ(Tick(node), kRunning) << c.nPurpose << " at " << c.nColumn;
        const std::vector<int> expected =
            c.bCaughtUp ? std::vector<int>{Seat(3), Seat(7), Seat(8)} : std::vector<int>{Seat(7), 0, Seat(8)};
        const std::vector<int> relay = RelayHexes();
        EXPECT_EQ(std::vector<int>(relay.begin(), relay.begin() + 3), expected)
            << c.nPurpose << " at " << c.nColumn;
        EXPECT_EQ(BlockOf<RelayBlock>(node).m_pCurrentArea->GetId(), c.bCaughtUp ? 3 : 7);
    }

    // On a plan under way the caught-up area becomes the current one.
    Troops().SetPurpose(2);
    Block(3, kEnemy);
    MoveUnit(unit, HexIdAt(4, 56));
    Relay({Seat(7)});
    auto& node = Node(50);
    EXPECT_EQ(Tick(node), kRunning);
    EXPECT_EQ(BlockOf<RelayBlock>(node).m_pCurrentArea->GetId(), 7);
    MoveUnit(unit, HexIdAt(14, 50));
    EXPECT_EQ(Tick(node), kRunning);
    EXPECT_EQ(BlockOf<RelayBlock>(node).m_pCurrentArea->GetId(), 3);
    EXPECT_EQ(AreaOfHex(unit.GetRouteHex(0)), 3);
    // Area 3 taken, the march goes back to area 7 rather than past it.
    Block(3, kOwn);
    for (int c = 13; c <= 20; ++c) m_world.Hex(HexIdAt(c, 50)).SetForceId(kOwn);
    EXPECT_EQ(Tick(node), kRunning);
    EXPECT_EQ(BlockOf<RelayBlock>(node).m_pCurrentArea->GetId(), 7);
    // A city area is never caught up.
    Block(3, kEnemy);
    for (int c = 13; c <= 20; ++c) m_world.Hex(HexIdAt(c, 50)).SetForceId(kEnemy);
    m_world.City(3, kEnemy, Seat(3));
    m_world.Root().GetArea(3)->SetCityId(3);
    Relay({Seat(7)});
    auto& city = Node(50);
    EXPECT_EQ(Tick(city), kRunning);
    EXPECT_EQ(RelayHexes()[0], Seat(7));
}

TEST_F(FootholdRelayAttackTest, AnOffRouteAreaIsAttackedUntilAUnitComesNearOrTheWayIsBlocked)
{
    // Area 20 lies off the way from the unit to the foothold, wholly the
    // troops' own.
    BlockAt(20, HexIdAt(16, 40), kOwn);
    CArmyUnitData& unit = Unit(1, HexIdAt(4, 50));
    Relay({HexIdAt(16, 40)});
    auto& node = Node(50);
    EXPECT_EQ(Tick(node), kRunning);
    EXPECT_EQ(unit.GetRouteHex(0), HexIdAt(16, 40)) << "an area with nothing to take: its seat";
    MoveUnit(unit, HexIdAt(16, 46));
    EXPECT_EQ(Tick(node), kRunning) << "4 rings from the area's nearest hex";
    MoveUnit(unit, HexIdAt(16, 45));
    EXPECT_EQ(Tick(node), kSuccess) << "3 rings: the area counts as reached";

    // A wall of enemy hexes of a terrain-17 area across the way.
    MoveUnit(unit, HexIdAt(4, 50));
    BlockAt(21, HexIdAt(20, 46), kEnemy);
    m_world.Hex(HexIdAt(20, 46)).SetTerrainId(17);
    for (int c = 0; c <= 60; ++c) {
        m_world.Hex(HexIdAt(c, 46)).SetAreaId(21);
        m_world.Hex(HexIdAt(c, 46)).SetForceId(kEnemy);
    }
    Relay({HexIdAt(16, 40)});
    auto& blocked = Node(50);
    EXPECT_EQ(Tick(blocked), kSuccess) << "the blocked off-route area is given up";
    EXPECT_EQ(RelayHexes()[0], kNone);
}

TEST_F(FootholdRelayAttackTest, EngagedEnemiesAreFilledOneAfterAnotherThenTheFirstAgain)
{
    // Enemy units 11, 12 and 13 stand by the troops; 12 is nearer to 11.
    const int enemyHexes[] = {HexIdAt(5, 50), HexIdAt(6, 50), HexIdAt(9, 50)};
    for (int i = 0; i < 3; ++i) LedUnit(11 + i, kEnemy, enemyHexes[i]).SetSoldiers(1000);
    struct Case {
        int nUnits;
        std::vector<int> targets;
    };
    const Case cases[] = {
        {7, {11, 11, 12, 12, 13, 13, 11}},
        {2, {11, 11}},
        {1, {11}},
    };
    for (const Case& c : cases) {
        Troops().SetPurpose(2);
        Troops().SetTargetIndex(1);
        std::vector<CArmyUnitData*> units;
        for (int n = 1; n <= c.nUnits; ++n) {
            units.push_back(&Unit(n, HexIdAt(4, 50 + n - 1)));
            units.back()->SetSoldiers(1000);
        }
        // Equal strengths: each enemy takes two units to outweigh.
        const int nStrength = static_cast<int>(EvaluateArmyUnitVsFoothold(units[0]));
        ASSERT_GT(nStrength, 0);
        ASSERT_EQ(static_cast<int>(EvaluateArmyUnitVsFoothold(m_world.Root().GetArmyUnit(11))), nStrength);
        Block(2, kEnemy);
        Relay({Seat(2)});
        auto& node = Node(50);
        SetTroopsInt("Engage", 1);
        EXPECT_EQ(Tick(node), kRunning);
        std::vector<int> targets;
        for (const CArmyUnitData* const pUnit : units) {
            EXPECT_EQ(pUnit->GetOrderKind(), 7);
            EXPECT_EQ(pUnit->GetTargetKind(), 27);
            targets.push_back(pUnit->GetTargetIndex());
        }
        EXPECT_EQ(targets, c.targets) << c.nUnits;
        EXPECT_EQ(BlockOf<RelayBlock>(node).m_nEngagementState, 2);
        EXPECT_EQ(BlockOf<RelayBlock>(node).m_nEngagedLeaderId, m_world.Root().GetArmyUnit(11)->GetLeader());
        for (CArmyUnitData* const pUnit : units) pUnit->SetTroopsId(0);
    }
}

TEST_F(FootholdRelayAttackTest, AnEngagementEndsWhenTheEnemyGoesHome)
{
    CArmyUnitData& enemy = LedUnit(11, kEnemy, HexIdAt(6, 50));
    CArmyUnitData& unit = Unit(1, HexIdAt(4, 50));
    Block(2, kEnemy);
    Relay({Seat(2)});
    auto& node = Node(50);
    SetTroopsInt("Engage", 1);
    EXPECT_EQ(Tick(node), kRunning);
    EXPECT_EQ(unit.GetOrderKind(), 7);
    enemy.SetOrderKind(11);
    unit.SetOrderKind(1);
    EXPECT_EQ(Tick(node), kRunning);
    EXPECT_EQ(BlockOf<RelayBlock>(node).m_nEngagementState, 0);
    EXPECT_EQ(BlockOf<RelayBlock>(node).m_nEngagedLeaderId, 0);
    EXPECT_EQ(unit.GetOrderKind(), 1) << "no new engagement with a unit going home";
    EXPECT_EQ(AreaOfHex(unit.GetRouteHex(0)), 2) << "the area attack goes on";
}

class RelayConstructionTest : public FootholdRelayAttackTest {
protected:
    void SetUp() override
    {
        FootholdRelayAttackTest::SetUp();
        // Area 2: the seat and six hexes the troops' own, the rest allied,
        // so it is held (100 per cent) without being passed at set-up (own
        // share 46 per cent).
        m_world.Force(4).Alliance(kOwn, 12);
        Block(2, 4).SetFacilitySlots(3);
        Give(2, 6, kOwn);
        m_world.Hex(Seat(2)).SetForceId(kOwn);
        CFacilityData& facility = m_world.Facility(3, 1);
        facility.SetFootholdKindMask(0x7FFFFFFFu);
        facility.SetBuildCost(100);
        facility.SetPrice(50);
        m_world.City(2, kOwn, HexIdAt(2, 60));
        m_world.Root().GetCity(2)->SetGold(80);
        m_pUnit = &Unit(1, HexIdAt(4, 50), 2);
        Relay({Seat(2)});
    }
    CArmyUnitData* m_pUnit = nullptr;
};

TEST_F(RelayConstructionTest, AFacilityIsPlacedPaidForAndFinished)
{
    auto& node = Node(50);
    SetTroopsInt("Build", 1);
    ASSERT_EQ(Tick(node), kRunning);
    const RelayBlock& block = BlockOf<RelayBlock>(node);
    ASSERT_EQ(block.m_nConstructionState, 2);
    const int nSite = block.m_nConstructionHex;
    EXPECT_LE(HexDistance(nSite, Seat(2)), 5) << "a site near the area's seat";
    EXPECT_EQ(m_pUnit->GetOrderKind(), 8);
    EXPECT_EQ(m_pUnit->GetTargetKind(), 9);
    EXPECT_EQ(m_pUnit->GetTargetIndex(), nSite);
    EXPECT_EQ(m_pUnit->GetBuildFacilityId(), 3);
    EXPECT_EQ(m_pUnit->GetBuildGoalHexId(), nSite);

    // The facility stands, half built: the units work on it.
    CObjectData& object = m_world.MapObject(200, nSite, 3);
    object.SetForceId(kOwn);
    object.SetDurability(40);
    EXPECT_EQ(Tick(node), kRunning);
    EXPECT_EQ(m_pUnit->GetOrderKind(), 9);
    EXPECT_EQ(m_pUnit->GetTargetKind(), 11);
    EXPECT_EQ(m_pUnit->GetTargetIndex(), 200);

    // Finished: the build is over and the march goes on (the only area is
    // then passed as held).
    object.SetDurability(100);
    EXPECT_EQ(Tick(node), kSuccess);
    EXPECT_EQ(m_pUnit->GetBuildFacilityId(), 0);
}

TEST_F(RelayConstructionTest, ABuildThatCannotBePaidOrPlacedIsGivenUpAndTheMarchGoesOn)
{
    struct Case {
        const char* what;
        int nGold;
        std::uint32_t nTerrainMask;
        int nConstructionState;
    };
    const Case cases[] = {
        {"paid and placed", 80, 0x7FFFFFFFu, 2},
        {"the home city cannot pay: no build is decided", 49, 0x7FFFFFFFu, 0},
        {"no site for the facility: the build is dropped", 80, 0, 4},
    };
    Block(3, kEnemy);
    for (const Case& c : cases) {
        m_world.Root().GetCity(2)->SetGold(c.nGold);
        m_world.Root().GetFacility(3)->SetFootholdKindMask(c.nTerrainMask);
        m_pUnit->SetOrderKind(0);
        Relay({Seat(2), Seat(3)});
        auto& node = Node(50);
        SetTroopsInt("Build", 1);
        EXPECT_EQ(Tick(node), kRunning) << c.what;
        const RelayBlock& block = BlockOf<RelayBlock>(node);
        EXPECT_EQ(block.m_nConstructionState, c.nConstructionState) << c.what;
        if (c.nConstructionState == 2) continue;
        EXPECT_EQ(block.m_nConstructionHex, kNone) << c.what;
        EXPECT_NE(m_pUnit->GetOrderKind(), 8) << c.what;
        // The next run leaves area 2 behind and attacks area 3.
        EXPECT_EQ(Tick(node), kRunning) << c.what;
        EXPECT_EQ(block.m_pCurrentArea->GetId(), 3) << c.what;
        EXPECT_EQ(AreaOfHex(m_pUnit->GetRouteHex(0)), 3) << c.what;
    }
    // Without the switch nothing is built.
    Relay({Seat(2)});
    auto& node = Node(50);
    EXPECT_EQ(Tick(node), kSuccess);
}

} // namespace
