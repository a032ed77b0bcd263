// The original proposals about persons: recruiting a free officer who
// wanders in one of the force's areas, a banquet for the officers of a
// foothold, curing an ill officer and releasing a captive to his force to
// better the relation with it. Each execution is reported in an officer
// message dialog spoken by the executor and written to the game log.

#include "game/data/archive/WorldData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/ProposalData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/data/world/RuleHooks.h"
#include "game/rules/forces/ForceRelationChange.h"
#include "game/rules/forces/ForceRelations.h"
#include "game/rules/persons/PersonExperience.h"
#include "game/rules/persons/PersonRelations.h"
#include "game/rules/persons/PersonService.h"
#include "game/rules/proposals/ProposalHandlerKinds.h"
#include "game/rules/proposals/ProposalKindSupport.h"
#include "game/rules/proposals/ProposalSupport.h"
#include "game/services/messages/MessageParams.h"
#include "game/services/random/Random.h"

#include <algorithm>
#include <vector>

using namespace proposal_kind_support;
using proposal_order::MakeShuffledIndexVector;
using proposal_order::RankOf;
using proposal_order::SortedRecords;

namespace {

// Recruitment: ability 4 above 70.
inline constexpr int kRecruiterAbilityMinimum = 70;
inline constexpr int kRecruitExperienceDivisor = 100;
inline constexpr int kRecruitExperienceBase = 10;
// Banquet.
inline constexpr int kLoyaltyCeiling = 100;
inline constexpr int kLoyaltyStoredMax = 255;
inline constexpr int kBanquetMinimumGuests = 3;
inline constexpr int kBanquetBaseGain = 2;
inline constexpr int kBanquetRandomDivisor = 25;
inline constexpr int kBanquetExperienceDivisor = 30;
inline constexpr int kBanquetExperienceBase = 10;
// Cure: the healer's personality effect.
inline constexpr int kHealerEffect = 44;
inline constexpr int kCureExperienceDivisor = 20;
inline constexpr int kCureExperienceBase = 10;
// Release of a captive.
inline constexpr int kReleaseAbilityMinimum = 50;
inline constexpr int kReleaseRelationMinimum = 100;
inline constexpr int kRelationGainBase = 10;
inline constexpr int kRelationGainDivisor = 100;
inline constexpr int kReleaseExperienceDivisor = 20;
inline constexpr int kReleaseExperienceBase = 10;

// Random ranks over the person ids 0..6000 and the foothold ids 0..61.
inline constexpr int kPersonRankCount = record_ids::kMaxPersonId + 1;
inline constexpr int kFootholdRankCount = record_ids::kMaxFootholdId + 1;

inline constexpr std::uint32_t kRecruitDescribe = 20129;
inline constexpr std::uint32_t kRecruitReport = 20360;
inline constexpr std::uint32_t kRecruitLog = 20367;
inline constexpr std::uint32_t kBanquetDescribe = 20137;
inline constexpr std::uint32_t kBanquetReport = 20368;
inline constexpr std::uint32_t kBanquetGuests = 20376;
inline constexpr std::uint32_t kBanquetLog = 20375;
inline constexpr int kBanquetPicture = 44;
inline constexpr std::uint32_t kCureDescribe = 20145;
inline constexpr std::uint32_t kCureReport = 20377;
inline constexpr std::uint32_t kCureLog = 20384;
inline constexpr int kCurePicture = 35;
inline constexpr std::uint32_t kReleaseDescribe = 20153;
inline constexpr std::uint32_t kReleaseReport = 20385;
inline constexpr std::uint32_t kReleaseLog = 20393;
inline constexpr int kReleasePicture = 9;

int PersonIdOf(const CPersonData* pPerson)
{
    return pPerson ? pPerson->GetPersonId() : 0;
}

// The ruler's home foothold of a force; null without one.
CFootholdData* RulerFootholdOf(const CForceData* pForce)
{
    return pForce ? pForce->GetRulerFoothold() : nullptr;
}

// A guest of a banquet: a valid person who is healthy, stands in a city or
// gate, is below loyalty 100 and is no ruler.
bool IsBanquetGuest(const CPersonData* pPerson)
{
    return IsValidRecord(pPerson) && pPerson->GetIllness() == 0 && pPerson->IsInFoothold() &&
           std::min(pPerson->GetAttachment(), kLoyaltyCeiling) < kLoyaltyCeiling &&
           !pPerson->HasStatus(person_status::kRuler);
}

int CountBanquetGuests(const CFootholdData& foothold)
{
    int nGuests = 0;
    for (const CPersonData* const pPerson : foothold.GetPersonRange(0)) {
        if (IsBanquetGuest(pPerson)) ++nGuests;
    }
    return nGuests;
}

} // namespace

// --- RecomendPerson ----------------------------------------------------------

bool CProposalHandler_RecomendPerson::TryPropose(CProposalData& record, const CPersonData& proposer, int nCost) const
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot || proposer.GetEffectiveAbility(4) <= kRecruiterAbilityMinimum) return false;
    const CFootholdData* const pHome = HomeFootholdOf(proposer);
    const CFootholdData* const pHomeCity = pHome ? pHome->GetCity() : nullptr;
    qlib::ptr_list<CPersonData*> candidates;
    for (CPersonData* const pPerson : pRoot->GetPersonList()) {
        if (!IsValidRecord(pPerson) || !pPerson->HasStatus(person_status::kAppearedWithoutForce)) continue;
        if (proposer.IsInRelationListB(pPerson)) continue;
        ELocationType type = ELocationType::None;
        int nAreaId = 0;
        pPerson->GetLocation(type, nAreaId);
        if (type != ELocationType::Area) continue;
        const CAreaData* const pArea = AreaById(nAreaId);
        if (!IsValidRecord(pArea) || pArea->GetForceId() != proposer.GetForceId()) continue;
        if (IsTargetProposed(nAreaId) || IsFourthProposed(pPerson->GetPersonId())) continue;
        if (!(pHomeCity && pHomeCity->IsSameOrReachableCity(pArea->GetCityId()))) continue;
        candidates.AppendToSharedList(pPerson);
    }
    if (candidates.IsEmpty()) return false;
    std::vector<int> ranks;
    MakeShuffledIndexVector(ranks, kPersonRankCount);
    const auto sorted = SortedRecords(candidates, [&ranks](const CPersonData* pA, const CPersonData* pB) {
        return RankOf(ranks, pA->GetPersonId()) < RankOf(ranks, pB->GetPersonId());
    });
    const CPersonData* const pChosen = sorted.front();
    ELocationType type = ELocationType::None;
    int nAreaId = 0;
    pChosen->GetLocation(type, nAreaId);
    const int nPersonId = pChosen->GetPersonId();
    FillRecord(record, proposer, nCost, 0, nAreaId, &nPersonId, nullptr);
    return true;
}

void CProposalHandler_RecomendPerson::GetText(const CProposalData& record, char* pszBuffer, int nLength) const
{
    const CAreaData* const pArea = AreaById(TargetOf(record));
    SetProposalPersons(record.GetProposer());
    SetMessageParamFoothold(pArea ? pArea->GetHomeCity() : 0, 0);
    SetMessageParamNumber(CostOf(record), 0);
    CopyGameMessage(kRecruitDescribe, pszBuffer, nLength);
}

void CProposalHandler_RecomendPerson::Execute(const CProposalData& record, CPersonData* pExecutor,
                                              CProposalResults*) const
{
    if (!pExecutor) return;
    CPersonData* const pRecruit = PersonById(FourthOf(record));
    CFootholdData* const pSeat = RulerFootholdOf(pExecutor->GetForce());
    CFootholdData* const pSeatCity = pSeat ? pSeat->GetCity() : nullptr;
    if (pRecruit && pSeatCity) PlacePersonAtFoothold(pRecruit, pSeatCity);
    GainAbilityExperience(pExecutor, 4,
                          pExecutor->GetEffectiveAbility(4) / kRecruitExperienceDivisor + kRecruitExperienceBase);

    const auto SetParameters = [&record] {
        ClearMessageParams();
        SetMessageParamPerson(record.GetProposer(), 0);
        SetMessageParamPerson(GetPlayerRulerId(), 1);
        SetMessageParamPerson(static_cast<int>(record.GetParameter(4)), 2);
        SetMessageParamArea(static_cast<int>(record.GetParameter(3)), 0);
    };
    SetParameters();
    ShowOfficerMessage(pExecutor->GetPersonId(), kRecruitReport);
    SetParameters();
    WriteLog(*this, record, kRecruitLog);
}

int CProposalHandler_RecomendPerson::GetTargetHex(const CProposalData& record) const
{
    return HexOfArea(AreaById(TargetOf(record)));
}

// --- Banquet -----------------------------------------------------------------

bool CProposalHandler_Banquet::TryPropose(CProposalData& record, const CPersonData& proposer, int nCost) const
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return false;
    qlib::ptr_list<CFootholdData*> candidates;
    for (CFootholdData* const pFoothold : pRoot->GetFootholdList()) {
        if (!IsValidRecord(pFoothold) || pFoothold->GetForceId() != proposer.GetForceId()) continue;
        if (IsTargetProposed(pFoothold->GetFootholdId())) continue;
        if (CountBanquetGuests(*pFoothold) < kBanquetMinimumGuests) continue;
        candidates.AppendToSharedList(pFoothold);
    }
    if (candidates.IsEmpty()) return false;
    std::vector<int> ranks;
    MakeShuffledIndexVector(ranks, kFootholdRankCount);
    const int nHomeId = proposer.GetHomeFootholdId();
    const auto sorted = SortedRecords(candidates, [&ranks, nHomeId](const CFootholdData* pA, const CFootholdData* pB) {
        const bool bHomeA = pA->GetFootholdId() == nHomeId;
        const bool bHomeB = pB->GetFootholdId() == nHomeId;
        if (bHomeA != bHomeB) return bHomeA;
        return RankOf(ranks, pA->GetFootholdId()) < RankOf(ranks, pB->GetFootholdId());
    });
    const int nZero = 0;
    FillRecord(record, proposer, nCost, 0, (sorted.front())->GetFootholdId(), &nZero, &nZero);
    return true;
}

void CProposalHandler_Banquet::GetText(const CProposalData& record, char* pszBuffer, int nLength) const
{
    SetProposalPersons(record.GetProposer());
    SetMessageParamFoothold(TargetOf(record), 0);
    SetMessageParamNumber(CostOf(record), 0);
    CopyGameMessage(kBanquetDescribe, pszBuffer, nLength);
}

void CProposalHandler_Banquet::Execute(const CProposalData& record, CPersonData* pExecutor, CProposalResults*) const
{
    const CFootholdData* const pFoothold = FootholdById(TargetOf(record));
    if (!pFoothold || !pExecutor) return;
    const int nBonus = kBanquetBaseGain + RandomBelow(pExecutor->GetEffectiveAbility(4) / kBanquetRandomDivisor);
    int nGuests = 0;
    for (CPersonData* const pPerson : pFoothold->GetPersonRange(0)) {
        if (!IsBanquetGuest(pPerson)) continue;
        const int nLoyalty = std::min(pPerson->GetAttachment(), kLoyaltyCeiling);
        pPerson->SetAttachment(std::min(nLoyalty + std::min(nBonus, kLoyaltyCeiling - nLoyalty), kLoyaltyStoredMax));
        ++nGuests;
    }
    GainAbilityExperience(pExecutor, 4,
                          pExecutor->GetEffectiveAbility(4) / kBanquetExperienceDivisor + kBanquetExperienceBase);
    {
        const CEventPictureScope picture(kBanquetPicture);
        SetProposalPersons(record.GetProposer());
        SetMessageParamFoothold(pFoothold->GetFootholdId(), 0);
        ShowOfficerMessage(pExecutor->GetPersonId(), kBanquetReport);
        ClearMessageParams();
        SetMessageParamFoothold(pFoothold->GetFootholdId(), 0);
        SetMessageParamNumber(nGuests, 0);
        GetRuleDialogs().OpenMessageDialog(static_cast<std::int32_t>(kBanquetGuests), MessageText(kBanquetGuests));
    }
    SetLogPersons(record);
    SetMessageParamFoothold(pFoothold->GetFootholdId(), 0);
    WriteLog(*this, record, kBanquetLog);
}

int CProposalHandler_Banquet::GetTargetHex(const CProposalData& record) const
{
    return HexOfFoothold(FootholdById(TargetOf(record)));
}

// --- CurePerson --------------------------------------------------------------

bool CProposalHandler_CurePerson::TryPropose(CProposalData& record, const CPersonData& proposer, int nCost) const
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !FindBestPersonalityForEffect(&proposer, kHealerEffect)) return false;
    qlib::ptr_list<CPersonData*> candidates;
    for (CPersonData* const pPerson : pRoot->GetPersonList()) {
        if (!IsValidRecord(pPerson) || pPerson->GetForceId() != proposer.GetForceId()) continue;
        if (!pPerson->IsServing() || pPerson->GetIllness() == 0 || !pPerson->IsInFoothold()) continue;
        if (IsTargetProposed(pPerson->GetPersonId())) continue;
        candidates.AppendToSharedList(pPerson);
    }
    if (candidates.IsEmpty()) return false;
    std::vector<int> ranks;
    MakeShuffledIndexVector(ranks, kPersonRankCount);
    const auto sorted = SortedRecords(candidates, [&ranks](const CPersonData* pA, const CPersonData* pB) {
        if (pA->GetIllness() != pB->GetIllness()) return pA->GetIllness() > pB->GetIllness();
        const bool bRulerA = pA->HasStatus(person_status::kRuler);
        const bool bRulerB = pB->HasStatus(person_status::kRuler);
        if (bRulerA != bRulerB) return bRulerA;
        return RankOf(ranks, pA->GetPersonId()) < RankOf(ranks, pB->GetPersonId());
    });
    FillRecord(record, proposer, nCost, 0, (sorted.front())->GetPersonId(), nullptr, nullptr);
    return true;
}

namespace {

// Persons proposer, ruler and patient; foothold 0 the patient's home.
void SetCureParameters(const CProposalData& record, const CPersonData* pPatient)
{
    SetProposalPersons(record.GetProposer());
    SetMessageParamPerson(PersonIdOf(pPatient), 2);
    SetMessageParamFoothold(pPatient ? pPatient->GetHomeFootholdId() : 0, 0);
}

} // namespace

void CProposalHandler_CurePerson::GetText(const CProposalData& record, char* pszBuffer, int nLength) const
{
    SetCureParameters(record, PersonById(TargetOf(record)));
    SetMessageParamNumber(CostOf(record), 0);
    CopyGameMessage(kCureDescribe, pszBuffer, nLength);
}

void CProposalHandler_CurePerson::Execute(const CProposalData& record, CPersonData* pExecutor,
                                          CProposalResults*) const
{
    CPersonData* const pPatient = PersonById(TargetOf(record));
    if (!pPatient || !pExecutor) return;
    pPatient->SetIllness(0);
    GainAbilityExperience(pExecutor, 4,
                          pExecutor->GetEffectiveAbility(4) / kCureExperienceDivisor + kCureExperienceBase);
    {
        const CEventPictureScope picture(kCurePicture);
        SetCureParameters(record, pPatient);
        ShowOfficerMessage(pExecutor->GetPersonId(), kCureReport);
    }
    SetCureParameters(record, pPatient);
    WriteLog(*this, record, kCureLog);
}

int CProposalHandler_CurePerson::GetTargetHex(const CProposalData& record) const
{
    const CPersonData* const pPatient = PersonById(TargetOf(record));
    const CHexData* const pHex = pPatient ? pPatient->GetHex() : nullptr;
    return pHex ? pHex->GetId() : kProposalNoHex;
}

// --- FreePrisoner ------------------------------------------------------------

bool CProposalHandler_FreePrisoner::TryPropose(CProposalData& record, const CPersonData& proposer, int nCost) const
{
    CGorvData* const pRoot = GetGorvData();
    const CForceData* const pOwn = proposer.GetForce();
    if (!pRoot || !pOwn || proposer.GetEffectiveAbility(3) <= kReleaseAbilityMinimum) return false;
    qlib::ptr_list<CPersonData*> candidates;
    for (CPersonData* const pPerson : pRoot->GetPersonList()) {
        if (!pPerson || !pPerson->HasStatus(person_status::kCaptive)) continue;
        const CForceData* const pTheirs = ForceById(pPerson->GetCapturedFromForceId());
        if (!IsValidRecord(pTheirs) || pTheirs == pOwn || pOwn->IsWorldPairPartner(*pTheirs)) continue;
        if (IsTargetProposed(pPerson->GetPersonId()) || IsFourthProposed(pTheirs->GetId())) continue;
        const CFootholdData* const pHome = HomeFootholdOf(*pPerson);
        if (!pHome || pHome->GetForceId() != pOwn->GetId() || !pPerson->IsInFoothold()) continue;
        if (pTheirs->GetRelation(pOwn->GetId()) <= kReleaseRelationMinimum) continue;
        candidates.AppendToSharedList(pPerson);
    }
    if (candidates.IsEmpty()) return false;
    std::vector<int> ranks;
    MakeShuffledIndexVector(ranks, kPersonRankCount);
    const auto sorted = SortedRecords(candidates, [&ranks, pOwn](const CPersonData* pA, const CPersonData* pB) {
        const CForceData* const pFa = ForceById(pA->GetCapturedFromForceId());
        const CForceData* const pFb = ForceById(pB->GetCapturedFromForceId());
        const bool bLevelA = GetRelationLevel(pOwn, pFa) > 0;
        const bool bLevelB = GetRelationLevel(pOwn, pFb) > 0;
        if (bLevelA != bLevelB) return bLevelA;
        const bool bBorderA = pOwn->BordersForce(*pFa);
        const bool bBorderB = pOwn->BordersForce(*pFb);
        if (bBorderA != bBorderB) return bBorderA;
        if (pFa->CountCities() != pFb->CountCities()) return pFa->CountCities() > pFb->CountCities();
        const int nRelationA = pOwn->GetRelation(pFa->GetId());
        const int nRelationB = pOwn->GetRelation(pFb->GetId());
        if (nRelationA != nRelationB) return nRelationA < nRelationB;
        if (pA->GetTotalAbility(false) != pB->GetTotalAbility(false))
            return pA->GetTotalAbility(false) < pB->GetTotalAbility(false);
        return RankOf(ranks, pA->GetPersonId()) < RankOf(ranks, pB->GetPersonId());
    });
    const CPersonData* const pChosen = sorted.front();
    const int nForceId = pChosen->GetCapturedFromForceId();
    FillRecord(record, proposer, nCost, 0, pChosen->GetPersonId(), &nForceId, nullptr);
    return true;
}

void CProposalHandler_FreePrisoner::GetText(const CProposalData& record, char* pszBuffer, int nLength) const
{
    const CPersonData* const pCaptive = PersonById(TargetOf(record));
    SetProposalPersons(record.GetProposer());
    SetMessageParamPerson(PersonIdOf(pCaptive), 2);
    SetMessageParamForce(FourthOf(record), 0);
    SetMessageParamFoothold(pCaptive ? pCaptive->GetHomeFootholdId() : 0, 0);
    CopyGameMessage(kReleaseDescribe, pszBuffer, nLength);
}

void CProposalHandler_FreePrisoner::Execute(const CProposalData& record, CPersonData* pExecutor,
                                            CProposalResults*) const
{
    CPersonData* const pCaptive = PersonById(TargetOf(record));
    CForceData* const pTheirs = ForceById(FourthOf(record));
    if (!pCaptive || !pExecutor) return;
    CForceData* const pOwn = pExecutor->GetForce();
    const int nGain = kRelationGainBase + pCaptive->GetTotalAbility(false) / kRelationGainDivisor;
    const int nRelationBefore = pOwn && pTheirs ? pOwn->GetRelation(pTheirs->GetId()) : 0;
    pCaptive->ReturnToForceSeat();
    GainAbilityExperience(pExecutor, 3,
                          pExecutor->GetEffectiveAbility(3) / kReleaseExperienceDivisor + kReleaseExperienceBase);
    const CFootholdData* const pTheirSeat = RulerFootholdOf(pTheirs);
    const int nSeatId = pTheirSeat ? pTheirSeat->GetFootholdId() : 0;
    {
        const CEventPictureScope picture(kReleasePicture);
        SetProposalPersons(record.GetProposer());
        SetMessageParamPerson(pCaptive->GetPersonId(), 2);
        SetMessageParamForce(FourthOf(record), 0);
        SetMessageParamFoothold(nSeatId, 0);
        SetMessageParamNumber(nRelationBefore, 0);
        ShowOfficerMessage(pExecutor->GetPersonId(), kReleaseReport);
    }
    ChangeForceRelation(pOwn, pTheirs, nGain, true, false);

    ClearMessageParams();
    SetMessageParamPerson(record.GetProposer(), 0);
    SetMessageParamPerson(pCaptive->GetPersonId(), 1);
    SetMessageParamForce(FourthOf(record), 0);
    SetMessageParamFoothold(nSeatId, 0);
    char szText[kLogTextBytes];
    CopyGameMessage(kReleaseLog, szText, kLogTextBytes);
    AddProposalLogRecord(*this, record, szText, HexOfFoothold(pTheirSeat));
}

int CProposalHandler_FreePrisoner::GetTargetHex(const CProposalData& record) const
{
    // Once released the person belongs to no captor; the stored force
    // then names his force.
    const CPersonData* const pCaptive = PersonById(TargetOf(record));
    const bool bCaptive = pCaptive && pCaptive->HasStatus(person_status::kCaptive);
    const CForceData* const pTheirs = ForceById(bCaptive ? pCaptive->GetCapturedFromForceId() : FourthOf(record));
    return HexOfFoothold(RulerFootholdOf(pTheirs));
}
