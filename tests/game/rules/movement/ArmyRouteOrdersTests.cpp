#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/MapData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/battle/ArmyUnitWorkLists.h"
#include "game/rules/map/HexGrid.h"
#include "game/rules/movement/ArmyRouteOrders.h"
#include "tests/support/RuleRecorders.h"
#include "tests/game/rules/movement/MovementTestSupport.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using worldbuild::HexIdAt;
using worldbuild::kNoHex;

constexpr int kForce = 3;
constexpr int kWall = 5;

class ArmyRouteOrdersTest : public movementtest::CMovementTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CMovementTest::SetUp());
        m_world.Terrain(kWall, 0);
        m_world.City(1, kForce, m_nHomeHex);
    }
    CArmyUnitData& Unit(int nHex)
    {
        CArmyUnitData& unit = m_world.ForceArmyUnit(1, kForce, nHex, 1);
        Hex(nHex).SetArmyUnitIndex(1);
        unit.SetOrderKind(1);
        unit.SetTarget(9, HexIdAt(60, 60));
        unit.SetLockedTarget(CArmyUnitData::kNoTargetKind, 0);
        for (int n = 0; n < CArmyUnitData::kRouteSlots; ++n) unit.SetRouteHex(n, kNoHex);
        unit.SetNextHex(kNoHex);
        return unit;
    }
    void WallIn(int nHex)
    {
        std::array<int, 6> ring{};
        ring.fill(kNoHex);
        CollectRingHexIds(ring.data(), nHex, 1);
        for (const int nAround : ring) {
            if (nAround < kNoHex) Hex(nAround).SetTerrainId(kWall);
        }
    }
    const int m_nHomeHex = HexIdAt(20, 20);
    worldbuild::CRecordingRulePresentation m_presentation;
};

TEST_F(ArmyRouteOrdersTest, TheNextHexIsTheRoutesSecondHexAndStaysWhenTheUnitIsHeld)
{
    const int nFrom = HexIdAt(40, 40);
    CArmyUnitData& unit = Unit(nFrom);
    unit.SetRouteHex(0, HexIdAt(44, 40));
    EXPECT_EQ(UpdateNextRouteHex(&unit, route_orders::kStateThreadSlot, false), 0);
    ASSERT_NE(unit.GetNextHex(), kNoHex);
    EXPECT_TRUE(IsAdjacentHex(unit.GetNextHex(), nFrom));
    EXPECT_LT(HexDistance(unit.GetNextHex(), HexIdAt(44, 40)), 4);
    // The worker's form reads the same answer and writes nothing.
    const int nNext = unit.GetNextHex();
    unit.SetNextHex(kNoHex);
    EXPECT_EQ(ComputeNextRouteHex(&unit, route_orders::kWorkerSlot, false), nNext);
    EXPECT_EQ(unit.GetNextHex(), kNoHex);
    // A held unit keeps its next hex.
    unit.AddToGauge(1, 3);
    EXPECT_EQ(ComputeNextRouteHex(&unit, route_orders::kWorkerSlot, false), -1);
    EXPECT_EQ(UpdateNextRouteHex(&unit, route_orders::kStateThreadSlot, false), HexIdAt(44, 40));
    EXPECT_EQ(unit.GetNextHex(), kNoHex);
}

TEST_F(ArmyRouteOrdersTest, AUnitSentHomeMarchesToItsHomeCityOrStandsDownWithoutAWay)
{
    CArmyUnitData& unit = Unit(HexIdAt(40, 40));
    OrderReturnToHomeFoothold(&unit, false, false);
    EXPECT_EQ(unit.GetOrderKind(), CArmyUnitData::kOrderReturnHomeCity);
    EXPECT_EQ(unit.GetTargetKind(), 5);
    EXPECT_EQ(unit.GetTargetIndex(), 1);
    EXPECT_TRUE(IsAdjacentHex(unit.GetNextHex(), HexIdAt(40, 40)));
    EXPECT_TRUE(m_presentation.CallsNamed("QueueArmyUnitLine").empty());

    // Walled in: no way home, so it stands down on its own hex and speaks.
    const int nWalled = HexIdAt(60, 40);
    CArmyUnitData& stuck = Unit(nWalled);
    WallIn(nWalled);
    OrderReturnToHomeFoothold(&stuck, true, true);
    EXPECT_EQ(stuck.GetOrderKind(), route_orders::kOrderStandDown);
    EXPECT_EQ(stuck.GetTargetKind(), 9);
    EXPECT_EQ(stuck.GetTargetIndex(), nWalled);
    EXPECT_EQ(stuck.GetNextHex(), kNoHex);
    const auto lines = m_presentation.CallsNamed("QueueArmyUnitLine");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].m_args[1], 28);
}

} // namespace

namespace {

TEST_F(ArmyRouteOrdersTest, ASpecialForceTakesTheNearestObjectOfItsAreaElseTheNearestHeldArea)
{
    constexpr int kSpecialForce = 47;
    m_world.Force(4);
    const int nHex = HexIdAt(40, 40);
    // The unit's area, and a held area farther off with a city on its centre.
    m_world.Area(1, 1, HexIdAt(42, 40));
    Hex(nHex).SetAreaId(1);
    m_world.City(2, 4, HexIdAt(60, 40));
    m_world.Area(2, 2, HexIdAt(60, 40));
    Hex(HexIdAt(60, 40)).SetForceId(4);
    CArmyUnitData& unit = m_world.ForceArmyUnit(2, kSpecialForce, nHex);
    EXPECT_TRUE(TargetNearestAreaObject(&unit));
    EXPECT_EQ(unit.GetOrderKind(), route_orders::kOrderAttackCity);
    EXPECT_EQ(unit.GetTargetKind(), 5);
    EXPECT_EQ(unit.GetTargetIndex(), 2);

    // An object of a valid force in its own area comes first.
    const int nObjectHex = HexIdAt(44, 40);
    Hex(nObjectHex).SetAreaId(1);
    m_world.MapObject(70, nObjectHex, 5).SetForceId(4);
    EXPECT_TRUE(TargetNearestAreaObject(&unit));
    EXPECT_EQ(unit.GetOrderKind(), route_orders::kOrderAttackObject);
    EXPECT_EQ(unit.GetTargetKind(), 11);
    EXPECT_EQ(unit.GetTargetIndex(), 70);

    // An ordinary force's unit gets no such order.
    CArmyUnitData& ordinary = Unit(nHex + 3);
    EXPECT_FALSE(TargetNearestAreaObject(&ordinary));
    EXPECT_EQ(ordinary.GetOrderKind(), 1);
}

} // namespace

namespace {

TEST_F(ArmyRouteOrdersTest, AUnitWorkingAnAreaTakesItsNextHexOrStaysWhenItMayNot)
{
    m_world.Force(4);
    const int nHere = HexIdAt(40, 40);
    m_world.Area(1, 1, nHere);
    // The area: the unit's hex held by its own force, two hexes of force 4.
    m_world.Paint(40, 40, {"A.b", "..b"}, {{'A', {1, kForce, 1}}, {'b', {1, 4, 1}}});
    CArmyUnitData& unit = Unit(nHere);
    unit.SetTarget(9, nHere);
    ContinueAreaHexWork(&unit);
    EXPECT_EQ(unit.GetTargetKind(), 9);
    EXPECT_EQ(unit.GetTargetIndex(), HexIdAt(42, 40)) << "the nearest hostile hex of the area";
    // No straight line of the area leads there (a hex of no area lies in
    // between), so the choice falls back on the nearest hex, without a walk
    // to follow.
    EXPECT_EQ(unit.GetRouteHex(0), kNoHex);

    // Away from a plain target with a route under way: it keeps its work.
    unit.SetTarget(9, HexIdAt(41, 41));
    ContinueAreaHexWork(&unit);
    EXPECT_EQ(unit.GetTargetIndex(), HexIdAt(41, 41));
    // Another kind of target: nothing.
    unit.SetTarget(5, 1);
    ContinueAreaHexWork(&unit);
    EXPECT_EQ(unit.GetTargetKind(), 5);
}

} // namespace
