#include "game/ai/nodes/district/AreaOccupyDepartureNode.h"

#include "game/ai/eval/AiRecordEvaluations.h"
#include "game/ai/planning/AiEvaluations.h"
#include "game/ai/planning/AreaRouteCost.h"
#include "game/ai/planning/AreaSiteFunctions.h"
#include "game/ai/planning/DistrictOperations.h"
#include "game/ai/sort/AiListSorts.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PolicyData.h"
#include "game/data/records/TroopsData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/rules/armies/ArmyEvaluation.h"
#include "game/rules/armies/ArmyUnitCreation.h"
#include "game/rules/forces/FootholdValues.h"
#include "game/rules/map/HexGrid.h"
#include "game/rules/map/MapRules.h"
#include "game/rules/orders/CmdActionRequests.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

using node_reads::IsMapHex;
using node_reads::kNoHex;
using vexa::kBehaviorTreeFailure;
using vexa::kBehaviorTreeSuccess;

namespace {

namespace od = occupy_directive;

constexpr int kMarginSpread = 3000; // directives 14 and 15
constexpr int kMarginOther = 2000;
constexpr int kSafeSourceSecondStock = 5000;
constexpr int kMaxSourceRouteCost = 3;
constexpr int kForeignShare = 75;
constexpr int kTerrain17 = 17;
constexpr int kMaxGroupRouteCost = 2;
constexpr int kMaxGroupHexDistance = 20;
constexpr int kDangerBudgetBonus = 1000;
constexpr int kMinSoldiers = 1000;
constexpr int kMaxRelayHexes = 10;
constexpr int kMaxPurpose = 65535;
// The order of an occupation: march to a hex.
constexpr int kMarchOrderKind = 1;
constexpr int kHexTargetKind = 9;

bool KnowsFormation(const CPersonData& person, int nFormation)
{
    return nFormation >= 1 && nFormation <= record_ids::kMaxFormation &&
           (person.GetFormationMask() & (1u << nFormation)) != 0;
}

const CFormationData* ValidFormation(int nFormation)
{
    const CGorvData* const pRoot = GetGorvData();
    const CFormationData* const pFormation = pRoot ? pRoot->GetFormation(nFormation) : nullptr;
    return IsValidRecord(pFormation) ? pFormation : nullptr;
}

// The known formation with the highest rank byte, the lower id of equals.
const CFormationData* BestRankedFormation(const CPersonData& person)
{
    const CFormationData* pBest = nullptr;
    for (int nId = 1; nId <= record_ids::kMaxFormation; ++nId) {
        if (!KnowsFormation(person, nId)) continue;
        const CFormationData* const pFormation = ValidFormation(nId);
        if (pFormation && (!pBest || pFormation->GetRankByte() > pBest->GetRankByte())) pBest = pFormation;
    }
    return pBest;
}

const CFormationData* FirstKnown(const CPersonData& person, std::initializer_list<int> formations)
{
    for (const int nId : formations)
        if (KnowsFormation(person, nId)) return ValidFormation(nId);
    return BestRankedFormation(person);
}

bool ListHolds(const qlib::ptr_list<CAreaData*>& list, const CAreaData* pArea)
{
    return std::find(list.begin(), list.end(), pArea) != list.end();
}

int HexOf(const CAreaData* pArea)
{
    return pArea ? pArea->GetCentreHexId() : kNoHex;
}

// One run of the node for one district: the values read this run and the
// directive, which a tour of an area of the district's own force turns
// into 13 for the rest of the run.
class COccupyRun {
public:
    COccupyRun(const CGorvData& root, CDistrictData& district, const CForceData& force, int nDirective,
               std::int32_t nReserve, std::int32_t nMinimumSecond, const HeapPointerList* pExcluded)
        : m_root(root), m_district(district), m_force(force), m_nDirective(nDirective), m_nReserve(nReserve),
          m_nMinimumSecond(nMinimumSecond), m_pExcluded(pExcluded)
    {
    }

    void Occupy(HeapPointerList& targets)
    {
        const int nMargin =
            m_nDirective == od::kSpread || m_nDirective == od::kPairs ? kMarginSpread : kMarginOther;
        for (auto& [nId, assignment] : AssignAreasToSourceFootholds(targets, nMargin)) {
            CFootholdData& source = *assignment.first;
            qlib::ptr_list<CAreaData*> areas;
            for (CAreaData* const pArea : assignment.second) areas.AppendToSharedList(pArea);
            const int nDanger = ClassifyAreaDanger(&source, areas);
            source.SetDangerClass(nDanger);
            std::vector<SGroup> groups = PlanAreaGroups(source, assignment.second);
            const std::int64_t nBudget = std::int64_t{source.GetSoldiers()} - m_nReserve;
            if (nBudget > 0)
                DepartAreaGroups(source, groups, nBudget + (nDanger == 0 ? kDangerBudgetBonus : 0));
            areas.ClearSharedList();
        }
    }

private:
    struct SGroup {
        std::vector<CPersonData*> m_leaders;
        std::vector<CAreaData*> m_areas;
    };

    std::map<int, std::pair<CFootholdData*, std::vector<CAreaData*>>>
    AssignAreasToSourceFootholds(const HeapPointerList& targets, int nMargin) const
    {
        std::map<int, std::pair<CFootholdData*, std::vector<CAreaData*>>> assigned;
        const int nForceId = m_force.GetId();
        for (void* const pElement : targets) {
            auto* const pArea = static_cast<CAreaData*>(pElement);
            if (!IsValidRecord(pArea) || IsForeignSurrounded(*pArea, nForceId)) continue;
            CFootholdData* const pSource = ChooseSource(*pArea, nMargin);
            if (!pSource || FindAreaRouteCost(pSource->GetAreaId(), pArea->GetId()) > kMaxSourceRouteCost)
                continue;
            auto& entry = assigned[pSource->GetFootholdId()];
            entry.first = pSource;
            entry.second.push_back(pArea);
        }
        return assigned;
    }

    // A city or gate of another force next to the area, or three in four
    // neighbours held by other forces. Without neighbours there is no share
    // of foreign ones: the area stays.
    bool IsForeignSurrounded(const CAreaData& area, int nForceId) const
    {
        qlib::ptr_list<CAreaData*> neighbours;
        area.GetNeighborAreas(neighbours);
        int nCount = 0;
        int nForeign = 0;
        bool bForeignFoothold = false;
        for (const CAreaData* const pNeighbour : neighbours) {
            if (!pNeighbour) continue;
            ++nCount;
            const int nOwner = pNeighbour->GetForceId();
            if (nOwner != 0 && nOwner != nForceId) ++nForeign;
            const CHexData* const pHex = m_root.GetHex(pNeighbour->GetCentreHexId());
            const bool bSeat = pNeighbour->IsCityHexArea() || (pHex && pHex->GetTerrainId() == kTerrain17);
            const CFootholdData* const pFoothold =
                bSeat ? m_root.FindFoothold(pNeighbour->GetFootholdId()) : nullptr;
            if (pFoothold && pFoothold->GetForceId() != 0 && pFoothold->GetForceId() != nForceId)
                bForeignFoothold = true;
        }
        neighbours.ClearSharedList();
        return bForeignFoothold || (nCount > 0 && nForeign * 100 >= kForeignShare * nCount);
    }

    bool IsExcluded(const CFootholdData* pFoothold) const
    {
        return m_pExcluded && FindListElement(*m_pExcluded, pFoothold) != nullptr;
    }

    // The district's foothold nearest the area that can send a group: with
    // fewer soldiers than margin + reserve only a safe one next to the area.
    CFootholdData* ChooseSource(const CAreaData& area, int nMargin) const
    {
        qlib::ptr_list<CAreaData*> neighbours;
        area.GetNeighborAreas(neighbours);
        const int nAreaHex = area.GetCentreHexId();
        CFootholdData* pBest = nullptr;
        int nBest = 0;
        for (CFootholdData* const pFoothold : CDistrictFootholdIterator::RangeOf(m_district)) {
            if (!IsValidRecord(pFoothold) || IsExcluded(pFoothold)) continue;
            const bool bLow = std::int64_t{pFoothold->GetSoldiers()} < std::int64_t{nMargin} + m_nReserve;
            if (bLow &&
                (!IsFootholdSafe(m_force, *pFoothold) || !ListHolds(neighbours, pFoothold->GetArea())))
                continue;
            const int nSecond = pFoothold->GetSecondStock();
            if (nSecond < m_nMinimumSecond && !(bLow && nSecond > kSafeSourceSecondStock)) continue;
            qlib::ptr_list<CPersonData*> persons;
            const bool bPersons = CollectFootholdPersons(pFoothold, persons) > 0;
            persons.ClearSharedList();
            if (!bPersons || !IsMapHex(nAreaHex) || !IsMapHex(pFoothold->GetHexId())) continue;
            const int nDistance = HexDistance(nAreaHex, pFoothold->GetHexId());
            if (pBest && nDistance >= nBest) continue;
            pBest = pFoothold;
            nBest = nDistance;
        }
        neighbours.ClearSharedList();
        return pBest;
    }

    void OrderOccupyLeaders(qlib::ptr_list<CPersonData*>& persons) const
    {
        switch (m_nDirective) {
        case od::kPlain:
        case od::kForced:
            SortPersonsByAbility01Asc(persons);
            SortPersonsByBestFormation(persons);
            break;
        case od::kSpread:
            SortPersonsByBestFormation(persons);
            SortPersonsByCommandLimit(persons);
            for (const int nFormation : {2, 3, 1, 4, 5}) SortPersonsByFormationBit(persons, nFormation);
            break;
        case od::kPairs:
            SortPersonsByBestFormation(persons);
            SortPersonsByFormationBit(persons, 5);
            SortPersonsByFormationBit(persons, 1);
            break;
        case od::kMassed:
            SortPersonsByBestFormation(persons);
            break;
        default:
            break;
        }
    }

    std::vector<SGroup> PlanAreaGroups(const CFootholdData& source,
                                       const std::vector<CAreaData*>& areas) const
    {
        qlib::ptr_list<CPersonData*> persons;
        CollectFootholdPersons(&source, persons);
        OrderOccupyLeaders(persons);
        std::vector<CPersonData*> leaders(persons.begin(), persons.end());
        persons.ClearSharedList();
        // The head of the leaders' district and its force's ruler never lead.
        if (!leaders.empty()) {
            const CDistrictData* const pDistrict = leaders.front()->GetDistrict();
            const CPersonData* const pHead =
                IsValidRecord(pDistrict) ? pDistrict->GetLeaderPerson() : nullptr;
            const CForceData* const pForce =
                IsValidRecord(pDistrict) ? m_root.GetForce(pDistrict->GetForceId()) : nullptr;
            const CPersonData* const pRuler = IsValidRecord(pForce) ? pForce->GetRuler() : nullptr;
            std::erase_if(leaders, [&](const CPersonData* p) { return p == pHead || p == pRuler; });
        }

        const SOccupyGroupShape shape = GetOccupyGroupShape(m_nDirective);
        const int nSourceHex = source.GetHexId();
        qlib::ptr_list<CAreaData*> remaining;
        for (CAreaData* const pArea : areas) remaining.AppendToSharedList(pArea);
        std::vector<SGroup> groups;
        for (int nGroup = 0; nGroup < shape.m_nGroups && remaining.Size() > 0; ++nGroup) {
            SGroup group;
            const std::size_t nTake = std::min(static_cast<std::size_t>(shape.m_nLeaders), leaders.size());
            group.m_leaders.assign(leaders.begin(), leaders.begin() + static_cast<std::ptrdiff_t>(nTake));
            leaders.erase(leaders.begin(), leaders.begin() + static_cast<std::ptrdiff_t>(nTake));

            SortAreasByRouteCost(remaining, nSourceHex);
            qlib::ptr_list<CAreaData*> taken;
            CAreaData* const pFirst = *remaining.begin();
            taken.AppendToSharedList(pFirst);
            remaining.Remove(pFirst);
            const CAreaData* pLast = pFirst;
            while (static_cast<int>(taken.Size()) < shape.m_nAreas && remaining.Size() > 0) {
                SortAreasByRouteCost(remaining, HexOf(pLast));
                CAreaData* const pNext = *remaining.begin();
                if (FindAreaRouteCost(pFirst->GetId(), pNext->GetId()) > kMaxGroupRouteCost ||
                    !IsMapHex(HexOf(pNext)) || !IsMapHex(HexOf(pFirst)) ||
                    HexDistance(HexOf(pFirst), HexOf(pNext)) > kMaxGroupHexDistance)
                    break;
                taken.AppendToSharedList(pNext);
                remaining.Remove(pNext);
                pLast = pNext;
            }
            // The tour in the cheapest order from the source.
            std::vector<AreaPath> orders;
            CollectAreaOrders(taken, orders);
            qlib::ptr_list<CAreaData*> ordered;
            ChooseCheapestAreaOrder(nSourceHex, orders, ordered);
            for (AreaPath& order : orders) order.ClearSharedList();
            group.m_areas.assign(ordered.begin(), ordered.end());
            if (group.m_areas.empty()) group.m_areas.assign(taken.begin(), taken.end());
            ordered.ClearSharedList();
            taken.ClearSharedList();
            groups.push_back(std::move(group));
        }
        remaining.ClearSharedList();
        return groups;
    }

    // The request of one leader of a tour; false when he cannot be
    // equipped.
    bool FillAreaDepartureRequest(const CPersonData& leader, int nHexId, ArmyUnitRequest& request,
                                  std::int64_t nBudget) const
    {
        request.m_nLeaderId = leader.GetPersonId();
        const CFormationData* pFormation = ChooseOccupyFormation(leader, m_nDirective);
        if (!pFormation) return false;
        const CForceData* const pForce = leader.GetForce();
        request.m_nWaterFormation = IsValidRecord(pForce) ? pForce->GetWaterFormationId() : 0;
        const CFootholdData* const pHome = m_root.FindFoothold(leader.GetHomeFootholdId());
        int nSoldiers = ComputeOccupySoldiers(leader, m_nDirective,
                                              static_cast<int>(std::min<std::int64_t>(nBudget, INT32_MAX)),
                                              pFormation, pHome);
        if (pHome && pHome->GetDangerClass() == 0) {
            if (const CFormationData* const pBest = BestRankedFormation(leader)) pFormation = pBest;
            nSoldiers = kMinSoldiers;
        } else if (nSoldiers == 0) {
            return false;
        }
        request.m_nLandFormation = pFormation->GetId();
        request.m_nSoldiers = nSoldiers;
        request.m_nOrderKind = kMarchOrderKind;
        request.m_nTargetKind = kHexTargetKind;
        request.m_nTargetIndex = nHexId;
        request.m_nSortieCountdown = 1;
        request.m_nEngageMode = 0;
        request.m_nHoldFlag = 0;
        request.m_nLineFlag = 2;
        FillDepartureTactics(&leader, pFormation, request);
        return true;
    }

    void DepartAreaGroups(const CFootholdData& source, std::vector<SGroup>& groups, std::int64_t nBudget)
    {
        for (SGroup& group : groups) {
            if (group.m_areas.empty()) continue;
            // A tour whose first area is of the source's own force: only
            // that area, and the rest of the run goes as directive 13.
            if (group.m_areas.front()->GetForceId() == source.GetForceId()) {
                m_nDirective = od::kForced;
                group.m_areas.resize(1);
            }
            const int nHex = HexOf(group.m_areas.front());
            CTroopsData* pTroops = nullptr;
            for (CPersonData* const pLeader : group.m_leaders) {
                ArmyUnitRequest request;
                if (!FillAreaDepartureRequest(*pLeader, nHex, request, nBudget) ||
                    nBudget - request.m_nSoldiers < 0)
                    continue;
                const CFootholdData* const pHome = m_root.FindFoothold(pLeader->GetHomeFootholdId());
                const CFormationData* const pFormation = ValidFormation(request.m_nLandFormation);
                if (!pHome || pHome->GetStock() < GetFormationDepartureCost(pFormation)) continue;
                ApplyDepartureBehaviourByPersonality(*pLeader, request);
                CArmyUnitData* const pUnit = DepartArmyUnit(request, 1);
                if (!IsValidRecord(pUnit)) break;
                CTroopsData* const pOwn = pUnit->GetTroops();
                if (!pTroops) {
                    pTroops = IsValidRecord(pOwn) ? pOwn : nullptr;
                    if (pTroops && pUnit->GetLeader() < record_ids::kMaxPersonId)
                        pTroops->SetLeaderId(pUnit->GetLeader());
                } else if (pOwn != pTroops) {
                    if (IsValidRecord(pOwn)) DissolveTroops(pOwn);
                    pUnit->SetTroopsId(pTroops->GetId());
                }
                pUnit->SetOrderKind(kMarchOrderKind);
                pUnit->SetTarget(kHexTargetKind, nHex);
                nBudget -= pUnit->GetSoldiers();
                const CDistrictData* const pDistrict = pUnit->GetLeaderDistrict();
                if (!IsValidRecord(pDistrict) || pDistrict->GetPoints() == 0 || nBudget < kMinSoldiers) break;
            }
            if (pTroops) {
                pTroops->SetPurpose(std::clamp(m_nDirective, 0, kMaxPurpose));
                pTroops->SetTargetIndex(nHex);
                int nRelay = 0;
                for (const CAreaData* const pArea : group.m_areas) {
                    if (nRelay >= kMaxRelayHexes) break;
                    const int nRelayHex = HexOf(pArea);
                    pTroops->SetWaypoint(nRelay++,
                                         nRelayHex == kNoHex ? kNoHex : std::clamp(nRelayHex, 0, kNoHex - 1));
                }
            }
            const CDistrictData* const pSourceDistrict = source.GetDistrict();
            if (!IsValidRecord(pSourceDistrict) || pSourceDistrict->GetPoints() == 0) return;
        }
    }

    const CGorvData& m_root;
    CDistrictData& m_district;
    const CForceData& m_force;
    int m_nDirective;
    std::int32_t m_nReserve;
    std::int32_t m_nMinimumSecond;
    const HeapPointerList* m_pExcluded;
};

} // namespace

SOccupyGroupShape GetOccupyGroupShape(int nDirective)
{
    switch (nDirective) {
    case od::kPlain:
    case od::kForced:
        return {1, 4, 1};
    case od::kSpread:
        return {4, 2, 1};
    case od::kPairs:
        return {2, 2, 2};
    case od::kMassed:
        return {3, 3, 4};
    default:
        return {1, 1, 1};
    }
}

const CFormationData* ChooseOccupyFormation(const CPersonData& leader, int nDirective)
{
    switch (nDirective) {
    case od::kPlain:
    case od::kForced:
    case od::kMassed:
        return BestRankedFormation(leader);
    case od::kPairs:
        return FirstKnown(leader, {1, 5});
    case od::kSpread:
        return FirstKnown(leader, {5, 4, 1, 3, 2});
    default:
        return nullptr;
    }
}

int ComputeOccupySoldiers(const CPersonData& leader, int nDirective, int nBudget,
                          const CFormationData* pFormation, const CFootholdData* pHome)
{
    const int nLimit = leader.GetCommandLimit();
    const auto Base = [&](int nWanted) {
        return std::max(kMinSoldiers, std::min({nBudget, nWanted, nLimit}));
    };
    // The formation's thresholds, the second's tried first: the first
    // non-zero one within the budget and the command limit.
    const auto Threshold = [&](int& nChosen) {
        int nFirst = 0;
        int nSecond = 0;
        ComputeFormationSoldierThresholds(&leader, pFormation, nFirst, nSecond);
        for (const int nValue : {nSecond, nFirst}) {
            if (nValue != 0 && nValue <= nBudget && nValue <= nLimit) {
                nChosen = nValue;
                return true;
            }
        }
        return false;
    };
    int nSoldiers = 0;
    switch (nDirective) {
    case od::kPlain:
    case od::kForced:
        nSoldiers = Base(3000);
        break;
    case od::kMassed:
        nSoldiers = Base(1500);
        break;
    case od::kPairs: {
        int nChosen = 0;
        nSoldiers = Threshold(nChosen) ? nChosen : Base(3000);
        break;
    }
    case od::kSpread: {
        int nChosen = 0;
        if (!Threshold(nChosen)) {
            nSoldiers = Base(6000);
        } else {
            nSoldiers =
                nChosen < nLimit && nChosen < nBudget ? std::min({nLimit, nBudget, nChosen + 1000}) : nChosen;
        }
        break;
    }
    default:
        return 0;
    }
    const int nDanger = pHome ? pHome->GetDangerClass() : 0;
    switch (nDanger) {
    case 0:
        return kMinSoldiers;
    case 1:
        nSoldiers = std::max(nSoldiers, 2000);
        break;
    case 2:
        nSoldiers = std::min(std::max(nSoldiers, 5000), nLimit);
        break;
    case 3:
        nSoldiers = std::min(std::max(nSoldiers, 8000), nLimit);
        break;
    default:
        break;
    }
    return nSoldiers < kMinSoldiers ? 0 : nSoldiers;
}

void CCommandAreaOccupyDepatureNode::Initialize(const std::int32_t* pWords, std::int32_t nCount)
{
    if (!pWords || nCount <= 0) return;
    CopyParameterWords(m_anParams.data(), nCount > 5 ? 6 : 5, pWords, nCount);
}

vexa::BehaviorTreeStatus CCommandAreaOccupyDepatureNode::Execute(vexa::BehaviorTreeInstance* pInstance,
                                                                 void* pAgent)
{
    const CGorvData* const pRoot = GetGorvData();
    auto* const pTargets =
        static_cast<HeapPointerList*>(FindHeapList(KeyParam(0), kHeapListAreas, pInstance));
    if (!pRoot || !pTargets) return kBehaviorTreeFailure;
    const std::int32_t nReserve = IntOr(pInstance, 1, kDefaultSoldierReserve);
    const std::int32_t nMinimumSecond = IntOr(pInstance, 3, kDefaultMinimumSecondStock);
    const auto* const pExcluded =
        static_cast<const HeapPointerList*>(FindHeapList(KeyParam(5), kHeapListFootholds, pInstance));
    CDistrictData* const pDistrict = district_frame::DistrictOf(pInstance, pAgent);
    const CForceData* const pForce = district_frame::ForceOf(pInstance, pAgent);
    if (pTargets->Size() == 0 || !IsValidRecord(pDistrict) || pDistrict->GetPoints() == 0 ||
        !IsValidRecord(pForce))
        return kBehaviorTreeFailure;

    // Areas of cities of allied forces are no targets.
    std::vector<void*> allied;
    for (void* const pElement : *pTargets) {
        const CAreaData* const pArea = static_cast<const CAreaData*>(pElement);
        const CCityData* const pCity = IsValidRecord(pArea) ? pArea->GetCity() : nullptr;
        const int nOwner = IsValidRecord(pCity) ? pCity->GetForceId() : 0;
        if (nOwner >= 1 && nOwner <= record_ids::kMaxForce && pForce->GetAlliance(nOwner) != 0)
            allied.push_back(pElement);
    }
    for (void* const pElement : allied) pTargets->Remove(pElement);

    int nDirective = GetDistrictDirective(pDistrict);
    if (IntOr(pInstance, 4, 0) != 0) nDirective = od::kForced;
    COccupyRun run(*pRoot, *pDistrict, *pForce, nDirective, nReserve, nMinimumSecond, pExcluded);
    run.Occupy(*pTargets);
    return kBehaviorTreeSuccess;
}
