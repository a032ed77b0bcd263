#include "game/data/archive/GameDate.h"
#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/services/random/Random.h"
#include "tests/support/BorderScenario.h"
#include "tests/support/RuleRecorders.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

namespace {

using worldbuild::CWorldBuilderTest;
using worldbuild::HexIdAt;
using worldbuild::SBorderScenario;

constexpr int kMessageCityTaken = 12173;
constexpr int kMessageCityLost = 12174;

// The west's unit 7 (led by officer 2007 of the main district) takes the
// east's border city 5 from the hex next to it.
class CFootholdCaptureTest : public CWorldBuilderTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CWorldBuilderTest::SetUp());
        SBorderScenario::Build(m_world);
        CArmyUnitData& unit =
            m_world.ForceArmyUnit(7, SBorderScenario::kWest, HexIdAt(52, 20), SBorderScenario::kWestCity);
        CPersonData& leader = m_world.LeaderOf(7);
        leader.SetStatus(person_status::kOfficer);
        leader.SetLocation(27, 7);
        unit.SetSoldiers(3000);
        ClearForcedRandomResults();
    }
    void TearDown() override
    {
        ClearForcedRandomResults();
        CWorldBuilderTest::TearDown();
    }
    CArmyUnitData& Unit() const { return *Root().GetArmyUnit(7); }
    CDistrictData& WestMain() const { return *Root().GetDistrict(SBorderScenario::kWest); }
    CCityData& City(int nCity) const { return *Root().GetCity(nCity); }
    CPersonData& Person(int nId) const { return *Root().FindPerson(nId); }
    CForceData& Force(int nId) const { return *Root().GetForce(nId); }
    void Capture(int nCity) { City(nCity).CaptureByArmyUnit(&WestMain(), &Unit(), false); }
    int Movies() const { return static_cast<int>(m_presentation.CallsNamed("PlayCutscene").size()); }
    int MoviesOf(int nMovie) const
    {
        int nCount = 0;
        for (const auto& call : m_presentation.CallsNamed("PlayCutscene")) nCount += call.m_args[0] == nMovie;
        return nCount;
    }

    worldbuild::CRecordingRulePresentation m_presentation;
    worldbuild::CRecordingRuleDialogs m_dialogs;
};

TEST_F(CFootholdCaptureTest, TheCityChangesHandsAndTheUnitMovesIn)
{
    m_world.SetPlayerForce(SBorderScenario::kWest);
    Capture(SBorderScenario::kEastBorderCity);
    EXPECT_EQ(City(SBorderScenario::kEastBorderCity).GetForceId(), SBorderScenario::kWest);
    EXPECT_TRUE(IsMarkedForAnnihilation(&Unit())) << "dissolved into the city";
    EXPECT_EQ(Movies(), 1) << "the east keeps another city";
    EXPECT_EQ(m_dialogs.ShownMessages(), (std::vector<std::int32_t>{kMessageCityTaken}));
    EXPECT_GE(Force(SBorderScenario::kWest).GetExperience(), 1000u);
    EXPECT_EQ(m_world.World().GetPlayerCapturedCities(), 1);
}

TEST_F(CFootholdCaptureTest, ThePlayerLosingACityHearsOfIt)
{
    m_world.SetPlayerForce(SBorderScenario::kEast);
    Capture(SBorderScenario::kEastBorderCity);
    EXPECT_EQ(m_dialogs.ShownMessages(), (std::vector<std::int32_t>{kMessageCityLost}));
    EXPECT_EQ(m_world.World().GetPlayerCapturedCities(), 0);
}

TEST_F(CFootholdCaptureTest, TheLastCityFallsWithoutAMovieAndItsOfficersAreTakenWithoutARoll)
{
    // City 6 goes elsewhere: city 5 is the east's last. The ruler stands in
    // city 5; an officer of the east stands outside it.
    City(SBorderScenario::kEastCity).SetDistrictId(0);
    CPersonData& ruler = Person(1000 + SBorderScenario::kEast);
    ruler.SetHomeFoothold(5, SBorderScenario::kEastBorderCity);
    ruler.SetLocation(5, SBorderScenario::kEastBorderCity);
    CPersonData& outside = Person(SBorderScenario::kEastOfficer);
    outside.SetLocation(10, 56);
    m_world.SetPlayerForce(SBorderScenario::kWest);
    // Any roll would fail.
    for (int n = 0; n < 16; ++n) QueueForcedRandomResult(99);
    Capture(SBorderScenario::kEastBorderCity);
    for (const int nMovie : {12, 13, 14, 15}) EXPECT_EQ(MoviesOf(nMovie), 0) << nMovie;
    EXPECT_EQ(m_dialogs.ShownMessages().size(), 0u);
    EXPECT_EQ(Person(SBorderScenario::kEastGovernor).GetStatus(), person_status::kCaptive);
    EXPECT_FALSE(outside.IsServing()) << "the officer outside leaves the force";
}

TEST_F(CFootholdCaptureTest, CaptivesOfTheCapturerGoFreeAndOthersStay)
{
    m_world.Force(9);
    CPersonData& own = SBorderScenario::Person(m_world, 700, person_status::kCaptive, SBorderScenario::kWest,
                                               SBorderScenario::kEastBorderCity);
    CPersonData& third =
        SBorderScenario::Person(m_world, 701, person_status::kCaptive, 9, SBorderScenario::kEastBorderCity);
    Capture(SBorderScenario::kEastBorderCity);
    EXPECT_TRUE(own.IsServing()) << "freed (and then free to govern the city)";
    EXPECT_EQ(third.GetStatus(), person_status::kCaptive);
}

TEST_F(CFootholdCaptureTest, AGateNeverSettlesEnmityNorCountsAsACity)
{
    m_world.SetPlayerForce(SBorderScenario::kEast);
    CGateData& gate = *Root().GetGate(SBorderScenario::kGateNumber);
    // The east asked force 9 to take the gate.
    m_world.Force(9).Enmity(SBorderScenario::kEast, SBorderScenario::kGateFoothold, 6, 500);
    CArmyUnitData& raider = m_world.ForceArmyUnit(8, SBorderScenario::kEast, HexIdAt(41, 20));
    m_world.LeaderOf(8).SetStatus(person_status::kOfficer);
    gate.CaptureByArmyUnit(Root().GetDistrict(SBorderScenario::kEast), &raider, false);
    EXPECT_EQ(gate.GetForceId(), SBorderScenario::kEast);
    EXPECT_EQ(Force(9).GetHostilityTargetFoothold(), SBorderScenario::kGateFoothold) << "not settled";
    EXPECT_EQ(m_world.World().GetPlayerCapturedCities(), 0);
}

TEST_F(CFootholdCaptureTest, SettledRequestsChangeTheHoldersRelationByOutcome)
{
    // Force 9 was asked by the west to take city 5 and earned points.
    struct Case {
        int nPoints;
        int nOutcomeRelation;
    };
    const Case cases[] = {{0, 70}, {150, 100}, {500, 120}, {900, 150}};
    for (const Case& c : cases) {
        ASSERT_NO_FATAL_FAILURE(TearDown());
        ASSERT_NO_FATAL_FAILURE(SetUp());
        m_world.Force(9).Enmity(SBorderScenario::kWest, SBorderScenario::kEastBorderCity, 6, c.nPoints);
        Force(9).SetRelation(SBorderScenario::kWest, 100);
        Force(SBorderScenario::kWest).SetRelation(9, 100);
        // The asking west takes the city itself: outcome 3.
        Capture(SBorderScenario::kEastBorderCity);
        EXPECT_EQ(Force(9).GetRelation(SBorderScenario::kWest), c.nOutcomeRelation) << c.nPoints;
        EXPECT_EQ(Force(9).GetHostilityTargetFoothold(), 0) << c.nPoints;
        EXPECT_EQ(Force(9).GetHostilityValue(), 0) << c.nPoints;
    }
}

TEST_F(CFootholdCaptureTest, AFulfilledRequestGainsFifty)
{
    m_world.Force(9);
    Force(SBorderScenario::kWest).SetHostilityTarget(9, SBorderScenario::kEastBorderCity);
    Force(SBorderScenario::kWest).SetEnmityMonths(6);
    Force(SBorderScenario::kWest).SetRelation(9, 100);
    Force(9).SetRelation(SBorderScenario::kWest, 100);
    Capture(SBorderScenario::kEastBorderCity);
    EXPECT_EQ(Force(SBorderScenario::kWest).GetRelation(9), 150);
    EXPECT_EQ(Force(SBorderScenario::kWest).GetHostilityTargetForce(), 0);
}

TEST_F(CFootholdCaptureTest, InModeOneTheFootholdChangesHandsButTheUnitStaysOutAndEarnsNothing)
{
    struct CModeOne final : IRuleDialogs {
        bool IsGameStateModeOne() const override { return true; }
    } modeOne;
    const worldbuild::CHookInstallation<IRuleDialogs, &SetRuleDialogs> installed(&modeOne);
    Capture(SBorderScenario::kEastBorderCity);
    EXPECT_EQ(City(SBorderScenario::kEastBorderCity).GetForceId(), SBorderScenario::kWest);
    EXPECT_FALSE(IsMarkedForAnnihilation(&Unit()));
    EXPECT_EQ(Force(SBorderScenario::kWest).GetExperience(), 0u);
}

TEST_F(CFootholdCaptureTest, ThePlayerIsRaisedToRankSixOnlyAfterTheDateAndFromALowerRank)
{
    struct Case {
        int nDay;  // of month 8, year 194 (day number 70059 is the 10th)
        int nRank; // the player's rank before
        bool bRaised;
    };
    const Case cases[] = {{10, 8, false}, {11, 8, true}, {11, 6, false}};
    for (const Case& c : cases) {
        ASSERT_NO_FATAL_FAILURE(TearDown());
        ASSERT_NO_FATAL_FAILURE(SetUp());
        m_world.SetPlayerForce(SBorderScenario::kWest);
        m_world.Date(194, 8, c.nDay);
        ASSERT_EQ(GameDateToDays(m_world.World().GetCurrentDate()), 70049 + c.nDay);
        Force(SBorderScenario::kWest).SetRankId(c.nRank);
        Capture(SBorderScenario::kEastBorderCity);
        // The change of rank itself is the rank rule's; the capture raises
        // the notice when it asks for it.
        EXPECT_EQ(m_world.World().IsRankPromotionNoticed(), c.bRaised) << c.nDay << " " << c.nRank;
    }
}

TEST_F(CFootholdCaptureTest, TheOwnForceCapturesNothing)
{
    City(SBorderScenario::kWestBorderCity).CaptureByArmyUnit(&WestMain(), &Unit(), false);
    EXPECT_EQ(City(SBorderScenario::kWestBorderCity).GetDistrictId(), SBorderScenario::kWestSecondDistrict);
    EXPECT_FALSE(IsMarkedForAnnihilation(&Unit()));
    EXPECT_TRUE(m_presentation.Calls().empty());
}

TEST_F(CFootholdCaptureTest, AnExpiredRequestIsSettledOnlyWhenItsMonthsRanOut)
{
    m_world.Force(9).Enmity(SBorderScenario::kWest, SBorderScenario::kEastCity, 2, 900);
    Force(9).SetRelation(SBorderScenario::kWest, 100);
    Force(SBorderScenario::kWest).SetRelation(9, 100);
    Force(9).SettleEnmityRecords(nullptr);
    EXPECT_EQ(Force(9).GetHostilityTargetFoothold(), SBorderScenario::kEastCity) << "months are left";
    Force(9).SetEnmityMonths(0);
    Force(9).SettleEnmityRecords(nullptr);
    EXPECT_EQ(Force(9).GetHostilityTargetFoothold(), 0);
    EXPECT_EQ(Force(9).GetHostilityTargetForce(), 0);
    EXPECT_EQ(Force(9).GetRelation(SBorderScenario::kWest), 150) << "900 points";
}

TEST_F(CFootholdCaptureTest, RegionsAreOwnedWhenNoneOfTheirStatesIsMissing)
{
    Root().GetState(1)->SetRegionId(2);
    Root().GetState(2)->SetRegionId(2);
    Root().GetState(3)->SetRegionId(3);
    qlib::ptr_list<CStateData*> states;
    states.AppendToSharedList(Root().GetState(1));
    qlib::ptr_list<CRegionData*> regions;
    const int nWithOne = Force(SBorderScenario::kWest).CollectOwnedRegions(states, regions);
    for (const CRegionData* const pRegion : regions) EXPECT_NE(pRegion, Root().GetRegion(2));
    states.AppendToSharedList(Root().GetState(2));
    EXPECT_EQ(Force(SBorderScenario::kWest).CollectOwnedRegions(states, regions), nWithOne + 1);
    bool bRegion2 = false;
    for (const CRegionData* const pRegion : regions) bRegion2 = bRegion2 || pRegion == Root().GetRegion(2);
    EXPECT_TRUE(bRegion2);
}

} // namespace
