#include "game/rules/persons/PersonServices.h"

#include "game/data/world/GorvData.h"
#include "game/data/records/FootholdData.h"
#include "game/rules/persons/PersonRelations.h"
#include "game/rules/persons/PersonService.h"

#include <utility>

namespace {

IPersonServiceObserver* g_pObserver = nullptr;

std::optional<bool> Tell(const SPersonServiceCall& call)
{
    return g_pObserver ? g_pObserver->OnPersonServiceCall(call) : std::nullopt;
}

// Tells the observer of a person test; its answer, if it gives one.
std::optional<bool> RecordTest(SPersonServiceCall::EKind eKind, const CPersonData* pA, const CPersonData* pB,
                               int nMode = 0)
{
    return Tell({eKind, pA ? pA->GetPersonId() : 0, pB ? pB->GetPersonId() : 0, nMode});
}

bool AreTwoValidPersons(const CPersonData* pA, const CPersonData* pB)
{
    return IsValidRecord(pA) && IsValidRecord(pB) && pA->GetPersonId() != pB->GetPersonId();
}

constexpr int kTopRank = 1;
constexpr int kSeniorClass = 15;
constexpr int kSeniorSpouseGender = 1;
constexpr int kJuniorSpouseGender = 0;

bool IsRuler(const CPersonData& person)
{
    return person.GetStatus() == person_status::kRuler;
}

bool IsFocusPerson(const CPersonData& person)
{
    const CGorvData* const pRoot = GetGorvData();
    const CWorldData* const pWorld = pRoot ? pRoot->GetWorldState() : nullptr;
    return pWorld && pWorld->GetFocusPersonId() == person.GetPersonId();
}

bool IsRulerOfTopRank(const CPersonData& person)
{
    const CForceData* const pForce = person.GetForce();
    return IsRuler(person) && pForce && pForce->GetRankId() == kTopRank;
}

// The person at the top for the juniority test: a ruler by his force's rank
// alone, anybody else by being the world's focus person.
bool IsAtTop(const CPersonData& person)
{
    return IsRuler(person) ? IsRulerOfTopRank(person) : IsFocusPerson(person);
}

bool JudgeIsKinOf(const CPersonData* pA, const CPersonData* pB)
{
    return IsFirstLinkedPerson(pA, pB) || IsSecondLinkedPerson(pA, pB);
}

bool JudgeRefersToPerson(const CPersonData* pPerson, const CPersonData* pOther)
{
    return AreTwoValidPersons(pPerson, pOther) && pPerson->GetPartner() != 0 &&
           pPerson->GetPartner() == pOther->GetPersonId();
}

// Other is the second parent of this person, or a parent or a sibling of
// that parent: the seniority tests look at the second parent's side only.
bool IsOnSecondParentSide(const CPersonData& person, const CPersonData& other)
{
    const CPersonData* const pParent = FindValidPerson(person.GetSecondLinkedPerson());
    return pParent && (JudgeIsKinOf(pParent, &other) || SharesLinkedPerson(pParent, &other));
}

bool IsSameFamilyAndSenior(const CPersonData& a, const CPersonData& b)
{
    if (a.GetFamilyId() != b.GetFamilyId()) return false;
    return a.GetFamilyRank() < b.GetFamilyRank() ||
           (a.GetFamilyRank() == b.GetFamilyRank() && a.GetAge() >= b.GetAge());
}

bool IsRulerOfSameForceAs(const CPersonData& ruler, const CPersonData& other, const CPersonData& person)
{
    const int nForce = person.GetForceId();
    return nForce >= 1 && nForce <= record_ids::kMaxForce && nForce == other.GetForceId() && IsRuler(ruler);
}

bool JudgeIsSeniorTo(const CPersonData* pA, const CPersonData* pB)
{
    if (!pA || !pB) return false;
    const CPersonData& a = *pA;
    const CPersonData& b = *pB;
    if (IsRulerOfTopRank(a) || IsFocusPerson(a)) return true;
    if (IsSameFamilyAndSenior(a, b)) return true;
    if (SharesKinGroup(pA, pB) && b.GetKinGroup() != b.GetPersonId() && a.GetAge() >= b.GetAge()) return true;
    if (JudgeRefersToPerson(pA, pB) && b.GetGender() == kSeniorSpouseGender) return true;
    if (a.GetPersonClass() == kSeniorClass) return true;
    if (IsRulerOfSameForceAs(a, b, a)) return true;
    if (b.GetSecondLinkedPerson() != 0 && b.GetSecondLinkedPerson() == a.GetPersonId()) return true;
    return IsOnSecondParentSide(b, a);
}

bool JudgeIsJuniorTo(const CPersonData* pA, const CPersonData* pB)
{
    if (!pA || !pB) return false;
    const CPersonData& a = *pA;
    const CPersonData& b = *pB;
    if (IsAtTop(b) && !IsAtTop(a)) return true;
    if (JudgeIsKinOf(pA, pB)) return true;
    if (a.GetFamilyId() == b.GetFamilyId() &&
        (b.GetFamilyRank() < a.GetFamilyRank() ||
         (b.GetFamilyRank() == a.GetFamilyRank() && a.GetAge() < b.GetAge())))
        return true;
    if (a.GetKinGroup() != 0 && b.GetPersonId() == a.GetKinGroup()) return true;
    if (SharesKinGroup(pA, pB) && a.GetKinGroup() != a.GetPersonId() && a.GetAge() < b.GetAge()) return true;
    if (JudgeRefersToPerson(pA, pB) && b.GetGender() == kJuniorSpouseGender) return true;
    if (IsRulerOfSameForceAs(b, b, a)) return true;
    return IsOnSecondParentSide(a, b);
}

bool JudgeRanksAtLeastAs(const CPersonData* pA, const CPersonData* pB)
{
    if (!IsValidRecord(pA) || !IsValidRecord(pB)) return false;
    if (!IsInSameForce(pA, pB)) return true;
    const bool bRulerA = IsRuler(*pA);
    const bool bRulerB = IsRuler(*pB);
    if (bRulerA != bRulerB) return bRulerA;
    const CGorvData* const pRoot = GetGorvData();
    const CPostData* const pPostA = pRoot->GetPost(pA->GetPostId());
    const CPostData* const pPostB = pRoot->GetPost(pB->GetPostId());
    const bool bValidA = IsValidRecord(pPostA);
    const bool bValidB = IsValidRecord(pPostB);
    if (bValidA && bValidB) return pPostA->GetId() <= pPostB->GetId();
    return bValidA || !bValidB;
}

bool JudgeIsKinThroughLinkedPersons(const CPersonData* pA, const CPersonData* pB)
{
    if (!AreTwoValidPersons(pA, pB)) return false;
    for (const int nParent : {pA->GetFirstLinkedPerson(), pA->GetSecondLinkedPerson()}) {
        const CPersonData* const pParent = FindValidPerson(nParent);
        if (pParent && JudgeIsKinOf(pParent, pB)) return true;
    }
    return false;
}

bool JudgeIsParentsSibling(const CPersonData* pA, const CPersonData* pB, int nMode)
{
    if (!AreTwoValidPersons(pA, pB)) return false;
    const CPersonData* pParent = FindValidPerson(pA->GetFirstLinkedPerson());
    if (!pParent || !SharesLinkedPerson(pParent, pB)) pParent = FindValidPerson(pA->GetSecondLinkedPerson());
    if (!pParent || !SharesLinkedPerson(pParent, pB)) return false;
    if (nMode == 1) return IsOlderThan(pB, pParent);
    if (nMode == 2) return IsYoungerThan(pB, pParent);
    return true;
}

} // namespace

using EKind = SPersonServiceCall::EKind;

bool IsSeniorTo(const CPersonData* pA, const CPersonData* pB)
{
    if (const std::optional<bool> answer = RecordTest(EKind::IsSeniorTo, pA, pB)) return *answer;
    return JudgeIsSeniorTo(pA, pB);
}

bool IsJuniorTo(const CPersonData* pA, const CPersonData* pB)
{
    if (const std::optional<bool> answer = RecordTest(EKind::IsJuniorTo, pA, pB)) return *answer;
    return JudgeIsJuniorTo(pA, pB);
}

bool RanksAtLeastAs(const CPersonData* pA, const CPersonData* pB)
{
    if (const std::optional<bool> answer = RecordTest(EKind::RanksAtLeastAs, pA, pB)) return *answer;
    return JudgeRanksAtLeastAs(pA, pB);
}

bool RefersToPerson(const CPersonData* pPerson, const CPersonData* pOther)
{
    if (const std::optional<bool> answer = RecordTest(EKind::RefersToPerson, pPerson, pOther)) return *answer;
    return JudgeRefersToPerson(pPerson, pOther);
}

bool IsKinOf(const CPersonData* pA, const CPersonData* pB)
{
    if (const std::optional<bool> answer = RecordTest(EKind::IsKinOf, pA, pB)) return *answer;
    return JudgeIsKinOf(pA, pB);
}

bool IsKinThroughLinkedPersons(const CPersonData* pA, const CPersonData* pB)
{
    if (const std::optional<bool> answer = RecordTest(EKind::IsKinThroughLinkedPersons, pA, pB)) return *answer;
    return JudgeIsKinThroughLinkedPersons(pA, pB);
}

bool IsParentsSibling(const CPersonData* pA, const CPersonData* pB, int nMode)
{
    if (const std::optional<bool> answer = RecordTest(EKind::IsParentsSibling, pA, pB, nMode)) return *answer;
    return JudgeIsParentsSibling(pA, pB, nMode);
}

int GetAbilityWithPersonalityBonus(const CPersonData* pPerson, int nAbility, int nEffectKind, int nPercent)
{
    if (!IsValidRecord(pPerson)) return 0;
    const long long nValue = pPerson->GetEffectiveAbility(nAbility);
    const long long nBonus = nValue * GetPersonalityEffectValue(pPerson, nEffectKind) * nPercent / 100;
    return static_cast<int>(nValue + nBonus);
}

void HandOverPostsAndItems(CPersonData* pPerson, CPersonData* pSuccessor)
{
    if (IsValidRecord(pPerson)) pPerson->HandOverItems(pSuccessor);
    Tell({SPersonServiceCall::EKind::HandOver, pPerson ? pPerson->GetPersonId() : 0,
          pSuccessor ? pSuccessor->GetPersonId() : 0});
}

int MovePersonsToFoothold(const qlib::ptr_list<CPersonData*>& persons, int nFootholdId)
{
    int nCount = 0;
    for (const CPersonData* const pPerson : persons) nCount += pPerson ? 1 : 0;
    const int nResult = MovePersonsToFootholdImpl(persons, nFootholdId);
    Tell({SPersonServiceCall::EKind::MovePersons, nFootholdId, nCount});
    return nResult;
}

bool ReassignFootholdGovernor(CFootholdData* pFoothold)
{
    if (!IsValidRecord(pFoothold)) return false;
    pFoothold->SetGovernor(pFoothold->ChooseGovernor());
    Tell({SPersonServiceCall::EKind::ReassignGovernor, pFoothold->GetFootholdId(), 0});
    return true;
}

IPersonServiceObserver* SetPersonServiceObserver(IPersonServiceObserver* pObserver)
{
    return std::exchange(g_pObserver, pObserver);
}
