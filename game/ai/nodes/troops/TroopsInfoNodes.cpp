#include "game/ai/nodes/troops/TroopsInfoNodes.h"

#include "game/ai/AgentAccessors.h"
#include "game/ai/nodes/InfoReaderSupport.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/TroopsData.h"

using vexa::BehaviorTreeStatus;
using vexa::kBehaviorTreeFailure;
using vexa::kBehaviorTreeSuccess;
using namespace node_reads;
using namespace troops_frame;

namespace {

CTroopsData* ValidAgentTroops(const vexa::BehaviorTreeInstance* pInstance, void* pAgent)
{
    CTroopsData* const pTroops = GetAgentTroops(pInstance, pAgent);
    return IsValidRecord(pTroops) ? pTroops : nullptr;
}

// The id of the record under a target key, read as the kind the purpose
// names: 0 for a missing record, and for a caution entry (or, with
// bValidFoothold, a foothold) the world rejects. Clamped to 0..65535.
int PurposeTargetId(EPurposeTarget eKind, const void* pRecord, bool bValidFoothold)
{
    if (!pRecord) return 0;
    int nId = 0;
    switch (eKind) {
    case EPurposeTarget::Foothold: {
        const auto* const pFoothold = static_cast<const CFootholdData*>(pRecord);
        if (!bValidFoothold || IsValidRecord(pFoothold)) nId = pFoothold->GetFootholdId();
        break;
    }
    case EPurposeTarget::Caution: {
        const auto* const pEntry = static_cast<const CCautionTroopsData*>(pRecord);
        if (IsValidRecord(pEntry)) nId = pEntry->GetId();
        break;
    }
    case EPurposeTarget::Area:
        nId = static_cast<const CAreaData*>(pRecord)->GetId();
        break;
    case EPurposeTarget::MapObject:
        nId = static_cast<const CObjectData*>(pRecord)->GetId();
        break;
    case EPurposeTarget::Hex:
        nId = static_cast<const CHexData*>(pRecord)->GetId();
        break;
    case EPurposeTarget::None:
        break;
    }
    return ClampStoredId(nId);
}

// The pointer under the key, null when the key holds none.
const void* OptionalPointer(const vexa::BehaviorTreeInstance* pInstance, std::uint32_t nKey)
{
    void* pEntry = nullptr;
    return ReadPointer(pInstance, nKey, pEntry) ? pEntry : nullptr;
}

} // namespace

BehaviorTreeStatus CGetMyselfTroopsNode::Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext)
{
    return StatusOf(WritePointer(pInstance, KeyParam(0), GetAgentTroops(pInstance, pContext)));
}

BehaviorTreeStatus CGetMyselfTroopsInfoNode::Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext)
{
    const CTroopsData* const pTroops = ValidAgentTroops(pInstance, pContext);
    if (!pTroops) return kBehaviorTreeFailure;
    // The agent troops is the record read, so the readers' acting leader is
    // the best leader of its own units and code 5 sums its own soldiers.
    return info_reads::WriteTroopsInfo(pInstance, pContext, *pTroops, GetParam(0), KeyParam(1));
}

BehaviorTreeStatus CTroopsSetPurposeNode::Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext)
{
    CTroopsData* const pTroops = ValidAgentTroops(pInstance, pContext);
    if (!pTroops) return kBehaviorTreeFailure;
    pTroops->SetPurpose(ClampStoredId(GetParam(0)));
    return StatusOf(!HasCampaignArmyUnit(*pTroops));
}

BehaviorTreeStatus CSpecifiedTroopsSetPurposeNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    CTroopsData* const pTroops = RequiredRecord<CTroopsData>(pInstance, 0);
    if (!pTroops || HasCampaignArmyUnit(*pTroops)) return kBehaviorTreeFailure;
    const int nPurpose = GetParam(1);
    const EPurposeTarget eKind = PurposeTargetKind(nPurpose);
    if (eKind == EPurposeTarget::None) return kBehaviorTreeFailure;
    int nStored = nPurpose;
    if (eKind == EPurposeTarget::Caution) nStored = 1;
    if (eKind == EPurposeTarget::MapObject) nStored = kAttackObjectPurpose;
    const void* const pTarget = OptionalPointer(pInstance, KeyParam(2));
    pTroops->SetPurpose(nStored);
    pTroops->SetTargetIndex(PurposeTargetId(eKind, pTarget, nPurpose == 0));
    return kBehaviorTreeSuccess;
}

BehaviorTreeStatus CTroopsSetTargetTroopsNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    CTroopsData* const pTroops = RequiredRecord<CTroopsData>(pInstance, 0);
    if (!pTroops || HasCampaignArmyUnit(*pTroops)) return kBehaviorTreeFailure;
    const EPurposeTarget eKind = PurposeTargetKind(pTroops->GetPurpose());
    if (eKind == EPurposeTarget::None) return kBehaviorTreeSuccess;
    pTroops->SetTargetIndex(PurposeTargetId(eKind, OptionalPointer(pInstance, KeyParam(1)), false));
    return kBehaviorTreeSuccess;
}

BehaviorTreeStatus CSetTroopsEvaluationNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    void* pRecord = nullptr;
    std::int32_t nValue = 0;
    if (!ReadPointer(pInstance, KeyParam(0), pRecord) || !pRecord) return kBehaviorTreeFailure;
    if (!ReadInt(pInstance, KeyParam(1), nValue)) return kBehaviorTreeFailure;
    // Troops records and caution entries are both basic records, whose
    // evaluation word sits in the same place.
    static_cast<CBasicRecord*>(pRecord)->SetEvalValue(nValue);
    return kBehaviorTreeSuccess;
}
