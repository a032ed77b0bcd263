// The relay route planners: fire and poison re-planning, the seats of
// nearby enemy areas, route costs for a force, the cut-off and supply-cut
// searches, and the relay slot edits.

#include "game/ai/planning/RelayPlanners.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/PolicyData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/TroopsData.h"
#include "game/rules/map/HexGrid.h"
#include "tests/game/ai/planning/AreaPlanningFixture.h"

#include <algorithm>
#include <array>
#include <climits>
#include <optional>
#include <vector>

namespace {

using planningtest::CAreaPlanningTest;
using record_ids::kNoHex;
using worldbuild::HexIdAt;

constexpr int kMoveOrder = 1;
constexpr int kHexTarget = 9;

class RelayPlannerTest : public CAreaPlanningTest {
protected:
    // Unit 1 of force 3 on the hex, mobility 50 in its land formation, no
    // relay hexes, ordered to move to the target hex.
    CArmyUnitData& MovingUnit(int nHex, int nTarget)
    {
        CArmyUnitData& unit = UnitOfForce3At(nHex);
        m_world.Formation(3, false);
        Root().GetFormation(3)->SetParam(CFormationData::kParamMobility, 50);
        unit.SetLandFormation(3);
        ClearArmyRelayHexes(unit);
        unit.SetOrderKind(kMoveOrder);
        unit.SetTarget(kHexTarget, nTarget);
        return unit;
    }
    // Rows 29 and 31 become walls across the map (terrain 9 without a move
    // cost), but for the openings named on row 29: row 30 is a corridor.
    void Corridor(std::initializer_list<int> openColumns)
    {
        m_world.Terrain(9, 0);
        for (int nColumn = 0; nColumn < worldbuild::kMapColumns; ++nColumn) {
            if (std::find(openColumns.begin(), openColumns.end(), nColumn) == openColumns.end())
                m_world.Hex(HexIdAt(nColumn, 29)).SetTerrainId(9);
            m_world.Hex(HexIdAt(nColumn, 31)).SetTerrainId(9);
        }
    }
    static std::array<int, 5> Relays(const CArmyUnitData& unit)
    {
        std::array<int, 5> relays{};
        for (int n = 0; n < 5; ++n) relays[static_cast<std::size_t>(n)] = unit.GetRouteHex(n);
        return relays;
    }
    static std::array<int, 10> Waypoints(const CTroopsData& troops)
    {
        std::array<int, 10> hexes{};
        for (int n = 0; n < 10; ++n) hexes[static_cast<std::size_t>(n)] = troops.GetWaypoint(n);
        return hexes;
    }
};

TEST_F(RelayPlannerTest, RelaySlotEditsClearAndShiftDown)
{
    CTroopsData& troops = *Root().GetTroops(1);
    struct SCase {
        int m_nIndex;
        std::array<int, 10> m_expected;
    };
    const SCase cases[] = {
        {9, {100, 101, 102, 103, 104, 105, 106, 107, 108, kNoHex}},
        {0, {101, 102, 103, 104, 105, 106, 107, 108, 109, kNoHex}},
        {4, {100, 101, 102, 103, 105, 106, 107, 108, 109, kNoHex}},
        {12, {100, 101, 102, 103, 104, 105, 106, 107, 108, kNoHex}},
        {-1, {100, 101, 102, 103, 104, 105, 106, 107, 108, 109}},
    };
    for (const SCase& c : cases) {
        for (int n = 0; n < 10; ++n) troops.SetWaypoint(n, 100 + n);
        RemoveTroopsRelayHex(troops, c.m_nIndex);
        EXPECT_EQ(Waypoints(troops), c.m_expected) << "index " << c.m_nIndex;
    }
    ClearTroopsRelayHexes(troops);
    for (const int nHex : Waypoints(troops)) EXPECT_EQ(nHex, kNoHex);

    CArmyUnitData& unit = UnitOfForce3At(HexIdAt(40, 30));
    for (int n = 0; n < 5; ++n) unit.SetRouteHex(n, 7 + n);
    ClearArmyRelayHexes(unit);
    EXPECT_EQ(Relays(unit), (std::array<int, 5>{kNoHex, kNoHex, kNoHex, kNoHex, kNoHex}));

    EXPECT_EQ(ClampRelayHex(kNoHex), kNoHex);
    EXPECT_EQ(ClampRelayHex(-4), 0);
    EXPECT_EQ(ClampRelayHex(kNoHex + 1), record_ids::kMaxHex);
    EXPECT_EQ(ClampRelayHex(123), 123);
}

TEST_F(RelayPlannerTest, FireOnThePathIsPlannedAround)
{
    const int nStart = HexIdAt(40, 30);
    const int nTarget = HexIdAt(54, 30);
    CArmyUnitData& unit = MovingUnit(nStart, nTarget);
    // The way along the corridor is shorter than the one over row 28
    // through the openings, with or without the fire's extra cost.
    Corridor({42, 52});
    EXPECT_FALSE(RouteCrossesBurningHex(unit));
    EXPECT_FALSE(PlanRelayHexesAvoidingFire(unit)) << "no fire, nothing to re-plan";
    EXPECT_EQ(Relays(unit), (std::array<int, 5>{kNoHex, kNoHex, kNoHex, kNoHex, kNoHex}));

    m_world.Hex(HexIdAt(47, 30)).SetConditionTime(30);
    ASSERT_TRUE(RouteCrossesBurningHex(unit));
    EXPECT_TRUE(PlanRelayHexesAvoidingFire(unit));
    EXPECT_FALSE(RouteCrossesBurningHex(unit)) << "the new relay hexes lead around the fire";
    for (const int nHex : Relays(unit)) {
        ASSERT_NE(nHex, kNoHex) << "a long route fills all five slots";
        EXPECT_NE(nHex, HexIdAt(47, 30));
        EXPECT_NE(nHex, nStart) << "the unit's own hex is never a relay";
    }
    EXPECT_EQ(unit.GetTargetHexId(), nTarget) << "the target stays";
}

TEST_F(RelayPlannerTest, ShortRouteThroughFireKeepsItsRelayHexes)
{
    // Five hexes from the unit's to the target's: no sample to take. The
    // corridor has no way round the fire either.
    CArmyUnitData& unit = MovingUnit(HexIdAt(40, 30), HexIdAt(44, 30));
    Corridor({});
    m_world.Hex(HexIdAt(42, 30)).SetConditionTime(30);
    ASSERT_TRUE(RouteCrossesBurningHex(unit));
    EXPECT_TRUE(PlanRelayHexesAvoidingFire(unit));
    EXPECT_EQ(Relays(unit), (std::array<int, 5>{kNoHex, kNoHex, kNoHex, kNoHex, kNoHex}));
}

TEST_F(RelayPlannerTest, NoPointOnTheUnitsHexNorInTheCorner)
{
    CArmyUnitData& unit = MovingUnit(HexIdAt(40, 30), HexIdAt(44, 30));
    // The top-left corner burns: a walk there would meet it.
    m_world.Hex(0).SetConditionTime(30);
    unit.SetRouteHex(0, HexIdAt(40, 30));
    unit.SetRouteHex(1, 0);
    EXPECT_FALSE(RouteCrossesBurningHex(unit)) << "neither the unit's hex nor hex 0 is a point";
    unit.SetTarget(CArmyUnitData::kNoTargetKind, 0);
    ASSERT_EQ(unit.GetTargetHexId(), kNoHex);
    EXPECT_FALSE(RouteCrossesBurningHex(unit)) << "a unit without a hex target does not walk to hex 0";
}

TEST_F(RelayPlannerTest, PoisonPlanningRunsOnlyInTheSouthWesternCorner)
{
    m_world.Terrain(7, 100);
    struct SCase {
        int m_nColumn;
        int m_nRow;
        bool m_bRuns;
    };
    const SCase cases[] = {{54, 171, true}, {54, 170, false}, {55, 171, false}, {0, 219, true}};
    for (const SCase& c : cases) {
        CArmyUnitData& unit = MovingUnit(HexIdAt(c.m_nColumn, c.m_nRow), HexIdAt(c.m_nColumn, c.m_nRow - 10));
        EXPECT_EQ(EvaluateAvoidPoison(unit), c.m_bRuns) << c.m_nColumn << "," << c.m_nRow;
    }
    CArmyUnitData& unit = MovingUnit(HexIdAt(54, 171), HexIdAt(54, 161));
    unit.GetLeaderPerson()->SetPersonality(0, 77);
    EXPECT_FALSE(EvaluateAvoidPoison(unit)) << "a leader who ignores poison is left alone";
}

TEST_F(RelayPlannerTest, PoisonPlanningLaysTheRouteIntoTheRelaysAndMovesTheTarget)
{
    m_world.Terrain(7, 100);
    const int nStart = HexIdAt(20, 190);
    CArmyUnitData& unit = MovingUnit(nStart, HexIdAt(32, 190));
    std::array<int, 5> untouched{};
    for (int n = 0; n < 5; ++n) untouched[static_cast<std::size_t>(n)] = unit.GetRouteHex(n);
    // No poison on the way: true, but nothing changes.
    EXPECT_TRUE(PlanRelayHexesAvoidingPoison(unit));
    EXPECT_EQ(Relays(unit), untouched);

    for (int nColumn = 21; nColumn <= 31; ++nColumn) m_world.Hex(HexIdAt(nColumn, 190)).SetTerrainId(7);
    ASSERT_TRUE(RouteCrossesTerrain7(unit));
    EXPECT_TRUE(EvaluateAvoidPoison(unit));
    const std::array<int, 5> relays = Relays(unit);
    int nPrevious = nStart;
    for (const int nHex : relays) {
        ASSERT_NE(nHex, kNoHex);
        EXPECT_TRUE(IsAdjacentHex(nPrevious, nHex)) << "the relays are the route's first steps";
        nPrevious = nHex;
    }
    EXPECT_EQ(unit.GetTargetKind(), kHexTarget);
    EXPECT_TRUE(IsAdjacentHex(relays[4], unit.GetTargetIndex())) << "the target is the route's next hex";

    // A route that ends within five steps makes its last hex the target.
    CArmyUnitData& near = MovingUnit(nStart, HexIdAt(23, 190));
    EXPECT_TRUE(EvaluateAvoidPoison(near));
    EXPECT_EQ(near.GetTargetIndex(), HexIdAt(23, 190));
    EXPECT_EQ(near.GetRouteHex(3), kNoHex) << "slots past the route keep their values";
}

TEST_F(RelayPlannerTest, SeatsOfNearbyEnemyAreasJoinTheRelays)
{
    const int nStart = HexIdAt(40, 30);
    CArmyUnitData& unit = MovingUnit(nStart, HexIdAt(50, 30));
    unit.SetRouteHex(0, HexIdAt(45, 30));
    // Area 7 of force 5 has its seat next to the relay hex; area 8 of
    // force 3 (the unit's own) and area 9 on terrain 17, both next to the
    // reachable route, do not count.
    m_world.City(2, 5, HexIdAt(10, 10));
    m_world.Area(7, 2, HexIdAt(45, 29));
    m_world.Hex(HexIdAt(45, 29)).SetForceId(5);
    m_world.Area(8, 1, HexIdAt(43, 30));
    m_world.Hex(HexIdAt(43, 30)).SetForceId(3);
    m_world.Terrain(17, 100);
    m_world.Area(9, 2, HexIdAt(49, 29));
    m_world.Hex(HexIdAt(49, 29)).SetForceId(5);
    m_world.Hex(HexIdAt(49, 29)).SetTerrainId(17);

    EXPECT_TRUE(PlanRelayHexesViaNearSeats(unit, 1));
    const std::array<int, 5> relays = Relays(unit);
    EXPECT_EQ(relays[0], HexIdAt(45, 30)) << "the old relay the unit reaches stays first";
    EXPECT_EQ(relays[1], HexIdAt(45, 29));
    for (std::size_t n = 2; n < relays.size(); ++n) EXPECT_EQ(relays[n], kNoHex);

    // Five relays already on the reachable route: nothing changes.
    for (int n = 0; n < 5; ++n) unit.SetRouteHex(n, HexIdAt(41 + n, 30));
    const std::array<int, 5> before = Relays(unit);
    EXPECT_FALSE(PlanRelayHexesViaNearSeats(unit, 1));
    EXPECT_EQ(Relays(unit), before);
}

TEST_F(RelayPlannerTest, RouteCostForAForceReadsForce0ForIdsOutOfRange)
{
    UnitOfForce3At(HexIdAt(40, 30));
    const int nCost = HexRouteCostForForce(HexIdAt(40, 30), HexIdAt(46, 30), 0);
    EXPECT_GT(nCost, 0);
    EXPECT_LT(nCost, INT_MAX);
    EXPECT_EQ(HexRouteCostForForce(HexIdAt(40, 30), HexIdAt(46, 30), 60), nCost);
    EXPECT_EQ(HexRouteCostForForce(HexIdAt(40, 30), kNoHex, 3), INT_MAX) << "no route to a hex off the map";
}

// A hostile unit B on a hex whose only way home leads through one gap in a
// wall of impassable terrain; the searching force's unit stands beyond.
class SupplyCutTest : public RelayPlannerTest {
protected:
    void SetUp() override
    {
        RelayPlannerTest::SetUp();
        m_world.Terrain(9, 0);
        m_pA = &MovingUnit(HexIdAt(40, 40), HexIdAt(40, 40));
        m_world.City(2, 5, HexIdAt(60, 40));
        m_pB = &m_world.ForceArmyUnit(2, 5, HexIdAt(50, 40), 2);
        // Column 55 is walled off except for the gap at row 40.
        for (int nRow = 0; nRow < 220; ++nRow)
            if (nRow != 40) m_world.Hex(HexIdAt(55, nRow)).SetTerrainId(9);
        m_pUnits.emplace();
        m_pUnits->AppendToSharedList(m_pB);
    }
    void TearDown() override
    {
        m_pUnits.reset();
        RelayPlannerTest::TearDown();
    }
    CArmyUnitData* m_pA = nullptr;
    CArmyUnitData* m_pB = nullptr;
    std::optional<qlib::ptr_list<CArmyUnitData*>> m_pUnits;
};

TEST_F(SupplyCutTest, SearchTakesTheGapThatCutsTheUnitOff)
{
    const int nGap = HexIdAt(55, 40);
    qlib::ptr_list<CHexData*> allowed;
    allowed.AppendToSharedList(&m_world.Hex(nGap));
    qlib::ptr_list<CHexData*> path;
    path.AppendToSharedList(&m_world.Hex(HexIdAt(54, 40)));
    qlib::ptr_list<CHexData*> result;

    EXPECT_FALSE(FindSupplyCutPath(3, 0, path, allowed, *m_pUnits, result)) << "depth 0 searches nothing";
    EXPECT_TRUE(result.IsEmpty());
    EXPECT_TRUE(FindSupplyCutPath(3, 2, path, allowed, *m_pUnits, result));
    std::vector<int> ids;
    for (const CHexData* const pHex : result) ids.push_back(pHex->GetId());
    EXPECT_EQ(ids, (std::vector<int>{HexIdAt(54, 40), nGap}));
    EXPECT_EQ(path.Size(), 1u) << "the caller's path is its own copy";
    EXPECT_EQ(m_world.Hex(nGap).GetForceId(), 0) << "the gap's owner is given back";

    // A result already found ends the search at once.
    EXPECT_TRUE(FindSupplyCutPath(3, 2, path, allowed, *m_pUnits, result));
    EXPECT_EQ(result.Size(), 2u);

    // A unit within one hex of the path's end: no step is taken.
    result.ClearSharedList();
    m_pB->SetHexId(HexIdAt(53, 40));
    EXPECT_FALSE(FindSupplyCutPath(3, 2, path, allowed, *m_pUnits, result));
    // A unit standing in the gap closes it.
    m_pB->SetHexId(HexIdAt(50, 40));
    m_world.Hex(nGap).SetArmyUnitIndex(9);
    EXPECT_FALSE(FindSupplyCutPath(3, 2, path, allowed, *m_pUnits, result));
    EXPECT_TRUE(result.IsEmpty());
}

TEST_F(SupplyCutTest, CutOffTestNeedsAMarchThatClosesTheWayHome)
{
    // A reach of a few rings: from far off the marches never come to the
    // gap; from next to it a march through the gap shuts B in.
    Root().GetFormation(3)->SetParam(CFormationData::kParamMobility, 2);
    EXPECT_FALSE(TestArmyUnitCutOff(*m_pA, *m_pB));
    m_pA->SetHexId(HexIdAt(57, 40));
    EXPECT_TRUE(TestArmyUnitCutOff(*m_pA, *m_pB));
    // An active hostile unit beside the march's hexes stops every march.
    m_world.ForceArmyUnit(3, 5, HexIdAt(55, 41), 2);
    EXPECT_FALSE(TestArmyUnitCutOff(*m_pA, *m_pB));
}

} // namespace
