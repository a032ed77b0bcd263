#include "game/rules/persons/CommandRolls.h"

#include "game/data/records/CmdAction.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/ItemData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/lists/RecordListSorts.h"
#include "game/rules/orders/CmdActionRegistry.h"
#include "game/rules/persons/PersonRelations.h"
#include "game/rules/persons/PersonRules.h"
#include "game/rules/persons/PersonServices.h"
#include "game/services/environment/Environment.h"
#include "game/services/random/Random.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr int kCharmAbility = 4;
constexpr int kSearchAbility = 3;
constexpr int kSearchEffectKind = 63;
constexpr int kDisappearActionKind = 16;

int PersonIdOf(const CPersonData* pPerson)
{
    return IsValidRecord(pPerson) ? pPerson->GetPersonId() : 0;
}

// A person serves a force when he is valid and his force id is the force's.
bool Serves(const CPersonData* pPerson, const CForceData* pForce)
{
    return IsValidRecord(pPerson) && IsValidRecord(pForce) && pPerson->GetForceId() == pForce->GetId();
}

bool IsSame(const CPersonData* pA, const CPersonData* pB)
{
    return IsValidRecord(pA) && IsValidRecord(pB) && pA->GetPersonId() == pB->GetPersonId();
}

// The rate of an offer that no rule of kinship decided (before the roll's
// remainder enters).
struct SEmploymentTerms {
    int m_nBase = 0;     // every term of P but the roll's remainder
    int m_nFidelity = 0; // D
};

SEmploymentTerms ComputeEmploymentTerms(const CPersonData& target, const CPersonData* pRecruiter,
                                        const CForceData* pTargetForce, const CPersonData* pRecruiterRuler)
{
    const int nCharm = std::max(30, GetAbilityWithPersonalityBonus(pRecruiter, kCharmAbility, kSearchEffectKind, 1));
    int nLoyalty = target.GetAttachment();
    const bool bFree = target.HasStatus(person_status::kUnaffiliated);
    const bool bCaptive = target.HasStatus(person_status::kCaptive);
    if (bFree) nLoyalty = GetFreePersonLoyalty(GetGameSetting());
    if (bCaptive && IsValidRecord(pTargetForce) && pTargetForce->CountCities() == 1) {
        // A captive of a force with one city, whose home is that city, is
        // held to at most 70.
        const CGorvData* const pRoot = GetGorvData();
        const int nHome = target.GetHomeFootholdId();
        const CCityData* const pHome =
            pRoot && nHome >= 1 && nHome <= record_ids::kMaxCity ? pRoot->GetCity(nHome) : nullptr;
        if (IsValidRecord(pHome) && pHome->GetForceId() == pTargetForce->GetId()) nLoyalty = std::min(nLoyalty, 70);
    }
    const int nFidelity = bFree ? 0 : target.GetFidelity() / 5;
    const CPersonData* const pTargetRuler = IsValidRecord(pTargetForce) ? pTargetForce->GetRuler() : nullptr;
    const int nGapOwn = IsValidRecord(pTargetForce) ? GetCompatibilityGap(&target, pTargetRuler) : 25;
    const int nGapRecruiter = GetCompatibilityGap(&target, pRecruiterRuler);
    int nKin = 0;
    int nLikes = 0;
    int nDislikes = 0;
    if (IsValidRecord(pTargetForce)) {
        if (IsParentOf(pTargetRuler, &target) || IsParentOf(&target, pTargetRuler)) nKin = 15;
        if (IsValidRecord(pTargetRuler) && target.IsInRelationListA(pTargetRuler)) nLikes = 15;
        if (IsValidRecord(pTargetRuler) && target.IsInRelationListB(pTargetRuler)) nDislikes = 15;
    }
    const int nCaptive = bCaptive ? 15 : 0;
    SEmploymentTerms terms;
    terms.m_nFidelity = nFidelity;
    terms.m_nBase = 3 * nCharm / 5 + (nGapOwn - nGapRecruiter) / 5 -
                    nLoyalty * ((nFidelity + 4) / 2 + 18) * 5 / 100 + 45 - nDislikes + nCaptive + nLikes + nKin;
    return terms;
}

// The rate for a roll: its remainder modulo 5 enters P, which a wavering
// fidelity (D of -4..-2) then raises.
int EmploymentRate(const SEmploymentTerms& terms, int nRoll)
{
    const int nP = terms.m_nBase + (nRoll - 5 * (nRoll / 5));
    float fFactor = 1.0f;
    if (terms.m_nFidelity == -4) fFactor = 1.5f;
    else if (terms.m_nFidelity == -3) fFactor = 1.3f;
    else if (terms.m_nFidelity == -2) fFactor = 1.1f;
    const int nScaled = static_cast<int>(static_cast<float>(nP) * fFactor);
    return std::clamp(nScaled, 0, 100);
}

// The decision without a roll: 1 accept, 0 refuse, -1 go on to the roll.
int DecideEmploymentByTies(const CPersonData& target, const CPersonData* pRecruiter)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return 0;
    const CForceData* const pForce = IsValidRecord(pRecruiter) ? pRecruiter->GetForce() : nullptr;
    const CPersonData* const pRuler = IsValidRecord(pForce) ? pForce->GetRuler() : nullptr;
    const CForceData* const pTargetForce = target.GetForce();
    const int nCities = IsValidRecord(pTargetForce) ? pTargetForce->CountCities() : 0;
    const CPersonData* const pHead = FindValidPerson(target.GetKinGroup());
    const CPersonData* const pSpouse = FindValidPerson(target.GetPartner());
    const CPersonData* const pParent1 = FindValidPerson(target.GetFirstLinkedPerson());
    const CPersonData* const pParent2 = FindValidPerson(target.GetSecondLinkedPerson());
    const std::array<const CPersonData*, 4> kin = {pHead, pSpouse, pParent1, pParent2};

    if (IsValidRecord(pRuler) && target.GetGrudgePersonId() == pRuler->GetPersonId()) return 0;
    if (target.HasStatus(person_status::kRuler) && nCities > 0) return 0;
    if (nCities > 0 && Serves(pHead, pTargetForce)) return 0;
    if (IsSame(pHead, pRuler) || IsSame(pHead, pRecruiter)) return 1;
    if (nCities > 0) {
        qlib::ptr_list<CPersonData*> siblings;
        CollectSwornSiblings(&target, siblings);
        for (const CPersonData* const pSibling : siblings)
            if (Serves(pSibling, pTargetForce)) return 0;
        if (Serves(pSpouse, pTargetForce)) return 0;
        if (Serves(pParent1, pTargetForce) || Serves(pParent2, pTargetForce)) return 0;
    }
    for (const CPersonData* const pKin : kin)
        if (IsValidRecord(pKin) && IsValidRecord(pKin->GetForce()) && !Serves(pKin, pForce)) return 0;
    for (const CPersonData* const pKin : {pSpouse, pParent1, pParent2})
        if (IsSame(pKin, pRuler) || IsSame(pKin, pRecruiter)) return 1;
    if ((IsValidRecord(pRuler) && target.IsInRelationListB(pRuler)) ||
        (IsValidRecord(pRecruiter) && target.IsInRelationListB(pRecruiter)))
        return 0;
    const bool bKinServesRecruiter =
        std::any_of(kin.begin(), kin.end(), [pForce](const CPersonData* pKin) { return Serves(pKin, pForce); });
    if (target.HasStatus(person_status::kCaptive) && bKinServesRecruiter) return 1;
    if (target.GetFidelity() / 5 + target.GetAttachment() > 95) return 0;
    if (bKinServesRecruiter) return 1;
    return -1;
}

// The search rate of a list of n finds: s x sqrt(n x 100) / divisor in
// single precision, truncated and held to 0..100.
int SearchRate(int nAbility, float fFactor, int nCount, float fDivisor)
{
    const float fRate = static_cast<float>(nAbility) * fFactor * std::sqrt(static_cast<float>(nCount * 100)) / fDivisor;
    return std::clamp(static_cast<int>(fRate), 0, 100);
}

bool CanFindGemIn(const CGemData& gem, int nAreaId)
{
    for (int n = 0; n < 5; ++n)
        if (gem.GetArea(n) == nAreaId && gem.GetLevel(n) != 0) return true;
    return false;
}

} // namespace

int GetGameSetting()
{
    return GetEnvironmentValue(GetEnvironment().GetSettings(), kOptionAlwaysTwo);
}

int GetFreePersonLoyalty(int nGameSetting)
{
    if (nGameSetting == 0) return 60;
    if (nGameSetting == 1) return 65;
    return 70;
}

int GetSearchAbility(const CPersonData* pSearcher)
{
    if (!IsValidRecord(pSearcher)) return 0;
    const int nAbility = pSearcher->GetEffectiveAbility(kSearchAbility);
    return nAbility + nAbility * GetPersonalityEffectValue(pSearcher, kSearchEffectKind) * 1 / 100;
}

int ComputeEmploymentRate(const CPersonData* pPerson, const CPersonData* pRecruiter, int nRoll)
{
    if (!IsValidRecord(pPerson) || DecideEmploymentByTies(*pPerson, pRecruiter) >= 0) return -1;
    const CForceData* const pForce = IsValidRecord(pRecruiter) ? pRecruiter->GetForce() : nullptr;
    const CPersonData* const pRuler = IsValidRecord(pForce) ? pForce->GetRuler() : nullptr;
    return EmploymentRate(ComputeEmploymentTerms(*pPerson, pRecruiter, pPerson->GetForce(), pRuler), nRoll);
}

bool RollEmployment(const CPersonData* pPerson, const CPersonData* pRecruiter, int* pRoll)
{
    if (!IsValidRecord(pPerson)) return false;
    const int nDecision = DecideEmploymentByTies(*pPerson, pRecruiter);
    if (nDecision >= 0) return nDecision == 1;
    const int nGiven = pRoll ? *pRoll : -1;
    const int nRoll =
        nGiven != -1 ? nGiven : RandomBelowSeeded(100, 1, PersonIdOf(pRecruiter), pPerson->GetPersonId(), 0, 0);
    const int nRate = ComputeEmploymentRate(pPerson, pRecruiter, nRoll);
    if (pRoll) *pRoll = nRoll;
    return IsRollBelowRate(nRoll, nRate);
}

CPersonData* RollSearchForPerson(const CPersonData* pSearcher, const CAreaData* pArea, int* pRoll)
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValidRecord(pArea)) return nullptr;
    const int nAreaId = pArea->GetId();

    qlib::ptr_list<CPersonData*> sought;
    if (const CCmdActionRegistry* const pRegistry = pRoot->GetOrderRegistry()) {
        for (const CCmdAction* const pAction : pRegistry->GetActiveList()) {
            if (!pAction || pAction->GetKind() != kDisappearActionKind || pAction->GetMembers().IsEmpty()) continue;
            if (CPersonData* const pTarget = FindValidPerson(*pAction->GetMembers().begin())) sought.AppendToSharedList(pTarget);
        }
    }

    qlib::ptr_list<CPersonData*> candidates;
    for (CPersonData* const pPerson : pRoot->GetPersonList()) {
        if (!IsValidRecord(pPerson) || !pPerson->HasStatus(person_status::kAppearedWithoutForce)) continue;
        if (std::find(sought.begin(), sought.end(), pPerson) != sought.end()) continue;
        ELocationType type = ELocationType::None;
        int nIndex = 0;
        pPerson->GetLocation(type, nIndex);
        bool bHere = false;
        if (type == ELocationType::Area) bHere = nIndex == nAreaId;
        else if (type == ELocationType::City) bHere = pRoot->GetCity(nIndex)->GetAreaId() == nAreaId;
        else if (type == ELocationType::Gate) bHere = pRoot->GetGate(nIndex)->GetAreaId() == nAreaId;
        if (bHere) candidates.AppendToSharedList(pPerson);
    }
    if (candidates.IsEmpty()) return nullptr;
    const int nCount = static_cast<int>(candidates.Size());
    if (nCount > 1) ShuffleList(candidates, 0);
    CPersonData* const pCandidate = *candidates.begin();

    const int nRate = SearchRate(GetSearchAbility(pSearcher), 2.0f, nCount, 30.0f);
    const int nGiven = pRoll ? *pRoll : -1;
    const int nRoll =
        nGiven != -1 ? nGiven : RandomBelowSeeded(100, 1, PersonIdOf(pSearcher), pCandidate->GetPersonId(), 0, 0);
    if (pRoll) *pRoll = nRoll;
    return IsRollBelowRate(nRoll, nRate) ? pCandidate : nullptr;
}

bool RollSearchForTreasure(const CPersonData* pSearcher, const CAreaData* pArea, IGameData** ppRecord, int* pKind,
                           int* pRoll)
{
    if (ppRecord) *ppRecord = nullptr;
    if (pKind) *pKind = 0;
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValidRecord(pArea)) return false;
    const int nAreaId = pArea->GetId();

    qlib::ptr_list<IGameData*> kind12;
    qlib::ptr_list<IGameData*> kind13;
    qlib::ptr_list<IGameData*> others;
    qlib::ptr_list<IGameData*> gems;
    for (int nId = 1; nId <= record_ids::kMaxItem; ++nId) {
        CItemData* const pItem = pRoot->GetItem(nId);
        if (!pItem || !pItem->IsLyingInArea(nAreaId)) continue;
        if (pItem->GetSearchKind() == 12) kind12.AppendToSharedList(pItem);
        else if (pItem->GetSearchKind() == 13) kind13.AppendToSharedList(pItem);
        else others.AppendToSharedList(pItem);
    }
    for (int nId = 1; nId <= record_ids::kMaxGem; ++nId) {
        CGemData* const pGem = pRoot->GetGem(nId);
        if (IsValidRecord(pGem) && CanFindGemIn(*pGem, nAreaId)) gems.AppendToSharedList(pGem);
    }
    if (kind12.IsEmpty() && kind13.IsEmpty() && others.IsEmpty() && gems.IsEmpty()) return false;

    const int nGiven = pRoll ? *pRoll : -1;
    const int nRoll =
        nGiven != -1 ? nGiven
                     : RandomBelowSeeded(100, 1, PersonIdOf(pSearcher), pArea->GetPerson(), 0, 0);
    // The bands are cumulative and closed at the top (roll <= bound), so
    // roll 0 chooses the other-kinds band even when it is empty: a search
    // of an area that holds only gems fails on roll 0. Kept as the game
    // plays it.
    const int nA = others.IsEmpty() ? 0 : 60;
    const int nB = kind13.IsEmpty() ? 0 : 10;
    const int nC = kind12.IsEmpty() ? 0 : 5;
    qlib::ptr_list<IGameData*>* pChosen = &gems;
    bool bRare = false;
    if (nRoll <= nA) pChosen = &others;
    else if (nRoll <= nA + nB) pChosen = &kind13, bRare = true;
    else if (nRoll <= nA + nB + nC) pChosen = &kind12, bRare = true;
    if (pChosen->IsEmpty()) return false;

    const int nCount = static_cast<int>(pChosen->Size());
    int nRate = SearchRate(GetSearchAbility(pSearcher), 1.0f, nCount, 90.0f);
    if (bRare) {
        const float fRate = static_cast<float>(GetSearchAbility(pSearcher)) *
                            std::sqrt(static_cast<float>(nCount * 100)) / 90.0f / 5.0f;
        nRate = std::clamp(static_cast<int>(fRate), 0, 100);
        const CForceData* const pForce = IsValidRecord(pSearcher) ? pSearcher->GetForce() : nullptr;
        if (!IsValidRecord(pForce) || pForce->CountCities() < 5) {
            if (pRoll) *pRoll = nRoll;
            return false;
        }
    }
    if (nCount > 1) ShuffleList(*pChosen, 0);
    IGameData* const pCandidate = *pChosen->begin();
    if (pRoll) *pRoll = nRoll;
    if (!IsRollBelowRate(nRoll, nRate)) return false;
    if (ppRecord) *ppRecord = pCandidate;
    if (pKind) *pKind = static_cast<int>(pCandidate->GetDataType());
    return true;
}

bool CPersonData::RollSearchAmount(const CAreaData* pArea, int* pAmount) const
{
    if (pAmount) *pAmount = 0;
    const int nAbility = GetSearchAbility(this);
    if (!RollPercent(std::max(1, nAbility / 2))) return false;
    const int nSearcher = IsValidRecord(this) ? GetPersonId() : 0;
    const int nAreaId = IsValidRecord(pArea) ? pArea->GetId() : 0;
    const int nAssigned = IsValidRecord(pArea) ? pArea->GetPerson() : 0;
    const int nAmount = nAbility * (1 + RandomBelowSeeded(3, 1, nSearcher, nAreaId, 0, 0)) +
                        RandomBelowSeeded(100, 1, nSearcher, nAssigned, 0, 0);
    if (pAmount) *pAmount = nAmount;
    return true;
}
