// Army unit morale, rout and engagement reach.

#include "game/rules/battle/ArmyUnitMorale.h"

#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/LogData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PolicyData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/armies/ArmyEvaluation.h"
#include "game/rules/battle/AttackPairing.h"
#include "game/rules/battle/BattleWorkPools.h"
#include "game/rules/battle/Annihilation.h"
#include "game/rules/forces/ForceRelations.h"
#include "game/rules/lists/RecordListSorts.h"
#include "game/rules/map/HexGrid.h"
#include "game/rules/map/HexRouteSearch.h"
#include "game/services/messages/DataMessages.h"
#include "game/services/messages/MessageManager.h"
#include "game/services/messages/MessageParams.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

using namespace battle;

// The personality effect that softens (or sharpens) a morale loss, and its
// weight.
constexpr int kMoraleLossEffect = 13;
constexpr int kMoraleLossEffectWeight = 1;
// Rout causes: in battle, and any other morale loss.
constexpr int kCauseBattle = 0;
constexpr int kCauseOther = 3;
constexpr int kCityRange = 3;
constexpr int kGateRange = 2;
// The route options of the home route search.
constexpr int kHomeRouteOptions = hex_search::kTerrainCost | hex_search::kPassableOnly;
// Status slots tried when the home route closes.
constexpr int kStatusHoldPosition = 1;
constexpr int kStatusNoAttack = 0;
constexpr int kLogKindBattle = 5;

bool IsMapHex(int nHexId)
{
    return nHexId >= 0 && nHexId < kNoHex;
}

// The army unit standing on a hex (1..500, valid), or null.
CArmyUnitData* UnitStandingOn(const CHexData* pHex)
{
    const int nIndex = pHex->GetArmyUnitIndex();
    if (nIndex < 1 || nIndex > record_ids::kMaxArmyUnit) return nullptr;
    CArmyUnitData* const pUnit = GetArmyUnitOnHex(pHex);
    return IsValidRecord(pUnit) ? pUnit : nullptr;
}

// The valid map object of a hex, or null.
const CObjectData* ObjectOn(const CHexData* pHex)
{
    const CObjectData* const pObject = pHex->GetObject();
    return IsValidRecord(pObject) ? pObject : nullptr;
}

// Who routed a unit from a hex: the city or gate whose object stands there,
// else the army unit on it.
void NameVictor(const CGorvData& root, int nHexId, CArmyUnitData*& pVictorUnit, CFootholdData*& pVictorFoothold)
{
    pVictorUnit = nullptr;
    pVictorFoothold = nullptr;
    const CHexData* const pHex = root.GetHex(nHexId);
    if (const CObjectData* const pObject = ObjectOn(pHex)) {
        if (pObject->IsCityObject()) {
            pVictorFoothold = root.GetCity(pObject->GetId());
            return;
        }
        if (pObject->IsGateObject()) {
            pVictorFoothold = root.GetGate(pObject->GetId() - record_ids::kMaxCity);
            return;
        }
    }
    pVictorUnit = UnitStandingOn(pHex);
}

// A location within reach of a routed unit.
struct SRoutCandidate {
    int m_nHexId = kNoHex;
    int m_nKind = kNone;
    int m_nId = 0;
    int m_nDistance = 0;
    // A valid army unit's mobility in its current formation, taken before
    // the sort: the rating walks pointer lists of its own, which the sort's
    // comparison may not do while it holds the list lock.
    bool m_bHasMobility = false;
    float m_fMobility = 0.0f;
};

int RoutKindRank(int nKind)
{
    switch (nKind) {
    case kArmyUnit: return 0;
    case kCity: return 1;
    default: return 2;
    }
}

// Army units before cities before gates; the nearer first; then for army
// units the lower mobility in the current formation, for the rest the
// lower id.
bool RoutCandidateBefore(const SRoutCandidate* pA, const SRoutCandidate* pB)
{
    if (pA->m_nKind != pB->m_nKind) return RoutKindRank(pA->m_nKind) < RoutKindRank(pB->m_nKind);
    if (pA->m_nDistance != pB->m_nDistance) return pA->m_nDistance < pB->m_nDistance;
    if (pA->m_nKind == kArmyUnit && pA->m_bHasMobility && pB->m_bHasMobility) return pA->m_fMobility < pB->m_fMobility;
    return pA->m_nId < pB->m_nId;
}

// The nearest location that can engage the routed unit's hex, by the rout
// order; false when none can.
bool FindRoutingLocation(const CArmyUnitData& unit, int& nVictorHex)
{
    const int nUnitHex = unit.GetHexId();
    qlib::ptr_list<CHexData*> hexes;
    CollectHexesInRange(nUnitHex, morale::kRoutSearchRings, hexes);
    std::array<SRoutCandidate, 36> candidates{};
    int nCount = 0;
    for (const CHexData* const pHex : hexes) {
        if (!pHex || nCount >= static_cast<int>(candidates.size())) continue;
        int nKind = kNone;
        int nId = 0;
        GetHexOccupant(pHex, nKind, nId);
        if (nKind != kArmyUnit && nKind != kCity && nKind != kGate) continue;
        int nHexId = pHex->GetId();
        // A location covering several hexes answers from its object's hex.
        if (const CObjectData* const pObject = ObjectOn(pHex)) nHexId = pObject->GetHexId();
        const bool bSeen = std::any_of(candidates.begin(), candidates.begin() + nCount,
                                       [nHexId](const SRoutCandidate& c) { return c.m_nHexId == nHexId; });
        if (bSeen || !CanEngageHex(nHexId, nUnitHex)) continue;
        SRoutCandidate& candidate = candidates[nCount++];
        candidate = {nHexId, nKind, nId, HexDistance(nHexId, nUnitHex)};
        if (nKind == kArmyUnit) {
            const CGorvData* const pRoot = GetGorvData();
            const CArmyUnitData* const pOther = pRoot ? pRoot->GetArmyUnit(nId) : nullptr;
            if (IsValidRecord(pOther)) {
                candidate.m_bHasMobility = true;
                candidate.m_fMobility = EvaluateArmyUnitMobility(pOther, pOther->GetFormation(), true);
            }
        }
    }
    if (nCount == 0) return false;
    qlib::ptr_list<SRoutCandidate*> order;
    for (int i = 0; i < nCount; ++i) order.AppendToSharedList(&candidates[i]);
    SortRecordList(order, RoutCandidateBefore);
    nVictorHex = (*order.begin())->m_nHexId;
    return true;
}

// What attacks from a hex: position, range, strength and force, with the
// no-attack and locked-target gauges already applied against the occupant
// of the defender's hex.
struct SEngager {
    int m_nHexId = kNoHex;
    int m_nRange = 0;
    int m_nStrength = 0;
    int m_nForceId = 0;
};

bool ReadAttacker(const CGorvData& root, const CHexData* pFrom, const CHexData* pTo, SEngager& attacker)
{
    int nLockedKind = kNone;
    int nLockedId = 0;
    bool bLocked = false;
    if (const CObjectData* const pObject = ObjectOn(pFrom);
        pObject && (pObject->IsCityObject() || pObject->IsGateObject())) {
        const bool bCity = pObject->IsCityObject();
        const CFootholdData* const pFoothold =
            bCity ? static_cast<const CFootholdData*>(root.GetCity(pObject->GetId()))
                  : root.GetGate(pObject->GetId() - record_ids::kMaxCity);
        if (pFoothold->GetStatus(kNoAttackGauge) != 0) return false;
        bLocked = pFoothold->GetStatus(kLockedTargetGauge) != 0;
        nLockedKind = pFoothold->GetStatusTargetKind();
        nLockedId = pFoothold->GetStatusTargetIndex();
        attacker = {pObject->GetHexId(), bCity ? kCityRange : kGateRange, pFoothold->GetSoldiers(),
                    pObject->GetForceId()};
    } else {
        const CArmyUnitData* const pUnit = UnitStandingOn(pFrom);
        if (!pUnit || pUnit->GetGauge(kNoAttackGauge) != 0) return false;
        bLocked = pUnit->GetGauge(kLockedTargetGauge) != 0;
        nLockedKind = pUnit->GetLockedTargetKind();
        nLockedId = pUnit->GetLockedTargetIndex();
        const CFormationData* const pFormation = pUnit->GetFormation();
        const bool bRanged = IsValidRecord(pFormation) && pFormation->IsRanged();
        attacker = {pFrom->GetId(), bRanged ? 2 : 1, pUnit->GetSoldiers(), pUnit->GetForceId()};
    }
    if (bLocked) {
        int nKind = kNone;
        int nId = 0;
        GetHexOccupant(pTo, nKind, nId);
        if (nKind != nLockedKind || nId != nLockedId) return false;
    }
    return true;
}

bool ReadDefender(const CHexData* pTo, SEngager& attacker, SEngager& defender)
{
    if (const CObjectData* const pObject = ObjectOn(pTo)) {
        if (pObject->IsCityObject()) {
            // A city is reached one hex further.
            defender = {pObject->GetHexId(), 0, 0, pObject->GetForceId()};
            ++attacker.m_nRange;
            return true;
        }
        const CFacilityData* const pFacility = pObject->GetFacility();
        const bool bAttackable = IsValidRecord(pFacility) && (pFacility->GetKind() == kFacilityAttackable ||
                                                              pFacility->GetKind() == kFacilityOrderedOnly);
        if (pObject->IsGateObject() || bAttackable) {
            defender = {pObject->GetHexId(), 0, 0, pObject->GetForceId()};
            return true;
        }
    }
    const CArmyUnitData* const pUnit = UnitStandingOn(pTo);
    if (!pUnit) return false;
    defender = {pTo->GetId(), 0, 0, pUnit->GetForceId()};
    return true;
}

} // namespace

bool CanEngageHex(int nFromHex, int nToHex)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsMapHex(nFromHex) || !IsMapHex(nToHex)) return false;
    const CHexData* const pFrom = pRoot->GetHex(nFromHex);
    const CHexData* const pTo = pRoot->GetHex(nToHex);
    SEngager attacker;
    SEngager defender;
    if (!ReadAttacker(*pRoot, pFrom, pTo, attacker)) return false;
    if (!ReadDefender(pTo, attacker, defender)) return false;
    return HexDistance(attacker.m_nHexId, defender.m_nHexId) <= attacker.m_nRange && attacker.m_nStrength > 0 &&
           IsForceHostileTo(attacker.m_nForceId, defender.m_nForceId);
}

int ChangeArmyUnitMorale(CArmyUnitData* pUnit, int nChange, int nAttackerHex, bool bBattle, bool bQueue)
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValidRecord(pUnit)) return 0;
    if (nChange < 0) {
        EffectTable effects{};
        pUnit->CollectEffectValues(kMoraleLossEffect, effects, false);
        const int nEffect = effects[kMoraleLossEffect];
        if (nEffect != 0) {
            const float x = static_cast<float>(std::abs(nChange)) * static_cast<float>(nEffect) *
                            static_cast<float>(kMoraleLossEffectWeight) / 100.0f;
            int nShift = static_cast<int>(x);
            if (nShift == 0) nShift = x >= 0.0f ? 1 : -1;
            nChange += nShift;
        }
    }
    const int nOld = pUnit->GetMorale();
    pUnit->SetLimitedValue(nOld + nChange);
    const int nNew = pUnit->GetMorale();
    if (nNew <= morale::kWarningMorale && nOld > morale::kWarningMorale) {
        pUnit->SetConditionFlags(pUnit->GetConditionFlags() | morale::kMoraleWarningBit);
    }
    if (nNew != 0) return 0;

    // Routed: find who routed the unit.
    CArmyUnitData* pVictorUnit = nullptr;
    CFootholdData* pVictorFoothold = nullptr;
    if (IsMapHex(nAttackerHex)) {
        NameVictor(*pRoot, nAttackerHex, pVictorUnit, pVictorFoothold);
    } else if (int nVictorHex = kNoHex; FindRoutingLocation(*pUnit, nVictorHex)) {
        NameVictor(*pRoot, nVictorHex, pVictorUnit, pVictorFoothold);
    }
    const int nCause = bBattle ? kCauseBattle : kCauseOther;
    if (bQueue) {
        SAnnihilate entry;
        entry.m_pUnit = pUnit;
        entry.m_pAttackerUnit = pVictorUnit;
        entry.m_pAttackerFoothold = pVictorFoothold;
        entry.m_nValue = 0; // capture flag
        entry.m_nWordA = 1; // announce
        entry.m_nWordB = nCause;
        if (pRoot->AddAnnihilate(entry)) return 1;
    }
    AnnihilateArmyUnit(pUnit, pVictorUnit, pVictorFoothold, 1, nCause);
    return 1;
}

void CArmyUnitData::UpdateHomeRouteState()
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValidRecord(this) || pRoot->IsMarkedForAnnihilation(this)) return;
    if (BelongsToForce51() || BelongsToSpecialForce()) return;
    const bool bOpenBefore = (GetConditionFlags() & morale::kHomeRouteOpenBit) != 0;
    // The search runs on the state thread: route buffer 0.
    HexRoute route;
    HexPathSearchContext context;
    context.m_pUnit = this;
    const std::int32_t nHomeHex = GetLeaderHomeHex();
    const bool bOpenNow = BuildHexRouteThroughWaypoints(route, context, GetHexId(), &nHomeHex, 1, kHomeRouteOptions, 0);
    SetConditionFlags(bOpenNow ? (GetConditionFlags() | morale::kHomeRouteOpenBit) : (GetConditionFlags() & ~morale::kHomeRouteOpenBit));
    if (bOpenBefore && !bOpenNow) {
        // A unit this loss routs takes no status any more.
        if (ChangeArmyUnitMorale(this, -morale::kHomeRouteMorale, kNoHex, true, false) != 0) return;
        const char* const pszCause = GetMessageText(morale::kStatusMessage);
        TryInflictStatus(nullptr, kStatusHoldPosition, morale::kStatusChance, kNoHex, true, true, pszCause);
        TryInflictStatus(nullptr, kStatusNoAttack, morale::kStatusChance, kNoHex, true, true, pszCause);
        return;
    }
    if (!bOpenBefore && bOpenNow) {
        SetLimitedValue(std::min<int>(GetMorale() + morale::kHomeRouteMorale, static_cast<int>(GetForceLimit())));
        const CForceData* const pForce = GetForce();
        if (!IsValidRecord(pForce) || !pForce->IsPlayerForce()) return;
        ClearMessageParams();
        SetMessageParamArmyUnit(GetId(), 0);
        const char* const pszText = FormatGameMessage(morale::kRouteRestoredMessage);
        const CDistrictData* const pMain = pForce->GetMainDistrict();
        const CWorldData* const pWorld = pRoot->GetWorldState();
        AddGameLogRecord(kLogKindBattle, pMain ? pMain->GetId() : 0, GetHexId(), false,
                         pWorld ? pWorld->GetElapsedDays() : 0, pszText ? pszText : "", "", GetLeader(), false, true,
                         false);
    }
}
