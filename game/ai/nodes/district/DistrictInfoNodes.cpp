#include "game/ai/nodes/district/DistrictInfoNodes.h"

#include "game/ai/nodes/PlaceInfoNodes.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/PolicyData.h"

#include <algorithm>

using node_reads::ReadPointer;
using node_reads::StatusOf;
using node_reads::WritePointer;

vexa::BehaviorTreeStatus CGetMyselfDistrictNode::Execute(vexa::BehaviorTreeInstance* pInstance, void* pAgent)
{
    return StatusOf(WritePointer(pInstance, KeyParam(0), district_frame::DistrictOf(pInstance, pAgent)));
}

vexa::BehaviorTreeStatus CGetMyselfDistrictInfoNode::Execute(vexa::BehaviorTreeInstance* pInstance,
                                                             void* pAgent)
{
    const CDistrictData* const pDistrict = district_frame::DistrictOf(pInstance, pAgent);
    if (!IsValidRecord(pDistrict)) return vexa::kBehaviorTreeFailure;
    return WriteDistrictInfo(pInstance, KeyParam(1), GetParam(0), *pDistrict);
}

vexa::BehaviorTreeStatus CDistrictSetPurposeNode::Execute(vexa::BehaviorTreeInstance* pInstance, void* pAgent)
{
    CDistrictData* const pDistrict = district_frame::DistrictOf(pInstance, pAgent);
    if (IsValidRecord(pDistrict)) pDistrict->SetPurpose(std::clamp(GetParam(0), -128, 127));
    return vexa::kBehaviorTreeSuccess;
}

vexa::BehaviorTreeStatus CDistrictListAddTacticsNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    void* pEntry = nullptr;
    if (!ReadPointer(pInstance, KeyParam(0), pEntry)) return vexa::kBehaviorTreeFailure;
    HeapPointerList* const pList = DistrictList(pInstance, 1, kHeapListTactics);
    if (!pList) return vexa::kBehaviorTreeFailure;
    auto* const pTactics = static_cast<CTacticsData*>(pEntry);
    if (IsValidRecord(pTactics) && !pList->AppendToSharedList(pTactics)) return vexa::kBehaviorTreeFailure;
    return vexa::kBehaviorTreeSuccess;
}
