#include "game/ai/nodes/MiscNodes.h"

#include "engine/platform/context/DebugLog.h"
#include "game/ai/bt/BehaviorBlackboard.h"
#include "game/ai/lists/HeapList.h"
#include "game/ai/nodes/NodeReads.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/TroopsData.h"

#include <cinttypes>

using namespace node_reads;
using vexa::kBehaviorTreeFailure;
using vexa::kBehaviorTreeSuccess;

vexa::BehaviorTreeStatus CMiscBreakNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    vexa::BehaviorBlackboard* const pBoard = BoardOf(pInstance);
    return StatusOf(pBoard && pBoard->SetIntByName(kLoopBreakKey, 1));
}

vexa::BehaviorTreeStatus CMiscDummyNode::Execute(vexa::BehaviorTreeInstance*, void*)
{
    return StatusOf(GetParam(0) == 1);
}

vexa::BehaviorTreeStatus CMiscLogNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    const HeapListKind nKind = GetParam(0);
    if (GetParam(1) == 0 || !IsHeapListKind(nKind)) return kBehaviorTreeSuccess;
    void* pList = nullptr;
    if (!ReadPointer(pInstance, KeyParam(2), pList)) return kBehaviorTreeFailure;
    // Only a list the registry knows is read as one; anything else is
    // traced by its pointer alone.
    std::uint64_t nCount = 0;
    if (FindHeapList(KeyParam(2), nKind, pInstance) == pList && pList) {
        nCount = nKind == kHeapListIntegers ? static_cast<const HeapIntList*>(pList)->Size()
                                            : static_cast<const HeapPointerList*>(pList)->Size();
    }
    vexa::PrintDebugMessage("list %08x kind %d: %" PRIu64 " elements\n", KeyParam(2), nKind, nCount);
    return kBehaviorTreeSuccess;
}

template <class TRecord>
vexa::BehaviorTreeStatus CMiscSetEvaluationNode<TRecord>::Execute(vexa::BehaviorTreeInstance* pInstance,
                                                                  void*)
{
    void* pEntry = nullptr;
    if (!ReadPointer(pInstance, KeyParam(0), pEntry) || !pEntry) return kBehaviorTreeFailure;
    std::int32_t nValue = 0;
    if (!ReadInt(pInstance, KeyParam(1), nValue)) return kBehaviorTreeFailure;
    static_cast<TRecord*>(pEntry)->SetEvalValue(nValue);
    return kBehaviorTreeSuccess;
}

template class CMiscSetEvaluationNode<CAreaData>;
template class CMiscSetEvaluationNode<CCautionTroopsData>;
template class CMiscSetEvaluationNode<CFootholdData>;
template class CMiscSetEvaluationNode<CForceData>;
template class CMiscSetEvaluationNode<CHexData>;
template class CMiscSetEvaluationNode<CPersonData>;
template class CMiscSetEvaluationNode<IGameData>;

bool HTNBlackboard::GetPointerByHash(std::uint32_t nKey, void*& pOut, int nOccurrence) const
{
    // The blackboard's own read takes its lock, counts the entries of the
    // key in array order and answers only a pointer entry.
    void* pValue = nullptr;
    if (!m_blackboard.GetPointerByHash(nKey, pValue, nOccurrence)) return false;
    pOut = pValue;
    return true;
}

bool HTNBlackboard::GetPointerByName(const char* pszName, void*& pOut, int nOccurrence) const
{
    return GetPointerByHash(vexa::HashBlackboardKey(pszName), pOut, nOccurrence);
}
