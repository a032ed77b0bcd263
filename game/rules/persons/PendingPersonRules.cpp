
#include "game/rules/persons/PendingPersonRules.h"

#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/persons/Adviser.h"
#include "game/rules/persons/PersonLoyalty.h"

// pending: settling a person at his home foothold belongs to the person
// service rules; the real rule also settles his post and his district
// there. Stand-in: his location becomes his home foothold.
int CPersonData::SettleAtHome()
{
    if (!IsValidRecord(this)) return 0;
    SetLocationCode(GetHomeFootholdId());
    return 1;
}

int GetDistrictSpeakerId(const CDistrictData* pDistrict)
{
    return GetAdviserId(pDistrict);
}
