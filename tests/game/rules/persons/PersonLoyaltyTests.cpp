#include "game/rules/persons/PersonLoyalty.h"

#include "game/data/records/ForceData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/services/random/Random.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using worldbuild::CWorldBuilderTest;

constexpr int kRulerId = worldbuild::kRulerIdBase + 3;
constexpr int kNewRulerId = worldbuild::kRulerIdBase + 4;

// Force 3 (ruler 1003) with the officer person 101 at city 1; force 4
// (ruler 1004) is the leader's new force. The year is 200, month 6.
class CLoyaltyTest : public CWorldBuilderTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CWorldBuilderTest::SetUp());
        m_world.Force(3);
        m_world.Force(4);
        m_world.Date(200, 6);
        ClearForcedRandomResults();
    }
    void TearDown() override
    {
        ClearForcedRandomResults();
        CWorldBuilderTest::TearDown();
    }
    CPersonData& Ruler() const { return *Root().FindPerson(kRulerId); }
    CPersonData& NewRuler() const { return *Root().FindPerson(kNewRulerId); }
    // An officer of force 3 standing in city 1, with compatibility 0 like
    // both rulers, loyalty 50, family 1 (the rulers have none).
    CPersonData& Officer(int nRecord, int nStatus = person_status::kLastServing, int nForce = 3)
    {
        CPersonData& person = m_world.Person(nRecord, 100 + nRecord, nStatus, nForce);
        person.SetLocation(worldbuild::kHomeCity, 1);
        person.SetAttachment(50);
        person.SetFamilyId(1);
        return person;
    }
};

TEST_F(CLoyaltyTest, BaseLoyaltyOfRulersTiesAndTheFormula)
{
    CPersonData& person = Officer(1);
    CForceData* const pForce = Root().GetForce(3);
    struct Case {
        const char* m_pszWhy;
        std::function<void()> m_setup;
        bool m_bAmbition;
        int m_nLoyalty;
    };
    const Case cases[] = {
        {"gap 75, charm 0, other family, higher prestige: 100 - 25", [] {}, false, 75},
        {"gap 60 counts as 50", [&] { person.SetCompatibility(15); }, false, 75},
        {"gap 10", [&] { person.SetCompatibility(65); }, false, 95},
        {"ruler's charm 70 adds 5", [&] { Ruler().SetAbility(4, 70); }, false, 80},
        {"dislikes the ruler", [&] { person.SetDislikedPerson(0, kRulerId); }, false, 60},
        {"no family on either side counts as one family", [&] { person.SetFamilyId(0); }, false, 80},
        {"the same doctrine", [&] { person.SetDoctrineId(2), Ruler().SetDoctrineId(2); }, false, 78},
        {"prestige not above the ruler's", [&] { person.SetRuleCounter(CPersonData::kPrestigeCounter, 0); }, false,
         78},
        {"ambition above fidelity, counted", [&] { person.SetRuleCounter(CPersonData::kAmbitionCounter, 11); }, true,
         75 - 6},
        {"ambition above fidelity, not counted", [&] { person.SetRuleCounter(CPersonData::kAmbitionCounter, 11); },
         false, 75},
        {"ambition of 300 takes it to 0", [&] { person.SetRuleCounter(CPersonData::kAmbitionCounter, 300); }, true,
         0},
        {"likes the ruler, even disliking him too",
         [&] { person.SetLikedPerson(0, kRulerId), person.SetDislikedPerson(0, kRulerId); }, false, 120},
        {"the ruler's spouse", [&] { person.SetPartner(kRulerId); }, false, 150},
        {"the ruler's sworn sibling", [&] { person.SetKinGroup(kRulerId), Ruler().SetKinGroup(kRulerId); }, false,
         150},
        {"a ruler", [&] { person.SetStatus(person_status::kRuler); }, false, 250},
    };
    for (const Case& c : cases) {
        person.SetStatus(person_status::kLastServing);
        person.SetCompatibility(0);
        Ruler().SetCompatibility(75);
        Ruler().SetAbility(4, 0);
        Ruler().SetKinGroup(0);
        Ruler().SetDoctrineId(0);
        person.SetDoctrineId(0);
        person.SetFamilyId(1);
        person.SetPartner(0);
        person.SetKinGroup(0);
        person.SetLikedPerson(0, 0);
        person.SetDislikedPerson(0, 0);
        person.SetRuleCounter(CPersonData::kPrestigeCounter, 1);
        person.SetRuleCounter(CPersonData::kAmbitionCounter, 0);
        c.m_setup();
        EXPECT_EQ(ComputeBaseLoyalty(&person, pForce, c.m_bAmbition), c.m_nLoyalty) << c.m_pszWhy;
    }
    person.SetStatus(person_status::kRuler);
    EXPECT_EQ(ComputeBaseLoyalty(&person, nullptr, false), 250) << "whatever force is passed";
    person.SetStatus(person_status::kLastServing);
    person.SetFamilyId(0);
    EXPECT_EQ(ComputeBaseLoyalty(&person, Root().GetForce(9), false), 100) << "no ruler: gap 0, capped";
}

TEST_F(CLoyaltyTest, LeaveChanceFromLoyaltyGapLikingAndFidelity)
{
    CPersonData& person = Officer(1);
    struct Case {
        int m_nLoyalty;
        int m_nGap;
        bool m_bLikes;
        int m_nFidelity;
        int m_nChance;
    };
    const Case cases[] = {
        {100, 0, false, 0, 0},  {100, 0, false, -10, 10}, {50, 75, false, 0, 51},
        {50, 75, true, 0, 41},  {50, 75, true, 20, 21},   {0, 75, false, -20, 120},
        {0, 0, false, 200, 0},
    };
    for (const Case& c : cases) {
        person.SetAttachment(c.m_nLoyalty);
        Ruler().SetCompatibility(c.m_nGap);
        person.SetLikedPerson(0, c.m_bLikes ? kRulerId : 0);
        person.SetRuleCounter(CPersonData::kFidelityCounter, c.m_nFidelity);
        EXPECT_EQ(ComputeLeaveChance(&person), c.m_nChance) << c.m_nLoyalty << " " << c.m_nGap << " " << c.m_bLikes
                                                            << " " << c.m_nFidelity;
    }
    EXPECT_EQ(ComputeLeaveChance(nullptr), 0);
}

TEST_F(CLoyaltyTest, MonthlyLeavingRollOnlyPastItsGates)
{
    CPersonData& person = Officer(1);
    CPersonData& parent = Officer(2);
    struct Case {
        const char* m_pszWhy;
        std::function<void()> m_setup;
        bool m_bLeaves;
    };
    const Case cases[] = {
        {"a plain officer of low loyalty", [] {}, true},
        {"a governor", [&] { person.SetStatus(3); }, false},
        {"loyalty 86", [&] { person.SetAttachment(86); }, false},
        {"loyalty 85, served three years", [&] { person.SetAttachment(85), person.SetEntryYear(197); }, true},
        {"loyalty 70, served two years, month 6", [&] { person.SetAttachment(70), person.SetEntryYear(198); }, false},
        {"loyalty 70, served two years, month 7",
         [&] { person.SetAttachment(70), person.SetEntryYear(198), m_world.Date(200, 7); }, true},
        {"the ruler's spouse", [&] { person.SetPartner(kRulerId); }, false},
        {"the ruler's sworn sibling", [&] { person.SetKinGroup(kRulerId), Ruler().SetKinGroup(kRulerId); }, false},
        {"the ruler's child of his family", [&] { person.SetLinkedPersons(kRulerId, 0), person.SetFamilyId(0); },
         false},
        {"the ruler's child of another family", [&] { person.SetLinkedPersons(kRulerId, 0); }, true},
        {"the ruler's parent of his family", [&] { Ruler().SetLinkedPersons(0, 101), person.SetFamilyId(0); },
         false},
        {"standing in an area", [&] { person.SetLocation(10, 1); }, false},
        {"standing in an army unit", [&] { person.SetLocation(27, 1); }, false},
        {"standing in a gate", [&] { person.SetLocation(worldbuild::kHomeGate, 1); }, true},
    };
    (void)parent;
    for (const Case& c : cases) {
        person.SetStatus(person_status::kLastServing);
        person.SetAttachment(50);
        person.SetEntryYear(200);
        person.SetPartner(0);
        person.SetKinGroup(0);
        person.SetFamilyId(1);
        person.SetLinkedPersons(0, 0);
        person.SetLocation(worldbuild::kHomeCity, 1);
        Ruler().SetKinGroup(0);
        Ruler().SetLinkedPersons(0, 0);
        m_world.Date(200, 6);
        c.m_setup();
        ClearForcedRandomResults();
        ASSERT_TRUE(QueueForcedRandomResult(0)); // any positive chance succeeds
        EXPECT_EQ(RollLeaveForce(&person), c.m_bLeaves) << c.m_pszWhy;
    }
    person.SetAttachment(85);
    person.SetEntryYear(190);
    person.SetRuleCounter(CPersonData::kFidelityCounter, 100);
    ClearForcedRandomResults();
    ASSERT_TRUE(QueueForcedRandomResult(0));
    EXPECT_FALSE(RollLeaveForce(&person)) << "a leave chance of 0 never fires";
}

TEST_F(CLoyaltyTest, JoiningALeaderTakesTheFirstRuleThatApplies)
{
    CPersonData& person = Officer(1);
    CPersonData& leader = Officer(2, 2);
    CPersonData& friendOf = Officer(3);
    const int kLeaderId = 102;
    CForceData* const pNewForce = Root().GetForce(4);
    struct Case {
        const char* m_pszWhy;
        std::function<void()> m_setup;
        bool m_bJoins;
    };
    // Without a setup the decision rolls: loyalty 80, gap 10 more to the new
    // ruler, the same doctrine (none): 80 + 10 + 5 = 95.
    const Case cases[] = {
        {"sworn sibling of his ruler and of the leader",
         [&] { person.SetKinGroup(kRulerId), Ruler().SetKinGroup(kRulerId), leader.SetKinGroup(kRulerId); }, false},
        {"his ruler's child", [&] { person.SetLinkedPersons(kRulerId, 0); }, false},
        {"the leader's spouse", [&] { person.SetPartner(kLeaderId), person.SetDislikedPerson(0, kNewRulerId); }, true},
        {"of a higher status than the leader", [&] { person.SetStatus(2), leader.SetStatus(3); }, false},
        {"dislikes his ruler", [&] { person.SetDislikedPerson(0, kRulerId); }, true},
        {"a sworn sibling in his own force", [&] { person.SetKinGroup(103), friendOf.SetKinGroup(103); }, false},
        {"a sworn sibling in the new force",
         [&] { person.SetKinGroup(103), friendOf.SetKinGroup(103), friendOf.SetDistrictId(4); }, true},
        {"likes his ruler and the new one", [&] { person.SetLikedPerson(0, kRulerId), person.SetLikedPerson(1, kNewRulerId); },
         false},
        {"likes the new ruler", [&] { person.SetLikedPerson(1, kNewRulerId); }, true},
        {"dislikes the leader", [&] { person.SetDislikedPerson(0, kLeaderId); }, false},
        {"loyalty below 50", [&] { person.SetAttachment(49); }, true},
        {"loyalty 79 without fidelity", [&] { person.SetAttachment(79); }, false},
        {"loyalty 76 with fidelity 16", [&] { person.SetAttachment(76), person.SetRuleCounter(1, 16); }, true},
        {"likes the leader: the loyalty tests are skipped", [&] { person.SetAttachment(60), person.SetLikedPerson(0, kLeaderId); },
         true},
        {"dislikes the new ruler: straight to the roll", [&] { person.SetAttachment(60), person.SetDislikedPerson(0, kNewRulerId); },
         true},
    };
    for (const Case& c : cases) {
        for (CPersonData* const p : {&person, &leader, &friendOf, &Ruler()}) {
            p->SetKinGroup(0);
            p->SetPartner(0);
            p->SetLinkedPersons(0, 0);
            for (int n = 0; n < 8; ++n) p->SetLikedPerson(n, 0), p->SetDislikedPerson(n, 0);
        }
        person.SetStatus(person_status::kLastServing);
        leader.SetStatus(2);
        friendOf.SetDistrictId(3);
        person.SetAttachment(80);
        person.SetRuleCounter(1, 0);
        Ruler().SetCompatibility(0);
        NewRuler().SetCompatibility(10);
        c.m_setup();
        ClearForcedRandomResults();
        ASSERT_TRUE(QueueForcedRandomResult(0));
        EXPECT_EQ(DecideToJoinLeader(&person, &leader, pNewForce), c.m_bJoins) << c.m_pszWhy;
    }

    // The roll itself: 80 + 10 + 5 = 95.
    person.SetAttachment(80);
    person.SetRuleCounter(1, 0);
    leader.SetStatus(2);
    ClearForcedRandomResults();
    ASSERT_TRUE(QueueForcedRandomResult(94));
    EXPECT_TRUE(DecideToJoinLeader(&person, &leader, pNewForce));
    ASSERT_TRUE(QueueForcedRandomResult(95));
    EXPECT_FALSE(DecideToJoinLeader(&person, &leader, pNewForce));
    person.SetDoctrineId(3); // the doctrine term goes: 90
    ASSERT_TRUE(QueueForcedRandomResult(90));
    EXPECT_FALSE(DecideToJoinLeader(&person, &leader, pNewForce));
    NewRuler().SetCompatibility(40); // the gap term is capped at 15: 95
    ASSERT_TRUE(QueueForcedRandomResult(94));
    EXPECT_TRUE(DecideToJoinLeader(&person, &leader, pNewForce));
}

TEST_F(CLoyaltyTest, SuccessionTestsKeepRelativesAndListedHeirs)
{
    CPersonData& ruler = Ruler();
    CPersonData& candidate = Officer(1);
    CPersonData& heir = m_world.Person(2, 133, person_status::kUnaffiliated, 0);
    CPersonData& stranger = m_world.Person(3, 134, person_status::kLastServing, 4);
    struct Case {
        const char* m_pszWhy;
        std::function<void()> m_setup;
        std::function<bool(const CPersonData*, const CPersonData*)> m_test;
        const CPersonData* m_pCandidate;
        bool m_bKept;
    };
    const Case cases[] = {
        {"child of the same family", [&] { candidate.SetLinkedPersons(0, kRulerId), candidate.SetFamilyId(0); },
         IsSameFamilyChildOf, &candidate, true},
        {"child of another family", [&] { candidate.SetLinkedPersons(0, kRulerId); }, IsSameFamilyChildOf, &candidate,
         false},
        {"sibling", [&] { candidate.SetLinkedPersons(9, 0), ruler.SetLinkedPersons(9, 0); }, IsSiblingOf, &candidate,
         true},
        {"serving child", [&] { candidate.SetLinkedPersons(kRulerId, 0); }, IsServingRelativeOf, &candidate, true},
        {"serving relative of the same family",
         [&] { candidate.SetFamilyId(5), ruler.SetFamilyId(5); }, IsServingRelativeOf, &candidate, true},
        {"relative serving another force", [&] { stranger.SetLinkedPersons(kRulerId, 0); }, IsServingRelativeOf,
         &stranger, false},
        {"free relative", [&] { heir.SetPartner(kRulerId); }, IsServingRelativeOf, &heir, true},
        {"no family on either side is no relative", [&] { candidate.SetFamilyId(0); }, IsServingRelativeOf,
         &candidate, false},
        {"sworn sibling", [&] { candidate.SetKinGroup(kRulerId), ruler.SetKinGroup(kRulerId); }, IsSwornSiblingOf,
         &candidate, true},
        {"spouse", [&] { candidate.SetPartner(kRulerId); }, IsSpouseOf, &candidate, true},
        {"the ruler's spouse is not his", [&] { ruler.SetPartner(101); }, IsSpouseOf, &candidate, false},
        {"a listed heir", [] {}, IsListedHeir, &heir, true},
        {"not listed", [] {}, IsListedHeir, &stranger, false},
        {"liked by the ruler", [&] { ruler.SetLikedPerson(0, 101); }, IsLikedBy, &candidate, true},
        {"liking the ruler", [&] { candidate.SetLikedPerson(0, kRulerId); }, IsLikedBy, &candidate, false},
    };
    for (const Case& c : cases) {
        for (CPersonData* const p : {&candidate, &heir, &stranger, &ruler}) {
            p->SetKinGroup(0);
            p->SetPartner(0);
            p->SetLinkedPersons(0, 0);
            p->SetLikedPerson(0, 0);
        }
        candidate.SetFamilyId(1);
        ruler.SetFamilyId(0);
        c.m_setup();
        EXPECT_EQ(c.m_test(c.m_pCandidate, &ruler), c.m_bKept) << c.m_pszWhy;
    }
}

} // namespace
