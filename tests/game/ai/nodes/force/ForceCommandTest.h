#pragma once
// The world of the force tree's command leaves: the node fixture's world
// with the command action registry made, "AgentType" 4 and force 3 as the
// agent, and a view of the actions the leaves issue.

#include "game/data/records/CmdAction.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/rules/orders/CmdActionRegistry.h"
#include "tests/support/AiNodeTestSupport.h"
#include "tests/support/RuleRecorders.h"

#include <vector>

namespace forcetest {

class CForceCommandTest : public testsupport::CAiNodeFixture {
protected:
    static constexpr int kOwnForce = 3;
    static constexpr int kOtherForce = 5;
    static constexpr int kOwnCity = 1;
    static constexpr int kOtherCity = 2;
    static constexpr int kOwnHex = worldbuild::HexIdAt(10, 10);
    static constexpr int kOtherHex = worldbuild::HexIdAt(20, 10);
    static constexpr int kOfficerId = 10;

    void SetUp() override
    {
        CAiNodeFixture::SetUp();
        m_world.ResetWorld();
        SetInt("AgentType", 4);
        m_pForce = &m_world.Force(kOwnForce).Record();
        District(kOwnForce).SetPoints(10);
    }

    // Force 3 holds columns 0..14 of rows 0..29 with city 1 (its seat, area
    // 1), force 5 the columns 15..29 with city 2 (its seat, area 2); both
    // rulers stand at home in their seat, both districts have 10 commands,
    // and officer 10 of force 3 is at home in city 1.
    void BuildTwoForces()
    {
        m_world.Force(kOtherForce);
        for (int nRow = 0; nRow < 30; ++nRow) {
            for (int nColumn = 0; nColumn < 30; ++nColumn)
                m_world.Hex(worldbuild::HexIdAt(nColumn, nRow))
                    .SetForceId(nColumn < 15 ? kOwnForce : kOtherForce);
        }
        for (const int nForce : {kOwnForce, kOtherForce}) {
            const int nSeat = nForce == kOwnForce ? kOwnCity : kOtherCity;
            const int nHex = nForce == kOwnForce ? kOwnHex : kOtherHex;
            m_world.City(nSeat, nForce, nHex);
            m_world.Area(nSeat, nSeat, nHex);
            CPersonData& ruler = *Root().GetForce(nForce)->GetRuler();
            ruler.SetHomeFoothold(worldbuild::kHomeCity, nSeat);
            ruler.SetLocation(worldbuild::kHomeCity, nSeat);
            District(nForce).SetPoints(10);
        }
        m_world.Officer(kOfficerId, kOfficerId, kOwnForce, kOwnCity);
    }
    CPersonData& Officer() const { return *Root().FindPerson(kOfficerId); }
    CForceData& Other() const { return *Root().GetForce(kOtherForce); }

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
