#include "game/ai/PendingAiServices.h"

#include "game/ai/bt/BehaviorBlackboard.h"
#include "game/ai/bt/BehaviorTreeInstance.h"
#include "game/ai/lists/HeapList.h"
#include "game/ai/nodes/MiscNodes.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/ItemData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PolicyData.h"
#include "game/data/records/TroopsData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/ProposalTerms.h"
#include "game/data/world/RelationIterators.h"
#include "game/rules/armies/HexRoutes.h"
#include "game/rules/map/HexGrid.h"
#include "game/rules/persons/PersonServices.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

namespace {

using record_ids::kNoHex;

template <class T> T* ValidOrNull(T* pRecord)
{
    return IsValidRecord(pRecord) ? pRecord : nullptr;
}

} // namespace

// --- Foothold evaluations ---

float ComputeGarrisonStrength(const CFootholdData& foothold, bool /*bWithStationedUnits*/, int nDeduction)
{
    return static_cast<float>(std::max(0, foothold.GetSoldiers() - std::max(0, nDeduction)));
}

void UpdateTransportSoldiers(const qlib::ptr_list<void*>& footholds, int nA, int /*nB*/, int /*nC*/)
{
    for (void* const pElement : footholds) {
        auto* const pFoothold = static_cast<CFootholdData*>(pElement);
        if (!IsValidRecord(pFoothold)) continue;
        const int nCapacity = pFoothold->GetSoldiers() - nA;
        pFoothold->SetTransportSoldiers(pFoothold->GetFoodNeed() > 0 ? std::min(nCapacity, 0)
                                                                     : std::max(nCapacity, 0));
    }
}

// --- Route and development ---

std::int32_t FindAreaRouteCost(const CAreaData* pFrom, const CAreaData* pTo)
{
    constexpr std::int32_t kNoRoute = INT32_MAX;
    if (!IsValidRecord(pFrom) || !IsValidRecord(pTo)) return kNoRoute;
    if (pFrom == pTo) return 0;
    // Breadth first over the neighbour areas.
    std::vector<const CAreaData*> frontier{pFrom};
    std::vector<const CAreaData*> seen{pFrom};
    for (std::int32_t nSteps = 1; !frontier.empty(); ++nSteps) {
        std::vector<const CAreaData*> next;
        for (const CAreaData* const pArea : frontier) {
            qlib::ptr_list<CAreaData*> neighbours;
            pArea->GetNeighborAreas(neighbours);
            for (const CAreaData* const pNeighbour : neighbours) {
                if (!IsValidRecord(pNeighbour)) continue;
                if (pNeighbour == pTo) {
                    neighbours.ClearSharedList();
                    return nSteps;
                }
                if (std::find(seen.begin(), seen.end(), pNeighbour) != seen.end()) continue;
                seen.push_back(pNeighbour);
                next.push_back(pNeighbour);
            }
            neighbours.ClearSharedList();
        }
        frontier.swap(next);
    }
    return kNoRoute;
}

int SelectAreaDevelopment(const CDistrictData* /*pDistrict*/, const CAreaData* pArea, int, int, int)
{
    if (!IsValidRecord(pArea)) return 0;
    const int anValues[3] = {pArea->GetValue1(), pArea->GetValue2(), pArea->GetValue3()};
    int nChoice = 0;
    for (int i = 0; i < 3; ++i) {
        if (anValues[i] >= CAreaData::GetValueCap()) continue;
        if (nChoice == 0 || anValues[i] < anValues[nChoice - 1]) nChoice = i + 1;
    }
    return nChoice;
}

int CollectSearchAreas(const CForceData* pForce, const CDistrictData* /*pDistrict*/,
                       qlib::ptr_list<CAreaData*>& list)
{
    list.ClearSharedList();
    if (!IsValidRecord(pForce)) return 0;
    int nCount = 0;
    for (CAreaData* const pArea : CForceAreaIterator::RangeOf(*pForce)) {
        if (!IsValidRecord(pArea) || pArea->HasFlaggedArmyUnit()) continue;
        list.AppendToSharedList(pArea);
        ++nCount;
    }
    return nCount;
}

// --- Persons ---

std::int32_t EvaluateFormationParameter(const CPersonData& /*person*/, const CFormationData* pFormation, int nIndex)
{
    static constexpr int kParamOfIndex[5] = {
        CFormationData::kParamMobility, CFormationData::kParamAttackOnUnits, CFormationData::kParamAttackOnFootholds,
        CFormationData::kParamDefence, CFormationData::kParamSiege};
    if (!IsValidRecord(pFormation) || nIndex < 0 || nIndex > 4) return 0;
    return pFormation->GetParam(kParamOfIndex[nIndex]);
}

// --- Diplomacy ---

void EvaluateForceOptionScores(const CForceData* pForce, SForceOptionScores& scores, bool /*bScaling*/,
                               const CForceData* /*pOther*/)
{
    scores = SForceOptionScores{};
    if (!IsValidRecord(pForce)) return;
    if (const CFootholdData* const pSeat = ValidOrNull(pForce->GetRulerFoothold())) {
        scores.m_anValues[0] = EvaluateOfferValue(pSeat->GetGold() / 2, 0, 0, 0, 0, 0);
        scores.m_anValues[1] = EvaluateOfferValue(0, pSeat->GetFood() / 2, 0, 0, 0, 0);
    }
    if (const CPersonData* const pRuler = ValidOrNull(pForce->GetRuler())) {
        std::int32_t nBest = 0;
        for (const CItemData* const pItem : CPersonItemIterator::RangeOf(*pRuler)) {
            if (!IsValidRecord(pItem) || !pItem->CanBeGiven()) continue;
            const std::int32_t nValue = EvaluateOfferValue(0, 0, pItem->GetId(), 0, 0, 0);
            if (scores.m_nItemId != 0 && nValue <= nBest) continue;
            nBest = nValue;
            scores.m_nItemId = pItem->GetId();
        }
        scores.m_anValues[2] = nBest;
    }
    for (int i = 1; i < 3; ++i)
        if (scores.m_anValues[i] > scores.m_anValues[scores.m_nBest]) scores.m_nBest = i;
}
