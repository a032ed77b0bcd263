// The troops leaves that turn a purpose into orders against one map object
// or one foothold: which objects are candidates, when a plan ends with the
// fallback to standing on a hex, and the lead unit's strength threshold.

#include "game/ai/nodes/troops/TroopsTargetNodes.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/MapData.h"
#include "tests/support/TroopsNodeTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using vexa::kBehaviorTreeFailure;
using vexa::kBehaviorTreeRunning;
using vexa::kBehaviorTreeSuccess;
using worldbuild::HexIdAt;

// Facilities: 3 and 5 buildings of category 2, 6 of category 1, 7 of
// category 3, 8 of category 4; 1 the city kind.
constexpr int kBuilding = 5;

class TroopsTargetTest : public testsupport::CTroopsNodeFixture {
protected:
    void SetUp() override
    {
        CTroopsNodeFixture::SetUp();
        MakeForces();
        m_world.City(1, kOwnForce, HexIdAt(10, 10));
        m_world.Facility(3, 2);
        m_world.Facility(kBuilding, 2).SetBuildCost(500);
        m_world.Facility(6, 1);
        m_world.Facility(7, 3);
        m_world.Facility(8, 4);
        m_pFirst = &m_world.ForceArmyUnit(4, kOwnForce, HexIdAt(20, 10), 1);
        m_pSecond = &m_world.ForceArmyUnit(6, kOwnForce, HexIdAt(21, 11), 1);
        m_pTroops = &Troops(5, {m_pFirst, m_pSecond});
    }

    CObjectData& Object(int nObject, int nHexId, int nFacility, int nOwner)
    {
        CObjectData& object = m_world.MapObject(nObject, nHexId, nFacility);
        object.SetForceId(nOwner);
        return object;
    }
    void ExpectOrders(int nOrder, int nKind, int nIndex) const
    {
        for (const CArmyUnitData* const pUnit : {m_pFirst, m_pSecond}) {
            EXPECT_EQ(pUnit->GetOrderKind(), nOrder) << pUnit->GetId();
            EXPECT_EQ(pUnit->GetTargetKind(), nKind) << pUnit->GetId();
            EXPECT_EQ(pUnit->GetTargetIndex(), nIndex) << pUnit->GetId();
        }
    }
    void ExpectStanding() const
    {
        EXPECT_EQ(m_pTroops->GetPurpose(), 7);
        EXPECT_EQ(m_pTroops->GetTargetIndex(), m_pFirst->GetHexId());
    }

    CArmyUnitData* m_pFirst = nullptr;
    CArmyUnitData* m_pSecond = nullptr;
    CTroopsData* m_pTroops = nullptr;
};

TEST_F(TroopsTargetTest, BuildingAttackTakesTheFirstEnemyBuildingOnTheRelayHexes)
{
    Object(100, HexIdAt(30, 30), 3, kOwnForce);
    Object(101, HexIdAt(31, 30), 1, kEnemyForce);
    Object(102, HexIdAt(32, 30), 6, kEnemyForce);
    Object(103, HexIdAt(33, 30), kBuilding, kEnemyForce);
    Object(104, HexIdAt(34, 30), kBuilding, kEnemyForce);
    // Own building, enemy city object, enemy building: the third is taken.
    m_pTroops->SetWaypoint(0, HexIdAt(30, 30));
    m_pTroops->SetWaypoint(1, HexIdAt(31, 30));
    m_pTroops->SetWaypoint(2, HexIdAt(40, 40));
    m_pTroops->SetWaypoint(3, HexIdAt(33, 30));
    m_pTroops->SetWaypoint(4, HexIdAt(34, 30));
    m_pTroops->SetPurpose(3);
    m_pFirst->SetRouteHex(2, 77);
    m_pFirst->SetNextHex(78);
    auto& node = MakeNode<CExecuteAttackBuildingNode>({0});
    ASSERT_EQ(RunAs(node, *m_pTroops), kBehaviorTreeRunning);
    ExpectOrders(6, 11, 103);
    EXPECT_EQ(m_pFirst->GetRouteHex(2), 48400);
    EXPECT_EQ(m_pFirst->GetNextHex(), 48400);

    // The list ends at the first none: nothing after it is looked at.
    m_pTroops->SetWaypoint(2, 48400);
    m_pFirst->SetOrderKind(1);
    EXPECT_EQ(RunAs(node, *m_pTroops), kBehaviorTreeSuccess);
    EXPECT_EQ(m_pFirst->GetOrderKind(), 1);
    for (const int nPurpose : {0, 7, 17, 18}) {
        m_pTroops->SetPurpose(nPurpose);
        EXPECT_EQ(RunAs(node, *m_pTroops), kBehaviorTreeFailure) << nPurpose;
    }
}

TEST_F(TroopsTargetTest, FacilityAttackRunsWhileTheObjectStaysAnEnemysOnItsHex)
{
    CObjectData& object = Object(120, HexIdAt(30, 30), kBuilding, kEnemyForce);
    auto& node = MakeTreeNode<CExecuteFacilityAttackNode>({});
    const auto* const pBlock =
        static_cast<const SBTExecuteFacilityAttackRuntimeData*>(m_pInstance->PeekRuntimeData(&node));
    ASSERT_NE(pBlock, nullptr);
    m_pTroops->SetPurpose(3);
    EXPECT_EQ(RunAs(node, *m_pTroops), kBehaviorTreeFailure);

    m_pTroops->SetPurpose(4);
    m_pTroops->SetTargetIndex(120);
    ASSERT_EQ(RunAs(node, *m_pTroops), kBehaviorTreeRunning);
    ExpectOrders(6, 11, 120);
    EXPECT_EQ(pBlock->m_nTargetHex, HexIdAt(30, 30));
    ASSERT_EQ(RunAs(node, *m_pTroops), kBehaviorTreeRunning);
    // The object is moved: the plan ends, the troops stand, the block is
    // reset for the next plan.
    object.SetHexId(HexIdAt(31, 30));
    EXPECT_EQ(RunAs(node, *m_pTroops), kBehaviorTreeSuccess);
    ExpectStanding();
    EXPECT_EQ(pBlock->m_nTargetTaken, 0);
    EXPECT_EQ(pBlock->m_nTargetHex, 48400);

    struct SCase {
        const char* m_pszWhat;
        int m_nLaterOwner;
        int m_nLaterFacility;
    };
    const SCase endings[] = {{"handed to a friend", kFriendForce, kBuilding},
                             {"of category 3", kEnemyForce, 7}};
    for (const SCase& c : endings) {
        object.SetForceId(kEnemyForce);
        object.SetFacilityId(kBuilding);
        m_pTroops->SetPurpose(4);
        m_pTroops->SetTargetIndex(120);
        ASSERT_EQ(RunAs(node, *m_pTroops), kBehaviorTreeRunning) << c.m_pszWhat;
        object.SetForceId(c.m_nLaterOwner);
        object.SetFacilityId(c.m_nLaterFacility);
        EXPECT_EQ(RunAs(node, *m_pTroops), kBehaviorTreeSuccess) << c.m_pszWhat;
        EXPECT_EQ(m_pTroops->GetPurpose(), 7) << c.m_pszWhat;
    }
}

TEST_F(TroopsTargetTest, FacilityAttackOnAnObjectNotHostileAtFirstEndsAtOnce)
{
    Object(120, HexIdAt(30, 30), kBuilding, kFriendForce);
    auto& node = MakeTreeNode<CExecuteFacilityAttackNode>({});
    m_pTroops->SetPurpose(4);
    m_pTroops->SetTargetIndex(120);
    m_pFirst->SetOrderKind(1);
    EXPECT_EQ(RunAs(node, *m_pTroops), kBehaviorTreeSuccess);
    ExpectStanding();
    EXPECT_EQ(m_pFirst->GetOrderKind(), 1) << "no attack order";
    // Outside a tree the node has no block: Failure, nothing written.
    m_pTroops->SetPurpose(4);
    EXPECT_EQ(RunAs(MakeNode<CExecuteFacilityAttackNode>({}), *m_pTroops), kBehaviorTreeFailure);
    EXPECT_EQ(m_pTroops->GetPurpose(), 4);
}

TEST_F(TroopsTargetTest, ConstructionOnAnEmptyHexSendsIdleUnitsHome)
{
    auto& node = MakeNode<CExecuteConstructNode>({});
    m_pTroops->SetPurpose(4);
    EXPECT_EQ(RunAs(node, *m_pTroops), kBehaviorTreeFailure);
    m_pTroops->SetPurpose(5);
    m_pTroops->SetTargetIndex(HexIdAt(30, 30));
    m_pFirst->SetOrderKind(8);
    m_pSecond->SetOrderKind(6);
    EXPECT_EQ(RunAs(node, *m_pTroops), kBehaviorTreeSuccess);
    EXPECT_EQ(m_pFirst->GetOrderKind(), 8);
    EXPECT_EQ(m_pSecond->GetOrderKind(), 11) << "sent to its home city";
    EXPECT_EQ(m_pTroops->GetPurpose(), 5);
}

TEST_F(TroopsTargetTest, ConstructionGoesOnOnlyWhileItCan)
{
    auto& node = MakeNode<CExecuteConstructNode>({});
    const int nSite = HexIdAt(30, 30);
    struct SCase {
        const char* m_pszWhat;
        int m_nOwner;
        int m_nFacility;
        int m_nHexOwner;
        int m_nFirstOrder;
        int m_nDurability;
        bool m_bGoesOn;
    };
    const SCase cases[] = {
        {"an enemy's category-4 object", kEnemyForce, 8, kEnemyForce, 1, 0, true},
        {"an enemy's building", kEnemyForce, kBuilding, kEnemyForce, 1, 0, false},
        {"own site, building, not whole", kOwnForce, kBuilding, kOwnForce, 9, 499, true},
        {"own site, building, whole", kOwnForce, kBuilding, kOwnForce, 8, 500, false},
        {"own site, nobody building", kOwnForce, kBuilding, kOwnForce, 1, 10, false},
        {"a friend's site", kOwnForce, kBuilding, kFriendForce, 8, 10, false},
    };
    for (const SCase& c : cases) {
        Object(130, nSite, c.m_nFacility, c.m_nOwner).SetDurability(c.m_nDurability);
        m_world.Hex(nSite).SetForceId(c.m_nHexOwner);
        m_pFirst->SetOrderKind(c.m_nFirstOrder);
        m_pTroops->SetPurpose(5);
        m_pTroops->SetTargetIndex(nSite);
        EXPECT_EQ(RunAs(node, *m_pTroops), c.m_bGoesOn ? kBehaviorTreeSuccess : kBehaviorTreeFailure)
            << c.m_pszWhat;
        if (c.m_bGoesOn)
            EXPECT_EQ(m_pTroops->GetPurpose(), 5) << c.m_pszWhat;
        else
            ExpectStanding();
    }
}

TEST_F(TroopsTargetTest, FootholdOccupationOrdersByCityOrGate)
{
    m_world.City(2, kEnemyForce, HexIdAt(50, 50));
    m_world.City(3, kFriendForce, HexIdAt(55, 50));
    // Gate 2 (foothold 53) belongs to the owner of its area's seat.
    m_world.Gate(2, HexIdAt(60, 50));
    m_world.Area(9, 2, HexIdAt(60, 50));
    m_world.Hex(HexIdAt(60, 50)).SetForceId(kEnemyForce);
    auto& node = MakeNode<CExecuteFootholdOccupyNode>({});
    struct SCase {
        int m_nTarget;
        int m_nOrder;
        int m_nKind;
        int m_nIndex;
        bool m_bSuccess;
    };
    const SCase cases[] = {
        {2, 4, 5, 2, true},  // an enemy city
        {53, 5, 6, 2, true}, // an enemy gate, by its number
        {1, 4, 5, 1, true},  // the troops' own city
        {3, 4, 5, 3, false}, // a friend's city: the troops stand instead
        {0, 1, 9, 0, false}, // names no foothold: no order, the troops stand
    };
    for (const SCase& c : cases) {
        for (CArmyUnitData* const pUnit : {m_pFirst, m_pSecond}) {
            pUnit->SetOrderKind(1);
            pUnit->SetTarget(9, 0);
        }
        m_pTroops->SetPurpose(2);
        m_pTroops->SetTargetIndex(c.m_nTarget);
        EXPECT_EQ(RunAs(node, *m_pTroops), c.m_bSuccess ? kBehaviorTreeSuccess : kBehaviorTreeFailure)
            << c.m_nTarget;
        ExpectOrders(c.m_nOrder, c.m_nKind, c.m_nIndex);
        if (!c.m_bSuccess) ExpectStanding();
    }
    for (const int nPurpose : {0, 7}) {
        m_pTroops->SetPurpose(nPurpose);
        m_pTroops->SetTargetIndex(2);
        EXPECT_EQ(RunAs(node, *m_pTroops), kBehaviorTreeFailure);
        EXPECT_EQ(m_pTroops->GetPurpose(), nPurpose);
    }
}

class TroopsDestructionTest : public TroopsTargetTest {
protected:
    void SetUp() override
    {
        TroopsTargetTest::SetUp();
        // The lead unit's way home crosses its own area 3, the enemy's area
        // 2 and its home city's area 1, each a strip of columns.
        PaintArea(1, 8, 13, kOwnForce);
        PaintArea(2, 14, 17, kEnemyForce);
        PaintArea(3, 18, 24, kOwnForce);
        m_pFirst->SetSoldiers(1000);
    }
    void PaintArea(int nArea, int nFirstColumn, int nLastColumn, int nOwner)
    {
        for (int nColumn = nFirstColumn; nColumn <= nLastColumn; ++nColumn)
            for (int nRow = 4; nRow <= 16; ++nRow) {
                CHexData& hex = m_world.Hex(HexIdAt(nColumn, nRow));
                hex.SetAreaId(nArea);
                hex.SetForceId(nOwner);
            }
        m_world.Area(nArea, 1, HexIdAt((nFirstColumn + nLastColumn) / 2, 10));
    }
};

TEST_F(TroopsDestructionTest, PicksAnUnguardedEnemyFacilityOnTheWayHome)
{
    auto& node = MakeNode<CTroopsOrderDesutructionFacilityNode>({});
    const int nSite = HexIdAt(15, 12);
    struct SCase {
        const char* m_pszWhat;
        int m_nFacility;
        int m_nOwner;
        int m_nHexOwner;
        int m_nGuardForce; // 0: no unit near
        int m_nGuardColumn;
        bool m_bChosen;
    };
    const SCase cases[] = {
        {"an enemy building", kBuilding, kEnemyForce, kEnemyForce, 0, 0, true},
        {"a city object", 1, kEnemyForce, kEnemyForce, 0, 0, false},
        {"an own building", kBuilding, kOwnForce, kEnemyForce, 0, 0, false},
        {"on an own hex", kBuilding, kEnemyForce, kOwnForce, 0, 0, false},
        {"a friend's building", kBuilding, kFriendForce, kFriendForce, 0, 0, false},
        {"of category 1", 6, kEnemyForce, kEnemyForce, 0, 0, false},
        {"of category 3", 7, kEnemyForce, kEnemyForce, 0, 0, false},
        {"of category 4", 8, kEnemyForce, kEnemyForce, 0, 0, false},
        {"guarded by an enemy unit", kBuilding, kEnemyForce, kEnemyForce, kEnemyForce, 17, false},
        {"beside a friend's unit", kBuilding, kEnemyForce, kEnemyForce, kFriendForce, 17, true},
        {"an enemy unit 4 hexes off", kBuilding, kEnemyForce, kEnemyForce, kEnemyForce, 19, true},
    };
    for (const SCase& c : cases) {
        Object(200, nSite, c.m_nFacility, c.m_nOwner);
        m_world.Hex(nSite).SetForceId(c.m_nHexOwner);
        if (c.m_nGuardForce != 0) m_world.ForceArmyUnit(9, c.m_nGuardForce, HexIdAt(c.m_nGuardColumn, 12));
        m_pTroops->SetPurpose(3);
        m_pTroops->SetTargetIndex(7);
        for (CArmyUnitData* const pUnit : {m_pFirst, m_pSecond}) pUnit->SetOrderKind(1);
        EXPECT_EQ(RunAs(node, *m_pTroops), c.m_bChosen ? kBehaviorTreeSuccess : kBehaviorTreeFailure)
            << c.m_pszWhat;
        if (c.m_bChosen) {
            EXPECT_EQ(m_pTroops->GetPurpose(), 4) << c.m_pszWhat;
            EXPECT_EQ(m_pTroops->GetTargetIndex(), 200) << c.m_pszWhat;
            ExpectOrders(6, 11, 200);
        } else {
            EXPECT_EQ(m_pTroops->GetPurpose(), 3) << c.m_pszWhat;
            EXPECT_EQ(m_pFirst->GetOrderKind(), 1) << c.m_pszWhat;
        }
        if (c.m_nGuardForce != 0) m_world.Hex(HexIdAt(c.m_nGuardColumn, 12)).SetArmyUnitIndex(0);
        Root().GetArmyUnit(9)->SetHexId(HexIdAt(90, 90));
    }
}

TEST_F(TroopsDestructionTest, LeadUnitMustBeStrongAndNotInFormationSeven)
{
    Object(200, HexIdAt(15, 12), kBuilding, kEnemyForce);
    auto& node = MakeNode<CTroopsOrderDesutructionFacilityNode>({});
    m_pFirst->SetSoldiers(999);
    EXPECT_EQ(RunAs(node, *m_pTroops), kBehaviorTreeFailure);
    m_pFirst->SetSoldiers(1000);
    m_world.Formation(7, false);
    m_pFirst->SetLandFormation(7);
    EXPECT_EQ(RunAs(node, *m_pTroops), kBehaviorTreeFailure);
    m_pFirst->SetLandFormation(0);
    EXPECT_EQ(RunAs(node, *m_pTroops), kBehaviorTreeSuccess);
    EXPECT_EQ(m_pTroops->GetTargetIndex(), 200);
}

} // namespace
