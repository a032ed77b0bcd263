#include "game/rules/persons/PersonRelations.h"

#include "game/data/world/GorvData.h"

namespace {

// pending: the rules' factor of the command-limit personality effect.
constexpr int kCommandLimitEffectFactor = 1;
constexpr int kCommandLimitEffectKind = 77;

bool AreTwoValidPersons(const CPersonData* pA, const CPersonData* pB)
{
    return IsValidRecord(pA) && IsValidRecord(pB) && pA->GetPersonId() != pB->GetPersonId();
}

} // namespace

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
    return nLimit + GetPersonalityEffectValue(pPerson, kCommandLimitEffectKind) * kCommandLimitEffectFactor;
}

int GetPersonBondLevel(const CPersonData* pA, const CPersonData* pB)
{
    // pending: the cooperation value of the person relation rules; until it
    // is built two valid persons stand at cooperation 0, level 2.
    return IsValidRecord(pA) && IsValidRecord(pB) ? 2 : 1;
}

int GetPersonalityEffectValue(const CPersonData* pPerson, int nKind)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !pPerson) return 0;
    int nSum = 0;
    for (int nSlot = 0; nSlot < CPersonData::kPersonalitySlots; ++nSlot) {
        const CPersonalityData* const pPersonality = pRoot->GetPersonality(pPerson->GetPersonalityId(nSlot));
        if (IsValidRecord(pPersonality)) nSum += pPersonality->GetEffectValue(nKind, 0);
    }
    return nSum;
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

bool IsSameForceAs(const CPersonData* pA, const CPersonData* pB)
{
    if (!pA || !pB) return false;
    const CForceData* const pForceA = pA->GetForce();
    return IsValidRecord(pForceA) && pForceA == pB->GetForce();
}

bool IsBornBefore(const CPersonData* pA, const CPersonData* pB)
{
    return AreTwoValidPersons(pA, pB) && pA->GetBirthYear() < pB->GetBirthYear();
}

bool IsBornAfter(const CPersonData* pA, const CPersonData* pB)
{
    return AreTwoValidPersons(pA, pB) && pB->GetBirthYear() < pA->GetBirthYear();
}
