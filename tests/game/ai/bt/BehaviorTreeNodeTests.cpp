#include "game/ai/bt/BehaviorTreeEngineNodes.h"
#include "game/ai/bt/BehaviorTreeInstance.h"
#include "tests/support/BehaviorTreeTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace vexa;
using testsupport::CScriptedLeaf;
using testsupport::CTestTree;

constexpr BehaviorTreeStatus N = kBehaviorTreeNone;
constexpr BehaviorTreeStatus S = kBehaviorTreeSuccess;
constexpr BehaviorTreeStatus F = kBehaviorTreeFailure;
constexpr BehaviorTreeStatus R = kBehaviorTreeRunning;

// ConditionDecorator words: invert, all-groups, mode, then the list.
struct SElement {
    std::int32_t nKind;
    std::int32_t nNegate;
    std::int32_t nId;
    std::int32_t nGroup;
    std::vector<std::int32_t> words;
};
std::vector<std::int32_t> ConditionWords(int nInvert, int nAllGroups, int nMode, const std::vector<SElement>& elements)
{
    std::vector<std::int32_t> words = {nInvert, nAllGroups, nMode, static_cast<std::int32_t>(elements.size())};
    for (const SElement& e : elements) {
        words.insert(words.end(), {e.nKind, e.nNegate, e.nId, e.nGroup, static_cast<std::int32_t>(e.words.size())});
        words.insert(words.end(), e.words.begin(), e.words.end());
    }
    return words;
}

class BehaviorTreeNodeTest : public testsupport::CBehaviorTreeFixture {
protected:
    // Ticks the tree as the AI does (a Reset after every tick that did not
    // answer Running) and answers the results; the log of each tick is
    // joined by spaces and the ticks by " | ".
    static std::vector<BehaviorTreeStatus> Tick(CTestTree& tree, int nTicks, std::string& log)
    {
        BehaviorTreeInstance* const pInstance = CreateBehaviorTreeInstance(tree.Root());
        EXPECT_NE(pInstance, nullptr);
        std::vector<BehaviorTreeStatus> results;
        if (!pInstance) return results;
        for (int n = 0; n < nTicks; ++n) {
            tree.m_log.clear();
            const BehaviorTreeStatus nStatus = tree.Root()->Execute(pInstance, nullptr);
            results.push_back(nStatus);
            if (nStatus != R) pInstance->Reset();
            std::string tick;
            for (const std::string& entry : tree.m_log) tick += (tick.empty() ? "" : " ") + entry;
            log += (n == 0 ? "" : " | ") + tick;
        }
        EXPECT_EQ(pInstance->GetResumeDepth(), results.back() == R ? pInstance->GetResumeDepth() : 0);
        DestroyBehaviorTreeInstance(tree.Root(), pInstance);
        return results;
    }
};

struct NodeCase {
    const char* what;
    std::function<void(CTestTree&)> build; // builds under the root
    std::vector<BehaviorTreeStatus> results;
    const char* log;
    std::vector<std::uint32_t> random = {};
    std::map<std::int32_t, bool> conditions = {};
};

CBehaviorTreeCompositeNode* Under(CTestTree& t, std::uint32_t nHash, std::vector<std::int32_t> words = {})
{
    return t.AddEngine(t.Root(), nHash, std::move(words));
}

CScriptedLeaf* Leaf(CTestTree& t, CBehaviorTreeCompositeNode* pParent, const char* name,
                    std::vector<BehaviorTreeStatus> statuses, std::int32_t nPriority = 0, bool bCanExecute = true)
{
    CScriptedLeaf* const pLeaf = t.AddLeaf(pParent, name, std::move(statuses));
    pLeaf->SetPriority(nPriority);
    pLeaf->SetCanExecute(bCanExecute);
    return pLeaf;
}

TEST_F(BehaviorTreeNodeTest, EngineNodeKinds)
{
    const NodeCase cases[] = {
        // Selector
        {"selector falls back to the next executable child on the next tick",
         [](CTestTree& t) {
             auto* s = Under(t, kBehaviorTreeSelectorHash);
             Leaf(t, s, "A", {F});
             Leaf(t, s, "X", {S}, 0, false);
             Leaf(t, s, "B", {S});
         },
         {R, S}, "A+ A A- | B+ B B-"},
        {"selector resumes its Running child", [](CTestTree& t) {
             auto* s = Under(t, kBehaviorTreeSelectorHash);
             Leaf(t, s, "A", {R, S});
             Leaf(t, s, "B", {S});
         },
         {R, S}, "A+ A | A A-"},
        {"selector fails after its last child", [](CTestTree& t) {
             auto* s = Under(t, kBehaviorTreeSelectorHash);
             Leaf(t, s, "A", {F});
         },
         {F}, "A+ A A-"},
        {"selector passes None on as Running", [](CTestTree& t) {
             auto* s = Under(t, kBehaviorTreeSelectorHash);
             Leaf(t, s, "A", {N, S});
         },
         {R, S}, "A+ A | A A-"},
        {"a composite without children fails", [](CTestTree& t) { Under(t, kBehaviorTreeSequentialHash); }, {F}, ""},
        // Priority and Probability
        {"priority takes the greatest, ties to the earlier child", [](CTestTree& t) {
             auto* p = Under(t, kBehaviorTreePriorityHash);
             Leaf(t, p, "A", {S}, 1);
             Leaf(t, p, "B", {F}, 5);
             Leaf(t, p, "C", {S}, 5);
             Leaf(t, p, "D", {S}, 9, false);
         },
         {F}, "B+ B B-"},
        {"priority never chooses a priority below 0", [](CTestTree& t) {
             auto* p = Under(t, kBehaviorTreePriorityHash);
             Leaf(t, p, "A", {S}, -1);
             Leaf(t, p, "B", {S}, -3);
         },
         {F}, ""},
        {"priority resumes its Running child", [](CTestTree& t) {
             auto* p = Under(t, kBehaviorTreePriorityHash);
             Leaf(t, p, "A", {R, R, S}, 2);
         },
         {R, R, S}, "A+ A | A | A A-"},
        {"probability with weights summing to 0 runs child 0, executable or not", [](CTestTree& t) {
             auto* p = Under(t, kBehaviorTreeProbabilityHash);
             Leaf(t, p, "X", {S}, 4, false);
             Leaf(t, p, "B", {F}, 0);
         },
         {S}, "X+ X X-"},
        {"probability draw 3 of weights 2 and 3 takes the second", [](CTestTree& t) {
             auto* p = Under(t, kBehaviorTreeProbabilityHash);
             Leaf(t, p, "A", {S}, 2);
             Leaf(t, p, "B", {S}, 3);
         },
         {S}, "B+ B B-", {3}},
        {"probability draw 1 of weights 2 and 3 takes the first", [](CTestTree& t) {
             auto* p = Under(t, kBehaviorTreeProbabilityHash);
             Leaf(t, p, "A", {S}, 2);
             Leaf(t, p, "B", {S}, 3);
         },
         {S}, "A+ A A-", {1}},
        // Sequential: order mode, result policy, chain flag
        {"sequential all-succeed unchained runs one child per tick", [](CTestTree& t) {
             auto* q = Under(t, kBehaviorTreeSequentialHash);
             Leaf(t, q, "A", {S});
             Leaf(t, q, "B", {S});
             Leaf(t, q, "C", {S});
         },
         {R, R, S}, "A+ A A- | B+ B B- | C+ C C-"},
        {"sequential all-succeed chained runs every child in one tick", [](CTestTree& t) {
             auto* q = Under(t, kBehaviorTreeSequentialHash, {0, 1, 1});
             Leaf(t, q, "A", {S});
             Leaf(t, q, "X", {S}, 0, false);
             Leaf(t, q, "B", {S});
         },
         {S}, "A+ A A- B+ B B-"},
        {"sequential all-succeed stops at a failure", [](CTestTree& t) {
             auto* q = Under(t, kBehaviorTreeSequentialHash, {0, 1, 1});
             Leaf(t, q, "A", {S});
             Leaf(t, q, "B", {F});
             Leaf(t, q, "C", {S});
         },
         {F}, "A+ A A- B+ B B-"},
        {"sequential first-success stops at a success", [](CTestTree& t) {
             auto* q = Under(t, kBehaviorTreeSequentialHash, {0, 0, 1});
             Leaf(t, q, "A", {F});
             Leaf(t, q, "B", {S});
             Leaf(t, q, "C", {S});
         },
         {S}, "A+ A A- B+ B B-"},
        {"sequential first-success fails when all fail", [](CTestTree& t) {
             auto* q = Under(t, kBehaviorTreeSequentialHash, {0, 0, 1});
             Leaf(t, q, "A", {F});
             Leaf(t, q, "B", {F});
         },
         {F}, "A+ A A- B+ B B-"},
        {"sequential run-all succeeds whatever its children answer", [](CTestTree& t) {
             auto* q = Under(t, kBehaviorTreeSequentialHash, {0, 2, 0});
             Leaf(t, q, "A", {F});
             Leaf(t, q, "B", {F});
         },
         {R, S}, "A+ A A- | B+ B B-"},
        {"sequential resumes a Running child, then chains on", [](CTestTree& t) {
             auto* q = Under(t, kBehaviorTreeSequentialHash, {0, 1, 1});
             Leaf(t, q, "A", {R, S});
             Leaf(t, q, "B", {S});
         },
         {R, S}, "A+ A | A A- B+ B B-"},
        {"sequential by priority, descending and stable", [](CTestTree& t) {
             auto* q = Under(t, kBehaviorTreeSequentialHash, {1, 1, 1});
             Leaf(t, q, "A", {S}, 1);
             Leaf(t, q, "B", {S}, 3);
             Leaf(t, q, "C", {S}, 3);
         },
         {S}, "B+ B B- C+ C C- A+ A A-"},
        {"sequential shuffled with the game's constant draw of 1", [](CTestTree& t) {
             auto* q = Under(t, kBehaviorTreeSequentialHash, {2, 1, 1});
             Leaf(t, q, "A", {S});
             Leaf(t, q, "B", {S});
             Leaf(t, q, "C", {S});
         },
         {S}, "B+ B B- C+ C C- A+ A A-", {1}},
        {"sequential with an unknown policy answers None", [](CTestTree& t) {
             auto* q = Under(t, kBehaviorTreeSequentialHash, {0, 7, 0});
             Leaf(t, q, "A", {S});
         },
         {N}, "A+ A A-"},
        // Parallel
        {"parallel any-success ends at the first success", [](CTestTree& t) {
             auto* p = Under(t, kBehaviorTreeParallelHash, {0});
             Leaf(t, p, "A", {R, S});
             Leaf(t, p, "B", {R, R, F});
         },
         {R, S}, "A+ A B+ B | A A- B"},
        {"parallel any-failure ends at the first failure", [](CTestTree& t) {
             auto* p = Under(t, kBehaviorTreeParallelHash, {1});
             Leaf(t, p, "A", {S});
             Leaf(t, p, "B", {R, F});
         },
         {R, F}, "A+ A A- B+ B | B B-"},
        {"parallel all-succeed fails on one failure once all finished", [](CTestTree& t) {
             auto* p = Under(t, kBehaviorTreeParallelHash, {2});
             Leaf(t, p, "A", {F});
             Leaf(t, p, "B", {R, S});
         },
         {R, F}, "A+ A A- B+ B | B B-"},
        {"parallel all-fail succeeds on one success", [](CTestTree& t) {
             auto* p = Under(t, kBehaviorTreeParallelHash, {3});
             Leaf(t, p, "A", {F});
             Leaf(t, p, "B", {S});
         },
         {S}, "A+ A A- B+ B B-"},
        {"parallel all-fail fails when all fail", [](CTestTree& t) {
             auto* p = Under(t, kBehaviorTreeParallelHash, {3});
             Leaf(t, p, "A", {F});
             Leaf(t, p, "B", {F});
         },
         {F}, "A+ A A- B+ B B-"},
        {"parallel resumes several Running composite children, each with its own block", [](CTestTree& t) {
             auto* p = Under(t, kBehaviorTreeParallelHash, {2});
             auto* q = t.AddEngine(p, kBehaviorTreeSequentialHash);
             Leaf(t, q, "A", {R, S});
             Leaf(t, q, "B", {S});
             Leaf(t, t.AddEngine(p, kBehaviorTreeLoopDecoratorHash, {2}), "C", {S});
             Leaf(t, t.AddEngine(p, kBehaviorTreeReverseDecoratorHash), "D", {R, F});
         },
         {R, R, S}, "A+ A C+ C C- D+ D | A A- C+ C C- D D- | B+ B B-"},
        // OneSelector
        {"one-selector mode 0 takes the greatest priority", [](CTestTree& t) {
             auto* o = Under(t, kBehaviorTreeOneSelectorHash, {0});
             Leaf(t, o, "A", {S}, 1);
             Leaf(t, o, "B", {F}, 4);
         },
         {F}, "B+ B B-"},
        {"one-selector mode 1 takes the smallest priority", [](CTestTree& t) {
             auto* o = Under(t, kBehaviorTreeOneSelectorHash, {1});
             Leaf(t, o, "A", {S}, 1);
             Leaf(t, o, "B", {F}, -4);
             Leaf(t, o, "C", {F}, -4);
         },
         {F}, "B+ B B-"},
        {"one-selector mode 2 scans on from a drawn non-candidate", [](CTestTree& t) {
             auto* o = Under(t, kBehaviorTreeOneSelectorHash, {2});
             Leaf(t, o, "A", {S});
             Leaf(t, o, "X", {S}, 0, false);
             Leaf(t, o, "C", {R, S});
         },
         {R, S}, "C+ C | C C-", {1}},
        {"one-selector mode 2 wraps round to an earlier candidate", [](CTestTree& t) {
             auto* o = Under(t, kBehaviorTreeOneSelectorHash, {2});
             Leaf(t, o, "A", {S});
             Leaf(t, o, "X", {S}, 0, false);
         },
         {S}, "A+ A A-", {1}},
        {"one-selector mode 2 without candidates fails", [](CTestTree& t) {
             auto* o = Under(t, kBehaviorTreeOneSelectorHash, {2});
             Leaf(t, o, "X", {S}, 0, false);
             Leaf(t, o, "Y", {S}, 0, false);
         },
         {F}, "", {1}},
        {"one-selector skips a decorator whose conditions are false", [](CTestTree& t) {
             auto* o = Under(t, kBehaviorTreeOneSelectorHash, {0});
             auto* d = t.AddEngine(o, kBehaviorTreeConditionDecoratorHash, ConditionWords(0, 1, 0, {{2, 0, 7, 0, {}}}));
             Leaf(t, d, "A", {S}, 9);
             Leaf(t, o, "B", {S}, 1);
         },
         {S}, "B+ B B-", {}, {{7, false}}},
        {"one-selector mode 3 draws by weight", [](CTestTree& t) {
             auto* o = Under(t, kBehaviorTreeOneSelectorHash, {3});
             Leaf(t, o, "A", {S}, 1);
             Leaf(t, o, "B", {F}, 3);
         },
         {F}, "B+ B B-", {2}},
        // Links and joints
        {"static link runs its child", [](CTestTree& t) {
             auto* l = Under(t, kBehaviorTreeStaticLinkHash, {0x55});
             Leaf(t, l, "A", {R, S});
         },
         {R, S}, "A+ A | A A-"},
        {"dynamic link runs its child", [](CTestTree& t) {
             auto* l = Under(t, kBehaviorTreeDynamicLinkHash);
             Leaf(t, l, "A", {R, F});
         },
         {R, F}, "A+ A | A A-"},
        {"joint runs its child", [](CTestTree& t) {
             auto* j = Under(t, kBehaviorTreeJointHash);
             Leaf(t, j, "A", {S});
         },
         {S}, "A+ A A-"},
        // LoopDecorator
        {"loop of 3 runs once per tick and answers the third result", [](CTestTree& t) {
             auto* l = Under(t, kBehaviorTreeLoopDecoratorHash, {3, 0});
             Leaf(t, l, "A", {S, F, F});
         },
         {R, R, F}, "A+ A A- | A+ A A- | A+ A A-"},
        {"loop until success stops at the success", [](CTestTree& t) {
             auto* l = Under(t, kBehaviorTreeLoopDecoratorHash, {5, 1});
             Leaf(t, l, "A", {F, R, S});
         },
         {R, R, S}, "A+ A A- | A+ A | A A-"},
        {"loop until failure stops at the failure", [](CTestTree& t) {
             auto* l = Under(t, kBehaviorTreeLoopDecoratorHash, {5, 2});
             Leaf(t, l, "A", {S, F});
         },
         {R, F}, "A+ A A- | A+ A A-"},
        {"loop until failure ends after its count", [](CTestTree& t) {
             auto* l = Under(t, kBehaviorTreeLoopDecoratorHash, {2, 2});
             Leaf(t, l, "A", {S});
         },
         {R, S}, "A+ A A- | A+ A A-"},
        {"a loop count of 0 runs the child once", [](CTestTree& t) {
             auto* l = Under(t, kBehaviorTreeLoopDecoratorHash, {0});
             Leaf(t, l, "A", {F});
         },
         {F}, "A+ A A-"},
        // ReverseDecorator
        {"reverse turns success into failure", [](CTestTree& t) {
             Leaf(t, Under(t, kBehaviorTreeReverseDecoratorHash), "A", {R, S});
         },
         {R, F}, "A+ A | A A-"},
        {"reverse turns failure into success", [](CTestTree& t) {
             Leaf(t, Under(t, kBehaviorTreeReverseDecoratorHash), "A", {F});
         },
         {S}, "A+ A A-"},
        {"reverse leaves None alone", [](CTestTree& t) {
             Leaf(t, Under(t, kBehaviorTreeReverseDecoratorHash), "A", {N});
         },
         {N}, "A+ A A-"},
        // ConditionDecorator
        {"condition once runs its child when the conditions hold", [](CTestTree& t) {
             Leaf(t, Under(t, kBehaviorTreeConditionDecoratorHash, ConditionWords(0, 1, 0, {{2, 0, 1, 0, {}}})), "A", {R, S});
         },
         {R, S}, "A+ A | A A-", {}, {{1, true}}},
        {"condition once fails without running when they do not", [](CTestTree& t) {
             Leaf(t, Under(t, kBehaviorTreeConditionDecoratorHash, ConditionWords(0, 1, 0, {{2, 0, 1, 0, {}}})), "A", {S});
         },
         {F}, "", {}, {{1, false}}},
        {"condition while re-runs its child every tick while they hold", [](CTestTree& t) {
             Leaf(t, Under(t, kBehaviorTreeConditionDecoratorHash, ConditionWords(0, 1, 1, {{2, 0, 1, 0, {}}})), "A", {S});
         },
         {R, R, R}, "A+ A A- | A+ A A- | A+ A A-", {}, {{1, true}}},
        {"condition while succeeds without running when they do not hold", [](CTestTree& t) {
             Leaf(t, Under(t, kBehaviorTreeConditionDecoratorHash, ConditionWords(0, 1, 1, {{2, 0, 1, 0, {}}})), "A", {S});
         },
         {S}, "", {}, {{1, false}}},
        {"condition until succeeds at once when they hold", [](CTestTree& t) {
             Leaf(t, Under(t, kBehaviorTreeConditionDecoratorHash, ConditionWords(0, 1, 2, {{2, 0, 1, 0, {}}})), "A", {S});
         },
         {S}, "", {}, {{1, true}}},
        {"condition until re-runs its child while they do not hold", [](CTestTree& t) {
             Leaf(t, Under(t, kBehaviorTreeConditionDecoratorHash, ConditionWords(0, 1, 2, {{2, 0, 1, 0, {}}})), "A", {F});
         },
         {R, R}, "A+ A A- | A+ A A-", {}, {{1, false}}},
        {"condition with an unknown mode answers None", [](CTestTree& t) {
             Leaf(t, Under(t, kBehaviorTreeConditionDecoratorHash, ConditionWords(0, 1, 3, {})), "A", {S});
         },
         {N}, ""},
        {"an empty condition list holds in all-groups mode", [](CTestTree& t) {
             Leaf(t, Under(t, kBehaviorTreeConditionDecoratorHash, ConditionWords(0, 1, 0, {})), "A", {S});
         },
         {S}, "A+ A A-"},
        {"an empty condition list fails in any-group mode", [](CTestTree& t) {
             Leaf(t, Under(t, kBehaviorTreeConditionDecoratorHash, ConditionWords(0, 0, 0, {})), "A", {S});
         },
         {F}, ""},
        {"invert turns an empty any-group list true", [](CTestTree& t) {
             Leaf(t, Under(t, kBehaviorTreeConditionDecoratorHash, ConditionWords(1, 0, 0, {})), "A", {S});
         },
         {S}, "A+ A A-"},
    };
    for (const NodeCase& c : cases) {
        testsupport::ScriptRandom(c.random);
        testsupport::ScriptConditions(c.conditions);
        CTestTree tree;
        c.build(tree);
        tree.Finish();
        std::string log;
        const auto results = Tick(tree, static_cast<int>(c.results.size()), log);
        EXPECT_EQ(results, c.results) << c.what;
        EXPECT_EQ(log, c.log) << c.what;
    }
}

TEST_F(BehaviorTreeNodeTest, ParallelRunsALateChildWithoutEnteringIt)
{
    // Only the first tick enters children: a child that could not execute at
    // entry and can later runs without its OnEnter. The parallel node waits
    // for it (all-succeed) until it has run and finished.
    CTestTree tree;
    auto* const pParallel = Under(tree, kBehaviorTreeParallelHash, {2});
    Leaf(tree, pParallel, "A", {S});
    CScriptedLeaf* const pLate = Leaf(tree, pParallel, "B", {S}, 0, false);
    tree.Finish();
    BehaviorTreeInstance* const pInstance = CreateBehaviorTreeInstance(tree.Root());
    ASSERT_NE(pInstance, nullptr);
    EXPECT_EQ(tree.Root()->Execute(pInstance, nullptr), R);
    EXPECT_EQ(tree.Root()->Execute(pInstance, nullptr), R) << "B still cannot execute";
    pLate->SetCanExecute(true);
    tree.m_log.clear();
    EXPECT_EQ(tree.Root()->Execute(pInstance, nullptr), S);
    EXPECT_EQ(tree.m_log, (std::vector<std::string>{"B", "B-"}));
    DestroyBehaviorTreeInstance(tree.Root(), pInstance);
}

TEST_F(BehaviorTreeNodeTest, ShuffledOrderIsAlwaysAPermutation)
{
    for (const std::vector<std::uint32_t>& draws :
         {std::vector<std::uint32_t>{0}, {1}, {4, 4, 0, 3, 2}, {7, 123456789, 5, 1, 0}, {0xffffffffu, 2}}) {
        testsupport::ScriptRandom(draws);
        CTestTree tree;
        auto* const pSequence = Under(tree, kBehaviorTreeSequentialHash, {2, 2, 1});
        for (const char* name : {"A", "B", "C", "D", "E"}) Leaf(tree, pSequence, name, {S});
        tree.Finish();
        std::string log;
        Tick(tree, 1, log);
        std::vector<std::string> ran;
        for (const std::string& entry : tree.m_log)
            if (entry.size() == 1) ran.push_back(entry);
        std::sort(ran.begin(), ran.end());
        EXPECT_EQ(ran, (std::vector<std::string>{"A", "B", "C", "D", "E"})) << log;
    }
}

TEST_F(BehaviorTreeNodeTest, ConditionListsCombineTheirGroups)
{
    struct Case {
        const char* what;
        int nInvert;
        int nAllGroups;
        std::vector<SElement> elements;
        std::map<std::int32_t, bool> values;
        bool bResult;
        std::vector<std::int32_t> asked; // condition ids in the order asked
    };
    const Case cases[] = {
        {"single true", 0, 1, {{2, 0, 1, 0, {}}}, {{1, true}}, true, {1}},
        {"negated single", 0, 1, {{2, 1, 1, 0, {}}}, {{1, true}}, false, {1}},
        {"all-of group stops at its first false and ends all-groups mode", 0, 1,
         {{0, 0, 0, 3, {}}, {2, 0, 1, 0, {}}, {2, 0, 2, 0, {}}, {2, 0, 3, 0, {}}, {2, 0, 4, 0, {}}},
         {{1, true}, {2, false}, {3, true}, {4, true}}, false, {1, 2}},
        {"any-group mode goes on to the next group after a false all-of group", 0, 0,
         {{0, 0, 0, 2, {}}, {2, 0, 1, 0, {}}, {2, 0, 2, 0, {}}, {2, 0, 4, 0, {}}},
         {{1, false}, {4, true}}, true, {1, 4}},
        {"any-of group stops at its first true", 0, 1,
         {{1, 0, 0, 3, {}}, {2, 0, 1, 0, {}}, {2, 0, 2, 0, {}}, {2, 0, 3, 0, {}}},
         {{2, true}}, true, {1, 2}},
        {"an empty any-of group is false", 0, 1, {{1, 0, 0, 0, {}}}, {}, false, {}},
        {"an empty all-of group is true", 0, 1, {{0, 0, 0, 0, {}}}, {}, true, {}},
        {"a group size past the list's end is cut to the list", 0, 1, {{0, 0, 0, 9, {}}, {2, 0, 1, 0, {}}},
         {{1, true}}, true, {1}},
        {"an unknown kind is false at once, whatever invert says", 1, 1, {{5, 0, 1, 0, {}}, {2, 0, 2, 0, {}}}, {},
         false, {}},
        {"invert negates a conjunction", 1, 1, {{2, 0, 1, 0, {}}, {2, 0, 2, 0, {}}}, {{1, true}, {2, true}}, false,
         {1, 2}},
        {"invert negates a disjunction", 1, 0, {{2, 0, 1, 0, {}}, {2, 0, 2, 0, {}}}, {{2, true}}, false, {1, 2}},
    };
    for (const Case& c : cases) {
        testsupport::ScriptConditions(c.values);
        const auto words = ConditionWords(c.nInvert, c.nAllGroups, 0, c.elements);
        CBehaviorTreeConditionDecoratorNode node(words.data(), static_cast<std::int32_t>(words.size()));
        EXPECT_EQ(node.EvaluateConditions(nullptr, nullptr), c.bResult) << c.what;
        std::vector<std::int32_t> asked;
        for (const auto& call : testsupport::GetConditionCalls()) asked.push_back(call.m_nId);
        EXPECT_EQ(asked, c.asked) << c.what;
    }
}

TEST_F(BehaviorTreeNodeTest, ConditionListParsing)
{
    // Parameter words reach the evaluator; a list cut short keeps its whole
    // elements; an element of more than 64 words ends the list.
    testsupport::ScriptConditions({{1, true}, {2, true}});
    auto words = ConditionWords(0, 1, 0, {{2, 0, 1, 0, {10, 20, 30}}, {2, 0, 2, 0, {40}}});
    words.pop_back();
    CBehaviorTreeConditionDecoratorNode cut(words.data(), static_cast<std::int32_t>(words.size()));
    EXPECT_EQ(cut.GetElementCount(), 1);
    EXPECT_TRUE(cut.EvaluateConditions(nullptr, nullptr));
    ASSERT_EQ(testsupport::GetConditionCalls().size(), 1u);
    EXPECT_EQ(testsupport::GetConditionCalls()[0].m_words, (std::vector<std::int32_t>{10, 20, 30}));

    const auto tooLong = ConditionWords(0, 1, 0, {{2, 0, 1, 0, std::vector<std::int32_t>(65, 7)}});
    CBehaviorTreeConditionDecoratorNode refused(tooLong.data(), static_cast<std::int32_t>(tooLong.size()));
    EXPECT_EQ(refused.GetElementCount(), 0);

    // The count byte: 0 or above 127 gives no elements.
    auto wide = ConditionWords(0, 1, 0, {{2, 0, 1, 0, {}}});
    wide[3] = 0x180;
    CBehaviorTreeConditionDecoratorNode none(wide.data(), static_cast<std::int32_t>(wide.size()));
    EXPECT_EQ(none.GetElementCount(), 0);
    wide[3] = 0x101; // only the low byte counts
    CBehaviorTreeConditionDecoratorNode one(wide.data(), static_cast<std::int32_t>(wide.size()));
    EXPECT_EQ(one.GetElementCount(), 1);
}

TEST_F(BehaviorTreeNodeTest, KindsAndDefaults)
{
    struct Case {
        std::uint32_t nHash;
        const char* className;
        bool bDecorator;
        std::uint32_t nRuntimeSize; // 0: none
    };
    const Case cases[] = {
        {kBehaviorTreeRootHash, "CBehaviorTreeRootNode", false, 16},
        {kBehaviorTreeSelectorHash, "CBehaviorTreeSelectorNode", false, 16},
        {kBehaviorTreeSequentialHash, "CBehaviorTreeSequentialNode", false, 56},
        {kBehaviorTreePriorityHash, "CBehaviorTreePriorityNode", false, 16},
        {kBehaviorTreeProbabilityHash, "CBehaviorTreeProbabilityNode", false, 16},
        {kBehaviorTreeParallelHash, "CBehaviorTreeParallelNode", false, 96},
        {kBehaviorTreeOneSelectorHash, "CBehaviorTreeOneSelectorNode", false, 16},
        {kBehaviorTreeStaticLinkHash, "CBehaviorTreeStaticLinkNode", false, 16},
        {kBehaviorTreeDynamicLinkHash, "CBehaviorTreeDynamicLinkNode", false, 16},
        {kBehaviorTreeJointHash, "CBehaviorTreeJointNode", false, 16},
        {kBehaviorTreeLoopDecoratorHash, "CBehaviorTreeLoopDecoratorNode", true, 24},
        {kBehaviorTreeConditionDecoratorHash, "CBehaviorTreeConditionDecoratorNode", true, 16},
        {kBehaviorTreeReverseDecoratorHash, "CBehaviorTreeReverseDecoratorNode", true, 24},
    };
    for (const Case& c : cases) {
        CBehaviorTreeNode* const pNode = CreateEngineBehaviorTreeNode(c.nHash, nullptr, 0);
        ASSERT_NE(pNode, nullptr) << c.className;
        EXPECT_EQ(pNode->GetTypeHash(), c.nHash);
        EXPECT_STREQ(pNode->GetClassName(), c.className);
        EXPECT_STREQ(pNode->GetName(), "");
        EXPECT_STREQ(pNode->GetLabel(), "");
        EXPECT_TRUE(pNode->IsComposite()) << c.className;
        EXPECT_EQ(pNode->IsDecorator(), c.bDecorator) << c.className;
        EXPECT_EQ(pNode->IsRoot(), c.nHash == kBehaviorTreeRootHash) << c.className;
        EXPECT_EQ(pNode->GetReservedValue(), 0);
        EXPECT_EQ(pNode->GetPriority(nullptr), -1) << "no children";
        EXPECT_EQ(pNode->CanExecute(nullptr), c.nHash == kBehaviorTreeRootHash) << c.className;
        S_BT_RUNTIME_DATA* const pData = pNode->GetRuntimeDataCreator()(nullptr);
        ASSERT_NE(pData, nullptr);
        EXPECT_EQ(pData->GetSize(), c.nRuntimeSize) << c.className;
        EXPECT_EQ(pData->IsNameOnlyInTrace(), c.nHash == kBehaviorTreeConditionDecoratorHash) << c.className;
        EXPECT_EQ(pData->IsLinkInTrace(), c.nHash == kBehaviorTreeStaticLinkHash) << c.className;
        delete pData;
        delete pNode;
    }
    EXPECT_EQ(CreateEngineBehaviorTreeNode(0x12345678, nullptr, 0), nullptr);

    // Missing words take the defaults: Sequential's all-succeed policy and
    // the ConditionDecorator's all-groups mode.
    CTestTree tree;
    auto* const pSequence = Under(tree, kBehaviorTreeSequentialHash);
    Leaf(tree, pSequence, "A", {F});
    Leaf(tree, pSequence, "B", {S});
    tree.Finish();
    std::string log;
    EXPECT_EQ(Tick(tree, 1, log), std::vector<BehaviorTreeStatus>{F});
    const CBehaviorTreeConditionDecoratorNode condition(nullptr, 0);
    EXPECT_TRUE(condition.EvaluateConditions(nullptr, nullptr));

    // A composite's priority is its children's largest; it can execute when
    // one child can.
    CTestTree other;
    auto* const pSelector = Under(other, kBehaviorTreeSelectorHash);
    Leaf(other, pSelector, "A", {S}, -5, false);
    Leaf(other, pSelector, "B", {S}, -2, false);
    EXPECT_EQ(pSelector->GetPriority(nullptr), -2);
    EXPECT_FALSE(pSelector->CanExecute(nullptr));
}

} // namespace
