// The actions that change every record of one working list in a single
// instruction: friendship and alliances of the listed forces, security,
// development, owners and officers of the listed areas, soldiers, morale
// and owners of the listed cities, and loyalty, force, foothold,
// employment ban, death and release of the listed persons. Each walks its
// list from head to tail (a copy taken first, so a rule that changes the
// world cannot disturb the walk), leaves the list as it is, describes
// itself as the empty text and answers 1. An invalid reference record
// named by an argument makes the whole action do nothing.
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/events/EventHandlerRegistry.h"
#include "game/events/EventHandlerSupport.h"
#include "game/rules/forces/FootholdTransfer.h"
#include "game/rules/map/HexCapture.h"
#include "game/rules/persons/PersonServices.h"

#include <algorithm>
#include <vector>

namespace GRVEvent {
namespace {

constexpr int kMaxRelation = 200;
constexpr int kMaxSecurity = 100;
constexpr int kMaxLoyalty = 100;
constexpr int kMaxBanValue = 255;
constexpr int kMaxPersonId = 6000;

// A copy of a working list (empty without a working state).
template <class T> std::vector<T*> Snapshot(const CEventFuncDesc& d, qlib::ptr_list<T*> CEventWorkState::*pList)
{
    std::vector<T*> copy;
    if (!d.work) return copy;
    for (T* const pRecord : d.work->*pList)
        if (pRecord) copy.push_back(pRecord);
    return copy;
}

std::vector<CForceData*> Forces(const CEventFuncDesc& d)
{
    return Snapshot(d, &CEventWorkState::m_forces);
}
std::vector<CAreaData*> Areas(const CEventFuncDesc& d)
{
    return Snapshot(d, &CEventWorkState::m_areas);
}
std::vector<CCityData*> Cities(const CEventFuncDesc& d)
{
    return Snapshot(d, &CEventWorkState::m_cities);
}
std::vector<CPersonData*> Persons(const CEventFuncDesc& d)
{
    return Snapshot(d, &CEventWorkState::m_persons);
}

// --- Forces -------------------------------------------------------------------

std::int32_t SetFriendshipInForceList(const CEventFuncDesc& d)
{
    CForceData* const pReference = GetValidForceArg(d, 0);
    if (!pReference) return 1;
    for (CForceData* const pForce : Forces(d))
        if (pForce != pReference) pReference->SetFriendshipValue(pForce->GetId(), d.Arg(1));
    return 1;
}

std::int32_t AddFriendshipInForceList(const CEventFuncDesc& d)
{
    CForceData* const pReference = GetValidForceArg(d, 0);
    if (!pReference) return 1;
    for (CForceData* const pForce : Forces(d))
        if (pForce != pReference) pReference->AddRelation(*pForce, d.Arg(1));
    return 1;
}

std::int32_t DestroyAllianceInForceList(const CEventFuncDesc& d)
{
    CForceData* const pReference = GetValidForceArg(d, 0);
    if (!pReference) return 1;
    for (CForceData* const pForce : Forces(d))
        if (pForce->GetAlliance(pReference->GetId()) != 0) pForce->EndAllianceWith(*pReference, true);
    return 1;
}

// --- Areas --------------------------------------------------------------------

std::int32_t SetSecurityInAreaList(const CEventFuncDesc& d)
{
    for (CAreaData* const pArea : Areas(d)) pArea->SetPublicOrder(std::clamp(d.Arg(0), 0, kMaxSecurity));
    return 1;
}

std::int32_t ChangeSecurityInAreaList(const CEventFuncDesc& d)
{
    for (CAreaData* const pArea : Areas(d))
        pArea->SetPublicOrder(ChangeByMode(pArea->GetPublicOrder(), d.Arg(0), d.Arg(1), 0, kMaxSecurity));
    return 1;
}

// The three development values: commerce (the first), farm (the second)
// and soldiers (the third).
using DevelopmentGetter = int (CAreaData::*)() const;
using DevelopmentSetter = void (CAreaData::*)(int);

// Setting never leaves an area at development 0: 0 or less sets 1.
template <DevelopmentSetter pfnSet> std::int32_t SetDevelopmentInAreaList(const CEventFuncDesc& d)
{
    const std::int32_t nValue = std::clamp(d.Arg(0) <= 0 ? 1 : d.Arg(0), 0, CAreaData::GetValueCap());
    for (CAreaData* const pArea : Areas(d)) (pArea->*pfnSet)(nValue);
    return 1;
}

template <DevelopmentGetter pfnGet, DevelopmentSetter pfnSet>
std::int32_t ChangeDevelopmentInAreaList(const CEventFuncDesc& d)
{
    for (CAreaData* const pArea : Areas(d))
        (pArea->*pfnSet)(ChangeByMode((pArea->*pfnGet)(), d.Arg(0), d.Arg(1), 0, CAreaData::GetValueCap()));
    return 1;
}

std::int32_t ChangeForceInAreaList(const CEventFuncDesc& d)
{
    const CForceData* const pForce = GetValidForceArg(d, 0);
    if (!pForce) return 1;
    for (const CAreaData* const pArea : Areas(d)) GiveAreaHexesToForce(*pArea, pForce->GetId());
    return 1;
}

std::int32_t RemoveOfficerInAreaList(const CEventFuncDesc& d)
{
    for (CAreaData* const pArea : Areas(d)) pArea->SetPerson(0);
    return 1;
}

// --- Cities -------------------------------------------------------------------

std::int32_t ChangeSoldierInCityList(const CEventFuncDesc& d)
{
    for (CCityData* const pCity : Cities(d))
        pCity->SetSoldiers(ChangeByMode(pCity->GetSoldiers(), d.Arg(0), d.Arg(1), 0, pCity->GetSoldierCap()));
    return 1;
}

std::int32_t ChangeMoraleInCityList(const CEventFuncDesc& d)
{
    for (CCityData* const pCity : Cities(d))
        pCity->SetLimitedValue(ChangeByMode(pCity->GetMorale(), d.Arg(0), d.Arg(1), 0, pCity->GetForceLimit()));
    return 1;
}

std::int32_t ChangeArmyUnitMoraleInCityList(const CEventFuncDesc& d)
{
    for (const CCityData* const pCity : Cities(d)) {
        std::vector<CArmyUnitData*> units;
        for (CArmyUnitData* const pUnit : CFootholdArmyUnitIterator::RangeOf(*pCity)) units.push_back(pUnit);
        for (CArmyUnitData* const pUnit : units)
            pUnit->SetLimitedValue(ChangeByMode(pUnit->GetMorale(), d.Arg(0), d.Arg(1), 0, pUnit->GetForceLimit()));
    }
    return 1;
}

std::int32_t ChangeCityForceInCityList(const CEventFuncDesc& d)
{
    const CForceData* const pForce = GetValidForceArg(d, 0);
    CPersonData* const pPerson = GetValidPersonArg(d, 1);
    if (!pForce || !pPerson) return 1;
    const CDistrictData* const pMain = pForce->GetMainDistrict();
    const int nDistrict = pMain ? pMain->GetId() : 0;
    for (CCityData* const pCity : Cities(d))
        TransferFootholdToDistrict(pCity, nDistrict, pPerson, true, false, false, true);
    return 1;
}

std::int32_t MakeBlankCityInCityList(const CEventFuncDesc& d)
{
    for (CCityData* const pCity : Cities(d)) AbandonFoothold(pCity, true);
    return 1;
}

// --- Persons ------------------------------------------------------------------

// Persons whose loyalty byte holds more than 100 (a ruler's mark kept by
// the data) are left alone; the others stay within 0..100 whichever way
// the amount goes.
std::int32_t AddPersonLoyaltyInPersonList(const CEventFuncDesc& d)
{
    for (CPersonData* const pPerson : Persons(d)) {
        if (pPerson->GetAttachment() > kMaxLoyalty) continue;
        pPerson->SetAttachment(ClampedSum(pPerson->GetAttachment(), d.Arg(0), 0, kMaxLoyalty));
    }
    return 1;
}

// The loyalty byte takes 0..100: a script value outside is clamped rather
// than wrapped into the byte.
std::int32_t ChangePersonLoyaltyInPersonList(const CEventFuncDesc& d)
{
    for (CPersonData* const pPerson : Persons(d)) pPerson->SetAttachment(std::clamp(d.Arg(0), 0, kMaxLoyalty));
    return 1;
}

std::int32_t ChangeForceInPersonList(const CEventFuncDesc& d)
{
    const CPersonData* const pLeader = GetValidPersonArg(d, 0);
    CGorvData* const pRoot = GetGorvData();
    if (!pLeader || !pRoot) return 1;
    // The district id byte of the person; the district getter reads an id
    // above 51 as district 0.
    CDistrictData* const pDistrict = pLeader->GetDistrict();
    CFootholdData* const pHome = pRoot->FindFoothold(pLeader->GetHomeFootholdId());
    for (CPersonData* const pPerson : Persons(d)) pPerson->JoinForceAtFoothold(pDistrict, pHome, nullptr, false);
    return 1;
}

std::int32_t ChangePersonFootholdInPersonList(const CEventFuncDesc& d)
{
    const CFootholdData* const pFoothold = GetValidFootholdArg(d, 0);
    if (!pFoothold || !d.work) return 1;
    MovePersonsToFoothold(d.work->m_persons, pFoothold->GetFootholdId());
    return 1;
}

std::int32_t SetDisableEmploymentPersonInPersonList(const CEventFuncDesc& d)
{
    const CPersonData* const pBanning = GetValidPersonArg(d, 0);
    if (!pBanning) return 1;
    for (CPersonData* const pPerson : Persons(d)) {
        pPerson->SetGrudgePersonId(std::min(pBanning->GetPersonId(), kMaxPersonId));
        pPerson->SetGrudgeMonths(std::clamp(d.Arg(1), 0, kMaxBanValue));
    }
    return 1;
}

std::int32_t DiePersonInPersonList(const CEventFuncDesc& d)
{
    for (CPersonData* const pPerson : Persons(d)) {
        const CEventSilence silence;
        pPerson->Die(nullptr, 0, true, true, nullptr, true);
    }
    return 1;
}

std::int32_t BeFreePersonInPersonList(const CEventFuncDesc& d)
{
    for (CPersonData* const pPerson : Persons(d)) pPerson->ReleaseFromForce(nullptr, nullptr);
    return 1;
}

const SEventFunction s_setFriendship{"SExecSetFriendshipInForceList", SetFriendshipInForceList};
const SEventFunction s_addFriendship{"SExecAddFriendshipInForceList", AddFriendshipInForceList};
const SEventFunction s_destroyAlliance{"SExecDestroyAllianceInForceList", DestroyAllianceInForceList};
const SEventFunction s_setSecurity{"SExecSetSecurityInAreaList", SetSecurityInAreaList};
const SEventFunction s_changeSecurity{"SExecChangeSecurityInAreaList", ChangeSecurityInAreaList};
const SEventFunction s_setFarm{"SExecSetFarmDevelopmentInAreaList", SetDevelopmentInAreaList<&CAreaData::SetValue2>};
const SEventFunction s_changeFarm{"SExecChangeFarmDevelopmentInAreaList",
                                  ChangeDevelopmentInAreaList<&CAreaData::GetValue2, &CAreaData::SetValue2>};
const SEventFunction s_setCommerce{"SExecSetCommerceDevelopmentInAreaList",
                                   SetDevelopmentInAreaList<&CAreaData::SetValue1>};
const SEventFunction s_changeCommerce{"SExecChangeCommerceDevelopmentInAreaList",
                                      ChangeDevelopmentInAreaList<&CAreaData::GetValue1, &CAreaData::SetValue1>};
const SEventFunction s_setSoldierDevelopment{"SExecSetSoldierDevelopmentInAreaList",
                                             SetDevelopmentInAreaList<&CAreaData::SetValue3>};
const SEventFunction s_changeSoldierDevelopment{
    "SExecChangeSoldierDevelopmentInAreaList",
    ChangeDevelopmentInAreaList<&CAreaData::GetValue3, &CAreaData::SetValue3>};
const SEventFunction s_changeAreaForce{"SExecChagneForceInAreaList", ChangeForceInAreaList};
const SEventFunction s_removeAreaOfficer{"SExecRemoveOfficerInAreaList", RemoveOfficerInAreaList};
const SEventFunction s_changeSoldier{"SExecChangeSoldierInCityList", ChangeSoldierInCityList};
const SEventFunction s_changeMorale{"SExecChangeMoraleInCityList", ChangeMoraleInCityList};
const SEventFunction s_changeUnitMorale{"SExecChangeArmyUnitMoraleInCityList", ChangeArmyUnitMoraleInCityList};
const SEventFunction s_changeCityForce{"SExecChangeCityForceInCityList", ChangeCityForceInCityList};
const SEventFunction s_makeBlankCity{"SExecMakeBlankCityInCityList", MakeBlankCityInCityList};
const SEventFunction s_addLoyalty{"SExecAddPersonLoyaltyInPersonList", AddPersonLoyaltyInPersonList};
const SEventFunction s_changeLoyalty{"SExecChagnePersonLoyaltyInPersonList", ChangePersonLoyaltyInPersonList};
const SEventFunction s_changePersonForce{"SExecChangeForceInPersonList", ChangeForceInPersonList};
const SEventFunction s_changePersonFoothold{"SExecChangePersonFootholdInPersonList", ChangePersonFootholdInPersonList};
const SEventFunction s_banEmployment{"SExecSetDisableEmploymentPersonInPersonList",
                                     SetDisableEmploymentPersonInPersonList};
const SEventFunction s_diePersons{"SExecDiePersonInPersonList", DiePersonInPersonList};
const SEventFunction s_freePersons{"SExecBeFreePersonInPersonList", BeFreePersonInPersonList};

const SEventHandlerEntry kEntries[] = {
    {184, &s_setFriendship},
    {185, &s_addFriendship},
    {187, &s_destroyAlliance},
    {193, &s_setSecurity},
    {194, &s_changeSecurity},
    {195, &s_setFarm},
    {196, &s_changeFarm},
    {197, &s_setCommerce},
    {198, &s_changeCommerce},
    {199, &s_setSoldierDevelopment},
    {200, &s_changeSoldierDevelopment},
    {201, &s_changeAreaForce},
    {202, &s_removeAreaOfficer},
    {209, &s_changeSoldier},
    {210, &s_changeMorale},
    {211, &s_changeUnitMorale},
    {212, &s_changeCityForce},
    {213, &s_makeBlankCity},
    {232, &s_addLoyalty},
    {233, &s_changeLoyalty},
    {234, &s_changePersonForce},
    {235, &s_changePersonFoothold},
    {236, &s_banEmployment},
    {237, &s_diePersons},
    {238, &s_freePersons},
};

} // namespace

std::span<const SEventHandlerEntry> GetListWideActionHandlers()
{
    return kEntries;
}

} // namespace GRVEvent
