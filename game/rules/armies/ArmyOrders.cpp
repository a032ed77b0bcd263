// The order state of an army unit: where its target and locked target are,
// which force owns the target, the next waypoint of its route, and whether
// it stands in position to carry out a work order or a fire attack.

#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/TroopsData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/rules/forces/ForceRelations.h"
#include "game/rules/map/HexGrid.h"

#include <algorithm>

namespace {

using record_ids::kNoHex;

// Target kinds.
constexpr int kTargetCity = 5;
constexpr int kTargetGate = 6;
constexpr int kTargetHex = 9;
constexpr int kTargetObject = 11;
constexpr int kTargetArmyUnit = 27;

// Order kinds.
constexpr int kOrderMove = 1;
constexpr int kOrderFirstAttack = 4;
constexpr int kOrderLastAttack = 7;
constexpr int kOrderStartFacility = 8;
constexpr int kOrderBuildObject = 9;
constexpr int kOrderWorkOnObject = 10;
constexpr int kOrderFireAttack = 16;

// Condition flag value 1: the unit is held out of work orders.
constexpr int kConditionHeldOut = 1;
// Facilities of this kind let armies pass and are no fire target.
constexpr int kPassableFacilityKind = 4;
// The fire attack is made from two hexes off a city's hex.
constexpr int kCityFireDistance = 2;

CFootholdData* TargetFoothold(const CGorvData& root, int nKind, int nIndex)
{
    if (nKind == kTargetCity) return root.GetCity(nIndex);
    return root.GetGate(nIndex);
}

// The hex of a target by kind and index. bRequireValid: the record named
// must be valid (and a foothold's map object too), else false.
bool FindTargetHex(int nKind, int nIndex, bool bRequireValid, int& nHexId)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return false;
    switch (nKind) {
    case kTargetCity:
    case kTargetGate: {
        const CFootholdData* const pFoothold = TargetFoothold(*pRoot, nKind, nIndex);
        const CObjectData* const pObject = pFoothold ? pFoothold->GetObject() : nullptr;
        if (!pObject) return false;
        if (bRequireValid && (!IsValidRecord(pFoothold) || !IsValidRecord(pObject))) return false;
        nHexId = pObject->GetHexId();
        return true;
    }
    case kTargetHex:
        nHexId = nIndex;
        return true;
    case kTargetObject: {
        const CObjectData* const pObject = pRoot->GetObject(nIndex);
        if (!pObject || (bRequireValid && !IsValidRecord(pObject))) return false;
        nHexId = pObject->GetHexId();
        return true;
    }
    case kTargetArmyUnit: {
        const CArmyUnitData* const pUnit = pRoot->GetArmyUnit(nIndex);
        if (!pUnit || (bRequireValid && !IsValidRecord(pUnit))) return false;
        nHexId = pUnit->GetHexId();
        return true;
    }
    default:
        return false;
    }
}

int TargetHexId(int nKind, int nIndex)
{
    int nHexId = kNoHex;
    return FindTargetHex(nKind, nIndex, false, nHexId) ? nHexId : kNoHex;
}

} // namespace

// --- Targets ---

int CArmyUnitData::GetTargetHexId() const
{
    return TargetHexId(GetTargetKind(), GetTargetIndex());
}

int CArmyUnitData::GetLockedTargetHexId() const
{
    return TargetHexId(GetLockedTargetKind(), GetLockedTargetIndex());
}

int CArmyUnitData::GetTargetForceId() const
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return 0;
    const int nIndex = GetTargetIndex();
    switch (GetTargetKind()) {
    case kTargetCity:
    case kTargetGate: {
        const CFootholdData* const pFoothold = TargetFoothold(*pRoot, GetTargetKind(), nIndex);
        return pFoothold ? pFoothold->GetForceId() : 0;
    }
    case kTargetHex: {
        const CHexData* const pHex = pRoot->GetHex(nIndex);
        return pHex ? pHex->GetForceId() : 0;
    }
    case kTargetObject: {
        const CObjectData* const pObject = pRoot->GetObject(nIndex);
        return pObject ? pObject->GetForceId() : 0;
    }
    case kTargetArmyUnit: {
        const CArmyUnitData* const pUnit = pRoot->GetArmyUnit(nIndex);
        return pUnit ? pUnit->GetForceId() : 0;
    }
    default:
        return 0;
    }
}

// --- Route ---

int CArmyUnitData::AdvanceRoute()
{
    const int nFirst = m_route[0];
    if (m_nHex == m_route[0]) {
        // The waypoint is reached: the later entries move up until the first
        // empty one, and the last slot empties.
        for (std::size_t i = 1; i < m_route.size(); ++i) {
            const int nEntry = m_route[i];
            m_route[i - 1] = static_cast<std::uint16_t>(
                nEntry == kNoHex ? kNoHex : std::clamp(nEntry, 0, record_ids::kMaxHex));
            if (nEntry == kNoHex) break;
        }
        m_route[kRouteSlots - 1] = static_cast<std::uint16_t>(kNoHex);
    }
    if (GetLockedTargetKind() == kNoTargetKind && m_route[0] != kNoHex) return m_route[0];
    // A locked target draws the unit straight to it, except on its way home.
    const bool bLocked = GetLockedTargetKind() != kNoTargetKind && m_nOrderKind != kOrderReturnHomeCity &&
                         m_nOrderKind != kOrderReturnHomeGate;
    int nHexId = kNoHex;
    const bool bFound = bLocked ? FindTargetHex(GetLockedTargetKind(), GetLockedTargetIndex(), true, nHexId)
                                : FindTargetHex(GetTargetKind(), GetTargetIndex(), true, nHexId);
    return bFound ? nHexId : nFirst;
}

int CArmyUnitData::PeekRouteHead() const
{
    const int nFirst = m_route[0];
    const int nHead = m_nHex == nFirst ? m_route[1] : nFirst;
    if (GetLockedTargetKind() == kNoTargetKind && nHead != kNoHex) return nHead;
    const bool bLocked = GetLockedTargetKind() != kNoTargetKind && m_nOrderKind != kOrderReturnHomeCity &&
                         m_nOrderKind != kOrderReturnHomeGate;
    int nHexId = kNoHex;
    const bool bFound = bLocked ? FindTargetHex(GetLockedTargetKind(), GetLockedTargetIndex(), true, nHexId)
                                : FindTargetHex(GetTargetKind(), GetTargetIndex(), true, nHexId);
    return bFound ? nHexId : nFirst;
}

CHexData* CArmyUnitData::GetNextHexRecord() const
{
    const CGorvData* const pRoot = GetGorvData();
    return pRoot ? pRoot->GetHex(m_nNextHex) : nullptr;
}

CHexData* CArmyUnitData::GetBuildGoalHex() const
{
    const CGorvData* const pRoot = GetGorvData();
    return pRoot ? pRoot->GetHex(GetBuildGoalHexId()) : nullptr;
}

CFacilityData* CArmyUnitData::GetFacility() const
{
    const CGorvData* const pRoot = GetGorvData();
    return pRoot ? pRoot->GetFacility(GetBuildFacilityId()) : nullptr;
}

bool CArmyUnitData::HasConditionFlag(int n) const
{
    return n >= 0 && n <= 7 && (m_nConditionFlags & (1u << n)) != 0;
}

bool CArmyUnitData::HasOrderOtherThanMoveOrAttack() const
{
    if (!IsValid()) return false;
    return m_nOrderKind != kOrderMove &&
           (m_nOrderKind < kOrderFirstAttack || m_nOrderKind > kOrderLastAttack);
}

// --- Position tests ---

namespace {

bool HasNoGauge(const CArmyUnitData& unit)
{
    for (int nSlot = 0; nSlot < CArmyUnitData::kGaugeSlots; ++nSlot) {
        if (unit.GetGauge(nSlot) != 0) return false;
    }
    return true;
}

// Free for a work order: no gauge in force and not held out.
bool IsFreeForWork(const CArmyUnitData& unit)
{
    return HasNoGauge(unit) && (unit.GetConditionFlags() & kConditionHeldOut) == 0;
}

bool IsRouteEmpty(const CArmyUnitData& unit)
{
    for (int n = 0; n < CArmyUnitData::kRouteSlots; ++n) {
        if (unit.GetRouteHex(n) < kNoHex) return false;
    }
    return true;
}

bool IsInField(const CArmyUnitData& unit)
{
    return !IsArmyUnitGarrisoned(&unit) && !IsMarkedForAnnihilation(&unit);
}

bool IsNextToTarget(const CArmyUnitData& unit)
{
    return IsAdjacentHex(unit.GetHexId(), unit.GetTargetHexId());
}

} // namespace

bool CArmyUnitData::IsReadyToStartFacility() const
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsInField(*this) || m_nOrderKind != kOrderStartFacility) return false;
    if (!IsFreeForWork(*this) || !IsNextToTarget(*this) || !IsRouteEmpty(*this)) return false;
    if (GetTargetKind() != kTargetHex) return false;
    const CHexData* const pHex = pRoot->GetHex(GetTargetHexId());
    if (!pHex || pHex->GetObjectId() != 0 || pHex->GetArmyUnitIndex() != 0) return false;
    const CFootholdData* const pHome = GetHomeFoothold();
    const CFacilityData* const pFacility = GetFacility();
    return pHome && pFacility && pHome->GetGold() >= pFacility->GetPrice();
}

bool CArmyUnitData::IsReadyToWorkOnObject() const
{
    return IsValid() && IsInField(*this) && m_nOrderKind == kOrderWorkOnObject && IsFreeForWork(*this) &&
           IsNextToTarget(*this) && GetRouteHex(0) >= kNoHex;
}

bool CArmyUnitData::IsReadyToBuildObject() const
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsInField(*this) || m_nOrderKind != kOrderBuildObject) return false;
    if (!IsFreeForWork(*this) || !IsNextToTarget(*this)) return false;
    const CObjectData* const pObject = pRoot->GetObject(GetTargetIndex());
    if (!IsValidRecord(pObject) || GetTargetKind() != kTargetObject || GetRouteHex(0) < kNoHex) return false;
    const CFacilityData* const pFacility = pObject->GetFacility();
    return IsValidRecord(pFacility) && pObject->GetBuildProgress() < pFacility->GetBuildCost();
}

bool CArmyUnitData::IsClosingOnTarget() const
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || m_nOrderKind != kOrderFireAttack || !HasNoGauge(*this)) return false;
    // The place: the target hex, or the hex of the city or gate on it.
    const CHexData* pPlace = pRoot->GetHex(GetTargetHexId());
    if (!pPlace) return false;
    if (const CFootholdData* const pCity = pPlace->GetCity(); IsValidRecord(pCity)) pPlace = pCity->GetHex();
    if (!pPlace) return false;
    if (const CFootholdData* const pGate = pPlace->GetGate(); IsValidRecord(pGate)) pPlace = pGate->GetHex();
    if (!pPlace || pPlace->GetConditionTime() != 0) return false;
    for (const std::uint16_t nEntry : m_route) {
        if (nEntry != kNoHex) return false;
    }
    const CObjectData* const pObject = pPlace->GetObject();
    if (IsValidRecord(pObject)) {
        const CFacilityData* const pFacility = pObject->GetFacility();
        if (IsValidRecord(pFacility) && pFacility->GetKind() != kPassableFacilityKind &&
            !IsForceHostileTo(GetForceId(), pObject->GetForceId())) {
            return false;
        }
    }
    if (m_nHex > record_ids::kMaxHex) return false;
    const bool bCity = IsValidRecord(pPlace->GetCity());
    return HexDistance(m_nHex, pPlace->GetId()) == (bCity ? kCityFireDistance : 1);
}

// --- Troops ---

bool CTroopsData::HasFieldArmyUnit() const
{
    for (const CArmyUnitData* const pUnit : CTroopsArmyUnitIterator::RangeOf(*this)) {
        if (!IsMarkedForAnnihilation(pUnit) && !IsArmyUnitGarrisoned(pUnit)) return true;
    }
    return false;
}
