#include "game/rules/armies/ArmyComposition.h"

#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PolicyData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/rules/armies/ArmyEvaluation.h"
#include "game/rules/forces/ForceRelations.h"
#include "game/rules/forces/ForceRules.h"
#include "game/rules/forces/FootholdValues.h"
#include "game/rules/map/HexRouteSearch.h"
#include "game/rules/persons/PersonRelations.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int kEffectAggressive = 1;
constexpr int kEffectBalanced = 2;
constexpr int kEffectDefensive = 3;
// A leader without a valid force takes this water formation.
constexpr int kDefaultWaterFormation = 11;
constexpr int kFormationWithoutTactics = 7;
// Policy row 11 and effect 20 lower the supply a unit draws.
constexpr int kSupplyPolicyRow = 11;
constexpr int kSupplyEffect = 20;
constexpr int kSupplyRouteMode = 2;
constexpr int kSupplyRouteSlot = 0;

} // namespace

void ArmyCompositionProposal::LoadDefaults()
{
    const CGorvData* const pRoot = GetGorvData();
    const CWorldData* const pWorld = pRoot ? pRoot->GetWorldState() : nullptr;
    const CPersonData* const pLeader = FindValidPerson(m_nLeaderId);
    if (!pWorld || !pLeader) return;
    for (int n = 0; n < kOptionCount; ++n) m_options[static_cast<std::size_t>(n)] = pWorld->GetOrderDefault(n);
    // Option k of the rule is m_options[k - 1].
    if (GetPersonalityEffectValue(pLeader, kEffectAggressive) != 0) {
        m_options[0] = 2;
        m_options[1] = 0;
    }
    if (GetPersonalityEffectValue(pLeader, kEffectBalanced) != 0) {
        m_options[0] = 1;
        m_options[1] = 1;
        m_options[2] = 0;
    }
    if (GetPersonalityEffectValue(pLeader, kEffectDefensive) != 0) {
        m_options[2] = 1;
        m_options[3] = 2;
    }
}

// --- Automatic composition ---

using namespace army_composition;

namespace {

constexpr std::array<std::array<int, kWeightedFormations>, kPurposes> kFormationWeights = {{
    {100, 100, 25, 50, 50, 25, 0, 0, 0, 0},
    {25, 10, 50, 10, 10, 10, 0, 100, 25, 50},
    {10, 10, 25, 10, 10, 10, 0, 50, 100, 50},
    {10, 50, 10, 0, 0, 50, 100, 0, 0, 0},
    {50, 0, 0, 25, 100, 0, 0, 0, 0, 0},
}};

int FormationWeight(int nPurpose, int nFormation)
{
    if (nFormation < 1 || nFormation > kWeightedFormations) return 0;
    const int nRow = nPurpose >= 0 && nPurpose < kPurposes ? nPurpose : 0;
    return kFormationWeights[static_cast<std::size_t>(nRow)][static_cast<std::size_t>(nFormation - 1)];
}

bool HasFormation(std::uint32_t nMask, int nFormation)
{
    return (nMask >> nFormation & 1u) != 0;
}

bool HasAnyFormation(std::uint32_t nMask, std::initializer_list<int> formations)
{
    return std::any_of(formations.begin(), formations.end(), [nMask](int f) { return HasFormation(nMask, f); });
}

// The effect kind sets that a purpose moves to the front: first set, then
// second set.
struct STacticsSets {
    std::vector<int> m_first;
    std::vector<int> m_second;
};

STacticsSets TacticsSetsOf(int nPurpose)
{
    switch (nPurpose) {
    case 1: return {{7, 13, 15, 16, 17, 19, 20}, {1}};
    case 2: return {{9, 15, 19, 20}, {18}};
    case 3:
    case 4: return {{3, 10, 15, 19, 20}, {5}};
    default: return {{2, 3, 4, 15, 16, 19, 20}, {1}};
    }
}

// Moves the tactics that pass the test to the front, keeping the order on
// both sides.
template <class TTest> void MoveToFront(std::vector<CTacticsData*>& tactics, TTest test)
{
    std::stable_partition(tactics.begin(), tactics.end(), test);
}

bool InSet(int nValue, const std::vector<int>& set)
{
    return std::find(set.begin(), set.end(), nValue) != set.end();
}

void CopyToList(const std::vector<CTacticsData*>& from, qlib::ptr_list<CTacticsData*>& to)
{
    for (CTacticsData* const pTactics : from) to.AppendToSharedList(pTactics);
}

} // namespace

int CPersonData::ComputeCompositionScore(int nPurpose, int nSoldiers, int nUnitCount) const
{
    const int nAbilities = 5 * GetEffectiveAbility(0) + GetEffectiveAbility(1) + GetEffectiveAbility(2);
    const CGorvData* const pRoot = GetGorvData();
    int nTactics = 0;
    for (int n = 0; pRoot && n < kTacticsSlots; ++n) {
        const int nId = GetTacticsId(n);
        if (!IsValidRecord(pRoot->GetTactics(nId > record_ids::kMaxTactics ? 0 : nId))) break;
        ++nTactics;
    }
    const int nTacticsTerm = 30 * std::min(nTactics, 3);
    // A share of no units is read as one unit's, not as a division by 0.
    const float fShare = static_cast<float>(nSoldiers) / static_cast<float>(std::max(nUnitCount, 1));
    const int nShare = std::min(static_cast<int>(fShare) / 20, GetCommandLimit());
    const std::uint32_t nMask = GetFormationMask();
    const int nB0 = HasAnyFormation(nMask, {1, 2, 3, 4, 5, 6}) ? 10 : 0;
    const int nBm = HasAnyFormation(nMask, {1, 3, 4, 5}) ? 20 : 0;
    const int nB1 = HasAnyFormation(nMask, {8, 10}) ? 300 : 0;
    const int nB2 = HasAnyFormation(nMask, {9, 10}) ? 300 : 0;
    const int nB3 = HasAnyFormation(nMask, {2, 3}) ? 30 : 0;
    const int nB4 = HasFormation(nMask, 5) ? 40 : 0;
    switch (nPurpose) {
    case 0: return nShare + nB0 + nTacticsTerm + nAbilities;
    case 1: return nShare + nB1 + nBm + nTacticsTerm + nAbilities;
    case 2: return nShare + nB2 + nBm + nTacticsTerm + nAbilities;
    case 3: return nB3;
    case 4: return nB4 + nBm;
    default: return 0;
    }
}

void CPersonData::ChooseTacticsForFormation(qlib::ptr_list<CTacticsData*>& tactics, int nPurpose, int nFormation,
                                            qlib::ptr_list<CTacticsData*>* pAll) const
{
    tactics.ClearSharedList();
    if (pAll) pAll->ClearSharedList();
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValidRecord(this)) return;
    std::vector<CTacticsData*> usable;
    std::vector<CTacticsData*> all;
    for (int n = 0; n < kTacticsSlots; ++n) {
        const int nId = GetTacticsId(n);
        CTacticsData* const pTactics = pRoot->GetTactics(nId > record_ids::kMaxTactics ? 0 : nId);
        if (!IsValidRecord(pTactics)) continue;
        if (nFormation >= 1 && nFormation <= record_ids::kMaxFormation &&
            HasFormation(pTactics->GetFormationMask(), nFormation))
            usable.push_back(pTactics);
        all.push_back(pTactics);
    }
    const STacticsSets sets = TacticsSetsOf(nPurpose);
    MoveToFront(usable, [&sets](const CTacticsData* p) { return InSet(p->GetEffectKind(1), sets.m_first); });
    MoveToFront(usable, [&sets](const CTacticsData* p) { return InSet(p->GetEffectKind(1), sets.m_second); });
    MoveToFront(usable, [&sets](const CTacticsData* p) { return InSet(p->GetEffectKind(0), sets.m_first); });
    MoveToFront(usable, [&sets](const CTacticsData* p) { return InSet(p->GetEffectKind(0), sets.m_second); });
    const int nFirst = GetEffectiveAbility(1);
    const int nSecond = GetEffectiveAbility(2);
    const int nSelector = nFirst > nSecond + 10 ? 1 : (nSecond > nFirst + 10 ? 2 : 0);
    if (nSelector != 0)
        MoveToFront(usable, [nSelector](const CTacticsData* p) { return p->GetAbilitySelector() == nSelector; });
    const auto Advanced = [](const CTacticsData* p) { return p->GetId() > 30; };
    if (!usable.empty()) {
        MoveToFront(usable, Advanced);
        MoveToFront(all, Advanced);
    }
    CopyToList(usable, tactics);
    if (pAll) CopyToList(all, *pAll);
}

bool CFootholdData::BordersHostileFoothold() const
{
    if (!IsValidRecord(this)) return false;
    qlib::ptr_list<CFootholdData*> neighbours;
    GetNeighborFootholds(neighbours);
    bool bHostile = false;
    for (const CFootholdData* const pNeighbour : neighbours) {
        if (pNeighbour && IsForceHostileTo(GetForceId(), pNeighbour->GetForceId())) {
            bHostile = true;
            break;
        }
    }
    neighbours.ClearSharedList();
    return bHostile;
}

namespace {

int CountArmyUnits(CGorvData& root)
{
    return static_cast<int>(root.GetArmyUnitList().Size());
}

// What the foothold's supplies allow a composition: its second stock over
// the supply of a march of 30 steps for 1,000,000 soldiers, per 9 soldiers
// of a million; no limit when that march costs nothing.
int SupplyLimit(const CFootholdData* pFoothold)
{
    if (!IsValidRecord(pFoothold)) return 0;
    const CGorvData* const pRoot = GetGorvData();
    const CTerrainData* const pTerrain = pRoot ? pRoot->GetTerrain(1) : nullptr;
    const int nMoveCost = pTerrain ? pTerrain->GetMoveCost() : 0;
    const std::int64_t nCost = ComputeSupplyCost(nullptr, kSupplySteps, kSupplySteps * nMoveCost);
    if (nCost <= 0) return std::numeric_limits<int>::max();
    const double fLimit = static_cast<double>(pFoothold->GetSecondStock()) / (9.0 * static_cast<double>(nCost) / 1000000.0);
    if (fLimit >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    return static_cast<int>(fLimit);
}

// The formation of the highest weight per unit already of that formation
// (the lower id on equal ratios) among those the leader can lead and the
// stock can pay; 0 when none.
int ChooseFormation(const CGorvData& root, const CPersonData& leader, int nPurpose, const std::vector<int>& counts,
                    int nStock)
{
    int nBest = 0;
    float fBest = 0.0F;
    for (int f = 1; f <= record_ids::kMaxFormation; ++f) {
        const int nWeight = FormationWeight(nPurpose, f);
        if (nWeight <= 0 || !HasFormation(leader.GetFormationMask(), f)) continue;
        const CFormationData* const pFormation = root.GetFormation(f);
        if (!pFormation || pFormation->GetStockCost() > nStock) continue;
        const float fRatio = static_cast<float>(nWeight) / static_cast<float>(counts[static_cast<std::size_t>(f)] + 1);
        if (nBest == 0 || fRatio > fBest) {
            nBest = f;
            fBest = fRatio;
        }
    }
    return nBest;
}

ArmyUnitRequest ComposeRequest(CPersonData& leader, int nPurpose, int nFormation, int nSoldiers)
{
    ArmyUnitRequest request;
    request.m_nLeaderId = leader.GetPersonId();
    // The engage mode, the two flags and the behaviour after the order
    // follow the world's defaults and the leader's personality.
    ArmyCompositionProposal proposal;
    proposal.m_nLeaderId = leader.GetPersonId();
    proposal.LoadDefaults();
    request.m_nEngageMode = proposal.m_options[0];
    request.m_nHoldFlag = proposal.m_options[1];
    request.m_nLineFlag = proposal.m_options[2];
    request.m_nOrderTextIndex = proposal.m_options[3];
    request.m_nMovePoints = 0;
    request.m_nSoldiers = nSoldiers;
    request.m_nLandFormation = nFormation;
    const CForceData* const pForce = leader.GetForce();
    request.m_nWaterFormation = IsValidRecord(pForce) ? pForce->GetWaterFormationId() : kDefaultWaterFormation;
    if (nFormation != kFormationWithoutTactics) {
        qlib::ptr_list<CTacticsData*> tactics;
        leader.ChooseTacticsForFormation(tactics, nPurpose, nFormation, nullptr);
        std::size_t n = 0;
        for (const CTacticsData* const pTactics : tactics) {
            if (n >= request.m_tactics.size()) break;
            request.m_tactics[n++] = pTactics ? pTactics->GetId() : 0;
        }
        tactics.ClearSharedList();
    }
    request.m_nOrderKind = 0;
    request.m_nTargetKind = 255;
    request.m_nTargetIndex = 0;
    request.m_nSortieCountdown = 0;
    request.m_nBuildFacilityId = 0;
    return request;
}

} // namespace

void ComposeArmyUnitsAutomatically(const CFootholdData* pFoothold, int nPurpose, std::vector<ArmyUnitRequest>& requests,
                                   std::vector<int>& formationCounts)
{
    requests.clear();
    if (formationCounts.size() < static_cast<std::size_t>(kFormationCount))
        formationCounts.resize(static_cast<std::size_t>(kFormationCount), 0);
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValidRecord(pFoothold)) return;

    qlib::ptr_list<CPersonData*> ready;
    CollectFootholdPersons(pFoothold, ready);
    std::vector<CPersonData*> candidates;
    for (CPersonData* const pPerson : ready) {
        if (!pPerson) continue;
        if ((nPurpose == 0 || nPurpose == 1) && pPerson->GetEffectiveAbility(0) <= 20 &&
            pPerson->GetEffectiveAbility(1) <= 10 && pPerson->GetEffectiveAbility(2) <= 10)
            continue;
        candidates.push_back(pPerson);
    }
    ready.ClearSharedList();

    const bool bFront = pFoothold->BordersHostileFoothold();
    int nCandidates = static_cast<int>(candidates.size());
    if (bFront) nCandidates = std::min(nCandidates - 1, nCandidates * 90 / 100);
    const CDistrictData* const pDistrict = pFoothold->GetDistrict();
    const int nDepartures = IsValidRecord(pDistrict) ? pDistrict->GetDepartureCount() : 0;
    int nUnits = std::min(nCandidates, std::min(nDepartures, kMaxUnits));
    nUnits = std::max(nUnits, 1);
    nUnits = std::min(nUnits, kPoolUnits - CountArmyUnits(*pRoot));

    const int nFootholdSoldiers = pFoothold->GetSoldiers();
    std::vector<std::pair<int, CPersonData*>> scored;
    std::int64_t nCommandSum = 0;
    for (CPersonData* const pPerson : candidates) {
        scored.emplace_back(pPerson->ComputeCompositionScore(nPurpose, nFootholdSoldiers, nUnits), pPerson);
        nCommandSum += pPerson->GetCommandLimit();
    }
    std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) {
        if (a.first != b.first) return a.first > b.first;
        return a.second->GetPersonId() < b.second->GetPersonId();
    });

    std::int64_t nBudget = nCommandSum;
    nBudget = std::min<std::int64_t>(nBudget, std::int64_t{nFootholdSoldiers} * (bFront ? 90 : 95) / 100);
    nBudget = std::min<std::int64_t>(nBudget, SupplyLimit(pFoothold));

    std::vector<int> counts(formationCounts.begin(), formationCounts.begin() + kFormationCount);
    if (std::all_of(counts.begin(), counts.end(), [](int n) { return n == 0; }) && IsValidRecord(pDistrict)) {
        for (const CArmyUnitData* const pUnit : CDistrictArmyUnitIterator::RangeOf(*pDistrict)) {
            if (!pUnit) continue;
            const int nFormation = pUnit->GetLandFormation();
            ++counts[static_cast<std::size_t>(nFormation > record_ids::kMaxFormation ? 0 : nFormation)];
        }
    }
    int nStock = pFoothold->GetStock();
    if (nUnits <= 0) return;

    std::vector<int> added(static_cast<std::size_t>(kFormationCount), 0);
    int nLooked = 0;
    for (const auto& entry : scored) {
        CPersonData* const pLeader = entry.second;
        if (nLooked++ >= kMaxCandidates || nBudget < kMinSoldiers || static_cast<int>(requests.size()) >= nUnits) break;
        if (!IsValidRecord(pLeader)) continue;
        const int nFormation = ChooseFormation(*pRoot, *pLeader, nPurpose, counts, nStock);
        if (nFormation == 0) continue;
        std::int64_t nSoldiers = std::min<std::int64_t>(nBudget, pLeader->GetCommandLimit());
        nSoldiers = std::max<std::int64_t>(nSoldiers, kMinSoldiers);
        nSoldiers -= nSoldiers % kSoldierStep;
        requests.push_back(ComposeRequest(*pLeader, nPurpose, nFormation, static_cast<int>(nSoldiers)));
        nStock -= pRoot->GetFormation(nFormation)->GetStockCost();
        ++counts[static_cast<std::size_t>(nFormation)];
        ++added[static_cast<std::size_t>(nFormation)];
        nBudget -= nSoldiers;
    }
    // The caller's counts grow by the units composed here; the counts this
    // composition started from are not added again.
    for (std::size_t n = 0; n < added.size(); ++n) formationCounts[n] += added[n];
}

// --- Supply ---

std::int64_t ComputeSupplyCost(const CArmyUnitData* pUnit, int nSteps, int nRouteCost)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return 0;
    const bool bUnit = IsValidRecord(pUnit);
    const std::int64_t s = bUnit ? pUnit->GetSoldiers() : 1000000;
    const std::int64_t b = bUnit ? pUnit->GetWoundedSoldiers() : 0;
    std::int64_t r = 0;
    if (bUnit) {
        const int nHex = pUnit->GetHexId();
        r = pRoot->GetHex(nHex > record_ids::kMaxHex ? 0 : nHex)->GetSupplyRelief();
    }
    std::int64_t k = 20 * (s + b) / 15;
    k = std::max<std::int64_t>(k / 10, 1);
    const std::int64_t l = k * (100 - r) / 100;
    std::int64_t p = 0;
    std::int64_t e = 0;
    if (bUnit) {
        p = l * GetPolicyValueByCount(pUnit->GetForce(), kSupplyPolicyRow) / 100;
        EffectTable table{};
        pUnit->CollectEffectValues(0, table, false);
        e = l * table[kSupplyEffect] / 100;
    }
    const CTerrainData* const pTerrain = pRoot->GetTerrain(1);
    const std::int64_t nMoveCost = pTerrain ? pTerrain->GetMoveCost() : 0;
    const std::int64_t v = std::max(nSteps, 1);
    // A plain terrain that costs nothing to cross would divide by 0: such a
    // march draws nothing.
    if (nMoveCost == 0) return 0;
    const std::int64_t q = ((v + 1000) * nRouteCost * l / (v * nMoveCost)) / 1000;
    const std::int64_t nResult = q - e - p;
    return nResult < 1 ? 0 : nResult;
}

bool BuildSupplyRoute(const CArmyUnitData* pUnit, qlib::ptr_list<CHexData*>& route, int& nCost, int nMode)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValidRecord(pUnit)) return false;
    nCost = 0;
    const int nHome = pUnit->GetLeaderHomeHex();
    const std::int32_t nWaypoint = pUnit->GetHexId();
    HexPathSearchContext context;
    context.m_pUnit = pUnit;
    HexRoute hexRoute;
    InitHexRouteRecord(hexRoute);
    if (nHome > record_ids::kMaxHex ||
        !BuildHexRouteThroughWaypoints(hexRoute, context, nHome, &nWaypoint, 1, nMode, kSupplyRouteSlot))
        return false;
    for (int n = 0; n < hexRoute.m_nCount; ++n) {
        const int nHex = hexRoute.m_pHexes[n];
        route.AppendToSharedList(pRoot->GetHex(nHex > record_ids::kMaxHex ? 0 : nHex));
    }
    nCost = hexRoute.m_nTotalCost;
    return true;
}

int CArmyUnitData::ComputeSupplyDemand() const
{
    if (!IsValidRecord(this) || (GetConditionFlags() & kConditionSuppliedByHome) == 0) return 0;
    qlib::ptr_list<CHexData*> route;
    int nCost = 0;
    BuildSupplyRoute(this, route, nCost, kSupplyRouteMode);
    const int nSteps = std::max(static_cast<int>(route.Size()) - 1, 1);
    route.ClearSharedList();
    const std::int64_t nDemand = ComputeSupplyCost(this, nSteps, std::max(nCost, 1));
    return static_cast<int>(std::min<std::int64_t>(nDemand, std::numeric_limits<int>::max()));
}
