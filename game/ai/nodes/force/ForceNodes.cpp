#include "game/ai/nodes/force/ForceNodes.h"

#include "game/ai/AgentAccessors.h"
#include "game/ai/lists/HeapList.h"
#include "game/ai/nodes/NodeReads.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/RecordBase.h"

#include <algorithm>

using vexa::BehaviorTreeStatus;
using vexa::kBehaviorTreeFailure;
using vexa::kBehaviorTreeSuccess;
using namespace node_reads;

namespace {

constexpr int kForceListSlots = 5;
// The game's weight of a ruler's relation bonus word, in hundredths of a
// per cent.
constexpr std::int32_t kRelationWeight = 150;
// The ruler's relation bonus word is his tendency 1.
constexpr int kRelationBonusTendency = 1;

using SlotWriter = void (CForceData::*)(int, int);

void ClearSlots(CForceData* pForce, SlotWriter write)
{
    if (!pForce) return;
    for (int n = 0; n < kForceListSlots; ++n) (pForce->*write)(n, 0);
}

BehaviorTreeStatus FillSlots(vexa::BehaviorTreeInstance* pInstance, void* pContext, std::uint32_t nKey,
                             SlotWriter write)
{
    void* pEntry = nullptr;
    if (!ReadPointer(pInstance, nKey, pEntry) || !pEntry) return kBehaviorTreeFailure;
    CForceData* const pForce = GetAgentForce(pInstance, pContext);
    if (!pForce) return kBehaviorTreeFailure;
    const auto& list = *static_cast<const HeapPointerList*>(pEntry);
    int n = 0;
    for (void* const pElement : list) {
        if (n == kForceListSlots) break;
        const auto* const pOther = static_cast<const CForceData*>(pElement);
        const int nId = pOther ? std::clamp(pOther->GetId(), 0, record_ids::kMaxForce) : 0;
        (pForce->*write)(n++, nId);
    }
    return kBehaviorTreeSuccess;
}

} // namespace

BehaviorTreeStatus CClearTargetForceListNode::Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext)
{
    ClearSlots(GetAgentForce(pInstance, pContext), &CForceData::SetTargetForce);
    return kBehaviorTreeSuccess;
}

BehaviorTreeStatus CClearFriendForceListNode::Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext)
{
    ClearSlots(GetAgentForce(pInstance, pContext), &CForceData::SetFriendForce);
    return kBehaviorTreeSuccess;
}

BehaviorTreeStatus CSetTargetForceListNode::Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext)
{
    return FillSlots(pInstance, pContext, KeyParam(0), &CForceData::SetTargetForce);
}

BehaviorTreeStatus CSetFriendForceListNode::Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext)
{
    return FillSlots(pInstance, pContext, KeyParam(0), &CForceData::SetFriendForce);
}

BehaviorTreeStatus CForceSetPurposeNode::Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext)
{
    CForceData* const pForce = GetAgentForce(pInstance, pContext);
    if (!pForce || !pForce->IsValid()) return kBehaviorTreeFailure;
    pForce->SetPurpose(std::clamp(GetParam(0), -128, 127));
    return kBehaviorTreeSuccess;
}

BehaviorTreeStatus CGetMyselfForceNode::Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext)
{
    return StatusOf(WritePointer(pInstance, KeyParam(0), GetAgentForce(pInstance, pContext)));
}

std::int32_t CGetForceFriendshipNode::WeightedRelation(int nRelation, int nBonusWord)
{
    // r is at most 255 and w a signed 16-bit word: the product stays well
    // inside 32 bits.
    return nRelation * kRelationWeight * nBonusWord / 10000;
}

BehaviorTreeStatus CGetForceFriendshipNode::Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext)
{
    void* pEntry = nullptr;
    if (!ReadPointer(pInstance, KeyParam(0), pEntry) || !pEntry) return kBehaviorTreeFailure;
    const auto* const pForce = static_cast<const CForceData*>(pContext);
    if (!pForce || !pForce->IsValid()) return kBehaviorTreeFailure;
    const auto* const pOther = static_cast<const CForceData*>(pEntry);
    const CPersonData* const pRuler = pForce->GetRuler();
    const int nBonusWord = pRuler ? pRuler->GetRuleCounter(kRelationBonusTendency) : 0;
    const int nOtherId = pOther->GetId();
    const int nRelation =
        nOtherId >= 0 && nOtherId <= record_ids::kMaxForce ? pForce->GetRelation(nOtherId) : 0;
    return StatusOf(WriteInt(pInstance, KeyParam(1), WeightedRelation(nRelation, nBonusWord)));
}
