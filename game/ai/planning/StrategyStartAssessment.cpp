#include "game/ai/planning/StrategyStartAssessment.h"

#include "game/ai/planning/AiEvaluations.h"
#include "game/ai/planning/PlanningLists.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/rules/forces/ForceRelations.h"
#include "game/rules/map/HexRouteSearch.h"

#include <cstdint>
#include <vector>

namespace {

constexpr int kFrontList = 0;
constexpr int kRearList = 1;
constexpr int kInnerList = 2;
constexpr int kFrontRelation = 70;
constexpr int kRelationTendency = 1;
// Forces 38..51 are special forces here: no threat assessment.
constexpr int kFirstSpecialForce = 38;
constexpr int kRouteBuffer = 2;

bool IsCityId(int nId)
{
    return nId >= 1 && nId <= record_ids::kMaxCity;
}

bool IsGateId(int nId)
{
    return nId >= record_ids::kFirstGateFootholdId && nId <= record_ids::kMaxFootholdId;
}

void WriteGrowthMargins(CFootholdData& foothold)
{
    const int nId = foothold.GetFootholdId();
    if (IsCityId(nId)) {
        CCityData* const pCity = foothold.GetCity();
        if (!pCity) return;
        int turn1[2] = {0, 0};
        int month1[3] = {0, 0, 0};
        int turn0[2] = {0, 0};
        int month0[3] = {0, 0, 0};
        pCity->ComputeTurnValues(1, turn1);
        pCity->ComputeNextMonthValues(1, month1);
        pCity->ComputeTurnValues(0, turn0);
        pCity->ComputeNextMonthValues(0, month0);
        for (int n = 0; n < 2; ++n) {
            const std::int64_t nMargin = (std::int64_t{month0[n]} - turn0[n]) * 2 + month1[n] - turn1[n];
            foothold.SetGrowthMargin(n, static_cast<std::int32_t>(nMargin));
        }
    } else if (IsGateId(nId)) {
        const CAreaData* const pArea = foothold.GetArea();
        int turn1[2] = {0, 0};
        int turn0[2] = {0, 0};
        foothold.ComputeTurnValues(1, turn1);
        foothold.ComputeTurnValues(0, turn0);
        const int nGain2 = pArea ? pArea->EstimateGain2() : 0;
        const int nGain1 = pArea ? pArea->EstimateGain1() : 0;
        foothold.SetGrowthMargin(0, static_cast<std::int32_t>(std::int64_t{nGain2} * 3 - std::int64_t{turn0[0]} * 2 - turn1[0]));
        foothold.SetGrowthMargin(1, static_cast<std::int32_t>(std::int64_t{nGain1} * 3 - std::int64_t{turn0[1]} * 2 - turn1[1]));
    }
}

// The first area of the foothold's force on the hex route from the threat
// to the foothold; null without a route or such an area.
CAreaData* FindFrontArea(const CFootholdData& foothold, const CFootholdData& threat)
{
    const CGorvData* const pRoot = GetGorvData();
    const CForceData* const pForce = foothold.GetForce();
    HexRoute route;
    const HexPathSearchContext context;
    const std::int32_t nGoal = foothold.GetHexId();
    if (!BuildHexRouteThroughWaypoints(route, context, threat.GetHexId(), &nGoal, 1, hex_search::kTerrainCost,
                                       kRouteBuffer))
        return nullptr;
    for (int i = 0; i < route.m_nCount; ++i) {
        const CHexData* const pHex = pRoot->GetHex(route.m_pHexes[i]);
        CAreaData* const pArea = pHex ? pHex->GetArea() : nullptr;
        if (pArea && pArea->GetForce() == pForce) return pArea;
    }
    return nullptr;
}

void AssessThreat(CFootholdData& foothold)
{
    const int nForceId = foothold.GetForceId();
    qlib::ptr_list<CFootholdData*> neighbours;
    foothold.GetNeighborFootholds(neighbours);
    std::int32_t nBest = EstimatePotentialStrength(foothold, true, 0);
    CFootholdData* pThreat = nullptr;
    for (CFootholdData* const pNeighbour : neighbours) {
        const CForceData* const pOther = pNeighbour->GetForce();
        if (!IsValidRecord(pOther) || !IsForceHostileTo(nForceId, pNeighbour->GetForceId())) continue;
        const std::int32_t nStrength = EstimatePotentialStrength(*pNeighbour, true, 0);
        if (nStrength > nBest) {
            nBest = nStrength;
            pThreat = pNeighbour;
        }
    }
    foothold.SetAiTarget(pThreat);
    foothold.SetAiReference(pThreat ? FindFrontArea(foothold, *pThreat) : nullptr);
}

} // namespace

void AssessFootholds()
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return;
    const std::vector<CFootholdData*> footholds(pRoot->GetFootholdList().begin(), pRoot->GetFootholdList().end());
    for (CFootholdData* const pFoothold : footholds)
        if (pFoothold) WriteGrowthMargins(*pFoothold);
    for (CFootholdData* const pFoothold : footholds) {
        if (!pFoothold || !IsCityId(pFoothold->GetFootholdId())) continue;
        const int nForceId = pFoothold->GetForceId();
        if (nForceId == 0 || nForceId >= kFirstSpecialForce) continue;
        AssessThreat(*pFoothold);
    }
}

int GetFrontRelationValue(const CForceData& force, int nOtherForceId)
{
    const std::int64_t r = nOtherForceId > record_ids::kMaxForce ? 0 : force.GetRelation(nOtherForceId);
    const CPersonData* const pRuler = GetPersonByIdWord(force);
    const std::int64_t m = pRuler ? pRuler->GetRuleCounter(kRelationTendency) : 0;
    return static_cast<int>(r + 150 * r * m / 10000);
}

void ClassifyForceFootholds()
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return;
    qlib::ptr_list<CFootholdData*> neighbours;
    qlib::ptr_list<CFootholdData*> further;
    for (CForceData* const pForce : pRoot->GetForceList()) {
        if (!pForce) continue;
        const int nForceId = pForce->GetId();
        qlib::ptr_list<CFootholdData*>& front = pForce->GetFootholdList(kFrontList);
        qlib::ptr_list<CFootholdData*>& rear = pForce->GetFootholdList(kRearList);
        qlib::ptr_list<CFootholdData*>& inner = pForce->GetFootholdList(kInnerList);
        front.ClearSharedList();
        rear.ClearSharedList();
        const auto range = CForceFootholdIterator::RangeOf(*pForce);
        const std::vector<CFootholdData*> own(range.begin(), range.end());
        for (CFootholdData* const pFoothold : own) {
            pFoothold->GetNeighborFootholds(neighbours);
            bool bFront = false;
            for (const CFootholdData* const pNeighbour : neighbours) {
                const int nOther = pNeighbour->GetForceId();
                if (nOther == nForceId) continue;
                if (nOther == 0 || GetFrontRelationValue(*pForce, nOther) <= kFrontRelation) {
                    bFront = true;
                    break;
                }
            }
            qlib::ptr_list<CFootholdData*>& list = bFront ? front : rear;
            if (!ListHolds(list, pFoothold)) list.AppendToSharedList(pFoothold);
        }
        inner.ClearSharedList();
        if (own.size() <= 2) continue;
        for (CFootholdData* const pFoothold : own) {
            if (ListHolds(front, pFoothold)) continue;
            pFoothold->GetNeighborFootholds(neighbours);
            bool bInner = true;
            for (const CFootholdData* const pNeighbour : neighbours) {
                if (pNeighbour->GetForceId() != nForceId) {
                    bInner = false;
                    break;
                }
                pNeighbour->GetNeighborFootholds(further);
                for (const CFootholdData* const pFurther : further)
                    bInner = bInner && pFurther->GetForceId() == nForceId;
                if (!bInner) break;
            }
            if (bInner && !ListHolds(inner, pFoothold)) inner.AppendToSharedList(pFoothold);
        }
    }
}
