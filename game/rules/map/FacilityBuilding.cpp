#include "game/rules/map/FacilityBuilding.h"

#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"

bool CHexData::IsBuildableFor(int nForceId) const
{
    // pending: the construction rules also test the hex's area, its
    // neighbours' objects and the spacing of blocking facilities; until
    // they are built every hex is open to a ruled force.
    return nForceId > 0 && nForceId <= record_ids::kMaxForce;
}

int CHexData::CollectBuildableFacilities(qlib::ptr_list<CFacilityData*>& list) const
{
    list.ClearSharedList();
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return 0;
    const int nTerrain = GetTerrainId();
    int nCount = 0;
    for (int nId = 1; nId <= record_ids::kMaxFacility; ++nId) {
        CFacilityData* const pFacility = pRoot->GetFacility(nId);
        if (!IsValidRecord(pFacility) || nTerrain >= 32) continue;
        // The facility's 32-bit mask has bit t for each terrain id t it may
        // stand on.
        if ((pFacility->GetFootholdKindMask() >> nTerrain & 1u) == 0) continue;
        if (list.AppendToSharedList(pFacility)) ++nCount;
    }
    return nCount;
}

void FilterFacilitiesForPerson(const CPersonData* pPerson, qlib::ptr_list<CFacilityData*>& out,
                               const qlib::ptr_list<CFacilityData*>* pIn)
{
    out.ClearSharedList();
    if (!IsValidRecord(pPerson)) return;
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return;
    // pending: the person rules also require the policy level of the
    // person's force for the facility and its required personality; until
    // they are built every valid facility passes (the list nodes test the
    // required personality themselves).
    if (pIn) {
        for (CFacilityData* const pFacility : *pIn) {
            if (IsValidRecord(pFacility)) out.AppendToSharedList(pFacility);
        }
        return;
    }
    for (int nId = 1; nId <= record_ids::kMaxFacility; ++nId) {
        CFacilityData* const pFacility = pRoot->GetFacility(nId);
        if (IsValidRecord(pFacility)) out.AppendToSharedList(pFacility);
    }
}
