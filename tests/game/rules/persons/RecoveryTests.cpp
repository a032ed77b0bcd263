#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PersonalityData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/persons/Recovery.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

namespace {

using worldbuild::CWorldBuilderTest;
using worldbuild::HexIdAt;

class CRecoveryTest : public CWorldBuilderTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CWorldBuilderTest::SetUp());
        m_world.Date(200, 1);
        m_world.Force(3);
        m_world.City(1, 3, HexIdAt(40, 40));
        SetWoundedRecoveryOption(1);
    }
    void TearDown() override
    {
        SetWoundedRecoveryOption(0);
        CWorldBuilderTest::TearDown();
    }
    CCityData& City() const { return *Root().GetCity(1); }
    CPersonData& Person(int nAbility1, int nWoundState, int nStamina)
    {
        CPersonData& person = m_world.Person(40, 400, person_status::kOfficer, 3);
        person.SetAbility(1, nAbility1);
        person.SetWoundState(nWoundState);
        person.SetStamina(nStamina);
        return person;
    }
};

TEST_F(CRecoveryTest, StaminaRisesByAThirdOfAbility1WithinFiveToThirtyUpToTheWoundCap)
{
    struct Case {
        int m_nAbility;
        int m_nWound;
        int m_nStamina;
        int m_nExpected;
    };
    const Case cases[] = {
        {12, 0, 40, 45},  // rate 4 raised to 5
        {90, 0, 40, 70},  // rate 30
        {60, 0, 95, 100}, // capped at 100
        {60, 1, 70, 80},  // light wound: cap 80
        {60, 2, 90, 50},  // heavy wound: brought down to 50
        {60, 3, 40, 30},  // critical: brought down to 30
    };
    for (const Case& c : cases) {
        CPersonData& person = Person(c.m_nAbility, c.m_nWound, c.m_nStamina);
        EXPECT_TRUE(person.RecoverStamina());
        EXPECT_EQ(person.GetStamina(), c.m_nExpected)
            << c.m_nAbility << " " << c.m_nWound << " " << c.m_nStamina;
    }
}

TEST_F(CRecoveryTest, StaminaStepSkipsPersonsAtFullStamina)
{
    CPersonData& tired = Person(60, 2, 90);
    CPersonData& rested = m_world.Person(41, 401, person_status::kOfficer, 3);
    rested.SetWoundState(2);
    rested.SetStamina(100);
    EXPECT_TRUE(RunStaminaRecoveryStep());
    EXPECT_EQ(tired.GetStamina(), 50);
    EXPECT_EQ(rested.GetStamina(), 100) << "only persons below 100 recover (or drop to their cap)";
}

TEST_F(CRecoveryTest, BaseRateByOption)
{
    const int expected[] = {10, 10, 15, 0, 0};
    for (int n = 0; n < 5; ++n) EXPECT_EQ(GetWoundedRecoveryBaseRate(n), expected[n]) << n;
}

TEST_F(CRecoveryTest, WoundedReturnByTheShareOfTheirNumber)
{
    City().SetSoldiers(0);
    City().SetWoundedSoldiers(10000);
    ASSERT_GT(City().GetSoldierCap(), 20) << "the fixture's city holds soldiers";
    ASSERT_TRUE(City().CanRecoverWounded());
    City().RecoverWounded();
    EXPECT_EQ(City().GetSoldiers(), 11) << "10 x (10000 / 5000 + 20) / 20";
    EXPECT_EQ(City().GetWoundedSoldiers(), 9989);

    SetWoundedRecoveryOption(3);
    City().RecoverWounded();
    EXPECT_EQ(City().GetSoldiers(), 11) << "option 3: rate 0";
}

TEST_F(CRecoveryTest, PersonalityBonusAddsAtLeastOneEvenAtRateZero)
{
    SetWoundedRecoveryOption(3);
    m_world.Personality(7, 44, 10);
    CPersonData& person = m_world.Officer(40, 400, 3, 1);
    person.SetPersonality(0, 7);
    City().SetSoldiers(0);
    City().SetWoundedSoldiers(100);
    City().RecoverWounded();
    EXPECT_EQ(City().GetSoldiers(), 1);
}

TEST_F(CRecoveryTest, AnEmptyGarrisonTakesTheGovernorsLevel)
{
    CPersonData& governor = m_world.Officer(40, 400, 3, 1);
    governor.SetAbility(4, 90);
    City().SetGovernorId(400);
    City().SetSoldiers(0);
    City().SetLimitedValue(10);
    City().SetWoundedSoldiers(100);
    City().RecoverWounded();
    EXPECT_EQ(City().GetMorale(), 70) << "sqrt(10 x 90) = 30, plus 40";

    // A garrison blends: 10 back at 70 with 10 at 10 gives 40.
    City().SetSoldiers(10);
    City().SetLimitedValue(10);
    City().SetWoundedSoldiers(10);
    City().RecoverWounded();
    EXPECT_EQ(City().GetSoldiers(), 20);
    EXPECT_EQ(City().GetMorale(), 40);
}

TEST_F(CRecoveryTest, WoundedStayWhileTheFootholdIsThreatenedOrHasUnitsOrIsFull)
{
    City().SetSoldiers(0);
    City().SetWoundedSoldiers(100);
    ASSERT_TRUE(City().CanRecoverWounded());

    City().SetSoldiers(City().GetSoldierCap());
    EXPECT_FALSE(City().CanRecoverWounded()) << "full";
    City().SetSoldiers(0);

    m_world.ForceArmyUnit(1, 3, HexIdAt(40, 40), 1);
    EXPECT_FALSE(City().CanRecoverWounded()) << "a unit of the foothold has soldiers";
    Root().GetArmyUnit(1)->SetSoldiers(0);
    EXPECT_TRUE(City().CanRecoverWounded());

    m_world.Force(4).Relation(3, 0);
    m_world.Force(3).Relation(4, 0);
    m_world.ForceArmyUnit(2, 4, HexIdAt(41, 40));
    EXPECT_FALSE(City().CanRecoverWounded()) << "an enemy next to the city";
    RunWoundedRecoveryStep();
    EXPECT_EQ(City().GetWoundedSoldiers(), 100);
}

} // namespace
