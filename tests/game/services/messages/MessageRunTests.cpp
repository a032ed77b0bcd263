// Runs of message programs: (messages, parameters) -> text.

#include "tests/game/services/messages/MessageTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace messagetests;

CMessageAssembler A()
{
    return CMessageAssembler();
}

struct SRun {
    const char* pszWhat;
    std::vector<std::pair<std::uint32_t, Bytes>> messages;
    std::uint32_t nId;
    std::vector<std::int32_t> numbers;
    std::string expected;
};

std::string Format(const SRun& run)
{
    CMessageFileWriter writer;
    for (const auto& [nId, program] : run.messages) writer.Set(nId, program);
    CTestParams params;
    for (std::size_t i = 0; i < run.numbers.size(); ++i) params.m_numbers[i] = run.numbers[i];
    auto pManager = std::make_unique<CMessageManager>();
    pManager->SetParamSource(&params);
    if (!LoadMessages(*pManager, writer)) return "<not loaded>";
    return pManager->FormatMessage(run.nId);
}

void ExpectRuns(const std::vector<SRun>& runs)
{
    for (const SRun& run : runs) EXPECT_EQ(Format(run), run.expected) << run.pszWhat;
}

Bytes Repeat(CMessageAssembler program, int nTimes, const Bytes& filler, const Bytes& tail)
{
    for (int i = 0; i < nTimes; ++i) program.Text(std::string_view(reinterpret_cast<const char*>(filler.data()), filler.size()));
    return program.Text(std::string_view(reinterpret_cast<const char*>(tail.data()), tail.size()));
}

TEST(MessageRun, TextAndBytes)
{
    ExpectRuns({
        {"text, then END ends the run", {{10000, A().Text("Hello").End().Text("more").End()}}, 10000, {}, "Hello"},
        {"a zero byte is skipped", {{10000, A().Text("a").Byte(0).Text("b").End()}}, 10000, {}, "ab"},
        {"0x08, 0x09, 0x0A are copied; other control bytes ignored",
         {{10000, A().Text("a").Byte(8).Byte(9).Byte(10).Byte(7).Byte(0x1F).Byte(0x7F).End()}}, 10000, {},
         "a\b\t\n\x7F"},
        {"a lead byte takes the next byte as it is", {{10000, A().Text("\x82\x0A" "\x82\x05" "z").End()}}, 10000, {},
         "\x82\x0A\x82\x05z"},
        {"0xE0..0xFC lead", {{10000, A().Text("\xE0\x05" "\xFC\x01").End()}}, 10000, {}, "\xE0\x05\xFC\x01"},
        {"0x80, 0xA0..0xA5 and 0xFD..0xFF are single bytes",
         {{10000, A().Text("\x80\xA0\xA5\xFD\xFE\xFF").End()}}, 10000, {}, "\x80\xA0\xA5\xFD\xFE\xFF"},
    });
}

TEST(MessageRun, Ids)
{
    ExpectRuns({
        {"ids 60000..69999 read as id + 30000",
         {{65000, A().Text("sixty-five").End()}, {95000, A().Text("ninety-five").End()}}, 65000, {}, "ninety-five"},
        {"ids below 10000 are section 0", {{12, A().Text("twelve").End()}, {10012, A().Text("no").End()}}, 12, {},
         "twelve"},
        {"an unknown index gives the empty text", {{10001, A().Text("one").End()}}, 10005, {}, ""},
        {"an unknown section gives the empty text", {{10001, A().Text("one").End()}}, 20001, {}, ""},
        {"an id above 1999999 gives the empty text", {{10001, A().Text("one").End()}}, 2000000, {}, ""},
    });
}

TEST(MessageRun, CallsAndJumps)
{
    const Bytes callTarget = A().Text(".").End();
    CMessageAssembler manyCalls;
    // Id 2625 is the bytes "A", 0x0A, 0, 0: printable when the call is not made.
    for (int i = 0; i < 1001; ++i) manyCalls.Call(2625);
    manyCalls.End();

    ExpectRuns({
        {"a call returns behind its id",
         {{10001, A().Text("a").Call(10002).Text("c").End()}, {10002, A().Text("b").End()}}, 10001, {}, "abc"},
        {"a section-0 message can be called from any section",
         {{30001, A().Text("<").Call(12).Text(">").End()}, {12, A().Text("twelve").End()}}, 30001, {},
         "<twelve>"},
        {"a section-0 message calls back into the caller's section",
         {{30001, A().Text("<").Call(12).Text(">").End()}, {12, A().Text("[").Call(30002).Text("]").End()},
          {30002, A().Text("s3").End()}},
         30001, {}, "<[s3]>"},
        {"a jump does not come back",
         {{10001, A().Text("a").Jump(10002).Text("x").End()}, {10002, A().Text("b").End()}}, 10001, {}, "ab"},
        {"a call to an unknown message ends the run",
         {{10001, A().Text("a").Call(10999).Text("x").End()}}, 10001, {}, "a"},
        {"the 1001st call is not made and its id is read as text",
         {{10001, manyCalls}, {2625, callTarget}}, 10001, {}, std::string(1000, '.') + "A\n"},
        {"calls nest while a return pair fits on the stack",
         {{10001, A().Text("x").Call(10001).End()}}, 10001, {}, std::string(64, 'x')},
    });
}

TEST(MessageRun, Conditions)
{
    const auto ifThen = [](CMessageAssembler condition) {
        return condition.Text("T").End().Text("F").End();
    };
    ExpectRuns({
        {"IF holds", {{10000, ifThen(A().If().Param('2', '3'))}}, 10000, {1}, "T"},
        {"IF fails: the item is passed over", {{10000, ifThen(A().If().Param('2', '3'))}}, 10000, {0}, "F"},
        {"nested IF inside a skipped item",
         {{10000, A().If().Number(0).If().Number(1).Text("a").End().Text("b").End().Text("c").End()}}, 10000, {},
         "c"},
        {"IF right after a holding IF is tested at once",
         {{10000, A().If().Number(1).If().Number(0).Text("a").End().Text("b").End()}}, 10000, {}, "b"},
        {"ELSE IF reads as IF, also inside a skipped item",
         {{10000, A().If().Number(0).Else().If().Number(1).Text("x").End().Text("y").End().Text("z").End()}}, 10000,
         {}, "z"},
        {"ELSE IF in the main flow", {{10000, A().Text("a").Else().If().Number(0).Text("T").End().Text("F").End()}},
         10000, {}, "aF"},
        {"OPEN, CLOSE and ELSE do nothing in the flow",
         {{10000, A().Text("a").Open().Text("b").Close().Text("c").Else().Text("d").End()}}, 10000, {}, "abcd"},
        {"a select inside a skipped item skips its own items",
         {{10000, A().If().Number(0).Select(2).Param('n').Text("a").End().Text("b").End().Text("c").End()}}, 10000, {},
         "c"},
    });
}

// Comparisons are signed; arithmetic is unsigned and strictly left to right.
TEST(MessageRun, ComparisonsAndConnectives)
{
    struct SCase {
        CMessageAssembler condition;
        bool bHolds;
    };
    const SCase cases[] = {
        {A().Number(0).Op('-').Number(1).Compare('{').Number(0), true},
        {A().Number(1).Compare('{').Number(0), false},
        {A().Number(0).Compare('{').Number(0), true},
        {A().Number(0).Op('-').Number(1).Compare('}').Number(0), false},
        {A().Number(0).Compare('}').Number(0), true},
        {A().Number(3).Compare('!').Number(4), true},
        {A().Number(3).Compare('!').Number(3), false},
        {A().Number(0).Op('-').Number(1).Compare('<').Number(0), true},
        {A().Number(4).Compare('=').Number(4), true},
        {A().Number(0).Op('-').Number(1).Compare('>').Number(0), false},
        {A().Number(5).Compare('>').Number(4), true},
        {A().Number(3).Compare('?').Number(3), false},
        {A().Number(0), false},
        {A().Number(2), true},
        {A().Number(1).And().Number(0), false},
        {A().Number(1).And().Number(1), true},
        {A().Number(0).Or().Number(1), true},
        {A().Number(0).Or().Number(0), false},
        {A().Number(1).Or().Number(0), true},
        {A().Number(0).And().Number(1).Or().Number(1), true},
        {A().Number(1).Or().Number(0).And().Number(0), false},
    };
    int nCase = 0;
    for (const SCase& c : cases) {
        CMessageAssembler program = A().If();
        program.Text(std::string_view(reinterpret_cast<const char*>(c.condition.Data().data()),
                                      c.condition.Data().size()));
        program.Text("T").End().Text("F").End();
        EXPECT_EQ(Format({"", {{10000, program}}, 10000, {}, ""}), c.bHolds ? "T" : "F") << "case " << nCase;
        ++nCase;
    }
}

// The comparison that a connective passes over is read without effect.
TEST(MessageRun, SkippedComparisonIsReadDry)
{
    CMessageFileWriter writer;
    writer.Set(10000, A().If().Number(0).And().Param('n').Text("T").End().Text("F").End());
    writer.Set(10001, A().If().Number(1).And().Param('n').Text("T").End().Text("F").End());
    writer.Set(10002, A().If().Number(1).Or().Param('n').Text("T").End().Text("F").End());
    CTestParams params;
    params.m_numbers[0] = 1;
    auto pManager = std::make_unique<CMessageManager>();
    pManager->SetParamSource(&params);
    ASSERT_TRUE(LoadMessages(*pManager, writer));
    EXPECT_STREQ(pManager->FormatMessage(10000), "F");
    EXPECT_EQ(params.m_nLiveReads, 0);
    EXPECT_STREQ(pManager->FormatMessage(10001), "T");
    EXPECT_EQ(params.m_nLiveReads, 1);
    EXPECT_STREQ(pManager->FormatMessage(10002), "T");
    EXPECT_EQ(params.m_nLiveReads, 1);
}

TEST(MessageRun, Selects)
{
    const auto items = [](CMessageAssembler select) {
        return select.Text("zero").End().Text("one").End().Text("two").End().Text("three").End();
    };
    ExpectRuns({
        // The count's digits and the expression must not touch: a parameter
        // follows the count.
        {"count 3, value 7: the last item", {{10000, items(A().Select(3).Param('n'))}}, 10000, {7}, "two"},
        {"count 3, value 1", {{10000, items(A().Select(3).Param('n'))}}, 10000, {1}, "one"},
        {"count 3 written as %3 then digits 7 reads as count 37",
         {{10000, items(A().Select(3).Number(7))}}, 10000, {}, "ero"},
        {"no count: the value", {{10000, items(A().Select().Number(3))}}, 10000, {}, "three"},
        {"value 0", {{10000, items(A().Select().Number(0))}}, 10000, {}, "zero"},
        {"a value from a parameter", {{10000, items(A().Select(4).Param('2', '3'))}}, 10000, {2}, "two"},
        {"no count, a negative value: skips stop at the end of the data",
         {{10000, items(A().Select().Number(0).Op('-').Number(1))}}, 10000, {}, ""},
    });
}

TEST(MessageRun, Parameters)
{
    ExpectRuns({
        {"a reference that shows text inserts it", {{10000, A().Text("[").Param('2', '2').Text("]").End()}}, 10000,
         {-1}, "[-1]"},
        {"a bare reference", {{10000, A().Param('3').End()}}, 10000, {0, 42}, "42"},
        {"a reference that clears the text inserts nothing", {{10000, A().Text("[").Param('2', '3').Text("]").End()}},
         10000, {5}, "[]"},
        {"a reference without text inserts the value, unsigned", {{10000, A().Param('n').End()}}, 10000, {-1},
         "4294967295"},
        {"the value of an expression", {{10000, A().Param('n').Op('+').Number(5).Op('*').Param('o').End()}}, 10000,
         {10, 2}, "30"},
        {"once text is shown, the text wins over the value",
         {{10000, A().Param('2', '2').Op('+').Param('n').End()}}, 10000, {1}, "1"},
        {"a later reference that clears the text empties it",
         {{10000, A().Text("[").Param('2', '2').Op('+').Param('3', '3').Text("]").End()}}, 10000, {1, 2}, "[]"},
        {"command M stores into a slot", {{10000, A().SetParameter().Param('2').Number(5).Param('2', '2').End()}},
         10000, {}, "5"},
        {"command M without 0x02 reads one byte", {{10000, A().SetParameter().Text("xy").End()}}, 10000, {}, "y"},
        {"command F and unknown commands do nothing", {{10000, A().Text("a").CommandF().Byte(1).Byte('Q').Text("b").End()}},
         10000, {}, "ab"},
    });
}

TEST(MessageRun, DefaultParameterSourceIsTheManagersOwnBlock)
{
    CMessageFileWriter writer;
    writer.Set(10000, A().Text("a").Param('F', '3').Text("b").Param('2').Byte(0).Text("c").End());
    writer.Set(10001, A().SetParameter().Param('2').Number(5).Op('+').Number(1).Text("x").End());
    auto pManager = std::make_unique<CMessageManager>();
    ASSERT_TRUE(LoadMessages(*pManager, writer));
    // Every slot is 0 until the first clear; without a world a person shows
    // nothing.
    EXPECT_STREQ(pManager->FormatMessage(10000), "ab0c");
    EXPECT_STREQ(pManager->FormatMessage(10001), "x");
    EXPECT_EQ(pManager->GetParams().GetValue(EParamKind::Number, 0), 6);

    CTestParams params;
    pManager->SetParamSource(&params);
    EXPECT_STREQ(pManager->FormatMessage(10001), "x");
    EXPECT_EQ(params.m_numbers[0], 6);
    pManager->SetParamSource(nullptr);
    EXPECT_EQ(&pManager->GetParamSource(), &pManager->GetParams());
}

TEST(MessageRun, KanaAndEscapes)
{
    ExpectRuns({
        {"ga in hiragana", {{10000, A().Text("\xB6\xDE").End()}}, 10000, {}, "\x82\xAA"},
        {"ga in katakana after K", {{10000, A().Escape('K').Text("\xB6\xDE").End()}}, 10000, {}, "\x83\x4B"},
        {"vu in katakana", {{10000, A().Escape('K').Text("\xB3\xDE").End()}}, 10000, {}, "\x83\x94"},
        {"pa", {{10000, A().Text("\xCA\xDF").End()}}, 10000, {}, "\x82\xCF"},
        {"the next control code ends katakana", {{10000, A().Escape('K').Text("\xB6").Byte(0).Text("\xB6").End()}},
         10000, {}, "\x83\x4A\x82\xA9"},
        {"k keeps half-width kana until H",
         {{10000, A().Escape('k').Text("\xB6\xDE").Byte(0).Text("\xB6").Escape('H').Text("\xB6").End()}}, 10000, {},
         "\xB6\xDE\xB6\x82\xA9"},
        {"the long vowel mark in both scripts", {{10000, A().Text("\xB0").Escape('K').Text("\xB0").End()}}, 10000,
         {}, "\x81\x5B\x81\x5B"},
        {"colour escape 1", {{10000, A().Escape('C', '1').Text("name").Escape('C', '0').End()}}, 10000, {},
         "^02name^00"},
        {"colour escape without a code", {{10000, A().Text("a").Escape('C', 'Q').Text("b").End()}}, 10000, {}, "ab"},
        {"E drops its argument", {{10000, A().Text("a").Escape('E', 'x').Text("b").End()}}, 10000, {}, "ab"},
        {"P, W and V pass to the renderer",
         {{10000, A().Escape('P', '3').Escape('W', '1').Escape('V').End()}}, 10000, {}, "\x1BP3\x1BW1\x1BV"},
        {"an unknown escape shows nothing", {{10000, A().Text("a").Escape('Z').Text("b").End()}}, 10000, {}, "ab"},
    });
}

TEST(MessageRun, Limits)
{
    const Bytes zero{0};
    const Bytes tail = A().Text("b").End();
    CMessageAssembler withinSteps = A().Text("a");
    CMessageAssembler pastSteps = A().Text("a");
    CMessageAssembler tenElses = A().Text("a");
    for (int i = 0; i < 10; ++i) tenElses.Else();
    CMessageAssembler manyElses = A().Text("a");
    for (int i = 0; i < 100; ++i) manyElses.Else();
    CMessageAssembler tenNested = A().If().Number(0);
    for (int i = 0; i < 10; ++i) tenNested.If().Number(1);
    for (int i = 0; i < 11; ++i) tenNested.End();
    CMessageAssembler deepNested = A().Text("a").If().Number(0);
    for (int i = 0; i < 70; ++i) deepNested.If().Number(1);
    for (int i = 0; i < 71; ++i) deepNested.End();

    ExpectRuns({
        {"step 9999 still runs", {{10000, Repeat(withinSteps, 9997, zero, tail)}}, 10000, {}, "ab"},
        {"no step 10000", {{10000, Repeat(pastSteps, 9998, zero, tail)}}, 10000, {}, "a"},
        {"output full: 2045 bytes", {{10000, A().Text(std::string(3000, 'x')).End()}}, 10000, {},
         std::string(2045, 'x')},
        {"a message that runs off its section ends there", {{10001, A().Text("abc")}}, 10001, {}, "abc"},
        {"a lead byte at the end of the section is dropped", {{10001, A().Text("ab\x82")}}, 10001, {}, "ab"},
        {"ten ELSE tokens in a row", {{10000, tenElses.Text("b").End()}}, 10000, {}, "ab"},
        {"a hundred ELSE tokens in a row are malformed", {{10000, manyElses.Text("b").End()}}, 10000, {}, "a"},
        {"ten nested items skipped", {{10000, tenNested.Text("c").End()}}, 10000, {}, "c"},
        {"seventy nested items are malformed", {{10000, deepNested.Text("c").End()}}, 10000, {}, "a"},
    });
}

// The current section a run leaves behind does not change what a section-0
// id names.
TEST(MessageRun, SectionZeroIdsIgnoreTheCurrentSection)
{
    CMessageFileWriter writer;
    writer.Set(12, A().Text("twelve").End());
    writer.Set(30012, A().Text("thirty").End());
    auto pManager = std::make_unique<CMessageManager>();
    ASSERT_TRUE(LoadMessages(*pManager, writer));
    EXPECT_STREQ(pManager->FormatMessage(30012), "thirty");
    EXPECT_EQ(pManager->GetCurrentSection(), 3u);
    EXPECT_STREQ(pManager->FormatMessage(12), "twelve");
    EXPECT_EQ(pManager->GetCurrentSection(), 3u);
}

TEST(MessageRun, EvaluateGivesTheResultRegister)
{
    struct SCase {
        CMessageAssembler program;
        std::int32_t nResult;
    };
    const SCase cases[] = {
        {A().Result().Number(7).Op('/').Number(0), 7},
        {A().Result().Number(7).Op('%').Number(0), 7},
        {A().Result().Number(7).Op('%').Number(4), 3},
        {A().Result().Number(0).Op('-').Number(1).Op('/').Number(2), 2147483647},
        {A().Result().Number(2).Op('+').Number(3).Op('*').Number(4), 20},
        {A().Result().Number(1).Op('?').Number(5), 1},
        {A().Result().Number(4294967295u), -1},
        {A().Result().Byte('%').Number(12), 12},
        {A().Result().Text("12345678901"), static_cast<std::int32_t>(3755744309u)},
        {A().Result().Number(9).Text("x"), 9},
    };
    int nCase = 0;
    for (const SCase& c : cases) {
        CMessageFileWriter writer;
        writer.Set(10000, c.program);
        auto pManager = std::make_unique<CMessageManager>();
        ASSERT_TRUE(LoadMessages(*pManager, writer));
        EXPECT_EQ(pManager->EvaluateMessage(10000), c.nResult) << "case " << nCase;
        ++nCase;
    }
}

TEST(MessageRun, ResultReturnsFromACallAndSurvivesRuns)
{
    CMessageFileWriter writer;
    writer.Set(10001, A().Call(10002).Text("after").End());
    writer.Set(10002, A().Result().Number(9).Text("never"));
    writer.Set(10003, A().Text("plain").End());
    auto pManager = std::make_unique<CMessageManager>();
    ASSERT_TRUE(LoadMessages(*pManager, writer));
    EXPECT_STREQ(pManager->FormatMessage(10001), "after");
    EXPECT_EQ(pManager->GetResult(), 9);
    EXPECT_EQ(pManager->EvaluateMessage(10003), 9) << "the register is not reset";
    EXPECT_EQ(pManager->EvaluateMessage(10999), 9) << "an unknown message leaves it";
}

TEST(MessageRun, CountsRestartWithEachFormat)
{
    CMessageFileWriter writer;
    writer.Set(10001, A().Call(10002).Jump(10003));
    writer.Set(10002, A().End());
    writer.Set(10003, A().Text("j").End());
    auto pManager = std::make_unique<CMessageManager>();
    ASSERT_TRUE(LoadMessages(*pManager, writer));
    EXPECT_STREQ(pManager->FormatMessage(10001), "j");
    EXPECT_EQ(pManager->GetCallCount(), 1u);
    EXPECT_EQ(pManager->GetJumpCount(), 1u);
    pManager->EvaluateMessage(10001);
    EXPECT_EQ(pManager->GetCallCount(), 2u) << "evaluation does not reset the counts";
    EXPECT_STREQ(pManager->FormatMessage(10001), "j");
    EXPECT_EQ(pManager->GetCallCount(), 1u);
}

} // namespace
