// A person seizing a city and founding a force there, a person given a new
// home foothold, and a serving person sent home.

#include "game/rules/persons/PersonSeizure.h"

#include "game/data/archive/GameDate.h"
#include "game/data/archive/WorldData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/data/world/RuleHooks.h"
#include "game/data/world/WorldHooks.h"
#include "game/rules/forces/CityEconomy.h"
#include "game/rules/forces/ForceFates.h"
#include "game/rules/map/HexCapture.h"
#include "game/rules/orders/CmdActionIssue.h"
#include "game/rules/orders/CmdActionSupport.h"
#include "game/rules/persons/PersonLoyalty.h"
#include "game/rules/persons/PersonRelations.h"
#include "game/rules/persons/PersonServices.h"

#include <algorithm>
#include <vector>

namespace {

using namespace force_fates;

constexpr int kLastEntryYear = 350;
constexpr int kFirstUnitId = 1;

// The world's current date (day 0 of year 0 without a world).
GameDate CurrentDate()
{
    const CWorldData* const pWorld = cmd_support::World();
    return pWorld ? pWorld->GetCurrentDate() : GameDate{};
}

bool StandsOn(const CPersonData& person, const CFootholdData& foothold)
{
    const CHexData* const pHex = person.GetHex();
    return pHex && pHex->GetId() == foothold.GetHexId();
}

// The hexes of the city's own area that nothing stands on pass to the new
// force, with the map's capture effect.
void ClaimFreeAreaHexes(const CGorvData& root, const CFootholdData& city, int nForceId)
{
    const CHexData* const pCentre = root.GetHex(city.GetHexId());
    const CAreaData* const pArea = pCentre ? pCentre->GetArea() : nullptr;
    if (!IsValidRecord(pArea)) return;
    std::vector<CHexData*> hexes;
    for (CHexData* const pHex : CAreaHexIterator::RangeOf(*pArea)) hexes.push_back(pHex);
    for (CHexData* const pHex : hexes) {
        const int nUnit = pHex->GetArmyUnitIndex();
        const bool bUnit = nUnit >= kFirstUnitId && nUnit <= record_ids::kMaxArmyUnit;
        if (pHex->GetObjectId() == 0 && !bUnit) ChangeFootholdOwnerWithEffect(pHex, nForceId, 0, true, true);
    }
}

// The seized city's values are raised to the founder's floors; nothing is
// lowered.
void RaiseSeizedCityValues(const CGorvData& root, CCityData& city, const CPersonData& founder, int nForceId)
{
    const int nValueFloor =
        std::min(founder.GetEffectiveAbility(0) / 10 + kValueFloorBase, static_cast<int>(city.GetForceLimit()));
    city.SetLimitedValue(std::max(city.GetMorale(), nValueFloor));

    const CHexData* const pCentre = root.GetHex(city.GetHexId());
    if (CAreaData* const pArea = pCentre ? pCentre->GetArea() : nullptr; IsValidRecord(pArea)) {
        const int nOrderFloor = std::min(founder.GetEffectiveAbility(4) / 10 + kValueFloorBase, 100);
        pArea->SetPublicOrder(std::max(pArea->GetPublicOrder(), nOrderFloor));
    }

    // A founder who escaped captivity brings nothing of the land's yield.
    int nFirstGains = 0;
    int nSecondGains = 0;
    int nSoldierGains = 0;
    if (!IsValidRecord(root.GetForce(founder.GetCapturedFromForceId()))) {
        for (const CAreaData* const pArea : CCityAreaIterator::RangeOf(city)) {
            if (pArea->GetForceId() != nForceId) continue;
            nFirstGains += ComputeGain2(pArea, pArea->GetPerson());
            nSecondGains += ComputeGain1(pArea, CurrentDate().m_nMonth, pArea->GetPerson());
            nSoldierGains += ComputeSoldierGain(pArea, founder.GetPersonId(), 0);
        }
    }
    city.SetGold(std::max(city.GetGold(), std::min(city.GetGoldCap(), kGainMonths * nFirstGains + kStockFloor)));
    city.SetFood(std::max(city.GetFood(), std::min(city.GetFoodCap(), kGainMonths * nSecondGains + kStockFloor)));
    const int nSoldiers =
        std::max(city.GetSoldiers(), std::min(city.GetSoldierCap(), kGainMonths * nSoldierGains + kSoldierFloor));
    city.SetSoldiers(std::clamp(nSoldiers, 0, std::max(0, city.GetSoldierCap())));
}

} // namespace

CForceData* CPersonData::SeizeFoothold(CCityData* pCity, bool bMovePersons)
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValidRecord(this) || !IsValidRecord(pCity)) return nullptr;
    CForceData* const pNewForce = FindFreeForceSlot(this);
    // Both records are checked before the founder leaves his force: without
    // a free district the seizure changes nothing.
    if (!pNewForce || !FindFreeDistrictRecord()) return nullptr;

    CForceData* const pOldForce = GetForce();
    const bool bHadForce = IsValidRecord(pOldForce);
    if (IsServing())
        ReleaseFromForce(bHadForce ? pOldForce->GetRuler() : nullptr, pRoot->FindFoothold(GetHomeFootholdId()));

    qlib::ptr_list<CFootholdData*> footholds;
    footholds.AppendToSharedList(pCity);
    CDistrictData* const pDistrict = pNewForce->CreateDistrict(this, footholds, bMovePersons, -1);
    if (!pDistrict) return nullptr;

    pNewForce->Reset(false);
    pNewForce->SetRuler(GetPersonId());
    pNewForce->SetRankId(kNewForceRank);
    for (CForceData* const pOther : pRoot->GetForceList()) {
        if (!pOther) continue;
        const int nValue = bHadForce && pOther == pOldForce ? 0 : kNewForceRelation;
        pNewForce->SetRelation(pOther->GetId(), nValue);
        pOther->SetRelation(pNewForce->GetId(), nValue);
    }

    SetStatus(person_status::kRuler);
    SetDistrictId(pDistrict->GetId());
    SetHomeFootholdId(pCity->GetFootholdId());
    SetAttachment(ComputeBaseLoyalty(this, pNewForce, false));
    SetEntryYear(std::clamp(static_cast<int>(CurrentDate().m_nYear), 0, kLastEntryYear));
    SetPostId(0);
    MoveHomeTo(pCity);
    pCity->SetGovernorId(GetPersonId());

    ClaimFreeAreaHexes(*pRoot, *pCity, pNewForce->GetId());
    RaiseSeizedCityValues(*pRoot, *pCity, *this, pNewForce->GetId());

    pRoot->AddForce(pNewForce);
    GetWorldAi().OnForceCreated(pNewForce->GetId());
    IRulePresentation& presentation = GetRulePresentation();
    presentation.PresentNewForce(pNewForce->GetId());
    presentation.RefreshForceColours();
    return pNewForce;
}

int CPersonData::MoveHomeTo(CFootholdData* pFoothold)
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValidRecord(pFoothold)) return 0;
    SetHomeFootholdId(std::min(pFoothold->GetFootholdId(), record_ids::kMaxFootholdId));
    if (StandsOn(*this, *pFoothold)) {
        SetLocationCode(pFoothold->GetFootholdId());
        return 0;
    }

    if (CCmdAction* const pAction = GetCmdAction()) pAction->RemoveMember(GetPersonId());
    CDistrictData* const pOwnDistrict = GetDistrict();
    const CDistrictData* const pTargetDistrict = pFoothold->GetDistrict();
    if (HasStatus(person_status::kRuler) && IsValidRecord(pOwnDistrict) &&
        !(pTargetDistrict && pTargetDistrict->IsHeadRuler())) {
        pFoothold->SetDistrictId(pOwnDistrict->GetId());
        std::vector<CPersonData*> persons;
        for (CPersonData* const pPerson : CDistrictPersonIterator::RangeOf(*pOwnDistrict, 0)) persons.push_back(pPerson);
        for (CPersonData* const pPerson : persons) pPerson->SetDistrictId(pOwnDistrict->GetId());
    }

    CForceData* const pForce = GetForce();
    MoveOrderRequest request;
    request.m_persons.AppendToSharedList(this);
    const CHexData* const pHex = GetHex();
    request.m_nStartHexId = pHex ? pHex->GetId() : 0;
    request.m_pDestination = pFoothold;
    IssueMovePersonOrder(request, IsValidRecord(pForce) && pForce->IsPlayerForce() ? 1 : 0);

    if (IsValidRecord(pForce)) {
        std::vector<CFootholdData*> footholds;
        for (CFootholdData* const pOwn : CForceFootholdIterator::RangeOf(*pForce)) footholds.push_back(pOwn);
        for (CFootholdData* const pOwn : footholds) ReassignFootholdGovernor(pOwn);
        std::vector<CDistrictData*> districts;
        for (CDistrictData* const pDistrict : CForceDistrictIterator::RangeOf(*pForce)) districts.push_back(pDistrict);
        for (CDistrictData* const pDistrict : districts) pDistrict->Reorganize(nullptr, 0);
    }
    return 1;
}

int SendPersonHome(CPersonData* pPerson, int, int)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValidRecord(pPerson)) return 0;
    CForceData* const pForce = pPerson->GetForce();
    CFootholdData* const pHome = pRoot->FindFoothold(pPerson->GetHomeFootholdId());
    if (!IsValidRecord(pForce) || !IsValidRecord(pHome) || pHome->GetForceId() != pForce->GetId()) {
        pPerson->ReleaseFromForce(nullptr, nullptr);
        return 0;
    }
    if (StandsOn(*pPerson, *pHome)) {
        pPerson->SetLocationCode(pHome->GetFootholdId());
        return 1;
    }
    MoveOrderRequest request;
    request.m_persons.AppendToSharedList(pPerson);
    const CHexData* const pHex = pPerson->GetHex();
    request.m_nStartHexId = pHex ? pHex->GetId() : 0;
    request.m_pDestination = pHome;
    IssueMovePersonOrder(request, pForce->IsPlayerForce() ? 1 : 0);
    return 1;
}
