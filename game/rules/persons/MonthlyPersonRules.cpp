// Escapes of captives, the loyalty decline of officers and captives, and
// the wandering of free persons.

#include "game/rules/persons/MonthlyPersonRules.h"

#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/LogData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/data/world/RuleHooks.h"
#include "game/rules/lists/RecordListSorts.h"
#include "game/rules/persons/PendingPersonRules.h"
#include "game/rules/persons/PersonRelations.h"
#include "game/rules/persons/PersonRules.h"
#include "game/rules/persons/PersonServices.h"
#include "game/services/messages/MessageManager.h"
#include "game/services/messages/MessageParams.h"
#include "game/services/random/Random.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kDisasterActiveFlags = 0x01 | 0x04;
constexpr int kDisasterKind0Active = 0x01;
constexpr int kEscapeAbilityFloor = 50;
constexpr int kMaxEscapesPerCity = 3;
constexpr int kLoyaltyDeclineFromTurn = 36;
constexpr int kWanderFromTurn = 18;
constexpr int kProtectedGap = 20;
constexpr int kMaxLoyalty = 255;
using record_ids::kNarratorId;
constexpr int kLogKindArmy = 5;

constexpr int kEscapeSpeech = 24469;
constexpr int kEscapeTitleOne = 24492;
constexpr int kEscapeTitleMany = 24493;
constexpr int kEscapeTextOne = 20881;
constexpr int kEscapeTextMany = 20906;

CWorldData* World()
{
    CGorvData* const pRoot = GetGorvData();
    return pRoot ? pRoot->GetWorldState() : nullptr;
}

int ElapsedTurns()
{
    const CWorldData* const pWorld = World();
    return pWorld ? pWorld->GetElapsedTenDayPeriods() : 0;
}

// The larger of effective abilities 1 and 2 (0 for none).
int BetterOfAbilities1And2(const CPersonData* pPerson)
{
    if (!IsValidRecord(pPerson)) return 0;
    return std::max(pPerson->GetEffectiveAbility(1), pPerson->GetEffectiveAbility(2));
}

// The designated person of a force, or the narrator when there is none.
int DesignatedOrNarrator(const CForceData* pForce)
{
    const CPersonData* const pPerson =
        IsValidRecord(pForce) ? FindValidPerson(pForce->GetStrategist()) : nullptr;
    return pPerson ? pPerson->GetPersonId() : kNarratorId;
}

int RulerIdOf(const CForceData* pForce)
{
    return IsValidRecord(pForce) ? pForce->GetRulerId() : 0;
}

// The escape order: higher loyalty, higher chance, earlier entry, lower id.
bool EscapesBefore(const CPersonData* pA, const CPersonData* pB)
{
    if (pA->GetAttachment() != pB->GetAttachment()) return pA->GetAttachment() > pB->GetAttachment();
    const int nChanceA = pA->GetEscapeChance();
    const int nChanceB = pB->GetEscapeChance();
    if (nChanceA != nChanceB) return nChanceA > nChanceB;
    if (pA->GetEntryYear() != pB->GetEntryYear()) return pA->GetEntryYear() < pB->GetEntryYear();
    return pA->GetPersonId() < pB->GetPersonId();
}

// The escapees of one holding city that the player hears of.
struct SEscapeGroup {
    CCityData* m_pCity = nullptr;
    std::vector<CPersonData*> m_persons;
    CDistrictData* m_pDistrict = nullptr;
    const CForceData* m_pAnnouncingForce = nullptr;
};

void AnnounceEscapeGroup(const SEscapeGroup& group)
{
    CPersonData* const pFirst = group.m_persons.front();
    const int nCount = static_cast<int>(group.m_persons.size());
    const CWorldData* const pWorld = World();
    const int nAnnouncer = DesignatedOrNarrator(group.m_pAnnouncingForce);
    const int nCityId = group.m_pCity->GetFootholdId();

    ClearMessageParams();
    SetMessageParamPerson(pFirst->GetPersonId(), 0);
    const std::string speech = FormatGameMessageText(kEscapeSpeech);
    GetRuleDialogs().OpenOfficerMessageDialog(pFirst->GetPersonId(), kEscapeSpeech, speech.c_str());

    ClearMessageParams();
    SetMessageParamPerson(pFirst->GetPersonId(), 0);
    SetMessageParamFoothold(nCityId, 0);
    const std::string title = FormatGameMessageText(nCount == 1 ? kEscapeTitleOne : kEscapeTitleMany);
    ClearMessageParams();
    SetMessageParamPerson(nAnnouncer, 0);
    SetMessageParamPerson(pWorld ? RulerIdOf(pWorld->GetPlayerForce()) : 0, 1);
    SetMessageParamPerson(pFirst->GetPersonId(), 2);
    SetMessageParamFoothold(nCityId, 0);
    SetMessageParamNumber(nCount, 0);
    const std::string text = FormatGameMessageText(nCount == 1 ? kEscapeTextOne : kEscapeTextMany);
    const CHexData* const pHex = pFirst->GetHex();
    AddGameLogRecord(kLogKindArmy, group.m_pDistrict ? group.m_pDistrict->GetId() : 0,
                     pHex ? pHex->GetId() : 0, false, pWorld ? pWorld->GetElapsedDays() : 0, title, text,
                     nAnnouncer, false, true, false);
}

// The persons are kin in a way that spares the loyalty decline.
bool IsKinOfRuler(const CPersonData* pPerson, const CPersonData* pRuler)
{
    return RefersToPerson(pPerson, pRuler) || SharesKinGroup(pPerson, pRuler) ||
           IsFirstLinkedPerson(pPerson, pRuler) || IsSecondLinkedPerson(pPerson, pRuler) ||
           IsKinOf(pRuler, pPerson);
}

bool IsDeclineSpared(const CPersonData& person, const CPersonData* pRuler, int nMonth)
{
    const bool bProtected = GetCompatibilityGap(&person, pRuler) < kProtectedGap &&
                            !person.IsInRelationListB(pRuler) && !person.HasStatus(person_status::kCaptive) &&
                            person.GetFidelity() >= person.GetAmbition();
    if (!bProtected) return false;
    if (nMonth == 3 || nMonth == 9) return true;
    return person.GetFidelity() >= 0 && person.GetAmbition() < 0;
}

// The city's owner's ruler, when he is a valid person.
const CPersonData* OwnerRulerOf(const CCityData& city)
{
    const CForceData* const pForce = city.GetForce();
    const CPersonData* const pRuler = IsValidRecord(pForce) ? pForce->GetRuler() : nullptr;
    return IsValidRecord(pRuler) ? pRuler : nullptr;
}

// The tier of a wander destination seen from the city where he stands: 0
// reachable, 1 the same state, 2 the same region, 3 anywhere else.
int WanderTier(const CGorvData& root, const CCityData* pFrom, const CCityData& city)
{
    if (!IsValidRecord(pFrom)) return 3;
    if (pFrom->CanReachCity(city.GetId())) return 0;
    if (pFrom->GetStateId() == city.GetStateId()) return 1;
    const CStateData* const pFromState = root.GetState(pFrom->GetStateId());
    const CStateData* const pState = root.GetState(city.GetStateId());
    if (pFromState && pState && pFromState->GetRegionId() == pState->GetRegionId()) return 2;
    return 3;
}

} // namespace

CCityData* GetLocationCity(const CPersonData& person)
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return nullptr;
    ELocationType type = ELocationType::None;
    int nIndex = 0;
    person.GetLocation(type, nIndex);
    switch (type) {
    case ELocationType::City:
        return pRoot->GetCity(nIndex);
    case ELocationType::Gate: {
        const CFootholdData* const pGate = pRoot->FindFoothold(nIndex + record_ids::kGateFootholdIdOffset);
        return pGate ? pGate->GetCity() : pRoot->GetCity(0);
    }
    case ELocationType::ArmyUnit: {
        const CArmyUnitData* const pUnit = pRoot->GetArmyUnit(nIndex);
        const CFootholdData* const pHome = IsValidRecord(pUnit) ? pUnit->GetHomeFoothold() : nullptr;
        return pHome && pHome->GetFootholdId() != 0 ? pHome->GetCity() : pRoot->GetCity(0);
    }
    case ELocationType::Area: {
        const CAreaData* const pArea = pRoot->GetArea(nIndex);
        return pRoot->GetCity(pArea ? pArea->GetCityId() : 0);
    }
    default:
        return pRoot->GetCity(0);
    }
}

bool CityHasActiveDisaster(const CCityData& city)
{
    for (const CAreaData* const pArea : CCityAreaIterator::RangeOf(city)) {
        if (pArea && (pArea->GetFlags() & kDisasterActiveFlags) != 0) return true;
    }
    return false;
}

// --- Escapes

int CPersonData::GetEscapeChance() const
{
    if (!IsValidRecord(this)) return 0;
    const int nOwn = std::max(BetterOfAbilities1And2(this), kEscapeAbilityFloor);
    const CCityData* const pHolding = GetLocationCity(*this);
    const int nGuard = IsValidRecord(pHolding) ? BetterOfAbilities1And2(pHolding->GetGovernor()) : 0;
    return std::clamp(nOwn * GetCaptivityMonths() / 6 + (100 - nGuard) / 5, 0, 100);
}

bool RunCaptiveEscapeStep()
{
    CGorvData* const pRoot = GetGorvData();
    CWorldData* const pWorld = World();
    if (!pRoot || !pWorld) return true;
    qlib::ptr_list<CPersonData*> escapees;
    for (CPersonData* const pPerson : pRoot->GetPersonList()) {
        if (!pPerson || !pPerson->HasStatus(person_status::kCaptive) || pPerson->GetCaptivityMonths() <= 1 ||
            !pPerson->IsInFoothold())
            continue;
        if (RollPercent(pPerson->GetEscapeChance())) escapees.AppendToSharedList(pPerson);
    }
    SortRecordList(escapees, EscapesBefore);

    const CForceData* const pPlayer = pWorld->GetPlayerForce();
    const bool bPlayerValid = IsValidRecord(pPlayer);
    std::map<int, int> takenPerCity;
    std::map<int, SEscapeGroup> returnedToUs;
    std::map<int, SEscapeGroup> escapedFromUs;
    for (CPersonData* const pPerson : escapees) {
        CCityData* const pCity = GetLocationCity(*pPerson);
        const int nCityId = pCity ? pCity->GetId() : 0;
        if (takenPerCity[nCityId] >= kMaxEscapesPerCity) continue;
        ++takenPerCity[nCityId];
        if (bPlayerValid && pCity && pCity->GetForce() == pPlayer) {
            SEscapeGroup& group = escapedFromUs[nCityId];
            group.m_pCity = pCity;
            group.m_pDistrict = pCity->GetDistrict();
            group.m_pAnnouncingForce = pCity->GetForce();
            group.m_persons.push_back(pPerson);
        } else if (bPlayerValid && pCity && pPerson->GetForce() == pPlayer) {
            SEscapeGroup& group = returnedToUs[nCityId];
            if (group.m_persons.empty()) {
                group.m_pCity = pCity;
                group.m_pDistrict = pPerson->GetDistrict();
                group.m_pAnnouncingForce = pPerson->GetForce();
            }
            group.m_persons.push_back(pPerson);
        }
        pPerson->ReturnToForceSeat();
    }
    escapees.ClearSharedList();
    for (const auto& [nCityId, group] : returnedToUs) AnnounceEscapeGroup(group);
    for (const auto& [nCityId, group] : escapedFromUs) AnnounceEscapeGroup(group);
    return true;
}

// --- Loyalty decline

int CPersonData::GetMonthlyLoyaltyLoss() const
{
    const CPersonData* const pRuler = GetRuler();
    const int nGap = GetCompatibilityGap(this, pRuler);
    const int nCaptive = HasStatus(person_status::kCaptive) ? 3 : 0;
    const int nAmbition = GetAmbition() / 10;
    const int nFidelity = GetFidelity() / 10;
    if (IsInRelationListB(pRuler))
        return std::clamp(nAmbition + 2 * (nGap / 18) + nCaptive - nFidelity, 3, 11);
    const int nFamily = IsValidRecord(pRuler) && GetFamilyId() == pRuler->GetFamilyId() ? 1 : 0;
    const CWorldData* const pWorld = World();
    const int nYear = pWorld ? pWorld->GetCurrentDate().m_nYear : 0;
    const int nService = std::clamp((nYear - GetEntryYear()) / 5, 0, 3);
    return std::clamp(nGap / 18 + nCaptive + nAmbition - nFidelity - nFamily - nService, 0, 8);
}

bool RunLoyaltyDeclineStep()
{
    CGorvData* const pRoot = GetGorvData();
    const CWorldData* const pWorld = World();
    if (!pRoot || !pWorld) return false;
    const int nMonth = pWorld->GetCurrentDate().m_nMonth;
    if (pWorld->GetElapsedTenDayPeriods() <= kLoyaltyDeclineFromTurn || nMonth % 3 != 0) return false;
    for (CPersonData* const pPerson : pRoot->GetPersonList()) {
        if (!pPerson) continue;
        const int nStatus = pPerson->GetStatus();
        if (nStatus != person_status::kDistrictHead && nStatus != person_status::kGovernor &&
            nStatus != person_status::kOfficer && nStatus != person_status::kCaptive)
            continue;
        const CPersonData* const pRuler = pPerson->GetRuler();
        if (!IsValidRecord(pRuler) || IsKinOfRuler(pPerson, pRuler)) continue;
        if (IsDeclineSpared(*pPerson, pRuler, nMonth)) continue;
        const int nLoyalty = pPerson->GetAttachment() - pPerson->GetMonthlyLoyaltyLoss();
        pPerson->SetAttachment(std::clamp(nLoyalty, 0, kMaxLoyalty));
    }
    return true;
}

// --- Wandering

int CPersonData::GetWanderChance() const
{
    const CGorvData* const pRoot = GetGorvData();
    ELocationType type = ELocationType::None;
    int nIndex = 0;
    GetLocation(type, nIndex);
    if (!pRoot || type != ELocationType::Area) return 0;
    const CAreaData* const pArea = pRoot->GetArea(nIndex);
    const CForceData* const pForce = pArea ? pArea->GetForce() : nullptr;
    const CPersonData* const pRuler = IsValidRecord(pForce) ? pForce->GetRuler() : nullptr;
    const bool bRulerValid = IsValidRecord(pRuler);
    int nChance = bRulerValid && GetGrudgePersonId() == pRuler->GetPersonId() ? 85 : 20;
    if (!IsValidRecord(pForce)) {
        nChance += 20;
    } else if (IsInRelationListA(pRuler)) {
        nChance += 0;
    } else if (IsInRelationListB(pRuler)) {
        nChance += 50;
    } else if (GetCompatibilityGap(this, pRuler) <= 10) {
        nChance += 5;
    } else {
        nChance += 20;
    }
    if (pArea && (pArea->GetFlags() & kDisasterKind0Active) != 0) nChance += 20;
    return std::min(nChance, 100);
}

bool CPersonData::WanderToCity()
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot || ElapsedTurns() <= kWanderFromTurn || GetLocationType() != ELocationType::Area ||
        IsOnOrderKind16())
        return false;
    if (!RollPercent(GetWanderChance())) return false;

    const CCityData* const pFrom = GetLocationCity(*this);
    qlib::ptr_list<CCityData*> cities;
    int nBestTier = 4;
    for (CCityData* const pCity : pRoot->GetCityList()) {
        if (!IsValidRecord(pCity) || CityHasActiveDisaster(*pCity) ||
            record_ids::IsForce46To50(pCity->GetForceId()))
            continue;
        const CPersonData* const pRuler = OwnerRulerOf(*pCity);
        if (pRuler && (IsInRelationListB(pRuler) || GetGrudgePersonId() == pRuler->GetPersonId())) continue;
        const int nTier = WanderTier(*pRoot, pFrom, *pCity);
        if (nTier > nBestTier) continue;
        if (nTier < nBestTier) {
            cities.ClearSharedList();
            nBestTier = nTier;
        }
        cities.AppendToSharedList(pCity);
    }
    if (cities.IsEmpty()) return false;
    ShuffleList(cities, 0);
    CCityData* const pDestination = *cities.begin();
    cities.ClearSharedList();

    qlib::ptr_list<CAreaData*> areas;
    CollectRange(CCityAreaIterator::RangeOf(*pDestination), areas);
    if (areas.IsEmpty()) return false;
    ShuffleList(areas, 0);
    const CAreaData* const pArea = *areas.begin();
    areas.ClearSharedList();
    ELocationType type = ELocationType::None;
    int nIndex = 0;
    GetLocation(type, nIndex);
    if (pArea->GetId() == nIndex) return false;
    SetHomeFootholdId(pDestination->GetFootholdId());
    SetLocation(static_cast<int>(ELocationType::Area), pArea->GetId());
    return true;
}

bool RunFreePersonStep()
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return true;
    // The walk is over a copy: a volunteer placed with a force may be
    // entered into lists again.
    const std::vector<CPersonData*> persons(pRoot->GetPersonList().begin(), pRoot->GetPersonList().end());
    qlib::ptr_list<CPersonData*> playerVolunteers;
    for (CPersonData* const pPerson : persons) {
        if (!pPerson || !pPerson->HasStatus(person_status::kUnaffiliated)) continue;
        pPerson->WanderToCity();
        pPerson->RollVolunteer(playerVolunteers);
    }
    // Each volunteer for the player offers his service; the player accepts
    // or declines in the offer dialog.
    const std::vector<CPersonData*> offers(playerVolunteers.begin(), playerVolunteers.end());
    playerVolunteers.ClearSharedList();
    for (CPersonData* const pVolunteer : offers) {
        if (pVolunteer) pVolunteer->OfferService();
    }
    return true;
}
