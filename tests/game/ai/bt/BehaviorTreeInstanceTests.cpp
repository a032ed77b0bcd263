#include "engine/platform/streams/MemoryStream.h"
#include "game/ai/bt/BehaviorTreeEngineNodes.h"
#include "game/ai/bt/BehaviorTreeInstance.h"
#include "host/ByteOrder.h"
#include "tests/support/BehaviorTreeTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace vexa;
using testsupport::CScriptedLeaf;
using testsupport::CTestTree;

constexpr BehaviorTreeStatus S = kBehaviorTreeSuccess;
constexpr BehaviorTreeStatus F = kBehaviorTreeFailure;
constexpr BehaviorTreeStatus R = kBehaviorTreeRunning;

// A leaf that notes how deep the resume stack is whenever it runs.
class CProbeLeaf final : public CBehaviorTreeLeafNode {
public:
    BehaviorTreeStatus Execute(BehaviorTreeInstance* pInstance, void*) override
    {
        m_depths.push_back(pInstance->GetResumeDepth());
        return R;
    }
    std::vector<std::int32_t> m_depths;
};

// Little-endian words, as the saved node state stores them.
std::vector<std::uint8_t> Words(std::initializer_list<std::int32_t> words)
{
    std::vector<std::uint8_t> bytes;
    for (const std::int32_t n : words) {
        std::uint8_t b[4];
        host::StoreU32Le(b, static_cast<std::uint32_t>(n));
        bytes.insert(bytes.end(), b, b + 4);
    }
    return bytes;
}

std::vector<std::uint8_t> Join(std::initializer_list<std::vector<std::uint8_t>> parts)
{
    std::vector<std::uint8_t> bytes;
    for (const auto& part : parts) bytes.insert(bytes.end(), part.begin(), part.end());
    return bytes;
}

std::vector<std::uint8_t> WriteState(const BehaviorTreeInstance& instance, bool* pComplete = nullptr)
{
    std::vector<std::uint8_t> buffer(instance.GetStateSize());
    CMemoryOutputStream output;
    EXPECT_TRUE(output.Open(buffer.data(), 0, buffer.size()));
    CBehaviorTreeStream stream(&output, nullptr);
    const bool bComplete = instance.WriteState(stream);
    if (pComplete) *pComplete = bComplete;
    buffer.resize(output.GetPosition());
    return buffer;
}

bool ReadState(BehaviorTreeInstance& instance, const std::vector<std::uint8_t>& bytes)
{
    CMemoryInputStream input;
    EXPECT_TRUE(input.Open(bytes.data(), 0, bytes.size()));
    CBehaviorTreeStream stream(nullptr, &input);
    return instance.ReadState(stream);
}

struct SInstanceDeleter {
    CBehaviorTreeRootNode* m_pRoot;
    void operator()(BehaviorTreeInstance* p) const { DestroyBehaviorTreeInstance(m_pRoot, p); }
};
using InstanceRef = std::unique_ptr<BehaviorTreeInstance, SInstanceDeleter>;

InstanceRef Create(CTestTree& tree)
{
    return InstanceRef(CreateBehaviorTreeInstance(tree.Root()), SInstanceDeleter{tree.Root()});
}

using BehaviorTreeInstanceTest = testsupport::CBehaviorTreeFixture;

TEST_F(BehaviorTreeInstanceTest, StateSizeAndWrittenStateOfARootSequenceAndThreeLeaves)
{
    CTestTree tree;
    auto* const pSequence = tree.AddEngine(tree.Root(), kBehaviorTreeSequentialHash);
    tree.AddLeaf(pSequence, "A", {R, S});
    tree.AddLeaf(pSequence, "B", {S});
    tree.AddLeaf(pSequence, "C", {S});
    tree.Finish();
    const InstanceRef pInstance = Create(tree);
    ASSERT_NE(pInstance, nullptr);
    EXPECT_EQ(pInstance->GetStateSize(), 16u + 56u + 8u * 5u);

    bool bComplete = false;
    EXPECT_EQ(WriteState(*pInstance, &bComplete), Words({-1, -1, /* sequence */ -1, -1, 0, 0}));
    EXPECT_TRUE(bComplete);

    EXPECT_EQ(tree.Root()->Execute(pInstance.get(), nullptr), R);
    EXPECT_EQ(WriteState(*pInstance), Words({0, -1, /* sequence */ 0, -1, 3, 3, 0, 1, 2}));

    // A stream that cannot take it all answers false.
    std::vector<std::uint8_t> small(10);
    CMemoryOutputStream output;
    ASSERT_TRUE(output.Open(small.data(), 0, small.size()));
    CBehaviorTreeStream stream(&output, nullptr);
    EXPECT_FALSE(pInstance->WriteState(stream));
}

TEST_F(BehaviorTreeInstanceTest, SwappedStreamsReverseEveryWord)
{
    CTestTree tree;
    tree.AddLeaf(tree.AddEngine(tree.Root(), kBehaviorTreeLoopDecoratorHash, {4}), "A", {S});
    tree.Finish();
    const InstanceRef pInstance = Create(tree);
    ASSERT_NE(pInstance, nullptr);
    tree.Root()->Execute(pInstance.get(), nullptr);
    std::vector<std::uint8_t> buffer(pInstance->GetStateSize());
    CMemoryOutputStream output;
    ASSERT_TRUE(output.Open(buffer.data(), 0, buffer.size()));
    CBehaviorTreeStream swapped(&output, nullptr, true);
    ASSERT_TRUE(pInstance->WriteState(swapped));
    buffer.resize(output.GetPosition());
    // Root {0, -1}, loop {-1, 0, 1 run}, each word big-endian.
    EXPECT_EQ(buffer, (std::vector<std::uint8_t>{0, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0, 0, 0, 0,
                                                 0, 0, 0, 1}));
}

TEST_F(BehaviorTreeInstanceTest, ParallelStateHoldsAByteFlagAndStatusPairs)
{
    CTestTree tree;
    auto* const pParallel = tree.AddEngine(tree.Root(), kBehaviorTreeParallelHash, {2});
    tree.AddLeaf(pParallel, "A", {S});
    tree.AddLeaf(pParallel, "B", {R, S});
    tree.AddLeaf(pParallel, "C", {S})->SetCanExecute(false);
    tree.Finish();
    const InstanceRef pInstance = Create(tree);
    ASSERT_NE(pInstance, nullptr);
    EXPECT_EQ(WriteState(*pInstance), Join({Words({-1, -1, -1, -1}), {1}, Words({0, 0})}));
    EXPECT_EQ(tree.Root()->Execute(pInstance.get(), nullptr), R);
    const auto saved = WriteState(*pInstance);
    EXPECT_EQ(saved, Join({Words({0, -1, -1, -1}), {0}, Words({3, 3, S, 0, R, 0, 4, 4})}));

    // The same bytes read back into a fresh instance resume the same way.
    const InstanceRef pLoaded = Create(tree);
    ASSERT_TRUE(ReadState(*pLoaded, saved));
    EXPECT_EQ(WriteState(*pLoaded), saved);
}

TEST_F(BehaviorTreeInstanceTest, ResumeStackHoldsOneBlockPerRunningNode)
{
    CTestTree tree;
    auto* const pSelector = tree.AddEngine(tree.Root(), kBehaviorTreeSelectorHash);
    auto* const pSequence = tree.AddEngine(pSelector, kBehaviorTreeSequentialHash);
    auto* const pLoop = tree.AddEngine(pSequence, kBehaviorTreeLoopDecoratorHash, {2});
    auto* const pProbe = tree.Add(pLoop, new CProbeLeaf);
    tree.Finish();
    const InstanceRef pInstance = Create(tree);
    ASSERT_NE(pInstance, nullptr);

    for (int n = 0; n < 3; ++n) {
        EXPECT_EQ(tree.Root()->Execute(pInstance.get(), nullptr), R);
        ASSERT_EQ(pInstance->GetResumeDepth(), 4) << "root, selector, sequence and loop";
        // Leaf-most first, the root last.
        EXPECT_EQ(pInstance->GetResumeEntry(0), pInstance->PeekRuntimeData(pLoop));
        EXPECT_EQ(pInstance->GetResumeEntry(1), pInstance->PeekRuntimeData(pSequence));
        EXPECT_EQ(pInstance->GetResumeEntry(2), pInstance->PeekRuntimeData(pSelector));
        EXPECT_EQ(pInstance->GetResumeEntry(3), pInstance->PeekRuntimeData(tree.Root()));
    }
    EXPECT_EQ(pProbe->m_depths, (std::vector<std::int32_t>{0, 0, 0})) << "the descent takes every block back";
}

TEST_F(BehaviorTreeInstanceTest, ARunningPathDeeperThanTheResumeStackFailsTheTick)
{
    // A chain of joints pushes one block each, the root one more.
    for (const int nJoints : {63, 64, 100}) {
        CTestTree tree;
        CBehaviorTreeCompositeNode* pParent = tree.Root();
        for (int i = 0; i < nJoints; ++i) pParent = tree.AddEngine(pParent, kBehaviorTreeJointHash);
        tree.AddLeaf(pParent, "A", {R});
        tree.Finish();
        const InstanceRef pInstance = Create(tree);
        ASSERT_NE(pInstance, nullptr);
        const bool bFits = nJoints + 1 <= kBehaviorTreeResumeDepth;
        for (int n = 0; n < 2; ++n) {
            EXPECT_EQ(tree.Root()->Execute(pInstance.get(), nullptr), bFits ? R : F) << nJoints;
            EXPECT_EQ(pInstance->GetResumeDepth(), bFits ? nJoints + 1 : 0) << nJoints;
            EXPECT_FALSE(pInstance->HasResumeOverflow()) << "the failed tick reset the instance";
        }
    }
}

TEST_F(BehaviorTreeInstanceTest, ResetReturnsEveryBlockToItsInitialState)
{
    CTestTree tree;
    auto* const pParallel = tree.AddEngine(tree.Root(), kBehaviorTreeParallelHash, {2});
    auto* const pSequence = tree.AddEngine(pParallel, kBehaviorTreeSequentialHash);
    tree.AddLeaf(pSequence, "A", {R});
    auto* const pLoop = tree.AddEngine(pParallel, kBehaviorTreeLoopDecoratorHash, {5});
    tree.AddLeaf(pLoop, "B", {S});
    auto* const pCondition = tree.AddEngine(pParallel, kBehaviorTreeConditionDecoratorHash);
    tree.AddLeaf(pCondition, "C", {R});
    tree.Finish();
    const InstanceRef pInstance = Create(tree);
    ASSERT_NE(pInstance, nullptr);
    const auto fresh = WriteState(*pInstance);
    tree.Root()->Execute(pInstance.get(), nullptr);
    tree.Root()->Execute(pInstance.get(), nullptr);
    EXPECT_NE(WriteState(*pInstance), fresh);
    pInstance->Reset();
    EXPECT_EQ(WriteState(*pInstance), fresh);
    EXPECT_EQ(pInstance->GetResumeDepth(), 0);
}

TEST_F(BehaviorTreeInstanceTest, SaveLoadAndResumeMatchesAnUninterruptedRun)
{
    const auto build = [](CTestTree& tree) {
        auto* const pSequence = tree.AddEngine(tree.Root(), kBehaviorTreeSequentialHash, {0, 1, 0});
        tree.AddLeaf(tree.AddEngine(pSequence, kBehaviorTreeLoopDecoratorHash, {3}), "L", {S, R, S, F});
        auto* const pParallel = tree.AddEngine(pSequence, kBehaviorTreeParallelHash, {2});
        tree.AddLeaf(pParallel, "P", {R, R, S});
        tree.AddLeaf(pParallel, "Q", {S});
        tree.AddLeaf(tree.AddEngine(pSequence, kBehaviorTreeReverseDecoratorHash), "V", {R, F});
        tree.Finish();
    };
    constexpr int kTicks = 12;
    const auto run = [&](int nSaveAfter, std::vector<BehaviorTreeStatus>& results, std::vector<std::string>& log) {
        CTestTree tree;
        build(tree);
        InstanceRef pInstance = Create(tree);
        ASSERT_NE(pInstance, nullptr);
        for (int n = 0; n < kTicks; ++n) {
            if (n == nSaveAfter) {
                const auto saved = WriteState(*pInstance);
                pInstance = Create(tree);
                ASSERT_NE(pInstance, nullptr);
                ASSERT_TRUE(ReadState(*pInstance, saved)) << n;
            }
            const BehaviorTreeStatus nStatus = tree.Root()->Execute(pInstance.get(), nullptr);
            results.push_back(nStatus);
            if (nStatus != R) pInstance->Reset();
            tree.m_log.push_back("|");
        }
        log = tree.m_log;
    };
    std::vector<BehaviorTreeStatus> expectedResults;
    std::vector<std::string> expectedLog;
    run(-1, expectedResults, expectedLog);
    for (int nSaveAfter = 1; nSaveAfter < kTicks; ++nSaveAfter) {
        std::vector<BehaviorTreeStatus> results;
        std::vector<std::string> log;
        run(nSaveAfter, results, log);
        EXPECT_EQ(results, expectedResults) << "saved after tick " << nSaveAfter;
        EXPECT_EQ(log, expectedLog) << "saved after tick " << nSaveAfter;
    }
}

TEST_F(BehaviorTreeInstanceTest, ReadStateRefusesStateThatDoesNotFitTheTree)
{
    // Root (one child), a sequential node of two leaves, a parallel node of
    // two leaves: root {cur, next}, sequential {cur, next, count, n, order},
    // parallel {cur, next, flag byte, children, n, pairs}.
    CTestTree tree;
    auto* const pSequence = tree.AddEngine(tree.Root(), kBehaviorTreeSequentialHash);
    tree.AddLeaf(pSequence, "A", {R});
    auto* const pParallel = tree.AddEngine(pSequence, kBehaviorTreeParallelHash);
    tree.AddLeaf(pParallel, "B", {R});
    tree.AddLeaf(pParallel, "C", {R});
    tree.Finish();
    const auto state = [](std::initializer_list<std::int32_t> root, std::initializer_list<std::int32_t> sequence,
                          std::uint8_t nFlag, std::initializer_list<std::int32_t> parallel) {
        return Join({Words(root), Words(sequence), Words({-1, -1}), {nFlag}, Words(parallel)});
    };
    const InstanceRef pGood = Create(tree);
    ASSERT_TRUE(ReadState(*pGood, state({0, -1}, {1, -1, 2, 2, 1, 0}, 0, {2, 2, R, 0, S, 0})));

    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {"root current child beyond its one child", state({1, -1}, {-1, -1, 0, 0}, 1, {0, 0})},
        {"root next child below -1", state({-1, -7}, {-1, -1, 0, 0}, 1, {0, 0})},
        {"sequential position beyond its order", state({0, -1}, {2, -1, 2, 2, 0, 1}, 1, {0, 0})},
        {"sequential order naming a third child", state({0, -1}, {0, -1, 2, 2, 0, 2}, 1, {0, 0})},
        {"sequential order longer than its children", state({0, -1}, {0, -1, 3, 3, 0, 1, 1}, 1, {0, 0})},
        {"sequential order of negative length", state({0, -1}, {-1, -1, 0, -1}, 1, {0, 0})},
        {"sequential order of a huge length", state({0, -1}, {-1, -1, 0, 0x7fffffff}, 1, {0, 0})},
        {"parallel statuses for three children", state({0, -1}, {-1, -1, 0, 0}, 0, {2, 3, R, 0, R, 0, R, 0})},
        {"parallel status out of range", state({0, -1}, {-1, -1, 0, 0}, 0, {2, 2, 9, 0, R, 0})},
        {"parallel flag beyond 1", state({0, -1}, {-1, -1, 0, 0}, 7, {0, 0})},
        {"a short state", Words({0, -1, 1})},
    };
    for (const Case& c : cases) {
        const InstanceRef pInstance = Create(tree);
        ASSERT_NE(pInstance, nullptr);
        const auto fresh = WriteState(*pInstance);
        tree.Root()->Execute(pInstance.get(), nullptr);
        EXPECT_FALSE(ReadState(*pInstance, c.bytes)) << c.what;
        EXPECT_EQ(WriteState(*pInstance), fresh) << c.what << ": the instance was reset";
        EXPECT_EQ(tree.Root()->Execute(pInstance.get(), nullptr), R) << c.what << ": and runs afresh";
    }
}

TEST_F(BehaviorTreeInstanceTest, NodesOfAnotherTreeGetNoRuntimeData)
{
    CTestTree tree;
    tree.AddLeaf(tree.AddEngine(tree.Root(), kBehaviorTreeSelectorHash), "A", {S});
    tree.Finish();
    CTestTree other(0x999);
    auto* const pForeign = other.AddEngine(other.Root(), kBehaviorTreeSelectorHash);
    other.AddLeaf(pForeign, "X", {S});
    other.Finish();

    const InstanceRef pInstance = Create(tree);
    ASSERT_NE(pInstance, nullptr);
    EXPECT_EQ(pInstance->FindNodeNumber(nullptr), -1);
    EXPECT_EQ(pInstance->FindNodeNumber(pForeign), -1);
    EXPECT_EQ(pInstance->FindNodeNumber(tree.Root()), 0);
    EXPECT_EQ(pInstance->TakeRuntimeData(pForeign), nullptr);
    pForeign->OnEnter(pInstance.get(), nullptr);
    EXPECT_EQ(pForeign->Execute(pInstance.get(), nullptr), F) << "no block: the node fails";
    EXPECT_TRUE(other.m_log.empty());

    // A root whose tree id is not the instance's fails and touches nothing.
    const auto fresh = WriteState(*pInstance);
    EXPECT_EQ(other.Root()->Execute(pInstance.get(), nullptr), F);
    tree.Root()->SetTreeId(0x4321);
    EXPECT_EQ(tree.Root()->Execute(pInstance.get(), nullptr), F);
    EXPECT_EQ(WriteState(*pInstance), fresh);
    EXPECT_TRUE(tree.m_log.empty());
}

TEST_F(BehaviorTreeInstanceTest, CreationOutOfMemoryLeavesNothingAllocated)
{
    // One class of large blocks without overflow: every object takes one.
    BehaviorTreeSystemSettings settings;
    settings.m_classes[0] = {2048, 24, 3};
    settings.m_nClassCount = 1;
    ASSERT_TRUE(InitSystem(settings));
    CTestTree tree;
    tree.Root()->GetBlackboardTemplate().Initialize(BlackboardSettings{});
    tree.Root()->GetBlackboardTemplate().SetIntByName("AgentType", 2);
    auto* const pSequence = tree.AddEngine(tree.Root(), kBehaviorTreeSequentialHash);
    tree.AddLeaf(tree.AddEngine(pSequence, kBehaviorTreeLoopDecoratorHash), "A", {S});
    tree.AddLeaf(tree.AddEngine(pSequence, kBehaviorTreeParallelHash), "B", {S});
    tree.Finish();

    const std::uint64_t nBlocks = Pool().GetClassBlockCount(0);
    const std::uint64_t nBefore = Pool().GetClassUsedCount(0);
    const std::int64_t nParentBefore = m_parent.GetLiveBlocks();
    int nFailures = 0;
    bool bCreated = false;
    for (std::uint64_t nFree = 0; nFree <= nBlocks - nBefore && !bCreated; ++nFree) {
        std::vector<void*> fillers;
        while (Pool().GetClassUsedCount(0) < nBlocks - nFree) fillers.push_back(AllocateBehaviorTreeMemory(8));
        BehaviorTreeInstance* const pInstance = CreateBehaviorTreeInstance(tree.Root());
        if (pInstance) {
            bCreated = true;
            std::int32_t nType = 0;
            ASSERT_NE(pInstance->GetBlackboard(), nullptr);
            EXPECT_TRUE(pInstance->GetBlackboard()->GetIntByName("AgentType", nType));
            EXPECT_EQ(nType, 2);
            DestroyBehaviorTreeInstance(tree.Root(), pInstance);
        } else {
            ++nFailures;
        }
        for (void* p : fillers) FreeBehaviorTreeMemory(p);
        EXPECT_EQ(Pool().GetClassUsedCount(0), nBefore) << nFree << " blocks free";
        EXPECT_EQ(m_parent.GetLiveBlocks(), nParentBefore) << nFree << " blocks free";
    }
    EXPECT_TRUE(bCreated);
    EXPECT_GT(nFailures, 3) << "creation ran out at several points on its way";
}

TEST_F(BehaviorTreeInstanceTest, TheBlackboardIsACopyOfTheTemplate)
{
    CTestTree tree;
    tree.AddLeaf(tree.Root(), "A", {S});
    tree.Finish();
    {
        const InstanceRef pInstance = Create(tree);
        ASSERT_NE(pInstance, nullptr);
        EXPECT_EQ(pInstance->GetBlackboard(), nullptr) << "no template, no blackboard";
        EXPECT_EQ(pInstance->GetStateSize(), 16u + 8u * 2u) << "a leaf keeps no block";
        EXPECT_EQ(WriteState(*pInstance), Words({-1, -1}));
    }
    BehaviorBlackboard& blackboardTemplate = tree.Root()->GetBlackboardTemplate();
    ASSERT_TRUE(blackboardTemplate.Initialize(BlackboardSettings{}));
    blackboardTemplate.SetIntByHash(1, 10);
    const InstanceRef pFirst = Create(tree);
    const InstanceRef pSecond = Create(tree);
    ASSERT_NE(pFirst, nullptr);
    ASSERT_NE(pSecond, nullptr);
    pFirst->GetBlackboard()->SetIntByHash(1, 11);
    std::int32_t nOut = 0;
    EXPECT_TRUE(pSecond->GetBlackboard()->GetIntByHash(1, nOut));
    EXPECT_EQ(nOut, 10) << "each instance has its own copy";
    const std::uint64_t nCapacity = pFirst->GetBlackboard()->GetCapacity();
    pFirst->ClearBlackboard();
    EXPECT_EQ(pFirst->GetBlackboard()->GetCount(), 0u);
    EXPECT_EQ(pFirst->GetBlackboard()->GetCapacity(), nCapacity);
}

// ---- Trace ----

std::vector<std::string> g_traces;
void RecordTrace(void*, const char* pszPath)
{
    g_traces.emplace_back(pszPath);
}

class BehaviorTreeTraceTest : public testsupport::CBehaviorTreeFixture {
protected:
    void SetUp() override
    {
        CBehaviorTreeFixture::SetUp();
        g_traces.clear();
        BehaviorTreeSystemSettings settings = GameSettings();
        settings.m_pTextAllocator = &m_text;
        settings.m_pTrace = &RecordTrace;
        settings.m_bTrace = true;
        ASSERT_TRUE(InitSystem(settings));
    }
    // Root, a static link 0x55, a sequential node, a condition decorator on
    // condition 1, and a leaf that leaves "hello" in the pending text.
    void Build(CTestTree& tree)
    {
        auto* const pLink = tree.AddEngine(tree.Root(), kBehaviorTreeStaticLinkHash, {0x55});
        auto* const pSequence = tree.AddEngine(pLink, kBehaviorTreeSequentialHash);
        auto* const pCondition =
            tree.AddEngine(pSequence, kBehaviorTreeConditionDecoratorHash, {0, 1, 0, 1, 2, 0, 1, 0, 0});
        tree.AddLeaf(pCondition, "A", {S})->SetPendingText("hello");
        tree.Finish();
    }
};

TEST_F(BehaviorTreeTraceTest, LeafResultsReportTheirPath)
{
    CTestTree tree;
    Build(tree);
    const InstanceRef pInstance = Create(tree);
    ASSERT_NE(pInstance, nullptr);
    EXPECT_TRUE(pInstance->IsTracing());

    testsupport::ScriptConditions({{1, true}});
    EXPECT_EQ(tree.Root()->Execute(pInstance.get(), nullptr), S);
    EXPECT_EQ(g_traces, (std::vector<std::string>{"[0x1234]^S^[0x55]^S^0\"^TP^hello\"^S^"}));
    EXPECT_EQ(pInstance->GetTraceDepth(), 0) << "every entry was closed";

    pInstance->Reset();
    g_traces.clear();
    testsupport::ScriptConditions({{1, false}});
    EXPECT_EQ(tree.Root()->Execute(pInstance.get(), nullptr), F);
    EXPECT_EQ(g_traces, (std::vector<std::string>{"[0x1234]^S^[0x55]^S^0\"^FP^^N^\"^S^"}));
    EXPECT_EQ(pInstance->GetTraceDepth(), 0);

    // The pending text follows the tree id in quotes.
    pInstance->GetPendingText().Set("why");
    EXPECT_STREQ(pInstance->BuildTracePath(), "[0x1234]\"why\"^S^");
    // Texts grow past the formatting scratch buffer's size.
    const std::string longText(9000, 'x');
    pInstance->GetPendingText().Set(longText.c_str());
    EXPECT_EQ(std::string(pInstance->BuildTracePath()), "[0x1234]\"" + longText + "\"^S^");
}

TEST_F(BehaviorTreeTraceTest, SkippedConditionsAreMarked)
{
    CTestTree tree;
    // Any-group mode: an any-of group {1, 2, 3} stops at 2, and 3 is skipped.
    auto* const pCondition = tree.AddEngine(tree.Root(), kBehaviorTreeConditionDecoratorHash,
                                            {0, 0, 0, 4, 1, 0, 0, 3, 0, 2, 0, 1, 0, 0, 2, 0, 2, 0, 0, 2, 0, 3, 0, 0});
    tree.AddLeaf(pCondition, "A", {S});
    tree.Finish();
    const InstanceRef pInstance = Create(tree);
    testsupport::ScriptConditions({{2, true}});
    EXPECT_EQ(tree.Root()->Execute(pInstance.get(), nullptr), S);
    EXPECT_EQ(g_traces, (std::vector<std::string>{"[0x1234]\"^FP^^TP^^SP^\"^S^"}));
}

TEST_F(BehaviorTreeTraceTest, InactiveTracingComposesNothingAndReportsNothing)
{
    struct Case {
        const char* what;
        bool bTextAllocator;
        bool bFlag;
        bool bCallback;
    };
    const Case cases[] = {
        {"no text allocator", false, true, true},
        {"trace flag clear", true, false, true},
        {"no callback", true, true, false},
    };
    for (const Case& c : cases) {
        BehaviorTreeSystemSettings settings = GameSettings();
        settings.m_pTextAllocator = c.bTextAllocator ? &m_text : nullptr;
        settings.m_pTrace = c.bCallback ? &RecordTrace : nullptr;
        settings.m_bTrace = c.bFlag;
        ASSERT_TRUE(InitSystem(settings)) << c.what;
        g_traces.clear();
        CTestTree tree;
        Build(tree);
        const InstanceRef pInstance = Create(tree);
        ASSERT_NE(pInstance, nullptr) << c.what;
        EXPECT_FALSE(pInstance->IsTracing()) << c.what;
        testsupport::ScriptConditions({{1, true}});
        EXPECT_EQ(tree.Root()->Execute(pInstance.get(), nullptr), S) << c.what;
        EXPECT_TRUE(g_traces.empty()) << c.what;
        EXPECT_STREQ(pInstance->BuildTracePath(), "") << c.what;
    }
}

} // namespace
