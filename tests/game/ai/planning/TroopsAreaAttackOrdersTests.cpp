// The relay hexes a troops' army units get for attacking an area: the shared
// pool of target hexes, the sweep fill, the split of the strong half onto a
// second area, the planner through the pool with the next area's hexes, and
// the relay hexes along a route through hostile area seats.

#include "game/ai/planning/TroopsAreaAttackOrders.h"
#include "game/ai/sort/UnitHexListSorts.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/TroopsData.h"
#include "tests/game/ai/planning/AreaPlanningFixture.h"

#include <algorithm>
#include <set>
#include <vector>

namespace {

using planningtest::CAreaPlanningTest;
using worldbuild::HexIdAt;

constexpr int kTroops = 5;
constexpr int kOwn = 3;
constexpr int kEnemy = 5;
constexpr int kNone = 48400;

class TroopsAreaAttackOrdersTest : public CAreaPlanningTest {
protected:
    void SetUp() override
    {
        CAreaPlanningTest::SetUp();
        m_world.Force(kOwn);
        m_world.Force(kEnemy);
        m_world.Terrain(7, 100);
    }

    CTroopsData& Troops() const { return *Root().GetTroops(kTroops); }

    // Army unit n of force 3 on the hex, in the troops.
    CArmyUnitData& Unit(int n, int nHexId)
    {
        CArmyUnitData& unit = m_world.ForceArmyUnit(n, kOwn, nHexId);
        unit.SetTroopsId(kTroops);
        for (int s = 0; s < 5; ++s) unit.SetRouteHex(s, kNone);
        return unit;
    }

    // Area n with its centre and a block of hexes around it (columns
    // 4n-1..4n+1, rows 48..52), all of the owner.
    CAreaData& Block(int nArea, int nOwner)
    {
        CAreaData& area = AreaOf(nArea);
        for (int c = 4 * nArea - 1; c <= 4 * nArea + 1; ++c)
            for (int r = 48; r <= 52; ++r) {
                m_world.Hex(HexIdAt(c, r)).SetAreaId(nArea);
                m_world.Hex(HexIdAt(c, r)).SetForceId(nOwner);
            }
        return area;
    }

    static std::vector<int> Route(const CArmyUnitData& unit)
    {
        std::vector<int> route;
        for (int s = 0; s < 5; ++s) route.push_back(unit.GetRouteHex(s));
        return route;
    }
    std::set<int> AreasOfRoute(const CArmyUnitData& unit) const
    {
        std::set<int> areas;
        for (const int nHex : Route(unit))
            if (nHex != kNone) areas.insert(Root().GetHex(nHex)->GetAreaId());
        return areas;
    }
};

TEST_F(TroopsAreaAttackOrdersTest, TargetHexesAreHostileNotOwnAndNotRough)
{
    CAreaData& area = Block(2, kEnemy);
    Unit(1, HexIdAt(8, 40));
    m_world.Force(4).Alliance(kOwn, 12);
    m_world.Hex(HexIdAt(7, 48)).SetForceId(kOwn);
    m_world.Hex(HexIdAt(7, 49)).SetForceId(4);
    m_world.Hex(HexIdAt(7, 50)).SetTerrainId(7);
    qlib::ptr_list<CHexData*> pool;
    EXPECT_EQ(CollectAreaTargetHexes(Troops(), &area, pool), 15 - 3);
    for (const CHexData* const pHex : pool) {
        EXPECT_EQ(pHex->GetForceId(), kEnemy);
        EXPECT_NE(pHex->GetTerrainId(), 7);
    }
    EXPECT_EQ(CollectAreaTargetHexes(Troops(), nullptr, pool), 0);
}

TEST_F(TroopsAreaAttackOrdersTest, SweepGivesTheHostileCentreToTheFirstUnitOnly)
{
    const CAreaData& area = Block(2, kEnemy);
    const int nCentre = area.GetCentreHexId();
    CArmyUnitData& first = Unit(1, HexIdAt(8, 40));
    CArmyUnitData& second = Unit(2, HexIdAt(8, 41));
    first.SetNextHex(first.GetHexId());
    second.SetNextHex(HexIdAt(8, 42));
    IssueAreaSweepOrders(Troops(), &area, nullptr);
    EXPECT_EQ(first.GetRouteHex(0), nCentre);
    const std::vector<int> firstRoute = Route(first);
    const std::vector<int> secondRoute = Route(second);
    EXPECT_EQ(std::count(secondRoute.begin(), secondRoute.end(), nCentre), 0);
    // The pool is shared: no hex is given twice, and 15 hexes fill both.
    for (const int nHex : secondRoute) {
        EXPECT_NE(nHex, kNone);
        EXPECT_EQ(std::count(firstRoute.begin(), firstRoute.end(), nHex), 0) << nHex;
        EXPECT_EQ(Root().GetHex(nHex)->GetAreaId(), 2);
    }
    EXPECT_EQ(first.GetNextHex(), kNone) << "a next step onto the unit's own hex is dropped";
    EXPECT_EQ(second.GetNextHex(), HexIdAt(8, 42));
}

TEST_F(TroopsAreaAttackOrdersTest, SweepOfAnEmptyOrShortPoolGivesTheCentreOnlyBeforeTheFirstWaypoint)
{
    CAreaData& area = Block(2, kOwn);
    const int nCentre = area.GetCentreHexId();
    CArmyUnitData& first = Unit(1, HexIdAt(8, 40));
    CArmyUnitData& second = Unit(2, HexIdAt(8, 41));
    IssueAreaSweepOrders(Troops(), &area, nullptr);
    for (const CArmyUnitData* const pUnit : {&first, &second})
        EXPECT_EQ(Route(*pUnit), (std::vector<int>{nCentre, kNone, kNone, kNone, kNone}));

    // Two target hexes: the first unit takes both and keeps its first
    // waypoint (the centre does not overwrite it); the second finds the
    // pool empty and goes to the centre.
    m_world.Hex(HexIdAt(8, 48)).SetForceId(kEnemy);
    m_world.Hex(HexIdAt(8, 49)).SetForceId(kEnemy);
    IssueAreaSweepOrders(Troops(), &area, nullptr);
    EXPECT_EQ(Route(first), (std::vector<int>{HexIdAt(8, 48), HexIdAt(8, 49), kNone, kNone, kNone}));
    EXPECT_EQ(Route(second), (std::vector<int>{nCentre, kNone, kNone, kNone, kNone}));
}

TEST_F(TroopsAreaAttackOrdersTest, SplitSendsTheStrongerHalfToTheSecondArea)
{
    const CAreaData& first = Block(2, kEnemy);
    Block(3, kOwn);
    const CAreaData& unsecured = Block(4, kOwn);
    for (int r = 48; r <= 52; ++r) m_world.Hex(HexIdAt(15, r)).SetForceId(kEnemy);
    qlib::ptr_list<CAreaData*> areas;
    for (const int n : {2, 3, 4}) areas.AppendToSharedList(Root().GetArea(n));

    // Five units of different mobility (formations 1..5).
    std::vector<CArmyUnitData*> units;
    for (int n = 1; n <= 5; ++n) {
        m_world.Formation(n, false);
        Root().GetFormation(n)->SetParam(CFormationData::kParamMobility, (n * 7) % 5 + 1);
        CArmyUnitData& unit = Unit(n, HexIdAt(12, 40 + n));
        unit.SetLandFormation(n);
        units.push_back(&unit);
    }
    std::vector<CArmyUnitData*> ranked = units;
    std::stable_sort(ranked.begin(), ranked.end(), [](const CArmyUnitData* a, const CArmyUnitData* b) {
        return ai_sort::ArmyUnitStrength(a) > ai_sort::ArmyUnitStrength(b);
    });

    // Area 3 is wholly the troops' own: the walk from it goes on to area 4,
    // whose share (10 of 15 hexes) is below 80 per cent.
    IssueSplitAreaAttackOrders(Troops(), &first, Root().GetArea(3), areas, 80);
    for (std::size_t i = 0; i < ranked.size(); ++i)
        EXPECT_EQ(AreasOfRoute(*ranked[i]), std::set<int>{i < 2 ? unsecured.GetId() : first.GetId()})
            << "rank " << i;

    // At 60 per cent area 4 counts as secured too: the walk ends with the
    // list and the second area stays area 3, which has nothing to take.
    IssueSplitAreaAttackOrders(Troops(), &first, Root().GetArea(3), areas, 60);
    EXPECT_EQ(Route(*ranked[0]), (std::vector<int>{CentreOf(3), kNone, kNone, kNone, kNone}));
    EXPECT_EQ(AreasOfRoute(*ranked[2]), std::set<int>{first.GetId()});
}

TEST_F(TroopsAreaAttackOrdersTest, SplitWithTwoUnitsOrNoSecondAreaSweepsTheArea)
{
    const CAreaData& first = Block(2, kEnemy);
    Block(4, kEnemy);
    qlib::ptr_list<CAreaData*> areas;
    areas.AppendToSharedList(Root().GetArea(4));
    CArmyUnitData& a = Unit(1, HexIdAt(12, 40));
    CArmyUnitData& b = Unit(2, HexIdAt(12, 41));
    IssueSplitAreaAttackOrders(Troops(), &first, Root().GetArea(4), areas, 100);
    EXPECT_EQ(AreasOfRoute(a), std::set<int>{2});
    EXPECT_EQ(AreasOfRoute(b), std::set<int>{2});
    CArmyUnitData& c = Unit(3, HexIdAt(12, 42));
    IssueSplitAreaAttackOrders(Troops(), &first, nullptr, areas, 100);
    for (const CArmyUnitData* const pUnit : {&a, &b, &c}) EXPECT_EQ(AreasOfRoute(*pUnit), std::set<int>{2});
}

TEST_F(TroopsAreaAttackOrdersTest, AnAreaWithoutHexesHoldsNoShare)
{
    // Area 5's seat hex lies in area 6: area 5 has no hex of its own, yet
    // its seat is the troops' force's.
    const CAreaData& first = Block(2, kEnemy);
    Block(3, kOwn);
    AreaOf(5);
    Block(6, kEnemy);
    m_world.Hex(CentreOf(5)).SetAreaId(6);
    m_world.Hex(CentreOf(5)).SetForceId(kOwn);
    qlib::ptr_list<CAreaData*> areas;
    for (const int n : {3, 5}) areas.AppendToSharedList(Root().GetArea(n));
    std::vector<CArmyUnitData*> units;
    for (int n = 1; n <= 4; ++n) units.push_back(&Unit(n, HexIdAt(12, 40 + n)));
    // Area 3 is secured; area 5 has nothing secured: the strong half goes
    // there and, with nothing to take, to its seat.
    IssueSplitAreaAttackOrders(Troops(), &first, Root().GetArea(3), areas, 1);
    int nToSeat = 0;
    for (const CArmyUnitData* const pUnit : units) nToSeat += pUnit->GetRouteHex(0) == CentreOf(5) ? 1 : 0;
    EXPECT_EQ(nToSeat, 2);

    // The taken share of an area without hexes is 0 as well: below 1 per
    // cent the next area is not asked for.
    CArmyUnitData& last = *units.back();
    IssueAreaAttackOrdersWithNextArea(Troops(), Root().GetArea(5), areas, 1);
    EXPECT_EQ(Route(last), (std::vector<int>{CentreOf(5), kNone, kNone, kNone, kNone}));
}

TEST_F(TroopsAreaAttackOrdersTest, AttackOrdersPlanThroughThePoolOrGoToTheCentre)
{
    CAreaData& area = Block(2, kOwn);
    CArmyUnitData& unit = Unit(1, HexIdAt(8, 40));
    unit.SetRouteHex(3, HexIdAt(1, 1));
    IssueAreaAttackOrders(Troops(), &area);
    EXPECT_EQ(Route(unit), (std::vector<int>{area.GetCentreHexId(), kNone, kNone, kNone, kNone}));
    m_world.Hex(HexIdAt(9, 52)).SetForceId(kEnemy);
    IssueAreaAttackOrders(Troops(), &area);
    EXPECT_EQ(Route(unit), (std::vector<int>{HexIdAt(9, 52), kNone, kNone, kNone, kNone}));
}

TEST_F(TroopsAreaAttackOrdersTest, NextAreaJoinsThePoolOnceTheAreaIsTakenEnough)
{
    CAreaData& area = Block(2, kOwn);
    Block(3, kEnemy);
    m_world.Hex(HexIdAt(9, 52)).SetForceId(kEnemy);
    qlib::ptr_list<CAreaData*> areas;
    for (const int n : {2, 3}) areas.AppendToSharedList(Root().GetArea(n));
    CArmyUnitData& first = Unit(1, HexIdAt(8, 40));
    CArmyUnitData& second = Unit(2, HexIdAt(8, 41));
    struct Case {
        int nThreshold;
        int nSecondArea; // the area of the second unit's first relay hex
    };
    // After the first unit the pool is empty: 15 of 15 hexes taken.
    for (const Case c : {Case{100, 3}, Case{101, 2}, Case{50, 3}}) {
        IssueAreaAttackOrdersWithNextArea(Troops(), &area, areas, c.nThreshold);
        EXPECT_EQ(first.GetRouteHex(0), HexIdAt(9, 52)) << c.nThreshold;
        ASSERT_NE(second.GetRouteHex(0), kNone);
        EXPECT_EQ(Root().GetHex(second.GetRouteHex(0))->GetAreaId(), c.nSecondArea) << c.nThreshold;
    }
}

TEST_F(TroopsAreaAttackOrdersTest, RelayHexesToAHexGoThroughHostileSeatsFromTheSecondEntry)
{
    // Seats of areas 11..16 lie on row 50 at columns 44..64; the unit walks
    // along row 51 from column 40 to 70.
    for (int n = 11; n <= 16; ++n) AreaOf(n);
    for (const int n : {11, 13, 14, 15, 16}) m_world.Hex(CentreOf(n)).SetForceId(kEnemy);
    m_world.Hex(CentreOf(12)).SetForceId(kOwn);
    m_world.Hex(CentreOf(13)).SetTerrainId(17);
    CArmyUnitData& unit = Unit(1, HexIdAt(40, 51));
    unit.SetRouteHex(0, HexIdAt(1, 1));
    EXPECT_EQ(PlanArmyRelayHexesToHex(unit, HexIdAt(70, 51), 1), 1);
    EXPECT_EQ(Route(unit),
              (std::vector<int>{HexIdAt(1, 1), CentreOf(11), CentreOf(14), CentreOf(15), CentreOf(16)}));

    // Nothing hostile near the way: entries untouched, 0.
    for (int s = 0; s < 5; ++s) unit.SetRouteHex(s, HexIdAt(2, s));
    EXPECT_EQ(PlanArmyRelayHexesToHex(unit, HexIdAt(40, 60), 1), 0);
    EXPECT_EQ(Route(unit),
              (std::vector<int>{HexIdAt(2, 0), HexIdAt(2, 1), HexIdAt(2, 2), HexIdAt(2, 3), HexIdAt(2, 4)}));
    EXPECT_EQ(PlanArmyRelayHexesToHex(unit, kNone, 1), 0) << "no route";
}

} // namespace
