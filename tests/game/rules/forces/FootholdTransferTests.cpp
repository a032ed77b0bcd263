#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PersonalityData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/forces/FootholdTransfer.h"
#include "game/rules/movement/MarchEnd.h"
#include "tests/support/BorderScenario.h"
#include "tests/support/RuleRecorders.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

namespace {

using worldbuild::CWorldBuilderTest;
using worldbuild::HexIdAt;
using worldbuild::SBorderScenario;

class CFootholdTransferTest : public CWorldBuilderTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CWorldBuilderTest::SetUp());
        SBorderScenario::Build(m_world);
    }
    CCityData& City(int nCity) const { return *Root().GetCity(nCity); }
    CGateData& Gate() const { return *Root().GetGate(SBorderScenario::kGateNumber); }
    CPersonData& Person(int nId) const { return *Root().FindPerson(nId); }
    int OwnerAt(int nColumn, int nRow) const { return Hex(HexIdAt(nColumn, nRow)).GetForceId(); }

    worldbuild::CRecordingRulePresentation m_presentation;
};

TEST_F(CFootholdTransferTest, WithoutAnOfficerTheGarrisonGoesAndAQuarterOfTheEnduranceStands)
{
    CCityData& city = City(SBorderScenario::kEastBorderCity);
    const int nQuarter = city.GetDurabilityCap() / 4;
    city.SetFood(300);
    ASSERT_EQ(TransferFootholdToDistrict(&city, SBorderScenario::kWest, nullptr, false, false, false, true),
              1);
    EXPECT_EQ(city.GetForceId(), SBorderScenario::kWest);
    EXPECT_EQ(city.GetObject()->GetForceId(), SBorderScenario::kWest);
    EXPECT_EQ(city.GetSoldiers(), 0);
    EXPECT_EQ(city.GetObjectParam(), nQuarter) << "exactly a quarter, even from full endurance";
    EXPECT_EQ(city.GetFood(), 300) << "the second stock is only raised for an officer";
    EXPECT_EQ(Hex(city.GetHexId()).GetForceId(), SBorderScenario::kWest);
}

TEST_F(CFootholdTransferTest, AnOfficerTakingOverOnlyRaisesTheEnduranceAndTheSecondStock)
{
    CCityData& city = City(SBorderScenario::kEastBorderCity);
    const int nCap = city.GetDurabilityCap();
    struct Case {
        int nEndurance;
        int nExpected;
    };
    const Case cases[] = {{nCap / 10, nCap / 4}, {nCap / 2, nCap / 2}};
    for (const Case& c : cases) {
        CCityData& target = City(SBorderScenario::kEastBorderCity);
        target.SetMapObjectValue(c.nEndurance);
        target.SetFood(100);
        const int nSoldiers = target.GetSoldiers();
        CPersonData& captor = Person(SBorderScenario::kWestRulerOfficer);
        const int nDistrict = target.GetDistrictId() == SBorderScenario::kWest
                                  ? SBorderScenario::kWestSecondDistrict
                                  : SBorderScenario::kWest;
        ASSERT_EQ(TransferFootholdToDistrict(&target, nDistrict, &captor, false, false, false, false), 1);
        EXPECT_EQ(target.GetObjectParam(), c.nExpected) << c.nEndurance;
        EXPECT_EQ(target.GetFood(), std::min(10000, target.GetFoodCap())) << c.nEndurance;
        EXPECT_EQ(target.GetSoldiers(), nSoldiers);
    }
}

TEST_F(CFootholdTransferTest, AnOwnerlessFootholdClaimsAroundItselfButNotAroundItsAreas)
{
    // City 5 stands ownerless in a land of nobody; its home area 6 hexes are
    // far from it.
    CCityData& city = City(SBorderScenario::kEastBorderCity);
    city.SetDistrictId(0);
    city.GetObject()->SetForceId(0);
    for (int dc = -4; dc <= 4; ++dc) {
        for (int dr = -4; dr <= 4; ++dr) {
            Hex(HexIdAt(50 + dc, 20 + dr)).SetForceId(0);
            Hex(HexIdAt(60 + dc, 20 + dr)).SetForceId(0);
        }
    }
    Root().GetArea(6)->SetHomeCity(SBorderScenario::kEastBorderCity);
    Hex(SBorderScenario::CentreOf(6)).SetForceId(SBorderScenario::kWest);
    ASSERT_EQ(TransferFootholdToDistrict(&city, SBorderScenario::kWest, nullptr, true, false, false, true),
              1);
    EXPECT_EQ(OwnerAt(53, 20), SBorderScenario::kWest) << "three rings with full rings";
    EXPECT_EQ(OwnerAt(54, 20), 0) << "not four";
    EXPECT_EQ(OwnerAt(61, 20), 0) << "the area is attached but its rings are not claimed";
    EXPECT_EQ(Root().GetArea(6)->GetCityId(), SBorderScenario::kEastBorderCity);
}

TEST_F(CFootholdTransferTest, TwoRingsUnlessFullRingsAreAsked)
{
    CCityData& city = City(SBorderScenario::kEastBorderCity);
    for (int dc = -4; dc <= 4; ++dc) Hex(HexIdAt(50 + dc, 20)).SetForceId(0);
    ASSERT_EQ(TransferFootholdToDistrict(&city, SBorderScenario::kWest, nullptr, false, false, false, true),
              1);
    EXPECT_EQ(OwnerAt(52, 20), SBorderScenario::kWest);
    EXPECT_EQ(OwnerAt(53, 20), 0);
}

TEST_F(CFootholdTransferTest, AreaRingsFollowTheRankGradeAndTheHeadsCharm)
{
    CForceData& west = *Root().GetForce(SBorderScenario::kWest);
    west.SetRankId(2);
    Root().GetRank(2)->SetGrade(1);
    CDistrictData& district = *Root().GetDistrict(SBorderScenario::kWest);
    CPersonData& ruler = *west.GetRuler();
    struct Case {
        int nCharm;
        int nRings;
    };
    const Case cases[] = {{42, 1}, {80, 2}, {100, 3}};
    for (const Case& c : cases) {
        ruler.SetAbility(4, c.nCharm);
        EXPECT_EQ(ComputeAreaClaimRings(&district, &west), c.nRings) << c.nCharm;
    }
    EXPECT_EQ(ComputeAreaClaimRings(Root().GetDistrict(0), &west), 1);
    EXPECT_EQ(ComputeAreaClaimRings(&district, Root().GetForce(0)), 1);
}

TEST_F(CFootholdTransferTest, ClaimingLeavesUnitsHexesAndHostileGatesAlone)
{
    const int nCentre = SBorderScenario::CentreOf(SBorderScenario::kGateArea);
    // Force 4 claims the gate's area: the gate's own hex belongs to a force
    // hostile to it; a unit of the west stands next to it.
    m_world.ForceArmyUnit(7, SBorderScenario::kWest, HexIdAt(41, 20));
    ClaimHexesInArea(nCentre, SBorderScenario::kEast, 2);
    EXPECT_EQ(Hex(nCentre).GetForceId(), SBorderScenario::kWest) << "the hostile gate's hex stays";
    EXPECT_EQ(OwnerAt(41, 20), SBorderScenario::kWest) << "the hex under a unit never changes";
    EXPECT_EQ(OwnerAt(39, 20), SBorderScenario::kEast);
    EXPECT_EQ(OwnerAt(38, 20), SBorderScenario::kEast);
    EXPECT_EQ(OwnerAt(37, 20), SBorderScenario::kWest) << "outside the rings";
    // A force at peace with the gate's owner takes the gate hex too.
    m_world.Force(9).Relation(SBorderScenario::kWest, 200).Alliance(SBorderScenario::kWest, 12);
    ClaimHexesInArea(nCentre, 9, 0);
    EXPECT_EQ(Hex(nCentre).GetForceId(), 9);
}

TEST_F(CFootholdTransferTest, ADistrictAimingAtTheGateLosesItsTarget)
{
    CDistrictData& east = *Root().GetDistrict(SBorderScenario::kEast);
    CDistrictData& west = *Root().GetDistrict(SBorderScenario::kWest);
    east.SetTarget(6, SBorderScenario::kGateNumber);
    west.SetTarget(5, SBorderScenario::kEastCity);
    ASSERT_EQ(TransferFootholdToDistrict(&Gate(), SBorderScenario::kEast, nullptr, false, false, false, true),
              1);
    EXPECT_EQ(east.GetTargetKind(), CDistrictData::kNoTarget);
    EXPECT_EQ(east.GetTargetDone(), 1);
    EXPECT_EQ(east.GetTargetId(), 0);
    EXPECT_EQ(west.GetTargetKind(), 5) << "a target elsewhere stays";
}

TEST_F(CFootholdTransferTest, InvalidFootholdsAndObjectsChangeNothing)
{
    EXPECT_EQ(TransferFootholdToDistrict(nullptr, SBorderScenario::kWest, nullptr, false, false, false, true),
              0);
    EXPECT_EQ(TransferFootholdToDistrict(Root().GetCity(0), SBorderScenario::kWest, nullptr, false, false,
                                         false, true),
              0);
    EXPECT_EQ(AbandonFoothold(nullptr, true), 0);
}

TEST_F(CFootholdTransferTest, AbandoningMakesAnOwnedFootholdOwnerlessOnce)
{
    CCityData& city = City(SBorderScenario::kEastBorderCity);
    CPersonData& governor = Person(SBorderScenario::kEastGovernor);
    city.SetFirstPostHolder(SBorderScenario::kEastOfficer);
    ASSERT_EQ(AbandonFoothold(&city, false), 1);
    EXPECT_EQ(city.GetForceId(), 0);
    EXPECT_EQ(city.GetObject()->GetForceId(), 0);
    EXPECT_EQ(city.GetSoldiers(), 0);
    EXPECT_EQ(city.GetGovernorId(), 0);
    EXPECT_EQ(governor.GetStatus(), person_status::kOfficer);
    EXPECT_EQ(city.GetFirstPostHolder(), 0);
    EXPECT_EQ(Hex(city.GetHexId()).GetForceId(), 0);
    EXPECT_EQ(OwnerAt(52, 20), 0) << "the rings around it are released";
    EXPECT_EQ(AbandonFoothold(&city, false), 0) << "an ownerless foothold";
}

TEST_F(CFootholdTransferTest, ReplayingRecordedOwnersGivesEachHexItsForce)
{
    GetHexOwnerRecord().Clear();
    GetHexOwnerRecord().Record(HexIdAt(100, 100), SBorderScenario::kEast);
    GetHexOwnerRecord().Record(HexIdAt(101, 100), SBorderScenario::kWest);
    EXPECT_EQ(ReplayRecordedHexOwners(), 1);
    EXPECT_EQ(OwnerAt(100, 100), SBorderScenario::kEast);
    EXPECT_EQ(OwnerAt(101, 100), SBorderScenario::kWest);
    GetHexOwnerRecord().Clear();
}

TEST_F(CFootholdTransferTest, ARebasedUnitMovesHomeToTheNearestCityOfItsDistrictOrGoes)
{
    CArmyUnitData& unit =
        m_world.ForceArmyUnit(8, SBorderScenario::kWest, HexIdAt(25, 25), SBorderScenario::kWestCity);
    CPersonData& leader = m_world.LeaderOf(8);
    leader.SetStatus(person_status::kOfficer);
    leader.SetDistrictId(SBorderScenario::kWestSecondDistrict);
    ASSERT_EQ(unit.RebaseAfterFootholdLoss(), 1);
    EXPECT_EQ(leader.GetHomeFootholdId(), SBorderScenario::kWestBorderCity);

    // A district without a city has no base to offer: the unit goes.
    CArmyUnitData& lost =
        m_world.ForceArmyUnit(9, SBorderScenario::kWest, HexIdAt(26, 25), SBorderScenario::kWestCity);
    CDistrictData& empty = *Root().GetDistrict(20);
    empty.SetForceId(SBorderScenario::kWest);
    empty.SetKind(3);
    empty.SetHead(m_world.LeaderOf(9).GetPersonId());
    Root().AddDistrict(&empty);
    m_world.LeaderOf(9).SetDistrictId(20);
    ASSERT_EQ(lost.RebaseAfterFootholdLoss(), 1);
    EXPECT_TRUE(IsMarkedForAnnihilation(&lost));
    EXPECT_EQ(ChooseDistrictCityForBase(&empty, nullptr), 0);
}

TEST_F(CFootholdTransferTest, AGateAreaLeftBehindIsReattachedToACityOfItsOwnForce)
{
    // The east takes city 2; the gate's area (home city 2) stays with the
    // west, so it is attached to the west's city 1 and the gate's persons
    // follow that city's district.
    CPersonData& warden =
        SBorderScenario::Person(m_world, 320, person_status::kOfficer, SBorderScenario::kWestSecondDistrict,
                                SBorderScenario::kWestCity);
    warden.SetHomeFoothold(6, SBorderScenario::kGateNumber);
    CAreaData& gateArea = *Root().GetArea(SBorderScenario::kGateArea);
    CCityData& city = City(SBorderScenario::kWestBorderCity);
    ASSERT_EQ(TransferFootholdToDistrict(&city, SBorderScenario::kEast, nullptr, false, false, false, true),
              1);
    EXPECT_EQ(city.GetForceId(), SBorderScenario::kEast);
    EXPECT_EQ(gateArea.GetCityId(), SBorderScenario::kWestCity);
    EXPECT_EQ(Gate().GetForceId(), SBorderScenario::kWest);
    EXPECT_EQ(warden.GetDistrictId(), SBorderScenario::kWest);
}

TEST_F(CFootholdTransferTest, SkippingTheReviewLeavesTheOldDistrictAsItWas)
{
    // City 2 joins the main district; its old district 13 is left without a
    // city. Only without the skip is it reviewed (and handed over).
    for (const bool bSkip : {true, false}) {
        ASSERT_NO_FATAL_FAILURE(TearDown());
        ASSERT_NO_FATAL_FAILURE(SetUp());
        CDistrictData& second = *Root().GetDistrict(SBorderScenario::kWestSecondDistrict);
        EXPECT_EQ(City(SBorderScenario::kWestBorderCity)
                      .AssignToDistrict(SBorderScenario::kWest, nullptr, bSkip, false),
                  1);
        EXPECT_EQ(City(SBorderScenario::kWestBorderCity).GetDistrictId(), SBorderScenario::kWest);
        EXPECT_EQ(second.IsActive(), bSkip) << bSkip;
    }
}

TEST_F(CFootholdTransferTest, ADistrictOutsideTheRangeLeavesTheFootholdDistrictless)
{
    CCityData& city = City(SBorderScenario::kEastBorderCity);
    EXPECT_EQ(city.AssignToDistrict(60, nullptr, true, true), 1);
    EXPECT_EQ(city.GetDistrictId(), 0);
    EXPECT_EQ(city.GetGovernorId(), 0);
    EXPECT_EQ(Person(SBorderScenario::kEastGovernor).GetDistrictId(), SBorderScenario::kEast)
        << "persons move only to a real district";
}

// --- Merging into a foothold, which ends in the transfer ---

TEST_F(CFootholdTransferTest, MergingIntoAnOwnerlessFootholdClaimsItsHexesForTheLeadersForce)
{
    CCityData& city = City(SBorderScenario::kEastBorderCity);
    AbandonFoothold(&city, false);
    CArmyUnitData& unit = m_world.ForceArmyUnit(10, SBorderScenario::kWest, HexIdAt(51, 20));
    m_world.LeaderOf(10).SetStatus(person_status::kOfficer);
    Hex(HexIdAt(51, 20)).SetForceId(0);
    MergeIntoFoothold(&unit, &city);
    EXPECT_EQ(city.GetForceId(), SBorderScenario::kWest);
    EXPECT_EQ(Hex(city.GetHexId()).GetForceId(), SBorderScenario::kWest);
    EXPECT_EQ(OwnerAt(49, 20), SBorderScenario::kWest) << "the rings around it are claimed";
    EXPECT_TRUE(IsMarkedForAnnihilation(&unit));
}

TEST_F(CFootholdTransferTest, MergingIntoAnotherForcesFootholdChangesNoOwner)
{
    CCityData& city = City(SBorderScenario::kEastBorderCity);
    CArmyUnitData& unit = m_world.ForceArmyUnit(10, SBorderScenario::kWest, HexIdAt(51, 20));
    MergeIntoFoothold(&unit, &city);
    EXPECT_EQ(city.GetForceId(), SBorderScenario::kEast);
    EXPECT_FALSE(IsMarkedForAnnihilation(&unit));
}

} // namespace
