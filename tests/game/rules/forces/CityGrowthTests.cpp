#include "game/rules/forces/CityGrowth.h"

#include "game/data/records/FootholdData.h"
#include "game/data/records/MapData.h"
#include "game/data/world/GorvData.h"
#include "game/services/environment/GameSystemData.h"
#include "tests/support/RuleRecorders.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using worldbuild::CWorldBuilderTest;
using worldbuild::HexIdAt;

// A development value at the bottom of each level 1..5.
constexpr int kValueOfLevel[] = {0, 0, 100, 300, 600, 1000};

class CityGrowthTest : public CWorldBuilderTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CWorldBuilderTest::SetUp());
        m_world.Force(3);
        m_pCity = &m_world.City(1, 3, HexIdAt(10, 10));
        // The city's own area: its centre hex is the city's hex.
        m_pArea = &m_world.Area(1, 1, HexIdAt(10, 10));
        Develop(95, 4, 4, 4);
    }
    void Develop(int nOrder, int nLevel1, int nLevel2, int nLevel3)
    {
        m_pArea->SetByteA(nOrder);
        m_pArea->SetValue1(kValueOfLevel[nLevel1]);
        m_pArea->SetValue2(kValueOfLevel[nLevel2]);
        m_pArea->SetValue3(kValueOfLevel[nLevel3]);
    }

    CCityData* m_pCity = nullptr;
    CAreaData* m_pArea = nullptr;
};

TEST_F(CityGrowthTest, GrowthNeedsOrderAndTheLevelsOfTheScale)
{
    struct Case {
        int m_nScale, m_nOrder, m_nLevel1, m_nLevel2, m_nLevel3;
        bool m_bGrows;
    };
    const Case cases[] = {
        {3, 95, 4, 4, 4, true},  // 12 reaches the scale-3 threshold
        {3, 95, 4, 4, 3, false}, // 11 does not
        {4, 100, 5, 5, 5, false}, // scale 4 is the largest
        {2, 90, 3, 3, 3, true},  // 9 for scale 2, order 90 is enough
        {2, 89, 5, 5, 5, false}, // order below 90
        {1, 90, 2, 2, 2, true},  // 6 for scale 1
        {1, 90, 2, 2, 1, false},
        {0, 100, 5, 5, 5, false}, // no scale
    };
    for (const Case& c : cases) {
        m_pCity->SetCitySize(c.m_nScale);
        Develop(c.m_nOrder, c.m_nLevel1, c.m_nLevel2, c.m_nLevel3);
        EXPECT_EQ(m_pCity->MayGrow(), c.m_bGrows)
            << "scale " << c.m_nScale << " order " << c.m_nOrder << " levels " << c.m_nLevel1 << c.m_nLevel2
            << c.m_nLevel3;
    }
}

TEST_F(CityGrowthTest, ThePlayersCitiesAndCitiesOfNoForceNeverGrow)
{
    m_pCity->SetCitySize(1);
    ASSERT_TRUE(m_pCity->MayGrow());
    m_world.SetPlayerForce(3);
    EXPECT_FALSE(m_pCity->MayGrow());
    m_world.SetPlayerForce(0);
    m_pCity->SetDistrictId(0);
    EXPECT_FALSE(m_pCity->MayGrow());
}

TEST_F(CityGrowthTest, AStepGrowsACityByOneScaleAtMost)
{
    m_pCity->SetCitySize(1);
    Develop(100, 5, 5, 5);
    CityGrowthStep();
    EXPECT_EQ(m_pCity->GetCitySize(), 2);
    CityGrowthStep();
    EXPECT_EQ(m_pCity->GetCitySize(), 3);
    CityGrowthStep();
    CityGrowthStep();
    EXPECT_EQ(m_pCity->GetCitySize(), 4);

    qlib::ptr_list<CCityData*> growing;
    EXPECT_EQ(CollectGrowingCities(growing), 0);
}

TEST_F(CityGrowthTest, BurningHexesCountDownAndTheLastUnitPutsTheFireOut)
{
    worldbuild::CRecordingRulePresentation presentation;
    const int nDying = HexIdAt(3, 3);
    const int nBurning = HexIdAt(4, 3);
    Hex(nDying).SetConditionTime(1);
    Hex(nBurning).SetConditionTime(5);
    qlib::ptr_list<CHexData*> burning;
    burning.AppendToSharedList(&Hex(HexIdAt(9, 9))); // the list is cleared first
    EXPECT_EQ(CountDownBurningHexes(burning), 1);

    EXPECT_EQ(Hex(nDying).GetConditionTime(), 0);
    EXPECT_EQ(Hex(nBurning).GetConditionTime(), 4);
    std::vector<int> listed;
    for (const CHexData* const pHex : burning) listed.push_back(pHex->GetId());
    EXPECT_EQ(listed, std::vector<int>{nBurning});
    EXPECT_EQ(presentation.CallsNamed("StopHexEffect"),
              (std::vector<worldbuild::SRuleCall>{{"StopHexEffect", {nDying}}}));
    EXPECT_EQ(presentation.CallsNamed("ShowHexFireMarker"),
              (std::vector<worldbuild::SRuleCall>{{"ShowHexFireMarker", {nBurning}}}));
}

TEST(SpecialPersons, OnlyTheIdsOfTheBitArrayDependOnTheConfiguration)
{
    GameSystemData& config = GetSystemConfig();
    config.SetRuleFlag(0, false);
    config.SetRuleFlag(48, true);
    EXPECT_TRUE(IsSpecialPersonEnabled(2000));
    EXPECT_TRUE(IsSpecialPersonEnabled(2050));
    EXPECT_FALSE(IsSpecialPersonEnabled(2001));
    EXPECT_TRUE(IsSpecialPersonEnabled(2049));
    config.SetRuleFlag(0, true);
    EXPECT_TRUE(IsSpecialPersonEnabled(2001));
    config.SetRuleFlag(0, false);
    config.SetRuleFlag(48, false);
}

} // namespace
