#include "game/ai/AgentBlackboard.h"
#include "game/ai/AiManager.h"
#include "game/ai/BehaviorTreeInstance.h"
#include "game/ai/bt/BehaviorTreeInstance.h"
#include "game/ai/lists/HeapList.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/TroopsData.h"
#include "game/data/world/GorvData.h"
#include "tests/support/AiManagerTestSupport.h"
#include "tests/support/AiNodeTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace {

using worldbuild::HexIdAt;

// A small world of three forces: force 3 with troops 5 (units 1 and 2) and
// troops 6 (unit 3), force 4 with troops 7 (unit 4), force 8 with none, and
// an AI manager with trees built in memory.
class AiManagerTest : public testsupport::CAiNodeFixture {
protected:
    void SetUp() override
    {
        CAiNodeFixture::SetUp();
        m_pAi = std::make_unique<testsupport::CTestAiManager>();
        Unit(1, 3, 5);
        Unit(2, 3, 5);
        Unit(3, 3, 6);
        Unit(4, 4, 7);
        m_world.Force(8);
    }
    void TearDown() override
    {
        m_pAi.reset();
        CAiNodeFixture::TearDown();
    }

    CArmyUnitData& Unit(int nUnit, int nForce, int nTroops)
    {
        CArmyUnitData& unit = m_world.ForceArmyUnit(nUnit, nForce, HexIdAt(10 + nUnit, 10));
        unit.SetTroopsId(nTroops);
        return unit;
    }

    CGorvData& Root() const { return m_world.Root(); }
    CAIManager& Ai() { return m_pAi->Get(); }
    CForceData* Force(int n) const { return Root().GetForce(n); }
    CDistrictData* District(int n) const { return Root().GetDistrict(n); }
    CTroopsData* Troops(int n) const { return Root().GetTroops(n); }
    CArmyUnitData* ArmyUnit(int n) const { return Root().GetArmyUnit(n); }

    // The names of the blackboard's keys among the AI's fixed keys.
    static std::set<std::string> Keys(const vexa::BehaviorTreeInstance* pInstance)
    {
        static const char* const kNames[] = {
            "AgentType",           "HeapListInfo",      "TARGET_FORCE_LIST", "CAUTION_FOOTHOLD_LIST",
            "CAUTION_TROOPS_LIST", "CAUTION_ARMY_LIST", "AREA_OF_INFLUENCE"};
        std::set<std::string> keys;
        const vexa::BehaviorBlackboard* const pBoard = pInstance ? pInstance->GetBlackboard() : nullptr;
        for (const char* const pszName : kNames) {
            void* pValue = nullptr;
            std::int32_t nValue = 0;
            if (pBoard &&
                (pBoard->GetPointerByName(pszName, pValue) || pBoard->GetIntByName(pszName, nValue)))
                keys.insert(pszName);
        }
        return keys;
    }
    static int AgentTypeOf(const vexa::BehaviorTreeInstance* pInstance)
    {
        std::int32_t nType = 0;
        return pInstance && pInstance->GetBlackboard()->GetIntByName("AgentType", nType) ? nType : -1;
    }

    std::unique_ptr<testsupport::CTestAiManager> m_pAi;
};

TEST_F(AiManagerTest, RegisterAllWalksForcesDistrictsTroopsAndTheirArmyUnits)
{
    ArmyUnit(4)->SetTroopsId(0); // a unit outside every troops is not reached
    Unit(9, 4, 7);
    EXPECT_EQ(Ai().RegisterAll(0), 1);
    const SAgentTrees& trees = m_pAi->Trees();
    for (const int nForce : {3, 4, 8}) {
        EXPECT_EQ(Ai().FindForceEntry(Force(nForce)), trees.m_pForceInstance) << nForce;
        EXPECT_EQ(Ai().FindDistrictEntry(District(nForce)), trees.m_pDistrictInstance) << nForce;
    }
    for (const int nUnit : {1, 2, 3, 9})
        EXPECT_EQ(Ai().FindEntry(ArmyUnit(nUnit)), trees.m_pArmyUnitInstance) << nUnit;
    EXPECT_EQ(Ai().FindEntry(ArmyUnit(4)), nullptr);
    EXPECT_EQ(Ai().GetTroopsCount(), 3u);
    std::set<const vexa::BehaviorTreeInstance*> troopsInstances;
    for (const int nTroops : {5, 6, 7}) {
        vexa::BehaviorTreeInstance* const pOwn = Ai().FindTroopsEntry(Troops(nTroops));
        ASSERT_NE(pOwn, nullptr) << nTroops;
        EXPECT_EQ(Troops(nTroops)->GetBehavior(), pOwn) << "the record holds its instance";
        EXPECT_EQ(pOwn->GetRoot(), m_pAi->TroopsTree());
        EXPECT_EQ(AgentTypeOf(pOwn), kTroopsAgentType);
        EXPECT_NE(GetHeapListRegistry(pOwn), nullptr) << "an empty list register";
        troopsInstances.insert(pOwn);
    }
    EXPECT_EQ(troopsInstances.size(), 3u) << "every troops has an instance of its own";

    // A second pass changes nothing; an empty world registers nothing and
    // still answers 1.
    vexa::BehaviorTreeInstance* const pKept = Troops(5)->GetBehavior();
    EXPECT_EQ(Ai().RegisterAll(1), 1);
    EXPECT_EQ(Troops(5)->GetBehavior(), pKept);
    EXPECT_EQ(Ai().GetForceCount(), 3u);
    Ai().UnregisterAll();
    Root().GetForceList().ClearSharedList();
    EXPECT_EQ(Ai().RegisterAll(0), 1);
    EXPECT_EQ(
        Ai().GetForceCount() + Ai().GetDistrictCount() + Ai().GetTroopsCount() + Ai().GetArmyUnitCount(), 0u);
}

TEST_F(AiManagerTest, ARecordIsRegisteredOnceAndATroopsKeepsTheInstanceItHolds)
{
    EXPECT_EQ(Ai().RegisterForce(Force(3)), 1);
    EXPECT_EQ(Ai().RegisterForce(Force(3)), 0);
    EXPECT_EQ(Ai().RegisterDistrict(District(3)), 1);
    EXPECT_EQ(Ai().RegisterDistrict(District(3)), 0);
    EXPECT_EQ(Ai().RegisterRecord(ArmyUnit(1)), 1);
    EXPECT_EQ(Ai().RegisterRecord(ArmyUnit(1)), 0);
    EXPECT_EQ(Ai().RegisterForce(nullptr), 0);

    // A troops that holds an instance (a restored one) is added with it.
    vexa::BehaviorTreeInstance* const pRestored = CreateTroopsInstance(m_pAi->TroopsTree());
    ASSERT_NE(pRestored, nullptr);
    Troops(5)->SetBehavior(pRestored);
    EXPECT_EQ(Ai().RegisterTroops(Troops(5)), 1);
    EXPECT_EQ(Ai().FindTroopsEntry(Troops(5)), pRestored);
    EXPECT_EQ(Ai().RegisterTroops(Troops(5)), 0);
    EXPECT_EQ(Troops(5)->GetBehavior(), pRestored) << "a duplicate keeps the instance";

    // The map inserts leave an existing entry alone.
    Ai().AddDistrictEntry(District(3), m_pInstance);
    EXPECT_EQ(Ai().FindDistrictEntry(District(3)), m_pAi->Trees().m_pDistrictInstance);
    Ai().AddTroopsEntry(Troops(5), m_pInstance);
    EXPECT_EQ(Troops(5)->GetBehavior(), pRestored);
}

TEST_F(AiManagerTest, WithoutTreesNoLevelIsRegisteredAndNothingFaults)
{
    m_pAi.reset();
    m_pAi = std::make_unique<testsupport::CTestAiManager>(false); // a missing tree file
    EXPECT_EQ(Ai().RegisterAll(0), 1);
    EXPECT_EQ(
        Ai().GetForceCount() + Ai().GetDistrictCount() + Ai().GetTroopsCount() + Ai().GetArmyUnitCount(), 0u);
    EXPECT_EQ(Ai().RegisterTroops(Troops(5)), 0);
    EXPECT_EQ(Troops(5)->GetBehavior(), nullptr);
    // The blackboard steps of unregistered records pass them over.
    Ai().PrepareForceBlackboard(Force(3));
    Ai().PrepareDistrictBlackboard(District(3));
    Ai().PrepareArmyUnitBlackboard(ArmyUnit(1));
    Ai().FinishForceTurn(Force(3));
    Ai().FinishDistrictTurn(District(3));
    Ai().FinishArmyUnitTurn(ArmyUnit(1));
    EXPECT_EQ(Ai().GetTroopsTreeStamp(), 0u);
}

TEST_F(AiManagerTest, PreparedBlackboardsHoldTheKeysOfTheirLevelAndFinishEmptiesThem)
{
    ASSERT_EQ(Ai().RegisterAll(0), 1);
    const SAgentTrees& trees = m_pAi->Trees();
    const struct {
        const char* pszLevel;
        vexa::BehaviorTreeInstance* pInstance;
        int nType;
        std::set<std::string> keys;
    } cases[] = {
        {"force", trees.m_pForceInstance, 4, {"AgentType", "HeapListInfo", "TARGET_FORCE_LIST"}},
        {"district",
         trees.m_pDistrictInstance,
         3,
         {"AgentType", "HeapListInfo", "CAUTION_FOOTHOLD_LIST", "CAUTION_TROOPS_LIST", "CAUTION_ARMY_LIST",
          "AREA_OF_INFLUENCE"}},
        {"army unit", trees.m_pArmyUnitInstance, 1, {"AgentType", "HeapListInfo"}},
    };
    Ai().PrepareForceBlackboard(Force(3));
    Ai().PrepareDistrictBlackboard(District(3));
    Ai().PrepareArmyUnitBlackboard(ArmyUnit(1));
    for (const auto& c : cases) {
        EXPECT_EQ(Keys(c.pInstance), c.keys) << c.pszLevel;
        EXPECT_EQ(AgentTypeOf(c.pInstance), c.nType) << c.pszLevel;
    }
    // A list a node made on the district's blackboard goes with the finish.
    void* pMade = nullptr;
    CreateHeapList(Key("Mine"), kHeapListPersons, trees.m_pDistrictInstance, pMade);
    ASSERT_NE(pMade, nullptr);
    Ai().FinishForceTurn(Force(3));
    Ai().FinishDistrictTurn(District(3));
    Ai().FinishArmyUnitTurn(ArmyUnit(1));
    for (const auto& c : cases) EXPECT_EQ(c.pInstance->GetBlackboard()->GetCount(), 0u) << c.pszLevel;
}

TEST_F(AiManagerTest, UnregisteringReleasesTroopsInstancesInOrOutOfTheMap)
{
    ASSERT_EQ(Ai().RegisterAll(0), 1);
    // Removing a force, district or army unit twice changes nothing more.
    for (int n = 0; n < 2; ++n) {
        Ai().UnregisterForce(Force(3));
        Ai().UnregisterDistrict(District(3));
        Ai().UnregisterArmyUnit(ArmyUnit(1));
    }
    EXPECT_EQ(Ai().FindForceEntry(Force(3)), nullptr);
    EXPECT_EQ(Ai().FindDistrictEntry(District(3)), nullptr);
    EXPECT_EQ(Ai().FindEntry(ArmyUnit(1)), nullptr);
    EXPECT_NE(Ai().FindForceEntry(Force(4)), nullptr);

    // A registered troops: its instance and lists go (ASan reports a leak).
    void* pList = nullptr;
    CreateHeapList(Key("Kept"), kHeapListAreas, Troops(5)->GetBehavior(), pList);
    ASSERT_NE(pList, nullptr);
    Ai().UnregisterTroops(Troops(5));
    EXPECT_EQ(Troops(5)->GetBehavior(), nullptr);
    EXPECT_EQ(Ai().FindTroopsEntry(Troops(5)), nullptr);
    // A troops outside the map that holds an instance loses it as well.
    vexa::BehaviorTreeInstance* const pLoose = CreateTroopsInstance(m_pAi->TroopsTree());
    ASSERT_NE(pLoose, nullptr);
    Troops(40)->SetBehavior(pLoose);
    Ai().UnregisterTroops(Troops(40));
    EXPECT_EQ(Troops(40)->GetBehavior(), nullptr);

    Ai().UnregisterAll();
    for (const int n : {3, 4, 8}) {
        EXPECT_EQ(Ai().FindForceEntry(Force(n)), nullptr);
        EXPECT_EQ(Ai().FindDistrictEntry(District(n)), nullptr);
    }
    for (const int n : {5, 6, 7}) {
        EXPECT_EQ(Ai().FindTroopsEntry(Troops(n)), nullptr);
        EXPECT_EQ(Troops(n)->GetBehavior(), nullptr) << "no troops holds an instance";
    }
    for (const int n : {1, 2, 3, 4}) EXPECT_EQ(Ai().FindEntry(ArmyUnit(n)), nullptr);
}

TEST_F(AiManagerTest, SwitchesAndTheRouteCostCache)
{
    EXPECT_EQ(Ai().GetAIEnabled(), 1);
    EXPECT_TRUE(Ai().IsForceAIEnabled(Force(3))) << "a force without an entry counts as on";
    Ai().SetForceAIEnabled(Force(3), 0);
    EXPECT_FALSE(Ai().IsForceAIEnabled(Force(3)));

    // Area ids 0..500 have their entries (the place reader names area 500);
    // others are neither stored nor read.
    EXPECT_TRUE(Ai().IsMoveCostCacheClear());
    const struct {
        int nFrom;
        int nTo;
        std::int32_t nStored;
    } cases[] = {{12, 34, 77}, {500, 500, 11}, {499, 500, 12}, {501, 0, 0}, {-1, 3, 0}, {0, 501, 0}};
    for (const auto& c : cases) Ai().SetCachedMoveCost(c.nFrom, c.nTo, 1000 + c.nStored);
    for (const auto& c : cases)
        EXPECT_EQ(Ai().GetCachedMoveCost(c.nFrom, c.nTo), c.nStored ? 1000 + c.nStored : 0)
            << c.nFrom << "->" << c.nTo;
    EXPECT_EQ(Ai().GetCachedMoveCost(34, 12), 0) << "pairs are ordered";
    Ai().ClearMoveCostCache();
    EXPECT_TRUE(Ai().IsMoveCostCacheClear());
}

} // namespace
