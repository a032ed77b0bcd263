// The actions that cast the actors of an event's scene: they fill the
// speaker, target force, search city and target city slots of the working
// state directly, by choosing the best-suited person or city of a force, by
// a seeded draw among the player's officers that meet a condition, or by
// sorting a working list and handing out its head. A selection that finds
// nobody leaves its slot as it was. One action hands the event to another
// force. Each describes itself as the empty text and answers 1.
#include "game/data/archive/WorldData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/events/EventHandlerRegistry.h"
#include "game/events/EventHandlerSupport.h"
#include "game/events/EventRoutines.h"

#include <functional>
#include <tuple>

namespace GRVEvent {
namespace {

constexpr int kSpeakerCount = 5;
constexpr int kTargetCityCount = 5;
constexpr int kFirstTargetNumber = -7;
constexpr int kLastTargetNumber = 5;
// Persons who entered service more than this many years ago count as
// settled when the newest and least loyal is chosen.
constexpr int kNewcomerYears = 4;
constexpr int kMaxPersonId = 6000;
constexpr int kLifeEventShown = CPersonData::kFlagLifeEventShown;

bool IsSpeakerNumber(std::int32_t n)
{
    return n >= 1 && n <= kSpeakerCount;
}

std::int32_t CurrentYear()
{
    const CWorldData* const pWorld = GetEventWorld();
    return pWorld ? pWorld->GetCurrentDate().m_nYear : 0;
}

std::int32_t SetSpeaker(const CEventFuncDesc& d)
{
    CPersonData* const pPerson = GetValidPersonArg(d, 0);
    if (pPerson && IsSpeakerNumber(d.Arg(1)) && d.work)
        d.work->SetSlot(CEventWorkState::SpeakerSlot(d.Arg(1)), pPerson);
    return 1;
}

std::int32_t SelectSpeaker1(const CEventFuncDesc& d)
{
    CPersonData* const pPerson = FindSpeakerInForce(d, nullptr);
    if (IsValidRecord(pPerson) && d.work) d.work->SetSlot(CEventWorkState::SpeakerSlot(1), pPerson);
    return 1;
}

std::int32_t SelectSpeaker2(const CEventFuncDesc& d)
{
    if (!d.work) return 1;
    const CPersonData* const pFirst = d.work->GetSlot<CPersonData>(CEventWorkState::SpeakerSlot(1));
    CPersonData* const pPerson = FindSpeakerInForce(d, pFirst);
    if (IsValidRecord(pPerson)) d.work->SetSlot(CEventWorkState::SpeakerSlot(2), pPerson);
    return 1;
}

std::int32_t SetSpeakerByIllness(const CEventFuncDesc& d)
{
    SelectSpeakerByPredicate(d, [](const CPersonData& person) { return person.GetIllness() != 0; });
    return 1;
}

std::int32_t SetSpeakerByLifeFlag(const CEventFuncDesc& d)
{
    const std::int32_t nYear = CurrentYear();
    SelectSpeakerByPredicate(d, [nYear](const CPersonData& person) {
        return nYear >= person.GetLifespanYear() && (person.GetPersonFlags() & kLifeEventShown) == 0;
    });
    return 1;
}

// The listed persons or cities in list order go to the slots named by
// A0..A4 (numbers 1..5; any other number takes nobody), until the list
// runs out.
template <class T>
void HandOutInOrder(const CEventFuncDesc& d, const qlib::ptr_list<T*>& list, int (*slotOf)(int), int nCount)
{
    auto next = list.begin();
    for (int i = 0; i < 5 && next != list.end(); ++i) {
        const std::int32_t n = d.Arg(i);
        if (n < 1 || n > nCount) continue;
        d.work->SetSlot(slotOf(n), *next);
        ++next;
    }
}

std::int32_t SelectSpeakerInPersonListByParam(const CEventFuncDesc& d)
{
    const std::int32_t nParam = d.Arg(6);
    if (!d.work || nParam < 1 || nParam > 6) return 1;
    SortPersonListByParam(d.work->m_persons, nParam);
    HandOutInOrder(d, d.work->m_persons, &CEventWorkState::SpeakerSlot, kSpeakerCount);
    return 1;
}

// The newest in service first (within the last four years), then the
// least loyal, then the highest id.
std::int32_t SelectSpeakerInPersonListByEmploymentAndLoyalty(const CEventFuncDesc& d)
{
    const std::int32_t n = d.Arg(0);
    if (!d.work || !IsSpeakerNumber(n) || d.work->m_persons.IsEmpty()) return 1;
    const std::int32_t nYear = CurrentYear();
    const auto Key = [nYear](const CPersonData& person) {
        const int nSettled = nYear - person.GetEntryYear() > kNewcomerYears ? 1 : 0;
        return std::make_tuple(nSettled, person.GetAttachment(), kMaxPersonId - person.GetPersonId());
    };
    CPersonData* pChosen = nullptr;
    for (CPersonData* const pPerson : d.work->m_persons) {
        if (!pPerson) continue;
        if (!pChosen || Key(*pPerson) < Key(*pChosen)) pChosen = pPerson;
    }
    if (IsValidRecord(pChosen)) d.work->SetSlot(CEventWorkState::SpeakerSlot(n), pChosen);
    return 1;
}

// The member of officer group g of the player's force with the highest
// effective ability g becomes speaker g + 1; a member of ability 0 never
// does.
template <int nGroup> std::int32_t SelectGovernmentRepresentative(const CEventFuncDesc& d)
{
    const CWorldData* const pWorld = GetEventWorld();
    const CForceData* const pForce = pWorld ? pWorld->GetPlayerForce() : nullptr;
    CGorvData* const pRoot = GetGorvData();
    if (!IsValidRecord(pForce) || !pRoot || !d.work) return 1;
    CPersonData* pBest = nullptr;
    int nBest = 0;
    const int nMembers = pForce->CountGroupMembers(nGroup);
    for (int nSlot = 0; nSlot < nMembers; ++nSlot) {
        CPersonData* const pMember = pRoot->FindPerson(pForce->GetGroupPerson(nGroup, nSlot));
        if (!pMember) continue;
        const int nAbility = pMember->GetEffectiveAbility(nGroup);
        if (nAbility > nBest) {
            nBest = nAbility;
            pBest = pMember;
        }
    }
    if (IsValidRecord(pBest)) d.work->SetSlot(CEventWorkState::SpeakerSlot(nGroup + 1), pBest);
    return 1;
}

// n = 1..4 are the four target forces; the other numbers of -7..5 write
// slots the scripts read back by other codes.
std::int32_t SetTargetForceByPersonBelongs(const CEventFuncDesc& d)
{
    const CPersonData* const pPerson = GetValidPersonArg(d, 0);
    CForceData* const pForce = pPerson ? pPerson->GetForce() : nullptr;
    const std::int32_t n = d.Arg(1);
    if (!IsValidRecord(pForce) || n < kFirstTargetNumber || n > kLastTargetNumber || !d.work) return 1;
    d.work->SetSlot(CEventWorkState::TargetForceSlot(n), pForce);
    return 1;
}

std::int32_t SearchCityMoveTo1(const CEventFuncDesc& d)
{
    CCityData* const pCity = FindMoveToCity(d, nullptr);
    if (IsValidRecord(pCity) && d.work) d.work->SetSlot(CEventWorkState::kSearchCitySlotB, pCity);
    return 1;
}

std::int32_t SearchCityMoveTo2(const CEventFuncDesc& d)
{
    if (!d.work) return 1;
    const CCityData* const pFirst = d.work->GetSlot<CCityData>(CEventWorkState::kSearchCitySlotB);
    CCityData* const pCity = FindMoveToCity(d, pFirst);
    if (IsValidRecord(pCity)) d.work->SetSlot(CEventWorkState::kSearchCitySlotA, pCity);
    return 1;
}

std::int32_t SelectTargetCityInCityListBySoldier(const CEventFuncDesc& d)
{
    if (!d.work || d.work->m_cities.IsEmpty()) return 1;
    SortCityListBySoldiers(d.work->m_cities);
    HandOutInOrder(d, d.work->m_cities, &CEventWorkState::TargetCitySlot, kTargetCityCount);
    return 1;
}

// The event now speaks for the resolved force (the none force for a code
// that names nothing); its advisors are found again for that force.
std::int32_t ChangeVassalForce(const CEventFuncDesc& d)
{
    CForceData* const pForce = ResolveForceCode(d.Arg(0), d);
    if (!d.work) return 1;
    d.work->m_pOwnForce = pForce;
    d.work->m_advisors.fill(nullptr);
    return 1;
}

const SEventFunction s_setSpeaker{"SExecSetSpeaker", SetSpeaker};
const SEventFunction s_selectSpeaker1{"SExecSelectSpeaker1", SelectSpeaker1};
const SEventFunction s_selectSpeaker2{"SExecSelectSpeaker2", SelectSpeaker2};
const SEventFunction s_speakerByIllness{"SExecSetSpeakerByIllness", SetSpeakerByIllness};
const SEventFunction s_speakerByLifeFlag{"SExecSetSpeakerByLifeFlag", SetSpeakerByLifeFlag};
const SEventFunction s_speakerByParam{"SExecSelectSpeakerInPersonListByParam", SelectSpeakerInPersonListByParam};
const SEventFunction s_speakerByEmployment{"SExecSelectSpeakerInPersonListByEmploymentAndLoyalty",
                                           SelectSpeakerInPersonListByEmploymentAndLoyalty};
const SEventFunction s_military{"SExecSelectGovernmentMilitaryRepresentative", SelectGovernmentRepresentative<0>};
const SEventFunction s_support{"SExecSelectGovernmentSupportRepresentative", SelectGovernmentRepresentative<1>};
const SEventFunction s_trick{"SExecSelectGovernmentTrickRepresentative", SelectGovernmentRepresentative<2>};
const SEventFunction s_domestic{"SExecSelectGovernmentDomesticRepresentative", SelectGovernmentRepresentative<3>};
const SEventFunction s_personnel{"SExecSelectGovernmentPersonnelRepresentative", SelectGovernmentRepresentative<4>};
const SEventFunction s_targetForce{"SExecSetTargetForceByPersonBelongs", SetTargetForceByPersonBelongs};
const SEventFunction s_searchCity1{"SExecSearchCityMoveTo1", SearchCityMoveTo1};
const SEventFunction s_searchCity2{"SExecSearchCityMoveTo2", SearchCityMoveTo2};
const SEventFunction s_targetCities{"SExecSelectTargetCityInCityListBySoldier", SelectTargetCityInCityListBySoldier};
const SEventFunction s_vassalForce{"SActChangeVassalForce", ChangeVassalForce};

const SEventHandlerEntry kEntries[] = {
    {93, &s_vassalForce},      {127, &s_military},        {128, &s_support},        {129, &s_trick},
    {130, &s_domestic},        {131, &s_personnel},       {132, &s_targetForce},    {133, &s_searchCity1},
    {134, &s_searchCity2},     {135, &s_selectSpeaker1},  {136, &s_selectSpeaker2}, {167, &s_speakerByIllness},
    {169, &s_speakerByLifeFlag}, {172, &s_setSpeaker},    {214, &s_targetCities},   {239, &s_speakerByParam},
    {240, &s_speakerByEmployment},
};

} // namespace

std::span<const SEventHandlerEntry> GetSpeakerActionHandlers()
{
    return kEntries;
}

} // namespace GRVEvent
