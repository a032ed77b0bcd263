#include "game/ai/nodes/ListPersonExtractionNode.h"

#include "game/ai/lists/HeapList.h"

#include <algorithm>
#include <vector>

vexa::BehaviorTreeStatus CListPersonExtractionNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    const vexa::BehaviorBlackboard* const pBlackboard = BlackboardOf(pInstance);
    const auto* const pSource = static_cast<const HeapPointerList*>(FindHeapList(KeyParam(0), kHeapListPersons, pInstance));
    std::int32_t nCount = 0;
    if (!pSource || !pBlackboard->GetIntByHash(KeyParam(1), nCount)) return vexa::kBehaviorTreeFailure;
    // The source is read before the output is emptied, so a tree that names
    // one list as both gets its own first (or last) n persons, not nothing.
    std::vector<void*> persons(pSource->begin(), pSource->end());
    auto* const pOutput = static_cast<HeapPointerList*>(GetOrCreateHeapList(KeyParam(3), kHeapListPersons, pInstance));
    if (!pOutput) return vexa::kBehaviorTreeFailure;
    pOutput->ClearSharedList();
    if (GetParam(2) != 0) std::reverse(persons.begin(), persons.end());
    const auto nLimit = static_cast<std::uint32_t>(nCount);
    for (void* const pPerson : persons) {
        if (pOutput->Size() >= nLimit) break;
        if (!pOutput->AppendToSharedList(pPerson)) break;
    }
    return vexa::kBehaviorTreeSuccess;
}
