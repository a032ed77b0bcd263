#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/forces/ForceFates.h"
#include "game/services/random/Random.h"
#include "tests/support/RuleRecorders.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using worldbuild::CWorldBuilderTest;
using worldbuild::HexIdAt;

constexpr int kForce = 3;
constexpr int kRuler = worldbuild::kRulerIdBase + kForce;
constexpr int kNewForce = 38;
constexpr int kRebel = 101;
constexpr int kExcluded = 120;

// Force 3 rules cities 1, 2 and 4; its ruler lives in city 1. The rebel
// governs city 2 and is discontented: ambition 20, fidelity 0, loyalty 60
// (chance 5 + 75 - 60 = 20 per cent without an excluded person).
class IndependenceTest : public CWorldBuilderTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CWorldBuilderTest::SetUp());
        ClearForcedRandomResults();
        SetRandomSeed(12345);
        m_world.Date(200, 5, 1);
        m_world.Force(kForce);
        m_world.City(1, kForce, HexIdAt(10, 10));
        m_world.City(2, kForce, HexIdAt(20, 10));
        m_world.City(4, kForce, HexIdAt(30, 10));
        m_world.Area(1, 1, HexIdAt(10, 12));
        m_world.Area(2, 2, HexIdAt(20, 12));
        m_world.Area(4, 4, HexIdAt(30, 12));
        Place(Person(kRuler), 1);
        Governor(kRebel, 2);
        m_world.Officer(kExcluded, kExcluded, kForce, 1);
    }
    void TearDown() override
    {
        ClearForcedRandomResults();
        CWorldBuilderTest::TearDown();
    }

    CPersonData& Person(int nId) const { return *Root().FindPerson(nId); }
    CForceData& Force() const { return *Root().GetForce(kForce); }
    static void Place(CPersonData& person, int nCity)
    {
        person.SetHomeFoothold(worldbuild::kHomeCity, nCity);
        person.SetLocation(worldbuild::kHomeCity, nCity);
    }
    CPersonData& Governor(int nId, int nCity)
    {
        CPersonData& person = m_world.Officer(nId, nId, kForce, nCity);
        person.SetStatus(person_status::kGovernor);
        Traits(person, 0, 60, 20);
        for (int n = 0; n < 5; ++n) person.SetAbility(n, 50);
        // No force record is kept for his family: a rebel takes force 38.
        person.SetFamilyId(77);
        return person;
    }
    CPersonData& Officer(int nId, int nCity)
    {
        CPersonData& person = m_world.Officer(nId, nId, kForce, nCity);
        Traits(person, 0, 90, 0);
        return person;
    }
    static void Traits(CPersonData& person, int nFidelity, int nLoyalty, int nAmbition)
    {
        person.SetRuleCounter(CPersonData::kFidelityCounter, nFidelity);
        person.SetAttachment(nLoyalty);
        person.SetRuleCounter(CPersonData::kAmbitionCounter, nAmbition);
    }
    // The check with the roll forced to succeed (or to draw nRoll).
    int Try(CPersonData* pExcluded, int nRoll = 0)
    {
        QueueForcedRandomResult(nRoll);
        return Force().TryIndependence(pExcluded);
    }
    bool Rebelled(int nId) const { return Person(nId).GetForceId() == kNewForce; }

    worldbuild::CRecordingRuleDialogs m_dialogs;
    worldbuild::CRecordingRulePresentation m_presentation;
};

TEST_F(IndependenceTest, AForceOfTwoCitiesNeverRebels)
{
    Root().GetCity(4)->SetDistrictId(0);
    ASSERT_EQ(Force().CountCities(), 2);
    EXPECT_EQ(Try(&Person(kExcluded)), 0);
    EXPECT_FALSE(Rebelled(kRebel));
    EXPECT_EQ(CountForcedRandomResults(), 1) << "no roll is taken";
}

// With an excluded person (+15) every candidate's chance is above 0 and
// the forced roll succeeds: who is a candidate decides.
TEST_F(IndependenceTest, CandidatesAreDiscontentedHeadsAndGovernors)
{
    struct Case {
        const char* pszWhat;
        int nFidelity, nLoyalty, nAmbition;
        bool bDislikesRuler;
        int nCompatibility; // the ruler's is 0
        bool bRebels;
    };
    const Case cases[] = {
        {"fidelity / 4 + loyalty = 90 is content", 40, 80, 20, false, 0, false},
        {"89 is not", 40, 79, 20, false, 0, true},
        {"neither ambitious, hostile nor far apart", 0, 60, 9, false, 0, false},
        {"dislikes the ruler", 0, 60, 9, true, 0, true},
        {"compatibility gap 11", 0, 60, 9, false, 11, true},
        {"compatibility gap 10", 0, 60, 9, false, 10, false},
    };
    for (const Case& c : cases) {
        ASSERT_NO_FATAL_FAILURE(TearDown());
        ASSERT_NO_FATAL_FAILURE(SetUp());
        CPersonData& rebel = Person(kRebel);
        Traits(rebel, c.nFidelity, c.nLoyalty, c.nAmbition);
        if (c.bDislikesRuler) rebel.SetDislikedPerson(0, kRuler);
        rebel.SetCompatibility(c.nCompatibility);
        EXPECT_EQ(Try(&Person(kExcluded)), c.bRebels ? 1 : 0) << c.pszWhat;
        EXPECT_EQ(Rebelled(kRebel), c.bRebels) << c.pszWhat;
    }
}

TEST_F(IndependenceTest, KinOfficersAndTheBusyAreNoCandidates)
{
    struct Case {
        const char* pszWhat;
        void (*prepare)(CPersonData& rebel);
    };
    const Case cases[] = {
        {"a plain officer", [](CPersonData& rebel) { rebel.SetStatus(person_status::kOfficer); }},
        {"the ruler's spouse", [](CPersonData& rebel) { rebel.SetPartner(kRuler); }},
        {"the ruler's child", [](CPersonData& rebel) { rebel.SetLinkedPersons(kRuler, 0); }},
        {"not in a city", [](CPersonData& rebel) { rebel.SetLocation(static_cast<int>(ELocationType::Area), 2); }},
    };
    for (const Case& c : cases) {
        ASSERT_NO_FATAL_FAILURE(TearDown());
        ASSERT_NO_FATAL_FAILURE(SetUp());
        c.prepare(Person(kRebel));
        EXPECT_EQ(Try(&Person(kExcluded)), 0) << c.pszWhat;
        EXPECT_FALSE(Rebelled(kRebel)) << c.pszWhat;
    }
}

TEST_F(IndependenceTest, TheChanceIsAmbitionLessFidelityAndLoyalty)
{
    // 20 / 4 + 75 - 0 - 60 = 20: a draw of 19 succeeds, 20 fails.
    EXPECT_EQ(Try(nullptr, 20), 0);
    EXPECT_FALSE(Rebelled(kRebel));
    EXPECT_EQ(Try(nullptr, 19), 1);
    EXPECT_TRUE(Rebelled(kRebel));
}

TEST_F(IndependenceTest, WhoDislikesTheRulerRebelsFirstThenTheLeastLoyal)
{
    CPersonData& hostile = Governor(102, 4);
    Traits(hostile, 0, 70, 20);
    hostile.SetDislikedPerson(0, kRuler);
    EXPECT_EQ(Try(&Person(kExcluded)), 1);
    EXPECT_TRUE(Rebelled(102));
    EXPECT_FALSE(Rebelled(kRebel));
}

TEST_F(IndependenceTest, TheRebelFoundsAForceAtHisHomeAndTheCameraComesBack)
{
    EXPECT_EQ(Force().RunIndependence(&Person(kRebel), nullptr), 1);
    const CForceData& rebels = *Root().GetForce(kNewForce);
    EXPECT_EQ(rebels.GetRulerId(), kRebel);
    EXPECT_EQ(Root().GetCity(2)->GetForceId(), kNewForce);
    EXPECT_EQ(rebels.GetRelation(kForce), 0);
    EXPECT_EQ(Force().GetRelation(kNewForce), 0);
    const auto& calls = m_presentation.Calls();
    const auto Has = [&calls](const worldbuild::SRuleCall& call) {
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    };
    EXPECT_TRUE(Has({"FocusMapCameraOnHex", {HexIdAt(20, 10), force_fates::kIndependenceCameraWait, 1}}));
    EXPECT_TRUE(Has({"ShowEventPicture", {24}}));
    EXPECT_TRUE(Has({"SetMapCameraView", {}}));
}

// The rebel's spouse and sworn kin always go with him. Anyone else goes
// only when he and the rebel have each other in their DISLIKED lists (and
// his join decision agrees): mutual liking is not enough.
TEST_F(IndependenceTest, FollowersAreKinSpouseAndMutualDislikes)
{
    CPersonData& rebel = Person(kRebel);
    CPersonData& spouse = Officer(102, 1);
    spouse.SetPartner(kRebel);
    CPersonData& sworn = Officer(103, 1);
    sworn.SetKinGroup(kRebel);
    rebel.SetKinGroup(kRebel);
    CPersonData& mutualDislike = Officer(104, 1);
    mutualDislike.SetDislikedPerson(0, kRuler);
    mutualDislike.SetDislikedPerson(1, kRebel);
    rebel.SetDislikedPerson(0, 104);
    CPersonData& oneSided = Officer(105, 1);
    oneSided.SetDislikedPerson(0, kRuler);
    oneSided.SetDislikedPerson(1, kRebel);
    CPersonData& mutualLike = Officer(106, 1);
    mutualLike.SetDislikedPerson(0, kRuler);
    mutualLike.SetLikedPerson(0, kRebel);
    rebel.SetLikedPerson(0, 106);
    CPersonData& atHome = Officer(107, 2);

    ASSERT_EQ(Force().RunIndependence(&rebel, nullptr), 1);
    for (const CPersonData* const pFollower : {&spouse, &sworn, &mutualDislike}) {
        EXPECT_EQ(pFollower->GetForceId(), kNewForce) << pFollower->GetPersonId();
        EXPECT_GE(pFollower->GetAttachment(), 85) << pFollower->GetPersonId();
        EXPECT_EQ(pFollower->GetHomeFootholdId(), 2) << pFollower->GetPersonId();
    }
    for (const CPersonData* const pStayer : {&oneSided, &mutualLike}) {
        EXPECT_EQ(pStayer->GetForceId(), kForce) << pStayer->GetPersonId();
    }
    // Whoever else lived in the seized city finds a seat of his own force.
    EXPECT_EQ(atHome.GetForceId(), kForce);
    EXPECT_NE(atHome.GetHomeFootholdId(), 2);
}

TEST_F(IndependenceTest, TheTurnStepGivesEveryOrdinaryForceItsChance)
{
    QueueForcedRandomResult(0);
    EXPECT_EQ(RunIndependenceStep(), 1);
    EXPECT_TRUE(Rebelled(kRebel));
}

} // namespace
