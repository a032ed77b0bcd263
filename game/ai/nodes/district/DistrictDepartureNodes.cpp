#include "game/ai/nodes/district/DistrictDepartureNodes.h"

#include "game/ai/eval/AiRecordEvaluations.h"
#include "game/ai/nodes/district/DistrictRecordReads.h"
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
#include "game/rules/armies/ArmyUnitCreation.h"
#include "game/rules/forces/FootholdValues.h"
#include "game/rules/forces/ForceRelations.h"
#include "game/rules/map/HexRouteSearch.h"
#include "game/rules/map/MapRules.h"
#include "game/rules/orders/CmdActionRequests.h"

#include <algorithm>
#include <vector>

using vexa::BehaviorTreeStatus;
using vexa::kBehaviorTreeFailure;
using vexa::kBehaviorTreeSuccess;
using namespace district_reads;
using record_ids::kNoHex;

namespace {

// Target kinds of a departure's order.
constexpr int kTargetCity = 5;
constexpr int kTargetGate = 6;
constexpr int kTargetHex = 9;
constexpr int kTargetMapObject = 11;
constexpr int kTargetArmyUnit = 27;
// The order kinds the departure and transport nodes name.
constexpr int kMoveOrder = 1;
constexpr int kCityOrder = 2;
constexpr int kGateOrder = 3;
// A transport's kinds of target.
constexpr int kTransportToCity = 2;
constexpr int kTransportToGate = 3;
// The unit mode a transport departs in.
constexpr int kTransportUnitMode = 1;
// Taking an area: the troops' purpose, the two formations an officer may
// lead there (the first preferred), the fewest soldiers worth sending, the
// engage setting and the order text setting of the unit.
constexpr int kTakeAreaPurpose = 21;
constexpr int kFirstFormation = 1;
constexpr int kSecondFormation = 2;
constexpr int kMinAreaSoldiers = 1000;
constexpr int kTakeAreaEngage = 1;
constexpr int kTakeAreaOrderText = 2;
// The route search of the area departure: terrain costs, in route buffer 2.
constexpr int kAreaRouteBuffer = 2;
// A facility of this kind is built on two hexes.
constexpr int kTwoHexFacilityKind = 3;
// Formation ids past this have no bit in a tactics' formation mask.
constexpr int kLastMaskFormation = 20;
// The highest person id a troops record keeps as its leader.
constexpr int kLastLeaderId = 5999;
constexpr int kMaxWord = 65535;

bool CanLead(const CPersonData& person, int nFormation)
{
    return (person.GetFormationMask() & (1u << nFormation)) != 0;
}

int ClampWord(int nValue)
{
    return std::clamp(nValue, 0, kMaxWord);
}

// The relay hex as a troops record keeps it: none stays none, anything
// else is kept on the map.
int RelayHex(int nHexId)
{
    return nHexId == kNoHex ? kNoHex : std::clamp(nHexId, 0, record_ids::kMaxHex);
}

void SetTroopsLeader(CTroopsData& troops, int nLeaderId)
{
    if (nLeaderId <= kLastLeaderId) troops.SetLeaderId(nLeaderId);
}

// The troops of a unit; null for a unit without troops (troops 0 is never
// written).
CTroopsData* OwnTroops(const CArmyUnitData& unit)
{
    CTroopsData* const pTroops = unit.GetTroops();
    return pTroops && pTroops->GetId() != 0 ? pTroops : nullptr;
}

// The request of a departure before any node fills it: every word 0, the
// route and the build hexes none, no target.
ArmyUnitRequest EmptyDeparture()
{
    return ArmyUnitRequest{};
}

// The first area on the route that the target's force owns and that is
// neither terrain 17 nor a city's own area.
const CAreaData* FirstAreaToTake(const HexRoute& route, int nTargetForce)
{
    const CGorvData* const pRoot = GetGorvData();
    for (int n = 0; pRoot && n < route.m_nCount; ++n) {
        const CHexData* const pHex = pRoot->GetHex(route.m_pHexes[n]);
        const CAreaData* const pArea = pHex ? pHex->GetArea() : nullptr;
        if (!IsValidRecord(pArea) || pArea->IsHexTerrain17() || pArea->IsCityHexArea()) continue;
        const CForceData* const pOwner = pArea->GetForce();
        if (pOwner && pOwner->GetId() == nTargetForce) return pArea;
    }
    return nullptr;
}

// A unit of the home foothold already belongs to troops taking the area.
bool IsAreaBeingTaken(const CFootholdData& home, int nAreaHexId)
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return false;
    for (const CArmyUnitData* const pUnit : pRoot->GetArmyUnitList()) {
        if (!pUnit || pUnit->GetHomeFootholdId() != home.GetFootholdId()) continue;
        const CTroopsData* const pTroops = OwnTroops(*pUnit);
        if (pTroops && pTroops->GetPurpose() == kTakeAreaPurpose && pTroops->GetTargetIndex() == nAreaHexId)
            return true;
    }
    return false;
}

bool IsGateFootholdId(int nId)
{
    return nId >= record_ids::kFirstGateFootholdId && nId <= record_ids::kMaxFootholdId;
}

// The target of a departure's order kind, from the record under the target
// key; false when the order kind needs a record the key does not hold.
bool FillDepartureTarget(const vexa::BehaviorTreeInstance* pInstance, std::uint32_t nTargetKey,
                         std::uint32_t nFacilityKey, std::uint32_t nSecondHexKey, ArmyUnitRequest& request)
{
    void* pEntry = nullptr;
    node_reads::ReadPointer(pInstance, nTargetKey, pEntry);
    const IGameData* const pTarget = RecordOf<IGameData>(pEntry);
    const auto* const pFoothold = dynamic_cast<const CFootholdData*>(pTarget);
    const int nFootholdId = pFoothold ? pFoothold->GetFootholdId() : 0;
    const auto SetTarget = [&request](int nKind, int nIndex) {
        request.m_nTargetKind = nKind;
        request.m_nTargetIndex = nIndex;
    };
    switch (request.m_nOrderKind) {
    case 1:
        if (const auto* const pHex = dynamic_cast<const CHexData*>(pTarget))
            SetTarget(kTargetHex, pHex->GetId());
        else if (const auto* const pArea = dynamic_cast<const CAreaData*>(pTarget))
            SetTarget(kTargetHex, pArea->GetCentreHexId());
        else if (const auto* const pCity = dynamic_cast<const CCityData*>(pTarget))
            SetTarget(kTargetCity, pCity->GetFootholdId());
        return true;
    case 2:
    case 4:
        SetTarget(kTargetCity, nFootholdId <= record_ids::kMaxCity ? nFootholdId : 0);
        return true;
    case 3:
    case 5:
        SetTarget(kTargetGate,
                  IsGateFootholdId(nFootholdId) ? nFootholdId - record_ids::kGateFootholdIdOffset : 0);
        return true;
    case 6:
    case 10: {
        const auto* const pObject = dynamic_cast<const CObjectData*>(pTarget);
        SetTarget(kTargetMapObject, pObject ? pObject->GetId() : 0);
        return true;
    }
    case 7: {
        const auto* const pUnit = dynamic_cast<const CArmyUnitData*>(pTarget);
        if (!IsValidRecord(pUnit)) return false;
        SetTarget(kTargetArmyUnit, pUnit->GetId());
        return true;
    }
    case 8: {
        // Building a facility: the hex to build on, the facility, and for a
        // facility of two hexes the second hex (the first again without
        // one).
        const auto* const pHex = dynamic_cast<const CHexData*>(pTarget);
        const CFacilityData* const pFacility = ValidRecord<CFacilityData>(pInstance, nFacilityKey);
        if (!IsValidRecord(pHex) || !pFacility) return false;
        SetTarget(kTargetHex, pHex->GetId());
        request.m_nWorkHexId = pHex->GetId();
        request.m_nBuildFacilityId = pFacility->GetId();
        if (pFacility->GetKind() == kTwoHexFacilityKind) {
            const CHexData* const pSecond = ValidRecord<CHexData>(pInstance, nSecondHexKey);
            request.m_nBuildGoalHexId = (pSecond ? pSecond : pHex)->GetId();
        }
        return true;
    }
    case 14: {
        const auto* const pHex = dynamic_cast<const CHexData*>(pTarget);
        if (!IsValidRecord(pHex)) return false;
        SetTarget(kTargetHex, pHex->GetId());
        return true;
    }
    default:
        return true;
    }
}

// A leader who may depart for the agent: valid, of the agent's force, with
// a command left in his district (above 51: district 0).
CPersonData* DepartingLeader(const vexa::BehaviorTreeInstance* pInstance, void* pAgent, std::uint32_t nKey)
{
    CPersonData* const pLeader = ValidRecord<CPersonData>(pInstance, nKey);
    if (!pLeader) return nullptr;
    const CDistrictData* const pDistrict = pLeader->GetDistrict();
    if (!pDistrict || pDistrict->GetPoints() == 0) return nullptr;
    return district_frame::ForceIdOf(pInstance, pAgent) == pLeader->GetForceId() ? pLeader : nullptr;
}

bool IsAmong(const qlib::ptr_list<CPersonData*>& persons, const CPersonData* pPerson)
{
    return std::find(persons.begin(), persons.end(), pPerson) != persons.end();
}

// The purpose target of new troops: the id of the record the purpose names
// (0 when the key holds no valid record of that kind); -1 for a purpose
// that keeps its target.
int PurposeTarget(const vexa::BehaviorTreeInstance* pInstance, std::uint32_t nKey, int nPurpose)
{
    switch (nPurpose) {
    case 0:
    case 2:
    case 8:
    case 9:
    case 10:
    case 11:
    case 12: {
        const CFootholdData* const pFoothold = ValidRecord<CFootholdData>(pInstance, nKey);
        return pFoothold ? ClampWord(pFoothold->GetFootholdId()) : 0;
    }
    case 1:
    case 19: {
        const CCautionTroopsData* const pEntry = ValidRecord<CCautionTroopsData>(pInstance, nKey);
        return pEntry ? ClampWord(pEntry->GetId()) : 0;
    }
    case 3:
    case 13:
    case 14:
    case 15:
    case 16:
    case 21: {
        const CAreaData* const pArea = ValidRecord<CAreaData>(pInstance, nKey);
        return pArea ? ClampWord(pArea->GetId()) : 0;
    }
    case 4:
    case 20: {
        const CObjectData* const pObject = ValidRecord<CObjectData>(pInstance, nKey);
        return pObject ? ClampWord(pObject->GetId()) : 0;
    }
    case 5:
    case 6:
    case 7: {
        const CHexData* const pHex = ValidRecord<CHexData>(pInstance, nKey);
        return pHex ? ClampWord(pHex->GetId()) : 0;
    }
    default:
        return -1;
    }
}

} // namespace

BehaviorTreeStatus CCommandAreaTryGetDepartureNode::Execute(vexa::BehaviorTreeInstance* pInstance,
                                                            void* pAgent)
{
    CFootholdData* const pHome = ValidRecord<CFootholdData>(pInstance, KeyParam(0));
    const CFootholdData* const pTarget = ValidRecord<CFootholdData>(pInstance, KeyParam(1));
    const CDistrictData* const pDistrict = district_frame::DistrictOf(pInstance, pAgent);
    if (!pHome || !pTarget || !pDistrict || pDistrict->GetPoints() == 0) return kBehaviorTreeFailure;
    if (!IsForceHostileTo(pHome->GetForceId(), pTarget->GetForceId())) return kBehaviorTreeFailure;

    HexRoute route;
    InitHexRouteRecord(route);
    const HexPathSearchContext context;
    const std::int32_t nWaypoint = pTarget->GetHexId();
    if (!BuildHexRouteThroughWaypoints(route, context, pHome->GetHexId(), &nWaypoint, 1,
                                       hex_search::kTerrainCost, kAreaRouteBuffer))
        return kBehaviorTreeFailure;
    const CAreaData* const pGoal = FirstAreaToTake(route, pTarget->GetForceId());
    if (!pGoal) return kBehaviorTreeFailure;
    const int nGoalHex = pGoal->GetCentreHexId();

    qlib::ptr_list<CPersonData*> persons;
    if (CollectFootholdPersons(pHome, persons) == 0) return kBehaviorTreeFailure;
    // The last sort ranks first: leaders of formation 1, then of formation
    // 2, then by ability 0 + 1, then by command limit.
    SortPersonsByCommandLimit(persons);
    SortPersonsByAbility01Desc(persons);
    SortPersonsByFormationBit(persons, kSecondFormation);
    SortPersonsByFormationBit(persons, kFirstFormation);
    if (IsAreaBeingTaken(*pHome, nGoalHex)) return kBehaviorTreeFailure;

    const auto itLeader = std::find_if(persons.begin(), persons.end(), [](const CPersonData* pPerson) {
        return pPerson && (CanLead(*pPerson, kFirstFormation) || CanLead(*pPerson, kSecondFormation));
    });
    if (itLeader == persons.end()) return kBehaviorTreeFailure;
    CPersonData& leader = **itLeader;
    const int nSoldiers = std::min(pHome->GetSoldiers(), leader.GetCommandLimit());
    if (nSoldiers < kMinAreaSoldiers) return kBehaviorTreeFailure;

    const CGorvData* const pRoot = GetGorvData();
    const CForceData* const pForce = district_frame::ForceOf(pInstance, pAgent);
    const int nFormation = CanLead(leader, kFirstFormation) ? kFirstFormation : kSecondFormation;
    ArmyUnitRequest request = EmptyDeparture();
    request.m_nLeaderId = leader.GetPersonId();
    request.m_nSoldiers = nSoldiers;
    request.m_nLandFormation = nFormation;
    request.m_nWaterFormation = pForce ? pForce->GetWaterFormationId() : 0;
    request.m_nOrderKind = kMoveOrder;
    request.m_nTargetKind = kTargetHex;
    request.m_nTargetIndex = nGoalHex;
    request.m_nEngageMode = kTakeAreaEngage;
    request.m_nOrderTextIndex = kTakeAreaOrderText;
    FillDepartureTactics(&leader, pRoot ? pRoot->GetFormation(nFormation) : nullptr, request);
    ApplyDepartureBehaviourByPersonality(leader, request);

    CArmyUnitData* const pUnit = DepartArmyUnit(request, 1);
    if (!pUnit) return kBehaviorTreeFailure;
    CTroopsData* const pTroops = OwnTroops(*pUnit);
    if (pTroops) SetTroopsLeader(*pTroops, leader.GetPersonId());
    pUnit->SetOrderKind(kMoveOrder);
    pUnit->SetTarget(kTargetHex, nGoalHex);
    const CPersonData* const pUnitLeader = pUnit->GetLeaderPerson();
    const CDistrictData* const pLeaderDistrict = pUnitLeader ? pUnitLeader->GetDistrict() : nullptr;
    if (pTroops && pLeaderDistrict && pLeaderDistrict->GetPoints() > 0) {
        pTroops->SetPurpose(kTakeAreaPurpose);
        pTroops->SetTargetIndex(nGoalHex);
        pTroops->SetWaypoint(0, RelayHex(nGoalHex));
    }
    return kBehaviorTreeSuccess;
}

void CDepartureNode::Initialize(const std::int32_t* pWords, std::int32_t nCount)
{
    if (!pWords || nCount <= 0) return;
    // Words 0..9 are parameters 1..10; word 10 is skipped; words 11..13 are
    // parameters 12..14.
    CopyParameterWords(m_anParams.data(), 10, pWords, nCount);
    if (nCount > 11) CopyParameterWords(m_anParams.data() + 11, 3, pWords + 11, nCount - 11);
}

BehaviorTreeStatus CDepartureNode::Execute(vexa::BehaviorTreeInstance* pInstance, void* pAgent)
{
    CPersonData* const pLeader = DepartingLeader(pInstance, pAgent, KeyParam(0));
    if (!pLeader) return kBehaviorTreeFailure;
    ArmyUnitRequest request = EmptyDeparture();
    request.m_nLeaderId = pLeader->GetPersonId();
    request.m_nSoldiers = IntOr(pInstance, 1, 0);
    const CFormationData* const pFormation = ValidRecord<CFormationData>(pInstance, KeyParam(2));
    const CForceData* const pForce = pLeader->GetForce();
    if (!pFormation || !IsValidRecord(pForce)) return kBehaviorTreeFailure;
    request.m_nLandFormation = pFormation->GetId();
    request.m_nWaterFormation = pForce->GetWaterFormationId();

    const auto* const pTactics =
        static_cast<const HeapPointerList*>(FindHeapList(KeyParam(3), kHeapListTactics, pInstance));
    if (!pTactics) return kBehaviorTreeFailure;
    const int nFormationId = pFormation->GetId();
    std::size_t nTaken = 0;
    for (void* const pElement : *pTactics) {
        if (nTaken == request.m_tactics.size() || nFormationId > kLastMaskFormation) break;
        const CTacticsData* const pTactic = RecordOf<CTacticsData>(pElement);
        if (pTactic && (pTactic->GetFormationMask() & (1u << nFormationId)) != 0)
            request.m_tactics[nTaken++] = pTactic->GetId();
    }

    request.m_nOrderKind = GetParam(4);
    if (!FillDepartureTarget(pInstance, KeyParam(5), KeyParam(12), KeyParam(13), request))
        return kBehaviorTreeFailure;
    const CGorvData* const pRoot = GetGorvData();
    const CFootholdData* const pHome = pRoot ? pRoot->FindFoothold(pLeader->GetHomeFootholdId()) : nullptr;
    if (!pHome || pHome->GetGold() < pFormation->GetStockCost()) return kBehaviorTreeFailure;

    request.m_nEngageMode = GetParam(6);
    request.m_nHoldFlag = GetParam(7) != 0 ? 1 : 0;
    request.m_nLineFlag = GetParam(8) != 0 ? 1 : 0;
    request.m_nOrderTextIndex = GetParam(9);
    ApplyDepartureBehaviourByPersonality(*pLeader, request);

    qlib::ptr_list<CPersonData*> persons;
    CollectFootholdPersons(pHome, persons);
    if (!IsAmong(persons, pLeader)) return kBehaviorTreeFailure;
    CArmyUnitData* const pUnit = DepartArmyUnit(request, 1);
    const bool bStored = node_reads::WritePointer(pInstance, KeyParam(11), pUnit);
    return node_reads::StatusOf(bStored && IsValidRecord(pUnit));
}

BehaviorTreeStatus CDepartureTransportNode::Execute(vexa::BehaviorTreeInstance* pInstance, void* pAgent)
{
    const CPersonData* const pLeader = DepartingLeader(pInstance, pAgent, KeyParam(0));
    if (!pLeader) return kBehaviorTreeFailure;
    TransportRequest request;
    request.m_nLeaderId = pLeader->GetPersonId();
    request.m_nSoldiers = IntOr(pInstance, 1, 0);
    request.m_nStock = IntOr(pInstance, 2, 0);
    request.m_nSecondStock = IntOr(pInstance, 3, 0);
    request.m_nTransportFlag = GetParam(6);
    request.m_nOrderTextIndex = kTransportUnitMode;
    const CFootholdData* const pTarget = ValidRecord<CFootholdData>(pInstance, KeyParam(5));
    const int nId = pTarget ? pTarget->GetFootholdId() : 0;
    switch (GetParam(4)) {
    case kTransportToCity:
        if (pTarget && nId <= record_ids::kMaxCity) {
            request.m_nOrderKind = kCityOrder;
            request.m_nTargetKind = kTargetCity;
            request.m_nTargetIndex = nId;
        }
        break;
    case kTransportToGate:
        if (pTarget && IsGateFootholdId(nId)) {
            request.m_nOrderKind = kGateOrder;
            request.m_nTargetKind = kTargetGate;
            request.m_nTargetIndex = nId - record_ids::kGateFootholdIdOffset;
        }
        break;
    default:
        return kBehaviorTreeFailure;
    }
    // A target not of the kind leaves order kind 0, which the creation
    // refuses.
    CArmyUnitData* const pUnit = CreateTransportUnitFromRequest(request);
    if (!IsValidRecord(pUnit)) return kBehaviorTreeFailure;
    pUnit->SetNextHex(kNoHex);
    return kBehaviorTreeSuccess;
}

void CDepartureTroopsCreateNode::Initialize(const std::int32_t* pWords, std::int32_t nCount)
{
    if (!pWords || nCount <= 0) return;
    CopyParameterWords(m_anParams.data(), nCount == 3 ? 3 : 4, pWords, nCount);
}

BehaviorTreeStatus CDepartureTroopsCreateNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    const auto* const pList =
        static_cast<const HeapPointerList*>(FindHeapList(KeyParam(0), kHeapListArmyUnits, pInstance));
    if (!pList || pList->IsEmpty()) return kBehaviorTreeFailure;
    std::vector<CArmyUnitData*> units;
    for (void* const pElement : *pList) units.push_back(RecordOf<CArmyUnitData>(pElement));
    if (std::any_of(units.begin(), units.end(),
                    [](const CArmyUnitData* pUnit) { return pUnit && pUnit->GetCampaignId() != 0; }))
        return kBehaviorTreeFailure;
    // The new troops need a record: one free now, or one the dissolving of
    // a unit's single-unit troops frees. Without one nothing is changed, so
    // the units never lose their troops for nothing.
    const bool bRecordFreed = std::any_of(units.begin(), units.end(), [](const CArmyUnitData* pUnit) {
        const CTroopsData* const pTroops = pUnit ? OwnTroops(*pUnit) : nullptr;
        return pTroops && CountTroopsArmyUnits(*pTroops) == 1;
    });
    if (!bRecordFreed && !FindFreeTroopsRecord()) return kBehaviorTreeFailure;

    qlib::ptr_list<CArmyUnitData*> joining;
    for (CArmyUnitData* const pUnit : units) {
        if (!pUnit) continue;
        joining.AppendToSharedList(pUnit);
        CTroopsData* const pTroops = OwnTroops(*pUnit);
        if (!pTroops) continue;
        if (CountTroopsArmyUnits(*pTroops) == 1) {
            DissolveTroops(pTroops);
        } else if (pTroops->GetLeaderId() == pUnit->GetLeader()) {
            qlib::ptr_list<CArmyUnitData*> members;
            pTroops->GetArmyUnits(members);
            const auto itOther =
                std::find_if(members.begin(), members.end(), [&](const CArmyUnitData* pMember) {
                    return pMember && pMember->GetLeader() != pUnit->GetLeader();
                });
            if (itOther != members.end()) SetTroopsLeader(*pTroops, (*itOther)->GetLeader());
        }
    }
    CTroopsData* const pNew = CreateTroopsForArmyUnits(joining);
    if (!pNew) return kBehaviorTreeFailure;
    if (const CArmyUnitData* const pFirst = units.front(); IsValidRecord(pFirst))
        SetTroopsLeader(*pNew, pFirst->GetLeader());
    const int nPurpose = ClampWord(GetParam(1));
    pNew->SetPurpose(nPurpose);
    if (const int nTarget = PurposeTarget(pInstance, KeyParam(2), nPurpose); nTarget >= 0)
        pNew->SetTargetIndex(nTarget);
    if (IsValidRecord(pNew) && GetParam(3) != 0) node_reads::WritePointer(pInstance, KeyParam(3), pNew);
    return kBehaviorTreeSuccess;
}

BehaviorTreeStatus CGetUnusedTroopsIndexNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    const CTroopsData* const pFree = FindFreeTroopsRecord();
    if (!pFree) return kBehaviorTreeFailure;
    return node_reads::StatusOf(node_reads::WriteInt(pInstance, KeyParam(0), pFree->GetId()));
}
