// The argument codes of the scripts and the advisors of the working state.
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/events/EventInterpreter.h"

#include <algorithm>
#include <vector>

using GRVEvent::CEventFuncDesc;

namespace {

CGorvData* Root()
{
    return GetGorvData();
}

CWorldData* World()
{
    CGorvData* const pRoot = Root();
    return pRoot ? pRoot->GetWorldState() : nullptr;
}

// Record 0 of a pool, the none record, through the root's look-up by id.
template <class T> T* NoneOf(T* (CGorvData::*pLookup)(int) const)
{
    CGorvData* const pRoot = Root();
    return pRoot ? (pRoot->*pLookup)(0) : nullptr;
}

CPersonData* NonePerson()
{
    return NoneOf(&CGorvData::GetPersonAt);
}

CForceData* NoneForce()
{
    return NoneOf(&CGorvData::GetForce);
}

CCityData* NoneCity()
{
    return NoneOf(&CGorvData::GetCity);
}

CFootholdData* NoneFoothold()
{
    return NoneOf(&CGorvData::FindFoothold);
}

CPersonData* PersonOrNone(CPersonData* pPerson)
{
    return pPerson ? pPerson : NonePerson();
}

CForceData* PlayerForce()
{
    CWorldData* const pWorld = World();
    CForceData* const pForce = pWorld ? pWorld->GetPlayerForce() : nullptr;
    return pForce ? pForce : NoneForce();
}

CPersonData* PlayerRuler()
{
    CForceData* const pForce = PlayerForce();
    return IsValidRecord(pForce) ? PersonOrNone(pForce->GetRuler()) : NonePerson();
}

CFootholdData* PlayerRulerHomeFoothold()
{
    CPersonData* const pRuler = PlayerRuler();
    CGorvData* const pRoot = Root();
    if (!pRoot || !IsValidRecord(pRuler)) return NoneFoothold();
    return pRoot->FindFoothold(pRuler->GetHomeFootholdId());
}

CCityData* PlayerRulerHomeCity()
{
    CFootholdData* const pFoothold = PlayerRulerHomeFoothold();
    CCityData* const pCity = IsValidRecord(pFoothold) ? pFoothold->GetCity() : nullptr;
    return pCity ? pCity : NoneCity();
}

template <class T> T* SlotOrNone(const CEventFuncDesc& desc, int nSlot, T* pNone)
{
    T* const pRecord = desc.work ? desc.work->GetSlot<T>(nSlot) : nullptr;
    return pRecord ? pRecord : pNone;
}

CPersonData* RulerOfSlot(const CEventFuncDesc& desc, int nSlot)
{
    CForceData* const pForce = SlotOrNone<CForceData>(desc, nSlot, nullptr);
    return IsValidRecord(pForce) ? PersonOrNone(pForce->GetRuler()) : NonePerson();
}

CForceData* ForceOfSpeakerSlot(const CEventFuncDesc& desc, int nSlot)
{
    CPersonData* const pPerson = SlotOrNone<CPersonData>(desc, nSlot, nullptr);
    CForceData* const pForce = IsValidRecord(pPerson) ? pPerson->GetForce() : nullptr;
    return pForce ? pForce : NoneForce();
}

// The city slots hold cities; a foothold code reads them as footholds.
CFootholdData* CitySlotAsFoothold(const CEventFuncDesc& desc, int nSlot)
{
    CCityData* const pCity = SlotOrNone<CCityData>(desc, nSlot, nullptr);
    return pCity ? static_cast<CFootholdData*>(pCity) : NoneFoothold();
}

CPersonData* Advisor(const CEventFuncDesc& desc, int n)
{
    if (!desc.work) return NonePerson();
    ResolveAdvisors(*desc.work);
    return PersonOrNone(desc.work->GetAdvisor(n));
}

} // namespace

CPersonData* ResolvePersonCode(std::int32_t nCode, const CEventFuncDesc& desc)
{
    CGorvData* const pRoot = Root();
    if (!pRoot) return nullptr;
    if (nCode >= 0) return PersonOrNone(pRoot->FindPerson(nCode));
    switch (nCode) {
    case -1:
        return Advisor(desc, 3);
    case -2:
        return Advisor(desc, 2);
    case -3:
        return Advisor(desc, 1);
    case -4:
        return PlayerRuler();
    case -5:
        return RulerOfSlot(desc, CEventWorkState::TargetForceSlot(4));
    case -6:
        return RulerOfSlot(desc, CEventWorkState::TargetForceSlot(3));
    case -7:
        return RulerOfSlot(desc, CEventWorkState::TargetForceSlot(2));
    case -8:
        return RulerOfSlot(desc, CEventWorkState::TargetForceSlot(1));
    case -9: {
        CWorldData* const pWorld = World();
        return pWorld ? PersonOrNone(pRoot->FindPerson(pWorld->GetFocusPersonId())) : NonePerson();
    }
    case -10:
    case -11:
    case -12:
    case -13:
    case -14:
        // Speaker 5 (slot 9) to speaker 1 (slot 13).
        return SlotOrNone<CPersonData>(desc, -1 - nCode, NonePerson());
    case -15:
        return Advisor(desc, 6);
    case -16:
        return Advisor(desc, 5);
    case -17:
        return Advisor(desc, 4);
    default:
        return NonePerson();
    }
}

CForceData* ResolveForceCode(std::int32_t nCode, const CEventFuncDesc& desc)
{
    CGorvData* const pRoot = Root();
    if (!pRoot) return nullptr;
    if (nCode >= 0) {
        // The force of a ruler named by his person id.
        CPersonData* const pPerson = pRoot->FindPerson(nCode);
        if (!IsValidRecord(pPerson) || pPerson->GetStatus() != 1) return NoneForce();
        CForceData* const pForce = pPerson->GetForce();
        return pForce ? pForce : NoneForce();
    }
    switch (nCode) {
    case -1:
        return PlayerForce();
    case -2:
    case -3:
    case -4:
    case -5:
        // Target force 4 (slot 18) to target force 1 (slot 21).
        return SlotOrNone<CForceData>(desc, 16 - nCode, NoneForce());
    case -6:
    case -7:
    case -8:
    case -9:
    case -10:
        // The force of speaker 5 (slot 9) to speaker 1 (slot 13).
        return ForceOfSpeakerSlot(desc, 3 - nCode);
    default:
        return NoneForce();
    }
}

CCityData* ResolveCityCode(std::int32_t nCode, const CEventFuncDesc& desc)
{
    CGorvData* const pRoot = Root();
    if (!pRoot) return nullptr;
    constexpr std::int32_t kLastCity = 51;
    if (nCode >= 0) return nCode <= kLastCity ? pRoot->GetCity(nCode) : NoneCity();
    switch (nCode) {
    case -1:
        return PlayerRulerHomeCity();
    case -2:
        return SlotOrNone<CCityData>(desc, CEventWorkState::kSearchCitySlotA, NoneCity());
    case -3:
        return SlotOrNone<CCityData>(desc, CEventWorkState::kSearchCitySlotB, NoneCity());
    case -4: {
        CWorldData* const pWorld = World();
        CCityData* const pCity = pWorld ? pWorld->GetFocusPersonCity() : nullptr;
        return pCity ? pCity : NoneCity();
    }
    case -5:
    case -6:
    case -7:
    case -8:
    case -9:
        // Target city 5 (slot 34) to target city 1 (slot 38).
        return SlotOrNone<CCityData>(desc, 29 - nCode, NoneCity());
    default:
        return NoneCity();
    }
}

CFootholdData* ResolveFootholdCode(std::int32_t nCode, const CEventFuncDesc& desc)
{
    CGorvData* const pRoot = Root();
    if (!pRoot) return nullptr;
    if (nCode >= 0) return pRoot->FindFoothold(nCode);
    switch (nCode) {
    case -1: {
        CCityData* const pCity = PlayerRulerHomeCity();
        return pCity ? static_cast<CFootholdData*>(pCity) : NoneFoothold();
    }
    case -2:
        return PlayerRulerHomeFoothold();
    case -3:
        return CitySlotAsFoothold(desc, CEventWorkState::kSearchCitySlotA);
    case -4:
        return CitySlotAsFoothold(desc, CEventWorkState::kSearchCitySlotB);
    case -5:
    case -6:
    case -7:
    case -8:
    case -9:
        return CitySlotAsFoothold(desc, 29 - nCode);
    default:
        return NoneFoothold();
    }
}

namespace {

using Candidates = std::vector<CPersonData*>;

int Loyalty(const CPersonData* pPerson)
{
    return pPerson->GetAttachment(); // the loyalty byte
}

// Sorts by the key (higher first), ties by person id ascending, and takes
// the first out; null when there is none.
template <class TKey> CPersonData* TakeBest(Candidates& candidates, TKey key)
{
    if (candidates.empty()) return nullptr;
    std::stable_sort(candidates.begin(), candidates.end(),
                     [&key](const CPersonData* pA, const CPersonData* pB) {
                         const auto a = key(pA);
                         const auto b = key(pB);
                         if (a != b) return a > b;
                         return pA->GetPersonId() < pB->GetPersonId();
                     });
    CPersonData* const pBest = candidates.front();
    candidates.erase(candidates.begin());
    return pBest;
}

CPersonData* OrPlaceholder(CPersonData* pPerson, std::int32_t nPlaceholder)
{
    if (pPerson) return pPerson;
    CGorvData* const pRoot = Root();
    return pRoot ? PersonOrNone(pRoot->FindPerson(nPlaceholder)) : nullptr;
}

} // namespace

void ResolveAdvisors(CEventWorkState& work)
{
    if (work.m_advisors[0] != nullptr) return;
    CGorvData* const pRoot = Root();
    if (!pRoot) return;
    if (!work.m_pOwnForce) work.m_pOwnForce = PlayerForce();
    CForceData* const pForce = work.m_pOwnForce;

    Candidates candidates;
    CPersonData* pRuler = nullptr;
    CPersonData* pStrategist = nullptr;
    if (IsValidRecord(pForce)) {
        pRuler = pForce->GetRuler();
        pStrategist = pForce->GetStrategist() != 0 ? pRoot->FindPerson(pForce->GetStrategist()) : nullptr;
        for (CPersonData* const pPerson : CForcePersonIterator::RangeOf(*pForce, 0)) {
            if (pPerson == pRuler || pPerson == pStrategist) continue;
            if (pPerson->GetPersonId() == pForce->GetRulerId()) continue;
            candidates.push_back(pPerson);
        }
    }
    const auto Ability = [](int n) {
        return [n](const CPersonData* p) { return std::pair{p->GetEffectiveAbility(n), Loyalty(p)}; };
    };

    work.m_advisors[0] = IsValidRecord(pStrategist)
                             ? pStrategist
                             : OrPlaceholder(TakeBest(candidates, Ability(2)), kAdvisorPlaceholderA);
    work.m_advisors[1] = OrPlaceholder(TakeBest(candidates, Ability(1)), kAdvisorPlaceholderB);
    work.m_advisors[2] = OrPlaceholder(TakeBest(candidates, Ability(2)), kAdvisorPlaceholderA);

    const int nRulerLine = IsValidRecord(pRuler) ? pRuler->GetFamilyId() : 0;
    Candidates kin;
    Candidates others;
    for (CPersonData* const pPerson : candidates)
        (pPerson->GetFamilyId() == nRulerLine ? kin : others).push_back(pPerson);
    const auto Total = [](const CPersonData* p) { return p->GetEffectiveAbilityTotal(); };
    work.m_advisors[3] = OrPlaceholder(TakeBest(kin, Total), kAdvisorPlaceholderB);
    work.m_advisors[4] = OrPlaceholder(TakeBest(others, Total), kAdvisorPlaceholderA);

    kin.insert(kin.end(), others.begin(), others.end());
    work.m_advisors[5] =
        OrPlaceholder(TakeBest(kin, [](const CPersonData* p) { return Loyalty(p); }), kAdvisorPlaceholderC);
}
