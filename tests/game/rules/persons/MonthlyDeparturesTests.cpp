// Monthly departures of officers, the decay of unattended areas and the
// district vacancy warning.

#include "game/rules/persons/MonthlyDepartures.h"

#include "game/data/archive/WorldData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PersonalityData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/orders/CmdActionIssue.h"
#include "game/services/random/Random.h"
#include "tests/support/CmdActionWorld.h"
#include "tests/support/RuleRecorders.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using worldbuild::HexIdAt;

constexpr int kPlayer = 3;
constexpr int kOther = 4;

class MonthlyDeparturesTest : public worldbuild::CWorldBuilderTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CWorldBuilderTest::SetUp());
        ClearForcedRandomResults();
        m_world.Force(kPlayer);
        m_world.Force(kOther);
        m_world.SetPlayerForce(kPlayer);
        m_world.City(1, kPlayer, HexIdAt(10, 10)).SetNeighbour(0, 2);
        m_world.City(2, kOther, HexIdAt(30, 10)).SetNeighbour(0, 1);
        // The cities' own areas, where those who leave go.
        m_world.Area(11, 1, HexIdAt(10, 10));
        m_world.Area(12, 2, HexIdAt(30, 10));
    }
    void TearDown() override
    {
        ClearForcedRandomResults();
        CWorldBuilderTest::TearDown();
    }
    // A discontented officer (loyalty 10) at home in the city, holding a
    // post of the grade given.
    CPersonData& Discontented(int nRecord, int nDistrict, int nCity, int nPost, int nGrade)
    {
        CPersonData& person = m_world.Officer(nRecord, 100 + nRecord, nDistrict, nCity);
        person.SetAttachment(10);
        person.SetPostId(nPost);
        Root().GetPost(nPost)->SetGrade(nGrade);
        return person;
    }
};

TEST_F(MonthlyDeparturesTest, NobodyLeavesInTheFirstEighteenTurns)
{
    CPersonData& officer = Discontented(20, kOther, 2, 30, 5);
    m_world.DateAfterTurns(200, 7, 18);
    ASSERT_TRUE(QueueForcedRandomResult(0));
    EXPECT_EQ(RunMonthlyDepartureStep(), 0);
    EXPECT_TRUE(officer.IsServing());

    m_world.DateAfterTurns(200, 8, 1);
    EXPECT_EQ(RunMonthlyDepartureStep(), 1);
    EXPECT_FALSE(officer.IsServing()) << "a computer force's officer leaves at once on a successful roll";
}

TEST_F(MonthlyDeparturesTest, ThePlayersOfficersLeaveOneByOneLowestPostsFirst)
{
    worldbuild::CRecordingRuleDialogs dialogs;
    worldbuild::CRecordingRulePresentation presentation;
    CPersonData& high = Discontented(20, kPlayer, 1, 30, 3);
    CPersonData& low = Discontented(21, kPlayer, 1, 31, 9);
    CPersonData& staying = Discontented(22, kPlayer, 1, 32, 9);
    staying.SetAttachment(90); // above 85: never rolls
    m_world.DateAfterTurns(200, 7, 19);
    ASSERT_TRUE(QueueForcedRandomResult(0));
    ASSERT_TRUE(QueueForcedRandomResult(0));
    const int nLogBefore = m_world.World().GetLogRingPosition();

    EXPECT_EQ(RunMonthlyDepartureStep(), 1);

    std::vector<std::int32_t> speakers;
    for (const worldbuild::SShownMessage& message : dialogs.Messages()) {
        EXPECT_EQ(message.m_nMessageId, monthly_departures::kMessageDeparture);
        EXPECT_EQ(message.m_params.m_persons[1], m_world.Force(kPlayer).RulerId());
        speakers.push_back(message.m_nPersonId);
    }
    EXPECT_EQ(speakers, (std::vector<std::int32_t>{low.GetPersonId(), high.GetPersonId()}));
    EXPECT_FALSE(high.IsServing());
    EXPECT_FALSE(low.IsServing());
    EXPECT_TRUE(staying.IsServing());
    EXPECT_EQ(m_world.World().GetLogRingPosition() - nLogBefore, 2);
    // Each scene: the sound, then the picture, hidden after the farewell.
    ASSERT_GE(presentation.Calls().size(), 3u);
    EXPECT_EQ(presentation.Calls()[0], (worldbuild::SRuleCall{"PlaySound", {6, worldbuild::kNoHex}}));
    EXPECT_EQ(presentation.Calls()[1], (worldbuild::SRuleCall{"ShowEventPicture", {9}}));
    EXPECT_EQ(presentation.Calls()[2], (worldbuild::SRuleCall{"HideEventPicture", {}}));
}

TEST_F(MonthlyDeparturesTest, UnattendedAreasDecayByTheirLevels)
{
    CCityData& city = *Root().GetCity(1);
    CAreaData& unattended = *Root().GetArea(11);
    CAreaData& attended = m_world.Area(2, 1, HexIdAt(11, 10));
    CPersonData& governor = m_world.Officer(20, 120, kPlayer, 1);
    attended.SetPerson(governor.GetPersonId());
    struct Case {
        int m_nValue1, m_nValue2, m_nOrder, m_nDraw, m_nOrderDraw;
        int m_nValue1After, m_nValue2After, m_nOrderAfter;
    };
    const Case cases[] = {
        {1000, 0, 50, 0, 0, 995, 0, 49},  // level 5 x 1, level 1 x 1 (at 0 it stays 0)
        {1000, 150, 50, 4, 4, 975, 140, 45}, // level 5 x 5, level 2 x 5
        {600, 100, 3, 2, 4, 588, 94, 0},    // order never below 0
    };
    for (const Case& c : cases) {
        for (CAreaData* pArea : {&unattended, &attended}) {
            pArea->SetValue1(c.m_nValue1);
            pArea->SetValue2(c.m_nValue2);
            pArea->SetPublicOrder(c.m_nOrder);
        }
        ASSERT_TRUE(QueueForcedRandomResult(c.m_nDraw));
        ASSERT_TRUE(QueueForcedRandomResult(c.m_nOrderDraw));
        EXPECT_EQ(city.DecayUnattendedAreas(), 1);
        EXPECT_EQ(unattended.GetValue1(), c.m_nValue1After);
        EXPECT_EQ(unattended.GetValue2(), c.m_nValue2After);
        EXPECT_EQ(unattended.GetPublicOrder(), c.m_nOrderAfter);
        EXPECT_EQ(attended.GetValue1(), c.m_nValue1) << "an assigned area loses nothing";
        EXPECT_EQ(attended.GetPublicOrder(), c.m_nOrder);
    }
    city.SetDistrictId(0);
    EXPECT_EQ(city.DecayUnattendedAreas(), 0) << "a city of no force";
    EXPECT_EQ(unattended.GetPublicOrder(), cases[2].m_nOrderAfter);
}

TEST_F(MonthlyDeparturesTest, EmptyingADistrictWarnsOnceAndTakesTheWarnerOut)
{
    worldbuild::CRecordingRuleDialogs dialogs;
    // District 3 holds its ruler and one officer; both move to district 4.
    CPersonData& officer = m_world.Officer(20, 120, kPlayer, 1);
    CDistrictData& source = *Root().GetDistrict(kPlayer);
    CDistrictData& target = *Root().GetDistrict(kOther);
    ASSERT_EQ(source.CountPersons(), 2);
    qlib::ptr_list<CPersonData*> moving;
    moving.AppendToSharedList(Root().FindPerson(m_world.Force(kPlayer).RulerId()));
    moving.AppendToSharedList(&officer);

    EXPECT_EQ(WarnDistrictVacancy(&source, &source, moving), 1) << "within the district nobody leaves";
    EXPECT_TRUE(dialogs.Messages().empty());

    EXPECT_EQ(WarnDistrictVacancy(&source, &target, moving), 0);
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].m_nMessageId, monthly_departures::kMessageVacancyWarning);
    EXPECT_EQ(moving.Size(), 1u) << "the speaker is taken out of the list";
    EXPECT_NE(dialogs.Messages()[0].m_nPersonId, 0);

    qlib::ptr_list<CPersonData*> one;
    one.AppendToSharedList(&officer);
    EXPECT_EQ(WarnDistrictVacancy(&source, &target, one), 1) << "the ruler stays";
    EXPECT_EQ(WarnDistrictVacancy(nullptr, &target, one), 0);
    EXPECT_EQ(dialogs.Messages().size(), 1u);
}

} // namespace


namespace {

// A transfer under way counts: its members bound for their own district
// stay in it, those bound elsewhere already leave it.
class VacancyWithTransfersTest : public worldbuild::CCmdActionWorldTest {
protected:
    // The officer sets out for a city.
    void SendOfficerTo(int nCity)
    {
        MoveOrderRequest request;
        request.m_persons.AppendToSharedList(&Officer());
        request.m_nStartHexId = kHomeHex;
        request.m_pDestination = &CityAt(nCity);
        IssueMovePersonOrder(request, 1);
        ASSERT_NE(OnlyAction(1), nullptr);
    }
    // Whether moving the ruler out of the district warns.
    bool MovingTheRulerWarns()
    {
        qlib::ptr_list<CPersonData*> moving;
        moving.AppendToSharedList(&RulerOf(kOwnForce));
        return WarnDistrictVacancy(&DistrictOf(kOwnForce), &DistrictOf(kOtherForce), moving) == 0;
    }
};

TEST_F(VacancyWithTransfersTest, AMemberBoundForHisOwnDistrictStays)
{
    ASSERT_EQ(DistrictOf(kOwnForce).CountPersons(), 2);
    EXPECT_FALSE(MovingTheRulerWarns()) << "the officer is still there";
    SendOfficerTo(kSecondCity);
    EXPECT_FALSE(MovingTheRulerWarns());
}

TEST_F(VacancyWithTransfersTest, AMemberBoundElsewhereHasLeftAlready)
{
    SendOfficerTo(kOtherCity);
    EXPECT_TRUE(MovingTheRulerWarns());
}

} // namespace
