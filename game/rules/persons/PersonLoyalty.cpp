#include "game/rules/persons/PersonLoyalty.h"

#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/rules/persons/PersonRelations.h"
#include "game/rules/persons/PersonRules.h"
#include "game/rules/persons/PersonServices.h"
#include "game/services/random/Random.h"

#include <algorithm>
#include <array>

namespace {

constexpr int kRulerLoyalty = 250;
constexpr int kBondedLoyalty = 150;
constexpr int kLikedRulerLoyalty = 120;
constexpr int kBaseLoyalty = 100;
constexpr int kCharmAbility = 4;
constexpr int kMaxLoyalty = 100;
constexpr int kLeaveChanceBase = 86;
constexpr int kHighestLeavingLoyalty = 85;
constexpr int kLowLoyalty = 60;
constexpr int kFollowLoyalty = 50;
constexpr int kStayLoyalty = 80;
constexpr int kMonthOfSecondYear = 7;

// The persons the game names as heirs whatever their ties.
constexpr std::array<int, 22> kListedHeirs = {133, 607, 736, 521, 35,  32,  953, 551, 266, 557, 771,
                                              987, 952, 553, 526, 262, 166, 925, 666, 769, 893, 97};

// The ruler named by a force's ruler word: record 0 (never valid) when
// there is none, so that his values read as neutral.
const CPersonData* RulerOf(const CForceData* pForce)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return nullptr;
    return pRoot->FindPerson(IsValidRecord(pForce) ? pForce->GetRulerWord() : 0);
}

bool IsSwornOrSpouse(const CPersonData* pPerson, const CPersonData* pOther)
{
    return SharesKinGroup(pPerson, pOther) || RefersToPerson(pPerson, pOther);
}

bool IsParentOrChild(const CPersonData* pA, const CPersonData* pB)
{
    return IsKinOf(pA, pB) || IsKinOf(pB, pA);
}

bool Likes(const CPersonData* pPerson, const CPersonData* pOther)
{
    return IsValidRecord(pPerson) && IsValidRecord(pOther) && pPerson->IsInRelationListA(pOther);
}

bool Dislikes(const CPersonData* pPerson, const CPersonData* pOther)
{
    return IsValidRecord(pPerson) && IsValidRecord(pOther) && pPerson->IsInRelationListB(pOther);
}

int CurrentYear()
{
    const CGorvData* const pRoot = GetGorvData();
    const CWorldData* const pWorld = pRoot ? pRoot->GetWorldState() : nullptr;
    return pWorld ? pWorld->GetCurrentDate().m_nYear : 0;
}

int CurrentMonth()
{
    const CGorvData* const pRoot = GetGorvData();
    const CWorldData* const pWorld = pRoot ? pRoot->GetWorldState() : nullptr;
    return pWorld ? pWorld->GetCurrentDate().m_nMonth : 0;
}

bool HasServedLongEnough(const CPersonData& person)
{
    const int nYears = CurrentYear() - person.GetEntryYear();
    return nYears >= 3 || (nYears >= 2 && CurrentMonth() >= kMonthOfSecondYear);
}

bool HasSwornOrSpouseIn(const CPersonData* pPerson, const CForceData* pForce)
{
    if (!IsValidRecord(pForce)) return false;
    for (const CPersonData* const pMember : CForcePersonIterator::RangeOf(*pForce, 0)) {
        if (IsSwornOrSpouse(pPerson, pMember)) return true;
    }
    return false;
}

// The city owning the area of a person's hex; null when the hex, its area
// or that city is not valid.
const CCityData* CityOfHex(const CPersonData& person)
{
    const CHexData* const pHex = person.GetHex();
    if (!IsValidRecord(pHex)) return nullptr;
    const CAreaData* const pArea = pHex->GetArea();
    if (!IsValidRecord(pArea)) return nullptr;
    const CCityData* const pCity = pArea->GetCity();
    return IsValidRecord(pCity) ? pCity : nullptr;
}

// The leader stands in another state, not in a neighbouring city.
bool IsLeaderFarAway(const CPersonData& person, const CPersonData& leader)
{
    const CCityData* const pOwn = CityOfHex(person);
    const CCityData* const pLeaders = CityOfHex(leader);
    return pOwn && pLeaders && pOwn->GetStateId() != pLeaders->GetStateId() && !pOwn->CanReachCity(pLeaders->GetId());
}

} // namespace

int ComputeBaseLoyalty(const CPersonData* pPerson, const CForceData* pForce, bool bCountAmbition)
{
    if (!IsValidRecord(pPerson)) return 0;
    if (pPerson->GetStatus() == person_status::kRuler) return kRulerLoyalty;
    const CPersonData* const pRuler = RulerOf(pForce);
    if (IsSwornOrSpouse(pPerson, pRuler)) return kBondedLoyalty;
    if (Likes(pPerson, pRuler)) return kLikedRulerLoyalty;

    const bool bRuler = IsValidRecord(pRuler);
    int nLoyalty = kBaseLoyalty - std::min(GetCompatibilityGap(pPerson, pRuler), 50) / 2;
    if (bRuler) nLoyalty += pRuler->GetEffectiveAbility(kCharmAbility) / 14;
    if (Dislikes(pPerson, pRuler)) nLoyalty -= 15;
    const int nRulerFamily = bRuler ? pRuler->GetFamilyId() : 0;
    if (pPerson->GetFamilyId() == nRulerFamily) nLoyalty += 5;
    const int nRulerDoctrine = bRuler ? pRuler->GetDoctrineIdByte() : 0;
    if (pPerson->GetDoctrineIdByte() != 0 && pPerson->GetDoctrineIdByte() == nRulerDoctrine) nLoyalty += 3;
    if (pPerson->GetPrestige() <= (bRuler ? pRuler->GetPrestige() : 0)) nLoyalty += 3;
    if (bCountAmbition && pPerson->GetFidelity() < pPerson->GetAmbition()) nLoyalty -= pPerson->GetAmbition() / 2 + 1;
    return std::clamp(nLoyalty, 0, kMaxLoyalty);
}

int ComputeLeaveChance(const CPersonData* pPerson)
{
    if (!IsValidRecord(pPerson)) return 0;
    const CPersonData* const pRuler = pPerson->GetRuler();
    int nChance = kLeaveChanceBase + GetCompatibilityGap(pPerson, pRuler) / 5 - pPerson->GetAttachment();
    if (Likes(pPerson, pRuler)) nChance -= 10;
    nChance = std::clamp(nChance, 0, 100) - pPerson->GetFidelity();
    return std::max(nChance, 0);
}

bool RollLeaveForce(const CPersonData* pPerson)
{
    if (!IsValidRecord(pPerson) || pPerson->GetStatus() != person_status::kLastServing) return false;
    if (pPerson->GetAttachment() > kHighestLeavingLoyalty) return false;
    const CPersonData* const pRuler = pPerson->GetRuler();
    if (IsSwornOrSpouse(pPerson, pRuler)) return false;
    if (IsParentOrChild(pPerson, pRuler) && pPerson->GetFamilyId() == pRuler->GetFamilyId()) return false;
    if (pPerson->GetAttachment() >= kLowLoyalty && !HasServedLongEnough(*pPerson)) return false;
    if (!pPerson->IsInFoothold()) return false;
    return RollPercent(ComputeLeaveChance(pPerson));
}

bool DecideToJoinLeader(const CPersonData* pPerson, const CPersonData* pLeader, const CForceData* pNewForce)
{
    if (!IsValidRecord(pPerson)) return false;
    const CPersonData* const pRuler = pPerson->GetRuler();
    if (IsSwornOrSpouse(pPerson, pRuler) || IsParentOrChild(pPerson, pRuler)) return false;
    if (IsSwornOrSpouse(pPerson, pLeader)) return true;
    if (IsValidRecord(pLeader) && pPerson->GetStatus() < pLeader->GetStatus()) return false;
    if (Dislikes(pPerson, pRuler)) return true;

    const CPersonData* const pNewRuler = RulerOf(pNewForce);
    const int nLoyalty = pPerson->GetAttachment();
    if (!Dislikes(pPerson, pNewRuler)) {
        if (HasSwornOrSpouseIn(pPerson, pPerson->GetForce())) return false;
        if (HasSwornOrSpouseIn(pPerson, pNewForce)) return true;
        if (Likes(pPerson, pRuler)) return false;
        if (Likes(pPerson, pNewRuler)) return true;
        if (!Likes(pPerson, pLeader)) {
            if (Dislikes(pPerson, pLeader)) return false;
            if (nLoyalty < kFollowLoyalty) return true;
            if (nLoyalty + pPerson->GetFidelity() / 4 < kStayLoyalty) return false;
            if (IsValidRecord(pLeader) && IsLeaderFarAway(*pPerson, *pLeader)) return false;
        }
    }

    const int nGapGain =
        std::clamp(GetCompatibilityGap(pPerson, pNewRuler) - GetCompatibilityGap(pPerson, pRuler), 0, 15);
    const int nRulerDoctrine = IsValidRecord(pRuler) ? pRuler->GetDoctrineIdByte() : 0;
    const int nDoctrine = pPerson->GetDoctrineIdByte() == nRulerDoctrine ? 5 : 0;
    const int nChance = std::clamp(nLoyalty + pPerson->GetFidelity() / 5 + nGapGain + nDoctrine, 0, 100);
    return RollPercent(nChance);
}

bool IsSameFamilyChildOf(const CPersonData* pCandidate, const CPersonData* pRuler)
{
    return IsKinOf(pCandidate, pRuler) && pCandidate->GetFamilyId() == pRuler->GetFamilyId();
}

bool IsSiblingOf(const CPersonData* pCandidate, const CPersonData* pRuler)
{
    return SharesLinkedPerson(pCandidate, pRuler);
}

bool IsServingRelativeOf(const CPersonData* pCandidate, const CPersonData* pRuler)
{
    if (!IsValidRecord(pCandidate) || !IsValidRecord(pRuler)) return false;
    if (pCandidate->IsServing() && pRuler->IsServing() && pCandidate->GetForceId() != pRuler->GetForceId())
        return false;
    const bool bSameFamily = pCandidate->GetFamilyId() != 0 && pCandidate->GetFamilyId() == pRuler->GetFamilyId();
    return IsParentOrChild(pCandidate, pRuler) || RefersToPerson(pCandidate, pRuler) ||
           SharesLinkedPerson(pCandidate, pRuler) || SharesKinGroup(pCandidate, pRuler) || bSameFamily;
}

bool IsSwornSiblingOf(const CPersonData* pCandidate, const CPersonData* pRuler)
{
    return SharesKinGroup(pCandidate, pRuler);
}

bool IsSpouseOf(const CPersonData* pCandidate, const CPersonData* pRuler)
{
    return RefersToPerson(pCandidate, pRuler);
}

bool IsListedHeir(const CPersonData* pCandidate, const CPersonData* /*pRuler*/)
{
    if (!IsValidRecord(pCandidate)) return false;
    return std::find(kListedHeirs.begin(), kListedHeirs.end(), pCandidate->GetPersonId()) != kListedHeirs.end();
}

bool IsLikedBy(const CPersonData* pCandidate, const CPersonData* pRuler)
{
    return Likes(pRuler, pCandidate);
}
