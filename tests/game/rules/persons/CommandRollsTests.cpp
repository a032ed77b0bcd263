#include "game/rules/persons/CommandRolls.h"

#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/ItemData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GameData.h"
#include "game/data/world/GorvData.h"
#include "game/services/random/Random.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using worldbuild::CWorldBuilderTest;
using worldbuild::HexIdAt;

constexpr int kRecruiterRulerId = worldbuild::kRulerIdBase + 3;
constexpr int kTargetRulerId = worldbuild::kRulerIdBase + 5;
constexpr int kAreaId = 10;
constexpr int kAreaCode = 10; // the area kind of a location
const int kCityHex = HexIdAt(30, 30);

// The recruiter 101 (charm 50, search ability 50) serves force 3; the
// target 102 is an officer of force 5, which holds city 1 with area 10.
// Every compatibility is 0, so no gap enters the rate.
class CCommandRollsTest : public CWorldBuilderTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CWorldBuilderTest::SetUp());
        m_world.Force(3);
        m_world.Force(5);
        m_world.Force(7);
        m_world.City(1, 5, kCityHex);
        m_world.Area(kAreaId, 1, kCityHex);
        Hex(kCityHex).SetForceId(5);
        m_pRecruiter = &m_world.Person(1, 101, person_status::kOfficer, 3);
        m_pRecruiter->SetAbility(4, 50);
        m_pRecruiter->SetAbility(3, 50);
        m_pTarget = &m_world.Person(2, 102, person_status::kOfficer, 5);
        m_pTarget->SetAttachment(50);
        ClearForcedRandomResults();
    }
    void TearDown() override
    {
        ClearForcedRandomResults();
        CWorldBuilderTest::TearDown();
    }
    CPersonData& Recruiter() const { return *m_pRecruiter; }
    CPersonData& Target() const { return *m_pTarget; }
    CPersonData* m_pRecruiter = nullptr;
    CPersonData* m_pTarget = nullptr;
};

TEST_F(CCommandRollsTest, TiesDecideWithoutARollInTheirOrder)
{
    struct Case {
        const char* m_pszWhy;
        std::function<void()> m_setup;
        bool m_bAccepted;
    };
    const Case cases[] = {
        {"a grudge against the recruiting ruler beats being his sworn sibling",
         [&] {
             Target().SetKinGroup(kRecruiterRulerId);
             Target().SetGrudgePersonId(kRecruiterRulerId);
         },
         false},
        {"the head of his sworn group is the recruiter", [&] { Target().SetKinGroup(101); }, true},
        {"the ruler of a force with cities stays", [&] { Target().SetStatus(person_status::kRuler); }, false},
        {"his spouse is the recruiter", [&] { Target().SetPartner(101); }, true},
        {"his spouse is the recruiter but a parent serves a third force",
         [&] {
             Target().SetPartner(101);
             m_world.Person(3, 103, person_status::kOfficer, 7);
             Target().SetLinkedPersons(103, 0);
         },
         false},
        {"his spouse serves his own force",
         [&] {
             m_world.Person(3, 103, person_status::kOfficer, 5);
             Target().SetPartner(103);
         },
         false},
        {"he dislikes the recruiter", [&] { Target().SetDislikedPerson(0, 101); }, false},
        {"a captive whose parent serves the recruiter's force, whatever his loyalty",
         [&] {
             Target().SetStatus(person_status::kCaptive);
             Target().SetAttachment(100);
             m_world.Person(3, 103, person_status::kOfficer, 3);
             Target().SetLinkedPersons(0, 103);
         },
         true},
        {"loyalty 96 with fidelity 0 refuses outright", [&] { Target().SetAttachment(96); }, false},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        c.m_setup();
        int nRoll = -1;
        EXPECT_EQ(RollEmployment(&Target(), &Recruiter(), &nRoll), c.m_bAccepted) << c.m_pszWhy;
        EXPECT_EQ(nRoll, -1) << c.m_pszWhy << ": decided without a roll";
        EXPECT_EQ(ComputeEmploymentRate(&Target(), &Recruiter(), 0), -1) << c.m_pszWhy;
    }
}

TEST_F(CCommandRollsTest, LoyaltyNinetyFiveStillGoesToTheRoll)
{
    Target().SetAttachment(95);
    int nRoll = -1;
    RollEmployment(&Target(), &Recruiter(), &nRoll);
    EXPECT_GE(nRoll, 0) << "the rule of 95 refuses only above 95";
    EXPECT_LT(nRoll, 100);
}

TEST_F(CCommandRollsTest, RateFromCharmLoyaltyAndFidelity)
{
    // P = 3 x 50 / 5 + 0 - 50 x ((D + 4) / 2 + 18) x 5 / 100 + 45 + roll % 5.
    struct Case {
        int m_nFidelity;
        int m_nRoll;
        int m_nRate;
    };
    const Case cases[] = {
        {0, 0, 25},   // D 0: 50 x 20 x 5 / 100 = 50; P = 25
        {0, 37, 27},  // only the remainder 2 of the roll enters
        {0, 40, 25},
        {-20, 0, 45}, // D -4: loss 45, P 30, x 1.5
        {-15, 0, 39}, // D -3: P 30, x 1.3
        {-10, 0, 30}, // D -2: (D + 4) / 2 = 1, loss 47, P 28, x 1.1 = 30.8
        {-25, 0, 30}, // D -5: factor 1 again
    };
    for (const Case& c : cases) {
        Target().SetRuleCounter(CPersonData::kFidelityCounter, c.m_nFidelity);
        EXPECT_EQ(ComputeEmploymentRate(&Target(), &Recruiter(), c.m_nRoll), c.m_nRate)
            << "fidelity " << c.m_nFidelity << ", roll " << c.m_nRoll;
    }
}

TEST_F(CCommandRollsTest, FreeAndCaptivePersonsLoyaltyAndLowCharm)
{
    // A free person shows the recruiter 70 under the game's setting 2 and
    // no fidelity: loss 70 x 20 x 5 / 100 = 70, P = 30 - 70 + 45 = 5.
    Target().SetStatus(person_status::kUnaffiliated);
    Target().SetRuleCounter(CPersonData::kFidelityCounter, -20);
    EXPECT_EQ(ComputeEmploymentRate(&Target(), &Recruiter(), 0), 5);
    // Charm below 30 counts as 30 (18 for the first term).
    Recruiter().SetAbility(4, 10);
    EXPECT_EQ(ComputeEmploymentRate(&Target(), &Recruiter(), 0), 0) << "P = 18 - 70 + 45 < 0";
    EXPECT_EQ(GetFreePersonLoyalty(0), 60);
    EXPECT_EQ(GetFreePersonLoyalty(1), 65);
    EXPECT_EQ(GetFreePersonLoyalty(2), 70);
    EXPECT_EQ(GetFreePersonLoyalty(3), 70);
}

TEST_F(CCommandRollsTest, RollIsSeededPassedThroughAndWrittenBack)
{
    int nFirst = -1;
    int nSecond = -1;
    const bool bFirst = RollEmployment(&Target(), &Recruiter(), &nFirst);
    const bool bSecond = RollEmployment(&Target(), &Recruiter(), &nSecond);
    EXPECT_EQ(nFirst, nSecond) << "same recruiter, target and day: same draw";
    EXPECT_EQ(bFirst, bSecond);

    // A passed roll is used as it stands: 37 against its rate of 27 fails,
    // 24 against 29 (remainder 4) succeeds; both are handed back.
    int nGiven = 37;
    EXPECT_FALSE(RollEmployment(&Target(), &Recruiter(), &nGiven));
    EXPECT_EQ(nGiven, 37);
    nGiven = 24;
    EXPECT_TRUE(RollEmployment(&Target(), &Recruiter(), &nGiven));
    EXPECT_EQ(nGiven, 24);
}

// The searcher 101 (search ability 50) looks in area 10 of city 1.
TEST_F(CCommandRollsTest, PersonSearchRateAndCandidates)
{
    int nRoll = 5;
    EXPECT_EQ(RollSearchForPerson(&Recruiter(), Root().GetArea(kAreaId), &nRoll), nullptr);
    EXPECT_EQ(nRoll, 5) << "no candidate: no roll";

    CPersonData& hidden = m_world.Person(4, 104, person_status::kAppearedWithoutForce, 0);
    hidden.SetLocation(kAreaCode, kAreaId);
    // One candidate: rate = 50 x 2 x sqrt(100) / 30 = 33.
    nRoll = 32;
    EXPECT_EQ(RollSearchForPerson(&Recruiter(), Root().GetArea(kAreaId), &nRoll), &hidden);
    nRoll = 33;
    EXPECT_EQ(RollSearchForPerson(&Recruiter(), Root().GetArea(kAreaId), &nRoll), nullptr);
    EXPECT_EQ(nRoll, 33);

    // A person in the city on the area's hex counts for the area; a person
    // of another status does not.
    hidden.SetLocation(worldbuild::kHomeCity, 1);
    nRoll = 0;
    EXPECT_EQ(RollSearchForPerson(&Recruiter(), Root().GetArea(kAreaId), &nRoll), &hidden);
    hidden.SetStatus(person_status::kUnaffiliated);
    nRoll = 0;
    EXPECT_EQ(RollSearchForPerson(&Recruiter(), Root().GetArea(kAreaId), &nRoll), nullptr);
    EXPECT_EQ(nRoll, 0);

    nRoll = -1;
    RollSearchForPerson(&Recruiter(), Root().GetArea(kAreaId), &nRoll);
    EXPECT_EQ(nRoll, -1);
}

TEST_F(CCommandRollsTest, TreasureBands)
{
    CAreaData* const pArea = Root().GetArea(kAreaId);
    IGameData* pFound = nullptr;
    int nKind = -5;
    int nRoll = -1;
    EXPECT_FALSE(RollSearchForTreasure(&Recruiter(), pArea, &pFound, &nKind, &nRoll));
    EXPECT_EQ(nRoll, -1) << "nothing lies there: no draw";
    EXPECT_EQ(nKind, 0);

    CGemData* const pGem = Root().GetGem(4);
    pGem->SetSlot(2, kAreaId, 1, 5);
    // Only a gem: the bands are 0, 0, 0 and roll 0 picks the empty band of
    // other items, so the search fails without handing the roll back.
    ASSERT_TRUE(QueueForcedRandomResult(0));
    EXPECT_FALSE(RollSearchForTreasure(&Recruiter(), pArea, &pFound, &nKind, &nRoll));
    EXPECT_EQ(nRoll, -1);
    // Roll 1 picks the gems: rate 50 x sqrt(100) / 90 = 5.
    nRoll = 1;
    EXPECT_TRUE(RollSearchForTreasure(&Recruiter(), pArea, &pFound, &nKind, &nRoll));
    EXPECT_EQ(pFound, pGem);
    EXPECT_EQ(nKind, static_cast<int>(DataTypeCode::Gem));
    nRoll = 5;
    EXPECT_FALSE(RollSearchForTreasure(&Recruiter(), pArea, &pFound, &nKind, &nRoll));
    EXPECT_EQ(nRoll, 5);
    EXPECT_EQ(pFound, nullptr);

    // A gem slot without its flag cannot be found.
    pGem->SetSlot(2, kAreaId, 0, 5);
    nRoll = 1;
    EXPECT_FALSE(RollSearchForTreasure(&Recruiter(), pArea, &pFound, &nKind, &nRoll));
}

TEST_F(CCommandRollsTest, TreasureItemsAndTheRareKinds)
{
    CAreaData* const pArea = Root().GetArea(kAreaId);
    CItemData* const pPlain = Root().GetItem(7);
    ASSERT_TRUE(CItemData::SetHolder(pPlain, 0, kAreaId, CItemData::kLyingInArea, false));
    CItemData* const pRare = Root().GetItem(8);
    ASSERT_TRUE(CItemData::SetHolder(pRare, 0, kAreaId, CItemData::kLyingInArea, false));
    pRare->SetSearchKind(13);
    CItemData* const pElsewhere = Root().GetItem(9);
    ASSERT_TRUE(CItemData::SetHolder(pElsewhere, 0, kAreaId + 1, CItemData::kLyingInArea, false));

    IGameData* pFound = nullptr;
    int nKind = 0;
    int nRoll = 0;
    EXPECT_TRUE(RollSearchForTreasure(&Recruiter(), pArea, &pFound, &nKind, &nRoll)) << "rate 5 for one item";
    EXPECT_EQ(pFound, pPlain);
    EXPECT_EQ(nKind, static_cast<int>(DataTypeCode::Item));

    // Rolls 61..70 pick the kind-13 band; its rate is a fifth and needs a
    // searcher's force of five cities, else the roll is spent.
    nRoll = 61;
    EXPECT_FALSE(RollSearchForTreasure(&Recruiter(), pArea, &pFound, &nKind, &nRoll));
    EXPECT_EQ(nRoll, 61);
    // Above 70 with no kind-12 item: the gem band, empty.
    nRoll = 71;
    EXPECT_FALSE(RollSearchForTreasure(&Recruiter(), pArea, &pFound, &nKind, &nRoll));
}

TEST_F(CCommandRollsTest, SearchForAnAmount)
{
    CAreaData* const pArea = Root().GetArea(kAreaId);
    int nAmount = -1;
    ASSERT_TRUE(QueueForcedRandomResult(99)); // the percent roll fails
    EXPECT_FALSE(Recruiter().RollSearchAmount(pArea, &nAmount));
    EXPECT_EQ(nAmount, 0);

    ASSERT_TRUE(QueueForcedRandomResult(0)); // succeeds
    ASSERT_TRUE(QueueForcedRandomResult(2)); // 1 + 2 times the ability
    ASSERT_TRUE(QueueForcedRandomResult(7)); // plus 7
    EXPECT_TRUE(Recruiter().RollSearchAmount(pArea, &nAmount));
    EXPECT_EQ(nAmount, 50 * 3 + 7);
}

} // namespace
