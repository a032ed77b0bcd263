// The area attack, the area occupation, the attack on the relay areas'
// buildings and the occupation route: where each walk stops, what the
// troops' units are told, and how each plan ends.

#include "engine/platform/streams/MemoryStream.h"
#include "game/ai/lists/HeapList.h"
#include "game/ai/nodes/troops/TroopsMarchNodes.h"
#include "game/rules/map/HexGrid.h"
#include "tests/game/ai/nodes/troops/TroopsMarchTestSupport.h"

#include <cstdint>
#include <set>
#include <vector>

namespace {

using namespace marchtest;

class AreaMarchTest : public marchtest::CTroopsMarchTest {
protected:
    CExecuteAreaAttackNode& AttackNode(int nThreshold)
    {
        auto& node = Plant<CExecuteAreaAttackNode>({KeyWord("T"), 0, 0, 0});
        SetTroopsInt("T", nThreshold);
        return node;
    }
    CExecuteAreaOccupyNode& OccupyNode(int nThreshold)
    {
        return Plant<CExecuteAreaOccupyNode>({0, nThreshold, KeyWord("Build")});
    }
    CExecuteAttackAreaBuildingNode& BuildingNode(int nThreshold)
    {
        return Plant<CExecuteAttackAreaBuildingNode>({0, nThreshold});
    }
    // The area the node's walk stands on after a run.
    int CurrentArea(const vexa::CBehaviorTreeNode& node, int nKind) const
    {
        const CAreaData* pArea = nullptr;
        if (nKind == 0) pArea = BlockOf<SBTExecuteAreaAttackNodeRuntimeData>(node).m_pCurrentArea;
        if (nKind == 1) pArea = BlockOf<SBTExecuteAreaOccupyRuntimeData>(node).m_pCurrentArea;
        if (nKind == 2) {
            const CHexData* const pHex = BlockOf<SBTExecuteAttackAreaBuildingRuntimeData>(node).m_pCurrentHex;
            return pHex ? pHex->GetAreaId() : 0;
        }
        return pArea ? pArea->GetId() : 0;
    }
    vexa::CBehaviorTreeNode& NodeOfKind(int nKind, int nThreshold)
    {
        if (nKind == 0) return AttackNode(nThreshold);
        if (nKind == 1) return OccupyNode(nThreshold);
        return BuildingNode(nThreshold);
    }
};

TEST_F(AreaMarchTest, TheAttackStopsBelowItsThresholdTheOthersAtOrBelowIt)
{
    // Area 2: 9 of its 15 hexes (the seat among them) are the troops' own,
    // 60 per cent; area 3 is the enemy's.
    Block(2, kEnemy);
    Give(2, 9, kOwn);
    Block(3, kEnemy);
    Unit(1, HexIdAt(4, 50));
    enum { kAttack, kOccupy, kBuilding };
    struct Case {
        int nKind;
        int nThreshold;
        int nArea;
    };
    const Case cases[] = {
        {kAttack, 60, 3}, {kAttack, 61, 2},   {kOccupy, 60, 2},
        {kOccupy, 59, 3}, {kBuilding, 60, 2}, {kBuilding, 59, 3},
    };
    for (const Case& c : cases) {
        Relay({Seat(2), Seat(3)});
        auto& node = NodeOfKind(c.nKind, c.nThreshold);
        EXPECT_EQ(Tick(node), kRunning) << c.nKind << " at " << c.nThreshold;
        EXPECT_EQ(CurrentArea(node, c.nKind), c.nArea) << c.nKind << " at " << c.nThreshold;
    }
}

TEST_F(AreaMarchTest, HostileHexesOfTerrain7CountAsHeldForTheAttack)
{
    // Area 2: 6 own hexes, 3 hostile ones of the given terrain, 6 hostile.
    Block(2, kEnemy);
    Block(3, kEnemy);
    Unit(1, HexIdAt(4, 50));
    for (const int nTerrain : {7, worldbuild::kDefaultTerrain}) {
        Give(2, 9, kEnemy, nTerrain);
        Give(2, 6, kOwn);
        m_world.Hex(Seat(2)).SetForceId(kOwn);
        Relay({Seat(2), Seat(3)});
        auto& node = AttackNode(60);
        EXPECT_EQ(Tick(node), kRunning);
        EXPECT_EQ(CurrentArea(node, 0), nTerrain == 7 ? 3 : 2) << nTerrain;
    }
}

TEST_F(AreaMarchTest, TheAttackEndsRefusesOrMarchesAlongTheRelayHexes)
{
    for (const int n : {2, 3, 4, 5}) Block(n, kEnemy);
    CArmyUnitData& unit = Unit(1, HexIdAt(4, 50));

    // Purpose 3 without a threshold: the units march the relay hexes from
    // the current area's seat, the last one left out.
    Troops().SetPurpose(3);
    Relay({Seat(2), Seat(3), Seat(4), Seat(5)});
    unit.SetOrderKind(13);
    auto& node = AttackNode(0);
    EXPECT_EQ(Tick(node), kRunning);
    EXPECT_EQ(Route(unit), (std::vector<int>{Seat(2), Seat(3), Seat(4), kNone, kNone}));
    EXPECT_EQ(unit.GetOrderKind(), 1) << "an area order becomes a move";

    // Every relay area held: Success, all relay hexes cleared.
    for (const int n : {2, 3, 4, 5}) Block(n, kOwn);
    unit.SetNextHex(unit.GetHexId());
    EXPECT_EQ(Tick(node), kSuccess);
    EXPECT_EQ(Route(unit), std::vector<int>(5, kNone));
    EXPECT_EQ(unit.GetNextHex(), kNone);
    EXPECT_EQ(RelayHexes(), std::vector<int>(10, kNone));
    EXPECT_EQ(BlockOf<SBTExecuteAreaAttackNodeRuntimeData>(node).m_nStarted, 0);

    // A no-march purpose: Failure, the relay hexes cleared.
    Block(2, kEnemy);
    Relay({Seat(2)});
    Troops().SetPurpose(18);
    EXPECT_EQ(Tick(node), kFailure);
    EXPECT_EQ(RelayHexes()[0], kNone);

    // No relay area at all: Success at once.
    Troops().SetPurpose(3);
    EXPECT_EQ(Tick(node), kSuccess);
}

TEST_F(AreaMarchTest, ARunningAttackResumesWhereItStoodAfterASaveAndLoad)
{
    Block(2, kOwn);
    Block(3, kEnemy);
    Unit(1, HexIdAt(4, 50));
    Relay({Seat(2), Seat(3)});
    auto& node = AttackNode(50);
    ASSERT_EQ(Tick(node), kRunning);
    ASSERT_EQ(CurrentArea(node, 0), 3);
    std::vector<std::uint8_t> saved(GetTroopsStateSize(*m_pTroopsInstance));
    vexa::CMemoryOutputStream output;
    ASSERT_TRUE(output.Open(saved.data(), 0, saved.size()));
    ASSERT_TRUE(SaveTroopsState(*m_pTroopsInstance, output));

    // Area 2 is lost again: a plan set up anew would stop there, the
    // loaded one goes on with area 3.
    Block(2, kEnemy);
    vexa::BehaviorTreeInstance* const pLoaded = CreateTroopsInstance(m_pTroopsTree->Root());
    ASSERT_NE(pLoaded, nullptr);
    vexa::CMemoryInputStream input;
    ASSERT_TRUE(input.Open(saved.data(), 0, saved.size()));
    ASSERT_TRUE(LoadTroopsState(*pLoaded, input));
    ASSERT_TRUE(pLoaded->GetBlackboard()->SetIntByName("T", 50));
    DestroyTroopsInstance(m_pTroopsInstance);
    m_pTroopsInstance = pLoaded;
    EXPECT_EQ(Tick(node), kRunning);
    EXPECT_EQ(CurrentArea(node, 0), 3);

    m_pTroopsInstance->Reset();
    EXPECT_EQ(Tick(node), kRunning);
    EXPECT_EQ(CurrentArea(node, 0), 2) << "a fresh plan";
}

TEST_F(AreaMarchTest, OccupationOfAFootholdNoLongerHostileFallsBack)
{
    Block(2, kEnemy);
    CArmyUnitData& unit = Unit(1, HexIdAt(4, 50));
    unit.SetOrderKind(13);
    Relay({Seat(2)});
    auto& node = OccupyNode(50);
    EXPECT_EQ(Tick(node), kRunning);
    EXPECT_EQ(unit.GetOrderKind(), 4) << "the area order becomes the occupation of city 1";
    EXPECT_EQ(unit.GetTargetKind(), 5);
    EXPECT_EQ(unit.GetTargetIndex(), 1);

    m_world.Root().GetCity(1)->SetDistrictId(kOwn);
    EXPECT_EQ(Tick(node), kFailure);
    EXPECT_EQ(Troops().GetPurpose(), 7);
    EXPECT_EQ(Troops().GetTargetIndex(), unit.GetHexId());
    EXPECT_EQ(BlockOf<SBTExecuteAreaOccupyRuntimeData>(node).m_nStarted, 1) << "the block stays";
}

TEST_F(AreaMarchTest, OccupationOfAGateOrdersItsGateNumber)
{
    m_world.Gate(3, HexIdAt(60, 50));
    m_world.Root().GetGate(3)->SetDistrictId(kEnemy);
    Block(2, kEnemy);
    CArmyUnitData& unit = Unit(1, HexIdAt(4, 50));
    unit.SetOrderKind(13);
    Troops().SetTargetIndex(54);
    Relay({Seat(2)});
    auto& node = OccupyNode(50);
    EXPECT_EQ(Tick(node), kRunning);
    EXPECT_EQ(unit.GetOrderKind(), 5);
    EXPECT_EQ(unit.GetTargetKind(), 6);
    EXPECT_EQ(unit.GetTargetIndex(), 3);
}

TEST_F(AreaMarchTest, Purpose11MarchesThroughTheLastAreasNotYetHeld)
{
    for (int n = 2; n <= 7; ++n) Block(n, n == 5 ? kOwn : kEnemy);
    CArmyUnitData& unit = Unit(1, HexIdAt(4, 50));
    unit.SetRouteHex(4, HexIdAt(1, 1));
    Troops().SetPurpose(11);
    Relay({Seat(2), Seat(3), Seat(4), Seat(5), Seat(6), Seat(7)});
    auto& node = OccupyNode(50);
    EXPECT_EQ(Tick(node), kRunning);
    EXPECT_EQ(Route(unit), (std::vector<int>{Seat(3), Seat(4), Seat(6), Seat(7), kNone}));
    EXPECT_EQ(unit.GetOrderKind(), 4);
    EXPECT_EQ(unit.GetTargetIndex(), 1);
}

TEST_F(AreaMarchTest, OccupationBuildsInAnAreaThatBecameItsOwn)
{
    Block(2, kEnemy).SetFacilitySlots(3);
    Block(3, kEnemy);
    CFacilityData& facility = m_world.Facility(3, 1);
    facility.SetFootholdKindMask(0x7FFFFFFFu);
    facility.SetBuildCost(100);
    CArmyUnitData& unit = Unit(1, HexIdAt(4, 50));
    Relay({Seat(2), Seat(3)});
    auto& node = OccupyNode(50);
    SetTroopsInt("Build", 1);
    EXPECT_EQ(Tick(node), kRunning);
    EXPECT_EQ(CurrentArea(node, 1), 2);
    EXPECT_NE(unit.GetOrderKind(), 8);

    // Area 2 is taken: within 10 hexes of its seat the troops build.
    Block(2, kOwn);
    EXPECT_EQ(Tick(node), kRunning);
    const auto& block = BlockOf<SBTExecuteAreaOccupyRuntimeData>(node);
    EXPECT_EQ(block.m_nConstructionState, 2);
    EXPECT_LE(HexDistance(block.m_nConstructionHex, Seat(2)), 5);
    EXPECT_EQ(unit.GetOrderKind(), 8);
    EXPECT_EQ(unit.GetTargetIndex(), block.m_nConstructionHex);
    EXPECT_EQ(unit.GetBuildFacilityId(), 3);
    EXPECT_EQ(unit.GetOrderTextIndex(), 2) << "the units stay by the site";

    // The facility finished: the walk goes on to area 3.
    CObjectData& object = m_world.MapObject(200, block.m_nConstructionHex, 3);
    object.SetForceId(kOwn);
    object.SetDurability(100);
    EXPECT_EQ(Tick(node), kRunning);
    EXPECT_EQ(CurrentArea(node, 1), 3);
    EXPECT_EQ(block.m_nConstructionState, 0);
}

TEST_F(AreaMarchTest, TheBuildingWalkStopsAtAnyObjectAndAttacksAllButCitiesAndGates)
{
    Block(2, kOwn);
    Block(3, kEnemy);
    m_world.Facility(1, 1);
    m_world.Facility(5, 1);
    CArmyUnitData& unit = Unit(1, HexIdAt(4, 50));
    const int nObjectHex = HexIdAt(8, 49);
    struct Case {
        const char* what;
        int nFacility;
        int nOwner;
        int nOrder; // 6 for the attack on the object, else the order stays
    };
    const Case cases[] = {
        {"an enemy building", 5, kEnemy, 6},
        {"the troops' own building", 5, kOwn, 6},
        {"a city object", 1, kEnemy, 0},
    };
    for (const Case& c : cases) {
        m_world.MapObject(300, nObjectHex, c.nFacility).SetForceId(c.nOwner);
        unit.SetOrderKind(0);
        Relay({Seat(2), nObjectHex, Seat(3)});
        auto& node = BuildingNode(50);
        EXPECT_EQ(Tick(node), kRunning) << c.what;
        EXPECT_EQ(BlockOf<SBTExecuteAttackAreaBuildingRuntimeData>(node).m_pCurrentHex->GetId(), nObjectHex)
            << c.what;
        EXPECT_EQ(unit.GetOrderKind(), c.nOrder) << c.what;
        if (c.nOrder == 6) {
            EXPECT_EQ(unit.GetTargetKind(), 11) << c.what;
            EXPECT_EQ(unit.GetTargetIndex(), 300) << c.what;
            EXPECT_EQ(Route(unit), std::vector<int>(5, kNone)) << c.what;
        } else {
            EXPECT_EQ(AreaOfHex(unit.GetRouteHex(0)), 2) << "the area around it is swept: " << c.what;
        }
    }
    // The object gone and area 2 held: on to area 3, and Success once it
    // is held as well.
    m_world.Hex(nObjectHex).SetObjectId(0, false);
    auto& node = BuildingNode(50);
    EXPECT_EQ(Tick(node), kRunning);
    EXPECT_EQ(CurrentArea(node, 2), 3);
    Block(3, kOwn);
    EXPECT_EQ(Tick(node), kSuccess);
    EXPECT_EQ(RelayHexes()[0], Seat(2)) << "the troops' relay hexes are kept";
}

TEST_F(AreaMarchTest, TheOccupationRouteListsSeatsAndTheEnemyBuildingsBesideThem)
{
    for (int n = 2; n <= 9; ++n) Block(n, n == 4 ? kOwn : kEnemy);
    m_world.Hex(Seat(5)).SetTerrainId(17);
    m_world.Facility(5, 1);
    m_world.Facility(9, 1);
    m_world.MapObject(300, HexIdAt(13, 52), 5).SetForceId(kEnemy);
    m_world.MapObject(301, HexIdAt(13, 48), 5).SetForceId(kEnemy);
    m_world.MapObject(302, HexIdAt(12, 48), 5).SetForceId(kOwn);
    m_world.MapObject(303, HexIdAt(11, 48), 9).SetForceId(kEnemy);
    m_world.City(2, kOwn, HexIdAt(2, 50));
    Unit(1, HexIdAt(2, 51), 2);
    auto& node = Plant<CDecideAreaOccupyRouteNode>({KeyWord("Route")});
    EXPECT_EQ(Tick(node), kSuccess);
    std::vector<int> ids;
    for (const void* const pHex :
         *static_cast<HeapPointerList*>(GetOrCreateHeapList(Key("Route"), kHeapListHexes, m_pTroopsInstance)))
        ids.push_back(static_cast<const CHexData*>(pHex)->GetId());
    // Area 3's two enemy buildings before its seat; area 5 (terrain 17)
    // and area 10 (the city) add no seat. Both buildings are equally far
    // from where the route enters area 3 along row 50.
    ASSERT_GE(ids.size(), 3u);
    EXPECT_EQ(ids[0], Seat(2));
    EXPECT_EQ(std::set<int>(ids.begin() + 1, ids.begin() + 3),
              (std::set<int>{HexIdAt(13, 52), HexIdAt(13, 48)}));
    EXPECT_EQ(std::vector<int>(ids.begin() + 3, ids.end()),
              (std::vector<int>{Seat(3), Seat(4), Seat(6), Seat(7), Seat(8), Seat(9)}));

    // A no-march purpose leaves the list empty.
    Troops().SetPurpose(7);
    EXPECT_EQ(Tick(node), kFailure);
    EXPECT_TRUE(
        static_cast<HeapPointerList*>(GetOrCreateHeapList(Key("Route"), kHeapListHexes, m_pTroopsInstance))
            ->IsEmpty());
}

} // namespace
