#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/TroopsData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/map/HexGrid.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

namespace {

using worldbuild::HexIdAt;
using worldbuild::kNoHex;

constexpr int kForce = 3;
constexpr int kOtherForce = 4;

class ArmyOrdersTest : public worldbuild::CWorldBuilderTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CWorldBuilderTest::SetUp());
        m_pUnit = &m_world.ForceArmyUnit(1, kForce, HexIdAt(10, 10));
        Route({});
    }

    CArmyUnitData& Unit() const { return *m_pUnit; }

    // The route's five entries from the list, the rest empty.
    void Route(std::initializer_list<int> hexes) const
    {
        int n = 0;
        for (const int nHex : hexes) Unit().SetRouteHex(n++, nHex);
        for (; n < CArmyUnitData::kRouteSlots; ++n) Unit().SetRouteHex(n, kNoHex);
    }
    std::array<int, 5> RouteNow() const
    {
        std::array<int, 5> route{};
        for (int n = 0; n < 5; ++n) route[static_cast<std::size_t>(n)] = Unit().GetRouteHex(n);
        return route;
    }

    CArmyUnitData* m_pUnit = nullptr;
};

// --- Targets ---

TEST_F(ArmyOrdersTest, TargetHexAndForceOfEveryKind)
{
    const int nCityHex = HexIdAt(30, 30);
    const int nGateHex = HexIdAt(40, 30);
    const int nObjectHex = HexIdAt(50, 30);
    const int nOtherUnitHex = HexIdAt(60, 30);
    m_world.City(1, kOtherForce, nCityHex);
    m_world.Force(kOtherForce);
    m_world.Gate(2, nGateHex);
    m_world.MapObject(70, nObjectHex, 5).SetForceId(7);
    m_world.ForceArmyUnit(2, kOtherForce, nOtherUnitHex);
    Hex(HexIdAt(5, 5)).SetForceId(9);

    struct Case {
        int m_nKind;
        int m_nIndex;
        int m_nHex;
        int m_nForce;
    };
    const Case cases[] = {
        {5, 1, nCityHex, kOtherForce},
        {6, 2, nGateHex, Root().GetGate(2)->GetForceId()},
        {9, HexIdAt(5, 5), HexIdAt(5, 5), 9},
        {9, 50000, 50000, Hex(0).GetForceId()}, // the index itself, even beyond the map
        {11, 70, nObjectHex, 7},
        {27, 2, nOtherUnitHex, kOtherForce},
        {255, 1, kNoHex, 0},
        {3, 1, kNoHex, 0},
    };
    for (const Case& c : cases) {
        Unit().SetTarget(c.m_nKind, c.m_nIndex);
        EXPECT_EQ(Unit().GetTargetHexId(), c.m_nHex) << "kind " << c.m_nKind;
        EXPECT_EQ(Unit().GetTargetForceId(), c.m_nForce) << "kind " << c.m_nKind;
        Unit().SetLockedTarget(c.m_nKind, c.m_nIndex);
        EXPECT_EQ(Unit().GetLockedTargetHexId(), c.m_nHex) << "locked kind " << c.m_nKind;
    }
}

// --- Route advance ---

TEST_F(ArmyOrdersTest, ReachedWaypointsShiftOut)
{
    const int h = Unit().GetHexId();
    const int a = HexIdAt(12, 10);
    const int b = HexIdAt(14, 10);
    Unit().SetTarget(9, HexIdAt(40, 40));

    Route({h, a, b});
    EXPECT_EQ(Unit().AdvanceRoute(), a);
    EXPECT_EQ(RouteNow(), (std::array<int, 5>{a, b, kNoHex, kNoHex, kNoHex}));

    // Not on the first waypoint: nothing moves.
    EXPECT_EQ(Unit().AdvanceRoute(), a);
    EXPECT_EQ(RouteNow(), (std::array<int, 5>{a, b, kNoHex, kNoHex, kNoHex}));

    // The last waypoint reached: the route empties and the target leads.
    Route({h});
    EXPECT_EQ(Unit().AdvanceRoute(), HexIdAt(40, 40));
    EXPECT_EQ(RouteNow(), (std::array<int, 5>{kNoHex, kNoHex, kNoHex, kNoHex, kNoHex}));

    // A full route moves up by one and its last slot empties.
    Route({h, a, b, a, b});
    EXPECT_EQ(Unit().AdvanceRoute(), a);
    EXPECT_EQ(RouteNow(), (std::array<int, 5>{a, b, a, b, kNoHex}));
}

TEST_F(ArmyOrdersTest, LockedTargetOverridesWaypointsExceptOnTheWayHome)
{
    const int a = HexIdAt(12, 10);
    const int nEnemyHex = HexIdAt(15, 15);
    const int nHomeHex = HexIdAt(3, 3);
    m_world.ForceArmyUnit(2, kOtherForce, nEnemyHex);
    m_world.City(1, kForce, nHomeHex);
    Route({a});
    Unit().SetTarget(5, 1);
    Unit().SetLockedTarget(27, 2);
    Unit().SetOrderKind(7);
    EXPECT_EQ(Unit().AdvanceRoute(), nEnemyHex);

    for (const int nOrder : {CArmyUnitData::kOrderReturnHomeCity, CArmyUnitData::kOrderReturnHomeGate}) {
        Unit().SetOrderKind(nOrder);
        EXPECT_EQ(Unit().AdvanceRoute(), nHomeHex) << "order " << nOrder << " heads for its own target";
    }

    // A locked target that is gone: the first waypoint as it was.
    Unit().SetOrderKind(7);
    Root().GetArmyUnit(2)->SetUnitKind(0);
    EXPECT_EQ(Unit().AdvanceRoute(), a);
    Unit().SetLockedTarget(255, 0);
    EXPECT_EQ(Unit().AdvanceRoute(), a);
}

// --- Work orders ---

class ArmyWorkOrderTest : public ArmyOrdersTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ArmyOrdersTest::SetUp());
        m_pHome = &m_world.City(1, kForce, HexIdAt(2, 2));
        m_world.LeaderOf(1).SetHomeFoothold(worldbuild::kHomeCity, 1);
        m_world.Facility(4, 1).SetPrice(500);
        m_pHome->SetGold(500);
        ASSERT_EQ(m_pHome->GetGold(), 500);
        Unit().SetOrderKind(8);
        Unit().SetByteH(4); // the facility to build
        Unit().SetTarget(9, m_nSite);
    }

    const int m_nSite = HexIdAt(11, 10);
    CCityData* m_pHome = nullptr;
};

TEST_F(ArmyWorkOrderTest, ReadyToStartFacilityOnlyWhenEverythingHolds)
{
    ASSERT_TRUE(IsAdjacentHex(Unit().GetHexId(), m_nSite));
    EXPECT_TRUE(Unit().IsReadyToStartFacility());

    struct Case {
        const char* m_pszWhat;
        std::function<void()> m_spoil;
    };
    const Case cases[] = {
        {"stock one below the price", [this] { m_pHome->SetGold(499); }},
        {"a unit on the site", [this] { Hex(m_nSite).SetArmyUnitIndex(7); }},
        {"an object on the site", [this] { Hex(m_nSite).SetObjectId(80, false); }},
        {"a waypoint left", [this] { Unit().SetRouteHex(3, HexIdAt(0, 0)); }},
        {"a gauge", [this] { Unit().AddToGauge(1, 5); }},
        {"held out of work", [this] { Unit().SetConditionFlags(1); }},
        {"not next to the site", [this] { Unit().SetTarget(9, HexIdAt(13, 10)); }},
        {"another order", [this] { Unit().SetOrderKind(1); }},
        {"a target that is no hex", [this] { Unit().SetTarget(11, m_nSite); }},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        c.m_spoil();
        EXPECT_FALSE(Unit().IsReadyToStartFacility()) << c.m_pszWhat;
    }
}

TEST_F(ArmyWorkOrderTest, ReadyToBuildAndWorkOnAnObject)
{
    CObjectData& object = m_world.MapObject(80, m_nSite, 4);
    m_world.Facility(4, 1).SetBuildCost(300);
    Unit().SetOrderKind(9);
    Unit().SetTarget(11, 80);
    object.SetDurability(299);
    EXPECT_TRUE(Unit().IsReadyToBuildObject());
    object.SetDurability(300);
    EXPECT_FALSE(Unit().IsReadyToBuildObject()) << "already built";
    object.SetDurability(0);
    Unit().SetRouteHex(0, HexIdAt(0, 0));
    EXPECT_FALSE(Unit().IsReadyToBuildObject()) << "still on its way";
    Unit().SetRouteHex(0, kNoHex);

    Unit().SetOrderKind(10);
    EXPECT_TRUE(Unit().IsReadyToWorkOnObject());
    EXPECT_FALSE(Unit().IsReadyToBuildObject());
    Unit().SetRouteHex(1, HexIdAt(0, 0));
    EXPECT_TRUE(Unit().IsReadyToWorkOnObject()) << "only the first waypoint counts";
    Unit().AddToGauge(2, 1);
    EXPECT_FALSE(Unit().IsReadyToWorkOnObject());
}

TEST_F(ArmyOrdersTest, ClosingOnTargetForAFireAttack)
{
    const int nCityHex = HexIdAt(30, 30);
    m_world.City(1, kOtherForce, nCityHex);
    m_world.Force(kOtherForce);
    Root().GetObject(1)->SetForceId(kOtherForce);
    Unit().SetOrderKind(16);
    Unit().SetTarget(5, 1);

    struct Case {
        int m_nDistance;
        bool m_bClosing;
    };
    for (const Case c : {Case{1, false}, Case{2, true}, Case{3, false}}) {
        const int nHex = HexIdAt(30, 30 - c.m_nDistance);
        ASSERT_EQ(HexDistance(nHex, nCityHex), c.m_nDistance);
        Unit().SetHexId(nHex);
        EXPECT_EQ(Unit().IsClosingOnTarget(), c.m_bClosing) << "city at distance " << c.m_nDistance;
    }

    Unit().SetHexId(HexIdAt(30, 28));
    Unit().SetRouteHex(4, HexIdAt(0, 0));
    EXPECT_FALSE(Unit().IsClosingOnTarget()) << "a waypoint left";
    Unit().SetRouteHex(4, kNoHex);
    Hex(nCityHex).SetConditionTime(5);
    EXPECT_FALSE(Unit().IsClosingOnTarget()) << "the place burns";
    Hex(nCityHex).SetConditionTime(0);
    Root().GetObject(1)->SetForceId(kForce);
    EXPECT_FALSE(Unit().IsClosingOnTarget()) << "the unit's own city";
    Root().GetObject(1)->SetForceId(kOtherForce);
    Unit().AddToGauge(0, 1);
    EXPECT_FALSE(Unit().IsClosingOnTarget());
    Unit().AddToGauge(0, -1);
    Unit().SetConditionFlags(1);
    EXPECT_TRUE(Unit().IsClosingOnTarget()) << "the condition flags are not asked";

    // A plain hex is fired at from the next hex.
    Unit().SetTarget(9, HexIdAt(60, 60));
    Unit().SetHexId(HexIdAt(60, 59));
    EXPECT_TRUE(Unit().IsClosingOnTarget());
    Unit().SetHexId(HexIdAt(60, 58));
    EXPECT_FALSE(Unit().IsClosingOnTarget());
}

TEST_F(ArmyOrdersTest, SmallOrderQueries)
{
    Unit().SetConditionFlags(0b1000'0100);
    EXPECT_TRUE(Unit().HasConditionFlag(2));
    EXPECT_TRUE(Unit().HasConditionFlag(7));
    EXPECT_FALSE(Unit().HasConditionFlag(3));
    EXPECT_FALSE(Unit().HasConditionFlag(8));
    EXPECT_FALSE(Unit().HasConditionFlag(-1));

    for (const int nOrder : {1, 4, 5, 6, 7}) {
        Unit().SetOrderKind(nOrder);
        EXPECT_FALSE(Unit().HasOrderOtherThanMoveOrAttack()) << nOrder;
    }
    for (const int nOrder : {0, 2, 3, 8, 13, 16}) {
        Unit().SetOrderKind(nOrder);
        EXPECT_TRUE(Unit().HasOrderOtherThanMoveOrAttack()) << nOrder;
    }

    Unit().SetNextHex(HexIdAt(3, 4));
    EXPECT_EQ(Unit().GetNextHexRecord(), &Hex(HexIdAt(3, 4)));
    Unit().SetNextHex(kNoHex);
    EXPECT_EQ(Unit().GetNextHexRecord(), &Hex(0));
    Unit().SetHexWordF(HexIdAt(5, 6));
    EXPECT_EQ(Unit().GetBuildGoalHex(), &Hex(HexIdAt(5, 6)));
}

TEST_F(ArmyOrdersTest, TroopsHaveAFieldUnitUnlessAllAreHomeOrMarked)
{
    CTroopsData& troops = *Root().GetTroops(5);
    Unit().SetTroopsId(5);
    m_world.City(1, kForce, HexIdAt(2, 2));
    m_world.LeaderOf(1).SetHomeFoothold(worldbuild::kHomeCity, 1);
    EXPECT_TRUE(troops.HasFieldArmyUnit());
    Unit().SetHexId(HexIdAt(2, 2)); // garrisoned in its home city
    EXPECT_FALSE(troops.HasFieldArmyUnit());
}

} // namespace
