#include "game/ai/nodes/ListAddNodes.h"

#include "game/ai/bt/BehaviorTreeInstance.h"
#include "game/data/world/GameData.h"

vexa::BehaviorTreeStatus CListAddPointerNode::AddPointer(vexa::BehaviorTreeInstance* pInstance, HeapListKind nKind,
                                                         bool bUnique, bool bOnlyValid) const
{
    const vexa::BehaviorBlackboard* const pBlackboard = BlackboardOf(pInstance);
    void* pElement = nullptr;
    if (!pBlackboard || !pBlackboard->GetPointerByHash(KeyParam(0), pElement)) return vexa::kBehaviorTreeFailure;
    auto* const pList = static_cast<HeapPointerList*>(GetOrCreateHeapList(KeyParam(1), nKind, pInstance));
    if (!pList) return vexa::kBehaviorTreeFailure;
    if (bOnlyValid && !IsValidRecord(GetHeapListRecord(nKind, pElement))) return vexa::kBehaviorTreeSuccess;
    if (bUnique && FindListElement(*pList, pElement)) return vexa::kBehaviorTreeSuccess;
    pList->AppendToSharedList(pElement);
    return vexa::kBehaviorTreeSuccess;
}

vexa::BehaviorTreeStatus CListAddNumberNode::AddNumber(vexa::BehaviorTreeInstance* pInstance, bool bFromVariable,
                                                       bool bUnique) const
{
    const vexa::BehaviorBlackboard* const pBlackboard = BlackboardOf(pInstance);
    if (!pBlackboard) return vexa::kBehaviorTreeFailure;
    std::int32_t nValue = GetParam(0);
    if (bFromVariable && !pBlackboard->GetIntByHash(KeyParam(0), nValue)) return vexa::kBehaviorTreeFailure;
    auto* const pList = static_cast<HeapIntList*>(GetOrCreateHeapList(KeyParam(1), kHeapListIntegers, pInstance));
    if (!pList) return vexa::kBehaviorTreeFailure;
    if (bUnique && IntListContains(*pList, nValue)) return vexa::kBehaviorTreeSuccess;
    pList->Append(nValue);
    return vexa::kBehaviorTreeSuccess;
}
