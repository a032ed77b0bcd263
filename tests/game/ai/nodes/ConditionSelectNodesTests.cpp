#include "game/ai/planning/AiEvaluations.h"
#include "game/ai/nodes/ConditionSelectNodes.h"
#include "game/data/archive/WorldData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/ItemData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/TroopsData.h"
#include "game/data/world/ProposalTerms.h"
#include "game/rules/persons/PersonServices.h"
#include "tests/support/AiNodeTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using vexa::kBehaviorTreeFailure;
using vexa::kBehaviorTreeSuccess;
using worldbuild::HexIdAt;

// Force 3 sends envoy 30 from its ruler's home city 1; force 4 owns city 2.
class ConditionNodeTest : public testsupport::CAiNodeFixture {
protected:
    void SetUp() override
    {
        CAiNodeFixture::SetUp();
        m_world.Force(3);
        m_world.Force(4);
        m_pSeat = &m_world.City(1, 3, HexIdAt(10, 10));
        m_pOther = &m_world.City(2, 4, HexIdAt(30, 10));
        // Large cities: their stocks hold what the tests put in them.
        m_pSeat->SetCitySize(4);
        m_pOther->SetCitySize(4);
        Root().FindPerson(worldbuild::kRulerIdBase + 3)->SetHomeFoothold(worldbuild::kHomeCity, 1);
        m_pEnvoy = &m_world.Person(30, 30, person_status::kOfficer, 3);
        m_pEnvoy->SetAbility(3, 70);
        SetPointer("Envoy", m_pEnvoy);
        SetPointer("Target", &m_world.Force(4).Record());
    }

    CGorvData& Root() const { return m_world.Root(); }
    CForceData& Sender() const { return *Root().GetForce(3); }
    CForceData& Receiver() const { return *Root().GetForce(4); }
    std::int32_t IntOr(const char* pszName, std::int32_t nDefault) const
    {
        std::int32_t nValue = nDefault;
        return GetInt(pszName, nValue) ? nValue : nDefault;
    }
    // Item nId of a grade held by the person, given away only with bGive.
    CItemData& Item(int nId, int nHolder, int nGrade, bool bGive, int nType = 0, int nCategory = 0)
    {
        CItemData& item = *Root().GetItem(nId);
        EXPECT_TRUE(CItemData::SetHolder(&item, nHolder, 0, CItemData::kHeldByPerson, false));
        item.SetGrade(nGrade);
        item.SetByteE(bGive ? CItemData::kGiveFlag : 0);
        item.SetTypeAndCategory(nType, nCategory);
        return item;
    }
    vexa::BehaviorTreeStatus RunWith(vexa::CBehaviorTreeNode& node, void* pAgent)
    {
        return node.Execute(m_pInstance, pAgent);
    }

    CCityData* m_pSeat = nullptr;
    CCityData* m_pOther = nullptr;
    CPersonData* m_pEnvoy = nullptr;
};

TEST_F(ConditionNodeTest, AttackRequestsAreMadeOnlyToThePlayer)
{
    const int nRuler = worldbuild::kRulerIdBase + 3;
    m_pSeat->SetGold(100000);
    m_pSeat->SetFood(40000);
    m_pOther->SetGold(90000);
    m_pOther->SetFood(90000);
    SetPointer("Priced", m_pOther);
    const std::int32_t nRequired = ProposalTermCityGap(&Sender(), m_pEnvoy, &Receiver(), m_pOther);
    ASSERT_GT(nRequired, 0);
    auto& node = MakeNode<CAttackRequestSuccessConditionNode>({KeyWord("Target"), KeyWord("Envoy"), KeyWord("Kind"),
                                                               KeyWord("Offer"), KeyWord("Priced"), KeyWord("Reserve"),
                                                               KeyWord("SecondReserve")});
    SetInt("Kind", 0);
    m_world.SetPlayerForce(5);
    EXPECT_EQ(Run(node), kBehaviorTreeFailure) << "force 4 is not the player's";
    m_world.SetPlayerForce(4);

    // Kind 0: the requirement, while the reserve stays untouched.
    SetInt("Reserve", 100000 - nRequired - 1);
    EXPECT_EQ(Run(node), kBehaviorTreeSuccess);
    EXPECT_EQ(IntOr("Offer", -1), nRequired);
    SetInt("Reserve", 100000 - nRequired);
    EXPECT_EQ(Run(node), kBehaviorTreeFailure) << "the reserve would be touched";
    SetInt("Reserve", 0);
    m_pOther->SetGold(nRequired - 1);
    EXPECT_EQ(Run(node), kBehaviorTreeFailure) << "the player's footholds hold less than the requirement";
    m_pOther->SetGold(90000);

    // Kind 1: R x (value / 10) of the second stock.
    SetInt("Kind", 1);
    SForceOptionScores scores;
    EvaluateForceOptionScores(&Sender(), scores, true, &Receiver());
    const std::int32_t nAmount = kSecondStockOfferDivisor * (scores.m_anValues[1] / 10);
    ASSERT_GE(scores.m_anValues[1], nRequired) << "the fixture's second stock covers the requirement";
    SetInt("SecondReserve", 40000 - nAmount - 1);
    EXPECT_EQ(Run(node), kBehaviorTreeSuccess);
    EXPECT_EQ(IntOr("Offer", -1), nAmount);
    SetInt("SecondReserve", 40000 - nAmount);
    EXPECT_EQ(Run(node), kBehaviorTreeFailure) << "the second-stock reserve would be touched";
    m_pSeat->SetFood(0);
    EXPECT_EQ(Run(node), kBehaviorTreeFailure) << "no second stock to offer";

    // Kind 2: the cheapest giveable item of the ruler that covers the
    // requirement, the first of equal ones.
    SetInt("Kind", 2);
    const int nGradeCovering = nRequired / 400 + 1;
    Item(11, nRuler, nGradeCovering, false);     // not given away
    Item(12, nRuler, nGradeCovering + 3, true);
    CItemData& chosen = Item(13, nRuler, nGradeCovering, true);
    Item(14, nRuler, nGradeCovering, true);      // equal, later
    Item(15, nRuler, nGradeCovering - 1, true);  // does not cover it
    EXPECT_EQ(Run(node), kBehaviorTreeSuccess);
    EXPECT_EQ(GetPointer("Offer"), &chosen);

    SetInt("Kind", 3);
    EXPECT_EQ(Run(node), kBehaviorTreeFailure);
}

TEST_F(ConditionNodeTest, GoodwillKeepsTheReserveBelowWhatIsLeft)
{
    const std::int32_t nRequired = ProposalTermPersonAbility(&Sender(), m_pEnvoy, &Receiver());
    // Option 0 (half the stock) reaches the requirement; 40 above twice it.
    const int nStock = 2 * nRequired + 40;
    m_pSeat->SetGold(nStock);
    auto& node = MakeNode<CGoodwillSuccessConditionNode>(
        {KeyWord("Target"), KeyWord("Envoy"), KeyWord("Kind"), KeyWord("Offer"), KeyWord("Reserve"), KeyWord("Second")});
    EXPECT_EQ(Run(node), kBehaviorTreeFailure) << "no kind";
    SetInt("Kind", 0);
    struct Case {
        std::int32_t nReserve;
        bool bSuccess;
    };
    // The reserve must stay below the stock left after the offer.
    const Case cases[] = {{nStock - nRequired, false}, {nStock - nRequired - 1, true}, {0, true}};
    for (const Case& c : cases) {
        Board().RemoveByName("Offer");
        SetInt("Reserve", c.nReserve);
        EXPECT_EQ(Run(node), c.bSuccess ? kBehaviorTreeSuccess : kBehaviorTreeFailure) << c.nReserve;
        EXPECT_EQ(IntOr("Offer", -1), c.bSuccess ? nRequired : -1) << c.nReserve;
    }

    // Kind 2 writes the item the option values name.
    SetInt("Kind", 2);
    CItemData& item = Item(20, worldbuild::kRulerIdBase + 3, nRequired / 400 + 1, true);
    EXPECT_EQ(Run(node), kBehaviorTreeSuccess);
    EXPECT_EQ(GetPointer("Offer"), &item);

    SetInt("Kind", 5);
    EXPECT_EQ(Run(node), kBehaviorTreeFailure);
    SetInt("Kind", 0);
    SetPointer("Envoy", Root().GetPersonAt(0));
    EXPECT_EQ(Run(node), kBehaviorTreeFailure) << "envoy not valid";
}

TEST_F(ConditionNodeTest, PrisonerReturnIsPaidFromTheSeatOfTheCaptivesForce)
{
    // Captives of force 4 held by force 3; force 4's main district is
    // seated in city 2.
    Root().FindPerson(worldbuild::kRulerIdBase + 4)->SetHomeFoothold(worldbuild::kHomeCity, 2);
    CPersonData& a = m_world.Person(40, 40, person_status::kCaptive, 4);
    CPersonData& b = m_world.Person(41, 41, person_status::kCaptive, 4);
    const std::int32_t nCost = static_cast<std::int32_t>(GetMerit(&a) + GetMerit(&b));
    ASSERT_GT(nCost, 0);
    m_pOther->SetGold(nCost + 500);
    SetPointer("Foothold", m_pSeat);
    auto& node = MakeNode<CPrisonerReturnSuccessConditionNode>(
        {KeyWord("Foothold"), KeyWord("Persons"), KeyWord("Cost"), KeyWord("Reserve")});
    EXPECT_EQ(Run(node), kBehaviorTreeFailure) << "no list";
    auto* const pList =
        static_cast<HeapPointerList*>(GetOrCreateHeapList(Key("Persons"), kHeapListPersons, m_pInstance));
    EXPECT_EQ(Run(node), kBehaviorTreeFailure) << "an empty list";
    pList->AppendToSharedList(&a);
    pList->AppendToSharedList(&b);

    struct Case {
        int nGold;
        std::int32_t nReserve;
        bool bSuccess;
    };
    const Case cases[] = {
        {nCost + 500, 499, true}, {nCost + 500, 500, false}, {nCost, 0, false}, {nCost - 1, -10, false}};
    for (const Case& c : cases) {
        Board().RemoveByName("Cost");
        m_pOther->SetGold(c.nGold);
        SetInt("Reserve", c.nReserve);
        EXPECT_EQ(Run(node), c.bSuccess ? kBehaviorTreeSuccess : kBehaviorTreeFailure) << c.nGold << " " << c.nReserve;
        EXPECT_EQ(IntOr("Cost", -1), c.bSuccess ? nCost : -1);
    }
}

TEST_F(ConditionNodeTest, SelectionsWriteTheBestOptionAndTheDevelopment)
{
    m_pSeat->SetGold(100);
    m_pSeat->SetFood(100000);
    auto& diplomacy = MakeNode<CDiplomacyPriorityConditionSelectNode>({KeyWord("Own"), KeyWord("Best")});
    EXPECT_EQ(Run(diplomacy), kBehaviorTreeFailure) << "no own force";
    SetPointer("Own", &Sender());
    EXPECT_EQ(Run(diplomacy), kBehaviorTreeSuccess) << "the other force is optional";
    SForceOptionScores scores;
    EvaluateForceOptionScores(&Sender(), scores, true, nullptr);
    EXPECT_EQ(IntOr("Best", -1), scores.m_nBest);
    EXPECT_EQ(scores.m_nBest, 1) << "the fixture makes the second stock the best offer";

    CAreaData& area = m_world.Area(9, 1, HexIdAt(11, 10));
    area.SetValue1(500);
    area.SetValue2(200);
    area.SetValue3(1000);
    auto& development = MakeNode<CDomesticPriorityDevelopmentSelectNode>({KeyWord("Area"), KeyWord("Pick"), 1, 2, 3});
    EXPECT_EQ(RunWith(development, Root().GetDistrict(3)), kBehaviorTreeFailure) << "no area";
    SetPointer("Area", &area);
    EXPECT_EQ(RunWith(development, Root().GetDistrict(3)), kBehaviorTreeSuccess);
    EXPECT_EQ(IntOr("Pick", -1), ChooseAreaDevelopment(Root().GetDistrict(3), &area, 1, 2, 3));
    Board().RemoveByName("Pick");
    EXPECT_EQ(RunWith(development, nullptr), kBehaviorTreeSuccess) << "the area's own district stands in";
    EXPECT_EQ(IntOr("Pick", -1), 2);
}

TEST_F(ConditionNodeTest, ItemSelectionFollowsTheReceiversStrongAbilities)
{
    const int nGiver = worldbuild::kRulerIdBase + 3;
    CPersonData& receiver = m_world.Person(50, 50, person_status::kOfficer, 3);
    CItemData& type11 = Item(31, nGiver, 5, true, 11, 1);
    CItemData& category2 = Item(32, nGiver, 3, true, 0, 2);
    CItemData& category1 = Item(33, nGiver, 9, true, 0, 1);
    CItemData& category4 = Item(34, nGiver, 2, true, 0, 4);
    CItemData& category3 = Item(35, nGiver, 6, true, 0, 3);
    Item(36, nGiver, 20, false, 0, 2); // the best, but not given away
    CItemData& marked = Item(37, 50, 1, false);
    SetPointer("Giver", Root().FindPerson(nGiver));
    SetPointer("Receiver", &receiver);
    auto& node = MakeNode<CItemSelectNode>({KeyWord("Giver"), KeyWord("Receiver"), KeyWord("Item")});

    struct Case {
        const char* what;
        std::array<int, 5> abilities;
        int nMarker; // the marker of the receiver's own item
        const CItemData* pExpected;
    };
    const Case cases[] = {
        {"every ability below 80", {79, 79, 79, 79, 79}, 0, nullptr},
        {"ability 1: a type 11 item first", {10, 80, 10, 10, 10}, 0, &type11},
        {"ability 0: a type 11 item first", {80, 10, 10, 10, 10}, 0, &type11},
        {"ability 1 holding a marked item: category 2", {10, 80, 10, 10, 10}, 1, &category2},
        {"ability 0 holding a marked item: category 1", {85, 10, 10, 10, 10}, 1, &category1},
        {"ability 3: category 4", {10, 10, 10, 80, 10}, 0, &category4},
        {"ability 2: category 3", {10, 10, 80, 10, 10}, 0, &category3},
        {"ability 4 alone: the most valuable of all", {10, 10, 10, 10, 80}, 0, &category1},
    };
    for (const Case& c : cases) {
        Board().RemoveByName("Item");
        for (int n = 0; n < 5; ++n) receiver.SetAbility(n, c.abilities[n]);
        marked.SetByteD(c.nMarker);
        for (int n = 0; n < 5; ++n) ASSERT_EQ(receiver.GetEffectiveAbility(n), c.abilities[n]) << c.what;
        EXPECT_EQ(Run(node), c.pExpected ? kBehaviorTreeSuccess : kBehaviorTreeFailure) << c.what;
        EXPECT_EQ(GetPointer("Item"), c.pExpected) << c.what;
    }

    SetPointer("Giver", m_pEnvoy);
    EXPECT_EQ(Run(node), kBehaviorTreeFailure) << "only a ruler gives items";
}

TEST_F(ConditionNodeTest, RestartFlagMarksTheAgentsRecordByItsType)
{
    m_world.ForceArmyUnit(1, 3, HexIdAt(40, 40)).SetTroopsId(5);
    CTroopsData& troops = *Root().GetTroops(5);
    CDistrictData& district = *Root().GetDistrict(3);
    CForceData& force = Sender();
    struct Case {
        const char* what;
        int nType;
        void* pAgent;
        bool bForce, bDistrict, bTroops;
    };
    const Case cases[] = {
        {"a force agent", 4, &force, true, false, false},
        {"a district agent", 3, &district, false, true, false},
        {"a troops agent", 2, &troops, false, false, true},
        {"an army unit agent changes nothing", 1, Root().GetArmyUnit(1), false, false, false},
        {"a district agent without its record changes nothing", 3, nullptr, false, false, false},
        {"a force agent without its record changes nothing", 4, nullptr, false, false, false},
    };
    CSetBehaviortreeRestartFlagNode node;
    for (const Case& c : cases) {
        force.SetRestartFlag(false);
        district.SetRestartFlag(false);
        troops.SetRestartFlag(false);
        SetInt("AgentType", c.nType);
        EXPECT_EQ(RunWith(node, c.pAgent), kBehaviorTreeSuccess) << c.what;
        EXPECT_EQ(force.GetRestartFlag(), c.bForce) << c.what;
        EXPECT_EQ(district.GetRestartFlag(), c.bDistrict) << c.what;
        EXPECT_EQ(troops.GetRestartFlag(), c.bTroops) << c.what;
    }
    Board().RemoveByName("AgentType");
    EXPECT_EQ(RunWith(node, &force), kBehaviorTreeFailure) << "no agent type";
}

TEST_F(ConditionNodeTest, ParentTroopsTakeTheParentsId)
{
    m_world.ForceArmyUnit(1, 3, HexIdAt(40, 40)).SetTroopsId(5);
    m_world.ForceArmyUnit(2, 3, HexIdAt(41, 40)).SetTroopsId(6);
    CTroopsData& troops = *Root().GetTroops(5);
    auto& node = MakeNode<CSetParentTroopsNode>({KeyWord("Troops"), KeyWord("Parent")});
    SetPointer("Troops", &troops);
    SetPointer("Parent", Root().GetTroops(7));
    EXPECT_EQ(Run(node), kBehaviorTreeFailure) << "troops 7 has no units";
    EXPECT_EQ(troops.GetParentTroops(), 0);
    SetPointer("Parent", Root().GetTroops(6));
    EXPECT_EQ(Run(node), kBehaviorTreeSuccess);
    EXPECT_EQ(troops.GetParentTroops(), 6);
}

} // namespace
