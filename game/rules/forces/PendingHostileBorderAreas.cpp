// pending: the strategy command screens build this list for their
// hidden-poison command and its target page; their build replaces this
// one. Stand-in: the areas of the world's area list that the description
// in HostileBorderAreas.h names, ordered as it says when the flag is set.

#include "game/rules/forces/HostileBorderAreas.h"

#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/world/GorvData.h"

#include <algorithm>
#include <vector>

namespace {

// The city belongs to the force, or one of the footholds reachable from it
// does.
bool IsCityOnForceBorder(const CCityData& city, int nForceId)
{
    if (city.GetForceId() == nForceId) return true;
    qlib::ptr_list<CFootholdData*> reachable;
    city.GetReachableFootholds(reachable);
    return std::any_of(reachable.begin(), reachable.end(),
                       [nForceId](const CFootholdData* pFoothold) { return pFoothold && pFoothold->GetForceId() == nForceId; });
}

} // namespace

int CollectHostileBorderAreas(const CDistrictData* pDistrict, qlib::ptr_list<CAreaData*>& list, int nFlag)
{
    list.ClearSharedList();
    CGorvData* const pRoot = GetGorvData();
    const CForceData* const pForce = pRoot && pDistrict ? pRoot->GetForce(pDistrict->GetForceId()) : nullptr;
    if (!IsValidRecord(pForce)) return 0;
    std::vector<CAreaData*> areas;
    for (CAreaData* const pArea : pRoot->GetAreaList()) {
        if (!IsValidRecord(pArea)) continue;
        const int nOwner = pArea->GetForceId();
        const CForceData* const pOwner = nOwner >= 0 && nOwner <= record_ids::kMaxForce ? pRoot->GetForce(nOwner) : nullptr;
        if (!IsValidRecord(pOwner) || pOwner == pForce || pForce->GetAlliance(nOwner) != 0) continue;
        if (pForce->IsCoalitionMember() && pOwner->IsCoalitionMember()) continue;
        const CCityData* const pCity = pArea->GetCity();
        if (!IsValidRecord(pCity) || !IsCityOnForceBorder(*pCity, pForce->GetId())) continue;
        areas.push_back(pArea);
    }
    if (nFlag != 0) {
        std::stable_sort(areas.begin(), areas.end(), [pRoot, pForce](const CAreaData* pA, const CAreaData* pB) {
            const int nRelationA = pForce->GetRelation(pA->GetForceId());
            const int nRelationB = pForce->GetRelation(pB->GetForceId());
            if (nRelationA != nRelationB) return nRelationA < nRelationB;
            const int nCitiesA = pRoot->GetForce(pA->GetForceId())->CountCities();
            const int nCitiesB = pRoot->GetForce(pB->GetForceId())->CountCities();
            if (nCitiesA != nCitiesB) return nCitiesA > nCitiesB;
            return pA->GetId() < pB->GetId();
        });
    }
    for (CAreaData* const pArea : areas) list.AppendToSharedList(pArea);
    return static_cast<int>(areas.size());
}
