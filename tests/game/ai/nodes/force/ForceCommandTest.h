#pragma once
// The world of the force tree's command leaves: the node fixture's world
// with the command action registry made, "AgentType" 4 and force 3 as the
// agent, and a view of the actions the leaves issue.

#include "game/data/records/CmdAction.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/PersonData.h"
#include "game/rules/orders/CmdActionRegistry.h"
#include "tests/support/AiNodeTestSupport.h"
#include "tests/support/RuleRecorders.h"

#include <vector>

namespace forcetest {

class CForceCommandTest : public testsupport::CAiNodeFixture {
protected:
    static constexpr int kOwnForce = 3;

    void SetUp() override
    {
        CAiNodeFixture::SetUp();
        m_world.ResetWorld();
        SetInt("AgentType", 4);
        m_pForce = &m_world.Force(kOwnForce).Record();
        District(kOwnForce).SetPoints(10);
    }

    CGorvData& Root() const { return m_world.Root(); }
    CDistrictData& District(int nId) const { return *Root().GetDistrict(nId); }
    CPersonData& Ruler() const { return *m_pForce->GetRuler(); }

    vexa::BehaviorTreeStatus RunAsForce(vexa::CBehaviorTreeNode& node, void* pAgent)
    {
        return node.Execute(m_pInstance, pAgent);
    }
    vexa::BehaviorTreeStatus RunAsForce(vexa::CBehaviorTreeNode& node) { return RunAsForce(node, m_pForce); }

    // The registry's actions of a kind, in id order.
    std::vector<CCmdAction*> Actions(int nKind) const
    {
        std::vector<CCmdAction*> actions;
        for (const auto& entry : Root().GetOrderRegistry()->GetIdMap())
            if (entry.second->GetKind() == nKind) actions.push_back(entry.second);
        return actions;
    }
    static std::vector<int> Members(const CCmdAction& action)
    {
        return {action.GetMembers().begin(), action.GetMembers().end()};
    }

    worldbuild::CRecordingRuleDialogs m_dialogs;
    worldbuild::CRecordingRulePresentation m_presentation;
    CForceData* m_pForce = nullptr;
};

} // namespace forcetest
