#include "game/ai/nodes/ListClearNode.h"

#include "game/ai/lists/HeapList.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/TroopsData.h"
#include "game/data/world/GorvData.h"

#include <vector>

vexa::BehaviorTreeStatus CListClearNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    const HeapListKind nKind = GetParam(0);
    if (!IsHeapListKind(nKind)) return vexa::kBehaviorTreeFailure;
    void* const pList = GetOrCreateHeapList(KeyParam(1), nKind, pInstance);
    if (!pList) return vexa::kBehaviorTreeFailure;
    if (nKind == kHeapListIntegers) {
        static_cast<HeapIntList*>(pList)->Clear();
        return vexa::kBehaviorTreeSuccess;
    }
    auto* const pPointers = static_cast<HeapPointerList*>(pList);
    if (nKind == kHeapListCautionArmyUnits) {
        // Entries whose army unit has gone go back to the world; the others
        // are only dropped from the list. The entries are taken first, as
        // giving one back changes the world's list, not this one.
        std::vector<CCautionArmyUnitData*> gone;
        for (void* const pElement : *pPointers) {
            auto* const pEntry = static_cast<CCautionArmyUnitData*>(pElement);
            if (pEntry && !IsValidRecord(pEntry->GetArmyUnit())) gone.push_back(pEntry);
        }
        if (CGorvData* const pRoot = GetGorvData()) {
            for (CCautionArmyUnitData* const pEntry : gone) pRoot->RemoveCautionArmyUnit(pEntry);
        }
    }
    pPointers->ClearSharedList();
    return vexa::kBehaviorTreeSuccess;
}
