#include "game/rules/persons/PostAssignment.h"

#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PersonalityData.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using post_assignment::kNoPost;
using worldbuild::HexIdAt;

constexpr int kForce = 3;
constexpr int kCity = 1;
constexpr int kRank = 4;
// The rank's post level: posts of a lower rank level are not handed out.
constexpr int kPostLevel = 10;

class CPostAssignmentTest : public worldbuild::CWorldBuilderTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CWorldBuilderTest::SetUp());
        m_world.Force(kForce);
        m_world.City(kCity, kForce, HexIdAt(40, 40));
        Force().SetRankId(kRank);
        Root().GetRank(kRank)->SetGrade(kPostLevel);
        // Every post below the force's level: the tests open the ones they
        // use.
        for (int nPost = 0; nPost <= record_ids::kMaxPost; ++nPost) Root().GetPost(nPost)->SetRankLevel(0);
    }
    CForceData& Force() const { return *Root().GetForce(kForce); }
    CPostData& Post(int nPost) const { return *Root().GetPost(nPost); }
    // A post open to the force, suiting the abilities named (none: all).
    CPostData& OpenPost(int nPost, std::initializer_list<int> abilities = {})
    {
        CPostData& post = Post(nPost);
        post.SetRankLevel(kPostLevel);
        for (const int n : abilities) post.SetAbilityBonus(n, 1);
        return post;
    }
    CPersonData& Officer(int nRecord, int nPersonId, std::initializer_list<int> abilities, int nPost = kNoPost)
    {
        CPersonData& person = m_world.Officer(nRecord, nPersonId, kForce, kCity);
        int n = 0;
        for (const int nValue : abilities) person.SetAbility(n++, nValue);
        person.SetPostId(nPost);
        person.SetAttachment(50);
        return person;
    }
    static qlib::ptr_list<CPersonData*> ListOf(std::initializer_list<CPersonData*> persons)
    {
        qlib::ptr_list<CPersonData*> list;
        for (CPersonData* const pPerson : persons) list.AppendToSharedList(pPerson);
        return list;
    }
    static std::vector<int> IdsOf(const qlib::ptr_list<CPersonData*>& list)
    {
        std::vector<int> ids;
        for (const CPersonData* const pPerson : list) ids.push_back(pPerson->GetPersonId());
        return ids;
    }
};

TEST_F(CPostAssignmentTest, APostChangeMovesLoyaltyByAQuarterOfTheGradeDifference)
{
    CPersonData& person = Officer(20, 100, {});
    struct SCase {
        int m_nOldGrade;
        int m_nNewGrade;
        int m_nLoyaltyChange;
    };
    const SCase cases[] = {
        {10, 30, 5}, {30, 10, -5}, {10, 13, 0}, {13, 10, 0}, {10, 17, 1}, {17, 10, -1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.m_nOldGrade << " -> " << c.m_nNewGrade);
        Post(5).SetGrade(c.m_nOldGrade);
        Post(6).SetGrade(c.m_nNewGrade);
        person.SetPostId(5);
        person.SetAttachment(50);
        EXPECT_EQ((PostChange{&person, 5, 6}.Apply()), 1);
        EXPECT_EQ(person.GetPostId(), 6);
        EXPECT_EQ(person.GetAttachment(), 50 + c.m_nLoyaltyChange);
    }
    // Loyalty is never taken below 0.
    Post(5).SetGrade(100);
    Post(6).SetGrade(0);
    person.SetAttachment(3);
    PostChange{&person, 5, 6}.Apply();
    EXPECT_EQ(person.GetAttachment(), 0);
    // An invalid new post changes nothing.
    EXPECT_EQ((PostChange{&person, 6, 0}.Apply()), 0);
    EXPECT_EQ(person.GetPostId(), 6);
    EXPECT_EQ((PostChange{nullptr, 6, 5}.Apply()), 0);
}

TEST_F(CPostAssignmentTest, DismissalMovesHoldersToNoPostByItsGrade)
{
    Post(5).SetGrade(10);
    Post(kNoPost).SetGrade(30);
    CPersonData& holder = Officer(20, 100, {}, 5);
    CPersonData& unposted = Officer(21, 101, {});
    qlib::ptr_list<CPersonData*> dismissed;
    DismissPostsOfPersons(ListOf({&holder, &unposted}), dismissed);
    EXPECT_EQ(IdsOf(dismissed), std::vector<int>{100});
    EXPECT_EQ(holder.GetPostId(), kNoPost);
    EXPECT_EQ(holder.GetAttachment(), 55);
    EXPECT_EQ(unposted.GetAttachment(), 50);
}

TEST_F(CPostAssignmentTest, OrderablePersonsAreNeitherRulerNorCaptiveAndStandInAFoothold)
{
    CPersonData& officer = Officer(20, 100, {});
    CPersonData& captive = Officer(21, 101, {});
    captive.SetStatus(person_status::kCaptive);
    CPersonData& away = Officer(22, 102, {});
    away.SetLocation(10, 1);
    qlib::ptr_list<CPersonData*> list = ListOf({&away});
    Force().CollectOrderablePersons(list);
    EXPECT_EQ(IdsOf(list), std::vector<int>{officer.GetPersonId()});
}

TEST_F(CPostAssignmentTest, UnpostedPersonsTakeOpenPostsByTheSuitingOrder)
{
    // 100 has the best total, 101 the best abilities 2 + 3, 102 the best
    // abilities 0 + 1.
    CPersonData& a = Officer(20, 100, {60, 60, 60, 60, 60});
    CPersonData& b = Officer(21, 101, {10, 10, 90, 90, 10});
    CPersonData& c = Officer(22, 102, {95, 95, 10, 10, 10});
    CPersonData& posted = Officer(23, 103, {100, 100, 100, 100, 100}, 40);
    OpenPost(5);           // suits no ability: by the total
    OpenPost(6, {4});      // suits only the fifth ability: never filled
    OpenPost(7, {2});      // abilities 2 + 3
    OpenPost(8, {0, 3});   // abilities 0 + 1 come first
    OpenPost(9);           // left over: the group is empty by then
    OpenPost(40);          // held by someone of the force
    Post(3).SetRankLevel(kPostLevel - 1); // below the rank's level
    qlib::ptr_list<CPersonData*> changed;
    Force().AutoAssignPosts(ListOf({&c, &b, &a, &posted}), true, changed);
    EXPECT_EQ(a.GetPostId(), 5);
    EXPECT_EQ(b.GetPostId(), 7);
    EXPECT_EQ(c.GetPostId(), 8);
    EXPECT_EQ(posted.GetPostId(), 40);
    EXPECT_EQ(IdsOf(changed), (std::vector<int>{100, 101, 102}));
}

TEST_F(CPostAssignmentTest, HoldersOnlyMoveToLowerPostIds)
{
    CPersonData& strong = Officer(20, 100, {90, 90, 90, 90, 90}, 30);
    CPersonData& weak = Officer(21, 101, {20, 20, 20, 20, 20}, 6);
    CPersonData& unposted = Officer(22, 102, {100, 100, 100, 100, 100});
    OpenPost(5);
    OpenPost(20);
    qlib::ptr_list<CPersonData*> changed;
    Force().AutoAssignPosts(ListOf({&strong, &weak, &unposted}), false, changed);
    // Post 5: strong (post 30 > 5). Post 20: weak holds post 6, below 20:
    // he stays.
    EXPECT_EQ(strong.GetPostId(), 5);
    EXPECT_EQ(weak.GetPostId(), 6);
    EXPECT_EQ(unposted.GetPostId(), kNoPost);
    EXPECT_EQ(IdsOf(changed), std::vector<int>{100});
}

TEST_F(CPostAssignmentTest, SpecialKindPostsGoOnlyToSpecialKindForces)
{
    CPersonData& person = Officer(20, 100, {50, 50, 50, 50, 50});
    OpenPost(5).SetPostFlags(1);
    OpenPost(6);
    ASSERT_FALSE(Force().IsOfKingdom6());
    qlib::ptr_list<CPersonData*> changed;
    Force().AutoAssignPosts(ListOf({&person}), true, changed);
    EXPECT_EQ(person.GetPostId(), 6);
    // Without a valid rank nothing is handed out.
    person.SetPostId(kNoPost);
    Force().SetRankId(0);
    Force().AutoAssignPosts(ListOf({&person}), true, changed);
    EXPECT_EQ(person.GetPostId(), kNoPost);
}

TEST_F(CPostAssignmentTest, TheAutomaticReassignmentHandsEveryPostOutAfresh)
{
    // The weaker officer holds the better post; after the reassignment the
    // stronger one has it and the weaker one the next.
    CPersonData& weak = Officer(20, 100, {10, 10, 10, 10, 10}, 5);
    CPersonData& strong = Officer(21, 101, {90, 90, 90, 90, 90}, 9);
    OpenPost(5);
    OpenPost(9);
    qlib::ptr_list<CPersonData*> changed;
    ReassignPostsAutomatically(&Force(), changed);
    EXPECT_EQ(strong.GetPostId(), 5);
    EXPECT_EQ(weak.GetPostId(), 9);
    EXPECT_EQ(IdsOf(changed), (std::vector<int>{100, 101, 101, 100}));
    ReassignPostsAutomatically(nullptr, changed);
    EXPECT_EQ(changed.Size(), 4u);
}

} // namespace
