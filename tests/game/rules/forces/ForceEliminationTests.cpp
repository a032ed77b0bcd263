#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/forces/ForceElimination.h"
#include "game/rules/map/MapObjects.h"
#include "tests/support/BorderScenario.h"
#include "tests/support/RuleRecorders.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

namespace {

using worldbuild::CWorldBuilderTest;
using worldbuild::HexIdAt;
using worldbuild::SBorderScenario;
using namespace elimination;

class CForceEliminationTest : public CWorldBuilderTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CWorldBuilderTest::SetUp());
        SBorderScenario::Build(m_world);
    }
    CForceData& West() const { return *Root().GetForce(SBorderScenario::kWest); }
    CForceData& East() const { return *Root().GetForce(SBorderScenario::kEast); }
    CPersonData& Person(int nId) const { return *Root().FindPerson(nId); }
    CWorldData& World() const { return m_world.World(); }
    int Movies(int nMovie) const
    {
        int nCount = 0;
        for (const auto& call : m_presentation.CallsNamed("PlayCutscene")) nCount += call.m_args[0] == nMovie;
        return nCount;
    }
    bool Shown(int nMessage) const
    {
        for (const int nShown : m_dialogs.ShownMessages()) {
            if (nShown == nMessage) return true;
        }
        return false;
    }

    worldbuild::CRecordingRulePresentation m_presentation;
    worldbuild::CRecordingRuleDialogs m_dialogs;
};

TEST_F(CForceEliminationTest, TheForceIsStrippedInOrderAndItsRecordCleared)
{
    // A unit of the west stands on an east hex; an east gate-like facility
    // stands on another; a passable facility of the east elsewhere.
    m_world.ForceArmyUnit(7, SBorderScenario::kWest, HexIdAt(54, 20));
    m_world.LeaderOf(7).SetStatus(person_status::kOfficer);
    m_world.Facility(3, 3);
    m_world.Facility(4, map_objects::kKindTemporary);
    CObjectData& tower = m_world.MapObject(100, HexIdAt(57, 20), 3);
    tower.SetForceId(SBorderScenario::kEast);
    CObjectData& camp = m_world.MapObject(101, HexIdAt(100, 100), 4);
    camp.SetForceId(SBorderScenario::kEast);
    const int nLogBefore = World().GetLogRingPosition();

    EXPECT_EQ(East().Eliminate(&West(), false), 0);

    EXPECT_EQ(Hex(HexIdAt(54, 20)).GetForceId(), SBorderScenario::kWest)
        << "the other force's unit takes the hex";
    EXPECT_EQ(Hex(HexIdAt(57, 20)).GetForceId(), 0) << "its own object gives it to nobody";
    EXPECT_EQ(tower.GetForceId(), 0);
    EXPECT_TRUE(IsInSecondObjectList(&camp));
    EXPECT_FALSE(IsInSecondObjectList(&tower));
    EXPECT_EQ(Hex(HexIdAt(56, 20)).GetForceId(), 0);
    EXPECT_FALSE(IsValidRecord(&East()));
    EXPECT_EQ(East().GetRelation(SBorderScenario::kWest), 0);
    EXPECT_FALSE(Root().GetDistrict(SBorderScenario::kEast)->IsActive());
    EXPECT_EQ(Root().GetCity(SBorderScenario::kEastCity)->GetForceId(), 0);
    EXPECT_EQ(Root().GetCity(SBorderScenario::kEastCity)->GetSoldiers(), 0);
    EXPECT_FALSE(Person(SBorderScenario::kEastOfficer).IsServing());
    EXPECT_EQ(Movies(kMovie), 1);
    EXPECT_EQ(World().GetLogRingPosition(), nLogBefore + 1);
    for (const CForceData* const pForce : Root().GetForceList()) EXPECT_NE(pForce, &East());
}

TEST_F(CForceEliminationTest, ReleasingADistrictHeadDoesNotStartTheEliminationAgain)
{
    // Releasing the head of the east's second district reviews that
    // district, which finds a force without cities or persons: the teardown
    // under way must not be started a second time.
    CDistrictData& second = *Root().GetDistrict(14);
    second.SetForceId(SBorderScenario::kEast);
    second.SetKind(2);
    second.SetHead(SBorderScenario::kEastOfficer);
    Root().AddDistrict(&second);
    Person(SBorderScenario::kEastOfficer).SetStatus(person_status::kDistrictHead);
    Person(SBorderScenario::kEastOfficer).SetDistrictId(14);
    Root().GetCity(SBorderScenario::kEastCity)->SetDistrictId(14);
    const int nLogBefore = World().GetLogRingPosition();

    EXPECT_EQ(East().Eliminate(&West(), false), 0);
    EXPECT_EQ(Movies(kMovie), 1);
    EXPECT_EQ(World().GetLogRingPosition(), nLogBefore + 1) << "one log record";
    EXPECT_FALSE(IsForceBeingEliminated(SBorderScenario::kEast));
    EXPECT_FALSE(second.IsActive());
    EXPECT_FALSE(IsValidRecord(&East()));
}

TEST_F(CForceEliminationTest, SilentEliminationWritesNoLog)
{
    const int nLogBefore = World().GetLogRingPosition();
    EXPECT_EQ(East().Eliminate(nullptr, true), 0);
    EXPECT_EQ(World().GetLogRingPosition(), nLogBefore);
    EXPECT_FALSE(IsValidRecord(&East()));
}

TEST_F(CForceEliminationTest, ThePlayersLastForceEndsTheGameAndStaysInPlace)
{
    m_world.SetPlayerForce(SBorderScenario::kEast);
    EXPECT_EQ(East().Eliminate(&West(), false), 1);
    EXPECT_TRUE(World().IsGameOver());
    EXPECT_TRUE(IsValidRecord(&East()));
    EXPECT_EQ(Root().GetCity(SBorderScenario::kEastCity)->GetForceId(), SBorderScenario::kEast);
    EXPECT_EQ(m_presentation.CallsNamed("ReturnToMainGameMusic").size(), 1u);
    // From now on every elimination does nothing.
    m_presentation.Clear();
    EXPECT_EQ(West().Eliminate(nullptr, false), 1);
    EXPECT_TRUE(IsValidRecord(&West()));
    EXPECT_EQ(Movies(kMovie), 0);
}

TEST_F(CForceEliminationTest, WithNoOtherOrdinaryForceTheGameEndsWithItsMessage)
{
    // Only the special force 51 is left besides the east.
    West().SetRuler(0);
    m_world.Force(51);
    EXPECT_EQ(East().Eliminate(nullptr, false), 1);
    EXPECT_TRUE(Shown(kMessageNoForceLeft));
    EXPECT_FALSE(World().IsGameOver()) << "not the player's loss";
    EXPECT_TRUE(IsValidRecord(&East()));
    ASSERT_EQ(m_presentation.CallsNamed("PlayMusic").size(), 1u);
    EXPECT_EQ(m_presentation.CallsNamed("PlayMusic")[0].m_args[0], kEndMusicTrack);
}

TEST_F(CForceEliminationTest, AMemberEliminatingTheCoalitionTargetCompletesTheCoalition)
{
    m_world.Force(9);
    m_world.Coalition(SBorderScenario::kEast, 9, 12, {SBorderScenario::kWest, 9});
    CoalitionRelationStep() = 10;
    EXPECT_EQ(East().Eliminate(&West(), false), 0);
    CoalitionRelationStep() = 0;
    EXPECT_TRUE(Shown(kMessageCoalitionWonOther));
    EXPECT_FALSE(Shown(kMessageTargetLost));
    EXPECT_EQ(World().GetCoalitionTargetForceId(), 0);
    EXPECT_EQ(West().GetRelation(9), kCoalitionRelationFloor) << "0 + 10, raised to the floor";
    EXPECT_FALSE(West().IsCoalitionMember());
}

TEST_F(CForceEliminationTest, AnOutsiderEliminatingTheCoalitionTargetEndsItAsFailed)
{
    m_world.Force(9);
    m_world.Coalition(SBorderScenario::kEast, 9, 12, {9});
    EXPECT_EQ(East().Eliminate(&West(), false), 0);
    EXPECT_TRUE(Shown(kMessageTargetLost));
    EXPECT_FALSE(Shown(kMessageCoalitionWonOther));
    EXPECT_EQ(World().GetCoalitionTargetForceId(), 0);
}

TEST_F(CForceEliminationTest, TheLeadersFallEndsTheCoalition)
{
    m_world.Force(9);
    m_world.Coalition(9, SBorderScenario::kEast, 12, {SBorderScenario::kEast});
    EXPECT_EQ(East().Eliminate(&West(), false), 0);
    EXPECT_TRUE(Shown(kMessageLeaderLost));
    EXPECT_EQ(World().GetCoalitionTargetForceId(), 0);
}

TEST_F(CForceEliminationTest, MilestonesAreRecordedOnlyForThePlayersEliminations)
{
    struct Case {
        int nEliminated;
        int nEliminator;
        bool bPlayer;
        std::uint32_t nFlags;
    };
    const Case cases[] = {
        {521, 952, true, 1u << 0}, {521, 35, true, 1u << 1}, {521, 769, true, 1u << 2},
        {35, 266, true, 1u << 3},  {521, 952, false, 0u},    {35, 952, true, 0u},
    };
    for (const Case& c : cases) {
        World().SetScenarioFlags(0);
        East().SetRuler(c.nEliminated);
        West().SetRuler(c.nEliminator);
        m_world.SetPlayerForce(c.bPlayer ? SBorderScenario::kWest : 0);
        East().RecordEliminationMilestones(&West());
        EXPECT_EQ(World().GetScenarioFlags(), c.nFlags) << c.nEliminated << " by " << c.nEliminator;
    }
}

TEST_F(CForceEliminationTest, RemovingMarkedUnitsEmptiesTheList)
{
    CArmyUnitData& unit = m_world.ForceArmyUnit(7, SBorderScenario::kWest, HexIdAt(25, 25));
    Root().MarkArmyUnitForAnnihilation(&unit);
    RemoveMarkedArmyUnits();
    EXPECT_TRUE(Root().GetAnnihilatedArmyUnitList().IsEmpty());
    EXPECT_FALSE(IsValidRecord(&unit));
    for (const CArmyUnitData* const pUnit : Root().GetArmyUnitList()) EXPECT_NE(pUnit, &unit);
}

TEST_F(CForceEliminationTest, ExperienceRisesOnlyForAValidForceAndANonNegativeAmount)
{
    const std::uint32_t nBefore = West().GetExperience();
    EXPECT_FALSE(West().AddExperience(-5));
    EXPECT_EQ(West().GetExperience(), nBefore);
    West().AddExperience(1000);
    EXPECT_EQ(West().GetExperience(), nBefore + 1000);
    EXPECT_FALSE(Root().GetForce(0)->AddExperience(1000));
    EXPECT_EQ(Root().GetForce(0)->GetExperience(), 0u);
}

} // namespace
