#include "game/rules/map/FacilityConstruction.h"

#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RuleHooks.h"
#include "game/rules/battle/AttackPairing.h"
#include "game/rules/forces/ForceRelations.h"
#include "game/rules/map/FacilityBuilding.h"
#include "game/rules/map/HexCapture.h"
#include "game/rules/map/HexGrid.h"
#include "game/rules/movement/MarchLog.h"
#include "game/rules/persons/PersonExperience.h"
#include "game/services/messages/DataMessages.h"
#include "game/services/messages/MessageParams.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace facility_construction;

namespace {

constexpr int kTargetObject = 11;
constexpr int kOccupantCity = 5;
constexpr int kOccupantGate = 6;
constexpr int kOccupantArmyUnit = 27;
constexpr int kTerrainFlagEffect17 = 1;

// The walk of the unit list takes a copy: a step may change the list.
template <class TStep> void ForEachArmyUnit(TStep step)
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return;
    std::vector<CArmyUnitData*> units;
    for (CArmyUnitData* const pUnit : pRoot->GetArmyUnitList()) units.push_back(pUnit);
    for (CArmyUnitData* const pUnit : units) {
        if (pUnit) step(*pUnit);
    }
}

// The log line of a completion or repair for the player's ruler district.
void LogConstruction(const CArmyUnitData& unit, const CObjectData& object, const CFacilityData& facility,
                     int nMessage)
{
    if (!march_log::IsPlayerRulerUnit(&unit)) return;
    ClearMessageParams();
    SetMessageParamArmyUnit(unit.GetId(), 0);
    const std::string name(facility.GetName());
    SetMessageParamString(name.c_str(), 0);
    const char* const pszOrder = GetMessageText(kOrderTextBase + unit.GetOrderTextIndex());
    SetMessageParamString(pszOrder ? pszOrder : "", 1);
    march_log::WriteLine(&unit, static_cast<std::uint32_t>(nMessage), object.GetHexId());
}

// Facilities 3 and 4 take the hexes of their effect range from the forces
// the builder may act against.
void ClaimSurroundings(const CArmyUnitData& unit, const CObjectData& object, const CFacilityData& facility)
{
    const int nForce = unit.GetForceId();
    const CFootholdData* const pHome = unit.GetHomeFoothold();
    const CCityData* const pCity = IsValidRecord(pHome) ? pHome->GetCity() : nullptr;
    const int nCity = pCity ? pCity->GetId() : 0;
    qlib::ptr_list<CHexData*> hexes;
    CollectHexesInRange(object.GetHexId(), facility.GetEffectRange(), hexes);
    for (CHexData* const pHex : hexes) {
        if (!pHex || HexDistance(object.GetHexId(), pHex->GetId()) < facility.GetEffectMinRange()) continue;
        if (IsForceHostileTo(nForce, pHex->GetForceId())) ChangeFootholdOwnerWithEffect(pHex, nForce, nCity, true, true);
    }
    hexes.ClearSharedList();
}

void CompleteObject(CArmyUnitData& unit, CObjectData& object, const CFacilityData& facility)
{
    if (object.IsConstructionCompleted()) {
        LogConstruction(unit, object, facility, kMessageRepaired);
        return;
    }
    object.SetObjectFlags(object.GetObjectFlags() | CObjectData::kObjectBuilt);
    IRulePresentation& presentation = GetRulePresentation();
    if (facility.GetKind() != facility_building::kPassableKind)
        presentation.QueueArmyUnitEventCommand(unit.GetId(), kCompletionEvent, record_ids::kNoHex, object.GetId());
    if (object.GetVisual()) {
        const vexa::SVector4 position = presentation.GetHexPositionWithHeight(object.GetHexId());
        presentation.PlayEffectAtPosition(kCompletionEffect, position, 1.0F);
        presentation.PlayPositionalSound(kCompletionSound, position);
    }
    // A chain facility is logged once, on the last hex of the chain.
    if (facility.GetKind() != facility_building::kChainKind || object.GetHexId() == unit.GetBuildGoalHexId())
        LogConstruction(unit, object, facility, kMessageCompleted);
    if (facility.GetId() >= kFirstClaimingFacility && facility.GetId() <= kLastClaimingFacility)
        ClaimSurroundings(unit, object, facility);
}

} // namespace

void StartFacilitiesStep()
{
    ForEachArmyUnit([](CArmyUnitData& unit) {
        if (unit.IsReadyToStartFacility()) unit.BuildFacility();
    });
}

void ConstructionStep()
{
    ForEachArmyUnit([](CArmyUnitData& unit) {
        if (unit.IsReadyToBuildObject()) unit.BuildObjectStep();
    });
}

int CObjectData::GetConstructionAmount(const CArmyUnitData* pUnit) const
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValidRecord(this) || !IsValidRecord(pUnit)) return 0;
    const int nLeader = pUnit->GetLeader();
    const CPersonData* const pLeader = pRoot->FindPerson(nLeader > record_ids::kMaxPersonId ? 0 : nLeader);
    return ComputeConstructionAmount(GetFacility(), pLeader, pUnit->GetSoldiers());
}

void CArmyUnitData::BuildObjectStep()
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValidRecord(this) || GetTargetKind() != kTargetObject) return;
    const int nObject = GetTargetIndex();
    CObjectData* const pObject = pRoot->GetObject(nObject > record_ids::kMaxObject ? 0 : nObject);
    const int nLeader = GetLeader();
    CPersonData* const pLeader = pRoot->FindPerson(nLeader > record_ids::kMaxPersonId ? 0 : nLeader);
    if (!IsValidRecord(pObject) || !IsValidRecord(pLeader)) return;
    const CFacilityData* const pFacility = pObject->GetFacility();
    if (!IsValidRecord(pFacility)) return;
    const int nCost = pFacility->GetBuildCost();
    pObject->SetDurability(std::min(pObject->GetBuildProgress() + pObject->GetConstructionAmount(this), nCost));
    if (pObject->GetBuildProgress() != nCost) return;
    CompleteObject(*this, *pObject, *pFacility);
    GainConstructionExperience(pLeader, pObject);
}

int CObjectData::CollectEffectRangeHexes(qlib::ptr_list<CHexData*>& list) const
{
    list.ClearSharedList();
    const CGorvData* const pRoot = GetGorvData();
    const CFacilityData* const pFacility = GetFacility();
    if (!pRoot || GetHexId() > record_ids::kMaxHex || !IsValidRecord(pFacility)) return 0;
    const int nCentre = GetHexId();
    qlib::ptr_list<CHexData*> range;
    CollectHexesInRange(nCentre, pFacility->GetEffectRange(), range);
    for (CHexData* const pHex : range) {
        if (pHex && HexDistance(nCentre, pHex->GetId()) >= pFacility->GetEffectMinRange()) list.AppendToSharedList(pHex);
    }
    range.ClearSharedList();
    return static_cast<int>(list.Size());
}

namespace {

bool ReachesHostileUnits(int nKind)
{
    return (nKind >= 1 && nKind <= 4) || (nKind >= 10 && nKind <= 14) || nKind == 16;
}

bool ReachesFriendlyUnits(int nKind)
{
    return (nKind >= 5 && nKind <= 9) || nKind == 15 || nKind == 18;
}

constexpr int kTerrainEffectKind = 17;

} // namespace

void CObjectData::CollectEffectTargets(qlib::ptr_list<CHexData*>& first, qlib::ptr_list<CHexData*>& second) const
{
    // Both lists are emptied whatever the object: a caller that reuses them
    // over many objects never reads the last object's hexes.
    first.ClearSharedList();
    second.ClearSharedList();
    CGorvData* const pRoot = GetGorvData();
    const CFacilityData* const pFacility = GetFacility();
    const int nForceId = GetForceId() > record_ids::kMaxForce ? 0 : GetForceId();
    if (!pRoot || !IsValidRecord(this) || !IsValidRecord(pFacility) || nForceId < 1) return;
    const CForceData* const pForce = pRoot->GetForce(nForceId);
    if (!IsValidRecord(pForce) || GetHexId() > record_ids::kMaxHex) return;
    const int nCentre = GetHexId();

    std::vector<CHexData*> hexes;
    qlib::ptr_list<CHexData*> range;
    CollectHexesInRange(nCentre, pFacility->GetEffectRange(), range);
    for (CHexData* const pHex : range) hexes.push_back(pHex);
    range.ClearSharedList();
    hexes.push_back(pRoot->GetHex(nCentre));
    const int nMinRange = pFacility->GetEffectMinRange();
    if (nMinRange != 0) {
        hexes.erase(std::remove_if(hexes.begin(), hexes.end(),
                                   [&](const CHexData* p) { return !p || HexDistance(nCentre, p->GetId()) < nMinRange; }),
                    hexes.end());
    }

    qlib::ptr_list<CHexData*>* const lists[CFacilityData::kEffectEntries] = {&first, &second};
    for (int k = 0; k < CFacilityData::kEffectEntries; ++k) {
        const int nKind = pFacility->GetEffectKind(k);
        if (nKind == 0) continue;
        std::vector<int> seenObjects;
        for (CHexData* const pHex : hexes) {
            if (!pHex) continue;
            int nOccupant = 0;
            int nId = 0;
            GetHexOccupant(pHex, nOccupant, nId);
            int nTargetForce = 0;
            if (nOccupant == kOccupantCity || nOccupant == kOccupantGate) {
                const CObjectData* const pObject = pHex->GetObject();
                if (IsValidRecord(pObject) &&
                    std::find(seenObjects.begin(), seenObjects.end(), pObject->GetId()) == seenObjects.end()) {
                    const CFootholdData* const pFoothold = pRoot->FindFoothold(pObject->GetId());
                    if (IsValidRecord(pFoothold) && !pRoot->IsSecondRecordOfAnnihilation(pFoothold))
                        seenObjects.push_back(pObject->GetId());
                }
                nTargetForce = IsValidRecord(pObject) ? pObject->GetForceId() : 0;
            } else if (nOccupant == kOccupantArmyUnit) {
                const CArmyUnitData* const pUnit = pRoot->GetArmyUnit(nId);
                if (!IsValidRecord(pUnit) || pRoot->IsMarkedForAnnihilation(pUnit)) continue;
                nTargetForce = pUnit->GetForceId();
            }
            const bool bUnit = nOccupant == kOccupantArmyUnit;
            bool bReached = false;
            if (ReachesHostileUnits(nKind)) {
                bReached = bUnit && IsForceHostileTo(nForceId, nTargetForce);
            } else if (ReachesFriendlyUnits(nKind)) {
                bReached = bUnit && (nTargetForce == nForceId || pForce->GetAlliance(nTargetForce) != 0);
            } else if (nKind == kTerrainEffectKind) {
                const CTerrainData* const pTerrain = pHex->GetTerrain();
                bReached = IsValidRecord(pTerrain) && (pTerrain->GetFlags() & kTerrainFlagEffect17) != 0;
            }
            if (bReached) lists[k]->AppendToSharedList(pHex);
        }
    }
}
