#include "game/rules/forces/FootholdValues.h"

#include "game/data/records/DistrictData.h"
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

constexpr int kRulerId = worldbuild::kRulerIdBase + 3;
const int kCityHex = HexIdAt(40, 40);

// City 1 of force 3 on its own area 10; the ruler 1003 holds policy 9 at a
// level set per test: rows 10, 29, 31, 32, 37, 38 and 39, whose value at
// level L is L x 10 (row 10: L x 100, so that morale can reach 200).
class CFootholdValuesTest : public CWorldBuilderTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CWorldBuilderTest::SetUp());
        m_world.Force(3);
        m_pCity = &m_world.City(1, 3, kCityHex);
        m_pArea = &m_world.Area(10, 1, kCityHex);
        Hex(kCityHex).SetForceId(3);
        m_world.Policy(9, {10, 29, 31, 32, 37, 38, 39});
        for (const int nRow : {29, 31, 32, 37, 38, 39})
            m_world.PolicyEffect(nRow, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100});
        m_world.PolicyEffect(10, {100, 200, 300});
        Ruler().SetPolicyId(9);
        ClearForcedRandomResults();
    }
    void TearDown() override
    {
        ClearForcedRandomResults();
        CWorldBuilderTest::TearDown();
    }
    CPersonData& Ruler() const { return *Root().FindPerson(kRulerId); }
    void PolicyLevel(int nLevel) const { Ruler().SetPolicyBonus(nLevel); }
    // A serving person of force 3 at home and standing in city 1.
    CPersonData& Resident(int nRecord, int nStatus = person_status::kLastServing)
    {
        CPersonData& person = m_world.Person(nRecord, 100 + nRecord, nStatus, 3);
        person.SetHomeFoothold(worldbuild::kHomeCity, 1);
        person.SetLocation(worldbuild::kHomeCity, 1);
        return person;
    }
    CCityData* m_pCity = nullptr;
    CAreaData* m_pArea = nullptr;
};

TEST_F(CFootholdValuesTest, CapsOfCitiesByScaleAndOfGates)
{
    struct Case {
        int m_nScale;
        int m_nGold;
        int m_nFood;
        int m_nSoldiers;
        int m_nDurability;
    };
    const Case cases[] = {{1, 50000, 100000, 50000, 2000},
                          {2, 100000, 200000, 70000, 3000},
                          {3, 150000, 300000, 100000, 4000},
                          {4, 200000, 400000, 150000, 5000}};
    for (const Case& c : cases) {
        m_pCity->SetCitySize(c.m_nScale);
        const SFootholdCaps caps = ComputeCaps(m_pCity);
        EXPECT_EQ(caps.m_nGold, c.m_nGold) << c.m_nScale;
        EXPECT_EQ(caps.m_nFood, c.m_nFood) << c.m_nScale;
        EXPECT_EQ(caps.m_nSoldiers, c.m_nSoldiers) << c.m_nScale;
        EXPECT_EQ(caps.m_nDurability, c.m_nDurability) << c.m_nScale;
        EXPECT_EQ(m_pCity->GetSoldierCap(), c.m_nSoldiers) << "the city's own caps read the rule";
    }
    m_pCity->SetCitySize(3);
    PolicyLevel(2);
    EXPECT_EQ(ComputeCaps(m_pCity).m_nDurability, 4020) << "plus the row-32 value";
    EXPECT_EQ(m_pCity->GetDurabilityCap(), 4020);

    CGateData& gate = m_world.Gate(2, HexIdAt(44, 40));
    gate.SetMaxDurability(7000);
    const SFootholdCaps gateCaps = ComputeCaps(&gate);
    EXPECT_EQ(gateCaps.m_nGold, 0);
    EXPECT_EQ(gateCaps.m_nFood, 0);
    EXPECT_EQ(gateCaps.m_nSoldiers, 50000);
    EXPECT_EQ(gateCaps.m_nDurability, 7000);
    EXPECT_EQ(ComputeCaps(Root().GetCity(9)).m_nSoldiers, 0) << "invalid";
}

TEST_F(CFootholdValuesTest, StocksAddWithinTheirCaps)
{
    m_pCity->SetGold(49000);
    AddStockCapped(m_pCity, 5000);
    EXPECT_EQ(m_pCity->GetGold(), 50000);
    AddStockCapped(m_pCity, -60000);
    EXPECT_EQ(m_pCity->GetGold(), 0);
    AddSecondStockCapped(m_pCity, 120000);
    EXPECT_EQ(m_pCity->GetFood(), 100000);
    AddStockCapped(nullptr, 5);
}

TEST_F(CFootholdValuesTest, DamageLevelFromTheShareOfTheDurabilityCap)
{
    m_pCity->SetCitySize(3); // cap 4000
    CObjectData& object = *Root().GetObject(1);
    struct Case {
        int m_nDurability;
        int m_nLevel;
    };
    const Case cases[] = {{4000, 0}, {3001, 0}, {3000, 1}, {2001, 1}, {2000, 2}, {1001, 2}, {1000, 3}, {0, 3}};
    for (const Case& c : cases) {
        object.SetDurability(c.m_nDurability);
        EXPECT_EQ(GetDamageLevel(m_pCity), c.m_nLevel) << c.m_nDurability;
    }
    object.SetFacilityId(0);
    EXPECT_EQ(GetDamageLevel(m_pCity), 0) << "an invalid city";
    EXPECT_EQ(GetDamageLevel(nullptr), 0);
}

TEST_F(CFootholdValuesTest, CommandCostsFallWithTheCostRow)
{
    CPersonData& governor = Resident(1);
    m_world.Personality(1, 39, 20);
    governor.SetPersonality(0, 1);
    struct Case {
        int m_nLevel;
        int m_nPost;
        int m_nSecondPost;
        int m_nAreaWork;
    };
    // Values 0, 50 and 100: area work also loses 20 % for the governor.
    const Case cases[] = {{0, 150, 300, 40}, {5, 75, 150, 15}, {10, 0, 0, 0}};
    for (const Case& c : cases) {
        PolicyLevel(c.m_nLevel);
        EXPECT_EQ(ComputeCityPostCost(m_pCity, &governor), c.m_nPost) << c.m_nLevel;
        EXPECT_EQ(ComputeCitySecondPostCost(m_pCity, &governor), c.m_nSecondPost) << c.m_nLevel;
        EXPECT_EQ(ComputeAreaWorkCost(m_pArea, &governor), c.m_nAreaWork) << c.m_nLevel;
    }
    EXPECT_EQ(ComputeAreaWorkCost(m_pArea, nullptr), 0) << "row 38 at 100 % takes it all";
    PolicyLevel(0);
    EXPECT_EQ(ComputeAreaWorkCost(m_pArea, nullptr), 50);
}

TEST_F(CFootholdValuesTest, DevelopmentGainOfAGovernor)
{
    CPersonData& governor = Resident(1, 3);
    governor.SetAbility(2, 80);
    governor.SetDoctrineId(1); // the bonus of kind 1
    m_pArea->SetValue1(1000);
    // 5 x (300 x (80 + 10) / 100) / (1000 / 5 + 30) = 5 x 270 / 230
    EXPECT_EQ(ComputeDevelopmentBase(m_pArea, &governor, 1), 5);
    m_pArea->SetValue1(0);
    EXPECT_EQ(ComputeDevelopmentBase(m_pArea, &governor, 1), 9) << "level 1: 270 / 30";
    EXPECT_EQ(ComputeDevelopmentBase(m_pArea, &governor, 4), 0) << "no such kind";
    governor.SetPersonFlags(1);
    EXPECT_EQ(ComputeDevelopmentBase(m_pArea, &governor, 1), 5) << "engaged: ability 40, 300 x 50 / 100 / 30";
    governor.SetPersonFlags(0);

    // A neighbour of the same city governed by his spouse (bond level 5)
    // and one governed by a person who dislikes him (level 1) cancel out;
    // a neighbour without its mask bit does not count.
    CPersonData& spouse = Resident(2, 3);
    CPersonData& rival = Resident(3, 3);
    spouse.SetPartner(101);
    rival.SetDislikedPerson(0, 101);
    m_world.Area(11, 1, HexIdAt(42, 40)).SetPerson(102);
    m_world.Area(12, 1, HexIdAt(42, 42)).SetPerson(103);
    m_pArea->SetNeighbour(0, 11);
    m_pArea->SetNeighbour(1, 12);
    m_pArea->SetNeighbourMask(1);
    EXPECT_EQ(ComputeDevelopmentBase(m_pArea, &governor, 1), 9) << "300 x (84 + 10) / 100 = 282, / 30";
    m_pArea->SetNeighbourMask(3);
    EXPECT_EQ(ComputeDevelopmentBase(m_pArea, &governor, 1), 9) << "t and r cancel";
    m_pArea->SetNeighbourMask(2);
    EXPECT_EQ(ComputeDevelopmentBase(m_pArea, &governor, 1), 8) << "300 x (76 + 10) / 100 = 258, / 30";

    // The increment on a base of 8.
    EXPECT_EQ(ComputeDevelopmentIncrement(m_pArea, &governor, 1, 0, 0, 0), 8);
    EXPECT_EQ(ComputeDevelopmentIncrement(m_pArea, &governor, 1, 0, 0, 10), 9) << "the policy share is at least 1";
    EXPECT_EQ(ComputeDevelopmentIncrement(m_pArea, &governor, 1, 5, 0, 0), 9) << "a positive b gives at least 1";
    EXPECT_EQ(ComputeDevelopmentIncrement(m_pArea, &governor, 1, -5, 0, 0), 7) << "a negative b at most -1";
    EXPECT_EQ(ComputeDevelopmentIncrement(m_pArea, &governor, 1, 50, 50, 100), 8 + 8 + 8);
    EXPECT_EQ(ComputeDevelopmentIncrement(m_pArea, &governor, 1, -200, 0, 0), 1) << "never below 1";
}

TEST_F(CFootholdValuesTest, PublicOrderOccupationAndTheDesignatedRate)
{
    CPersonData& governor = Resident(1, 3);
    governor.SetAbility(0, 60);
    m_pArea->SetByteA(30); // public order
    EXPECT_EQ(ComputePersonActionChance(m_pArea, &governor), 60 * 3 / 60);
    m_pArea->SetByteA(0);
    EXPECT_EQ(ComputePersonActionChance(m_pArea, &governor), 6);
    EXPECT_EQ(ComputePersonActionChance(m_pArea, nullptr), 0);

    EXPECT_EQ(ComputeOccupationGain(m_pArea), 5) << "no governor, the city's own hex";
    m_pArea->SetPerson(101);
    governor.SetAbility(4, 50);
    m_world.Personality(1, 15, 50);
    governor.SetPersonality(0, 1);
    EXPECT_EQ(ComputeOccupationGain(m_pArea), 15 + 5);
    governor.SetPersonality(0, 0);
    governor.SetAbility(4, 10);
    EXPECT_EQ(ComputeOccupationGain(m_pArea), 1 + 5) << "at least 1";
    CAreaData& outer = m_world.Area(11, 1, HexIdAt(42, 40));
    outer.SetPerson(101);
    EXPECT_EQ(ComputeOccupationGain(&outer), 1);

    CForceData& force = *Root().GetForce(3);
    EXPECT_EQ(GetDesignatedPersonRate(&force), 0) << "no designated person";
    force.SetStrategist(101);
    struct Case {
        int m_nAbility;
        int m_nRate;
    };
    const Case cases[] = {{50, 60}, {70, 60}, {80, 70}, {95, 90}, {100, 100}};
    for (const Case& c : cases) {
        governor.SetAbility(2, c.m_nAbility);
        EXPECT_EQ(GetDesignatedPersonRate(&force), c.m_nRate) << c.m_nAbility;
    }
}

TEST_F(CFootholdValuesTest, ExchangeLimitsOfTheCityAndThePerson)
{
    CPersonData& person = Resident(1);
    person.SetAbility(2, 10);
    person.SetAbility(3, 5);
    m_pCity->SetExchangeRate(20);
    m_pCity->SetGold(49000);
    m_pCity->SetFood(5000);
    EXPECT_EQ(MaxExchangeAmountA(m_pCity, nullptr), 2000) << "room for 1000 gold buys 2000 food";
    EXPECT_EQ(MaxExchangeAmountA(m_pCity, &person), 1500) << "the person's cap";
    EXPECT_EQ(MaxExchangeAmountB(m_pCity, nullptr), 95000) << "the food cap's room";
    m_pCity->SetGold(1000);
    EXPECT_EQ(MaxExchangeAmountB(m_pCity, nullptr), 2000) << "1000 gold at rate 20";
    m_pCity->SetGold(10000);
    EXPECT_EQ(MaxExchangeAmountA(m_pCity, nullptr), 5000) << "all the food";
    EXPECT_EQ(GetExchangeLimitOfPerson(&person), 1500);
    EXPECT_EQ(MaxExchangeAmountA(nullptr, &person), 1500);
    EXPECT_EQ(MaxExchangeAmountA(nullptr, nullptr), 0);
    m_pCity->SetExchangeRate(0);
    EXPECT_EQ(MaxExchangeAmountA(m_pCity, &person), 0) << "no rate, no exchange";
    EXPECT_EQ(MaxExchangeAmountB(m_pCity, &person), 0);
}

TEST_F(CFootholdValuesTest, TrainingGainBelowMorale200)
{
    PolicyLevel(3); // force limit 400
    CPersonData& trainer = Resident(1);
    trainer.SetAbility(0, 80);
    trainer.SetAbility(1, 80);
    m_pCity->SetSoldiers(3000);
    struct Case {
        int m_nMorale;
        int m_nGain;
    };
    // h = sqrt(3 x morale) + 1 + 10; m = 320 / h; the row-31 value is 30.
    const Case cases[] = {{147, 10 + 10 * 30 / 100 + 1 + 30 / 100}, {199, 9 + 10 * 30 / 100 + 1}, {200, 0}, {250, 0}};
    for (const Case& c : cases) {
        m_pCity->SetLimitedValue(c.m_nMorale);
        ASSERT_EQ(m_pCity->GetMorale(), c.m_nMorale);
        EXPECT_EQ(ComputeTrainingGain(m_pCity, &trainer), c.m_nGain) << c.m_nMorale;
    }
    m_pCity->SetLimitedValue(147);
    m_pCity->SetSoldiers(0);
    EXPECT_EQ(ComputeTrainingGain(m_pCity, &trainer), 0) << "no soldiers";
    m_pCity->SetSoldiers(3000);

    // Through the city's second post: it must be held and paid for (300
    // less 30 %).
    EXPECT_EQ(CheckCitySecondPostCondition(m_pCity), 0) << "no holder";
    m_pCity->SetSecondPostHolder(101);
    m_pCity->SetGold(209);
    EXPECT_EQ(CheckCitySecondPostCondition(m_pCity), 0) << "cannot pay 210";
    m_pCity->SetGold(210);
    EXPECT_EQ(CheckCitySecondPostCondition(m_pCity), ComputeTrainingGain(m_pCity, &trainer));
}

TEST_F(CFootholdValuesTest, ReadyPersonsAndTheTroopsTheyField)
{
    CPersonData& officer = Resident(1);
    CPersonData& engaged = Resident(2);
    CPersonData& away = Resident(3);
    CPersonData& free = Resident(4, person_status::kUnaffiliated);
    engaged.SetPersonFlags(1);
    away.SetLocation(10, 10);
    (void)free;
    Root().GetPost(5)->SetCommandLimit(2500);
    officer.SetPostId(5);
    Ruler().SetHomeFoothold(worldbuild::kHomeCity, 1);
    Ruler().SetLocation(worldbuild::kHomeCity, 1);
    Root().GetRank(0)->SetCommandLimit(999); // rank 0 is not valid, but its value is read
    qlib::ptr_list<CPersonData*> list;
    EXPECT_EQ(CollectFootholdPersons(m_pCity, list), 2);
    EXPECT_EQ(ComputePersonScore(m_pCity), 2500 + 999);

    m_pCity->SetFood(10001);
    EXPECT_TRUE(CanFieldReserve(m_pCity));
    m_pCity->SetFood(10000);
    EXPECT_FALSE(CanFieldReserve(m_pCity)) << "food must exceed 10000";
    m_pCity->SetFood(10001);

    // A neighbouring city of a force without an alliance caps the score.
    m_world.Force(4);
    m_world.City(2, 4, HexIdAt(60, 60));
    m_pCity->SetNeighbour(0, 2);
    m_pCity->SetSoldiers(7000);
    EXPECT_EQ(ComputePersonScore(m_pCity), 2000);
    EXPECT_FALSE(CanFieldReserve(m_pCity));
}

TEST_F(CFootholdValuesTest, RepairsAddDurabilityAndPay)
{
    m_pCity->SetCitySize(3); // durability cap 4000 at policy level 0
    CObjectData& object = *Root().GetObject(1);
    object.SetDurability(1000);
    CPersonData& mason = Resident(1);
    mason.SetAbility(3, 50);
    ASSERT_TRUE(QueueForcedRandomResult(10));
    EXPECT_EQ(ComputeRepairAmount(m_pCity, &mason), 2 * (50 + 10));
    ASSERT_TRUE(QueueForcedRandomResult(0));
    EXPECT_EQ(ComputeRepairAmount(m_pCity, nullptr), 40) << "20 without a person, at least 40";

    // A resident with effect 43 adds his share; the row-39 value adds its.
    m_world.Personality(1, 43, 50);
    CPersonData& helper = Resident(2);
    helper.SetPersonality(0, 1);
    PolicyLevel(1); // row 39: 10 %; the cap rises to 4010
    ASSERT_TRUE(QueueForcedRandomResult(10));
    EXPECT_EQ(ComputeRepairAmount(m_pCity, &mason), 120 + 12 + 60);
    object.SetDurability(3950);
    ASSERT_TRUE(QueueForcedRandomResult(10));
    EXPECT_EQ(ComputeRepairAmount(m_pCity, &mason), 60) << "up to the cap";
    object.SetDurability(4010);
    EXPECT_EQ(ComputeRepairAmount(m_pCity, &mason), 0) << "at the cap";
    PolicyLevel(0);

    // One step under the governor.
    object.SetDurability(900);
    m_pCity->SetGovernorId(101);
    m_pCity->SetDamageLevel(3);
    m_pCity->SetGold(150);
    EXPECT_EQ(ApplyRepairStep(m_pCity, true), 1) << "an estimate";
    EXPECT_EQ(object.GetDurability(), 900);
    ASSERT_TRUE(QueueForcedRandomResult(10));
    EXPECT_EQ(ApplyRepairStep(m_pCity, false), 1);
    EXPECT_EQ(object.GetDurability(), 900 + 120 + 60);
    EXPECT_EQ(m_pCity->GetDamageLevel(), 2) << "1080 of 4000: 27 %";
    EXPECT_EQ(m_pCity->GetGold(), 50);
    EXPECT_EQ(m_pCity->GetMonthlyGoldSpent(), 100);
    EXPECT_EQ(ApplyRepairStep(m_pCity, false), 0) << "gold below 100";

    m_pCity->SetGold(1000);
    SAnnihilate capture;
    capture.m_pFoothold = m_pCity;
    ASSERT_TRUE(Root().AddAnnihilate(capture));
    EXPECT_EQ(ApplyRepairStep(m_pCity, false), 0) << "its capture is queued";
    Root().ClearAnnihilations();
    m_world.Force(4);
    m_world.ForceArmyUnit(7, 4, HexIdAt(41, 41));
    EXPECT_EQ(ApplyRepairStep(m_pCity, false), 0) << "an enemy near";
}

TEST_F(CFootholdValuesTest, DistrictScoreCountsTheForcesAreas)
{
    CDistrictData& district = *Root().GetDistrict(3);
    EXPECT_EQ(district.ComputeScore(), 10 + 0) << "area 10's hex is the force's but 1 / 10 is 0";
    for (int nArea = 11; nArea < 30; ++nArea) {
        const int nHex = HexIdAt(nArea, 10);
        m_world.Area(nArea, 1, nHex);
        if (nArea < 20) Hex(nHex).SetForceId(3);
    }
    EXPECT_EQ(district.ComputeScore(), 10 + 10 / 10);
    PolicyLevel(2);
    EXPECT_EQ(district.ComputeScore(), 10 + 1 + 20);
    PolicyLevel(10);
    m_world.PolicyEffect(37, {500, 500, 500, 500, 500, 500, 500, 500, 500, 500});
    EXPECT_EQ(district.ComputeScore(), 200);
    EXPECT_EQ(Root().GetDistrict(9)->ComputeScore(), 0) << "invalid";
}

} // namespace
