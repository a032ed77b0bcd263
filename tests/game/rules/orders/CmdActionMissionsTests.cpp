#include "game/rules/orders/CmdActionMissions.h"

#include "game/data/archive/UnionData.h"
#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/ItemData.h"
#include "game/data/records/LogData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/orders/CmdActionIssue.h"
#include "game/rules/orders/CmdActionKinds.h"
#include "game/rules/orders/CmdActionRegistry.h"
#include "game/rules/orders/CommandRatings.h"
#include "game/rules/orders/PendingDiplomacyReply.h"
#include "game/services/random/Random.h"
#include "tests/support/CmdActionWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using worldbuild::CCmdActionWorldTest;
using worldbuild::HexIdAt;
using worldbuild::SRuleCall;

constexpr int kThirdForce = 7;

class CCmdActionMissionsTest : public CCmdActionWorldTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CCmdActionWorldTest::SetUp());
        m_world.Force(kThirdForce);
        for (const int a : {kOwnForce, kOtherForce, kThirdForce}) {
            for (const int b : {kOwnForce, kOtherForce, kThirdForce}) Root().GetForce(a)->SetRelation(b, 100);
        }
        CityAt(kHomeCity).SetGold(2000);
        CityAt(kHomeCity).SetFood(2000);
    }

    // Prisoner n: a captive of force 5 (his home city 2) held in city 2.
    CPersonData& Prisoner(int n)
    {
        CPersonData& person = m_world.Officer(30 + n, 30 + n, kOtherForce, kOtherCity);
        person.SetStatus(person_status::kCaptive);
        return person;
    }

    CCmdActionDiplomacy* Diplomacy(OrderRequest request)
    {
        request.m_pTargetForce = &Other();
        request.m_pExecutor = &Officer();
        IssueOrderRequest(request, 1);
        return dynamic_cast<CCmdActionDiplomacy*>(OnlyAction(request.m_nKind));
    }

    CCmdActionStrategic* Strategy(int nKind, IGameData* pFirst, IGameData* pSecond = nullptr)
    {
        IssueTargetedOrder({nKind, &Officer(), pFirst, pSecond}, 1);
        return dynamic_cast<CCmdActionStrategic*>(OnlyAction(nKind));
    }

    // The mission's last day at hour 8: it arrives or stops.
    void Arrive(const CCmdAction& action)
    {
        At(kDay + std::max(action.GetDuration() - 1, 0), 8);
        RunDay();
    }

    // City 2's governor (loyalty 80) meets an unattended home strategy
    // that succeeds (rate 1); the governor.
    CPersonData& UnattendedHome()
    {
        CPersonData& governor = m_world.Officer(41, 41, kOtherForce, kOtherCity);
        governor.SetStatus(person_status::kGovernor);
        governor.SetAttachment(80);
        CityAt(kOtherCity).SetGovernorId(41);
        CCmdActionStrategic* const pAction = Strategy(11, &CityAt(kOtherCity));
        EXPECT_NE(pAction, nullptr);
        if (pAction) {
            pAction->SetSuccessRate(1);
            Arrive(*pAction);
        }
        EXPECT_EQ(OnlyAction(11), nullptr);
        return governor;
    }

    std::vector<SRuleCall> DialogCalls(const std::string& name) const
    {
        std::vector<SRuleCall> calls;
        for (const SRuleCall& call : m_dialogs.Calls()) {
            if (call.m_name == name) calls.push_back(call);
        }
        return calls;
    }
};

TEST_F(CCmdActionMissionsTest, ThePrisonerSweepKeepsOnlyPrisonersStillHeld)
{
    OrderRequest request;
    request.m_nKind = 8;
    request.m_prisoners.AppendToSharedList(&Prisoner(0));
    request.m_prisoners.AppendToSharedList(&Prisoner(1));
    CCmdActionDiplomacy* const pMission = Diplomacy(request);
    ASSERT_NE(pMission, nullptr);
    ASSERT_GT(pMission->GetRemaining(), 1);
    Prisoner(1).SetStatus(person_status::kOfficer);
    RunDay();
    qlib::ptr_list<CPersonData*> kept;
    ASSERT_EQ(pMission->GetPrisoners(kept), 1);
    EXPECT_EQ((*kept.begin())->GetPersonId(), 30);
    EXPECT_EQ(pMission->GetFinishedFlag(), 0);
    // The last one released: the mission fails with the kind's notice.
    Prisoner(0).SetStatus(person_status::kOfficer);
    At(kDay + 1, 8);
    RunDay();
    EXPECT_EQ(OnlyAction(8), nullptr);
    ASSERT_FALSE(m_dialogs.Messages().empty());
    EXPECT_EQ(m_dialogs.Messages().back().m_nMessageId, 11788);
    const CLogData* const pLog = Root().GetLog(m_world.World().GetLogRingPosition());
    EXPECT_EQ(pLog->GetKind(), 3);
    EXPECT_NE(pLog->GetFlags() & CLogData::kFlagMark, 0);
}

TEST_F(CCmdActionMissionsTest, AnAbortedMissionGivesItsGiftsBack)
{
    CItemData& item = *Root().GetItem(7);
    CItemData::SetHolder(&item, RulerOf(kOwnForce).GetPersonId(), 0, CItemData::kHeldByPerson, false);
    OrderRequest request;
    request.m_nKind = 4;
    request.m_nGiftGold = 300;
    request.m_nGiftFood = 200;
    request.m_pGiftItem = &item;
    CCmdActionDiplomacy* const pMission = Diplomacy(request);
    ASSERT_NE(pMission, nullptr);
    ASSERT_EQ(CityAt(kHomeCity).GetGold(), 1700);
    ASSERT_EQ(item.GetHolderPerson(), kOfficerId);
    pMission->SetAbortFlag(1);
    RunDay();
    EXPECT_EQ(OnlyAction(4), nullptr);
    EXPECT_EQ(CityAt(kHomeCity).GetGold(), 2000);
    EXPECT_EQ(CityAt(kHomeCity).GetFood(), 2000);
    EXPECT_EQ(item.GetHolderPerson(), RulerOf(kOwnForce).GetPersonId());
}

TEST_F(CCmdActionMissionsTest, GiftsAreGivenBackOnce)
{
    OrderRequest request;
    request.m_nKind = 4;
    request.m_nGiftGold = 300;
    CCmdActionDiplomacy* const pMission = Diplomacy(request);
    ASSERT_NE(pMission, nullptr);
    pMission->Abort();
    pMission->Abort();
    EXPECT_EQ(CityAt(kHomeCity).GetGold(), 2000);
}

TEST_F(CCmdActionMissionsTest, AnEnvoyWhoseForceIsGoneLeavesTheItemBehind)
{
    CItemData& item = *Root().GetItem(7);
    CItemData::SetHolder(&item, RulerOf(kOwnForce).GetPersonId(), 0, CItemData::kHeldByPerson, false);
    OrderRequest request;
    request.m_nKind = 4;
    request.m_pGiftItem = &item;
    ASSERT_NE(Diplomacy(request), nullptr);
    Own().SetRuler(0);
    RunDay();
    EXPECT_EQ(OnlyAction(4), nullptr);
    EXPECT_EQ(item.GetHolderKind(), CItemData::kHeldByNobody);
}

TEST_F(CCmdActionMissionsTest, OnlyAMissionThatConcernsThePlayerOpensTheReplyState)
{
    struct Case {
        int m_nPlayerForce;
        std::size_t m_nReplies;
    };
    for (const Case c : {Case{kOwnForce, 1}, Case{kOtherForce, 1}, Case{kThirdForce, 0}}) {
        TearDown();
        SetUp();
        m_world.SetPlayerForce(c.m_nPlayerForce);
        OrderRequest request;
        request.m_nKind = 7;
        CCmdActionDiplomacy* const pMission = Diplomacy(request);
        ASSERT_NE(pMission, nullptr);
        const std::uint32_t nBefore = Officer().GetAbilityExperience(3);
        Arrive(*pMission);
        EXPECT_EQ(OnlyAction(7), nullptr);
        EXPECT_EQ(DialogCalls("CTreatDiplomacyState").size(), c.m_nReplies) << "player " << c.m_nPlayerForce;
        EXPECT_EQ(Officer().GetAbilityExperience(3), nBefore + 10) << "outcome 2 whatever the answer";
        m_dialogs.Clear();
    }
}

// Between two computer forces the target force answers by its acceptance
// rule, on the terms the envoy carries.
TEST_F(CCmdActionMissionsTest, AnAutomaticAnswerIsTheTargetsAcceptanceOfTheTerms)
{
    for (const int nGold : {0, 1000}) {
        OrderRequest request;
        request.m_nKind = 4;
        request.m_nGiftGold = nGold;
        request.m_nGiftFood = 1000 - nGold;
        CCmdActionDiplomacy* const pMission = Diplomacy(request);
        ASSERT_NE(pMission, nullptr);
        const bool bAccepted = Other().EvaluateProposalAcceptance(&Officer(), &Own(), 4, nGold, 1000 - nGold, 0, 0, 0,
                                                                  0, 0, nullptr);
        EXPECT_EQ(ResolveDiplomacyAutomatically(*pMission), bAccepted) << "gold " << nGold;
        pMission->Finish();
        RunDay();
        Officer().SetLocation(worldbuild::kHomeCity, kHomeCity);
    }
}

TEST_F(CCmdActionMissionsTest, AnAllianceWithAnAlliedForceFailsOnTheWay)
{
    OrderRequest request;
    request.m_nKind = 5;
    request.m_nExtraValue = 12;
    request.m_nGiftGold = 100;
    CCmdActionDiplomacy* const pMission = Diplomacy(request);
    ASSERT_NE(pMission, nullptr);
    m_world.Force(kOwnForce).Alliance(kOtherForce, 12);
    RunDay();
    EXPECT_EQ(OnlyAction(5), nullptr);
    EXPECT_EQ(CityAt(kHomeCity).GetGold(), 2000) << "the gold came back";
    ASSERT_FALSE(m_dialogs.Messages().empty());
    EXPECT_EQ(m_dialogs.Messages().front().m_nMessageId, 11761);
}

TEST_F(CCmdActionMissionsTest, TheStrategyEffectConstants)
{
    struct Case {
        int m_nKind;
        strategy_effect::SConstants m_k;
    };
    auto k = [](std::initializer_list<int> v) {
        strategy_effect::SConstants c;
        int* const slots[] = {&c.A, &c.B, &c.C, &c.D, &c.E, &c.F, &c.G, &c.H, &c.I, &c.J, &c.K, &c.L};
        int n = 0;
        for (const int x : v) *slots[n++] = x;
        return c;
    };
    strategy_effect::SConstants placation = k({10, 5});
    placation.m_nGoldFloor = 1000;
    placation.m_nFoodFloor = 10000;
    const Case cases[] = {
        {10, k({9, 12, 1, 10, 8})},
        {11, k({4, 40, 15, 1, 8})},
        {12, k({4, 40, 15, 20, 1, 5})},
        {13, placation},
        {14, k({4, 3, 40, 10, 15, 0, 15, 1, 20, 20, 25, 5})},
    };
    for (const Case& c : cases) {
        const strategy_effect::SConstants& got = strategy_effect::GetConstants(c.m_nKind);
        const int a[] = {got.A, got.B, got.C, got.D, got.E, got.F, got.G, got.H, got.I, got.J, got.K, got.L,
                         got.m_nGoldFloor, got.m_nFoodFloor};
        const int b[] = {c.m_k.A, c.m_k.B, c.m_k.C, c.m_k.D, c.m_k.E, c.m_k.F, c.m_k.G, c.m_k.H, c.m_k.I,
                         c.m_k.J, c.m_k.K, c.m_k.L, c.m_k.m_nGoldFloor, c.m_k.m_nFoodFloor};
        EXPECT_TRUE(std::equal(std::begin(a), std::end(a), std::begin(b))) << "kind " << c.m_nKind;
    }
    EXPECT_EQ(strategy_effect::GetAchievementStep(13), 4);
    EXPECT_EQ(strategy_effect::GetAchievementStep(14), 3);
}

// A dual destruction sets the two forces against each other; only a plain
// success or a failure costs the agent's force its standing with the first.
TEST_F(CCmdActionMissionsTest, DualDestructionByOutcome)
{
    struct Case {
        int m_nRate;
        bool m_bTargetsDrop;
        int m_nOwnAfter;
    };
    for (const Case c : {Case{2, true, 100}, Case{1, true, 92}, Case{0, false, 92}}) {
        TearDown();
        SetUp();
        CCmdActionStrategic* const pAction = Strategy(10, &Other(), Root().GetForce(kThirdForce));
        ASSERT_NE(pAction, nullptr);
        pAction->SetSuccessRate(c.m_nRate);
        Arrive(*pAction);
        EXPECT_EQ(OnlyAction(10), nullptr);
        EXPECT_EQ(Other().GetRelation(kThirdForce) < 100, c.m_bTargetsDrop) << "rate " << c.m_nRate;
        if (c.m_bTargetsDrop) {
            EXPECT_LE(Other().GetRelation(kThirdForce), 90) << "at least D";
        }
        EXPECT_EQ(Own().GetRelation(kOtherForce), c.m_nOwnAfter) << "rate " << c.m_nRate;
    }
}

TEST_F(CCmdActionMissionsTest, EstrangeTakesLoyaltyDownToZero)
{
    CPersonData& target = m_world.Officer(41, 41, kOtherForce, kOtherCity);
    target.SetAttachment(3);
    CCmdActionStrategic* const pAction = Strategy(12, &target);
    ASSERT_NE(pAction, nullptr);
    pAction->SetSuccessRate(1);
    Arrive(*pAction);
    EXPECT_EQ(target.GetAttachment(), 0);
    EXPECT_EQ(Own().GetRelation(kOtherForce), 95) << "a plain success costs F";
}

TEST_F(CCmdActionMissionsTest, HiddenPoisonWithRate5LowersTheThirdValue)
{
    CAreaData& area = *Root().GetArea(kOtherCity);
    area.SetValue1(500);
    area.SetValue2(500);
    area.SetValue3(500);
    area.SetByteA(60);
    CCmdActionStrategic* const pAction = Strategy(14, &area);
    ASSERT_NE(pAction, nullptr);
    pAction->SetSuccessRate(5);
    Arrive(*pAction);
    EXPECT_EQ(area.GetValue1(), 500);
    EXPECT_EQ(area.GetValue2(), 500);
    EXPECT_LE(area.GetValue3(), 496) << "at least A";
    EXPECT_LE(area.GetPublicOrder(), 57) << "at least B";
}

TEST_F(CCmdActionMissionsTest, TheStrategyFormulasDrawNothingBelowTheirConstant)
{
    // An agent whose third ability is under C: (ability - C) / divisor is
    // negative, and the draw gives 0 without touching the generator.
    Officer().SetAbility(2, 10);
    CAreaData& area = *Root().GetArea(kOtherCity);
    area.SetByteA(60);
    const std::int32_t nSeed = GetRandomSeed();
    const SHiddenPoisonAmounts failure = ComputeHiddenPoisonAmounts(&area, &Officer(), 0);
    EXPECT_EQ(failure.m_nSecurityChange, 0);
    const SHiddenPoisonAmounts success = ComputeHiddenPoisonAmounts(&area, &Officer(), 1);
    EXPECT_EQ(success.m_nDevelopmentDrop, 4);
    EXPECT_EQ(success.m_nSecurityChange, -3);
    EXPECT_EQ(GetRandomSeed(), nSeed);
}

TEST_F(CCmdActionMissionsTest, AStrategyAgainstAForceThatBecameFriendlyFails)
{
    CPersonData& target = m_world.Officer(41, 41, kOtherForce, kOtherCity);
    ASSERT_NE(Strategy(12, &target), nullptr);
    m_world.Force(kOwnForce).Alliance(kOtherForce, 12);
    RunDay();
    EXPECT_EQ(OnlyAction(12), nullptr);
    ASSERT_FALSE(m_dialogs.Messages().empty());
    EXPECT_EQ(m_dialogs.Messages().front().m_nMessageId, 11826);
}

TEST_F(CCmdActionMissionsTest, UnattendedHomeWinsOverTheGovernor)
{
    // Force 5's ruler sits in a city of his own, away from city 2.
    m_world.City(4, kOtherForce, HexIdAt(25, 20));
    RulerOf(kOtherForce).SetHomeFoothold(worldbuild::kHomeCity, 4);
    CPersonData& governor = UnattendedHome();
    EXPECT_LE(governor.GetAttachment(), 76) << "at least A";
    EXPECT_EQ(Own().GetRelation(kOtherForce), 92);
}

TEST_F(CCmdActionMissionsTest, UnattendedHomeFailsAgainstTheRulersOwnSeat)
{
    CPersonData& governor = UnattendedHome();
    EXPECT_EQ(governor.GetAttachment(), 80);
    ASSERT_FALSE(m_dialogs.Messages().empty());
    EXPECT_EQ(m_dialogs.Messages().front().m_nMessageId, 11821);
}

TEST_F(CCmdActionMissionsTest, PlacationOfACityAreaHandsTheCityOver)
{
    // A second city with the ruler in it keeps the other force alive once
    // this one is handed over.
    constexpr int kOtherSecondCity = 4;
    m_world.City(kOtherSecondCity, kOtherForce, HexIdAt(20, 20));
    m_world.Area(kOtherSecondCity, kOtherSecondCity, HexIdAt(20, 20));
    RulerOf(kOtherForce).SetHomeFoothold(worldbuild::kHomeCity, kOtherSecondCity);
    RulerOf(kOtherForce).SetLocation(worldbuild::kHomeCity, kOtherSecondCity);
    CAreaData& area = *Root().GetArea(kOtherCity);
    area.SetPerson(99);
    area.SetAssignment(2, 1);
    area.SetFlags(0x10);
    CityAt(kOtherCity).SetGold(10);
    CCmdActionStrategic* const pAction = Strategy(13, &area);
    ASSERT_NE(pAction, nullptr);
    pAction->SetSuccessRate(1);
    Arrive(*pAction);
    EXPECT_EQ(OnlyAction(13), nullptr);
    EXPECT_EQ(CityAt(kOtherCity).GetDistrictId(), kOwnForce);
    EXPECT_EQ(CityAt(kOtherCity).GetGold(), std::min(1000, CityAt(kOtherCity).GetGoldCap()));
    EXPECT_EQ(area.GetPerson(), 0);
    EXPECT_EQ(area.GetAssignmentKind(), 0);
    EXPECT_EQ(area.GetFlags(), 0);
    ASSERT_TRUE(IsValidRecord(Root().GetForce(kOtherForce)));
    EXPECT_EQ(Own().GetRelation(kOtherForce), 90);
}

TEST_F(CCmdActionMissionsTest, PlacationOfOpenGroundTakesTheHexAndItsRing)
{
    const int nCentre = HexIdAt(18, 12);
    CAreaData& area = m_world.Area(5, kOtherCity, nCentre);
    CCmdActionStrategic* const pAction = Strategy(13, &area);
    ASSERT_NE(pAction, nullptr);
    pAction->SetSuccessRate(1);
    Arrive(*pAction);
    EXPECT_EQ(OnlyAction(13), nullptr);
    EXPECT_EQ(Hex(nCentre).GetForceId(), kOwnForce);
    EXPECT_EQ(Hex(HexIdAt(19, 12)).GetForceId(), kOwnForce);
    EXPECT_EQ(Hex(HexIdAt(21, 12)).GetForceId(), kOtherForce) << "beyond the ring";
    EXPECT_EQ(area.GetCityId(), kHomeCity) << "no city of force 3 within reach: the agent's home";
}

TEST_F(CCmdActionMissionsTest, RebelsAboutToBeAnnihilatedLeaveRoomForMore)
{
    CAreaData& area = *Root().GetArea(kOtherCity);
    Hex(HexIdAt(20, 11)).SetAreaId(kOtherCity);
    m_world.ForceArmyUnit(8, 51, kOtherHex);
    EXPECT_TRUE(HasRebelRoom(&area)) << "one rebel unit";
    CArmyUnitData& second = m_world.ForceArmyUnit(9, 48, HexIdAt(20, 11));
    EXPECT_FALSE(HasRebelRoom(&area)) << "two";
    Root().MarkArmyUnitForAnnihilation(&second);
    EXPECT_TRUE(HasRebelRoom(&area)) << "the second marked";
}

TEST_F(CCmdActionMissionsTest, TheRebelForceFollowsTheAgentsBondsWithTheRegion)
{
    // Personality 1 gives effect 84, personality 2 effect 87.
    m_world.Personality(1, 84, 1);
    m_world.Personality(2, 87, 1);
    CAreaData& area = *Root().GetArea(kOtherCity);
    struct Case {
        int m_nPersonality;
        int m_nState;
        int m_nForce;
    };
    const Case cases[] = {{0, 7, 51}, {1, 7, 47}, {1, 15, 51}, {2, 15, 50}};
    for (const Case& c : cases) {
        Officer().SetPersonality(0, c.m_nPersonality);
        CityAt(kOtherCity).SetStateId(c.m_nState);
        EXPECT_EQ(ChooseRebelForce(&Officer(), &area), c.m_nForce)
            << "personality " << c.m_nPersonality << " state " << c.m_nState;
    }
    // A person of the city with the same bond keeps the rebels apart.
    m_world.Officer(42, 42, kOtherForce, kOtherCity).SetPersonality(0, 2);
    EXPECT_EQ(ChooseRebelForce(&Officer(), &area), 51);
}

} // namespace
