#include "game/rules/forces/FootholdUpkeep.h"

#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PersonalityData.h"
#include "game/data/world/GorvData.h"
#include "game/services/random/Random.h"
#include "tests/support/RuleRecorders.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

namespace {

using worldbuild::CWorldBuilderTest;
using worldbuild::HexIdAt;

const int kCityHex = HexIdAt(50, 50);
constexpr int kPost = 20;

TEST(FootholdUpkeepRules, SoldiersFoodAndUnpaidLoyaltyLoss)
{
    struct FoodCase {
        int m_nMouths;
        int m_nFood;
    };
    const FoodCase food[] = {{0, 0}, {1, 1}, {29, 1}, {30, 2}, {149, 9}, {300 + 50, 23}, {-5, 0}};
    for (const FoodCase& c : food) EXPECT_EQ(ComputeSoldiersFood(c.m_nMouths), c.m_nFood) << c.m_nMouths;

    struct LossCase {
        int m_nFidelity;
        int m_nLoss;
    };
    const LossCase losses[] = {{-15, 8}, {-14, 7}, {-6, 7}, {-5, 6}, {5, 6}, {6, 5}, {14, 5}, {15, 4}, {100, 4}};
    for (const LossCase& c : losses) EXPECT_EQ(GetUnpaidLoyaltyLoss(c.m_nFidelity), c.m_nLoss) << c.m_nFidelity;
}

// City 1 of the player's force 3; officers 101 and 102 hold post 20 with a
// salary of 100 (102 with the lower loyalty is paid second).
class CFootholdUpkeepTest : public CWorldBuilderTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CWorldBuilderTest::SetUp());
        m_world.Force(3);
        m_world.Force(4);
        m_world.SetPlayerForce(3);
        m_pCity = &m_world.City(1, 3, kCityHex);
        m_world.Area(10, 1, kCityHex);
        Hex(kCityHex).SetForceId(3);
        Root().GetPost(kPost)->SetSalary(100);
        for (int n = 1; n <= 2; ++n) {
            CPersonData& officer = m_world.Person(n, 100 + n, person_status::kOfficer, 3);
            officer.SetLocation(worldbuild::kHomeCity, 1);
            officer.SetHomeFoothold(worldbuild::kHomeCity, 1);
            officer.SetPostId(kPost);
            officer.SetAttachment(60 - n);
        }
        m_pCity->SetGold(1000);
        m_pCity->SetFood(1000);
        ClearForcedRandomResults();
    }
    void TearDown() override
    {
        ClearForcedRandomResults();
        CWorldBuilderTest::TearDown();
    }
    CPersonData& Officer(int n) const { return *Root().FindPerson(100 + n); }
    CCityData* m_pCity = nullptr;
};

TEST_F(CFootholdUpkeepTest, SalaryFromThePostLessEffect46)
{
    EXPECT_EQ(GetSalary(&Officer(1)), 100);
    m_world.Personality(3, 46, 25);
    Officer(1).SetPersonality(0, 3);
    EXPECT_EQ(GetSalary(&Officer(1)), 75);
    Root().GetPost(73)->SetSalary(30);
    Officer(2).SetPostId(0);
    EXPECT_EQ(GetSalary(&Officer(2)), 30) << "no post: the plain officer's";
    EXPECT_EQ(GetSalary(nullptr), 0);
}

TEST_F(CFootholdUpkeepTest, EmptyFirstStockLeavesEveryoneUnpaidWithOneMessage)
{
    worldbuild::CRecordingRuleDialogs dialogs;
    m_pCity->SetGold(0);
    EXPECT_EQ(PaySalaries(m_pCity, true), 0);
    EXPECT_EQ(Officer(1).GetAttachment(), 59) << "the estimate punishes nobody";
    EXPECT_TRUE(dialogs.ShownMessages().empty());

    Officer(2).SetRuleCounter(CPersonData::kFidelityCounter, -20);
    EXPECT_EQ(PaySalaries(m_pCity, false), 0);
    EXPECT_EQ(Officer(1).GetAttachment(), 59 - 6);
    EXPECT_EQ(Officer(2).GetAttachment(), 58 - 8) << "the faithless lose more";
    EXPECT_EQ(dialogs.ShownMessages(), std::vector<std::int32_t>{24659});
}

TEST_F(CFootholdUpkeepTest, PartlyPaidInOrderOfPostAndLoyalty)
{
    m_pCity->SetGold(150);
    EXPECT_EQ(PaySalaries(m_pCity, false), 150) << "the second gets the 50 left";
    EXPECT_EQ(Officer(1).GetAttachment(), 59);
    EXPECT_EQ(Officer(2).GetAttachment(), 58 - 6);
    EXPECT_EQ(m_pCity->GetGold(), 150) << "the rule takes nothing itself";

    int pair[2] = {};
    m_pCity->SetGold(1000);
    ASSERT_EQ(ComputeTurnValuePairRule(m_pCity, true, false, pair), 1);
    EXPECT_EQ(pair[0], 200);
    EXPECT_EQ(m_pCity->GetGold(), 800);
    EXPECT_EQ(m_pCity->GetMonthlyGoldSpent(), 200);
}

TEST_F(CFootholdUpkeepTest, UnkeptCaptivesGoHome)
{
    worldbuild::CRecordingRuleDialogs dialogs;
    CPersonData& captive = m_world.Person(3, 103, person_status::kCaptive, 4);
    captive.SetLocation(worldbuild::kHomeCity, 1);
    captive.SetHomeFoothold(worldbuild::kHomeCity, 1);
    m_pCity->SetGold(230);
    EXPECT_EQ(PaySalaries(m_pCity, true), 230);
    EXPECT_EQ(captive.GetStatus(), person_status::kCaptive);
    EXPECT_EQ(PaySalaries(m_pCity, false), 230);
    EXPECT_NE(captive.GetStatus(), person_status::kCaptive);
    EXPECT_EQ(dialogs.ShownMessages(), std::vector<std::int32_t>{24660});
}

TEST_F(CFootholdUpkeepTest, FoodShortageCostsSoldiersAndMorale)
{
    worldbuild::CRecordingRuleDialogs dialogs;
    m_pCity->SetSoldiers(300);
    m_pCity->SetWoundedSoldiers(50);
    m_pCity->SetLimitedValue(50);
    EXPECT_EQ(FeedSoldiers(m_pCity, false), 23);
    EXPECT_EQ(m_pCity->GetSoldiers(), 300);

    m_pCity->SetFood(20);
    EXPECT_EQ(FeedSoldiers(m_pCity, true), 23) << "the estimate asks the full need";
    ASSERT_TRUE(QueueForcedRandomResult(0));
    EXPECT_EQ(FeedSoldiers(m_pCity, false), 20);
    // 3 of 23 missing: 13 %; 13 x 400 / 100 = 52 deserters and one more;
    // morale loses 13 x 14 / 100 + 1 = 2.
    EXPECT_EQ(m_pCity->GetSoldiers(), 300 - 53);
    EXPECT_EQ(m_pCity->GetMorale(), 48);
    EXPECT_EQ(dialogs.ShownMessages(), std::vector<std::int32_t>{24661});

    // The smallest shortage still costs one soldier and one point.
    m_pCity->SetSoldiers(10);
    ASSERT_TRUE(QueueForcedRandomResult(0));
    ASSERT_EQ(ApplyFoodShortage(m_pCity, 1), 1);
    EXPECT_EQ(m_pCity->GetSoldiers(), 10 - 5);
    EXPECT_EQ(m_pCity->GetMorale(), 47);
}

TEST_F(CFootholdUpkeepTest, EachSuppliedUnitIsComparedWithWhatIsLeft)
{
    // Two units of city 1 draw their supply; the stock holds the first's
    // and half the second's: the first is supplied in full, the second
    // gets the half left and suffers the shortage.
    for (int nUnit = 1; nUnit <= 2; ++nUnit) {
        CArmyUnitData& unit = m_world.ForceArmyUnit(nUnit, 3, HexIdAt(60 + nUnit, 60), 1);
        unit.SetSoldiers(1500);
        unit.SetLimitedValue(80);
        unit.SetConditionFlags(CArmyUnitData::kConditionSuppliedByHome | CArmyUnitData::kConditionSuppliedInFull);
        m_world.LeaderOf(nUnit).SetAbility(0, 50 + nUnit);
    }
    CArmyUnitData& abler = *Root().GetArmyUnit(2);
    CArmyUnitData& other = *Root().GetArmyUnit(1);
    const int nDemand = abler.ComputeSupplyDemand();
    const int nOtherDemand = other.ComputeSupplyDemand();
    ASSERT_GT(nOtherDemand, 1);
    const int nStock = nDemand + nOtherDemand / 2;
    m_pCity->SetFood(nStock);
    ASSERT_EQ(m_pCity->GetFood(), nStock) << "within the food cap";
    EXPECT_EQ(SupplyArmyUnits(m_pCity, true), nDemand + nOtherDemand);
    EXPECT_EQ(SupplyArmyUnits(m_pCity, false), nStock);
    EXPECT_NE(abler.GetConditionFlags() & CArmyUnitData::kConditionSuppliedInFull, 0) << "the abler leader first";
    EXPECT_EQ(other.GetConditionFlags() & CArmyUnitData::kConditionSuppliedInFull, 0);
    EXPECT_EQ(abler.GetMorale(), 80);
    EXPECT_LT(other.GetMorale(), 80);

    // With food already spoken for (the soldiers'), less is left.
    other.SetLimitedValue(80);
    m_pCity->SetFood(nStock);
    EXPECT_EQ(SupplyArmyUnits(m_pCity, false, nDemand), nStock - nDemand);
    EXPECT_EQ(abler.GetConditionFlags() & CArmyUnitData::kConditionSuppliedInFull, 0);
}

TEST_F(CFootholdUpkeepTest, EstimateAddsTheMonthsCommandCosts)
{
    int pair[2] = {-1, -1};
    ASSERT_EQ(ComputeTurnValuePairRule(m_pCity, false, true, pair), 1);
    EXPECT_EQ(pair[0], 100) << "no salaries asked; the walls can be repaired";
    EXPECT_EQ(pair[1], 0);
    m_pCity->SetMapObjectValue(9999);
    ASSERT_EQ(ComputeTurnValuePairRule(m_pCity, false, true, pair), 1);
    EXPECT_EQ(pair[0], 0) << "nothing to repair or work";
    ASSERT_EQ(ComputeTurnValuePairRule(m_pCity, true, true, pair), 1);
    EXPECT_EQ(pair[0], 200);
    EXPECT_EQ(m_pCity->GetGold(), 1000);

    m_pCity->SetDistrictId(0);
    EXPECT_EQ(ComputeTurnValuePairRule(m_pCity, true, true, pair), 0);
    EXPECT_EQ(pair[0], 0);
}

} // namespace
