// The conditions on cities and footholds (owner, population, security,
// disasters, level, development) and on persons (force, home, whereabouts,
// status, relations, partner, items, loyalty, abilities, death and whether
// they are free to take part in an event). Conditions that find a named
// person dead mark the event expired.
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/ItemData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/events/EventHandlerRegistry.h"
#include "game/events/EventHandlerSupport.h"
#include "game/events/EventRoutines.h"
#include "game/services/messages/MessageParams.h"

#include <array>

namespace GRVEvent {
namespace {

constexpr std::int32_t kMaxPersonId = 6000;
constexpr int kLastCityId = 51;
constexpr int kLastGate = 10;
constexpr int kLastArmyUnit = 500;
constexpr int kLastItem = 200;
constexpr int kStatusDead = person_status::kOutOfPlay;
constexpr int kStatusCount = 10;

CGorvData* Root()
{
    return GetGorvData();
}




std::int32_t PersonIdOf(const CPersonData* pPerson)
{
    return pPerson ? pPerson->GetPersonId() : 0;
}

std::int32_t ResolvedPersonId(const CEventFuncDesc& d, int nArg)
{
    return PersonIdOf(GetValidPersonArg(d, nArg));
}

std::int32_t ResolvedCityId(const CEventFuncDesc& d, int nArg)
{
    const CCityData* const pCity = ResolveCityCode(d.Arg(nArg), d);
    return pCity ? pCity->GetId() : 0;
}

bool IsDead(const CPersonData& person)
{
    return person.GetStatus() == kStatusDead;
}

// One of a family of messages chosen by a count 1..5 (nFirst for one);
// the empty text for no count.
void WriteCountedMessage(char* pszBuffer, std::int32_t nFirst, std::int32_t nCount)
{
    if (nCount < 1 || nCount > 5) {
        WriteEventDescription(pszBuffer, "");
        return;
    }
    WriteGameMessageDescription(pszBuffer, nFirst + nCount - 1);
}

void SetNameParams(const std::vector<std::string>& names, std::initializer_list<std::string_view> before = {})
{
    std::vector<std::string_view> texts(before);
    for (const std::string& name : names) texts.push_back(name);
    texts.resize(5);
    SetStringParams({texts[0], texts[1], texts[2], texts[3], texts[4]});
}

// Person 0 the person of A0, then a description message.
void DescribePerson(char* pszBuffer, const CEventFuncDesc& d, std::int32_t nMessage)
{
    SetMessageParamPerson(ResolvedPersonId(d, 0), 0);
    WriteGameMessageDescription(pszBuffer, nMessage);
}

// --- Cities and footholds -----------------------------------------------------

std::int32_t FootholdBelongForce(const CEventFuncDesc& d)
{
    const CFootholdData* const pFoothold = ResolveFootholdCode(d.Arg(0), d);
    const CForceData* const pForce = GetValidForceArg(d, 2);
    const CForceData* const pOwner = IsValidRecord(pFoothold) ? pFoothold->GetForce() : nullptr;
    if (!pForce || !IsValidRecord(pOwner)) return 0;
    return CompareByOperator(pOwner->GetId(), d.Arg(1), pForce->GetId());
}

void DescribeOwnerForce(char* pszBuffer, const CEventFuncDesc& d, std::int32_t nFootholdId, std::int32_t nMessage)
{
    SetMessageParamFoothold(nFootholdId, 0);
    const std::string force = GetForceCodeText(d.Arg(2), d);
    SetStringParams({GetEqualityText(d.Arg(1)), force});
    WriteGameMessageDescription(pszBuffer, nMessage);
}

std::int32_t CityBelongForce(const CEventFuncDesc& d)
{
    const CCityData* const pCity = ResolveCityCode(d.Arg(0), d);
    const CForceData* const pForce = GetValidForceArg(d, 2);
    if (!pForce) return 0;
    return CompareByOperator(pCity ? pCity->GetForceId() : 0, d.Arg(1), pForce->GetId());
}

// Operator text of A1 and number A2, with the city of A0 as foothold 0.
void DescribeCityValue(char* pszBuffer, const CEventFuncDesc& d, std::int32_t nMessage)
{
    SetMessageParamFoothold(ResolvedCityId(d, 0), 0);
    SetStringParams({GetOperatorText(d.Arg(1))});
    SetMessageParamNumber(d.Arg(2), 0);
    WriteGameMessageDescription(pszBuffer, nMessage);
}

template <std::int32_t nMessage> void DescribeCity(char* pszBuffer, const CEventFuncDesc& d)
{
    DescribeCityValue(pszBuffer, d, nMessage);
}

std::int32_t CityPopulation(const CEventFuncDesc& d)
{
    const CCityData* const pCity = GetValidCityArg(d, 0);
    if (!pCity) return 0;
    // Only the areas of the city's own force count.
    std::int32_t nPopulation = 0;
    for (const CAreaData* const pArea : CCityAreaIterator::RangeOf(*pCity, 0))
        if (pArea->GetForceId() == pCity->GetForceId()) nPopulation += pArea->GetPopulation();
    return CompareByOperator(nPopulation, d.Arg(1), d.Arg(2));
}

std::int32_t CitySecurity(const CEventFuncDesc& d)
{
    const CCityData* const pCity = GetValidCityArg(d, 0);
    const CAreaData* const pArea = pCity ? pCity->GetArea() : nullptr;
    if (!IsValidRecord(pArea)) return 0;
    return CompareByOperator(pArea->GetPublicOrder(), d.Arg(1), d.Arg(2));
}

std::int32_t CityAreaPersonPercent(const CEventFuncDesc& d)
{
    const CCityData* const pCity = GetValidCityArg(d, 0);
    if (!pCity) return 0;
    std::int32_t nAreas = 0;
    std::int32_t nWithOfficer = 0;
    for (const CAreaData* const pArea : CCityAreaIterator::RangeOf(*pCity, 0)) {
        if (!IsValidRecord(pArea)) continue;
        ++nAreas;
        if (IsValidRecord(pArea->GetAssignedPerson())) ++nWithOfficer;
    }
    const std::int32_t nPercent = nAreas == 0 ? 0 : nWithOfficer * 100 / nAreas;
    return CompareByOperator(nPercent, d.Arg(1), d.Arg(2));
}

std::int32_t CityDisaster(const CEventFuncDesc& d)
{
    const CCityData* const pCity = GetValidCityArg(d, 0);
    if (!pCity) return 0;
    bool bDisaster = false;
    for (const CAreaData* const pArea : CCityAreaIterator::RangeOf(*pCity, 0))
        bDisaster = bDisaster || pArea->GetDisaster(0) != 0 || pArea->GetDisaster(1) != 0;
    return YesNo(bDisaster, d.Arg(1));
}

void DescribeCityDisaster(char* pszBuffer, const CEventFuncDesc& d)
{
    SetMessageParamFoothold(ResolvedCityId(d, 0), 0);
    SetStringParams({GetHoldsTextB(d.Arg(1))});
    WriteGameMessageDescription(pszBuffer, 31994);
}

std::int32_t CityLevel(const CEventFuncDesc& d)
{
    const CCityData* const pCity = GetValidCityArg(d, 0);
    if (!pCity) return 0;
    // Cities only grow: a smaller level is never met again.
    const std::int32_t nLevel = pCity->GetCitySize();
    if (d.Arg(1) == 2 && d.Arg(2) < nLevel) MarkEventExpired(d);
    return CompareByOperator(nLevel, d.Arg(1), d.Arg(2));
}

void DescribeCityLevel(char* pszBuffer, const CEventFuncDesc& d)
{
    constexpr std::int32_t kLevelTexts[] = {1132, 1132, 1133, 1134, 1135};
    const std::int32_t nLevel = d.Arg(2);
    const char* const pszLevel =
        nLevel >= 0 && nLevel <= 4 ? GetEventTexts().GetDataMessage(kLevelTexts[nLevel]) : "";
    SetMessageParamFoothold(ResolvedCityId(d, 0), 0);
    SetStringParams({GetOperatorText(d.Arg(1)), pszLevel});
    WriteGameMessageDescription(pszBuffer, 31995);
}

std::int32_t DomesticLevel(const CEventFuncDesc& d)
{
    const CCityData* const pCity = GetValidCityArg(d, 0);
    const CAreaData* const pArea = pCity ? pCity->GetArea() : nullptr;
    if (!IsValidRecord(pArea)) return 0;
    const std::int32_t nLevels = pArea->GetValueLevel1() + pArea->GetValueLevel2() + pArea->GetValueLevel3();
    return nLevels >= d.Arg(1) ? 1 : 0;
}

void DescribeDomesticLevel(char* pszBuffer, const CEventFuncDesc& d)
{
    SetMessageParamFoothold(ResolvedCityId(d, 0), 0);
    SetMessageParamNumber(d.Arg(1), 0);
    WriteGameMessageDescription(pszBuffer, 32047);
}

// --- Persons: force, home and whereabouts -------------------------------------

std::int32_t PrisonerForce(const CEventFuncDesc& d)
{
    const CPersonData* const pPerson = GetValidPersonArg(d, 0);
    const CForceData* const pForce = GetValidForceArg(d, 1);
    CGorvData* const pRoot = Root();
    if (!pPerson || !pForce || !pRoot || pPerson->GetStatus() != person_status::kCaptive) return 0;
    ELocationType type = ELocationType::None;
    int nIndex = 0;
    pPerson->GetLocation(type, nIndex);
    if (type == ELocationType::City) {
        const CFootholdData* const pFoothold = pRoot->FindFoothold(pPerson->GetHomeFootholdId());
        return IsValidRecord(pFoothold) && pFoothold->GetForce() == pForce ? 1 : 0;
    }
    if (type == ELocationType::ArmyUnit) {
        const CArmyUnitData* const pUnit = pRoot->GetArmyUnit(nIndex <= kLastArmyUnit ? nIndex : 0);
        return IsValidRecord(pUnit) && pUnit->GetForce() == pForce ? 1 : 0;
    }
    return 0;
}

void DescribePrisonerForce(char* pszBuffer, const CEventFuncDesc& d)
{
    SetMessageParamPerson(ResolvedPersonId(d, 0), 0);
    const std::string force = GetForceCodeText(d.Arg(1), d);
    SetStringParams({force});
    WriteGameMessageDescription(pszBuffer, 31976);
}

std::int32_t PersonBelongForce(const CEventFuncDesc& d)
{
    const CPersonData* const pPerson = GetValidPersonArg(d, 0);
    const CForceData* const pForce = GetValidForceArg(d, 2);
    if (!pPerson || !pForce) return 0;
    if (IsDead(*pPerson)) MarkEventExpired(d);
    return CompareByOperator(pPerson->GetForceId(), d.Arg(1), pForce->GetId());
}

void DescribePersonBelongForce(char* pszBuffer, const CEventFuncDesc& d)
{
    SetMessageParamPerson(ResolvedPersonId(d, 0), 0);
    const std::string force = GetForceCodeText(d.Arg(2), d);
    SetStringParams({GetOperatorText(d.Arg(1)), force});
    WriteGameMessageDescription(pszBuffer, 31996);
}

std::int32_t PersonBelongCity(const CEventFuncDesc& d)
{
    const CPersonData* const pPerson = GetValidPersonArg(d, 0);
    const CCityData* const pCity = GetValidCityArg(d, 2);
    CGorvData* const pRoot = Root();
    if (!pPerson || !pCity || !pRoot) return 0;
    if (IsDead(*pPerson)) MarkEventExpired(d);
    const CFootholdData* const pHome = pRoot->FindFoothold(pPerson->GetHomeFootholdId());
    if (!IsValidRecord(pHome) || pHome->GetFootholdId() > kLastCityId) return 0;
    return CompareByOperator(pHome->GetFootholdId(), d.Arg(1), pCity->GetId());
}

void DescribePersonBelongCity(char* pszBuffer, const CEventFuncDesc& d)
{
    SetMessageParamPerson(ResolvedPersonId(d, 0), 0);
    SetStringParams({GetOperatorText(d.Arg(1))});
    SetMessageParamFoothold(ResolvedCityId(d, 2), 0);
    WriteGameMessageDescription(pszBuffer, 31997);
}

std::int32_t TwoPersonForce(const CEventFuncDesc& d)
{
    const CPersonData* const pPerson = GetValidPersonArg(d, 0);
    const CPersonData* const pOther = GetValidPersonArg(d, 2);
    if (!pPerson || !pOther) return 0;
    if (IsDead(*pPerson) || IsDead(*pOther)) MarkEventExpired(d);
    return CompareByOperator(pPerson->GetForceId(), d.Arg(1), pOther->GetForceId());
}

// Persons 0 and 1 from A0 and another argument, with the equality text of
// A1.
void DescribeTwoPersons(char* pszBuffer, const CEventFuncDesc& d, int nOtherArg, std::int32_t nMessage)
{
    SetMessageParamPersons(ResolvedPersonId(d, 0), ResolvedPersonId(d, nOtherArg), 0, 0, 0);
    if (nOtherArg == 2) SetStringParams({GetEqualityText(d.Arg(1))});
    WriteGameMessageDescription(pszBuffer, nMessage);
}

std::int32_t TwoPersonFoothold(const CEventFuncDesc& d)
{
    const CPersonData* const pPerson = GetValidPersonArg(d, 0);
    const CPersonData* const pOther = GetValidPersonArg(d, 2);
    if (!pPerson || !pOther) return 0;
    return CompareByOperator(pPerson->GetHomeFootholdId(), d.Arg(1), pOther->GetHomeFootholdId());
}

std::int32_t PersonForceSame(const CEventFuncDesc& d)
{
    const CPersonData* const pPerson = GetValidPersonArg(d, 0);
    const CPersonData* const pOther = GetValidPersonArg(d, 1);
    return pPerson && pOther && pPerson->GetForce() == pOther->GetForce() ? 1 : 0;
}

std::int32_t PersonWhereabouts(const CEventFuncDesc& d)
{
    const CPersonData* const pPerson = GetValidPersonArg(d, 0);
    const CFootholdData* const pWanted = ResolveFootholdCode(d.Arg(2), d);
    CGorvData* const pRoot = Root();
    if (!pPerson || !IsValidRecord(pWanted) || !pRoot) return 0;
    ELocationType type = ELocationType::None;
    int nIndex = 0;
    pPerson->GetLocation(type, nIndex);
    const CFootholdData* pHere = nullptr;
    if (type == ELocationType::City) pHere = pRoot->GetCity(nIndex <= kLastCityId ? nIndex : 0);
    if (type == ELocationType::Gate) pHere = pRoot->GetGate(nIndex <= kLastGate ? nIndex : 0);
    if (!pHere) return 0;
    return CompareByOperator(pHere->GetFootholdId(), d.Arg(1), pWanted->GetFootholdId());
}

void DescribePersonWhereabouts(char* pszBuffer, const CEventFuncDesc& d)
{
    SetMessageParamPerson(ResolvedPersonId(d, 0), 0);
    SetStringParams({GetEqualityText(d.Arg(1))});
    const CFootholdData* const pFoothold = ResolveFootholdCode(d.Arg(2), d);
    SetMessageParamFoothold(pFoothold ? pFoothold->GetFootholdId() : 0, 0);
    WriteGameMessageDescription(pszBuffer, 32028);
}

// --- Persons: status -----------------------------------------------------------

std::int32_t PersonStatusOr(const CEventFuncDesc& d)
{
    // An invalid person is asked by the status of the none person.
    const CPersonData* const pPerson = ResolvePersonCode(d.Arg(0), d);
    const std::int32_t nStatus = pPerson ? pPerson->GetStatus() : 0;
    bool bMatch = false;
    bool bAsksDead = false;
    for (int n = 1; n <= 5; ++n) {
        const std::int32_t nWanted = d.Arg(n);
        bMatch = bMatch || (nWanted != 0 && nWanted == nStatus);
        bAsksDead = bAsksDead || nWanted == kStatusDead;
    }
    if (nStatus == kStatusDead && !bAsksDead) MarkEventExpired(d);
    return bMatch ? 1 : 0;
}

void DescribePersonStatusOr(char* pszBuffer, const CEventFuncDesc& d)
{
    std::vector<std::string> names;
    for (int n = 1; n <= 5; ++n)
        if (d.Arg(n) != 0) names.emplace_back(GetCategoryText(195, d.Arg(n), kStatusCount));
    SetMessageParamPerson(PersonIdOf(ResolvePersonCode(d.Arg(0), d)), 0);
    SetNameParams(names);
    WriteCountedMessage(pszBuffer, 31999, static_cast<std::int32_t>(names.size()));
}

std::int32_t PersonDead(const CEventFuncDesc& d)
{
    for (int n = 0; n < 5; ++n) {
        const CPersonData* const pPerson = GetValidPersonArg(d, n);
        if (pPerson && !IsDead(*pPerson)) return 0;
    }
    return 1;
}

std::int32_t PersonCanJoinEvent(const CEventFuncDesc& d)
{
    std::int32_t nAnswer = 1;
    // Every argument is looked at, so that a dead person always marks the
    // event expired.
    for (int n = 0; n < 5; ++n) {
        if (d.Arg(n) == 0) continue;
        const CPersonData* const pPerson = GetValidPersonArg(d, n);
        if (!pPerson) {
            nAnswer = 0;
            continue;
        }
        if (!CanPersonJoinEvent(*pPerson)) nAnswer = 0;
        if (IsDead(*pPerson)) MarkEventExpired(d);
    }
    return nAnswer;
}

void DescribePersonCanJoinEvent(char* pszBuffer, const CEventFuncDesc& d)
{
    const std::vector<std::string> names = GetNamesOfArgs(d, {0, 1, 2, 3, 4}, true);
    SetNameParams(names);
    WriteCountedMessage(pszBuffer, 32007, static_cast<std::int32_t>(names.size()));
}

std::int32_t PersonHumble(const CEventFuncDesc& d)
{
    std::int32_t nAnswer = 1;
    for (int n = 0; n < 5; ++n) {
        if (d.Arg(n) == 0) continue;
        const CPersonData* const pPerson = GetValidPersonArg(d, n);
        if (!pPerson || !IsPersonHumble(*pPerson)) nAnswer = 0;
        if (pPerson && (IsDead(*pPerson) || (pPerson->GetPersonFlags() & CPersonData::kFlagJoined) != 0))
            MarkEventExpired(d);
    }
    return nAnswer;
}

std::int32_t PersonDisappear(const CEventFuncDesc& d)
{
    for (int n = 0; n < 5; ++n) {
        if (d.Arg(n) == 0) continue;
        const CPersonData* const pPerson = GetValidPersonArg(d, n);
        if (!pPerson || !pPerson->IsOnOrderKind16()) return 0;
    }
    return 1;
}

// Persons 0.. the valid persons of A0..A4; the message by their number.
template <std::int32_t nFirstMessage> void DescribeValidPersons(char* pszBuffer, const CEventFuncDesc& d)
{
    WriteCountedMessage(pszBuffer, nFirstMessage, SetValidPersonParams(d, {0, 1, 2, 3, 4}));
}

std::int32_t PersonBelongOrStatus(const CEventFuncDesc& d)
{
    const CPersonData* const pPerson = GetValidPersonArg(d, 0);
    if (!pPerson) return 0;
    const CForceData* const pForce = GetValidForceArg(d, 1);
    if (pForce && pPerson->GetForce() == pForce) return 1;
    for (int n = 2; n <= 7; ++n) {
        const std::int32_t nStatus = d.Arg(n);
        if (nStatus >= 0 && nStatus < kStatusCount && nStatus == pPerson->GetStatus()) return 1;
    }
    return 0;
}

// --- Persons: relations, values, items -----------------------------------------

std::int32_t PersonDislike(const CEventFuncDesc& d)
{
    const CPersonData* const pPerson = GetValidPersonArg(d, 0);
    const CPersonData* const pOther = GetValidPersonArg(d, 2);
    if (!pPerson || !pOther) return 0;
    return YesNo(pPerson->IsInRelationListB(pOther), d.Arg(1));
}

std::int32_t PersonBlood(const CEventFuncDesc& d)
{
    const CPersonData* const pPerson = GetValidPersonArg(d, 0);
    const CPersonData* const pOther = GetValidPersonArg(d, 2);
    if (!pPerson || !pOther) return 0;
    return YesNo(IsKinOf(*pPerson, *pOther), d.Arg(1));
}

// A text for A1, then the names of A0 and A2.
void DescribeNamedPair(char* pszBuffer, const CEventFuncDesc& d, const char* pszFirst, bool bTargetRulerTexts,
                       std::int32_t nMessage)
{
    const std::string first = pszFirst;
    SetNameParams(GetNamesOfArgs(d, {0, 2}, bTargetRulerTexts), {first});
    WriteGameMessageDescription(pszBuffer, nMessage);
}

std::int32_t PersonLoyalty(const CEventFuncDesc& d)
{
    const CPersonData* const pPerson = GetValidPersonArg(d, 0);
    return pPerson ? CompareByOperator(pPerson->GetAttachment(), d.Arg(1), d.Arg(2)) : 0;
}

void DescribePersonLoyalty(char* pszBuffer, const CEventFuncDesc& d)
{
    SetMessageParamPerson(ResolvedPersonId(d, 0), 0);
    SetStringParams({GetOperatorText(d.Arg(1))});
    SetMessageParamNumber(d.Arg(2), 0);
    WriteGameMessageDescription(pszBuffer, 32005);
}

std::int32_t PersonHasPartner(const CEventFuncDesc& d)
{
    const CPersonData* const pPerson = GetValidPersonArg(d, 0);
    if (!pPerson) return 0;
    return YesNo(pPerson->GetPartner() >= 1 && pPerson->GetPartner() <= kMaxPersonId, d.Arg(1));
}

std::int32_t PersonHasItem(const CEventFuncDesc& d)
{
    CGorvData* const pRoot = Root();
    const CPersonData* const pPerson = GetValidPersonArg(d, 1);
    const std::int32_t nItem = d.Arg(0);
    const CItemData* const pItem = pRoot ? pRoot->GetItem(nItem >= 0 && nItem <= kLastItem ? nItem : 0) : nullptr;
    if (!pPerson || !IsValidRecord(pItem)) return 0;
    return pItem->GetHolderPerson() == pPerson->GetPersonId() ? 1 : 0;
}

void DescribePersonHasItem(char* pszBuffer, const CEventFuncDesc& d)
{
    CGorvData* const pRoot = Root();
    const std::int32_t nItem = d.Arg(0);
    const CItemData* const pItem = pRoot ? pRoot->GetItem(nItem >= 0 && nItem <= kLastItem ? nItem : 0) : nullptr;
    SetMessageParamPerson(ResolvedPersonId(d, 1), 0);
    SetStringParams({pItem ? pItem->GetName() : std::string_view()});
    WriteGameMessageDescription(pszBuffer, 32015);
}

std::int32_t PersonKanshitsu(const CEventFuncDesc& d)
{
    const CPersonData* const pPerson = GetValidPersonArg(d, 0);
    return pPerson ? CompareByOperator(pPerson->GetCourtOffice(), d.Arg(1), d.Arg(2)) : 0;
}

std::int32_t PersonParam(const CEventFuncDesc& d)
{
    const CPersonData* const pPerson = GetValidPersonArg(d, 0);
    const std::int32_t nParam = d.Arg(1);
    if (!pPerson || nParam < 1 || nParam > 6) return 0;
    const std::int32_t nValue = nParam <= 5 ? pPerson->GetEffectiveAbility(nParam - 1) : pPerson->GetAttachment();
    return CompareByOperator(nValue, d.Arg(2), d.Arg(3));
}

void DescribePersonParam(char* pszBuffer, const CEventFuncDesc& d)
{
    constexpr std::int32_t kLoyaltyName = 541;
    const std::int32_t nParam = d.Arg(1);
    const char* const pszName =
        nParam == 6 ? GetEventTexts().GetDataMessage(kLoyaltyName) : GetCategoryText(322, nParam - 1, 5);
    const std::string name = pszName;
    SetMessageParamPerson(ResolvedPersonId(d, 0), 0);
    SetStringParams({name, GetOperatorText(d.Arg(2))});
    SetMessageParamNumber(d.Arg(3), 0);
    WriteGameMessageDescription(pszBuffer, 32029);
}

std::int32_t Partner(const CEventFuncDesc& d)
{
    const CPersonData* const pPerson = GetValidPersonArg(d, 0);
    const CPersonData* const pOther = GetValidPersonArg(d, 2);
    if (!pPerson || !pOther) return 0;
    return CompareByOperator(pPerson->GetPartner(), d.Arg(1), pOther->GetPersonId());
}

std::int32_t PersonOfficer(const CEventFuncDesc& d)
{
    const CPersonData* const pPerson = GetValidPersonArg(d, 0);
    CGorvData* const pRoot = Root();
    if (!pPerson || !pRoot) return 0;
    bool bOfficer = false;
    for (const CAreaData* const pArea : pRoot->GetAreaList())
        bOfficer = bOfficer || (pArea && pArea->GetPerson() == pPerson->GetPersonId());
    return YesNo(bOfficer, d.Arg(1));
}

// A person of A0 with one text of A1.
template <std::int32_t nMessage, const char* (*pfnText)(std::int32_t)>
void DescribePersonWithText(char* pszBuffer, const CEventFuncDesc& d)
{
    SetStringParams({pfnText(d.Arg(1))});
    DescribePerson(pszBuffer, d, nMessage);
}

// "【不要】都市地域担当官任命率"
constexpr char kAreaPersonPercentText[] = "\x81\x79\x95\x73\x97\x76\x81\x7A\x93\x73\x8E\x73\x92\x6E\x88\xE6\x92\x53\x93"
                                          "\x96\x8A\xAF\x94\x43\x96\xBD\x97\xA6";
// "【不要】仕官判定"
constexpr char kPersonForceText[] = "\x81\x79\x95\x73\x97\x76\x81\x7A\x8E\x64\x8A\xAF\x94\xBB\x92\xE8";
// "【不要】所属または身分判定"
constexpr char kBelongOrStatusText[] = "\x81\x79\x95\x73\x97\x76\x81\x7A\x8F\x8A\x91\xAE\x82\xDC\x82\xBD\x82\xCD\x90"
                                       "\x67\x95\xAA\x94\xBB\x92\xE8";

const SEventFunction s_footholdBelongForce{"SCompareFootholdBelongForce", FootholdBelongForce,
                                           [](char* p, const CEventFuncDesc& d) {
                                               const CFootholdData* const pFoothold = ResolveFootholdCode(d.Arg(0), d);
                                               DescribeOwnerForce(p, d, pFoothold ? pFoothold->GetFootholdId() : 0,
                                                                  31990);
                                           }};
const SEventFunction s_cityBelongForce{"SCompareCityBelongForce", CityBelongForce,
                                       [](char* p, const CEventFuncDesc& d) {
                                           DescribeOwnerForce(p, d, ResolvedCityId(d, 0), 31991);
                                       }};
const SEventFunction s_cityPopulation{"SCompareCityPopulation", CityPopulation, DescribeCity<31992>};
const SEventFunction s_citySecurity{"SCompareCitySecurity", CitySecurity, DescribeCity<31993>};
const SEventFunction s_cityAreaPersonPercent{"SCompareCityAreaPersonPercent", CityAreaPersonPercent,
                                             DescribeFixedText<kAreaPersonPercentText>};
const SEventFunction s_cityDisaster{"SCompareCityDisaster", CityDisaster, DescribeCityDisaster};
const SEventFunction s_cityLevel{"SCompareCityLevel", CityLevel, DescribeCityLevel};
const SEventFunction s_domesticLevel{"SCompareDomesticLevel", DomesticLevel, DescribeDomesticLevel};
const SEventFunction s_prisonerForce{"SComparePrisonerForce", PrisonerForce, DescribePrisonerForce};
const SEventFunction s_personBelongForce{"SComparePersonBelongForce", PersonBelongForce,
                                         DescribePersonBelongForce};
const SEventFunction s_personBelongCity{"SComparePersonBelongCity", PersonBelongCity, DescribePersonBelongCity};
const SEventFunction s_twoPersonForce{"SCompareTwoPersonForce", TwoPersonForce,
                                      [](char* p, const CEventFuncDesc& d) { DescribeTwoPersons(p, d, 2, 31998); }};
const SEventFunction s_personStatusOr{"SComparePersonStatusOR", PersonStatusOr, DescribePersonStatusOr};
const SEventFunction s_personDislike{"SComparePersonDislike", PersonDislike, [](char* p, const CEventFuncDesc& d) {
                                         DescribeNamedPair(p, d, GetHoldsTextB(d.Arg(1)), false, 32004);
                                     }};
const SEventFunction s_personLoyalty{"SComparePersonLoyalty", PersonLoyalty, DescribePersonLoyalty};
const SEventFunction s_personBlood{"SComparePersonBlood", PersonBlood, [](char* p, const CEventFuncDesc& d) {
                                       DescribeNamedPair(p, d, GetHoldsTextA(d.Arg(1)), true, 32006);
                                   }};
const SEventFunction s_personForce{"SComparePersonForce", AnswerNever, DescribeFixedText<kPersonForceText>};
const SEventFunction s_personCanJoinEvent{"SComparePersonCanJoinEvent", PersonCanJoinEvent,
                                          DescribePersonCanJoinEvent};
const SEventFunction s_personHasPartner{"SComparePersonHasPartner", PersonHasPartner,
                                        DescribePersonWithText<32013, GetHoldsTextB>};
const SEventFunction s_twoPersonFoothold{"SCompareTwoPersonFoothold", TwoPersonFoothold,
                                         [](char* p, const CEventFuncDesc& d) {
                                             DescribeNamedPair(p, d, GetEqualityText(d.Arg(1)), false, 32014);
                                         }};
const SEventFunction s_personHasItem{"SComparePersonHasItem", PersonHasItem, DescribePersonHasItem};
const SEventFunction s_personHumble{"SComparePersonHumble", PersonHumble, DescribeValidPersons<32016>};
const SEventFunction s_personDisappear{"SComparePersonDisappear", PersonDisappear, DescribeValidPersons<32021>};
const SEventFunction s_personForceSame{"SComparePersonForceSame", PersonForceSame,
                                       [](char* p, const CEventFuncDesc& d) { DescribeTwoPersons(p, d, 1, 32026); }};
const SEventFunction s_personBelongOrStatus{"SComparePersonBelongOrStatus", PersonBelongOrStatus,
                                            DescribeFixedText<kBelongOrStatusText>};
const SEventFunction s_personKanshitsu{"SComparePersonKanshitsu", PersonKanshitsu,
                                       DescribePersonWithText<32027, GetCourtRankOperatorText>};
const SEventFunction s_personWhereabouts{"SComparePersonWhereabouts", PersonWhereabouts, DescribePersonWhereabouts};
const SEventFunction s_personParam{"SComparePersonParam", PersonParam, DescribePersonParam};
const SEventFunction s_partner{"SComparePartner", Partner,
                               [](char* p, const CEventFuncDesc& d) { DescribeTwoPersons(p, d, 2, 32030); }};
const SEventFunction s_personOfficer{"SComparePersonOfficer", PersonOfficer,
                                    DescribePersonWithText<32031, GetHoldsTextA>};
const SEventFunction s_personDead{"SComparePersonDead", PersonDead, DescribeValidPersons<32042>};

const SEventHandlerEntry kEntries[] = {
    {33, &s_prisonerForce},
    {49, &s_footholdBelongForce},
    {50, &s_cityBelongForce},
    {51, &s_cityPopulation},
    {52, &s_citySecurity},
    {53, &s_cityAreaPersonPercent},
    {54, &s_cityDisaster},
    {55, &s_cityLevel},
    {56, &s_personBelongForce},
    {57, &s_personBelongCity},
    {58, &s_twoPersonForce},
    {59, &s_personStatusOr},
    {60, &s_personDislike},
    {61, &s_personLoyalty},
    {62, &s_personBlood},
    {63, &s_personForce},
    {64, &s_personCanJoinEvent},
    {66, &s_personHasPartner},
    {67, &s_twoPersonFoothold},
    {68, &s_personHasItem},
    {69, &s_personHumble},
    {70, &s_personDisappear},
    {71, &s_personForceSame},
    {72, &s_personBelongOrStatus},
    {73, &s_personKanshitsu},
    {74, &s_personWhereabouts},
    {75, &s_personParam},
    {77, &s_personParam},
    {78, &s_partner},
    {79, &s_personOfficer},
    {244, &s_personDead},
    {246, &s_domesticLevel},
};

} // namespace

std::span<const SEventHandlerEntry> GetCityPersonConditionHandlers()
{
    return kEntries;
}

} // namespace GRVEvent
