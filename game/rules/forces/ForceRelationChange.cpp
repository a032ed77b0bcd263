#include "game/rules/forces/ForceRelationChange.h"

#include "game/data/records/ForceData.h"
#include "game/data/world/RuleHooks.h"
#include "game/rules/forces/ForceRelations.h"
#include "game/services/environment/ShellHooks.h"
#include "game/services/messages/MessageParams.h"

int ChangeForceRelation(CForceData* pA, CForceData* pB, int nAmount, bool bAnnounce, bool bQuiet)
{
    if (!IsValidRecord(pA) || !IsValidRecord(pB) || pA->GetId() == pB->GetId()) return 0;
    if (GetTutorialStatus().m_bRunning) bAnnounce = false;

    const int nOldLevel = GetRelationLevel(pA, pB);
    pA->AddRelation(*pB, nAmount);
    const int nNewLevel = GetRelationLevel(pA, pB);
    const bool bPlayerConcerned = pA->IsPlayerForce() || pB->IsPlayerForce();

    if (nNewLevel == nOldLevel) {
        if (!bPlayerConcerned || !bAnnounce || bQuiet || nAmount == 0) return kRelationLevelUnchanged;
        ClearMessageParams();
        SetMessageParamForce(pA->GetId(), 0);
        SetMessageParamForce(pB->GetId(), 1);
        ShowRuleMessage(nAmount < 0 ? kMessageRelationFell : kMessageRelationRose);
        return kRelationLevelUnchanged;
    }
    if (!bPlayerConcerned || !bAnnounce) return nNewLevel;
    SetMessageParamForce(pA->GetId(), 0);
    SetMessageParamForce(pB->GetId(), 1);
    ShowRuleMessage(kMessageRelationLevelFirst + nNewLevel);
    return nNewLevel;
}

void LowerRelationAfterHarm(CForceData* pA, CForceData* pB, int nCeiling, int nFurther)
{
    if (!IsValidRecord(pA) || !IsValidRecord(pB)) return;
    const int r = pA->GetRelation(pB->GetId());
    if (r > nCeiling) ChangeForceRelation(pA, pB, nCeiling - r, true, true);
    ChangeForceRelation(pA, pB, -nFurther, true, true);
}
