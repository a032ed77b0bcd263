#include "game/ai/AgentBlackboard.h"
#include "game/ai/AiManager.h"
#include "game/ai/lists/HeapList.h"
#include "game/ai/nodes/LoopListElementNode.h"
#include "game/ai/nodes/QuarlBehaviorTreeManager.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/TroopsData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "tests/support/AiNodeTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using vexa::BehaviorTreeStatus;
using vexa::kBehaviorTreeFailure;
using vexa::kBehaviorTreeRunning;
using vexa::kBehaviorTreeSuccess;
using worldbuild::HexIdAt;

// A leaf that notes the element under "Element" on each run and answers
// what its script says for that run.
class CElementLeaf final : public vexa::CBehaviorTreeLeafNode {
public:
    using Script = std::function<BehaviorTreeStatus(vexa::BehaviorTreeInstance*, int nRun)>;
    explicit CElementLeaf(Script script = {}) : m_script(std::move(script)) {}
    BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void*) override
    {
        void* pElement = nullptr;
        pInstance->GetBlackboard()->GetPointerByName("Element", pElement);
        m_seen.push_back(pElement);
        const int nRun = static_cast<int>(m_seen.size()) - 1;
        return m_script ? m_script(pInstance, nRun) : kBehaviorTreeSuccess;
    }
    void OnExit(vexa::BehaviorTreeInstance*, void*) override { ++m_nExits; }

    std::vector<void*> m_seen;
    int m_nExits = 0;

private:
    Script m_script;
};

class LoopListElementTest : public testsupport::CAiNodeFixture {
protected:
    void SetUp() override
    {
        CAiNodeFixture::SetUp();
        for (const int nUnit : {1, 2}) {
            CArmyUnitData& unit = m_world.ForceArmyUnit(nUnit, 3, HexIdAt(10 + nUnit, 10));
            unit.SetTroopsId(5);
        }
        CArmyUnitData& other = m_world.ForceArmyUnit(3, 4, HexIdAt(20, 10));
        other.SetTroopsId(6);
        m_world.City(1, 3, HexIdAt(30, 30));
        m_world.City(2, 4, HexIdAt(40, 30));
    }
    void TearDown() override
    {
        DestroyLoop();
        CAiNodeFixture::TearDown();
    }

    CGorvData& Root() const { return m_world.Root(); }

    // A tree root -> loop(words) -> leaves, and an instance of it prepared
    // for the agent type.
    CLoopListElementNode& BuildLoop(std::vector<std::int32_t> words, std::vector<CElementLeaf*> leaves,
                                    int nAgentType = 3)
    {
        DestroyLoop();
        m_pLoopTree = std::make_unique<testsupport::CTestTree>();
        auto* const pLoop = static_cast<CLoopListElementNode*>(
            CreateLoopListElementNode(words.data(), static_cast<std::int32_t>(words.size())));
        m_pLoopTree->Add(m_pLoopTree->Root(), pLoop);
        for (CElementLeaf* const pLeaf : leaves) m_pLoopTree->Add<vexa::CBehaviorTreeNode>(pLoop, pLeaf);
        m_pLoopTree->Finish();
        EXPECT_TRUE(m_pLoopTree->Root()->GetBlackboardTemplate().Initialize(vexa::BlackboardSettings{}));
        m_pLoopInstance = vexa::CreateBehaviorTreeInstance(m_pLoopTree->Root());
        EXPECT_NE(m_pLoopInstance, nullptr);
        if (m_pLoopInstance) {
            EXPECT_TRUE(PrepareAgentBlackboard(*m_pLoopInstance, nAgentType));
        }
        m_nLoopAgentType = nAgentType;
        return *pLoop;
    }
    BehaviorTreeStatus RunLoop(void* pAgent) { return m_pLoopTree->Root()->Execute(m_pLoopInstance, pAgent); }
    vexa::BehaviorBlackboard& LoopBoard() const { return *m_pLoopInstance->GetBlackboard(); }
    void DestroyLoop()
    {
        if (m_pLoopInstance) {
            ReleaseHeapListEntries(*m_pLoopInstance, m_nLoopAgentType);
            vexa::DestroyBehaviorTreeInstance(m_pLoopTree->Root(), m_pLoopInstance);
        }
        m_pLoopInstance = nullptr;
        m_pLoopTree.reset();
    }
    static std::vector<std::int32_t> Words(int nSource, int nKind)
    {
        return {nSource, nKind, KeyWord("List"), KeyWord("Element")};
    }
    // A list of the instance under "List" holding the elements.
    void PutList(std::vector<void*> elements)
    {
        auto* const pList = static_cast<HeapPointerList*>(
            GetOrCreateHeapList(Key("List"), kHeapListPersons, m_pLoopInstance));
        ASSERT_NE(pList, nullptr);
        for (void* const pElement : elements) pList->AppendToSharedList(pElement);
    }

    std::unique_ptr<testsupport::CTestTree> m_pLoopTree;
    vexa::BehaviorTreeInstance* m_pLoopInstance = nullptr;
    int m_nLoopAgentType = 3;
};

template <class TList> std::vector<void*> AllOf(const TList& list)
{
    return std::vector<void*>(list.begin(), list.end());
}

template <class TRange> std::vector<void*> RangeOf(const TRange& range)
{
    std::vector<void*> elements;
    for (auto* const pElement : range) elements.push_back(pElement);
    return elements;
}

TEST_F(LoopListElementTest, TheWholeWorldByElementKind)
{
    CGorvData& root = Root();
    std::vector<void*> troops;
    for (int nId = 0; nId <= 500; ++nId)
        if (IsValidRecord(root.GetTroops(nId))) troops.push_back(root.GetTroops(nId));
    ASSERT_EQ(troops.size(), 2u);
    const struct {
        int nKind;
        std::vector<void*> expected;
    } cases[] = {
        {1, AllOf(root.GetPersonList())},
        {2, AllOf(root.GetArmyUnitList())},
        {3, troops},
        {4, AllOf(root.GetDistrictList())},
        {5, AllOf(root.GetForceList())},
        {7, AllOf(root.GetAreaList())},
        {8, AllOf(root.GetCityList())},
        {9, AllOf(root.GetGateList())},
        {10, AllOf(root.GetFootholdList())},
        {11, {}},
        {12, {}},
        {0, {}},
        {16, {}},
    };
    for (const auto& c : cases) {
        CLoopListElementNode& loop = BuildLoop(Words(1, c.nKind), {});
        std::vector<void*> elements;
        loop.CollectElements(m_pLoopInstance, nullptr, elements);
        EXPECT_EQ(elements, c.expected) << "kind " << c.nKind;
    }
    // The id pools are walked from record 0, which is included.
    const struct {
        int nKind;
        std::size_t nCount;
        void* pFirst;
        void* pLast;
    } pools[] = {
        {6, 48400, root.GetHex(0), root.GetHex(48399)},
        {13, 21, root.GetFormation(0), root.GetFormation(20)},
        {14, 131, root.GetTactics(0), root.GetTactics(130)},
        {15, 31, root.GetGem(0), root.GetGem(30)},
    };
    for (const auto& c : pools) {
        CLoopListElementNode& loop = BuildLoop(Words(1, c.nKind), {});
        std::vector<void*> elements;
        loop.CollectElements(m_pLoopInstance, nullptr, elements);
        ASSERT_EQ(elements.size(), c.nCount) << "kind " << c.nKind;
        EXPECT_EQ(elements.front(), c.pFirst) << "kind " << c.nKind;
        EXPECT_EQ(elements.back(), c.pLast) << "kind " << c.nKind;
    }
}

TEST_F(LoopListElementTest, ABlackboardListServesEveryKind)
{
    CGorvData& root = Root();
    const std::vector<void*> listed = {root.GetCity(2), root.GetArmyUnit(1)};
    for (int nKind = 0; nKind <= 16; ++nKind) {
        CLoopListElementNode& loop = BuildLoop(Words(2, nKind), {});
        PutList(listed);
        std::vector<void*> elements;
        loop.CollectElements(m_pLoopInstance, nullptr, elements);
        EXPECT_EQ(elements, nKind >= 1 && nKind <= 15 ? listed : std::vector<void*>{}) << "kind " << nKind;
    }
    // A missing list, or a key holding a record rather than a list, walks nothing.
    CLoopListElementNode& loop = BuildLoop(Words(2, 4), {});
    std::vector<void*> elements;
    loop.CollectElements(m_pLoopInstance, nullptr, elements);
    EXPECT_TRUE(elements.empty());
    ASSERT_TRUE(LoopBoard().SetPointerByName("List", root.GetCity(1)));
    loop.CollectElements(m_pLoopInstance, nullptr, elements);
    EXPECT_TRUE(elements.empty());
}

TEST_F(LoopListElementTest, TheAgentsOwnRecordsByAgentType)
{
    CGorvData& root = Root();
    CForceData& force = *root.GetForce(3);
    CDistrictData& district = *root.GetDistrict(3);
    CTroopsData& troops = *root.GetTroops(5);
    force.SetGemCount(2, 2);
    force.SetGemCount(5, 1);
    const struct {
        const char* pszWhat;
        int nAgentType;
        void* pAgent;
        int nKind;
        std::vector<void*> expected;
    } cases[] = {
        {"force persons", 4, &force, 1, RangeOf(CForcePersonIterator::RangeOf(force))},
        {"district persons", 3, &district, 1, RangeOf(CDistrictPersonIterator::RangeOf(district))},
        {"force units", 4, &force, 2, {root.GetArmyUnit(1), root.GetArmyUnit(2)}},
        {"district units", 3, &district, 2, {root.GetArmyUnit(1), root.GetArmyUnit(2)}},
        {"troops units", 2, &troops, 2, {root.GetArmyUnit(1), root.GetArmyUnit(2)}},
        {"district troops", 3, &district, 3, {&troops}},
        {"force troops", 4, &force, 3, {}},
        {"force districts", 4, &force, 4, {&district}},
        {"force cities", 4, &force, 8, {root.GetCity(1)}},
        {"district footholds", 3, &district, 10, RangeOf(CDistrictFootholdIterator::RangeOf(district))},
        {"force gems by count", 4, &force, 15, {root.GetGem(2), root.GetGem(2), root.GetGem(5)}},
        {"district gems", 3, &district, 15, {}},
        {"forces of a force", 4, &force, 5, {}},
        {"army unit agent", 1, root.GetArmyUnit(1), 2, {}},
    };
    for (const auto& c : cases) {
        CLoopListElementNode& loop = BuildLoop(Words(0, c.nKind), {}, c.nAgentType);
        std::vector<void*> elements;
        loop.CollectElements(m_pLoopInstance, c.pAgent, elements);
        EXPECT_EQ(elements, c.expected) << c.pszWhat;
    }
    EXPECT_FALSE(RangeOf(CDistrictFootholdIterator::RangeOf(district)).empty()) << "the city is a foothold";
}

TEST_F(LoopListElementTest, ChildrenRunPerElementAndFailuresEndOnlyThatElement)
{
    CGorvData& root = Root();
    // The first child fails on the second element, answers Running on the
    // third; the second child runs only after a success of the first.
    auto* const pFirst = new CElementLeaf([](vexa::BehaviorTreeInstance*, int nRun) {
        return nRun == 1 ? kBehaviorTreeFailure : nRun == 2 ? kBehaviorTreeRunning : kBehaviorTreeSuccess;
    });
    auto* const pSecond = new CElementLeaf;
    BuildLoop(Words(2, 2), {pFirst, pSecond});
    const std::vector<void*> units = {root.GetArmyUnit(1), root.GetArmyUnit(2), root.GetArmyUnit(3),
                                      root.GetArmyUnit(4)};
    PutList(units);
    EXPECT_EQ(RunLoop(root.GetDistrict(3)), kBehaviorTreeSuccess);
    EXPECT_EQ(pFirst->m_seen, units);
    EXPECT_EQ(pSecond->m_seen, (std::vector<void*>{units[0], units[3]}));
    EXPECT_EQ(pFirst->m_nExits, 4) << "a Running child is exited, not resumed";
    void* pLast = nullptr;
    EXPECT_TRUE(LoopBoard().GetPointerByName("Element", pLast));
    EXPECT_EQ(pLast, units[3]) << "the element key keeps the last element";
    EXPECT_EQ(RunLoop(root.GetDistrict(3)), kBehaviorTreeSuccess) << "the next tick starts again";
    EXPECT_EQ(pFirst->m_seen.size(), 8u);

    // Nothing to walk is a success too.
    BuildLoop(Words(2, 2), {new CElementLeaf});
    EXPECT_EQ(RunLoop(nullptr), kBehaviorTreeSuccess);
}

TEST_F(LoopListElementTest, ALoopBreakAboveZeroEndsTheLoopAndIsReset)
{
    CGorvData& root = Root();
    const std::vector<void*> units = {root.GetArmyUnit(1), root.GetArmyUnit(2), root.GetArmyUnit(3)};
    for (const std::int32_t nBreak : {1, 5, 0, -2}) {
        // The first child sets "IsLoopBreak" on the second element.
        auto* const pSetter = new CElementLeaf([nBreak](vexa::BehaviorTreeInstance* pInstance, int nRun) {
            if (nRun == 1) pInstance->GetBlackboard()->SetIntByName("IsLoopBreak", nBreak);
            return kBehaviorTreeSuccess;
        });
        auto* const pAfter = new CElementLeaf;
        BuildLoop(Words(2, 2), {pSetter, pAfter});
        PutList(units);
        EXPECT_EQ(RunLoop(nullptr), kBehaviorTreeSuccess);
        std::int32_t nLeft = 99;
        EXPECT_TRUE(LoopBoard().GetIntByName("IsLoopBreak", nLeft));
        if (nBreak > 0) {
            EXPECT_EQ(pSetter->m_seen.size(), 2u) << nBreak;
            EXPECT_EQ(pAfter->m_seen.size(), 1u) << nBreak << ": the rest of that element is skipped";
            EXPECT_EQ(nLeft, 0) << nBreak;
        } else {
            EXPECT_EQ(pSetter->m_seen.size(), 3u) << nBreak;
            EXPECT_EQ(pAfter->m_seen.size(), 3u) << nBreak;
            EXPECT_EQ(nLeft, nBreak) << nBreak << ": left as it is";
        }
    }
}

// A child that empties and refills the very list being walked does not
// make the loop read given-back nodes: the loop walks what the list held.
TEST_F(LoopListElementTest, AChildEditingTheWalkedListDoesNotDisturbTheLoop)
{
    CGorvData& root = Root();
    const std::vector<void*> units = {root.GetArmyUnit(1), root.GetArmyUnit(2), root.GetArmyUnit(3)};
    auto* const pEditor = new CElementLeaf([&](vexa::BehaviorTreeInstance* pInstance, int) {
        auto* const pList =
            static_cast<HeapPointerList*>(FindHeapList(Key("List"), kHeapListArmyUnits, pInstance));
        pList->ClearSharedList();
        pList->AppendToSharedList(root.GetArmyUnit(4));
        return kBehaviorTreeSuccess;
    });
    BuildLoop(Words(2, 2), {pEditor});
    PutList(units);
    EXPECT_EQ(RunLoop(nullptr), kBehaviorTreeSuccess);
    EXPECT_EQ(pEditor->m_seen, units);
}

TEST_F(LoopListElementTest, TheFactoryMakesTheLoopUnderItsId)
{
    CQuarlBehaviorTreeManager manager;
    RegisterGameNodeClasses(manager);
    const std::int32_t words[] = {2, 7, KeyWord("List"), KeyWord("Element")};
    vexa::CBehaviorTreeNode* pNode = manager.CreateNamedNode(kLoopListElementNodeHash, words, 4, "label");
    ASSERT_NE(pNode, nullptr);
    EXPECT_TRUE(pNode->IsComposite());
    EXPECT_FALSE(pNode->IsLeaf());
    const auto* const pLoop = static_cast<const CLoopListElementNode*>(pNode);
    EXPECT_EQ(pLoop->GetSource(), 2);
    EXPECT_EQ(pLoop->GetElementKind(), 7);
    manager.DestroyNode(&pNode);
}

} // namespace
