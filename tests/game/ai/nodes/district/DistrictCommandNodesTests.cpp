#include "game/ai/nodes/district/DistrictCommandNodes.h"
#include "game/data/records/CmdAction.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/forces/FootholdValues.h"
#include "game/rules/orders/CmdActionRegistry.h"
#include "game/rules/orders/CmdActionRequests.h"
#include "game/rules/orders/PendingCommandScreens.h"
#include "tests/support/AiNodeTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace {

using vexa::kBehaviorTreeFailure;
using vexa::kBehaviorTreeSuccess;
using worldbuild::HexIdAt;

constexpr int kForce = 3;
constexpr int kCity = 1;
constexpr int kOtherCity = 2;

// District 3 of force 3 with cities 1 and 2 and officers 101..104 (person
// records 101..104), all at home in city 1, the district's seat; the
// district has 10 command points, city 1 trades at rate 20.
class CommandNodesTest : public testsupport::CAiNodeFixture {
protected:
    void SetUp() override
    {
        CAiNodeFixture::SetUp();
        m_world.ResetWorld(); // the order book the issued orders go to
        m_world.Force(kForce);
        m_pCity = &m_world.City(kCity, kForce, HexIdAt(30, 30));
        m_pOtherCity = &m_world.City(kOtherCity, kForce, HexIdAt(36, 30));
        m_pDistrict = Root().GetDistrict(kForce);
        m_pDistrict->SetPoints(10);
        m_pCity->SetExchangeRate(20);
        for (int n = 0; n < 4; ++n) m_officers[n] = &m_world.Officer(101 + n, 101 + n, kForce, kCity);
        // The district's seat is its head's home: city 1.
        Root().FindPerson(m_pDistrict->GetHead())->SetHomeFoothold(worldbuild::kHomeCity, kCity);
    }
    void TearDown() override
    {
        ClearCommandScreenTable();
        CAiNodeFixture::TearDown();
    }

    CGorvData& Root() const { return m_world.Root(); }
    CPersonData& Officer(int n) const { return *m_officers[static_cast<std::size_t>(n)]; }
    vexa::BehaviorTreeStatus RunAsDistrict(vexa::CBehaviorTreeNode& node)
    {
        return node.Execute(m_pInstance, m_pDistrict);
    }
    void PutPersons(const char* pszKey, std::initializer_list<CPersonData*> persons)
    {
        void* pList = nullptr;
        CreateHeapList(Key(pszKey), kHeapListPersons, m_pInstance, pList);
        ASSERT_NE(pList, nullptr);
        for (CPersonData* const pPerson : persons)
            static_cast<HeapPointerList*>(pList)->AppendToSharedList(pPerson);
    }
    static int ActionsOfKind(int nKind)
    {
        const CCmdActionRegistry* const pRegistry = GetOrderRegistry();
        int nCount = 0;
        if (pRegistry) {
            for (const CCmdAction* const pAction : pRegistry->GetActiveList())
                nCount += pAction->GetKind() == nKind;
        }
        return nCount;
    }

    // One post's set and remove nodes: the person takes the post for one
    // point; holding it already needs no point; without points another
    // person is refused and the post is not cleared; clearing costs one
    // point, and an empty post none.
    template <class TSet, class TRemove> void CheckPost(int (CCityData::*holder)() const)
    {
        const char* const pszName = TSet().GetName();
        m_pDistrict->SetPoints(1);
        SetPointer("City", m_pCity);
        SetPointer("Person", &Officer(2));
        auto& set = MakeNode<TSet>({KeyWord("City"), KeyWord("Person")});
        auto& remove = MakeNode<TRemove>({KeyWord("City"), 0});
        ASSERT_EQ(RunAsDistrict(set), kBehaviorTreeSuccess) << pszName;
        EXPECT_EQ((m_pCity->*holder)(), 103) << pszName;
        EXPECT_EQ(m_pDistrict->GetPoints(), 0) << pszName;
        EXPECT_EQ(RunAsDistrict(set), kBehaviorTreeSuccess) << pszName;
        SetPointer("Person", &Officer(3));
        EXPECT_EQ(RunAsDistrict(set), kBehaviorTreeFailure) << pszName;
        EXPECT_EQ(RunAsDistrict(remove), kBehaviorTreeFailure) << pszName;
        EXPECT_EQ((m_pCity->*holder)(), 103) << pszName;
        m_pDistrict->SetPoints(1);
        ASSERT_EQ(RunAsDistrict(remove), kBehaviorTreeSuccess) << pszName;
        EXPECT_EQ((m_pCity->*holder)(), 0) << pszName;
        EXPECT_EQ(RunAsDistrict(remove), kBehaviorTreeSuccess) << pszName;
        EXPECT_EQ(m_pDistrict->GetPoints(), 0) << pszName;
        // A city that is not valid: Success without a command.
        m_pDistrict->SetPoints(1);
        SetPointer("City", Root().GetCity(0));
        EXPECT_EQ(RunAsDistrict(set), kBehaviorTreeSuccess) << pszName;
        EXPECT_EQ(m_pDistrict->GetPoints(), 1) << pszName;
    }

    CCityData* m_pCity = nullptr;
    CCityData* m_pOtherCity = nullptr;
    CDistrictData* m_pDistrict = nullptr;
    std::array<CPersonData*, 4> m_officers{};
};

TEST_F(CommandNodesTest, EmployAndMoveIssueTheirOrdersOnlyForValidRecords)
{
    CPersonData& target = m_world.Person(120, 120, person_status::kUnaffiliated, 0);
    target.SetLocation(static_cast<int>(ELocationType::Area), kOtherCity);
    auto& employ = MakeNode<CCommandExecutionEmployNode>({KeyWord("Executor"), KeyWord("Target")});
    SetPointer("Executor", &Officer(0));
    EXPECT_EQ(RunAsDistrict(employ), kBehaviorTreeFailure);
    SetPointer("Target", Root().GetPersonAt(0));
    EXPECT_EQ(RunAsDistrict(employ), kBehaviorTreeFailure);
    EXPECT_EQ(ActionsOfKind(2), 0);
    SetPointer("Target", &target);
    ASSERT_EQ(RunAsDistrict(employ), kBehaviorTreeSuccess);
    EXPECT_EQ(ActionsOfKind(2), 1);

    auto& move = MakeNode<CCommandExecutionMoveNode>({KeyWord("From"), KeyWord("Person"), KeyWord("To")});
    SetPointer("From", m_pOtherCity); // he does not stand there
    SetPointer("Person", &Officer(1));
    SetPointer("To", m_pOtherCity);
    EXPECT_EQ(RunAsDistrict(move), kBehaviorTreeFailure);
    SetPointer("From", m_pCity);
    Officer(1).SetPersonFlags(CPersonData::kFlagEngaged);
    EXPECT_EQ(RunAsDistrict(move), kBehaviorTreeFailure);
    EXPECT_EQ(ActionsOfKind(1), 0);
    Officer(1).SetPersonFlags(0);
    ASSERT_EQ(RunAsDistrict(move), kBehaviorTreeSuccess);
    EXPECT_EQ(ActionsOfKind(1), 1);
}

// Force 3's groups before each case: designated 101; group 0 = 102, 103;
// group 1 = 104.
TEST_F(CommandNodesTest, GovernmentPlacesThePersonAndRebuildsTheGroups)
{
    struct Case {
        int nGroup;
        int nPersonRecord;
        int nDesignated;
        std::vector<int> group0;
        std::vector<int> group1;
    };
    const Case cases[] = {
        // Group 0 for the person already designated: he stays so and the
        // groups keep the others.
        {0, 101, 101, {102, 103}, {104}},
        // Group 0 for another: he becomes designated and leaves his group.
        {0, 103, 103, {102}, {104}},
        // Group 2 (index 1): to the end of that group.
        {2, 102, 101, {103}, {104, 102}},
        // The designated person moved into a group leaves the post empty.
        {1, 101, 0, {102, 103, 101}, {104}},
    };
    CForceData& force = m_world.Force(kForce);
    for (const Case& c : cases) {
        force.SetStrategist(101);
        for (int g = 0; g < CForceData::kGroupCount; ++g)
            for (int s = 0; s < CForceData::kGroupSlots; ++s) force.SetGroupPerson(g, s, 0);
        force.SetGroupPerson(0, 0, 102);
        force.SetGroupPerson(0, 1, 103);
        force.SetGroupPerson(1, 0, 104);
        SetPointer("District", m_pDistrict);
        SetPointer("Person", Root().GetPersonAt(c.nPersonRecord));
        auto& node =
            MakeNode<CCommandExecutionGovernmentNode>({KeyWord("District"), c.nGroup, KeyWord("Person")});
        ASSERT_EQ(RunAsDistrict(node), kBehaviorTreeSuccess) << c.nGroup << " " << c.nPersonRecord;
        EXPECT_EQ(force.GetStrategist(), c.nDesignated);
        for (const auto& [nGroup, expected] : {std::pair{0, c.group0}, {1, c.group1}}) {
            std::vector<int> held;
            for (int s = 0; s < CForceData::kGroupSlots; ++s)
                if (const int nId = force.GetGroupPerson(nGroup, s)) held.push_back(nId);
            EXPECT_EQ(held, expected)
                << "group " << nGroup << ", case " << c.nGroup << " " << c.nPersonRecord;
        }
    }
}

TEST_F(CommandNodesTest, GovernmentRefusesAGroupOutsideTheFiveAndAFullGroup)
{
    CForceData& force = m_world.Force(kForce);
    force.SetStrategist(101);
    for (int s = 0; s < CForceData::kGroupSlots; ++s) {
        m_world.Officer(110 + s, 110 + s, kForce, kCity);
        force.SetGroupPerson(2, s, 110 + s);
    }
    SetPointer("District", m_pDistrict);
    SetPointer("Person", &Officer(1));
    for (const int nGroup : {-1, 6, 3}) {
        auto& node =
            MakeNode<CCommandExecutionGovernmentNode>({KeyWord("District"), nGroup, KeyWord("Person")});
        EXPECT_EQ(RunAsDistrict(node), kBehaviorTreeFailure) << nGroup;
    }
    EXPECT_EQ(force.GetStrategist(), 101);
    EXPECT_EQ(force.GetGroupPerson(2, 6), 116);
}

class MerchantNodeTest : public CommandNodesTest {
protected:
    void SetUp() override
    {
        CommandNodesTest::SetUp();
        // City 1 trades as the city of the area it stands in.
        m_world.Area(1, kCity, m_pCity->GetHexId());
        ASSERT_EQ(m_pCity->GetCity(), m_pCity);
        m_pCity->SetGold(10000);
        m_pCity->SetFood(10000);
        for (int n = 0; n < 4; ++n) {
            Officer(n).SetAbility(2, 1);
            Officer(n).SetAbility(3, 0);
        }
        SetScreenCommandAvailable(ECommandScreenTest::HasCommandCandidates, m_pCity, true);
        SetScreenCandidates(ECommandScreenList::CityAvailablePersons, m_pCity, {&Officer(0), &Officer(1)});
        PutPersons("Merchants", {&Officer(2), &Officer(0), &Officer(1)});
        SetPointer("City", m_pCity);
    }
    CCommandExecutionMerchantNode& Node(int nMode)
    {
        return MakeNode<CCommandExecutionMerchantNode>(
            {KeyWord("City"), nMode, KeyWord("First"), KeyWord("Second"), KeyWord("Merchants")});
    }
};

// Mode 0, balances 95 and -50 at rate 20: wanted = min(95 / 20 x 10, 50) =
// 40, bought for 20 x 40 / 10 = 80 food, paid (800 + 10) / 20 = 40 gold.
TEST_F(MerchantNodeTest, BuysTheWantedAmountInIntegerStepsAtTheRate)
{
    SetInt("First", 95);
    SetInt("Second", -50);
    ASSERT_EQ(RunAsDistrict(Node(0)), kBehaviorTreeSuccess);
    EXPECT_EQ(m_pCity->GetFood(), 10080);
    EXPECT_EQ(m_pCity->GetGold(), 10000 - 40);
    EXPECT_EQ(m_pDistrict->GetPoints(), 9);
}

// Mode 1, balances -1000 and 1000 at rate 20: wanted = min(2000, 1000); each
// available merchant sells at most his own cap; officer 2 is not
// available; the district's command points stop the run.
TEST_F(MerchantNodeTest, SellsThroughAvailableMerchantsUntilCommandsRunOut)
{
    const int nCap = GetExchangeLimitOfPerson(&Officer(0));
    ASSERT_GT(nCap, 0);
    ASSERT_LT(3 * nCap, 1000);
    SetInt("First", -1000);
    SetInt("Second", 1000);
    ASSERT_EQ(RunAsDistrict(Node(1)), kBehaviorTreeSuccess);
    EXPECT_EQ(m_pCity->GetFood(), 10000 - 2 * nCap);
    EXPECT_EQ(m_pCity->GetGold(), 10000 + 2 * (nCap * 10 / 20));
    EXPECT_EQ(m_pDistrict->GetPoints(), 8);

    m_pDistrict->SetPoints(1);
    ASSERT_EQ(RunAsDistrict(Node(1)), kBehaviorTreeSuccess);
    EXPECT_EQ(m_pCity->GetFood(), 10000 - 3 * nCap);
    EXPECT_EQ(m_pDistrict->GetPoints(), 0);
}

TEST_F(MerchantNodeTest, RefusesWhatCannotTrade)
{
    auto* const pMerchants = static_cast<HeapPointerList*>(GetPointer("Merchants"));
    CGateData& gate = m_world.Gate(1, HexIdAt(50, 50));
    const struct {
        const char* pszWhat;
        std::function<void()> prepare;
        int nMode;
    } cases[] = {
        {"a gate", [&] { SetPointer("City", &gate); }, 0},
        // A rate of 0 would divide by zero.
        {"rate 0", [&] { m_pCity->SetExchangeRate(0); }, 0},
        {"no candidates",
         [&] { SetScreenCommandAvailable(ECommandScreenTest::HasCommandCandidates, m_pCity, false); }, 0},
        {"empty list", [&] { pMerchants->ClearSharedList(); }, 0},
        {"buying with food to spare", [&] { SetInt("Second", 5); }, 0},
        {"selling with gold to spare", [&] { SetInt("First", 5); }, 1},
    };
    for (const auto& c : cases) {
        SetPointer("City", m_pCity);
        m_pCity->SetExchangeRate(20);
        SetScreenCommandAvailable(ECommandScreenTest::HasCommandCandidates, m_pCity, true);
        if (pMerchants->IsEmpty()) pMerchants->AppendToSharedList(&Officer(0));
        SetInt("First", 95);
        SetInt("Second", -50);
        c.prepare();
        EXPECT_EQ(RunAsDistrict(Node(c.nMode)), kBehaviorTreeFailure) << c.pszWhat;
        EXPECT_EQ(m_pCity->GetFood(), 10000) << c.pszWhat;
    }
    // A four-word block never reads the person list.
    SetPointer("City", m_pCity);
    m_pCity->SetExchangeRate(20);
    SetInt("First", 95);
    SetInt("Second", -50);
    auto& four =
        MakeNode<CCommandExecutionMerchantNode>({KeyWord("City"), 0, KeyWord("First"), KeyWord("Second")});
    EXPECT_EQ(four.GetParam(4), 0);
    EXPECT_EQ(RunAsDistrict(four), kBehaviorTreeFailure);
    EXPECT_EQ(m_pCity->GetFood(), 10000);
}

TEST_F(CommandNodesTest, PrizeRewardsOnePersonPerHundredOfTheCappedBudget)
{
    struct Case {
        std::int32_t nBudget;
        int nGold;
        int nRewarded;
    };
    const Case cases[] = {{250, 1000, 2}, {100, 1000, 0}, {1000, 250, 2}, {101, 1000, 1}};
    PutPersons("Persons", {&Officer(0), &Officer(1), &Officer(2)});
    auto& node = MakeNode<CCommandExecutionPrizeNode>({KeyWord("Persons"), KeyWord("Budget")});
    // The seat is the head's home city: city 1.
    CFootholdData* const pSeat = m_pDistrict->GetSeatFoothold();
    ASSERT_NE(pSeat, nullptr);
    EXPECT_EQ(RunAsDistrict(node), kBehaviorTreeFailure) << "no budget";
    for (const Case& c : cases) {
        for (int n = 0; n < 3; ++n) Officer(n).SetPersonFlags(0);
        pSeat->SetGold(c.nGold);
        SetInt("Budget", c.nBudget);
        EXPECT_EQ(RunAsDistrict(node), c.nRewarded > 0 ? kBehaviorTreeSuccess : kBehaviorTreeFailure)
            << c.nBudget;
        for (int n = 0; n < 3; ++n) {
            EXPECT_EQ((Officer(n).GetPersonFlags() & immediate_command::kFlagRewarded) != 0, n < c.nRewarded)
                << c.nBudget << " person " << n;
        }
        EXPECT_EQ(pSeat->GetGold(), c.nGold - 100 * c.nRewarded) << c.nBudget;
    }
}

TEST_F(CommandNodesTest, DomesticOfficerSetAndRemove)
{
    CAreaData& area = m_world.Area(5, kCity, HexIdAt(32, 32));
    SetPointer("Area", &area);
    SetPointer("Person", &Officer(1));
    auto& set = MakeNode<CDomesticOfficerSetNode>({KeyWord("Area"), KeyWord("Person"), KeyWord("Value")});
    // No value, or a value of 0.
    EXPECT_EQ(RunAsDistrict(set), kBehaviorTreeFailure);
    SetInt("Value", 0);
    EXPECT_EQ(RunAsDistrict(set), kBehaviorTreeFailure);
    // A block of two words has no value key.
    auto& twoWords = MakeNode<CDomesticOfficerSetNode>({KeyWord("Area"), KeyWord("Person")});
    EXPECT_EQ(RunAsDistrict(twoWords), kBehaviorTreeFailure);

    SetInt("Value", 2);
    ASSERT_EQ(RunAsDistrict(set), kBehaviorTreeSuccess);
    EXPECT_EQ(area.GetPerson(), 102);
    EXPECT_EQ(area.GetAssignmentKind(), 2);
    EXPECT_EQ(m_pDistrict->GetPoints(), 9);
    // The same assignment again: Success without a command, even without
    // points.
    m_pDistrict->SetPoints(0);
    EXPECT_EQ(RunAsDistrict(set), kBehaviorTreeSuccess);
    SetInt("Value", 3);
    EXPECT_EQ(RunAsDistrict(set), kBehaviorTreeFailure);
    EXPECT_EQ(area.GetAssignmentKind(), 2);

    auto& remove = MakeNode<CDomesticOfficerRemoveNode>({KeyWord("Area"), 0});
    EXPECT_EQ(RunAsDistrict(remove), kBehaviorTreeFailure);
    EXPECT_EQ(area.GetPerson(), 102);
    m_pDistrict->SetPoints(5);
    ASSERT_EQ(RunAsDistrict(remove), kBehaviorTreeSuccess);
    EXPECT_EQ(area.GetPerson(), 0);
    EXPECT_EQ(m_pDistrict->GetPoints(), 4);
    // Nobody assigned: Success, nothing spent.
    ASSERT_EQ(RunAsDistrict(remove), kBehaviorTreeSuccess);
    EXPECT_EQ(m_pDistrict->GetPoints(), 4);
}

TEST_F(CommandNodesTest, CityPostOfficersSetAndRemove)
{
    CheckPost<CRecruitOfficerSetNode, CRecruitOfficerRemoveNode>(&CCityData::GetFirstPostHolder);
    CheckPost<CTrainingOfficerSetNode, CTrainingOfficerRemoveNode>(&CCityData::GetSecondPostHolder);
}

} // namespace
