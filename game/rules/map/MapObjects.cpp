#include "game/rules/map/MapObjects.h"

#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/LogData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RuleHooks.h"
#include "game/rules/battle/ArmyUnitMorale.h"
#include "game/rules/forces/FootholdValues.h"
#include "game/rules/lists/RecordListSorts.h"
#include "game/rules/map/HexCapture.h"
#include "game/rules/map/HexGrid.h"
#include "game/rules/persons/PersonExperience.h"
#include "game/services/messages/DataMessages.h"
#include "game/services/messages/MessageManager.h"
#include "game/services/messages/MessageParams.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace map_objects;
using record_ids::kNoHex;

constexpr int kLogKindArmy = 5;
using record_ids::kNarratorId;
constexpr int kKindCity = 5;
constexpr int kKindGateObject = 6;
constexpr int kKindObject = 11;
constexpr int kDamageExperienceDivisor = 1;

int ElapsedDays()
{
    const CGorvData* const pRoot = GetGorvData();
    const CWorldData* const pWorld = pRoot ? pRoot->GetWorldState() : nullptr;
    return pWorld ? pWorld->GetElapsedDays() : 0;
}

// Formats the game message with the parameters set and writes it as a
// kind 5 log line (flag 0, an empty second text, flags 0, 1, 0).
void WriteObjectLog(int nMessageId, int nDistrictId, int nHexId, int nPersonId)
{
    const char* const pszText = FormatGameMessage(static_cast<std::uint32_t>(nMessageId));
    AddGameLogRecord(kLogKindArmy, nDistrictId, nHexId, false, ElapsedDays(), pszText ? pszText : "", "",
                     nPersonId, false, true, false);
}

bool IsPlayerRulerDistrict(const CDistrictData* pDistrict)
{
    return IsValidRecord(pDistrict) && pDistrict->IsPlayerRulerDistrict();
}

int MainDistrictIdOf(int nForceId)
{
    const CGorvData* const pRoot = GetGorvData();
    const CForceData* const pForce = pRoot ? pRoot->GetForce(nForceId) : nullptr;
    const CDistrictData* const pMain = pForce ? pForce->GetMainDistrict() : nullptr;
    return pMain ? pMain->GetId() : 0;
}

// The leader of a unit that is still in play gains in his first ability.
void RewardLeader(const CArmyUnitData& unit, int nAmount)
{
    CPersonData* const pLeader = unit.GetLeaderPerson();
    if (!IsValidRecord(pLeader)) return;
    const CArmyUnitData* const pLed = pLeader->GetArmyUnit(true);
    if (IsValidRecord(pLed) && !IsMarkedForAnnihilation(pLed)) GainAbilityExperience(pLeader, 0, nAmount);
}

int ObjectKind(const CObjectData& object)
{
    if (object.IsCityObject()) return kKindCity;
    if (object.IsGateObject()) return kKindGateObject;
    return kKindObject;
}

// The area of a hex id beyond the map is no area.
CAreaData* AreaOfHex(const CGorvData& root, int nHexId)
{
    if (nHexId < 0 || nHexId > record_ids::kMaxHex) return nullptr;
    CAreaData* const pArea = root.GetHex(nHexId)->GetArea();
    return IsValidRecord(pArea) ? pArea : nullptr;
}

// The district of the area's current city, or of its home city when the
// current city is not valid.
const CDistrictData* AreaOwnerDistrict(const CGorvData& root, const CAreaData* pArea)
{
    if (!pArea) return nullptr;
    const CCityData* pCity = root.GetCity(pArea->GetCityId());
    if (!IsValidRecord(pCity)) pCity = root.GetCity(pArea->GetHomeCity());
    return IsValidRecord(pCity) ? pCity->GetDistrict() : nullptr;
}

} // namespace

bool IsInSecondObjectList(const CObjectData* pObject)
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !pObject) return false;
    for (const CObjectData* const pEntry : pRoot->GetDestroyedMapObjectList()) {
        if (pEntry == pObject) return true;
    }
    return false;
}

CObjectData* CreateMapObject(int nHexId, int nFacilityId, int nForceId, int nProgress, int nValue)
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return nullptr;
    for (int nId = record_ids::kMaxFootholdId + 1; nId <= record_ids::kMaxObject; ++nId) {
        CObjectData* const pObject = pRoot->GetObject(nId);
        if (IsValidRecord(pObject)) continue;
        pObject->SetHexId(std::clamp(nHexId, 0, record_ids::kMaxHex));
        pObject->SetFacilityId(std::clamp(nFacilityId, 0, record_ids::kMaxFacility));
        pObject->SetForceId(std::clamp(nForceId, 0, record_ids::kMaxForce));
        pObject->SetDurability(std::clamp(nProgress, 0, CObjectData::kMaxDurability));
        pObject->SetCreationValue(nValue);
        if (!pRoot->AddMapObject(pObject)) {
            pObject->Reset();
            return nullptr;
        }
        return pObject;
    }
    return nullptr;
}

int CollectSameFacilityNeighbours(const CObjectData* pObject, qlib::ptr_list<CHexData*>& hexes)
{
    hexes.ClearSharedList();
    if (!pObject || pObject->GetHexId() > record_ids::kMaxHex) return 0;
    qlib::ptr_list<CHexData*> ring;
    CollectHexesInRange(pObject->GetHexId(), 1, ring);
    for (CHexData* const pHex : ring) {
        if (!pHex || pHex->GetId() == pObject->GetHexId()) continue;
        const CObjectData* const pOther = pHex->GetObject();
        if (pOther && pOther->GetFacilityId() == pObject->GetFacilityId()) hexes.AppendToSharedList(pHex);
    }
    return static_cast<int>(hexes.Size());
}

void CArmyUnitData::BuildFacility()
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValidRecord(this)) return;
    const int nTargetHex = GetTargetHexId();
    if (nTargetHex < 0 || nTargetHex > record_ids::kMaxHex) return;
    CHexData* const pTargetHex = pRoot->GetHex(nTargetHex);
    const CAreaData* const pArea = pTargetHex->GetArea();
    if (IsValidRecord(pArea) && pArea->IsFacilitySlotsFull()) return;
    const CFacilityData* const pFacility = GetFacility();
    if (!IsValidRecord(pFacility)) return;

    const bool bOwned = pFacility->GetKind() == kKindGate || pFacility->GetKind() == kKindTemporary;
    CObjectData* const pObject =
        CreateMapObject(nTargetHex, pFacility->GetId(), bOwned ? GetForceId() : 0, kStartProgress, 0);
    if (!pObject) return;
    pObject->SetObjectFlags(pObject->GetObjectFlags() & ~CObjectData::kObjectBuilt);
    pObject->CreateVisual();

    IRulePresentation& presentation = GetRulePresentation();
    if (pFacility->GetId() >= kFirstLinkedFacility && pFacility->GetId() <= kLastLinkedFacility) {
        qlib::ptr_list<CHexData*> neighbours;
        CollectSameFacilityNeighbours(pObject, neighbours);
        for (const CHexData* const pHex : neighbours) {
            const CObjectData* const pOther = pHex->GetObject();
            if (IsValidRecord(pOther)) presentation.LinkObjectVisuals(pObject->GetId(), pOther->GetId());
        }
    }

    CHexData* const pHex = pRoot->GetHex(pObject->GetHexId());
    const CFootholdData* const pHome = GetHomeFoothold();
    const CCityData* const pHomeCity = pHome ? pHome->GetCity() : nullptr;
    ChangeFootholdOwnerWithEffect(pHex, GetForceId(), pHomeCity ? pHomeCity->GetFootholdId() : 0, true, true);
    pHex->SetObjectId(pObject->GetId(), true);

    if (pFacility->GetKind() != kKindTemporary)
        presentation.QueueArmyUnitLine(GetId(), kLineFacilityStarted, kNoHex, 0, kKindObject,
                                       pObject->GetId());
    presentation.AddMapObjectPanel(pObject->GetId());

    if (CFootholdData* const pPayer = GetHomeFoothold(); IsValidRecord(pPayer))
        pPayer->SetGold(std::max(pPayer->GetGold() - pFacility->GetPrice(), 0));

    if (IsPlayerRulerDistrict(GetLeaderDistrict())) {
        ClearMessageParams();
        SetMessageParamArmyUnit(GetId(), 0);
        const std::string name(pFacility->GetName());
        SetMessageParamString(name.c_str(), 0);
        WriteObjectLog(kMessageFacilityStarted, GetLeaderDistrictId(), pObject->GetHexId(), GetLeader());
    }
}

int CObjectData::ApplyDamage(int nDamage, CArmyUnitData* pAttacker)
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValidRecord(this) || IsInSecondObjectList(this)) return 0;
    const bool bUnit = IsValidRecord(pAttacker);
    if (bUnit && nDamage > 0) RewardLeader(*pAttacker, nDamage / kDamageExperienceDivisor);

    // Only a unit standing at the reach distance can break the object; from
    // anywhere else one point of endurance always stands.
    const int nEndurance = GetDurability();
    int nCap = nEndurance;
    const int nReach = IsCityObject() ? kCityReach : kObjectReach;
    if (bUnit && HexDistance(pAttacker->GetHexId(), GetHexId()) != nReach) nCap = nEndurance - 1;
    const int nDealt = std::min(nDamage, nCap);
    const int nLeft = nEndurance - nDealt;
    SetDurability(std::clamp(nLeft, 0, kMaxDurability));

    CFootholdData* const pFoothold =
        IsCityObject() || IsGateObject() ? pRoot->FindFoothold(GetId()) : nullptr;
    if (pFoothold && pFoothold->GetDamageLevel() != 3) pFoothold->UpdateDamageLevel(pAttacker);

    CForceData* const pAttackerForce = bUnit ? pAttacker->GetForce() : nullptr;
    if (nLeft > 0) {
        if (pAttackerForce)
            pAttackerForce->AddEnmity(nullptr, GetForceId(), ObjectKind(*this), nDealt, false);
        return 0;
    }
    if (pAttackerForce) pAttackerForce->AddEnmity(nullptr, GetForceId(), ObjectKind(*this), 0, true);
    if (!pFoothold) {
        DestroyMapFacility(this, pAttacker);
        return 1;
    }
    // An ownerless city or gate is neither captured nor destroyed.
    if (GetForceId() == 0) return 0;
    SAnnihilate entry;
    entry.m_pFoothold = pFoothold;
    entry.m_pAttackerUnit = pAttacker;
    entry.m_nValue = 0; // not a queued capture of the battle phase
    entry.m_nWordA = 0; // no announcement
    entry.m_nWordB = 4; // cause: the foothold fell
    if (!pRoot->AddAnnihilate(entry))
        pFoothold->CaptureByArmyUnit(bUnit ? pAttacker->GetLeaderDistrict() : nullptr, pAttacker, false);
    return 1;
}

void CFootholdData::UpdateDamageLevel(const CArmyUnitData* pAttacker)
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValidRecord(this) || !IsValidRecord(pAttacker)) return;
    const int nLevel = ::GetDamageLevel(this);
    if (nLevel == GetDamageLevel()) return;
    SetDamageLevel(nLevel);
    if (GetFootholdId() > record_ids::kMaxCity) return;
    if (nLevel != 2 && nLevel != 3) return;
    bool bSeen = IsPlayerFoothold();
    if (!bSeen) {
        const CWorldData* const pWorld = pRoot->GetWorldState();
        const CForceData* const pPlayer = pWorld ? pWorld->GetPlayerForce() : nullptr;
        for (const CArmyUnitData* const pUnit : pRoot->GetArmyUnitList()) {
            if (!IsValidRecord(pUnit) || pUnit->GetForce() != pPlayer || !IsValidRecord(pPlayer)) continue;
            if (HexDistance(pUnit->GetHexId(), GetHexId()) > kPlayerSearchRadius) continue;
            if (CanEngageHex(pUnit->GetHexId(), GetHexId())) {
                bSeen = true;
                break;
            }
        }
    }
    if (bSeen)
        GetRulePresentation().PlayCutscene(nLevel == 2 ? kDamageMovieLevel2 : kDamageMovieLevel3, GetHexId());
}

void DestroyMapFacility(CObjectData* pObject, CArmyUnitData* pUnit)
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValidRecord(pObject)) return;
    const CFacilityData* const pFacility = pObject->GetFacility();
    if (!IsValidRecord(pFacility)) return;

    const int nHexId = pObject->GetHexId();
    const CAreaData* const pArea = AreaOfHex(*pRoot, nHexId);
    if (nHexId <= record_ids::kMaxHex) pRoot->GetHex(nHexId)->SetObjectId(0, false);
    pRoot->MarkMapObjectDestroyed(pObject);

    IRulePresentation& presentation = GetRulePresentation();
    presentation.PlayHexEffect(kDestructionEffect, nHexId, 0);
    presentation.PlaySound(kDestructionSound, nHexId);
    if (pFacility->GetKind() == kKindTemporary) return;

    const bool bPlayerOwns = IsPlayerRulerDistrict(AreaOwnerDistrict(*pRoot, pArea));
    if (!IsValidRecord(pUnit)) return;
    const std::string name(pFacility->GetName());
    ClearMessageParams();
    SetMessageParamArmyUnit(pUnit->GetId(), 0);
    SetMessageParamArea(pArea ? pArea->GetId() : 0, 0);
    SetMessageParamString(name.c_str(), 0);
    if (IsPlayerRulerDistrict(pUnit->GetLeaderDistrict())) {
        const char* const pszOrder =
            GetMessageText(pUnit->GetOrderTextIndex() == 1 ? kTextOrderDemolish : kTextOrderDestroy);
        const std::string order = pszOrder ? pszOrder : "";
        SetMessageParamString(order.c_str(), 1);
        const bool bOwnDemolished = bPlayerOwns && pUnit->GetOrderKind() == kOrderDemolish;
        WriteObjectLog(bOwnDemolished ? kMessageDemolishedOwn : kMessageDestroyedByPlayer,
                       pUnit->GetLeaderDistrictId(), nHexId, pUnit->GetLeader());
    } else if (bPlayerOwns) {
        WriteObjectLog(kMessageDestroyedOwn, MainDistrictIdOf(pObject->GetForceId()), nHexId, kNarratorId);
    }
}

void CObjectData::DecayTemporaryFacility()
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return;
    SetDurability(std::clamp(GetDurability() - 1, 0, kMaxDurability));
    if (GetDurability() != 0) return;
    const CAreaData* const pArea = AreaOfHex(*pRoot, GetHexId());
    const CCityData* const pCity = pArea ? pRoot->GetCity(pArea->GetCityId()) : nullptr;
    if (IsValidRecord(pCity) && IsPlayerRulerDistrict(pCity->GetDistrict())) {
        ClearMessageParams();
        const std::string name(GetFacilityName());
        SetMessageParamString(name.c_str(), 0);
        SetMessageParamArea(pArea->GetId(), 0);
        WriteObjectLog(kMessageDecayed, MainDistrictIdOf(GetForceId()), GetHexId(), kNarratorId);
    }
    DestroyMapFacility(this, nullptr);
}

void DecayFacilitiesStep()
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return;
    for (CObjectData* const pObject : TakeRecords(pRoot->GetMapObjectList())) {
        if (!IsValidRecord(pObject) || IsInSecondObjectList(pObject)) continue;
        const CFacilityData* const pFacility = pObject->GetFacility();
        if (!IsValidRecord(pFacility) || pFacility->GetKind() != kKindTemporary) continue;
        if (pObject->GetBuildProgress() != 0 && pObject->IsConstructionCompleted())
            pObject->DecayTemporaryFacility();
    }
    PurgeDestroyedObjects();
}

void PurgeDestroyedObjects()
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return;
    for (CObjectData* const pObject : TakeRecords(pRoot->GetDestroyedMapObjectList())) {
        GetRulePresentation().RemoveMapObjectPanel(pObject->GetId());
        pObject->ReleaseVisual();
        pObject->Reset();
        pRoot->RemoveMapObject(pObject);
    }
    pRoot->GetDestroyedMapObjectList().ClearSharedList();
}

void DemolishOrderedFacilities()
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return;
    for (CArmyUnitData* const pUnit : TakeRecords(pRoot->GetArmyUnitList())) {
        if (!pUnit->IsReadyToWorkOnObject() || pUnit->GetTargetKind() != kTargetObject) continue;
        CObjectData* const pObject = pRoot->GetObject(pUnit->GetTargetIndex());
        if (!IsValidRecord(pObject)) continue;
        DestroyMapFacility(pObject, pUnit);
        pUnit->SetTarget(pUnit->GetTargetKind(), 0);
    }
}
