#include "game/ai/nodes/force/StrategyCommandNodes.h"

#include "game/ai/nodes/NodeReads.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/ItemData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PersonalityData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/orders/CmdActionIssue.h"
#include "game/rules/orders/CmdActionRequests.h"
#include "game/rules/persons/PostAssignment.h"

#include <algorithm>
#include <array>

using namespace node_reads;
using vexa::BehaviorTreeStatus;
using vexa::kBehaviorTreeFailure;
using vexa::kBehaviorTreeSuccess;

namespace {

// The commands a district must still be able to give for each command of
// this unit.
constexpr int kStrategyMinimum = 1;
constexpr int kSearchMinimum = 1;
constexpr int kItemMinimum = 1;
constexpr int kLearnMinimum = 1;

constexpr int kDualDestruction = 10;
constexpr int kUnattendedHome = 11;

// The valid record under the key as a world record; null when the key is
// missing or the record is not valid.
IGameData* ReadValidGameRecord(const vexa::BehaviorTreeInstance* pInstance, std::uint32_t nKey)
{
    return ReadValidRecord<IGameData>(pInstance, nKey);
}

bool HasCommandsLeft(const CDistrictData* pDistrict, int nMinimum)
{
    return pDistrict && pDistrict->GetPoints() >= nMinimum;
}

bool IsCityFootholdId(int nFootholdId)
{
    return nFootholdId >= 1 && nFootholdId <= record_ids::kMaxCity;
}

} // namespace

template <int nKind, int nWords>
BehaviorTreeStatus CStrategyCommandNode<nKind, nWords>::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    const CForceData* const pOwn = ReadValidRecord<CForceData>(pInstance, this->KeyParam(0));
    CPersonData* const pExecutor = ReadValidRecord<CPersonData>(pInstance, this->KeyParam(1));
    IGameData* pFirst = ReadValidGameRecord(pInstance, this->KeyParam(2));
    IGameData* const pSecond =
        nKind == kDualDestruction ? ReadValidGameRecord(pInstance, this->KeyParam(3)) : nullptr;
    if (!pOwn || !pExecutor || !pFirst || (nKind == kDualDestruction && !pSecond))
        return kBehaviorTreeFailure;
    if constexpr (nKind == kUnattendedHome) {
        // The target must be a foothold, and of the footholds a city.
        const auto* const pFoothold = dynamic_cast<const CFootholdData*>(pFirst);
        if (!pFoothold || !IsCityFootholdId(pFoothold->GetFootholdId())) return kBehaviorTreeFailure;
        pFirst = pFoothold->GetCity();
    }
    if (!HasCommandsLeft(pExecutor->GetDistrict(), kStrategyMinimum)) return kBehaviorTreeFailure;
    IssueTargetedOrder({nKind, pExecutor, pFirst, pSecond}, 0);
    return kBehaviorTreeSuccess;
}

template class CStrategyCommandNode<10, 4>;
template class CStrategyCommandNode<11, 3>;
template class CStrategyCommandNode<12, 3>;
template class CStrategyCommandNode<13, 3>;
template class CStrategyCommandNode<14, 3>;

BehaviorTreeStatus CCommandExecutionSearchNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    CAreaData* const pArea = ReadValidRecord<CAreaData>(pInstance, KeyParam(0));
    CPersonData* const pExecutor = ReadValidRecord<CPersonData>(pInstance, KeyParam(1));
    if (!pArea || !pExecutor) return kBehaviorTreeFailure;
    const AreaOrderRequest request{pArea, pExecutor};
    if (!IsAreaOrderRequestComplete(request)) return kBehaviorTreeFailure;
    if (!HasCommandsLeft(pExecutor->GetDistrict(), kSearchMinimum)) return kBehaviorTreeFailure;
    IssueAreaOrder(request, 0);
    return kBehaviorTreeSuccess;
}

BehaviorTreeStatus CCommandExecutionItemNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    CPersonData* const pReceiver = ReadValidRecord<CPersonData>(pInstance, KeyParam(0));
    CItemData* const pItem = ReadValidRecord<CItemData>(pInstance, KeyParam(1));
    const CGorvData* const pRoot = GetGorvData();
    if (!pReceiver || !pItem || !pRoot) return kBehaviorTreeFailure;
    const CPersonData* const pHolder = pRoot->FindPerson(pItem->GetHolderPerson());
    if (!HasCommandsLeft(pHolder ? pHolder->GetDistrict() : nullptr, kItemMinimum))
        return kBehaviorTreeFailure;
    ItemGrantRequest request{pReceiver, pItem};
    return StatusOf(request.Execute() != 0);
}

BehaviorTreeStatus CCommandExecutionLearnNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    CPersonData* const pPerson = ReadValidRecord<CPersonData>(pInstance, KeyParam(0));
    CGemData* const pGem = ReadValidRecord<CGemData>(pInstance, KeyParam(1));
    const CGorvData* const pRoot = GetGorvData();
    if (!pPerson || !pGem || !pRoot) return kBehaviorTreeFailure;
    if (!HasCommandsLeft(pPerson->GetDistrict(), kLearnMinimum)) return kBehaviorTreeFailure;
    int nKnown = 0;
    while (nKnown < CPersonData::kTacticsSlots) {
        const int nId = pPerson->GetTacticsId(nKnown);
        if (!IsValidRecord(pRoot->GetTactics(nId > record_ids::kMaxTactics ? 0 : nId))) break;
        ++nKnown;
    }
    if (nKnown == CPersonData::kTacticsSlots) return kBehaviorTreeFailure;
    LearnTacticsRequest request{pPerson, pGem, nullptr, pPerson->GetForce()};
    return StatusOf(request.Execute() != 0);
}

BehaviorTreeStatus CCommandExecutionExpansionNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    CForceData* const pForce = ReadValidRecord<CForceData>(pInstance, KeyParam(0));
    if (!pForce) return kBehaviorTreeFailure;
    CForceData& force = *pForce;
    const int nRaises = force.GetFreeGroupCapacity();
    const CPersonData* const pRuler = force.GetRuler();
    const CDoctrineData* const pDoctrine = pRuler ? pRuler->GetDoctrine() : nullptr;
    if (nRaises <= 0 || !IsValidRecord(pDoctrine)) return kBehaviorTreeSuccess;
    for (int nDone = 0; nDone < nRaises && force.GetFreeGroupCapacity() > 0; ++nDone) {
        int nChosen = -1;
        int nLargestGap = 0;
        for (int nGroup = 0; nGroup < CDoctrineData::kGroupCount; ++nGroup) {
            const int nGap = pDoctrine->GetGroupTarget(nGroup) - force.GetGroupValue(nGroup);
            if (nGap > nLargestGap) {
                nLargestGap = nGap;
                nChosen = nGroup;
            }
        }
        if (nChosen < 0) break;
        // A group already at the largest count keeps it; the raise still
        // counts towards the limit, so the loop ends.
        force.SetGroupPoints(nChosen, std::min(force.GetGroupPoints(nChosen) + 1, kMaxGroupCount));
    }
    return kBehaviorTreeSuccess;
}

BehaviorTreeStatus CCommandExecutionGovernmentAutoNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    CForceData* const pForce = ReadValidRecord<CForceData>(pInstance, KeyParam(0));
    if (!pForce) return kBehaviorTreeFailure;
    std::array<qlib::ptr_list<CPersonData*>, 5> groups;
    const CPersonData* const pChosen = pForce->SelectGroupCandidate(groups);
    OfficerGroupRequest request;
    request.m_pForce = pForce;
    request.m_nStrategistId = IsValidRecord(pChosen) ? pChosen->GetPersonId() : 0;
    for (std::size_t nGroup = 0; nGroup < groups.size(); ++nGroup) {
        for (const CPersonData* const pPerson : groups[nGroup])
            if (pPerson) request.m_groups[nGroup].Append(pPerson->GetPersonId());
    }
    request.Apply(0);
    return kBehaviorTreeSuccess;
}

BehaviorTreeStatus CCommandExecutionPostAutoNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    const CForceData* const pForce = ReadValidRecord<CForceData>(pInstance, KeyParam(0));
    if (!pForce) return kBehaviorTreeFailure;
    qlib::ptr_list<CPersonData*> changed;
    ReassignPostsAutomatically(pForce, changed);
    return kBehaviorTreeSuccess;
}
