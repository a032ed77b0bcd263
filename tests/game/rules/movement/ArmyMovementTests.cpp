#include "game/data/records/ArmyUnitData.h"
#include "game/data/archive/WorldData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/LogData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/TroopsData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/battle/ArmyUnitWorkLists.h"
#include "game/rules/map/HexGrid.h"
#include "game/rules/movement/ArmyMovement.h"
#include "game/rules/movement/MarchEnd.h"
#include "game/rules/movement/Sortie.h"
#include "tests/support/HexPicture.h"
#include "tests/support/RuleRecorders.h"
#include "tests/game/rules/movement/MovementTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

namespace {

using worldbuild::HexIdAt;
using worldbuild::kNoHex;

constexpr int kForce = 3;
constexpr int kOtherForce = 4;
constexpr int kWall = 5;  // a terrain no unit enters (move cost 0)
constexpr int kWater = 6; // water terrain
constexpr int kCost = worldbuild::kDefaultMoveCost;

class ArmyMovementTest : public movementtest::CMovementTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CMovementTest::SetUp());
        m_world.Terrain(kWall, 0);
        m_world.Terrain(kWater, kCost, CTerrainData::kFlagWater);
    }

    // A field unit of a force on a hex, under order 1 to a hex, its route
    // head and next hex given, with movement points.
    CArmyUnitData& Marcher(int nUnit, int nForce, int nHex, int nNext, int nHead, int nPoints)
    {
        CArmyUnitData& unit = m_world.ForceArmyUnit(nUnit, nForce, nHex);
        Hex(nHex).SetArmyUnitIndex(nUnit);
        unit.SetOrderKind(1);
        unit.SetTarget(9, nHead);
        unit.SetLockedTarget(CArmyUnitData::kNoTargetKind, 0);
        for (int n = 0; n < CArmyUnitData::kRouteSlots; ++n) unit.SetRouteHex(n, n == 0 ? nHead : kNoHex);
        unit.SetNextHex(nNext);
        unit.SetMovePoints(nPoints);
        return unit;
    }

    // The hexes next to both a and b.
    static std::vector<int> CommonNeighbours(int nA, int nB)
    {
        std::array<int, 6> ring{};
        ring.fill(kNoHex);
        CollectRingHexIds(ring.data(), nA, 1);
        std::vector<int> common;
        for (const int nHex : ring) {
            if (nHex < kNoHex && IsAdjacentHex(nHex, nB)) common.push_back(nHex);
        }
        return common;
    }
};

// --- Whether a unit moves ---

TEST_F(ArmyMovementTest, NeedsToMoveByOrderKindAndReach)
{
    const int nHex = HexIdAt(20, 20);
    struct Case {
        int m_nOrder;
        int m_nTargetColumn; // target hex (20 + n, 20) of kind 9
        bool m_bMoves;
    };
    const Case cases[] = {
        {1, 0, false}, // on its target with no route entry
        {1, 1, true},  {2, 0, false}, {2, 1, true}, // a hex target is reached only on it
        {4, 2, false}, {4, 3, true},                // a city attacker stops two hexes away
        {5, 1, false}, {5, 2, true},  {7, 1, false},
        {8, 1, false}, {8, 2, true},  {14, 0, false}, {14, 1, true},
        {11, 0, true}, {13, 1, false}, {0, 1, false},
    };
    for (const Case& c : cases) {
        CArmyUnitData& unit = Marcher(1, kForce, nHex, kNoHex, HexIdAt(20 + c.m_nTargetColumn, 20), 0);
        for (int n = 0; n < CArmyUnitData::kRouteSlots; ++n) unit.SetRouteHex(n, kNoHex);
        unit.SetOrderKind(c.m_nOrder);
        EXPECT_EQ(NeedsToMove(&unit), c.m_bMoves) << "order " << c.m_nOrder << " at " << c.m_nTargetColumn;
    }
    // A held unit and an invalid one never move.
    CArmyUnitData& unit = Marcher(1, kForce, nHex, kNoHex, HexIdAt(25, 20), 0);
    EXPECT_TRUE(NeedsToMove(&unit));
    unit.AddToGauge(1, 5);
    EXPECT_FALSE(NeedsToMove(&unit));
    EXPECT_FALSE(NeedsToMove(nullptr));
}

TEST_F(ArmyMovementTest, ARangedAttackerStopsInReachUnlessTheTargetIsWornDown)
{
    const int nHex = HexIdAt(20, 20);
    const int nTarget = HexIdAt(23, 20);
    m_world.Formation(4, true);
    CArmyUnitData& unit = Marcher(1, kForce, nHex, kNoHex, nTarget, 0);
    unit.SetRouteHex(0, kNoHex);
    unit.SetLandFormation(4);
    unit.SetOrderKind(4);
    CObjectData& object = m_world.MapObject(70, nTarget, 5);
    object.SetDurability(200);
    EXPECT_FALSE(NeedsToMove(&unit));
    object.SetDurability(1);
    EXPECT_TRUE(NeedsToMove(&unit));
}

// --- One step ---

TEST_F(ArmyMovementTest, AUnitThatCanPayStepsOntoItsNextHexAndWaitsForANewOne)
{
    const int nFrom = HexIdAt(10, 10);
    const int nNext = HexIdAt(11, 10);
    CArmyUnitData& unit = Marcher(1, kForce, nFrom, nNext, HexIdAt(15, 10), kCost + 30);
    MoveStep(&unit);
    EXPECT_EQ(unit.GetHexId(), nNext);
    EXPECT_EQ(unit.GetMovePoints(), 30);
    EXPECT_EQ(Hex(nNext).GetArmyUnitIndex(), 1);
    EXPECT_EQ(Hex(nFrom).GetArmyUnitIndex(), 0);
    EXPECT_TRUE(unit.HasStateFlag(0));
    EXPECT_EQ(unit.GetFacing(), GetNeighborDirection(nFrom, nNext));

    // Below the cost the unit keeps its points and its hex.
    CArmyUnitData& poor = Marcher(2, kForce, HexIdAt(10, 30), HexIdAt(11, 30), HexIdAt(15, 30), kCost - 1);
    MoveStep(&poor);
    EXPECT_EQ(poor.GetHexId(), HexIdAt(10, 30));
    EXPECT_EQ(poor.GetMovePoints(), kCost - 1);
}

TEST_F(ArmyMovementTest, TwoFriendlyUnitsWantingEachOthersHexSwapInOneStep)
{
    const int nA = HexIdAt(10, 10);
    const int nB = HexIdAt(11, 10);
    // A's way goes on just beyond B (B's hex is its place next to the
    // head), so it does not side-step, and the re-plan keeps B's hex.
    CArmyUnitData& a = Marcher(1, kForce, nA, nB, HexIdAt(12, 10), kCost);
    CArmyUnitData& b = Marcher(2, kForce, nB, nA, HexIdAt(5, 10), kCost + 5);
    for (const int nHex : CommonNeighbours(nA, nB)) Hex(nHex).SetTerrainId(kWall);
    MoveStep(&a);
    EXPECT_EQ(a.GetHexId(), nB);
    EXPECT_EQ(b.GetHexId(), nA);
    EXPECT_EQ(Hex(nA).GetArmyUnitIndex(), 2);
    EXPECT_EQ(Hex(nB).GetArmyUnitIndex(), 1);
    EXPECT_EQ(a.GetMovePoints(), 0);
    EXPECT_EQ(b.GetMovePoints(), 5);
}

TEST_F(ArmyMovementTest, AHostileBlockerIsNotSwappedAndAFreeCommonNeighbourIsTakenInstead)
{
    const int nA = HexIdAt(10, 10);
    const int nB = HexIdAt(11, 10);
    CArmyUnitData& a = Marcher(1, kForce, nA, nB, HexIdAt(15, 10), kCost);
    CArmyUnitData& b = Marcher(2, kOtherForce, nB, nA, HexIdAt(5, 10), kCost);
    const std::vector<int> common = CommonNeighbours(nA, nB);
    ASSERT_EQ(common.size(), 2u);
    MoveStep(&a);
    EXPECT_EQ(b.GetHexId(), nB);
    EXPECT_TRUE(a.GetHexId() == common[0] || a.GetHexId() == common[1]) << a.GetHexId();
}

// A side-step that finds no hex better than the unit's own: the unit waits
// on its hex (it never swaps with itself), as a blocked unit does.
TEST_F(ArmyMovementTest, ASideStepWithoutABetterHexLeavesTheUnitWaitingOnItsHex)
{
    const int nA = HexIdAt(10, 10);
    const int nB = HexIdAt(11, 10);
    CArmyUnitData& a = Marcher(1, kForce, nA, nB, nB, 3 * kCost);
    CArmyUnitData& b = Marcher(2, kForce, nB, kNoHex, nB, 0);
    for (const int nHex : CommonNeighbours(nA, nB)) Hex(nHex).SetTerrainId(kWall);
    MoveStep(&a);
    EXPECT_EQ(a.GetHexId(), nA);
    EXPECT_EQ(b.GetHexId(), nB);
    EXPECT_EQ(Hex(nA).GetArmyUnitIndex(), 1);
    EXPECT_EQ(Hex(nB).GetArmyUnitIndex(), 2);
    EXPECT_EQ(a.GetNextHex(), nA);
    EXPECT_LE(a.GetMovePoints(), 3 * kCost);
    EXPECT_FALSE(a.HasStateFlag(0));
}

TEST_F(ArmyMovementTest, AFireOnWaterTravelsWithTheUnitAndGoesOutOnLand)
{
    const int nFrom = HexIdAt(10, 10);
    const int nWaterNext = HexIdAt(11, 10);
    Hex(nFrom).SetTerrainId(kWater);
    Hex(nWaterNext).SetTerrainId(kWater);
    Hex(nFrom).SetConditionTime(50);
    CArmyUnitData& unit = Marcher(1, kForce, nFrom, nWaterNext, HexIdAt(15, 10), 2 * kCost);
    MoveStep(&unit);
    EXPECT_EQ(Hex(nFrom).GetConditionTime(), 0);
    EXPECT_EQ(Hex(nWaterNext).GetConditionTime(), 50);

    const int nLand = HexIdAt(12, 10);
    unit.SetNextHex(nLand);
    MoveStep(&unit);
    EXPECT_EQ(unit.GetHexId(), nLand);
    EXPECT_EQ(Hex(nWaterNext).GetConditionTime(), 0);
    EXPECT_EQ(Hex(nLand).GetConditionTime(), 0);
}

TEST_F(ArmyMovementTest, TheStepMovesUnitsMostPointsFirstSoTheRicherTakesTheContestedHex)
{
    // Both want the same hex; the one with more points gets there first.
    const int nContested = HexIdAt(11, 10);
    CArmyUnitData& slow = Marcher(1, kForce, HexIdAt(10, 10), nContested, HexIdAt(15, 10), kCost);
    CArmyUnitData& fast = Marcher(2, kForce, HexIdAt(12, 10), nContested, HexIdAt(5, 10), kCost + 50);
    // No side-steps.
    for (const int nHex : CommonNeighbours(HexIdAt(10, 10), nContested)) Hex(nHex).SetTerrainId(kWall);
    for (const int nHex : CommonNeighbours(HexIdAt(12, 10), nContested)) Hex(nHex).SetTerrainId(kWall);
    MoveArmyUnitsStep();
    EXPECT_EQ(fast.GetHexId(), nContested);
    EXPECT_EQ(slow.GetHexId(), HexIdAt(10, 10));
}

// --- Sortie ---

class SortieTest : public ArmyMovementTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ArmyMovementTest::SetUp());
        m_world.City(1, kForce, m_nCityHex);
    }
    CArmyUnitData& Garrisoned(int nUnit, int nCountdown)
    {
        CArmyUnitData& unit = m_world.ForceArmyUnit(nUnit, kForce, m_nCityHex, 1);
        unit.SetSortieCountdown(nCountdown);
        unit.SetNextHex(kNoHex);
        return unit;
    }
    std::vector<int> Exits() const
    {
        qlib::ptr_list<CHexData*> list;
        Root().FindFoothold(1)->GetSurroundingHexes(list);
        std::vector<int> exits;
        for (const CHexData* const pHex : list) exits.push_back(pHex->GetId());
        list.ClearSharedList();
        return exits;
    }
    const int m_nCityHex = HexIdAt(30, 30);
};

TEST_F(SortieTest, TheCountdownDecidesTheStepOnWhichAUnitLeaves)
{
    struct Case {
        int m_nCountdown;
        int m_nLeavesOnStep;
    };
    for (const Case c : {Case{0, 1}, Case{1, 1}, Case{2, 2}, Case{3, 3}}) {
        CArmyUnitData& unit = Garrisoned(1, c.m_nCountdown);
        ASSERT_TRUE(IsArmyUnitGarrisoned(&unit));
        int nStep = 0;
        while (IsArmyUnitGarrisoned(&unit) && nStep < 10) {
            ++nStep;
            SortieGarrisonedUnitsStep();
        }
        EXPECT_EQ(nStep, c.m_nLeavesOnStep) << "countdown " << c.m_nCountdown;
        const std::vector<int> exits = Exits();
        EXPECT_NE(std::find(exits.begin(), exits.end(), unit.GetHexId()), exits.end());
        EXPECT_EQ(Hex(unit.GetHexId()).GetArmyUnitIndex(), 1);
        EXPECT_EQ(Hex(unit.GetHexId()).GetForceId(), kForce);
        EXPECT_EQ(unit.GetConditionFlags() & 66, 66);
        Hex(unit.GetHexId()).ClearArmyUnitIndex();
    }
}

TEST_F(SortieTest, ExitsArePickedNearTheNextHexNotBurningAndNeverOnAFireTarget)
{
    const std::vector<int> exits = Exits();
    ASSERT_EQ(exits.size(), 12u);
    // The exit named as the next hex is taken...
    CArmyUnitData& unit = Garrisoned(1, 0);
    unit.SetNextHex(exits[5]);
    EXPECT_EQ(FindSortieHex(&unit), exits[5]);
    // ...unless it burns while another is free...
    Hex(exits[5]).SetConditionTime(10);
    const int nOther = FindSortieHex(&unit);
    EXPECT_NE(nOther, exits[5]);
    EXPECT_NE(nOther, kNoHex);
    // ...and a fire attacker never leaves onto its own target.
    Hex(exits[5]).SetConditionTime(0);
    unit.SetOrderKind(16);
    unit.SetTarget(9, exits[5]);
    EXPECT_NE(FindSortieHex(&unit), exits[5]);
}

TEST_F(SortieTest, TheLowestCountdownThenTheLowestIdTakesTheBestExitFirst)
{
    CArmyUnitData& later = Garrisoned(1, 1);
    CArmyUnitData& first = Garrisoned(2, 0);
    CArmyUnitData& third = Garrisoned(3, 1);
    EXPECT_EQ(SortieGarrisonedUnitsStep(), 1);
    // Without a planned next hex the first exit is the reference: the unit
    // handled first leaves onto it.
    const std::vector<int> exits = Exits();
    EXPECT_EQ(first.GetHexId(), exits[0]);
    EXPECT_NE(later.GetHexId(), m_nCityHex);
    EXPECT_NE(third.GetHexId(), m_nCityHex);
    EXPECT_LE(HexDistance(later.GetHexId(), exits[0]), HexDistance(third.GetHexId(), exits[0]));
}

TEST_F(SortieTest, ASpecialForceUnitCountsDownButKeepsItsHex)
{
    CArmyUnitData& unit = m_world.ForceArmyUnit(1, 46, HexIdAt(50, 50));
    const int nIndexBefore = Hex(HexIdAt(50, 50)).GetArmyUnitIndex();
    unit.SetSortieCountdown(2);
    EXPECT_EQ(CountDownAndRelocate(&unit), 0);
    EXPECT_EQ(CountDownAndRelocate(&unit), 1);
    EXPECT_EQ(unit.GetHexId(), HexIdAt(50, 50));
    EXPECT_EQ(unit.GetNextHex(), kNoHex);
    EXPECT_EQ(unit.GetConditionFlags() & 66, 66);
    EXPECT_EQ(Hex(HexIdAt(50, 50)).GetArmyUnitIndex(), nIndexBefore);
}

TEST_F(SortieTest, AUnitWithEveryExitBlockedStaysGarrisoned)
{
    for (const int nHex : Exits()) Hex(nHex).SetTerrainId(kWall);
    CArmyUnitData& unit = Garrisoned(1, 1);
    EXPECT_EQ(SortieGarrisonedUnitsStep(), 0);
    EXPECT_EQ(unit.GetHexId(), m_nCityHex);
    EXPECT_EQ(unit.GetSortieCountdown(), 0);
    EXPECT_TRUE(IsArmyUnitGarrisoned(&unit));
}

// --- The end of a march ---

TEST_F(ArmyMovementTest, MergingBlendsMoraleByTheSoldiersAndIgnoresAnotherForcesFoothold)
{
    CCityData& city = m_world.City(1, kForce, HexIdAt(30, 30));
    city.SetSoldiers(3000);
    city.SetLimitedValue(60);
    ASSERT_EQ(city.GetSoldiers(), 3000);
    ASSERT_EQ(city.GetMorale(), 60);
    CArmyUnitData& unit = m_world.ForceArmyUnit(1, kForce, HexIdAt(31, 30));
    unit.SetSoldiers(1000);
    unit.SetLimitedValue(80);
    ASSERT_EQ(unit.GetMorale(), 80);

    CArmyUnitData& stranger = m_world.ForceArmyUnit(2, kOtherForce, HexIdAt(29, 30));
    MergeIntoFoothold(&stranger, &city);
    EXPECT_EQ(city.GetSoldiers(), 3000);
    EXPECT_FALSE(IsMarkedForAnnihilation(&stranger));

    MergeIntoFoothold(&unit, &city);
    EXPECT_EQ(city.GetMorale(), 65);
    EXPECT_EQ(city.GetSoldiers(), std::min(4000, city.GetSoldierCap()));
    EXPECT_TRUE(IsMarkedForAnnihilation(&unit));
}

TEST_F(ArmyMovementTest, MergingIntoAnOwnerlessFootholdTakesItIntoTheLeadersDistrict)
{
    CCityData& city = m_world.City(5, 0, HexIdAt(30, 30));
    ASSERT_EQ(city.GetForceId(), 0);
    CArmyUnitData& unit = m_world.ForceArmyUnit(1, kForce, HexIdAt(31, 30));
    const int nLeader = unit.GetLeader();
    MergeIntoFoothold(&unit, &city);
    EXPECT_EQ(city.GetDistrictId(), unit.GetLeaderDistrictId());
    EXPECT_EQ(city.GetForceId(), kForce);
    EXPECT_EQ(city.GetGovernorId(), nLeader);
    EXPECT_TRUE(IsMarkedForAnnihilation(&unit));
}

TEST_F(ArmyMovementTest, LockingOnPrefersTheNearerUnitAndWritesNothingForTheSameTarget)
{
    CArmyUnitData& unit = Marcher(1, kForce, HexIdAt(10, 10), kNoHex, HexIdAt(20, 10), 0);
    CArmyUnitData& far = m_world.ForceArmyUnit(2, kOtherForce, HexIdAt(13, 10));
    CArmyUnitData& near = m_world.ForceArmyUnit(3, kOtherForce, HexIdAt(11, 10));
    qlib::ptr_list<CArmyUnitData*> candidates;
    candidates.AppendToSharedList(&far);
    candidates.AppendToSharedList(&near);
    LockOnNearestHostileUnit(&unit, candidates);
    EXPECT_TRUE(candidates.IsEmpty());
    EXPECT_EQ(unit.GetLockedTargetKind(), 27);
    EXPECT_EQ(unit.GetLockedTargetIndex(), 3);

    qlib::ptr_list<CArmyUnitData*> empty;
    LockOnNearestHostileUnit(&unit, empty);
    EXPECT_EQ(unit.GetLockedTargetIndex(), 3);
}

TEST_F(ArmyMovementTest, EndedOrdersAndNewLocksAreLoggedForThePlayersRulerDistrictOnly)
{
    m_world.SetPlayerForce(kForce);
    CArmyUnitData& mine = Marcher(1, kForce, HexIdAt(10, 10), kNoHex, HexIdAt(20, 10), 0);
    CArmyUnitData& theirs = Marcher(2, kOtherForce, HexIdAt(10, 20), kNoHex, HexIdAt(20, 20), 0);
    CWorldData& world = m_world.World();
    const auto Lines = [&world, nStart = world.GetLogRingPosition()] { return world.GetLogRingPosition() - nStart; };
    for (CArmyUnitData* const pUnit : {&mine, &theirs}) pUnit->SetOrderKind(4);

    EndOrder(&theirs, true);
    EXPECT_EQ(Lines(), 0) << "another force's unit";
    EndOrder(&mine, false);
    EXPECT_EQ(Lines(), 0) << "not announced";
    mine.SetOrderKind(4);
    EndOrder(&mine, true);
    ASSERT_EQ(Lines(), 1);
    const CLogData& line = *Root().GetLog(world.GetLogRingPosition());
    EXPECT_EQ(line.GetKind(), 5);
    EXPECT_EQ(line.GetHexId(), HexIdAt(10, 10));
    EXPECT_EQ(line.GetPersonId(), mine.GetLeader());

    for (int nRound = 0; nRound < 2; ++nRound) {
        qlib::ptr_list<CArmyUnitData*> candidates;
        candidates.AppendToSharedList(&theirs);
        LockOnNearestHostileUnit(&mine, candidates);
    }
    EXPECT_EQ(mine.GetLockedTargetIndex(), 2);
    EXPECT_EQ(Lines(), 2) << "one line for the new lock, none for the same target";
}

TEST_F(ArmyMovementTest, EndingAnOrderQueuesItsMapEventAndAppliesTheBehaviourAfterIt)
{
    worldbuild::CRecordingRulePresentation presentation;
    CArmyUnitData& unit = Marcher(1, kForce, HexIdAt(10, 10), kNoHex, HexIdAt(20, 10), 0);
    unit.SetOrderKind(4);
    unit.SetByteE(2); // stay
    EndOrder(&unit, true);
    ASSERT_EQ(presentation.CallsNamed("QueueArmyUnitEventCommand").size(), 1u);
    EXPECT_EQ(presentation.CallsNamed("QueueArmyUnitEventCommand")[0].m_args[1], march_end::kEventOrderEnded);
    EXPECT_EQ(unit.GetOrderKind(), 13);
    EXPECT_EQ(unit.GetTargetKind(), 9);
    EXPECT_EQ(unit.GetTargetIndex(), HexIdAt(10, 10));
}

} // namespace

namespace {

// --- Gates ---

class GatePassageTest : public ArmyMovementTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ArmyMovementTest::SetUp());
        // A wall with a gate; the unit A stands before it, the way goes on
        // beyond ('>').
        m_map.Paint(m_world, {{'#', {kWall, 0, 0}}});
        m_world.Gate(1, m_map.At('G'));
        m_world.Force(kOtherForce);
        m_world.Force(kForce).Relation(kOtherForce, 0);
        ASSERT_TRUE(IsAdjacentHex(m_map.At('A'), m_map.At('G')));
    }
    CObjectData& GateObject() const { return *Root().GetObject(record_ids::kFirstGateFootholdId); }

    const worldbuild::CHexPicture m_map{30, 30, {"##.",
                                                "AG.",
                                                "##>"}};
};

TEST_F(GatePassageTest, AFriendlyGateIsCrossedInOneStepAndAHostileOneStaysShut)
{
    struct Case {
        int m_nGateForce;
        bool m_bCrosses;
    };
    for (const Case c : {Case{kForce, true}, Case{kOtherForce, false}}) {
        GateObject().SetForceId(c.m_nGateForce);
        CArmyUnitData& unit = Marcher(1, kForce, m_map.At('A'), m_map.At('G'), m_map.At('>'), 2 * kCost);
        MoveStep(&unit);
        if (c.m_bCrosses) {
            EXPECT_EQ(HexDistance(unit.GetHexId(), m_map.At('A')), 2) << "force " << c.m_nGateForce;
            EXPECT_TRUE(IsAdjacentHex(unit.GetHexId(), m_map.At('G')));
            EXPECT_EQ(unit.GetMovePoints(), kCost);
            Hex(unit.GetHexId()).ClearArmyUnitIndex();
        } else {
            EXPECT_EQ(unit.GetHexId(), m_map.At('A')) << "force " << c.m_nGateForce;
            EXPECT_EQ(unit.GetMovePoints(), 2 * kCost);
        }
    }
}

} // namespace

namespace {

TEST_F(ArmyMovementTest, LayingWasteLowersOnlyHostileAreasByTheDevastationPolicy)
{
    // The ruler's policy names row 22 at level 1: 10 per cent.
    m_world.Policy(5, {22});
    m_world.PolicyEffect(22, {10, 20, 30});
    CPersonData& ruler = *Root().FindPerson(m_world.Force(kForce).RulerId());
    ruler.SetPolicyId(5);
    ruler.SetPolicyBonus(1);
    m_world.Force(kOtherForce);
    m_world.City(2, kOtherForce, HexIdAt(40, 40));
    struct Case {
        int m_nAreaOwner;
        int m_nAfter;
    };
    for (const Case c : {Case{kOtherForce, 450}, Case{kForce, 500}}) {
        const int nHex = HexIdAt(41, 40);
        CAreaData& area = m_world.Area(1, 2, nHex);
        Hex(nHex).SetForceId(c.m_nAreaOwner);
        area.SetValue1(500);
        area.SetValue2(500);
        area.SetValue3(7);
        CArmyUnitData& unit = m_world.ForceArmyUnit(1, kForce, nHex);
        EXPECT_EQ(DevastateArea(&unit), 1);
        EXPECT_EQ(area.GetValue1(), c.m_nAfter) << "owner " << c.m_nAreaOwner;
        EXPECT_EQ(area.GetValue2(), c.m_nAfter);
        EXPECT_EQ(area.GetValue3(), c.m_nAreaOwner == kForce ? 7 : 7 - 7 * 10 / 100);
    }
}

TEST_F(ArmyMovementTest, ACampaignPrefersAHostileNeighbourOfItsTargetAndSendsTheUnitHomeWhenNoneIsLeft)
{
    constexpr int kState = 2;
    m_world.Force(kOtherForce);
    m_world.Force(kForce).Relation(kOtherForce, 0);
    m_world.City(1, kForce, HexIdAt(10, 10)); // home
    struct SCity {
        int m_nId;
        int m_nSoldiers;
    };
    for (const SCity city : {SCity{2, 3000}, SCity{3, 5000}, SCity{4, 100}}) {
        const int nHex = HexIdAt(40 + 4 * city.m_nId, 40);
        CCityData& record = m_world.City(city.m_nId, kOtherForce, nHex);
        m_world.Area(city.m_nId, city.m_nId, nHex);
        record.SetStateId(kState);
        record.SetSoldiers(city.m_nSoldiers);
    }
    Root().GetCity(2)->SetNeighbour(0, 3);
    Root().GetCampaign(1)->SetByteA(kState);
    CArmyUnitData& unit = m_world.ForceArmyUnit(1, kForce, HexIdAt(30, 40), 1);
    unit.SetCampaignId(1);
    unit.SetOrderKind(4);
    unit.SetTarget(5, 2);
    RetargetInCampaign(&unit);
    EXPECT_EQ(unit.GetOrderKind(), 4);
    EXPECT_EQ(unit.GetTargetIndex(), 3) << "the neighbour, though city 4 has fewer soldiers";

    for (const int nCity : {2, 3, 4}) Root().GetCity(nCity)->SetDistrictId(kForce);
    RetargetInCampaign(&unit);
    EXPECT_TRUE(unit.GetOrderKind() == 11 || unit.GetOrderKind() == 13) << unit.GetOrderKind();
}

} // namespace

namespace {

TEST_F(GatePassageTest, TwoFriendlyUnitsPassEachOtherThroughTheGate)
{
    GateObject().SetForceId(kForce);
    const int nA = m_map.At('A');
    const int nGate = m_map.At('G');
    const int nBeyond = GetNeighborHexId(nGate, GetNeighborDirection(nA, nGate));
    CArmyUnitData& inward = Marcher(1, kForce, nA, nGate, m_map.At('>'), kCost);
    CArmyUnitData& outward = Marcher(2, kForce, nBeyond, nGate, HexIdAt(20, 31), kCost);
    MoveStep(&inward);
    EXPECT_EQ(inward.GetHexId(), nBeyond);
    EXPECT_EQ(outward.GetHexId(), nA);
    EXPECT_EQ(Hex(nBeyond).GetArmyUnitIndex(), 1);
    EXPECT_EQ(Hex(nA).GetArmyUnitIndex(), 2);
    EXPECT_EQ(inward.GetMovePoints(), 0);
    EXPECT_EQ(outward.GetMovePoints(), 0);
}

} // namespace
