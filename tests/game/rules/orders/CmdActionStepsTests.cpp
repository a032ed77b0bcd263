#include "game/data/archive/WorldData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/LogData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/orders/CmdActionIssue.h"
#include "game/rules/orders/CmdActionKinds.h"
#include "game/rules/persons/CommandRolls.h"
#include "game/rules/orders/CmdActionRegistry.h"
#include "tests/support/CmdActionWorld.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using worldbuild::CCmdActionWorldTest;
using worldbuild::HexIdAt;

class CCmdActionStepsTest : public CCmdActionWorldTest {
protected:
    // The officer sets out from city 1 for city 3.
    CCmdActionMovePerson* MoveToSecondCity()
    {
        MoveOrderRequest request;
        request.m_persons.AppendToSharedList(&Officer());
        request.m_nStartHexId = kHomeHex;
        request.m_pDestination = &CityAt(kSecondCity);
        IssueMovePersonOrder(request, 1);
        return dynamic_cast<CCmdActionMovePerson*>(OnlyAction(1));
    }

    // The officer, standing in city 3, goes home to city 1.
    CCmdActionReturn* ReturnFromSecondCity()
    {
        Officer().SetLocation(worldbuild::kHomeCity, kSecondCity);
        qlib::ptr_list<CPersonData*> persons;
        persons.AppendToSharedList(&Officer());
        return dynamic_cast<CCmdActionReturn*>(SendPersonsHome(persons, 1));
    }

    // A free person standing in area 3 (on city 3's hex, force 3's ground).
    CPersonData& FreePerson()
    {
        CPersonData& person = m_world.Person(40, 40, person_status::kUnaffiliated, 0);
        person.SetLocation(static_cast<int>(ELocationType::Area), kSecondCity);
        return person;
    }

    const CLogData* LastLog() const { return Root().GetLog(m_world.World().GetLogRingPosition()); }
};

// A move arrives at hour 22 of the first day with at most one day left,
// never at hour 8.
TEST_F(CCmdActionStepsTest, AMoveArrivesAtHour22NeverAtHour8)
{
    CCmdActionMovePerson* const pMove = MoveToSecondCity();
    ASSERT_NE(pMove, nullptr);
    const int nDuration = pMove->GetDuration();
    ASSERT_GE(nDuration, 2);
    const int nArrivalDay = kDay + nDuration - 1;
    for (int nDay = kDay; nDay <= nArrivalDay; ++nDay) {
        for (const int nHour : {8, 22}) {
            At(nDay, nHour);
            RunDay();
            const bool bArrived = Officer().GetHomeFootholdId() == kSecondCity;
            EXPECT_EQ(bArrived, nDay == nArrivalDay && nHour == 22) << "day " << nDay << " hour " << nHour;
        }
    }
    EXPECT_TRUE(Actions().empty());
    EXPECT_EQ(Officer().GetLocationCode(), kSecondCity);
}

TEST_F(CCmdActionStepsTest, AMoveWhoseTargetChangedHandsSendsItsMembersHome)
{
    ASSERT_NE(MoveToSecondCity(), nullptr);
    CityAt(kSecondCity).SetDistrictId(kOtherForce);
    RunDay();
    EXPECT_EQ(OnlyAction(1), nullptr);
    CCmdAction* const pReturn = OnlyAction(CCmdAction::kReturnKind);
    ASSERT_NE(pReturn, nullptr);
    EXPECT_TRUE(pReturn->HasMember(kOfficerId));
    EXPECT_EQ(pReturn->GetPlayerFlag(), 1);
    EXPECT_TRUE(m_dialogs.Messages().empty()) << "no notice";
}

TEST_F(CCmdActionStepsTest, AReturnChecksOnlyAtHour22)
{
    CCmdActionReturn* const pReturn = ReturnFromSecondCity();
    ASSERT_NE(pReturn, nullptr);
    Officer().SetStatus(person_status::kUnaffiliated);
    At(kDay, 8);
    EXPECT_EQ(pReturn->RunDay(), CCmdAction::kExecuteGoOn);
    EXPECT_EQ(pReturn->GetFinishedFlag(), 0);
    At(kDay, 22);
    EXPECT_EQ(pReturn->RunDay(), CCmdAction::kExecuteEnd);
    EXPECT_EQ(pReturn->GetFinishedFlag(), 1);
}

TEST_F(CCmdActionStepsTest, AReturnArrivesHome)
{
    CCmdActionReturn* const pReturn = ReturnFromSecondCity();
    ASSERT_NE(pReturn, nullptr);
    const int nDuration = pReturn->GetDuration();
    for (int nDay = kDay; nDay < kDay + nDuration; ++nDay) {
        At(nDay, 22);
        RunDay();
    }
    EXPECT_TRUE(Actions().empty());
    EXPECT_EQ(Officer().GetLocationCode(), kHomeCity);
    EXPECT_EQ(Officer().GetHomeFootholdId(), kHomeCity);
}

TEST_F(CCmdActionStepsTest, AReturnWhoseLeaderMovedHomeIsRedirectedNotAborted)
{
    CCmdActionReturn* const pReturn = ReturnFromSecondCity();
    ASSERT_NE(pReturn, nullptr);
    At(kDay + 1, 22);
    Officer().SetHomeFoothold(worldbuild::kHomeCity, kOtherCity);
    EXPECT_EQ(pReturn->RunDay(), CCmdAction::kExecuteGoOn);
    EXPECT_EQ(pReturn->GetFinishedFlag(), 0);
    EXPECT_EQ(pReturn->GetFootholdId(), kOtherCity);
    ASSERT_NE(pReturn->GetTargetHex(), nullptr);
    EXPECT_EQ(pReturn->GetTargetHex()->GetId(), kOtherHex);
    EXPECT_EQ(pReturn->GetTargets().Size(), 1u);
    EXPECT_EQ(pReturn->GetElapsed(), 0) << "the journey starts again";
    EXPECT_GT(pReturn->GetRouteLength(), 1);
}

TEST_F(CCmdActionStepsTest, ADisappearedPersonComesBackAtHour8OfItsLastDay)
{
    CPersonData& wanderer = FreePerson();
    const int nLocation = wanderer.GetLocationCode();
    IssueDisappearOrder({&wanderer, 2}, 0);
    ASSERT_NE(OnlyAction(16), nullptr);
    wanderer.SetLocationCode(0);
    RunDay();
    EXPECT_NE(OnlyAction(16), nullptr) << "two days left";
    At(kDay, 22);
    RunDay();
    At(kDay + 1, 8);
    RunDay();
    EXPECT_EQ(OnlyAction(16), nullptr);
    EXPECT_EQ(wanderer.GetLocationCode(), nLocation);
}

TEST_F(CCmdActionStepsTest, ADisappearanceEndsWhenThePersonLeavesPlay)
{
    IssueDisappearOrder({&Officer(), 5}, 0);
    ASSERT_NE(OnlyAction(16), nullptr);
    RunDay();
    EXPECT_NE(OnlyAction(16), nullptr);
    Officer().SetStatus(person_status::kOutOfPlay);
    At(kDay + 1, 8);
    RunDay();
    EXPECT_EQ(OnlyAction(16), nullptr);
}

TEST_F(CCmdActionStepsTest, AnEmploymentFollowsAFreePersonOnlyOnTheHomeForcesGround)
{
    CPersonData& target = FreePerson();
    IssueEmployOrder({&target, &Officer()}, 1);
    CCmdAction* const pEmploy = OnlyAction(2);
    ASSERT_NE(pEmploy, nullptr);
    ASSERT_GT(pEmploy->GetRemaining(), 1);
    RunDay();
    EXPECT_EQ(pEmploy->GetFinishedFlag(), 0) << "on force 3's ground";
    Hex(kSecondHex).SetForceId(kOtherForce);
    At(kDay, 22);
    RunDay();
    EXPECT_NE(OnlyAction(2), nullptr) << "checked at hour 8 only";
    At(kDay + 1, 8);
    RunDay();
    EXPECT_EQ(OnlyAction(2), nullptr);
    EXPECT_NE(OnlyAction(CCmdAction::kReturnKind), nullptr);
    // The player's main district is told: the officer speaks, then the
    // notice; the log keeps the loss.
    const std::vector<std::int32_t> shown = m_dialogs.ShownMessages();
    EXPECT_EQ(shown, (std::vector<std::int32_t>{23132, 23165}));
    const CLogData* const pLog = LastLog();
    ASSERT_NE(pLog, nullptr);
    EXPECT_EQ(pLog->GetKind(), 2);
    EXPECT_EQ(pLog->GetPersonId(), kOfficerId);
    EXPECT_EQ(pLog->GetDistrictId(), kOwnForce);
}

TEST_F(CCmdActionStepsTest, EmploymentNoticesAreSilentWhileTheAiRunsEveryForce)
{
    CPersonData& target = FreePerson();
    IssueEmployOrder({&target, &Officer()}, 1);
    ASSERT_NE(OnlyAction(2), nullptr);
    m_world.World().SetStateFlags(1);
    Hex(kSecondHex).SetForceId(kOtherForce);
    RunDay();
    EXPECT_EQ(OnlyAction(2), nullptr);
    EXPECT_TRUE(m_dialogs.ShownMessages().empty());
}

TEST_F(CCmdActionStepsTest, AnEmploymentArrivesAndSendsItsOfficerHome)
{
    CPersonData& target = FreePerson();
    IssueEmployOrder({&target, &Officer()}, 1);
    CCmdAction* const pEmploy = OnlyAction(2);
    ASSERT_NE(pEmploy, nullptr);
    const int nLast = kDay + pEmploy->GetDuration() - 1;
    At(nLast, 8);
    RunDay();
    EXPECT_EQ(OnlyAction(2), nullptr);
    // The roll declined (nobody accepts yet): the player hears the arrival
    // and the refusal, and the officer goes home.
    const std::vector<std::int32_t> shown = m_dialogs.ShownMessages();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), 23069);
    EXPECT_EQ(shown.back(), 23128);
    EXPECT_NE(OnlyAction(CCmdAction::kReturnKind), nullptr);
    EXPECT_EQ(target.GetStatus(), person_status::kUnaffiliated);
}

} // namespace
namespace {

// The roll stored when the employment was issued decides the offer at its
// end: with the recruiter's charm at 90 the free person's rate is 34, which
// a stored 0 passes and a stored 99 fails.
class CEmploymentRollTest : public CCmdActionStepsTest {
protected:
    bool EmployWithStoredRoll(int nStoredRoll)
    {
        CPersonData& target = FreePerson();
        Officer().SetAbility(4, 90);
        EXPECT_EQ(ComputeEmploymentRate(&target, &Officer(), 0), 34);
        IssueEmployOrder({&target, &Officer()}, 1);
        CCmdAction* const pEmploy = OnlyAction(2);
        if (!pEmploy) return false;
        pEmploy->SetSuccessRate(nStoredRoll);
        At(kDay + pEmploy->GetDuration() - 1, 8);
        RunDay();
        EXPECT_EQ(OnlyAction(2), nullptr);
        return target.GetStatus() != person_status::kUnaffiliated;
    }
};

TEST_F(CEmploymentRollTest, AStoredRollBelowTheRateEmploys)
{
    EXPECT_TRUE(EmployWithStoredRoll(0));
}

TEST_F(CEmploymentRollTest, AStoredRollAboveTheRateRefuses)
{
    EXPECT_FALSE(EmployWithStoredRoll(99));
}

} // namespace
