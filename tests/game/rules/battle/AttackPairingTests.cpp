// Who attacks whom in a daily battle step: occupants, ranges, targets, pair
// order, battle entry and its lines and log entry.

#include "game/data/archive/WorldData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/LogData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PolicyData.h"
#include "game/rules/battle/AttackPairing.h"
#include "tests/game/rules/battle/BattleTestSupport.h"

#include <gtest/gtest.h>

namespace battletest {
namespace {

constexpr int kInBattleBit = 0x01;
constexpr int kLockedGauge = 2;
constexpr int kNoAttackGauge = 0;

class AttackPairingTest : public CBattleTest {
protected:
    std::vector<worldbuild::SRuleCall> Lines() const { return m_presentation.CallsNamed("QueueArmyUnitLine"); }
    bool Collect() { return CollectBattleAttacks(GetBattleWorkPools()); }
    // Pairs of a source, in pair order.
    std::vector<PairKey> PairsOf(int nKind, int nId) const
    {
        std::vector<PairKey> keys;
        for (const PairKey& key : PairKeys()) {
            if (std::get<0>(key) == nKind && std::get<1>(key) == nId) keys.push_back(key);
        }
        return keys;
    }
};

TEST_F(AttackPairingTest, HexOccupantPrefersFootholdsThenLiveUnitsThenObjects)
{
    m_world.Force(2);
    m_world.City(3, 2, HexIdAt(20, 20));
    m_world.Gate(4, HexIdAt(30, 30));
    m_world.Facility(5, 2);
    m_world.MapObject(100, HexIdAt(40, 40), 5);
    m_world.MapObject(101, HexIdAt(41, 40), 5);
    Unit(7, 2, 41, 40); // a unit on an object hides it
    Unit(8, 2, 20, 20); // a unit inside a city does not
    CArmyUnitData& marked = Unit(9, 2, 40, 40);
    Root().MarkArmyUnitForAnnihilation(&marked);

    struct Case {
        int nHex;
        int nKind;
        int nId;
    };
    const Case cases[] = {
        {HexIdAt(20, 20), 5, 3},     {HexIdAt(30, 30), 6, 4},  {HexIdAt(41, 40), 27, 7},
        {HexIdAt(40, 40), 255, 0}, // a marked unit hides the object below it
        {HexIdAt(50, 50), 255, 0},
    };
    for (const Case& c : cases) {
        int nKind = -1;
        int nId = -1;
        GetHexOccupant(&Hex(c.nHex), nKind, nId);
        EXPECT_EQ(nKind, c.nKind) << c.nHex;
        EXPECT_EQ(nId, c.nId) << c.nHex;
    }
    Root().GetAnnihilatedArmyUnitList().ClearSharedList();
    int nKind = -1;
    int nId = -1;
    GetHexOccupant(&Hex(HexIdAt(40, 40)), nKind, nId);
    EXPECT_EQ(nKind, 27);
    Hex(HexIdAt(40, 40)).ClearArmyUnitIndex();
    GetHexOccupant(&Hex(HexIdAt(40, 40)), nKind, nId);
    EXPECT_EQ(nKind, 11);
    EXPECT_EQ(nId, 100);
    GetHexOccupant(nullptr, nKind, nId);
    EXPECT_EQ(nKind, 255);
}

TEST_F(AttackPairingTest, AttackRangeByKindFormationAndWater)
{
    constexpr int kWaterTerrain = 5;
    constexpr int kWaterFormation = 3;
    m_world.Terrain(kWaterTerrain, 100, CTerrainData::kFlagWater);
    m_world.Formation(kWaterFormation, true, true);
    Hex(HexIdAt(5, 5)).SetTerrainId(kWaterTerrain);
    struct Case {
        int nHex;
        int nKind;
        int nLand;
        int nWater;
        int nRange;
    };
    const Case cases[] = {
        {HexIdAt(1, 1), 5, 0, 0, 3},
        {HexIdAt(1, 1), 6, 0, 0, 2},
        {HexIdAt(1, 1), 27, kPlainFormation, 0, 1},
        {HexIdAt(1, 1), 27, kRangedFormation, 0, 2},
        {HexIdAt(1, 1), 27, 0, kWaterFormation, 0},              // no land formation
        {HexIdAt(5, 5), 27, kPlainFormation, kWaterFormation, 2}, // water: the water formation
        {HexIdAt(5, 5), 27, kRangedFormation, 0, 0},
        {HexIdAt(1, 1), 11, 0, 0, 0},
        {kNoHex, 5, 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetAttackRange(c.nHex, c.nKind, c.nLand, c.nWater), c.nRange) << c.nKind << " " << c.nHex;
    }
}

TEST_F(AttackPairingTest, HostileNeighboursPairBothWaysAndAlliesDoNot)
{
    Unit(1, 1, 10, 10);
    Unit(2, 2, 11, 10);
    Unit(3, 3, 11, 11); // next to both
    m_world.Force(1).Alliance(3, 12);
    EXPECT_TRUE(Collect());
    EXPECT_EQ(PairsOf(27, 1), (std::vector<PairKey>{{27, 1, 27, 2}}));
    EXPECT_EQ(PairsOf(27, 2), (std::vector<PairKey>{{27, 2, 27, 1}, {27, 2, 27, 3}}));
    EXPECT_EQ(PairsOf(27, 3), (std::vector<PairKey>{{27, 3, 27, 2}}));
    // One tally per location; each source knows its target count.
    EXPECT_EQ(GetBattleWorkPools().Tallies().GetCount(), 3);
    EXPECT_EQ(GetBattleWorkPools().Sources().GetCount(), 3);
    for (const SBattleAttackParam& source : GetBattleWorkPools().Sources()) {
        ASSERT_NE(source.tally, nullptr);
        EXPECT_EQ(source.tally->id, source.id);
        EXPECT_EQ(source.targetCount, source.id == 2 ? 2 : 1);
    }
}

TEST_F(AttackPairingTest, ASourceWithoutTargetsTakesNoRoomAndNoUnitsMeansNoPair)
{
    EXPECT_FALSE(Collect());
    Unit(1, 1, 10, 10);
    Unit(2, 2, 13, 10); // out of reach
    EXPECT_FALSE(Collect());
    EXPECT_TRUE(GetBattleWorkPools().Sources().IsEmpty());
    EXPECT_TRUE(GetBattleWorkPools().Tallies().IsEmpty());
}

TEST_F(AttackPairingTest, UnitsThatCannotFightMakeNoSource)
{
    CArmyUnitData& noAttack = Unit(1, 1, 10, 10);
    noAttack.AddToGauge(kNoAttackGauge, 5);
    Unit(2, 2, 11, 10, kPlainFormation, 0); // no soldiers
    CArmyUnitData& noFormation = Unit(3, 1, 12, 10);
    noFormation.SetLandFormation(0);
    Unit(5, 2, 10, 11); // next to unit 1 only
    EXPECT_TRUE(Collect());
    EXPECT_EQ(PairKeys(), (std::vector<PairKey>{{27, 5, 27, 1}}));
}

TEST_F(AttackPairingTest, ACityCoveringSeveralHexesIsOneTarget)
{
    m_world.Force(2);
    CCityData& city = m_world.City(3, 2, HexIdAt(12, 10));
    city.SetSoldiers(500);
    Hex(HexIdAt(11, 10)).SetObjectId(3, false);
    Hex(HexIdAt(12, 11)).SetObjectId(3, false);
    Unit(1, 1, 10, 10, kRangedFormation);
    EXPECT_TRUE(Collect());
    EXPECT_EQ(PairsOf(27, 1), (std::vector<PairKey>{{27, 1, 5, 3}}));
    // The city strikes back from its own hex, three rings out.
    EXPECT_EQ(PairsOf(5, 3), (std::vector<PairKey>{{5, 3, 27, 1}}));
    for (const BattleAttackPair& pair : GetBattleWorkPools().Pairs()) {
        if (pair.target.kind == 5) {
            EXPECT_EQ(pair.target.soldiers, 500);
        }
    }
}

TEST_F(AttackPairingTest, ALockedSourceAttacksOnlyItsLockedTarget)
{
    CArmyUnitData& source = Unit(1, 1, 10, 10);
    Unit(2, 2, 11, 10);
    Unit(3, 2, 10, 11);
    Unit(4, 2, 30, 30);
    source.AddToGauge(kLockedGauge, 10);
    source.SetLockedTarget(27, 3);
    EXPECT_TRUE(Collect());
    EXPECT_EQ(PairsOf(27, 1), (std::vector<PairKey>{{27, 1, 27, 3}}));
    // Locked on a unit out of reach: nothing, though enemies stand next to it.
    source.SetLockedTarget(27, 4);
    Collect();
    EXPECT_TRUE(PairsOf(27, 1).empty());
}

TEST_F(AttackPairingTest, AnObjectOfKindThreeIsAttackedOnlyByAUnitOrderedOrLockedAgainstIt)
{
    m_world.Facility(4, 3);
    m_world.Facility(5, 2);
    m_world.MapObject(100, HexIdAt(11, 10), 4).SetForceId(2);
    m_world.MapObject(101, HexIdAt(12, 12), 5).SetForceId(2);
    m_world.Force(1);
    m_world.City(6, 1, HexIdAt(13, 10)).SetSoldiers(300); // reaches both objects
    CArmyUnitData& unit = Unit(1, 1, 10, 10);
    Collect();
    EXPECT_TRUE(PairsOf(27, 1).empty());
    EXPECT_EQ(PairsOf(5, 6), (std::vector<PairKey>{{5, 6, 11, 101}}));

    unit.SetOrderKind(6);
    unit.SetTarget(11, 100);
    Collect();
    EXPECT_EQ(PairsOf(27, 1), (std::vector<PairKey>{{27, 1, 11, 100}}));

    unit.SetOrderKind(2);
    unit.SetLockedTarget(11, 100); // locked fields alone suffice
    Collect();
    EXPECT_EQ(PairsOf(27, 1), (std::vector<PairKey>{{27, 1, 11, 100}}));
}

TEST_F(AttackPairingTest, AGarrisonedUnitNeitherAttacksNorIsAttackedItsCityIs)
{
    m_world.Force(2);
    m_world.City(3, 2, HexIdAt(11, 10)).SetSoldiers(0);
    CArmyUnitData& garrison = m_world.ForceArmyUnit(2, 2, HexIdAt(11, 10), 3);
    garrison.SetLandFormation(kPlainFormation);
    Unit(1, 1, 10, 10);
    EXPECT_TRUE(Collect());
    EXPECT_EQ(PairKeys(), (std::vector<PairKey>{{27, 1, 5, 3}}));
}

TEST_F(AttackPairingTest, PairOrderPutsWeakTargetsFirstAndStrongSourcesFirstOnOneTarget)
{
    const auto MakePair = [](int nTargetKind, int nTargetId, int nMorale, int nSoldiers) {
        BattleAttackPair pair;
        pair.target.kind = nTargetKind;
        pair.target.id = static_cast<std::uint16_t>(nTargetId);
        pair.target.morale = static_cast<std::uint8_t>(nMorale);
        pair.target.soldiers = static_cast<std::uint16_t>(nSoldiers);
        return pair;
    };
    SBattleAttackParam strong;
    strong.kind = 27;
    strong.morale = 80;
    SBattleAttackParam weak = strong;
    weak.morale = 20;
    SBattleAttackParam gate = weak;
    gate.kind = 6;

    BattleAttackPair weakGate = MakePair(6, 1, 10, 900);
    BattleAttackPair strongCity = MakePair(5, 2, 90, 100);
    BattleAttackPair fewerSoldiers = MakePair(5, 2, 90, 50);
    BattleAttackPair object = MakePair(11, 9, 0, 0);
    BattleAttackPair unit = MakePair(27, 3, 0, 0);
    BattleAttackPair byStrong = MakePair(27, 3, 0, 0);
    byStrong.source = &strong;
    BattleAttackPair byWeak = byStrong;
    byWeak.source = &weak;
    BattleAttackPair byGate = byWeak;
    byGate.source = &gate;

    struct Case {
        const BattleAttackPair* pX;
        const BattleAttackPair* pY;
        bool bBefore;
    };
    const Case cases[] = {
        {&weakGate, &strongCity, true},     {&strongCity, &weakGate, false},
        {&fewerSoldiers, &strongCity, true}, {&object, &unit, true},
        {&unit, &object, false},             {&byStrong, &byWeak, true},
        {&byWeak, &byStrong, false},         {&byGate, &byWeak, true}, // same morale: gates first
        {&unit, &byStrong, false},           // a missing source never goes first
    };
    for (const Case& c : cases) EXPECT_EQ(CompareAttackPairs(*c.pX, *c.pY), c.bBefore) << (&c - cases);
}

TEST_F(AttackPairingTest, TheFastPairSortKeepsTheInsertionSortsOrder)
{
    // Many sources on a dense front, with objects among the targets: the
    // step's sort and a plain insertion sort of the same pairs agree.
    m_world.Facility(4, 2);
    m_world.Facility(5, 3);
    for (int nUnit = 1; nUnit <= 60; ++nUnit) {
        const int nColumn = 20 + (nUnit - 1) / 10;
        Unit(nUnit, nColumn % 2 == 0 ? 1 : 2, nColumn, 20 + (nUnit - 1) % 10,
             nUnit % 3 == 0 ? kRangedFormation : kPlainFormation, 50 + nUnit % 7, 30 + nUnit % 5);
    }
    m_world.MapObject(100, HexIdAt(19, 22), 4).SetForceId(2);
    m_world.MapObject(101, HexIdAt(19, 25), 5).SetForceId(2);
    Root().GetArmyUnit(1)->SetOrderKind(6);
    Root().GetArmyUnit(1)->SetTarget(11, 101);
    ASSERT_TRUE(Collect());
    const std::vector<PairKey> sorted = PairKeys();
    ASSERT_GT(sorted.size(), 100u);
    BattleWorkPools& pools = GetBattleWorkPools();
    // Shuffle back into source order and sort the slow way.
    pools.Pairs().Sort([](const BattleAttackPair& x, const BattleAttackPair& y) {
        return x.source->kind == y.source->kind ? x.source->id < y.source->id : x.source->kind > y.source->kind;
    });
    pools.Pairs().Sort(CompareAttackPairs);
    EXPECT_EQ(PairKeys(), sorted);
    // An object with no facility makes the order no strict weak one: the
    // insertion sort itself runs, with the same pairs in it.
    Root().GetObject(101)->SetFacilityId(0);
    SortAttackPairs(pools);
    EXPECT_EQ(PairKeys().size(), sorted.size());
}

TEST_F(AttackPairingTest, TwoSourcesOnOneTargetGoInOrderOfFallingMorale)
{
    Unit(1, 1, 10, 10, kPlainFormation, 100, 30);
    Unit(2, 1, 12, 10, kPlainFormation, 100, 70);
    Unit(3, 2, 11, 10, kPlainFormation, 100, 50);
    EXPECT_TRUE(Collect());
    std::vector<PairKey> onThree;
    for (const PairKey& key : PairKeys()) {
        if (std::get<3>(key) == 3) onThree.push_back(key);
    }
    EXPECT_EQ(onThree, (std::vector<PairKey>{{27, 2, 27, 3}, {27, 1, 27, 3}}));
}

TEST_F(AttackPairingTest, AFullPairOrTallyPoolEndsTheSourceSearchWithoutANullEntry)
{
    Unit(1, 1, 10, 10);
    Unit(2, 2, 11, 10);
    Unit(3, 2, 10, 11);
    BattleWorkPools& pools = GetBattleWorkPools();
    ASSERT_TRUE(pools.Pairs().Create(1, &m_allocator));
    SBattleAttackParam source;
    source.kind = 27;
    source.id = 1;
    source.forceId = 1;
    EXPECT_EQ(FindAttackTargets(pools, &source, HexIdAt(10, 10), 1), 1);
    EXPECT_EQ(pools.Pairs().GetCount(), 1);

    // Two pairs fit, but only one tally: the second target is not paired.
    ASSERT_TRUE(pools.Pairs().Create(8, &m_allocator));
    ASSERT_TRUE(pools.Tallies().Create(1, &m_allocator));
    EXPECT_EQ(FindAttackTargets(pools, &source, HexIdAt(10, 10), 1), 1);
    // Through the whole step: the first source takes the only tally and
    // the rest find none; no pair names a null tally.
    pools.Tallies().Clear();
    EXPECT_TRUE(Collect());
    for (const BattleAttackPair& pair : pools.Pairs()) EXPECT_NE(pair.targetTally, nullptr);
}

TEST_F(AttackPairingTest, UnitsAnnounceOnEnteringBattleOnceAndAgainAfterLeavingIt)
{
    m_world.SetPlayerForce(1);
    for (int i = 0; i < 12 * 3; ++i) m_world.World().AdvanceTwoHours(); // three days on
    CArmyUnitData& mine = Unit(1, 1, 10, 10);
    CArmyUnitData& theirs = Unit(2, 2, 11, 10);
    CWorldData& world = m_world.World();
    const int nStart = world.GetLogRingPosition();

    EXPECT_TRUE(Collect());
    EXPECT_NE(mine.GetConditionFlags() & kInBattleBit, 0);
    EXPECT_NE(theirs.GetConditionFlags() & kInBattleBit, 0);
    ASSERT_EQ(world.GetLogRingPosition(), nStart + 1); // only the player's unit
    const CLogData& entry = *Root().GetLog(world.GetLogRingPosition());
    EXPECT_EQ(entry.GetKind(), 5);
    EXPECT_EQ(entry.GetDistrictId(), 1);
    EXPECT_EQ(entry.GetHexId(), HexIdAt(10, 10));
    EXPECT_EQ(entry.GetPersonId(), mine.GetLeader());
    EXPECT_EQ(entry.GetStamp(), world.GetElapsedDays());
    EXPECT_GE(world.GetElapsedDays(), 3);

    Collect();
    EXPECT_EQ(world.GetLogRingPosition(), nStart + 1);

    Move(theirs, HexIdAt(30, 30));
    EXPECT_FALSE(Collect());
    EXPECT_EQ(mine.GetConditionFlags() & kInBattleBit, 0);
    EXPECT_EQ(theirs.GetConditionFlags() & kInBattleBit, 0);

    Move(theirs, HexIdAt(11, 10));
    Collect();
    EXPECT_EQ(world.GetLogRingPosition(), nStart + 2);
}

TEST_F(AttackPairingTest, TheSourceNamesItsBestTargetAndAnAttackedUnitAnswers)
{
    m_world.Force(2);
    m_world.City(5, 2, HexIdAt(11, 10)).SetSoldiers(0); // met first
    CArmyUnitData& source = Unit(1, 1, 10, 10);
    CArmyUnitData& target = Unit(2, 2, 10, 11);
    Collect();
    const std::vector<worldbuild::SRuleCall> expected = {
        {"QueueArmyUnitLine", {1, 24, kNoHex, 0, 27, 2}},
        {"QueueArmyUnitLine", {2, 25, kNoHex, source.GetLeader(), 255, 0}},
        {"QueueArmyUnitLine", {2, 24, kNoHex, 0, 27, 1}},
        {"QueueArmyUnitLine", {1, 25, kNoHex, target.GetLeader(), 255, 0}},
    };
    EXPECT_EQ(Lines(), expected);
    EXPECT_EQ(m_presentation.CallsNamed("SetArmyUnitAttackHexes").front(),
              (worldbuild::SRuleCall{"SetArmyUnitAttackHexes", {1, HexIdAt(11, 10), HexIdAt(10, 11)}}));

    // A unit going home is taunted (line 8) by a source with condition bit 3.
    m_presentation.Clear();
    source.SetConditionFlags(source.GetConditionFlags() | 0x08);
    target.SetOrderKind(11);
    Collect();
    EXPECT_EQ(Lines().front(), (worldbuild::SRuleCall{"QueueArmyUnitLine", {1, 8, kNoHex, target.GetLeader(), 255, 0}}));
}

TEST_F(AttackPairingTest, AUnitInEngageModeTwoGreetsItsNewEnemiesButNotItsOrderTarget)
{
    CArmyUnitData& unit = Unit(1, 1, 10, 10);
    unit.SetByteD(2); // engage mode
    unit.SetTarget(27, 3);
    CArmyUnitData& enemy = Unit(2, 2, 11, 10);
    Unit(3, 2, 10, 11);
    Unit(4, 46, 9, 10); // a special force: no greeting
    Collect();
    std::vector<worldbuild::SRuleCall> greetings;
    for (const auto& call : Lines()) {
        if (call.m_args[1] == 7) greetings.push_back(call);
    }
    EXPECT_EQ(greetings, (std::vector<worldbuild::SRuleCall>{
                             {"QueueArmyUnitLine", {1, 7, kNoHex, enemy.GetLeader(), 255, 0}}}));
    // Already in battle: no greeting again.
    m_presentation.Clear();
    Collect();
    for (const auto& call : Lines()) EXPECT_NE(call.m_args[1], 7);
}

TEST_F(AttackPairingTest, LogTargetsPutFootholdsThenUnitsByRankThenTheRest)
{
    m_world.Force(2);
    Unit(2, 2, 20, 20, kPlainFormation, 100);
    Unit(3, 2, 22, 20, kPlainFormation, 300);
    m_world.LeaderOf(2).SetStatus(4); // not a ruler
    m_world.LeaderOf(3).SetStatus(4);
    SBattleLocation city{3, 5};
    SBattleLocation object{1, 11};
    SBattleLocation few{2, 27};
    few.soldiers = 100;
    SBattleLocation many{3, 27};
    many.soldiers = 300;
    struct Case {
        const SBattleLocation* pX;
        const SBattleLocation* pY;
        bool bBefore;
    };
    const Case cases[] = {
        {&city, &few, true}, {&few, &city, false}, {&few, &object, true},
        {&object, &few, false}, {&many, &few, true}, {&few, &many, false},
    };
    for (const Case& c : cases) EXPECT_EQ(CompareLogTargets(c.pX, c.pY), c.bBefore) << (&c - cases);
    m_world.LeaderOf(2).SetStatus(1); // a ruler goes first whatever his soldiers
    EXPECT_TRUE(CompareLogTargets(&few, &many));
}

} // namespace
} // namespace battletest
