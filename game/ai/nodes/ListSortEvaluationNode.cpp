#include "game/ai/nodes/ListSortEvaluationNode.h"

#include "game/ai/lists/HeapList.h"
#include "game/data/world/GameData.h"

namespace {

std::int32_t EvalValueOf(HeapListKind nKind, const void* pElement)
{
    const IGameData* const pRecord = GetHeapListRecord(nKind, pElement);
    return pRecord ? pRecord->GetEvalValue() : 0;
}

} // namespace

vexa::BehaviorTreeStatus CListSortEvaluationNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    const HeapListKind nKind = GetParam(0);
    if (!IsHeapListKind(nKind) || nKind == kHeapListIntegers) return vexa::kBehaviorTreeFailure;
    auto* const pList = static_cast<HeapPointerList*>(FindHeapList(KeyParam(1), nKind, pInstance));
    if (!pList) return vexa::kBehaviorTreeFailure;
    // A stable insertion sort with a strict comparison: records of equal
    // value keep their order.
    const bool bAscending = GetParam(2) == 0;
    pList->Sort([nKind, bAscending](void* pA, void* pB) {
        const std::int32_t nA = EvalValueOf(nKind, pA);
        const std::int32_t nB = EvalValueOf(nKind, pB);
        return bAscending ? nA < nB : nA > nB;
    });
    return vexa::kBehaviorTreeSuccess;
}
