// pending: the facility effect ranges; see PendingFacilityEffects.h.

#include "game/rules/map/PendingFacilityEffects.h"

#include "game/data/records/MapData.h"
#include "game/rules/map/HexGrid.h"

namespace pending_facility {

void CollectEffectHexes(const CObjectData* pObject, std::vector<int>& first, std::vector<int>& second)
{
    first.clear();
    second.clear();
    if (!IsValidRecord(pObject)) return;
    const int nCentre = pObject->GetHexId();
    if (nCentre < 0 || nCentre >= kMapColumns * kMapRows) return;
    const CFacilityData* const pFacility = pObject->GetFacility();
    const int nOuter = pFacility ? pFacility->GetEffectRange() : 0;
    const int nInner = pFacility ? pFacility->GetEffectMinRange() : 0;
    if (nInner <= 0) first.push_back(nCentre);
    std::vector<int> ring(static_cast<std::size_t>(6 * (nOuter > 0 ? nOuter : 1)));
    for (int nRing = 1; nRing <= nOuter; ++nRing) {
        if (nRing < nInner) continue;
        const int nCount = CollectOneRingHexIds(ring.data(), nCentre, nRing);
        first.insert(first.end(), ring.begin(), ring.begin() + nCount);
    }
    second = first;
}

} // namespace pending_facility
