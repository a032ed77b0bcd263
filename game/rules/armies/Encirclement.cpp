// The encirclement value of an army unit, the records around it, and the
// tactics it may use where it stands.
//
// EvaluateEncirclement runs on the move-cost worker thread for every hex
// the worker prices, so it keeps the ring ids in a buffer on the stack,
// takes no list and walks the three rings once for its three hostile counts
// and the hostile hexes.

#include "game/rules/armies/Encirclement.h"

#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PersonalityData.h"
#include "game/data/records/PolicyData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/armies/ArmyEvaluation.h"
#include "game/rules/forces/ForceRelations.h"
#include "game/rules/map/HexGrid.h"

#include <algorithm>
#include <array>

namespace {

using record_ids::kNoHex;

constexpr int kEncirclementRings = 3;
// Room for the ids of rings 1..3.
constexpr int kRingIds = 36;
// Weights of the hostiles within one, two and three rings and of the
// hostile-owned hexes beyond them. The third weight is 0.
constexpr int kFirstRingWeight = 300;
constexpr int kSecondRingWeight = 5;
constexpr int kThirdRingWeight = 0;
constexpr int kHostileHexWeight = 5;
constexpr int kMaxAvailableTactics = 3;
constexpr int kLeaderTactics = 10;

// The object is in the world's list of map objects being removed.
bool IsInSecondObjectList(CGorvData& root, const CObjectData* pObject)
{
    for (const CObjectData* const pEntry : root.GetDestroyedMapObjectList()) {
        if (pEntry == pObject) return true;
    }
    return false;
}

// An army unit standing on the hex that the rules count: a valid record
// not marked for annihilation; null otherwise.
CArmyUnitData* ArmyUnitOn(const CGorvData& root, const CHexData& hex)
{
    const int nUnit = hex.GetArmyUnitIndex();
    if (nUnit == 0) return nullptr;
    CArmyUnitData* const pUnit = root.GetArmyUnit(nUnit);
    return IsValidRecord(pUnit) && !IsMarkedForAnnihilation(pUnit) ? pUnit : nullptr;
}

// The map object on the hex that the rules count: a city or gate object,
// or a completed facility not being removed; null otherwise.
CObjectData* ObjectOn(CGorvData& root, const CHexData& hex)
{
    CObjectData* const pObject = hex.GetObject();
    if (!IsValidRecord(pObject)) return nullptr;
    if (pObject->IsCityObject() || pObject->IsGateObject()) return pObject;
    if ((pObject->GetObjectFlags() & CObjectData::kObjectBuilt) != 0 &&
        !IsInSecondObjectList(root, pObject)) {
        return pObject;
    }
    return nullptr;
}

bool HasNoGauge(const CArmyUnitData& unit)
{
    for (int nSlot = 0; nSlot < CArmyUnitData::kGaugeSlots; ++nSlot) {
        if (unit.GetGauge(nSlot) != 0) return false;
    }
    return true;
}

// The centre a walk around the unit starts from: the unit's hex for 48400.
int CentreOf(const CArmyUnitData& unit, int nCentreHexId)
{
    return nCentreHexId == kNoHex ? unit.GetHexId() : nCentreHexId;
}

// Hostile units without gauges and hostile objects (each once) on the ring
// ids given.
int CountHostilesOn(CGorvData& root, int nForceId, const int* pIds, int nCount,
                    std::array<const CObjectData*, kRingIds>& counted, int& nCounted)
{
    int nHostiles = 0;
    for (int i = 0; i < nCount; ++i) {
        const CHexData* const pHex = root.GetHex(pIds[i]);
        if (!pHex) continue;
        if (const CArmyUnitData* const pUnit = ArmyUnitOn(root, *pHex)) {
            if (IsForceHostileTo(pUnit->GetForceId(), nForceId) && HasNoGauge(*pUnit)) ++nHostiles;
        }
        const CObjectData* const pObject = ObjectOn(root, *pHex);
        if (!pObject || !IsForceHostileTo(pObject->GetForceId(), nForceId)) continue;
        const auto end = counted.begin() + nCounted;
        if (std::find(counted.begin(), end, pObject) != end) continue;
        counted[static_cast<std::size_t>(nCounted++)] = pObject;
        ++nHostiles;
    }
    return nHostiles;
}

} // namespace

namespace {

// A new list of what pick finds on each hex within n rings of the centre
// (48400: the unit's hex), in range order.
template <class T, class TPick>
std::unique_ptr<qlib::ptr_list<T*>> CollectAround(const CArmyUnitData& unit, int nRings, int nCentreHexId,
                                                  TPick pick)
{
    auto pList = std::make_unique<qlib::ptr_list<T*>>();
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return pList;
    qlib::ptr_list<CHexData*> hexes;
    CollectHexesInRange(CentreOf(unit, nCentreHexId), nRings, hexes);
    for (const CHexData* const pHex : hexes) {
        if (T* const pFound = pick(*pRoot, *pHex)) pList->AppendToSharedList(pFound);
    }
    return pList;
}

} // namespace

std::unique_ptr<qlib::ptr_list<CArmyUnitData*>> CArmyUnitData::CollectArmyUnitsAround(int nRings,
                                                                                      int nCentreHexId) const
{
    return CollectAround<CArmyUnitData>(*this, nRings, nCentreHexId, ArmyUnitOn);
}

std::unique_ptr<qlib::ptr_list<CObjectData*>> CArmyUnitData::CollectObjectsAround(int nRings,
                                                                                  int nCentreHexId) const
{
    return CollectAround<CObjectData>(*this, nRings, nCentreHexId, ObjectOn);
}

int CArmyUnitData::CountHostilesInRange(int nRings, int nCentreHexId) const
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValid()) return 0;
    const int nForceId = GetForceId();
    const int nCentre = CentreOf(*this, nCentreHexId);
    if (nRings <= kEncirclementRings) {
        std::array<int, kRingIds> ids{};
        const int nCount = CollectRingHexIds(ids.data(), nCentre, nRings);
        std::array<const CObjectData*, kRingIds> counted{};
        int nCounted = 0;
        return CountHostilesOn(*pRoot, nForceId, ids.data(), nCount, counted, nCounted);
    }
    // Wider walks go through the lists; an object is still counted once.
    int nHostiles = 0;
    const auto pUnits = CollectArmyUnitsAround(nRings, nCentre);
    for (const CArmyUnitData* const pUnit : *pUnits) {
        if (IsForceHostileTo(pUnit->GetForceId(), nForceId) && HasNoGauge(*pUnit)) ++nHostiles;
    }
    qlib::ptr_list<CObjectData*> seen;
    const auto pObjects = CollectObjectsAround(nRings, nCentre);
    for (CObjectData* const pObject : *pObjects) {
        if (!IsForceHostileTo(pObject->GetForceId(), nForceId)) continue;
        bool bSeen = false;
        for (const CObjectData* const pOther : seen) bSeen = bSeen || pOther == pObject;
        if (bSeen) continue;
        seen.AppendToSharedList(pObject);
        ++nHostiles;
    }
    return nHostiles;
}

int CArmyUnitData::EvaluateEncirclement(const CHexData* pHex) const
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return 0;
    // An active personality with effect 51 keeps the unit free of it.
    for (int nSlot = 0; nSlot < CPersonData::kPersonalitySlots; ++nSlot) {
        const CPersonalityData* const pPersonality = pRoot->GetPersonality(GetLeaderPersonality(nSlot));
        if (IsValidRecord(pPersonality) &&
            (pPersonality->GetEffectKind(0) == effect_kinds::kEncirclementImmunity ||
             pPersonality->GetEffectKind(1) == effect_kinds::kEncirclementImmunity)) {
            return 0;
        }
    }
    int nCentre = IsValidRecord(pHex) ? pHex->GetId() : GetHexId();
    // e1, e2, e3: what CountHostilesInRange gives for one, two and three
    // rings. Ring k's ids follow those of the rings inside it in the range
    // walk, so one walk ring by ring gives all three as running counts (an
    // object is counted once, in the innermost ring it covers).
    int e[kEncirclementRings] = {};
    std::array<int, kRingIds> ids{};
    int nCount = 0;
    const int nForceId = GetForceId();
    if (IsValid()) {
        std::array<const CObjectData*, kRingIds> counted{};
        int nCounted = 0;
        int nHostiles = 0;
        for (int nRing = 1; nRing <= kEncirclementRings; ++nRing) {
            const int nRingCount = CollectOneRingHexIds(ids.data() + nCount, nCentre, nRing);
            nHostiles +=
                CountHostilesOn(*pRoot, nForceId, ids.data() + nCount, nRingCount, counted, nCounted);
            nCount += nRingCount;
            e[nRing - 1] = nHostiles;
        }
    }
    const int e1 = e[0];
    const int e2 = e[1];
    const int e3 = e[2];
    // h: the hostile-owned hexes of the same rings (hex 0 standing in for a
    // centre off the map).
    if (nCentre > record_ids::kMaxHex || !IsValid()) {
        nCentre = nCentre > record_ids::kMaxHex ? 0 : nCentre;
        nCount = CollectRingHexIds(ids.data(), nCentre, kEncirclementRings);
    }
    int h = 0;
    for (int i = 0; i < nCount; ++i) {
        const CHexData* const pRing = pRoot->GetHex(ids[static_cast<std::size_t>(i)]);
        if (pRing && IsForceHostileTo(pRing->GetForceId(), nForceId)) ++h;
    }
    return kFirstRingWeight * e1 + kSecondRingWeight * (e2 - e1) + kThirdRingWeight * (e3 - e2) +
           kHostileHexWeight * (h - e3);
}

// --- Tactics ---

void CArmyUnitData::CollectAvailableTactics(qlib::ptr_list<CTacticsData*>& list) const
{
    list.ClearSharedList();
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValid()) return;
    const CTerrainData* const pTerrain = GetTerrain();
    if (!IsValidRecord(pTerrain)) return;
    if (!pTerrain->IsWater()) {
        CollectTactics(list);
        return;
    }
    const CPersonData* const pLeader = GetValidLeader();
    if (!pLeader) return;
    const int nFormation = GetFormationId();
    if (nFormation > record_ids::kMaxFormation) return;
    int nCount = 0;
    for (int nSlot = 0; nSlot < kLeaderTactics && nCount < kMaxAvailableTactics; ++nSlot) {
        CTacticsData* const pTactics = pRoot->GetTactics(pLeader->GetTacticsId(nSlot));
        if (!IsValidRecord(pTactics) || (pTactics->GetFormationMask() & (1u << nFormation)) == 0) continue;
        list.AppendToSharedList(pTactics);
        ++nCount;
    }
}

CTacticsData* CArmyUnitData::GetNthAvailableTactics(int n) const
{
    if (!IsValid() || n < 0) return nullptr;
    qlib::ptr_list<CTacticsData*> list;
    CollectAvailableTactics(list);
    for (CTacticsData* const pTactics : list) {
        if (n-- == 0) return pTactics;
    }
    return nullptr;
}

// --- Hex of a record ---

CHexData* GetHexOfRecord(const IGameData* pRecord)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !pRecord) return nullptr;
    int nHexId = kNoHex;
    switch (pRecord->GetDataType()) {
    case DataTypeCode::City:
    case DataTypeCode::Gate: {
        if (!pRecord->IsValid()) return nullptr;
        CHexData* const pHex = static_cast<const CFootholdData*>(pRecord)->GetHex();
        return IsValidRecord(pHex) ? pHex : nullptr;
    }
    case DataTypeCode::Hex:
        nHexId = static_cast<const CHexData*>(pRecord)->GetId();
        break;
    case DataTypeCode::Area:
        if (!pRecord->IsValid()) return nullptr;
        nHexId = static_cast<const CAreaData*>(pRecord)->GetCentreHexId();
        break;
    case DataTypeCode::Object:
        if (!pRecord->IsValid()) return nullptr;
        nHexId = static_cast<const CObjectData*>(pRecord)->GetHexId();
        break;
    case DataTypeCode::ArmyUnit:
        if (!pRecord->IsValid()) return nullptr;
        nHexId = static_cast<const CArmyUnitData*>(pRecord)->GetHexId();
        break;
    default:
        return nullptr;
    }
    CHexData* const pHex = pRoot->GetHex(nHexId);
    return IsValidRecord(pHex) ? pHex : nullptr;
}
