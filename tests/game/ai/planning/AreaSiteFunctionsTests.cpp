// The area planning functions: orders of areas and the cheapest of them,
// the next area to occupy, the danger class, the candidate area routes and
// the facility build hexes.

#include "game/ai/planning/AreaSiteFunctions.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/TroopsData.h"
#include "tests/game/ai/planning/AreaPlanningFixture.h"

#include <vector>

namespace {

using planningtest::CAreaPlanningTest;
using worldbuild::HexIdAt;
using Paths = std::vector<std::vector<int>>;

class AreaSiteTest : public CAreaPlanningTest {
protected:
    qlib::ptr_list<CAreaData*> List(std::initializer_list<int> ids)
    {
        qlib::ptr_list<CAreaData*> list;
        for (const int nId : ids) list.AppendToSharedList(Root().GetArea(nId));
        return list;
    }
    // Gives the area's hexes hIds (besides its centre).
    void AddHexes(int nArea, std::initializer_list<int> hexIds)
    {
        for (const int nHex : hexIds) m_world.Hex(nHex).SetAreaId(nArea);
    }
};

// --- Orders ---

TEST_F(AreaSiteTest, OrdersAreEveryPermutationFromAscendingToDescending)
{
    for (const int n : {7, 3, 5}) AreaOf(n);
    std::vector<AreaPath> orders(1); // kept: the orders are appended
    CollectAreaOrders(List({7, 3, 5}), orders);
    EXPECT_EQ(IdsOf(orders), (Paths{{}, {3, 5, 7}, {3, 7, 5}, {5, 3, 7}, {5, 7, 3}, {7, 3, 5}, {7, 5, 3}}));
}

TEST_F(AreaSiteTest, CheapestOrderKeepsTheFirstOfEqualCosts)
{
    // Areas 2 and 4 lie at equal distance on either side of column 12.
    AreaOf(2);
    AreaOf(4);
    AreaOf(9);
    const int nStart = HexIdAt(12, 50);
    qlib::ptr_list<CAreaData*> output;
    output.AppendToSharedList(Root().GetArea(9));
    std::vector<AreaPath> orders{List({4}), List({2}), List({9})};
    ChooseCheapestAreaOrder(nStart, orders, output);
    EXPECT_EQ(Ids(output), (std::vector<int>{4}));
    orders = {List({9}), List({2, 4}), List({4, 2})};
    ChooseCheapestAreaOrder(HexIdAt(4, 50), orders, output);
    EXPECT_EQ(Ids(output), (std::vector<int>{2, 4})) << "from area 2's centre, going there first costs nothing";
    ChooseCheapestAreaOrder(nStart, {}, output);
    EXPECT_TRUE(output.IsEmpty());
}

// --- Occupation ---

TEST_F(AreaSiteTest, NextAreaToOccupy)
{
    m_world.Force(3);
    m_world.Force(4).Alliance(3, 12);
    m_world.Force(5);
    m_world.ForceArmyUnit(1, 3, HexIdAt(100, 100)).SetTroopsId(5);
    const CTroopsData& troops = *Root().GetTroops(5);
    m_world.Terrain(7, 100);
    // Area 2: its centre and three hexes; area 3 beyond it.
    for (const int n : {1, 2, 3}) m_world.Hex(CentreOf(n)).SetForceId(3);
    AreaOf(1);
    AreaOf(2);
    AreaOf(3);
    AddHexes(2, {HexIdAt(8, 51), HexIdAt(9, 51), HexIdAt(10, 51)});
    const auto list = List({1, 2, 3});
    const auto Next = [&](int nAfter, int nPercent) {
        const CAreaData* const pNext = FindNextAreaToOccupy(&troops, Root().GetArea(nAfter), list, nPercent);
        return pNext ? pNext->GetId() : 0;
    };
    struct Case {
        const char* what;
        int nOwnerA, nOwnerB, nOwnerC; // owners of area 2's three hexes
        int nTerrainC;
        int nPercent;
        int nNext;
    };
    const Case cases[] = {
        {"all own", 3, 3, 3, 1, 100, 0},
        {"an allied hex counts", 3, 3, 4, 1, 100, 0},
        {"a hostile hex does not", 3, 3, 5, 1, 100, 2},
        {"a hostile hex on terrain 7 does", 3, 3, 5, 7, 100, 0},
        {"three of four is 75 per cent", 3, 3, 5, 1, 75, 0},
        {"below the percentage", 3, 3, 5, 1, 76, 2},
    };
    for (const Case& c : cases) {
        m_world.Hex(HexIdAt(8, 51)).SetForceId(c.nOwnerA);
        m_world.Hex(HexIdAt(9, 51)).SetForceId(c.nOwnerB);
        m_world.Hex(HexIdAt(10, 51)).SetForceId(c.nOwnerC);
        m_world.Hex(HexIdAt(10, 51)).SetTerrainId(c.nTerrainC);
        EXPECT_EQ(Next(1, c.nPercent), c.nNext) << c.what;
    }
    // A centre hex of another force: that area at once, whatever its hexes.
    m_world.Hex(CentreOf(2)).SetForceId(4);
    EXPECT_EQ(Next(1, 0), 2);
    m_world.Hex(CentreOf(2)).SetForceId(3);
    EXPECT_EQ(Next(2, 100), 0) << "area 3 is all the troops' own";
    EXPECT_EQ(Next(3, 0), 0) << "the list ends";
    AreaOf(8);
    EXPECT_EQ(Next(8, 0), 0) << "not in the list";
    // An area without hexes (its centre counted in another area) is not
    // secured, and nothing divides by its count of 0.
    m_world.Hex(CentreOf(3)).SetAreaId(2);
    EXPECT_EQ(Next(2, 0), 3);
}

// --- Danger ---

TEST_F(AreaSiteTest, DangerClasses)
{
    m_world.Force(3);
    m_world.Force(5);
    m_world.Terrain(7, 100);
    // The foothold's own area 1; areas 2 and 3 beyond, area 4 next to 3,
    // area 6 next to 2 and held by force 5.
    for (const int n : {1, 2, 3, 4, 6}) m_world.Hex(CentreOf(n)).SetForceId(3);
    Link(1, {2});
    Link(2, {1, 3});
    Link(3, {2, 4});
    Link(4, {3});
    CCityData& city = m_world.City(1, 3, CentreOf(1));
    const auto Danger = [&](std::initializer_list<int> ids) { return ClassifyAreaDanger(&city, List(ids)); };
    EXPECT_EQ(Danger({2, 3}), 0) << "no hostile neighbour, no terrain 7, the foothold safe";

    // A hostile neighbour area makes the scan stop; then units and places.
    m_world.Hex(CentreOf(6)).SetForceId(5);
    AppendNeighbour(2, 6);
    AreaOf(6);
    EXPECT_EQ(Danger({2}), 0) << "every area next to the foothold's own";
    EXPECT_EQ(Danger({2, 3}), 1) << "area 3 is not";
    m_world.ForceArmyUnit(1, 5, HexIdAt(17, 51));
    m_world.Hex(HexIdAt(17, 51)).SetAreaId(4);
    EXPECT_EQ(Danger({2, 3}), 2) << "a hostile unit next to area 3";
    m_world.Hex(HexIdAt(17, 51)).SetAreaId(3);
    EXPECT_EQ(Danger({2, 3}), 3) << "a hostile unit in area 3";

    // Terrain 7 in a listed area: 3 before any unit is looked at.
    m_world.Hex(HexIdAt(17, 51)).SetAreaId(0);
    m_world.Hex(CentreOf(2)).SetTerrainId(7);
    EXPECT_EQ(Danger({2}), 3);
}

// --- Candidate routes ---

TEST_F(AreaSiteTest, CandidateRoutesAreTheLongerAlternatives)
{
    // Source in area 1, target in area 4. Shortest: 1-2-4 (2 steps), so
    // paths may take 3 further steps. 3-5-6-4 is a longer alternative;
    // 7-2-4 and 8-7-2-4 end with the short route 2-4.
    m_world.Force(3);
    m_world.Force(5);
    for (const auto& [a, b] : {std::pair{1, 2}, {2, 4}, {1, 3}, {3, 5}, {5, 6}, {6, 4}, {1, 7}, {7, 2}, {1, 8}, {8, 7}})
        Join(a, b);
    CCityData& source = m_world.City(1, 3, CentreOf(1));
    AreaOf(4, 4);
    CCityData& target = m_world.City(4, 5, CentreOf(4));
    std::vector<AreaPath> routes;
    CollectCandidateAreaRoutes(&source, &target, routes);
    EXPECT_EQ(IdsOf(routes), (Paths{{3, 5, 6, 4}}));
}

TEST_F(AreaSiteTest, CandidateRoutesAvoidTerrain18SeatsUnlessTheShortestRouteHasOne)
{
    m_world.Force(3);
    m_world.Force(5);
    m_world.Terrain(18, 100);
    for (const auto& [a, b] : {std::pair{1, 2}, {2, 4}, {1, 3}, {3, 5}, {5, 6}, {6, 4}, {1, 9}, {9, 10}, {10, 11},
                               {11, 4}})
        Join(a, b);
    CCityData& source = m_world.City(1, 3, CentreOf(1));
    AreaOf(4, 4);
    CCityData& target = m_world.City(4, 5, CentreOf(4));
    struct Case {
        const char* what;
        int nTerrain18Area;
        Paths routes;
    };
    const Case cases[] = {
        {"no terrain 18", 0, {{3, 5, 6, 4}, {9, 10, 11, 4}}},
        {"a longer route through terrain 18 is dropped", 5, {{9, 10, 11, 4}}},
        {"kept when the shortest route has one", 2, {{3, 5, 6, 4}, {9, 10, 11, 4}}},
    };
    for (const Case& c : cases) {
        for (const int n : {2, 5}) m_world.Hex(CentreOf(n)).SetTerrainId(n == c.nTerrain18Area ? 18 : 1);
        std::vector<AreaPath> routes;
        CollectCandidateAreaRoutes(&source, &target, routes);
        EXPECT_EQ(IdsOf(routes), c.routes) << c.what;
    }
}

TEST_F(AreaSiteTest, NoCandidateRoutesFromSevenStepsOrWithoutARoute)
{
    // A chain 1-2-...-8 and a detour 1-11-...-17-7 two steps longer (only
    // routes of one area more than the paths' depth outlast the pruning).
    m_world.Force(3);
    m_world.Force(5);
    for (int n = 1; n < 8; ++n) Join(n, n + 1);
    Join(1, 11);
    for (int n = 11; n < 17; ++n) Join(n, n + 1);
    Join(17, 7);
    CCityData& source = m_world.City(1, 3, CentreOf(1));
    const auto RoutesTo = [&](int nArea) {
        AreaOf(nArea, nArea);
        CCityData& target = m_world.City(nArea, 5, CentreOf(nArea));
        std::vector<AreaPath> routes;
        CollectCandidateAreaRoutes(&source, &target, routes);
        return IdsOf(routes);
    };
    EXPECT_EQ(RoutesTo(7), (Paths{{11, 12, 13, 14, 15, 16, 17, 7}})) << "6 steps: the detour";
    EXPECT_TRUE(RoutesTo(8).empty()) << "7 steps";
    AreaOf(20, 20);
    EXPECT_TRUE(RoutesTo(20).empty()) << "unconnected";
}

} // namespace
