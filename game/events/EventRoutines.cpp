#include "game/events/EventRoutines.h"

#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/rules/lists/RecordListSorts.h"
#include "game/services/messages/MessageParams.h"
#include "game/services/random/Random.h"

#include <algorithm>

namespace GRVEvent {
namespace {

constexpr std::int32_t kMaxPersonId = 6000;
constexpr int kStatusRuler = 1;

CWorldData* World()
{
    CGorvData* const pRoot = GetGorvData();
    return pRoot ? pRoot->GetWorldState() : nullptr;
}

// Replaces the list's elements by those for which the predicate holds.
template <class T, class TPredicate> void Narrow(qlib::ptr_list<T*>& list, const TPredicate& predicate)
{
    qlib::ptr_list<T*> kept;
    for (T* const pElement : list) {
        if (pElement && predicate(*pElement)) kept.AppendToSharedList(pElement);
    }
    list.ClearSharedList();
    for (T* const pElement : kept) list.AppendToSharedList(pElement);
}

int PersonParamKey(const CPersonData& person, std::int32_t nParam)
{
    if (nParam >= 1 && nParam <= 5) return person.GetEffectiveAbility(nParam - 1);
    if (nParam == 6) return person.GetAttachment(); // the loyalty byte
    return 0;
}

} // namespace

std::int32_t SelectTargetForceByPredicate(const CEventFuncDesc& desc, std::int32_t nTarget,
                                          std::function<bool(const CForceData&)> predicate)
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return 0;
    std::vector<CForceData*> gathered;
    for (CForceData* const pForce : pRoot->GetForceList()) {
        if (pForce && predicate(*pForce)) gathered.push_back(pForce);
    }
    CForceData* pChosen = nullptr;
    if (gathered.size() == 1) {
        pChosen = gathered.front();
    } else if (gathered.size() >= 2) {
        // The world's listed forces decide between several.
        qlib::ptr_list<CForceData*> listed;
        if (CWorldData* const pWorld = World()) pWorld->CollectListedForces(listed);
        for (CForceData* const pForce : listed) {
            if (std::find(gathered.begin(), gathered.end(), pForce) != gathered.end()) {
                pChosen = pForce;
                break;
            }
        }
    }
    if (!IsValidRecord(pChosen)) return 0;
    if (nTarget >= 1 && nTarget <= 4 && desc.work)
        desc.work->SetSlot(CEventWorkState::TargetForceSlot(nTarget), pChosen);
    return 1;
}

bool IsKinOf(const CPersonData& a, const CPersonData& b)
{
    const int nId = b.GetPersonId();
    if (a.GetFamilyId() == b.GetFamilyId()) return true;
    if (a.GetPartner() == nId) return true;
    if (a.GetKinGroup() == b.GetKinGroup() && a.GetKinGroup() >= 1 && a.GetKinGroup() <= kMaxPersonId)
        return true;
    return a.GetFirstLinkedPerson() == nId || a.GetSecondLinkedPerson() == nId;
}

void SetMessagePersonsFromArgs(const CEventFuncDesc& desc, const std::int32_t (&argIndices)[5])
{
    for (int i = 0; i < 5; ++i) {
        const std::int32_t nIndex = argIndices[i];
        if (nIndex < 0 || nIndex > 7) continue;
        const CPersonData* const pPerson = ResolvePersonCode(desc.Arg(nIndex), desc);
        if (IsValidRecord(pPerson)) SetMessageParamPerson(pPerson->GetPersonId(), i);
    }
}

std::int32_t CollectPersonNamesFromArgs(std::vector<std::string>& names, const CEventFuncDesc& desc,
                                        const std::vector<std::int32_t>& argPositions)
{
    names.clear();
    for (const std::int32_t nPosition : argPositions) {
        if (nPosition < 0 || nPosition > 7) continue;
        const std::int32_t nCode = desc.Arg(nPosition);
        const CPersonData* const pPerson = ResolvePersonCode(nCode, desc);
        if (IsValidRecord(pPerson))
            names.emplace_back(pPerson->GetFullName());
        else if (nCode == -8)
            names.emplace_back(GetEventTexts().GetDataMessage(1583));
        else if (nCode == -7)
            names.emplace_back(GetEventTexts().GetDataMessage(1584));
    }
    return static_cast<std::int32_t>(names.size());
}

void NarrowAreaList(qlib::ptr_list<CAreaData*>& list, std::function<bool(const CAreaData&)> predicate)
{
    Narrow(list, predicate);
}

void NarrowCityList(qlib::ptr_list<CCityData*>& list, std::function<bool(const CCityData&)> predicate)
{
    Narrow(list, predicate);
}

void NarrowForceList(qlib::ptr_list<CForceData*>& list, std::function<bool(const CForceData&)> predicate)
{
    Narrow(list, predicate);
}

void NarrowPersonList(qlib::ptr_list<CPersonData*>& list, std::function<bool(const CPersonData&)> predicate)
{
    Narrow(list, predicate);
}

void SortCityListBySoldiers(qlib::ptr_list<CCityData*>& list)
{
    const auto Key = [](const CCityData* pCity) {
        return std::int64_t{pCity->GetSoldiers()} * 256 + (51 - pCity->GetId());
    };
    SortRecordList(list, [&Key](const CCityData* pA, const CCityData* pB) { return Key(pA) > Key(pB); });
}

void SortPersonListByParam(qlib::ptr_list<CPersonData*>& list, std::int32_t nParam)
{
    if (nParam < 1 || nParam > 6) return;
    SortRecordList(list, [nParam](const CPersonData* pA, const CPersonData* pB) {
        return PersonParamKey(*pA, nParam) > PersonParamKey(*pB, nParam);
    });
}

std::int32_t SelectSpeakerByPredicate(const CEventFuncDesc& desc,
                                      std::function<bool(const CPersonData&)> predicate)
{
    CWorldData* const pWorld = World();
    CForceData* const pForce = pWorld ? pWorld->GetPlayerForce() : nullptr;
    if (!IsValidRecord(pForce) || !desc.work) return 0;
    std::vector<CPersonData*> gathered;
    for (CPersonData* const pPerson : CForcePersonIterator::RangeOf(*pForce, 0)) {
        if (predicate(*pPerson)) gathered.push_back(pPerson);
    }
    if (gathered.empty()) return 0;
    std::size_t nChoice = 0;
    if (gathered.size() >= 2) {
        // Seeded by the date and hour: the same hour picks the same person.
        const GameDate& date = pWorld->GetCurrentDate();
        nChoice = static_cast<std::size_t>(RandomBelowSeeded(static_cast<std::int32_t>(gathered.size()), 1,
                                                             date.m_nYear, date.m_nMonth, date.m_nDay,
                                                             date.m_nHour));
    }
    CPersonData* const pChosen = gathered[nChoice];
    if (!IsValidRecord(pChosen)) return 0;
    desc.work->SetSlot(CEventWorkState::SpeakerSlot(1), pChosen);
    return 1;
}

CPersonData* FindSpeakerInForce(const CEventFuncDesc& desc, const CPersonData* pExcluded)
{
    CForceData* const pForce = ResolveForceCode(desc.Arg(0), desc);
    if (!IsValidRecord(pForce)) return nullptr;
    for (int n = 1; n <= 6; ++n) {
        CPersonData* const pPerson = ResolvePersonCode(desc.Arg(n), desc);
        if (IsValidRecord(pPerson) && pPerson != pExcluded && pPerson->GetForce() == pForce) return pPerson;
    }
    const std::int32_t nParam = desc.Arg(7);
    if (nParam < 1 || nParam > 6) return nullptr;
    CPersonData* pBest = nullptr;
    int nBest = 0;
    for (CPersonData* const pPerson : CForcePersonIterator::RangeOf(*pForce, 0)) {
        if (pPerson == pExcluded || pPerson->GetStatus() == kStatusRuler || pPerson->IsForceKeyPerson())
            continue;
        const int nValue = PersonParamKey(*pPerson, nParam);
        if (nValue > nBest) {
            nBest = nValue;
            pBest = pPerson;
        }
    }
    return pBest;
}

CCityData* FindMoveToCity(const CEventFuncDesc& desc, const CCityData* pExcluded)
{
    CForceData* const pForce = ResolveForceCode(desc.Arg(0), desc);
    if (!IsValidRecord(pForce)) return nullptr;
    for (int n = 1; n <= 5; ++n) {
        CCityData* const pCity = ResolveCityCode(desc.Arg(n), desc);
        if (IsValidRecord(pCity) && pCity != pExcluded && pCity->GetForce() == pForce) return pCity;
    }
    CCityData* pBest = nullptr;
    for (CCityData* const pCity : CForceCityIterator::RangeOf(*pForce, 0)) {
        if (pCity == pExcluded) continue;
        if (!pBest || pCity->GetSoldiers() > pBest->GetSoldiers() ||
            (pCity->GetSoldiers() == pBest->GetSoldiers() && pCity->GetId() < pBest->GetId()))
            pBest = pCity;
    }
    return pBest;
}

CCityData* GetPlayerRulerCity()
{
    const CEventFuncDesc desc;
    return ResolveCityCode(-1, desc);
}

} // namespace GRVEvent
