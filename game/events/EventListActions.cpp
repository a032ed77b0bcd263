// The actions that build the working lists of an event (forces, areas,
// cities, persons): they fill a list from arguments or from relations in
// the world, remove entries, narrow a list with a filter and empty it. The
// list-wide and selection actions then work on what they gathered, in list
// order.
//
// Adding appends a record only when the list does not hold it yet, except
// for the three actions that append as they find (SExecAddPersonList,
// SExecAddCityListByForce, SExecAddPersonListByLord). A narrowing action
// with an invalid reference (or parameters that fail their checks) leaves
// its list as it is; narrowing actions answer whether their list still
// holds anything, every other action answers 1.
#include "game/data/archive/WorldData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/events/EventHandlerRegistry.h"
#include "game/events/EventHandlerSupport.h"
#include "game/events/EventRoutines.h"
#include "game/services/messages/MessageParams.h"

#include <algorithm>
#include <array>
#include <vector>

namespace GRVEvent {
namespace {

constexpr int kArgCount = 8;
constexpr std::int32_t kMaxPersonId = 6000;
constexpr int kLastArea = 500;
constexpr int kLastCityId = 51;
constexpr int kLastGateFootholdId = 61;
constexpr int kGateFootholdBase = 51;
constexpr int kFirstRank = 1;
constexpr int kLastRank = 10;
constexpr int kStatusCount = 10;

CGorvData* Root()
{
    return GetGorvData();
}

template <class T> bool Holds(const qlib::ptr_list<T*>& list, const T* pRecord)
{
    return std::find(list.begin(), list.end(), pRecord) != list.end();
}

template <class T> void AppendUnique(qlib::ptr_list<T*>& list, T* pRecord)
{
    if (!Holds(list, pRecord)) list.AppendToSharedList(pRecord);
}

template <class T> std::int32_t NotEmpty(const qlib::ptr_list<T*>& list)
{
    return list.IsEmpty() ? 0 : 1;
}

// An action on one working list of the working state; without one it does
// nothing and answers 1.
template <class TList> using ListActionFn = std::int32_t (*)(const CEventFuncDesc&, TList&);

template <auto pList, class TList, ListActionFn<TList> pfnAction>
std::int32_t OnList(const CEventFuncDesc& d)
{
    return d.work ? pfnAction(d, d.work->*pList) : 1;
}

using ForceList = qlib::ptr_list<CForceData*>;
using AreaList = qlib::ptr_list<CAreaData*>;
using CityList = qlib::ptr_list<CCityData*>;
using PersonList = qlib::ptr_list<CPersonData*>;

template <ListActionFn<ForceList> pfn> std::int32_t OnForces(const CEventFuncDesc& d)
{
    return OnList<&CEventWorkState::m_forces, ForceList, pfn>(d);
}
template <ListActionFn<AreaList> pfn> std::int32_t OnAreas(const CEventFuncDesc& d)
{
    return OnList<&CEventWorkState::m_areas, AreaList, pfn>(d);
}
template <ListActionFn<CityList> pfn> std::int32_t OnCities(const CEventFuncDesc& d)
{
    return OnList<&CEventWorkState::m_cities, CityList, pfn>(d);
}
template <ListActionFn<PersonList> pfn> std::int32_t OnPersons(const CEventFuncDesc& d)
{
    return OnList<&CEventWorkState::m_persons, PersonList, pfn>(d);
}

template <class TList> std::int32_t ClearList(const CEventFuncDesc&, TList& list)
{
    list.ClearSharedList();
    return 1;
}

// --- Forces -------------------------------------------------------------------

std::int32_t AddForceList(const CEventFuncDesc& d, ForceList& list)
{
    for (int n = 0; n < kArgCount; ++n)
        if (CForceData* const pForce = GetValidForceArg(d, n)) AppendUnique(list, pForce);
    return 1;
}

// The one owner of what the arguments name: the valid owners of the valid
// records, all the same force; null when two differ or there is none.
template <class TOwnerOf> CForceData* SingleOwner(const TOwnerOf& ownerOf)
{
    CForceData* pOwner = nullptr;
    for (int n = 0; n < kArgCount; ++n) {
        CForceData* const pForce = ownerOf(n);
        if (!IsValidRecord(pForce)) continue;
        if (pOwner && pOwner != pForce) return nullptr;
        pOwner = pForce;
    }
    return pOwner;
}

std::int32_t AddForceListByOwnFoothold(const CEventFuncDesc& d, ForceList& list)
{
    CForceData* const pOwner = SingleOwner([&d](int n) -> CForceData* {
        const CFootholdData* const pFoothold = GetValidFootholdArg(d, n);
        return pFoothold ? pFoothold->GetForce() : nullptr;
    });
    if (pOwner) AppendUnique(list, pOwner);
    return 1;
}

std::int32_t AddForceListByOwnPerson(const CEventFuncDesc& d, ForceList& list)
{
    CForceData* const pOwner = SingleOwner([&d](int n) -> CForceData* {
        const CPersonData* const pPerson = GetValidPersonArg(d, n);
        return pPerson ? pPerson->GetForce() : nullptr;
    });
    if (pOwner) AppendUnique(list, pOwner);
    return 1;
}

std::int32_t AddForceListByBlood(const CEventFuncDesc& d, ForceList& list)
{
    const CPersonData* const pPerson = GetValidPersonArg(d, 0);
    CGorvData* const pRoot = Root();
    if (!pPerson || !pRoot) return 1;
    for (CForceData* const pForce : pRoot->GetForceList()) {
        const CPersonData* const pRuler = pForce ? pForce->GetRuler() : nullptr;
        if (IsValidRecord(pRuler) && pRuler->GetKinGroup() == pPerson->GetPersonId()) AppendUnique(list, pForce);
    }
    return 1;
}

std::int32_t AddForceListByPersonList(const CEventFuncDesc& d, ForceList& list)
{
    if (!d.work) return 1;
    for (const CPersonData* const pPerson : d.work->m_persons) {
        CForceData* const pForce = pPerson ? pPerson->GetForce() : nullptr;
        if (IsValidRecord(pForce)) AppendUnique(list, pForce);
    }
    return 1;
}

std::int32_t RemoveForceListByLord(const CEventFuncDesc& d, ForceList& list)
{
    for (int n = 0; n < kArgCount; ++n) {
        const CPersonData* const pPerson = GetValidPersonArg(d, n);
        if (pPerson && pPerson->GetStatus() == person_status::kRuler) list.Remove(pPerson->GetForce());
    }
    return 1;
}

std::int32_t NarrowForceListByFriendship(const CEventFuncDesc& d, ForceList& list)
{
    const CForceData* const pReference = GetValidForceArg(d, 0);
    if (pReference) {
        // GetRelation reads 0 for a reference id above 51.
        const int nReference = pReference->GetId();
        const std::int32_t nOperator = d.Arg(1);
        const std::int32_t nOperand = d.Arg(2);
        NarrowForceList(list, [=](const CForceData& force) {
            return CompareByOperator(force.GetRelation(nReference), nOperator, nOperand) != 0;
        });
    }
    return NotEmpty(list);
}

std::int32_t NarrowForceListByAlliance(const CEventFuncDesc& d, ForceList& list)
{
    const CForceData* const pReference = GetValidForceArg(d, 0);
    if (pReference) {
        const int nReference = pReference->GetId();
        const bool bAllied = d.Arg(1) != 0;
        NarrowForceList(list, [=](const CForceData& force) { return (force.GetAlliance(nReference) != 0) == bAllied; });
    }
    return NotEmpty(list);
}

std::int32_t NarrowForceListByRank(const CEventFuncDesc& d, ForceList& list)
{
    const std::int32_t nOperator = d.Arg(0);
    const std::int32_t nRank = d.Arg(1);
    if (nRank >= kFirstRank && nRank <= kLastRank) {
        NarrowForceList(list, [=](const CForceData& force) {
            return CompareByOperator(force.GetRankId(), nOperator, nRank) != 0;
        });
    }
    return NotEmpty(list);
}

// The owner of the emperor's home foothold; null without an emperor.
const CForceData* EmperorForce()
{
    CGorvData* const pRoot = Root();
    const CWorldData* const pWorld = pRoot ? pRoot->GetWorldState() : nullptr;
    if (!pWorld) return nullptr;
    const std::int32_t nEmperor = pWorld->GetFocusPersonId();
    if (nEmperor < 1 || nEmperor > kMaxPersonId) return nullptr;
    const CPersonData* const pEmperor = pRoot->FindPerson(nEmperor);
    const CFootholdData* const pHome = pEmperor ? pRoot->FindFoothold(pEmperor->GetHomeFootholdId()) : nullptr;
    return IsValidRecord(pHome) ? pHome->GetForce() : nullptr;
}

std::int32_t NarrowForceListByEmperor(const CEventFuncDesc& d, ForceList& list)
{
    const CForceData* const pEmperorForce = EmperorForce();
    const bool bKeepEmperor = d.Arg(0) != 0;
    NarrowForceList(list, [=](const CForceData& force) { return (&force == pEmperorForce) == bKeepEmperor; });
    return NotEmpty(list);
}

// --- Areas --------------------------------------------------------------------

std::int32_t AddAreaList(const CEventFuncDesc& d, AreaList& list)
{
    CGorvData* const pRoot = Root();
    if (!pRoot) return 1;
    for (int n = 0; n < kArgCount; ++n) {
        const std::int32_t nArea = d.Arg(n);
        CAreaData* const pArea = pRoot->GetArea(nArea >= 0 && nArea <= kLastArea ? nArea : 0);
        if (IsValidRecord(pArea)) AppendUnique(list, pArea);
    }
    return 1;
}

std::int32_t AddAreaListByForce(const CEventFuncDesc& d, AreaList& list)
{
    const CForceData* const pForce = GetValidForceArg(d, 0);
    CGorvData* const pRoot = Root();
    if (!pForce || !pRoot) return 1;
    for (CAreaData* const pArea : pRoot->GetAreaList())
        if (pArea && pArea->GetForce() == pForce) AppendUnique(list, pArea);
    return 1;
}

std::int32_t AddAreaListByOfficer(const CEventFuncDesc& d, AreaList& list)
{
    for (int n = 0; n < kArgCount; ++n) {
        const CPersonData* const pPerson = GetValidPersonArg(d, n);
        const CForceData* const pForce = pPerson ? pPerson->GetForce() : nullptr;
        if (!IsValidRecord(pForce)) continue;
        for (CAreaData* const pArea : CForceAreaIterator::RangeOf(*pForce, 0)) {
            if (pArea->GetPerson() == pPerson->GetPersonId()) {
                AppendUnique(list, pArea);
                break;
            }
        }
    }
    return 1;
}

std::int32_t NarrowAreaListByCity(const CEventFuncDesc& d, AreaList& list)
{
    std::vector<int> cities;
    for (int n = 0; n < kArgCount; ++n)
        if (const CCityData* const pCity = GetValidCityArg(d, n)) cities.push_back(pCity->GetId());
    if (!cities.empty()) {
        NarrowAreaList(list, [&cities](const CAreaData& area) {
            return std::find(cities.begin(), cities.end(), area.GetCityId()) != cities.end();
        });
    }
    return NotEmpty(list);
}

// --- Cities -------------------------------------------------------------------

std::int32_t AddCityList(const CEventFuncDesc& d, CityList& list)
{
    for (int n = 0; n < kArgCount; ++n)
        if (CCityData* const pCity = GetValidCityArg(d, n)) AppendUnique(list, pCity);
    return 1;
}

std::int32_t AddCityListByForce(const CEventFuncDesc& d, CityList& list)
{
    const CForceData* const pForce = GetValidForceArg(d, 0);
    if (!pForce) return 1;
    for (CCityData* const pCity : CForceCityIterator::RangeOf(*pForce, 0)) list.AppendToSharedList(pCity);
    return 1;
}

std::int32_t AddCityListByPersonBelongs(const CEventFuncDesc& d, CityList& list)
{
    const CPersonData* const pPerson = GetValidPersonArg(d, 0);
    CGorvData* const pRoot = Root();
    if (!pPerson || !pRoot) return 1;
    const CFootholdData* const pHome = pRoot->FindFoothold(pPerson->GetHomeFootholdId());
    if (!IsValidRecord(pHome) || pHome->GetFootholdId() > kLastCityId) return 1;
    // A home foothold of a city id is that city.
    CCityData* const pCity = pRoot->GetCity(pHome->GetFootholdId());
    if (IsValidRecord(pCity)) AppendUnique(list, pCity);
    return 1;
}

std::int32_t RemoveCityList(const CEventFuncDesc& d, CityList& list)
{
    if (CCityData* const pCity = GetValidCityArg(d, 0)) list.Remove(pCity);
    return 1;
}

std::int32_t NarrowCityListByForce(const CEventFuncDesc& d, CityList& list)
{
    const CForceData* const pForce = GetValidForceArg(d, 0);
    if (pForce) NarrowCityList(list, [pForce](const CCityData& city) { return city.GetForce() == pForce; });
    return NotEmpty(list);
}

// --- Persons ------------------------------------------------------------------

std::int32_t AddPersonList(const CEventFuncDesc& d, PersonList& list)
{
    for (int n = 0; n < 5; ++n)
        if (CPersonData* const pPerson = GetValidPersonArg(d, n)) list.AppendToSharedList(pPerson);
    return 1;
}

void DescribeAddPersonList(char* pszBuffer, const CEventFuncDesc& d)
{
    const std::int32_t nValid = SetValidPersonParams(d, {0, 1, 2, 3, 4});
    if (nValid == 0) {
        WriteEventDescription(pszBuffer, "");
        return;
    }
    WriteGameMessageDescription(pszBuffer, 32032 + nValid - 1);
}

std::int32_t AddPersonListByForce(const CEventFuncDesc& d, PersonList& list)
{
    for (int n = 0; n < kArgCount; ++n) {
        const CForceData* const pForce = GetValidForceArg(d, n);
        if (!pForce) continue;
        for (CPersonData* const pPerson : CForcePersonIterator::RangeOf(*pForce, 0)) AppendUnique(list, pPerson);
    }
    return 1;
}

std::int32_t AddPersonListByBlood(const CEventFuncDesc&, PersonList& list)
{
    CGorvData* const pRoot = Root();
    if (!pRoot) return 1;
    // Kin of the persons listed before this action only: those found here
    // are appended after the walk and pull in no kin of their own.
    std::vector<CPersonData*> found;
    for (CPersonData* const pCandidate : pRoot->GetPersonList()) {
        if (!pCandidate || Holds(list, pCandidate)) continue;
        const bool bKin = std::any_of(list.begin(), list.end(), [pCandidate](const CPersonData* pMember) {
            return pMember && IsKinOf(*pCandidate, *pMember);
        });
        if (bKin) found.push_back(pCandidate);
    }
    for (CPersonData* const pPerson : found) list.AppendToSharedList(pPerson);
    return 1;
}

template <bool bLike> std::int32_t AddPersonListByRelation(const CEventFuncDesc& d, PersonList& list)
{
    const CPersonData* const pPerson = GetValidPersonArg(d, 0);
    CGorvData* const pRoot = Root();
    if (!pPerson || !pRoot) return 1;
    for (CPersonData* const pOther : pRoot->GetPersonList()) {
        if (!pOther) continue;
        const bool bNames = bLike ? pOther->IsInRelationListA(pPerson) : pOther->IsInRelationListB(pPerson);
        if (bNames) AppendUnique(list, pOther);
    }
    return 1;
}

std::int32_t AddPersonListByLord(const CEventFuncDesc&, PersonList& list)
{
    CGorvData* const pRoot = Root();
    if (!pRoot) return 1;
    for (const CForceData* const pForce : pRoot->GetForceList()) {
        CPersonData* const pRuler = pForce ? pForce->GetRuler() : nullptr;
        if (IsValidRecord(pRuler)) list.AppendToSharedList(pRuler);
    }
    return 1;
}

std::int32_t AddPersonListByStrategist(const CEventFuncDesc& d, PersonList& list)
{
    CGorvData* const pRoot = Root();
    if (!pRoot) return 1;
    for (int n = 0; n < kArgCount; ++n) {
        const CForceData* const pForce = GetValidForceArg(d, n);
        CPersonData* const pStrategist = pForce ? pRoot->FindPerson(pForce->GetStrategist()) : nullptr;
        if (IsValidRecord(pStrategist)) AppendUnique(list, pStrategist);
    }
    return 1;
}

std::int32_t RemovePersonListByPerson(const CEventFuncDesc& d, PersonList& list)
{
    for (int n = 0; n < kArgCount; ++n)
        if (CPersonData* const pPerson = GetValidPersonArg(d, n)) list.Remove(pPerson);
    return 1;
}

// Keeps the persons whose home foothold is (or with bSame false, is not)
// the foothold A0.
template <bool bSame> std::int32_t NarrowPersonListByHome(const CEventFuncDesc& d, PersonList& list)
{
    const CFootholdData* const pFoothold = GetValidFootholdArg(d, 0);
    if (pFoothold) {
        const int nFoothold = pFoothold->GetFootholdId();
        NarrowPersonList(list, [=](const CPersonData& person) {
            return (person.GetHomeFootholdId() == nFoothold) == bSame;
        });
    }
    return NotEmpty(list);
}

std::int32_t NarrowPersonListByForce(const CEventFuncDesc& d, PersonList& list)
{
    const CForceData* const pForce = GetValidForceArg(d, 0);
    if (pForce) NarrowPersonList(list, [pForce](const CPersonData& person) { return person.GetForce() == pForce; });
    return NotEmpty(list);
}

void DescribeNarrowPersonListByForce(char* pszBuffer, const CEventFuncDesc& d)
{
    const std::string force = GetForceCodeText(d.Arg(0), d);
    SetMessageParamString(force.c_str(), 0);
    WriteGameMessageDescription(pszBuffer, 32037);
}

std::int32_t NarrowPersonListByStatus(const CEventFuncDesc& d, PersonList& list)
{
    std::array<bool, kStatusCount> marked{};
    for (int n = 0; n < kArgCount; ++n) {
        const std::int32_t nStatus = d.Arg(n);
        if (nStatus >= 0 && nStatus < kStatusCount) marked[static_cast<std::size_t>(nStatus)] = true;
    }
    NarrowPersonList(list, [&marked](const CPersonData& person) {
        const int nStatus = person.GetStatus();
        return nStatus >= 0 && nStatus < kStatusCount && marked[static_cast<std::size_t>(nStatus)];
    });
    return NotEmpty(list);
}

std::int32_t NarrowPersonListByWhereabouts(const CEventFuncDesc& d, PersonList& list)
{
    const CFootholdData* const pFoothold = GetValidFootholdArg(d, 0);
    if (pFoothold) {
        // A city is wanted as (city, id), a gate as (gate, number); anything
        // else as a place no person stands in.
        const int nId = pFoothold->GetFootholdId();
        int nType = 0;
        int nIndex = 0;
        if (nId >= 0 && nId <= kLastCityId) {
            nType = static_cast<int>(ELocationType::City);
            nIndex = nId;
        } else if (nId <= kLastGateFootholdId) {
            nType = static_cast<int>(ELocationType::Gate);
            nIndex = nId - kGateFootholdBase;
        }
        NarrowPersonList(list, [=](const CPersonData& person) {
            ELocationType type = ELocationType::None;
            int nAt = 0;
            person.GetLocation(type, nAt);
            return static_cast<int>(type) == nType && nAt == nIndex;
        });
    }
    return NotEmpty(list);
}

std::int32_t NarrowPersonListByHumble(const CEventFuncDesc& d, PersonList& list)
{
    const bool bHumble = d.Arg(0) != 0;
    NarrowPersonList(list, [=](const CPersonData& person) { return IsPersonHumble(person) == bHumble; });
    return NotEmpty(list);
}

std::int32_t NarrowPersonListByKanshitsu(const CEventFuncDesc& d, PersonList& list)
{
    const std::int32_t nOperator = d.Arg(0);
    const std::int32_t nOperand = d.Arg(1);
    NarrowPersonList(list, [=](const CPersonData& person) {
        return CompareByOperator(person.GetCourtOffice(), nOperator, nOperand) != 0;
    });
    return NotEmpty(list);
}

std::int32_t NarrowPersonListByCanJoinEvent(const CEventFuncDesc& d, PersonList& list)
{
    const bool bCanJoin = d.Arg(0) != 0;
    NarrowPersonList(list, [=](const CPersonData& person) { return CanPersonJoinEvent(person) == bCanJoin; });
    return NotEmpty(list);
}

// The yes/no text of A0 as string 0, then the message.
template <std::int32_t nMessage> void DescribeYesNoNarrowing(char* pszBuffer, const CEventFuncDesc& d)
{
    SetMessageParamString(GetHoldsTextA(d.Arg(0)), 0);
    WriteGameMessageDescription(pszBuffer, nMessage);
}

const SEventFunction s_clearForceList{"SExecClearForceList", OnForces<ClearList<ForceList>>};
const SEventFunction s_addForceList{"SExecAddForceList", OnForces<AddForceList>};
const SEventFunction s_addForceListByOwnFoothold{"SExecAddForceListByOwnFoothold", OnForces<AddForceListByOwnFoothold>};
const SEventFunction s_addForceListByOwnPerson{"SExecAddForceListByOwnPerson", OnForces<AddForceListByOwnPerson>};
const SEventFunction s_addForceListByBlood{"SExecAddForceListByBlood", OnForces<AddForceListByBlood>};
const SEventFunction s_addForceListByPersonList{"SExecAddForceListByPersonList", OnForces<AddForceListByPersonList>};
const SEventFunction s_removeForceListByLord{"SExecRemoveForceListByLord", OnForces<RemoveForceListByLord>};
const SEventFunction s_narrowForceListByFriendship{"SExecNarrowForceListByFriendship",
                                                   OnForces<NarrowForceListByFriendship>};
const SEventFunction s_narrowForceListByAlliance{"SExecNarrowForceListByAlliance", OnForces<NarrowForceListByAlliance>};
const SEventFunction s_narrowForceListByRank{"SExecNarrowForceListByRank", OnForces<NarrowForceListByRank>};
const SEventFunction s_narrowForceListByEmperor{"SExecNarrowForceListByEmperor", OnForces<NarrowForceListByEmperor>};
const SEventFunction s_clearAreaList{"SExecClearAreaList", OnAreas<ClearList<AreaList>>};
const SEventFunction s_addAreaList{"SExecAddAreaList", OnAreas<AddAreaList>};
const SEventFunction s_addAreaListByForce{"SExecAddAreaListByForce", OnAreas<AddAreaListByForce>};
const SEventFunction s_addAreaListByOfficer{"SExecAddAreaListByOfficer", OnAreas<AddAreaListByOfficer>};
const SEventFunction s_narrowAreaListByCity{"SExecNarrowAreaListByCity", OnAreas<NarrowAreaListByCity>};
const SEventFunction s_clearCityList{"SExecClearCityList", OnCities<ClearList<CityList>>};
const SEventFunction s_addCityList{"SExecAddCityList", OnCities<AddCityList>};
const SEventFunction s_addCityListByForce{"SExecAddCityListByForce", OnCities<AddCityListByForce>};
const SEventFunction s_addCityListByPersonBelongs{"SExecAddCityListByPersonBelongs",
                                                  OnCities<AddCityListByPersonBelongs>};
const SEventFunction s_removeCityList{"SExecRemoveCityList", OnCities<RemoveCityList>};
const SEventFunction s_narrowCityListByForce{"SExecNarrowCityListByForce", OnCities<NarrowCityListByForce>};
const SEventFunction s_clearPersonList{"SExecClearPersonList", OnPersons<ClearList<PersonList>>};
const SEventFunction s_addPersonList{"SExecAddPersonList", OnPersons<AddPersonList>, DescribeAddPersonList};
const SEventFunction s_addPersonListByForce{"SExecAddPersonListByForce", OnPersons<AddPersonListByForce>};
const SEventFunction s_addPersonListByBlood{"SExecAddPersonListByBlood", OnPersons<AddPersonListByBlood>};
const SEventFunction s_addPersonListByLike{"SExecAddPersonListByLike", OnPersons<AddPersonListByRelation<true>>};
const SEventFunction s_addPersonListByDislike{"SExecAddPersonListByDislike",
                                              OnPersons<AddPersonListByRelation<false>>};
const SEventFunction s_addPersonListByLord{"SExecAddPersonListByLord", OnPersons<AddPersonListByLord>};
const SEventFunction s_addPersonListByStrategist{"SExecAddPersonListByStrategist",
                                                 OnPersons<AddPersonListByStrategist>};
const SEventFunction s_removePersonListByPerson{"SExecRemovePersonListByPerson", OnPersons<RemovePersonListByPerson>};
const SEventFunction s_removePersonListByFoothold{"SExecRemovePersonListByFoothold",
                                                  OnPersons<NarrowPersonListByHome<false>>};
const SEventFunction s_narrowPersonListByForce{"SExecNarrowPersonListByForce", OnPersons<NarrowPersonListByForce>,
                                               DescribeNarrowPersonListByForce};
const SEventFunction s_narrowPersonListByStatus{"SExecNarrowPersonListByStatus", OnPersons<NarrowPersonListByStatus>};
const SEventFunction s_narrowPersonListByBelongFoothold{"SExecNarrowPersonListByBelongFoothold",
                                                        OnPersons<NarrowPersonListByHome<true>>};
const SEventFunction s_narrowPersonListByWhereabouts{"SExecNarrowPersonListByWhereabouts",
                                                     OnPersons<NarrowPersonListByWhereabouts>};
const SEventFunction s_narrowPersonListByHumble{"SExecNarrowPersonListByHumble", OnPersons<NarrowPersonListByHumble>,
                                                DescribeYesNoNarrowing<32038>};
const SEventFunction s_narrowPersonListByKanshitsu{"SExecNarrowPersonListByKanshitsu",
                                                   OnPersons<NarrowPersonListByKanshitsu>};
const SEventFunction s_narrowPersonListByCanJoinEvent{"SExecNarrowPersonListByCanJoinEvent",
                                                      OnPersons<NarrowPersonListByCanJoinEvent>,
                                                      DescribeYesNoNarrowing<32039>};

const SEventHandlerEntry kEntries[] = {
    {173, &s_clearForceList},
    {174, &s_addForceList},
    {175, &s_addForceListByOwnFoothold},
    {176, &s_addForceListByOwnPerson},
    {177, &s_addForceListByBlood},
    {178, &s_addForceListByPersonList},
    {179, &s_removeForceListByLord},
    {180, &s_narrowForceListByFriendship},
    {181, &s_narrowForceListByAlliance},
    {182, &s_narrowForceListByRank},
    {183, &s_narrowForceListByEmperor},
    {188, &s_clearAreaList},
    {189, &s_addAreaList},
    {190, &s_addAreaListByForce},
    {191, &s_addAreaListByOfficer},
    {192, &s_narrowAreaListByCity},
    {203, &s_clearCityList},
    {204, &s_addCityList},
    {205, &s_addCityListByForce},
    {206, &s_addCityListByPersonBelongs},
    {207, &s_removeCityList},
    {208, &s_narrowCityListByForce},
    {215, &s_clearPersonList},
    {216, &s_addPersonList},
    {217, &s_addPersonListByForce},
    {218, &s_addPersonListByBlood},
    {219, &s_addPersonListByLike},
    {220, &s_addPersonListByDislike},
    {221, &s_addPersonListByLord},
    {222, &s_addPersonListByStrategist},
    {223, &s_removePersonListByPerson},
    {224, &s_removePersonListByFoothold},
    {225, &s_narrowPersonListByForce},
    {226, &s_narrowPersonListByStatus},
    {227, &s_narrowPersonListByBelongFoothold},
    {228, &s_narrowPersonListByWhereabouts},
    {229, &s_narrowPersonListByHumble},
    {230, &s_narrowPersonListByKanshitsu},
    {231, &s_narrowPersonListByCanJoinEvent},
};

} // namespace

std::span<const SEventHandlerEntry> GetListActionHandlers()
{
    return kEntries;
}

} // namespace GRVEvent
