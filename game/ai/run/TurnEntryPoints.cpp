#include "game/ai/run/TurnEntryPoints.h"

#include "game/ai/AiManager.h"
#include "game/ai/run/LevelRuns.h"
#include "game/ai/run/TurnSteps.h"
#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/TroopsData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/data/world/WorldQueries.h"
#include "game/rules/map/HexGrid.h"
#include "game/rules/map/HexRouteSearch.h"

#include <vector>

namespace {

constexpr int kNoHex = record_ids::kNoHex;
constexpr int kLastHex = kNoHex - 1;
constexpr int kRouteFlags = 1;
constexpr int kRouteSlot = 2;
constexpr int kOrderKeepsStep = 7;
constexpr int kTroopsNoTarget = 0;

// The id of the player's main district; -1 when there is none, so that no
// district is taken for it.
int PlayerDistrictId()
{
    const CGorvData* const pRoot = GetGorvData();
    const CWorldData* const pWorld = pRoot ? pRoot->GetWorldState() : nullptr;
    const CDistrictData* const pMain = pWorld ? pWorld->GetPlayerMainDistrict() : nullptr;
    return IsValidRecord(pMain) ? pMain->GetId() : -1;
}

bool AllAi()
{
    return GetWorldFlagBit0();
}

std::vector<CArmyUnitData*> UnitsOf(const CTroopsData& troops)
{
    qlib::ptr_list<CArmyUnitData*> list;
    troops.GetArmyUnits(list);
    std::vector<CArmyUnitData*> units(list.begin(), list.end());
    list.ClearSharedList();
    return units;
}

bool AnyInCampaign(const std::vector<CArmyUnitData*>& units)
{
    for (const CArmyUnitData* const pUnit : units) {
        if (pUnit && pUnit->GetCampaignId() != 0) return true;
    }
    return false;
}

// Units that take part in an AI turn: not marked for annihilation and not
// standing on their leader's home foothold.
bool TakesPart(const CArmyUnitData* pUnit)
{
    return pUnit && !IsMarkedForAnnihilation(pUnit) && !IsArmyUnitAtHomeFoothold(pUnit);
}

void RunUnit(CAIManager& manager, CArmyUnitData& unit)
{
    manager.PrepareArmyUnitBlackboard(&unit);
    manager.RunArmyUnitTurn(unit);
    manager.FinishArmyUnitTurn(&unit);
}

} // namespace

void CAIManager::RunForceTurn(CForceData& force)
{
    if (!force.IsPlayerForce() || AllAi()) RunForceAI(GetForceAI(), force);
}

void CAIManager::RunDistrictTurn(CDistrictData& district)
{
    if (district.GetId() != PlayerDistrictId() || AllAi()) RunDistrictAI(GetDistrictAI(), district);
}

void CAIManager::RunTroopsTurn(CTroopsData& troops)
{
    if (troops.GetDistrictId() != PlayerDistrictId() || AllAi()) RunTroopsAI(GetTroopsAI(), troops);
}

void CAIManager::RunArmyUnitTurn(CArmyUnitData& unit)
{
    if (unit.GetLeaderDistrictId() != PlayerDistrictId() || AllAi()) RunArmyUnitAI(GetArmyAI(), unit);
}

void CAIManager::PlanArmyUnitStep(CArmyUnitData& unit)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return;
    const int nCurrent = unit.GetHexId();
    int nGoal = unit.AdvanceRoute();
    const CHexData* const pGoalHex = nGoal >= 0 && nGoal <= kLastHex ? pRoot->GetHex(nGoal) : nullptr;
    if (!IsHexPassable(pGoalHex, false, unit.GetForceId(), false)) nGoal = unit.GetTargetHexId();
    if (nGoal == kNoHex || nCurrent == kNoHex) {
        unit.SetNextHex(kNoHex);
        return;
    }
    if (nGoal == nCurrent) return;
    const int nOrder = unit.GetOrderKind();
    if (nOrder == kOrderKeepsStep || nOrder == kReturnHomeOrderA || nOrder == kReturnHomeOrderB) return;

    HexPathSearchContext context;
    context.m_pUnit = &unit;
    HexRoute route;
    InitHexRouteRecord(route);
    const std::int32_t nWaypoint = nGoal;
    if (!BuildHexRouteThroughWaypoints(route, context, nCurrent, &nWaypoint, 1, kRouteFlags, kRouteSlot)) return;

    // A unit that must leave the city it stands in steps over the city hex.
    const CHexData* const pCurrentHex = nCurrent <= kLastHex ? pRoot->GetHex(nCurrent) : nullptr;
    const bool bLeavesCity = (IsMarkedForAnnihilation(&unit) || IsArmyUnitAtHomeFoothold(&unit)) && pCurrentHex &&
                             IsValidRecord(pCurrentHex->GetCity());
    const int nPosition = bLeavesCity ? 2 : 1;
    if (route.m_nCount <= nPosition) return;
    int nStep = route.m_pHexes[nPosition];
    nStep = nStep < 0 ? 0 : (nStep > kLastHex ? kLastHex : nStep);
    const CObjectData* const pObject = pRoot->GetHex(nStep) ? pRoot->GetHex(nStep)->GetObject() : nullptr;
    const int nFacility = pObject ? pObject->GetFacilityId() : 0;
    unit.SetNextHex(nFacility == 1 || nFacility == 2 ? kNoHex : nStep);
}

void RunComputerForceTurn(CForceData& force)
{
    CAIManager* const pManager = GetAIManager();
    if (!pManager) return;
    pManager->ClearMoveCostCache();
    if (pManager->GetAIEnabled() != 0) {
        pManager->PrepareForceBlackboard(&force);
        pManager->RunForceTurn(force);
        for (CDistrictData* const pDistrict : CForceDistrictIterator::RangeOf(force)) {
            pManager->PrepareDistrictBlackboard(pDistrict);
            pManager->RunDistrictTurn(*pDistrict);
            for (CTroopsData* const pTroops : CDistrictTroopsIterator::RangeOf(*pDistrict)) {
                const std::vector<CArmyUnitData*> units = UnitsOf(*pTroops);
                if (!AnyInCampaign(units)) {
                    pManager->RunTroopsTurn(*pTroops);
                    for (CArmyUnitData* const pUnit : units) {
                        if (pUnit) pManager->PlanArmyUnitStep(*pUnit);
                    }
                }
                for (CArmyUnitData* const pUnit : CTroopsArmyUnitIterator::RangeOf(*pTroops)) {
                    if (!TakesPart(pUnit)) continue;
                    if (!pManager->FindEntry(pUnit)) pManager->RegisterRecord(pUnit);
                    RunUnit(*pManager, *pUnit);
                }
            }
            pManager->FinishDistrictTurn(pDistrict);
        }
        pManager->FinishForceTurn(&force);
    }
    if (!force.IsPlayerForce()) ReorganiseForceDistricts(force);
}

void RunPlayerTurn()
{
    CAIManager* const pManager = GetAIManager();
    const CGorvData* const pRoot = GetGorvData();
    const CWorldData* const pWorld = pRoot ? pRoot->GetWorldState() : nullptr;
    CForceData* const pForce = pWorld ? pWorld->GetPlayerForce() : nullptr;
    if (!pManager || !pForce || pManager->GetAIEnabled() == 0) return;
    pManager->ClearMoveCostCache();
    const int nPlayerDistrict = PlayerDistrictId();
    for (CDistrictData* const pDistrict : CForceDistrictIterator::RangeOf(*pForce)) {
        if (pDistrict->GetId() == nPlayerDistrict) continue;
        pManager->PrepareDistrictBlackboard(pDistrict);
        pManager->RunDistrictTurn(*pDistrict);
        for (CTroopsData* const pTroops : CDistrictTroopsIterator::RangeOf(*pDistrict)) {
            const std::vector<CArmyUnitData*> units = UnitsOf(*pTroops);
            bool bSkip = false;
            for (const CArmyUnitData* const pUnit : units) {
                if (pUnit && pUnit->GetUnitKind() == CArmyUnitData::kTransportUnit &&
                    pUnit->GetLeaderDistrictId() != nPlayerDistrict && pTroops->GetPurpose() == kTroopsNoTarget)
                    bSkip = true;
            }
            if (bSkip) continue;
            if (!AnyInCampaign(units)) pManager->RunTroopsTurn(*pTroops);
            for (CArmyUnitData* const pUnit : CTroopsArmyUnitIterator::RangeOf(*pTroops)) {
                if (TakesPart(pUnit) && pManager->FindEntry(pUnit)) RunUnit(*pManager, *pUnit);
            }
        }
        pManager->FinishDistrictTurn(pDistrict);
    }
}
