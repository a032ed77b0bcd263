// The area route search: its open set, the two graphs, the route front end,
// the route cost with its last-route buffer, and the path enumeration.

#include "game/ai/planning/AreaRouteCost.h"
#include "game/ai/planning/AreaRouteSearch.h"
#include "tests/game/ai/planning/AreaPlanningFixture.h"

#include <array>
#include <climits>
#include <vector>

namespace {

using planningtest::CAreaPlanningTest;
using worldbuild::HexIdAt;

std::vector<int> RouteIds(const AreaRouteNode* pNode)
{
    std::vector<int> ids;
    for (; pNode; pNode = pNode->m_pPredecessor) ids.push_back(pNode->m_nAreaId);
    return ids;
}

// --- Open set ---

// Nodes by key, inserted in the given order; the ids are the keys' places.
struct SOpenSet {
    std::array<AreaRouteNode, 8> nodes{};
    AreaRouteNode* pRoot = nullptr;
    SOpenSet(std::initializer_list<int> keys)
    {
        int i = 0;
        for (const int nKey : keys) {
            nodes[static_cast<std::size_t>(i)].m_nAreaId = i;
            nodes[static_cast<std::size_t>(i)].m_nKey = nKey;
            InsertOpenRouteNode(pRoot, &nodes[static_cast<std::size_t>(i)]);
            ++i;
        }
    }
    // The ids in the order the search takes them out (in-order walk).
    std::vector<int> Order() const
    {
        std::vector<int> ids;
        const auto Walk = [&](const AreaRouteNode* pNode, const auto& self) -> void {
            if (!pNode) return;
            self(pNode->m_pLower, self);
            ids.push_back(pNode->m_nAreaId);
            self(pNode->m_pHigher, self);
        };
        Walk(pRoot, Walk);
        return ids;
    }
};

TEST(AreaRouteOpenSet, EqualKeysLeaveInTheOrderTheyEntered)
{
    const SOpenSet set{2, 1, 2, 1, 3, 2};
    EXPECT_EQ(set.Order(), (std::vector<int>{1, 3, 0, 2, 5, 4}));
}

TEST(AreaRouteOpenSet, RemovalKeepsTheOrderOfTheRest)
{
    struct Case {
        const char* what;
        std::initializer_list<int> keys;
        int nRemoved;
        std::vector<int> order;
    };
    const Case cases[] = {
        {"the root with both children", {5, 3, 8, 4, 9}, 0, {1, 3, 2, 4}},
        {"the root without a lower child", {5, 8, 9}, 0, {1, 2}},
        {"an inner node with both children", {5, 3, 1, 4, 8}, 1, {2, 3, 0, 4}},
        {"an inner node without a lower child", {5, 3, 4, 8}, 1, {2, 0, 3}},
        {"a leaf", {5, 3, 8}, 2, {1, 0}},
        {"one of equal keys", {5, 5, 5}, 1, {0, 2}},
    };
    for (const Case& c : cases) {
        SOpenSet set(c.keys);
        AreaRouteNode& removed = set.nodes[static_cast<std::size_t>(c.nRemoved)];
        RemoveOpenRouteNode(set.pRoot, &removed);
        EXPECT_EQ(set.Order(), c.order) << c.what;
        EXPECT_EQ(removed.m_pLower, nullptr) << c.what;
        EXPECT_EQ(removed.m_pHigher, nullptr) << c.what;
    }
}

TEST(AreaRouteOpenSet, RemovingTheOnlyNodeEmptiesTheTreeAndAnEmptyTreeStaysEmpty)
{
    SOpenSet set{4};
    RemoveOpenRouteNode(set.pRoot, &set.nodes[0]);
    EXPECT_EQ(set.pRoot, nullptr);
    RemoveOpenRouteNode(set.pRoot, &set.nodes[0]);
    EXPECT_EQ(set.pRoot, nullptr);
}

// --- Search ---

class AreaRouteSearchTest : public CAreaPlanningTest {
protected:
    const AreaRouteNode* Search(EAreaGraph graph, int nGoal, std::initializer_list<int> starts)
    {
        m_table.fill(AreaRouteNode{});
        const std::vector<std::int32_t> ids(starts);
        AreaRouteNode* pOpen = nullptr;
        return SearchAreaRoute(graph, nGoal, ids.data(), static_cast<int>(ids.size()), m_table.data(), pOpen);
    }
    std::array<AreaRouteNode, kAreaRouteTableSize> m_table{};
};

TEST_F(AreaRouteSearchTest, EquallyNearAreasAreExpandedInNeighbourOrder)
{
    // 1 reaches 4 in two steps through 2 and through 3; the one listed first
    // among 1's neighbours is expanded first and keeps 4.
    struct Case {
        std::initializer_list<int> firstNeighbours;
        std::vector<int> route;
    };
    const Case cases[] = {{{2, 3}, {4, 2, 1}}, {{3, 2}, {4, 3, 1}}};
    for (const Case& c : cases) {
        Link(1, c.firstNeighbours);
        Link(2, {1, 4});
        Link(3, {1, 4});
        Link(4, {2, 3});
        const AreaRouteNode* const pGoal = Search(EAreaGraph::Areas, 4, {1});
        ASSERT_NE(pGoal, nullptr);
        EXPECT_EQ(RouteIds(pGoal), c.route);
        EXPECT_EQ(pGoal->m_nCost, 2);
        for (const int nId : c.route) EXPECT_TRUE(m_table[static_cast<std::size_t>(nId)].m_nState & AreaRouteNode::kOnRoute);
    }
}

TEST_F(AreaRouteSearchTest, NearestOfSeveralStartsAndTheGoalAsAStart)
{
    for (int n = 1; n < 6; ++n) Join(n, n + 1);
    const AreaRouteNode* const pFromNearest = Search(EAreaGraph::Areas, 5, {1, 4});
    ASSERT_NE(pFromNearest, nullptr);
    EXPECT_EQ(RouteIds(pFromNearest), (std::vector<int>{5, 4}));

    const AreaRouteNode* const pAtOnce = Search(EAreaGraph::Areas, 3, {3});
    ASSERT_NE(pAtOnce, nullptr);
    EXPECT_EQ(pAtOnce->m_nCost, 0);
    EXPECT_EQ(RouteIds(pAtOnce), (std::vector<int>{3}));

    AreaOf(9); // no neighbours
    EXPECT_EQ(Search(EAreaGraph::Areas, 9, {1}), nullptr);
    EXPECT_EQ(Search(EAreaGraph::Areas, 0, {1}), nullptr) << "area 0 is never reached";
}

TEST_F(AreaRouteSearchTest, FootholdGraphFollowsTheReachableCities)
{
    // Cities 1, 2 and 3 seated in areas 1, 2 and 3; the areas have no
    // neighbours of their own, the cities' footholds neighbour in a chain.
    m_world.Force(3);
    for (int n = 1; n <= 3; ++n) {
        AreaOf(n, n);
        m_world.City(n, 3, CentreOf(n));
    }
    Root().GetCity(1)->SetNeighbour(0, 2);
    Root().GetCity(2)->SetNeighbour(0, 1);
    Root().GetCity(2)->SetNeighbour(1, 3);
    const AreaRouteNode* const pGoal = Search(EAreaGraph::Footholds, 3, {1});
    ASSERT_NE(pGoal, nullptr);
    EXPECT_EQ(RouteIds(pGoal), (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(Search(EAreaGraph::Areas, 3, {1}), nullptr);
    // City 3 reaches nobody: its area has no neighbours in this graph.
    EXPECT_EQ(Search(EAreaGraph::Footholds, 1, {3}), nullptr);
}

TEST_F(AreaRouteSearchTest, FindAreaRouteRunsFromTheStartToTheWaypoints)
{
    for (int n = 1; n < 4; ++n) Join(n, n + 1);
    AreaOf(9);
    AreaRoute route;
    const std::int32_t nWaypoint = 3;
    ASSERT_TRUE(FindAreaRoute(route, EAreaGraph::Areas, 1, &nWaypoint, 1, 0));
    EXPECT_EQ(std::vector<int>(route.m_pAreaIds, route.m_pAreaIds + route.m_nCount), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(route.m_nTotalCost, 2);

    const std::int32_t twoLegs[] = {4, 2};
    ASSERT_TRUE(FindAreaRoute(route, EAreaGraph::Areas, 1, twoLegs, 2, 1));
    EXPECT_EQ(std::vector<int>(route.m_pAreaIds, route.m_pAreaIds + route.m_nCount),
              (std::vector<int>{1, 2, 3, 4, 3, 2}));
    EXPECT_EQ(route.m_nTotalCost, 5);

    const std::int32_t nUnreachable = 9;
    EXPECT_FALSE(FindAreaRoute(route, EAreaGraph::Areas, 1, &nUnreachable, 1, 0));
    EXPECT_EQ(route.m_nCount, 0);
    EXPECT_FALSE(FindAreaRoute(route, EAreaGraph::Areas, 1, &nWaypoint, 1, kAreaRouteBuffers));
    EXPECT_FALSE(FindAreaRoute(route, EAreaGraph::Areas, 1, &nWaypoint, 0, 0));
}

// --- Route cost ---

TEST_F(AreaRouteSearchTest, RouteCostAndTheLastRoute)
{
    for (int n = 1; n < 4; ++n) Join(n, n + 1);
    AreaOf(9);
    EXPECT_EQ(FindAreaRouteCost(1, 4), 3);
    EXPECT_EQ(std::vector<int>(GetLastAreaRoute(), GetLastAreaRoute() + GetLastAreaRouteCount()),
              (std::vector<int>{1, 2, 3, 4}));
    // The same area: 0, the buffer untouched.
    EXPECT_EQ(FindAreaRouteCost(2, 2), 0);
    EXPECT_EQ(GetLastAreaRouteCount(), 4);
    // Unconnected: the largest value, the buffer cleared.
    EXPECT_EQ(FindAreaRouteCost(1, 9), INT_MAX);
    EXPECT_EQ(GetLastAreaRouteCount(), 0);
    EXPECT_EQ(FindAreaRouteCost(1, 501), INT_MAX) << "an id beyond the pool names no area";
}

// --- Path enumeration ---

TEST_F(AreaRouteSearchTest, PathsWithinTheDepthAvoidingSeatsAndForeignTerrain17)
{
    // 1 -> 2 -> 4 and 1 -> 3 -> 4; the goal foothold stands in area 4.
    m_world.Force(3);
    m_world.Force(5);
    Link(1, {2, 3});
    Link(2, {1, 4});
    Link(3, {1, 4});
    Link(4, {2, 3});
    CAreaData& goalArea = AreaOf(4, 4);
    CCityData& goal = m_world.City(4, 5, goalArea.GetCentreHexId());
    ASSERT_EQ(goal.GetArea(), &goalArea);

    const auto Paths = [&](int nDepth) {
        std::vector<AreaPath> paths;
        AreaPath path;
        path.AppendToSharedList(Root().GetArea(1));
        CollectAreaPaths(nullptr, Root().GetArea(1), &goal, Root().GetForce(3), path, paths, 0, nDepth);
        return IdsOf(paths);
    };
    EXPECT_EQ(Paths(2), (std::vector<std::vector<int>>{{1, 2, 4}, {1, 3, 4}}));
    EXPECT_TRUE(Paths(1).empty()) << "each way needs two steps";
    EXPECT_TRUE(Paths(0).empty());

    // Area 2 seated on foreign terrain 17, area 3 the seat of its city:
    // neither is entered on the way.
    m_world.Terrain(17, 100);
    m_world.Hex(CentreOf(2)).SetTerrainId(17);
    m_world.Hex(CentreOf(2)).SetForceId(5);
    EXPECT_EQ(Paths(2), (std::vector<std::vector<int>>{{1, 3, 4}}));
    AreaOf(3, 3);
    m_world.City(3, 3, CentreOf(3));
    EXPECT_TRUE(Paths(2).empty());
    // Terrain 17 of the given force itself is entered.
    m_world.Hex(CentreOf(2)).SetForceId(3);
    EXPECT_EQ(Paths(2), (std::vector<std::vector<int>>{{1, 2, 4}}));
}

TEST_F(AreaRouteSearchTest, PathFromTheGoalsAreaIsTheCurrentPathEvenAtDepthZero)
{
    m_world.Force(3);
    CAreaData& area = AreaOf(4, 4);
    CCityData& goal = m_world.City(4, 3, area.GetCentreHexId());
    std::vector<AreaPath> paths;
    AreaPath path;
    path.AppendToSharedList(Root().GetArea(4));
    CollectAreaPaths(nullptr, &area, &goal, nullptr, path, paths, 0, 0);
    EXPECT_EQ(IdsOf(paths), (std::vector<std::vector<int>>{{4}}));
}

} // namespace
