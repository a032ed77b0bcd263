#include "game/rules/persons/PersonRelations.h"

#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/rules/persons/PersonRules.h"
#include "game/rules/persons/PersonServices.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kCommandLimitEffectKind = 77;
constexpr int kLikeTerm = 20;
constexpr int kSwornTerm = 50;
constexpr int kSpouseTerm = 40;
constexpr int kParentTerm = 10;
constexpr int kSiblingTerm = 10;
constexpr int kFamilyTerm = 5;
constexpr int kCompatibilityTermMax = 5;
constexpr int kRecommendGap = 10;
constexpr int kRecommendLoyalty = 75;
constexpr int kFirstFreeSlotForce = 38;
constexpr int kLastFreeSlotForce = 45;

bool AreTwoValidPersons(const CPersonData* pA, const CPersonData* pB)
{
    return IsValidRecord(pA) && IsValidRecord(pB) && pA->GetPersonId() != pB->GetPersonId();
}

// The person records of the world root's pool.
constexpr int kPersonRecords = 1451;

// The sworn siblings of a person among every record of the pool, in pool
// order: the dead have left the world's person list, and their ties are
// what the clean-up is after.
int CollectSwornSiblingsOfPool(const CPersonData& person, qlib::ptr_list<CPersonData*>& list)
{
    list.ClearSharedList();
    const int nGroup = person.GetKinGroup();
    if (nGroup < 1 || nGroup > record_ids::kMaxPersonId) return 0;
    const CGorvData* const pRoot = GetGorvData();
    for (int nRecord = 1; nRecord < kPersonRecords; ++nRecord) {
        CPersonData* const pOther = pRoot->GetPersonAt(nRecord);
        if (pOther != &person && IsValidRecord(pOther) && pOther->GetKinGroup() == nGroup)
            list.AppendToSharedList(pOther);
    }
    return static_cast<int>(list.Size());
}

bool IsCreatedPerson(const CPersonData& person)
{
    return person.GetPersonId() >= CPersonData::kFirstCustomNameId &&
           person.GetPersonId() <= CPersonData::kLastCustomNameId;
}

bool IsDeadPerson(const CPersonData* pPerson)
{
    return pPerson && !IsCreatedPerson(*pPerson) && pPerson->GetStatus() == person_status::kOutOfPlay;
}

bool Likes(const CPersonData* pA, const CPersonData* pB)
{
    return pA->IsInRelationListA(pB);
}

bool Dislikes(const CPersonData* pA, const CPersonData* pB)
{
    return pA->IsInRelationListB(pB);
}

// The city where the person stands: his city, the city owning his gate's
// area, his area's city, the city of his unit leader's home foothold; 0.
int CityOfPersonLocation(const CPersonData& person)
{
    const CGorvData* const pRoot = GetGorvData();
    ELocationType type = ELocationType::None;
    int nIndex = 0;
    person.GetLocation(type, nIndex);
    const CCityData* pCity = nullptr;
    switch (type) {
    case ELocationType::City: return nIndex;
    case ELocationType::Gate: pCity = pRoot->GetGate(nIndex)->GetCity(); break;
    case ELocationType::Area: pCity = pRoot->GetArea(nIndex)->GetCity(); break;
    case ELocationType::ArmyUnit: {
        const CArmyUnitData* const pUnit = pRoot->GetArmyUnit(nIndex);
        const CPersonData* const pLeader = pUnit ? FindValidPerson(pUnit->GetLeader()) : nullptr;
        const CFootholdData* const pHome = pLeader ? pRoot->FindFoothold(pLeader->GetHomeFootholdId()) : nullptr;
        pCity = pHome ? pHome->GetCity() : nullptr;
        break;
    }
    default: break;
    }
    return pCity ? pCity->GetId() : 0;
}

CCityData* HomeCity(const CPersonData* pPerson)
{
    if (!IsValidRecord(pPerson)) return nullptr;
    const int nHome = pPerson->GetHomeFootholdId();
    if (nHome > record_ids::kMaxCity) return nullptr;
    CCityData* const pCity = GetGorvData()->GetCity(nHome);
    return IsValidRecord(pCity) ? pCity : nullptr;
}

// Drops the dead (not created) persons from a relation list; when any were
// dropped the kept ids are packed to the front.
template <class TGet, class TSet> void PruneRelationSlots(CPersonData& person, TGet get, TSet set)
{
    std::vector<int> kept;
    bool bDropped = false;
    for (int nSlot = 0; nSlot < CPersonData::kLikedSlots; ++nSlot) {
        const int nId = (person.*get)(nSlot);
        if (nId == 0) continue;
        if (IsDeadPerson(FindValidPerson(nId))) {
            bDropped = true;
        } else {
            kept.push_back(nId);
        }
    }
    if (!bDropped) return;
    for (int nSlot = 0; nSlot < CPersonData::kLikedSlots; ++nSlot) {
        (person.*set)(nSlot, nSlot < static_cast<int>(kept.size()) ? kept[static_cast<std::size_t>(nSlot)] : 0);
    }
}

} // namespace

CPersonData* FindValidPerson(int nPersonId)
{
    const CGorvData* const pRoot = GetGorvData();
    CPersonData* const pPerson = pRoot && nPersonId >= 1 ? pRoot->FindPerson(nPersonId) : nullptr;
    return IsValidRecord(pPerson) ? pPerson : nullptr;
}

int GetPersonRelationValue(const CPersonData* pPerson)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValidRecord(pPerson)) return 0;
    int nLimit = 0;
    if (pPerson->GetStatus() == person_status::kRuler) {
        const CForceData* const pForce = pPerson->GetForce();
        const CRankData* const pRank = pRoot->GetRank(pForce ? pForce->GetRankId() : 0);
        nLimit = pRank ? pRank->GetCommandLimit() : 0;
    } else {
        const CPostData* const pPost = pRoot->GetPost(pPerson->GetPostId());
        nLimit = pPost ? pPost->GetCommandLimit() : 0;
    }
    return nLimit + GetPersonalityEffectValue(pPerson, kCommandLimitEffectKind);
}

int GetPersonalityEffectValue(const CPersonData* pPerson, int nKind)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValidRecord(pPerson)) return 0;
    int nSum = 0;
    for (int nSlot = 0; nSlot < CPersonData::kPersonalitySlots; ++nSlot) {
        const int nId = pPerson->GetPersonalityId(nSlot);
        if (nId == 0) continue;
        const CPersonalityData* const pPersonality = pRoot->GetPersonality(nId);
        if (IsValidRecord(pPersonality)) nSum += pPersonality->GetEffectValue(nKind, 0);
    }
    return nSum;
}

int GetPersonBondLevel(const CPersonData* pA, const CPersonData* pB)
{
    if (!IsValidRecord(pA) || !IsValidRecord(pB)) return 1;
    const int nValue = ComputeCooperationValue(pA, pB);
    if (nValue < 0) return 1;
    if (nValue < 15) return 2;
    if (nValue < 20) return 3;
    if (nValue < 30) return 4;
    return 5;
}

bool IsFirstLinkedPerson(const CPersonData* pPerson, const CPersonData* pOther)
{
    return AreTwoValidPersons(pPerson, pOther) && pPerson->GetFirstLinkedPerson() != 0 &&
           pPerson->GetFirstLinkedPerson() == pOther->GetPersonId();
}

bool IsSecondLinkedPerson(const CPersonData* pPerson, const CPersonData* pOther)
{
    return AreTwoValidPersons(pPerson, pOther) && pPerson->GetSecondLinkedPerson() != 0 &&
           pPerson->GetSecondLinkedPerson() == pOther->GetPersonId();
}

bool IsParentOf(const CPersonData* pParent, const CPersonData* pChild)
{
    return IsKinOf(pChild, pParent);
}

bool SharesLinkedPerson(const CPersonData* pA, const CPersonData* pB)
{
    if (!AreTwoValidPersons(pA, pB)) return false;
    const int nFirst = pA->GetFirstLinkedPerson();
    const int nSecond = pA->GetSecondLinkedPerson();
    return (nFirst != 0 && nFirst == pB->GetFirstLinkedPerson()) ||
           (nSecond != 0 && nSecond == pB->GetSecondLinkedPerson());
}

bool SharesKinGroup(const CPersonData* pA, const CPersonData* pB)
{
    return AreTwoValidPersons(pA, pB) && pA->GetKinGroup() != 0 && pA->GetKinGroup() == pB->GetKinGroup();
}

bool ArePersonsRelated(const CPersonData* pA, const CPersonData* pB)
{
    if (!AreTwoValidPersons(pA, pB)) return false;
    return IsKinOf(pA, pB) || IsKinOf(pB, pA) || SharesLinkedPerson(pA, pB) || pA->IsInRelationListA(pB) ||
           pB->IsInRelationListA(pA) || pA->IsInRelationListB(pB) || pB->IsInRelationListB(pA);
}

bool IsInSameForce(const CPersonData* pA, const CPersonData* pB)
{
    if (!IsValidRecord(pA) || !IsValidRecord(pB)) return false;
    const CForceData* const pForceA = pA->GetForce();
    return IsValidRecord(pForceA) && pForceA == pB->GetForce();
}

bool IsOlderThan(const CPersonData* pA, const CPersonData* pB)
{
    return AreTwoValidPersons(pA, pB) && pA->GetBirthYear() < pB->GetBirthYear();
}

bool IsYoungerThan(const CPersonData* pA, const CPersonData* pB)
{
    return AreTwoValidPersons(pA, pB) && pB->GetBirthYear() < pA->GetBirthYear();
}

int GetKinshipFactor(const CPersonData* pA, const CPersonData* pB)
{
    if (!IsValidRecord(pA) || !IsValidRecord(pB)) return 1;
    const bool bKin = RefersToPerson(pA, pB) || IsKinOf(pA, pB) || IsKinOf(pB, pA) || SharesLinkedPerson(pA, pB) ||
                      (pA->GetFamilyId() != 0 && pA->GetFamilyId() == pB->GetFamilyId());
    return bKin ? 2 : 1;
}

bool HasNoPersonalTie(const CPersonData* pPerson, const CPersonData* pOther)
{
    if (!pPerson || !pOther) return false;
    if (Likes(pPerson, pOther) || Likes(pOther, pPerson) || Dislikes(pPerson, pOther) || Dislikes(pOther, pPerson))
        return false;
    return !SharesKinGroup(pPerson, pOther);
}

int ComputeCooperationValue(const CPersonData* pPerson, const CPersonData* pOther)
{
    if (!IsValidRecord(pPerson) || !IsValidRecord(pOther)) return 0;
    const int nFactor = GetKinshipFactor(pPerson, pOther);
    const int nLiked = ((Likes(pPerson, pOther) ? kLikeTerm : 0) + (Likes(pOther, pPerson) ? kLikeTerm : 0)) * nFactor;
    const int nDisliked =
        -((Dislikes(pPerson, pOther) ? kLikeTerm : 0) + (Dislikes(pOther, pPerson) ? kLikeTerm : 0)) * nFactor;
    const int nSworn = SharesKinGroup(pPerson, pOther) ? kSwornTerm : 0;
    const bool bNoTie = HasNoPersonalTie(pPerson, pOther);
    const int nSpouse = bNoTie && RefersToPerson(pPerson, pOther) ? kSpouseTerm : 0;
    const int nParent = bNoTie && (IsKinOf(pPerson, pOther) || IsKinOf(pOther, pPerson)) ? kParentTerm : 0;
    const int nSibling = bNoTie && SharesLinkedPerson(pPerson, pOther) ? kSiblingTerm : 0;
    const int nFamily = bNoTie && nParent == 0 && nSibling == 0 && pPerson->GetFamilyId() != 0 &&
                                pPerson->GetFamilyId() == pOther->GetFamilyId()
                            ? kFamilyTerm
                            : 0;
    // Single precision, rounded half away from zero (std::round), at most 5.
    const int nGap = GetCompatibilityGap(pPerson, pOther);
    const float fTerm = static_cast<float>(75 - nGap) * 5.0f / 75.0f;
    const int nCompatibility = std::min(static_cast<int>(std::round(fTerm)), kCompatibilityTermMax);
    return nLiked + nDisliked + nSworn + nSpouse + nParent + nSibling + nFamily + nCompatibility;
}

bool WouldRecommend(const CPersonData* pPerson, const CPersonData* pOther)
{
    if (!AreTwoValidPersons(pPerson, pOther)) return false;
    const CGorvData* const pRoot = GetGorvData();
    const int nCity = CityOfPersonLocation(*pPerson);
    const int nOtherCity = CityOfPersonLocation(*pOther);
    if (nCity != nOtherCity && pRoot->GetCity(nOtherCity)->CanReachCity(nCity)) return false;
    const int nStatus = pOther->GetStatus();
    bool bAvailable = nStatus == person_status::kUnaffiliated || nStatus == person_status::kAppearedWithoutForce;
    if (!bAvailable && pOther->IsServing() && nStatus != person_status::kRuler) {
        const int nForce = pOther->GetForceId();
        bAvailable = !record_ids::IsSpecialForceId(nForce) && !pOther->IsAwayFromHome() &&
                     pOther->GetAttachment() <= kRecommendLoyalty;
    }
    if (!bAvailable) return false;
    if (Dislikes(pPerson, pOther) || Dislikes(pOther, pPerson)) return false;
    return GetCompatibilityGap(pPerson, pOther) < kRecommendGap || Likes(pOther, pPerson);
}

const CPersonalityData* FindPersonalityWithEffect(const CPersonData* pPerson, int nKind)
{
    if (!IsValidRecord(pPerson)) return nullptr;
    const CGorvData* const pRoot = GetGorvData();
    for (int nSlot = 0; nSlot < CPersonData::kPersonalitySlots; ++nSlot) {
        const int nId = pPerson->GetPersonalityId(nSlot);
        if (nId == 0) continue;
        const CPersonalityData* const pPersonality = pRoot->GetPersonality(nId);
        if (IsValidRecord(pPersonality) &&
            (pPersonality->GetEffectKind(0) == nKind || pPersonality->GetEffectKind(1) == nKind))
            return pPersonality;
    }
    return nullptr;
}

bool HasPersonalityEffectKind(const CPersonData* pPerson, int nKind)
{
    return FindPersonalityWithEffect(pPerson, nKind) != nullptr;
}

const CPersonalityData* FindBestPersonalityForEffect(const CPersonData* pPerson, int nKind)
{
    if (!IsValidRecord(pPerson)) return nullptr;
    const CGorvData* const pRoot = GetGorvData();
    const CPersonalityData* pBest = nullptr;
    int nBest = -1;
    for (int nSlot = 0; nSlot < CPersonData::kPersonalitySlots; ++nSlot) {
        const int nId = pPerson->GetPersonalityId(nSlot);
        if (nId == 0) continue;
        const CPersonalityData* const pPersonality = pRoot->GetPersonality(nId);
        if (!IsValidRecord(pPersonality)) continue;
        const int nValue = pPersonality->GetEffectValue(nKind, -1);
        if (nValue > nBest) {
            nBest = nValue;
            pBest = pPersonality;
        }
    }
    return pBest;
}

int GetBestSlotEffectValue(const CPersonData* pPerson, int nKind, int nDefault)
{
    const CPersonalityData* const pBest = FindBestPersonalityForEffect(pPerson, nKind);
    return pBest ? pBest->GetEffectValue(nKind, nDefault) : nDefault;
}

bool HasPersonWithPersonalityEffect(const CFootholdData* pFoothold, int nKind, bool bHomeOnly)
{
    if (!IsValidRecord(pFoothold) || !IsValidRecord(pFoothold->GetForce())) return false;
    for (const CPersonData* const pPerson : CFootholdPersonIterator::RangeOf(*pFoothold, 0)) {
        if (!pPerson || (bHomeOnly && pPerson->IsAwayFromHome())) continue;
        if (GetPersonalityEffectValue(pPerson, nKind) != 0) return true;
    }
    return false;
}

int MapEffectKindToOrder(int nKind)
{
    static constexpr int kOrder[] = {5, 0, 1, 2, 3, 4};
    return nKind >= 0 && nKind <= 5 ? kOrder[nKind] : 0;
}

int CollectChildren(const CPersonData* pPerson, qlib::ptr_list<CPersonData*>& list)
{
    list.ClearSharedList();
    if (!IsValidRecord(pPerson)) return 0;
    for (CPersonData* const pChild : GetGorvData()->GetPersonList()) {
        if (pChild && IsKinOf(pChild, pPerson)) list.AppendToSharedList(pChild);
    }
    return static_cast<int>(list.Size());
}

int CollectSwornSiblings(const CPersonData* pPerson, qlib::ptr_list<CPersonData*>& list)
{
    list.ClearSharedList();
    if (!pPerson) return 0;
    const int nGroup = pPerson->GetKinGroup();
    if (nGroup < 1 || nGroup > record_ids::kMaxPersonId) return 0;
    for (CPersonData* const pOther : GetGorvData()->GetPersonList()) {
        if (pOther && pOther != pPerson && pOther->GetKinGroup() == nGroup) list.AppendToSharedList(pOther);
    }
    return static_cast<int>(list.Size());
}

CPersonData* FindEldestPerson(const qlib::ptr_list<CPersonData*>& list)
{
    CPersonData* pEldest = nullptr;
    bool bFirst = true;
    for (CPersonData* const pPerson : list) {
        if (bFirst) {
            pEldest = pPerson;
            bFirst = false;
        } else if (IsOlderThan(pPerson, pEldest)) {
            pEldest = pPerson;
        }
    }
    return pEldest;
}

CPersonData* FindLowestStatusPerson(const qlib::ptr_list<CPersonData*>& list)
{
    CPersonData* pBest = nullptr;
    for (CPersonData* const pPerson : list) {
        if (!pPerson) continue;
        if (!pBest) {
            pBest = pPerson;
            continue;
        }
        if (pPerson->GetStatus() != pBest->GetStatus()) {
            if (pPerson->GetStatus() < pBest->GetStatus()) pBest = pPerson;
            continue;
        }
        const int nTotal = pPerson->GetEffectiveAbilityTotal();
        const int nBestTotal = pBest->GetEffectiveAbilityTotal();
        if (nTotal > nBestTotal || (nTotal == nBestTotal && pPerson->GetPersonId() < pBest->GetPersonId()))
            pBest = pPerson;
    }
    return pBest;
}

CForceData* FindFreeForceSlot(const CPersonData* pPerson)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !pPerson) return nullptr;
    for (int nId = 1; nId <= record_ids::kMaxForce; ++nId) {
        CForceData* const pForce = pRoot->GetForce(nId);
        if (!pForce || pForce->GetId() == 0 || IsValidRecord(pForce) || record_ids::IsSpecialForceId(nId)) continue;
        const bool bKept = pForce->GetFamilyId() == pPerson->GetFamilyId();
        if (bKept || (nId >= kFirstFreeSlotForce && nId <= kLastFreeSlotForce)) return pForce;
    }
    return nullptr;
}

CAreaData* GetGovernedArea(const CPersonData* pPerson)
{
    const CCityData* const pCity = HomeCity(pPerson);
    if (!pCity) return nullptr;
    for (CAreaData* const pArea : CCityAreaIterator::RangeOf(*pCity)) {
        if (pArea && pArea->GetPerson() == pPerson->GetPersonId()) return pArea;
    }
    return nullptr;
}

bool GovernsArea(const CPersonData* pPerson)
{
    return GetGovernedArea(pPerson) != nullptr;
}

bool IsNamedByHomeCityFirstSlot(const CPersonData* pPerson)
{
    const CCityData* const pCity = HomeCity(pPerson);
    return pCity && pCity->GetFirstPostHolder() == pPerson->GetPersonId();
}

bool IsNamedByHomeCity(const CPersonData* pPerson)
{
    const CCityData* const pCity = HomeCity(pPerson);
    return pCity && pCity->GetSecondPostHolder() == pPerson->GetPersonId();
}

CPolicyData* GetPolicy(const CPersonData* pPerson)
{
    const CGorvData* const pRoot = GetGorvData();
    return pRoot && pPerson ? pRoot->GetPolicy(pPerson->GetPolicyId()) : nullptr;
}

int GetPolicyRatingTotal(const CForceData* pForce)
{
    if (!IsValidRecord(pForce)) return 0;
    int nNearRuler = 0;
    int nTotal = 0;
    if (const CPersonData* const pRuler = pForce->GetRuler(); IsValidRecord(pRuler))
        nTotal = pRuler->GetPolicyRating(nNearRuler, false);
    for (int nGroup = 0; nGroup < CForceData::kGroupCount; ++nGroup) {
        for (int nSlot = 0; nSlot < CForceData::kGroupSlots; ++nSlot) {
            const CPersonData* const pMember = FindValidPerson(pForce->GetGroupPerson(nGroup, nSlot));
            if (pMember) nTotal += pMember->GetPolicyRating(nNearRuler, false);
        }
    }
    return nTotal;
}

int GetPersonPoolIndex(const CPersonData* pPerson)
{
    return pPerson ? pPerson->GetId() : 0;
}

void PruneDeadRelations(CPersonData* pPerson)
{
    if (!IsValidRecord(pPerson) || IsCreatedPerson(*pPerson)) return;
    const int nStatus = pPerson->GetStatus();
    const CGorvData* const pRoot = GetGorvData();
    const bool bHome = IsValidRecord(pRoot->FindFoothold(pPerson->GetHomeFootholdId()));
    if (!bHome && nStatus != person_status::kNotAppeared && nStatus != person_status::kAppearedWithoutForce) return;

    if (CPersonData* const pSpouse = FindValidPerson(pPerson->GetPartner()); pSpouse && IsDeadPerson(pSpouse)) {
        pSpouse->SetPartner(0);
        pPerson->SetPartner(0);
    }

    qlib::ptr_list<CPersonData*> siblings;
    qlib::ptr_list<CPersonData*> living;
    const int nCollected = CollectSwornSiblingsOfPool(*pPerson, siblings);
    for (CPersonData* const pSibling : siblings) {
        if (IsDeadPerson(pSibling)) {
            pSibling->SetKinGroup(0);
        } else {
            living.AppendToSharedList(pSibling);
        }
    }
    const int nLiving = static_cast<int>(living.Size());
    if (nLiving < nCollected) {
        const CPersonData* const pHead = nLiving < 2 ? nullptr : FindEldestPerson(living);
        const int nHead = pHead ? std::min(pHead->GetPersonId(), record_ids::kMaxPersonId) : 0;
        for (CPersonData* const pSibling : living) pSibling->SetKinGroup(nHead);
    }

    PruneRelationSlots(*pPerson, &CPersonData::GetLikedPerson, &CPersonData::SetLikedPerson);
    PruneRelationSlots(*pPerson, &CPersonData::GetDislikedPerson, &CPersonData::SetDislikedPerson);
}
