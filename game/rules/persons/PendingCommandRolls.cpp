// pending: the person rules' employment and search rolls; see
// PendingCommandRolls.h.

#include "game/rules/persons/PendingCommandRolls.h"

bool RollEmployment(const CPersonData* /*pPerson*/, const CPersonData* /*pRecruiter*/, int* pProbability)
{
    if (pProbability) *pProbability = 0;
    return false;
}

CPersonData* RollSearchForPerson(const CPersonData* /*pSearcher*/, const CAreaData* /*pArea*/, int* pRoll)
{
    if (pRoll) *pRoll = 0;
    return nullptr;
}

bool RollSearchForTreasure(const CPersonData* /*pSearcher*/, const CAreaData* /*pArea*/, IGameData** ppRecord,
                           int* pKind, int* pRoll)
{
    if (ppRecord) *ppRecord = nullptr;
    if (pKind) *pKind = 0;
    if (pRoll) *pRoll = 0;
    return false;
}
