#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/armies/HexRoutes.h"
#include "game/rules/map/HexGrid.h"
#include "game/rules/map/HexRouteSearch.h"
#include "tests/support/CheapestHexCost.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

#include <array>
#include <thread>
#include <vector>

namespace {

using worldbuild::HexIdAt;
using worldbuild::kHexCount;
using worldbuild::kNoHex;

constexpr int kWall = 9;  // terrain that cannot be entered
constexpr int kSwamp = 2; // terrain ten times as dear as the default
constexpr int kRough = 7;
constexpr int kForce = 3;
constexpr int kEnemy = 4;

std::vector<int> Hexes(const HexRoute& route)
{
    return std::vector<int>(route.m_pHexes, route.m_pHexes + route.m_nCount);
}

using hexcost::CheapestFrom;

class HexRouteSearchTest : public worldbuild::CWorldBuilderTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CWorldBuilderTest::SetUp());
        m_world.Terrain(kWall, 0);
        m_world.Terrain(kSwamp, 1000);
        m_world.Terrain(kRough, 100);
    }

    bool Route(HexRoute& route, int nStart, std::initializer_list<std::int32_t> waypoints, int nFlags,
               const HexPathSearchContext& context = {})
    {
        const std::vector<std::int32_t> ids(waypoints);
        return BuildHexRouteThroughWaypoints(route, context, nStart, ids.data(), static_cast<int>(ids.size()),
                                             nFlags, 0);
    }

    // A vertical wall on column c from row r0 to r1, but for the gap rows.
    void Wall(int nColumn, int nRow0, int nRow1, std::initializer_list<int> gaps = {}) const
    {
        for (int nRow = nRow0; nRow <= nRow1; ++nRow) {
            if (std::find(gaps.begin(), gaps.end(), nRow) == gaps.end())
                Hex(HexIdAt(nColumn, nRow)).SetTerrainId(kWall);
        }
    }

    static void ExpectConnected(const std::vector<int>& hexes)
    {
        for (std::size_t i = 1; i < hexes.size(); ++i) {
            EXPECT_TRUE(IsAdjacentHex(hexes[i - 1], hexes[i])) << "step " << i;
        }
    }
};

TEST_F(HexRouteSearchTest, StartOnTheWaypointIsOneHexAtNoCost)
{
    HexRoute route;
    ASSERT_TRUE(Route(route, HexIdAt(5, 5), {HexIdAt(5, 5)}, hex_search::kTerrainCost));
    EXPECT_EQ(Hexes(route), std::vector<int>{HexIdAt(5, 5)});
    EXPECT_EQ(route.m_nTotalCost, 0);
}

TEST_F(HexRouteSearchTest, FlatCostsGiveTheFewestHexes)
{
    // Flags 0: every step costs 10000, no estimate.
    const int nStart = HexIdAt(10, 10);
    const int nEnd = HexIdAt(25, 4);
    HexRoute route;
    ASSERT_TRUE(Route(route, nStart, {nEnd}, 0));
    const std::vector<int> hexes = Hexes(route);
    ASSERT_EQ(static_cast<int>(hexes.size()), HexDistance(nStart, nEnd) + 1);
    EXPECT_EQ(hexes.front(), nStart);
    EXPECT_EQ(hexes.back(), nEnd);
    ExpectConnected(hexes);
    EXPECT_EQ(route.m_nTotalCost, hex_search::kFlatStepCost * HexDistance(nStart, nEnd));
}

TEST_F(HexRouteSearchTest, TerrainCostsLeadThroughTheGapAtTheCheapestCost)
{
    const int nStart = HexIdAt(20, 30);
    const int nEnd = HexIdAt(40, 30);
    Wall(30, 0, 219, {12});
    // Swamp in front of the gap: the way round it is cheaper.
    for (int nColumn = 26; nColumn <= 29; ++nColumn) Hex(HexIdAt(nColumn, 12)).SetTerrainId(kSwamp);
    for (const int nFlags : {hex_search::kTerrainCost, hex_search::kTerrainCostPassableOnly}) {
        HexRoute route;
        ASSERT_TRUE(Route(route, nStart, {nEnd}, nFlags)) << nFlags;
        const std::vector<int> hexes = Hexes(route);
        ExpectConnected(hexes);
        EXPECT_NE(std::find(hexes.begin(), hexes.end(), HexIdAt(30, 12)), hexes.end()) << "through the gap";
        long long nSum = 0;
        for (std::size_t i = 0; i + 1 < hexes.size(); ++i) nSum += GetHexMoveCost(&Hex(hexes[i]));
        EXPECT_EQ(route.m_nTotalCost, nSum) << "the cost of every hex but the waypoint";
        EXPECT_EQ(route.m_nTotalCost, CheapestFrom(Root(), nEnd)[static_cast<std::size_t>(nStart)]);
    }
}

TEST_F(HexRouteSearchTest, SegmentsChainAndAnUnreachableWaypointIsLeftOut)
{
    const int a = HexIdAt(10, 10);
    const int b = HexIdAt(14, 10);
    const int c = HexIdAt(14, 16);
    HexRoute route;
    const std::uint64_t nSearches = GetHexSearchCount();
    ASSERT_TRUE(Route(route, a, {b, c}, 0));
    EXPECT_EQ(GetHexSearchCount() - nSearches, 2u) << "one search per segment is counted";
    std::vector<int> hexes = Hexes(route);
    EXPECT_EQ(static_cast<int>(hexes.size()), HexDistance(a, b) + HexDistance(b, c) + 1) << "b once";
    EXPECT_EQ(hexes.back(), c);
    ExpectConnected(hexes);
    // The cost of a later segment counts from the hex after its start.
    EXPECT_EQ(route.m_nTotalCost, 10000 * HexDistance(a, b) + 10000 * (HexDistance(b, c) - 1));

    // b walled in: both segments touching it fail, the next one is kept
    // without its start.
    for (int nDirection = 1; nDirection <= 6; ++nDirection)
        Hex(GetNeighborHexId(b, nDirection)).SetTerrainId(kWall);
    const int d = HexIdAt(20, 16);
    ASSERT_TRUE(Route(route, a, {b, c, d}, 0));
    hexes = Hexes(route);
    EXPECT_EQ(static_cast<int>(hexes.size()), HexDistance(c, d));
    EXPECT_EQ(hexes.back(), d);
    EXPECT_FALSE(Route(route, a, {b}, 0));
    EXPECT_EQ(route.m_nCount, 0);
}

TEST_F(HexRouteSearchTest, BadArgumentsFailCleanly)
{
    HexRoute route;
    const std::int32_t nWaypoint = HexIdAt(3, 3);
    EXPECT_FALSE(BuildHexRouteThroughWaypoints(route, {}, HexIdAt(1, 1), &nWaypoint, 1, 0, 3));
    EXPECT_FALSE(BuildHexRouteThroughWaypoints(route, {}, HexIdAt(1, 1), &nWaypoint, 1, 0, -1));
    EXPECT_FALSE(BuildHexRouteThroughWaypoints(route, {}, HexIdAt(1, 1), &nWaypoint, 0, 0, 1));
    EXPECT_FALSE(BuildHexRouteThroughWaypoints(route, {}, HexIdAt(1, 1), nullptr, 1, 0, 1));
    EXPECT_FALSE(Route(route, kNoHex, {nWaypoint}, 0));
    EXPECT_FALSE(Route(route, HexIdAt(1, 1), {kNoHex}, 0));
    EXPECT_FALSE(Route(route, HexIdAt(1, 1), {-5}, 0));
    EXPECT_EQ(route.m_nCount, 0);
    // The slot is fine afterwards.
    EXPECT_TRUE(Route(route, HexIdAt(1, 1), {nWaypoint}, 0));
}

TEST_F(HexRouteSearchTest, ALongRouteStopsAtTheEndOfTheArray)
{
    // A serpentine: walls across the map every third row, open at
    // alternating ends, so the way from top to bottom runs far beyond the
    // 1320 entries of the route array.
    for (int nRow = 2; nRow < 60; nRow += 3) {
        const int nGap = (nRow / 3) % 2 == 0 ? 219 : 0;
        for (int nColumn = 0; nColumn < 220; ++nColumn) {
            if (nColumn != nGap) Hex(HexIdAt(nColumn, nRow)).SetTerrainId(kWall);
        }
    }
    HexRoute route;
    ASSERT_TRUE(Route(route, HexIdAt(0, 0), {HexIdAt(0, 61)}, hex_search::kTerrainCost));
    EXPECT_EQ(route.m_nCount, hex_search::kRouteCapacity);
    const std::vector<int> hexes = Hexes(route);
    EXPECT_EQ(hexes.front(), HexIdAt(0, 0));
    ExpectConnected(hexes);
}

TEST_F(HexRouteSearchTest, WhatAUnitMayNotEnter)
{
    CArmyUnitData& unit = m_world.ForceArmyUnit(1, kForce, HexIdAt(50, 50));
    m_world.Force(kEnemy);
    HexPathSearchContext context;
    context.m_pUnit = &unit;
    const int nStart = HexIdAt(50, 50);
    const int nEnd = HexIdAt(56, 50);
    const int nStraight = HexDistance(nStart, nEnd) + 1;
    // A column of hostile hexes with one own hex in it.
    for (int nRow = 0; nRow < 220; ++nRow) Hex(HexIdAt(53, nRow)).SetForceId(nRow == 40 ? kForce : kEnemy);

    HexRoute route;
    ASSERT_TRUE(Route(route, nStart, {nEnd}, hex_search::kTerrainCost, context));
    EXPECT_EQ(route.m_nCount, nStraight) << "hostile hexes are entered without the hostility test";

    context.m_nCheckHostility = 1;
    ASSERT_TRUE(Route(route, nStart, {nEnd}, hex_search::kTerrainCost, context));
    std::vector<int> hexes = Hexes(route);
    EXPECT_NE(std::find(hexes.begin(), hexes.end(), HexIdAt(53, 40)), hexes.end());

    // A unit marching alone keeps off hostile hexes without being asked.
    context.m_nCheckHostility = 0;
    unit.SetUnitKind(2);
    ASSERT_TRUE(Route(route, nStart, {nEnd}, hex_search::kTerrainCost, context));
    EXPECT_GT(route.m_nCount, nStraight);
    unit.SetUnitKind(1);

    // Forbidden, burning and rough hexes.
    for (int nRow = 0; nRow < 220; ++nRow) Hex(HexIdAt(53, nRow)).SetForceId(0);
    qlib::ptr_list<CHexData*> forbidden;
    forbidden.AppendToSharedList(&Hex(HexIdAt(53, 50)));
    context.m_pForbidden = &forbidden;
    ASSERT_TRUE(Route(route, nStart, {nEnd}, hex_search::kTerrainCost, context));
    hexes = Hexes(route);
    EXPECT_EQ(std::find(hexes.begin(), hexes.end(), HexIdAt(53, 50)), hexes.end());
    context.m_pForbidden = nullptr;

    Hex(HexIdAt(53, 50)).SetConditionTime(3);
    context.m_nAvoidConditioned = 1;
    ASSERT_TRUE(Route(route, nStart, {nEnd}, hex_search::kTerrainCost, context));
    hexes = Hexes(route);
    EXPECT_EQ(std::find(hexes.begin(), hexes.end(), HexIdAt(53, 50)), hexes.end());
    context.m_nAvoidConditioned = 0;
    Hex(HexIdAt(53, 50)).SetConditionTime(0);

    // Rough ground is walked round when the penalty is asked for; the
    // passability-only search ignores it.
    for (int nRow = 0; nRow < 220; ++nRow) {
        if (nRow < 45 || nRow > 55) continue;
        Hex(HexIdAt(53, nRow)).SetTerrainId(kRough);
    }
    context.m_nRoughTerrainPenalty = 1;
    ASSERT_TRUE(Route(route, nStart, {nEnd}, hex_search::kTerrainCost, context));
    EXPECT_LT(route.m_nTotalCost, 10000);
    EXPECT_GT(route.m_nCount, nStraight);
    ASSERT_TRUE(Route(route, nStart, {nEnd}, hex_search::kTerrainCostPassableOnly, context));
    EXPECT_EQ(route.m_nCount, nStraight);
}

TEST_F(HexRouteSearchTest, MapObjectsBlockUnlessPassable)
{
    m_world.Force(kForce);
    HexPathSearchContext context;
    context.m_pParty = Root().GetForce(kForce);
    const int nStart = HexIdAt(60, 20);
    const int nEnd = HexIdAt(64, 20);
    // A corridor two hexes long between walls, an object in it.
    Wall(61, 0, 219, {20});
    Wall(62, 0, 219, {20});
    Wall(63, 0, 219, {20});
    m_world.Facility(8, 0);
    m_world.Facility(9, 4);
    CObjectData& object = m_world.MapObject(100, HexIdAt(62, 20), 8);
    HexRoute route;
    EXPECT_FALSE(Route(route, nStart, {nEnd}, hex_search::kTerrainCost, context)) << "a facility blocks";
    object.SetFacilityId(9);
    EXPECT_TRUE(Route(route, nStart, {nEnd}, hex_search::kTerrainCost, context)) << "a passable facility";
    object.SetForceId(kForce);
    EXPECT_FALSE(Route(route, nStart, {nEnd}, hex_search::kTerrainCost, context)) << "own passable facility";
    object.SetFacilityId(8);
    object.SetForceId(kEnemy);
    EXPECT_TRUE(Route(route, nStart, {nEnd}, hex_search::kTerrainCost | hex_search::kOwnObjectRule, context))
        << "with the own-object rule only own objects block";
    object.SetForceId(kForce);
    EXPECT_FALSE(
        Route(route, nStart, {nEnd}, hex_search::kTerrainCost | hex_search::kOwnObjectRule, context));
}

TEST_F(HexRouteSearchTest, AreaHexesCostMoreOrAreRefused)
{
    CArmyUnitData& unit = m_world.ForceArmyUnit(1, kForce, HexIdAt(80, 20));
    unit.SetOrderKind(1);
    HexPathSearchContext context;
    context.m_pUnit = &unit;
    const int nStart = HexIdAt(80, 20);
    const int nEnd = HexIdAt(83, 20);
    Wall(81, 0, 219, {20});
    Wall(82, 0, 219, {20});
    m_world.Area(5, 1, HexIdAt(82, 20));
    Hex(HexIdAt(82, 20)).SetForceId(kForce);
    const int nPlain = 3 * worldbuild::kDefaultMoveCost;
    struct Case {
        int m_nFlags;
        int m_nCost; // -1: no route
    };
    const Case cases[] = {
        {hex_search::kTerrainCost, nPlain + 500},
        {hex_search::kTerrainCost | hex_search::kHeavyAreaPenalty, nPlain + 15500},
        {hex_search::kTerrainCost | hex_search::kNoAreaPenalty, nPlain},
        {hex_search::kTerrainCostPassableOnly, nPlain},
        {hex_search::kTerrainCost | hex_search::kRefuseAreaHexes, -1},
    };
    for (const Case& c : cases) {
        HexRoute route;
        const bool bFound = Route(route, nStart, {nEnd}, c.m_nFlags, context);
        EXPECT_EQ(bFound, c.m_nCost >= 0) << c.m_nFlags;
        if (bFound) {
            EXPECT_EQ(route.m_nTotalCost, c.m_nCost) << c.m_nFlags;
        }
    }
    // Another force's area hex costs nothing more for a unit on the move.
    Hex(HexIdAt(82, 20)).SetForceId(kEnemy);
    HexRoute route;
    ASSERT_TRUE(Route(route, nStart, {nEnd}, hex_search::kTerrainCost, context));
    EXPECT_EQ(route.m_nTotalCost, nPlain);
}

TEST_F(HexRouteSearchTest, DistanceAndCostLimitedSearches)
{
    const int nStart = HexIdAt(100, 100);
    const int nEnd = HexIdAt(110, 100);
    Wall(105, 90, 110);
    HexRoute route;
    const std::int32_t nWaypoint = nEnd;
    EXPECT_FALSE(
        BuildHexRouteWithinDistance(route, {}, nStart, &nWaypoint, 1, 8, hex_search::kTerrainCost, 1))
        << "the way round the wall strays too far from the goal";
    EXPECT_TRUE(
        BuildHexRouteWithinDistance(route, {}, nStart, &nWaypoint, 1, 20, hex_search::kTerrainCost, 1));

    std::vector<HexPathNode> pool(kHexCount);
    const int nNeeded = static_cast<int>(CheapestFrom(Root(), nEnd)[static_cast<std::size_t>(nStart)]);
    EXPECT_EQ(
        FindHexPathWithinCost({}, nStart, &nWaypoint, 1, pool.data(), nNeeded - 1, hex_search::kTerrainCost),
        nullptr);
    pool.assign(kHexCount, HexPathNode{});
    const HexPathNode* const pNode =
        FindHexPathWithinCost({}, nStart, &nWaypoint, 1, pool.data(), nNeeded, hex_search::kTerrainCost);
    ASSERT_NE(pNode, nullptr);
    EXPECT_EQ(pNode->m_nHexId, nStart);
    EXPECT_TRUE((pNode->m_nFlags & HexPathNode::kOnPath) != 0);
    pool.assign(kHexCount, HexPathNode{});
    EXPECT_NE(FindHexPath({}, nStart, &nWaypoint, 1, pool.data(), hex_search::kTerrainCost), nullptr);

    // The route builder with the cost limit: the way round the wall at its
    // exact cost, nothing one below it.
    EXPECT_FALSE(BuildHexRouteWithCostLimit(route, {}, nStart, &nWaypoint, 1, hex_search::kTerrainCost, 2,
                                            nNeeded - 1));
    EXPECT_EQ(route.m_nCount, 0);
    ASSERT_TRUE(
        BuildHexRouteWithCostLimit(route, {}, nStart, &nWaypoint, 1, hex_search::kTerrainCost, 2, nNeeded));
    EXPECT_EQ(route.m_nTotalCost, nNeeded);
    EXPECT_EQ(route.m_pHexes[0], nStart);
    EXPECT_EQ(route.m_pHexes[route.m_nCount - 1], nEnd);
    EXPECT_FALSE(
        BuildHexRouteWithCostLimit(route, {}, nStart, &nWaypoint, 1, hex_search::kTerrainCost, 3, nNeeded))
        << "no fourth slot";
}

TEST_F(HexRouteSearchTest, TheThreeSlotsSearchSideBySide)
{
    Wall(30, 0, 200);
    Wall(60, 20, 219);
    // Each thread routes between its own pair of hexes in its own slot, over
    // and over, and keeps what it found the first time and every time.
    struct SJob {
        int m_nStart;
        int m_nEnd;
        std::vector<int> m_first;
        int m_nCost = 0;
        bool m_bSame = true;
    };
    std::array<SJob, hex_search::kSlots> jobs{{{HexIdAt(10, 10), HexIdAt(50, 10), {}},
                                               {HexIdAt(40, 200), HexIdAt(80, 5), {}},
                                               {HexIdAt(5, 5), HexIdAt(90, 150), {}}}};
    std::vector<std::thread> threads;
    for (int nSlot = 0; nSlot < hex_search::kSlots; ++nSlot) {
        threads.emplace_back([&job = jobs[static_cast<std::size_t>(nSlot)], nSlot] {
            for (int n = 0; n < 5; ++n) {
                HexRoute route;
                const std::int32_t nWaypoint = job.m_nEnd;
                if (!BuildHexRouteThroughWaypoints(route, {}, job.m_nStart, &nWaypoint, 1,
                                                   hex_search::kTerrainCost, nSlot)) {
                    job.m_bSame = false;
                    return;
                }
                const std::vector<int> hexes = Hexes(route);
                if (n == 0) {
                    job.m_first = hexes;
                    job.m_nCost = route.m_nTotalCost;
                } else if (hexes != job.m_first || route.m_nTotalCost != job.m_nCost) {
                    job.m_bSame = false;
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (const SJob& job : jobs) {
        EXPECT_TRUE(job.m_bSame);
        HexRoute route;
        ASSERT_TRUE(Route(route, job.m_nStart, {job.m_nEnd}, hex_search::kTerrainCost));
        EXPECT_EQ(Hexes(route), job.m_first) << "the same route as one search alone";
        EXPECT_EQ(route.m_nTotalCost,
                  CheapestFrom(Root(), job.m_nEnd)[static_cast<std::size_t>(job.m_nStart)]);
    }
}

TEST_F(HexRouteSearchTest, ALimitedSearchKeepsATransportOnItsOwnHexes)
{
    CArmyUnitData& unit = m_world.ForceArmyUnit(1, kForce, HexIdAt(120, 30));
    unit.SetUnitKind(2); // a transport marches alone
    HexPathSearchContext context;
    context.m_pUnit = &unit;
    const int nStart = HexIdAt(120, 30);
    const std::int32_t nEnd = HexIdAt(120, 34);
    HexRoute route;
    EXPECT_TRUE(Route(route, nStart, {nEnd}, hex_search::kTerrainCost, context))
        << "the plain search refuses only hostile hexes";
    EXPECT_FALSE(
        BuildHexRouteWithinDistance(route, context, nStart, &nEnd, 1, 10, hex_search::kTerrainCost, 0))
        << "ownerless hexes are another force's";
    for (int nRow = 31; nRow <= 33; ++nRow) Hex(HexIdAt(120, nRow)).SetForceId(kForce);
    ASSERT_TRUE(
        BuildHexRouteWithinDistance(route, context, nStart, &nEnd, 1, 10, hex_search::kTerrainCost, 0));
    EXPECT_EQ(route.m_nCount, 5);
}

// --- Routes between places ---

TEST_F(HexRouteSearchTest, RoutesBetweenHexesAndFootholds)
{
    m_world.Force(kForce);
    m_world.Force(kEnemy);
    CCityData& home = m_world.City(1, kForce, HexIdAt(30, 60));
    CCityData& other = m_world.City(2, kForce, HexIdAt(36, 60));
    CCityData& enemy = m_world.City(3, kEnemy, HexIdAt(40, 60));

    qlib::ptr_list<CHexData*> list;
    int nCost = -1;
    EXPECT_FALSE(home.BuildRouteToFoothold(&enemy, list, nCost));
    EXPECT_EQ(nCost, 0);
    EXPECT_TRUE(list.IsEmpty());

    ASSERT_TRUE(home.BuildRouteToFoothold(&other, list, nCost));
    EXPECT_EQ(static_cast<int>(list.Size()), 7);
    EXPECT_EQ(*list.begin(), &Hex(HexIdAt(30, 60)));
    EXPECT_EQ(list.GetLast(), &Hex(HexIdAt(36, 60)));
    EXPECT_EQ(nCost, 6 * worldbuild::kDefaultMoveCost);

    // A hex to itself: the one hex the search returns, added to what the
    // list held.
    ASSERT_TRUE(BuildRouteBetweenHexes(&Hex(HexIdAt(3, 3)), &Hex(HexIdAt(3, 3)), true, list, 1));
    EXPECT_EQ(static_cast<int>(list.Size()), 8);
    EXPECT_EQ(list.GetLast(), &Hex(HexIdAt(3, 3)));

    // A failed search leaves the list as it was, and the cost at 0.
    for (int nDirection = 1; nDirection <= 6; ++nDirection) {
        Hex(GetNeighborHexId(HexIdAt(90, 90), nDirection)).SetTerrainId(kWall);
    }
    EXPECT_FALSE(
        BuildRouteBetweenHexesWithCost(&Hex(HexIdAt(3, 3)), &Hex(HexIdAt(90, 90)), false, list, nCost, 2));
    EXPECT_EQ(static_cast<int>(list.Size()), 8);
    EXPECT_EQ(nCost, 0);
    EXPECT_FALSE(BuildRouteBetweenHexes(nullptr, &Hex(3), true, list, 0));
}

} // namespace
