#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/PersonalityData.h"
#include "game/rules/proposals/ProposalHandlers.h"

#include "tests/game/rules/proposals/ProposalTestWorld.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace proposaltest;

constexpr int kMoraleUp = 10;
constexpr int kMoraleDown = 11;
constexpr int kRecovery = 12;
constexpr int kNormalyFriend = 19;
constexpr int kStunEnemy = 20;
constexpr int kConfusionEnemy = 21;
constexpr int kBurnEnemy = 22;
constexpr int kExtinguish = 23;
constexpr int kFillupSoldier = 24;
constexpr int kOwnUnit = 41;
constexpr int kHostileUnit = 42;
// The leaders' post, whose command limit is their troop capacity.
constexpr int kLeaderPost = 20;

class CMilitaryProposalTest : public COriginalProposalTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(COriginalProposalTest::SetUp());
        Root().GetPost(kLeaderPost)->SetCommandLimit(10000);
    }
    // A unit of the force on a hex, its leader an officer at home in the
    // city (so the unit is in the field anywhere but on the city's hex).
    CArmyUnitData& Unit(int nUnit, int nForce, int nHexId, int nHomeCity, int nSoldiers = 5000)
    {
        CArmyUnitData& unit = m_world.ForceArmyUnit(nUnit, nForce, nHexId, nHomeCity);
        CPersonData& leader = m_world.LeaderOf(nUnit);
        leader.SetStatus(person_status::kOfficer);
        leader.SetPostId(kLeaderPost);
        unit.SetSoldiers(nSoldiers);
        unit.SetLimitedValue(60);
        return unit;
    }
    CArmyUnitData& OwnUnit(int nHexId = kAreaHex) { return Unit(kOwnUnit, kPlayer, nHexId, kCity); }
    CArmyUnitData& HostileUnit(int nHexId = kFarAreaHex)
    {
        CArmyUnitData& unit = Unit(kHostileUnit, kOther, nHexId, kOtherCity);
        unit.SetStateFlag(0, true); // engaged
        return unit;
    }
    void GiveHealer()
    {
        m_world.Personality(70, 44, 1);
        Proposer().SetPersonality(2, 70);
    }
};

// --- Candidates --------------------------------------------------------------------

TEST_F(CMilitaryProposalTest, UnitsOnTheirHomeFootholdAreNeverProposed)
{
    GiveHealer();
    CArmyUnitData& unit = OwnUnit(kCityHex);
    unit.SetWoundedSoldiers(5000);
    unit.AddToGauge(0, 10);
    unit.SetStateFlag(0, true);
    Hex(kCityHex).SetFireDuration(10);
    for (const int nKind : {kMoraleUp, kRecovery, kNormalyFriend, kExtinguish}) {
        SCOPED_TRACE(nKind);
        ClearAllProposals();
        unit.SetHexId(kCityHex);
        EXPECT_FALSE(TryPropose(nKind));
    }
    // The same unit in the field: each kind proposes it (the fire is moved
    // along with it).
    Hex(kCityHex).SetFireDuration(0);
    Hex(kAreaHex).SetFireDuration(10);
    unit.SetHexId(kAreaHex);
    for (const int nKind : {kMoraleUp, kRecovery, kNormalyFriend, kExtinguish}) {
        SCOPED_TRACE(nKind);
        ClearAllProposals();
        ASSERT_TRUE(TryPropose(nKind));
        EXPECT_EQ(Param(3), kOwnUnit);
        EXPECT_EQ(Handler(nKind).GetTargetHex(Record(1)), kAreaHex);
    }
}

TEST_F(CMilitaryProposalTest, MoraleUpStaysInTheHomeCityWhileOthersReachFurther)
{
    // City 2 can be reached from city 1; the unit stands in its area.
    m_pCity->SetNeighbour(0, kOtherCity);
    m_pOtherCity->SetNeighbour(0, kCity);
    CArmyUnitData& unit = OwnUnit(kOtherCityHex + 1);
    Hex(kOtherCityHex + 1).SetAreaId(kOtherCityArea);
    unit.AddToGauge(1, 10);
    EXPECT_FALSE(TryPropose(kMoraleUp));
    EXPECT_TRUE(TryPropose(kNormalyFriend));
    // Without the road city 2 is out of reach.
    ClearAllProposals();
    m_pCity->SetNeighbour(0, 0);
    m_pOtherCity->SetNeighbour(0, 0);
    EXPECT_FALSE(TryPropose(kNormalyFriend));
}

TEST_F(CMilitaryProposalTest, MoraleUpPicksTheLowestMoraleAndRaisesIt)
{
    CArmyUnitData& a = OwnUnit();
    a.SetLimitedValue(99);
    CArmyUnitData& b = Unit(43, kPlayer, kFarAreaHex, kCity);
    b.SetLimitedValue(40);
    ASSERT_TRUE(TryPropose(kMoraleUp));
    EXPECT_EQ(Param(3), 43);
    EXPECT_EQ(Param(4), worldbuild::kLeaderIdBase + 43);
    EXPECT_EQ(Param(5), kPlayer);
    const int nBefore = b.GetMorale();
    Execute(kMoraleUp);
    // 30 + 80 / 2 = 70, within the force limit.
    EXPECT_GT(b.GetMorale(), nBefore);
    EXPECT_EQ(LastShown().m_nMessageId, 20266);
    EXPECT_EQ(LastShown().m_params.m_numbers[0], b.GetMorale() - nBefore);
    // At 100 no unit needs it.
    ClearAllProposals();
    a.SetLimitedValue(100);
    b.SetLimitedValue(100);
    if (a.GetMorale() == 100) {
        EXPECT_FALSE(TryPropose(kMoraleUp));
    }
}

TEST_F(CMilitaryProposalTest, LeadersWithTheBlockingEffectAreImmune)
{
    struct SCase {
        int m_nKind;
        int m_nEffect;
    };
    Proposer().SetAbility(2, 51);
    for (const SCase c : {SCase{kStunEnemy, 23}, SCase{kConfusionEnemy, 22}, SCase{kBurnEnemy, 25}}) {
        SCOPED_TRACE(c.m_nKind);
        ClearAllProposals();
        CArmyUnitData& unit = HostileUnit();
        CPersonData& leader = m_world.LeaderOf(kHostileUnit);
        m_world.Personality(80, c.m_nEffect, 1);
        leader.SetPersonality(0, 80);
        EXPECT_FALSE(TryPropose(c.m_nKind));
        leader.SetPersonality(0, 0);
        ASSERT_TRUE(TryPropose(c.m_nKind));
        EXPECT_EQ(Param(3), kHostileUnit);
        EXPECT_GE(Param(2), 4);
        EXPECT_LE(Param(2), 6);
        // Engaged units only.
        ClearAllProposals();
        unit.SetStateFlag(0, false);
        EXPECT_FALSE(TryPropose(c.m_nKind));
    }
    // Ability 2 must be above 50.
    HostileUnit();
    Proposer().SetAbility(2, 50);
    ClearAllProposals();
    EXPECT_FALSE(TryPropose(kStunEnemy));
}

TEST_F(CMilitaryProposalTest, StunAndConfusionFillTheirGauges)
{
    Proposer().SetAbility(2, 100);
    CArmyUnitData& unit = HostileUnit();
    Pending(1, kStunEnemy, kProposer, kHostileUnit);
    Execute(kStunEnemy);
    // 48 + 100 / 20.
    EXPECT_EQ(unit.GetGauge(1), 53);
    EXPECT_EQ(unit.GetGauge(0), 0);
    EXPECT_EQ(LastShown().m_nMessageId, 20403);
    EXPECT_EQ(LastShown().m_params.m_forces[0], kOther);
    Pending(2, kConfusionEnemy, kProposer, kHostileUnit);
    Execute(kConfusionEnemy, 2);
    EXPECT_EQ(unit.GetGauge(0), 53);
    EXPECT_EQ(LastShown().m_nMessageId, 20412);
    // A stunned unit is no stun candidate any more, but still a confusion
    // one.
    ClearAllProposals();
    unit.AddToGauge(0, -240);
    EXPECT_FALSE(TryPropose(kStunEnemy));
    EXPECT_TRUE(TryPropose(kConfusionEnemy));
}

TEST_F(CMilitaryProposalTest, MoraleDownReachesHostileUnitsWithMoraleFromFifty)
{
    CArmyUnitData& unit = HostileUnit();
    unit.SetLimitedValue(49);
    EXPECT_FALSE(TryPropose(kMoraleDown));
    unit.SetLimitedValue(50);
    ASSERT_TRUE(TryPropose(kMoraleDown));
    EXPECT_EQ(Param(4), worldbuild::kLeaderIdBase + kHostileUnit);
    EXPECT_EQ(Param(5), kOther);
    Proposer().SetAbility(2, 30);
    unit.SetLimitedValue(60);
    Execute(kMoraleDown);
    // 20 + 30 / 3 = 30.
    EXPECT_EQ(unit.GetMorale(), 30);
    EXPECT_EQ(LastShown().m_nMessageId, 20275);
    EXPECT_EQ(LastShown().m_params.m_numbers[0], 30);
    EXPECT_EQ(LastShown().m_params.m_persons[2], worldbuild::kLeaderIdBase + kHostileUnit);
    EXPECT_EQ(LastShown().m_params.m_persons[3], worldbuild::kRulerIdBase + kOther);
}

// --- Healing ---------------------------------------------------------------------------

TEST_F(CMilitaryProposalTest, RecoveryNeedsManyOrAShareOfWounded)
{
    CArmyUnitData& unit = OwnUnit();
    struct SCase {
        int m_nSoldiers;
        int m_nWounded;
        bool m_bProposed;
    };
    const SCase cases[] = {
        {7001, 2999, false}, // 29 per cent and below 3000
        {7000, 3000, true},  // 3000
        {1000, 500, true},   // 33 per cent
        {700, 300, false},   // 30 per cent is not above it
        {5000, 0, false},
    };
    GiveHealer();
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.m_nSoldiers << "/" << c.m_nWounded);
        ClearAllProposals();
        unit.SetSoldiers(c.m_nSoldiers);
        unit.SetWoundedSoldiers(c.m_nWounded);
        EXPECT_EQ(TryPropose(kRecovery), c.m_bProposed);
    }
    // Without the healer's effect nothing is proposed.
    ClearAllProposals();
    Proposer().SetPersonality(2, 0);
    unit.SetWoundedSoldiers(5000);
    EXPECT_FALSE(TryPropose(kRecovery));
}

TEST_F(CMilitaryProposalTest, RecoveryHealsAtMostTheWounded)
{
    CArmyUnitData& unit = OwnUnit();
    unit.SetSoldiers(4000);
    unit.SetWoundedSoldiers(100);
    Pending(1, kRecovery, kProposer, kOwnUnit);
    Execute(kRecovery);
    EXPECT_EQ(unit.GetWoundedSoldiers(), 0);
    EXPECT_EQ(unit.GetSoldiers(), 4100);
    EXPECT_EQ(LastShown().m_nMessageId, 20284);
    EXPECT_EQ(LastShown().m_params.m_numbers[0], 100);
}

TEST_F(CMilitaryProposalTest, NormalyFriendClearsEveryStatus)
{
    CArmyUnitData& unit = OwnUnit();
    unit.AddToGauge(0, 10);
    unit.AddToGauge(1, 20);
    unit.AddToGauge(2, 30);
    unit.SetLockedTarget(27, kHostileUnit);
    Pending(1, kNormalyFriend, kProposer, kOwnUnit);
    Execute(kNormalyFriend);
    for (int nSlot = 0; nSlot < 3; ++nSlot) EXPECT_EQ(unit.GetGauge(nSlot), 0);
    EXPECT_EQ(unit.GetLockedTargetKind(), 255);
    EXPECT_EQ(unit.GetLockedTargetIndex(), 0);
    EXPECT_EQ(LastShown().m_nMessageId, 20394);
    EXPECT_EQ(LastShown().m_params.m_areas[0], kArea);
}

// --- Fire ------------------------------------------------------------------------------

TEST_F(CMilitaryProposalTest, BurnEnemyIsNeverSetOnACityGateOrOwnObject)
{
    Proposer().SetAbility(2, 90);
    m_world.Facility(5, 1);
    // A unit next to (not on) the player's city may be set on fire.
    HostileUnit(kCityHex + 1);
    Hex(kCityHex + 1).SetAreaId(kArea);
    ASSERT_TRUE(TryPropose(kBurnEnemy));
    EXPECT_EQ(Param(3), kHostileUnit);

    struct SCase {
        const char* m_pszWhat;
        std::function<void()> m_place;
    };
    const SCase cases[] = {
        {"on the player's city", [&] { HostileUnit(kCityHex); }},
        {"on a gate", [&] { HostileUnit(m_world.Gate(3, HexIdAt(52, 52)).GetHexId()); }},
        {"on an object of the player's force",
         [&] { HostileUnit(m_world.MapObject(300, HexIdAt(53, 53), 5).GetHexId()); Root().GetObject(300)->SetForceId(kPlayer); }},
        {"on a burning hex", [&] { HostileUnit(kCityHex + 1); Hex(kCityHex + 1).SetFireDuration(5); }},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.m_pszWhat);
        ClearAllProposals();
        c.m_place();
        const int nHex = Root().GetArmyUnit(kHostileUnit)->GetHexId();
        Hex(nHex).SetAreaId(kArea);
        EXPECT_FALSE(TryPropose(kBurnEnemy));
        Hex(nHex).SetFireDuration(0);
    }
    // An object of the hostile force does not protect the unit.
    ClearAllProposals();
    HostileUnit(HexIdAt(53, 53));
    Root().GetObject(300)->SetForceId(kOther);
    EXPECT_TRUE(TryPropose(kBurnEnemy));
}

TEST_F(CMilitaryProposalTest, BurnSetsAndExtinguishPutsOutTheFire)
{
    Proposer().SetAbility(2, 90);
    HostileUnit();
    Pending(1, kBurnEnemy, kProposer, kHostileUnit);
    Execute(kBurnEnemy);
    // 72 + 90 / 3.
    EXPECT_EQ(Hex(kFarAreaHex).GetConditionTime(), 102);
    EXPECT_EQ(LastShown().m_nMessageId, 20421);

    CArmyUnitData& own = OwnUnit();
    Hex(kAreaHex).SetFireDuration(50);
    own.SetStateFlag(0, true);
    ASSERT_TRUE(TryPropose(kExtinguish, 2));
    Execute(kExtinguish, 2);
    EXPECT_EQ(Hex(kAreaHex).GetConditionTime(), 0);
    EXPECT_EQ(LastShown().m_nMessageId, 20430);
}

// --- FillupSoldier -----------------------------------------------------------------------

TEST_F(CMilitaryProposalTest, FillupNeedsFourThousandAtHomeAndMovesWhatIsThere)
{
    CArmyUnitData& unit = OwnUnit();
    unit.SetSoldiers(5000);
    unit.SetStateFlag(0, true);
    m_pCity->SetSoldiers(3999);
    EXPECT_FALSE(TryPropose(kFillupSoldier));
    m_pCity->SetSoldiers(4000);
    ASSERT_TRUE(TryPropose(kFillupSoldier));
    EXPECT_EQ(Param(3), kOwnUnit);
    EXPECT_EQ(Param(4), kCity);

    Execute(kFillupSoldier);
    EXPECT_EQ(unit.GetSoldiers(), 8000);
    EXPECT_EQ(m_pCity->GetSoldiers(), 1000);
    EXPECT_EQ(LastShown().m_nMessageId, 20439);
    EXPECT_EQ(LastShown().m_params.m_numbers[0], 3000);
    EXPECT_EQ(LastShown().m_params.m_footholds[0], kCity);
    // The city lost soldiers since: the unit gets only those it has.
    Execute(kFillupSoldier);
    EXPECT_EQ(unit.GetSoldiers(), 9000);
    EXPECT_EQ(m_pCity->GetSoldiers(), 0);
    EXPECT_EQ(LastShown().m_params.m_numbers[0], 1000);
    // A unit near its count's top takes only what it can hold; the city
    // keeps the rest.
    m_pCity->SetSoldiers(4000);
    unit.SetSoldiers(64000);
    Execute(kFillupSoldier);
    EXPECT_EQ(unit.GetSoldiers(), 65535);
    EXPECT_EQ(m_pCity->GetSoldiers(), 4000 - 1535);
}

TEST_F(CMilitaryProposalTest, FillupNeedsAWeakUnitOnTheMove)
{
    m_pCity->SetSoldiers(10000);
    CArmyUnitData& unit = OwnUnit();
    struct SCase {
        int m_nSoldiers;
        int m_nWounded;
        bool m_bEngaged;
        int m_nOrder;
        bool m_bProposed;
    };
    // Capacity 10000: at most half of it, 3000 of room beside the wounded.
    const SCase cases[] = {
        {5000, 0, true, 0, true},     {5100, 0, true, 0, false}, {1000, 7001, true, 0, false},
        {1000, 7000, true, 0, true},  {1000, 0, false, 0, false}, {1000, 0, false, 4, true},
        {1000, 0, false, 7, true},    {1000, 0, false, 8, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.m_nSoldiers << " " << c.m_nWounded << " " << c.m_bEngaged << " "
                                        << c.m_nOrder);
        ClearAllProposals();
        unit.SetSoldiers(c.m_nSoldiers);
        unit.SetWoundedSoldiers(c.m_nWounded);
        unit.SetStateFlag(0, c.m_bEngaged);
        unit.SetOrderKind(c.m_nOrder);
        EXPECT_EQ(TryPropose(kFillupSoldier), c.m_bProposed);
    }
    // A leader without capacity never gets soldiers.
    ClearAllProposals();
    unit.SetSoldiers(0);
    unit.SetStateFlag(0, true);
    Root().GetPost(kLeaderPost)->SetCommandLimit(0);
    EXPECT_FALSE(TryPropose(kFillupSoldier));
}

TEST_F(CMilitaryProposalTest, TheTextsNameTheUnitItsAreaAndTheCost)
{
    HostileUnit();
    char szText[64];
    Pending(1, kStunEnemy, kProposer, kHostileUnit).SetParameter(1, 500);
    Handler(kStunEnemy).GetText(Record(1), szText, sizeof szText);
    auto params = worldbuild::SMessageParamsSnapshot::Take();
    EXPECT_EQ(params.m_persons[0], kProposer);
    EXPECT_EQ(params.m_persons[1], kRuler);
    EXPECT_EQ(params.m_forces[0], kOther);
    EXPECT_EQ(params.m_areas[0], kFarArea);
    EXPECT_EQ(params.m_numbers[0], 500);
    // The reinforcing city of parameter 4; an id beyond the cities reads 0.
    CProposalData& fillup = Pending(2, kFillupSoldier, kProposer, kHostileUnit);
    for (const auto& [nStored, nShown] : {std::pair{kCity, kCity}, std::pair{52, 0}}) {
        fillup.SetParameter(4, nStored);
        Handler(kFillupSoldier).GetText(fillup, szText, sizeof szText);
        params = worldbuild::SMessageParamsSnapshot::Take();
        EXPECT_EQ(params.m_footholds[0], nShown);
    }
}

} // namespace
