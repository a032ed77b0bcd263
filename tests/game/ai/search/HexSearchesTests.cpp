#include "game/ai/search/HexSearches.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/rules/map/HexGrid.h"
#include "tests/support/AiNodeTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

using worldbuild::HexIdAt;

constexpr int kWall = 2;

class HexSearchTest : public testsupport::CAiNodeFixture {
protected:
    CGorvData& Root() const { return m_world.Root(); }

    template <class T> static std::vector<void*> Elements(const qlib::ptr_list<T*>& list)
    {
        return std::vector<void*>(list.begin(), list.end());
    }

    // Force 3's ruler lives in city 1 on the hex.
    void SeatForce3At(int nHexId)
    {
        m_world.Force(3);
        m_world.City(1, 3, nHexId);
        Root().GetForce(3)->GetRuler()->SetHomeFoothold(worldbuild::kHomeCity, 1);
    }
};

TEST_F(HexSearchTest, ArmyUnitsInRangeLeaveOutTheCentreAndFarRings)
{
    const int nCentre = HexIdAt(50, 50);
    CArmyUnitData& atCentre = m_world.ForceArmyUnit(1, 3, nCentre);
    CArmyUnitData& near = m_world.ForceArmyUnit(2, 3, GetNeighborHexId(nCentre, 2));
    CArmyUnitData& far = m_world.ForceArmyUnit(3, 4, GetNeighborHexId(GetNeighborHexId(nCentre, 5), 5));
    qlib::ptr_list<CArmyUnitData*> list;
    list.AppendToSharedList(&atCentre);

    EXPECT_EQ(CollectAllArmyUnitsInRange(Root().GetHex(nCentre), 0, list), 0);
    EXPECT_TRUE(Elements(list).empty());
    EXPECT_EQ(CollectAllArmyUnitsInRange(Root().GetHex(nCentre), 1, list), 1);
    EXPECT_EQ(Elements(list), std::vector<void*>{&near});
    EXPECT_EQ(CollectAllArmyUnitsInRange(Root().GetHex(nCentre), 2, list), 2);
    EXPECT_EQ(Elements(list), (std::vector<void*>{&near, &far}));
    // A hex that names a unit that is not valid adds nothing.
    near.SetLeader(0);
    EXPECT_EQ(CollectAllArmyUnitsInRange(Root().GetHex(nCentre), 2, list), 1);
    EXPECT_EQ(CollectAllArmyUnitsInRange(nullptr, 2, list), 0);
    list.ClearSharedList();
}

TEST_F(HexSearchTest, NearbyForcesInWalkOrderEachOnce)
{
    const int nSeat = HexIdAt(10, 10);
    SeatForce3At(nSeat);
    for (const int nForce : {4, 5}) m_world.Force(nForce);
    // North: the own hex is walked past, force 4 two steps out.
    const int nNorth1 = GetNeighborHexId(nSeat, 2);
    m_world.Hex(nNorth1).SetForceId(3);
    m_world.Hex(GetNeighborHexId(nNorth1, 2)).SetForceId(4);
    // West: force 4 again, three steps out; east: force 5 two steps out.
    m_world.Hex(HexIdAt(7, 10)).SetForceId(4);
    m_world.Hex(HexIdAt(12, 10)).SetForceId(5);
    // Beyond the first force met on a walk nothing counts.
    m_world.Hex(HexIdAt(13, 10)).SetForceId(6);
    m_world.Force(6);

    qlib::ptr_list<void*> list;
    EXPECT_EQ(CollectNearbyForces(Root().GetForce(3), 200, list), 2);
    EXPECT_EQ(Elements(list), (std::vector<void*>{Root().GetForce(4), Root().GetForce(5)}));
    EXPECT_EQ(CollectNearbyForces(Root().GetForce(3), 1, list), 0);
    EXPECT_EQ(CollectNearbyForces(Root().GetForce(0), 200, list), 0);
    list.ClearSharedList();
}

TEST_F(HexSearchTest, NoWestwardStepFromColumn0)
{
    SeatForce3At(HexIdAt(0, 10));
    m_world.Force(4);
    // The hex before the seat's id is the last column of the row above.
    m_world.Hex(HexIdAt(219, 9)).SetForceId(4);
    qlib::ptr_list<void*> list;
    EXPECT_EQ(CollectNearbyForces(Root().GetForce(3), 5, list), 0);
    // The eastward walk stops at column 219 the same way.
    SeatForce3At(HexIdAt(219, 20));
    m_world.Hex(HexIdAt(0, 21)).SetForceId(4);
    EXPECT_EQ(CollectNearbyForces(Root().GetForce(3), 5, list), 0);
    list.ClearSharedList();
}

TEST_F(HexSearchTest, RouteCosts)
{
    m_world.Terrain(kWall, 0);
    // Hex (50, 50) walled in on every side.
    m_world.Paint(49, 49, {"WWW", "W.W", "WWW"}, {{'W', {kWall, 0, 0}}});
    EXPECT_EQ(HexRouteCost(HexIdAt(10, 10), HexIdAt(10, 10)), 0);
    EXPECT_EQ(HexRouteCost(HexIdAt(50, 50), HexIdAt(50, 50)), 0);
    EXPECT_EQ(HexRouteCost(HexIdAt(10, 10), HexIdAt(50, 50)), INT_MAX);
    EXPECT_EQ(HexRouteCost(HexIdAt(10, 10), worldbuild::kNoHex), INT_MAX);
    EXPECT_EQ(HexRouteCost(-1, HexIdAt(10, 10)), INT_MAX);
    const int nNear = HexRouteCost(HexIdAt(10, 10), HexIdAt(12, 10));
    const int nFar = HexRouteCost(HexIdAt(10, 10), HexIdAt(20, 10));
    EXPECT_GT(nNear, 0);
    EXPECT_GT(nFar, nNear);
    EXPECT_EQ(ComputeHexRouteCost(Root().GetHex(HexIdAt(10, 10)), Root().GetHex(HexIdAt(50, 50)), 3),
              INT_MAX);
    EXPECT_EQ(ComputeHexRouteCost(Root().GetHex(HexIdAt(10, 10)), nullptr, 3), INT_MAX);
    EXPECT_EQ(ComputeHexRouteCost(Root().GetHex(HexIdAt(10, 10)), Root().GetHex(HexIdAt(10, 10)), 60), 0);
}

} // namespace
