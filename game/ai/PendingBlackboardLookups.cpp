#include "game/ai/PendingBlackboardLookups.h"

#include "game/ai/bt/BehaviorBlackboard.h"
#include "game/ai/bt/BehaviorTreeInstance.h"
#include "game/ai/lists/HeapList.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/TroopsData.h"
#include "game/data/world/GorvData.h"

namespace {

void* ReadEntry(std::uint32_t nKey, const vexa::BehaviorTreeInstance* pInstance)
{
    const vexa::BehaviorBlackboard* const pBoard = pInstance ? pInstance->GetBlackboard() : nullptr;
    void* pEntry = nullptr;
    if (!pBoard || !pBoard->GetPointerByHash(nKey, pEntry)) return nullptr;
    return pEntry;
}

// The record behind the pointer when it is of class T, whatever the code
// said it is; null otherwise.
template <class T> T* OfClass(void* pEntry)
{
    return pEntry ? dynamic_cast<T*>(static_cast<IGameData*>(pEntry)) : nullptr;
}

template <class T> T* Valid(void* pEntry)
{
    T* const pRecord = OfClass<T>(pEntry);
    return IsValidRecord(pRecord) ? pRecord : nullptr;
}

// The first army unit of a caution-troops entry when it is valid.
CArmyUnitData* FirstCautionUnit(void* pEntry)
{
    const CCautionTroopsData* const pCaution = OfClass<CCautionTroopsData>(pEntry);
    if (!pCaution) return nullptr;
    const auto* const pFirst = pCaution->GetArmyUnits().GetFirstNode();
    return pFirst ? Valid<CArmyUnitData>(pFirst->value) : nullptr;
}

CForceData* ForceOfId(int nForceId)
{
    const CGorvData* const pRoot = GetGorvData();
    return pRoot ? pRoot->GetForce(nForceId > record_ids::kMaxForce ? 0 : nForceId) : nullptr;
}

} // namespace

CForceData* GetBlackboardForce(int nListKind, std::uint32_t nKey, const vexa::BehaviorTreeInstance* pInstance)
{
    if (nListKind < 0 || nListKind > kHeapListCautionTroops) return nullptr;
    void* const pEntry = ReadEntry(nKey, pInstance);
    if (!pEntry) return nullptr;
    switch (nListKind) {
    case kHeapListForces:
        return OfClass<CForceData>(pEntry);
    case kHeapListDistricts: {
        const CDistrictData* const pDistrict = Valid<CDistrictData>(pEntry);
        return pDistrict ? ForceOfId(pDistrict->GetForceId()) : nullptr;
    }
    case kHeapListTroops: {
        const CTroopsData* const pTroops = Valid<CTroopsData>(pEntry);
        return pTroops ? pTroops->GetForce() : nullptr;
    }
    case kHeapListArmyUnits: {
        const CArmyUnitData* const pUnit = Valid<CArmyUnitData>(pEntry);
        return pUnit ? pUnit->GetForce() : nullptr;
    }
    case kHeapListPersons: {
        const CPersonData* const pPerson = Valid<CPersonData>(pEntry);
        return pPerson ? pPerson->GetForce() : nullptr;
    }
    case kHeapListFootholds:
    case kHeapListCities:
    case kHeapListGates: {
        const CFootholdData* const pFoothold = Valid<CFootholdData>(pEntry);
        return pFoothold ? pFoothold->GetForce() : nullptr;
    }
    case kHeapListAreas: {
        const CAreaData* const pArea = Valid<CAreaData>(pEntry);
        return pArea ? pArea->GetForce() : nullptr;
    }
    case kHeapListHexes: {
        const CHexData* const pHex = Valid<CHexData>(pEntry);
        return pHex ? pHex->GetForce() : nullptr;
    }
    case kHeapListObjects: {
        const CObjectData* const pObject = Valid<CObjectData>(pEntry);
        return pObject ? ForceOfId(pObject->GetForceId()) : nullptr;
    }
    default: {
        const CArmyUnitData* const pUnit = FirstCautionUnit(pEntry);
        return pUnit ? pUnit->GetForce() : nullptr;
    }
    }
}

CDistrictData* GetBlackboardDistrict(int nListKind, std::uint32_t nKey,
                                     const vexa::BehaviorTreeInstance* pInstance)
{
    if (nListKind < 0 || nListKind > kHeapListCautionTroops) return nullptr;
    void* const pEntry = ReadEntry(nKey, pInstance);
    if (!pEntry) return nullptr;
    switch (nListKind) {
    case kHeapListDistricts:
        return OfClass<CDistrictData>(pEntry);
    case kHeapListTroops: {
        const CTroopsData* const pTroops = Valid<CTroopsData>(pEntry);
        return pTroops ? pTroops->GetDistrict() : nullptr;
    }
    case kHeapListArmyUnits: {
        const CArmyUnitData* const pUnit = Valid<CArmyUnitData>(pEntry);
        return pUnit ? pUnit->GetLeaderDistrict() : nullptr;
    }
    case kHeapListPersons: {
        const CPersonData* const pPerson = Valid<CPersonData>(pEntry);
        return pPerson ? pPerson->GetDistrict() : nullptr;
    }
    case kHeapListFootholds:
    case kHeapListCities:
    case kHeapListGates: {
        const CFootholdData* const pFoothold = Valid<CFootholdData>(pEntry);
        return pFoothold ? pFoothold->GetDistrict() : nullptr;
    }
    case kHeapListCautionTroops: {
        const CArmyUnitData* const pUnit = FirstCautionUnit(pEntry);
        return pUnit ? pUnit->GetLeaderDistrict() : nullptr;
    }
    default:
        return nullptr;
    }
}

CFacilityData* GetFacilityByKind(int nKind)
{
    constexpr int kLastKind = 10;
    constexpr int kFirstFacility = 3;
    constexpr int kFacilityOfLastKind = 14;
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || nKind < 0 || nKind > kLastKind) return nullptr;
    return pRoot->GetFacility(nKind == kLastKind ? kFacilityOfLastKind : nKind + kFirstFacility);
}
