#include "game/rules/forces/CityEconomy.h"
#include "game/rules/turn/TurnRuleSteps.h"

#include "game/data/records/PersonalityData.h"

#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/services/random/Random.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

namespace {

using worldbuild::CWorldBuilderTest;
using worldbuild::HexIdAt;

const int kCityHex = HexIdAt(50, 50);
const int kFieldHex = HexIdAt(54, 50);
constexpr int kCityHexArea = 12; // a larger id than the field area's
constexpr int kFieldArea = 11;
constexpr int kRecruiterId = 101;
constexpr int kGovernorId = 102;

// City 1 of force 3 (scale 1: caps 50000 gold, 100000 food, 50000
// soldiers) with area 12 on its own hex and area 11 beside it. Each area:
// population 10000 (root 100), order 50, full control, no base yield, so
// a stock yield is 50 before the setting's 90 per cent (setting 2).
class CCityEconomyTest : public CWorldBuilderTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CWorldBuilderTest::SetUp());
        m_world.Force(3);
        m_pCity = &m_world.City(1, 3, kCityHex);
        for (const auto& [nArea, nHex] : {std::pair{kCityHexArea, kCityHex}, std::pair{kFieldArea, kFieldHex}}) {
            CAreaData& area = m_world.Area(nArea, 1, nHex);
            Hex(nHex).SetForceId(3);
            area.SetPopulation(10000);
            area.SetPublicOrder(50);
            area.SetControlValue(100);
            area.SetControlMax(100);
        }
        CPersonData& recruiter = m_world.Person(1, kRecruiterId, person_status::kOfficer, 3);
        recruiter.SetHomeFoothold(worldbuild::kHomeCity, 1);
        recruiter.SetLocation(worldbuild::kHomeCity, 1);
        m_pCity->SetFirstPostHolder(kRecruiterId);
        m_pCity->SetFirstPostCounter(1);
        m_pCity->SetGold(1000);
        m_pCity->SetFood(1000);
        m_pCity->SetSoldiers(1000);
        ClearForcedRandomResults();
    }
    void TearDown() override
    {
        ClearForcedRandomResults();
        CWorldBuilderTest::TearDown();
    }
    CAreaData& Area(int nId) const { return *Root().GetArea(nId); }
    CCityData* m_pCity = nullptr;
};

TEST(CityEconomySetting, IncomeAndRecruitPercents)
{
    const int stocks[] = {125, 100, 90, 75, 100};
    const int recruits[] = {100, 90, 80, 70, 100};
    for (int nSetting = 0; nSetting < 5; ++nSetting) {
        EXPECT_EQ(GetStockIncomePercent(nSetting), stocks[nSetting]) << nSetting;
        EXPECT_EQ(GetRecruitPercent(nSetting), recruits[nSetting]) << nSetting;
    }
}

TEST_F(CCityEconomyTest, AreaYieldsOfMoneyFoodAndRecruits)
{
    CAreaData& area = Area(kFieldArea);
    // Root 100 x order 50 / 100 = 50, x 90 % = 45.
    EXPECT_EQ(ComputeGain2(&area, 0), 45);
    EXPECT_EQ(ComputeGain1(&area, 3, 0), 45);
    // A base of 100 at level 1 adds 1 x 100 x 100 / 100: 150 -> 135.
    area.SetFixedWord(CAreaData::kFirstStockYield, 100);
    area.SetFixedWord(CAreaData::kSecondStockYield, 100);
    EXPECT_EQ(ComputeGain2(&area, 0), 135);
    // The harvest months 7..9: 150 x 125 % = 187 -> 168; with the seasonal
    // event 150 x 150 x 125 / 10000 = 281 -> 252.
    EXPECT_EQ(ComputeGain1(&area, 8, 0), 168);
    area.SetFlags(CAreaData::kFlagSeasonalEvent);
    EXPECT_EQ(ComputeGain1(&area, 8, 0), 252);
    EXPECT_EQ(ComputeGain1(&area, 10, 0), 135);
    // Order below 50 counts as 50; half control halves the yield.
    area.SetPublicOrder(10);
    area.SetControlValue(50);
    EXPECT_EQ(ComputeGain2(&area, 0), 75 * 90 / 100);

    // Recruits: 50 x level multiplier 1, x 80 %; none at 5000 people or
    // fewer, none without a recruiter or with the soldiers at their cap.
    CAreaData& field = Area(kCityHexArea);
    EXPECT_EQ(ComputeSoldierGain(&field, kRecruiterId, 0), 40);
    EXPECT_EQ(ComputeSoldierGain(&field, kRecruiterId, 1), 40);
    m_pCity->SetFirstPostCounter(2);
    EXPECT_EQ(ComputeSoldierGain(&field, kRecruiterId, 0), 80);
    EXPECT_EQ(ComputeSoldierGain(&field, 0, 0), 0);
    field.SetPopulation(5000);
    EXPECT_EQ(ComputeSoldierGain(&field, kRecruiterId, 0), 0);
    field.SetPopulation(5030);
    EXPECT_EQ(ComputeSoldierGain(&field, kRecruiterId, 0), 24) << "only the 30 above 5000, x 80 %";
    field.SetPopulation(10000);
    m_pCity->SetSoldiers(m_pCity->GetSoldierCap());
    EXPECT_EQ(ComputeSoldierGain(&field, kRecruiterId, 0), 0);

    // An area whose hex another force holds yields nothing.
    Hex(kFieldHex).SetForceId(4);
    EXPECT_EQ(ComputeGain2(&area, 0), 0);
}

TEST_F(CCityEconomyTest, EstimateWritesLastYieldsAndChangesNothingElse)
{
    SMonthlyAmounts amounts;
    ASSERT_EQ(RunMonthlyRule(m_pCity, 4, true, true, amounts), 1);
    EXPECT_EQ(amounts.m_nGold, 90);
    EXPECT_EQ(amounts.m_nFood, 90);
    EXPECT_EQ(amounts.m_nSoldiers, 80) << "two areas recruit, 150 gold each";
    EXPECT_EQ(Area(kFieldArea).GetLastYield(CAreaData::kFirstStockYield), 45);
    EXPECT_EQ(Area(kFieldArea).GetLastYield(CAreaData::kRecruitYield), 40);
    EXPECT_EQ(m_pCity->GetGold(), 1000);
    EXPECT_EQ(m_pCity->GetFood(), 1000);
    EXPECT_EQ(m_pCity->GetSoldiers(), 1000);
    EXPECT_EQ(Area(kFieldArea).GetPopulation(), 10000);

    SMonthlyAmounts applied;
    ASSERT_EQ(RunMonthlyRule(m_pCity, 4, true, false, applied), 1);
    EXPECT_EQ(applied.m_nGold, amounts.m_nGold);
    EXPECT_EQ(applied.m_nSoldiers, amounts.m_nSoldiers);
    EXPECT_EQ(m_pCity->GetGold(), 1000 - 300 + 90);
    EXPECT_EQ(m_pCity->GetFood(), 1090);
    EXPECT_EQ(m_pCity->GetSoldiers(), 1080);
    EXPECT_EQ(Area(kFieldArea).GetPopulation(), 9960);
    EXPECT_EQ(m_pCity->GetMonthlyGoldIncome(), 90);
    EXPECT_EQ(m_pCity->GetMonthlyGoldSpent(), 300);

    // Incomes not due: the words are cleared and nothing comes in.
    ASSERT_EQ(RunMonthlyRule(m_pCity, 4, false, true, amounts), 1);
    EXPECT_EQ(amounts.m_nGold, 0);
    EXPECT_EQ(Area(kFieldArea).GetLastYield(CAreaData::kFirstStockYield), 0);
}

TEST_F(CCityEconomyTest, TheCityHexAreaRecruitsFirstWhileTheStockLasts)
{
    // Gold 60 + 90 income pays one recruiting of 150: the city's own hex
    // area, though its id is the larger.
    m_pCity->SetGold(60);
    Area(kCityHexArea).SetPopulation(20000);
    SMonthlyAmounts amounts;
    ASSERT_EQ(RunMonthlyRule(m_pCity, 4, true, false, amounts), 1);
    EXPECT_EQ(Area(kCityHexArea).GetLastYield(CAreaData::kRecruitYield), amounts.m_nSoldiers);
    EXPECT_GT(amounts.m_nSoldiers, 40) << "the larger area on the city hex";
    EXPECT_EQ(Area(kFieldArea).GetLastYield(CAreaData::kRecruitYield), 0);
    EXPECT_EQ(Area(kFieldArea).GetPopulation(), 10000);

    // Below the cost nothing is recruited at all.
    m_pCity->SetGold(0);
    SMonthlyAmounts none;
    ASSERT_EQ(RunMonthlyRule(m_pCity, 4, true, true, none), 1);
    EXPECT_EQ(none.m_nSoldiers, 0);
}

TEST_F(CCityEconomyTest, AreaWorkStopsAtTheFirstAreaItCannotPay)
{
    m_world.Person(2, kGovernorId, person_status::kOfficer, 3).SetLocation(worldbuild::kHomeCity, 1);
    m_world.Person(3, kGovernorId + 1, person_status::kOfficer, 3).SetLocation(worldbuild::kHomeCity, 1);
    Area(kCityHexArea).SetPerson(kGovernorId);
    Area(kCityHexArea).SetAssignment(1, 0);
    Area(kFieldArea).SetPerson(kGovernorId + 1);
    Area(kFieldArea).SetAssignment(2, 0);
    // Each area costs 50: 70 pays one.
    m_pCity->SetGold(70);
    int nCost = 0;
    ASSERT_EQ(RunAreaWork(m_pCity, true, nCost), 1);
    EXPECT_EQ(nCost, 50);
    EXPECT_EQ(Area(kCityHexArea).GetValue1(), 0) << "the estimate changes nothing";
    ASSERT_EQ(RunAreaWork(m_pCity, false, nCost), 1);
    EXPECT_GT(Area(kCityHexArea).GetValue1(), 0);
    EXPECT_GT(Area(kCityHexArea).GetPublicOrder(), 50);
    EXPECT_EQ(Area(kFieldArea).GetValue2(), 0) << "left unworked";
    EXPECT_EQ(m_pCity->GetGold(), 20);
    EXPECT_EQ(Root().GetForce(3)->GetDevelopmentRecord(), 1u);
    EXPECT_EQ(Root().GetForce(3)->GetExperience(), 50u) << "a new development record";
}

TEST_F(CCityEconomyTest, GatesAndForcelessCitiesHaveNoMonthlyRule)
{
    SMonthlyAmounts amounts;
    m_world.Gate(1, HexIdAt(80, 80));
    EXPECT_EQ(RunMonthlyRule(Root().GetGate(1), 4, true, true, amounts), 0);
    m_pCity->SetDistrictId(0);
    EXPECT_EQ(RunMonthlyRule(m_pCity, 4, true, true, amounts), 0);
    int nCost = -1;
    EXPECT_EQ(RunAreaWork(m_pCity, true, nCost), 0);
    EXPECT_EQ(nCost, 0);
}

TEST_F(CCityEconomyTest, TheTurnStepBringsIncomesAndSalariesOnTheFirstDayOnly)
{
    Root().GetPost(73)->SetSalary(30); // the recruiter's plain post
    m_pCity->SetSoldiers(300);
    m_pCity->SetWoundedSoldiers(0);
    m_world.Date(200, 4, 11);
    RunFootholdMonthlyRules();
    EXPECT_EQ(m_pCity->GetGold(), 1000) << "no income, no salary mid-month";
    EXPECT_EQ(m_pCity->GetFood(), 1000 - 20) << "300 soldiers eat 20 every turn";
    EXPECT_EQ(m_pCity->GetSoldiers(), 300);

    m_world.Date(200, 4, 1);
    RunFootholdMonthlyRules();
    EXPECT_EQ(m_pCity->GetGold(), 1000 + 90 - 300 - 30) << "incomes, two recruitings, one salary";
    // The first post's counter rose by one at each of the two turns (1 to
    // 3), and each recruiting brings that many times its men.
    EXPECT_EQ(m_pCity->GetSoldiers(), 300 + 3 * 80);
    EXPECT_EQ(m_pCity->GetFood(), 980 + 90 - 540 * 10 / 15 / 10);
    EXPECT_EQ(m_pCity->GetFirstPostCounter(), 0) << "the month's counters start again";
}

TEST_F(CCityEconomyTest, ForceExperienceFromNotableOfficers)
{
    CForceData& force = *Root().GetForce(3);
    CPersonData& officer = m_world.Person(4, 104, person_status::kOfficer, 3);
    officer.SetAbility(2, 95);
    AddMonthlyForceExperience();
    EXPECT_EQ(force.GetNotableRecord(), 1);
    EXPECT_EQ(force.GetExperience(), 300u);
    AddMonthlyForceExperience();
    EXPECT_EQ(force.GetExperience(), 300u) << "no new record";
}

} // namespace
