#include "game/ai/nodes/PlaceInfoNodes.h"

#include "game/ai/AiManager.h"
#include "game/ai/AgentAccessors.h"
#include "game/ai/search/HexSearches.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/CmdAction.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/rules/forces/FootholdValues.h"
#include "game/rules/map/HexGrid.h"

#include <climits>
#include <cstdint>

using namespace info_reads;
using namespace node_reads;
using vexa::kBehaviorTreeFailure;
using vexa::kBehaviorTreeSuccess;

namespace {

// The five 32-bit city values c1..c5 of the foothold codes 13..17: the
// three monthly figures the city's rule keeps and clears each month, then
// the two fixed city values declared before them.
std::int32_t CityValue(const CCityData& city, int nIndex)
{
    switch (nIndex) {
    case 0:
        return city.GetMonthlyGoldIncome();
    case 1:
        return city.GetMonthlyFoodIncome();
    case 2:
        return city.GetMonthlySoldierGain();
    default:
        return city.GetCityValue(nIndex - 3);
    }
}

// The persons of the foothold (filter 0) who belong to its district.
template <class TVisit> void ForEachDistrictPerson(const CFootholdData& foothold, TVisit&& visit)
{
    const int nDistrictId = foothold.GetDistrictId();
    for (CPersonData* const pPerson : CFootholdPersonIterator::RangeOf(foothold, 0))
        if (pPerson->GetDistrictId() == nDistrictId) visit(*pPerson);
}

vexa::BehaviorTreeStatus ReadFootholdList(vexa::BehaviorTreeInstance* pInstance, std::uint32_t nKey,
                                          int nCode, const CFootholdData& foothold, const CCityData& city)
{
    switch (nCode) {
    case 26:
        return FillListResult(pInstance, nKey, kHeapListFootholds, [&](HeapPointerList& output) {
            qlib::ptr_list<CFootholdData*> neighbours;
            foothold.GetNeighborFootholds(neighbours);
            for (CFootholdData* const pNeighbour : neighbours) output.AppendToSharedList(pNeighbour);
            neighbours.ClearSharedList();
        });
    case 27:
    case 28:
        return FillListResult(pInstance, nKey, kHeapListPersons, [&](HeapPointerList& output) {
            ForEachDistrictPerson(foothold, [&](CPersonData& person) {
                const bool bInCity = person.GetLocationType() == ELocationType::City &&
                                     person.GetLocationCode() == city.GetId();
                if (nCode == 27 || bInCity) output.AppendToSharedList(&person);
            });
        });
    case 29:
        return FillListResult(pInstance, nKey, kHeapListAreas, [&](HeapPointerList& output) {
            for (CAreaData* const pArea : CCityAreaIterator::RangeOf(city))
                if (pArea->GetCityId() == city.GetId() && pArea->GetForceId() == foothold.GetForceId())
                    output.AppendToSharedList(pArea);
        });
    case 31:
        return FillListResult(pInstance, nKey, kHeapListArmyUnits, [&](HeapPointerList& output) {
            for (CArmyUnitData* const pUnit : CFootholdArmyUnitIterator::RangeOf(foothold))
                output.AppendToSharedList(pUnit);
        });
    case 32:
        return FillListResult(pInstance, nKey, kHeapListPersons, [&](HeapPointerList& output) {
            qlib::ptr_list<CPersonData*> persons;
            CollectFootholdPersons(&foothold, persons);
            for (CPersonData* const pPerson : persons)
                if (pPerson && !IsValidRecord(pPerson->GetCmdAction())) output.AppendToSharedList(pPerson);
            persons.ClearSharedList();
        });
    default:
        return kBehaviorTreeFailure;
    }
}

} // namespace

vexa::BehaviorTreeStatus CVariableGetFootholdInfoNode::Execute(vexa::BehaviorTreeInstance* pInstance,
                                                               void* pContext)
{
    const CFootholdData* const pFoothold = ReadValidRecord<CFootholdData>(pInstance, RecordKey());
    const CGorvData* const pRoot = GetGorvData();
    if (!pFoothold || !pRoot) return kBehaviorTreeFailure;
    const CFootholdData& foothold = *pFoothold;
    const CCityData* const pCity = foothold.GetCity();
    if (!pCity) return kBehaviorTreeFailure;
    const CCityData& city = *pCity;
    const std::uint32_t nKey = ResultKey();
    const int nCode = InfoCode();
    switch (nCode) {
    case 0:
        return WriteIntResult(pInstance, nKey, foothold.GetFootholdId());
    case 1:
        return WriteRecordResult(pInstance, nKey, foothold.GetHex());
    case 2:
        return WriteRecordResult(pInstance, nKey, foothold.GetGovernor());
    case 3:
        return WriteRecordResult(pInstance, nKey, foothold.GetForce());
    case 4:
        return WriteRecordResult(pInstance, nKey, foothold.GetDistrict());
    case 5:
        return WriteIntResult(pInstance, nKey, city.GetCitySize());
    case 6:
        return WriteIntResult(pInstance, nKey, foothold.GetGoldCap());
    case 7:
        return WriteIntResult(pInstance, nKey, foothold.GetFoodCap());
    case 8:
        return WriteIntResult(pInstance, nKey, foothold.GetSoldierCap());
    case 9:
        return WriteIntResult(
            pInstance, nKey,
            LoweredByBonus(foothold.GetGold(), ActingLeaderBonus(pInstance, pContext, kBonusGold)));
    case 10:
        return WriteIntResult(
            pInstance, nKey,
            LoweredByBonus(foothold.GetFood(), ActingLeaderBonus(pInstance, pContext, kBonusFood)));
    case 11:
        return WriteIntResult(
            pInstance, nKey,
            RaisedByBonus(foothold.GetSoldiers(), ActingLeaderBonus(pInstance, pContext, kBonusSoldiers)));
    case 12:
        return WriteIntResult(pInstance, nKey, foothold.GetWoundedSoldiers());
    case 13:
    case 14:
    case 15:
    case 16:
    case 17:
        return WriteIntResult(pInstance, nKey, CityValue(city, nCode - 13));
    case 18:
        return WriteIntResult(pInstance, nKey, city.GetExchangeRate());
    case 19:
        return WriteIntResult(pInstance, nKey, city.GetCityFlags() & 1);
    case 20:
        return WriteRecordResult(pInstance, nKey, pRoot->FindPerson(city.GetFirstPostHolder()));
    case 21:
        return WriteRecordResult(pInstance, nKey, pRoot->FindPerson(city.GetSecondPostHolder()));
    case 22:
        return WriteIntResult(pInstance, nKey, foothold.GetMorale());
    case 23:
        return WriteIntResult(pInstance, nKey, city.GetObjectParam());
    case 24:
        return WriteIntResult(pInstance, nKey, city.GetDurabilityCap());
    case 25:
        return WriteIntResult(pInstance, nKey, city.IsEnemyNear() ? 1 : 0);
    case 30: {
        std::int32_t nSum = 0;
        ForEachDistrictPerson(foothold,
                              [&nSum](const CPersonData& person) { nSum += person.GetCommandLimit(); });
        return WriteIntResult(pInstance, nKey, nSum);
    }
    case 33:
        return WriteIntResult(pInstance, nKey, foothold.GetEvalValue());
    case 34:
        return WriteIntResult(pInstance, nKey, foothold.GetGold());
    case 35:
        return WriteIntResult(pInstance, nKey, foothold.GetFood());
    case 36:
        return WriteIntResult(pInstance, nKey, foothold.GetSoldiers());
    case 37:
        return WriteIntResult(pInstance, nKey, static_cast<std::int32_t>(foothold.GetForceLimit()));
    case 38:
        return WriteIntResult(pInstance, nKey, foothold.GetFoodNeed());
    case 39:
        return WriteIntResult(pInstance, nKey, foothold.GetMoneyNeed());
    case 40:
        return WriteRecordResult(pInstance, nKey, foothold.GetAIFoothold());
    case 41:
        return WriteRecordResult(pInstance, nKey, foothold.GetAIArea());
    default:
        return ReadFootholdList(pInstance, nKey, nCode, foothold, city);
    }
}

// --- Districts ---

namespace {

// The names of the lists the AI keeps in a district's blackboard, codes 8..11.
constexpr const char* kDistrictListKeys[] = {kAreaOfInfluenceKey, kCautionFootholdListKey,
                                             kCautionTroopsListKey, kCautionArmyListKey};

vexa::BehaviorTreeStatus ReadDistrictList(vexa::BehaviorTreeInstance* pInstance, std::uint32_t nKey,
                                          int nCode, const CDistrictData& district, const CGorvData& root)
{
    const int nDistrictId = district.GetId();
    switch (nCode) {
    case 7:
        return FillListResult(pInstance, nKey, kHeapListArmyUnits, [&](HeapPointerList& output) {
            for (CArmyUnitData* const pUnit : CDistrictArmyUnitIterator::RangeOf(district))
                output.AppendToSharedList(pUnit);
        });
    case 13:
        return FillListResult(pInstance, nKey, kHeapListDistricts, [&](HeapPointerList& output) {
            for (const CFootholdData* const pFoothold : root.GetFootholdList()) {
                if (!pFoothold || pFoothold->GetDistrictId() != nDistrictId) continue;
                qlib::ptr_list<CFootholdData*> neighbours;
                pFoothold->GetNeighborFootholds(neighbours);
                for (const CFootholdData* const pNeighbour : neighbours) {
                    const CDistrictData* const pOther = pNeighbour ? pNeighbour->GetDistrict() : nullptr;
                    if (pOther && pOther != &district) AppendOnce(output, pOther);
                }
                neighbours.ClearSharedList();
            }
        });
    case 14:
        return FillListResult(pInstance, nKey, kHeapListFootholds, [&](HeapPointerList& output) {
            for (CFootholdData* const pFoothold : CDistrictFootholdIterator::RangeOf(district))
                AppendOnce(output, pFoothold);
        });
    case 15:
        return FillListResult(pInstance, nKey, kHeapListPersons, [&](HeapPointerList& output) {
            for (CPersonData* const pPerson : CDistrictPersonIterator::RangeOf(district, 4))
                if (pPerson->GetDistrictId() == nDistrictId) output.AppendToSharedList(pPerson);
        });
    case 16:
        return FillListResult(pInstance, nKey, kHeapListFootholds, [&](HeapPointerList& output) {
            for (const CFootholdData* const pFoothold : CDistrictFootholdIterator::RangeOf(district)) {
                qlib::ptr_list<CFootholdData*> neighbours;
                pFoothold->GetNeighborFootholds(neighbours);
                for (const CFootholdData* const pNeighbour : neighbours)
                    if (pNeighbour && pNeighbour->GetDistrictId() != nDistrictId)
                        AppendOnce(output, pNeighbour);
                neighbours.ClearSharedList();
            }
        });
    default:
        return kBehaviorTreeFailure;
    }
}

} // namespace

vexa::BehaviorTreeStatus CVariableGetDistrictInfoNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    void* pEntry = nullptr;
    // The district is not tested for validity, but a null pointer (what a
    // variable made for a record holds before one is set) is refused.
    if (!ReadPointer(pInstance, RecordKey(), pEntry) || !pEntry) return kBehaviorTreeFailure;
    return WriteDistrictInfo(pInstance, ResultKey(), InfoCode(), *static_cast<const CDistrictData*>(pEntry));
}

vexa::BehaviorTreeStatus WriteDistrictInfo(vexa::BehaviorTreeInstance* pInstance, std::uint32_t nKey, int nCode,
                                           const CDistrictData& district)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return kBehaviorTreeFailure;
    switch (nCode) {
    case 0:
        return WriteIntResult(pInstance, nKey, district.GetId());
    case 1:
        return WriteIntResult(pInstance, nKey, district.GetSignedByteValue());
    case 2:
        return WriteRecordResult(pInstance, nKey, GetForceByIdByte(district));
    case 4:
        return WriteRecordResult(pInstance, nKey, district.GetLeaderPerson());
    case 5:
        return WriteIntResult(pInstance, nKey, district.GetPoints());
    case 6: {
        const int nBonus = PersonBonus(district.GetLeaderPerson(), kBonusSoldiers);
        return WriteIntResult(pInstance, nKey, SumDistrictSoldierStrength(district.GetId(), nBonus));
    }
    case 8:
    case 9:
    case 10:
    case 11: {
        const CAIManager* const pAi = GetAIManager();
        const vexa::BehaviorTreeInstance* const pEntryInstance = pAi ? pAi->FindDistrictEntry(&district) : nullptr;
        const vexa::BehaviorBlackboard* const pBoard = BoardOf(pEntryInstance);
        void* pList = nullptr;
        if (!pBoard || !pBoard->GetPointerByName(kDistrictListKeys[nCode - 8], pList))
            return kBehaviorTreeFailure;
        return WriteRecordResult(pInstance, nKey, pList);
    }
    case 12:
        return WriteIntResult(pInstance, nKey, district.GetEvalValue());
    default:
        return ReadDistrictList(pInstance, nKey, nCode, district, *pRoot);
    }
}

// --- Areas, hexes and map objects ---

vexa::BehaviorTreeStatus CVariableGetAreaInfoNode::Execute(vexa::BehaviorTreeInstance* pInstance,
                                                           void* pContext)
{
    const CAreaData* const pArea = ReadValidRecord<CAreaData>(pInstance, RecordKey());
    const CGorvData* const pRoot = GetGorvData();
    if (!pArea || !pRoot) return kBehaviorTreeFailure;
    const CAreaData& area = *pArea;
    const std::uint32_t nKey = ResultKey();
    switch (InfoCode()) {
    case 0:
        return WriteIntResult(pInstance, nKey, area.GetId());
    case 1:
        return WriteRecordResult(pInstance, nKey, pRoot->GetHex(area.GetCentreHexId()));
    case 2:
        return WriteRecordResult(pInstance, nKey, pRoot->GetCity(area.GetHomeCity()));
    case 3:
        return WriteRecordResult(pInstance, nKey, area.GetCity());
    case 4:
        return WriteRecordResult(pInstance, nKey, area.GetAssignedPerson());
    case 5:
        return WriteIntResult(pInstance, nKey, area.GetValueLevel1());
    case 6:
        return WriteIntResult(pInstance, nKey, area.GetValue1());
    case 7:
        return WriteIntResult(pInstance, nKey, area.GetValue2());
    case 8:
        return WriteIntResult(pInstance, nKey, area.GetValue3());
    case 9:
        return kBehaviorTreeSuccess;
    case 10:
    case 11:
    case 12:
        return WriteIntResult(pInstance, nKey, kDevelopmentCap);
    case 13:
        return WriteIntResult(pInstance, nKey, area.GetPopulation());
    case 14:
    case 17:
    case 18:
        return WriteIntResult(pInstance, nKey, area.GetPublicOrder());
    case 15:
        return WriteIntResult(
            pInstance, nKey,
            LoweredByBonus(area.EstimateGain2(), ActingLeaderBonus(pInstance, pContext, kBonusGold)));
    case 16:
        return WriteIntResult(
            pInstance, nKey,
            LoweredByBonus(area.EstimateGain1(), ActingLeaderBonus(pInstance, pContext, kBonusFood)));
    case 19:
        return FillListResult(pInstance, nKey, kHeapListAreas, [&](HeapPointerList& output) {
            qlib::ptr_list<CAreaData*> neighbours;
            area.GetNeighborAreas(neighbours);
            for (CAreaData* const pNeighbour : neighbours) output.AppendToSharedList(pNeighbour);
            neighbours.ClearSharedList();
        });
    case 20:
        return WriteRecordResult(pInstance, nKey, area.GetForce());
    case 21:
        return WriteIntResult(pInstance, nKey, area.GetEvalValue());
    case 22:
        return FillListResult(pInstance, nKey, kHeapListHexes, [&](HeapPointerList& output) {
            for (CHexData* const pHex : CAreaHexIterator::RangeOf(area)) output.AppendToSharedList(pHex);
        });
    default:
        return kBehaviorTreeFailure;
    }
}

vexa::BehaviorTreeStatus CVariableGetHexInfoNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    const CHexData* const pHex = ReadValidRecord<CHexData>(pInstance, RecordKey());
    const CGorvData* const pRoot = GetGorvData();
    if (!pHex || !pRoot) return kBehaviorTreeFailure;
    const CHexData& hex = *pHex;
    const std::uint32_t nKey = ResultKey();
    switch (InfoCode()) {
    case 0:
        return WriteIntResult(pInstance, nKey, hex.GetId());
    case 1:
        return WriteRecordResult(pInstance, nKey, hex.GetArea());
    case 2:
        return WriteRecordResult(pInstance, nKey, pRoot->GetForce(hex.GetForceId()));
    case 3:
        return WriteIntResult(pInstance, nKey, hex.GetConditionTime());
    case 4:
        return WriteIntResult(pInstance, nKey, hex.GetEvalValue());
    case 5: {
        const CFootholdData* pNearest = nullptr;
        int nBest = INT_MAX;
        for (const CFootholdData* const pFoothold : pRoot->GetFootholdList()) {
            // A foothold without a hex on the map has no distance.
            if (!pFoothold || !IsMapHex(pFoothold->GetHexId())) continue;
            const int nDistance = HexDistance(pFoothold->GetHexId(), hex.GetId());
            if (nDistance < nBest) {
                nBest = nDistance;
                pNearest = pFoothold;
            }
        }
        if (!IsValidRecord(pNearest)) return kBehaviorTreeSuccess;
        return WriteRecordResult(pInstance, nKey, pNearest);
    }
    case 6:
        return WriteRecordResult(pInstance, nKey, hex.GetObject());
    default:
        return kBehaviorTreeFailure;
    }
}

vexa::BehaviorTreeStatus CVariableGetBuildingInfoNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    const CObjectData* const pObject = ReadValidRecord<CObjectData>(pInstance, RecordKey());
    const CGorvData* const pRoot = GetGorvData();
    if (!pObject || !pRoot) return kBehaviorTreeFailure;
    const std::uint32_t nKey = ResultKey();
    switch (InfoCode()) {
    case 0:
        return WriteRecordResult(pInstance, nKey, pRoot->GetHex(pObject->GetHexId()));
    case 1:
        return WriteIntResult(pInstance, nKey, static_cast<std::int32_t>(pObject->GetDataType()));
    case 2:
        return WriteRecordResult(pInstance, nKey, pRoot->GetForce(pObject->GetForceId()));
    case 3:
        return WriteIntResult(pInstance, nKey, pObject->GetDurability());
    case 4:
        return WriteIntResult(pInstance, nKey, pObject->GetEvalValue());
    default:
        return kBehaviorTreeFailure;
    }
}

// --- Distance and move cost ---

bool CRecordPairNode::ReadHexes(const vexa::BehaviorTreeInstance* pInstance, int& nHexA, int& nHexB) const
{
    nHexA = GetBlackboardHexId(GetParam(0), KeyParam(1), pInstance);
    nHexB = GetBlackboardHexId(GetParam(2), KeyParam(3), pInstance);
    // A record whose hex word names no hex of the map has no hex either.
    return IsMapHex(nHexA) && IsMapHex(nHexB);
}

vexa::BehaviorTreeStatus CVariableGetDistanceNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    int nHexA = kNoHex;
    int nHexB = kNoHex;
    if (!ReadHexes(pInstance, nHexA, nHexB)) return kBehaviorTreeFailure;
    return WriteIntResult(pInstance, KeyParam(4), HexDistance(nHexA, nHexB));
}

vexa::BehaviorTreeStatus CVariableGetMoveCostNode::Execute(vexa::BehaviorTreeInstance* pInstance,
                                                           void* pContext)
{
    int nHexA = kNoHex;
    int nHexB = kNoHex;
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !ReadHexes(pInstance, nHexA, nHexB)) return kBehaviorTreeFailure;
    const CHexData* const pHexA = pRoot->GetHex(nHexA);
    const CHexData* const pHexB = pRoot->GetHex(nHexB);
    if (!pHexA || !pHexB) return kBehaviorTreeFailure;
    const int nAreaA = pHexA->GetAreaId();
    const int nAreaB = pHexB->GetAreaId();
    const CAreaData* const pAreaA = pRoot->GetArea(nAreaA);
    const CAreaData* const pAreaB = pRoot->GetArea(nAreaB);
    CAIManager* const pManager = GetAIManager();
    const bool bCached = pManager && pAreaA && pAreaB && pAreaA->GetCentreHexId() == nHexA &&
                         pAreaB->GetCentreHexId() == nHexB && nAreaA < CAIManager::kRouteCostAreaCount &&
                         nAreaB < CAIManager::kRouteCostAreaCount;
    if (bCached) {
        if (const std::int32_t nKnown = pManager->GetCachedMoveCost(nAreaA, nAreaB); nKnown != 0)
            return WriteIntResult(pInstance, KeyParam(4), nKnown);
    }
    const CForceData* const pForce = GetAgentForce(pInstance, pContext);
    const int nForceId = IsValidRecord(pForce) ? pForce->GetId() : 0;
    const std::int32_t nCost = ComputeHexRouteCost(pHexA, pHexB, nForceId);
    if (!WriteInt(pInstance, KeyParam(4), nCost)) return kBehaviorTreeFailure;
    if (bCached) pManager->SetCachedMoveCost(nAreaA, nAreaB, nCost);
    return kBehaviorTreeSuccess;
}
