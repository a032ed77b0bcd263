// pending: the district rules; see PendingDistrictRules.h.

#include "game/rules/forces/PendingDistrictRules.h"

#include "game/data/records/FootholdData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"

void TransferFootholdToDistrict(CFootholdData* pFoothold, int nDistrictId, CPersonData* pLeader, bool bFullRings,
                                bool bKeepDistricts, bool bSkipReview, bool bMovePersons)
{
    (void)pLeader;
    (void)bFullRings;
    (void)bKeepDistricts;
    (void)bSkipReview;
    if (!IsValidRecord(pFoothold) || nDistrictId < 1 || nDistrictId > record_ids::kMaxDistrict) return;
    pFoothold->SetDistrictId(nDistrictId);
    if (!bMovePersons) return;
    for (CPersonData* const pPerson : CFootholdPersonIterator::RangeOf(*pFoothold)) {
        if (pPerson) pPerson->SetDistrictId(nDistrictId);
    }
}
