#include "game/rules/orders/CmdActionIssue.h"

#include "game/data/archive/UnionData.h"
#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/ItemData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RuleHooks.h"
#include "game/rules/battle/PendingArmyEncounter.h"
#include "game/rules/orders/CmdActionKinds.h"
#include "game/rules/orders/CmdActionRegistry.h"
#include "game/rules/orders/CmdActionSupport.h"
#include "game/rules/orders/CommandForecast.h"
#include "game/rules/persons/PersonServices.h"

#include <algorithm>

namespace {

using cmd_support::BuildCmdActionRoute;
using cmd_support::IsMainOrRulerDistrictAction;
using cmd_support::PersonIdOf;
using cmd_support::Root;

// An army unit of this kind (a transport) does not keep its leader from
// leaving.
constexpr int kTransportUnitKind = 2;

// What the executor's force keeps as the action's rate: the forecast's
// value when its strategist never errs, else -1 (the kind rolls at its
// end).
std::int32_t RateKeptAtIssue(const CForceData* pForce, int nKind, const SCommandProposalTerms* pTerms,
                             int nActorId, int nTargetId, int nExtraId)
{
    if (!IsValidRecord(pForce) || pForce->GetStrategistRate() < cmd_issue::kFullStrategistRate) return -1;
    return EvaluateCommandForecast(pForce, nKind, pTerms, nActorId, nTargetId, nExtraId).m_nValue;
}

// The rate as the forecast computes it, whatever the strategist.
std::int32_t ComputedRate(const CForceData* pForce, int nKind, int nActorId, int nTargetId)
{
    return EvaluateCommandForecast(pForce, nKind, nullptr, nActorId, nTargetId, 0).m_nValue;
}

void Today(GameDate& date)
{
    const CGorvData* const pRoot = Root();
    const CWorldData* const pWorld = pRoot ? pRoot->GetWorldState() : nullptr;
    if (pWorld) CopyGameDate(date, pWorld->GetCurrentDate());
}

// Today plus whole days (the hour kept).
GameDate TodayPlus(int nDays)
{
    GameDate date{};
    Today(date);
    AddHoursToGameDate(date, std::max(nDays, 0) * 24);
    return date;
}

// The fixed dates of a stay: start today, end after the days.
void DateStay(CCmdActionStay& action, int nDays)
{
    GameDate start{};
    Today(start);
    action.SetStartDate(start);
    action.SetEndDate(TodayPlus(nDays));
}

int HexIdOf(const CFootholdData* pFoothold)
{
    return pFoothold ? pFoothold->GetHexId() : record_ids::kNoHex;
}

int HexIdOf(const CHexData* pHex)
{
    return pHex ? pHex->GetId() : record_ids::kNoHex;
}

// The executor's travel days from one hex to another, for the person
// (whose personality may shorten it) or for nobody.
int TravelDays(int nFromHexId, int nToHexId, const CPersonData* pPerson)
{
    const CGorvData* const pRoot = Root();
    const CHexData* const pFrom = pRoot && nFromHexId <= record_ids::kMaxHex ? pRoot->GetHex(nFromHexId) : nullptr;
    const CHexData* const pTo = pRoot && nToHexId <= record_ids::kMaxHex ? pRoot->GetHex(nToHexId) : nullptr;
    if (!pFrom || !pTo) return 0;
    qlib::ptr_list<CHexData*> route;
    return pFrom->ComputeTravelTime(pTo, route, pPerson);
}

// Sets the person out on the action: busy, the action takes his home
// foothold and its district, he stands in the area of his hex, and he
// becomes a member. His hex is read before he joins, since the action
// would answer for him afterwards.
void SetOut(CCmdAction& action, CPersonData& person)
{
    const CGorvData* const pRoot = Root();
    const CHexData* const pHex = person.GetHex();
    person.SetPersonFlags(person.GetPersonFlags() | CPersonData::kFlagEngaged);
    action.SetFootholdId(person.GetHomeFootholdId());
    const CFootholdData* const pHome = pRoot ? pRoot->FindFoothold(person.GetHomeFootholdId()) : nullptr;
    action.SetDistrictId(pHome ? pHome->GetDistrictId() : 0);
    person.SetLocation(static_cast<int>(ELocationType::Area), pHex ? pHex->GetAreaId() : 0);
    action.AddMember(person.GetPersonId());
}

// The commit of a fill: every member is busy, and a member who governs his
// home foothold leaves it a new governor.
void Commit(CCmdAction& action)
{
    const CGorvData* const pRoot = Root();
    if (!pRoot || !IsValidRecord(action.GetFoothold())) return;
    for (const int nPersonId : action.GetMembers()) {
        CPersonData* const pMember = pRoot->FindPerson(nPersonId);
        if (!pMember) continue;
        pMember->SetPersonFlags(pMember->GetPersonFlags() | CPersonData::kFlagEngaged);
        CFootholdData* const pHome = pRoot->FindFoothold(pMember->GetHomeFootholdId());
        if (IsValidRecord(pHome) && pHome->GetGovernorId() == nPersonId) ReassignFootholdGovernor(pHome);
    }
}

CUnionData FootholdTarget(CFootholdData* pFoothold)
{
    CUnionData target;
    if (pFoothold && pFoothold->GetDataType() == DataTypeCode::Gate)
        MakeUnionData(target, static_cast<CGateData*>(pFoothold));
    else if (pFoothold)
        MakeUnionData(target, static_cast<CCityData*>(pFoothold));
    return target;
}

template <class TRecord> CUnionData TargetOf(TRecord* pRecord)
{
    CUnionData target;
    MakeUnionData(target, pRecord);
    return target;
}

// The stock the gift is taken from, clamped at 0: what was really taken.
int TakeGold(CFootholdData* pFoothold, int nAmount)
{
    if (!IsValidRecord(pFoothold) || nAmount <= 0) return 0;
    const int nTaken = std::min(nAmount, pFoothold->GetGold());
    pFoothold->SetGold(pFoothold->GetGold() - nTaken);
    return nTaken;
}

int TakeFood(CFootholdData* pFoothold, int nAmount)
{
    if (!IsValidRecord(pFoothold) || nAmount <= 0) return 0;
    const int nTaken = std::min(nAmount, pFoothold->GetFood());
    pFoothold->SetFood(pFoothold->GetFood() - nTaken);
    return nTaken;
}

bool HasGift(const OrderRequest& request)
{
    return request.m_nGiftGold > 0 || request.m_nGiftFood > 0 || IsValidRecord(request.m_pGiftItem);
}

// The registered action of the kind, or null (nothing kept) when the
// registry is full.
template <class TAction> TAction* NewAction(int nKind)
{
    return dynamic_cast<TAction*>(CreateAndRegisterCmdAction(nKind));
}

// Marks who gave the order and refreshes the main game layout when the
// action belongs to the player's main district.
void Finalise(CCmdAction& action, int nPlayerOrder)
{
    action.SetPlayerFlag(nPlayerOrder != 0 ? 1 : 0);
    if (IsActionOfPlayerMainDistrict(action)) RefreshMainGameLayout();
}

} // namespace

int cmd_issue::GetStrategyGoldCost(int nKind)
{
    switch (nKind) {
    case 10:
    case 11:
    case 13:
        return 500;
    case 12:
        return 300;
    case 14:
        return 200;
    default:
        return 0;
    }
}

void ChangeCommandPoints(CDistrictData* pDistrict, int nDelta)
{
    if (!pDistrict) return;
    pDistrict->SetPoints(std::clamp(pDistrict->GetPoints() + nDelta, 0, cmd_issue::kMaxCommandPoints));
}

void AddGemCount(CForceData* pForce, int nGemId, int nChange)
{
    if (!pForce || nGemId < 1 || nGemId > 30) return;
    pForce->SetGemCount(nGemId, std::clamp(pForce->GetGemCount(nGemId) + nChange, 0, 100));
}

bool IsFreePerson(const CPersonData* pPerson)
{
    return IsValidRecord(pPerson) && !pPerson->IsAwayFromHome();
}

// --- Completeness ---

bool IsOrderRequestComplete(const OrderRequest& request)
{
    if (!IsValidRecord(request.m_pTargetForce) || !IsFreePerson(request.m_pExecutor)) return false;
    switch (request.m_nKind) {
    case 4:
        return HasGift(request);
    case 5:
        return request.m_nExtraValue != 0 && HasGift(request);
    case 6:
    case 7:
        return true;
    case 8: {
        const int nCount = static_cast<int>(request.m_prisoners.Size());
        return nCount >= 1 && nCount <= cmd_issue::kMaxPrisoners;
    }
    case 9:
        return IsValidRecord(request.m_pFoothold) && HasGift(request);
    default:
        return false;
    }
}

bool IsBasicOrderRequestComplete(const EmployOrderRequest& request)
{
    return IsFreePerson(request.m_pExecutor) && IsValidRecord(request.m_pTarget);
}

bool IsAreaOrderRequestComplete(const AreaOrderRequest& request)
{
    if (!IsFreePerson(request.m_pExecutor) || !IsValidRecord(request.m_pArea)) return false;
    return request.m_pArea->GetForceId() == request.m_pExecutor->GetForceId();
}

bool IsTargetedOrderRequestComplete(const TargetedOrderRequest& request)
{
    if (!IsFreePerson(request.m_pExecutor)) return false;
    if (request.m_nKind == 10)
        return IsValidRecord(request.m_pFirstTarget) && IsValidRecord(request.m_pSecondTarget) &&
               request.m_pFirstTarget->GetDataType() == DataTypeCode::Force &&
               request.m_pSecondTarget->GetDataType() == DataTypeCode::Force;
    if (request.m_nKind < 11 || request.m_nKind > 14 || !IsValidRecord(request.m_pFirstTarget)) return false;
    const DataTypeCode eWanted = request.m_nKind == 11   ? DataTypeCode::City
                                 : request.m_nKind == 12 ? DataTypeCode::Person
                                                         : DataTypeCode::Area;
    return request.m_pFirstTarget->GetDataType() == eWanted;
}

bool IsMoveOrderRequestComplete(const MoveOrderRequest& request)
{
    const CGorvData* const pRoot = Root();
    if (!pRoot || request.m_persons.IsEmpty()) return false;
    for (CPersonData* const pPerson : request.m_persons) {
        if (!IsValidRecord(pPerson)) return false;
        CArmyUnitData* const pUnit = pPerson->GetArmyUnit(true);
        if (IsValidRecord(pUnit) && !IsMarkedForAnnihilation(pUnit) &&
            pUnit->GetUnitKind() != kTransportUnitKind) {
            // A leader standing on the map with his unit meets it there.
            ApplyBattleResult(pUnit, nullptr, nullptr, 0, kEncounterAloneMode);
            return false;
        }
        const CCmdAction* const pAction = pPerson->GetCmdAction();
        if (IsValidRecord(pAction) && (pAction->GetKind() == 1 || pAction->GetKind() == CCmdAction::kReturnKind))
            return false;
    }
    return request.m_nStartHexId >= 0 && request.m_nStartHexId <= record_ids::kMaxHex &&
           IsValidRecord(request.m_pDestination);
}

// --- Issuing ---

void IssueOrderRequest(const OrderRequest& request, int nPlayerOrder)
{
    CGorvData* const pRoot = Root();
    if (!pRoot || !IsOrderRequestComplete(request)) return;
    auto* const pAction = NewAction<CCmdActionDiplomacy>(request.m_nKind);
    if (!pAction) return;
    CPersonData& executor = *request.m_pExecutor;
    CForceData* const pTarget = request.m_pTargetForce;
    SetOut(*pAction, executor);
    pAction->AddTarget(TargetOf(pTarget));
    if (request.m_nKind == 8) {
        for (CPersonData* const pPrisoner : request.m_prisoners) pAction->AddTarget(TargetOf(pPrisoner));
    }
    if (request.m_nKind == 9) pAction->AddTarget(FootholdTarget(request.m_pFoothold));
    CFootholdData* const pHome = pAction->GetFoothold();
    pAction->SetTargetForceId(pTarget->GetId());
    pAction->SetHomeForceId(pHome ? pHome->GetForceId() : 0);
    const CFootholdData* const pTargetSeat = pTarget->GetRulerFoothold();
    pAction->SetStartHex(HexIdOf(pHome));
    pAction->SetStayHex(HexIdOf(pTargetSeat));
    DateStay(*pAction, pRoot->GetFootholdDistance(pAction->GetFootholdId(), pTargetSeat ? pTargetSeat->GetFootholdId() : 0));
    pAction->SetStartedFlag(0);
    CDistrictData* const pDistrict = pAction->GetDistrict();
    ChangeCommandPoints(pDistrict, -cmd_issue::kDiplomacyCost);
    // The gift comes from the seat of the ruler of the executor's force; the
    // envoy carries what the stock could give, never more.
    const CForceData* const pHomeForce = IsValidRecord(pDistrict) && pRoot ? pRoot->GetForce(pDistrict->GetForceId()) : nullptr;
    CFootholdData* const pTreasury = pHomeForce ? pHomeForce->GetRulerFoothold() : nullptr;
    pAction->SetGiftGold(TakeGold(pTreasury, request.m_nGiftGold));
    pAction->SetGiftFood(TakeFood(pTreasury, request.m_nGiftFood));
    CItemData* const pItem = IsValidRecord(request.m_pGiftItem) ? request.m_pGiftItem : nullptr;
    if (pItem) CItemData::SetHolder(pItem, executor.GetPersonId(), 0, CItemData::kHeldByPerson, false);
    pAction->SetGiftItemId(pItem ? pItem->GetId() : 0);
    pAction->SetExtraByte(request.m_nExtraValue & 0xFF);
    SCommandProposalTerms terms;
    terms.m_nAmountA = pAction->GetGiftGold();
    terms.m_nAmountB = pAction->GetGiftFood();
    terms.m_nItemId = pAction->GetGiftItemId();
    terms.m_nValue = request.m_nExtraValue;
    terms.m_pFoothold = request.m_pFoothold;
    int nPrisoner = 0;
    for (const CPersonData* const pPrisoner : request.m_prisoners) {
        const int nId = PersonIdOf(pPrisoner);
        if (nPrisoner == 0) terms.m_nPerson1 = nId;
        if (nPrisoner == 1) terms.m_nPerson2 = nId;
        if (nPrisoner == 2) terms.m_nPerson3 = nId;
        ++nPrisoner;
    }
    const int nExtraId = request.m_nKind == 9 && request.m_pFoothold ? request.m_pFoothold->GetFootholdId() : 0;
    pAction->SetSuccessRate(RateKeptAtIssue(executor.GetForce(), request.m_nKind, &terms, executor.GetPersonId(),
                                            pTarget->GetId(), nExtraId));
    Commit(*pAction);
    Finalise(*pAction, nPlayerOrder);
}

void IssueEmployOrder(const EmployOrderRequest& request, int nPlayerOrder)
{
    if (!IsBasicOrderRequestComplete(request)) return;
    auto* const pAction = NewAction<CCmdActionEmploy>(2);
    if (!pAction) return;
    CPersonData& executor = *request.m_pExecutor;
    CPersonData* const pTarget = request.m_pTarget;
    // Where the target stands is read first: nothing the issue does moves
    // him, but the executor's setting out must not be read for him.
    const int nStayHexId = HexIdOf(pTarget->GetHex());
    SetOut(*pAction, executor);
    pAction->AddTarget(TargetOf(pTarget));
    CFootholdData* const pHome = pAction->GetFoothold();
    pAction->SetTargetForceId(pTarget->GetForceId());
    pAction->SetHomeForceId(pHome ? pHome->GetForceId() : 0);
    pAction->SetSuccessRate(ComputedRate(executor.GetForce(), 2, executor.GetPersonId(), pTarget->GetPersonId()));
    pAction->SetStartHex(HexIdOf(pHome));
    pAction->SetStayHex(nStayHexId);
    DateStay(*pAction, TravelDays(pAction->GetStartHexId(), pAction->GetStayHexId(), &executor));
    pAction->SetStartedFlag(0);
    ChangeCommandPoints(pAction->GetDistrict(), -cmd_issue::kEmployCost);
    Commit(*pAction);
    Finalise(*pAction, nPlayerOrder);
}

void IssueAreaOrder(const AreaOrderRequest& request, int nPlayerOrder)
{
    const CGorvData* const pRoot = Root();
    if (!pRoot || !IsAreaOrderRequestComplete(request)) return;
    auto* const pAction = NewAction<CCmdActionSearch>(3);
    if (!pAction) return;
    CPersonData& executor = *request.m_pExecutor;
    CAreaData* const pArea = request.m_pArea;
    SetOut(*pAction, executor);
    pAction->AddTarget(TargetOf(pRoot->GetHex(pArea->GetCentreHexId())));
    CFootholdData* const pHome = pAction->GetFoothold();
    pAction->SetHomeForceId(pHome ? pHome->GetForceId() : 0);
    pAction->SetSuccessRate(ComputedRate(executor.GetForce(), 3, executor.GetPersonId(), pArea->GetId()));
    pAction->SetStartHex(HexIdOf(pHome));
    const CCityData* const pCity = pArea->GetCity();
    pAction->SetStayHex(IsValidRecord(pCity) ? pCity->GetHexId() : pArea->GetCentreHexId());
    DateStay(*pAction, TravelDays(pAction->GetStartHexId(), pAction->GetStayHexId(), &executor) +
                           pAction->GetRouteLength());
    pAction->SetStartedFlag(0);
    ChangeCommandPoints(pAction->GetDistrict(), -cmd_issue::kSearchCost);
    Commit(*pAction);
    Finalise(*pAction, nPlayerOrder);
}

void IssueTargetedOrder(const TargetedOrderRequest& request, int nPlayerOrder)
{
    const CGorvData* const pRoot = Root();
    if (!pRoot || !IsTargetedOrderRequestComplete(request)) return;
    auto* const pAction = NewAction<CCmdActionStrategic>(request.m_nKind);
    if (!pAction) return;
    CPersonData& executor = *request.m_pExecutor;
    const int nKind = request.m_nKind;
    SetOut(*pAction, executor);
    int nTargetForceId = 0;
    int nTargetId = 0;
    int nExtraId = 0;
    int nStayHexId = record_ids::kNoHex;
    switch (nKind) {
    case 10: {
        auto* const pFirst = static_cast<CForceData*>(request.m_pFirstTarget);
        auto* const pSecond = static_cast<CForceData*>(request.m_pSecondTarget);
        pAction->AddTarget(TargetOf(pFirst));
        pAction->AddTarget(TargetOf(pSecond));
        nTargetForceId = pFirst->GetId();
        nTargetId = pFirst->GetId();
        nExtraId = pSecond->GetId();
        nStayHexId = HexIdOf(pFirst->GetRulerFoothold());
        break;
    }
    case 11: {
        auto* const pCity = static_cast<CCityData*>(request.m_pFirstTarget);
        pAction->AddTarget(TargetOf(pCity));
        pAction->AddTarget(TargetOf(pCity->GetGovernor()));
        nTargetForceId = pCity->GetForceId();
        nTargetId = pCity->GetFootholdId();
        nStayHexId = pCity->GetHexId();
        break;
    }
    case 12: {
        auto* const pPerson = static_cast<CPersonData*>(request.m_pFirstTarget);
        pAction->AddTarget(TargetOf(pPerson));
        nTargetForceId = pPerson->GetForceId();
        nTargetId = pPerson->GetPersonId();
        nStayHexId = HexIdOf(pRoot->FindFoothold(pPerson->GetHomeFootholdId()));
        break;
    }
    default: {
        auto* const pArea = static_cast<CAreaData*>(request.m_pFirstTarget);
        pAction->AddTarget(TargetOf(pArea));
        nTargetForceId = pArea->GetForceId();
        nTargetId = pArea->GetId();
        nStayHexId = pArea->GetCentreHexId();
        break;
    }
    }
    pAction->SetTargetForceId(nTargetForceId);
    pAction->SetSuccessRate(
        RateKeptAtIssue(executor.GetForce(), nKind, nullptr, executor.GetPersonId(), nTargetId, nExtraId));
    CFootholdData* const pHome = pAction->GetFoothold();
    pAction->SetHomeForceId(pHome ? pHome->GetForceId() : 0);
    pAction->SetStartHex(HexIdOf(pHome));
    pAction->SetStayHex(nStayHexId);
    DateStay(*pAction, TravelDays(pAction->GetStartHexId(), pAction->GetStayHexId(), nullptr));
    pAction->SetStartedFlag(0);
    CDistrictData* const pDistrict = pAction->GetDistrict();
    ChangeCommandPoints(pDistrict, -cmd_issue::kStrategyCost);
    if (IsValidRecord(pDistrict)) {
        CFootholdData* const pSeat = pDistrict->GetSeatFoothold();
        if (IsValidRecord(pSeat)) pSeat->SetGold(pSeat->GetGold() - cmd_issue::GetStrategyGoldCost(nKind));
    }
    Commit(*pAction);
    Finalise(*pAction, nPlayerOrder);
}

void IssueMovePersonOrder(const MoveOrderRequest& request, int nPlayerOrder)
{
    const CGorvData* const pRoot = Root();
    if (!pRoot || !IsMoveOrderRequestComplete(request)) return;
    CPersonData* const pFirst = *request.m_persons.begin();
    CFootholdData* const pDestination = request.m_pDestination;
    if (pFirst->GetLocationCode() == pDestination->GetFootholdId()) return;
    auto* const pAction = NewAction<CCmdActionMovePerson>(1);
    if (!pAction) return;
    pAction->SetFootholdId(pFirst->GetHomeFootholdId());
    const CFootholdData* const pHome = pRoot->FindFoothold(pFirst->GetHomeFootholdId());
    pAction->SetDistrictId(pHome ? pHome->GetDistrictId() : 0);
    pAction->SetStartHex(request.m_nStartHexId);
    for (CPersonData* const pPerson : request.m_persons) SetOut(*pAction, *pPerson);
    // Setting out names each person's home; the first person's stays.
    pAction->SetFootholdId(pFirst->GetHomeFootholdId());
    pAction->SetDistrictId(pHome ? pHome->GetDistrictId() : 0);
    pAction->AddTarget(FootholdTarget(pDestination));
    BuildCmdActionRoute(*pAction);
    pAction->SetStartedFlag(0);
    Commit(*pAction);
    pAction->SetPlayerFlag(nPlayerOrder != 0 ? 1 : 0);
    if (IsMainOrRulerDistrictAction(*pAction, pDestination)) RefreshMainGameLayout();
}

void IssueDisappearOrder(const DisappearOrderRequest& request, int nPlayerOrder)
{
    const CGorvData* const pRoot = Root();
    CPersonData* const pPerson = request.m_pPerson;
    if (!pRoot || !IsValidRecord(pPerson) || request.m_nDays <= 0) return;
    if (IsValidRecord(pPerson->GetCmdAction())) return;
    auto* const pAction = NewAction<CCmdActionDisappear>(16);
    if (!pAction) return;
    const CHexData* const pHex = pPerson->GetHex();
    pAction->SetFootholdId(pPerson->GetHomeFootholdId());
    const CFootholdData* const pHome = pRoot->FindFoothold(pPerson->GetHomeFootholdId());
    pAction->SetDistrictId(pHome ? pHome->GetDistrictId() : 0);
    pAction->SetReturnLocation(pPerson->GetLocationCode());
    const CAreaData* const pArea = pHex ? pHex->GetArea() : nullptr;
    pPerson->SetLocation(static_cast<int>(ELocationType::Area), pHex ? pHex->GetAreaId() : 0);
    pAction->AddMember(pPerson->GetPersonId());
    const int nAreaHexId = pArea ? pArea->GetCentreHexId() : HexIdOf(pHex);
    pAction->SetStartHex(nAreaHexId);
    pAction->SetStayHex(nAreaHexId);
    DateStay(*pAction, request.m_nDays);
    pAction->SetStartedFlag(0);
    pAction->SetPlayerFlag(nPlayerOrder != 0 ? 1 : 0);
}

CCmdAction* SendPersonsHome(const qlib::ptr_list<CPersonData*>& persons, int nPlayerOrder)
{
    if (persons.IsEmpty()) return nullptr;
    auto* const pAction = NewAction<CCmdActionReturn>(CCmdAction::kReturnKind);
    if (!pAction) return nullptr;
    pAction->SetUp(persons);
    Finalise(*pAction, nPlayerOrder);
    return pAction;
}
