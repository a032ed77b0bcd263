// Attack resolution: the damage formula, the city's bonus, what an attack
// takes from army units, transports and footholds, the morale roll, the
// annihilation queue and the wear an attack leaves on areas and relations.

#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PersonalityData.h"
#include "game/rules/battle/AttackPairing.h"
#include "game/rules/battle/AttackResolution.h"
#include "game/rules/map/HexGrid.h"
#include "game/services/random/Random.h"
#include "tests/game/rules/battle/BattleTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace battletest {
namespace {

constexpr int kCityFacilityKind = 2;
constexpr int kHeavyFormation = 4;

// The damage formula written out independently: a = max(1, 600 + sA - tD),
// f = max(1, a^2 / 1000), trunc(m ((S + T) / 200 + 400) f / 1350), at most
// T.
int ExpectedDamage(double S, double T, double sA, double tD, double m)
{
    const double a = std::max(600.0 + sA - tD, 1.0);
    const double f = std::max(a * a / 1000.0, 1.0);
    return static_cast<int>(std::min(std::trunc(m * ((S + T) / 200.0 + 400.0) * f / 1350.0), T));
}

class AttackResolutionTest : public CBattleTest {
protected:
    std::vector<SAnnihilate> Queue() const
    {
        std::vector<SAnnihilate> entries;
        for (const SAnnihilate& entry : Root().GetAnnihilationQueue()) entries.push_back(entry);
        return entries;
    }
    // City nCity of force nForce on a hex, with soldiers.
    CCityData& ForceCity(int nCity, int nForce, int nHexId, int nSoldiers)
    {
        m_world.Force(nForce);
        CCityData& city = m_world.City(nCity, nForce, nHexId);
        Root().GetObject(nCity)->SetForceId(nForce);
        city.SetSoldiers(nSoldiers);
        return city;
    }
    // A serving person at home in a city, with personalities in his slots.
    CPersonData& CityPerson(int nRecord, int nCity, int nDistrict, std::initializer_list<int> personalities)
    {
        CPersonData& person = m_world.Person(nRecord, 3000 + nRecord, 4, nDistrict);
        person.SetHomeFoothold(5, nCity);
        person.SetLocation(5, nCity);
        int nSlot = 0;
        for (const int nId : personalities) person.SetPersonality(nSlot++, nId);
        return person;
    }
    BattleDamageTally* Tally(int nKind, int nId)
    {
        for (BattleDamageTally& tally : GetBattleWorkPools().Tallies()) {
            if (tally.kind == nKind && tally.id == nId) return &tally;
        }
        return nullptr;
    }
};

TEST_F(AttackResolutionTest, DamageFormulaFollowsSizesRatingsAndTransportFactor)
{
    CArmyUnitData& source = Unit(1, 1, 10, 10, kPlainFormation, 1000);
    CArmyUnitData& target = Unit(2, 2, 11, 10, kPlainFormation, 1000);
    struct Case {
        int nSource;
        int nTarget;
        float fAttack;
        float fDefence;
        bool bTransport;
    };
    const Case cases[] = {
        {1000, 1000, 0.0f, 0.0f, false},   // 410 x 360 / 1350
        {1000, 1000, 100.0f, 0.0f, false}, // a stronger attack squares
        {1000, 1000, 0.0f, 250.0f, false}, // a defence lowers a
        {1000, 1000, 0.0f, 700.0f, false}, // a and f floor at 1: less than one soldier
        {1000, 5000, 0.0f, 0.0f, true},    // ten times against a transport
        {1000, 50, 0.0f, 0.0f, false},     // never more than the target has
        {0, 1000, 0.0f, 0.0f, false},      // a source without soldiers still strikes
    };
    for (const Case& c : cases) {
        source.SetSoldiers(c.nSource);
        target.SetSoldiers(c.nTarget);
        target.SetUnitKind(c.bTransport ? CArmyUnitData::kTransportUnit : CArmyUnitData::kFightingUnit);
        EXPECT_EQ(ComputeBattleDamage(&source, c.fAttack, 0.0f, &target, 0.0f, c.fDefence),
                  ExpectedDamage(c.nSource, c.nTarget, c.fAttack, c.fDefence, c.bTransport ? 10.0 : 1.0))
            << c.nSource << " vs " << c.nTarget << " attack " << c.fAttack << " defence " << c.fDefence;
    }
}

TEST_F(AttackResolutionTest, DamageNeedsTwoValidRecordsAndATargetWithSoldiersToCount)
{
    CArmyUnitData& unit = Unit(1, 1, 10, 10, kPlainFormation, 1000);
    m_world.Facility(30, kCityFacilityKind);
    CObjectData& object = m_world.MapObject(70, HexIdAt(12, 10), 30);
    object.SetDurability(500);
    CArmyUnitData& absent = *Root().GetArmyUnit(7);
    EXPECT_EQ(ComputeBattleDamage(&unit, 0, 0, &absent, 0, 0), 0);
    EXPECT_EQ(ComputeBattleDamage(&absent, 0, 0, &unit, 0, 0), 0);
    EXPECT_EQ(ComputeBattleDamage(nullptr, 0, 0, &unit, 0, 0), 0);
    // Map objects take damage only in the siege.
    EXPECT_EQ(ComputeBattleDamage(&unit, 0, 0, &object, 0, 0), 0);
    // A map object strikes with its durability counted ten times.
    EXPECT_EQ(ComputeBattleDamage(&object, 0, 0, &unit, 0, 0), ExpectedDamage(5000, 1000, 0, 0, 1));
}

TEST_F(AttackResolutionTest, ACityCountsItsDamageAgainWithTheBestBonusOfItsPersonsPresent)
{
    CCityData& city = ForceCity(3, 1, HexIdAt(10, 10), 1000);
    CArmyUnitData& target = Unit(2, 2, 12, 10, kPlainFormation, 1000);
    const int d = ExpectedDamage(1000, 1000, 0, 0, 1); // 109
    m_world.Personality(40, 68, 50);                   // +50 %
    m_world.Personality(41, 68, 20);                   // +20 %
    m_world.Personality(42, 68, -30);                  // -30 %
    m_world.Personality(43, 12, 90);                   // another effect
    struct Case {
        std::vector<std::vector<int>> persons;
        int nBonus;
    };
    const Case cases[] = {
        {{}, -1},                    // nobody present
        {{{43}}, 1},                 // persons without effect 68
        {{{43}, {41}, {40}}, d / 2}, // the best of them
        {{{42}}, -1},                // a bad one alone: the least loss
        {{{42}, {43}}, 1},
        {{{40, 41}}, d * 70 / 100}, // one person's effects add up
    };
    for (const Case& c : cases) {
        for (int nRecord = 300; nRecord < 310; ++nRecord) Root().GetPersonAt(nRecord)->Reset();
        int nRecord = 300;
        for (const std::vector<int>& slots : c.persons) {
            CPersonData& person = CityPerson(nRecord++, 3, 1, {});
            for (std::size_t n = 0; n < slots.size(); ++n)
                person.SetPersonality(static_cast<int>(n), slots[n]);
        }
        EXPECT_EQ(ComputeBattleDamage(&city, 0, 0, &target, 0, 0), d + d + c.nBonus) << c.nBonus;
    }
    // A person away from home does not count.
    CPersonData& away = CityPerson(300, 3, 1, {40});
    away.SetLocation(5, 4);
    EXPECT_EQ(ComputeBattleDamage(&city, 0, 0, &target, 0, 0), d + d - 1);
}

TEST_F(AttackResolutionTest, ACityDamageIsNotCutToSixteenBits)
{
    CCityData& city = ForceCity(3, 1, HexIdAt(10, 10), 50000);
    CArmyUnitData& target = Unit(2, 2, 12, 10, kPlainFormation, 60000);
    // The formula reaches the target's 60000 soldiers; the city counts them
    // twice, less one.
    EXPECT_EQ(ComputeBattleDamage(&city, 10000.0f, 0, &target, 0, 0), 119999);
}

TEST_F(AttackResolutionTest, ALeaderAlwaysGuardedByEffect56HalvesTheDamage)
{
    CArmyUnitData& source = Unit(1, 1, 10, 10, kPlainFormation, 1000);
    CArmyUnitData& target = Unit(2, 2, 11, 10, kPlainFormation, 1000);
    const int d = ExpectedDamage(1000, 1000, 0, 0, 1);
    CPersonalityData& guard = m_world.Personality(44, 56, 1);
    m_world.LeaderOf(2).SetPersonality(0, 44);
    guard.SetDuration(30);
    EXPECT_EQ(ComputeBattleDamage(&source, 0, 0, &target, 0, 0), d);
    guard.SetDuration(CPersonalityData::kPermanentDuration);
    EXPECT_EQ(ComputeBattleDamage(&source, 0, 0, &target, 0, 0), d - d / 2);
}

TEST_F(AttackResolutionTest, MoraleLossRollKeepsToItsRangeAndNeedsWounded)
{
    // Nobody left, or nobody wounded: nothing to fear.
    EXPECT_EQ(RollMoraleLoss(0, 0, 50, 10), 0);
    for (int s = 1; s < 200; s += 7) EXPECT_EQ(RollMoraleLoss(0, s, 0, 10), 0) << s;
    // Half the men wounded: a 25 % chance of losing 1..3; a leader of
    // ability 100 never loses the third point, one of ability 0 always.
    int nLosses = 0;
    for (int s = 100; s < 500; ++s) {
        const int nPlain = RollMoraleLoss(s, s, 50, 30);
        const int nBest = RollMoraleLoss(s, s, 100, 30);
        const int nWorst = RollMoraleLoss(s, s, 0, 30);
        EXPECT_TRUE(nPlain >= 0 && nPlain <= 3);
        EXPECT_TRUE(nBest >= 0 && nBest <= 2);
        EXPECT_TRUE(nWorst == 0 || nWorst == 2 || nWorst == 3);
        EXPECT_EQ((nBest == 0), (nWorst == 0)) << "the chance roll does not depend on the ability";
        if (nPlain != 0) ++nLosses;
        EXPECT_EQ(nPlain, RollMoraleLoss(s, s, 50, 30)) << "the same situation rolls the same";
    }
    EXPECT_GT(nLosses, 60);
    EXPECT_LT(nLosses, 140);
    // Only wounded left: the chance is 50 %.
    int nAllWounded = 0;
    for (int d = 100; d < 500; ++d) nAllWounded += RollMoraleLoss(100, 0, 50, d) != 0 ? 1 : 0;
    EXPECT_GT(nAllWounded, 160);
    EXPECT_LT(nAllWounded, 240);
}

TEST_F(AttackResolutionTest, AnAttackOnAUnitTakesSoldiersAndTurnsSomeIntoWounded)
{
    m_world.Formation(kHeavyFormation, false);
    CArmyUnitData& attacker = Unit(1, 1, 10, 10);
    struct Case {
        int nFormation;
        int nDamage;
        int nSoldiersLeft;
        int nWounded;
    };
    const Case cases[] = {
        {kPlainFormation, 40, 60, 20},
        {kHeavyFormation, 40, 60, 32},
        {kPlainFormation, 250, 0, 50}, // at most the soldiers there are
        {kPlainFormation, 0, 100, 0},
    };
    for (const Case& c : cases) {
        Root().ClearAnnihilations();
        CArmyUnitData& target = Unit(2, 2, 11, 10, c.nFormation, 100);
        target.SetWoundedSoldiers(0);
        EXPECT_EQ(ApplyAttackOnLocation(27, 2, c.nDamage, 27, attacker.GetId()),
                  c.nSoldiersLeft == 0 ? 1 : 0);
        EXPECT_EQ(target.GetSoldiers(), c.nSoldiersLeft);
        EXPECT_EQ(target.GetWoundedSoldiers(), c.nWounded);
    }
    // Not a location that can be attacked.
    EXPECT_EQ(ApplyAttackOnLocation(27, 9, 10, 27, 1), 0);
    EXPECT_EQ(ApplyAttackOnLocation(27, 600, 10, 27, 1), 0);
    EXPECT_EQ(ApplyAttackOnLocation(11, 70, 10, 27, 1), 0);
    EXPECT_EQ(ApplyAttackOnLocation(5, 60, 10, 255, -1), 0);
}

TEST_F(AttackResolutionTest, ASingleLossWithNobodyWoundedRollsNoMoraleLoss)
{
    Unit(1, 1, 10, 10);
    CArmyUnitData& target = Unit(2, 2, 11, 10, kPlainFormation, 100, 60);
    for (int n = 0; n < 20; ++n) ApplyAttackOnLocation(27, 2, 1, 27, 1);
    EXPECT_EQ(target.GetSoldiers(), 80);
    EXPECT_EQ(target.GetWoundedSoldiers(), 0);
    EXPECT_EQ(target.GetMorale(), 60);
}

TEST_F(AttackResolutionTest, ADownedUnitIsQueuedWithItsAttackerAndTheVictoryIsHeard)
{
    CArmyUnitData& attacker = Unit(1, 1, 10, 10);
    CArmyUnitData& target = Unit(2, 2, 11, 10, kPlainFormation, 30);
    EXPECT_EQ(ApplyAttackOnLocation(27, 2, 30, 27, 1), 1);
    const std::vector<SAnnihilate> queue = Queue();
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue[0].m_pUnit, &target);
    EXPECT_EQ(queue[0].m_pFoothold, nullptr);
    EXPECT_EQ(queue[0].m_pAttackerUnit, &attacker);
    EXPECT_EQ(queue[0].m_pAttackerFoothold, nullptr);
    EXPECT_EQ(queue[0].m_nValue, 0);
    EXPECT_EQ(queue[0].m_nWordA, 1);
    EXPECT_EQ(queue[0].m_nWordB, 0);
    EXPECT_EQ(m_presentation.CallsNamed("PlaySound"),
              (std::vector<worldbuild::SRuleCall>{{"PlaySound", {163, attacker.GetHexId()}}}));
    // Queued means out of the fight: a second blow finds nobody.
    EXPECT_EQ(ApplyAttackOnLocation(27, 2, 30, 27, 1), 0);
    EXPECT_EQ(Queue().size(), 1u);
}

TEST_F(AttackResolutionTest, AFullQueueHasTheUnitAnnihilatedAtOnce)
{
    Unit(1, 1, 10, 10);
    CArmyUnitData& target = Unit(2, 2, 11, 10, kPlainFormation, 30);
    for (int n = 0; n < kMaxAnnihilations; ++n) ASSERT_TRUE(Root().AddAnnihilate(SAnnihilate{}));
    EXPECT_EQ(ApplyAttackOnLocation(27, 2, 30, 27, 1), 1);
    EXPECT_EQ(Queue().size(), static_cast<std::size_t>(kMaxAnnihilations));
    EXPECT_TRUE(IsMarkedForAnnihilation(&target));
}

TEST_F(AttackResolutionTest, ATransportLosesCargoInShareAndTheAttackersHomeGainsIt)
{
    CCityData& home = ForceCity(3, 1, HexIdAt(20, 20), 100);
    home.SetGold(49800);
    home.SetFood(1000);
    CArmyUnitData& attacker = m_world.ForceArmyUnit(1, 1, HexIdAt(10, 10), 3);
    attacker.SetLandFormation(kPlainFormation);
    CArmyUnitData& transport = Unit(2, 2, 11, 10, kPlainFormation, 100);
    transport.SetUnitKind(CArmyUnitData::kTransportUnit);
    transport.SetGold(1000);
    transport.SetFood(5000);
    EXPECT_EQ(ApplyAttackOnLocation(27, 2, 50, 27, 1), 0);
    EXPECT_EQ(transport.GetSoldiers(), 50);
    EXPECT_EQ(transport.GetGold(), 500u);
    EXPECT_EQ(transport.GetFood(), 2500u);
    EXPECT_EQ(home.GetGold(), 50000); // within its cap
    EXPECT_EQ(home.GetFood(), 3500);
    EXPECT_EQ(transport.GetMorale(), 60); // a transport's morale does not roll

    // A city plunders for itself.
    CCityData& city = ForceCity(5, 1, HexIdAt(13, 10), 100);
    city.SetGold(0);
    city.SetFood(0);
    EXPECT_EQ(ApplyAttackOnLocation(27, 2, 25, 5, 5), 0);
    EXPECT_EQ(transport.GetGold(), 250u);
    EXPECT_EQ(city.GetGold(), 250);
    EXPECT_EQ(city.GetFood(), 1250);
}

TEST_F(AttackResolutionTest, ATransportWithoutSoldiersKeepsItsCargo)
{
    ForceCity(3, 1, HexIdAt(20, 20), 100).SetGold(0);
    m_world.ForceArmyUnit(1, 1, HexIdAt(10, 10), 3).SetLandFormation(kPlainFormation);
    CArmyUnitData& transport = Unit(2, 2, 11, 10, kPlainFormation, 0);
    transport.SetUnitKind(CArmyUnitData::kTransportUnit);
    transport.SetGold(1000);
    transport.SetFood(5000);
    ApplyAttackOnLocation(27, 2, 1, 27, 1);
    EXPECT_EQ(transport.GetGold(), 1000u);
    EXPECT_EQ(transport.GetFood(), 5000u);
    EXPECT_EQ(Root().GetCity(3)->GetGold(), 0);
}

TEST_F(AttackResolutionTest, AFootholdLosesSoldiersAndFallsToTheQueueAtZero)
{
    CArmyUnitData& attacker = Unit(1, 1, 10, 10);
    CCityData& city = ForceCity(3, 2, HexIdAt(12, 10), 100);
    city.SetWoundedSoldiers(0);
    EXPECT_EQ(ApplyAttackOnLocation(5, 3, 40, 27, 1), 0);
    EXPECT_EQ(city.GetSoldiers(), 60);
    EXPECT_EQ(city.GetWoundedSoldiers(), 20);
    EXPECT_EQ(ApplyAttackOnLocation(5, 3, 500, 27, 1), 1);
    EXPECT_EQ(city.GetSoldiers(), 0);
    const std::vector<SAnnihilate> queue = Queue();
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue[0].m_pUnit, nullptr);
    EXPECT_EQ(queue[0].m_pFoothold, &city);
    EXPECT_EQ(queue[0].m_pAttackerUnit, &attacker);
    EXPECT_EQ(queue[0].m_nWordA, 0);
    EXPECT_EQ(queue[0].m_nWordB, 4);

    // An empty city of nobody, struck by nobody, does not fall.
    Root().ClearAnnihilations();
    CCityData& empty = *Root().GetCity(7);
    m_world.City(7, 0, HexIdAt(30, 30));
    empty.SetSoldiers(0);
    EXPECT_EQ(ApplyAttackOnLocation(5, 7, 10, 255, -1), 0);
    EXPECT_TRUE(Queue().empty());
}

TEST_F(AttackResolutionTest, AHitFiresTheLeadersWhenHitPersonalities)
{
    Unit(1, 1, 10, 10);
    Unit(2, 2, 11, 10, kPlainFormation, 100);
    CPersonalityData& fires = m_world.Personality(50, 5, 10);
    fires.SetKind(30);
    fires.SetPersonalityFlags(CPersonalityData::kFiresWhenHit);
    fires.SetDuration(20);
    CPersonalityData& silent = m_world.Personality(51, 5, 10);
    silent.SetKind(30);
    silent.SetDuration(20);
    CPersonData& leader = m_world.LeaderOf(2);
    leader.SetPersonality(0, 51);
    leader.SetPersonality(1, 50);
    ApplyAttackOnLocation(27, 2, 10, 27, 1);
    EXPECT_FALSE(leader.IsPersonalityEnabled(0));
    EXPECT_TRUE(leader.IsPersonalityEnabled(1));
    EXPECT_EQ(leader.GetPersonalityCounter(1), 20);
    EXPECT_EQ(m_presentation.CallsNamed("MarkArmyInfoLayoutDirty"),
              (std::vector<worldbuild::SRuleCall>{{"MarkArmyInfoLayoutDirty", {2, 50}}}));
    EXPECT_EQ(m_presentation.CallsNamed("RefreshArmyUnitInfo"),
              (std::vector<worldbuild::SRuleCall>{{"RefreshArmyUnitInfo", {2}}}));
    // Running: it does not fire again.
    leader.SetPersonalityCounter(1, 5);
    ApplyAttackOnLocation(27, 2, 10, 27, 1);
    EXPECT_EQ(leader.GetPersonalityCounter(1), 5);
}

TEST_F(AttackResolutionTest, ActivePersonalityEffectsArePermanentOrTriggered)
{
    Unit(1, 1, 10, 10);
    m_world.Personality(60, 3, 1, 55, 1);
    CPersonData& leader = m_world.LeaderOf(1);
    leader.SetPersonality(4, 60);
    EXPECT_FALSE(HasActivePersonalityEffect(&leader, 55));
    leader.SetPersonalityEnabled(4, true);
    EXPECT_TRUE(HasActivePersonalityEffect(&leader, 55));
    EXPECT_TRUE(HasLeaderPersonalityEffect(Root().GetArmyUnit(1), 55));
    EXPECT_FALSE(HasActivePersonalityEffect(&leader, 56));
    leader.SetPersonalityEnabled(4, false);
    Root().GetPersonality(60)->SetDuration(CPersonalityData::kPermanentDuration);
    EXPECT_TRUE(HasActivePersonalityEffect(&leader, 3));
    EXPECT_FALSE(HasActivePersonalityEffect(nullptr, 3));
    EXPECT_FALSE(HasLeaderPersonalityEffect(Root().GetArmyUnit(9), 3));
}

class ResolveAttacksTest : public AttackResolutionTest {
protected:
    void Resolve()
    {
        ASSERT_TRUE(CollectBattleAttacks(GetBattleWorkPools()));
        GetBattleWorkPools().ResolveAttacks();
    }
};

TEST_F(ResolveAttacksTest, TwoUnitsTradeBlowsAndTheirForcesFallOut)
{
    m_world.Force(1).Relation(2, 100);
    m_world.Force(2).Relation(1, 100);
    CArmyUnitData& first = Unit(1, 1, 10, 10, kPlainFormation, 1000);
    CArmyUnitData& second = Unit(2, 2, 11, 10, kPlainFormation, 1000);
    Resolve();
    EXPECT_LT(first.GetSoldiers(), 1000);
    EXPECT_LT(second.GetSoldiers(), 1000);
    ASSERT_NE(Tally(27, 1), nullptr);
    ASSERT_NE(Tally(27, 2), nullptr);
    EXPECT_EQ(Tally(27, 1)->plainDamage, 1000 - first.GetSoldiers());
    EXPECT_EQ(Tally(27, 2)->plainDamage, 1000 - second.GetSoldiers());
    EXPECT_EQ(m_presentation.CallsNamed("RaiseHitReaction").size(), 2u);
    // 100 drops to 15, then one step per attack.
    EXPECT_EQ(Root().GetForce(1)->GetRelation(2), 13);
    EXPECT_EQ(Root().GetForce(2)->GetRelation(1), 13);
}

TEST_F(ResolveAttacksTest, AStrongWallStillCostsTheCityOneSoldier)
{
    CCityData& city = ForceCity(3, 2, HexIdAt(12, 10), 500);
    city.SetStatus(battle::kNoAttackGauge, 1); // the city only takes the blow
    // The city's object endurance makes its defence far above any attack.
    city.SetMaxDurability(9999);
    Root().GetObject(3)->SetDurability(9999);
    Unit(1, 1, 11, 10, kPlainFormation, 100);
    Resolve();
    ASSERT_NE(Tally(5, 3), nullptr);
    EXPECT_EQ(Tally(5, 3)->plainDamage, 1);
    EXPECT_EQ(city.GetSoldiers(), 499);
}

TEST_F(ResolveAttacksTest, AMapObjectIsOnlyBesiegedAndTheAttackStillWears)
{
    m_world.Force(1).Relation(2, 100);
    m_world.Force(2);
    m_world.Facility(30, kCityFacilityKind);
    CObjectData& object = m_world.MapObject(70, HexIdAt(11, 10), 30);
    object.SetForceId(2);
    object.SetDurability(800);
    Unit(1, 1, 10, 10, kPlainFormation, 100);
    Resolve();
    ASSERT_NE(Tally(11, 70), nullptr);
    EXPECT_EQ(Tally(11, 70)->plainDamage, 0);
    EXPECT_TRUE(m_presentation.CallsNamed("RaiseHitReaction").empty());
    EXPECT_EQ(Root().GetForce(1)->GetRelation(2), 14);
}

TEST_F(ResolveAttacksTest, PairsWhoseSidesNoLongerStandOrAreFriendsAreSkipped)
{
    m_world.Force(1).Relation(2, 100);
    CArmyUnitData& first = Unit(1, 1, 10, 10, kPlainFormation, 1000);
    CArmyUnitData& second = Unit(2, 2, 11, 10, kPlainFormation, 1000);
    ASSERT_TRUE(CollectBattleAttacks(GetBattleWorkPools()));
    // Between the collection and the resolution the second unit is queued.
    SAnnihilate entry;
    entry.m_pUnit = &second;
    ASSERT_TRUE(Root().AddAnnihilate(entry));
    GetBattleWorkPools().ResolveAttacks();
    EXPECT_EQ(first.GetSoldiers(), 1000);
    EXPECT_EQ(second.GetSoldiers(), 1000);
    EXPECT_EQ(Root().GetForce(1)->GetRelation(2), 100);
}

TEST_F(ResolveAttacksTest, TheFoughtOverAreaLosesDevelopmentAndOrder)
{
    m_world.Force(1);
    ForceCity(3, 1, HexIdAt(30, 30), 100);
    const int nCentre = HexIdAt(12, 10);
    CAreaData& area = m_world.Area(20, 3, nCentre);
    area.SetValue1(500);
    area.SetValue2(0);
    area.SetValue3(1000);
    // Public order 2: a whole-number reading of the chance would be 0 (it
    // only drops at 0 and 1); read in fractions it is 90 %.
    area.SetByteA(2);
    Unit(2, 2, 12, 10, kPlainFormation, 5000);
    for (const int nUnit : {1, 3, 4}) {
        int nColumn = 0;
        int nRow = 0;
        SplitHexId(GetNeighborHexId(nCentre, nUnit), nColumn, nRow);
        Unit(nUnit, 1, nColumn, nRow, kPlainFormation, 1000);
    }
    Resolve();
    // Three attacks on the area's hex, and the target's attacks on hexes
    // outside it.
    EXPECT_EQ(area.GetValue1(), 497);
    EXPECT_EQ(area.GetValue2(), 0);
    EXPECT_EQ(area.GetValue3(), 997);
    EXPECT_LT(area.GetPublicOrder(), 2);
}

TEST_F(ResolveAttacksTest, AUnitLockedOnAnotherEnemyGuardsItselfWorse)
{
    m_world.Force(1);
    m_world.Force(2);
    ForceCity(2, 2, HexIdAt(40, 40), 100);
    struct Case {
        int nLockedKind;
        int nLockedId;
    };
    // Unit 1 does not attack (its no-attack gauge); unit 2 strikes it. The
    // lock names a kind and an id: city 2 is not army unit 2.
    const Case cases[] = {{255, 0}, {27, 2}, {5, 2}};
    int nLosses[3] = {};
    for (int n = 0; n < 3; ++n) {
        Root().ClearAnnihilations();
        CArmyUnitData& held = Unit(1, 1, 10, 10, kPlainFormation, 1000);
        Unit(2, 2, 11, 10, kPlainFormation, 1000);
        held.AddToGauge(battle::kNoAttackGauge, 10);
        held.AddToGauge(battle::kLockedTargetGauge, cases[n].nLockedKind == 255 ? -240 : 10);
        held.SetLockedTarget(cases[n].nLockedKind, cases[n].nLockedId);
        Resolve();
        nLosses[n] = 1000 - held.GetSoldiers();
        EXPECT_GT(nLosses[n], 0);
    }
    EXPECT_EQ(nLosses[1], nLosses[0]);
    EXPECT_GT(nLosses[2], nLosses[0]);
}

TEST_F(ResolveAttacksTest, AUnitLockedOnItsTargetStrikesHarder)
{
    // A formation with an attack on units to scale.
    Root().GetFormation(kPlainFormation)->SetParam(CFormationData::kParamAttackOnUnits, 2);
    int nLosses[2] = {};
    for (int n = 0; n < 2; ++n) {
        Root().ClearAnnihilations();
        CArmyUnitData& attacker = Unit(1, 1, 10, 10, kPlainFormation, 1000);
        CArmyUnitData& target = Unit(2, 2, 11, 10, kPlainFormation, 1000);
        target.AddToGauge(battle::kNoAttackGauge, 10);
        attacker.AddToGauge(battle::kLockedTargetGauge, n == 0 ? -240 : 10);
        attacker.SetLockedTarget(27, 2);
        Resolve();
        nLosses[n] = 1000 - target.GetSoldiers();
    }
    EXPECT_GT(nLosses[0], 0);
    EXPECT_GT(nLosses[1], nLosses[0]);
}

TEST_F(ResolveAttacksTest, TheSameDayFightsTheSameWayAndLeavesTheGlobalSeedAlone)
{
    m_world.Force(1).Relation(2, 100);
    m_world.Force(2).Relation(1, 100);
    const auto fight = [this] {
        Root().ClearAnnihilations();
        std::vector<int> state;
        for (int nUnit = 1; nUnit <= 6; ++nUnit) {
            CArmyUnitData& unit =
                Unit(nUnit, nUnit % 2 + 1, 10 + nUnit, 10, kPlainFormation, 400 + nUnit * 50, 70);
            unit.SetWoundedSoldiers(200);
        }
        Resolve();
        for (int nUnit = 1; nUnit <= 6; ++nUnit) {
            const CArmyUnitData& unit = *Root().GetArmyUnit(nUnit);
            state.insert(state.end(), {unit.GetSoldiers(), unit.GetWoundedSoldiers(), unit.GetMorale()});
        }
        return state;
    };
    SetRandomSeed(12345);
    const std::vector<int> first = fight();
    EXPECT_EQ(GetRandomSeed(), 12345);
    SetRandomSeed(999);
    EXPECT_EQ(fight(), first);
    // Somebody's morale fell: the rolls were taken.
    bool bMoraleFell = false;
    for (std::size_t n = 2; n < first.size(); n += 3) bMoraleFell = bMoraleFell || first[n] < 70;
    EXPECT_TRUE(bMoraleFell);
}

} // namespace
} // namespace battletest
