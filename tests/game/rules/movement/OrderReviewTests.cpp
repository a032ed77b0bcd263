#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/RecordBase.h"
#include "game/data/world/GorvData.h"
#include "game/rules/battle/ArmyUnitWorkLists.h"
#include "game/rules/map/HexGrid.h"
#include "game/rules/movement/OrderReview.h"
#include "tests/support/RuleRecorders.h"
#include "tests/game/rules/movement/MovementTestSupport.h"

#include <gtest/gtest.h>

namespace {

using worldbuild::HexIdAt;
using worldbuild::kNoHex;

constexpr int kForce = 3;
constexpr int kOtherForce = 4;
constexpr int kHomeCity = 1;
constexpr int kEventOrderEnded = 44;

class OrderReviewTest : public movementtest::CMovementTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CMovementTest::SetUp());
        m_world.City(kHomeCity, kForce, m_nHomeHex);
        m_world.Force(kOtherForce);
        m_world.Force(kForce).Relation(kOtherForce, 0);
        m_world.Force(kOtherForce).Relation(kForce, 0);
    }

    // A fighting unit of a force in the field, under an order, with its
    // next hex and no route.
    CArmyUnitData& Unit(int nUnit, int nForce, int nHex, int nOrder, int nKind, int nIndex)
    {
        CArmyUnitData& unit = m_world.ForceArmyUnit(nUnit, nForce, nHex, nForce == kForce ? kHomeCity : 0);
        Hex(nHex).SetArmyUnitIndex(nUnit);
        unit.SetOrderKind(nOrder);
        unit.SetTarget(nKind, nIndex);
        unit.SetLockedTarget(CArmyUnitData::kNoTargetKind, 0);
        for (int n = 0; n < CArmyUnitData::kRouteSlots; ++n) unit.SetRouteHex(n, kNoHex);
        unit.SetNextHex(HexIdAt(41, 40));
        unit.SetSoldiers(5000);
        unit.SetLimitedValue(80);
        return unit;
    }

    const int m_nHomeHex = HexIdAt(10, 10);
    worldbuild::CRecordingRulePresentation m_presentation;
};

TEST_F(OrderReviewTest, ACityTakenByTheOwnForceTurnsTheAttackIntoAnEntryUnlessACampaignRuns)
{
    m_world.City(2, kForce, HexIdAt(50, 40));
    CArmyUnitData& unit = Unit(1, kForce, HexIdAt(40, 40), 4, 5, 2);
    ReviewOrder(&unit);
    EXPECT_EQ(unit.GetOrderKind(), 2);
    EXPECT_EQ(unit.GetTargetIndex(), 2);

    CArmyUnitData& campaigner = Unit(2, kForce, HexIdAt(40, 44), 4, 5, 2);
    campaigner.SetCampaignId(1);
    ReviewOrder(&campaigner);
    EXPECT_NE(campaigner.GetOrderKind(), 2);
    EXPECT_NE(campaigner.GetOrderKind(), 4);
}

TEST_F(OrderReviewTest, AnAnnihilatedLockedUnitIsDroppedWithTheMapEvent)
{
    CArmyUnitData& target = Unit(2, kOtherForce, HexIdAt(42, 40), 1, 9, HexIdAt(60, 40));
    CArmyUnitData& unit = Unit(1, kForce, HexIdAt(40, 40), 1, 9, HexIdAt(45, 40));
    unit.SetLockedTarget(27, 2);
    Root().MarkArmyUnitForAnnihilation(&target);
    ReviewOrder(&unit);
    EXPECT_EQ(unit.GetLockedTargetKind(), CArmyUnitData::kNoTargetKind);
    EXPECT_EQ(unit.GetLockedTargetIndex(), 0);
    const auto events = m_presentation.CallsNamed("QueueArmyUnitEventCommand");
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0].m_args[0], 1);
    EXPECT_EQ(events[0].m_args[1], kEventOrderEnded);
}

TEST_F(OrderReviewTest, ATargetUnitTurningHomeEndsTheOrderUnlessTheUnitKeepsItsTargets)
{
    for (const bool bKeeps : {false, true}) {
        CArmyUnitData& target = Unit(2, kOtherForce, HexIdAt(45, 40), 11, 5, 0);
        (void)target;
        CArmyUnitData& unit = Unit(1, kForce, HexIdAt(40, 40), 7, 27, 2);
        unit.SetConditionFlags(bKeeps ? 8 : 0);
        unit.SetByteE(0); // no behaviour after the order
        ReviewOrder(&unit);
        EXPECT_EQ(unit.GetOrderKind(), 7) << bKeeps; // the order kind stays...
        EXPECT_EQ(unit.HasStateFlag(2), false);
        // ...but only the unit that keeps its targets still has its order
        // running: the ended one queued the map event.
        EXPECT_EQ(m_presentation.CallsNamed("QueueArmyUnitEventCommand").empty(), bKeeps) << bKeeps;
        m_presentation.Clear();
    }
}

TEST_F(OrderReviewTest, AWeakUnitThatGoesHomeByItselfIsSentHome)
{
    struct Case {
        int m_nMorale;
        int m_nSoldiers;
        int m_nConditions;
        bool m_bHome;
    };
    const Case cases[] = {
        {39, 5000, 4 | 2, true},  // weak morale, even with a route home
        {40, 999, 4 | 2, true},   // few soldiers
        {40, 1000, 4, true},      // no known route home
        {40, 1000, 4 | 2, false}, // strong enough
        {10, 10, 2, false},       // does not go home by itself
    };
    for (const Case& c : cases) {
        CArmyUnitData& unit = Unit(1, kForce, HexIdAt(40, 40), 1, 9, HexIdAt(45, 40));
        unit.SetLimitedValue(c.m_nMorale);
        unit.SetSoldiers(c.m_nSoldiers);
        unit.SetConditionFlags(c.m_nConditions);
        ReviewOrder(&unit);
        const bool bHome = unit.GetOrderKind() == 11 || unit.GetOrderKind() == 13;
        EXPECT_EQ(bHome, c.m_bHome) << c.m_nMorale << " " << c.m_nSoldiers << " " << c.m_nConditions;
    }
}

TEST_F(OrderReviewTest, AnEngagingUnitLocksOnNearHostilesOnlyWhenItsOwnTargetIsFar)
{
    struct Case {
        int m_nTargetColumn;
        bool m_bLocks;
    };
    for (const Case c : {Case{43, false}, Case{44, true}}) {
        CArmyUnitData& hostile = Unit(2, kOtherForce, HexIdAt(42, 40), 1, 9, HexIdAt(42, 40));
        (void)hostile;
        CArmyUnitData& unit = Unit(1, kForce, HexIdAt(40, 40), 1, 9, HexIdAt(c.m_nTargetColumn, 40));
        unit.SetByteD(2);
        ReviewOrder(&unit);
        EXPECT_EQ(unit.GetLockedTargetKind() == 27 && unit.GetLockedTargetIndex() == 2, c.m_bLocks)
            << c.m_nTargetColumn;
    }
}

TEST_F(OrderReviewTest, TransportsRestOnTheWayHomeAndEndOnTheirTarget)
{
    CArmyUnitData& homeward = Unit(1, kForce, HexIdAt(40, 40), 11, 5, kHomeCity);
    homeward.SetUnitKind(CArmyUnitData::kTransportUnit);
    homeward.SetNextHex(kNoHex);
    ReviewOrder(&homeward);
    EXPECT_EQ(homeward.GetOrderKind(), 13);
    EXPECT_EQ(homeward.GetTargetKind(), CArmyUnitData::kNoTargetKind);

    CArmyUnitData& arrived = Unit(2, kForce, HexIdAt(40, 44), 1, 9, HexIdAt(40, 44));
    arrived.SetUnitKind(CArmyUnitData::kTransportUnit);
    arrived.SetByteE(2); // hold its hex afterwards
    ReviewOrder(&arrived);
    EXPECT_EQ(arrived.GetOrderKind(), 13);
    EXPECT_EQ(arrived.GetTargetIndex(), HexIdAt(40, 44));
}

TEST_F(OrderReviewTest, AFinishedChainWhoseGoalIsReachedEndsQuietlyAndClearsTheGoal)
{
    m_world.Facility(3, 3).SetBuildCost(50);
    CObjectData& object = m_world.MapObject(70, HexIdAt(41, 40), 3);
    object.SetForceId(kForce);
    object.SetDurability(50);
    CArmyUnitData& unit = Unit(1, kForce, HexIdAt(40, 40), 9, 11, 70);
    unit.SetHexWordF(HexIdAt(41, 40));
    ReviewOrder(&unit);
    EXPECT_EQ(unit.GetBuildGoalHexId(), kNoHex);
    EXPECT_NE(unit.GetOrderKind(), 8);
}

TEST_F(OrderReviewTest, TheStepHandsAUnitWhoseHomeChangedHandsToItsBehaviourAfterAnOrder)
{
    CArmyUnitData& unit = Unit(1, kForce, HexIdAt(40, 40), 11, 5, kHomeCity);
    unit.SetByteE(2); // hold its hex
    Root().GetCity(kHomeCity)->SetDistrictId(kOtherForce);
    ASSERT_NE(unit.GetTargetForceId(), kForce);
    ReviewArmyUnitOrdersStep();
    EXPECT_EQ(unit.GetOrderKind(), 13);
    EXPECT_EQ(unit.GetTargetIndex(), HexIdAt(40, 40));
}

} // namespace

namespace {

TEST_F(OrderReviewTest, AUnitWithoutANextHexLocksOntoAHostileObjectOnItsWayOrEndsItsOrder)
{
    const int nBlock = HexIdAt(45, 40);
    for (const bool bObject : {true, false}) {
        if (bObject) {
            m_world.MapObject(70, nBlock, 5).SetForceId(kOtherForce);
            Hex(nBlock).SetForceId(kOtherForce);
        }
        CArmyUnitData& unit = Unit(1, kForce, HexIdAt(40, 40), 1, 9, HexIdAt(50, 40));
        unit.SetNextHex(kNoHex);
        unit.SetByteE(2); // hold the own hex after the order
        ReviewOrder(&unit);
        if (bObject) {
            EXPECT_EQ(unit.GetLockedTargetKind(), 11);
            EXPECT_EQ(unit.GetLockedTargetIndex(), 70);
            EXPECT_EQ(unit.GetOrderKind(), 1);
            Root().RemoveMapObject(Root().GetObject(70));
            Hex(nBlock).SetObjectId(0, false);
            Hex(nBlock).SetForceId(0);
        } else {
            EXPECT_EQ(unit.GetLockedTargetKind(), CArmyUnitData::kNoTargetKind);
            EXPECT_EQ(unit.GetOrderKind(), 13); // ended: it holds its hex
            EXPECT_EQ(unit.GetTargetIndex(), HexIdAt(40, 40));
        }
    }
}

} // namespace

namespace {

// A march through a gate of the unit's own force whose far side is held:
// hostile units on the hex beyond the gate and on an exit next to it end
// the order; the hex beyond alone does not.
TEST_F(OrderReviewTest, AGateWhoseFarSideIsHeldEndsTheMarch)
{
    const int nHere = HexIdAt(40, 40);
    const int nGate = HexIdAt(41, 40);
    m_world.Gate(1, nGate);
    Root().GetObject(record_ids::kFirstGateFootholdId)->SetForceId(kForce);
    Hex(nGate).SetForceId(kForce);
    const int nBeyond = GetNeighborHexId(nGate, GetNeighborDirection(nHere, nGate));
    int nBeside = kNoHex;
    for (int nDirection = 1; nDirection <= 6 && nBeside == kNoHex; ++nDirection) {
        const int nHex = GetNeighborHexId(nBeyond, nDirection);
        if (nHex != nGate && IsAdjacentHex(nHex, nGate)) nBeside = nHex;
    }
    ASSERT_NE(nBeside, kNoHex);
    for (const bool bBesideHeld : {false, true}) {
        Unit(2, kOtherForce, nBeyond, 13, 9, nBeyond);
        if (bBesideHeld) Unit(3, kOtherForce, nBeside, 13, 9, nBeside);
        CArmyUnitData& unit = Unit(1, kForce, nHere, 1, 9, HexIdAt(50, 40));
        unit.SetNextHex(nGate);
        unit.SetByteE(2); // hold the own hex after the order
        ReviewOrder(&unit);
        EXPECT_EQ(unit.GetOrderKind(), bBesideHeld ? 13 : 1) << bBesideHeld;
    }
}

} // namespace
