// pending: the district review, the hand-over of a district and the
// assignment of a foothold to a district. The review will name a new head
// and new seats and may dissolve an empty district; the hand-over moves
// every foothold and person of the district to the target; the assignment
// moves the foothold (with its persons when asked) and reviews the
// districts. Stand-ins: the review does nothing; the hand-over and the
// assignment move only the district ids. The transfer of a foothold to another district is
// declared in PendingDistrictRules.h.

#include "game/rules/forces/PendingDistrictRules.h"

#include "game/data/records/DistrictData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"

#include <vector>

int CDistrictData::Reorganize(CDistrictData*, int)
{
    return IsValidRecord(this) ? 1 : 0;
}

int CDistrictData::HandOverTo(CDistrictData* pTarget, bool)
{
    if (!IsValidRecord(this) || !IsValidRecord(pTarget)) return 0;
    std::vector<CPersonData*> persons;
    for (CPersonData* const pPerson : CDistrictPersonIterator::RangeOf(*this, 4)) persons.push_back(pPerson);
    for (CPersonData* const pPerson : persons) pPerson->SetDistrictId(pTarget->GetId());
    std::vector<CCityData*> cities;
    for (CCityData* const pCity : CDistrictCityIterator::RangeOf(*this)) cities.push_back(pCity);
    for (CCityData* const pCity : cities) pCity->SetDistrictId(pTarget->GetId());
    return 1;
}

int CFootholdData::AssignToDistrict(int nDistrictId, CPersonData*, bool, bool bMovePersons)
{
    if (!IsValidRecord(this)) return 0;
    SetDistrictId(nDistrictId);
    if (bMovePersons) {
        std::vector<CPersonData*> persons;
        for (CPersonData* const pPerson : CFootholdPersonIterator::RangeOf(*this, 0))
            persons.push_back(pPerson);
        for (CPersonData* const pPerson : persons) pPerson->SetDistrictId(nDistrictId);
    }
    return 1;
}

int TransferFootholdToDistrict(CFootholdData* pFoothold, int nDistrictId, CPersonData* pLeader, bool,
                               bool, bool bSkipReview, bool bMovePersons)
{
    if (!IsValidRecord(pFoothold) || nDistrictId < 1 || nDistrictId > record_ids::kMaxDistrict) return 0;
    return pFoothold->AssignToDistrict(nDistrictId, pLeader, bSkipReview, bMovePersons);
}

// pending: the elimination of a force (its footholds, persons, units,
// hexes, objects, coalition and the end-of-game test). Stand-in: changes
// nothing and reports that no elimination took place.
int CForceData::Eliminate(CForceData*, bool)
{
    return 1;
}
