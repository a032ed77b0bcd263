#include "game/rules/map/HexGrid.h"

#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <random>
#include <set>
#include <vector>

namespace {

using worldbuild::HexIdAt;
using worldbuild::kNoHex;

template <class T> std::vector<int> Ids(const qlib::ptr_list<T*>& list)
{
    std::vector<int> ids;
    for (const T* const p : list) ids.push_back(p->GetId());
    return ids;
}

// Steps from the source to every hex, by a breadth-first search over the
// neighbour table.
std::vector<int> StepsFrom(int nSource)
{
    std::vector<int> steps(48400, -1);
    std::deque<int> queue{nSource};
    steps[static_cast<std::size_t>(nSource)] = 0;
    while (!queue.empty()) {
        const int nHex = queue.front();
        queue.pop_front();
        for (int nDirection = 1; nDirection <= 6; ++nDirection) {
            const int nNext = GetNeighborHexId(nHex, nDirection);
            if (nNext == kNoHex || steps[static_cast<std::size_t>(nNext)] >= 0) continue;
            steps[static_cast<std::size_t>(nNext)] = steps[static_cast<std::size_t>(nHex)] + 1;
            queue.push_back(nNext);
        }
    }
    return steps;
}

// --- Geometry ---

TEST(HexGeometry, NeighbourTableForBothParitiesAndEveryEdge)
{
    struct Case {
        int m_nHex;
        int m_expected[7]; // directions 0..6
        const char* m_pszWhere;
    };
    const int nEven = HexIdAt(10, 2);
    const int nOdd = HexIdAt(11, 2);
    const int nLastRowEven = HexIdAt(2, 219);
    const int nLastRowOdd = HexIdAt(3, 219);
    const int nLastColumn = HexIdAt(219, 5); // odd
    const int nFirstRowOdd = HexIdAt(1, 0);
    const Case cases[] = {
        {0, {0, kNoHex, kNoHex, 1, kNoHex, 220, 221}, "the corner hex 0"},
        {nEven, {nEven, nEven - 1, nEven - 220, nEven + 1, nEven + 219, nEven + 220, nEven + 221}, "even column"},
        {nOdd, {nOdd, nOdd - 221, nOdd - 220, nOdd - 219, nOdd - 1, nOdd + 220, nOdd + 1}, "odd column"},
        {nLastRowEven,
         {nLastRowEven, nLastRowEven - 1, nLastRowEven - 220, nLastRowEven + 1, kNoHex, kNoHex, kNoHex},
         "even column, last row"},
        {nLastRowOdd,
         {nLastRowOdd, nLastRowOdd - 221, nLastRowOdd - 220, nLastRowOdd - 219, nLastRowOdd - 1, kNoHex,
          nLastRowOdd + 1},
         "odd column, last row"},
        {nFirstRowOdd, {nFirstRowOdd, kNoHex, kNoHex, kNoHex, 0, 221, 2}, "odd column, row 0"},
        {nLastColumn,
         {nLastColumn, nLastColumn - 221, nLastColumn - 220, kNoHex, nLastColumn - 1, nLastColumn + 220, kNoHex},
         "last column"},
        {48399, {48399, 48398 - 220, 48399 - 220, kNoHex, 48398, kNoHex, kNoHex}, "the last hex (odd column)"},
    };
    for (const Case& c : cases) {
        for (int nDirection = 0; nDirection <= 6; ++nDirection) {
            EXPECT_EQ(GetNeighborHexId(c.m_nHex, nDirection), c.m_expected[nDirection])
                << c.m_pszWhere << ", direction " << nDirection;
        }
    }
    for (const int nDirection : {-1, 7}) EXPECT_EQ(GetNeighborHexId(nEven, nDirection), kNoHex) << nDirection;
    EXPECT_EQ(GetNeighborHexId(kNoHex, 3), kNoHex) << "no hex has no neighbours";
}

TEST(HexGeometry, DirectionBetweenNeighbours)
{
    for (const int nHex : {HexIdAt(10, 2), HexIdAt(11, 2)}) {
        for (int nDirection = 1; nDirection <= 6; ++nDirection) {
            EXPECT_EQ(GetNeighborDirection(nHex, GetNeighborHexId(nHex, nDirection)), nDirection) << nHex;
        }
        EXPECT_EQ(GetNeighborDirection(nHex, nHex), 0);
        EXPECT_EQ(GetNeighborDirection(nHex, nHex + 2), 0) << "two steps apart";
        EXPECT_EQ(GetNeighborDirection(nHex, kNoHex), 0) << "an inner hex has no way off the map";
    }
    EXPECT_EQ(GetNeighborDirection(0, kNoHex), 1) << "the first direction that leads off the map";
}

TEST(HexGeometry, DistanceOfNeighboursAndAlongTheTopRow)
{
    for (const int nHex : {HexIdAt(10, 2), HexIdAt(11, 2)}) {
        for (int nDirection = 1; nDirection <= 6; ++nDirection) {
            EXPECT_EQ(HexDistance(nHex, GetNeighborHexId(nHex, nDirection)), 1) << nHex << " " << nDirection;
        }
        EXPECT_EQ(HexDistance(nHex, nHex), 0);
    }
    EXPECT_EQ(HexDistance(0, 2), 2);
    EXPECT_EQ(HexDistance(0, 219), 219);
    EXPECT_EQ(HexDistance(219, 0), 219);
}

TEST(HexGeometry, DistanceEqualsTheStepsOfABreadthFirstSearch)
{
    std::mt19937 random(20261217);
    std::uniform_int_distribution<int> anyHex(0, 48399);
    std::vector<int> sources{0, 219, 48399, HexIdAt(0, 219), HexIdAt(110, 110)};
    for (int n = 0; n < 6; ++n) sources.push_back(anyHex(random));
    for (const int nSource : sources) {
        const std::vector<int> steps = StepsFrom(nSource);
        int nMismatches = 0;
        for (int nHex = 0; nHex < 48400; ++nHex) {
            if (HexDistance(nSource, nHex) != steps[static_cast<std::size_t>(nHex)]) ++nMismatches;
        }
        EXPECT_EQ(nMismatches, 0) << "from " << nSource;
    }
}

TEST(HexGeometry, YawOfEachDirectionAndHeadingTowardsEachNeighbour)
{
    const float expected[] = {0.0f, 4.1887903f, 3.1415927f, 2.0943952f, 5.2359877f, 0.0f, 1.0471976f};
    for (int nDirection = 0; nDirection <= 6; ++nDirection)
        EXPECT_NEAR(GetDirectionYaw(nDirection), expected[nDirection], 1e-5f) << nDirection;
    EXPECT_EQ(GetDirectionYaw(7), 0.0f);
    EXPECT_EQ(GetDirectionYaw(-1), 0.0f);
    // The map lays the hex centres out as the neighbour table steps: the
    // heading to a neighbour is the facing of its direction.
    for (const int nHex : {HexIdAt(10, 2), HexIdAt(11, 2)}) {
        for (int nDirection = 1; nDirection <= 6; ++nDirection) {
            EXPECT_NEAR(GetHeadingBetweenHexes(nHex, GetNeighborHexId(nHex, nDirection)), expected[nDirection],
                        1e-4f)
                << nHex << " " << nDirection;
        }
    }
}

// --- Rings and ranges (on a world) ---

// Terrain 1, the map's, costs 10 and is a free-hex terrain; terrain 2
// cannot be entered.
class CHexGridTest : public worldbuild::CWorldBuilderTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CWorldBuilderTest::SetUp());
        m_world.Terrain(1, 10, 4);
        m_world.Terrain(2, 0, 4);
    }
};

TEST_F(CHexGridTest, RingOneAroundAnInnerHexIsTheNeighboursInRangeOrder)
{
    for (const int nCentre : {HexIdAt(10, 2), HexIdAt(11, 2)}) {
        qlib::ptr_list<CHexData*> list;
        std::vector<int> expected;
        for (const int nDirection : {1, 2, 3, 6, 5, 4}) expected.push_back(GetNeighborHexId(nCentre, nDirection));
        EXPECT_EQ(CollectHexesInRange(Root().GetHex(nCentre), 1, list), 6);
        EXPECT_EQ(Ids(list), expected) << nCentre;
        EXPECT_EQ(CollectHexRing(nCentre, 1, list), 6);
        EXPECT_EQ(Ids(list), expected) << nCentre;
    }
}

TEST_F(CHexGridTest, TheWalkAroundHexZeroSkipsOffMapPositionsAndGoesOn)
{
    int buffer[6] = {-7, -7, -7, -7, -7, -7};
    EXPECT_EQ(CollectRingHexIds(buffer, 0, 1), 3);
    EXPECT_EQ(std::vector<int>(buffer, buffer + 6), (std::vector<int>{1, 221, 220, -7, -7, -7}))
        << "entries past the count keep what the caller put there";
    qlib::ptr_list<CHexData*> list;
    EXPECT_EQ(CollectHexesInRange(&Hex(0), 1, list), 3);
    EXPECT_EQ(Ids(list), (std::vector<int>{1, 221, 220}));
}

TEST_F(CHexGridTest, RadiusZeroAndNoCentreGiveNothing)
{
    qlib::ptr_list<CHexData*> list;
    list.AppendToSharedList(&Hex(5));
    EXPECT_EQ(CollectHexesInRange(&Hex(HexIdAt(10, 2)), 0, list), 0);
    EXPECT_TRUE(list.IsEmpty()) << "the list is cleared";
    EXPECT_EQ(CollectHexesInRange(nullptr, 2, list), 0);
    EXPECT_EQ(CollectHexesInRange(kNoHex, 2, list), 0);
    EXPECT_EQ(CollectHexRing(HexIdAt(10, 2), 0, list), 0);
    int buffer[1] = {};
    EXPECT_EQ(CollectRingHexIds(buffer, HexIdAt(10, 2), 0), 0);
}

// Each ring i is exactly the hexes at distance i, once each, for centres in
// the middle, on every edge and in every corner (where the walk passes
// positions left of column 0 and must keep their parity).
TEST_F(CHexGridTest, EveryRingHoldsExactlyTheHexesAtItsDistance)
{
    const int centres[] = {HexIdAt(110, 110), HexIdAt(0, 0),    HexIdAt(219, 0), HexIdAt(0, 219),
                           HexIdAt(219, 219), HexIdAt(0, 77),   HexIdAt(1, 77),  HexIdAt(219, 150),
                           HexIdAt(100, 0),   HexIdAt(101, 219)};
    for (const int nCentre : centres) {
        const std::vector<int> steps = StepsFrom(nCentre);
        for (int nRing = 1; nRing <= 5; ++nRing) {
            std::vector<int> ids(static_cast<std::size_t>(6 * nRing));
            const int nCount = CollectOneRingHexIds(ids.data(), nCentre, nRing);
            ids.resize(static_cast<std::size_t>(nCount));
            std::set<int> expected;
            for (int nHex = 0; nHex < 48400; ++nHex) {
                if (steps[static_cast<std::size_t>(nHex)] == nRing) expected.insert(nHex);
            }
            EXPECT_EQ(std::set<int>(ids.begin(), ids.end()), expected) << nCentre << " ring " << nRing;
            EXPECT_EQ(ids.size(), expected.size()) << "no hex twice: " << nCentre << " ring " << nRing;
            for (const int nId : ids) EXPECT_EQ(HexDistance(nCentre, nId), nRing) << nCentre << " to " << nId;
        }
    }
}

TEST_F(CHexGridTest, ARangeIsItsRingsInOrderAndLargeRadiiTakeTheHeap)
{
    const int nCentre = HexIdAt(60, 40);
    for (const int nRadius : {3, 17, 18}) {
        std::vector<int> expected;
        qlib::ptr_list<CHexData*> ring;
        for (int nRing = 1; nRing <= nRadius; ++nRing) {
            CollectHexRing(nCentre, nRing, ring);
            for (const int nId : Ids(ring)) expected.push_back(nId);
        }
        qlib::ptr_list<CHexData*> range;
        EXPECT_EQ(CollectHexesInRange(&Hex(nCentre), nRadius, range), GetHexRangeCapacity(nRadius)) << nRadius;
        EXPECT_EQ(Ids(range), expected) << nRadius;
    }
    EXPECT_LE(GetHexRangeCapacity(17), kHexRangeStackIds);
    EXPECT_GT(GetHexRangeCapacity(18), kHexRangeStackIds) << "radius 18 needs the heap block";
    // A radius beyond every distance on the map gives the whole map once.
    qlib::ptr_list<CHexData*> all;
    EXPECT_EQ(CollectHexesInRange(&Hex(0), 100000, all), 48399);
}

TEST_F(CHexGridTest, MembershipIgnoresStaleBufferEntries)
{
    const int nCentre = HexIdAt(0, 0);
    const int nFar = HexIdAt(50, 50);
    std::vector<int> buffer(static_cast<std::size_t>(GetHexRangeCapacity(2)), nFar);
    EXPECT_FALSE(IsHexIdInRange(buffer.data(), nCentre, 2, nFar)) << "only what the walk wrote counts";
    EXPECT_EQ(buffer.back(), nFar) << "the corner's walk writes fewer ids than the buffer holds";
    EXPECT_TRUE(IsHexIdInRange(buffer.data(), nCentre, 2, 2));
    EXPECT_TRUE(IsHexIdInRange(buffer.data(), nCentre, 2, 221));
    EXPECT_FALSE(IsHexIdInRange(buffer.data(), nCentre, 2, nCentre)) << "the centre is not in its range";
    EXPECT_FALSE(IsHexIdInRange(buffer.data(), nCentre, 2, 3)) << "three steps away";
}

TEST_F(CHexGridTest, LinesFillTheRowsBetweenColumns)
{
    struct Case {
        int m_nA;
        int m_nB;
        std::vector<std::pair<int, int>> m_cells; // (column, row)
        const char* m_pszWhy;
    };
    const Case cases[] = {
        {HexIdAt(4, 7), HexIdAt(4, 3), {{4, 3}, {4, 4}, {4, 5}, {4, 6}, {4, 7}}, "one column, both ends"},
        {HexIdAt(8, 5), HexIdAt(4, 5), {{4, 5}, {5, 5}, {6, 5}, {7, 5}, {8, 5}},
         "one row, one hex per column"},
        {HexIdAt(2, 3), HexIdAt(6, 5), {{2, 3}, {3, 3}, {4, 3}, {4, 4}, {5, 4}, {6, 4}, {6, 5}},
         "gentle rise"},
        {HexIdAt(1, 0), HexIdAt(3, 6), {{1, 0}, {2, 1}, {2, 2}, {2, 3}, {3, 4}, {3, 5}, {3, 6}},
         "steep rise: the previous row is left out"},
        {HexIdAt(2, 5), HexIdAt(5, 2), {{2, 5}, {3, 5}, {3, 4}, {4, 4}, {4, 3}, {5, 3}, {5, 2}}, "fall"},
        {HexIdAt(5, 2), HexIdAt(2, 5), {{2, 5}, {3, 5}, {3, 4}, {4, 4}, {4, 3}, {5, 3}, {5, 2}},
         "fall, ends swapped: still from the left"},
    };
    for (const Case& c : cases) {
        qlib::ptr_list<CHexData*> list;
        std::vector<int> expected;
        for (const auto& [nColumn, nRow] : c.m_cells) expected.push_back(HexIdAt(nColumn, nRow));
        EXPECT_EQ(CollectHexesOnLine(c.m_nA, c.m_nB, list), static_cast<int>(expected.size())) << c.m_pszWhy;
        EXPECT_EQ(Ids(list), expected) << c.m_pszWhy;
    }
    qlib::ptr_list<CHexData*> list;
    list.AppendToSharedList(&Hex(9));
    CollectHexesOnLine(HexIdAt(3, 3), HexIdAt(3, 4), list);
    EXPECT_EQ(Ids(list), (std::vector<int>{9, HexIdAt(3, 3), HexIdAt(3, 4)})) << "appends without clearing";
    EXPECT_EQ(CollectHexesOnLine(kNoHex, 5, list), 3) << "an end off the map adds nothing";
}

// --- Map queries ---

TEST_F(CHexGridTest, PassabilityRulesApplyInOrder)
{
    // Force 3 owns the gate's hexes; forces 3 and 0 are not hostile to it,
    // force 4 (no alliance) is.
    const int nPlain = HexIdAt(20, 20);
    const int nBlocked = HexIdAt(21, 20);
    const int nGateAnchor = HexIdAt(30, 30);
    const int nGateWall = HexIdAt(31, 30);
    const int nCity = HexIdAt(40, 40);
    const int nRoad = HexIdAt(41, 40);
    for (const int nHex : {nPlain, nGateAnchor, nGateWall, nCity, nRoad}) Hex(nHex).SetTerrainId(1);
    Hex(nBlocked).SetTerrainId(2);
    for (const int nHex : {nGateAnchor, nGateWall}) Hex(nHex).SetForceId(3);
    m_world.Facility(5, 2);
    m_world.Facility(6, 4);
    m_world.MapObject(53, {nGateAnchor, nGateWall}, 5);
    m_world.MapObject(7, nCity, 5);
    m_world.MapObject(300, nRoad, 6);
    m_world.ForceArmyUnit(9, 3, nPlain);

    struct Case {
        int m_nHex;
        bool m_bBlockOccupied;
        int m_nForce;
        bool m_bIgnoreFacility;
        bool m_bPassable;
        const char* m_pszWhy;
    };
    const Case cases[] = {
        {nBlocked, false, 0, true, false, "terrain that cannot be entered, with nothing on it"},
        {nPlain, false, 4, false, true, "an army unit does not block unless asked"},
        {nPlain, true, 4, false, false, "an army unit blocks when asked"},
        {nGateAnchor, false, 3, false, true, "the gate's own force on the anchor hex"},
        {nGateAnchor, false, 0, false, true, "no force is hostile to none"},
        {nGateAnchor, false, 4, false, false, "a hostile force at the anchor hex"},
        {nGateAnchor, false, 4, true, false, "ignoring facilities does not open a gate"},
        {nGateWall, false, 3, false, false, "the gate's other hexes are walls, even to its owner"},
        {nGateWall, false, 0, true, false, "walls to every force"},
        {nCity, false, 0, false, false, "a city's facility kind closes the hex"},
        {nCity, false, 0, true, true, "unless facilities are ignored"},
        {nRoad, false, 4, false, true, "facility kind 4 lets armies through"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsHexPassable(&Hex(c.m_nHex), c.m_bBlockOccupied, c.m_nForce, c.m_bIgnoreFacility), c.m_bPassable)
            << c.m_pszWhy;
    }
    EXPECT_FALSE(IsHexPassable(nullptr, false, 0, true));

    // The force test looks at terrain and owner only.
    EXPECT_TRUE(IsHexPassableForForce(&Hex(nGateWall), 3));
    EXPECT_TRUE(IsHexPassableForForce(&Hex(nGateWall), 0));
    EXPECT_FALSE(IsHexPassableForForce(&Hex(nGateWall), 4));
    EXPECT_FALSE(IsHexPassableForForce(&Hex(nCity), 4)) << "an ordinary force is hostile to no force";
    EXPECT_FALSE(IsHexPassableForForce(&Hex(nBlocked), 0));
    EXPECT_FALSE(IsHexPassableForForce(nullptr, 0));
}

TEST_F(CHexGridTest, MoveCostAddsTheBurningTime)
{
    struct Case {
        int m_nTerrainCost;
        int m_nConditionTime;
        int m_nCost;
    };
    const Case cases[] = {{10, 0, 10}, {10, 4, 20}, {10, 1, 12}, {10, 720, 1810}, {0, 4, 10}};
    CHexData& hex = Hex(HexIdAt(5, 5));
    hex.SetTerrainId(3);
    for (const Case& c : cases) {
        m_world.Terrain(3, c.m_nTerrainCost);
        hex.SetConditionTime(c.m_nConditionTime);
        EXPECT_EQ(GetHexMoveCost(&hex), c.m_nCost) << c.m_nTerrainCost << " " << c.m_nConditionTime;
    }
    EXPECT_EQ(GetHexMoveCost(nullptr), 0);
}

TEST_F(CHexGridTest, OccupantOfAHex)
{
    CArmyUnitData& unit = m_world.ForceArmyUnit(12, 3, HexIdAt(8, 8));
    EXPECT_TRUE(IsHexOccupiedByArmyUnit(&Hex(HexIdAt(8, 8))));
    EXPECT_EQ(GetArmyUnitOnHex(&Hex(HexIdAt(8, 8))), &unit);
    EXPECT_FALSE(IsHexOccupiedByArmyUnit(&Hex(HexIdAt(8, 9))));
    EXPECT_EQ(GetArmyUnitOnHex(&Hex(HexIdAt(8, 9))), Root().GetArmyUnit(0));
    EXPECT_FALSE(IsHexOccupiedByArmyUnit(nullptr));
    EXPECT_EQ(GetArmyUnitOnHex(nullptr), Root().GetArmyUnit(0));
}

TEST_F(CHexGridTest, FreeHexesOfAnAreaMeetEveryCondition)
{
    CAreaData& area = *Root().GetArea(7);
    area.SetHomeCity(1);
    struct Case {
        int m_nColumn;
        bool m_bFree;
        const char* m_pszWhy;
    };
    const Case cases[] = {
        {10, true, "plain"},
        {11, false, "cannot be entered"},
        {12, false, "terrain without flag 4"},
        {13, false, "burning"},
        {14, false, "a map object"},
        {15, false, "an army unit"},
        {16, true, "plain again"},
    };
    m_world.Terrain(4, 10, 0);
    m_world.Facility(6, 4);
    std::vector<int> expected;
    for (const Case& c : cases) {
        const int nHex = HexIdAt(c.m_nColumn, 30);
        Hex(nHex).SetTerrainId(1);
        Hex(nHex).SetAreaId(7);
        if (c.m_bFree) expected.push_back(nHex);
    }
    Hex(HexIdAt(11, 30)).SetTerrainId(2);
    Hex(HexIdAt(12, 30)).SetTerrainId(4);
    Hex(HexIdAt(13, 30)).SetConditionTime(3);
    m_world.MapObject(400, HexIdAt(14, 30), 6); // passable facility, still an object
    m_world.ForceArmyUnit(20, 3, HexIdAt(15, 30));
    Hex(HexIdAt(16, 29)).SetTerrainId(1); // free, but of another area

    qlib::ptr_list<CHexData*> list;
    list.AppendToSharedList(&Hex(1));
    EXPECT_EQ(area.CollectFreeHexes(list), static_cast<int>(expected.size()));
    EXPECT_EQ(Ids(list), expected);
    EXPECT_EQ(Root().GetArea(0)->CollectFreeHexes(list), 0) << "no free hexes of the none area";
    EXPECT_TRUE(list.IsEmpty());
}

TEST_F(CHexGridTest, ObjectsInRangeComeOnceInRangeOrder)
{
    const int nCentre = HexIdAt(50, 50);
    // The same object on a second hex.
    m_world.MapObject(8, {GetNeighborHexId(nCentre, 3), GetNeighborHexId(nCentre, 6)}, 1);
    m_world.MapObject(900, GetNeighborHexId(nCentre, 2), 1);
    m_world.MapObject(901, nCentre, 1); // the centre is not in range
    const int nRingTwo = GetNeighborHexId(GetNeighborHexId(nCentre, 4), 4);
    m_world.MapObject(902, nRingTwo, 1);
    qlib::ptr_list<CObjectData*> list;
    EXPECT_EQ(CollectObjectsInRange(&Hex(nCentre), 1, list), 2);
    EXPECT_EQ(Ids(list), (std::vector<int>{900, 8}));
    EXPECT_EQ(CollectObjectsInRange(&Hex(nCentre), 2, list), 3);
    EXPECT_EQ(Ids(list), (std::vector<int>{900, 8, 902}));
}

TEST_F(CHexGridTest, UnitsInRangeLeaveOutGarrisonedMarkedAndCentreUnits)
{
    const int nCentre = HexIdAt(70, 70);
    const int nCityHex = GetNeighborHexId(nCentre, 5);
    m_world.City(4, 0, nCityHex);
    CArmyUnitData& centre = m_world.ForceArmyUnit(1, 2, nCentre);
    CArmyUnitData& field = m_world.ForceArmyUnit(2, 2, GetNeighborHexId(nCentre, 1));
    CArmyUnitData& garrisoned = m_world.ForceArmyUnit(3, 2, nCityHex, 4);
    CArmyUnitData& marked = m_world.ForceArmyUnit(5, 2, GetNeighborHexId(nCentre, 4));
    CArmyUnitData& far = m_world.ForceArmyUnit(6, 2, GetNeighborHexId(GetNeighborHexId(nCentre, 2), 2));
    Root().MarkArmyUnitForAnnihilation(&marked);

    qlib::ptr_list<CArmyUnitData*> list;
    EXPECT_EQ(CollectArmyUnitsInRange(&Hex(nCentre), 1, list), 1);
    EXPECT_EQ(Ids(list), std::vector<int>{field.GetId()});
    EXPECT_EQ(CollectArmyUnitsInRange(&Hex(nCentre), 2, list), 2);
    EXPECT_EQ(Ids(list), (std::vector<int>{field.GetId(), far.GetId()}));

    // Around a unit no filter applies, but the unit itself is not listed.
    EXPECT_EQ(centre.CollectArmyUnitsInRange(1, list), 3);
    EXPECT_EQ(Ids(list), (std::vector<int>{field.GetId(), garrisoned.GetId(), marked.GetId()}));
}

TEST_F(CHexGridTest, GarrisonTest)
{
    const int nCityHex = HexIdAt(90, 90);
    m_world.City(4, 0, nCityHex);
    m_world.Gate(1, HexIdAt(95, 90)); // object and foothold 52
    struct Case {
        int m_nForce;
        int m_nHex;
        int m_nHomeType;
        int m_nHomeIndex;
        bool m_bMarked;
        bool m_bGarrisoned;
        int m_nHomeHex;
        const char* m_pszWhy;
    };
    const Case cases[] = {
        {2, nCityHex, 5, 4, false, true, nCityHex, "on its home city's hex"},
        {2, HexIdAt(95, 90), 6, 1, false, true, HexIdAt(95, 90), "on its home gate's hex"},
        {2, nCityHex + 1, 5, 4, false, false, nCityHex, "beside it"},
        {2, nCityHex, 5, 4, true, false, nCityHex, "marked for annihilation"},
        {51, nCityHex, 5, 4, false, false, nCityHex, "force 51 is never garrisoned"},
        {47, nCityHex, 5, 4, false, false, nCityHex, "nor a force 46..50"},
        {2, nCityHex, 5, 9, false, false, kNoHex, "a home city not on the map"},
        {2, nCityHex, 7, 4, false, false, kNoHex, "no home foothold: city 0"},
    };
    int nUnit = 10;
    for (const Case& c : cases) {
        CArmyUnitData& unit = m_world.ForceArmyUnit(++nUnit, c.m_nForce, c.m_nHex);
        m_world.LeaderOf(nUnit).SetHomeFoothold(c.m_nHomeType, c.m_nHomeIndex);
        if (c.m_bMarked) Root().MarkArmyUnitForAnnihilation(&unit);
        EXPECT_EQ(IsArmyUnitGarrisoned(&unit), c.m_bGarrisoned) << c.m_pszWhy;
        EXPECT_EQ(unit.GetLeaderHomeHex(), c.m_nHomeHex) << c.m_pszWhy;
        Hex(c.m_nHex).ClearArmyUnitIndex();
    }

    CArmyUnitData& leaderless = m_world.ForceArmyUnit(40, 2, nCityHex, 4);
    EXPECT_TRUE(IsArmyUnitGarrisoned(&leaderless));
    EXPECT_EQ(leaderless.FindHomeFoothold(), Root().GetCity(4));
    leaderless.SetLeader(5999); // an id no person carries
    EXPECT_FALSE(IsArmyUnitGarrisoned(&leaderless)) << "an invalid leader has no home";
    EXPECT_EQ(leaderless.FindHomeFoothold(), nullptr);
    EXPECT_EQ(leaderless.GetLeaderHomeHex(), kNoHex) << "city 0 for an invalid leader";
    EXPECT_FALSE(IsArmyUnitGarrisoned(nullptr));
}

} // namespace
