// pending: the persons a force may approach for its service, as the
// command screens list them. The real rule looks at every person of the
// world who is at home and no ruler: serving officers of forces this force
// may target, free persons on hexes of its areas, captives held in its
// cities and gates. Stand-in: the free persons (status 5) of the world's
// person list, in list order.

#include "game/data/records/ForceData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"

int CForceData::CollectRecruitablePersons(qlib::ptr_list<CPersonData*>& list, int /*nMode*/) const
{
    list.ClearSharedList();
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValid()) return 0;
    int nCount = 0;
    for (CPersonData* const pPerson : pRoot->GetPersonList()) {
        if (!IsValidRecord(pPerson) || !pPerson->HasStatus(person_status::kUnaffiliated)) continue;
        list.AppendToSharedList(pPerson);
        ++nCount;
    }
    return nCount;
}
