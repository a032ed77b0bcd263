// Choosing and carrying out a tactics: the candidates and the hexes they
// reach, the seeded order and the success roll, the links by bond, and
// the wait counters an execution leaves.

#include "game/data/archive/GameDate.h"
#include "game/data/records/FootholdData.h"
#include "game/rules/map/HexGrid.h"
#include "game/rules/persons/PersonRelations.h"
#include "tests/game/rules/tactics/TacticsTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace tacticstest {
namespace {

using battle::kArmyUnit;
using battle::kCity;
using battle::kGate;
using battle::kMapObject;

class TacticsExecutionTest : public CTacticsTest {};

TEST_F(TacticsExecutionTest, AMapObjectTargetNeverGetsATacticsWhereAUnitTargetDoes)
{
    Tactics(5, tactics::kEffectDamage);
    m_pUser->SetTacticsId(0, 5);
    m_world.Facility(3, 2);
    m_world.MapObject(100, HexIdAt(10, 11), 3);
    CTacticsManager& manager = CTacticsManager::GetInstance();
    EXPECT_FALSE(manager.TryTactics(SourceOf(*m_pUser), TargetOf(kMapObject, 100, HexIdAt(10, 11))));
    EXPECT_TRUE(manager.Uses().IsEmpty());
    EXPECT_FALSE(CTacticsEffectManager::GetInstance().HasQueuedEffects());

    EXPECT_TRUE(manager.TryTactics(SourceOf(*m_pUser), TargetOf(kArmyUnit, kEnemy, kEnemyHex)));
    EXPECT_EQ(Uses(), (std::vector<std::vector<int>>{{kArmyUnit, kUser, 5}}));
    EXPECT_TRUE(CTacticsEffectManager::GetInstance().HasQueuedEffects());
}

TEST_F(TacticsExecutionTest, TheSameBattleOnTheSameHourChoosesTheSameTactics)
{
    for (const int nId : {5, 6, 7}) {
        Tactics(nId, tactics::kEffectDamage);
        m_pUser->SetTacticsId(nId - 5, nId);
    }
    m_pEnemy->SetSoldiers(60000);
    CTacticsManager& manager = CTacticsManager::GetInstance();
    // Every candidate succeeds: the first of the seeded order is used.
    const auto chosenAt = [&](int nHour) {
        SetHour(nHour);
        Uncharge(*m_pUser);
        EXPECT_TRUE(manager.TryTactics(SourceOf(*m_pUser), TargetOf(kArmyUnit, kEnemy, kEnemyHex)));
        return manager.Uses().IsEmpty() ? -1 : manager.Uses().begin()->tactics->GetId();
    };
    std::set<int> chosenOverTheDay;
    for (int nHour = 0; nHour < 24; nHour += 2) {
        SCOPED_TRACE("hour " + std::to_string(nHour));
        const int nFirst = chosenAt(nHour);
        EXPECT_EQ(chosenAt(nHour), nFirst);
        chosenOverTheDay.insert(nFirst);
    }
    // The hour takes part in the order.
    EXPECT_GT(chosenOverTheDay.size(), 1u);
}

TEST_F(TacticsExecutionTest, TheSuccessRollComesFromAptitudeTerrainAndControl)
{
    // Chance = 4 x aptitude/100 x terrain/100 x control; the draw of 0..9999
    // must stay below chance x 100. Without an area the control factor is 1.
    Tactics(5, tactics::kEffectDamage);
    CCityData& city = m_world.City(3, kOwnForce, HexIdAt(20, 20));
    CGateData& gate = m_world.Gate(2, HexIdAt(22, 20));
    // A gate's force is the owner of its area's centre.
    m_world.Area(8, 3, HexIdAt(22, 20));
    Hex(HexIdAt(22, 20)).SetForceId(kOwnForce);
    struct SCase {
        std::string m_name;
        int m_nUserKind; // 27 the user unit, 5 the city, 6 the gate
        int m_nFormationAptitude;
        int m_nDraw;
        bool m_bChosen;
    };
    const std::vector<SCase> cases = {
        {"a unit of full aptitude, draw just below 400", kArmyUnit, 100, 399, true},
        {"a unit of full aptitude, draw at 400", kArmyUnit, 100, 400, false},
        {"half the aptitude halves the chance", kArmyUnit, 50, 199, true},
        {"half the aptitude, draw at 200", kArmyUnit, 50, 200, false},
        {"no aptitude never succeeds", kArmyUnit, 0, 0, false},
        {"a city takes aptitude 100", kCity, 0, 399, true},
        {"a gate takes aptitude 100", kGate, 0, 399, true},
        {"a gate's chance ends at 400 too", kGate, 0, 400, false},
    };
    qlib::ptr_list<CTacticsData*> candidates;
    candidates.AppendToSharedList(Root().GetTactics(5));
    CTacticsManager& manager = CTacticsManager::GetInstance();
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.m_name);
        SetAptitudes(c.m_nFormationAptitude, 100);
        manager.Reset();
        manager.m_pTargetUnit = m_pEnemy;
        if (c.m_nUserKind == kArmyUnit)
            manager.m_pUserUnit = m_pUser;
        else if (c.m_nUserKind == kCity)
            manager.m_pUserFoothold = &city;
        else
            manager.m_pUserFoothold = &gate;
        ClearForcedRandomResults();
        Force({c.m_nDraw});
        const CTacticsData* const pChosen = manager.ChooseTactics(candidates);
        EXPECT_EQ(pChosen != nullptr, c.m_bChosen);
    }
}

TEST_F(TacticsExecutionTest, AUnitWithoutAValidFormationChoosesNothing)
{
    Tactics(5, tactics::kEffectDamage);
    m_pUser->SetLandFormation(0); // the none record
    qlib::ptr_list<CTacticsData*> candidates;
    candidates.AppendToSharedList(Root().GetTactics(5));
    CTacticsManager& manager = CTacticsManager::GetInstance();
    manager.Reset();
    manager.m_pUserUnit = m_pUser;
    manager.m_pTargetUnit = m_pEnemy;
    Force({0});
    EXPECT_EQ(manager.ChooseTactics(candidates), nullptr);
}

TEST_F(TacticsExecutionTest, ACandidateThatReachesNothingIsDroppedBeforeTheRoll)
{
    // Kind 18 acts on hostile cities and gates only: against a unit it
    // reaches nothing.
    Tactics(5, 18);
    m_pUser->SetTacticsId(0, 5);
    Force({0});
    EXPECT_FALSE(CTacticsManager::GetInstance().TryTactics(SourceOf(*m_pUser),
                                                           TargetOf(kArmyUnit, kEnemy, kEnemyHex)));
    EXPECT_EQ(CountForcedRandomResults(), 1) << "no draw was made";
    EXPECT_FALSE(CTacticsEffectManager::GetInstance().HasQueuedEffects());
}

TEST_F(TacticsExecutionTest, TheHexesASlotReachesFollowItsKindAndCentre)
{
    // The user at (10, 10), the enemy beside it at (11, 10), a second own
    // unit at (9, 10), a hostile city two columns off the enemy.
    Unit(2, kOwnForce, 9, 10);
    m_world.City(4, kEnemyForce, HexIdAt(13, 10));
    const int nOwnHex = HexIdAt(9, 10);
    const int nCityHex = HexIdAt(13, 10);
    // Fire asks who owns the target hex.
    Hex(kEnemyHex).SetForceId(kEnemyForce);
    Hex(nOwnHex).SetForceId(kOwnForce);
    struct SCase {
        std::string m_name;
        int m_nKind;
        int m_nRange;
        int m_nFlags;
        int m_nTargetHex;
        std::vector<int> m_expected;
    };
    std::vector<int> aroundEnemy;
    {
        qlib::ptr_list<CHexData*> ring;
        CollectHexesInRange(kEnemyHex, 1, ring);
        aroundEnemy.push_back(kEnemyHex);
        for (const int nHex : HexIds(ring)) {
            if (nHex != kUserHex) aroundEnemy.push_back(nHex);
        }
    }
    const std::vector<SCase> cases = {
        {"damage of range 0 reaches the target alone", 1, 0, 0, kEnemyHex, {kEnemyHex}},
        {"a raise of range 0 acts on the user itself", 5, 0, 0, kEnemyHex, {kUserHex}},
        {"morale up of range 0 acts on the user itself", 15, 0, 0, kEnemyHex, {kUserHex}},
        {"a raise of range 1 takes the own units around the user", 5, 1, 0, kEnemyHex, {kUserHex, nOwnHex}},
        {"a lowering takes hostile units only", 10, 1, 0, kEnemyHex, {kEnemyHex}},
        {"fire takes every hex around the target but the user's", 17, 1, 0, kEnemyHex, aroundEnemy},
        {"fire on a hex that is not hostile reaches nothing", 17, 1, 0, nOwnHex, {}},
        {"damage reaches a city only with the foothold flag", 1, 0, 0, nCityHex, {}},
        {"with the flag it does", 1, 0, 1, nCityHex, {nCityHex}},
        {"object damage takes hostile cities", 18, 0, 1, nCityHex, {nCityHex}},
        {"all statuses take units, cities only with the flag", 23, 2, 0, kEnemyHex, {kEnemyHex}},
        {"a cure finds no own unit with a status", 19, 1, 0, kEnemyHex, {}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.m_name);
        CTacticsData& tactics = Tactics(5, c.m_nKind, c.m_nRange);
        tactics.SetTacticsFlags(c.m_nFlags);
        qlib::ptr_list<CHexData*> slot0;
        qlib::ptr_list<CHexData*> slot1;
        CollectTacticsHexes(slot0, slot1, &tactics, &Hex(kUserHex), &Hex(c.m_nTargetHex), kOwnForce);
        EXPECT_EQ(HexIds(slot0), c.m_expected);
        EXPECT_TRUE(slot1.IsEmpty());
    }
}

TEST_F(TacticsExecutionTest, AStatusOnAnOwnUnitOpensItToACureAndAFootholdCountsOnce)
{
    CArmyUnitData& own = Unit(2, kOwnForce, 9, 10);
    own.AddToGauge(battle::kHoldPositionGauge, 30);
    CTacticsData& cure = Tactics(5, 19, 1);
    qlib::ptr_list<CHexData*> slot0;
    qlib::ptr_list<CHexData*> slot1;
    CollectTacticsHexes(slot0, slot1, &cure, &Hex(kUserHex), &Hex(kEnemyHex), kOwnForce);
    EXPECT_EQ(HexIds(slot0), (std::vector<int>{HexIdAt(9, 10)}));

    // A gate standing on two hexes is one target.
    m_world.Gate(3, HexIdAt(30, 30));
    m_world.MapObject(record_ids::kMaxCity + 3, {HexIdAt(30, 30), HexIdAt(31, 30)}, 1);
    Hex(HexIdAt(30, 30)).SetForceId(kEnemyForce);
    Root().GetObject(record_ids::kMaxCity + 3)->SetForceId(kEnemyForce);
    CTacticsData& siege = Tactics(6, 1, 1);
    siege.SetTacticsFlags(CTacticsData::kFlagAgainstFootholds);
    CollectTacticsHexes(slot0, slot1, &siege, &Hex(HexIdAt(29, 30)), &Hex(HexIdAt(30, 30)), kOwnForce);
    EXPECT_EQ(HexIds(slot0), (std::vector<int>{HexIdAt(30, 30)}));
}

// The user leads unit 1; unit 2 is sworn to him (bond 5) and supports him;
// unit 3 stands by unit 2, whose leader it likes both ways (bond 5), but
// owes the user nothing (bond 2).
class TacticsLinkTest : public TacticsExecutionTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(TacticsExecutionTest::SetUp());
        m_pSworn = &Unit(2, kOwnForce, 10, 11);
        m_pFriend = &Unit(3, kOwnForce, 10, 13);
        Uncharge(*m_pSworn);
        Uncharge(*m_pFriend);
        CPersonData& user = m_world.LeaderOf(kUser);
        CPersonData& sworn = m_world.LeaderOf(2);
        CPersonData& other = m_world.LeaderOf(3);
        user.SetKinGroup(user.GetPersonId());
        sworn.SetKinGroup(user.GetPersonId());
        sworn.SetLikedPerson(0, other.GetPersonId());
        other.SetLikedPerson(0, sworn.GetPersonId());
        Tactics(5, tactics::kEffectDamage, 0, 30);
        Tactics(6, tactics::kEffectDamage, 0, 60);
        Tactics(7, tactics::kEffectDamage, 0, 90);
        m_pUser->SetTacticsId(0, 5);
        m_pSworn->SetTacticsId(0, 6);
        m_pFriend->SetTacticsId(0, 7);
        m_pEnemy->SetSoldiers(60000);
    }

    CArmyUnitData* m_pSworn = nullptr;
    CArmyUnitData* m_pFriend = nullptr;
};

TEST_F(TacticsLinkTest, ABondOfLevelTwoNeverLinksEvenOnTheBestDraw)
{
    ASSERT_EQ(GetPersonBondLevel(&m_world.LeaderOf(kUser), &m_world.LeaderOf(3)), 2);
    // The choice, then a sure draw for every link roll.
    Force({0, 0, 0, 0});
    CTacticsManager& manager = CTacticsManager::GetInstance();
    ASSERT_TRUE(manager.TryTactics(SourceOf(*m_pUser), TargetOf(kArmyUnit, kEnemy, kEnemyHex)));
    EXPECT_EQ(Uses(), (std::vector<std::vector<int>>{{kArmyUnit, kUser, 5}, {kArmyUnit, 2, 6}}));
    // avg = trunc((30 + 60) / 2); the friend that did not link keeps its
    // counters.
    EXPECT_EQ(m_pUser->GetTacticsWait(0), 45);
    EXPECT_EQ(m_pSworn->GetTacticsWait(0), 45);
    EXPECT_EQ(m_pFriend->GetTacticsWait(0), 0);
}

TEST_F(TacticsLinkTest, TwoLinksWaitingThirtySixtyAndNinetyLeaveEveryUserAtSixty)
{
    m_world.LeaderOf(3).SetKinGroup(m_world.LeaderOf(kUser).GetPersonId());
    Force({0, 0, 0});
    CTacticsManager& manager = CTacticsManager::GetInstance();
    ASSERT_TRUE(manager.TryTactics(SourceOf(*m_pUser), TargetOf(kArmyUnit, kEnemy, kEnemyHex)));
    ASSERT_EQ(Uses(),
              (std::vector<std::vector<int>>{{kArmyUnit, kUser, 5}, {kArmyUnit, 2, 6}, {kArmyUnit, 3, 7}}));
    for (const CArmyUnitData* const pUnit : {m_pUser, m_pSworn, m_pFriend}) {
        SCOPED_TRACE(pUnit->GetId());
        EXPECT_EQ(pUnit->GetTacticsWait(0), 60);
        EXPECT_EQ(pUnit->GetTacticsWait(1), 240);
        EXPECT_EQ(pUnit->GetTacticsWait(2), 240);
    }
    // The linked users fill the slot records of the effect set in order.
    const TacticsEffectSet& set = manager.m_effectSet;
    EXPECT_EQ(set.user.userId, kUser);
    EXPECT_EQ(set.slots[0].userId, 2);
    EXPECT_EQ(set.slots[1].userId, 3);
    EXPECT_EQ(set.slots[2].tactics, nullptr);
    EXPECT_EQ(FirstFreeEffectSlot(set), 2);
}

TEST_F(TacticsLinkTest, ALinkedUnitWithTwoReachingTacticsUsesTheOneItsDrawNames)
{
    Tactics(8, tactics::kEffectDamage, 0, 30);
    m_pSworn->SetTacticsId(1, 8);
    // The choice, the link roll, the draw among two reaching tactics (the
    // second), the friend's roll that fails (bond 2 never gets that far).
    Force({0, 0, 1});
    CTacticsManager& manager = CTacticsManager::GetInstance();
    ASSERT_TRUE(manager.TryTactics(SourceOf(*m_pUser), TargetOf(kArmyUnit, kEnemy, kEnemyHex)));
    EXPECT_EQ(Uses(), (std::vector<std::vector<int>>{{kArmyUnit, kUser, 5}, {kArmyUnit, 2, 8}}));
}

TEST_F(TacticsLinkTest, AFailedLinkRollLinksNothing)
{
    // Bond 5 gives 60 %: a draw of 6000 fails.
    Force({0, 6000});
    CTacticsManager& manager = CTacticsManager::GetInstance();
    ASSERT_TRUE(manager.TryTactics(SourceOf(*m_pUser), TargetOf(kArmyUnit, kEnemy, kEnemyHex)));
    EXPECT_EQ(Uses(), (std::vector<std::vector<int>>{{kArmyUnit, kUser, 5}}));
    EXPECT_EQ(m_pUser->GetTacticsWait(0), 30);
}

TEST_F(TacticsExecutionTest, AGateUsesItsOwnTacticsThroughItsGovernor)
{
    CGateData& gate = m_world.Gate(2, HexIdAt(12, 10));
    m_world.City(3, kOwnForce, HexIdAt(20, 20));
    m_world.Area(7, 3, HexIdAt(12, 10));
    Hex(HexIdAt(12, 10)).SetForceId(kOwnForce);
    Root().GetObject(record_ids::kMaxCity + 2)->SetForceId(kOwnForce);
    Tactics(9, tactics::kEffectDamage, 0, 50);
    gate.SetTacticsId(9);
    SBattleAttackParam source;
    source.kind = kGate;
    source.id = 2;
    source.hexId = HexIdAt(12, 10);
    CTacticsManager& manager = CTacticsManager::GetInstance();
    // No governor: no candidate.
    EXPECT_FALSE(manager.TryTactics(source, TargetOf(kArmyUnit, kEnemy, kEnemyHex)));
    CPersonData& governor = m_world.Person(40, 40, 1, kOwnForce);
    gate.SetGovernorId(governor.GetPersonId());
    ASSERT_TRUE(IsValidRecord(gate.GetGovernor()));
    // A foothold's aptitude is 100: a chance of 4 %.
    Force({399});
    EXPECT_TRUE(manager.TryTactics(source, TargetOf(kArmyUnit, kEnemy, kEnemyHex)));
    EXPECT_EQ(Uses(), (std::vector<std::vector<int>>{{kGate, 2, 9}}));
    EXPECT_EQ(gate.GetTacticsWait(), 50);
}

TEST_F(TacticsExecutionTest, AnInterventionActsOnWhatStandsOnTheTargetHexAtOnce)
{
    Tactics(5, tactics::kEffectDamage);
    CTacticsManager& manager = CTacticsManager::GetInstance();
    EXPECT_FALSE(manager.ExecuteTactics(m_pUser, Root().GetTactics(5), &Hex(HexIdAt(30, 30))))
        << "nothing stands there";
    const int nBefore = m_pEnemy->GetSoldiers();
    ASSERT_TRUE(manager.ExecuteTactics(m_pUser, Root().GetTactics(5), &Hex(kEnemyHex)));
    EXPECT_LT(m_pEnemy->GetSoldiers(), nBefore);
    EXPECT_EQ(m_pUser->GetTacticsWait(0), 30);
}

TEST_F(TacticsExecutionTest, ABattleStepInWhichATacticsDestroyedAUnitWaitsUntilTheQueueHasPlayed)
{
    // The user's tactics reaches a ring around its target; a weak enemy
    // behind the target falls to it at once.
    Tactics(5, tactics::kEffectDamage, 1);
    m_pUser->SetTacticsId(0, 5);
    m_pUser->SetSoldiers(5000);
    m_pEnemy->SetSoldiers(60000);
    CArmyUnitData& weak = Unit(8, kEnemyForce, 12, 10, kPlainFormation, 10);
    ArmyUnitWorkLists& lists = GetArmyUnitWorkLists();
    CTacticsEffectManager& effects = CTacticsEffectManager::GetInstance();
    EXPECT_EQ(lists.RunBattleStep(), 1);
    EXPECT_EQ(weak.GetSoldiers(), 0);
    EXPECT_EQ(effects.m_nDestructionFlag, 1);
    ASSERT_EQ(effects.Queue().GetCount(), 1);
    for (int nFrame = 0; nFrame < 30; ++nFrame) {
        effects.Update();
        ASSERT_EQ(lists.RunBattleStep(), 1) << "frame " << nFrame;
    }
    effects.Update();
    EXPECT_EQ(lists.RunBattleStep(), 0);
    EXPECT_EQ(effects.m_nDestructionFlag, 0);
}

} // namespace
} // namespace tacticstest
