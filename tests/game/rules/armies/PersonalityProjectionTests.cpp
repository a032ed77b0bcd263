// The personality conditions and the projection of a leader's personality
// onto the army units around him.

#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PersonalityData.h"
#include "game/rules/armies/PersonalityProjection.h"
#include "tests/game/rules/battle/BattleTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace battletest {
namespace {

using personality::kModeActivation;
using personality::kModeReception;

constexpr int kOwn = 1;
constexpr int kEnemy = 2;
constexpr int kPersonalityId = 30;

class PersonalityProjectionTest : public CBattleTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CBattleTest::SetUp());
        m_pUnit = &Unit(1, kOwn, 20, 20);
        m_pPersonality = &m_world.Personality(kPersonalityId, 5, 10);
    }
    // The unit's condition of a kind in a mode, with the candidates it adds.
    int Evaluate(int nKind, std::int32_t nParam, int nMode, std::vector<int>& accepted)
    {
        m_pPersonality->SetTrigger(nKind, nParam);
        m_pPersonality->SetRecipientCondition(nKind, nParam);
        qlib::ptr_list<CArmyUnitData*> candidates;
        const int nResult = EvaluatePersonalityCondition(m_pUnit, m_pPersonality, nMode, candidates);
        accepted.clear();
        for (const CArmyUnitData* const pUnit : candidates) accepted.push_back(pUnit->GetId());
        return nResult;
    }
    int Evaluate(int nKind, std::int32_t nParam = 0)
    {
        std::vector<int> accepted;
        return Evaluate(nKind, nParam, kModeActivation, accepted);
    }
    // Gives the leader of unit 1 the personality in slot 2.
    void LeaderHasPersonality() { m_world.LeaderOf(1).SetPersonality(2, kPersonalityId); }

    CArmyUnitData* m_pUnit = nullptr;
    CPersonalityData* m_pPersonality = nullptr;
};

TEST_F(PersonalityProjectionTest, KindsWithoutARoutineNeverActivate)
{
    for (const int nKind : {0, 27, 29, 30, 33, 35, 39, 40, 41, 100, 101, 255}) {
        SCOPED_TRACE(nKind);
        EXPECT_EQ(Evaluate(nKind), 0);
    }
    // Kind 36 always holds, kind 11 for a valid unit.
    EXPECT_EQ(Evaluate(36), 1);
    EXPECT_EQ(Evaluate(11), 1);
}

TEST_F(PersonalityProjectionTest, TheSoldierConditionHoldsUpToItsParameter)
{
    m_pUnit->SetSoldiers(1000);
    EXPECT_EQ(Evaluate(20, 1000), 1);
    m_pUnit->SetSoldiers(1001);
    EXPECT_EQ(Evaluate(20, 1000), 0);
}

TEST_F(PersonalityProjectionTest, ConditionsOnTheUnitItself)
{
    Root().GetTerrain(worldbuild::kDefaultTerrain)->SetTerrainCategory(3);
    struct SCase {
        std::string m_name;
        std::function<void()> m_change;
        int m_nKind;
        int m_nExpected;
    };
    const std::vector<SCase> cases = {
        {"a fighting unit", [] {}, 1, 1},
        {"a transport is no fighting unit", [this] { m_pUnit->SetUnitKind(2); }, 1, 0},
        {"a transport unit", [this] { m_pUnit->SetUnitKind(2); }, 13, 1},
        {"condition flag 2 clear", [] {}, 4, 1},
        {"condition flag 2 set", [this] { m_pUnit->SetConditionFlags(2); }, 4, 0},
        {"no status", [] {}, 5, 0},
        {"any status", [this] { m_pUnit->AddToGauge(1, 5); }, 5, 1},
        {"hold position only", [this] { m_pUnit->AddToGauge(1, 5); }, 6, 0},
        {"hold position", [this] { m_pUnit->AddToGauge(1, 5); }, 7, 1},
        {"terrain category 3", [] {}, 15, 1},
        {"category 3 or 5", [] {}, 17, 1},
        {"category 2", [] {}, 16, 0},
        {"not category 4", [] {}, 19, 1},
        {"category 4", [] {}, 14, 0},
        {"returning home", [this] { m_pUnit->SetOrderKind(11); }, 25, 1},
        {"on another order", [this] { m_pUnit->SetOrderKind(1); }, 25, 0},
        {"terrain 15..18", [this] { Hex(m_pUnit->GetHexId()).SetTerrainId(16); }, 28, 1},
        {"another terrain", [] {}, 28, 0},
        {"a fighting unit off open ground", [] {}, 37, 1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.m_name);
        TearDown();
        SetUp();
        Root().GetTerrain(worldbuild::kDefaultTerrain)->SetTerrainCategory(3);
        c.m_change();
        std::vector<int> accepted;
        EXPECT_EQ(Evaluate(c.m_nKind, 0, kModeActivation, accepted), c.m_nExpected);
        EXPECT_EQ(accepted, c.m_nExpected ? std::vector<int>{1} : std::vector<int>{});
    }
}

TEST_F(PersonalityProjectionTest, NearbyConditionsAcceptTheMatchingUnitsAndTheirCounts)
{
    Unit(2, kOwn, 21, 20);   // one ring
    Unit(3, kEnemy, 20, 21); // one ring
    Unit(4, kEnemy, 22, 20); // two rings
    Unit(5, kEnemy, 23, 20); // three rings
    std::vector<int> accepted;
    EXPECT_EQ(Evaluate(2, 0, kModeActivation, accepted), 1);
    EXPECT_EQ(accepted, (std::vector<int>{2}));
    EXPECT_EQ(Evaluate(3, 0, kModeActivation, accepted), 1);
    EXPECT_EQ(accepted, (std::vector<int>{3}));
    EXPECT_EQ(Evaluate(10, 0, kModeActivation, accepted), 1);
    EXPECT_EQ(accepted.size(), 3u);
    // Kind 26 needs two hostile units within one ring: only one is there.
    EXPECT_EQ(Evaluate(26), 0);
    Unit(6, kEnemy, 19, 20);
    EXPECT_EQ(Evaluate(26, 0, kModeActivation, accepted), 1);
    EXPECT_EQ(accepted, (std::vector<int>{1}));
    // Kind 32: three hostile ones within three rings (four now); kind 31:
    // three of the own force (one).
    EXPECT_EQ(Evaluate(32), 1);
    EXPECT_EQ(Evaluate(31), 0);
    CArmyUnitData& seventh = Unit(7, kOwn, 20, 22);
    EXPECT_EQ(Evaluate(31), 0);
    Unit(8, kOwn, 20, 18);
    EXPECT_EQ(Evaluate(31), 1);
    // The unit is not among its own neighbours.
    Move(seventh, HexIdAt(40, 40));
    EXPECT_EQ(Evaluate(31), 0);
}

TEST_F(PersonalityProjectionTest, AReceptionTestNeverChangesTheList)
{
    Unit(2, kOwn, 21, 20);
    std::vector<int> accepted;
    EXPECT_EQ(Evaluate(2, 0, kModeReception, accepted), 1);
    EXPECT_TRUE(accepted.empty());
    EXPECT_EQ(Evaluate(36, 0, kModeReception, accepted), 1);
    EXPECT_TRUE(accepted.empty());
}

TEST_F(PersonalityProjectionTest, APartnerNarrowsTheNearbyMatchToTheUnitHeLeads)
{
    Unit(2, kOwn, 21, 20);
    Unit(3, kOwn, 20, 21);
    std::vector<int> accepted;
    m_pPersonality->SetPartnerPersonId(m_world.LeaderOf(3).GetPersonId());
    EXPECT_EQ(Evaluate(2, 0, kModeActivation, accepted), 1);
    EXPECT_EQ(accepted, (std::vector<int>{3}));
    m_pPersonality->SetPartnerPersonId(4000);
    EXPECT_EQ(Evaluate(2, 0, kModeActivation, accepted), 0);
    for (const int nAnyone : {0, 6001}) {
        m_pPersonality->SetPartnerPersonId(nAnyone);
        EXPECT_EQ(Evaluate(2, 0, kModeActivation, accepted), 1);
        EXPECT_EQ(accepted.size(), 2u);
    }
}

TEST_F(PersonalityProjectionTest, AFemaleLeaderLooksForMaleLeadersNearby)
{
    Unit(2, kOwn, 21, 20);
    m_world.LeaderOf(2).SetGender(0);
    EXPECT_EQ(Evaluate(23), 0) << "the leader is not female";
    m_world.LeaderOf(1).SetGender(1);
    EXPECT_EQ(Evaluate(23), 1);
    m_world.LeaderOf(2).SetGender(1);
    EXPECT_EQ(Evaluate(23), 0);
}

TEST_F(PersonalityProjectionTest, AHostileSpecialForceNearbyIsAccepted)
{
    Unit(2, 47, 22, 20);
    Unit(3, kEnemy, 21, 20);
    std::vector<int> accepted;
    EXPECT_EQ(Evaluate(38, 0, kModeActivation, accepted), 1);
    EXPECT_EQ(accepted, (std::vector<int>{2}));
}

TEST_F(PersonalityProjectionTest, AUnitMarkedForAnnihilationMeetsNoCondition)
{
    Root().MarkArmyUnitForAnnihilation(m_pUnit);
    EXPECT_EQ(Evaluate(36), 0);
}

TEST_F(PersonalityProjectionTest, ProjectionFillsAFreeSlotOncePerLeaderAndCapsTheTime)
{
    LeaderHasPersonality();
    m_pPersonality->SetRecipientCondition(36, 0);
    m_pPersonality->SetDuration(1000);
    CArmyUnitData& near = Unit(2, kOwn, 21, 20);
    qlib::ptr_list<CArmyUnitData*> candidates;
    candidates.AppendToSharedList(m_pUnit);
    candidates.AppendToSharedList(&near);
    m_pUnit->ProjectPersonality(m_pPersonality, candidates);

    CPersonData& leader = m_world.LeaderOf(1);
    EXPECT_TRUE(leader.IsPersonalityEnabled(2));
    EXPECT_EQ(leader.GetPersonalityCounter(2), 720);
    EXPECT_EQ(near.GetMemberPersonality(0), kPersonalityId);
    EXPECT_EQ(near.GetMemberPerson(0), leader.GetPersonId());
    EXPECT_EQ(near.GetMemberValueB(0), 720);
    EXPECT_EQ(m_pUnit->CountPersonalityList(kPersonalityId), 1);
    EXPECT_EQ(m_presentation.CallsNamed("MarkArmyInfoLayoutDirty").size(), 2u);

    // Active now: a second projection changes nothing.
    m_pUnit->ProjectPersonality(m_pPersonality, candidates);
    EXPECT_EQ(near.GetMemberPersonality(1), 0);
    // Even when the leader's slot was switched off, the receiver keeps one
    // slot of this leader's personality.
    leader.SetPersonalityEnabled(2, false);
    m_pUnit->ProjectPersonality(m_pPersonality, candidates);
    EXPECT_EQ(near.GetMemberPersonality(1), 0);
}

TEST_F(PersonalityProjectionTest, AFullReceiverIsLeftAloneAndAZeroDurationKeepsTheLeadersTime)
{
    LeaderHasPersonality();
    m_pPersonality->SetRecipientCondition(36, 0);
    m_pPersonality->SetDuration(0);
    CPersonData& leader = m_world.LeaderOf(1);
    leader.SetPersonalityCounter(2, 55);
    CArmyUnitData& full = Unit(2, kOwn, 21, 20);
    for (int n = 0; n < CArmyUnitData::kMemberSlots; ++n) full.SetMemberPersonality(n, 1);
    qlib::ptr_list<CArmyUnitData*> candidates;
    candidates.AppendToSharedList(&full);
    candidates.AppendToSharedList(m_pUnit);
    m_pUnit->ProjectPersonality(m_pPersonality, candidates);
    for (int n = 0; n < CArmyUnitData::kMemberSlots; ++n) EXPECT_EQ(full.GetMemberPersonality(n), 1);
    EXPECT_EQ(m_pUnit->CountPersonalityList(kPersonalityId), 0);
    EXPECT_TRUE(leader.IsPersonalityEnabled(2));
    EXPECT_EQ(leader.GetPersonalityCounter(2), 55);
    // The refresh starts with the first that received.
    EXPECT_EQ(m_presentation.CallsNamed("MarkArmyInfoLayoutDirty").size(), 1u);
}

TEST_F(PersonalityProjectionTest, OnlyCandidatesThatMeetTheRecipientConditionReceive)
{
    LeaderHasPersonality();
    m_pPersonality->SetRecipientCondition(13, 0); // transport units
    m_pPersonality->SetDuration(100);
    CArmyUnitData& fighting = Unit(2, kOwn, 21, 20);
    CArmyUnitData& transport = Unit(3, kOwn, 20, 21);
    transport.SetUnitKind(2);
    qlib::ptr_list<CArmyUnitData*> candidates;
    candidates.AppendToSharedList(&fighting);
    candidates.AppendToSharedList(&transport);
    m_pUnit->ProjectPersonality(m_pPersonality, candidates);
    EXPECT_EQ(fighting.GetMemberPersonality(0), 0);
    EXPECT_EQ(transport.GetMemberPersonality(0), kPersonalityId);
    EXPECT_EQ(transport.GetMemberValueB(0), 100);
    EXPECT_FALSE(m_world.LeaderOf(1).IsPersonalityEnabled(2));
}

} // namespace
} // namespace battletest
