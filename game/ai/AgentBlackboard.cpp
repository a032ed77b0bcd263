#include "game/ai/AgentBlackboard.h"

#include "game/ai/bt/BehaviorTreeInstance.h"
#include "game/ai/lists/HeapList.h"

#include <cstdint>
#include <new>

namespace {

void ReleaseFixedLists(vexa::BehaviorBlackboard& blackboard, int nAgentType)
{
    for (const SAgentFixedList& fixed : GetAgentFixedLists(nAgentType)) {
        void* pList = nullptr;
        if (!blackboard.GetPointerByName(fixed.m_pszName, pList)) continue;
        blackboard.RemoveByName(fixed.m_pszName);
        DestroyHeapList(fixed.m_nKind, pList);
    }
}

} // namespace

bool PrepareAgentBlackboard(vexa::BehaviorTreeInstance& instance, int nAgentType)
{
    vexa::BehaviorBlackboard* const pBlackboard = instance.GetBlackboard();
    if (!pBlackboard) return false;
    // A set-up over one that was never released first gives back what the
    // earlier one made, so that no list and no registry is lost.
    if (GetHeapListRegistry(&instance)) {
        std::int32_t nEarlierType = nAgentType;
        pBlackboard->GetIntByName("AgentType", nEarlierType);
        ReleaseHeapListEntries(instance, nEarlierType);
    }
    CHeapListRegistry* const pRegistry = new (std::nothrow) CHeapListRegistry;
    if (!pRegistry) return false;
    bool bDone = pBlackboard->SetPointerByName(kHeapListInfoKey, pRegistry) &&
                 pBlackboard->SetIntByName("AgentType", nAgentType);
    for (const SAgentFixedList& fixed : GetAgentFixedLists(nAgentType)) {
        if (!bDone) break;
        void* const pList = CreateTypedHeapList(fixed.m_nKind);
        bDone = pList && pBlackboard->SetPointerByName(fixed.m_pszName, pList);
        if (!bDone) {
            DestroyHeapList(fixed.m_nKind, pList);
        } else if (!pRegistry->AddFixedList(vexa::HashBlackboardKey(fixed.m_pszName), fixed.m_nKind, pList)) {
            bDone = false; // released by name below
        }
    }
    if (!bDone) {
        ReleaseFixedLists(*pBlackboard, nAgentType);
        pBlackboard->RemoveByName("AgentType");
        pBlackboard->RemoveByName(kHeapListInfoKey);
        delete pRegistry;
    }
    return bDone;
}
