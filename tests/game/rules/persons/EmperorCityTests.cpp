#include "game/data/archive/WorldData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/persons/CaptiveTreatment.h"
#include "game/rules/persons/EmperorCity.h"
#include "tests/support/RuleRecorders.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using worldbuild::CWorldBuilderTest;
using worldbuild::HexIdAt;

constexpr int kEmperorId = 4500;
constexpr int kCityLocation = 5;

// Force 3 has just taken city 1 from force 4; the emperor stands in it.
// Forces 5 and 6 look on. Person 2300 is an officer of force 3.
class CEmperorCityTest : public CWorldBuilderTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CWorldBuilderTest::SetUp());
        m_world.Force(3);
        m_world.Force(4);
        m_pCity = &m_world.City(1, 3, HexIdAt(10, 10));
        m_world.City(2, 4, HexIdAt(30, 10));
        m_world.City(5, 5, HexIdAt(50, 10));
        m_world.City(6, 6, HexIdAt(70, 10));
        m_pEmperor = &m_world.Person(1400, kEmperorId, person_status::kUnaffiliated, 0);
        m_pEmperor->SetLocation(kCityLocation, 1);
        m_world.World().SetFocusPersonId(kEmperorId);
        m_pOfficer = &m_world.Officer(1300, 2300, 3, 1);
        m_pOfficer->SetAttachment(50);
        Regard(*m_pOfficer, 10);
        for (const int nForce : {5, 6}) m_world.Force(nForce).Relation(3, 50);
        Regard(Ruler(5), 10);
        Regard(Ruler(6), 10);
    }
    CPersonData& Ruler(int nForce) { return *Root().FindPerson(m_world.Force(nForce).RulerId()); }
    static void Regard(CPersonData& person, int nValue) { person.SetRuleCounter(captives::kRegardCounter, nValue); }
    int Capture() { return ResolveEmperorCityCaptured(m_pCity, &m_world.Force(4).Record()); }
    int Friendship(int nFrom, int nTo) { return m_world.Force(nFrom).Record().GetRelation(nTo); }

    CCityData* m_pCity = nullptr;
    CPersonData* m_pEmperor = nullptr;
    CPersonData* m_pOfficer = nullptr;
};

TEST_F(CEmperorCityTest, ACaptureOfAnotherCityChangesNothing)
{
    m_pEmperor->SetLocation(kCityLocation, 2);
    worldbuild::CRecordingRuleDialogs dialogs;
    EXPECT_EQ(Capture(), 0);
    EXPECT_EQ(m_world.World().GetFocusPersonId(), kEmperorId);
    EXPECT_TRUE(dialogs.Calls().empty());
    m_world.World().SetFocusPersonId(0);
    EXPECT_EQ(Capture(), 0);
}

TEST_F(CEmperorCityTest, TitleSixTakesTheFirstOutcomeWithoutAsking)
{
    m_world.SetPlayerForce(3);
    m_world.Force(3).Record().SetKingdomId(6);
    worldbuild::CRecordingRuleDialogs dialogs;
    EXPECT_EQ(Capture(), 1);
    const auto& calls = dialogs.Calls();
    EXPECT_TRUE(std::none_of(calls.begin(), calls.end(),
                             [](const worldbuild::SRuleCall& call) { return call.m_name == "OpenYesNoMessageDialog"; }));
    EXPECT_EQ(m_world.World().GetFocusPersonId(), 0);
    EXPECT_FALSE(IsValidRecord(m_world.World().GetFocusPersonForce()));
    // Those of the force who regard him lose attachment; the onlookers'
    // friendship towards the force and back falls by 20.
    EXPECT_EQ(m_pOfficer->GetAttachment(), 40);
    EXPECT_EQ(Friendship(5, 3), 30);
    EXPECT_EQ(Friendship(3, 5), 30);
    EXPECT_EQ(Friendship(6, 3), 30);
}

TEST_F(CEmperorCityTest, ThePlayerChoosesTheOutcome)
{
    m_world.SetPlayerForce(3);
    {
        worldbuild::CRecordingRuleDialogs dialogs;
        worldbuild::CRecordingRulePresentation presentation;
        dialogs.QueueAnswer(1);
        EXPECT_EQ(Capture(), 1);
        ASSERT_FALSE(dialogs.Messages().empty());
        EXPECT_EQ(dialogs.Messages().front().m_nMessageId, 10528);
        EXPECT_EQ(m_world.World().GetFocusPersonId(), kEmperorId) << "yes takes him in";
        EXPECT_EQ(m_pOfficer->GetAttachment(), 60);
        const auto& calls = presentation.Calls();
        EXPECT_NE(std::find(calls.begin(), calls.end(), worldbuild::SRuleCall{"ShowEventPicture", {45}}), calls.end());
    }
    worldbuild::CRecordingRuleDialogs dialogs;
    dialogs.QueueAnswer(0);
    EXPECT_EQ(Capture(), 1);
    EXPECT_EQ(m_world.World().GetFocusPersonId(), 0) << "no lets him go";
}

TEST_F(CEmperorCityTest, TheComputerFollowsItsRulersRegard)
{
    // A ruler of regard 10 takes him in: force 5 is pleased, force 6 whose
    // ruler dislikes him displeased.
    Regard(Ruler(3), 10);
    Ruler(6).SetDislikedPerson(0, Ruler(3).GetPersonId());
    EXPECT_EQ(Capture(), 1);
    EXPECT_EQ(m_world.World().GetFocusPersonId(), kEmperorId);
    EXPECT_EQ(Friendship(5, 3), 55);
    EXPECT_EQ(Friendship(3, 5), 55);
    EXPECT_EQ(Friendship(6, 3), 40);
    EXPECT_EQ(Friendship(4, 3), 0) << "the old owner is left out";

    // Below 10 the world stops tracking him.
    Regard(Ruler(3), 9);
    EXPECT_EQ(Capture(), 1);
    EXPECT_EQ(m_world.World().GetFocusPersonId(), 0);
}

class COfferServiceTest : public CEmperorCityTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CEmperorCityTest::SetUp());
        m_world.Paint(12, 10, {"A"}, {{'A', {1, 3, 7}}});
        m_world.Area(7, 1, HexIdAt(12, 10));
        m_pVolunteer = &m_world.Person(1401, 4501, person_status::kUnaffiliated, 0);
        m_pVolunteer->SetLocation(10, 7);
        m_world.SetPlayerForce(3);
    }
    CPersonData* m_pVolunteer = nullptr;
};

TEST_F(COfferServiceTest, ADeclinedOfferKeepsHimFreeForTwelveSteps)
{
    worldbuild::CRecordingRuleDialogs dialogs;
    dialogs.QueueAnswer(1);
    EXPECT_EQ(m_pVolunteer->OfferService(), 0);
    EXPECT_EQ(m_pVolunteer->GetStatus(), person_status::kUnaffiliated);
    EXPECT_EQ(m_pVolunteer->GetGrudgeMonths(), emperor_city::kRefusalCountdown);
    EXPECT_EQ(m_pVolunteer->GetGrudgePersonId(), Ruler(3).GetPersonId());
    EXPECT_EQ(dialogs.ShownMessages(), (std::vector<std::int32_t>{24528, 24590}));
}

TEST_F(COfferServiceTest, AnAcceptedOfferPlacesHimInTheCity)
{
    worldbuild::CRecordingRuleDialogs dialogs;
    dialogs.QueueAnswer(0);
    EXPECT_EQ(m_pVolunteer->OfferService(), 1);
    EXPECT_EQ(m_pVolunteer->GetStatus(), person_status::kOfficer);
    EXPECT_EQ(m_pVolunteer->GetDistrictId(), 3);
    EXPECT_EQ(dialogs.ShownMessages(), (std::vector<std::int32_t>{24528, 24541, 24561}));

    // Outside the player's ruler district nobody is asked.
    m_world.SetPlayerForce(5);
    CPersonData& other = m_world.Person(1402, 4502, person_status::kUnaffiliated, 0);
    other.SetLocation(10, 7);
    dialogs.Clear();
    EXPECT_EQ(other.OfferService(), 1);
    EXPECT_TRUE(dialogs.ShownMessages().empty());
}

} // namespace
