// The disaster map step: losses of footholds, army units, areas and
// persons, and the presentation the player may skip.

#include "game/rules/battle/DisasterEffects.h"

#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/services/random/Random.h"
#include "tests/support/RuleRecorders.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

namespace {

using worldbuild::HexIdAt;

constexpr int kPlayer = 3;
constexpr int kOther = 4;
constexpr int kCityHex = HexIdAt(10, 10);
constexpr int kFieldHex = HexIdAt(20, 10);
constexpr int kUnitHex = HexIdAt(21, 10);

// City 1 of the player's on its area 1; area 2 of the city a field with a
// unit of the player's in it; both struck by a disaster of kind 0.
class DisasterEffectsTest : public worldbuild::CWorldBuilderTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CWorldBuilderTest::SetUp());
        ClearForcedRandomResults();
        m_world.Force(kPlayer);
        m_world.Force(kOther);
        m_world.SetPlayerForce(kPlayer);
        m_pCity = &m_world.City(1, kPlayer, kCityHex);
        m_pCityArea = &m_world.Area(1, 1, kCityHex);
        m_pField = &m_world.Area(2, 1, kFieldHex);
        Hex(kUnitHex).SetAreaId(2);
        for (const int nHex : {kCityHex, kFieldHex, kUnitHex}) Hex(nHex).SetForceId(kPlayer);
        m_pUnit = &m_world.ForceArmyUnit(1, kPlayer, kUnitHex);
        m_pUnit->SetSoldiers(3000);
        for (CAreaData* pArea : {m_pCityArea, m_pField}) {
            pArea->SetFlags(CAreaData::kFlagDisaster0Active);
            pArea->SetPopulation(5000);
            pArea->SetPublicOrder(50);
        }
        m_pCity->SetSoldiers(5000);
        m_world.DateAfterTurns(201, 2, 40);
    }
    void TearDown() override
    {
        ClearForcedRandomResults();
        CWorldBuilderTest::TearDown();
    }

    CCityData* m_pCity = nullptr;
    CAreaData* m_pCityArea = nullptr;
    CAreaData* m_pField = nullptr;
    CArmyUnitData* m_pUnit = nullptr;
};

TEST_F(DisasterEffectsTest, OffBeforeThirtySevenTurnsAndWithTheSettingOff)
{
    struct Case {
        const char* m_pszWhat;
        int m_nTurns, m_nSetting;
        bool m_bStrikes;
    };
    const Case cases[] = {{"36 turns", 36, 0, false}, {"setting 2", 37, 2, false}, {"37 turns", 37, 0, true}};
    for (const Case& c : cases) {
        m_world.ResetWorld();
        m_world.World().SetDisasterSetting(c.m_nSetting);
        m_world.DateAfterTurns(201, 2, c.m_nTurns);
        m_world.City(1, 0, kCityHex);
        m_world.Area(1, 1, kCityHex).SetFlags(CAreaData::kFlagDisaster1Active);
        m_world.Area(1, 1, kCityHex).SetPublicOrder(50);
        DisasterMapEventStep();
        EXPECT_EQ(Root().GetArea(1)->GetPublicOrder() < 50, c.m_bStrikes) << c.m_pszWhat;
    }
}

TEST_F(DisasterEffectsTest, SkippingStopsThePresentationButNotTheLosses)
{
    for (const bool bSkip : {true, false}) {
        worldbuild::CRecordingRuleDialogs dialogs;
        worldbuild::CRecordingRulePresentation presentation;
        if (bSkip) dialogs.QueueAnswer(1);
        const int nCitySoldiers = m_pCity->GetSoldiers();
        const int nUnitSoldiers = m_pUnit->GetSoldiers();
        const int nPopulation = m_pField->GetPopulation();

        DisasterMapEventStep();

        EXPECT_LT(m_pCity->GetSoldiers(), nCitySoldiers);
        EXPECT_LT(m_pUnit->GetSoldiers(), nUnitSoldiers);
        EXPECT_LT(m_pField->GetPopulation(), nPopulation);
        EXPECT_EQ(presentation.CallsNamed("SaveMapCamera").size(), 1u);
        EXPECT_EQ(presentation.CallsNamed("FocusMapCameraOnHex"),
                  (std::vector<worldbuild::SRuleCall>{{"FocusMapCameraOnHex", {kCityHex, 500, 1}}}))
            << "the camera flies to the city once";
        EXPECT_EQ(presentation.CallsNamed("RestoreMapCamera"),
                  (std::vector<worldbuild::SRuleCall>{{"RestoreMapCamera", {1}}}));
        const auto effects = presentation.CallsNamed("PlayEffectAtPosition");
        const auto marks = presentation.CallsNamed("ShowBattleDamageMark");
        if (bSkip) {
            EXPECT_TRUE(effects.empty());
            EXPECT_TRUE(marks.empty());
            EXPECT_TRUE(dialogs.Messages().empty()) << "no question after a skip";
        } else {
            // The city's, the unit's and the field's own.
            ASSERT_EQ(effects.size(), 3u);
            for (const worldbuild::SRuleCall& effect : effects) EXPECT_EQ(effect.m_args[0], 102);
            EXPECT_EQ(effects[0].m_args[4], 300) << "a foothold's effect at scale 3";
            EXPECT_EQ(effects[1].m_args[4], 200) << "a unit's effect at scale 2";
            EXPECT_EQ(effects[2].m_args[4], 200) << "an area's effect at scale 2";
            ASSERT_EQ(marks.size(), 2u);
            EXPECT_EQ(marks[0].m_args[0], 2);
            EXPECT_EQ(marks[0].m_args[2], nCitySoldiers - m_pCity->GetSoldiers());
            EXPECT_EQ(marks[1].m_args[0], 27);
            EXPECT_EQ(marks[1].m_args[2], nUnitSoldiers - m_pUnit->GetSoldiers());
            ASSERT_EQ(dialogs.Messages().size(), 1u);
            EXPECT_EQ(dialogs.Messages()[0].m_nMessageId, 24658);
            EXPECT_EQ(dialogs.Messages()[0].m_params.m_footholds[0], 1);
        }
    }
}

TEST_F(DisasterEffectsTest, FootholdLossesBySeverityAndThresholds)
{
    struct Case {
        int m_nSoldiers, m_nWounded, m_nSeverity, m_nSoldiersAfter, m_nWoundedAfter;
    };
    const Case cases[] = {
        {3000, 100, 3, 2910, 94},  // 3 % and twice that of the wounded
        {2000, 1, 3, 2000, 1},     // at 2000 soldiers and 1 wounded nothing is lost
        {2001, 10, 1, 1981, 9},    // at least 20 soldiers and 1 wounded
        {2100, 0, 1, 2079, 0},
    };
    for (const Case& c : cases) {
        m_pCity->SetSoldiers(c.m_nSoldiers);
        m_pCity->SetWoundedSoldiers(c.m_nWounded);
        ASSERT_EQ(m_pCity->GetSoldiers(), c.m_nSoldiers) << "within the soldier cap";
        EXPECT_TRUE(ApplyDisasterKind0ToFoothold(*m_pCity, c.m_nSeverity, false));
        EXPECT_EQ(m_pCity->GetSoldiers(), c.m_nSoldiersAfter) << c.m_nSoldiers;
        EXPECT_EQ(m_pCity->GetWoundedSoldiers(), c.m_nWoundedAfter) << c.m_nWounded;
    }
    // Kind 1 takes the second stock above 2000 and counts it as spent.
    m_pCity->SetFood(5000);
    ASSERT_EQ(m_pCity->GetFood(), 5000);
    const int nSpent = m_pCity->GetMonthlyFoodSpent();
    ApplyDisasterKind1ToFoothold(*m_pCity, 2, false);
    EXPECT_EQ(m_pCity->GetFood(), 4900);
    EXPECT_EQ(m_pCity->GetMonthlyFoodSpent() - nSpent, 100);
    m_pCity->SetFood(2000);
    ApplyDisasterKind1ToFoothold(*m_pCity, 3, false);
    EXPECT_EQ(m_pCity->GetFood(), 2000);
}

TEST_F(DisasterEffectsTest, SmallUnitsAreSparedAndAreasLoseOrderAndPopulation)
{
    for (const int nSoldiers : {100, 101}) {
        m_pUnit->SetSoldiers(nSoldiers);
        m_pField->SetPublicOrder(50);
        bool bContinue = false;
        bool bFirst = false;
        EXPECT_FALSE(ApplyDisasterKind0ToArea(*m_pField, bContinue, bFirst));
        EXPECT_EQ(m_pUnit->GetSoldiers() < nSoldiers, nSoldiers > 100) << nSoldiers;
        EXPECT_GE(m_pField->GetPublicOrder(), 45);
        EXPECT_LE(m_pField->GetPublicOrder(), 48);
    }
    const int nPopulation = m_pField->GetPopulation();
    EXPECT_LE(nPopulation, 5000 - 10);
    EXPECT_GE(nPopulation, 5000 - 2 * 150);
    m_pField->SetPopulation(1000);
    bool bContinue = false;
    bool bFirst = false;
    ApplyDisasterKind1ToArea(*m_pField, bContinue, bFirst);
    EXPECT_EQ(m_pField->GetPopulation(), 1000);
    ApplyDisasterKind0ToArea(*m_pField, bContinue, bFirst);
    EXPECT_EQ(m_pField->GetPopulation(), 1000) << "1000 people or fewer are spared";
}

TEST_F(DisasterEffectsTest, SicknessWorsensHealthyAndLightlySickPersonsOnly)
{
    CPersonData& own = m_world.Officer(200, 300, kPlayer, 1);
    CPersonData& other = m_world.Officer(201, 301, kOther, 1);
    struct Case {
        CPersonData* m_pPerson;
        int m_nState, m_nDraw, m_nStateAfter;
        bool m_bTold;
    };
    const Case cases[] = {
        {&own, 0, 0, 1, true},   {&own, 1, 3, 2, true},    {&own, 1, 4, 1, false},
        {&own, 2, 0, 2, false},  {&own, 3, 0, 3, false},   {&other, 0, 0, 1, false},
    };
    for (const Case& c : cases) {
        ClearForcedRandomResults();
        c.m_pPerson->SetWoundState(c.m_nState);
        ASSERT_TRUE(QueueForcedRandomResult(c.m_nDraw));
        const int nLog = m_world.World().GetLogRingPosition();
        EXPECT_EQ(c.m_pPerson->RollSickness(), c.m_bTold) << c.m_nState << " draw " << c.m_nDraw;
        EXPECT_EQ(c.m_pPerson->GetWoundState(), c.m_nStateAfter);
        EXPECT_EQ(m_world.World().GetLogRingPosition() - nLog, c.m_bTold ? 1 : 0);
    }
    // The persons standing in the stricken area roll.
    ClearForcedRandomResults();
    own.SetWoundState(0);
    other.SetWoundState(0);
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(QueueForcedRandomResult(0));
    EXPECT_TRUE(SpreadSicknessInArea(*m_pCityArea));
    EXPECT_EQ(own.GetWoundState(), 1);
    EXPECT_EQ(other.GetWoundState(), 1);
}

} // namespace
