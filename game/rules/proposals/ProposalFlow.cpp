#include "game/rules/proposals/ProposalFlow.h"

#include "game/data/archive/WorldData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PersonalityData.h"
#include "game/data/records/ProposalData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/rules/persons/PersonRelations.h"
#include "game/rules/proposals/ProposalHandlers.h"
#include "game/rules/proposals/ProposalSupport.h"
#include "game/services/messages/MessageParams.h"
#include "game/services/random/Random.h"

#include <algorithm>
#include <array>
#include <vector>

using namespace proposal_order;

namespace {

// Original proposals per run (one less when a post holder was picked) and
// officer proposals per run.
inline constexpr int kOriginalProposalsPerRun = 6;
inline constexpr int kOfficerProposalsPerRun = 12;
// A kind with this many pending proposals is not offered again.
inline constexpr int kPendingPerKind = 3;
// The ability pass: abilities 4, 0, 3, 1, 2, then a random pick (5).
constexpr std::array<int, 6> kAbilityOrder = {4, 0, 3, 1, 2, 5};
inline constexpr int kRandomPick = 5;
inline constexpr int kPersonalityWeight = 10;
inline constexpr int kRandomScoreRange = 50;
inline constexpr int kTopAbilityCandidates = 10;
// Proposers' illness below this.
inline constexpr int kIllnessLimit = 2;
// Offices with room: development and security margins, investment levels,
// the training margin, the soldier margin and the population an area needs.
inline constexpr int kDevelopmentRoom = 1000 - 10;
inline constexpr int kSecurityRoom = 100 - 2;
inline constexpr int kInvestmentMax = 3;
inline constexpr int kTrainingMargin = 3;
inline constexpr int kSoldierMargin = 100;
inline constexpr int kRecruitPopulation = 5000 + 100;
inline constexpr int kGroupCount = 10;
inline constexpr int kProposalTextMessage = 20222;

CWorldData* World()
{
    const CGorvData* const pRoot = GetGorvData();
    return pRoot ? pRoot->GetWorldState() : nullptr;
}

CDistrictData* PlayerMainDistrict()
{
    const CWorldData* const pWorld = World();
    return pWorld ? pWorld->GetPlayerMainDistrict() : nullptr;
}

CPersonData* PersonOfId(int nPersonId)
{
    const CGorvData* const pRoot = GetGorvData();
    return pRoot ? pRoot->FindPerson(nPersonId >= 0 && nPersonId <= record_ids::kMaxPersonId ? nPersonId : 0)
                 : nullptr;
}

// The gold of the person's home foothold (0 without one).
int HomeGold(const CPersonData& person)
{
    const CGorvData* const pRoot = GetGorvData();
    const CFootholdData* const pHome = pRoot ? pRoot->FindFoothold(person.GetHomeFootholdId()) : nullptr;
    return pHome ? pHome->GetGold() : 0;
}

// Tries the handler for the person into the free record.
bool TryHandler(const CProposalHandler& handler, CProposalData& record, const CPersonData& person)
{
    (void)handler.GetKind();
    const int nCost = handler.GetCost();
    return HomeGold(person) >= nCost && handler.TryPropose(record, person, nCost);
}

// A domestic officer's area has room for one of his proposals.
bool AreaHasRoom(const CAreaData& area)
{
    return area.GetAssignmentValue() < kInvestmentMax || area.GetValue1() <= kDevelopmentRoom ||
           area.GetPublicOrder() <= kSecurityRoom;
}

bool HasTrainingRoom(const CFootholdData& foothold)
{
    return static_cast<long long>(foothold.GetMorale()) <=
           static_cast<long long>(foothold.GetForceLimit()) - kTrainingMargin;
}

// The city, or a gate of the player's main district that belongs to it,
// has training room.
bool CityOrGateHasTrainingRoom(const CCityData& city)
{
    if (HasTrainingRoom(city)) return true;
    CGorvData* const pRoot = GetGorvData();
    const CDistrictData* const pMain = PlayerMainDistrict();
    if (!pRoot || !pMain) return false;
    for (const CFootholdData* const pGate : pRoot->GetGateList()) {
        if (!IsValidRecord(pGate) || pGate->GetDistrictId() != pMain->GetId() || pGate->GetCity() != &city) continue;
        if (HasTrainingRoom(*pGate)) return true;
    }
    return false;
}

bool HasRecruitRoom(const CCityData& city)
{
    if (city.GetSoldiers() > city.GetSoldierCap() - kSoldierMargin) return false;
    for (const CAreaData* const pArea : CCityAreaIterator::RangeOf(city)) {
        if (pArea && pArea->GetPopulation() >= kRecruitPopulation) return true;
    }
    return false;
}

CPersonData* FirstSorted(const qlib::ptr_list<CPersonData*>& list, PersonOrderKeysFn keys)
{
    if (list.IsEmpty()) return nullptr;
    return SortPersonsByKeys(list, keys).front();
}

} // namespace

int GetPostCategory(const CPersonData& person)
{
    if (IsNamedByHomeCity(&person)) return 3;
    if (IsNamedByHomeCityFirstSlot(&person)) return 2;
    if (GovernsArea(&person)) return 1;
    return 0;
}

int CountPersonalities(const CPersonData& person)
{
    int nCount = 0;
    for (int nSlot = 0; nSlot < CPersonData::kPersonalitySlots; ++nSlot) {
        if (person.GetPersonalityId(nSlot) != 0) ++nCount;
    }
    return nCount;
}

// --- Generation ----------------------------------------------------------------

void CProposalFunc::CollectProposalCandidates(qlib::ptr_list<CPersonData*>& out) const
{
    out.ClearSharedList();
    const CDistrictData* const pMain = PlayerMainDistrict();
    if (!pMain) return;
    for (CPersonData* const pPerson : pMain->GetPersonRange(0)) {
        if (!pPerson || pPerson->HasStatus(person_status::kRuler) || pPerson->IsEngaged()) continue;
        if (pPerson->GetLocationType() == ELocationType::ArmyUnit || pPerson->GetCmdAction()) continue;
        if (pPerson->GetIllness() >= kIllnessLimit) continue;
        out.AppendToSharedList(pPerson);
    }
}

CPersonData* CProposalFunc::PickPostHolderCandidates(qlib::ptr_list<CPersonData*>& out,
                                                     const qlib::ptr_list<CPersonData*>& candidates) const
{
    out.ClearSharedList();
    qlib::ptr_list<CPersonData*> recruiting;
    qlib::ptr_list<CPersonData*> training;
    qlib::ptr_list<CPersonData*> domestic;
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return nullptr;
    for (CPersonData* const pPerson : candidates) {
        if (!pPerson) continue;
        if (const CAreaData* const pArea = GetGovernedArea(pPerson)) {
            if (AreaHasRoom(*pArea)) {
                out.AppendToSharedList(pPerson);
                domestic.AppendToSharedList(pPerson);
            }
            continue;
        }
        if (pPerson->GetHomeFootholdId() > record_ids::kMaxCity) continue;
        const CCityData* const pCity = pRoot->GetCity(pPerson->GetHomeFootholdId());
        if (!IsValidRecord(pCity)) continue;
        if (IsNamedByHomeCity(pPerson)) {
            if (CityOrGateHasTrainingRoom(*pCity)) {
                out.AppendToSharedList(pPerson);
                training.AppendToSharedList(pPerson);
            }
        } else if (IsNamedByHomeCityFirstSlot(pPerson) && HasRecruitRoom(*pCity)) {
            out.AppendToSharedList(pPerson);
            recruiting.AppendToSharedList(pPerson);
        }
    }
    if (CPersonData* const pFirst = FirstSorted(recruiting, &ConscriptionKeys)) return pFirst;
    if (CPersonData* const pFirst = FirstSorted(training, &TrainingKeys)) return pFirst;
    return FirstSorted(domestic, &GovernorKeys);
}

void CProposalFunc::GenerateProposals()
{
    qlib::ptr_list<CPersonData*> candidates;
    CollectProposalCandidates(candidates);
    if (candidates.IsEmpty()) return;
    qlib::ptr_list<CPersonData*> holders;
    CPersonData* const pReserved = PickPostHolderCandidates(holders, candidates);
    const int nQuota = std::min<int>(kOriginalProposalsPerRun - (pReserved ? 1 : 0),
                                     static_cast<int>(candidates.Size()));
    if (pReserved) candidates.Remove(pReserved);

    // The talent pass: the persons with the talent of proposing, the best
    // first, up to the quota.
    int nMade = 0;
    if (!candidates.IsEmpty() && FindFreeProposal()) {
        std::vector<SScoredPerson> talented;
        for (CPersonData* const pPerson : candidates) {
            const int nTalent = GetProposalTalent(pPerson);
            if (nTalent >= 0) talented.push_back({pPerson, nTalent});
        }
        SortScoredRecords(talented);
        if (talented.size() > static_cast<std::size_t>(std::max(nQuota, 0))) {
            talented.resize(static_cast<std::size_t>(std::max(nQuota, 0)));
        }
        for (const SScoredPerson& entry : talented) {
            candidates.Remove(entry.m_pPerson);
            if (MakeOriginalProposal(*entry.m_pPerson)) {
                ++nMade;
                holders.Remove(entry.m_pPerson);
            }
        }
    }

    // The ability pass: the next ability of the order picks among the best
    // ten by ability, personalities and a random share; a refused person
    // leaves and the same ability picks again.
    int nSuccesses = 0;
    while (nMade < nQuota && !candidates.IsEmpty() && FindFreeProposal()) {
        const int nAbility = kAbilityOrder[static_cast<std::size_t>(nSuccesses % 6)];
        CPersonData* pChosen = nullptr;
        if (nAbility == kRandomPick) {
            ShuffleList(candidates);
            pChosen = *candidates.begin();
        } else {
            std::vector<SScoredPerson> scored;
            for (CPersonData* const pPerson : candidates) {
                const int nSlots = CountPersonalities(*pPerson);
                const int nScore =
                    pPerson->GetEffectiveAbility(nAbility) + RandomBelow(kRandomScoreRange) + kPersonalityWeight * nSlots;
                scored.push_back({pPerson, nScore});
            }
            SortScoredRecords(scored);
            if (scored.size() > static_cast<std::size_t>(kTopAbilityCandidates)) scored.resize(kTopAbilityCandidates);
            ShuffleScoredRecords(scored);
            pChosen = scored.front().m_pPerson;
        }
        candidates.Remove(pChosen);
        if (MakeOriginalProposal(*pChosen)) {
            ++nMade;
            ++nSuccesses;
            holders.Remove(pChosen);
        }
    }

    // The officer pass: the talented holders first, the others after them
    // in random order.
    const std::vector<CPersonData*> sorted = SortPersonsByKeys(holders, &ProposalEffectKeys);
    holders.ClearSharedList();
    for (CPersonData* const pPerson : sorted) holders.AppendToSharedList(pPerson);
    for (auto it = holders.begin(); it != holders.end(); ++it) {
        if (GetProposalTalent(*it) < 0) {
            ShuffleList<CPersonData>(it, holders.end());
            break;
        }
    }
    const int nOfficerQuota = std::min<int>(kOfficerProposalsPerRun, static_cast<int>(holders.Size()));
    int nOfficerMade = 0;
    while (nOfficerMade < nOfficerQuota && !holders.IsEmpty() && FindFreeProposal()) {
        CPersonData* const pPerson = *holders.begin();
        holders.RemoveFirst();
        if (MakeOfficerProposal(*pPerson)) ++nOfficerMade;
    }
}

bool CProposalFunc::MakeOriginalProposal(const CPersonData& person) const
{
    CProposalData* const pRecord = FindFreeProposal();
    if (!pRecord) return false;
    std::array<std::int32_t, CPersonData::kRuleCounters> values{};
    person.CopyPersonValues(values);
    const std::vector<int> weights(values.begin(), values.end());
    std::vector<int> groups;
    for (int nGroup = 0; nGroup < kGroupCount; ++nGroup) groups.push_back(nGroup);
    ShuffleIntList(groups);
    MergeSortGroupsByWeight(groups, weights);

    qlib::ptr_list<CProposalHandler*> handlers;
    for (int nKind = 1; nKind < CProposalHandler::kKindCount; ++nKind) {
        const CProposalHandler& handler = GetProposalHandler(nKind);
        if (handler.GetCategory() == 0 && CountPendingProposals(nKind) < kPendingPerKind) {
            handlers.AppendToSharedList(const_cast<CProposalHandler*>(&handler));
        }
    }
    ShuffleList(handlers);
    for (const int nGroup : groups) {
        for (const CProposalHandler* const pHandler : handlers) {
            if (pHandler->IsInGroup(nGroup) && TryHandler(*pHandler, *pRecord, person)) return true;
        }
        // The handlers of this group have been tried.
        std::vector<CProposalHandler*> tried;
        for (CProposalHandler* const pHandler : handlers) {
            if (pHandler->IsInGroup(nGroup)) tried.push_back(pHandler);
        }
        for (CProposalHandler* const pHandler : tried) handlers.Remove(pHandler);
    }
    return false;
}

bool CProposalFunc::MakeOfficerProposal(const CPersonData& person) const
{
    CProposalData* const pRecord = FindFreeProposal();
    if (!pRecord) return false;
    const int nCategory = GetPostCategory(person);
    qlib::ptr_list<CProposalHandler*> handlers;
    for (int nKind = 1; nKind < CProposalHandler::kKindCount; ++nKind) {
        const CProposalHandler& handler = GetProposalHandler(nKind);
        if (handler.GetCategory() == nCategory) handlers.AppendToSharedList(const_cast<CProposalHandler*>(&handler));
    }
    ShuffleList(handlers);
    for (const CProposalHandler* const pHandler : handlers) {
        if (TryHandler(*pHandler, *pRecord, person)) return true;
    }
    return false;
}

// --- The proposal entry, texts and adoption ---------------------------------------

bool PrepareProposals(std::int32_t* pMessageId)
{
    const auto Answer = [pMessageId](std::int32_t nMessageId, bool bAvailable) {
        if (pMessageId) *pMessageId = nMessageId;
        return bAvailable;
    };
    const CDistrictData* const pMain = PlayerMainDistrict();
    if (!pMain || pMain->GetDepartureCount() < 1) return Answer(kProposalNoCommandMessage, false);
    if (!HasPendingProposals()) {
        CProposalFunc func;
        func.GenerateProposals();
    }
    return HasPendingProposals() ? Answer(kProposalReadyMessage, true) : Answer(kProposalNoneMessage, false);
}

CCityData* GetPlayerRulerCity()
{
    const CWorldData* const pWorld = World();
    const CForceData* const pForce = pWorld ? pWorld->GetPlayerForce() : nullptr;
    const CFootholdData* const pSeat = pForce ? pForce->GetRulerFoothold() : nullptr;
    return pSeat ? pSeat->GetCity() : nullptr;
}

int GetProposalCost(const CProposalData& record)
{
    const int n = GetProposalHandler(record.GetKind()).GetCostValueIndex();
    return n != 0 ? static_cast<int>(std::min<std::uint32_t>(record.GetParameter(n), 0x7FFFFFFF)) : 0;
}

bool CanAdoptProposal(const CProposalData& record)
{
    const CCityData* const pCity = GetPlayerRulerCity();
    return record.GetState() == CProposalData::kStateOpen && IsValidRecord(pCity) &&
           pCity->GetGold() >= GetProposalCost(record);
}

int GetProposalCategory(const CProposalData& record)
{
    return GetProposalHandler(record.GetKind()).GetCategory();
}

int GetProposalTargetHex(const CProposalData& record)
{
    return GetProposalHandler(record.GetKind()).GetTargetHex(record);
}

void GetProposalText(const CProposalData& record, char* pszBuffer, int nLength)
{
    if (!pszBuffer || nLength <= 0) return;
    if (GetProposalCategory(record) != 0) {
        SetProposalPersons(record.GetProposer());
        CopyGameMessage(kProposalTextMessage, pszBuffer, nLength);
        return;
    }
    pszBuffer[0] = '\0';
    GetProposalHandler(record.GetKind()).GetText(record, pszBuffer, nLength);
}

std::string_view GetProposalPersonalityName(const CPersonData* pPerson)
{
    const CPersonalityData* const pPersonality = FindBestPersonalityForEffect(pPerson, kTalentEffect);
    return pPersonality ? pPersonality->GetName() : std::string_view();
}

void GetProposalDescription(const CProposalData* pRecord, char* pszBuffer, int nLength)
{
    if (!pszBuffer || nLength <= 0) return;
    pszBuffer[0] = '\0';
    if (pRecord) GetProposalHandler(pRecord->GetKind()).GetText(*pRecord, pszBuffer, nLength);
}

void ExecuteProposal(int nProposalId, CProposalResults* pResults)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return;
    CProposalData* const pRecord =
        pRoot->GetProposal(nProposalId >= 0 && nProposalId <= record_ids::kMaxProposal ? nProposalId : 0);
    if (!IsValidRecord(pRecord) || pRecord->GetKind() == 0) return;
    CPersonData* const pProposer = PersonOfId(pRecord->GetProposer());
    if (pProposer) pProposer->SetPersonFlags(pProposer->GetPersonFlags() | CPersonData::kFlagEngaged);
    // The cost is paid before the proposal runs, always from the player
    // ruler's city.
    if (CCityData* const pCity = GetPlayerRulerCity()) {
        const long long nGold = static_cast<long long>(pCity->GetGold()) - GetProposalCost(*pRecord);
        pCity->SetGold(static_cast<int>(std::clamp<long long>(nGold, 0, std::max(pCity->GetGoldCap(), 0))));
    }
    GetProposalHandler(pRecord->GetKind()).Execute(*pRecord, pProposer, pResults);
    pRecord->SetState(CProposalData::kStateCarriedOut);
}
