#include "game/rules/orders/CmdActionRequests.h"

#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/ItemData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PendingItemPlacement.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PolicyData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/rules/lists/RecordListSorts.h"
#include "game/rules/map/HexRouteSearch.h"
#include "game/rules/orders/CmdActionIssue.h"
#include "game/rules/orders/CmdActionSupport.h"
#include "game/rules/persons/PersonRelations.h"
#include "game/rules/persons/PersonRules.h"
#include "game/rules/persons/PersonServices.h"
#include "game/services/random/Random.h"

#include <algorithm>
#include <vector>

using namespace immediate_command;
using cmd_support::Person;
using cmd_support::Root;

namespace {

constexpr int kMaxMode = 3;
constexpr int kDefaultMode = 1;
constexpr int kLastTacticsId = 130;
constexpr int kMaxLoyalty = 255;
constexpr int kRulerStatus = 1;
// Formations 19 and 20 are the water formations; kind 15 units search
// with their own mode.
constexpr int kFirstWaterFormation = 19;
constexpr int kRouteKind15 = 15;
constexpr int kRouteSlot = 0;

int ClampPersonId(int nPersonId)
{
    return std::clamp(nPersonId, 0, record_ids::kMaxPersonId);
}

// The area's domestic officer's mode (the development value he raises).
void SetAreaOfficer(CAreaData& area, int nPersonId, int nMode)
{
    area.SetPerson(ClampPersonId(nPersonId));
    area.SetAssignment(std::clamp(nMode, 0, kMaxMode), area.GetAssignmentValue());
}

// The first area of the city whose domestic officer is the person (other
// than the one named), or null.
CAreaData* AreaOfficeredBy(const CCityData& city, int nPersonId, const CAreaData* pExcept)
{
    for (CAreaData* const pArea : CCityAreaIterator::RangeOf(city)) {
        if (pArea && pArea != pExcept && nPersonId != 0 && pArea->GetPerson() == nPersonId) return pArea;
    }
    return nullptr;
}

// Takes the person off the posts of his home city and off the first area
// of it (other than the one named) that he serves.
void ClearOfficesInCity(CCityData& city, int nPersonId, const CAreaData* pExcept)
{
    if (nPersonId == 0) return;
    if (city.GetFirstPostHolder() == nPersonId) city.SetFirstPostHolder(0);
    if (city.GetSecondPostHolder() == nPersonId) city.SetSecondPostHolder(0);
    if (CAreaData* const pArea = AreaOfficeredBy(city, nPersonId, pExcept)) SetAreaOfficer(*pArea, 0, 0);
}

CDistrictData* DistrictOfCity(const CCityData* pCity)
{
    return pCity ? pCity->GetDistrict() : nullptr;
}

CForceData* ForceOfDistrict(const CDistrictData* pDistrict)
{
    const CGorvData* const pRoot = Root();
    return pRoot && IsValidRecord(pDistrict) ? pRoot->GetForce(pDistrict->GetForceId()) : nullptr;
}

void SetBusy(CPersonData* pPerson)
{
    if (IsValidRecord(pPerson)) pPerson->SetPersonFlags(pPerson->GetPersonFlags() | CPersonData::kFlagEngaged);
}

int PriceOf(const CFootholdData& foothold)
{
    const CCityData* const pCity = foothold.GetCity();
    return pCity ? pCity->GetExchangeRate() : 0;
}

} // namespace

// --- Domestic officers ---

void MultiTargetRequest::AddTarget(CAreaData* pArea, int nOfficerId, int nMode)
{
    m_areas.AppendToSharedList(pArea);
    m_officers.Append(nOfficerId);
    m_modes.Append(nMode);
}

int MultiTargetRequest::ApplyTargets()
{
    // An empty mode list means mode 1 for every officer; it is filled
    // before the entries are counted, or such a request would apply
    // nothing.
    if (m_modes.IsEmpty()) {
        for (std::size_t i = 0; i < m_officers.Size(); ++i) m_modes.Append(kDefaultMode);
    }
    const int n = static_cast<int>(std::min({m_areas.Size(), m_officers.Size(), m_modes.Size()}));
    if (n <= 0) return 0;
    struct SEntry {
        CAreaData* m_pArea;
        int m_nOfficer;
        int m_nMode;
    };
    std::vector<SEntry> entries;
    auto itArea = m_areas.begin();
    auto itOfficer = m_officers.begin();
    auto itMode = m_modes.begin();
    for (int i = 0; i < n; ++i, ++itArea, ++itOfficer, ++itMode) entries.push_back({*itArea, *itOfficer, *itMode});
    for (const SEntry& entry : entries) {
        const CPersonData* const pOfficer = Person(entry.m_nOfficer);
        const CGorvData* const pRoot = Root();
        CCityData* const pHome = pOfficer && pRoot && pOfficer->GetHomeFootholdId() <= 51
                                     ? pRoot->GetCity(pOfficer->GetHomeFootholdId())
                                     : nullptr;
        if (IsValidRecord(pHome)) ClearOfficesInCity(*pHome, entry.m_nOfficer, entry.m_pArea);
    }
    int nChanged = 0;
    for (const SEntry& entry : entries) {
        if (!entry.m_pArea) continue;
        const bool bSameOfficer = entry.m_pArea->GetPerson() == ClampPersonId(entry.m_nOfficer);
        const bool bSameMode = entry.m_pArea->GetAssignmentKind() == std::clamp(entry.m_nMode, 0, kMaxMode);
        if (!bSameOfficer || !bSameMode) ++nChanged;
    }
    const CAreaData* const pFirst = entries.front().m_pArea;
    ChangeCommandPoints(DistrictOfCity(pFirst ? pFirst->GetCity() : nullptr), -nChanged * kAreaOfficerCost);
    for (const SEntry& entry : entries) {
        if (entry.m_pArea) SetAreaOfficer(*entry.m_pArea, entry.m_nOfficer, entry.m_nMode);
    }
    return n;
}

// --- City posts ---

int CityPostRequest::AppointFirstPost()
{
    return AppointPost(true, kFirstPostCost);
}

int CityPostRequest::AppointSecondPost()
{
    return AppointPost(false, kSecondPostCost);
}

int CityPostRequest::AppointPost(bool bFirst, int nCost)
{
    CDistrictData* const pDistrict = DistrictOfCity(m_pCity);
    if (!IsValidRecord(m_pCity) || !pDistrict || pDistrict->GetPoints() < nCost) return 0;
    ChangeCommandPoints(pDistrict, -nCost);
    ClearOfficesInCity(*m_pCity, m_nPersonId, nullptr);
    const int nPersonId = ClampPersonId(m_nPersonId);
    if (bFirst)
        m_pCity->SetFirstPostHolder(nPersonId);
    else
        m_pCity->SetSecondPostHolder(nPersonId);
    return 1;
}

// --- Rewards ---

int PersonListRequest::Execute()
{
    CDistrictData* const pDistrict = m_pFoothold ? m_pFoothold->GetDistrict() : nullptr;
    const CForceData* const pForce = ForceOfDistrict(pDistrict);
    const CPersonData* const pRuler = pForce ? pForce->GetRuler() : nullptr;
    if (m_persons.IsEmpty() || !IsValidRecord(m_pFoothold) || !IsValidRecord(pDistrict) || !IsValidRecord(pForce) ||
        !IsValidRecord(pRuler))
        return 0;
    for (const int nPersonId : m_persons) {
        CPersonData* const pPerson = Person(nPersonId);
        if (!IsValidRecord(pPerson)) continue;
        const int nGap = GetCompatibilityGap(pRuler, pPerson);
        const int g = RandomBelowSeeded(2, 1, pRuler->GetPersonId(), nPersonId, 0, 0) +
                      (75 - nGap) / kRewardGapDivisor + 3;
        pPerson->SetAttachment(std::min(pPerson->GetAttachment() + std::min(g, kMaxRewardRise), kMaxLoyalty));
        pPerson->SetPersonFlags(pPerson->GetPersonFlags() | kFlagRewarded);
    }
    const int nCount = static_cast<int>(m_persons.Size());
    m_pFoothold->SetGold(std::max(m_pFoothold->GetGold() - kRewardGold * nCount, 0));
    ChangeCommandPoints(pDistrict, -nCount * kRewardCost);
    return 1;
}

// --- An item granted ---

int ItemGrantRequest::Execute()
{
    if (!IsValidRecord(m_pPerson) || !IsValidRecord(m_pItem)) return 0;
    const int nGrade = m_pItem->GetGrade();
    CPersonData* const pHolder = Person(m_pItem->GetHolderPerson());
    if (IsValidRecord(pHolder) && pHolder->GetStatus() != kRulerStatus)
        pHolder->SetAttachment(std::max(pHolder->GetAttachment() - nGrade, 0));
    if (m_pPerson->GetStatus() != kRulerStatus)
        m_pPerson->SetAttachment(std::min(m_pPerson->GetAttachment() + nGrade, kMaxLoyalty));
    CItemData::SetHolder(m_pItem, ClampPersonId(m_pPerson->GetPersonId()), 0, CItemData::kHeldByPerson, false);
    ChangeCommandPoints(m_pPerson->GetDistrict(), -kGrantCost);
    return 1;
}

// --- A tactics taught ---

int LearnTacticsRequest::Execute()
{
    const CGorvData* const pRoot = Root();
    const CTacticsData* const pTaught = pRoot && m_pGem ? pRoot->GetTactics(GetGemTacticsId(m_pGem)) : nullptr;
    if (!pRoot || !IsValidRecord(m_pPerson) || !IsValidRecord(m_pGem) || !IsValidRecord(m_pForce) ||
        !IsValidRecord(pTaught))
        return 0;
    const int nForget = m_pForget ? m_pForget->GetId() : 0;
    qlib::ptr_list<CTacticsData*> tactics;
    for (int nSlot = 0; nSlot < CPersonData::kTacticsSlots; ++nSlot) {
        const int nId = m_pPerson->GetTacticsId(nSlot);
        if (nId < 1 || nId > kLastTacticsId || nId == nForget) continue;
        if (CTacticsData* const pTactics = pRoot->GetTactics(nId)) tactics.AppendToSharedList(pTactics);
    }
    tactics.AppendToSharedList(const_cast<CTacticsData*>(pTaught));
    SortRecordList(tactics, [](const CTacticsData* a, const CTacticsData* b) {
        return a->GetKind() != b->GetKind() ? a->GetKind() < b->GetKind() : a->GetId() < b->GetId();
    });
    // The first ten fill the slots; the slots the list does not reach are
    // cleared.
    auto it = tactics.begin();
    for (int nSlot = 0; nSlot < CPersonData::kTacticsSlots; ++nSlot) {
        const bool bFilled = it != tactics.end();
        m_pPerson->SetTacticsId(nSlot, bFilled ? std::clamp((*it)->GetId(), 1, kLastTacticsId) : 0);
        if (bFilled) ++it;
    }
    AddGemCount(m_pForce, m_pGem->GetId(), -1);
    m_pForce->AddExperiencePoints(kLearningExperience +
                                  kLearningExperience * GetPersonalityEffectValue(m_pPerson, kLearningEffect) *
                                      kLearningExperienceFactor / 100);
    ChangeCommandPoints(m_pPerson->GetDistrict(), -kLearningCost);
    return 1;
}

// --- Food traded ---

int MerchantRequest::PurchaseCost(int nAmount, int nPrice)
{
    return nPrice <= 0 || nAmount <= 0 ? 0 : (nPrice + (nAmount - 1) * 10) / nPrice;
}

int MerchantRequest::SaleProceeds(int nAmount, int nPrice)
{
    return nPrice <= 0 || nAmount <= 0 ? 0 : nAmount * 10 / nPrice;
}

int MerchantRequest::Execute()
{
    CDistrictData* const pDistrict = m_pFoothold ? m_pFoothold->GetDistrict() : nullptr;
    const CForceData* const pForce = ForceOfDistrict(pDistrict);
    if (m_nAmount <= 0 || !IsValidRecord(m_pFoothold) || !IsValidRecord(m_pPerson) || !IsValidRecord(pDistrict) ||
        !IsValidRecord(pForce) || !IsValidRecord(pForce->GetRuler()))
        return 0;
    // The price is checked before any division; a foothold that cannot pay
    // (or has not the food to sell) does not trade: its stock setters would
    // only clamp at 0 and deliver the goods for nothing.
    const int p = PriceOf(*m_pFoothold);
    if (p <= 0) return 0;
    const int nCost = PurchaseCost(m_nAmount, p);
    if (m_nBuy != 0 ? m_pFoothold->GetGold() < nCost : m_pFoothold->GetFood() < m_nAmount) return 0;
    SetBusy(m_pPerson);
    if (m_nBuy != 0) {
        m_pFoothold->SetGold(m_pFoothold->GetGold() - nCost);
        m_pFoothold->SetFood(m_pFoothold->GetFood() + m_nAmount);
    } else {
        m_pFoothold->SetGold(m_pFoothold->GetGold() + SaleProceeds(m_nAmount, p));
        m_pFoothold->SetFood(m_pFoothold->GetFood() - m_nAmount);
    }
    ChangeCommandPoints(pDistrict, -kTradeCost);
    return 1;
}

// --- Officer groups ---

void OfficerGroupRequest::Apply(int /*nShow*/)
{
    if (!IsValidRecord(m_pForce)) return;
    m_pForce->SetStrategist(ClampPersonId(m_nStrategistId));
    for (int nGroup = 0; nGroup < CForceData::kGroupCount; ++nGroup) {
        for (int nSlot = 0; nSlot < CForceData::kGroupSlots; ++nSlot) m_pForce->SetGroupPerson(nGroup, nSlot, 0);
    }
    for (int nGroup = 0; nGroup < CForceData::kGroupCount; ++nGroup) {
        int nSlot = 0;
        for (const int nPersonId : m_groups[static_cast<std::size_t>(nGroup)]) {
            if (nSlot >= CForceData::kGroupSlots) break;
            m_pForce->SetGroupPerson(nGroup, nSlot++, nPersonId);
        }
    }
    m_pForce->ClampFootholdValues();
    m_pForce->UpdatePolicy14Tier();
    m_pForce->ClampCityStocks();
}

// --- Banishment ---

int BanishPersons(const qlib::ptr_list<CPersonData*>& persons)
{
    const CGorvData* const pRoot = Root();
    for (CPersonData* const pPerson : persons) {
        if (!IsValidRecord(pPerson)) continue;
        switch (pPerson->GetStatus()) {
        case person_status::kDistrictHead:
        case person_status::kOfficer:
            pPerson->ReleaseFromForce(nullptr, nullptr);
            break;
        case person_status::kGovernor: {
            CFootholdData* const pHome = pRoot ? pRoot->FindFoothold(pPerson->GetHomeFootholdId()) : nullptr;
            pPerson->ReleaseFromForce(nullptr, nullptr);
            if (IsValidRecord(pHome)) ReassignFootholdGovernor(pHome);
            break;
        }
        case person_status::kCaptive:
            pPerson->ReturnToForceSeat();
            break;
        default:
            break;
        }
    }
    return persons.IsEmpty() ? 0 : 1;
}

// --- Departures ---

void SetDepartureFirstStep(CArmyUnitData* pUnit, int nMode)
{
    const CGorvData* const pRoot = Root();
    if (!pRoot || !IsValidRecord(pUnit) || pUnit->GetHexId() > record_ids::kMaxHex) return;
    if (nMode == 0) {
        const int nFormation = pUnit->GetFormationId();
        nMode = nFormation >= kFirstWaterFormation ? kRouteModeWater
                : pUnit->GetUnitKind() == kRouteKind15 ? kRouteModeKind15
                                                       : kRouteModeLand;
    }
    const std::int32_t nWaypoint = pUnit->PeekRouteHead();
    if (nWaypoint < 0 || nWaypoint > record_ids::kMaxHex) return;
    HexPathSearchContext context;
    context.m_pUnit = pUnit;
    HexRoute route;
    InitHexRouteRecord(route);
    if (!BuildHexRouteThroughWaypoints(route, context, pUnit->GetHexId(), &nWaypoint, 1, nMode, kRouteSlot)) return;
    const CHexData* const pHere = pRoot->GetHex(pUnit->GetHexId());
    const int nIndex = pHere && IsValidRecord(pHere->GetCity()) ? 2 : 1;
    if (route.m_nCount <= nIndex) return;
    const int nNext = route.m_pHexes[nIndex];
    pUnit->SetNextHex(nNext == record_ids::kNoHex ? nNext : std::clamp(nNext, 0, record_ids::kMaxHex));
}

CArmyUnitData* DepartArmyUnit(const ArmyUnitRequest& request, int nCostFlag)
{
    const CGorvData* const pRoot = Root();
    CPersonData* const pLeader = Person(request.m_nLeaderId);
    SetBusy(pLeader);
    CArmyUnitData* const pUnit = CreateArmyUnitFromRequest(request);
    if (!pRoot || !IsValidRecord(pUnit)) return nullptr;
    if (nCostFlag != 0 && pLeader) ChangeCommandPoints(pLeader->GetDistrict(), -kDepartureCost);
    if (CFootholdData* const pHome = pUnit->GetHomeFoothold(); IsValidRecord(pHome)) {
        const int nCost = GetFormationDepartureCost(pRoot->GetFormation(pUnit->GetLandFormation())) +
                          GetFormationDepartureCost(pRoot->GetFormation(pUnit->GetWaterFormation()));
        pHome->SetGold(pHome->GetGold() - nCost);
    }
    SetDepartureFirstStep(pUnit, 0);
    return pUnit;
}

CArmyUnitData* DepartTransportUnit(const TransportRequest& request)
{
    CPersonData* const pLeader = Person(request.m_nLeaderId);
    SetBusy(pLeader);
    CArmyUnitData* const pUnit = CreateTransportUnitFromRequest(request);
    if (!IsValidRecord(pUnit)) return nullptr;
    if (pLeader) ChangeCommandPoints(pLeader->GetDistrict(), -kTransportCost);
    SetDepartureFirstStep(pUnit, kRouteModeWater);
    return pUnit;
}
