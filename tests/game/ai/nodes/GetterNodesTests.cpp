#include "game/ai/planning/AiEvaluations.h"
#include "game/ai/eval/AiRecordEvaluations.h"
#include "game/ai/planning/AreaRouteCost.h"
#include "game/ai/nodes/ConditionSelectNodes.h"
#include "game/ai/nodes/EarthenStoneWallBuildHexNode.h"
#include "game/ai/nodes/GetterNodes.h"
#include "game/ai/nodes/ListCollectNodes.h"
#include "game/ai/nodes/QuarlBehaviorTreeManager.h"
#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PolicyData.h"
#include "game/rules/armies/ArmyEvaluation.h"
#include "game/rules/persons/PersonRules.h"
#include "tests/support/AiNodeTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using vexa::kBehaviorTreeFailure;
using vexa::kBehaviorTreeSuccess;
using worldbuild::HexIdAt;

class GetterNodeTest : public testsupport::CAiNodeFixture {
protected:
    CGorvData& Root() const { return m_world.Root(); }
    std::int32_t IntOr(const char* pszName, std::int32_t nDefault) const
    {
        std::int32_t nValue = nDefault;
        return GetInt(pszName, nValue) ? nValue : nDefault;
    }
};

// --- The node factory ---

TEST_F(GetterNodeTest, TheFactoryMakesEveryGeneralNodeByItsTypeHash)
{
    struct Case {
        std::uint32_t nHash;
        const char* pszName;
    };
    const Case cases[] = {
        {0xa424c232, "CGetPlayerForceNode"},
        {0x64fc2739, "CGetBuildingNode"},
        {0x2b62684d, "CGetSpecificForceDataNode"},
        {0x28abf995, "CGetCompatibilityNode"},
        {0xa16b21a8, "CGetFireStrategySuccessFireStrategyNode"},
        {0x4b89b99a, "CGetFootholdNeedFoodNode"},
        {0x96dcb8bc, "CGetFootholdNeedMoneyNode"},
        {0x487cd1d8, "CGetAllFootholdNeedFoodNode"},
        {0xa6176ffa, "CGetAllFootholdNeedMoneyNode"},
        {0xadfb412d, "CGetTransportSoldierNode"},
        {0x8e1f7c5e, "CGetAreaDistanceNode"},
        {0x184b7500, "CGetFootholdFightingStrengthNode"},
        {0xcdd3c2e4, "CGetHexAroundFightingStrengthNode"},
        {0x339cbcee, "CGetBattlePowerSoldierNumNode"},
        {0x8a87531a, "CGetPersonFormationParamNode"},
        {0x0ad9a15d, "CGetDelegationTargetNode"},
        {0x1e166cbd, "CGetScopeTimeNode"},
        {0xe5ab49e1, "CGetArroundEnemyListNode"},
        {0xaf686835, "CGetAvailableTacticsListNode"},
        {0x3f57c668, "CSelectPersonTacticsNode"},
        {0x1870191c, "CGetCanServePersonListNode"},
        {0x33390d21, "CGetSearchAreaNode"},
        {0xf1771d23, "CGetSpecifiedArmyFlagArmyListNode"},
        {0xc1145d20, "CGetTargetForcePrisonerListNode"},
        {0x5c744aee, "CRemoveNoInterceptPersonNode"},
        {0x73ed3a57, "CGetEarthenStoneWallBuildHexNode"},
        {0x517d81b4, "CAttackRequestSuccessConditionNode"},
        {0x0a6d71cb, "CGoodwillSuccessConditionNode"},
        {0x1e4882c4, "CPrisonerReturnSuccessConditionNode"},
        {0x816d8e08, "CDiplomacyPriorityConditionSelectNode"},
        {0x874694d6, "CDomesticPriorityDevelopmentSelectNode"},
        {0xf220b6d4, "CItemSelectNode"},
        {0x96319dce, "CSetBehaviortreeRestartFlagNode"},
        {0x48905203, "CSetParentTroopsNode"},
    };
    CQuarlBehaviorTreeManager manager;
    ASSERT_TRUE(manager.Init());
    RegisterGameNodeClasses(manager);
    const std::int32_t words[7] = {1, 2, 3, 4, 5, 6, 7};
    for (const Case& c : cases) {
        vexa::CBehaviorTreeNode* pNode = manager.CreateNamedNode(c.nHash, words, 7, "label");
        ASSERT_NE(pNode, nullptr) << c.pszName;
        EXPECT_EQ(std::string(pNode->GetName()), c.pszName);
        EXPECT_EQ(std::string(static_cast<CQuarlLeafNode*>(pNode)->GetLabelText()), "label") << c.pszName;
        manager.DestroyNode(&pNode);
    }
    manager.Shutdown();
}

TEST_F(GetterNodeTest, OptionalTrailingWordsAreTakenOnlyFromADefinitionOfFullLength)
{
    struct Case {
        const char* what;
        std::vector<std::int32_t> words;
        std::vector<std::int32_t> expected; // p0, p1, ...
    };
    const auto Strength = [this](const std::vector<std::int32_t>& words) {
        auto pNode = std::make_unique<CGetFootholdFightingStrengthNode>();
        pNode->Initialize(words.data(), static_cast<std::int32_t>(words.size()));
        return std::vector<std::int32_t>{pNode->GetParam(0), pNode->GetParam(1), pNode->GetParam(2),
                                         pNode->GetParam(3)};
    };
    const Case strength[] = {
        {"three words", {1, 2, 3}, {1, 2, 3, 0}},
        {"four words give the deduction key", {1, 2, 3, 4}, {1, 2, 3, 4}},
        {"five words are not four", {1, 2, 3, 4, 5}, {1, 2, 3, 0}},
        {"two words", {1, 2}, {1, 2, 0, 0}},
    };
    for (const Case& c : strength) EXPECT_EQ(Strength(c.words), c.expected) << c.what;

    const auto Delegation = [](const std::vector<std::int32_t>& words) {
        CGetDelegationTargetNode node;
        node.Initialize(words.data(), static_cast<std::int32_t>(words.size()));
        return std::vector<std::int32_t>{node.GetParam(0), node.GetParam(1), node.GetParam(2)};
    };
    const Case delegation[] = {
        {"three words in order", {7, 8, 9}, {7, 8, 9}},
        {"two words: the record and the target", {7, 9}, {7, 0, 9}},
        {"one word copies nothing", {7}, {0, 0, 0}},
        {"four words copy nothing", {7, 8, 9, 10}, {0, 0, 0}},
    };
    for (const Case& c : delegation) EXPECT_EQ(Delegation(c.words), c.expected) << c.what;

    const std::int32_t six[] = {1, 2, 3, 4, 5, 6};
    CAttackRequestSuccessConditionNode attack;
    attack.Initialize(six, 6);
    EXPECT_EQ(attack.GetParam(4), 5);
    EXPECT_EQ(attack.GetParam(5), 0) << "six words are not seven";
    const std::int32_t seven[] = {1, 2, 3, 4, 5, 6, 7};
    attack.Initialize(seven, 7);
    EXPECT_EQ(attack.GetParam(6), 7);
}

// --- Single records ---

TEST_F(GetterNodeTest, PlayerForceAndBuildingKinds)
{
    m_world.Force(3);
    m_world.SetPlayerForce(3);
    EXPECT_EQ(Run(MakeNode<CGetPlayerForceNode>({KeyWord("Player")})), kBehaviorTreeSuccess);
    EXPECT_EQ(GetPointer("Player"), Root().GetForce(3));

    struct Case {
        int nKind;
        int nFacility; // 0: Failure
    };
    const Case cases[] = {{0, 3}, {4, 7}, {9, 12}, {10, 14}, {11, 0}, {-1, 0}};
    for (int nFacility = 3; nFacility <= 14; ++nFacility) m_world.Facility(nFacility, 1);
    for (const Case& c : cases) {
        Board().RemoveByName("Building");
        auto& node = MakeNode<CGetBuildingNode>({c.nKind, KeyWord("Building")});
        EXPECT_EQ(Run(node), c.nFacility ? kBehaviorTreeSuccess : kBehaviorTreeFailure) << c.nKind;
        EXPECT_EQ(GetPointer("Building"), c.nFacility ? Root().GetFacility(c.nFacility) : nullptr) << c.nKind;
    }
    EXPECT_EQ(CGetBuildingNode::FacilityOfKind(10), 14) << "facility 13 is never named";
}

TEST_F(GetterNodeTest, SpecificForceIsTheLastWithTheSelectorsRulerOrNull)
{
    // Selector 2 names ruler 553; forces 4 and 6 both have him.
    m_world.Force(4).Record().SetRuler(553);
    m_world.Force(5);
    m_world.Force(6).Record().SetRuler(553);
    EXPECT_EQ(Run(MakeNode<CGetSpecificForceDataNode>({KeyWord("Force"), 2})), kBehaviorTreeSuccess);
    EXPECT_EQ(GetPointer("Force"), Root().GetForce(6));

    // Selector 13 looks for ruler 0: nobody, so a null pointer replaces
    // what the key held.
    EXPECT_EQ(Run(MakeNode<CGetSpecificForceDataNode>({KeyWord("Force"), 13})), kBehaviorTreeSuccess);
    EXPECT_TRUE(HasPointer("Force"));
    EXPECT_EQ(GetPointer("Force"), nullptr);

    const int rulers[] = {521, 952, 553, 954, 771, 938, 264, 666, 158, 223, 949, 654, 341, 0};
    for (int nSelector = 0; nSelector <= 13; ++nSelector)
        EXPECT_EQ(CGetSpecificForceDataNode::RulerIdOfSelector(nSelector), rulers[nSelector]) << nSelector;
}

TEST_F(GetterNodeTest, CompatibilityAndFireRateAskTheirRules)
{
    CPersonData& a = m_world.Person(10, 10, person_status::kOfficer, 3);
    CPersonData& b = m_world.Person(11, 11, person_status::kOfficer, 3);
    m_world.Force(3);
    auto& compatibility = MakeNode<CGetCompatibilityNode>({KeyWord("A"), KeyWord("B"), KeyWord("Gap")});
    SetPointer("A", &a);
    EXPECT_EQ(Run(compatibility), kBehaviorTreeFailure) << "no person B";
    SetPointer("B", Root().GetPersonAt(0));
    EXPECT_EQ(Run(compatibility), kBehaviorTreeFailure) << "person B not valid";
    SetPointer("B", &b);
    EXPECT_EQ(Run(compatibility), kBehaviorTreeSuccess);
    EXPECT_EQ(IntOr("Gap", -1), GetCompatibilityGap(&a, &b));

    CArmyUnitData& unit = m_world.ForceArmyUnit(1, 3, HexIdAt(20, 20));
    m_world.LeaderOf(1).SetAbility(2, 70);
    auto& fire = MakeNode<CGetFireStrategySuccessFireStrategyNode>({KeyWord("Unit"), KeyWord("Hex"), KeyWord("Rate")});
    SetPointer("Unit", &unit);
    EXPECT_EQ(Run(fire), kBehaviorTreeFailure) << "no hex";
    SetPointer("Hex", &m_world.Hex(HexIdAt(22, 20)));
    EXPECT_EQ(Run(fire), kBehaviorTreeSuccess);
    EXPECT_EQ(IntOr("Rate", -1), m_world.LeaderOf(1).ComputeHexActionSuccessRate(&m_world.Hex(HexIdAt(22, 20))));
}

// --- Foothold needs ---

TEST_F(GetterNodeTest, NeedsOfOneFootholdAndOfEveryFootholdOfAForce)
{
    m_world.Force(3);
    m_world.Force(4);
    CCityData& first = m_world.City(1, 3, HexIdAt(10, 10));
    CCityData& second = m_world.City(2, 3, HexIdAt(20, 10));
    CCityData& foreign = m_world.City(3, 4, HexIdAt(30, 10));
    first.SetSoldiers(800);
    first.SetFood(100);
    second.SetSoldiers(300);
    second.SetGold(50);
    foreign.SetFoodNeed(-7);
    foreign.SetMoneyNeed(-7);

    SetPointer("City", &first);
    EXPECT_EQ(Run(MakeNode<CGetFootholdNeedFoodNode>({KeyWord("City"), 50, 20, 9, KeyWord("Food")})),
              kBehaviorTreeSuccess);
    EXPECT_EQ(IntOr("Food", INT_MIN), ComputeTransportBalance(first, 50, 20, 9));
    EXPECT_EQ(Run(MakeNode<CGetFootholdNeedMoneyNode>({KeyWord("City"), 400, KeyWord("Money")})),
              kBehaviorTreeSuccess);
    EXPECT_EQ(IntOr("Money", INT_MIN), ComputeStockBalance(first, 400));
    SetPointer("City", Root().GetCity(0));
    EXPECT_EQ(Run(MakeNode<CGetFootholdNeedMoneyNode>({KeyWord("City"), 400, KeyWord("Other")})),
              kBehaviorTreeFailure);
    EXPECT_EQ(IntOr("Other", -1), -1) << "nothing written";

    SetPointer("Force", &m_world.Force(3).Record());
    EXPECT_EQ(Run(MakeNode<CGetAllFootholdNeedFoodNode>({KeyWord("Force"), 50, 20, 9})), kBehaviorTreeSuccess);
    EXPECT_EQ(Run(MakeNode<CGetAllFootholdNeedMoneyNode>({KeyWord("Force"), 400})), kBehaviorTreeSuccess);
    EXPECT_EQ(first.GetFoodNeed(), ComputeTransportBalance(first, 50, 20, 9));
    EXPECT_EQ(second.GetFoodNeed(), ComputeTransportBalance(second, 50, 20, 9));
    EXPECT_EQ(first.GetMoneyNeed(), ComputeStockBalance(first, 400));
    EXPECT_EQ(second.GetMoneyNeed(), ComputeStockBalance(second, 400));
    EXPECT_EQ(foreign.GetFoodNeed(), -7) << "another force's foothold keeps its figures";
    EXPECT_EQ(foreign.GetMoneyNeed(), -7);

    SetPointer("Force", Root().GetForce(9));
    EXPECT_EQ(Run(MakeNode<CGetAllFootholdNeedFoodNode>({KeyWord("Force"), 50, 20, 9})), kBehaviorTreeFailure);
}

TEST_F(GetterNodeTest, TransportSoldiersFollowTheTransportBalanceOfEveryListedFoothold)
{
    m_world.Force(3);
    CCityData& hungry = m_world.City(1, 3, HexIdAt(10, 10));
    CCityData& fed = m_world.City(2, 3, HexIdAt(20, 10));
    m_world.Area(1, 1, HexIdAt(10, 10)); // a city finds itself through its area
    m_world.Area(2, 2, HexIdAt(20, 10));
    hungry.SetSoldiers(900);
    hungry.AddFoodSpent(3000); // a month that eats more than it brings in
    fed.SetSoldiers(900);
    fed.SetFood(50000);
    auto& node = MakeNode<CGetTransportSoldierNode>({KeyWord("Cities"), 100, 1, 1});
    EXPECT_EQ(Run(node), kBehaviorTreeFailure) << "no list";
    SetPointer("Cities", &hungry);
    EXPECT_EQ(Run(node), kBehaviorTreeFailure) << "a record is no list";

    Board().RemoveByName("Cities");
    auto* const pList =
        static_cast<HeapPointerList*>(GetOrCreateHeapList(Key("Cities"), kHeapListFootholds, m_pInstance));
    ASSERT_NE(pList, nullptr);
    pList->AppendToSharedList(&hungry);
    pList->AppendToSharedList(&fed);
    ASSERT_GT(ComputeTransportBalance(hungry, 100, 1, 1), 0) << "the fixture's hungry city needs more";
    ASSERT_LE(ComputeTransportBalance(fed, 100, 1, 1), 0) << "the fixture's fed city has enough";
    EXPECT_EQ(Run(node), kBehaviorTreeSuccess);
    // A foothold that needs more spares none of its soldiers, min(900, 0);
    // one that has enough spares them all, max(900, 0).
    EXPECT_EQ(hungry.GetTransportSoldiers(), 0);
    EXPECT_EQ(fed.GetTransportSoldiers(), 900);
}

// --- Distances and strengths ---

TEST_F(GetterNodeTest, AreaDistanceNeedsRecordsWithAHex)
{
    m_world.Force(3);
    CAreaData& area = m_world.Area(7, 1, HexIdAt(40, 40));
    m_world.City(1, 3, HexIdAt(40, 40));
    CArmyUnitData& unit = m_world.ForceArmyUnit(2, 3, HexIdAt(40, 40));
    SetPointer("Unit", &unit);
    SetPointer("City", Root().GetCity(1));
    SetPointer("Force", &m_world.Force(3).Record());

    struct Case {
        const char* what;
        int nKindA;
        const char* pszA;
        int nKindB;
        const char* pszB;
        bool bSuccess;
    };
    const Case cases[] = {
        {"a unit and a city in one area", kHeapListArmyUnits, "Unit", kHeapListCities, "City", true},
        {"a force on the first side", kHeapListForces, "Force", kHeapListCities, "City", false},
        {"a force on the second side", kHeapListArmyUnits, "Unit", kHeapListForces, "Force", false},
        {"a district kind", kHeapListDistricts, "Unit", kHeapListCities, "City", false},
        {"an absent key", kHeapListArmyUnits, "Nothing", kHeapListCities, "City", false},
    };
    for (const Case& c : cases) {
        Board().RemoveByName("Cost");
        auto& node = MakeNode<CGetAreaDistanceNode>(
            {c.nKindA, KeyWord(c.pszA), c.nKindB, KeyWord(c.pszB), KeyWord("Cost")});
        EXPECT_EQ(Run(node), c.bSuccess ? kBehaviorTreeSuccess : kBehaviorTreeFailure) << c.what;
        EXPECT_EQ(IntOr("Cost", -1), c.bSuccess ? FindAreaRouteCost(area.GetId(), area.GetId()) : -1) << c.what;
    }
}

TEST_F(GetterNodeTest, FootholdStrengthAddsTheForcesUnitsWithinTheRange)
{
    m_world.Force(3);
    m_world.Force(4);
    CCityData& city = m_world.City(1, 3, HexIdAt(50, 50));
    city.SetSoldiers(500);
    CArmyUnitData& near = m_world.ForceArmyUnit(1, 3, HexIdAt(52, 50));
    CArmyUnitData& far = m_world.ForceArmyUnit(2, 3, HexIdAt(60, 50));
    CArmyUnitData& foreign = m_world.ForceArmyUnit(3, 4, HexIdAt(51, 50));
    near.SetSoldiers(2000);
    far.SetSoldiers(3000);
    foreign.SetSoldiers(4000);
    SetPointer("City", &city);
    SetInt("Deduction", 100);
    const auto Garrison = [&city](int nDeduction) {
        return static_cast<float>(EstimatePotentialStrength(city, false, nDeduction));
    };

    struct Case {
        const char* what;
        std::vector<std::int32_t> words;
        float fExpected;
    };
    const Case cases[] = {
        {"range 0: the garrison alone", {KeyWord("City"), KeyWord("S"), 0}, Garrison(0)},
        {"range 3 takes the near unit", {KeyWord("City"), KeyWord("S"), 3},
         Garrison(0) + EvaluateArmyUnitVsFoothold(&near)},
        {"with the deduction key", {KeyWord("City"), KeyWord("S"), 3, KeyWord("Deduction")},
         Garrison(100) + EvaluateArmyUnitVsFoothold(&near)},
        {"range 10 takes both own units", {KeyWord("City"), KeyWord("S"), 10},
         Garrison(0) + EvaluateArmyUnitVsFoothold(&near) + EvaluateArmyUnitVsFoothold(&far)},
    };
    EXPECT_GT(EvaluateArmyUnitVsFoothold(&near), 0.0f);
    for (const Case& c : cases) {
        CGetFootholdFightingStrengthNode node;
        node.Initialize(c.words.data(), static_cast<std::int32_t>(c.words.size()));
        EXPECT_EQ(Run(node), kBehaviorTreeSuccess) << c.what;
        EXPECT_EQ(IntOr("S", -1), static_cast<std::int32_t>(c.fExpected)) << c.what;
    }
}

TEST_F(GetterNodeTest, HexAroundStrengthListsTheForcesUnitsOnTheRingsAndTheCentre)
{
    m_world.Force(3);
    m_world.Force(4);
    CArmyUnitData& centre = m_world.ForceArmyUnit(1, 3, HexIdAt(30, 30));
    CArmyUnitData& ring = m_world.ForceArmyUnit(2, 3, HexIdAt(31, 30));
    CArmyUnitData& outside = m_world.ForceArmyUnit(3, 3, HexIdAt(34, 30));
    CArmyUnitData& foreign = m_world.ForceArmyUnit(4, 4, HexIdAt(29, 30));
    centre.SetSoldiers(1000);
    ring.SetSoldiers(700);
    outside.SetSoldiers(900);
    foreign.SetSoldiers(900);
    SetPointer("Hex", &m_world.Hex(HexIdAt(30, 30)));
    SetPointer("Force", &m_world.Force(3).Record());
    auto& node = MakeNode<CGetHexAroundFightingStrengthNode>(
        {KeyWord("Hex"), KeyWord("Strength"), KeyWord("Soldiers"), 1, KeyWord("Force"), KeyWord("Units")});
    // A stale entry of the output list goes.
    auto* const pList = static_cast<HeapPointerList*>(GetOrCreateHeapList(Key("Units"), kHeapListArmyUnits, m_pInstance));
    pList->AppendToSharedList(&outside);

    EXPECT_EQ(Run(node), kBehaviorTreeSuccess);
    EXPECT_EQ(Elements("Units"), (std::vector<void*>{&ring, &centre})) << "rings first, the centre last";
    EXPECT_EQ(IntOr("Soldiers", -1), 1700);
    EXPECT_EQ(IntOr("Strength", -1),
              static_cast<std::int32_t>(EvaluateArmyUnitVsFoothold(&ring) + EvaluateArmyUnitVsFoothold(&centre)));

    SetPointer("Force", Root().GetForce(9));
    EXPECT_EQ(Run(node), kBehaviorTreeFailure) << "force not valid";
}

TEST_F(GetterNodeTest, BattlePowerStepsBy500SoldiersUpToTheCommandLimit)
{
    m_world.Force(3);
    CCityData& home = m_world.City(1, 3, HexIdAt(60, 60));
    home.SetLimitedValue(80);
    CPersonData& person = m_world.Person(20, 20, person_status::kOfficer, 3);
    person.SetHomeFoothold(worldbuild::kHomeCity, 1);
    person.SetAbility(0, 90);
    person.SetPostId(4);
    SetPointer("Person", &person);
    auto& node = MakeNode<CGetBattlePowerSoldierNumNode>({KeyWord("Person"), KeyWord("Target"), KeyWord("Soldiers")});
    EXPECT_EQ(Run(node), kBehaviorTreeFailure) << "no target strength";

    struct Case {
        const char* what;
        int nLimit;
        std::int32_t nTarget;
        std::int32_t nExpected;
    };
    const Case cases[] = {
        {"a limit below 1000", 999, -1, 0},
        {"reached at once", 5000, -1, 1000},
        {"never reached: the last step within the limit", 1700, INT32_MAX, 1500},
        {"never reached with a limit on a step", 2000, INT32_MAX, 2000},
    };
    for (const Case& c : cases) {
        Root().GetPost(4)->SetCommandLimit(c.nLimit);
        ASSERT_EQ(person.GetCommandLimit(), c.nLimit) << c.what;
        SetInt("Target", c.nTarget);
        EXPECT_EQ(Run(node), kBehaviorTreeSuccess) << c.what;
        EXPECT_EQ(IntOr("Soldiers", -1), c.nExpected) << c.what;
    }
    // The answer is the first step whose rating passes the target: a target
    // between the ratings of 1000 and 1500 soldiers gives 1500.
    Root().GetPost(4)->SetCommandLimit(5000);
    CArmyUnitData probe;
    probe.SetLeader(person.GetPersonId());
    probe.SetUnitKind(1);
    probe.SetLandFormation(1);
    probe.SetLimitedValue(80);
    probe.SetHexId(HexIdAt(60, 60));
    probe.SetSoldiers(1000);
    const auto nAt1000 = static_cast<std::int32_t>(EvaluateTemporaryArmyUnit(probe, 1, true));
    probe.SetSoldiers(1500);
    const auto nAt1500 = static_cast<std::int32_t>(EvaluateTemporaryArmyUnit(probe, 1, true));
    ASSERT_LT(nAt1000, nAt1500) << "more soldiers rate higher";
    SetInt("Target", nAt1000);
    EXPECT_EQ(Run(node), kBehaviorTreeSuccess);
    EXPECT_EQ(IntOr("Soldiers", -1), 1500);
}

TEST_F(GetterNodeTest, FormationParameterTakesTheFirstBestFormationOfTheMask)
{
    for (int n : {2, 5, 7, 9}) m_world.Formation(n, false);
    Root().GetFormation(2)->SetParam(CFormationData::kParamAttackOnUnits, 40);
    Root().GetFormation(5)->SetParam(CFormationData::kParamAttackOnUnits, 70);
    Root().GetFormation(7)->SetParam(CFormationData::kParamAttackOnUnits, 70);
    Root().GetFormation(9)->SetParam(CFormationData::kParamAttackOnUnits, 99); // not in the mask
    CPersonData& person = m_world.Person(20, 20, person_status::kOfficer, 3);
    m_world.Force(3);
    person.SetFormationMask(1u << 2 | 1u << 5 | 1u << 7);
    SetPointer("Person", &person);
    auto& node = MakeNode<CGetPersonFormationParamNode>({KeyWord("Person"), 1, KeyWord("Formation"), KeyWord("Value")});
    EXPECT_EQ(Run(node), kBehaviorTreeSuccess);
    EXPECT_EQ(GetPointer("Formation"), Root().GetFormation(5)) << "above formation 2, and before the equal 7";
    EXPECT_EQ(IntOr("Value", -1), EvaluateFormationParameter(person, Root().GetFormation(5), 1));
    EXPECT_GT(IntOr("Value", -1), EvaluateFormationParameter(person, Root().GetFormation(2), 1));

    person.SetFormationMask(0);
    EXPECT_EQ(Run(node), kBehaviorTreeSuccess);
    EXPECT_TRUE(HasPointer("Formation"));
    EXPECT_EQ(GetPointer("Formation"), nullptr) << "no formation: a null pointer";
    EXPECT_EQ(IntOr("Value", -1), INT32_MIN);
}

TEST_F(GetterNodeTest, DelegationTargetsByKind)
{
    m_world.Force(3);
    m_world.Force(5);
    m_world.City(2, 3, HexIdAt(10, 10));
    CDistrictData& delegating = *Root().GetDistrict(3);
    SetPointer("Record", &delegating);
    struct Case {
        const char* what;
        int nKind;
        int nId;
        vexa::BehaviorTreeStatus status;
        const void* pTarget; // null: not written
        std::int32_t nListKind; // -1: not written
    };
    const Case cases[] = {
        {"a foothold", 2, 2, kBehaviorTreeSuccess, Root().GetCity(2), kHeapListFootholds},
        {"a force", 7, 5, kBehaviorTreeSuccess, Root().GetForce(5), kHeapListForces},
        {"a district", 8, 5, kBehaviorTreeSuccess, Root().GetDistrict(5), kHeapListDistricts},
        {"an invalid district writes nothing", 8, 40, kBehaviorTreeSuccess, nullptr, -1},
        {"a district id past the pool reads district 0", 8, 200, kBehaviorTreeSuccess, nullptr, -1},
        {"an invalid foothold writes nothing", 2, 30, kBehaviorTreeSuccess, nullptr, -1},
        {"an invalid force writes only its kind", 7, 40, kBehaviorTreeSuccess, nullptr, kHeapListForces},
        {"another kind fails", 3, 2, kBehaviorTreeFailure, nullptr, -1},
    };
    auto& node = MakeNode<CGetDelegationTargetNode>({KeyWord("Record"), KeyWord("Kind"), KeyWord("Target")});
    for (const Case& c : cases) {
        Board().RemoveByName("Kind");
        Board().RemoveByName("Target");
        delegating.SetDelegationTarget(c.nKind, c.nId);
        EXPECT_EQ(Run(node), c.status) << c.what;
        EXPECT_EQ(GetPointer("Target"), c.pTarget) << c.what;
        EXPECT_EQ(HasPointer("Target"), c.pTarget != nullptr) << c.what;
        EXPECT_EQ(IntOr("Kind", -1), c.nListKind) << c.what;
    }
    // The two-word form writes the target under its second word.
    delegating.SetDelegationTarget(7, 5);
    Board().RemoveByName("Target");
    const std::int32_t words[] = {KeyWord("Record"), KeyWord("Target")};
    CGetDelegationTargetNode shortForm;
    shortForm.Initialize(words, 2);
    EXPECT_EQ(Run(shortForm), kBehaviorTreeSuccess);
    EXPECT_EQ(GetPointer("Target"), Root().GetForce(5));
}

// --- Scope timer ---

TEST_F(GetterNodeTest, ScopeTimerGivesEachRecordBackExactlyOnce)
{
    const int nBefore = CGetScopeTimeNode::GetLiveTimingRecords();
    auto& start = MakeNode<CGetScopeTimeNode>({0, KeyWord("Timer")});
    auto& stop = MakeNode<CGetScopeTimeNode>({1, KeyWord("Timer")});
    auto& other = MakeNode<CGetScopeTimeNode>({2, KeyWord("Timer")});

    EXPECT_EQ(Run(stop), kBehaviorTreeFailure) << "nothing started";
    EXPECT_EQ(Run(other), kBehaviorTreeSuccess);
    EXPECT_FALSE(HasPointer("Timer")) << "mode 2 changes nothing";

    EXPECT_EQ(Run(start), kBehaviorTreeSuccess);
    EXPECT_NE(GetPointer("Timer"), nullptr);
    EXPECT_EQ(CGetScopeTimeNode::GetLiveTimingRecords(), nBefore + 1);
    // A second start gives the first record back instead of leaking it.
    EXPECT_EQ(Run(start), kBehaviorTreeSuccess);
    EXPECT_EQ(CGetScopeTimeNode::GetLiveTimingRecords(), nBefore + 1);

    EXPECT_EQ(Run(stop), kBehaviorTreeSuccess);
    EXPECT_EQ(CGetScopeTimeNode::GetLiveTimingRecords(), nBefore);
    EXPECT_TRUE(HasPointer("Timer"));
    EXPECT_EQ(GetPointer("Timer"), nullptr) << "the record given back is not left under the key";
    // A second stop finds no record: Failure, and nothing is freed twice.
    EXPECT_EQ(Run(stop), kBehaviorTreeFailure);
    EXPECT_EQ(CGetScopeTimeNode::GetLiveTimingRecords(), nBefore);

    // A pointer that is no timing record is neither stopped nor freed.
    m_world.Force(3);
    SetPointer("Timer", &m_world.Force(3).Record());
    EXPECT_EQ(Run(stop), kBehaviorTreeFailure);
    EXPECT_EQ(GetPointer("Timer"), &m_world.Force(3).Record());
    EXPECT_EQ(Run(start), kBehaviorTreeSuccess) << "a start replaces it";
    EXPECT_EQ(Run(stop), kBehaviorTreeSuccess);
    EXPECT_EQ(CGetScopeTimeNode::GetLiveTimingRecords(), nBefore);
}

} // namespace
