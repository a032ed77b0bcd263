#include "game/rules/proposals/ProposalHandlers.h"

#include "tests/game/rules/proposals/ProposalTestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace proposaltest;

constexpr int kExploit = 6;
constexpr int kRequisition = 7;
constexpr int kRepairEndurance = 8;
constexpr int kSecurityDown = 9;
constexpr int kBuyFood = 13;
constexpr int kSellFood = 14;
constexpr int kOtherRuler = worldbuild::kRulerIdBase + kOther;

class CDomesticProposalTest : public COriginalProposalTest {
protected:
    // The month's gold deductions so far: the city needs gold while its
    // stock is at most three times them.
    void DeductGold(int nAmount) const { m_pCity->AddGoldSpent(nAmount); }
};

// --- Exploit and Requisition -----------------------------------------------------

TEST_F(CDomesticProposalTest, ExploitNeedsTheGoldBelowHalfTheCapAndALowInterestWeight)
{
    DeductGold(m_pCity->GetGoldCap());
    ASSERT_TRUE(m_pCity->IsStock1Low());
    const int nHalf = m_pCity->GetGoldCap() * 50 / 100;
    m_pCity->SetGold(nHalf);
    EXPECT_FALSE(TryPropose(kExploit));
    EXPECT_EQ(Record(1).GetKind(), 0);
    m_pCity->SetGold(nHalf - 1);
    Proposer().SetRuleCounter(1, 5);
    EXPECT_FALSE(TryPropose(kExploit));
    Proposer().SetRuleCounter(1, 4);
    ASSERT_TRUE(TryPropose(kExploit));
    EXPECT_EQ(Param(1), 0);
    EXPECT_EQ(Param(3), kCity);
    EXPECT_EQ(Handler(kExploit).GetTargetHex(Record(1)), kCityHex);
    // Proposed once.
    EXPECT_FALSE(TryPropose(kExploit, 2));
}

TEST_F(CDomesticProposalTest, ExploitNeedsASecureAreaAndANeed)
{
    m_pCity->SetGold(1000);
    // Nothing taken from the gold this month: no need.
    EXPECT_FALSE(m_pCity->IsStock1Low());
    EXPECT_FALSE(TryPropose(kExploit));
    DeductGold(400);
    Area(kArea).SetPublicOrder(30);
    Area(kFarArea).SetPublicOrder(30);
    EXPECT_FALSE(TryPropose(kExploit));
    Area(kFarArea).SetPublicOrder(31);
    EXPECT_TRUE(TryPropose(kExploit));
}

TEST_F(CDomesticProposalTest, ExploitCollectsFromAtMostNAreasOverSeveralPasses)
{
    m_pCity->SetGold(0);
    // n = 34 / 35 + 3 = 3; the security loss is 15 + RandomBelow((120 -
    // 100) / 18 = 1), exactly 15.
    Proposer().SetAbility(1, 34);
    Proposer().SetAbility(4, 100);
    Pending(1, kExploit, kProposer, kCity);
    Execute(kExploit);
    // First pass: areas 11 and 12; second pass: area 11 again, then n is
    // reached.
    EXPECT_EQ(Area(kArea).GetPublicOrder(), 20);
    EXPECT_EQ(Area(kFarArea).GetPublicOrder(), 35);
    const int nTotal = m_pCity->GetGold();
    EXPECT_GT(nTotal, 0);
    ASSERT_EQ(m_dialogs.Messages().size(), 1u);
    EXPECT_EQ(LastShown().m_nMessageId, 20293);
    EXPECT_EQ(LastShown().m_nPersonId, kProposer);
    EXPECT_EQ(LastShown().m_params.m_footholds[0], kCity);
    EXPECT_EQ(LastShown().m_params.m_numbers[0], nTotal);
    EXPECT_EQ(m_presentation.CallsNamed("ShowEventPicture").size(), 1u);
    EXPECT_EQ(m_presentation.CallsNamed("HideEventPicture").size(), 1u);
}

TEST_F(CDomesticProposalTest, RequisitionStopsAtTheFoodCap)
{
    m_pCity->SetFood(m_pCity->GetFoodCap() - 5);
    Proposer().SetAbility(4, 100);
    Pending(1, kRequisition, kProposer, kCity);
    Execute(kRequisition);
    EXPECT_EQ(m_pCity->GetFood(), m_pCity->GetFoodCap());
    // One area gave the last 5; the next pass gives nothing and ends it.
    EXPECT_EQ(Area(kArea).GetPublicOrder(), 35);
    EXPECT_EQ(Area(kFarArea).GetPublicOrder(), 50);
    EXPECT_EQ(LastShown().m_nMessageId, 20302);
    EXPECT_EQ(LastShown().m_params.m_numbers[0], 5);
}

// --- RepairEndurance ---------------------------------------------------------------

TEST_F(CDomesticProposalTest, RepairNeedsEnduranceAtMostAThousandOrBelowHalfTheCap)
{
    constexpr int kGate = 2;
    constexpr int kGateId = record_ids::kMaxCity + kGate;
    CGateData& gate = m_world.Gate(kGate, HexIdAt(60, 60));
    // A gate belongs to the owner of its area.
    Hex(HexIdAt(60, 60)).SetAreaId(kFarArea);
    gate.SetMaxDurability(3000);
    gate.SetNeighbour(0, kCity);
    ASSERT_EQ(m_pCity->GetDurabilityCap(), 2000);
    struct SCase {
        int m_nFoothold;
        int m_nEndurance;
        bool m_bProposed;
    };
    const SCase cases[] = {
        {kCity, 1000, true},    // the floor, whatever the cap
        {kCity, 1001, false},   // 50 per cent of 2000
        {kGateId, 1001, true},  // 33 per cent of 3000
        {kGateId, 1500, false}, // 50 per cent of 3000
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.m_nFoothold << " at " << c.m_nEndurance);
        ClearAllProposals();
        m_pCity->SetMapObjectValue(1999);
        gate.SetMapObjectValue(2999);
        Root().FindFoothold(c.m_nFoothold)->SetMapObjectValue(c.m_nEndurance);
        EXPECT_EQ(TryPropose(kRepairEndurance), c.m_bProposed);
        if (c.m_bProposed) {
            EXPECT_EQ(Param(3), c.m_nFoothold);
        }
    }
    // A foothold neither home nor next to it is not repaired.
    ClearAllProposals();
    gate.SetNeighbour(0, 0);
    gate.SetMapObjectValue(100);
    EXPECT_FALSE(TryPropose(kRepairEndurance));
}

TEST_F(CDomesticProposalTest, RepairAddsFiveStepsWithinTheCap)
{
    m_pCity->SetMapObjectValue(1900);
    Pending(1, kRepairEndurance, kProposer, kCity);
    Execute(kRepairEndurance);
    EXPECT_EQ(m_pCity->GetObjectParam(), 2000);
    EXPECT_EQ(LastShown().m_nMessageId, 20311);
    // Each step is measured against the endurance before the repair: five
    // steps of up to 100 each.
    EXPECT_EQ(LastShown().m_params.m_numbers[0], 500);
    m_pCity->SetMapObjectValue(0);
    Execute(kRepairEndurance);
    EXPECT_EQ(m_pCity->GetObjectParam(), std::min(LastShown().m_params.m_numbers[0], 2000));
}

// --- SecurityDown --------------------------------------------------------------------

class CSecurityDownTest : public CDomesticProposalTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CDomesticProposalTest::SetUp());
        // City 2 of force 5 borders city 1; no strategist or ruler weighs
        // in on the sabotage's rating.
        m_pCity->SetNeighbour(0, kOtherCity);
        m_pOtherCity->SetNeighbour(0, kCity);
        for (const int nRuler : {kRuler, kOtherRuler}) {
            for (int n = 0; n < 5; ++n) Root().FindPerson(nRuler)->SetAbility(n, 0);
        }
        CAreaData& target = Area(kOtherCityArea);
        Hex(kOtherCityHex).SetForceId(kOther);
        target.SetPopulation(40000);
        target.SetPublicOrder(60);
        target.SetValue1(500);
        target.SetValue2(500);
        target.SetValue3(500);
    }
};

TEST_F(CSecurityDownTest, ProposesSecureHostileAreasToAnAbleSaboteur)
{
    Proposer().SetAbility(2, 50);
    EXPECT_FALSE(TryPropose(kSecurityDown));
    Proposer().SetAbility(2, 51);
    Area(kOtherCityArea).SetPublicOrder(59);
    EXPECT_FALSE(TryPropose(kSecurityDown));
    Area(kOtherCityArea).SetPublicOrder(60);
    ASSERT_TRUE(TryPropose(kSecurityDown));
    EXPECT_EQ(Param(1), 500);
    EXPECT_GE(Param(2), 4);
    EXPECT_LE(Param(2), 6);
    EXPECT_EQ(Param(3), kOtherCityArea);
    EXPECT_EQ(Param(4), kOther);
    EXPECT_EQ(Handler(kSecurityDown).GetTargetHex(Record(1)), kOtherCityHex);
    // An ally's area is no target.
    ClearAllProposals();
    m_world.Force(kPlayer).Alliance(kOther, 12);
    EXPECT_FALSE(TryPropose(kSecurityDown));
}

TEST_F(CSecurityDownTest, TargetsTheMostSecureAreaAndTheCityHexOnTies)
{
    Proposer().SetAbility(2, 80);
    // Area 20 of city 2, away from the city's hex, with a lower id.
    constexpr int kAwayArea = 20;
    const int nAwayHex = kOtherCityHex + 3;
    m_world.Area(kAwayArea, kOtherCity, nAwayHex);
    Hex(nAwayHex).SetForceId(kOther);
    struct SCase {
        int m_nAwaySecurity;
        int m_nCitySecurity;
        int m_nTarget;
    };
    for (const SCase c : {SCase{70, 60, kAwayArea}, SCase{60, 70, kOtherCityArea}, SCase{65, 65, kOtherCityArea}}) {
        SCOPED_TRACE(testing::Message() << c.m_nAwaySecurity << " " << c.m_nCitySecurity);
        ClearAllProposals();
        Area(kAwayArea).SetPublicOrder(c.m_nAwaySecurity);
        Area(kOtherCityArea).SetPublicOrder(c.m_nCitySecurity);
        ASSERT_TRUE(TryPropose(kSecurityDown));
        EXPECT_EQ(Param(3), c.m_nTarget);
    }
}

TEST_F(CSecurityDownTest, AFailedSabotageLowersSecurityByAbilityTwo)
{
    // A capable officer guards the area: the rating fails.
    CPersonData& guard = m_world.Officer(30, 500, kOther, kOtherCity);
    for (int n = 0; n < 5; ++n) guard.SetAbility(n, 100);
    Area(kOtherCityArea).SetPerson(500);
    Proposer().SetAbility(2, 70);
    ASSERT_EQ(Proposer().RateCommandAgainstAreaCity(&Area(kOtherCityArea)), 0);
    Pending(1, kSecurityDown, kProposer, kOtherCityArea);
    Execute(kSecurityDown);
    // 70 / 35 + 1 = 3.
    EXPECT_EQ(Area(kOtherCityArea).GetPublicOrder(), 57);
    EXPECT_EQ(Area(kOtherCityArea).GetValue1(), 500);
    EXPECT_EQ(LastShown().m_nMessageId, 20320);
    EXPECT_EQ(LastShown().m_params.m_numbers[0], 3);
    EXPECT_EQ(LastShown().m_params.m_numbers[1], 0);
    EXPECT_EQ(LastShown().m_params.m_numbers[2], 0);
}

TEST_F(CSecurityDownTest, AGreatSuccessDamagesEnduranceNeverBelowFiveHundred)
{
    Proposer().SetAbility(2, 100);
    ASSERT_EQ(m_pOtherCity->GetDurabilityCap(), 2000);
    struct SCase {
        int m_nEndurance;
        int m_nAfter;
    };
    // The damage is the smaller of 5 per cent of the cap (100) and the
    // endurance above 500; none below 500.
    for (const SCase c : {SCase{1000, 900}, SCase{550, 500}, SCase{499, 499}}) {
        SCOPED_TRACE(c.m_nEndurance);
        m_pOtherCity->SetMapObjectValue(c.m_nEndurance);
        Area(kOtherCityArea).SetPublicOrder(60);
        m_dialogs.Clear();
        // The rating's roll succeeds; the level word is value 1.
        ClearForcedRandomResults();
        QueueForcedRandomResult(0);
        QueueForcedRandomResult(0);
        ASSERT_EQ(Proposer().RateCommandAgainstAreaCity(&Area(kOtherCityArea)), 2);
        Pending(1, kSecurityDown, kProposer, kOtherCityArea);
        Execute(kSecurityDown);
        EXPECT_EQ(m_pOtherCity->GetObjectParam(), c.m_nAfter);
        EXPECT_LT(Area(kOtherCityArea).GetPublicOrder(), 60);
        ASSERT_FALSE(m_dialogs.Messages().empty());
        EXPECT_EQ(LastShown().m_nMessageId, c.m_nAfter != c.m_nEndurance ? 20334 : 20327);
        EXPECT_EQ(LastShown().m_params.m_numbers[2], c.m_nEndurance - c.m_nAfter);
    }
}

// --- BuyFood and SellFood ------------------------------------------------------------

class CFoodTradeTest : public CDomesticProposalTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CDomesticProposalTest::SetUp());
        // Trade amount (1 + 51) x 100 = 5200 (ability 2 is at least 1 with
        // its bonuses).
        Proposer().SetAbility(2, 0);
        Proposer().SetAbility(3, 51);
        ASSERT_EQ(Proposer().GetEffectiveAbility(2), 1);
        ASSERT_EQ(Proposer().GetEffectiveAbility(3), 51);
        m_pCity->SetSoldiers(3000);
        m_pCity->SetFood(1000);
        m_pCity->SetGold(10000);
    }
};

TEST_F(CFoodTradeTest, TheRateWindowIsTestedBeforeThePrice)
{
    struct SCase {
        int m_nRate;
        bool m_bBuy;
    };
    for (const SCase c : {SCase{0, false}, SCase{39, false}, SCase{40, true}, SCase{60, true}, SCase{61, false}}) {
        SCOPED_TRACE(c.m_nRate);
        ClearAllProposals();
        m_pCity->SetExchangeRate(c.m_nRate);
        ASSERT_EQ(TryPropose(kBuyFood), c.m_bBuy);
        if (!c.m_bBuy) continue;
        EXPECT_EQ(Param(3), kCity);
        EXPECT_EQ(Param(4), 5200);
        // The discount is ability 3 / 12 = 4 on the rate.
        EXPECT_EQ(Param(5), 52000 / (c.m_nRate + 4));
    }
    // Selling tests the window first too.
    m_pCity->SetGold(0);
    m_pCity->SetFood(50000);
    Proposer().SetAbility(2, 50);
    m_pCity->SetExchangeRate(0);
    ClearAllProposals();
    EXPECT_FALSE(TryPropose(kSellFood));
}

TEST_F(CFoodTradeTest, BuyingNeedsAnAbleTraderGoldRoomAndHungryTroops)
{
    m_pCity->SetExchangeRate(50);
    Proposer().SetAbility(3, 50);
    EXPECT_FALSE(TryPropose(kBuyFood));
    Proposer().SetAbility(3, 51);
    // 5200 x 10 / 50 + 2000 = 3040 gold needed.
    m_pCity->SetGold(3039);
    EXPECT_FALSE(TryPropose(kBuyFood));
    m_pCity->SetGold(3040);
    m_pCity->SetFood(3000);
    EXPECT_FALSE(TryPropose(kBuyFood));
    m_pCity->SetFood(2999);
    ASSERT_TRUE(TryPropose(kBuyFood));

    Execute(kBuyFood);
    EXPECT_EQ(m_pCity->GetGold(), 3040 - Param(5));
    EXPECT_EQ(m_pCity->GetFood(), 2999 + 5200);
    EXPECT_EQ(LastShown().m_nMessageId, 20344);
    EXPECT_EQ(LastShown().m_params.m_numbers[0], 5200);
    EXPECT_EQ(LastShown().m_params.m_numbers[1], Param(5));
    EXPECT_TRUE(m_presentation.CallsNamed("ShowEventPicture").empty());
}

TEST_F(CFoodTradeTest, SellingIsOnlyForCitiesBelowAThousandGold)
{
    // Trade amount 5200 is enough to sell.
    m_pCity->SetExchangeRate(40);
    m_pCity->SetFood(50000);
    m_pCity->SetGold(1000);
    EXPECT_FALSE(TryPropose(kSellFood));
    m_pCity->SetGold(999);
    ASSERT_TRUE(TryPropose(kSellFood));
    EXPECT_EQ(Param(4), 5200);
    EXPECT_EQ(Param(5), 5200 * 10 / 40);
    Execute(kSellFood);
    EXPECT_EQ(m_pCity->GetGold(), 999 + 1300);
    EXPECT_EQ(m_pCity->GetFood(), 50000 - 5200);
    EXPECT_EQ(LastShown().m_nMessageId, 20352);
}

} // namespace
