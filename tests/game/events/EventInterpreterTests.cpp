#include "game/events/EventInterpreter.h"
#include "game/services/environment/Environment.h"
#include "tests/support/EventScriptWriter.h"
#include "tests/support/EventTextRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <string>

using namespace eventwrite;
using GRVEvent::CEventFuncDesc;

namespace {

using Report = std::array<std::int32_t, 3>; // position, result, depth

struct SRun {
    std::int32_t m_nResult = 0;
    std::vector<Report> m_reports;
};

// Runs a program as one range in a combine mode, recording every report of
// the result callback.
SRun RunProgram(const std::vector<SInstruction>& program, EEventCombine eMode = EEventCombine::All)
{
    const std::vector<std::uint8_t> bytes = InstructionBytes(program);
    CEventWorkState work;
    work.Init();
    SRun run;
    CEventFuncDesc desc;
    desc.work = &work;
    desc.rangeBegin = bytes.data();
    desc.rangeEnd = bytes.data() + bytes.size();
    desc.callback = [&run](std::int32_t nPosition, std::int32_t nResult, std::int32_t nDepth) {
        run.m_reports.push_back({nPosition, nResult, nDepth});
    };
    run.m_nResult = ExecuteInstructionRange(eMode, desc.rangeBegin, desc.rangeEnd, desc);
    EXPECT_EQ(desc.depth, 0) << "blocks restore the depth";
    return run;
}

// Every test leaves setting 37 as it found it.
class EventInterpreterTest : public ::testing::Test {
protected:
    void SetUp() override { m_nSetting = GetEnvironment().GetOption37(); }
    void TearDown() override { SetSetting37(m_nSetting != 0); }
    static void SetSetting37(bool bOn) { GetEnvironment().GetSettings().SetOption(37, bOn ? 1 : 0); }

private:
    std::int32_t m_nSetting = 0;
};

const SInstruction T = True();
const SInstruction F = False();

TEST_F(EventInterpreterTest, EdgeCasesOfTheBlocks)
{
    SetSetting37(false);
    struct Case {
        const char* m_pszWhat;
        std::vector<SInstruction> m_program;
        EEventCombine m_eMode;
        std::int32_t m_nResult;
        std::vector<Report> m_reports;
    };
    const Case cases[] = {
        {"an empty range, any", {}, EEventCombine::Any, 0, {}},
        {"an empty range, all", {}, EEventCombine::All, 1, {}},
        {"an empty Or is false", {Or(), EndOr()}, EEventCombine::All, 0, {{0, 0, 0}}},
        {"an empty And is true", {And(), EndAnd()}, EEventCombine::All, 1, {{0, 1, 0}}},
        // The Then is reported with the raised depth, then the If itself;
        // execution goes on after the End If.
        {"an If without conditions runs its Then",
         {If(), Then(), T, EndIf(), F},
         EEventCombine::All,
         0,
         {{2, 1, 1}, {1, 1, 1}, {0, 1, 0}, {4, 0, 0}}},
        {"a failed If without Else answers 1 and goes on after End If",
         {If(), F, Then(), T, EndIf(), T},
         EEventCombine::All,
         1,
         {{1, 0, 1}, {0, 1, 0}, {5, 1, 0}}},
        {"a failed If runs its Else and goes on after End If",
         {If(), F, Then(), T, Else(), F, EndIf(), T},
         EEventCombine::All,
         0,
         {{1, 0, 1}, {5, 0, 1}, {0, 0, 0}, {7, 1, 0}}},
        {"an empty Else leaves its End If to run as an ordinary instruction",
         {If(), F, Then(), T, Else(), EndIf()},
         EEventCombine::All,
         1,
         {{1, 0, 1}, {0, 1, 0}, {5, 1, 0}}},
        {"a skipped If runs both branches at the outer level",
         {WithMode(If(), 1), T, Then(), F, Else(), T, EndIf()},
         EEventCombine::All,
         0,
         {{1, 1, 0}, {2, 1, 0}, {3, 0, 0}, {4, 1, 0}, {5, 1, 0}, {6, 1, 0}}},
        {"a skipped instruction makes an Or true",
         {Or(), F, WithMode(F, 1), EndOr()},
         EEventCombine::All,
         1,
         {{1, 0, 1}, {0, 1, 0}}},
        {"mode 2 takes part while the setting is off",
         {Or(), F, WithMode(F, 2), EndOr()},
         EEventCombine::All,
         0,
         {{1, 0, 1}, {2, 0, 1}, {0, 0, 0}}},
        {"a nested Or closes at the first End Or",
         {Or(), F, Or(), F, EndOr(), T, EndOr()},
         EEventCombine::Any,
         1,
         {{1, 0, 1}, {3, 0, 2}, {2, 0, 1}, {0, 0, 0}, {5, 1, 0}, {6, 1, 0}}},
        {"a nested And closes at the first End And",
         {And(), T, And(), EndAnd(), F, EndAnd()},
         EEventCombine::Any,
         1,
         {{1, 1, 1}, {2, 1, 1}, {0, 1, 0}, {4, 0, 0}, {5, 1, 0}}},
        {"an If inside an If nests for the scan",
         {If(), If(), F, Then(), F, EndIf(), Then(), T, EndIf()},
         EEventCombine::All,
         1,
         {{2, 0, 2}, {1, 1, 1}, {7, 1, 1}, {6, 1, 1}, {0, 1, 0}}},
        {"opcode 300 answers 0 and consumes one instruction",
         {Op(300), T},
         EEventCombine::Any,
         1,
         {{0, 0, 0}, {1, 1, 0}}},
        {"a negative opcode answers 0", {Op(-1)}, EEventCombine::All, 0, {{0, 0, 0}}},
        {"opcode 0 answers 0", {Op(0)}, EEventCombine::Any, 0, {{0, 0, 0}}},
    };
    for (const Case& c : cases) {
        const SRun run = RunProgram(c.m_program, c.m_eMode);
        EXPECT_EQ(run.m_nResult, c.m_nResult) << c.m_pszWhat;
        EXPECT_EQ(run.m_reports, c.m_reports) << c.m_pszWhat;
    }
}

TEST_F(EventInterpreterTest, SettingOnSkipsModeTwoAndRunsModeOne)
{
    SetSetting37(true);
    const SRun run = RunProgram({WithMode(F, 1), WithMode(F, 2), WithMode(T, 7)});
    EXPECT_EQ(run.m_nResult, 0);
    EXPECT_EQ(run.m_reports, (std::vector<Report>{{0, 0, 0}, {2, 1, 0}}));
}

// Blocks whose closers are missing never run or read past the range (the
// sanitizer build sees a read beyond the program's bytes).
TEST_F(EventInterpreterTest, MissingClosersEndAtTheRangeEnd)
{
    struct Case {
        const char* m_pszWhat;
        std::vector<SInstruction> m_program;
        std::int32_t m_nResult;
        std::vector<Report> m_reports;
    };
    const Case cases[] = {
        {"an If without Then takes an empty Then", {If(), T}, 1, {{1, 1, 1}, {0, 1, 0}}},
        {"a failing If without Then", {If(), F}, 1, {{1, 0, 1}, {0, 1, 0}}},
        {"an If alone", {If()}, 1, {{0, 1, 0}}},
        {"an If without End If", {If(), F, Then(), T}, 1, {{1, 0, 1}, {0, 1, 0}}},
        {"an Else without End If", {If(), F, Then(), T, Else(), F}, 0, {{1, 0, 1}, {5, 0, 1}, {0, 0, 0}}},
        {"an Or without End Or", {Or(), F, T}, 1, {{1, 0, 1}, {2, 1, 1}, {0, 1, 0}}},
        {"an And without End And", {And(), T, F}, 0, {{1, 1, 1}, {2, 0, 1}, {0, 0, 0}}},
    };
    for (const Case& c : cases) {
        const SRun run = RunProgram(c.m_program);
        EXPECT_EQ(run.m_nResult, c.m_nResult) << c.m_pszWhat;
        EXPECT_EQ(run.m_reports, c.m_reports) << c.m_pszWhat;
    }
}

// If nested in the conditions of If, a thousand deep: beyond the cap the
// block answers 0 without running anything, so the innermost condition
// never runs and the reported depth stays within the cap.
TEST_F(EventInterpreterTest, NestingIsCapped)
{
    constexpr int kLevels = 1000;
    std::vector<SInstruction> program;
    for (int n = 0; n < kLevels; ++n) program.push_back(If());
    program.push_back(T);
    for (int n = 0; n < kLevels; ++n) {
        program.push_back(Then());
        program.push_back(T);
        program.push_back(EndIf());
    }
    const SRun run = RunProgram(program);
    std::int32_t nDeepest = 0;
    for (const Report& report : run.m_reports) nDeepest = std::max(nDeepest, report[2]);
    EXPECT_EQ(nDeepest, kMaxEventBlockDepth);
    for (const Report& report : run.m_reports) EXPECT_NE(report[0], kLevels) << "the innermost condition ran";
    // The capped If answers 0: its parent's conditions fail and the parent
    // answers 1, and so on outwards.
    EXPECT_EQ(run.m_reports.back(), (Report{0, 1, 0}));
}

TEST_F(EventInterpreterTest, CountBlockInstructionsStopsAtTheFirstCloserOutsideInnerIfs)
{
    const std::vector<std::uint8_t> bytes = InstructionBytes(
        {If(), If(), Then(), EndIf(), F, Then(), Or(), Or(), EndOr(), EndOr(), Else(), EndIf()});
    CEventFuncDesc desc;
    desc.rangeBegin = bytes.data();
    desc.rangeEnd = bytes.data() + bytes.size();
    const auto At = [&bytes](int n) { return bytes.data() + n * kEventInstructionBytes; };
    EXPECT_EQ(CountBlockInstructions(At(0), desc), 4);  // If .. Then at 5
    EXPECT_EQ(CountBlockInstructions(At(5), desc), 4);  // Then .. Else at 10
    EXPECT_EQ(CountBlockInstructions(At(6), desc), 1);  // Or .. first End Or at 8
    EXPECT_EQ(CountBlockInstructions(At(10), desc), 0); // Else .. End If at 11
    EXPECT_EQ(CountBlockInstructions(At(4), desc), 7);  // no closer: to the range end
}

TEST(EventCompare, Operators)
{
    struct Case {
        std::int32_t m_nOperator;
        std::array<std::int32_t, 3> m_results; // value 5 against 4, 5, 6
    };
    const Case cases[] = {
        {0, {0, 0, 0}}, {1, {1, 0, 1}}, {2, {0, 1, 0}}, {3, {1, 0, 0}},  {4, {1, 1, 0}},
        {5, {0, 0, 1}}, {6, {0, 1, 1}}, {7, {0, 0, 0}}, {-1, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(CompareByOperator(5, c.m_nOperator, 4 + i), c.m_results[static_cast<std::size_t>(i)])
                << "operator " << c.m_nOperator << " against " << 4 + i;
    }
    EXPECT_EQ(CompareByOperator(INT32_MIN, 5, INT32_MAX), 1) << "signed comparison";
}

TEST(EventCompare, OperatorTextsAreDataMessages1268To1273)
{
    worldbuild::CRecordingEventTexts texts;
    for (std::int32_t n = 0; n <= 7; ++n) (void)GetOperatorText(n);
    EXPECT_EQ(texts.Ids('D'), (std::vector<std::int32_t>{1268, 1269, 1270, 1271, 1272, 1273}));
    EXPECT_STREQ(GetOperatorText(7), "");
}

TEST(EventHandlers, TheTableNamesEveryOpcode)
{
    for (std::int32_t n = 0; n < kEventOpcodeCount; ++n) {
        const GRVEvent::SEventFuncHandler* const pHandler = GRVEvent::GetEventHandler(n);
        ASSERT_NE(pHandler, nullptr) << n;
        EXPECT_EQ(std::string(pHandler->GetName()).substr(0, 1), "S") << n;
    }
    EXPECT_EQ(GRVEvent::GetEventHandler(256), nullptr);
    EXPECT_EQ(GRVEvent::GetEventHandler(-1), nullptr);
    struct Case {
        std::int32_t m_nOpcode;
        const char* m_pszName;
    };
    const Case cases[] = {
        {0, "SInvalidFunction"},        {1, "SProgBlockIf"},          {4, "SBlockControlFunction"},
        {6, "SBlockControlFunction"},   {8, "SBlockControlFunction"}, {9, "SCompareEventStateFlag"},
        {75, "SComparePersonParam"},    {77, "SComparePersonParam"},  {112, "SExecChangeEmperor"},
        {255, "SCompareForceHexShare"},
    };
    for (const Case& c : cases) EXPECT_STREQ(GRVEvent::GetEventHandler(c.m_nOpcode)->GetName(), c.m_pszName);
    // One instance closes the three kinds of block.
    EXPECT_EQ(GRVEvent::GetEventHandler(4), GRVEvent::GetEventHandler(8));
}

TEST(EventHandlers, FixedAnswers)
{
    CEventWorkState work;
    CEventFuncDesc desc;
    desc.work = &work;
    const std::vector<std::uint8_t> bytes = InstructionBytes({T});
    desc.instruction = bytes.data();
    for (const std::int32_t n : {0, 44, 45, 63})
        EXPECT_EQ(GRVEvent::GetEventHandler(n)->Execute(desc), 0) << n;
    for (const std::int32_t n : {2, 3, 4, 6, 8, 90, 139, 140, 161})
        EXPECT_EQ(GRVEvent::GetEventHandler(n)->Execute(desc), 1) << n;
}

TEST(EventHandlers, BlockDescriptionsAreMessages31948To31952)
{
    worldbuild::CRecordingEventTexts texts;
    CEventFuncDesc desc;
    char buffer[kEventDescriptionBytes];
    for (std::int32_t n = 0; n <= 8; ++n) {
        buffer[0] = 'x';
        GRVEvent::GetEventHandler(n)->Describe(buffer, desc);
        const std::string expected = n == 1   ? "<G31948>"
                                     : n == 2 ? "<G31949>"
                                     : n == 3 ? "<G31950>"
                                     : n == 5 ? "<G31951>"
                                     : n == 7 ? "<G31952>"
                                              : "";
        EXPECT_EQ(std::string(buffer), expected) << n;
    }
    // A description longer than the buffer is cut to its 2047 characters.
    texts.SetText('G', kMessageDescribeIf, std::string(5000, 'a'));
    GRVEvent::GetEventHandler(kOpIf)->Describe(buffer, desc);
    EXPECT_EQ(std::string(buffer).size(), kEventDescriptionBytes - 1);
}

TEST(EventWorkState, EffectsFillThreeSlotsAndAreStoppedOnRelease)
{
    worldbuild::CRecordingEventPresentation presentation;
    CEventWorkState work;
    work.Init();
    EXPECT_EQ(PlayEventEffect(work, 7, 1), 1u);
    EXPECT_EQ(PlayEventEffect(work, 8, 2), 2u);
    EXPECT_EQ(PlayEventEffect(work, 9, 3), 3u);
    EXPECT_EQ(PlayEventEffect(work, 10, 4), 0u) << "only three effect slots";
    EXPECT_EQ(presentation.m_started.size(), 3u);
    work.SetSlot(40, &work);
    EXPECT_EQ(work.GetEffect(1), 2u) << "the effect slots take no records";
    work.Release();
    EXPECT_EQ(presentation.m_stopped, (std::vector<EventEffectHandle>{1, 2, 3}));
    EXPECT_EQ(work.GetEffect(0), 0u);
    EXPECT_EQ(PlayEventEffect(work, 11, 5), 4u) << "a freed slot takes the next effect";
}

} // namespace
