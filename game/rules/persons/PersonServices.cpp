#include "game/rules/persons/PersonServices.h"

#include "game/data/world/GorvData.h"
#include "game/rules/persons/PersonRelations.h"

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

const CPersonData* FindPersonById(int nPersonId)
{
    const CGorvData* const pRoot = GetGorvData();
    return pRoot && nPersonId >= 1 ? pRoot->FindPerson(nPersonId) : nullptr;
}

// The rank value of a person's post; a valid post outranks none (-1 here).
int PostRank(const CPersonData& person)
{
    const CGorvData* const pRoot = GetGorvData();
    const CPostData* const pPost = pRoot ? pRoot->GetPost(person.GetPostId()) : nullptr;
    return IsValidRecord(pPost) ? pPost->GetCommandLimit() : -1;
}

// The stand-ins' judgements; they call each other unrecorded.

bool JudgeIsKinOf(const CPersonData* pA, const CPersonData* pB)
{
    return SharesKinGroup(pA, pB) || SharesLinkedPerson(pA, pB);
}

bool JudgeRelationTestA(const CPersonData* pA, const CPersonData* pB)
{
    return AreTwoValidPersons(pA, pB) && (IsSameForceAs(pA, pB) || JudgeIsKinOf(pA, pB));
}

bool JudgeRelationTestB(const CPersonData* pA, const CPersonData* pB)
{
    return JudgeRelationTestA(pB, pA);
}

bool JudgeRelationTestC(const CPersonData* pA, const CPersonData* pB)
{
    if (!IsValidRecord(pA) || !IsValidRecord(pB)) return false;
    if (!IsSameForceAs(pA, pB)) return true;
    const bool bRulerA = pA->GetStatus() == person_status::kRuler;
    const bool bRulerB = pB->GetStatus() == person_status::kRuler;
    if (bRulerA != bRulerB) return bRulerA;
    const int nRankA = PostRank(*pA);
    const int nRankB = PostRank(*pB);
    if (nRankA < 0 || nRankB < 0) return nRankA >= 0 || nRankB < 0;
    return nRankA <= nRankB;
}

bool JudgeRefersToPerson(const CPersonData* pPerson, const CPersonData* pOther)
{
    if (!pPerson || !pOther) return false;
    const int nPartner = pPerson->GetPartner();
    return nPartner >= 1 && nPartner <= record_ids::kMaxPersonId && nPartner == pOther->GetPersonId();
}

bool JudgeIsKinThroughLinkedPersons(const CPersonData* pA, const CPersonData* pB)
{
    if (!AreTwoValidPersons(pA, pB)) return false;
    for (const int nLinked : {pA->GetFirstLinkedPerson(), pA->GetSecondLinkedPerson()}) {
        const CPersonData* const pLinked = FindPersonById(nLinked);
        if (pLinked && pLinked != pB && JudgeIsKinOf(pLinked, pB)) return true;
    }
    return false;
}

bool JudgeLinkedPersonAgeTest(const CPersonData* pA, const CPersonData* pB, int nMode)
{
    if (!AreTwoValidPersons(pA, pB)) return false;
    const CPersonData* pLinked = FindPersonById(pA->GetFirstLinkedPerson());
    if (!pLinked || !JudgeIsKinOf(pLinked, pB)) pLinked = FindPersonById(pA->GetSecondLinkedPerson());
    if (!pLinked || !JudgeIsKinOf(pLinked, pB)) return false;
    if (nMode == 1) return IsBornBefore(pB, pLinked);
    if (nMode == 2) return IsBornAfter(pB, pLinked);
    return true;
}

} // namespace

using EKind = SPersonServiceCall::EKind;

bool RelationTestA(const CPersonData* pA, const CPersonData* pB)
{
    if (const std::optional<bool> answer = RecordTest(EKind::RelationTestA, pA, pB)) return *answer;
    return JudgeRelationTestA(pA, pB);
}

bool RelationTestB(const CPersonData* pA, const CPersonData* pB)
{
    if (const std::optional<bool> answer = RecordTest(EKind::RelationTestB, pA, pB)) return *answer;
    return JudgeRelationTestB(pA, pB);
}

bool RelationTestC(const CPersonData* pA, const CPersonData* pB)
{
    if (const std::optional<bool> answer = RecordTest(EKind::RelationTestC, pA, pB)) return *answer;
    return JudgeRelationTestC(pA, pB);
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

bool LinkedPersonAgeTest(const CPersonData* pA, const CPersonData* pB, int nMode)
{
    if (const std::optional<bool> answer = RecordTest(EKind::LinkedPersonAgeTest, pA, pB, nMode)) return *answer;
    return JudgeLinkedPersonAgeTest(pA, pB, nMode);
}

int GetAbilityWithPersonalityBonus(const CPersonData* pPerson, int nAbility, int nEffectKind, int nPercent)
{
    if (!IsValidRecord(pPerson)) return 0;
    const long long nBonus = static_cast<long long>(pPerson->GetAbility(nAbility)) *
                             GetPersonalityEffectValue(pPerson, nEffectKind) * nPercent / 100;
    return pPerson->GetEffectiveAbility(nAbility) + static_cast<int>(nBonus);
}

std::uint32_t GetMerit(const CPersonData* pPerson)
{
    if (!IsValidRecord(pPerson)) return 0;
    return static_cast<std::uint32_t>(pPerson->GetEffectiveAbilityTotal());
}

void HandOverPostsAndItems(CPersonData* pPerson, CPersonData* pSuccessor)
{
    Tell({SPersonServiceCall::EKind::HandOver, pPerson ? pPerson->GetPersonId() : 0,
          pSuccessor ? pSuccessor->GetPersonId() : 0});
}

void MovePersonsToFoothold(const qlib::ptr_list<CPersonData*>& persons, int nFootholdId)
{
    int nCount = 0;
    for (CPersonData* const pPerson : persons) {
        if (!pPerson) continue;
        ++nCount;
        if (nFootholdId >= record_ids::kFirstGateFootholdId) {
            const int nGate = nFootholdId - record_ids::kGateFootholdIdOffset;
            pPerson->SetHomeFoothold(static_cast<int>(ELocationType::Gate), nGate);
            pPerson->SetLocation(static_cast<int>(ELocationType::Gate), nGate);
        } else {
            pPerson->SetHomeFoothold(static_cast<int>(ELocationType::City), nFootholdId);
            pPerson->SetLocation(static_cast<int>(ELocationType::City), nFootholdId);
        }
    }
    Tell({SPersonServiceCall::EKind::MovePersons, nFootholdId, nCount});
}

bool ReassignFootholdGovernor(CFootholdData* pFoothold)
{
    if (!IsValidRecord(pFoothold)) return false;
    Tell({SPersonServiceCall::EKind::ReassignGovernor, pFoothold->GetFootholdId(), 0});
    return true;
}

IPersonServiceObserver* SetPersonServiceObserver(IPersonServiceObserver* pObserver)
{
    return std::exchange(g_pObserver, pObserver);
}
