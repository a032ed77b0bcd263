#include "game/rules/persons/PostAssignment.h"

#include "game/data/records/ForceData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PersonalityData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

using namespace post_assignment;

namespace {

CPostData* PostById(int nPostId)
{
    const CGorvData* const pRoot = GetGorvData();
    return pRoot ? pRoot->GetPost(nPostId) : nullptr;
}

bool HasNoPost(const CPersonData& person)
{
    return person.GetPostId() == kNoPost;
}

// The three keys of the candidate orders: the total of the five abilities,
// abilities 0 + 1, abilities 2 + 3 (the stored abilities, no bonuses).
int AbilityTotal(const CPersonData& person)
{
    int nTotal = 0;
    for (int n = 0; n < kAbilityCount; ++n) nTotal += person.GetAbility(n);
    return nTotal;
}
int FirstPairTotal(const CPersonData& person)
{
    return person.GetAbility(0) + person.GetAbility(1);
}
int SecondPairTotal(const CPersonData& person)
{
    return person.GetAbility(2) + person.GetAbility(3);
}

enum ECopy { kByTotal, kByFirstPair, kBySecondPair, kCopyCount };

// One group of persons in its three orders, each descending by its key
// with equal keys by the lower person id.
class CCandidateGroup {
public:
    explicit CCandidateGroup(const std::vector<CPersonData*>& persons)
    {
        static const std::array<std::function<int(const CPersonData&)>, kCopyCount> kKeys = {
            AbilityTotal, FirstPairTotal, SecondPairTotal};
        for (int nCopy = 0; nCopy < kCopyCount; ++nCopy) {
            std::vector<CPersonData*> sorted = persons;
            const auto& key = kKeys[static_cast<std::size_t>(nCopy)];
            std::stable_sort(sorted.begin(), sorted.end(), [&key](const CPersonData* pA, const CPersonData* pB) {
                const int nA = key(*pA);
                const int nB = key(*pB);
                if (nA != nB) return nA > nB;
                return pA->GetPersonId() < pB->GetPersonId();
            });
            for (CPersonData* const pPerson : sorted) m_copies[static_cast<std::size_t>(nCopy)].AppendToSharedList(pPerson);
        }
    }
    bool IsEmpty() const { return m_copies[kByTotal].IsEmpty(); }
    const qlib::ptr_list<CPersonData*>& Copy(int nCopy) const { return m_copies[static_cast<std::size_t>(nCopy)]; }
    void Remove(CPersonData* pPerson)
    {
        for (qlib::ptr_list<CPersonData*>& copy : m_copies) copy.Remove(pPerson);
    }

private:
    std::array<qlib::ptr_list<CPersonData*>, kCopyCount> m_copies;
};

// The copy that suits the post by its aptitude bytes: the ability total
// when it suits no ability or all five; the first pair when it suits
// ability 0 or 1; else the second pair when it suits ability 2 or 3; -1 for
// a post that suits only the fifth ability.
int CopyForPost(const CPostData& post)
{
    unsigned nMask = 0;
    for (int n = 0; n < kAbilityCount; ++n) {
        if (post.GetAbilityBonus(n) != 0) nMask |= 1u << n;
    }
    if (nMask == 0 || nMask == 0x1fu) return kByTotal;
    if ((nMask & 0x3u) != 0) return kByFirstPair;
    if ((nMask & 0xcu) != 0) return kBySecondPair;
    return -1;
}

} // namespace

int PostChange::Apply() const
{
    const CPostData* const pOld = PostById(m_nOldPost);
    const CPostData* const pNew = PostById(m_nNewPost);
    if (!IsValidRecord(m_pPerson) || !pOld || !IsValidRecord(pNew)) return 0;
    m_pPerson->SetPostId(std::clamp(m_nNewPost, 0, record_ids::kMaxPost));
    // Integer division truncates towards zero: -7 / 4 loses 1.
    const int nDelta = (pNew->GetGrade() - pOld->GetGrade()) / kGradeStepsPerLoyalty;
    m_pPerson->SetAttachment(std::clamp(m_pPerson->GetAttachment() + nDelta, 0, kMaxStoredLoyalty));
    return 1;
}

void DismissPostsOfPersons(const qlib::ptr_list<CPersonData*>& persons, qlib::ptr_list<CPersonData*>& dismissed)
{
    for (CPersonData* const pPerson : persons) {
        if (!pPerson || HasNoPost(*pPerson)) continue;
        const int nPost = pPerson->GetPostId() > record_ids::kMaxPost ? 0 : pPerson->GetPostId();
        PostChange{pPerson, nPost, kNoPost}.Apply();
        dismissed.AppendToSharedList(pPerson);
    }
}

CPersonData* FindPostCandidate(const CForceData* pForce, const qlib::ptr_list<CPersonData*>& candidates,
                               const CPostData& post, bool bOnlyUnposted)
{
    if (!pForce) return nullptr;
    for (const CPersonData* const pHolder : pForce->GetPersonRange(0)) {
        if (pHolder && pHolder->GetPostId() == post.GetId()) return nullptr;
    }
    for (CPersonData* const pPerson : candidates) {
        if (!pPerson) continue;
        if (bOnlyUnposted ? HasNoPost(*pPerson) : pPerson->GetPostId() > post.GetId()) return pPerson;
    }
    return nullptr;
}

void CForceData::CollectOrderablePersons(qlib::ptr_list<CPersonData*>& list) const
{
    list.ClearSharedList();
    if (!IsValid()) return;
    for (CPersonData* const pPerson : GetPersonRange(0)) {
        if (!pPerson || !pPerson->IsInFoothold()) continue;
        if (pPerson->HasStatus(person_status::kRuler) || pPerson->HasStatus(person_status::kCaptive)) continue;
        list.AppendToSharedList(pPerson);
    }
}

void CForceData::AutoAssignPosts(const qlib::ptr_list<CPersonData*>& persons, bool bOnlyUnposted,
                                 qlib::ptr_list<CPersonData*>& changed) const
{
    const CGorvData* const pRoot = GetGorvData();
    const CRankData* const pRank = GetRank();
    if (!pRoot || !IsValidRecord(pRank) || persons.IsEmpty()) return;

    std::vector<CPersonData*> unposted;
    std::vector<CPersonData*> posted;
    for (CPersonData* const pPerson : persons) {
        if (pPerson) (HasNoPost(*pPerson) ? unposted : posted).push_back(pPerson);
    }
    CCandidateGroup group(bOnlyUnposted ? unposted : posted);
    const bool bSpecialKind = IsOfKingdom6();

    for (int nPostId = 0; nPostId <= record_ids::kMaxPost && !group.IsEmpty(); ++nPostId) {
        const CPostData* const pPost = pRoot->GetPost(nPostId);
        if (!IsValidRecord(pPost) || nPostId == kNoPost) continue;
        if (pPost->GetRankLevel() < pRank->GetPostLevel()) continue;
        if (pPost->IsSpecialKindPost() != bSpecialKind) continue;
        const int nCopy = CopyForPost(*pPost);
        if (nCopy < 0) continue;
        CPersonData* const pChosen = FindPostCandidate(this, group.Copy(nCopy), *pPost, bOnlyUnposted);
        if (!pChosen) continue;
        PostChange{pChosen, pChosen->GetPostId(), nPostId}.Apply();
        changed.AppendToSharedList(pChosen);
        group.Remove(pChosen);
    }
}

void ReassignPostsAutomatically(const CForceData* pForce, qlib::ptr_list<CPersonData*>& changed)
{
    if (!IsValidRecord(pForce)) return;
    qlib::ptr_list<CPersonData*> persons;
    pForce->CollectOrderablePersons(persons);
    DismissPostsOfPersons(persons, changed);
    pForce->AutoAssignPosts(persons, true, changed);
}
