// pending: see PendingPersonRules.h.

#include "game/rules/persons/PendingPersonRules.h"

#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/persons/Adviser.h"
#include "game/rules/persons/PersonLoyalty.h"

int SendPersonHome(CPersonData* pPerson, int, int)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValidRecord(pPerson)) return 0;
    const CForceData* const pForce = pPerson->GetForce();
    CFootholdData* const pHome = pRoot->FindFoothold(pPerson->GetHomeFootholdId());
    if (!IsValidRecord(pForce) || !IsValidRecord(pHome) || pHome->GetForceId() != pForce->GetId()) {
        pPerson->ReleaseFromForce(nullptr, nullptr);
        return 0;
    }
    // Interim: placed at once wherever he stands.
    const int nId = pHome->GetFootholdId();
    if (nId > record_ids::kMaxCity) {
        pPerson->SetLocation(static_cast<int>(ELocationType::Gate), nId - record_ids::kGateFootholdIdOffset);
    } else {
        pPerson->SetLocation(static_cast<int>(ELocationType::City), nId);
    }
    return 1;
}

void HandleCapturedRuler(CPersonData*, CForceData*)
{
}

int GetDistrictSpeakerId(const CDistrictData* pDistrict)
{
    return GetAdviserId(pDistrict);
}
