#include "game/rules/proposals/ProposalHandlers.h"

#include "tests/game/rules/proposals/ProposalTestWorld.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace proposaltest;
using worldbuild::SRuleCall;

constexpr int kRecomendPerson = 15;
constexpr int kBanquet = 16;
constexpr int kCurePerson = 17;
constexpr int kFreePrisoner = 18;
constexpr int kProposer = 110;

class CPersonnelProposalTest : public CProposalWorldTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CProposalWorldTest::SetUp());
        CPersonData& proposer = Officer(20, kProposer, 80);
        // Fully loyal: no guest of his own banquet.
        proposer.SetAttachment(100);
        Root().FindPerson(kRuler)->SetAttachment(100);
    }
    const CProposalHandler& Handler(int nKind) const { return GetProposalHandler(nKind); }
    CPersonData& Proposer() const { return *Root().FindPerson(kProposer); }
    CPersonData& Person(int nPersonId) const { return *Root().FindPerson(nPersonId); }
    bool TryPropose(int nKind, int nRecord = 1)
    {
        return Handler(nKind).TryPropose(Record(nRecord), Proposer(), Handler(nKind).GetCost());
    }
    void Execute(int nKind, int nRecord = 1) { Handler(nKind).Execute(Record(nRecord), &Proposer(), nullptr); }
    // A free person standing in an area.
    CPersonData& FreePerson(int nRecord, int nPersonId, int nArea)
    {
        CPersonData& person = m_world.Person(nRecord, nPersonId, person_status::kAppearedWithoutForce, 0);
        person.SetLocation(10, nArea);
        return person;
    }
};

// --- Recommendation ----------------------------------------------------------

TEST_F(CPersonnelProposalTest, RecruiterNeedsAbilityFourAboveSeventy)
{
    FreePerson(40, 300, kArea);
    Proposer().SetAbility(4, 70);
    ASSERT_EQ(Proposer().GetEffectiveAbility(4), 70);
    EXPECT_FALSE(TryPropose(kRecomendPerson));
    EXPECT_EQ(Record(1).GetKind(), 0);
    Proposer().SetAbility(4, 71);
    ASSERT_TRUE(TryPropose(kRecomendPerson));
    EXPECT_EQ(Record(1).GetParameter(3), static_cast<std::uint32_t>(kArea));
    EXPECT_EQ(Record(1).GetParameter(4), 300u);
    EXPECT_EQ(Record(1).GetParameter(1), 500u);
    EXPECT_EQ(Handler(kRecomendPerson).GetTargetHex(Record(1)), kAreaHex);
}

TEST_F(CPersonnelProposalTest, EachAreaAndEachPersonProposedOnce)
{
    FreePerson(40, 300, kArea);
    ASSERT_TRUE(TryPropose(kRecomendPerson, 1));
    // A second free person in the same area: the area is taken.
    FreePerson(41, 301, kArea);
    EXPECT_FALSE(TryPropose(kRecomendPerson, 2));
    // In another area he is proposed.
    Person(301).SetLocation(10, kFarArea);
    ASSERT_TRUE(TryPropose(kRecomendPerson, 2));
    EXPECT_EQ(Record(2).GetParameter(4), 301u);
    // A stored proposal naming the person blocks him in any area.
    ClearAllProposals();
    Person(301).SetStatus(person_status::kOutOfPlay);
    CProposalData& stored = Pending(2, kRecomendPerson, 111, 99);
    stored.SetParameter(4, 300);
    EXPECT_FALSE(TryPropose(kRecomendPerson, 1));
    stored.SetParameter(4, 299);
    EXPECT_TRUE(TryPropose(kRecomendPerson, 1));
}

TEST_F(CPersonnelProposalTest, DislikedPersonsAndOtherForcesAreasAreNotRecommended)
{
    FreePerson(40, 300, kArea);
    Proposer().SetDislikedPerson(0, 300);
    EXPECT_FALSE(TryPropose(kRecomendPerson));
    Proposer().SetDislikedPerson(0, 0);
    Hex(kAreaHex).SetForceId(kOther);
    EXPECT_FALSE(TryPropose(kRecomendPerson));
    Hex(kAreaHex).SetForceId(kPlayer);
    EXPECT_TRUE(TryPropose(kRecomendPerson));
}

TEST_F(CPersonnelProposalTest, RecommendationPlacesThePersonAtTheRulersCity)
{
    FreePerson(40, 300, kArea);
    ASSERT_TRUE(TryPropose(kRecomendPerson));
    Execute(kRecomendPerson);
    EXPECT_TRUE(Person(300).IsServing());
    EXPECT_EQ(Person(300).GetHomeFootholdId(), kCity);
    ASSERT_EQ(m_dialogs.Messages().size(), 1u);
    const worldbuild::SShownMessage& shown = m_dialogs.Messages()[0];
    EXPECT_EQ(shown.m_nMessageId, 20360);
    EXPECT_EQ(shown.m_nPersonId, kProposer);
    EXPECT_EQ(shown.m_params.m_persons[0], kProposer);
    EXPECT_EQ(shown.m_params.m_persons[1], kRuler);
    EXPECT_EQ(shown.m_params.m_persons[2], 300);
    EXPECT_EQ(shown.m_params.m_areas[0], kArea);
    EXPECT_TRUE(m_presentation.CallsNamed("ShowEventPicture").empty());
}

// --- Banquet -------------------------------------------------------------------

TEST_F(CPersonnelProposalTest, BanquetNeedsThreeGuests)
{
    Officer(21, 111).SetAttachment(98);
    Officer(22, 112).SetAttachment(50);
    CPersonData& ill = Officer(23, 113);
    ill.SetAttachment(60);
    ill.SetIllness(1);
    // No candidate: no random ranks are drawn.
    const std::int32_t nSeed = GetRandomSeed();
    EXPECT_FALSE(TryPropose(kBanquet));
    EXPECT_EQ(GetRandomSeed(), nSeed);
    ill.SetIllness(0);
    ASSERT_TRUE(TryPropose(kBanquet));
    EXPECT_EQ(Record(1).GetParameter(3), static_cast<std::uint32_t>(kCity));
    EXPECT_EQ(Handler(kBanquet).GetTargetHex(Record(1)), kCityHex);
}

TEST_F(CPersonnelProposalTest, BanquetRaisesNobodyAboveAHundred)
{
    Officer(21, 111).SetAttachment(98);
    Officer(22, 112).SetAttachment(50);
    Officer(23, 113).SetAttachment(0);
    ASSERT_TRUE(TryPropose(kBanquet));
    // Bonus 2 + 2 (the highest draw below 80 / 25 = 3).
    QueueForcedRandomResult(2);
    Execute(kBanquet);
    EXPECT_EQ(Person(111).GetAttachment(), 100);
    EXPECT_EQ(Person(112).GetAttachment(), 54);
    EXPECT_EQ(Person(113).GetAttachment(), 4);
    EXPECT_EQ(Proposer().GetAttachment(), 100);
    const std::vector<SRuleCall> pictures = {{"ShowEventPicture", {44}}, {"HideEventPicture", {}}};
    EXPECT_EQ(m_presentation.Calls(), pictures);
    ASSERT_EQ(m_dialogs.Messages().size(), 2u);
    EXPECT_EQ(m_dialogs.Messages()[0].m_nMessageId, 20368);
    EXPECT_EQ(m_dialogs.Messages()[0].m_params.m_footholds[0], kCity);
    const worldbuild::SShownMessage& count = m_dialogs.Messages()[1];
    EXPECT_EQ(count.m_dialog, "OpenMessageDialog");
    EXPECT_EQ(count.m_nMessageId, 20376);
    EXPECT_EQ(count.m_params.m_numbers[0], 3);
    EXPECT_EQ(count.m_params.m_persons[0], 0);
}

// --- Cure ------------------------------------------------------------------------

TEST_F(CPersonnelProposalTest, CureNeedsTheHealer)
{
    Officer(21, 111).SetIllness(1);
    Officer(22, 112).SetIllness(3);
    Root().FindPerson(kRuler)->SetIllness(3);
    EXPECT_FALSE(TryPropose(kCurePerson));
    m_world.Personality(70, 44, 1);
    Proposer().SetPersonality(2, 70);
    ASSERT_TRUE(TryPropose(kCurePerson));
    // The most ill first, the ruler before others.
    EXPECT_EQ(Record(1).GetParameter(3), static_cast<std::uint32_t>(kRuler));
    EXPECT_EQ(Record(1).GetParameter(1), 200u);
    ASSERT_TRUE(TryPropose(kCurePerson, 2));
    EXPECT_EQ(Record(2).GetParameter(3), 112u);
    Execute(kCurePerson, 2);
    EXPECT_EQ(Person(112).GetIllness(), 0);
    ASSERT_EQ(m_dialogs.Messages().size(), 1u);
    EXPECT_EQ(m_dialogs.Messages()[0].m_nMessageId, 20377);
    EXPECT_EQ(m_dialogs.Messages()[0].m_params.m_persons[2], 112);
    EXPECT_EQ(m_dialogs.Messages()[0].m_params.m_footholds[0], kCity);
    const std::vector<SRuleCall> pictures = {{"ShowEventPicture", {35}}, {"HideEventPicture", {}}};
    EXPECT_EQ(m_presentation.Calls(), pictures);
}

// --- Release of a captive ----------------------------------------------------------

class CFreePrisonerTest : public CPersonnelProposalTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CPersonnelProposalTest::SetUp());
        m_world.Force(kOther).Relation(kPlayer, 150);
        m_world.Force(kPlayer).Relation(kOther, 80);
    }
    CPersonData& Captive(int nRecord, int nPersonId, int nAbility)
    {
        CPersonData& person = m_world.Person(nRecord, nPersonId, person_status::kCaptive, kPlayer);
        person.SetHomeFoothold(worldbuild::kHomeCity, kCity);
        person.SetLocation(worldbuild::kHomeCity, kCity);
        person.SetCapturedFromForceId(kOther);
        for (int n = 0; n < 5; ++n) person.SetAbility(n, nAbility);
        return person;
    }
};

TEST_F(CFreePrisonerTest, ReleaseNeedsAbilityThreeAndRelation)
{
    Captive(50, 400, 40);
    Proposer().SetAbility(3, 50);
    EXPECT_FALSE(TryPropose(kFreePrisoner));
    Proposer().SetAbility(3, 51);
    m_world.Force(kOther).Relation(kPlayer, 100);
    EXPECT_FALSE(TryPropose(kFreePrisoner));
    m_world.Force(kOther).Relation(kPlayer, 101);
    ASSERT_TRUE(TryPropose(kFreePrisoner));
    EXPECT_EQ(Record(1).GetParameter(3), 400u);
    EXPECT_EQ(Record(1).GetParameter(4), static_cast<std::uint32_t>(kOther));
    EXPECT_EQ(Handler(kFreePrisoner).GetTargetHex(Record(1)), kOtherCityHex);
    // His force is taken while the proposal is stored.
    Captive(51, 401, 40);
    EXPECT_FALSE(TryPropose(kFreePrisoner, 2));
}

TEST_F(CFreePrisonerTest, TheWeakerCaptiveOfAForceFirst)
{
    Captive(50, 400, 60);
    Captive(51, 401, 30);
    Captive(52, 402, 45);
    ASSERT_TRUE(TryPropose(kFreePrisoner));
    EXPECT_EQ(Record(1).GetParameter(3), 401u);
}

TEST_F(CFreePrisonerTest, TheDialogShowsTheRelationBeforeTheGain)
{
    Captive(50, 400, 60);
    ASSERT_TRUE(TryPropose(kFreePrisoner));
    Execute(kFreePrisoner);
    ASSERT_FALSE(m_dialogs.Messages().empty());
    const worldbuild::SShownMessage& shown = m_dialogs.Messages()[0];
    EXPECT_EQ(shown.m_nMessageId, 20385);
    EXPECT_EQ(shown.m_params.m_numbers[0], 80);
    EXPECT_EQ(shown.m_params.m_persons[2], 400);
    EXPECT_EQ(shown.m_params.m_forces[0], kOther);
    EXPECT_EQ(shown.m_params.m_footholds[0], kOtherCity);
    // Gain 10 + total ability / 100.
    const int nGain = 10 + Person(400).GetTotalAbility(false) / 100;
    EXPECT_EQ(Root().GetForce(kPlayer)->GetRelation(kOther), 80 + nGain);
    EXPECT_FALSE(Person(400).HasStatus(person_status::kCaptive));
    // The log line stands at the home of the other force's ruler.
    EXPECT_EQ(LastLog().GetHexId(), kOtherCityHex);
    EXPECT_EQ(LastLog().GetPersonId(), kProposer);
}

} // namespace
