#include "game/rules/map/HexFire.h"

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
#include "game/data/world/MapOverlayHooks.h"
#include "game/data/world/RuleHooks.h"
#include "game/rules/battle/ArmyUnitMorale.h"
#include "game/rules/forces/ForceRelationChange.h"
#include "game/rules/forces/ForceRelations.h"
#include "game/rules/forces/ForceRules.h"
#include "game/rules/map/HexGrid.h"
#include "game/rules/persons/PendingPersonRules.h"
#include "game/rules/persons/PersonRelations.h"
#include "game/services/environment/ShellHooks.h"
#include "game/services/messages/DataMessages.h"
#include "game/services/messages/MessageManager.h"
#include "game/services/messages/MessageParams.h"
#include "game/services/random/Random.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr int kOrderFireAttack = 16;
constexpr int kFireRateEffect = 26;
constexpr int kPolicyRowBurning = 19;
constexpr int kFireEffect = 110;
constexpr int kFireLine = 4;
using record_ids::kNarratorId;
constexpr int kLogKindNotice = 0;
constexpr int kLogKindArmy = 5;
constexpr int kWaterFlag = 0x02;
constexpr int kBackfireTerrainFlags = 0x03;
constexpr int kFireStartedStateFlag = 2;
constexpr int kTutorialFireBit = 0x10;

int ElapsedDays()
{
    const CGorvData* const pRoot = GetGorvData();
    const CWorldData* const pWorld = pRoot ? pRoot->GetWorldState() : nullptr;
    return pWorld ? pWorld->GetElapsedDays() : 0;
}

void WriteLog(int nKind, int nDistrictId, int nHexId, std::int32_t nMessageId, int nPersonId)
{
    const char* const pszText = FormatGameMessage(static_cast<std::uint32_t>(nMessageId));
    AddGameLogRecord(nKind, nDistrictId, nHexId, false, ElapsedDays(), pszText ? pszText : "", "", nPersonId, false,
                     true, false);
}

// The personality of fire immunity that works without a condition (its
// duration word -1), or null.
const CPersonalityData* FindUnconditionalImmunity(const CPersonData* pPerson)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValidRecord(pPerson)) return nullptr;
    for (int nSlot = 0; nSlot < CPersonData::kPersonalitySlots; ++nSlot) {
        const CPersonalityData* const pPersonality = pRoot->GetPersonality(pPerson->GetPersonalityId(nSlot));
        if (!IsValidRecord(pPersonality) || !pPersonality->IsPermanent()) continue;
        if (pPersonality->GetEffectKind(0) == kFireImmunityEffect || pPersonality->GetEffectKind(1) == kFireImmunityEffect)
            return pPersonality;
    }
    return nullptr;
}

bool HasImmunity(const CPersonData* pPerson)
{
    return IsValidRecord(pPerson) && HasPersonalityEffectKind(pPerson, kFireImmunityEffect);
}

CArmyUnitData* UnitOn(const CHexData* pHex)
{
    CArmyUnitData* const pUnit = GetArmyUnitOnHex(pHex);
    return IsValidRecord(pUnit) ? pUnit : nullptr;
}

// The city or gate standing on the hex, or null.
CFootholdData* FootholdOn(const CHexData& hex)
{
    if (CCityData* const pCity = hex.GetCity(); IsValidRecord(pCity)) return pCity;
    if (CGateData* const pGate = hex.GetGate(); IsValidRecord(pGate)) return pGate;
    return nullptr;
}

bool HasAnyGauge(const CArmyUnitData& unit)
{
    for (int nSlot = 0; nSlot < CArmyUnitData::kGaugeSlots; ++nSlot)
        if (unit.GetGauge(nSlot) != 0) return true;
    return false;
}

bool IsPlayerUnit(const CArmyUnitData& unit)
{
    const CDistrictData* const pDistrict = unit.GetLeaderDistrict();
    const CGorvData* const pRoot = GetGorvData();
    const CWorldData* const pWorld = pRoot ? pRoot->GetWorldState() : nullptr;
    return pWorld && IsValidRecord(pDistrict) && pDistrict->GetForceId() == pWorld->GetPlayerForceId() &&
           pWorld->GetPlayerForceId() != 0;
}

int TerrainTerm(int nConditionProne, bool bBackfire)
{
    switch (nConditionProne) {
    case 0: return bBackfire ? 5 : 0;
    case 1: return 10;
    case 2: return 25;
    case 3: return 5;
    default: return 0;
    }
}

bool IsSpecialForce(int nForceId)
{
    return nForceId == 51 || (nForceId >= 46 && nForceId <= 50);
}

void AnnounceFireAttack(CArmyUnitData& unit, const CHexData& target, bool bSuccess, bool bBackfire)
{
    const int nUnitId = unit.GetId();
    if (IsPlayerUnit(unit)) {
        ClearMessageParams();
        SetMessageParamArmyUnit(nUnitId, 0);
        std::int32_t nMessage = 0;
        if (bSuccess) {
            SetMessageParamString(GetMessageText(225 + unit.GetOrderTextIndex()), 0);
            nMessage = 22970;
        } else {
            nMessage = bBackfire ? 22972 : 22971;
        }
        ShowRuleMessage(nMessage);
        WriteLog(kLogKindArmy, unit.GetLeaderDistrictId(), unit.GetHexId(), nMessage, unit.GetLeader());
        return;
    }
    if (!bSuccess) return;
    const CGorvData* const pRoot = GetGorvData();
    const CWorldData* const pWorld = pRoot ? pRoot->GetWorldState() : nullptr;
    if (!pWorld) return;
    ClearMessageParams();
    SetMessageParamArmyUnit(nUnitId, 0);
    SetMessageParamForce(unit.GetForceId(), 0);
    std::int32_t nMessage = 0;
    const CArmyUnitData* const pVictim = UnitOn(&target);
    const CFootholdData* const pFoothold = FootholdOn(target);
    if (pVictim && IsPlayerUnit(*pVictim)) {
        SetMessageParamArmyUnit(pVictim->GetId(), 1);
        nMessage = 22973;
    } else if (pFoothold && IsValidRecord(pFoothold->GetDistrict()) &&
               pFoothold->GetDistrict()->IsPlayerRulerDistrict()) {
        SetMessageParamFoothold(pFoothold->GetFootholdId(), 0);
        nMessage = 22974;
    } else {
        return;
    }
    ShowRuleMessage(nMessage);
    WriteLog(kLogKindArmy, unit.GetLeaderDistrictId(), target.GetId(), nMessage,
             GetDistrictSpeakerId(pWorld->GetPlayerMainDistrict()));
}

// The target place of a unit on a fire order: its target hex, or the hex
// of the city or gate standing there.
CHexData* FirePlaceOf(const CArmyUnitData& unit)
{
    const CGorvData* const pRoot = GetGorvData();
    CHexData* const pHex = pRoot ? pRoot->GetHex(unit.GetTargetHexId()) : nullptr;
    if (!pHex) return nullptr;
    if (const CFootholdData* const pFoothold = FootholdOn(*pHex)) return pFoothold->GetHex();
    return pHex;
}

} // namespace

int CPersonData::ComputeHexActionSuccessRate(const CHexData* pHex) const
{
    if (!IsValidRecord(this) || !IsValidRecord(pHex) || !IsValidRecord(pHex->GetTerrain())) return 0;
    const CArmyUnitData* const pUnit = UnitOn(pHex);
    if (pUnit && HasImmunity(pUnit->GetLeaderPerson())) return 0;
    const int nAbility = GetEffectiveAbility(2);
    const int nTerrain = TerrainTerm(pHex->GetTerrain()->GetConditionProne(), false);
    int nDefender = 0;
    int nDefended = 0;
    if (const CFootholdData* const pFoothold = FootholdOn(*pHex)) {
        const CPersonData* const pGovernor = pFoothold->GetGovernor();
        if (HasImmunity(pGovernor)) return 0;
        nDefender = IsValidRecord(pGovernor) ? pGovernor->GetEffectiveAbility(2) : 0;
        nDefended = pFoothold->GetStatus(0) != 0 || pFoothold->GetStatus(2) != 0 ? 20 : 0;
    } else if (pUnit) {
        const CPersonData* const pLeader = pUnit->GetLeaderPerson();
        nDefender = IsValidRecord(pLeader) ? pLeader->GetEffectiveAbility(2) : 0;
        nDefended = HasAnyGauge(*pUnit) ? 20 : 0;
    }
    if (HasImmunity(this)) return 100;
    const STutorialStatus tutorial = GetTutorialStatus();
    if (tutorial.m_bRunning && (tutorial.m_restrictions[0] & kTutorialFireBit) != 0) return 100;

    int nRate = std::max(5, nAbility / 2 - nDefender / 2 + nTerrain + nDefended);
    if (const CArmyUnitData* const pOwn = GetArmyUnit(true); IsValidRecord(pOwn)) {
        EffectTable effects{};
        pOwn->CollectEffectValues(kFireRateEffect, effects, false);
        nRate += effects[kFireRateEffect] * 1 * nRate / 100;
    }
    return nRate;
}

int ComputeBackfireRate(const CArmyUnitData* pUnit, const CHexData* pTarget)
{
    if (!IsValidRecord(pUnit) || !IsValidRecord(pTarget)) return 1;
    int nDefender = 0;
    if (const CFootholdData* const pFoothold = FootholdOn(*pTarget)) {
        const CPersonData* const pGovernor = pFoothold->GetGovernor();
        nDefender = IsValidRecord(pGovernor) ? pGovernor->GetEffectiveAbility(2) : 0;
    } else if (const CArmyUnitData* const pVictim = UnitOn(pTarget); pVictim && !HasAnyGauge(*pVictim)) {
        const CPersonData* const pLeader = pVictim->GetLeaderPerson();
        nDefender = IsValidRecord(pLeader) ? pLeader->GetEffectiveAbility(2) : 0;
    }
    const CTerrainData* const pTerrain = pTarget->GetTerrain();
    const int nTerrain = IsValidRecord(pTerrain) ? TerrainTerm(pTerrain->GetConditionProne(), true) : 0;
    const CPersonData* const pLeader = pUnit->GetLeaderPerson();
    const int nLeader = IsValidRecord(pLeader) ? pLeader->GetEffectiveAbility(2) : 0;
    return std::max(1, nTerrain / 5 + 35 * nDefender / 100 - nLeader / 2 + 25);
}

int ComputeBurningTime(int nIntelligence, int nPolicyValue)
{
    const float fFactor = static_cast<float>(nIntelligence) / 150.0f + 1.0f;
    return static_cast<int>(static_cast<float>(nPolicyValue) * 1.0f * fFactor + 40.0f * fFactor);
}

void CArmyUnitData::FireAttack(CHexData* pTarget)
{
    CGorvData* const pRoot = GetGorvData();
    CPersonData* const pLeader = GetLeaderPerson();
    if (!pRoot || !IsValidRecord(this) || !IsValidRecord(pTarget) || !IsValidRecord(pLeader)) return;
    if (GetVisual()) GetRulePresentation().PlayHexEffect(kFireEffect, GetHexId(), 0);

    const int nRoll = RandomBelowSeeded(100, 1, pTarget->GetId(), 2 * GetHexId(), GetLeader(), 0);
    const bool bSuccess = nRoll <= pLeader->ComputeHexActionSuccessRate(pTarget);
    CHexData* pFireHex = pTarget;
    if (!bSuccess) {
        CHexData* const pOwnHex = pRoot->GetHex(GetHexId());
        const CTerrainData* const pOwnTerrain = pOwnHex ? pOwnHex->GetTerrain() : nullptr;
        bool bBackfire = false;
        if (IsValidRecord(pOwnTerrain) && (pOwnTerrain->GetFlags() & kBackfireTerrainFlags) != 0) {
            // The same seeds: the second roll repeats the first.
            const int nSecond = RandomBelowSeeded(100, 1, pTarget->GetId(), 2 * GetHexId(), GetLeader(), 0);
            bBackfire = nSecond <= ComputeBackfireRate(this, pTarget);
        }
        ChangeArmyUnitMorale(this, -2, GetHexId(), false, true);
        AnnounceFireAttack(*this, *pTarget, false, bBackfire);
        if (!bBackfire) return;
        pFireHex = pOwnHex;
    } else {
        AnnounceFireAttack(*this, *pTarget, true, false);
    }
    const int nTime =
        ComputeBurningTime(pLeader->GetEffectiveAbility(2), GetPolicyValueByCount(GetForce(), kPolicyRowBurning));
    if (pFireHex) pFireHex->Ignite(nTime, bSuccess ? 1 : 0);
    if (!bSuccess) return;
    SetStateFlag(kFireStartedStateFlag, true);
    const int nOwner = pTarget->GetForceId();
    CForceData* const pOwner = pRoot->GetForce(nOwner);
    if (IsValidRecord(pOwner) && !IsSpecialForce(nOwner) && nOwner != GetForceId())
        ChangeForceRelation(GetForce(), pOwner, -5, true, true);
}

void CHexData::Ignite(int nTime, int nFlag)
{
    const CGorvData* const pRoot = GetGorvData();
    const CTerrainData* const pTerrain = GetTerrain();
    if (!pRoot || !IsValidRecord(this) || !IsValidRecord(pTerrain)) return;
    CArmyUnitData* const pUnit = UnitOn(this);
    if (pUnit) {
        if (IsMarkedForAnnihilation(pUnit)) return;
        if (const CPersonalityData* const pImmunity = FindUnconditionalImmunity(pUnit->GetLeaderPerson())) {
            ClearMessageParams();
            const std::string name(pImmunity->GetName());
            SetMessageParamString(name.c_str(), 0);
            SetMessageParamArmyUnit(pUnit->GetId(), 0);
            WriteLog(kLogKindNotice, pUnit->GetLeaderDistrictId(), GetId(), 12169, kNarratorId);
            return;
        }
    } else if (const CFootholdData* const pFoothold = FootholdOn(*this)) {
        if (pRoot->IsSecondRecordOfAnnihilation(pFoothold)) return;
        const CPersonData* const pGovernor = pFoothold->GetGovernor();
        const bool bAtHome = IsValidRecord(pGovernor) && pGovernor->GetLocationCode() >= 1 &&
                             pGovernor->GetLocationCode() <= 61 &&
                             pGovernor->GetLocationCode() == pGovernor->GetHomeFootholdId();
        if (const CPersonalityData* const pImmunity = bAtHome ? FindUnconditionalImmunity(pGovernor) : nullptr) {
            ClearMessageParams();
            const std::string name(pImmunity->GetName());
            SetMessageParamString(name.c_str(), 0);
            SetMessageParamFoothold(pFoothold->GetFootholdId(), 0);
            WriteLog(kLogKindNotice, pFoothold->GetDistrictId(), GetId(), 12170, kNarratorId);
            return;
        }
    }
    if (pTerrain->GetMoveCost() == 0 || GetConditionTime() != 0) return;
    // Terrain prone to fire burns by itself (water never does); any hex
    // burns with an army unit on it.
    const bool bWater = (pTerrain->GetFlags() & kWaterFlag) != 0;
    if (!pUnit && (pTerrain->GetConditionProne() == 0 || bWater)) return;
    SetConditionTime(std::clamp(nTime, 0, kMaxBurningTime));
    if (pUnit) GetMapOverlay().SayArmyUnitLine(*pUnit, kFireLine, nFlag, GetId());
}

void FireAttackStep()
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return;
    qlib::ptr_list<CArmyUnitData*> units;
    for (CArmyUnitData* const pUnit : pRoot->GetArmyUnitList()) units.AppendToSharedList(pUnit);
    for (CArmyUnitData* const pUnit : units) {
        if (!IsValidRecord(pUnit) || IsArmyUnitGarrisoned(pUnit) || IsMarkedForAnnihilation(pUnit)) continue;
        if (pUnit->GetOrderKind() != kOrderFireAttack || HasAnyGauge(*pUnit)) continue;
        // At reach of an unburnt target of a hostile force, the route run
        // out: a city from two hexes, anything else from the next hex.
        if (!pUnit->IsClosingOnTarget()) continue;
        if (CHexData* const pPlace = FirePlaceOf(*pUnit)) pUnit->FireAttack(pPlace);
    }
}

int ComputeSpreadChance(int nConditionProne, int nHottestNeighbour)
{
    const float fFactor = nConditionProne == 1 ? 9.0f : nConditionProne == 3 ? 3.0f : 18.0f;
    const float fChance = std::round(fFactor * static_cast<float>(nHottestNeighbour) / 800.0f);
    return std::clamp(static_cast<int>(fChance), 0, 5);
}

void SpreadFires(const qlib::ptr_list<CHexData*>& burning)
{
    const CGorvData* const pRoot = GetGorvData();
    const CWorldData* const pWorld = pRoot ? pRoot->GetWorldState() : nullptr;
    if (!pWorld) return;
    qlib::ptr_list<CHexData*> candidates;
    qlib::ptr_list<CHexData*> ring;
    for (const CHexData* const pBurning : burning) {
        if (!pBurning) continue;
        CollectHexesInRange(pBurning, 1, ring);
        for (CHexData* const pHex : ring) {
            if (!IsValidRecord(pHex)) continue;
            const CTerrainData* const pTerrain = pHex->GetTerrain();
            const bool bProne = IsValidRecord(pTerrain) && pTerrain->GetConditionProne() != 0;
            if (!bProne && !UnitOn(pHex)) continue;
            if (std::find(candidates.begin(), candidates.end(), pHex) == candidates.end())
                candidates.AppendToSharedList(pHex);
        }
    }
    const int nSeedByte = pWorld->GetSeedValue() & 0xFF;
    for (CHexData* const pCandidate : candidates) {
        const CTerrainData* const pTerrain = pCandidate->GetTerrain();
        const int nProne = IsValidRecord(pTerrain) ? pTerrain->GetConditionProne() : 0;
        int nHottest = 0;
        CollectHexesInRange(pCandidate, 1, ring);
        for (const CHexData* const pNeighbour : ring)
            if (pNeighbour) nHottest = std::max(nHottest, pNeighbour->GetConditionTime());
        if (!RollPercent(ComputeSpreadChance(nProne, nHottest))) continue;
        const int nDraw = RandomBelowSeeded(50, 1, pCandidate->GetId(), nSeedByte, 1, 0);
        const int nTime = static_cast<int>(
            std::round(static_cast<float>(nDraw + 30) / 100.0f * static_cast<float>(nHottest)));
        pCandidate->Ignite(nTime, 0);
    }
}
