#include "game/ai/nodes/district/FootholdAttackDepartureNode.h"

#include "game/ai/AgentAccessors.h"
#include "game/ai/AiManager.h"
#include "game/ai/eval/AiRecordEvaluations.h"
#include "game/ai/planning/AreaRouteSearch.h"
#include "game/ai/planning/AreaSiteFunctions.h"
#include "game/ai/planning/DistrictOperations.h"
#include "game/ai/sort/AiListSorts.h"
#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PolicyData.h"
#include "game/data/records/TroopsData.h"
#include "game/data/world/GameData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/armies/ArmyEvaluation.h"
#include "game/rules/forces/FootholdValues.h"
#include "game/rules/forces/ForceElimination.h"
#include "game/rules/forces/ForceRelations.h"
#include "game/rules/map/HexGrid.h"
#include "game/rules/map/HexRouteSearch.h"
#include "game/rules/map/MapRules.h"
#include "game/rules/movement/MarchEnd.h"
#include "game/rules/orders/CmdActionRequests.h"
#include "game/services/random/Random.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <vector>

using namespace foothold_attack;
using record_ids::kNoHex;

namespace {

constexpr int kLastFormation = 20;
// Order words of an attack on a city (ids 1..51) and on a gate (52..61).
constexpr int kLastCityId = 51;
constexpr int kLastGateId = 61;
constexpr int kCityOrder = 4;
constexpr int kCityTarget = 5;
constexpr int kGateOrder = 5;
constexpr int kGateTarget = 6;
// The behaviour settings an attack starts from, before the leader's
// personality adjusts them.
constexpr int kAttackFirstSetting = 1;
constexpr int kAttackFourthSetting = 2;
// The person flag of a leader who has departed.
constexpr int kDepartedFlag = 0x01;
// The cached area route costs cover area ids below this.
constexpr int kCachedAreaLimit = 500;

bool KnowsFormation(const CPersonData& person, int nFormation)
{
    return nFormation >= 1 && nFormation <= kLastFormation && (person.GetFormationMask() & (1u << nFormation)) != 0;
}

const CFormationData* Formation(const CGorvData& root, int nFormation)
{
    return root.GetFormation(nFormation >= 0 && nFormation <= kLastFormation ? nFormation : 0);
}

// Among the formations the person knows, the one whose byte read by
// GetValue is highest; ties keep the lower id; 0 when he knows none.
int BestKnownFormation(const CGorvData& root, const CPersonData& person,
                       const std::function<int(const CFormationData&)>& GetValue)
{
    int nBest = 0;
    int nBestValue = INT_MIN;
    for (int f = 1; f <= kLastFormation; ++f) {
        if (!KnowsFormation(person, f)) continue;
        const CFormationData* const pFormation = root.GetFormation(f);
        if (!pFormation) continue;
        if (const int nValue = GetValue(*pFormation); nValue > nBestValue) {
            nBest = f;
            nBestValue = nValue;
        }
    }
    return nBest;
}

bool IsFoothold(const void* pRecord)
{
    if (!pRecord) return false;
    const DataTypeCode eType = static_cast<const IGameData*>(pRecord)->GetDataType();
    return eType == DataTypeCode::City || eType == DataTypeCode::Gate;
}

int StrengthOf(const CArmyUnitData* pUnit)
{
    return static_cast<int>(EvaluateArmyUnitVsFoothold(pUnit));
}

CAreaData* AreaOfHex(const CGorvData& root, int nHexId)
{
    const CHexData* const pHex = node_reads::IsMapHex(nHexId) ? root.GetHex(nHexId) : nullptr;
    CAreaData* const pArea = pHex ? root.GetArea(pHex->GetAreaId()) : nullptr;
    return IsValidRecord(pArea) ? pArea : nullptr;
}

// A hex route for the force from one hex to another: its hexes copied out
// of the work buffer (later searches reuse it) and its cost.
bool SearchHexRoute(const CForceData* pForce, int nFromHex, int nToHex, std::vector<std::int32_t>* pHexes,
                    std::int32_t* pCost)
{
    HexPathSearchContext context;
    context.m_pParty = pForce;
    HexRoute route;
    InitHexRouteRecord(route);
    const std::int32_t waypoint[] = {nToHex};
    if (!BuildHexRouteThroughWaypoints(route, context, nFromHex, waypoint, 1, kRouteFlags, kRouteSlot)) return false;
    if (pHexes) pHexes->assign(route.m_pHexes, route.m_pHexes + route.m_nCount);
    if (pCost) *pCost = route.m_nTotalCost;
    return true;
}

// The route cost from the source to the target for the force: the
// cached cost of the area pair when one is known, else a hex route search
// whose cost is cached. False when no route is found.
bool SourceRouteCost(const CFootholdData& source, const CFootholdData& target, const CForceData* pForce,
                     std::int32_t& nCost)
{
    const int nFromArea = source.GetAreaId();
    const int nToArea = target.GetAreaId();
    CAIManager* const pManager = GetAIManager();
    const bool bCached = pManager && nFromArea < kCachedAreaLimit && nToArea < kCachedAreaLimit;
    if (bCached) {
        if (const std::int32_t nKnown = pManager->GetCachedMoveCost(nFromArea, nToArea); nKnown != 0) {
            nCost = nKnown;
            return true;
        }
    }
    if (!SearchHexRoute(pForce, source.GetHexId(), target.GetHexId(), nullptr, &nCost)) return false;
    if (bCached) pManager->SetCachedMoveCost(nFromArea, nToArea, nCost);
    return true;
}

// What sets the four modes apart.
struct SModeRules {
    int m_nMode = 0;
    // The stable sorts of the source's persons, in order (the last one
    // decides most).
    void (*m_pOrderPersons)(qlib::ptr_list<CPersonData*>& persons) = nullptr;
    // The formations taken when the leader knows them, in preference; 0
    // ends the list.
    int m_anPreferred[2] = {0, 0};
    // Without a preferred formation: the best by second rating (true) or
    // the one the request holds.
    bool m_bBestBySecondRating = true;
    // Candidate area routes are asked for (when the run allows them).
    bool m_bCandidateRoutes = true;
    // The relay-hex test: within this distance of a reference hex (0: no
    // distance test), or, with m_bForeignGround, on ground of another
    // force than the troops' district's.
    int m_nReferenceDistance = 0;
    bool m_bForeignGround = false;
    // Mode 11: every relay must be on ground of another force than the
    // source's and near the direct route; the walk goes on past the
    // target's neighbours and the relays are not trimmed.
    bool m_bAdvance = false;
};

void OrderSiege(qlib::ptr_list<CPersonData*>& persons)
{
    SortPersonsByAbility01Desc(persons);
    SortPersonsByBestFormation(persons);
    SortPersonsByFormationBit(persons, 2);
    SortPersonsByFormationBit(persons, 6);
}
void OrderAttack(qlib::ptr_list<CPersonData*>& persons)
{
    SortPersonsByAbility01Desc(persons);
    SortPersonsByFormationBit(persons, 1);
}
void OrderRaid(qlib::ptr_list<CPersonData*>& persons)
{
    SortPersonsByAbility01Desc(persons);
    SortPersonsByFormationBit(persons, 4);
}
void OrderAdvance(qlib::ptr_list<CPersonData*>& persons)
{
    SortPersonsByBestFormation(persons);
    SortPersonsByFormationBit(persons, 7);
}

const SModeRules kSiegeRules{kModeSiege, &OrderSiege, {6, 2}, true, true, 5, false, false};
const SModeRules kAttackRules{kModeAttack, &OrderAttack, {1, 0}, true, true, 7, true, false};
const SModeRules kRaidRules{kModeRaid, &OrderRaid, {4, 0}, true, true, 0, false, false};
const SModeRules kAdvanceRules{kModeAdvance, &OrderAdvance, {7, 0}, false, false, 3, false, true};

// The formation the mode gives the leader; ids above 20 read as 0.
int ChooseModeFormation(const CGorvData& root, const SModeRules& rules, const CPersonData& leader, int nInRequest)
{
    for (const int f : rules.m_anPreferred) {
        if (f != 0 && KnowsFormation(leader, f)) return f;
    }
    int nFormation = nInRequest;
    if (rules.m_bBestBySecondRating) {
        const int nBest = BestKnownFormation(root, leader, [](const CFormationData& formation) {
            return formation.GetParameterFactor(1);
        });
        if (nBest != 0) nFormation = nBest;
    }
    return nFormation >= 0 && nFormation <= kLastFormation ? nFormation : 0;
}

bool WithinOf(int nHexId, const std::vector<std::int32_t>& references, int nBelow)
{
    return std::any_of(references.begin(), references.end(),
                       [&](std::int32_t nRef) { return HexDistance(nHexId, nRef) < nBelow; });
}

// The source's units as they depart, grouped into one troops record.
struct SSourceGroup {
    CTroopsData* m_pTroops = nullptr;
    int m_nUnits = 0;
};

// Sends the source's persons in the mode's order, each with the soldiers
// the source can spare above the reserve and 1000 more.
SSourceGroup DepartFromSource(CCommandFootholdAttackDepatureNode::SRun& run, const SModeRules& rules,
                              const CGorvData& root, CFootholdData& source)
{
    SSourceGroup group;
    qlib::ptr_list<CPersonData*> persons;
    CollectFootholdPersons(&source, persons);
    rules.m_pOrderPersons(persons);
    int nSoldiers = source.GetSoldiers();
    const CDistrictData* const pSourceDistrict = source.GetDistrict();
    for (CPersonData* const pPerson : persons) {
        if (!IsValidRecord(pPerson)) continue;
        const int nSpare = nSoldiers - run.m_nReserve - kSoldierFloor;
        ArmyUnitRequest request;
        CCommandFootholdAttackDepatureNode::FillAttackDepartureRequest(*run.m_pTarget, *pPerson, request,
                                                                      nSpare > kSoldierFloor ? nSpare : 0);
        request.m_nLandFormation = ChooseModeFormation(root, rules, *pPerson, request.m_nLandFormation);
        const CFormationData* const pFormation = Formation(root, request.m_nLandFormation);
        FillDepartureTactics(pPerson, pFormation, request);
        if (nSoldiers - request.m_nSoldiers < run.m_nReserve + kSoldierFloor) request.m_nSoldiers = nSpare;
        if (request.m_nSoldiers <= kSoldierFloor || request.m_nOrderKind == 0) continue;
        const CFootholdData* const pHome = root.FindFoothold(pPerson->GetHomeFootholdId());
        const int nHomeStock = IsValidRecord(pHome) ? pHome->GetStock() : 0;
        if (pFormation && pFormation->GetRequirement() > nHomeStock) continue;

        CArmyUnitData* const pUnit = DepartArmyUnit(request, 1);
        if (!IsValidRecord(pUnit)) break;
        pUnit->SetNextHex(kNoHex);
        nSoldiers -= pUnit->GetSoldiers();
        run.m_nRemainingStrength -= StrengthOf(pUnit);
        if (!group.m_pTroops) {
            group.m_pTroops = pUnit->GetTroops();
            if (pUnit->GetLeader() < kFirstUnrecordedLeader && group.m_pTroops)
                group.m_pTroops->SetLeaderId(pUnit->GetLeader());
        } else {
            DissolveTroops(pUnit->GetTroops());
            pUnit->SetTroopsId(group.m_pTroops->GetId());
        }
        ++group.m_nUnits;
        const int nDepartures = IsValidRecord(pSourceDistrict) ? pSourceDistrict->GetDepartureCount() : 0;
        if (nDepartures == 0 || run.m_nRemainingStrength < 1) break;
    }
    return group;
}

// The area hexes of the candidate route, or none when it is blocked: an
// area that is a city-hex area or lies on terrain 17, is not the target's
// area and belongs to another force than the troops'.
bool CandidateRouteHexes(const AreaPath& route, const CFootholdData& target, int nTroopsForce,
                         std::vector<std::int32_t>& hexes)
{
    hexes.clear();
    const int nTargetArea = target.GetAreaId();
    for (const CAreaData* const pArea : route) {
        if (!pArea) continue;
        const bool bStrongPoint = pArea->IsCityHexArea() || pArea->IsHexTerrain17();
        if (bStrongPoint && pArea->GetId() != nTargetArea && pArea->GetForceId() != nTroopsForce) return false;
        hexes.push_back(pArea->GetCentreHexId());
    }
    return true;
}

// Picks the relay hexes out of the route hexes and writes them into the
// troops record; their count.
int WriteRelayHexes(const CGorvData& root, const SModeRules& rules, CTroopsData& troops, const CFootholdData& source,
                    const CFootholdData& target, const std::vector<std::int32_t>& routeHexes,
                    const std::vector<std::int32_t>& references)
{
    qlib::ptr_list<CAreaData*> neighbours;
    if (const CAreaData* const pTargetArea = target.GetArea(); IsValidRecord(pTargetArea))
        pTargetArea->GetNeighborAreas(neighbours);
    const int nDistrictForce = GetTroopsDistrictForce(troops);
    const int nSourceForce = source.GetForceId();
    int nRelays = 0;
    for (const std::int32_t nHexId : routeHexes) {
        if (nRelays >= kMaxRelayHexes) break;
        // A route hex outside every area (the area list gives area 0's hex
        // for it) is no place to march through; city and gate areas are
        // never relays either.
        const CAreaData* const pArea = AreaOfHex(root, nHexId);
        if (!pArea || pArea->IsCityHexArea() || pArea->IsHexTerrain17()) continue;
        const CHexData* const pHex = node_reads::IsMapHex(nHexId) ? root.GetHex(nHexId) : nullptr;
        const int nHexForce = pHex ? pHex->GetForceId() : 0;
        bool bTaken = true;
        if (rules.m_bAdvance) {
            bTaken = nHexForce != nSourceForce && WithinOf(nHexId, references, rules.m_nReferenceDistance);
        } else if (rules.m_nReferenceDistance > 0) {
            bTaken = WithinOf(nHexId, references, rules.m_nReferenceDistance) ||
                     (rules.m_bForeignGround && nHexForce != nDistrictForce);
        }
        if (!bTaken) continue;
        troops.SetWaypoint(nRelays++, nHexId);
        if (!rules.m_bAdvance &&
            std::find(neighbours.begin(), neighbours.end(), pArea) != neighbours.end())
            break;
    }
    return nRelays;
}

// Ends the relay list at the first leg whose route from one relay's area
// to the next one's passes through the target's area.
void TrimRelayHexes(const CGorvData& root, CTroopsData& troops, const CFootholdData& target, int nRelays)
{
    const int nTargetArea = target.GetAreaId();
    const CForceData* const pForce = troops.GetForce();
    std::vector<std::int32_t> leg;
    for (int i = 0; i + 1 < nRelays; ++i) {
        const CAreaData* const pFrom = AreaOfHex(root, troops.GetWaypoint(i));
        const CAreaData* const pTo = AreaOfHex(root, troops.GetWaypoint(i + 1));
        if (!pFrom || !pTo) return;
        if (!SearchHexRoute(pForce, pFrom->GetCentreHexId(), pTo->GetCentreHexId(), &leg, nullptr)) return;
        const bool bThroughTarget = std::any_of(leg.begin(), leg.end(), [&](std::int32_t nHexId) {
            const CHexData* const pHex = root.GetHex(nHexId);
            return pHex && pHex->GetAreaId() == nTargetArea;
        });
        if (bThroughTarget) {
            for (int j = i + 1; j < kMaxRelayHexes; ++j) troops.SetWaypoint(j, kNoHex);
            return;
        }
    }
}

int FormTroops(CCommandFootholdAttackDepatureNode::SRun& run, const SModeRules& rules)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !run.m_pTarget) return 0;
    const CGorvData& root = *pRoot;
    const CFootholdData& target = *run.m_pTarget;
    int nResult = 0;
    for (CFootholdData* const pSource : run.m_sources) {
        if (!IsValidRecord(pSource)) continue;
        // Candidate routes are collected before anybody leaves.
        std::vector<AreaPath> candidates;
        if (run.m_bCandidateRoutes && rules.m_bCandidateRoutes)
            CollectCandidateAreaRoutes(pSource, run.m_pTarget, candidates);
        const SSourceGroup group = DepartFromSource(run, rules, root, *pSource);
        CTroopsData* const pTroops = group.m_pTroops;
        if (group.m_nUnits == 0 || !IsValidRecord(pTroops)) continue;

        std::vector<std::int32_t> routeHexes;
        std::vector<std::int32_t> references;
        bool bRoute = false;
        bool bChosenEmpty = true;
        if (!candidates.empty()) {
            const AreaPath& chosen =
                candidates[static_cast<std::size_t>(CCommandFootholdAttackDepatureNode::ChooseCandidateRoute(
                    static_cast<int>(candidates.size()), pTroops->GetId()))];
            if (!chosen.IsEmpty()) {
                bChosenEmpty = false;
                const CForceData* const pTroopsForce = pTroops->GetForce();
                bRoute = CandidateRouteHexes(chosen, target, pTroopsForce ? pTroopsForce->GetId() : 0, routeHexes);
            }
        }
        if (!bRoute) {
            std::vector<std::int32_t> direct;
            if (!SearchHexRoute(pTroops->GetForce(), pSource->GetHexId(), target.GetHexId(), &direct, nullptr)) {
                // The group already sent stays with the run, so that the
                // strength check weighs it and a recall brings it home.
                run.m_formed.push_back(pTroops);
                return 2;
            }
            qlib::ptr_list<CHexData*> areaHexes;
            CollectRouteAreaHexes(direct.data(), static_cast<int>(direct.size()), areaHexes);
            routeHexes.clear();
            for (const CHexData* const pHex : areaHexes) routeHexes.push_back(pHex ? pHex->GetId() : kNoHex);
            if (bChosenEmpty || rules.m_bAdvance) references = std::move(direct);
        }

        nResult = 1;
        pTroops->SetPurpose(rules.m_nMode);
        pTroops->SetTargetIndex(target.GetFootholdId());
        const int nRelays = WriteRelayHexes(root, rules, *pTroops, *pSource, target, routeHexes, references);
        if (!rules.m_bAdvance) TrimRelayHexes(root, *pTroops, target, nRelays);
        run.m_formed.push_back(pTroops);

        const CDistrictData* const pDistrict = pSource->GetDistrict();
        if (!IsValidRecord(pDistrict) || pDistrict->GetDepartureCount() == 0 || run.m_nRemainingStrength <= 0) break;
    }
    return nResult;
}

// Every unit of the formed troops goes back into its home foothold, its
// leader is free again and the home district gets the departure back (up
// to its departure limit).
void RecallFormedTroops(const std::vector<CTroopsData*>& formed)
{
    for (CTroopsData* const pTroops : formed) {
        if (!IsValidRecord(pTroops)) continue;
        qlib::ptr_list<CArmyUnitData*> units;
        pTroops->GetArmyUnits(units);
        const std::vector<CArmyUnitData*> members(units.begin(), units.end());
        for (CArmyUnitData* const pUnit : members) {
            if (!IsValidRecord(pUnit)) continue;
            CFootholdData* const pHome = pUnit->GetHomeFoothold();
            if (!IsValidRecord(pHome)) continue;
            CPersonData* const pLeader = pUnit->GetLeaderPerson();
            MergeIntoFoothold(pUnit, pHome);
            if (pLeader) pLeader->SetPersonFlags(pLeader->GetPersonFlags() & ~kDepartedFlag);
            RemoveMarkedArmyUnits();
            if (CDistrictData* const pDistrict = pHome->GetDistrict(); IsValidRecord(pDistrict))
                pDistrict->SetPoints(
                    std::clamp(std::min(pDistrict->GetDepartureCount() + 1, pDistrict->ComputeDepartureLimit()), 0, 200));
        }
    }
}

int SumFormedStrength(const std::vector<CTroopsData*>& formed)
{
    std::int64_t nSum = 0;
    for (const CTroopsData* const pTroops : formed) {
        if (!IsValidRecord(pTroops)) continue;
        qlib::ptr_list<CArmyUnitData*> units;
        pTroops->GetArmyUnits(units);
        for (const CArmyUnitData* const pUnit : units) {
            if (IsValidRecord(pUnit)) nSum += StrengthOf(pUnit);
        }
    }
    return static_cast<int>(std::clamp<std::int64_t>(nSum, INT_MIN, INT_MAX));
}

// A literal fallback: the integer under the key, else the word itself,
// a negative word read as 0.
std::int32_t IntOrWord(const vexa::BehaviorTreeInstance* pInstance, std::int32_t nWord)
{
    std::int32_t nValue = 0;
    if (node_reads::ReadInt(pInstance, static_cast<std::uint32_t>(nWord), nValue)) return nValue;
    return std::max(nWord, 0);
}

} // namespace

void CCommandFootholdAttackDepatureNode::FillAttackDepartureRequest(const CFootholdData& target,
                                                                    const CPersonData& leader,
                                                                    ArmyUnitRequest& request, int nSoldiersOffered)
{
    const CGorvData* const pRoot = GetGorvData();
    request.m_nLeaderId = leader.GetPersonId();
    int nSoldiers = std::max(leader.GetCommandLimit(), kSoldierFloor);
    if (nSoldiersOffered != 0 && nSoldiersOffered < nSoldiers) nSoldiers = nSoldiersOffered;
    request.m_nSoldiers = nSoldiers;
    if (!pRoot) return;
    const int nFormation = BestKnownFormation(*pRoot, leader, [](const CFormationData& formation) {
        return formation.GetRankByte();
    });
    if (nFormation == 0) return;
    request.m_nLandFormation = nFormation;
    const CForceData* const pForce = leader.GetForce();
    if (!IsValidRecord(pForce)) return;
    request.m_nWaterFormation = pForce->GetWaterFormationId();
    FillDepartureTactics(&leader, pRoot->GetFormation(nFormation), request);
    const int nTargetId = target.GetFootholdId();
    if (nTargetId >= 1 && nTargetId <= kLastCityId) {
        request.m_nOrderKind = kCityOrder;
        request.m_nTargetKind = kCityTarget;
        request.m_nTargetIndex = nTargetId;
    } else if (nTargetId > kLastCityId && nTargetId <= kLastGateId) {
        request.m_nOrderKind = kGateOrder;
        request.m_nTargetKind = kGateTarget;
        request.m_nTargetIndex = nTargetId - kLastCityId;
    }
    request.m_nSortieCountdown = kAttackFirstSetting;
    request.m_nEngageMode = 0;
    request.m_nHoldFlag = 0;
    request.m_nLineFlag = kAttackFourthSetting;
    ApplyDepartureBehaviourByPersonality(leader, request);
}

int CCommandFootholdAttackDepatureNode::ChooseCandidateRoute(int nRoutes, int nTroopsId)
{
    const CGorvData* const pRoot = GetGorvData();
    const CWorldData* const pWorld = pRoot ? pRoot->GetWorldState() : nullptr;
    const int nLevelByte = pWorld ? pWorld->GetLevelByte() : 0;
    const int nLevel = nLevelByte >= 21 ? 2 : (nLevelByte >= 11 ? 1 : 0);
    const int r = RandomBelowSeeded(nRoutes, 1, nTroopsId, nLevel, 0, 0);
    return std::max(r - 1, 0);
}

int CCommandFootholdAttackDepatureNode::FormTroopsForPurpose8(SRun& run)
{
    return FormTroops(run, kSiegeRules);
}
int CCommandFootholdAttackDepatureNode::FormTroopsForPurpose9(SRun& run)
{
    return FormTroops(run, kAttackRules);
}
int CCommandFootholdAttackDepatureNode::FormTroopsForPurpose10(SRun& run)
{
    return FormTroops(run, kRaidRules);
}
int CCommandFootholdAttackDepatureNode::FormTroopsForPurpose11(SRun& run)
{
    return FormTroops(run, kAdvanceRules);
}

vexa::BehaviorTreeStatus CCommandFootholdAttackDepatureNode::Execute(vexa::BehaviorTreeInstance* pInstance,
                                                                     void* pAgent)
{
    using node_reads::StatusOf;
    CDistrictData* const pDistrict = district_frame::DistrictOf(pInstance, pAgent);
    const CGorvData* const pRoot = GetGorvData();
    if (!IsValidRecord(pDistrict) || !pRoot || pDistrict->GetDepartureCount() == 0) return StatusOf(false);

    SRun run;
    run.m_bCandidateRoutes = true;
    void* pEntry = nullptr;
    if (!node_reads::ReadPointer(pInstance, KeyParam(0), pEntry) || !IsFoothold(pEntry)) return StatusOf(false);
    run.m_pTarget = static_cast<CFootholdData*>(pEntry);
    const int nOwnForce = pDistrict->GetForceId();
    const int nTargetForce = run.m_pTarget->GetForceId();
    if (nTargetForce == nOwnForce || !IsForceHostileTo(nOwnForce, nTargetForce)) return StatusOf(false);

    const auto* const pSources =
        static_cast<const HeapPointerList*>(FindHeapList(KeyParam(1), kHeapListFootholds, pInstance));
    if (!pSources) return StatusOf(false);
    for (void* const pElement : *pSources) {
        if (IsFoothold(pElement)) run.m_sources.push_back(static_cast<CFootholdData*>(pElement));
    }

    const std::int32_t nRequirement = node_reads::ReadIntOrZero(pInstance, KeyParam(6));
    std::int64_t nScaled = nRequirement;
    run.m_nReserve = IntOrWord(pInstance, GetParam(3));
    run.m_nMinSecondStock = IntOrWord(pInstance, GetParam(4));
    if (!IsValidRecord(run.m_pTarget)) return StatusOf(false);

    // Sources that can send somebody, by route cost to the target, cheapest
    // first; one without a route keeps its place and its old sort value.
    const CForceData* const pOwnForce = pRoot->GetForce(nOwnForce);
    std::vector<CFootholdData*> qualified;
    for (CFootholdData* const pSource : run.m_sources) {
        if (!IsValidRecord(pSource)) continue;
        qlib::ptr_list<CPersonData*> persons;
        const int nPersons = CollectFootholdPersons(pSource, persons);
        if (pSource->GetSecondStock() <= run.m_nMinSecondStock || pSource->GetSoldiers() <= run.m_nReserve ||
            nPersons < 1)
            continue;
        qualified.push_back(pSource);
        std::int32_t nCost = 0;
        if (SourceRouteCost(*pSource, *run.m_pTarget, pOwnForce, nCost)) pSource->SetEvalValue(nCost);
    }
    std::stable_sort(qualified.begin(), qualified.end(), [](const CFootholdData* pA, const CFootholdData* pB) {
        return pA->GetEvalValue() < pB->GetEvalValue();
    });
    run.m_sources = std::move(qualified);

    // The departures aim at a multiple of the requirement; the final check
    // compares with the requirement itself.
    int (*pFormTroops)(SRun&) = nullptr;
    switch (GetParam(5)) {
    case kModeAdvance:
        nScaled = std::max<std::int64_t>(nScaled, kAdvanceStrength);
        pFormTroops = &FormTroopsForPurpose11;
        break;
    case kModeSiege:
        nScaled *= 5;
        pFormTroops = &FormTroopsForPurpose8;
        break;
    case kModeAttack:
        nScaled *= 4;
        pFormTroops = &FormTroopsForPurpose9;
        break;
    case kModeRaid:
        nScaled *= 2;
        pFormTroops = &FormTroopsForPurpose10;
        break;
    default:
        return StatusOf(false);
    }
    run.m_nRemainingStrength = static_cast<std::int32_t>(std::clamp<std::int64_t>(nScaled, INT_MIN, INT_MAX));
    const int nResult = pFormTroops(run);
    if (nResult == 0) return StatusOf(false);
    if (SumFormedStrength(run.m_formed) >= nRequirement) return StatusOf(true);
    RecallFormedTroops(run.m_formed);
    return StatusOf(false);
}
