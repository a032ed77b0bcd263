#include "game/ai/nodes/ListGetItemByIndex.h"

#include "game/ai/lists/HeapList.h"

vexa::BehaviorTreeStatus CListGetItemByIndex::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    vexa::BehaviorBlackboard* const pBlackboard = BlackboardOf(pInstance);
    std::int32_t nIndex = 0;
    if (!pBlackboard || !pBlackboard->GetIntByHash(KeyParam(2), nIndex)) return vexa::kBehaviorTreeFailure;
    const HeapListKind nKind = GetParam(0);
    if (!IsHeapListKind(nKind)) return vexa::kBehaviorTreeFailure;
    void* const pList = FindHeapList(KeyParam(1), nKind, pInstance);
    if (!pList) {
        if (nKind == kHeapListPersons) pBlackboard->SetPointerByHash(KeyParam(3), nullptr);
        return vexa::kBehaviorTreeFailure;
    }
    if (nIndex >= 0) {
        std::int32_t nAt = 0;
        if (nKind == kHeapListIntegers) {
            for (const int nValue : *static_cast<const HeapIntList*>(pList)) {
                if (nAt++ == nIndex)
                    return pBlackboard->SetIntByHash(KeyParam(3), nValue) ? vexa::kBehaviorTreeSuccess : vexa::kBehaviorTreeFailure;
            }
        } else {
            for (void* const pElement : *static_cast<const HeapPointerList*>(pList)) {
                if (nAt++ == nIndex)
                    return pBlackboard->SetPointerByHash(KeyParam(3), pElement) ? vexa::kBehaviorTreeSuccess
                                                                                 : vexa::kBehaviorTreeFailure;
            }
        }
    }
    pBlackboard->SetPointerByHash(KeyParam(3), nullptr);
    return vexa::kBehaviorTreeFailure;
}
