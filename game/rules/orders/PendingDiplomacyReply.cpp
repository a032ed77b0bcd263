// pending: the automatic answer to a diplomacy mission; see
// PendingDiplomacyReply.h.

#include "game/rules/orders/PendingDiplomacyReply.h"

#include "game/data/archive/UnionData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/orders/CmdActionKinds.h"

bool ResolveDiplomacyAutomatically(const CCmdActionDiplomacy& action)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return false;
    const CForceData* const pTarget = pRoot->GetForce(action.GetTargetForceId());
    const CForceData* const pProposer = pRoot->GetForce(action.GetHomeForceId());
    const auto* const pFirst = action.GetMembers().GetFirstNode();
    const CPersonData* const pEnvoy = pFirst ? pRoot->FindPerson(pFirst->value) : nullptr;
    if (!IsValidRecord(pTarget) || !IsValidRecord(pProposer)) return false;
    int prisoners[3] = {0, 0, 0};
    int nPrisoner = 0;
    const CFootholdData* pFoothold = nullptr;
    for (const CUnionData& target : action.GetTargets()) {
        if (target.GetKind() == CUnionData::kPerson && nPrisoner < 3)
            prisoners[nPrisoner++] = static_cast<CPersonData*>(target.GetRecord())->GetPersonId();
        if ((target.GetKind() == CUnionData::kCity || target.GetKind() == CUnionData::kGate) && !pFoothold)
            pFoothold = static_cast<CFootholdData*>(target.GetRecord());
    }
    return pTarget->EvaluateProposalAcceptance(pEnvoy, pProposer, action.GetKind(), action.GetGiftGold(),
                                               action.GetGiftFood(), action.GetGiftItemId(), action.GetExtraByte(),
                                               prisoners[0], prisoners[1], prisoners[2], pFoothold);
}
