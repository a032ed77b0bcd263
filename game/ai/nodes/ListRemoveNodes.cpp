#include "game/ai/nodes/ListRemoveNodes.h"

#include "game/ai/bt/BehaviorTreeInstance.h"
#include "game/ai/lists/HeapList.h"

// The remove nodes take a pointer list of any kind.
constexpr HeapListKind kAnyPointerKind = kHeapListForces;

vexa::BehaviorTreeStatus CListRemoveNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    const vexa::BehaviorBlackboard* const pBlackboard = BlackboardOf(pInstance);
    void* pElement = nullptr;
    if (!pBlackboard || !pBlackboard->GetPointerByHash(KeyParam(0), pElement)) return vexa::kBehaviorTreeFailure;
    auto* const pList = static_cast<HeapPointerList*>(FindHeapList(KeyParam(1), kAnyPointerKind, pInstance));
    if (!pList) return vexa::kBehaviorTreeFailure;
    RemoveFirstListElement(*pList, pElement);
    return vexa::kBehaviorTreeSuccess;
}
