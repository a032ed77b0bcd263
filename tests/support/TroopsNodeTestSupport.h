#pragma once
// Test aids for the troops-level leaves: the AI node fixture set up as a
// troops instance ("AgentType" 2), a troops record built from army units of
// the world builder, and a tree holding one node so that a node which keeps
// runtime data finds its block in the instance.
//
//   class MyTest : public testsupport::CTroopsNodeFixture {};
//   CTroopsData& troops = Troops(5, {&unitA, &unitB});
//   auto& node = MakeTreeNode<CExecuteAttractNode>({});
//   EXPECT_EQ(RunAs(node, troops), vexa::kBehaviorTreeRunning);

#include "game/ai/AgentBlackboard.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/TroopsData.h"
#include "game/data/world/GorvData.h"
#include "tests/support/AiNodeTestSupport.h"

#include <initializer_list>
#include <vector>

namespace testsupport {

class CTroopsNodeFixture : public CAiNodeFixture {
protected:
    static constexpr int kTroopsAgentType = 2;
    // The troops' own force, an enemy and a friend allied with the own.
    static constexpr int kOwnForce = 3;
    static constexpr int kEnemyForce = 5;
    static constexpr int kFriendForce = 7;

    void MakeForces()
    {
        m_world.Force(kOwnForce).Alliance(kFriendForce, 12);
        m_world.Force(kFriendForce).Alliance(kOwnForce, 12);
        m_world.Force(kEnemyForce);
    }

    void SetUp() override
    {
        CAiNodeFixture::SetUp();
        SetInt("AgentType", kTroopsAgentType);
    }

    CGorvData& Root() const { return m_world.Root(); }

    // Troops record nTroops made of the units (in unit-id walk order); the
    // first unit's leader leads the troops.
    CTroopsData& Troops(int nTroops, std::initializer_list<CArmyUnitData*> units)
    {
        for (CArmyUnitData* const pUnit : units) pUnit->SetTroopsId(nTroops);
        CTroopsData& troops = *Root().GetTroops(nTroops);
        if (units.size() > 0) troops.SetLeaderId((*units.begin())->GetLeader());
        return troops;
    }

    // The unit's leader stands in the unit, so he leads it.
    static void PlaceLeaderInUnit(CArmyUnitData& unit)
    {
        CPersonData* const pLeader = unit.GetLeaderPerson();
        ASSERT_NE(pLeader, nullptr);
        pLeader->SetLocation(static_cast<int>(ELocationType::ArmyUnit), unit.GetId());
    }

    vexa::BehaviorTreeStatus RunAs(vexa::CBehaviorTreeNode& node, CTroopsData& troops)
    {
        return node.Execute(m_pInstance, &troops);
    }

    // A node of class T as the only leaf of a fresh tree, with a fresh
    // troops instance of that tree in place of the fixture's; owned by the
    // tree until TearDown.
    template <class T> T& MakeTreeNode(std::initializer_list<std::int32_t> words)
    {
        ReleaseHeapListEntries(*m_pInstance, kAgentType);
        vexa::DestroyBehaviorTreeInstance(m_pTree->Root(), m_pInstance);
        m_pInstance = nullptr;
        m_pTree = std::make_unique<CTestTree>();
        T* const pNode = new T;
        const std::vector<std::int32_t> block(words);
        pNode->Initialize(block.data(), static_cast<std::int32_t>(block.size()));
        m_pTree->Add(m_pTree->Root(), pNode);
        m_pTree->Finish();
        EXPECT_TRUE(m_pTree->Root()->GetBlackboardTemplate().Initialize(vexa::BlackboardSettings{}));
        m_pInstance = vexa::CreateBehaviorTreeInstance(m_pTree->Root());
        EXPECT_NE(m_pInstance, nullptr);
        EXPECT_TRUE(PrepareAgentBlackboard(*m_pInstance, kAgentType));
        SetInt("AgentType", kTroopsAgentType);
        return *pNode;
    }
};

} // namespace testsupport
