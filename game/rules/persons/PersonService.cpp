// Person service: a person leaving his force, joining one, going back to
// his force's seat, being placed at a foothold, volunteering, joining a
// sponsor's force and moving between footholds. Each operation writes the
// person's fields in a fixed order and then repairs what the move leaves
// behind: posts, officer seats, the player's assigned-person slots, the
// governor of the foothold he left and the district he headed.

#include "game/rules/persons/PersonService.h"

#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/CmdAction.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/LogData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PersonalityData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/data/world/WorldQueries.h"
#include "game/rules/battle/Annihilation.h"
#include "game/rules/forces/ForceRelationChange.h"
#include "game/rules/lists/RecordListSorts.h"
#include "game/rules/persons/PendingPersonRules.h"
#include "game/rules/persons/PersonSeizure.h"
#include "game/rules/persons/PersonLoyalty.h"
#include "game/rules/persons/PersonRelations.h"
#include "game/rules/persons/PersonRules.h"
#include "game/rules/persons/PersonServices.h"
#include "game/services/messages/MessageManager.h"
#include "game/services/messages/MessageParams.h"
#include "game/services/random/Random.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int kPlainOfficerPost = 73;
constexpr int kGrudgeMonths = 12;
constexpr int kMaxEntryYear = 350;
constexpr int kLastPost = 145;
using record_ids::kNarratorId;
// Area event flags of the disasters of kind 0 and 1 while they are active.
constexpr int kDisasterKind0Active = 0x01;
constexpr int kDisasterKind1Active = 0x04;
// Seats for the volunteer roll.
constexpr int kVolunteerFromTurn = 18;
constexpr int kFewPersonsPerCity = 6;
// The defection of a capable person is logged.
constexpr int kCapableAbility = 90;

constexpr int kLogKindNotice = 0;
constexpr int kLogKindDefection = 2;
constexpr int kMessageDesignationEnded = 12111;
constexpr int kMessageFirstPostEnded = 12112;
constexpr int kMessageSecondPostEnded = 12113;
constexpr int kMessageAreaEnded = 12114;
constexpr int kMessageJoinedFree = 10187;
constexpr int kMessageJoinedFreeSpoken = 21238;
constexpr int kMessageDefected = 10186;
constexpr int kMessageDefectedSpoken = 21233;

CWorldData* World()
{
    const CGorvData* const pRoot = GetGorvData();
    return pRoot ? pRoot->GetWorldState() : nullptr;
}

int CurrentYearForEntry()
{
    const CWorldData* const pWorld = World();
    return pWorld ? std::clamp<int>(pWorld->GetCurrentDate().m_nYear, 0, kMaxEntryYear) : 0;
}

int ElapsedDays()
{
    const CWorldData* const pWorld = World();
    return pWorld ? pWorld->GetElapsedDays() : 0;
}

bool IsPlayerForce(const CForceData* pForce)
{
    return IsValidRecord(pForce) && pForce->IsPlayerForce();
}

// The location code of a foothold: the city id, or the gate's foothold id.
void SetLocationToFoothold(CPersonData& person, int nFootholdId)
{
    if (nFootholdId >= record_ids::kFirstGateFootholdId && nFootholdId <= record_ids::kMaxFootholdId) {
        person.SetLocation(static_cast<int>(ELocationType::Gate),
                           nFootholdId - record_ids::kGateFootholdIdOffset);
    } else {
        person.SetLocation(static_cast<int>(ELocationType::City), nFootholdId);
    }
}

void ReassignGovernor(CFootholdData* pFoothold)
{
    if (IsValidRecord(pFoothold)) pFoothold->SetGovernor(pFoothold->ChooseGovernor());
}

// A release destination: a city near the person's home and an area of it.
struct SReleaseCity {
    CFootholdData* m_pCity = nullptr;
    bool m_bSpecialForce = false;
    bool m_bGrudgeRuler = false;
    bool m_bRulerValid = false;
    bool m_bDislikedRuler = false;
    bool m_bDisasterKind0 = false;
    bool m_bDisasterKind1 = false;
    int m_nPosition = 0;
};

// The release preference: the first rule that tells two cities apart.
bool ReleasePreference(const SReleaseCity& x, const SReleaseCity& y)
{
    if (x.m_bSpecialForce != y.m_bSpecialForce) return !x.m_bSpecialForce;
    if (x.m_bGrudgeRuler != y.m_bGrudgeRuler) return !x.m_bGrudgeRuler;
    if (x.m_bRulerValid && y.m_bRulerValid && x.m_bDislikedRuler != y.m_bDislikedRuler)
        return !x.m_bDislikedRuler;
    if (x.m_bDisasterKind0 != y.m_bDisasterKind0) return !x.m_bDisasterKind0;
    if (x.m_bDisasterKind1 != y.m_bDisasterKind1) return !x.m_bDisasterKind1;
    return x.m_nPosition < y.m_nPosition;
}

// The area where a released person will stay: the target's area, else an
// area of the preferred city reachable from his home's city; null when
// there is none.
CAreaData* ChooseReleaseArea(CGorvData& root, const CPersonData& person, const CAreaData* pHomeArea,
                             const CFootholdData* pTarget)
{
    if (IsValidRecord(pTarget)) return pTarget->GetArea();
    const CCityData* const pHomeCity = pHomeArea ? root.GetCity(pHomeArea->GetCityId()) : nullptr;
    if (!pHomeCity) return nullptr;
    qlib::ptr_list<CFootholdData*> reachable;
    pHomeCity->GetReachableFootholds(reachable);
    if (reachable.IsEmpty()) return nullptr;
    ShuffleList(reachable, 0);

    const CPersonData* const pGrudge = FindValidPerson(person.GetGrudgePersonId());
    std::vector<SReleaseCity> cities;
    int nPosition = 0;
    for (CFootholdData* const pCity : reachable) {
        SReleaseCity entry;
        entry.m_pCity = pCity;
        entry.m_nPosition = nPosition++;
        const CForceData* const pForce = pCity->GetForce();
        entry.m_bSpecialForce = record_ids::IsForce46To50(pCity->GetForceId());
        const CPersonData* const pRuler = IsValidRecord(pForce) ? pForce->GetRuler() : nullptr;
        entry.m_bRulerValid = IsValidRecord(pRuler);
        entry.m_bGrudgeRuler =
            pGrudge && entry.m_bRulerValid && pRuler->GetPersonId() == pGrudge->GetPersonId();
        entry.m_bDislikedRuler = entry.m_bRulerValid && person.IsInRelationListB(pRuler);
        for (const CAreaData* const pArea : root.GetAreaList()) {
            if (!pArea || pArea->GetHomeCity() != pCity->GetFootholdId()) continue;
            entry.m_bDisasterKind0 |= (pArea->GetFlags() & kDisasterKind0Active) != 0;
            entry.m_bDisasterKind1 |= (pArea->GetFlags() & kDisasterKind1Active) != 0;
        }
        cities.push_back(entry);
    }
    std::stable_sort(cities.begin(), cities.end(), ReleasePreference);
    const int nCityId = cities.front().m_pCity->GetFootholdId();

    qlib::ptr_list<CAreaData*> areas;
    for (CAreaData* const pArea : root.GetAreaList()) {
        if (!pArea) continue;
        if (pArea->GetCityId() == nCityId || (pArea->GetHomeCity() == nCityId && pArea->GetForceId() == 0))
            areas.AppendToSharedList(pArea);
    }
    if (areas.IsEmpty()) return nullptr;
    ShuffleList(areas, 0);
    return *areas.begin();
}

// Writes a notice of a lost post to the game log (the player's force only).
void LogPostNotice(const CPersonData& person, int nMessageId, bool bPlaceFlag)
{
    const CGorvData* const pRoot = GetGorvData();
    const CFootholdData* const pHome = pRoot ? pRoot->FindFoothold(person.GetHomeFootholdId()) : nullptr;
    const char* const pszText = FormatGameMessage(static_cast<std::uint32_t>(nMessageId));
    AddGameLogRecord(kLogKindNotice, person.GetDistrictId(), pHome ? pHome->GetHexId() : 0, false,
                     ElapsedDays(), pszText ? pszText : "", "", kNarratorId, false, bPlaceFlag, false);
}

} // namespace

int CPersonData::ReleaseFromForce(CPersonData* pCause, CFootholdData* pTarget)
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValidRecord(this)) return 0;
    CFootholdData* const pHome = pRoot->FindFoothold(GetHomeFootholdId());
    const CAreaData* const pHomeArea = pHome ? pHome->GetArea() : nullptr;
    CForceData* const pForce = GetForce();

    // The place is chosen before anything is written: a release that finds
    // none changes nothing, rather than leaving a free person in his unit,
    // order and posts with his foothold's governor cleared.
    CAreaData* const pArea = ChooseReleaseArea(*pRoot, *this, pHomeArea, pTarget);
    if (!IsValidRecord(pArea)) return 0;

    bool bGovernorCleared = false;
    if (!HasStatus(person_status::kRuler)) {
        if (HasStatus(person_status::kDistrictHead)) {
            CDistrictData* const pDistrict = GetDistrict();
            if (pDistrict) pDistrict->SetHead(0);
            SetStatus(person_status::kUnaffiliated);
            if (pDistrict) pDistrict->Reorganize(nullptr, 1);
            SetStatus(person_status::kOfficer);
        }
        if (pHome && (HasStatus(person_status::kGovernor) || pHome->GetGovernorId() == GetPersonId())) {
            pHome->SetGovernorId(0);
            bGovernorCleared = true;
        }
    }
    if (IsValidRecord(pForce)) {
        if (pHome && pHome->GetFootholdId() <= record_ids::kMaxCity) ClearPosts(nullptr, nullptr);
        pForce->RemoveFromOfficerGroups(this);
        if (pForce->IsPlayerForce()) RemoveFromAssignedSlots();
    }
    SetCapturedFromForceId(0);
    SetStatus(person_status::kUnaffiliated);
    SetDistrictId(0);
    SetHomeFoothold(static_cast<int>(ELocationType::City), 0);

    CArmyUnitData* const pUnit = GetArmyUnit(true);
    if (IsValidRecord(pUnit) && !pRoot->IsMarkedForAnnihilation(pUnit) && !pUnit->HasStateFlag(1))
        AnnihilateArmyUnit(pUnit, nullptr, nullptr, 0, annihilation::kCauseSilent);
    if (CCmdAction* const pAction = GetCmdAction()) pAction->RemoveMember(GetPersonId());

    SetLocation(static_cast<int>(ELocationType::Area), pArea->GetId());
    const CCityData* const pAreaCity = pArea->GetCity();
    SetHomeFoothold(static_cast<int>(ELocationType::City),
                    IsValidRecord(pAreaCity) ? pArea->GetCityId() : pArea->GetHomeCity());

    SetPostId(0);
    SetAttachment(0);
    SetPersonFlags(GetPersonFlags() & ~kFlagRefusedIntervention);
    SetEntryYear(0);
    SetCaptivityMonths(0);
    ClearServiceCounters();
    if (IsValidRecord(pCause)) {
        SetGrudgePersonId(pCause->GetPersonId());
        SetGrudgeMonths(kGrudgeMonths);
    }
    if (bGovernorCleared && IsValidRecord(pHome) && pHome->GetGovernorId() == 0) ReassignGovernor(pHome);
    return 1;
}

int CPersonData::JoinForceAtFoothold(CDistrictData* pDistrict, CFootholdData* pFoothold,
                                     const void* pSuppress, bool bRulerAllowed)
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValidRecord(this)) return 0;
    if (HasStatus(person_status::kRuler) && !bRulerAllowed) return 0;

    if (IsServing()) {
        CForceData* const pOldForce = GetForce();
        ClearPosts(pDistrict, pFoothold);
        if (pOldForce) pOldForce->RemoveFromOfficerGroups(this);
        if (IsPlayerForce(pOldForce)) RemoveFromAssignedSlots();
        CArmyUnitData* const pUnit = GetArmyUnit(true);
        if (IsValidRecord(pUnit)) {
            qlib::ptr_list<CPersonData*> captives;
            pUnit->CollectCaptivesInArmyUnit(captives);
            std::vector<CPersonData*> held(captives.begin(), captives.end());
            for (CPersonData* const pCaptive : held) pCaptive->ReturnToForceSeat();
            pUnit->ReviewOrder();
        } else if (CCmdAction* const pAction = GetCmdAction()) {
            pAction->Finish();
        }
    }
    if (HasStatus(person_status::kRuler) && bRulerAllowed) SetStatus(person_status::kOfficer);

    CForceData* const pForce = GetForce();
    const CDistrictData* const pOldDistrict = GetDistrict();
    CForceData* const pNewForce =
        IsValidRecord(pDistrict) ? pRoot->GetForce(pDistrict->GetForceId()) : nullptr;

    if (IsValidRecord(pForce) && !bRulerAllowed) {
        SetGrudgePersonId(std::clamp(pForce->GetRulerId(), 0, record_ids::kMaxPersonId));
        SetGrudgeMonths(kGrudgeMonths);
        if (!pSuppress && pNewForce) {
            const CPostData* const pPost = pRoot->GetPost(GetPostId());
            ChangeForceRelation(pNewForce, pForce, (pPost ? pPost->GetGrade() : 0) - 10, false, true);
        }
    }

    const CWorldData* const pWorld = pRoot->GetWorldState();
    const CForceData* const pPlayer = pWorld ? pWorld->GetPlayerForce() : nullptr;
    const bool bNewIsPlayer = IsValidRecord(pNewForce) && pNewForce->IsPlayerForce();
    if (!bNewIsPlayer && (!IsValidRecord(pOldDistrict) || !pOldDistrict->IsPlayerRulerDistrict()) &&
        GetMaxEffectiveAbility() > kCapableAbility && pWorld) {
        const int nSpeaker = GetDistrictSpeakerId(pWorld->GetPlayerMainDistrict());
        const int nPlayerRuler = IsValidRecord(pPlayer) ? pPlayer->GetRulerId() : 0;
        const int nNewForce = pNewForce ? pNewForce->GetId() : 0;
        ClearMessageParams();
        const bool bFree = !IsValidRecord(pForce);
        if (bFree) {
            SetMessageParamPerson(GetPersonId(), 0);
            SetMessageParamForce(nNewForce, 0);
        } else {
            SetMessageParamPerson(GetPersonId(), 0);
            SetMessageParamForces(pForce->GetId(), nNewForce, 0, 0, 0);
        }
        const char* const pszTitle = FormatGameMessage(bFree ? kMessageJoinedFree : kMessageDefected);
        const std::string title = pszTitle ? pszTitle : "";
        SetMessageParamPersons(nSpeaker, nPlayerRuler, GetPersonId(), 0, 0);
        const char* const pszBody =
            FormatGameMessage(bFree ? kMessageJoinedFreeSpoken : kMessageDefectedSpoken);
        AddGameLogRecord(kLogKindDefection, pDistrict ? pDistrict->GetId() : 0, 0, true, ElapsedDays(), title,
                         pszBody ? pszBody : "", nSpeaker, false, false, false);
    }

    SetStatus(person_status::kOfficer);
    SetDistrictId(IsValidRecord(pDistrict) ? pDistrict->GetId() : 0);
    SetHomeFootholdId(IsValidRecord(pFoothold)
                                   ? std::min(pFoothold->GetFootholdId(), record_ids::kMaxFootholdId)
                                   : 0);
    SetPostId(kPlainOfficerPost);
    if (IsValidRecord(pNewForce)) ResetLoyaltyFromRuler(pNewForce->GetRuler());
    SetEntryYear(CurrentYearForEntry());
    SetCapturedFromForceId(0);
    SetPersonFlags((GetPersonFlags() & ~1) | kFlagJoined);
    return 1;
}

int CPersonData::ReturnToForceSeat()
{
    if (!IsValidRecord(this)) return 0;
    CForceData* const pForce = GetForce();
    if (!IsValidRecord(pForce)) {
        if (FindValidPerson(GetGrudgePersonId()) && GetFidelity() < 10) {
            if (GetFidelity() < -9) {
                SetGrudgePersonId(0);
                SetGrudgeMonths(0);
            } else {
                SetGrudgeMonths(std::clamp(GetGrudgeMonths() * 50 / 100, 1, 255));
            }
        }
        ReleaseFromForce(nullptr, nullptr);
        return 1;
    }
    const CFootholdData* const pRulerHome = pForce->GetRulerFoothold();
    const CCityData* const pCity = pRulerHome ? pRulerHome->GetCity() : nullptr;
    SetHomeFootholdId(pCity ? std::min(pCity->GetFootholdId(), record_ids::kMaxFootholdId) : 0);
    SetStatus(person_status::kOfficer);
    const CDistrictData* const pMain = pForce->GetMainDistrict();
    SetDistrictId(pMain ? pMain->GetId() : 0);
    SetCapturedFromForceId(0);
    SendPersonHome(this, 0, 0);
    return 1;
}

int ComputePersonTradeAmount(const CPersonData* pPerson)
{
    if (!IsValidRecord(pPerson)) return 0;
    return (pPerson->GetEffectiveAbility(2) + pPerson->GetEffectiveAbility(3)) * 100;
}

int PlacePersonAtFoothold(CPersonData* pPerson, CFootholdData* pFoothold)
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !pPerson || !pFoothold) return 1;
    const int nId = pFoothold->GetFootholdId();
    pPerson->SetStatus(person_status::kOfficer);
    pPerson->SetDistrictId(pFoothold->GetDistrictId());
    // A gate is stored by its gate number: a city-kind store would refuse
    // ids above 51 and leave a person placed at a gate without a home.
    pPerson->SetHomeFootholdId(nId);
    SetLocationToFoothold(*pPerson, nId);
    pPerson->SetEntryYear(CurrentYearForEntry());
    pPerson->SetAttachment(ComputeBaseLoyalty(pPerson, pFoothold->GetForce(), false));
    pPerson->SetPostId(kPlainOfficerPost);
    bool bListed = false;
    for (const CPersonData* const pListed : pRoot->GetPersonList()) bListed |= pListed == pPerson;
    if (!bListed) pRoot->AddToPersonList(pPerson);
    return 1;
}

namespace {

// The area a free person stays in (a free person's location is an area).
CAreaData* GetStayArea(const CPersonData& person)
{
    const CGorvData* const pRoot = GetGorvData();
    ELocationType type = ELocationType::None;
    int nIndex = 0;
    person.GetLocation(type, nIndex);
    return pRoot && type == ELocationType::Area ? pRoot->GetArea(nIndex) : nullptr;
}

} // namespace

int CPersonData::RollVolunteer(qlib::ptr_list<CPersonData*>& playerList)
{
    const CWorldData* const pWorld = World();
    if (!pWorld || pWorld->GetElapsedTenDayPeriods() <= kVolunteerFromTurn) return 0;
    CAreaData* const pArea = GetStayArea(*this);
    if (!pArea) return 0;
    const CForceData* const pForce = pArea->GetForce();
    if (!IsValidRecord(pForce) || record_ids::IsForce46To50(pForce->GetId())) return 0;
    const CPersonData* const pRuler = pForce->GetRuler();
    if (IsInRelationListB(pRuler)) return 0;
    if (pRuler && GetGrudgePersonId() == pRuler->GetPersonId()) return 0;
    if (IsOnOrderKind16()) return 0;
    if (!RollPercent(GetVolunteerChance())) return 0;
    if (pForce->IsPlayerForce()) {
        playerList.AppendToSharedList(this);
        return 0;
    }
    return PlacePersonAtFoothold(this, pArea->GetCity());
}

int CPersonData::GetVolunteerChance() const
{
    const CAreaData* const pArea = GetStayArea(*this);
    const CForceData* const pForce = pArea ? pArea->GetForce() : nullptr;
    if (!IsValidRecord(pForce)) return 0;
    const CPersonData* const pRuler = pForce->GetRuler();
    int nBase = 0;
    if (IsInRelationListA(pRuler)) {
        nBase = 30;
    } else if (GetCompatibilityGap(this, pRuler) <= 10) {
        nBase = 20;
    }
    int nAssigned = 0;
    if (const CPersonData* const pAssigned = FindValidPerson(pArea->GetPerson())) {
        if (IsInRelationListA(pAssigned)) {
            nAssigned = 15;
        } else if (IsInRelationListB(pAssigned)) {
            nAssigned = 1;
        } else {
            nAssigned = std::min(pAssigned->GetEffectiveAbility(4) / 10 + 1, 11);
        }
    }
    const int nCities = std::max(pForce->CountCities(), 1);
    const int nForceTerm = pForce->CountPersons() / nCities < kFewPersonsPerCity
                               ? 10
                               : std::min(GetMaxEffectiveAbility() / 10, 10);
    return std::clamp(nBase + nAssigned + nForceTerm + GetAmbition(), 0, 100);
}

int CPersonData::JoinSponsorForce(CPersonData* pSponsor)
{
    if (!IsValidRecord(pSponsor)) return 0;
    const bool bCaptive = pSponsor->HasStatus(person_status::kCaptive);
    if (!pSponsor->IsServing() && !bCaptive) return 0;
    const CForceData* const pForce = pSponsor->GetForce();
    CPersonData* const pRuler = pForce ? pForce->GetRuler() : nullptr;
    SetStatus(person_status::kOfficer);
    SetDistrictId(pSponsor->GetDistrictId());
    SetEntryYear(CurrentYearForEntry());
    ResetLoyaltyFromRuler(pRuler);
    SetPostId(kPlainOfficerPost);
    qlib::ptr_list<CPersonData*> persons;
    persons.AppendToSharedList(this);
    const int nHome = bCaptive ? (pRuler ? pRuler->GetHomeFootholdId() : 0) : pSponsor->GetHomeFootholdId();
    MovePersonsToFoothold(persons, nHome);
    return 1;
}

int CPersonData::ResetLoyaltyFromRuler(const CPersonData* pRuler)
{
    if (!IsValidRecord(pRuler) || !pRuler->HasStatus(person_status::kRuler)) return 0;
    const CForceData* const pForce = pRuler->GetForce();
    if (!IsValidRecord(pForce)) return 0;
    SetAttachment(ComputeBaseLoyalty(this, pForce, false));
    return 1;
}

bool CPersonData::ClearPosts(CDistrictData* pDistrict, CFootholdData* pFoothold)
{
    CGorvData* const pRoot = GetGorvData();
    CForceData* const pForce = GetForce();
    if (!pRoot || !IsValidRecord(pForce)) return false;
    const bool bPlayer = pForce->IsPlayerForce();
    bool bCleared = false;
    if (pForce->GetStrategist() == GetPersonId() &&
        (!IsValidRecord(pDistrict) || pDistrict->GetForceId() != GetForceId())) {
        pForce->SetStrategist(0);
        if (bPlayer) {
            ClearMessageParams();
            SetMessageParamPerson(GetPersonId(), 0);
            LogPostNotice(*this, kMessageDesignationEnded, false);
        }
        pForce->ClampFootholdValues();
        pForce->UpdatePolicy14Tier();
        pForce->ClampCityStocks();
        bCleared = true;
    }
    if (IsValidRecord(pFoothold) && pFoothold->GetFootholdId() == GetHomeFootholdId()) return bCleared;
    for (CCityData* const pCity : pRoot->GetCityList()) {
        if (!pCity) continue;
        const auto LogCity = [&](int nMessageId, int nArea) {
            if (!bPlayer) return;
            ClearMessageParams();
            SetMessageParamPerson(GetPersonId(), 0);
            SetMessageParamFoothold(pCity->GetFootholdId(), 0);
            if (nArea) SetMessageParamArea(nArea, 0);
            LogPostNotice(*this, nMessageId, true);
        };
        if (pCity->GetFirstPostHolder() == GetPersonId()) {
            pCity->SetFirstPostHolder(0);
            LogCity(kMessageFirstPostEnded, 0);
            bCleared = true;
        }
        if (pCity->GetSecondPostHolder() == GetPersonId()) {
            pCity->SetSecondPostHolder(0);
            LogCity(kMessageSecondPostEnded, 0);
            bCleared = true;
        }
        for (CAreaData* const pArea : CCityAreaIterator::RangeOf(*pCity)) {
            if (!pArea || pArea->GetPerson() != GetPersonId()) continue;
            pArea->ClearAssignment();
            LogCity(kMessageAreaEnded, pArea->GetId());
            bCleared = true;
        }
    }
    return bCleared;
}

void CPersonData::RemoveFromAssignedSlots()
{
    CWorldData* const pWorld = World();
    if (!pWorld) return;
    for (int n = 0; n < CWorldData::kListedPersonSlots; ++n) {
        if (pWorld->GetListedPersonId(n) == GetPersonId()) pWorld->SetListedPerson(n, 0, 0);
    }
    // pending: the main screen's command layout rebuilds its assigned-person
    // slots from the world's (a refresh the layout has no hook for yet).
}

namespace {

// The seniority of a move: the values compared, taken before the sort.
struct SMover {
    CPersonData* m_pPerson = nullptr;
    bool m_bRuler = false;
    bool m_bHead = false;
    int m_nPost = 0;
    int m_nBirthYear = 0;
    int m_nId = 0;
};

bool Seniority(const SMover& a, const SMover& b)
{
    if (a.m_bRuler != b.m_bRuler) return a.m_bRuler;
    if (a.m_bHead != b.m_bHead) return a.m_bHead;
    const bool bPostA = a.m_nPost >= 1 && a.m_nPost <= kLastPost;
    const bool bPostB = b.m_nPost >= 1 && b.m_nPost <= kLastPost;
    if (bPostA && bPostB && a.m_nPost != b.m_nPost) return a.m_nPost < b.m_nPost;
    if (a.m_nBirthYear != b.m_nBirthYear) return a.m_nBirthYear < b.m_nBirthYear;
    return a.m_nId < b.m_nId;
}

void ReviewFoothold(CFootholdData* pFoothold)
{
    if (!IsValidRecord(pFoothold)) return;
    ReassignGovernor(pFoothold);
    if (CDistrictData* const pDistrict = pFoothold->GetDistrict()) pDistrict->Reorganize(nullptr, 0);
}

} // namespace

int MovePersonsToFootholdImpl(const qlib::ptr_list<CPersonData*>& persons, int nFootholdId)
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot || persons.IsEmpty()) return 0;
    CFootholdData* const pFoothold = pRoot->FindFoothold(nFootholdId);
    std::vector<SMover> movers;
    for (CPersonData* const pPerson : persons) {
        if (!pPerson) continue;
        movers.push_back({pPerson, pPerson->HasStatus(person_status::kRuler),
                          pPerson->HasStatus(person_status::kDistrictHead), pPerson->GetPostId(),
                          pPerson->GetBirthYear(), pPerson->GetPersonId()});
    }
    std::stable_sort(movers.begin(), movers.end(), Seniority);

    CDistrictData* const pTargetDistrict = pFoothold ? pFoothold->GetDistrict() : nullptr;
    const int nTargetDistrictId = pFoothold ? pFoothold->GetDistrictId() : 0;
    CWorldData* const pWorld = pRoot->GetWorldState();
    std::vector<CFootholdData*> vacated;
    for (const SMover& mover : movers) {
        CPersonData& person = *mover.m_pPerson;
        if (pFoothold && !GetWorldFlagBit0()) {
            const CDistrictData* const pOwn = person.GetDistrict();
            if ((IsValidRecord(pOwn) && pOwn->IsPlayerRulerDistrict()) ||
                (IsValidRecord(pTargetDistrict) && pTargetDistrict->IsPlayerRulerDistrict())) {
                AppendUniqueRecord(&person, pFoothold->GetPersonList());
            }
        }
        person.ClearPosts(pTargetDistrict, pFoothold);
        if (person.GetDistrictId() != nTargetDistrictId) {
            if (person.HasStatus(person_status::kRuler)) {
                CForceData* const pForce = person.GetForce();
                const CDistrictData* const pMain = pForce ? pForce->GetMainDistrict() : nullptr;
                if (pFoothold && pMain)
                    pFoothold->AssignToDistrict(pMain->GetId(), pForce->GetRuler(), false, true);
            } else if (!person.HasStatus(person_status::kUnaffiliated) &&
                       !person.HasStatus(person_status::kCaptive)) {
                person.SetDistrictId(nTargetDistrictId);
            }
            // Only the first slot that names him.
            for (int n = 0; pWorld && n < CWorldData::kListedPersonSlots; ++n) {
                if (pWorld->GetListedPersonId(n) != person.GetPersonId()) continue;
                pWorld->SetListedPerson(n, 0, 0);
                break;
            }
        }
        CFootholdData* const pOldHome = pRoot->FindFoothold(person.GetHomeFootholdId());
        if (IsValidRecord(pOldHome) && pOldHome != pFoothold) {
            if (std::find(vacated.begin(), vacated.end(), pOldHome) == vacated.end())
                vacated.push_back(pOldHome);
            // His governorship of the foothold he leaves ends with the move:
            // otherwise its re-choice would take a governor appointed at the
            // new foothold back to officer while that foothold still names
            // him.
            if (pOldHome->GetGovernorId() == person.GetPersonId()) pOldHome->SetGovernorId(0);
        }
        person.SetHomeFootholdId(std::min(nFootholdId, record_ids::kMaxFootholdId));
        if (person.HasStatus(person_status::kUnaffiliated)) {
            person.SetLocation(static_cast<int>(ELocationType::Area), pFoothold ? pFoothold->GetAreaId() : 0);
        } else {
            SetLocationToFoothold(person, nFootholdId);
        }
    }
    ReviewFoothold(pFoothold);
    for (CFootholdData* const pOld : vacated) ReviewFoothold(pOld);
    return 1;
}
