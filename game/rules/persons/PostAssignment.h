#pragma once
// The posts of a force handed out automatically: the post screens and the
// AI's post node collect the force's persons who can hold a post
// (CForceData::CollectOrderablePersons, declared with the force record),
// take their posts away (DismissPostsOfPersons) and give the posts out again
// (CForceData::AutoAssignPosts): every post the force's rank allows goes, in
// post order, to the best-suited person of the chosen group. A post change
// moves the person's loyalty by the difference in grade.

#include "engine/platform/memory/PtrList.h"

class CForceData;
class CPersonData;
class CPostData;

namespace post_assignment {

// Post 73 is "no post".
inline constexpr int kNoPost = 73;
// The loyalty change of a post change: (new grade - old grade) / 4.
inline constexpr int kGradeStepsPerLoyalty = 4;
// Loyalty is kept in a byte.
inline constexpr int kMaxStoredLoyalty = 255;

} // namespace post_assignment

// One post change of a person.
struct PostChange {
    CPersonData* m_pPerson = nullptr;
    int m_nOldPost = post_assignment::kNoPost;
    int m_nNewPost = post_assignment::kNoPost;

    // The person takes the new post (clamped to 0..145) and his loyalty
    // moves by (new grade - old grade) / 4, truncated towards zero, kept to
    // 0..255. 1 when done; 0 (nothing changes) when the person or the new
    // post is not valid, or the old post is not a record (no world).
    int Apply() const;
};

// For every listed person who holds a post (not 73): a post change from his
// post (ids above 145 read as post 0) to post 73, and the person appended to
// the out list.
void DismissPostsOfPersons(const qlib::ptr_list<CPersonData*>& persons, qlib::ptr_list<CPersonData*>& dismissed);

// The person of the candidate list who gets the post: none when the force is
// null or one of its persons already holds the post; otherwise the first
// candidate without a post (bOnlyUnposted) or whose post id is above the
// post's (no post counts as 73).
CPersonData* FindPostCandidate(const CForceData* pForce, const qlib::ptr_list<CPersonData*>& candidates,
                               const CPostData& post, bool bOnlyUnposted);

// The AI's automatic posts: the force's orderable persons lose their posts
// and every post is handed out afresh to those without one. The out list
// receives the dismissed persons, then those who got a post. Nothing for a
// force that is null or not valid.
void ReassignPostsAutomatically(const CForceData* pForce, qlib::ptr_list<CPersonData*>& changed);
