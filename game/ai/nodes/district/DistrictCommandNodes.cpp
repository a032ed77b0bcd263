#include "game/ai/nodes/district/DistrictCommandNodes.h"

#include "game/ai/nodes/district/DistrictRecordReads.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/forces/FootholdValues.h"
#include "game/rules/orders/CmdActionIssue.h"
#include "game/rules/orders/CmdActionRequests.h"
#include "game/rules/orders/PendingCommandScreens.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

using vexa::BehaviorTreeStatus;
using vexa::kBehaviorTreeFailure;
using vexa::kBehaviorTreeSuccess;
using namespace district_reads;

namespace {

// The AI's orders are never the player's.
constexpr int kNotPlayerOrder = 0;
constexpr int kNoDisplay = 0;
// What one person is rewarded with out of the prize budget.
constexpr int kPrizePerPerson = 100;
// The mode that sends an area's officer away.
constexpr int kWithdrawMode = 1;
// The highest officer group a government node names (0 is the designated
// person).
constexpr int kLastGovernmentGroup = 5;

// A record of class T that the key holds (not null); null when the key is
// absent, null, or holds a record of another kind.
template <class T> T* PresentRecord(const vexa::BehaviorTreeInstance* pInstance, std::uint32_t nKey)
{
    T* pRecord = nullptr;
    return ReadRecord(pInstance, nKey, pRecord) ? pRecord : nullptr;
}

// The command points left to a district record; 0 without one.
int PointsOf(const CDistrictData* pDistrict)
{
    return pDistrict ? pDistrict->GetPoints() : 0;
}

// The district of a person's district id (above 51: district 0).
const CDistrictData* DistrictOfPerson(const CPersonData& person)
{
    return person.GetDistrict();
}

const CDistrictData* DistrictOfFoothold(const CFootholdData* pFoothold)
{
    return pFoothold ? pFoothold->GetDistrict() : nullptr;
}

bool ListHolds(const qlib::ptr_list<IGameData*>& list, const void* pRecord)
{
    return std::find(list.begin(), list.end(), pRecord) != list.end();
}

// The persons of a person list, null elements and records of another kind
// passed over.
std::vector<CPersonData*> PersonsOf(const HeapPointerList& list)
{
    std::vector<CPersonData*> persons;
    for (void* const pElement : list) {
        if (CPersonData* const pPerson = RecordOf<CPersonData>(pElement)) persons.push_back(pPerson);
    }
    return persons;
}

std::int32_t ClampToInt(std::int64_t nValue)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(nValue, INT32_MIN, INT32_MAX));
}

int PostHolder(const CCityData& city, bool bFirstPost)
{
    return bFirstPost ? city.GetFirstPostHolder() : city.GetSecondPostHolder();
}

} // namespace

BehaviorTreeStatus CCommandExecutionEmployNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    CPersonData* const pExecutor = ValidRecord<CPersonData>(pInstance, KeyParam(0));
    CPersonData* const pTarget = ValidRecord<CPersonData>(pInstance, KeyParam(1));
    if (!pExecutor || !pTarget) return kBehaviorTreeFailure;
    EmployOrderRequest request;
    request.m_pTarget = pTarget;
    request.m_pExecutor = pExecutor;
    IssueEmployOrder(request, kNotPlayerOrder);
    return kBehaviorTreeSuccess;
}

BehaviorTreeStatus CCommandExecutionGovernmentNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    const CPersonData* const pPerson = ValidRecord<CPersonData>(pInstance, KeyParam(2));
    const CDistrictData* const pDistrict = ValidRecord<CDistrictData>(pInstance, KeyParam(0));
    const CGorvData* const pRoot = GetGorvData();
    if (!pPerson || !pDistrict || !pRoot) return kBehaviorTreeFailure;
    // The tree gives groups 0..5; any other value would name a list outside
    // the five groups.
    const int nGroup = GetParam(1);
    if (nGroup < 0 || nGroup > kLastGovernmentGroup) return kBehaviorTreeFailure;
    CForceData* const pForce = pRoot->GetForce(pDistrict->GetForceId());
    if (!pForce) return kBehaviorTreeFailure;
    const int nPersonId = pPerson->GetPersonId();
    const int nCurrent = pForce->GetStrategist();

    OfficerGroupRequest request;
    request.m_pForce = pForce;
    request.m_nStrategistId = nGroup == 0 ? nPersonId : (nCurrent == nPersonId ? 0 : nCurrent);
    std::array<std::vector<int>, CForceData::kGroupCount> groups;
    for (int g = 0; g < CForceData::kGroupCount; ++g) {
        std::vector<int>& group = groups[static_cast<std::size_t>(g)];
        for (int nSlot = 0; nSlot < CForceData::kGroupSlots; ++nSlot) {
            const int nId = pForce->GetGroupPerson(g, nSlot);
            if (nId == 0 || nId == nPersonId || nId == request.m_nStrategistId) continue;
            if (std::find(group.begin(), group.end(), nId) == group.end()) group.push_back(nId);
        }
    }
    if (nGroup > 0) {
        std::vector<int>& group = groups[static_cast<std::size_t>(nGroup - 1)];
        // A full group has no last place for him: the request would drop
        // him from every group while the node reported him placed.
        if (static_cast<int>(group.size()) >= CForceData::kGroupSlots) return kBehaviorTreeFailure;
        group.push_back(nPersonId);
    }
    for (std::size_t g = 0; g < groups.size(); ++g) {
        for (const int nId : groups[g]) request.m_groups[g].Append(nId);
    }
    request.Apply(kNoDisplay);
    return kBehaviorTreeSuccess;
}

void CCommandExecutionMerchantNode::Initialize(const std::int32_t* pWords, std::int32_t nCount)
{
    if (!pWords || nCount <= 0) return;
    CopyParameterWords(m_anParams.data(), nCount == 5 ? 5 : 4, pWords, nCount);
}

// Mode not 0 sells food: wanted = min(r x second balance / 10, -first
// balance), each merchant selling at most what MaxExchangeAmountA allows.
// Mode 0 buys food: wanted = min(first balance / r x 10, -second balance),
// each merchant buying at most MaxExchangeAmountB / r x 10 and paying
// r x m / 10. Every division truncates, in the order written.
BehaviorTreeStatus CCommandExecutionMerchantNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    CFootholdData* const pCity = ValidRecord<CFootholdData>(pInstance, KeyParam(0));
    if (!pCity || pCity->GetFootholdId() > record_ids::kMaxCity) return kBehaviorTreeFailure;
    const std::int64_t nFirst = IntOr(pInstance, 2, 0);
    const std::int64_t nSecond = IntOr(pInstance, 3, 0);
    int nMessageId = 0;
    if (!CanIssueScreenCommand(ECommandScreenTest::HasCommandCandidates, pCity, nullptr, nMessageId, 0))
        return kBehaviorTreeFailure;
    const auto* const pList =
        static_cast<const HeapPointerList*>(FindHeapList(KeyParam(4), kHeapListPersons, pInstance));
    if (!pList || pList->IsEmpty()) return kBehaviorTreeFailure;
    qlib::ptr_list<IGameData*> available;
    CollectScreenCandidates(ECommandScreenList::CityAvailablePersons, pCity, nullptr, available, 0);
    CCityData* const pTrading = pCity->GetCity();
    const std::int64_t r = pTrading ? pTrading->GetExchangeRate() : 0;
    // A rate of 0 would divide by zero; such a city does not trade.
    if (r == 0) return kBehaviorTreeFailure;
    const bool bSell = GetParam(1) != 0;
    if (bSell ? nFirst > 0 : nSecond > 0) return kBehaviorTreeFailure;
    std::int64_t nWanted = bSell ? std::min(r * nSecond / 10, -nFirst) : std::min(nFirst / r * 10, -nSecond);
    const CDistrictData* const pDistrict = DistrictOfFoothold(pCity);
    for (CPersonData* const pPerson : PersonsOf(*pList)) {
        if (nWanted <= 0) break;
        if (!ListHolds(available, pPerson)) continue;
        if (PointsOf(pDistrict) <= 0) break;
        const std::int64_t nLimit =
            bSell ? MaxExchangeAmountA(pTrading, pPerson) : MaxExchangeAmountB(pTrading, pPerson) / r * 10;
        const std::int64_t m = std::min(nWanted, nLimit);
        if (m > 0) {
            MerchantRequest request;
            request.m_nAmount = ClampToInt(bSell ? m : r * m / 10);
            request.m_nBuy = bSell ? 0 : 1;
            request.m_pFoothold = pTrading;
            request.m_pPerson = pPerson;
            request.Execute();
            nWanted -= m;
        }
    }
    return kBehaviorTreeSuccess;
}

BehaviorTreeStatus CCommandExecutionMoveNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    CFootholdData* const pCurrent = ValidRecord<CFootholdData>(pInstance, KeyParam(0));
    CPersonData* const pPerson = ValidRecord<CPersonData>(pInstance, KeyParam(1));
    CFootholdData* const pDestination = ValidRecord<CFootholdData>(pInstance, KeyParam(2));
    if (!pCurrent || !pPerson || !pDestination) return kBehaviorTreeFailure;
    // A person's location code of a city or gate is its foothold id.
    if (pPerson->GetLocationCode() != pCurrent->GetFootholdId() || pPerson->IsEngaged())
        return kBehaviorTreeFailure;
    MoveOrderRequest request;
    request.m_persons.AppendToSharedList(pPerson);
    request.m_nStartHexId = pCurrent->GetHexId();
    request.m_pDestination = pDestination;
    IssueMovePersonOrder(request, kNotPlayerOrder);
    return kBehaviorTreeSuccess;
}

BehaviorTreeStatus CCommandExecutionPrizeNode::Execute(vexa::BehaviorTreeInstance* pInstance, void* pAgent)
{
    const CDistrictData* const pDistrict = district_frame::DistrictOf(pInstance, pAgent);
    CFootholdData* const pSeat = pDistrict ? pDistrict->GetSeatFoothold() : nullptr;
    std::int32_t nBudget = 0;
    if (!pSeat || !node_reads::ReadInt(pInstance, KeyParam(1), nBudget)) return kBehaviorTreeFailure;
    const auto* const pList =
        static_cast<const HeapPointerList*>(FindHeapList(KeyParam(0), kHeapListPersons, pInstance));
    if (!pList) return kBehaviorTreeFailure;
    std::int64_t n = std::min<std::int64_t>(nBudget, pSeat->GetGold());
    PersonListRequest request;
    for (const CPersonData* const pPerson : PersonsOf(*pList)) {
        n -= kPrizePerPerson;
        if (n <= 0) break;
        request.m_persons.Append(pPerson->GetPersonId());
    }
    if (request.m_persons.IsEmpty()) return kBehaviorTreeFailure;
    request.m_pFoothold = pSeat;
    request.Execute();
    return kBehaviorTreeSuccess;
}

void CDomesticOfficerSetNode::Initialize(const std::int32_t* pWords, std::int32_t nCount)
{
    if (!pWords || nCount <= 0) return;
    CopyParameterWords(m_anParams.data(), nCount == 3 ? 3 : 2, pWords, nCount);
}

// The assignment the area keeps is the mode the officer request gives it
// (the area's assignment kind).
BehaviorTreeStatus CDomesticOfficerSetNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    CAreaData* const pArea = PresentRecord<CAreaData>(pInstance, KeyParam(0));
    const CPersonData* const pPerson = PresentRecord<CPersonData>(pInstance, KeyParam(1));
    if (!pArea || !pPerson || KeyParam(2) == 0) return kBehaviorTreeFailure;
    const std::int32_t v = IntOr(pInstance, 2, 0);
    if (v == 0) return kBehaviorTreeFailure;
    if (pArea->GetPerson() == pPerson->GetPersonId() && pArea->GetAssignmentKind() == v)
        return kBehaviorTreeSuccess;
    if (PointsOf(DistrictOfPerson(*pPerson)) < immediate_command::kAreaOfficerCost)
        return kBehaviorTreeFailure;
    if (IsValidRecord(pArea) && IsValidRecord(pPerson)) {
        MultiTargetRequest request;
        request.AddTarget(pArea, pPerson->GetPersonId(), v);
        request.ApplyTargets();
    }
    return kBehaviorTreeSuccess;
}

BehaviorTreeStatus CDomesticOfficerRemoveNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    CAreaData* const pArea = ValidRecord<CAreaData>(pInstance, KeyParam(0));
    if (!pArea) return kBehaviorTreeFailure;
    if (pArea->GetPerson() == 0) return kBehaviorTreeSuccess;
    if (PointsOf(DistrictOfFoothold(pArea->GetCity())) < immediate_command::kAreaOfficerCost)
        return kBehaviorTreeFailure;
    MultiTargetRequest request;
    request.AddTarget(pArea, 0, kWithdrawMode);
    request.ApplyTargets();
    return kBehaviorTreeSuccess;
}

template <bool bFirstPost>
BehaviorTreeStatus CCityPostOfficerSetNode<bFirstPost>::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    CCityData* const pCity = PresentRecord<CCityData>(pInstance, KeyParam(0));
    const CPersonData* const pPerson = PresentRecord<CPersonData>(pInstance, KeyParam(1));
    if (!pCity || !pPerson) return kBehaviorTreeFailure;
    if (PostHolder(*pCity, bFirstPost) == pPerson->GetPersonId()) return kBehaviorTreeSuccess;
    const int nCost = bFirstPost ? immediate_command::kFirstPostCost : immediate_command::kSecondPostCost;
    if (PointsOf(DistrictOfPerson(*pPerson)) < nCost) return kBehaviorTreeFailure;
    if (!IsValidRecord(pCity) || !IsValidRecord(pPerson)) return kBehaviorTreeSuccess;
    CityPostRequest request;
    request.m_pCity = pCity;
    request.m_nPersonId = pPerson->GetPersonId();
    const int nDone = bFirstPost ? request.AppointFirstPost() : request.AppointSecondPost();
    return node_reads::StatusOf(nDone != 0);
}

template <bool bFirstPost>
BehaviorTreeStatus CCityPostOfficerRemoveNode<bFirstPost>::Execute(vexa::BehaviorTreeInstance* pInstance,
                                                                   void*)
{
    CCityData* const pCity = PresentRecord<CCityData>(pInstance, KeyParam(0));
    if (!pCity) return kBehaviorTreeFailure;
    if (PostHolder(*pCity, bFirstPost) == 0) return kBehaviorTreeSuccess;
    const int nCost = bFirstPost ? immediate_command::kFirstPostCost : immediate_command::kSecondPostCost;
    if (PointsOf(DistrictOfFoothold(pCity)) < nCost) return kBehaviorTreeFailure;
    if (IsValidRecord(pCity)) {
        CityPostRequest request;
        request.m_pCity = pCity;
        request.m_nPersonId = 0;
        if (bFirstPost)
            request.AppointFirstPost();
        else
            request.AppointSecondPost();
    }
    return kBehaviorTreeSuccess;
}

template class CCityPostOfficerSetNode<true>;
template class CCityPostOfficerSetNode<false>;
template class CCityPostOfficerRemoveNode<true>;
template class CCityPostOfficerRemoveNode<false>;
