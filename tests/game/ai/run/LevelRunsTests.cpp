#include "game/ai/AgentBlackboard.h"
#include "game/ai/AiManager.h"
#include "game/ai/BehaviorTreeInstance.h"
#include "game/ai/bt/BehaviorTreeInstance.h"
#include "game/ai/lists/HeapList.h"
#include "game/ai/run/LevelRuns.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/TroopsData.h"
#include "game/data/world/GorvData.h"
#include "tests/support/AiManagerTestSupport.h"
#include "tests/support/AiNodeTestSupport.h"
#include "tests/game/ai/run/AgentTestTree.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using worldbuild::HexIdAt;

// A leaf that counts its ticks, calls a hook on each and answers a fixed
// status.
class CCountingLeaf final : public vexa::CBehaviorTreeLeafNode {
public:
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance*, void* pAgent) override
    {
        ++m_nTicks;
        if (m_onTick) m_onTick(m_nTicks, pAgent);
        return m_nStatus;
    }
    const char* GetName() const override { return "CCountingLeaf"; }

    int m_nTicks = 0;
    vexa::BehaviorTreeStatus m_nStatus = vexa::kBehaviorTreeSuccess;
    std::function<void(int, void*)> m_onTick;
};

using SLeafTree = testsupport::SAgentTestTree<CCountingLeaf>;

class LevelRunsTest : public testsupport::CAiNodeFixture {
protected:
    void SetUp() override
    {
        CAiNodeFixture::SetUp();
        m_pAi = std::make_unique<testsupport::CTestAiManager>(false);
        m_pUnit = &m_world.ForceArmyUnit(1, 3, HexIdAt(10, 10));
        m_pDistrict = m_pUnit->GetLeaderPerson()->GetDistrict();
        ASSERT_NE(m_pDistrict, nullptr);
    }
    void TearDown() override
    {
        if (m_pAi) m_pAi->Get().UnregisterAll();
        m_pTree.reset();
        m_pAi.reset();
        CAiNodeFixture::TearDown();
    }

    CGorvData& Root() const { return m_world.Root(); }
    CAIManager& Ai() { return m_pAi->Get(); }

    // A caution-troops entry in pool slot n watching the unit.
    CCautionTroopsData& Caution(int n, CArmyUnitData& unit)
    {
        CCautionTroopsData& entry = *Root().GetCautionTroops(n);
        entry.SetTroopsId(n);
        entry.GetArmyUnits().AppendToSharedList(&unit);
        entry.SetWatchingDistrictId(unit.GetLeaderDistrictId());
        EXPECT_TRUE(Root().AddCautionTroops(&entry));
        return entry;
    }

    std::unique_ptr<testsupport::CTestAiManager> m_pAi;
    std::unique_ptr<SLeafTree> m_pTree;
    CArmyUnitData* m_pUnit = nullptr;
    CDistrictData* m_pDistrict = nullptr;
};

TEST_F(LevelRunsTest, DistrictTreeRunsAgainWhileItAsksForARestartAndIsCapped)
{
    m_pTree = std::make_unique<SLeafTree>(kDistrictAgentType);
    Ai().AddDistrictEntry(m_pDistrict, m_pTree->m_pInstance);
    struct Case {
        int nRestartingPasses;
        int nTicks;
    };
    // Two passes asking again give three ticks; a tree that always asks is
    // stopped after ten passes rather than hanging the AI's turn.
    const Case cases[] = {{0, 1}, {2, 3}, {1000, kMaxRestartPasses}};
    for (const Case& c : cases) {
        m_pTree->m_pLeaf->m_nTicks = 0;
        m_pTree->m_pLeaf->m_onTick = [&c](int nTick, void* pAgent) {
            if (nTick <= c.nRestartingPasses) static_cast<CDistrictData*>(pAgent)->SetRestartFlag(true);
        };
        RunDistrictAI(nullptr, *m_pDistrict);
        EXPECT_EQ(m_pTree->m_pLeaf->m_nTicks, c.nTicks) << c.nRestartingPasses;
    }
}

TEST_F(LevelRunsTest, TroopsGetAtMostTenPasses)
{
    m_pUnit->SetTroopsId(5);
    CTroopsData& troops = *Root().GetTroops(5);
    m_pTree = std::make_unique<SLeafTree>(kTroopsAgentType);
    Ai().AddTroopsEntry(&troops, m_pTree->m_pInstance);
    m_pTree->m_pLeaf->m_onTick = [](int, void* pAgent) { static_cast<CTroopsData*>(pAgent)->SetRestartFlag(true); };
    RunTroopsAI(nullptr, troops);
    EXPECT_EQ(m_pTree->m_pLeaf->m_nTicks, kMaxTroopsPasses);
    Ai().UnregisterTroops(&troops); // releases and destroys the troops' own instance
    m_pTree->m_pInstance = nullptr;
}

TEST_F(LevelRunsTest, SwitchesAndMissingInstancesStopTheRuns)
{
    m_pTree = std::make_unique<SLeafTree>(kForceAgentType);
    CForceData& force = *Root().GetForce(3);
    Ai().AddForceEntry(&force, m_pTree->m_pInstance);
    RunForceAI(nullptr, force);
    EXPECT_EQ(m_pTree->m_pLeaf->m_nTicks, 1);
    Ai().SetForceAIEnabled(&force, 0);
    RunForceAI(nullptr, force);
    Ai().SetForceAIEnabled(&force, 1);
    Ai().SetAIEnabled(0);
    RunForceAI(nullptr, force);
    EXPECT_EQ(m_pTree->m_pLeaf->m_nTicks, 1);
    Ai().SetAIEnabled(1);
    // Another force without an instance runs nothing, and nothing fails.
    RunForceAI(nullptr, *Root().GetForce(4));
    EXPECT_EQ(m_pTree->m_pLeaf->m_nTicks, 1);
}

TEST_F(LevelRunsTest, ReturningAndTransportUnitsAreNotTicked)
{
    m_pUnit->SetTroopsId(5);
    m_pTree = std::make_unique<SLeafTree>(kArmyUnitAgentType);
    Ai().AddEntry(m_pUnit, m_pTree->m_pInstance);
    RunArmyUnitAI(nullptr, *m_pUnit);
    ASSERT_EQ(m_pTree->m_pLeaf->m_nTicks, 1);
    for (const int nOrder : {kReturnHomeOrderA, kReturnHomeOrderB}) {
        m_pUnit->SetOrderKind(nOrder);
        RunArmyUnitAI(nullptr, *m_pUnit);
    }
    m_pUnit->SetOrderKind(0);
    m_pUnit->SetUnitKind(CArmyUnitData::kTransportUnit);
    RunArmyUnitAI(nullptr, *m_pUnit);
    EXPECT_EQ(m_pTree->m_pLeaf->m_nTicks, 1);
}

TEST_F(LevelRunsTest, DistrictCautionEntriesDroppedByTheTreeLeaveTheWorld)
{
    CArmyUnitData& otherUnit = m_world.ForceArmyUnit(2, 4, HexIdAt(20, 10));
    ASSERT_NE(otherUnit.GetLeaderPerson()->GetDistrictId(), m_pDistrict->GetId());
    CCautionTroopsData& kept = Caution(1, *m_pUnit);
    CCautionTroopsData& dropped = Caution(2, *m_pUnit);
    CCautionTroopsData& foreign = Caution(3, otherUnit);
    m_pTree = std::make_unique<SLeafTree>(kDistrictAgentType);
    Ai().AddDistrictEntry(m_pDistrict, m_pTree->m_pInstance);
    std::vector<void*> seen;
    m_pTree->m_pLeaf->m_onTick = [&](int, void*) {
        void* pValue = nullptr;
        ASSERT_TRUE(m_pTree->m_pInstance->GetBlackboard()->GetPointerByName(kCautionTroopsListKey, pValue));
        auto& list = *static_cast<HeapPointerList*>(pValue);
        seen.assign(list.begin(), list.end());
        list.Remove(&dropped);
    };
    RunDistrictAI(nullptr, *m_pDistrict);
    EXPECT_EQ(seen, (std::vector<void*>{&kept, &dropped}));
    EXPECT_TRUE(kept.IsValid());
    EXPECT_FALSE(dropped.IsValid());
    EXPECT_TRUE(foreign.IsValid());
}

// An entry belongs to the district that watches it, not to the district of
// the enemy units it holds: the watching district finds it in its list and
// keeps it, and the enemy district's run neither lists nor drops it.
TEST_F(LevelRunsTest, DistrictCautionEntriesBelongToTheWatchingDistrict)
{
    CArmyUnitData& enemyUnit = m_world.ForceArmyUnit(2, 4, HexIdAt(20, 10));
    CDistrictData* const pEnemyDistrict = enemyUnit.GetLeaderPerson()->GetDistrict();
    ASSERT_NE(pEnemyDistrict, m_pDistrict);
    CCautionTroopsData& entry = Caution(1, enemyUnit);
    entry.SetWatchingDistrictId(m_pDistrict->GetId());
    m_pTree = std::make_unique<SLeafTree>(kDistrictAgentType);
    Ai().AddDistrictEntry(m_pDistrict, m_pTree->m_pInstance);
    Ai().AddDistrictEntry(pEnemyDistrict, m_pTree->m_pInstance);
    std::vector<void*> seen;
    m_pTree->m_pLeaf->m_onTick = [&](int, void*) {
        void* pValue = nullptr;
        ASSERT_TRUE(m_pTree->m_pInstance->GetBlackboard()->GetPointerByName(kCautionTroopsListKey, pValue));
        const auto& list = *static_cast<const HeapPointerList*>(pValue);
        seen.assign(list.begin(), list.end());
    };
    RunDistrictAI(nullptr, *m_pDistrict);
    EXPECT_EQ(seen, std::vector<void*>{&entry});
    RunDistrictAI(nullptr, *pEnemyDistrict);
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(entry.IsValid());
}

} // namespace

namespace {

// The army-unit level shares one instance: a tree still Running for one
// unit must not resume inside that unit's path for the next one.
TEST_F(LevelRunsTest, SharedInstanceStartsFromTheRootForEachAgent)
{
    testsupport::CTestTree tree;
    tree.AddLeaf(tree.Root(), "leaf", {vexa::kBehaviorTreeRunning, vexa::kBehaviorTreeRunning});
    tree.Finish();
    ASSERT_TRUE(tree.Root()->GetBlackboardTemplate().Initialize(vexa::BlackboardSettings{}));
    vexa::BehaviorTreeInstance* const pInstance = vexa::CreateBehaviorTreeInstance(tree.Root());
    ASSERT_NE(pInstance, nullptr);
    CArmyUnitData& other = m_world.ForceArmyUnit(2, 3, HexIdAt(12, 10));
    for (CArmyUnitData* const pUnit : {m_pUnit, &other}) {
        pUnit->SetTroopsId(5);
        Ai().AddEntry(pUnit, pInstance);
    }
    RunArmyUnitAI(nullptr, *m_pUnit);
    RunArmyUnitAI(nullptr, other);
    EXPECT_EQ(tree.m_log, (std::vector<std::string>{"leaf+", "leaf", "leaf+", "leaf"}));
    Ai().UnregisterAll();
    vexa::DestroyBehaviorTreeInstance(tree.Root(), pInstance);
}

} // namespace
