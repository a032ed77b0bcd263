#include "game/ai/AgentAccessors.h"

#include "game/ai/AiManager.h"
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

#include <algorithm>

namespace {

using record_ids::kNoHex;

constexpr int kLastConvertibleCode = kHeapListCautionTroops;

// The pointer under the key; null when missing, null or the code is above
// the convertible ones.
void* ReadEntry(int nCode, std::uint32_t nKey, const vexa::BehaviorTreeInstance* pInstance)
{
    if (nCode < 0 || nCode > kLastConvertibleCode) return nullptr;
    const vexa::BehaviorBlackboard* const pBlackboard = pInstance ? pInstance->GetBlackboard() : nullptr;
    void* pEntry = nullptr;
    if (!pBlackboard || !pBlackboard->GetPointerByHash(nKey, pEntry)) return nullptr;
    return pEntry;
}

// The record behind a blackboard pointer when it is of class T, whatever
// the code said it is (every record a node stores is an IGameData); null
// otherwise, so a record of another kind is never read as this one.
template <class T> T* OfClass(const void* pEntry)
{
    return pEntry ? dynamic_cast<T*>(static_cast<IGameData*>(const_cast<void*>(pEntry))) : nullptr;
}

template <class T> const T* Valid(const void* pEntry)
{
    const T* const pRecord = OfClass<T>(pEntry);
    return IsValidRecord(pRecord) ? pRecord : nullptr;
}

// The first army unit of a caution-troops entry when it is valid.
const CArmyUnitData* FirstValidUnit(const void* pEntry)
{
    const CCautionTroopsData* const pCaution = OfClass<CCautionTroopsData>(pEntry);
    if (!pCaution || pCaution->GetArmyUnits().IsEmpty()) return nullptr;
    return Valid<CArmyUnitData>(*pCaution->GetArmyUnits().begin());
}

CForceData* ForceOfIdByte(const CDistrictData& district)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return nullptr;
    const int nForceId = district.GetForceId();
    return pRoot->GetForce(nForceId > record_ids::kMaxForce ? 0 : nForceId);
}

CForceData* OwnerOfHex(int nHexId)
{
    const CGorvData* const pRoot = GetGorvData();
    const CHexData* const pHex = pRoot ? pRoot->GetHex(nHexId) : nullptr;
    return pHex ? pHex->GetForce() : nullptr;
}

} // namespace

// --- Agent accessors ---

int GetAgentType(const vexa::BehaviorTreeInstance* pInstance)
{
    const vexa::BehaviorBlackboard* const pBlackboard = pInstance ? pInstance->GetBlackboard() : nullptr;
    std::int32_t nType = 0;
    if (!pBlackboard || !pBlackboard->GetIntByName("AgentType", nType)) return 0;
    return nType;
}

CArmyUnitData* GetAgentArmyUnit(const vexa::BehaviorTreeInstance* pInstance, void* pAgent)
{
    if (!pAgent || GetAgentType(pInstance) != kArmyUnitAgentType) return nullptr;
    return static_cast<CArmyUnitData*>(pAgent);
}

CTroopsData* GetAgentTroops(const vexa::BehaviorTreeInstance* pInstance, void* pAgent)
{
    if (!pAgent) return nullptr;
    switch (GetAgentType(pInstance)) {
    case kArmyUnitAgentType:
        return static_cast<CArmyUnitData*>(pAgent)->GetTroops();
    case kTroopsAgentType:
        return static_cast<CTroopsData*>(pAgent);
    default:
        return nullptr;
    }
}

CDistrictData* GetAgentDistrict(const vexa::BehaviorTreeInstance* pInstance, void* pAgent)
{
    if (!pAgent) return nullptr;
    switch (GetAgentType(pInstance)) {
    case kArmyUnitAgentType:
        return static_cast<CArmyUnitData*>(pAgent)->GetLeaderDistrict();
    case kTroopsAgentType:
        return static_cast<CTroopsData*>(pAgent)->GetDistrict();
    case kDistrictAgentType:
        return static_cast<CDistrictData*>(pAgent);
    default:
        return nullptr;
    }
}

CForceData* GetAgentForce(const vexa::BehaviorTreeInstance* pInstance, void* pAgent)
{
    if (!pAgent) return nullptr;
    switch (GetAgentType(pInstance)) {
    case kArmyUnitAgentType:
        return static_cast<CArmyUnitData*>(pAgent)->GetForce();
    case kTroopsAgentType:
        return static_cast<CTroopsData*>(pAgent)->GetForce();
    case kDistrictAgentType:
        return ForceOfIdByte(*static_cast<CDistrictData*>(pAgent));
    case kForceAgentType:
        return static_cast<CForceData*>(pAgent);
    default:
        return nullptr;
    }
}

// --- Blackboard conversions ---

CDistrictData* GetBlackboardDistrict(int nCode, std::uint32_t nKey,
                                     const vexa::BehaviorTreeInstance* pInstance)
{
    const void* const pEntry = ReadEntry(nCode, nKey, pInstance);
    if (!pEntry) return nullptr;
    switch (nCode) {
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
        const CArmyUnitData* const pUnit = FirstValidUnit(pEntry);
        return pUnit ? pUnit->GetLeaderDistrict() : nullptr;
    }
    default:
        return nullptr;
    }
}

CForceData* GetBlackboardForce(int nCode, std::uint32_t nKey, const vexa::BehaviorTreeInstance* pInstance)
{
    const void* const pEntry = ReadEntry(nCode, nKey, pInstance);
    if (!pEntry) return nullptr;
    switch (nCode) {
    case kHeapListForces:
        return OfClass<CForceData>(pEntry);
    case kHeapListDistricts: {
        const CDistrictData* const pDistrict = Valid<CDistrictData>(pEntry);
        return pDistrict ? ForceOfIdByte(*pDistrict) : nullptr;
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
        return pArea ? OwnerOfHex(pArea->GetCentreHexId()) : nullptr;
    }
    case kHeapListHexes: {
        const CHexData* const pHex = Valid<CHexData>(pEntry);
        return pHex ? pHex->GetForce() : nullptr;
    }
    case kHeapListObjects: {
        const CObjectData* const pObject = Valid<CObjectData>(pEntry);
        const CGorvData* const pRoot = GetGorvData();
        if (!pObject || !pRoot) return nullptr;
        const int nForceId = pObject->GetForceId();
        return pRoot->GetForce(nForceId > record_ids::kMaxForce ? 0 : nForceId);
    }
    case kHeapListCautionTroops: {
        const CArmyUnitData* const pUnit = FirstValidUnit(pEntry);
        return pUnit ? pUnit->GetForce() : nullptr;
    }
    default:
        return nullptr;
    }
}

int GetBlackboardHexId(int nCode, std::uint32_t nKey, const vexa::BehaviorTreeInstance* pInstance)
{
    const void* const pEntry = ReadEntry(nCode, nKey, pInstance);
    if (!pEntry) return kNoHex;
    switch (nCode) {
    case kHeapListArmyUnits: {
        const CArmyUnitData* const pUnit = Valid<CArmyUnitData>(pEntry);
        return pUnit ? pUnit->GetHexId() : kNoHex;
    }
    case kHeapListPersons: {
        const CPersonData* const pPerson = Valid<CPersonData>(pEntry);
        const CHexData* const pHex = pPerson ? pPerson->GetHex() : nullptr;
        return pHex ? pHex->GetId() : kNoHex;
    }
    case kHeapListFootholds:
    case kHeapListCities:
    case kHeapListGates: {
        const CFootholdData* const pFoothold = Valid<CFootholdData>(pEntry);
        return pFoothold ? pFoothold->GetHexId() : kNoHex;
    }
    case kHeapListAreas: {
        const CAreaData* const pArea = Valid<CAreaData>(pEntry);
        return pArea ? pArea->GetCentreHexId() : kNoHex;
    }
    case kHeapListHexes: {
        const CHexData* const pHex = Valid<CHexData>(pEntry);
        return pHex ? pHex->GetId() : kNoHex;
    }
    case kHeapListObjects: {
        const CObjectData* const pObject = Valid<CObjectData>(pEntry);
        return pObject ? pObject->GetHexId() : kNoHex;
    }
    default:
        return kNoHex;
    }
}

// --- Small record accessors ---

int FacilityIdOfKind(int nKind)
{
    constexpr int kLastPlainKind = 9;
    constexpr int kFirstFacility = 3;
    constexpr int kTenthKind = 10;
    // Facility 13 is never chosen by kind.
    constexpr int kTenthFacility = 14;
    if (nKind >= 0 && nKind <= kLastPlainKind) return kFirstFacility + nKind;
    return nKind == kTenthKind ? kTenthFacility : 0;
}

CFacilityData* GetFacilityByKind(int nKind)
{
    const int nFacility = FacilityIdOfKind(nKind);
    const CGorvData* const pRoot = GetGorvData();
    return nFacility != 0 && pRoot ? pRoot->GetFacility(nFacility) : nullptr;
}

int CollectRouteAreaHexes(const std::int32_t* pHexIds, int nCount, qlib::ptr_list<CHexData*>& list)
{
    list.ClearSharedList();
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !pHexIds) return 0;
    for (int i = 0; i < nCount; ++i) {
        const int nHexId = pHexIds[i];
        const CHexData* const pHex = pRoot->GetHex(nHexId >= 0 && nHexId < kNoHex ? nHexId : 0);
        const CAreaData* const pArea = pHex ? pHex->GetArea() : nullptr;
        CHexData* const pMain = pArea ? pRoot->GetHex(pArea->GetCentreHexId()) : nullptr;
        if (!pMain || std::find(list.begin(), list.end(), pMain) != list.end()) continue;
        list.AppendToSharedList(pMain);
    }
    return static_cast<int>(list.Size());
}
