#include "game/ai/nodes/district/FacilityCandidateNodes.h"

#include "game/ai/sort/AiListSorts.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/rules/forces/FootholdValues.h"
#include "game/rules/forces/ForceRelations.h"
#include "game/rules/map/FacilityBuilding.h"
#include "game/rules/map/HexGrid.h"
#include "game/rules/map/HexRouteSearch.h"
#include "game/rules/persons/PersonRelations.h"
#include "game/services/random/Random.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

using node_reads::IsMapHex;
using node_reads::kNoHex;
using node_reads::ReadPointer;
using vexa::kBehaviorTreeFailure;
using vexa::kBehaviorTreeSuccess;

namespace {

// Facility ids the plans and the upgrade rule name.
constexpr int kCandidateFacilities = 30; // ids 0..29; 30 is never a candidate
constexpr int kFacilityCount = 31;
constexpr int kNeverCandidateKind = 1;
constexpr int kPlanOnlyFacility = 8;
// Policy rows of the production plans, and the level that counts.
constexpr int kFirstPlanRow = 19;
constexpr int kSecondPlanRow = 20;
constexpr int kPlanRowLevel = 5;
constexpr int kLeaningLean = 10;
// Personalities that decide a plan.
constexpr int kRulerPlan1Personalities[] = {90, 31, 2};
constexpr int kPlan4Personalities[] = {53, 54};
constexpr int kPlan2Personality = 81;

constexpr int kPlanRandomRange = 100;
constexpr int kPlanRandomSplit = 50;

// The ids put at the front of the list by each plan, in their final order.
const std::vector<int>& PlanFront(int nMode)
{
    static const std::array<std::vector<int>, 5> kFronts = {{
        {9, 10, 4, 3, 6, 5, 14, 7, 8},
        {7, 9, 10, 4, 3, 6, 5, 14, 8},
        {8, 9, 10, 4, 3, 6, 5, 14, 7},
        {14, 4, 3, 6, 5, 12, 13, 11},
        {12, 11, 14, 4, 3, 6, 5, 13},
    }};
    return kFronts[static_cast<std::size_t>(std::clamp(nMode, 0, 4))];
}

// The upgrades: when the first is a candidate, the second is not.
constexpr std::pair<int, int> kUpgrades[] = {{4, 3}, {6, 5}, {12, 11}, {10, 9}};

// The head's leaning: the signed bonus word that also weighs soldiers.
int LeaningOf(const CPersonData* pPerson)
{
    return IsValidRecord(pPerson) ? pPerson->GetRuleCounter(0) : 0;
}

int IdOf(const CFacilityData* pFacility)
{
    return pFacility ? pFacility->GetId() : -1;
}

void RemoveId(std::vector<CFacilityData*>& list, int nId)
{
    std::erase_if(list, [nId](const CFacilityData* p) { return IdOf(p) == nId; });
}

bool HoldsId(const std::vector<CFacilityData*>& list, int nId)
{
    return std::any_of(list.begin(), list.end(), [nId](const CFacilityData* p) { return IdOf(p) == nId; });
}

// Moves the facilities of the row, when present, to the head in the row's
// order.
void MoveToFront(std::vector<CFacilityData*>& list, const std::vector<int>& row)
{
    for (auto it = row.rbegin(); it != row.rend(); ++it) {
        const auto found = std::find_if(list.begin(), list.end(),
                                        [nId = *it](const CFacilityData* p) { return IdOf(p) == nId; });
        if (found != list.end()) std::rotate(list.begin(), found, found + 1);
    }
}

// The terrains of the area's hexes as a bit set (terrain ids 0..30).
std::uint32_t AreaTerrainBits(const CAreaData& area)
{
    std::uint32_t nBits = 0;
    for (const CHexData* const pHex : CAreaHexIterator::RangeOf(area)) {
        const int nTerrain = pHex ? pHex->GetTerrainId() : -1;
        if (nTerrain >= 0 && nTerrain <= facility_building::kMaxTerrain) nBits |= 1u << nTerrain;
    }
    return nBits;
}

} // namespace

int ChooseFacilityPlan(const CFootholdData* pFoothold, int nPlanFlag)
{
    const CForceData* const pForce = pFoothold ? pFoothold->GetForce() : nullptr;
    const int a = pForce ? pForce->GetPolicyEffectValue(kFirstPlanRow) : 0;
    const int b = pForce ? pForce->GetPolicyEffectValue(kSecondPlanRow) : 0;
    const CDistrictData* const pDistrict = pFoothold ? pFoothold->GetDistrict() : nullptr;
    const int d = LeaningOf(pDistrict ? pDistrict->GetLeaderPerson() : nullptr);
    const bool bFlag = nPlanFlag != 0;

    if (a >= kPlanRowLevel && a >= b && d >= 0 && bFlag) return 4;
    if (b >= kPlanRowLevel && d != 0 && bFlag) return 3;

    const CPersonData* const pRuler = pForce ? pForce->GetRuler() : nullptr;
    if (IsValidRecord(pRuler)) {
        for (const int nId : kRulerPlan1Personalities)
            if (pRuler->HasPersonality(nId)) return 1;
    }
    if (pFoothold) {
        qlib::ptr_list<CPersonData*> persons;
        CollectFootholdPersons(pFoothold, persons);
        int nMode = -1;
        for (const CPersonData* const pPerson : persons) {
            if (!pPerson) continue;
            if (pPerson->HasPersonality(kPlan4Personalities[0]) ||
                pPerson->HasPersonality(kPlan4Personalities[1]))
                nMode = 4;
            else if (pPerson->HasPersonality(kPlan2Personality))
                nMode = 2;
            if (nMode >= 0) break;
        }
        persons.ClearSharedList();
        if (nMode >= 0) return nMode;
    }

    if (d >= kLeaningLean && bFlag) return 3;
    if (d <= -kLeaningLean) return 0;
    if (bFlag) return 3;
    const int nRulerId = pForce ? pForce->GetRulerId() : 0;
    return RandomBelowSeeded(kPlanRandomRange, 1, nRulerId, 0, 0, 0) < kPlanRandomSplit ? 0 : 3;
}

// --- Candidate facilities ---

void CGetCandidateFacilityListNode::Initialize(const std::int32_t* pWords, std::int32_t nCount)
{
    if (!pWords || nCount <= 0) return;
    CopyParameterWords(m_anParams.data(), nCount == 4 ? 4 : 2, pWords, nCount);
}

vexa::BehaviorTreeStatus CGetCandidateFacilityListNode::Execute(vexa::BehaviorTreeInstance* pInstance,
                                                                void* pAgent)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return kBehaviorTreeFailure;
    const CForceData* const pForce = district_frame::ForceOf(pInstance, pAgent);
    HeapPointerList* const pOutput = DistrictList(pInstance, 0, kHeapListFacilities);
    if (!pOutput) return kBehaviorTreeFailure;
    pOutput->ClearSharedList();

    void* pFootholdEntry = nullptr;
    void* pAreaEntry = nullptr;
    if (!ReadPointer(pInstance, KeyParam(2), pFootholdEntry) ||
        !ReadPointer(pInstance, KeyParam(3), pAreaEntry))
        return kBehaviorTreeFailure;
    const auto* const pFoothold = static_cast<const CFootholdData*>(pFootholdEntry);
    const auto* const pArea = static_cast<const CAreaData*>(pAreaEntry);
    const std::int32_t nPlanFlag = IntOr(pInstance, 1, 0);

    // Candidates by kind and the force's policy.
    std::vector<CFacilityData*> list;
    for (int nId = 0; nId < kCandidateFacilities; ++nId) {
        CFacilityData* const pFacility = pRoot->GetFacility(nId);
        if (!pFacility || pFacility->GetKind() == kNeverCandidateKind) continue;
        const int nRow = pFacility->GetRequiredPolicyEffectId();
        const CPolicyEffectData* const pRow =
            pRoot->GetPolicyEffect(nRow > record_ids::kMaxPolicy ? 0 : nRow);
        const int nValue = pForce ? pForce->GetPolicyEffectValue(nRow) : 0;
        if (!IsValidRecord(pRow) || nValue >= pFacility->GetRequiredPolicyLevel()) list.push_back(pFacility);
    }

    const int nMode = ChooseFacilityPlan(pFoothold, nPlanFlag);
    MoveToFront(list, PlanFront(nMode));
    if (!node_reads::WriteInt(pInstance, KeyParam(1), nMode <= 2 ? 0 : 1)) return kBehaviorTreeFailure;
    if (nMode != 2) RemoveId(list, kPlanOnlyFacility);

    if (pForce && pForce->IsPlayerForce()) {
        const CDistrictData* const pDistrict = district_frame::DistrictOf(pInstance, pAgent);
        const std::uint32_t nAllowed = pDistrict ? pDistrict->GetFacilityPermissionMask() : 0;
        for (int nId = 0; nId < kCandidateFacilities; ++nId)
            if ((nAllowed & (1u << nId)) == 0) RemoveId(list, nId);
    }
    for (const auto& [nUpgrade, nReplaced] : kUpgrades)
        if (HoldsId(list, nUpgrade)) RemoveId(list, nReplaced);

    // Only facilities that may stand on a terrain of the area.
    const std::uint32_t nAreaTerrains = IsValidRecord(pArea) ? AreaTerrainBits(*pArea) : 0;
    std::erase_if(list, [nAreaTerrains](const CFacilityData* p) {
        return !IsValidRecord(p) || IdOf(p) >= kFacilityCount || (p->GetTerrainMask() & nAreaTerrains) == 0;
    });

    for (CFacilityData* const pFacility : list)
        if (!pOutput->AppendToSharedList(pFacility)) return kBehaviorTreeFailure;
    return kBehaviorTreeSuccess;
}

// --- Candidate hexes ---

namespace {

constexpr int kWallKind = 2;
constexpr int kGateKind = 3;
constexpr int kPassableKind = 4;
// Facilities 3..7 keep the area's hex order before the distance sort.
constexpr int kFirstTerrainNeutralFacility = 3;
constexpr int kLastTerrainNeutralFacility = 7;

// The foothold the enemy comes from, or towards which the area opens.
const CFootholdData* FindOrigin(const CGorvData& root, const CPersonData& builder, const CAreaData& area,
                                const CForceData* pForce, int nAgentForceId)
{
    const CFootholdData* const pHome = root.FindFoothold(builder.GetHomeFootholdId());
    if (pHome && pHome->GetAIArea() == &area && IsValidRecord(pHome->GetAIFoothold()))
        return pHome->GetAIFoothold();

    const int nAreaHex = area.GetCentreHexId();
    if (IsValidRecord(pForce) && pForce->GetId() != 0) {
        const CFootholdData* pNearest = nullptr;
        int nNearest = 0;
        if (!IsMapHex(nAreaHex)) return nullptr;
        for (const CFootholdData* const pFoothold : CForceFootholdIterator::RangeOf(*pForce)) {
            const int nHex = pFoothold ? pFoothold->GetHexId() : kNoHex;
            if (!IsMapHex(nHex)) continue;
            const int nDistance = HexDistance(nHex, nAreaHex);
            if (pNearest && nDistance >= nNearest) continue;
            pNearest = pFoothold;
            nNearest = nDistance;
        }
        return pNearest;
    }

    const int nHomeHex = pHome ? pHome->GetHexId() : kNoHex;
    if (!IsMapHex(nHomeHex)) return nullptr;
    const int nBuilderForce = builder.GetForceId();
    const CFootholdData* pStrongest = nullptr;
    int nMostSoldiers = 0;
    for (const CFootholdData* const pFoothold : root.GetFootholdList()) {
        if (!pFoothold) continue;
        const int nForceId = pFoothold->GetForceId();
        if (nForceId == 0 || nForceId == nAgentForceId || !IsForceHostileTo(nBuilderForce, nForceId))
            continue;
        const int nHex = pFoothold->GetHexId();
        if (!IsMapHex(nHex) ||
            HexDistance(nHex, nHomeHex) > CGetFacilityCandidateHexListNode::kMaxOriginDistance)
            continue;
        if (pFoothold->GetSoldiers() <= nMostSoldiers) continue;
        nMostSoldiers = pFoothold->GetSoldiers();
        pStrongest = pFoothold;
    }
    return pStrongest;
}

// The route's hex ids from one hex to the other; false when there is none.
bool SearchRoute(int nFromHex, int nToHex, const CForceData* pParty, std::vector<std::int32_t>& hexes)
{
    HexPathSearchContext context;
    context.m_pParty = pParty;
    HexRoute route;
    InitHexRouteRecord(route);
    const std::int32_t nWaypoint = nToHex;
    if (!BuildHexRouteThroughWaypoints(route, context, nFromHex, &nWaypoint, 1,
                                       CGetFacilityCandidateHexListNode::kRouteFlags,
                                       CGetFacilityCandidateHexListNode::kRouteBuffer))
        return false;
    hexes.assign(route.m_pHexes, route.m_pHexes + route.m_nCount);
    return true;
}

bool InArea(const CGorvData& root, std::int32_t nHex, int nAreaId)
{
    const CHexData* const pHex = IsMapHex(nHex) ? root.GetHex(nHex) : nullptr;
    return pHex && pHex->GetAreaId() == nAreaId;
}

bool MayStand(const CHexData& hex, const CFacilityData& facility, const CPersonData& builder)
{
    const int nBuilderForce = builder.GetForceId();
    const CObjectData* const pObject = hex.GetObject();
    if (IsValidRecord(pObject)) {
        const CFacilityData* const pStanding = pObject->GetFacility();
        const bool bPassable = IsValidRecord(pStanding) && pStanding->GetKind() == kPassableKind &&
                               !IsForceHostileTo(nBuilderForce, pObject->GetForceId());
        if (!bPassable) return false;
    }
    if (!hex.IsBuildableFor(nBuilderForce)) return false;
    qlib::ptr_list<CFacilityData*> buildable;
    hex.CollectBuildableFacilities(buildable);
    const bool bListed = std::find(buildable.begin(), buildable.end(), &facility) != buildable.end();
    buildable.ClearSharedList();
    if (!bListed) return false;
    const int nKind = facility.GetKind();
    if (nKind == kWallKind && !CheckFacilitySpacing(&hex, true)) return false;
    if (nKind == kGateKind && !CheckFacilitySpacing(&hex, false)) return false;
    if (!CheckFacilitySpacing(&hex, true)) return false;
    const int nPersonality = facility.GetRequiredPersonalityKind();
    if (nPersonality != 0 && !HasPersonalityEffectKind(&builder, nPersonality)) return false;
    return nKind != kPassableKind || hex.GetForceId() == nBuilderForce;
}

} // namespace

void CGetFacilityCandidateHexListNode::Initialize(const std::int32_t* pWords, std::int32_t nCount)
{
    if (!pWords || nCount <= 0) return;
    CopyParameterWords(m_anParams.data(), nCount == 7 ? 7 : 5, pWords, nCount);
}

vexa::BehaviorTreeStatus CGetFacilityCandidateHexListNode::Execute(vexa::BehaviorTreeInstance* pInstance,
                                                                   void* pAgent)
{
    const CGorvData* const pRoot = GetGorvData();
    CFacilityData* const pKindFacility = GetFacilityByKind(GetParam(2));
    if (!pRoot || !IsValidRecord(pKindFacility)) return kBehaviorTreeFailure;
    const CPersonData* const pBuilder = RequiredRecord<CPersonData>(pInstance, 1);
    const CAreaData* const pArea = RequiredRecord<CAreaData>(pInstance, 0);
    if (!pBuilder || !pArea) return kBehaviorTreeFailure;

    HeapPointerList* const pOutput = DistrictList(pInstance, 3, kHeapListHexes);
    if (!pOutput) return kBehaviorTreeFailure;
    pOutput->ClearSharedList();

    const CFacilityData* pFacility = RequiredRecord<CFacilityData>(pInstance, 5);
    if (!pFacility) pFacility = pKindFacility;
    void* pForceEntry = nullptr;
    ReadPointer(pInstance, KeyParam(4), pForceEntry);
    const bool bInward = IntOr(pInstance, 6, 0) != 0;

    const CFootholdData* const pOrigin =
        FindOrigin(*pRoot, *pBuilder, *pArea, static_cast<const CForceData*>(pForceEntry),
                   district_frame::ForceIdOf(pInstance, pAgent));
    if (!IsValidRecord(pOrigin)) return kBehaviorTreeFailure;

    qlib::ptr_list<CHexData*> hexes;
    for (CHexData* const pHex : CAreaHexIterator::RangeOf(*pArea)) hexes.AppendToSharedList(pHex);

    const int nAreaId = pArea->GetId();
    const int nAreaHex = pArea->GetCentreHexId();
    const int nFacilityId = pFacility->GetId();
    const bool bTerrainSort =
        nFacilityId < kFirstTerrainNeutralFacility || nFacilityId > kLastTerrainNeutralFacility;
    const CForceData* const pParty = pBuilder->GetForce();
    std::vector<std::int32_t> route;
    if (!bInward) {
        if (!SearchRoute(nAreaHex, pOrigin->GetHexId(), pParty, route)) {
            hexes.ClearSharedList();
            return kBehaviorTreeFailure;
        }
        // The way out: the last hex of the route's leading run in the area.
        int nExitHex = kNoHex;
        for (const std::int32_t nHex : route) {
            if (!InArea(*pRoot, nHex, nAreaId)) break;
            nExitHex = nHex;
        }
        if (bTerrainSort) SortHexesTerrain2First(hexes);
        if (nExitHex != kNoHex) SortHexesByDistance(hexes, nExitHex);
    } else {
        if (!SearchRoute(pOrigin->GetHexId(), nAreaHex, pParty, route)) {
            hexes.ClearSharedList();
            return kBehaviorTreeFailure;
        }
        // The way in: the first route hex in the area.
        const auto entry = std::find_if(route.begin(), route.end(),
                                        [&](std::int32_t nHex) { return InArea(*pRoot, nHex, nAreaId); });
        if (entry != route.end()) SortHexesByDistance(hexes, *entry);
        if (bTerrainSort) SortHexesTerrain2First(hexes);
    }

    bool bStored = true;
    for (CHexData* const pHex : hexes) {
        if (!pHex || pHex->GetId() == nAreaHex || !MayStand(*pHex, *pFacility, *pBuilder)) continue;
        bStored = bStored && pOutput->AppendToSharedList(pHex);
    }
    hexes.ClearSharedList();
    return bStored ? kBehaviorTreeSuccess : kBehaviorTreeFailure;
}
