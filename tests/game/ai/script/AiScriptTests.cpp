#include "engine/platform/streams/MemoryStream.h"
#include "game/ai/bt/BehaviorTreeInstance.h"
#include "game/ai/nodes/CallScriptNode.h"
#include "game/ai/nodes/QuarlBehaviorTreeManager.h"
#include "game/ai/script/AiScript.h"
#include "game/services/random/Random.h"
#include "tests/support/BehaviorTreeTestSupport.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/TempFolder.h"
#include "tools/datawriters/BehaviorTreeContainerWriter.h"

#include <gtest/gtest.h>

#include <climits>
#include <thread>
#include <vector>

namespace {

using datawriters::AiScriptWords;
using datawriters::BtBytes;
using datawriters::SAiScriptRecord;

constexpr std::int32_t Op(std::int32_t k)
{
    return kAiScriptOperatorBit + k;
}
constexpr std::int32_t kArg = kAiScriptArgumentBit;

class AiScriptTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_scripts.Init(kAiScriptCount, kAiScriptElementCount, &m_allocator)); }
    void TearDown() override
    {
        m_scripts.Release();
        EXPECT_EQ(m_allocator.GetLiveBlocks(), 0);
    }

    bool LoadRecords(const std::vector<SAiScriptRecord>& records, bool bEndOfData = true)
    {
        const BtBytes words = AiScriptWords(records, bEndOfData);
        return m_scripts.LoadWords(words.data(), words.size());
    }
    // Script 0 made of the words, evaluated with the cells given.
    std::int32_t Run(const std::vector<std::int32_t>& words, std::vector<std::int32_t> cells = {})
    {
        EXPECT_TRUE(LoadRecords({{0, words}}));
        ScriptThreadSlot slot;
        for (std::size_t i = 0; i < cells.size(); ++i) slot.m_cells[i].m_nValue = cells[i];
        return m_scripts.EvaluateScript(0, slot);
    }

    testsupport::CCountingAllocator m_allocator;
    CScriptManager m_scripts;
};

TEST_F(AiScriptTest, Operators)
{
    struct Case {
        const char* what;
        std::vector<std::int32_t> words;
        std::int32_t expected;
        std::vector<std::int32_t> cells = {};
    };
    const Case cases[] = {
        {"add", {Op(1), 2, 3}, 5},
        {"literal", {42}, 42},
        {"negative literal", {-7}, -7},
        {"subtract", {Op(2), 2, 3}, -1},
        {"multiply wraps", {Op(3), 0x10000, 0x10000}, 0},
        {"add wraps", {Op(1), Op(19), -1}, INT_MAX},
        {"divide by zero gives 1", {Op(4), 7, 0}, 1},
        {"divide truncates toward zero", {Op(4), -7, 2}, -3},
        {"INT_MIN / -1", {Op(4), Op(19), -1}, INT_MIN},
        {"remainder by zero gives 0", {Op(5), 7, 0}, 0},
        {"remainder has the sign of a", {Op(5), -7, 2}, -1},
        {"INT_MIN % -1", {Op(5), Op(19), -1}, 0},
        {"conditional, argument set", {Op(6), kArg, 0, 10, 20}, 10, {1}},
        {"conditional, argument clear", {Op(6), kArg, 0, 10, 20}, 20, {0}},
        {"and", {Op(7), 3, 4}, 1},
        {"and with zero", {Op(7), 3, 0}, 0},
        {"or", {Op(8), 0, 4}, 1},
        {"or of zeros", {Op(8), 0, 0}, 0},
        {"xor", {Op(9), 6, 3}, 5},
        {"not", {Op(10), 0}, 1},
        {"equal", {Op(11), 4, 4}, 1},
        {"differ", {Op(12), 4, 4}, 0},
        {"greater", {Op(13), 5, 4}, 1},
        {"less", {Op(14), 5, 4}, 0},
        {"at least", {Op(15), 4, 4}, 1},
        {"at most", {Op(16), 5, 4}, 0},
        {"larger", {Op(17), -3, 2}, 2},
        {"smaller", {Op(18), -3, 2}, -3},
        {"INT_MIN", {Op(19)}, INT_MIN},
        {"absolute", {Op(24), -9}, 9},
        {"absolute of INT_MIN", {Op(24), Op(19)}, INT_MIN},
        {"power", {Op(25), 3, 4}, 81},
        {"power below 1 truncates", {Op(25), 2, -1}, 0},
        {"power out of range", {Op(25), 2, 31}, INT_MIN},
        {"zero to a negative power", {Op(25), 0, -1}, INT_MIN},
        {"nested prefix", {Op(1), Op(3), 2, 3, Op(2), 10, 4}, 12},
        {"argument 7", {kArg, 7}, 77, {0, 1, 2, 3, 4, 5, 6, 77}},
        {"argument number computed", {kArg, Op(1), 1, 1}, 22, {0, 1, 22}},
        {"argument 8", {kArg, 8}, INT_MIN, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"argument -1", {kArg, -1}, INT_MIN, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"missing operand", {Op(1), 2}, INT_MIN + 2},
        {"words after the expression are not evaluated", {5, Op(19), 9}, 5},
        {"unknown operator", {Op(30), 4}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Run(c.words, c.cells), c.expected) << c.what;
}

TEST_F(AiScriptTest, SkippedOperandsDoNotDraw)
{
    const std::int32_t nRandom = Op(22);
    struct Case {
        const char* what;
        std::vector<std::int32_t> words;
        std::int32_t expected;
    };
    const Case cases[] = {
        {"conditional skips the second", {Op(6), 0, nRandom, 100, 7}, 7},
        {"conditional skips the third", {Op(6), 1, 7, nRandom, 100}, 7},
        {"and skips b", {Op(7), 0, nRandom, 100}, 0},
        {"or skips b", {Op(8), 1, nRandom, 100}, 1},
        {"divide by zero skips a", {Op(4), nRandom, 100, 0}, 1},
        {"remainder by zero skips a", {Op(5), nRandom, 100, 0}, 0},
    };
    for (const Case& c : cases) {
        SetRandomSeed(12345);
        EXPECT_EQ(Run(c.words), c.expected) << c.what;
        EXPECT_EQ(GetRandomSeed(), 12345) << c.what;
    }
    SetRandomSeed(12345);
    const std::int32_t nDraw = Run({nRandom, 100});
    EXPECT_NE(GetRandomSeed(), 12345) << "an evaluated draw advances the generator";
    EXPECT_GE(nDraw, 0);
    EXPECT_LT(nDraw, 100);
}

TEST_F(AiScriptTest, ScriptCalls)
{
    ASSERT_TRUE(LoadRecords({
        {1, {Op(1), Op(21), 2, 1}},      // script 2 plus 1
        {2, {Op(3), kArg, 0, 10}},       // argument 0 times 10
        {3, {Op(21), 3}},                // calls itself
        {4, {Op(21), 896}},              // no such script
        {5, {Op(21), 9}},                // an empty script
        {6, {Op(21), -1}},
    }));
    ScriptThreadSlot slot;
    slot.m_cells[0].m_nValue = 4;
    EXPECT_EQ(m_scripts.EvaluateScript(1, slot), 41);
    EXPECT_EQ(m_scripts.EvaluateScript(3, slot), 0) << "a script that calls itself ends at the depth cap";
    EXPECT_EQ(m_scripts.EvaluateScript(4, slot), 0);
    EXPECT_EQ(m_scripts.EvaluateScript(5, slot), 0);
    EXPECT_EQ(m_scripts.EvaluateScript(6, slot), 0);
    EXPECT_EQ(m_scripts.EvaluateScript(9, slot), 0) << "an empty script";
    EXPECT_EQ(m_scripts.EvaluateScript(896, slot), 0);
}

TEST_F(AiScriptTest, RecordsOfTheFile)
{
    // abs(1 + (1 + ... + (1 + 1))): 39 additions of 40 ones, 80 words.
    std::vector<std::int32_t> eighty = {Op(24)};
    for (int k = 0; k < 39; ++k) eighty.insert(eighty.end(), {Op(1), 1});
    eighty.push_back(1);
    ASSERT_EQ(eighty.size(), 80u);
    EXPECT_TRUE(LoadRecords({{10, eighty, false}, {11, {5}}}));
    ScriptThreadSlot slot;
    EXPECT_EQ(m_scripts.EvaluateScript(10, slot), 40) << "80 words without an end word";
    EXPECT_EQ(m_scripts.EvaluateScript(11, slot), 5) << "the next id follows the 80th word";
    EXPECT_EQ(m_scripts.GetElementsInUse(), 81);

    EXPECT_TRUE(LoadRecords({{11, {}}})) << "an id and the end word: script 11 stays";
    EXPECT_EQ(m_scripts.EvaluateScript(11, slot), 5);
    EXPECT_TRUE(LoadRecords({{11, {Op(2), 9, 2}}}));
    EXPECT_EQ(m_scripts.EvaluateScript(11, slot), 7) << "a later record replaces the script";
    EXPECT_EQ(m_scripts.GetElementsInUse(), 83) << "the old elements went back to the pool";

    EXPECT_FALSE(LoadRecords({{12, {3}}, {896, {4}}, {13, {5}}})) << "an id of 896";
    EXPECT_EQ(m_scripts.EvaluateScript(12, slot), 3) << "scripts before the bad record stay";
    EXPECT_EQ(m_scripts.EvaluateScript(13, slot), 0);
    EXPECT_FALSE(LoadRecords({{-1, {4}}}));
    EXPECT_FALSE(LoadRecords({{14, {4}}}, false)) << "no end of data";
    EXPECT_EQ(m_scripts.EvaluateScript(14, slot), 4);
    EXPECT_FALSE(LoadRecords({{15, {Op(1), 4, 4}, false}}, false)) << "a record cut short";
    EXPECT_EQ(m_scripts.EvaluateScript(15, slot), 0) << "a record cut short is not built";
    EXPECT_FALSE(m_scripts.LoadWords(nullptr, 0));
    const std::uint8_t bytes[] = {0xff, 0xff, 0xff};
    EXPECT_FALSE(m_scripts.LoadWords(bytes, sizeof bytes)) << "less than a word";
}

TEST_F(AiScriptTest, EmptyFirstRecordAndExhaustedPool)
{
    EXPECT_TRUE(LoadRecords({{0, {}}}));
    EXPECT_EQ(m_scripts.GetElementsInUse(), 0);

    CScriptManager small;
    ASSERT_TRUE(small.Init(4, 5, &m_allocator));
    const BtBytes words = AiScriptWords({{0, {Op(1), 1, 2}}, {1, {Op(1), 3, 4}}, {2, {6}}});
    EXPECT_FALSE(small.LoadWords(words.data(), words.size())) << "the pool runs out in script 1";
    ScriptThreadSlot slot;
    EXPECT_EQ(small.EvaluateScript(0, slot), 3);
    EXPECT_EQ(small.EvaluateScript(1, slot), 0);
    EXPECT_EQ(small.GetFreeElementCount(), 2);
    small.Release();
    EXPECT_EQ(small.GetUsedCount(), 0);
    EXPECT_FALSE(small.Init(-1, 5, &m_allocator));
    EXPECT_FALSE(small.Init(4, 5, nullptr));
}

TEST_F(AiScriptTest, EachThreadHasItsOwnArguments)
{
    ASSERT_TRUE(LoadRecords({{0, {Op(3), kArg, 0, 3}}}));
    std::vector<std::int32_t> results(16, 0);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < results.size(); ++t) {
        threads.emplace_back([&, t] {
            ScriptThreadSlot& slot = GetScriptThreadSlot();
            EXPECT_EQ(slot.m_cells[7].m_nValue, INT_MIN) << "a new thread's cells start at INT_MIN";
            std::int32_t nLast = 0;
            for (int n = 0; n < 200; ++n) {
                slot.m_cells[0].m_nValue = static_cast<std::int32_t>(t);
                nLast = m_scripts.EvaluateScript(0, slot);
                if (nLast != static_cast<std::int32_t>(3 * t)) break;
            }
            results[t] = nLast;
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (std::size_t t = 0; t < results.size(); ++t) EXPECT_EQ(results[t], static_cast<std::int32_t>(3 * t)) << t;
}

class AiScriptFileTest : public ::testing::Test {
protected:
    void Write(const BtBytes& bytes) { m_folder.WriteFile("0000/param_s.bin", bytes); }

    testsupport::CTempFolder m_folder;
    testsupport::CEngineFixture m_engine{m_folder.Path()};
    testsupport::CCountingAllocator m_allocator;
};

TEST_F(AiScriptFileTest, LoadReadsEntryZeroOfTheDataFile)
{
    ASSERT_TRUE(m_engine.IsReady());
    CScriptManager scripts;
    ASSERT_TRUE(scripts.Init(kAiScriptCount, kAiScriptElementCount, &m_allocator));
    EXPECT_FALSE(scripts.Load("0000/param_s.bin", 0)) << "no file";
    Write(datawriters::BuildAiScriptDataFile(AiScriptWords({{7, {Op(1), 2, 3}}})));
    EXPECT_FALSE(scripts.Load("0000/param_s.bin", 1)) << "no entry 1";
    ASSERT_TRUE(scripts.Load("0000/param_s.bin", 0));
    ScriptThreadSlot slot;
    EXPECT_EQ(scripts.EvaluateScript(7, slot), 5);
    Write(datawriters::BuildAiScriptDataFile({}));
    EXPECT_FALSE(scripts.Load("0000/param_s.bin", 0)) << "an empty entry";
    scripts.Release();
    EXPECT_EQ(m_allocator.GetLiveBlocks(), 0);
}

class CallScriptNodeTest : public testsupport::CBehaviorTreeFixture {
protected:
    void TearDown() override
    {
        GetScriptManager().Release();
        CBehaviorTreeFixture::TearDown();
    }
};

TEST_F(CallScriptNodeTest, ArgumentsComeFromVariablesAndTheResultGoesBack)
{
    testsupport::CCountingAllocator allocator;
    ASSERT_TRUE(GetScriptManager().Init(kAiScriptCount, kAiScriptElementCount, &allocator));
    const BtBytes words = AiScriptWords({
        {0, {kArg, 6}},
        {1, {kArg, 7}},
        {2, {Op(1), kArg, 0, kArg, 5}},
    });
    ASSERT_TRUE(GetScriptManager().LoadWords(words.data(), words.size()));

    const std::uint32_t kResult = vexa::HashBlackboardKey("Result");
    const std::uint32_t kFirst = vexa::HashBlackboardKey("First");
    const std::uint32_t kSixth = vexa::HashBlackboardKey("Sixth");
    testsupport::CTestTree tree;
    struct Case {
        const char* what;
        std::vector<std::int32_t> words;
        vexa::BehaviorTreeStatus status;
        std::int32_t result;
    };
    const auto keyWords = [&](std::int32_t nScript) {
        return std::vector<std::int32_t>{nScript, static_cast<std::int32_t>(kResult), static_cast<std::int32_t>(kFirst),
                                         0, 0, 0, 0, static_cast<std::int32_t>(kSixth)};
    };
    const Case cases[] = {
        {"argument 6 reads 0", keyWords(0), vexa::kBehaviorTreeSuccess, 0},
        {"argument 7 reads INT_MIN", keyWords(1), vexa::kBehaviorTreeSuccess, INT_MIN},
        {"arguments 0 and 5", keyWords(2), vexa::kBehaviorTreeSuccess, 11},
        {"a script outside the table", keyWords(896), vexa::kBehaviorTreeSuccess, 0},
        {"a negative script index", keyWords(-1), vexa::kBehaviorTreeSuccess, 0},
        {"the lowest script index", keyWords(INT_MIN), vexa::kBehaviorTreeSuccess, 0},
        {"an absent variable", {2, static_cast<std::int32_t>(kResult), 0x1234}, vexa::kBehaviorTreeFailure, -5},
    };
    std::vector<CCallScriptNode*> nodes;
    for (const Case& c : cases) {
        CCallScriptNode* const pNode = tree.Add(tree.Root(), new CCallScriptNode);
        pNode->Initialize(c.words.data(), static_cast<std::int32_t>(c.words.size()));
        nodes.push_back(pNode);
    }
    tree.Finish();
    vexa::BlackboardSettings settings;
    ASSERT_TRUE(tree.Root()->GetBlackboardTemplate().Initialize(settings));
    vexa::BehaviorTreeInstance* const pInstance = vexa::CreateBehaviorTreeInstance(tree.Root());
    ASSERT_NE(pInstance, nullptr);
    vexa::BehaviorBlackboard& blackboard = *pInstance->GetBlackboard();
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const Case& c = cases[i];
        blackboard.SetIntByHash(kFirst, 5);
        blackboard.SetIntByHash(kSixth, 6);
        blackboard.SetIntByHash(kResult, -5);
        GetScriptThreadSlot().m_cells[6].m_nValue = 99;
        EXPECT_EQ(nodes[i]->Execute(pInstance, nullptr), c.status) << c.what;
        std::int32_t nResult = 0;
        EXPECT_TRUE(blackboard.GetIntByHash(kResult, nResult));
        EXPECT_EQ(nResult, c.result) << c.what;
    }
    vexa::DestroyBehaviorTreeInstance(tree.Root(), pInstance);
    GetScriptManager().Release();
    EXPECT_EQ(allocator.GetLiveBlocks(), 0);
}

// A missing argument stops the fill where it is: the cells before it hold
// their new values, the cells after it keep what they held.
TEST_F(CallScriptNodeTest, AMissingArgumentStopsBeforeTheCellsAfterIt)
{
    const std::uint32_t kFirst = vexa::HashBlackboardKey("First");
    const std::uint32_t kThird = vexa::HashBlackboardKey("Third");
    testsupport::CTestTree tree;
    CCallScriptNode* const pMissingFirst = tree.Add(tree.Root(), new CCallScriptNode);
    CCallScriptNode* const pMissingThird = tree.Add(tree.Root(), new CCallScriptNode);
    const std::vector<std::int32_t> first = {0, 1, static_cast<std::int32_t>(kThird), 0, 0, 0, 0, 0};
    const std::vector<std::int32_t> third = {0, 1, static_cast<std::int32_t>(kFirst), 0,
                                             static_cast<std::int32_t>(kThird), 0, 0, 0};
    pMissingFirst->Initialize(first.data(), 8);
    pMissingThird->Initialize(third.data(), 8);
    tree.Finish();
    ASSERT_TRUE(tree.Root()->GetBlackboardTemplate().Initialize(vexa::BlackboardSettings{}));
    vexa::BehaviorTreeInstance* const pInstance = vexa::CreateBehaviorTreeInstance(tree.Root());
    ASSERT_NE(pInstance, nullptr);
    pInstance->GetBlackboard()->SetIntByHash(kFirst, 21);
    ScriptThreadSlot& slot = GetScriptThreadSlot();
    const auto fill = [&] {
        for (ScriptArgumentCell& cell : slot.m_cells) cell.m_nValue = 77;
    };
    fill();
    EXPECT_EQ(pMissingFirst->Execute(pInstance, nullptr), vexa::kBehaviorTreeFailure);
    for (const ScriptArgumentCell& cell : slot.m_cells) EXPECT_EQ(cell.m_nValue, 77) << "no cell touched";
    fill();
    EXPECT_EQ(pMissingThird->Execute(pInstance, nullptr), vexa::kBehaviorTreeFailure);
    EXPECT_EQ(slot.m_cells[0].m_nValue, 21);
    EXPECT_EQ(slot.m_cells[1].m_nValue, 0) << "a key of 0 gives 0";
    for (std::size_t i = 2; i < slot.m_cells.size(); ++i) EXPECT_EQ(slot.m_cells[i].m_nValue, 77) << i;
    std::int32_t nResult = 0;
    EXPECT_FALSE(pInstance->GetBlackboard()->GetIntByHash(1, nResult)) << "no result written";
    vexa::DestroyBehaviorTreeInstance(tree.Root(), pInstance);
}

} // namespace
