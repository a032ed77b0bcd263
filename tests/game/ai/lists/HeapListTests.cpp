#include "game/ai/AgentBlackboard.h"
#include "game/ai/lists/HeapList.h"
#include "game/ai/nodes/ListAddNodes.h"
#include "game/ai/nodes/ListClearNode.h"
#include "game/ai/nodes/ListRemoveNodes.h"
#include "game/ai/nodes/ListSortEvaluationNode.h"
#include "game/ai/nodes/VariableNodes.h"
#include "game/data/records/ForceData.h"
#include "tests/support/AiNodeTestSupport.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace {

using vexa::kBehaviorTreeFailure;
using vexa::kBehaviorTreeSuccess;

std::uint64_t PointerHandlesInUse()
{
    return qlib::GetSharedListPool().GetHandlesInUse();
}
std::uint64_t IntHandlesInUse()
{
    return qlib::list<int>::GetPool().GetHandlesInUse();
}

class HeapListTest : public testsupport::CAiNodeFixture {
protected:
    void TearDown() override
    {
        m_pOtherTree.reset(); // while the behaviour-tree system still runs
        CAiNodeFixture::TearDown();
    }

    // A second instance whose blackboard is set up with these settings.
    vexa::BehaviorTreeInstance* MakeInstance(const vexa::BlackboardSettings& settings)
    {
        m_pOtherTree = std::make_unique<testsupport::CTestTree>(0x99);
        m_pOtherTree->Finish();
        EXPECT_TRUE(m_pOtherTree->Root()->GetBlackboardTemplate().Initialize(settings));
        return vexa::CreateBehaviorTreeInstance(m_pOtherTree->Root());
    }
    void DestroyInstance(vexa::BehaviorTreeInstance* pInstance)
    {
        vexa::DestroyBehaviorTreeInstance(m_pOtherTree->Root(), pInstance);
    }

    std::unique_ptr<testsupport::CTestTree> m_pOtherTree;
};

TEST_F(HeapListTest, KindsMakeTheirListClassesAndNothingElse)
{
    for (HeapListKind nKind = 0; nKind < kHeapListKindCount; ++nKind) {
        void* const pList = CreateTypedHeapList(nKind);
        ASSERT_NE(pList, nullptr) << nKind;
        if (nKind == kHeapListIntegers) {
            EXPECT_TRUE(static_cast<HeapIntList*>(pList)->HasHandle());
        } else {
            auto* const pPointers = static_cast<HeapPointerList*>(pList);
            EXPECT_TRUE(pPointers->HasHandle()) << nKind;
            EXPECT_EQ(pPointers->GetClassKind(), nKind);
        }
        DestroyHeapList(nKind, pList);
    }
    void* const pTroops = CreateTypedHeapList(kHeapListCautionTroops);
    void* const pArmy = CreateTypedHeapList(kHeapListCautionArmyUnits);
    void* const pForces = CreateTypedHeapList(kHeapListForces);
    // Codes 11 and 15 behave alike: empty pointer lists with a handle from
    // the pointer pool, one class each for its own element type.
    EXPECT_NE(typeid(*static_cast<HeapPointerList*>(pTroops)), typeid(*static_cast<HeapPointerList*>(pArmy)));
    EXPECT_NE(typeid(*static_cast<HeapPointerList*>(pTroops)), typeid(*static_cast<HeapPointerList*>(pForces)));
    for (void* const pCaution : {pTroops, pArmy}) {
        const auto& list = *static_cast<HeapPointerList*>(pCaution);
        EXPECT_TRUE(list.HasHandle());
        EXPECT_EQ(list.Size(), 0u);
    }
    DestroyHeapList(kHeapListCautionTroops, pTroops);
    DestroyHeapList(kHeapListCautionArmyUnits, pArmy);
    DestroyHeapList(kHeapListForces, pForces);

    const std::uint64_t nHandles = PointerHandlesInUse();
    for (const HeapListKind nKind : {18, -1, 0x7fffffff}) {
        EXPECT_EQ(CreateTypedHeapList(nKind), nullptr) << nKind;
        int nSentinel = 0;
        void* pOut = &nSentinel;
        CreateHeapList(Key("Bad"), nKind, m_pInstance, pOut);
        EXPECT_EQ(pOut, &nSentinel) << "nothing written for kind " << nKind;
    }
    EXPECT_FALSE(HasPointer("Bad"));
    EXPECT_TRUE(Registry()->GetEntries().empty());
    EXPECT_EQ(PointerHandlesInUse(), nHandles);
}

TEST_F(HeapListTest, GetOrCreateMakesOneListAndOneEntryPerKey)
{
    CForceData& first = m_world.Force(3);
    CForceData& second = m_world.Force(4);
    SetPointer("Force", &first);
    auto& add = MakeNode<CListAddForceNode>({KeyWord("Force"), KeyWord("Forces")});
    EXPECT_EQ(Run(add), kBehaviorTreeSuccess);
    void* const pList = GetPointer("Forces");
    ASSERT_NE(pList, nullptr);
    SetPointer("Force", &second);
    EXPECT_EQ(Run(add), kBehaviorTreeSuccess);
    EXPECT_EQ(GetPointer("Forces"), pList) << "the second run found the list";
    EXPECT_EQ(Elements("Forces"), (std::vector<void*>{&first, &second}));
    ASSERT_EQ(Registry()->GetEntries().size(), 1u);
    EXPECT_EQ(Registry()->GetEntries()[0].m_nKey, Key("Forces"));
    EXPECT_EQ(Registry()->GetEntries()[0].m_nKind, kHeapListForces);
}

TEST_F(HeapListTest, ANullKeyGetsANewListAndReleaseFreesBoth)
{
    SetPointer("Force", &m_world.Force(3).Record());
    const std::uint64_t nHandles = PointerHandlesInUse();
    auto& add = MakeNode<CListAddForceNode>({KeyWord("Force"), KeyWord("Forces")});
    ASSERT_EQ(Run(add), kBehaviorTreeSuccess);
    void* const pFirst = GetPointer("Forces");

    // A variable node sets the key to null: the next list node makes a new
    // list, and the registry gains a second entry for the same key.
    auto& reset = MakeNode<CVariableCreateSpecifiedTypeNode>({kHeapListForces, KeyWord("Forces")});
    ASSERT_EQ(Run(reset), kBehaviorTreeSuccess);
    EXPECT_TRUE(HasPointer("Forces"));
    EXPECT_EQ(GetPointer("Forces"), nullptr);
    ASSERT_EQ(Run(add), kBehaviorTreeSuccess);
    void* const pSecond = GetPointer("Forces");
    EXPECT_NE(pSecond, nullptr);
    EXPECT_NE(pSecond, pFirst);
    EXPECT_EQ(Registry()->GetEntries().size(), 2u);
    EXPECT_EQ(PointerHandlesInUse(), nHandles + 2);

    // The list the key no longer names is freed as well.
    ReleaseRegisteredHeapLists(m_pInstance);
    EXPECT_EQ(PointerHandlesInUse(), nHandles);
    EXPECT_FALSE(HasPointer("Forces"));
    EXPECT_TRUE(Registry()->GetEntries().empty());
}

TEST_F(HeapListTest, ReleaseDestroysOnlyTheListsItMadeEachOnce)
{
    CForceData& force = m_world.Force(3);
    SetPointer("Force", &force);
    const std::uint64_t nHandles = PointerHandlesInUse();
    ASSERT_EQ(Run(MakeNode<CListAddForceNode>({KeyWord("Force"), KeyWord("A")})), kBehaviorTreeSuccess);
    ASSERT_EQ(Run(MakeNode<CListAddForceNode>({KeyWord("Force"), KeyWord("B")})), kBehaviorTreeSuccess);
    // A copies B's list pointer, B then holds a world record: release must
    // neither free B's list twice nor treat the record as a list.
    ASSERT_EQ(Run(MakeNode<CVariableSetVariableSpecifiedTypeNode>({kHeapListForces, KeyWord("A"), KeyWord("B")})),
              kBehaviorTreeSuccess);
    ASSERT_EQ(Run(MakeNode<CVariableSetVariableSpecifiedTypeNode>({kHeapListForces, KeyWord("B"), KeyWord("Force")})),
              kBehaviorTreeSuccess);
    EXPECT_EQ(GetPointer("B"), &force);
    EXPECT_EQ(PointerHandlesInUse(), nHandles + 2);

    ReleaseRegisteredHeapLists(m_pInstance);
    EXPECT_EQ(PointerHandlesInUse(), nHandles);
    EXPECT_FALSE(HasPointer("A"));
    EXPECT_FALSE(HasPointer("B"));
    EXPECT_TRUE(HasPointer("Force")) << "keys the registry does not name stay";
    EXPECT_TRUE(force.IsValid()) << "the record is untouched";
}

TEST_F(HeapListTest, AgentReleaseRemovesEveryListKeyAndTheRegistry)
{
    const std::uint64_t nHandles = PointerHandlesInUse();
    const std::uint64_t nIntHandles = IntHandlesInUse();
    EXPECT_NE(GetPointer(kCautionFootholdListKey), nullptr);
    EXPECT_NE(GetPointer(kCautionTroopsListKey), nullptr);
    EXPECT_NE(GetPointer(kCautionArmyListKey), nullptr);
    EXPECT_NE(GetPointer(kAreaOfInfluenceKey), nullptr);
    EXPECT_FALSE(HasPointer(kTargetForceListKey)) << "a force agent's list";
    EXPECT_TRUE(Registry()->GetEntries().empty()) << "the AI's own lists are not registered";

    SetPointer("Force", &m_world.Force(3).Record());
    ASSERT_EQ(Run(MakeNode<CListAddForceNode>({KeyWord("Force"), KeyWord("Forces")})), kBehaviorTreeSuccess);
    ASSERT_EQ(Run(MakeNode<CListAddNumberValueNode>({7, KeyWord("Numbers")})), kBehaviorTreeSuccess);
    EXPECT_EQ(IntHandlesInUse(), nIntHandles + 1);

    ReleaseHeapListEntries(*m_pInstance, kAgentType);
    for (const char* pszKey : {"Forces", "Numbers", kHeapListInfoKey, kCautionFootholdListKey, kCautionTroopsListKey,
                               kCautionArmyListKey, kAreaOfInfluenceKey})
        EXPECT_FALSE(HasPointer(pszKey)) << pszKey;
    EXPECT_EQ(PointerHandlesInUse(), nHandles - 4);
    EXPECT_EQ(IntHandlesInUse(), nIntHandles);
    std::int32_t nType = 0;
    EXPECT_TRUE(GetInt("AgentType", nType));
    EXPECT_EQ(nType, kAgentType);

    // A force agent gets its target list.
    ASSERT_TRUE(PrepareAgentBlackboard(*m_pInstance, 4));
    EXPECT_NE(GetPointer(kTargetForceListKey), nullptr);
    EXPECT_FALSE(HasPointer(kCautionTroopsListKey));
    ASSERT_EQ(Run(MakeNode<CListAddForceNode>({KeyWord("Force"), KeyWord("Forces")})), kBehaviorTreeSuccess);
    // A second set-up gives back what the first made.
    ASSERT_TRUE(PrepareAgentBlackboard(*m_pInstance, 4));
    EXPECT_FALSE(HasPointer("Forces"));
    EXPECT_EQ(PointerHandlesInUse(), nHandles - 4 + 1);
    ReleaseHeapListEntries(*m_pInstance, 4);
    EXPECT_FALSE(HasPointer(kTargetForceListKey));
    EXPECT_EQ(PointerHandlesInUse(), nHandles - 4);
    ASSERT_TRUE(PrepareAgentBlackboard(*m_pInstance, kAgentType)) << "for TearDown";
}

// The release frees each list it knows once, by the pointer it made: keys
// that a tree pointed at the AI's own lists or at records are never taken
// for lists of their own.
TEST_F(HeapListTest, AgentReleaseFreesTheListsItMadeWhateverTheKeysHoldNow)
{
    CForceData& force = m_world.Force(3);
    SetPointer("Force", &force);
    const std::uint64_t nHandles = PointerHandlesInUse();
    void* const pCautionArmy = GetPointer(kCautionArmyListKey);
    void* const pCautionTroops = GetPointer(kCautionTroopsListKey);
    ASSERT_NE(pCautionArmy, nullptr);

    // An output key holding a fixed list (as the district information node
    // writes it), a registered key overwritten with another fixed list, a
    // fixed name overwritten with a record, and a registered key removed.
    SetPointer("Out", pCautionArmy);
    ASSERT_EQ(Run(MakeNode<CListAddForceNode>({KeyWord("Force"), KeyWord("Forces")})), kBehaviorTreeSuccess);
    ASSERT_EQ(Run(MakeNode<CListAddForceNode>({KeyWord("Force"), KeyWord("Gone")})), kBehaviorTreeSuccess);
    SetPointer("Forces", pCautionTroops);
    SetPointer(kCautionFootholdListKey, &force);
    ASSERT_TRUE(Board().RemoveByName("Gone"));
    EXPECT_EQ(PointerHandlesInUse(), nHandles + 2);

    ReleaseHeapListEntries(*m_pInstance, kAgentType);
    EXPECT_EQ(PointerHandlesInUse(), nHandles - 4) << "both registered and all four fixed lists, each once";
    EXPECT_TRUE(force.IsValid()) << "the record under a fixed name is untouched";
    for (const char* pszKey : {"Forces", kHeapListInfoKey, kCautionFootholdListKey, kCautionTroopsListKey,
                               kCautionArmyListKey, kAreaOfInfluenceKey})
        EXPECT_FALSE(HasPointer(pszKey)) << pszKey;
    EXPECT_EQ(GetPointer("Force"), &force) << "keys the release does not know stay";

    // A blackboard whose registry entry is null: the entry goes, and the
    // fixed lists are released by their names.
    ASSERT_TRUE(PrepareAgentBlackboard(*m_pInstance, kAgentType));
    CHeapListRegistry* const pRegistry = Registry();
    ASSERT_NE(pRegistry, nullptr);
    SetPointer(kHeapListInfoKey, nullptr);
    ReleaseHeapListEntries(*m_pInstance, kAgentType);
    delete pRegistry;
    EXPECT_FALSE(HasPointer(kHeapListInfoKey));
    EXPECT_FALSE(HasPointer(kCautionArmyListKey));
    EXPECT_EQ(PointerHandlesInUse(), nHandles - 4);

    // Army units (1) and troops (2) have no fixed lists: only the registry's.
    for (const int nAgentType : {1, 2}) {
        ASSERT_TRUE(PrepareAgentBlackboard(*m_pInstance, nAgentType));
        EXPECT_EQ(PointerHandlesInUse(), nHandles - 4) << nAgentType;
        ASSERT_EQ(Run(MakeNode<CListAddForceNode>({KeyWord("Force"), KeyWord("Forces")})), kBehaviorTreeSuccess);
        ReleaseHeapListEntries(*m_pInstance, nAgentType);
        EXPECT_EQ(PointerHandlesInUse(), nHandles - 4) << nAgentType;
        EXPECT_FALSE(HasPointer(kHeapListInfoKey));
    }
    ASSERT_TRUE(PrepareAgentBlackboard(*m_pInstance, kAgentType)) << "for TearDown";
}

TEST_F(HeapListTest, WithoutRegistryNoListIsMadeAndWritersFail)
{
    vexa::BehaviorTreeInstance* const pBare = MakeInstance(vexa::BlackboardSettings{});
    ASSERT_NE(pBare, nullptr);
    CForceData& force = m_world.Force(3);
    const std::uint64_t nHandles = PointerHandlesInUse();
    void* pOut = nullptr;
    CreateHeapList(Key("Forces"), kHeapListForces, pBare, pOut);
    EXPECT_EQ(pOut, nullptr);
    ASSERT_TRUE(pBare->GetBlackboard()->SetPointerByName("Force", &force));
    auto& add = MakeNode<CListAddForceNode>({KeyWord("Force"), KeyWord("Forces")});
    EXPECT_EQ(add.Execute(pBare, nullptr), kBehaviorTreeFailure);
    EXPECT_EQ(PointerHandlesInUse(), nHandles);
    DestroyInstance(pBare);
}

TEST_F(HeapListTest, ARefusedEntryLeavesNoListBehind)
{
    // A blackboard that cannot grow: the registry and the agent type fill it.
    vexa::BlackboardSettings settings;
    settings.m_nInitialCapacity = 2;
    settings.m_nGrowthMode = vexa::kBlackboardGrowFixed;
    vexa::BehaviorTreeInstance* const pFull = MakeInstance(settings);
    ASSERT_NE(pFull, nullptr);
    ASSERT_TRUE(PrepareAgentBlackboard(*pFull, 0));
    const std::uint64_t nHandles = PointerHandlesInUse();
    void* pOut = nullptr;
    CreateHeapList(Key("Forces"), kHeapListForces, pFull, pOut);
    EXPECT_EQ(pOut, nullptr);
    EXPECT_TRUE(GetHeapListRegistry(pFull)->GetEntries().empty());
    EXPECT_EQ(PointerHandlesInUse(), nHandles) << "the refused list was destroyed";
    ReleaseHeapListEntries(*pFull, 0);
    DestroyInstance(pFull);
}

TEST_F(HeapListTest, ElementHelpersComparePointers)
{
    void* const pList = GetOrCreateHeapList(Key("Forces"), kHeapListForces, m_pInstance);
    ASSERT_NE(pList, nullptr);
    auto& list = *static_cast<HeapPointerList*>(pList);
    CForceData& a = m_world.Force(3);
    CForceData& b = m_world.Force(4);
    list.AppendToSharedList(&a);
    list.AppendToSharedList(&b);
    list.AppendToSharedList(&a);
    EXPECT_EQ(FindListElement(list, &a), list.GetFirstNode());
    EXPECT_EQ(FindListElement(list, &m_world.Force(5).Record()), nullptr);
    EXPECT_TRUE(RemoveFirstListElement(list, &a));
    EXPECT_EQ(Elements("Forces"), (std::vector<void*>{&b, &a}));
    EXPECT_FALSE(RemoveFirstListElement(list, &m_world.Force(5).Record()));
    EXPECT_EQ(GetOrCreateHeapList(Key("Forces"), kHeapListPersons, m_pInstance), pList)
        << "an existing list is found whatever kind is asked";
}

TEST_F(HeapListTest, OnlyKnownListsOfTheNodesFamilyAreUsed)
{
    CForceData& force = m_world.Force(3);
    SetPointer("Force", &force);
    // A record under a list key is no list: every node fails and the record
    // is left alone.
    SetPointer("Record", &force);
    EXPECT_EQ(Run(MakeNode<CListAddForceNode>({KeyWord("Force"), KeyWord("Record")})), kBehaviorTreeFailure);
    EXPECT_EQ(Run(MakeNode<CListRemoveForceNode>({KeyWord("Force"), KeyWord("Record")})), kBehaviorTreeFailure);
    EXPECT_EQ(Run(MakeNode<CListSortEvaluationNode>({kHeapListForces, KeyWord("Record"), 0})), kBehaviorTreeFailure);
    EXPECT_EQ(Run(MakeNode<CListClearNode>({kHeapListForces, KeyWord("Record")})), kBehaviorTreeFailure);
    EXPECT_EQ(GetPointer("Record"), &force);
    EXPECT_TRUE(Registry()->GetEntries().empty());

    // An integer list is no pointer list, and the other way round.
    ASSERT_EQ(Run(MakeNode<CListAddNumberValueNode>({5, KeyWord("Numbers")})), kBehaviorTreeSuccess);
    ASSERT_EQ(Run(MakeNode<CListAddForceNode>({KeyWord("Force"), KeyWord("Forces")})), kBehaviorTreeSuccess);
    EXPECT_EQ(Run(MakeNode<CListAddForceNode>({KeyWord("Force"), KeyWord("Numbers")})), kBehaviorTreeFailure);
    EXPECT_EQ(Run(MakeNode<CListRemoveForceNode>({KeyWord("Force"), KeyWord("Numbers")})), kBehaviorTreeFailure);
    EXPECT_EQ(Run(MakeNode<CListClearNode>({kHeapListIntegers, KeyWord("Forces")})), kBehaviorTreeFailure);
    EXPECT_EQ(Run(MakeNode<CListAddNumberValueNode>({6, KeyWord("Forces")})), kBehaviorTreeFailure);
    EXPECT_EQ(Integers("Numbers"), std::vector<int>{5});
    EXPECT_EQ(Elements("Forces"), std::vector<void*>{&force});

    // The AI's own lists serve like any other.
    SetPointer("Area", m_world.Root().GetArea(4));
    EXPECT_EQ(Run(MakeNode<CListAddAreaNode>({KeyWord("Area"), KeyWord(kAreaOfInfluenceKey)})), kBehaviorTreeSuccess);
    EXPECT_EQ(Elements(kAreaOfInfluenceKey), std::vector<void*>{m_world.Root().GetArea(4)});
}

} // namespace
