#include "game/ai/nodes/ArmyInfoNodes.h"

#include "game/ai/AgentAccessors.h"
#include "game/ai/nodes/troops/TroopsLeafNode.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PolicyData.h"
#include "game/data/records/TroopsData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/armies/ArmyEvaluation.h"

#include <cstdint>

using namespace info_reads;
using namespace node_reads;
using vexa::kBehaviorTreeFailure;
using vexa::kBehaviorTreeSuccess;

namespace {

constexpr int kRouteHexes = 5;

// Whether the blackboard holds the "AgentType" integer: the codes weighed
// by the acting leader's bonus refuse to run without it.
bool HasAgentType(const vexa::BehaviorTreeInstance* pInstance)
{
    const vexa::BehaviorBlackboard* const pBoard = BoardOf(pInstance);
    std::int32_t nType = 0;
    return pBoard && pBoard->GetIntByName("AgentType", nType);
}

// Sums of the army units' stocks and soldiers, in 32-bit signed integers.
struct SUnitSums {
    std::int32_t m_nGold = 0;
    std::int32_t m_nFood = 0;
    std::int32_t m_nSoldiers = 0;
    float m_fStrength = 0.0f;
};

template <class TList> SUnitSums SumUnits(const TList& units)
{
    SUnitSums sums;
    for (const CArmyUnitData* const pUnit : units) {
        if (!pUnit) continue;
        sums.m_nGold = static_cast<std::int32_t>(static_cast<std::uint32_t>(sums.m_nGold) + pUnit->GetGold());
        sums.m_nFood = static_cast<std::int32_t>(static_cast<std::uint32_t>(sums.m_nFood) + pUnit->GetFood());
        sums.m_nSoldiers = static_cast<std::int32_t>(static_cast<std::uint32_t>(sums.m_nSoldiers) +
                                                     static_cast<std::uint32_t>(pUnit->GetSoldiers()));
        sums.m_fStrength += EvaluateArmyUnitVsFoothold(pUnit);
    }
    return sums;
}

// The record an army unit's target names: a city, a gate, a hex or an army
// unit (the root's lookups give the none record for an index beyond the
// pool); null for any other target kind.
const IGameData* ArmyTargetRecord(const CGorvData& root, const CArmyUnitData& unit)
{
    const int nIndex = unit.GetTargetIndex();
    switch (static_cast<DataTypeCode>(unit.GetTargetKind())) {
    case DataTypeCode::City:
        return root.GetCity(nIndex);
    case DataTypeCode::Gate:
        return root.GetGate(nIndex);
    case DataTypeCode::Hex:
        return root.GetHex(nIndex);
    case DataTypeCode::ArmyUnit:
        return root.GetArmyUnit(nIndex);
    default:
        return nullptr;
    }
}

} // namespace

HeapListKind CVariableGetArmyInfoNode::ListKindOfTarget(int nTargetKind)
{
    switch (static_cast<DataTypeCode>(nTargetKind)) {
    case DataTypeCode::Foothold:
        return kHeapListFootholds;
    case DataTypeCode::City:
        return kHeapListCities;
    case DataTypeCode::Gate:
        return kHeapListGates;
    case DataTypeCode::Force:
        return kHeapListForces;
    case DataTypeCode::District:
        return kHeapListDistricts;
    case DataTypeCode::Hex:
        return kHeapListHexes;
    case DataTypeCode::Area:
        return kHeapListAreas;
    case DataTypeCode::Object:
        return kHeapListObjects;
    case DataTypeCode::Person:
        return kHeapListPersons;
    case DataTypeCode::ArmyUnit:
        return kHeapListArmyUnits;
    case DataTypeCode::Troops:
        return kHeapListTroops;
    default:
        return -1;
    }
}

vexa::BehaviorTreeStatus CVariableGetArmyInfoNode::Execute(vexa::BehaviorTreeInstance* pInstance,
                                                           void* pContext)
{
    const CArmyUnitData* const pUnit = ReadValidRecord<CArmyUnitData>(pInstance, RecordKey());
    const CGorvData* const pRoot = GetGorvData();
    if (!pUnit || !pRoot) return kBehaviorTreeFailure;
    const CArmyUnitData& unit = *pUnit;
    const std::uint32_t nKey = ResultKey();
    const int nCode = InfoCode();
    switch (nCode) {
    case 0:
        return WriteIntResult(pInstance, nKey, unit.GetId());
    case 1:
        return WriteRecordResult(pInstance, nKey, unit.GetLeaderPerson());
    case 2:
        return WriteIntResult(pInstance, nKey, unit.GetUnitKind());
    case 3:
        return WriteRecordResult(pInstance, nKey, unit.GetTroops());
    case 4:
        return WriteRecordResult(pInstance, nKey, unit.GetHomeFoothold());
    case 5:
        return WriteRecordResult(pInstance, nKey, unit.GetForce());
    case 6:
        return WriteRecordResult(pInstance, nKey, unit.GetRecordHex());
    case 7:
        return WriteIntResult(pInstance, nKey, unit.GetOrderKind());
    case 8:
        return WriteRecordResult(pInstance, nKey, ArmyTargetRecord(*pRoot, unit));
    case 9:
        return WriteIntResult(pInstance, nKey, unit.GetLockedTargetKind());
    case 10:
        return WriteIntResult(pInstance, nKey, unit.GetLockedTargetIndex());
    case 11:
        return WriteIntResult(pInstance, nKey, unit.GetMorale());
    case 12:
        return WriteRecordResult(pInstance, nKey, unit.GetFormation());
    case 13:
    case 14:
    case 15: {
        if (!HasAgentType(pInstance)) return kBehaviorTreeFailure;
        if (nCode == 15) {
            const int nBonus = ActingLeaderBonus(pInstance, pContext, kBonusSoldiers);
            return WriteIntResult(pInstance, nKey, RaisedByBonus(unit.GetSoldiers(), nBonus));
        }
        const int nBonus = ActingLeaderBonus(pInstance, pContext, nCode == 13 ? kBonusGold : kBonusFood);
        const auto nStock = static_cast<std::int32_t>(nCode == 13 ? unit.GetGold() : unit.GetFood());
        return WriteIntResult(pInstance, nKey, LoweredByBonus(nStock, nBonus));
    }
    case 16: {
        const CHexData* const pHex = unit.GetRecordHex();
        return WriteRecordResult(pInstance, nKey, pHex ? pHex->GetArea() : nullptr);
    }
    case 17:
        return WriteIntResult(pInstance, nKey, unit.GetEvalValue());
    case 18:
        return FillListResult(pInstance, nKey, kHeapListHexes, [&](HeapPointerList& output) {
            for (int n = 0; n < kRouteHexes; ++n)
                if (const int nHexId = unit.GetRouteHex(n); IsMapHex(nHexId))
                    output.AppendToSharedList(pRoot->GetHex(nHexId));
        });
    case 19: {
        const HeapListKind nKind = ListKindOfTarget(unit.GetTargetKind());
        return nKind < 0 ? kBehaviorTreeSuccess : WriteIntResult(pInstance, nKey, nKind);
    }
    case 20:
        return WriteIntResult(pInstance, nKey, static_cast<std::int32_t>(unit.GetGold()));
    case 21:
        return WriteIntResult(pInstance, nKey, static_cast<std::int32_t>(unit.GetFood()));
    case 22:
        return WriteIntResult(pInstance, nKey, unit.GetSoldiers());
    case 23:
        return WriteIntResult(pInstance, nKey, static_cast<std::int32_t>(EvaluateArmyUnitVsFoothold(&unit)));
    default:
        return kBehaviorTreeFailure;
    }
}

// --- Troops ---

namespace {

// The army unit led by the troops' commander when that is valid, else the
// army unit of the lowest id among the troops' units; null without units.
const CArmyUnitData* TroopsLeadUnit(const CGorvData& root, const qlib::ptr_list<CArmyUnitData*>& units,
                                    const CTroopsData& troops)
{
    const CPersonData* const pCommander = root.FindPerson(troops.GetLeaderId());
    const CArmyUnitData* const pLed = IsValidRecord(pCommander) ? pCommander->GetArmyUnit(true) : nullptr;
    if (IsValidRecord(pLed)) return pLed;
    const CArmyUnitData* pLowest = nullptr;
    for (const CArmyUnitData* const pUnit : units)
        if (pUnit && (!pLowest || pUnit->GetId() < pLowest->GetId())) pLowest = pUnit;
    return pLowest;
}

// The record a troops' target index names by its purpose; null for a
// purpose outside the table or an index outside its range.
const void* TroopsTargetRecord(const CGorvData& root, const CTroopsData& troops)
{
    const int nIndex = troops.GetTargetIndex();
    const auto InRange = [nIndex](int nFirst, int nLast) { return nIndex >= nFirst && nIndex <= nLast; };
    switch (troops_frame::PurposeTargetKind(troops.GetPurpose())) {
    case troops_frame::EPurposeTarget::Foothold:
        return InRange(1, 61) ? root.FindFoothold(nIndex) : nullptr;
    case troops_frame::EPurposeTarget::Caution:
        return InRange(1, 500) ? root.GetCautionTroops(nIndex) : nullptr;
    case troops_frame::EPurposeTarget::Area:
        return InRange(1, 500) ? root.GetArea(nIndex) : nullptr;
    case troops_frame::EPurposeTarget::MapObject:
        return InRange(1, 3000) ? root.GetObject(nIndex) : nullptr;
    case troops_frame::EPurposeTarget::Hex:
        return IsMapHex(nIndex) ? root.GetHex(nIndex) : nullptr;
    case troops_frame::EPurposeTarget::None:
        break;
    }
    return nullptr;
}

} // namespace

vexa::BehaviorTreeStatus CVariableGetTroopsInfoNode::Execute(vexa::BehaviorTreeInstance* pInstance,
                                                             void* pContext)
{
    const CTroopsData* const pTroops = ReadValidRecord<CTroopsData>(pInstance, RecordKey());
    if (!pTroops) return kBehaviorTreeFailure;
    return WriteTroopsInfo(pInstance, pContext, *pTroops, InfoCode(), ResultKey());
}

vexa::BehaviorTreeStatus info_reads::WriteTroopsInfo(vexa::BehaviorTreeInstance* pInstance, void* pContext,
                                                     const CTroopsData& troops, int nCode, std::uint32_t nKey)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return kBehaviorTreeFailure;
    qlib::ptr_list<CArmyUnitData*> units;
    troops.GetArmyUnits(units);
    const SUnitSums sums = SumUnits(units);
    vexa::BehaviorTreeStatus eStatus = kBehaviorTreeFailure;
    switch (nCode) {
    case 0:
        eStatus = WriteIntResult(pInstance, nKey, troops.GetId());
        break;
    case 1:
        eStatus = WriteIntResult(pInstance, nKey, troops.GetPurpose());
        break;
    case 2:
        eStatus = WriteRecordResult(pInstance, nKey, TroopsLeadUnit(*pRoot, units, troops));
        break;
    case 3:
        eStatus = FillListResult(pInstance, nKey, kHeapListArmyUnits, [&](HeapPointerList& output) {
            for (CArmyUnitData* const pUnit : units) output.AppendToSharedList(pUnit);
        });
        break;
    case 4: {
        const void* const pTarget = TroopsTargetRecord(*pRoot, troops);
        eStatus = pTarget ? WriteRecordResult(pInstance, nKey, pTarget) : kBehaviorTreeSuccess;
        break;
    }
    case 5: {
        const CTroopsData* const pOwn = GetAgentTroops(pInstance, pContext);
        if (!IsValidRecord(pOwn)) {
            eStatus = kBehaviorTreeSuccess;
            break;
        }
        qlib::ptr_list<CArmyUnitData*> ownUnits;
        pOwn->GetArmyUnits(ownUnits);
        const std::int32_t nSoldiers = SumUnits(ownUnits).m_nSoldiers;
        ownUnits.ClearSharedList();
        const int nBonus = ActingLeaderBonus(pInstance, pContext, kBonusSoldiers);
        eStatus = WriteIntResult(pInstance, nKey, RaisedByBonus(nSoldiers, nBonus));
        break;
    }
    case 6:
        eStatus = WriteIntResult(pInstance, nKey, troops.GetEvalValue());
        break;
    case 7:
        eStatus = WriteRecordResult(pInstance, nKey, troops.GetDistrict());
        break;
    case 8:
        eStatus = WriteIntResult(pInstance, nKey, sums.m_nGold);
        break;
    case 9:
        eStatus = WriteIntResult(pInstance, nKey, sums.m_nFood);
        break;
    case 10:
        eStatus = WriteIntResult(pInstance, nKey, sums.m_nSoldiers);
        break;
    case 11:
    case 12: {
        if (!HasAgentType(pInstance)) break;
        const int nBonus = ActingLeaderBonus(pInstance, pContext, nCode == 11 ? kBonusGold : kBonusFood);
        eStatus = WriteIntResult(pInstance, nKey,
                                 LoweredByBonus(nCode == 11 ? sums.m_nGold : sums.m_nFood, nBonus));
        break;
    }
    case 13:
        eStatus = WriteIntResult(pInstance, nKey, static_cast<std::int32_t>(sums.m_fStrength));
        break;
    case 14:
        eStatus = FillListResult(pInstance, nKey, kHeapListHexes, [&](HeapPointerList& output) {
            for (int n = 0; n < CTroopsData::kWaypointCount; ++n) {
                const int nHexId = troops.GetWaypoint(n);
                if (nHexId == kNoHex) break;
                if (IsMapHex(nHexId)) output.AppendToSharedList(pRoot->GetHex(nHexId));
            }
        });
        break;
    default:
        break;
    }
    units.ClearSharedList();
    return eStatus;
}

// --- Caution entries ---

vexa::BehaviorTreeStatus CVariableGetCautionArmyInfoNode::Execute(vexa::BehaviorTreeInstance* pInstance,
                                                                  void*)
{
    const CCautionArmyUnitData* const pEntry = ReadValidRecord<CCautionArmyUnitData>(pInstance, RecordKey());
    if (!pEntry) return kBehaviorTreeFailure;
    const std::uint32_t nKey = ResultKey();
    switch (InfoCode()) {
    case 0:
        return WriteIntResult(pInstance, nKey, pEntry->GetId());
    case 1:
        return WriteIntResult(pInstance, nKey,
                              static_cast<std::int32_t>(EvaluateArmyUnitVsFoothold(pEntry->GetArmyUnit())));
    case 2:
        return WriteRecordResult(pInstance, nKey, pEntry->GetFoothold());
    case 3:
        return WriteRecordResult(pInstance, nKey, pEntry->GetArmyUnit());
    case 4:
        return WriteIntResult(pInstance, nKey, pEntry->GetEvalValue());
    default:
        return kBehaviorTreeFailure;
    }
}

vexa::BehaviorTreeStatus CVariableGetCautionTroopsInfoNode::Execute(vexa::BehaviorTreeInstance* pInstance,
                                                                    void*)
{
    CCautionTroopsData* const pEntry = ReadValidRecord<CCautionTroopsData>(pInstance, RecordKey());
    const CGorvData* const pRoot = GetGorvData();
    if (!pEntry || !pRoot) return kBehaviorTreeFailure;
    const qlib::ptr_list<CArmyUnitData*>& units = pEntry->GetArmyUnits();
    const std::uint32_t nKey = ResultKey();
    switch (InfoCode()) {
    case 0:
        return WriteIntResult(pInstance, nKey, pEntry->GetTroopsId());
    case 1: {
        const float fStrength = SumUnits(units).m_fStrength;
        pEntry->SetStrength(fStrength);
        return WriteIntResult(pInstance, nKey, static_cast<std::int32_t>(fStrength));
    }
    case 2:
        return FillListResult(pInstance, nKey, kHeapListArmyUnits, [&](HeapPointerList& output) {
            for (CArmyUnitData* const pUnit : units) output.AppendToSharedList(pUnit);
        });
    case 3:
        return WriteIntResult(pInstance, nKey, pEntry->GetStatusValue());
    case 4:
        return WriteRecordResult(pInstance, nKey, pRoot->FindFoothold(pEntry->GetFootholdId()));
    case 5: {
        const CPersonData* const pLeader = FindBestLeaderOf(units);
        if (!pLeader) {
            WriteInt(pInstance, nKey, 0);
            return kBehaviorTreeSuccess;
        }
        const std::int32_t nSoldiers = SumUnits(units).m_nSoldiers;
        return WriteIntResult(pInstance, nKey,
                              RaisedByBonus(nSoldiers, PersonBonus(pLeader, kBonusSoldiers)));
    }
    case 6:
        return WriteIntResult(pInstance, nKey, pEntry->GetEvalValue());
    case 7:
        return WriteIntResult(pInstance, nKey, SumUnits(units).m_nSoldiers);
    case 8:
        return WriteRecordResult(pInstance, nKey, pEntry->GetForce());
    default:
        return kBehaviorTreeFailure;
    }
}

// --- Formations ---

vexa::BehaviorTreeStatus CVariableGetFormationInfoNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    const CFormationData* const pFormation = ReadValidRecord<CFormationData>(pInstance, RecordKey());
    if (!pFormation) return kBehaviorTreeFailure;
    // The factor bytes (bytes E) by army-unit parameter, in code order: the
    // parameters 0, 1, 2, 4 and 3.
    static constexpr int kFactorOfCode[] = {0, 1, 2, 4, 3};
    const int nCode = InfoCode();
    if (nCode >= 0 && nCode < 5)
        return WriteIntResult(pInstance, ResultKey(), pFormation->GetParameterFactor(kFactorOfCode[nCode]));
    // Word D: the requirement the automatic composition compares.
    if (nCode == 5) return WriteIntResult(pInstance, ResultKey(), pFormation->GetRequirement());
    return kBehaviorTreeFailure;
}

// --- Lists ---

vexa::BehaviorTreeStatus CVariableGetListLengthNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    const HeapListKind nKind = GetParam(0);
    if (!IsHeapListKind(nKind)) return kBehaviorTreeFailure;
    const void* const pList = FindHeapList(KeyParam(1), nKind, pInstance);
    if (!pList) return kBehaviorTreeFailure;
    const std::uint64_t nSize = nKind == kHeapListIntegers
                                    ? static_cast<const HeapIntList*>(pList)->Size()
                                    : static_cast<const HeapPointerList*>(pList)->Size();
    return WriteIntResult(pInstance, KeyParam(2), static_cast<std::int32_t>(nSize));
}

vexa::BehaviorTreeStatus CVariableGetFindItemIndexNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    const HeapListKind nKind = GetParam(0);
    if (!IsHeapListKind(nKind)) return kBehaviorTreeFailure;
    const void* const pList = FindHeapList(KeyParam(2), nKind, pInstance);
    if (!pList) return kBehaviorTreeFailure;
    std::int32_t nPosition = 0;
    if (nKind == kHeapListIntegers) {
        std::int32_t nItem = 0;
        if (!ReadInt(pInstance, KeyParam(1), nItem)) return kBehaviorTreeFailure;
        for (const int nValue : *static_cast<const HeapIntList*>(pList)) {
            if (nValue == nItem) return WriteIntResult(pInstance, KeyParam(3), nPosition);
            ++nPosition;
        }
        return kBehaviorTreeFailure;
    }
    void* pItem = nullptr;
    if (!ReadPointer(pInstance, KeyParam(1), pItem) || !pItem) return kBehaviorTreeFailure;
    const bool bCaution = nKind == kHeapListCautionTroops || nKind == kHeapListCautionArmyUnits;
    if (!bCaution && !IsValidRecord(GetHeapListRecord(nKind, pItem))) return kBehaviorTreeFailure;
    for (const void* const pElement : *static_cast<const HeapPointerList*>(pList)) {
        if (pElement == pItem) return WriteIntResult(pInstance, KeyParam(3), nPosition);
        ++nPosition;
    }
    return kBehaviorTreeFailure;
}
