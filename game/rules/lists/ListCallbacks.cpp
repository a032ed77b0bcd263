#include "game/rules/lists/ListCallbacks.h"

#include "game/data/records/PersonData.h"

int GetPersonFaceOrNone(const CPersonData* pPerson)
{
    return IsValidRecord(pPerson) ? pPerson->GetFaceNumber() : list_callbacks::kNoFace;
}
