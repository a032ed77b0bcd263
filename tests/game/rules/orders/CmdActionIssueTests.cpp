#include "game/rules/orders/CmdActionIssue.h"

#include "game/data/archive/UnionData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/ItemData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/orders/CmdActionKinds.h"
#include "game/rules/orders/CmdActionRegistry.h"
#include "game/rules/orders/CommandForecast.h"
#include "game/services/baselib/GameAllocation.h"
#include "tests/support/CmdActionWorld.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using worldbuild::CCmdActionWorldTest;
using worldbuild::HexIdAt;

class CCmdActionIssueTest : public CCmdActionWorldTest {
protected:
    // Person records 30.. are the prisoners: captives of force 5 whose home
    // is city 2, held in it.
    CPersonData& Prisoner(int n)
    {
        CPersonData& person = m_world.Officer(30 + n, 30 + n, kOtherForce, kOtherCity);
        person.SetStatus(person_status::kCaptive);
        return person;
    }

    OrderRequest Diplomacy(int nKind)
    {
        OrderRequest request;
        request.m_nKind = nKind;
        request.m_pTargetForce = &Other();
        request.m_pExecutor = &Officer();
        return request;
    }

    // Fills the registry to its last free id.
    void FillRegistry()
    {
        CCmdActionRegistry& registry = *Root().GetOrderRegistry();
        while (registry.GetFreeHead() < CCmdActionRegistry::kEndOfChain)
            ASSERT_TRUE(registry.Register(GameNew<CCmdActionSearch>()));
    }
};

// Which requests may be issued; the screens enable their buttons by the
// same tests.
TEST_F(CCmdActionIssueTest, DiplomacyRequestCompletenessByKindAndGift)
{
    CItemData& item = *Root().GetItem(7);
    CItemData::SetHolder(&item, kOfficerId, 0, CItemData::kHeldByPerson, false);
    struct Case {
        const char* m_pszName;
        int m_nKind;
        int m_nGold;
        int m_nFood;
        bool m_bItem;
        int m_nExtra;
        int m_nPrisoners;
        bool m_bFoothold;
        bool m_bComplete;
    };
    const Case cases[] = {
        {"goodwill without a gift", 4, 0, 0, false, 0, 0, false, false},
        {"goodwill with gold", 4, 100, 0, false, 0, 0, false, true},
        {"goodwill with food", 4, 0, 50, false, 0, 0, false, true},
        {"goodwill with an item", 4, 0, 0, true, 0, 0, false, true},
        {"alliance without a term", 5, 100, 0, false, 0, 0, false, false},
        {"alliance with a term and a gift", 5, 100, 0, false, 12, 0, false, true},
        {"alliance with a term only", 5, 0, 0, false, 12, 0, false, false},
        {"annul needs nothing", 6, 0, 0, false, 0, 0, false, true},
        {"surrender demand needs nothing", 7, 0, 0, false, 0, 0, false, true},
        {"prisoner return without prisoners", 8, 0, 0, false, 0, 0, false, false},
        {"prisoner return with three", 8, 0, 0, false, 0, 3, false, true},
        {"prisoner return with four", 8, 0, 0, false, 0, 4, false, false},
        {"attack request without a foothold", 9, 100, 0, false, 0, 0, false, false},
        {"attack request with a foothold and a gift", 9, 100, 0, false, 0, 0, true, true},
        {"attack request without a gift", 9, 0, 0, false, 0, 0, true, false},
        {"kind 3 is no diplomacy", 3, 100, 0, false, 0, 0, false, false},
        {"kind 10 is no diplomacy", 10, 100, 0, false, 0, 0, false, false},
    };
    for (const Case& c : cases) {
        OrderRequest request = Diplomacy(c.m_nKind);
        request.m_nGiftGold = c.m_nGold;
        request.m_nGiftFood = c.m_nFood;
        request.m_pGiftItem = c.m_bItem ? &item : nullptr;
        request.m_nExtraValue = c.m_nExtra;
        for (int n = 0; n < c.m_nPrisoners; ++n) request.m_prisoners.AppendToSharedList(&Prisoner(n));
        request.m_pFoothold = c.m_bFoothold ? &CityAt(kOtherCity) : nullptr;
        EXPECT_EQ(IsOrderRequestComplete(request), c.m_bComplete) << c.m_pszName;
    }
}

TEST_F(CCmdActionIssueTest, AnExecutorAwayFromHomeOrATargetNotValidMakesARequestIncomplete)
{
    OrderRequest annul = Diplomacy(6);
    EXPECT_TRUE(IsOrderRequestComplete(annul));
    Officer().SetLocation(worldbuild::kHomeCity, kSecondCity);
    EXPECT_FALSE(IsOrderRequestComplete(annul)) << "away from home";
    EmployOrderRequest employ{&RulerOf(kOtherForce), &Officer()};
    EXPECT_FALSE(IsBasicOrderRequestComplete(employ));
    Officer().SetLocation(worldbuild::kHomeCity, kHomeCity);
    EXPECT_TRUE(IsBasicOrderRequestComplete(employ));
    employ.m_pTarget = Root().FindPerson(0);
    EXPECT_FALSE(IsBasicOrderRequestComplete(employ));
}

TEST_F(CCmdActionIssueTest, AnAreaIsSearchedOnlyOnTheExecutorsOwnGround)
{
    AreaOrderRequest request{Root().GetArea(kSecondCity), &Officer()};
    EXPECT_TRUE(IsAreaOrderRequestComplete(request));
    request.m_pArea = Root().GetArea(kOtherCity);
    EXPECT_FALSE(IsAreaOrderRequestComplete(request));
}

TEST_F(CCmdActionIssueTest, StrategyRequestsNeedTheTargetsOfTheirKind)
{
    struct Case {
        int m_nKind;
        IGameData* m_pFirst;
        IGameData* m_pSecond;
        bool m_bComplete;
    };
    const Case cases[] = {
        {10, &Other(), &Own(), true},
        {10, &Other(), nullptr, false},
        {11, &CityAt(kOtherCity), nullptr, true},
        {11, &Other(), nullptr, false},
        {12, &RulerOf(kOtherForce), nullptr, true},
        {13, Root().GetArea(kOtherCity), nullptr, true},
        {14, Root().GetArea(0), nullptr, false},
        {9, &Other(), nullptr, false},
    };
    for (const Case& c : cases) {
        const TargetedOrderRequest request{c.m_nKind, &Officer(), c.m_pFirst, c.m_pSecond};
        EXPECT_EQ(IsTargetedOrderRequestComplete(request), c.m_bComplete) << "kind " << c.m_nKind;
    }
}

TEST_F(CCmdActionIssueTest, AMoveToTheFootholdTheFirstPersonStandsInIssuesNothing)
{
    MoveOrderRequest request;
    request.m_persons.AppendToSharedList(&Officer());
    request.m_nStartHexId = kHomeHex;
    request.m_pDestination = &CityAt(kHomeCity);
    ASSERT_TRUE(IsMoveOrderRequestComplete(request));
    IssueMovePersonOrder(request, 1);
    EXPECT_TRUE(Actions().empty());
}

TEST_F(CCmdActionIssueTest, AMoveSetsOutEveryPersonAlongARouteToTheDestination)
{
    CPersonData& second = m_world.Officer(11, 11, kOwnForce, kHomeCity);
    MoveOrderRequest request;
    request.m_persons.AppendToSharedList(&Officer());
    request.m_persons.AppendToSharedList(&second);
    request.m_nStartHexId = kHomeHex;
    request.m_pDestination = &CityAt(kSecondCity);
    IssueMovePersonOrder(request, 1);
    auto* const pMove = dynamic_cast<CCmdActionMovePerson*>(OnlyAction(1));
    ASSERT_NE(pMove, nullptr);
    EXPECT_EQ(pMove->GetMembers().Size(), 2u);
    EXPECT_EQ(pMove->GetFootholdId(), kHomeCity);
    EXPECT_EQ(pMove->GetDistrictId(), kOwnForce);
    EXPECT_EQ(pMove->GetStartHexId(), kHomeHex);
    EXPECT_EQ(pMove->GetPlayerFlag(), 1);
    ASSERT_NE(pMove->GetTargetHex(), nullptr);
    EXPECT_EQ(pMove->GetTargetHex()->GetId(), kSecondHex);
    EXPECT_GT(pMove->GetRouteLength(), 1);
    for (const CPersonData* pPerson : {&Officer(), &second}) {
        EXPECT_TRUE(pPerson->IsEngaged());
        EXPECT_EQ(pPerson->GetLocationType(), ELocationType::Area);
        EXPECT_EQ(pPerson->GetCmdAction(), pMove);
    }
    EXPECT_EQ(m_presentation.CallsNamed("RefreshMainGameLayout").size(), 1u);
    // A person already travelling with a move cannot be sent again.
    EXPECT_FALSE(IsMoveOrderRequestComplete(request));
}

TEST_F(CCmdActionIssueTest, ALeaderWithHisUnitOnTheMapCannotBeMoved)
{
    m_world.ArmyUnit(4, kOfficerId, HexIdAt(11, 10));
    Officer().SetLocation(static_cast<int>(ELocationType::ArmyUnit), 4);
    MoveOrderRequest request;
    request.m_persons.AppendToSharedList(&Officer());
    request.m_nStartHexId = kHomeHex;
    request.m_pDestination = &CityAt(kSecondCity);
    EXPECT_FALSE(IsMoveOrderRequestComplete(request));
}

TEST_F(CCmdActionIssueTest, DisappearNeedsDaysAndAPersonWithoutAnAction)
{
    IssueDisappearOrder({&Officer(), 0}, 0);
    EXPECT_TRUE(Actions().empty()) << "0 days";
    const int nLocation = Officer().GetLocationCode();
    IssueDisappearOrder({&Officer(), 3}, 0);
    auto* const pGone = dynamic_cast<CCmdActionDisappear*>(OnlyAction(16));
    ASSERT_NE(pGone, nullptr);
    EXPECT_EQ(pGone->GetReturnLocation(), nLocation);
    EXPECT_EQ(pGone->GetDuration(), 3);
    EXPECT_EQ(pGone->GetStayHexId(), kHomeHex);
    EXPECT_EQ(Officer().GetLocationType(), ELocationType::Area);
    IssueDisappearOrder({&Officer(), 5}, 0);
    EXPECT_EQ(Actions().size(), 1u) << "already on an action";
}

TEST_F(CCmdActionIssueTest, WithAFullRegistryNothingIsIssuedAndNothingPaid)
{
    ASSERT_NO_FATAL_FAILURE(FillRegistry());
    const std::size_t nBefore = Actions().size();
    CityAt(kHomeCity).SetGold(5000);
    IssueEmployOrder({&RulerOf(kOtherForce), &Officer()}, 1);
    IssueTargetedOrder({12, &Officer(), &RulerOf(kOtherForce), nullptr}, 1);
    OrderRequest goodwill = Diplomacy(4);
    goodwill.m_nGiftGold = 300;
    IssueOrderRequest(goodwill, 1);
    EXPECT_EQ(Actions().size(), nBefore);
    EXPECT_EQ(DistrictOf(kOwnForce).GetPoints(), 10);
    EXPECT_EQ(CityAt(kHomeCity).GetGold(), 5000);
    EXPECT_FALSE(Officer().IsEngaged());
}

TEST_F(CCmdActionIssueTest, TheIssueTimeRateIsKeptOnlyWhenTheStrategistNeverErs)
{
    struct Case {
        int m_nAbility;
        bool m_bKept;
    };
    for (const Case c : {Case{99, false}, Case{100, true}}) {
        Strategist(c.m_nAbility);
        ASSERT_EQ(Own().GetStrategistRate() == 100, c.m_bKept);
        CPersonData& agent = m_world.Officer(12, 12, kOwnForce, kHomeCity);
        IssueTargetedOrder({12, &agent, &RulerOf(kOtherForce), nullptr}, 1);
        CCmdAction* const pAction = OnlyAction(12);
        ASSERT_NE(pAction, nullptr);
        const std::int32_t nComputed =
            EvaluateCommandForecast(&Own(), 12, nullptr, 12, RulerOf(kOtherForce).GetPersonId(), 0).m_nValue;
        EXPECT_EQ(pAction->GetSuccessRate(), c.m_bKept ? nComputed : -1) << "ability " << c.m_nAbility;
        EXPECT_NE(nComputed, -1);
        pAction->Finish();
        RunDay();
        agent.SetLocation(worldbuild::kHomeCity, kHomeCity);
    }
}

TEST_F(CCmdActionIssueTest, AStrategyCostsAPointAndTheKindsGold)
{
    struct Case {
        int m_nKind;
        int m_nGold;
    };
    const Case cases[] = {{10, 500}, {11, 500}, {12, 300}, {13, 500}, {14, 200}};
    for (const Case& c : cases) EXPECT_EQ(cmd_issue::GetStrategyGoldCost(c.m_nKind), c.m_nGold);
    CityAt(kHomeCity).SetGold(1000);
    IssueTargetedOrder({14, &Officer(), Root().GetArea(kOtherCity), nullptr}, 1);
    auto* const pAction = dynamic_cast<CCmdActionStrategic*>(OnlyAction(14));
    ASSERT_NE(pAction, nullptr);
    EXPECT_EQ(CityAt(kHomeCity).GetGold(), 800);
    EXPECT_EQ(DistrictOf(kOwnForce).GetPoints(), 9);
    EXPECT_EQ(pAction->GetTargetForceId(), kOtherForce);
    EXPECT_EQ(pAction->GetHomeForceId(), kOwnForce);
    EXPECT_EQ(pAction->GetStayHexId(), kOtherHex);
    EXPECT_GT(pAction->GetDuration(), 0);
}

TEST_F(CCmdActionIssueTest, TheEnvoyCarriesWhatTheRulersSeatCouldGive)
{
    CityAt(kHomeCity).SetGold(250);
    CityAt(kHomeCity).SetFood(1000);
    CItemData& item = *Root().GetItem(7);
    CItemData::SetHolder(&item, RulerOf(kOwnForce).GetPersonId(), 0, CItemData::kHeldByPerson, false);
    OrderRequest goodwill = Diplomacy(4);
    goodwill.m_nGiftGold = 400;
    goodwill.m_nGiftFood = 300;
    goodwill.m_pGiftItem = &item;
    goodwill.m_nExtraValue = 0x1234;
    IssueOrderRequest(goodwill, 1);
    auto* const pAction = dynamic_cast<CCmdActionDiplomacy*>(OnlyAction(4));
    ASSERT_NE(pAction, nullptr);
    EXPECT_EQ(pAction->GetGiftGold(), 250) << "only what the stock held";
    EXPECT_EQ(pAction->GetGiftFood(), 300);
    EXPECT_EQ(CityAt(kHomeCity).GetGold(), 0);
    EXPECT_EQ(CityAt(kHomeCity).GetFood(), 700);
    EXPECT_EQ(pAction->GetGiftItemId(), 7);
    EXPECT_EQ(item.GetHolderPerson(), kOfficerId);
    EXPECT_EQ(pAction->GetExtraByte(), 0x34);
    EXPECT_EQ(pAction->GetTargetForceId(), kOtherForce);
    EXPECT_EQ(pAction->GetStayHexId(), kOtherHex);
    EXPECT_EQ(pAction->GetDuration(), Root().GetFootholdDistance(kHomeCity, kOtherCity));
    EXPECT_EQ(DistrictOf(kOwnForce).GetPoints(), 9);
}

TEST_F(CCmdActionIssueTest, AGovernorWhoSetsOutLeavesHisFootholdANewGovernor)
{
    CityAt(kHomeCity).SetGovernorId(kOfficerId);
    Officer().SetStatus(person_status::kGovernor);
    IssueEmployOrder({&RulerOf(kOtherForce), &Officer()}, 1);
    ASSERT_NE(OnlyAction(2), nullptr);
    EXPECT_NE(CityAt(kHomeCity).GetGovernorId(), kOfficerId);
}

TEST_F(CCmdActionIssueTest, CommandPointsStayWithin0And200)
{
    struct Case {
        int m_nPoints;
        int m_nDelta;
        int m_nAfter;
    };
    const Case cases[] = {{0, -1, 0}, {5, -3, 2}, {199, 5, 200}, {200, 0, 200}, {1, -300, 0}};
    for (const Case& c : cases) {
        DistrictOf(kOwnForce).SetPoints(c.m_nPoints);
        ChangeCommandPoints(&DistrictOf(kOwnForce), c.m_nDelta);
        EXPECT_EQ(DistrictOf(kOwnForce).GetPoints(), c.m_nAfter) << c.m_nPoints << " + " << c.m_nDelta;
    }
    DistrictOf(kOwnForce).SetPoints(0);
    IssueEmployOrder({&RulerOf(kOtherForce), &Officer()}, 1);
    EXPECT_EQ(DistrictOf(kOwnForce).GetPoints(), 0);
}

TEST_F(CCmdActionIssueTest, SendingPersonsHomeBuildsAReturnWithItsRoute)
{
    Officer().SetLocation(worldbuild::kHomeCity, kSecondCity);
    qlib::ptr_list<CPersonData*> persons;
    persons.AppendToSharedList(&Officer());
    CCmdAction* const pReturn = SendPersonsHome(persons, 1);
    ASSERT_NE(pReturn, nullptr);
    EXPECT_EQ(pReturn->GetKind(), CCmdAction::kReturnKind);
    EXPECT_EQ(pReturn->GetStartHexId(), kSecondHex);
    EXPECT_EQ(pReturn->GetTargetHex()->GetId(), kHomeHex);
    EXPECT_GT(pReturn->GetRouteLength(), 1);
    EXPECT_EQ(pReturn->GetPlayerFlag(), 1);
    EXPECT_EQ(SendPersonsHome(qlib::ptr_list<CPersonData*>(), 1), nullptr);
}

} // namespace
