// The effects of a tactics use: the factors, the damage with its ability
// floor, the hit roll of the statuses, fire, heal, cure and the records of
// the hits.

#include "game/data/records/FootholdData.h"
#include "game/data/records/PersonalityData.h"
#include "tests/game/rules/tactics/TacticsTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace tacticstest {
namespace {

using battle::kArmyUnit;

class TacticsEffectsTest : public CTacticsTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CTacticsTest::SetUp());
        CTacticsManager::GetInstance().Reset();
        CTacticsManager::GetInstance().m_pUserUnit = m_pUser;
    }
    // A context of the user applying tactics 5 against the enemy's hex.
    TacticsEffectContext Context(std::vector<TacticsHit>& hits, int nLinks = 0, int nIntervention = 0)
    {
        TacticsEffectContext context;
        context.tactics = Root().GetTactics(5);
        context.linkCount = nLinks;
        context.userUnit = m_pUser;
        context.targetHexId = kEnemyHex;
        context.hits = &hits;
        context.interventionFlag = nIntervention;
        return context;
    }
    // Ability 2 (the one a tactics with selector 0 reads) of a unit's leader.
    void SetAbility(int nUnit, int nValue) { m_world.LeaderOf(nUnit).SetAbility(2, nValue); }
    qlib::ptr_list<CHexData*> Hexes(std::initializer_list<int> ids)
    {
        qlib::ptr_list<CHexData*> hexes;
        for (const int nId : ids) hexes.AppendToSharedList(&Hex(nId));
        return hexes;
    }
    static std::vector<std::vector<int>> Hits(const std::vector<TacticsHit>& hits)
    {
        std::vector<std::vector<int>> out;
        for (const TacticsHit& hit : hits) out.push_back({hit.kind, hit.id, hit.hexId, hit.value});
        return out;
    }
};

TEST_F(TacticsEffectsTest, TheChargeFactorFollowsTheTwoChargeCounters)
{
    struct SCase {
        int m_nFirst;
        int m_nSecond;
        float m_fFactor;
    };
    const std::vector<SCase> cases = {{0, 0, 4.0f}, {0, 240, 2.5f}, {240, 0, 1.0f}, {240, 240, 1.0f}};
    std::vector<TacticsHit> hits;
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.m_nFirst) + ", " + std::to_string(c.m_nSecond));
        m_pUser->SetTacticsWait(1, c.m_nFirst);
        m_pUser->SetTacticsWait(2, c.m_nSecond);
        EXPECT_FLOAT_EQ(UserChargeFactor(Context(hits)), c.m_fFactor);
    }
    TacticsEffectContext foothold = Context(hits);
    foothold.userUnit = nullptr;
    EXPECT_FLOAT_EQ(UserChargeFactor(foothold), 1.0f);
}

TEST_F(TacticsEffectsTest, TheAbilityFactorsRiseWithTheUserAndTheGapNeverFallsBelowATenth)
{
    Tactics(5, tactics::kEffectDamage);
    std::vector<TacticsHit> hits;
    struct SCase {
        int m_nUser;
        int m_nTarget;
        float m_fGap;
        float m_fAbility;
    };
    const std::vector<SCase> cases = {
        {50, 50, 1.0f, 1.0f + 50.0f / 150.0f},
        {100, 50, 2.0f, 1.0f + 100.0f / 150.0f},
        {30, 70, 1.0f - 40.0f / 50.0f, 1.2f},
        {1, 120, 0.1f, 1.0f + 1.0f / 150.0f},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.m_nUser) + " against " + std::to_string(c.m_nTarget));
        SetAbility(kUser, c.m_nUser);
        SetAbility(kEnemy, c.m_nTarget);
        ASSERT_EQ(UserAbility(Context(hits)), c.m_nUser);
        EXPECT_FLOAT_EQ(AbilityGapFactor(Context(hits), m_pEnemy, nullptr), c.m_fGap);
        EXPECT_FLOAT_EQ(AbilityFactor(Context(hits)), c.m_fAbility);
    }
    // A foothold without a governor stands at 50.
    CCityData& city = m_world.City(3, kEnemyForce, HexIdAt(30, 30));
    SetAbility(kUser, 60);
    EXPECT_EQ(TargetAbility(Context(hits), nullptr, &city), 50);
    EXPECT_FLOAT_EQ(LinkFactor(Context(hits, 2)), 2.0f);
}

TEST_F(TacticsEffectsTest, DamageRestsOnTheAbilityFloorOfSeventy)
{
    // Soldiers 100 give the breadth (sqrt(0) + 5) / 10 = 0.5; equal
    // abilities a gap factor of 1; an uncharged user, no links: damage =
    // trunc(max(ability + 5, 70) x power x 0.5 + 1).
    Tactics(5, tactics::kEffectDamage);
    m_pEnemy->SetSoldiers(20000);
    struct SCase {
        int m_nAbility;
        int m_nDamage;
    };
    const std::vector<SCase> cases = {{40, 351}, {65, 351}, {66, 356}, {95, 501}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.m_nAbility);
        SetAbility(kUser, c.m_nAbility);
        SetAbility(kEnemy, c.m_nAbility);
        CTacticsManager::GetInstance().m_unitDamage.clear();
        std::vector<TacticsHit> hits;
        TacticsEffectContext context = Context(hits);
        DamageEffect(context, 0, Hexes({kEnemyHex}));
        EXPECT_EQ(Hits(hits), (std::vector<std::vector<int>>{{kArmyUnit, kEnemy, kEnemyHex, c.m_nDamage}}));
        EXPECT_EQ(CTacticsManager::GetInstance().m_unitDamage[m_pEnemy], c.m_nDamage);
    }
}

TEST_F(TacticsEffectsTest, DamageToThePairsOwnTargetWaitsForTheBattleButNotForAnIntervention)
{
    Tactics(5, tactics::kEffectDamage);
    SetAbility(kUser, 40);
    SetAbility(kEnemy, 40);
    CArmyUnitData& other = Unit(3, kEnemyForce, 11, 11, kPlainFormation, 20000);
    m_world.LeaderOf(3).SetAbility(2, 40);
    m_pEnemy->SetSoldiers(20000);
    std::vector<TacticsHit> hits;
    TacticsEffectContext battle = Context(hits);
    DamageEffect(battle, 0, Hexes({kEnemyHex, HexIdAt(11, 11)}));
    EXPECT_EQ(m_pEnemy->GetSoldiers(), 20000) << "the tactics stage applies it";
    EXPECT_EQ(other.GetSoldiers(), 20000 - 351);

    TacticsEffectContext intervention = Context(hits, 0, 1);
    DamageEffect(intervention, 0, Hexes({kEnemyHex}));
    EXPECT_EQ(m_pEnemy->GetSoldiers(), 20000 - 351);
}

TEST_F(TacticsEffectsTest, AFullChargeAndLinksMultiplyTheDamage)
{
    Tactics(5, tactics::kEffectDamage);
    SetAbility(kUser, 40);
    SetAbility(kEnemy, 40);
    m_pEnemy->SetSoldiers(20000);
    m_pUser->SetTacticsWait(1, 0);
    m_pUser->SetTacticsWait(2, 0);
    std::vector<TacticsHit> hits;
    TacticsEffectContext context = Context(hits, 2);
    DamageEffect(context, 0, Hexes({kEnemyHex}));
    // 700 x L 2 x 0.5 x U 4 + 1.
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].value, 2801);
}

TEST_F(TacticsEffectsTest, AStatusThatTakesHoldIsRecordedAndAResistedOneSpeaksALine)
{
    Tactics(5, 2);
    std::vector<TacticsHit> hits;
    // Equal abilities: nothing to resist, the status takes hold.
    SetAbility(kUser, 50);
    SetAbility(kEnemy, 50);
    TacticsEffectContext context = Context(hits);
    StatusEffect(context, 0, Hexes({kEnemyHex}), 0);
    EXPECT_EQ(Hits(hits), (std::vector<std::vector<int>>{{kArmyUnit, kEnemy, kEnemyHex, 0}}));

    // A target 50 stronger resists with 100: no draw can pass. (The status
    // the first try set is taken away first: a unit under a status says
    // nothing.)
    m_pEnemy->AddToGauge(battle::kNoAttackGauge, -m_pEnemy->GetGauge(battle::kNoAttackGauge));
    hits.clear();
    SetAbility(kEnemy, 100);
    m_presentation.Clear();
    StatusEffect(context, 0, Hexes({kEnemyHex}), 1);
    EXPECT_TRUE(hits.empty());
    EXPECT_EQ(m_presentation.CallsNamed("QueueArmyUnitLine"),
              (std::vector<worldbuild::SRuleCall>{{"QueueArmyUnitLine", {kEnemy, 11, 48400, 0, 255, 0}}}));

    // A unit already under a status stays silent.
    m_pEnemy->AddToGauge(battle::kNoAttackGauge, 10);
    m_presentation.Clear();
    StatusEffect(context, 0, Hexes({kEnemyHex}), 1);
    EXPECT_TRUE(m_presentation.CallsNamed("QueueArmyUnitLine").empty());
}

TEST_F(TacticsEffectsTest, TheHitRollStandsAgainstTheResistanceOfTheAbilityGap)
{
    Tactics(5, 2);
    std::vector<TacticsHit> hits;
    SetAbility(kUser, 50);
    SetAbility(kEnemy, 60);
    // Resistance 20: a draw of 2000 or more takes hold.
    Force({1999, 2000});
    EXPECT_FALSE(TacticsHitsTarget(Context(hits), m_pEnemy, nullptr));
    EXPECT_TRUE(TacticsHitsTarget(Context(hits), m_pEnemy, nullptr));
    // A user with effect 98 never misses.
    m_world.Personality(7, tactics::kEffectSureTactics, 1);
    m_world.LeaderOf(kUser).SetPersonality(0, 7);
    SetAbility(kEnemy, 120);
    EXPECT_TRUE(TacticsHitsTarget(Context(hits), m_pEnemy, nullptr));
}

TEST_F(TacticsEffectsTest, FireBurnsEveryHexInReachButRecordsOnlyTheTarget)
{
    Tactics(5, tactics::kEffectIgnite);
    std::vector<TacticsHit> hits;
    TacticsEffectContext context = Context(hits);
    const int nEmpty = HexIdAt(12, 10);
    // The empty hex lies on terrain that burns by itself.
    if (CTerrainData* const pTerrain = Hex(nEmpty).GetTerrain()) pTerrain->SetConditionProne(1);
    IgniteEffect(context, 0, Hexes({kEnemyHex, nEmpty}));
    EXPECT_GT(Hex(kEnemyHex).GetConditionTime(), 0);
    EXPECT_GT(Hex(nEmpty).GetConditionTime(), 0);
    EXPECT_EQ(Hits(hits), (std::vector<std::vector<int>>{{kArmyUnit, kEnemy, kEnemyHex, 0}}));
}

TEST_F(TacticsEffectsTest, AHealOfPowerNineteenRestoresEveryWoundedSoldierUpToTheCommandLimit)
{
    CTacticsData& heal = Tactics(5, tactics::kEffectHeal);
    Root().GetRank(0)->SetCommandLimit(5000);
    CArmyUnitData& own = Unit(2, kOwnForce, 9, 10, kPlainFormation, 1000);
    ASSERT_EQ(m_world.LeaderOf(2).GetCommandLimit(), 5000);
    SetAbility(kUser, 0);
    struct SCase {
        std::string m_name;
        int m_nPower;
        int m_nWounded;
        int m_nSoldiers;
        int m_nHealed;
    };
    const std::vector<SCase> cases = {
        {"power 19 heals all", 19, 3000, 1000, 3000},
        {"power 25 too", 25, 3000, 1000, 3000},
        {"up to the command limit", 19, 3000, 4000, 1000},
        {"power 10 divides by 10, at least 500", 10, 3000, 1000, 500},
        {"never more than the wounded", 10, 200, 1000, 200},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.m_name);
        heal.SetEffect(0, tactics::kEffectHeal, 0, c.m_nPower, 0);
        own.SetWoundedSoldiers(c.m_nWounded);
        own.SetSoldiers(c.m_nSoldiers);
        std::vector<TacticsHit> hits;
        TacticsEffectContext context = Context(hits);
        HealEffect(context, 0, Hexes({HexIdAt(9, 10)}));
        EXPECT_EQ(own.GetSoldiers(), c.m_nSoldiers + c.m_nHealed);
        EXPECT_EQ(own.GetWoundedSoldiers(), c.m_nWounded - c.m_nHealed);
        EXPECT_EQ(Hits(hits), (std::vector<std::vector<int>>{{kArmyUnit, 2, HexIdAt(9, 10), c.m_nHealed}}));
    }
}

TEST_F(TacticsEffectsTest, ACureClearsEveryStatusAndTheLockedTarget)
{
    Tactics(5, 19);
    CArmyUnitData& own = Unit(2, kOwnForce, 9, 10);
    for (int n = 0; n < 3; ++n) own.AddToGauge(n, 40);
    own.SetLockedTarget(kArmyUnit, kEnemy);
    std::vector<TacticsHit> hits;
    TacticsEffectContext context = Context(hits);
    CureEffect(context, 0, Hexes({HexIdAt(9, 10)}));
    for (int n = 0; n < 3; ++n) EXPECT_EQ(own.GetGauge(n), 0);
    EXPECT_EQ(own.GetLockedTargetKind(), 255);
    EXPECT_EQ(hits.size(), 1u);
}

TEST_F(TacticsEffectsTest, MoraleRisesToTheForceLimitAndFallsByTheGap)
{
    Tactics(5, 15);
    std::vector<TacticsHit> hits;
    SetAbility(kUser, 0);
    m_pUser->SetLimitedValue(60);
    TacticsEffectContext context = Context(hits);
    MoraleUpEffect(context, 0, Hexes({kUserHex}));
    EXPECT_EQ(m_pUser->GetMorale(), 70);

    Tactics(5, 16);
    SetAbility(kEnemy, 0);
    m_pEnemy->SetLimitedValue(60);
    MoraleDownEffect(context, 0, Hexes({kEnemyHex}));
    EXPECT_EQ(m_pEnemy->GetMorale(), 50);
    EXPECT_EQ(hits.size(), 2u);
}

TEST_F(TacticsEffectsTest, ModifiersAreRaisedOnOwnUnitsAndLoweredOnHostileOnes)
{
    CTacticsData& tactics = Tactics(5, 6);
    tactics.SetEffect(0, 6, 0, 10, 3);
    std::vector<TacticsHit> hits;
    SetAbility(kUser, 0);
    SetAbility(kEnemy, 0);
    TacticsEffectContext context = Context(hits);
    ModifierEffect(context, 0, Hexes({kUserHex}), 1, true);
    EXPECT_EQ(m_pUser->GetModifierLevel(1), 3);
    EXPECT_EQ(m_pUser->GetModifierTimer(1), 10);
    AllModifiersEffect(context, 0, Hexes({kEnemyHex}), false);
    for (int n = 0; n < CArmyUnitData::kTacticsModifierSlots; ++n) EXPECT_EQ(m_pEnemy->GetModifierLevel(n), -3);
    EXPECT_EQ(hits.size(), 2u);
}

TEST_F(TacticsEffectsTest, ALinkedUseFillsTheFirstFreeSlotRecordAndTheUserGainsExperience)
{
    Tactics(5, tactics::kEffectDamage);
    CArmyUnitData& linked = Unit(2, kOwnForce, 9, 10);
    m_pEnemy->SetSoldiers(20000);
    m_world.GrowthTable([](int) { return 1000000u; });
    m_world.LeaderOf(kUser).SetLocation(kArmyUnit, kUser);
    CTacticsManager& manager = CTacticsManager::GetInstance();
    qlib::ptr_list<CHexData*> target = Hexes({kEnemyHex});
    qlib::ptr_list<CHexData*> none;
    AppendTacticsUse(manager.Uses(), kArmyUnit, kUser, Root().GetTactics(5), target, none);
    AppendTacticsUse(manager.Uses(), kArmyUnit, linked.GetId(), Root().GetTactics(5), target, none);
    const std::uint32_t nExperience = m_world.LeaderOf(kUser).GetAbilityExperience(2);
    for (TacticsUse& use : manager.Uses()) {
        TacticsEffectContext context;
        context.linkCount = 1;
        context.targetHexId = kEnemyHex;
        ApplyTacticsUse(manager, &use, context);
    }
    EXPECT_EQ(manager.m_effectSet.user.userId, kUser);
    EXPECT_EQ(manager.m_effectSet.slots[0].userId, 2);
    EXPECT_EQ(manager.m_effectSet.user.hits[0].size(), 1u);
    EXPECT_EQ(manager.m_effectSet.slots[0].hits[0].size(), 1u);
    EXPECT_GT(m_world.LeaderOf(kUser).GetAbilityExperience(2), nExperience);
    // Both uses hit the pair's target: its damage waits in the map.
    EXPECT_EQ(manager.m_unitDamage.size(), 1u);

    // A use of no valid tactics or no user does nothing.
    TacticsUse empty;
    TacticsEffectContext context;
    ApplyTacticsUse(manager, &empty, context);
    ApplyTacticsUse(manager, nullptr, context);
    EXPECT_EQ(manager.m_effectSet.slots[1].tactics, nullptr);
}

} // namespace
} // namespace tacticstest
