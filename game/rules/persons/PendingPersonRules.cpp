// pending: see PendingPersonRules.h.

#include "game/rules/persons/PendingPersonRules.h"

#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/persons/Adviser.h"
#include "game/rules/persons/PersonLoyalty.h"

void HandleCapturedRuler(CPersonData*, CForceData*)
{
}

int GetDistrictSpeakerId(const CDistrictData* pDistrict)
{
    return GetAdviserId(pDistrict);
}
