// The lure: which enemy unit it plays against, the hex it waits on in the
// enemy's path, the hex it falls back to on the threatened foothold's side,
// and the phases from set-up to arrival, including a lost enemy unit.

#include "game/ai/nodes/troops/TroopsLureNode.h"
#include "game/ai/planning/ArmyHexPlanning.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/MapData.h"
#include "game/rules/map/HexGrid.h"
#include "tests/support/TroopsNodeTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using vexa::kBehaviorTreeFailure;
using vexa::kBehaviorTreeRunning;
using vexa::kBehaviorTreeSuccess;
using worldbuild::HexIdAt;

constexpr int kWall = 9;

class TroopsLureTest : public testsupport::CTroopsNodeFixture {
protected:
    void SetUp() override
    {
        CTroopsNodeFixture::SetUp();
        MakeForces();
        m_world.Terrain(kWall, 0);
        // The threatened foothold lies north of the lure, the enemy south.
        m_world.City(2, kOwnForce, HexIdAt(30, 20));
        m_pLure = &m_world.ForceArmyUnit(4, kOwnForce, HexIdAt(30, 30));
        m_pSecond = &m_world.ForceArmyUnit(6, kOwnForce, HexIdAt(31, 31));
        m_pTroops = &Troops(5, {m_pLure, m_pSecond});
        m_pNear = &m_world.ForceArmyUnit(10, kEnemyForce, HexIdAt(30, 50));
        m_pFar = &m_world.ForceArmyUnit(11, kEnemyForce, HexIdAt(30, 60));
        PlaceLeaderInUnit(*m_pNear);
        PlaceLeaderInUnit(*m_pFar);
        m_pEntry = Root().GetCautionTroops(3);
        m_pEntry->SetTroopsId(9);
        m_pEntry->SetWordA(2); // the threatened foothold
        m_pEntry->GetArmyUnits().AppendToSharedList(m_pFar);
        m_pEntry->GetArmyUnits().AppendToSharedList(m_pNear);
        m_pTroops->SetPurpose(1);
        m_pTroops->SetTargetIndex(3);
        m_pNode = &MakeTreeNode<CExecuteAttractNode>({});
        m_pBlock = static_cast<const SBTExecuteAttractRuntimeData*>(m_pInstance->PeekRuntimeData(m_pNode));
        ASSERT_NE(m_pBlock, nullptr);
    }
    void TearDown() override
    {
        m_pEntry->Reset();
        CTroopsNodeFixture::TearDown();
    }

    vexa::BehaviorTreeStatus Tick() { return RunAs(*m_pNode, *m_pTroops); }
    bool IsOpen(int nHexId) const { return IsHexPassable(&m_world.Hex(nHexId), true, kOwnForce, false); }
    // The greatest distance from hex nFrom among the hexes within nRings of
    // the centre that pass the test; -1 when none does.
    static int FarthestDistance(int nCentre, int nRings, int nFrom, const std::function<bool(int)>& test)
    {
        qlib::ptr_list<CHexData*> hexes;
        CollectHexesInRange(nCentre, nRings, hexes);
        int nBest = -1;
        for (const CHexData* const pHex : hexes)
            if (test(pHex->GetId())) nBest = std::max(nBest, HexDistance(pHex->GetId(), nFrom));
        return nBest;
    }
    // The lure's order is a move to a hex; that hex.
    int LureGoal() const
    {
        EXPECT_EQ(m_pLure->GetOrderKind(), 1);
        EXPECT_EQ(m_pLure->GetTargetKind(), 9);
        return m_pLure->GetTargetIndex();
    }
    void ExpectFallBackHex(int nHex) const
    {
        const int nEnemy = m_pNear->GetHexId();
        const int nSector = GetHexDirectionSector(nEnemy, HexIdAt(30, 20));
        const auto qualifies = [&](int h) {
            return GetHexDirectionSector(nEnemy, h) == nSector &&
                   HexDistance(h, m_pNear->GetTargetHexId()) <= 6 && IsOpen(h) &&
                   CountRingsToForceHex(h, m_pNear->GetForce()) > 2;
        };
        EXPECT_TRUE(qualifies(nHex));
        EXPECT_EQ(HexDistance(nHex, nEnemy), FarthestDistance(m_pLure->GetHexId(), 10, nEnemy, qualifies));
    }

    CArmyUnitData* m_pLure = nullptr;
    CArmyUnitData* m_pSecond = nullptr;
    CArmyUnitData* m_pNear = nullptr;
    CArmyUnitData* m_pFar = nullptr;
    CTroopsData* m_pTroops = nullptr;
    CCautionTroopsData* m_pEntry = nullptr;
    CExecuteAttractNode* m_pNode = nullptr;
    const SBTExecuteAttractRuntimeData* m_pBlock = nullptr;
};

TEST_F(TroopsLureTest, RefusesEntriesItCannotPlayAgainst)
{
    CArmyUnitData& friendUnit = m_world.ForceArmyUnit(12, kFriendForce, HexIdAt(30, 40));
    const auto SetUnits = [&](std::initializer_list<CArmyUnitData*> units) {
        m_pEntry->GetArmyUnits().ClearSharedList();
        for (CArmyUnitData* const pUnit : units) m_pEntry->GetArmyUnits().AppendToSharedList(pUnit);
    };
    struct SCase {
        const char* m_pszWhat;
        std::function<void()> m_spoil;
        std::function<void()> m_restore;
    };
    const SCase cases[] = {
        {"an entry beyond the pool", [&] { m_pTroops->SetTargetIndex(501); },
         [&] { m_pTroops->SetTargetIndex(3); }},
        {"an entry not in use", [&] { m_pEntry->SetTroopsId(0); }, [&] { m_pEntry->SetTroopsId(9); }},
        {"an entry without units", [&] { SetUnits({}); },
         [&] {
             SetUnits({m_pFar, m_pNear});
         }},
        {"a friend's entry", [&] { SetUnits({&friendUnit}); },
         [&] {
             SetUnits({m_pFar, m_pNear});
         }},
    };
    for (const SCase& c : cases) {
        c.m_spoil();
        EXPECT_EQ(Tick(), kBehaviorTreeFailure) << c.m_pszWhat;
        EXPECT_EQ(m_pBlock->m_nStarted, 0) << c.m_pszWhat;
        EXPECT_EQ(m_pBlock->m_nPhase, 0) << c.m_pszWhat;
        c.m_restore();
    }
    EXPECT_EQ(Tick(), kBehaviorTreeRunning) << "all restored";
    // Outside a tree there is no block.
    EXPECT_EQ(RunAs(MakeNode<CExecuteAttractNode>({}), *m_pTroops), kBehaviorTreeFailure);
}

TEST_F(TroopsLureTest, ApproachWaitsOnTheFarthestOpenHexAroundTheEnemysGoal)
{
    // The enemy heads for a hex between the lure and the foothold. Its goal
    // is walled in: no route, so the lure aims at the goal itself. Part of
    // the third ring beyond it is walled too.
    const int nGoal = HexIdAt(30, 26);
    m_pNear->SetTarget(9, nGoal);
    qlib::ptr_list<CHexData*> ring;
    CollectHexesInRange(nGoal, 1, ring);
    for (CHexData* const pHex : ring) pHex->SetTerrainId(kWall);
    for (int nColumn = 27; nColumn <= 33; ++nColumn) m_world.Hex(HexIdAt(nColumn, 23)).SetTerrainId(kWall);

    ASSERT_EQ(Tick(), kBehaviorTreeRunning);
    EXPECT_EQ(m_pBlock->m_nPhase, 1);
    EXPECT_EQ(m_pBlock->m_nLuredLeaderId, m_pNear->GetLeader()) << "the nearest enemy unit is lured";
    const int nWait = LureGoal();
    EXPECT_LE(HexDistance(nWait, nGoal), 3);
    EXPECT_TRUE(IsOpen(nWait));
    EXPECT_EQ(HexDistance(nWait, m_pNear->GetHexId()),
              FarthestDistance(nGoal, 3, m_pNear->GetHexId(), [&](int h) { return IsOpen(h); }));
    EXPECT_EQ(m_pLure->GetRouteHex(0), 48400);

    // The enemy comes within four hexes: the lure falls back in the same
    // tick, and arrives later.
    m_pNear->SetHexId(HexIdAt(30, 34));
    ASSERT_EQ(Tick(), kBehaviorTreeRunning);
    EXPECT_EQ(m_pBlock->m_nPhase, 4);
    const int nBack = LureGoal();
    ExpectFallBackHex(nBack);
    m_pLure->SetHexId(nBack);
    EXPECT_EQ(Tick(), kBehaviorTreeSuccess);
    EXPECT_EQ(m_pBlock->m_nPhase, 5);
    EXPECT_EQ(Tick(), kBehaviorTreeSuccess);
}

TEST_F(TroopsLureTest, EnemyAlreadyTurnedOnTheLureSkipsTheApproach)
{
    m_pNear->SetTarget(27, m_pLure->GetId());
    // Enemy hexes across the far north: hexes within two rings of them are
    // no place to fall back to.
    for (int nColumn = 20; nColumn <= 40; ++nColumn)
        m_world.Hex(HexIdAt(nColumn, 23)).SetForceId(kEnemyForce);
    ASSERT_EQ(Tick(), kBehaviorTreeRunning);
    EXPECT_EQ(m_pBlock->m_nPhase, 4);
    ExpectFallBackHex(LureGoal());
    EXPECT_GT(HexDistance(LureGoal(), HexIdAt(30, 23)), 2);
    EXPECT_LT(m_pLure->GetTargetIndex() / 220, 30) << "towards the foothold's side, north";
}

TEST_F(TroopsLureTest, FallsBackToTheFarthestHexWhenNoneQualifies)
{
    // Walls on every hex of the foothold's side within ten rings.
    m_pNear->SetTarget(27, m_pLure->GetId());
    qlib::ptr_list<CHexData*> around;
    CollectHexesInRange(m_pLure->GetHexId(), 10, around);
    const int nSector = GetHexDirectionSector(m_pNear->GetHexId(), HexIdAt(30, 20));
    for (CHexData* const pHex : around)
        if (GetHexDirectionSector(m_pNear->GetHexId(), pHex->GetId()) == nSector) pHex->SetTerrainId(kWall);
    ASSERT_EQ(Tick(), kBehaviorTreeRunning);
    EXPECT_EQ(HexDistance(LureGoal(), m_pNear->GetHexId()),
              FarthestDistance(m_pLure->GetHexId(), 10, m_pNear->GetHexId(), [](int) { return true; }));
}

TEST_F(TroopsLureTest, LostEnemyUnitStartsOverWithTheThenNearest)
{
    m_pNear->SetTarget(9, HexIdAt(30, 40));
    ASSERT_EQ(Tick(), kBehaviorTreeRunning);
    ASSERT_EQ(m_pBlock->m_nLuredLeaderId, m_pNear->GetLeader());
    // The lured unit leaves the entry's list.
    m_pEntry->GetArmyUnits().ClearSharedList();
    m_pEntry->GetArmyUnits().AppendToSharedList(m_pFar);
    EXPECT_EQ(Tick(), kBehaviorTreeRunning);
    EXPECT_EQ(m_pBlock->m_nStarted, 0);
    EXPECT_EQ(m_pBlock->m_nPhase, 0);
    m_pFar->SetTarget(9, HexIdAt(30, 40));
    EXPECT_EQ(Tick(), kBehaviorTreeRunning);
    EXPECT_EQ(m_pBlock->m_nLuredLeaderId, m_pFar->GetLeader());
    EXPECT_EQ(m_pBlock->m_nPhase, 1);
}

} // namespace
