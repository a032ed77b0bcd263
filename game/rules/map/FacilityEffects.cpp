// Facilities acting on army units; see FacilityEffects.h.

#include "game/rules/map/FacilityEffects.h"

#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/LogData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PersonalityData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RuleHooks.h"
#include "game/rules/armies/ArmyEvaluation.h"
#include "game/rules/armies/ArmyUnitStatuses.h"
#include "game/rules/battle/ArmyUnitMorale.h"
#include "game/rules/battle/AttackResolution.h"
#include "game/rules/forces/ForceRelationChange.h"
#include "game/rules/forces/ForceRelations.h"
#include "game/rules/forces/ForceRules.h"
#include "game/rules/lists/RecordListSorts.h"
#include "game/rules/map/HexGrid.h"
#include "game/rules/map/HexRouteSearch.h"
#include "game/rules/map/MapObjects.h"
#include "game/rules/persons/PersonRelations.h"
#include "game/services/messages/MessageManager.h"
#include "game/services/messages/MessageParams.h"
#include "game/services/random/Random.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using namespace facility_effects;

using record_ids::kNoHex;
constexpr int kMaxForceId = 51;
constexpr int kFirstSpecialForce = 46;
constexpr int kArmyUnitKind = 27;
constexpr int kMapObjectKind = 11;
constexpr int kLinePersonKind = 255;
using record_ids::kNarratorId;
constexpr int kLogKindArmy = 0;
constexpr int kLogKindBattle = 5;
constexpr int kFirstArmyUnit = 1;
constexpr int kLastArmyUnit = 500;
// The status chance: the share of each slot's base that the leader's
// ability 2 wears down.
constexpr float kStatusBase[3] = {20.0f, 100.0f, 100.0f};
constexpr int kStatusAbility = 2;
// Effects at the units: morale up and down.
constexpr int kEffectMoraleUp = 45;
constexpr int kEffectMoraleDown = 46;
// Shots of facilities 5 and 6.
constexpr int kShotEffect5 = 52;
constexpr int kShotEffect6 = 54;
constexpr float kShotRaise = 500.0f;
constexpr float kNearZero = 0.0000119f;

CGorvData* Root()
{
    return GetGorvData();
}

int ElapsedDays()
{
    const CGorvData* const pRoot = Root();
    const CWorldData* const pWorld = pRoot ? pRoot->GetWorldState() : nullptr;
    return pWorld ? pWorld->GetElapsedDays() : 0;
}

int WorldSeed()
{
    const CGorvData* const pRoot = Root();
    const CWorldData* const pWorld = pRoot ? pRoot->GetWorldState() : nullptr;
    return pWorld ? pWorld->GetSeedValue() : 0;
}

bool IsMapHexId(int nHexId)
{
    return nHexId >= 0 && nHexId < kNoHex;
}

CHexData* HexOf(int nHexId)
{
    CGorvData* const pRoot = Root();
    return pRoot && IsMapHexId(nHexId) ? pRoot->GetHex(nHexId) : nullptr;
}

CForceData* ForceOfId(int nForceId)
{
    CGorvData* const pRoot = Root();
    if (!pRoot) return nullptr;
    return pRoot->GetForce(nForceId > kMaxForceId ? 0 : nForceId);
}

// The army unit a slot's rule acts on at a hex: the order target of kind 27
// standing there; null when there is none or it is not valid.
CArmyUnitData* AffectedUnitAt(int nHexId)
{
    int nKind = 0;
    int nId = 0;
    GetArmyUnitOrderTarget(nKind, nId, nHexId);
    if (nKind != kArmyUnitKind || !Root()) return nullptr;
    CArmyUnitData* const pUnit = Root()->GetArmyUnit(nId);
    return IsValidRecord(pUnit) ? pUnit : nullptr;
}

// The unit the presentation and the trap test see at a hex: a hex of an
// area holding an army unit 1..500.
CArmyUnitData* ShownUnitAt(int nHexId)
{
    const CHexData* const pHex = HexOf(nHexId);
    if (!pHex || !IsHexInArea(pHex)) return nullptr;
    const int nUnitId = pHex->GetArmyUnitIndex();
    if (nUnitId < kFirstArmyUnit || nUnitId > kLastArmyUnit) return nullptr;
    CArmyUnitData* const pUnit = Root()->GetArmyUnit(nUnitId);
    return IsValidRecord(pUnit) ? pUnit : nullptr;
}

CPersonData* ValidLeader(const CArmyUnitData& unit)
{
    CPersonData* const pLeader = unit.GetLeaderPerson();
    return IsValidRecord(pLeader) ? pLeader : nullptr;
}

// The district of the city that holds the hex's area; null when any link is
// missing.
const CDistrictData* AreaCityDistrict(int nHexId)
{
    const CHexData* const pHex = HexOf(nHexId);
    const CAreaData* const pArea = pHex ? pHex->GetArea() : nullptr;
    const CCityData* const pCity = IsValidRecord(pArea) ? pArea->GetCity() : nullptr;
    const CDistrictData* const pDistrict = IsValidRecord(pCity) ? pCity->GetDistrict() : nullptr;
    return IsValidRecord(pDistrict) ? pDistrict : nullptr;
}

std::string FacilityName(const CObjectData& object)
{
    return std::string(object.GetFacilityName());
}

// The units the slots reach, each once, in slot and hex order.
std::vector<CArmyUnitData*> ShownUnits(const FacilitySlotHexes& hexes)
{
    std::vector<CArmyUnitData*> units;
    for (const std::vector<int>& slot : hexes.m_slots) {
        for (const int nHexId : slot) {
            CArmyUnitData* const pUnit = ShownUnitAt(nHexId);
            if (pUnit && std::find(units.begin(), units.end(), pUnit) == units.end()) units.push_back(pUnit);
        }
    }
    return units;
}

// A shot from the object's hex to the unit's, oriented along the way.
void ShowShot(CFacilityEffectManager& effects, const CObjectData& object, const CArmyUnitData& unit, int nFacility)
{
    IRulePresentation& presentation = GetRulePresentation();
    vexa::SVector4 start = presentation.GetHexPositionWithHeight(object.GetHexId());
    const vexa::SVector4 target = presentation.GetHexPositionWithHeight(unit.GetHexId());
    const float dx = target.x - start.x;
    const float dy = target.y - start.y;
    const float dz = target.z - start.z;
    const float fDistance = std::sqrt(dx * dx + dy * dy + dz * dz);
    vexa::SVector4 direction{0.0f, 0.0f, 1.0f, 0.0f};
    if (std::fabs(fDistance) > kNearZero) direction = {dx / fDistance, dy / fDistance, dz / fDistance, 0.0f};
    float fScale = 0.0f;
    int nEffect = 0;
    if (nFacility == 5) {
        fScale = fDistance / (468.0f * std::sqrt(3.0f));
        start.y += fScale * kShotRaise;
        nEffect = kShotEffect5;
    } else {
        fScale = fDistance * 0.00053418806f;
        nEffect = kShotEffect6;
    }
    const std::int32_t nHandle = presentation.PlayEffectOriented(nEffect, start, direction, fScale, &object);
    if (nHandle != 0) effects.AddEffect(nHandle);
}

} // namespace

// --- The context ---

int FacilityEffectContext::GetSlotParam(int nSlot, int nParam) const
{
    if (nSlot < 0 || nSlot >= kSlotCount || !IsValidRecord(m_pObject)) return 0;
    const CFacilityData* const pFacility = m_pObject->GetFacility();
    return pFacility ? pFacility->GetEffectParam(nSlot, nParam) : 0;
}

void FacilityEffectContext::AddHarmedForce(CForceData* pForce)
{
    if (std::find(m_harmedForces.begin(), m_harmedForces.end(), pForce) == m_harmedForces.end())
        m_harmedForces.push_back(pForce);
}

// --- The effect manager ---

void CFacilityEffectManager::AddEffect(std::int32_t nHandle)
{
    m_effects.push_back(nHandle);
}

void CFacilityEffectManager::ResetEffects()
{
    for (const std::int32_t nHandle : m_effects) GetRulePresentation().ResetEffectHandle(nHandle);
    m_effects.clear();
}

CFacilityEffectManager& GetFacilityEffectManager()
{
    static CFacilityEffectManager manager;
    return manager;
}

CFacilityManager& GetFacilityManager()
{
    static CFacilityManager manager;
    return manager;
}

int ComputeFacilityStrength(int nParam, int nDurability, int nMaxDurability)
{
    // The full durability is the facility's build cost; a facility of none
    // has no strength rather than a division by zero.
    if (nMaxDurability <= 0) return 0;
    return nParam * nDurability / nMaxDurability * 100;
}

// --- Collecting ---

FacilitySlotHexes CollectFacilitySlotHexes(const CObjectData* pObject)
{
    FacilitySlotHexes hexes;
    if (!IsValidRecord(pObject)) return hexes;
    qlib::ptr_list<CHexData*> reached[facility_effects::kSlotCount];
    pObject->CollectEffectTargets(reached[0], reached[1]);
    for (int nSlot = 0; nSlot < facility_effects::kSlotCount; ++nSlot) {
        for (const CHexData* const pHex : reached[nSlot]) hexes.m_slots[nSlot].push_back(pHex->GetId());
    }
    return hexes;
}

int CollectFacilitiesOfCategory(int nCategory, qlib::ptr_list<CObjectData*>& list)
{
    list.ClearSharedList();
    CGorvData* const pRoot = Root();
    if (!pRoot) return 0;
    for (CObjectData* const pObject : TakeRecords(pRoot->GetMapObjectList())) {
        if (!IsValidRecord(pObject) || IsInSecondObjectList(pObject)) continue;
        const CFacilityData* const pFacility = pObject->GetFacility();
        if (!IsValidRecord(pFacility) || pFacility->GetKind() != nCategory) continue;
        if (!pObject->IsConstructionCompleted()) continue;
        list.AppendToSharedList(pObject);
    }
    return static_cast<int>(list.Size());
}

int CollectServiceFacilities(qlib::ptr_list<CObjectData*>& list)
{
    return CollectFacilitiesOfCategory(kCategoryService, list);
}

int CollectTrapFacilities(qlib::ptr_list<CObjectData*>& list)
{
    return CollectFacilitiesOfCategory(kCategoryTrap, list);
}

// --- The passes ---

void CFacilityManager::ApplyServiceFacilities()
{
    m_damage.clear();
    GetFacilityEffectManager().ResetEffects();
    qlib::ptr_list<CObjectData*> facilities;
    CollectServiceFacilities(facilities);
    for (CObjectData* const pObject : TakeRecords(facilities)) ApplyFacility(pObject);
    AnnounceDamage();
    m_damage.clear();
}

void CFacilityManager::TriggerTraps()
{
    m_damage.clear();
    qlib::ptr_list<CObjectData*> traps;
    CollectTrapFacilities(traps);
    IRulePresentation& presentation = GetRulePresentation();
    for (CObjectData* const pObject : TakeRecords(traps)) {
        const CFacilityData* const pFacility = pObject->GetFacility();
        const int nHexId = pObject->GetHexId();
        CHexData* const pHex = HexOf(nHexId);
        CForceData* const pForce = ForceOfId(pObject->GetForceId());
        if (!IsValidRecord(pFacility) || !pHex || !IsValidRecord(pForce)) continue;

        const int nReach = pFacility->GetEffectRange();
        bool bTriggered = false;
        qlib::ptr_list<CArmyUnitData*> units;
        CollectArmyUnitsInRange(pHex, nReach, units);
        for (const CArmyUnitData* const pUnit : TakeRecords(units)) {
            if (IsForceHostileTo(pForce->GetId(), pUnit->GetForceId())) {
                bTriggered = true;
                break;
            }
        }
        if (!bTriggered) {
            qlib::ptr_list<CHexData*> hexes;
            CollectHexesInRange(pHex, nReach, hexes);
            hexes.AppendToSharedList(pHex);
            for (const CHexData* const pNear : TakeRecords(hexes)) {
                if (pNear->GetConditionTime() != 0) {
                    bTriggered = true;
                    break;
                }
            }
        }
        if (!bTriggered) continue;

        const bool bActed = ApplyFacility(pObject);
        if (bActed) {
            vexa::SVector4 position = presentation.GetHexPositionWithHeight(nHexId);
            position.y += kTrapEffectLift;
            presentation.PlayEffectAtPosition(kTrapEffect, position, kTrapEffectScale);
            presentation.PlaySound(kTrapSound, nHexId);
        }
        const std::string name = FacilityName(*pObject);
        // A trap goes whether or not it did its work.
        DestroyMapFacility(pObject, nullptr);
        const CDistrictData* const pDistrict = AreaCityDistrict(nHexId);
        if (bActed && pForce->IsPlayerForce() && pDistrict && pDistrict->IsHeadRuler()) {
            ClearMessageParams();
            SetMessageParamString(name.c_str(), 0);
            SetMessageParamArea(pHex->GetAreaId(), 0);
            const char* const pszText = FormatGameMessage(kMessageTrapSprung);
            const CDistrictData* const pMain = pForce->GetMainDistrict();
            AddGameLogRecord(kLogKindBattle, IsValidRecord(pMain) ? pMain->GetId() : 0, nHexId, false,
                             ElapsedDays(), pszText ? pszText : "", "", kNarratorId, false, true, false);
        }
    }
    AnnounceDamage();
    m_damage.clear();
}

bool CFacilityManager::ApplyFacility(CObjectData* pObject)
{
    if (!IsValidRecord(pObject)) return false;
    const FacilitySlotHexes hexes = CollectFacilitySlotHexes(pObject);
    if (hexes.IsEmpty()) return false;
    const CFacilityData* const pFacility = pObject->GetFacility();
    if (!IsValidRecord(pFacility)) return false;
    if (pFacility->GetKind() == kCategoryTrap && IsTrapBlocked(pObject, hexes)) return false;

    ShowFacilityEffect(GetFacilityEffectManager(), *pObject, hexes);
    FacilityEffectContext context;
    context.m_pObject = pObject;
    for (int nSlot = 0; nSlot < kSlotCount; ++nSlot) {
        const std::vector<int>& slot = hexes.m_slots[nSlot];
        if (!slot.empty()) ApplySlot(slot, context, nSlot);
    }
    CForceData* const pOwner = ForceOfId(pObject->GetForceId());
    for (CForceData* const pHarmed : context.m_harmedForces) {
        if (!IsValidRecord(pHarmed) || pHarmed == pOwner) continue;
        const int nId = pHarmed->GetId();
        if (nId >= kFirstSpecialForce && nId <= kMaxForceId) continue;
        LowerRelationAfterHarm(pOwner, pHarmed, kHarmedRelationCeiling, kHarmedRelationStep);
    }
    return true;
}

bool CFacilityManager::IsTrapBlocked(CObjectData* pObject, const FacilitySlotHexes& hexes)
{
    const CFacilityData* const pFacility = pObject->GetFacility();
    if (!IsValidRecord(pFacility)) return false;
    for (int nSlot = 0; nSlot < kSlotCount; ++nSlot) {
        if (pFacility->GetEffectKind(nSlot) == kKindHexCondition) continue;
        for (const int nHexId : hexes.m_slots[nSlot]) {
            CArmyUnitData* const pUnit = ShownUnitAt(nHexId);
            CPersonData* const pLeader = pUnit ? ValidLeader(*pUnit) : nullptr;
            if (!pLeader) continue;
            const CPersonalityData* pPersonality = FindPersonalityWithEffect(pLeader, kEffectTrapSense);
            if (!pPersonality) pPersonality = FindPersonalityWithEffect(pLeader, kEffectTrapSenseStrong);
            if (!pPersonality) continue;

            if (pObject->GetFacilityId() == kSpeakingFacility) {
                GetRulePresentation().QueueArmyUnitLine(pUnit->GetId(), kLineFacilityHit, kNoHex, 0,
                                                        kLinePersonKind, 0);
            }
            const CDistrictData* const pLeaderDistrict = pLeader->GetDistrict();
            const CForceData* const pForce = ForceOfId(pObject->GetForceId());
            const CDistrictData* const pTrapDistrict = AreaCityDistrict(pObject->GetHexId());
            const bool bPlayersLeader = IsValidRecord(pLeaderDistrict) && pLeaderDistrict->IsPlayerDistrict();
            const bool bPlayersTrap = IsValidRecord(pForce) && pForce->IsPlayerForce() && pTrapDistrict &&
                                      pTrapDistrict->IsPlayerDistrict();
            if (bPlayersLeader || bPlayersTrap) {
                const std::string personality(pPersonality->GetName());
                const std::string name = FacilityName(*pObject);
                ClearMessageParams();
                SetMessageParamString(personality.c_str(), 0);
                SetMessageParamArmyUnit(pUnit->GetId(), 0);
                SetMessageParamForce(pObject->GetForceId(), 0);
                SetMessageParamString(name.c_str(), 1);
                const char* const pszText = FormatGameMessage(kMessageTrapFoiled);
                AddGameLogRecord(kLogKindArmy, pUnit->GetLeaderDistrictId(), pUnit->GetHexId(), false,
                                 ElapsedDays(), pszText ? pszText : "", "", pLeader->GetPersonId(), false, true,
                                 false);
            }
            return true;
        }
    }
    return false;
}

void CFacilityManager::ApplySlot(const std::vector<int>& hexIds, FacilityEffectContext& context, int nSlot)
{
    CObjectData* const pObject = context.m_pObject;
    if (!IsValidRecord(pObject)) return;
    const CFacilityData* const pFacility = pObject->GetFacility();
    if (!IsValidRecord(pFacility)) return;
    const int k = pFacility->GetEffectKind(nSlot);
    if (k < kKindDamage || k > kKindHexCondition) return;
    const int p0 = context.GetSlotParam(nSlot, 0);
    IRulePresentation& presentation = GetRulePresentation();

    if (k == kKindHexCondition) {
        for (const int nHexId : hexIds) {
            CHexData* const pHex = HexOf(nHexId);
            if (!pHex) continue;
            pHex->Ignite(p0, 1);
            if (IsHexOccupiedByArmyUnit(pHex)) {
                const CArmyUnitData* const pUnit = GetArmyUnitOnHex(pHex);
                if (IsValidRecord(pUnit)) context.AddHarmedForce(pUnit->GetForce());
            }
        }
        return;
    }

    const int nDurability = pObject->GetDurability();
    const int nStrength = ComputeFacilityStrength(p0, nDurability, pFacility->GetBuildCost());
    bool bFirst = true;
    for (const int nHexId : hexIds) {
        CArmyUnitData* const pUnit = AffectedUnitAt(nHexId);
        if (!pUnit) continue;
        if (k == kKindDamage) {
            ApplyDamageSlot(*pUnit, context, nStrength, nDurability);
        } else if (k <= kKindLastStatus) {
            ApplyStatusSlot(*pUnit, context, nSlot, k - kKindFirstStatus);
        } else if (k <= kKindLastLower) {
            const int v = (k - kKindFirstRaise) % 5;
            const bool bRaise = k < kKindFirstLower;
            pUnit->ApplyConditionModifier(v, bRaise ? p0 : -p0, kModifierTurns, true, kMapObjectKind,
                                          pObject->GetId());
            presentation.PlayRingEffect(bRaise, v, bFirst, presentation.GetHexPositionWithHeight(pUnit->GetHexId()));
            if (!bRaise) context.AddHarmedForce(pUnit->GetForce());
        } else {
            const bool bUp = k == kKindMoraleUp;
            const vexa::SVector4 position = presentation.GetHexPositionWithHeight(pUnit->GetHexId());
            ChangeArmyUnitMorale(pUnit, bUp ? p0 : -p0, pObject->GetHexId(), true, false);
            presentation.PlayRecordEffect(bUp ? kEffectMoraleUp : kEffectMoraleDown, position);
            if (!bUp) context.AddHarmedForce(pUnit->GetForce());
        }
        bFirst = false;
    }
}

void CFacilityManager::ApplyDamageSlot(CArmyUnitData& unit, FacilityEffectContext& context, int nStrength,
                                       int nDurability)
{
    CPersonData* const pLeader = ValidLeader(unit);
    if (!pLeader || IsMarkedForAnnihilation(&unit)) return;
    CObjectData& object = *context.m_pObject;
    const CFormationData* const pFormation = unit.GetFormation();
    const float fBase = EvaluateArmyUnitVsFoothold(&unit);
    const float fAttack = EvaluateAttackOnFootholds(fBase, &unit, nullptr, pFormation, true);
    const float fDefence = EvaluateDefenceValue(fBase, &unit, nullptr, pFormation, true);
    int d = ComputeBattleDamage(&object, static_cast<float>(nStrength), static_cast<float>(nDurability), &unit,
                                fAttack, fDefence);
    d = std::max(d, 1);
    d += d * GetPolicyValueByCount(ForceOfId(object.GetForceId()), kPolicyRowFacilityDamage) / 100;
    if (object.GetFacility()->GetKind() == kCategoryTrap) {
        float t = static_cast<float>(GetPersonalityEffectValue(pLeader, kEffectTrapDamage)) *
                  static_cast<float>(d) / 100.0f;
        if (t > 0.0f && t < 1.0f) t = 1.0f;
        if (t < 0.0f && t > -1.0f) t = -1.0f;
        d -= static_cast<int>(t);
    }
    const int nAmount = std::max(d, 0);
    ApplyAttackOnLocation(kArmyUnitKind, unit.GetId(), nAmount, kMapObjectKind, object.GetId());
    if (object.GetFacilityId() == kSpeakingFacility) {
        GetRulePresentation().QueueArmyUnitLine(unit.GetId(), kLineFacilityHit, kNoHex, 0, kLinePersonKind, 0);
    }
    m_damage[&unit] += nAmount;
    context.AddHarmedForce(unit.GetForce());
}

void CFacilityManager::ApplyStatusSlot(CArmyUnitData& unit, FacilityEffectContext& context, int nSlot, int nStatus)
{
    CPersonData* const pLeader = ValidLeader(unit);
    if (!pLeader) return;
    const CObjectData& object = *context.m_pObject;
    const float a = static_cast<float>(pLeader->GetEffectiveAbility(kStatusAbility));
    const float fChance = static_cast<float>(context.GetSlotParam(nSlot, 0)) +
                          (1.0f - a * a / 10000.0f) * kStatusBase[nStatus];
    const int nRoll = RandomBelowSeeded(100, 1, object.GetHexId(), unit.GetHexId(), pLeader->GetPersonId(),
                                        WorldSeed());
    if (static_cast<float>(nRoll) < fChance) {
        const int nBefore = unit.GetGauge(nStatus);
        const std::string name = FacilityName(object);
        unit.TryInflictStatus(nullptr, nStatus, context.GetSlotParam(nSlot, 1), object.GetHexId(), true, true,
                              name.c_str());
        if (nBefore == 0 && unit.GetGauge(nStatus) > 0) {
            IRulePresentation& presentation = GetRulePresentation();
            presentation.PlayPersonEffect(nStatus, presentation.GetHexPositionWithHeight(unit.GetHexId()));
        }
    }
    context.AddHarmedForce(unit.GetForce());
}

void CFacilityManager::AnnounceDamage()
{
    IRulePresentation& presentation = GetRulePresentation();
    for (const auto& [pUnit, nDamage] : m_damage) {
        presentation.SetUnitActionLayoutMark(pUnit->GetId(), nDamage);
        presentation.PlaySound(nDamage >= kHeavyDamage ? kSoundHeavyHit : kSoundHit, pUnit->GetHexId());
    }
}

// --- Presentation ---

void ShowFacilityEffect(CFacilityEffectManager& effects, const CObjectData& object, const FacilitySlotHexes& hexes)
{
    IRulePresentation& presentation = GetRulePresentation();
    const int nFacility = object.GetFacilityId();
    switch (nFacility) {
    case 3:
    case 4:
        for (const CArmyUnitData* const pUnit : ShownUnits(hexes))
            presentation.PlayEffectAtUnit(nFacility == 3 ? 58 : 59, pUnit->GetId(), nFacility == 3 ? 0.6f : 0.5f);
        return;
    case 5:
    case 6:
        for (const CArmyUnitData* const pUnit : ShownUnits(hexes)) ShowShot(effects, object, *pUnit, nFacility);
        return;
    case 11:
    case 12:
    case 13:
        // The facility record keeps no scale of its own: the effect plays at
        // its natural size.
        presentation.PlayEffectAtObject(63, object.GetId(), 1.0f, 0.0f);
        if (nFacility != 13) presentation.PlaySound(nFacility == 11 ? 198 : 199, object.GetHexId());
        return;
    case kSpeakingFacility:
        for (const CArmyUnitData* const pUnit : ShownUnits(hexes)) {
            presentation.PlayEffectAtUnit(64, pUnit->GetId(), 1.0f);
            presentation.PlaySound(200, pUnit->GetHexId());
        }
        return;
    default: return;
    }
}

void ShowFacilityShots(CFacilityEffectManager& effects)
{
    effects.ResetEffects();
    qlib::ptr_list<CObjectData*> facilities;
    CollectServiceFacilities(facilities);
    for (const CObjectData* const pObject : TakeRecords(facilities)) {
        const int nFacility = pObject->GetFacilityId();
        if (nFacility != 5 && nFacility != 6) continue;
        const FacilitySlotHexes hexes = CollectFacilitySlotHexes(pObject);
        if (!hexes.IsEmpty()) ShowFacilityEffect(effects, *pObject, hexes);
    }
}
