// The presentation of the battle step: the queue of executed tactics (the
// cut-in of a unique tactics in view, the countdown, the launch effects
// that hold a set, the hits by effect kind, marks and voices) and the
// attack arrows that follow the pairs.

#include "game/data/records/FootholdData.h"
#include "game/rules/battle/AttackPairing.h"
#include "game/rules/tactics/TacticsPresentation.h"
#include "tests/game/rules/tactics/TacticsTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace tacticstest {
namespace {

using battle::kArmyUnit;
using battle::kCity;
using worldbuild::SRuleCall;

class TacticsPresentationTest : public CTacticsTest {
protected:
    // A set of the user with tactics nTactics and one hit of slot 0 on the
    // enemy, and a linked user in slot 0 when bLinked.
    TacticsEffectSet Set(int nTactics, bool bLinked = false)
    {
        TacticsEffectSet set;
        set.user.tactics = Root().GetTactics(nTactics);
        set.user.userKind = kArmyUnit;
        set.user.userId = kUser;
        set.user.hits[0].push_back({kArmyUnit, kEnemy, kEnemyHex, 123});
        if (bLinked) {
            set.slots[0].tactics = Root().GetTactics(nTactics);
            set.slots[0].userKind = kArmyUnit;
            set.slots[0].userId = 2;
        }
        return set;
    }
    static CTacticsEffectManager& Effects() { return CTacticsEffectManager::GetInstance(); }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) Effects().Update();
    }
};

TEST_F(TacticsPresentationTest, AUniqueTacticsInViewPlaysItsCutInOnlyAndOutOfViewIsQueued)
{
    Tactics(40, tactics::kEffectDamage);
    Tactics(5, tactics::kEffectDamage);
    struct SCase {
        std::string m_name;
        int m_nTactics;
        bool m_bInView;
        bool m_bCutIn;
    };
    const std::vector<SCase> cases = {
        // (The unit stays in view once it is.)
        {"unique, out of view", 40, false, false},
        {"unique, in view", 40, true, true},
        {"ordinary, in view", 5, true, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.m_name);
        Effects().Queue().Clear();
        m_presentation.Clear();
        if (c.m_bInView) m_presentation.SetUnitInView(kUser);
        Effects().QueueEffectSet(Set(c.m_nTactics));
        EXPECT_EQ(m_presentation.CallsNamed("QueueUniqueTacticsScene").size(), c.m_bCutIn ? 1u : 0u);
        EXPECT_EQ(Effects().Queue().GetCount(), c.m_bCutIn ? 0 : 1);
        EXPECT_EQ(m_presentation.CallsNamed("ShowUnitTacticsMark").size(), c.m_bCutIn ? 0u : 1u);
    }
}

TEST_F(TacticsPresentationTest, HeadlessASetLeavesTheQueueAfterThirtyFramesWithNothingShown)
{
    Tactics(5, tactics::kEffectDamage);
    Effects().QueueEffectSet(Set(5));
    ASSERT_EQ(Effects().Queue().GetCount(), 1);
    EXPECT_EQ(Effects().Queue().begin()->countdown, 30);
    Frames(30);
    EXPECT_EQ(Effects().Queue().GetCount(), 1);
    Frames(1);
    EXPECT_FALSE(Effects().HasQueuedEffects());
    EXPECT_TRUE(m_presentation.CallsNamed("ShowHitNumberEffect").empty()) << "no hex is on a map";
}

TEST_F(TacticsPresentationTest, TheQueueHoldsAtMost562Sets)
{
    Tactics(5, tactics::kEffectDamage);
    for (int i = 0; i < 600; ++i) Effects().QueueEffectSet(Set(5));
    EXPECT_EQ(Effects().Queue().GetCount(), 562);
}

TEST_F(TacticsPresentationTest, ALaunchEffectHoldsItsSetUntilItEndsAndTheHitsShowOnce)
{
    Tactics(5, tactics::kEffectDamage);
    Unit(2, kOwnForce, 9, 10);
    m_presentation.SetLocationPosition(kArmyUnit, kUser, 1000.0f, 0.0f, 1000.0f);
    m_presentation.SetLocationPosition(kArmyUnit, 2, 1600.0f, 0.0f, 1000.0f);
    m_presentation.SetHexPosition(kEnemyHex, 1200.0f, 5.0f, 1000.0f);
    Effects().QueueEffectSet(Set(5, true));
    const std::vector<SRuleCall> launched = m_presentation.CallsNamed("PlayEffectWithTransform");
    // Effect 11 from 200 above the user.
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0].m_args, (std::vector<std::int64_t>{11, 1, 1000, 200, 1000}));
    Frames(31);
    EXPECT_EQ(m_presentation.CallsNamed("ShowHitNumberEffect"),
              (std::vector<SRuleCall>{{"ShowHitNumberEffect", {123, 5, 1200, 5, 1000}}}));
    EXPECT_EQ(m_presentation.CallsNamed("ShowUnitNumberMark"),
              (std::vector<SRuleCall>{{"ShowUnitNumberMark", {kEnemy, 123, 52}}}));
    EXPECT_EQ(Effects().Queue().GetCount(), 1) << "the launch effect still plays";
    EXPECT_FALSE(m_presentation.CallsNamed("UpdateEffectTransform").empty());
    Frames(5);
    EXPECT_EQ(m_presentation.CallsNamed("ShowHitNumberEffect").size(), 1u);
    m_presentation.EndEffect(1);
    Frames(1);
    EXPECT_FALSE(Effects().HasQueuedEffects());
    EXPECT_EQ(m_presentation.CallsNamed("ResetEffectHandle"),
              (std::vector<SRuleCall>{{"ResetEffectHandle", {1}}}));
}

TEST_F(TacticsPresentationTest, EachEffectKindShowsItsOwnHitEffect)
{
    m_presentation.SetHexPosition(kEnemyHex, 10.0f, 0.0f, 20.0f);
    struct SCase {
        int m_nKind;
        int m_nValue;
        std::vector<SRuleCall> m_expected;
    };
    const std::vector<SCase> cases = {
        {2, 0, {{"PlayPersonEffect", {0, 10, 0, 20}}}},
        {4, 0, {{"PlayPersonEffect", {2, 10, 0, 20}}}},
        {7, 0, {{"PlayRingEffect", {1, 2, 1, 10, 0, 20}}}},
        {14, 0, {{"PlayRingEffect", {0, 4, 1, 10, 0, 20}}}},
        {15, 0, {{"PlayRecordEffect", {45, 10, 0, 20}}}},
        {16, 0, {{"PlayRecordEffect", {46, 10, 0, 20}}}},
        {17, 0, {{"PlayEffectAtPosition", {47, 10, 0, 20, 175}}, {"PlayPositionalSound", {186, 10, 0, 20}}}},
        {18, 499, {{"PlayEffectAtPosition", {48, 10, 0, 20, 100}}}},
        {18, 500, {{"PlayEffectAtPosition", {49, 10, 0, 20, 100}}}},
        {19, 0, {{"PlayEffectAtPosition", {50, 10, 0, 20, 100}}}},
        {20,
         300,
         {{"PlayEffectAtPosition", {51, 10, 0, 20, 100}}, {"ShowUnitNumberMark", {kEnemy, 300, 46}}}},
        {21,
         0,
         {{"PlayRingEffect", {1, 0, 1, 10, 0, 20}},
          {"PlayRingEffect", {1, 1, 0, 10, 0, 20}},
          {"PlayRingEffect", {1, 2, 0, 10, 0, 20}},
          {"PlayRingEffect", {1, 3, 0, 10, 0, 20}},
          {"PlayRingEffect", {1, 4, 0, 10, 0, 20}}}},
        {23, 0, {{"PlayEffectAtPosition", {90, 10, 0, 20, 100}}}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.m_nKind);
        Tactics(5, c.m_nKind);
        TacticsEffectSlot record;
        record.tactics = Root().GetTactics(5);
        record.hits[0].push_back({kArmyUnit, kEnemy, kEnemyHex, c.m_nValue});
        // A hex off the map view shows nothing.
        record.hits[0].push_back({kArmyUnit, kEnemy, HexIdAt(50, 50), c.m_nValue});
        m_presentation.Clear();
        PlayHitEffects(record);
        EXPECT_EQ(m_presentation.Calls(), c.m_expected);
    }
}

TEST_F(TacticsPresentationTest, MarksAndVoicesNameTheUsersAndTheirTactics)
{
    CTacticsData& tactics = Tactics(14, tactics::kEffectDamage);
    tactics.SetTacticsKind(5);
    Unit(2, kOwnForce, 9, 10);
    m_world.SetPlayerForce(kOwnForce);
    Effects().QueueEffectSet(Set(14, true));
    const int nLinkedLeader = m_world.LeaderOf(2).GetPersonId();
    EXPECT_EQ(m_presentation.CallsNamed("ShowUnitTacticsMark"),
              (std::vector<SRuleCall>{{"ShowUnitTacticsMark", {14, kUser, 47, nLinkedLeader}}}));
    EXPECT_EQ(m_presentation.CallsNamed("PlayPersonVoice"),
              (std::vector<SRuleCall>{{"PlayPersonVoice", {19, m_world.LeaderOf(kUser).GetPersonId()}},
                                      {"PlayPersonVoice", {19, nLinkedLeader}}}));

    struct SVoice {
        int m_nKind;
        int m_nId;
        int m_nVoice;
    };
    const std::vector<SVoice> voices = {{0, 5, 0},   {1, 5, 14},  {4, 5, 17},  {5, 13, 18}, {5, 15, 19},
                                        {5, 16, 20}, {6, 18, 21}, {6, 19, 22}, {6, 20, 23}, {7, 21, 24},
                                        {7, 22, 25}, {7, 23, 26}, {8, 5, 27},  {9, 5, 0}};
    for (const SVoice& v : voices) {
        SCOPED_TRACE(std::to_string(v.m_nKind) + "/" + std::to_string(v.m_nId));
        Root().GetTactics(v.m_nId)->SetTacticsKind(v.m_nKind);
        EXPECT_EQ(GetTacticsVoice(Root().GetTactics(v.m_nId)), v.m_nVoice);
    }
    // Styles: a heal tactics is 46 everywhere; else 52 for numbers, 47 for
    // the player's user, 48 for another's.
    CTacticsData& heal = Tactics(6, 1);
    heal.SetEffect(1, tactics::kEffectHeal, 0, 1, 0);
    EXPECT_EQ(GetTacticsMarkStyle(&heal, kArmyUnit, kEnemy, false), 46);
    EXPECT_EQ(GetTacticsMarkStyle(&tactics, kArmyUnit, kEnemy, true), 52);
    EXPECT_EQ(GetTacticsMarkStyle(&tactics, kArmyUnit, kUser, false), 47);
    EXPECT_EQ(GetTacticsMarkStyle(&tactics, kArmyUnit, kEnemy, false), 48);
}

TEST_F(TacticsPresentationTest, ArrowsAnchorAndScaleByTheirEffect)
{
    const vexa::SVector4 from{100.0f, 0.0f, 0.0f, 1.0f};
    const vexa::SVector4 to{100.0f, 0.0f, 1000.0f, 1.0f};
    struct SCase {
        int m_nId;
        vexa::SVector4 m_anchor;
    };
    const std::vector<SCase> anchors = {
        {2, {100.0f, 10.0f, 0.0f, 1.0f}},     {52, {100.0f, 500.0f, 0.0f, 1.0f}},
        {53, {100.0f, 0.0f, 500.0f, 1.0f}},   {55, {100.0f, 30.0f, 0.0f, 1.0f}},
        {105, {100.0f, 10.0f, 468.0f, 1.0f}}, {112, {100.0f, 700.0f, 0.0f, 1.0f}},
        {3, {100.0f, 0.0f, 0.0f, 1.0f}},
    };
    for (const SCase& c : anchors) {
        SCOPED_TRACE(c.m_nId);
        const vexa::SVector4 anchor = ArrowAnchor(c.m_nId, from, to);
        EXPECT_FLOAT_EQ(anchor.x, c.m_anchor.x);
        EXPECT_FLOAT_EQ(anchor.y, c.m_anchor.y);
        EXPECT_FLOAT_EQ(anchor.z, c.m_anchor.z);
    }
    EXPECT_FLOAT_EQ(ArrowScale(3, 3276.0f * 2.0f, kArmyUnit), 2.0f);
    EXPECT_FLOAT_EQ(ArrowScale(53, 100.0f, kArmyUnit), 0.5f);
    EXPECT_FLOAT_EQ(ArrowScale(53, 100.0f, kCity), 1.0f);
    EXPECT_FLOAT_EQ(ArrowScale(55, 100.0f, kCity), 1.4f);
    EXPECT_FLOAT_EQ(ArrowScale(105, 9999.0f, kCity), 1.0f);
    EXPECT_FLOAT_EQ(ArrowScale(7, 9999.0f, kCity), 1.0f);
    EXPECT_TRUE(IsNearZoomLevel(3));
    EXPECT_FALSE(IsNearZoomLevel(4));
}

TEST_F(TacticsPresentationTest, ArrowsShowWhenZoomedInClearWhenZoomedOutAndLoseADestroyedTarget)
{
    // A city of force 1 attacks the enemy unit beside it; the enemy attacks
    // back.
    CCityData& city = m_world.City(3, kOwnForce, HexIdAt(12, 10));
    city.SetSoldiers(1000);
    m_pUser->SetUnitKind(0);
    Hex(kUserHex).ClearArmyUnitIndex();
    m_presentation.SetLocationPosition(kCity, 3, 3000.0f, 0.0f, 0.0f);
    m_presentation.SetLocationPosition(kArmyUnit, kEnemy, 0.0f, 0.0f, 0.0f + 1.0f);
    BattleWorkPools& pools = GetBattleWorkPools();
    ASSERT_TRUE(CollectBattleAttacks(pools));
    m_presentation.Clear();
    pools.UpdateAttackArrows();
    EXPECT_EQ(pools.m_nArrowsShown, 1);
    const std::vector<SRuleCall> arrows = m_presentation.CallsNamed("PlayEffectOriented");
    ASSERT_EQ(arrows.size(), 1u);
    EXPECT_EQ(arrows[0].m_args[0], 3);
    EXPECT_EQ(m_presentation.CallsNamed("StartUnitAttackPose"),
              (std::vector<SRuleCall>{{"StartUnitAttackPose", {kEnemy, kCity, 3}}}));

    // The next frame follows them.
    m_presentation.Clear();
    pools.UpdateAttackArrows();
    EXPECT_EQ(m_presentation.CallsNamed("UpdateEffectTransform").size(), 1u);

    // Zoomed out they go; zoomed in again they come back from the pairs.
    m_presentation.SetZoomLevel(4);
    m_presentation.Clear();
    pools.UpdateAttackArrows();
    EXPECT_EQ(pools.m_nArrowsShown, 0);
    EXPECT_EQ(m_presentation.CallsNamed("MarkEffectHandleForReset").size(), 1u);
    m_presentation.SetZoomLevel(3);
    pools.UpdateAttackArrows();
    EXPECT_EQ(pools.m_nArrowsShown, 1);
    EXPECT_EQ(m_presentation.CallsNamed("PlayEffectOriented").size(), 1u);

    // The target destroyed: its arrow goes in the next frame.
    m_pEnemy->SetUnitKind(0);
    m_presentation.Clear();
    pools.UpdateAttackArrows();
    EXPECT_EQ(m_presentation.CallsNamed("ResetEffectHandle").size(), 1u);
    for (const BattleAttackPair& pair : pools.Pairs()) EXPECT_EQ(pair.arrowEffect, 0);
}

TEST_F(TacticsPresentationTest, AnAttackEffectTransformLooksAtItsTarget)
{
    m_presentation.SetLocationPosition(kArmyUnit, kEnemy, 100.0f, 0.0f, 1000.0f);
    vexa::SMatrix44 out{};
    ASSERT_TRUE(ComputeAttackEffectTransform(2, {100.0f, 0.0f, 0.0f, 1.0f}, kArmyUnit, kEnemy, out));
    // Forward (row 2) along +z, translation at the anchor 10 above.
    EXPECT_FLOAT_EQ(out.At(2, 2), 1.0f);
    EXPECT_FLOAT_EQ(out.At(3, 1), 10.0f);
    EXPECT_FLOAT_EQ(out.At(3, 0), 100.0f);
    EXPECT_FALSE(ComputeAttackEffectTransform(2, {0.0f, 0.0f, 0.0f, 1.0f}, kArmyUnit, 77, out))
        << "no such unit";
    EXPECT_FALSE(LocationStillExists(kArmyUnit, 77));
    EXPECT_TRUE(LocationStillExists(kArmyUnit, kEnemy));
}

} // namespace
} // namespace tacticstest
