// The message parameter block and the reading of parameter references:
// (block, message program) -> text or value. The record kinds are served by
// a recording stand-in of the world's fields.

#include "game/services/messages/DataMessages.h"
#include "game/services/messages/MessageParams.h"
#include "game/services/random/Random.h"
#include "tests/game/services/messages/MessageTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace messagetests;
using datawriters::CDataMessageFileWriter;

constexpr std::uint8_t P = 0x02; // parameter reference
constexpr std::uint8_t kFunction = 0xC8;

CMessageAssembler A()
{
    return CMessageAssembler();
}

std::uint8_t Number(int nSlot)
{
    return static_cast<std::uint8_t>('2' + nSlot);
}
std::uint8_t String(int nSlot)
{
    return static_cast<std::uint8_t>('<' + nSlot);
}
std::uint8_t Person(int nSlot)
{
    return static_cast<std::uint8_t>('F' + nSlot);
}
std::uint8_t Force(int nSlot)
{
    return static_cast<std::uint8_t>('P' + nSlot);
}
std::uint8_t ArmyUnit(int nSlot)
{
    return static_cast<std::uint8_t>('n' + nSlot);
}
std::uint8_t Area(int nSlot)
{
    return static_cast<std::uint8_t>(0x96 + nSlot);
}

// Answers every record reference with its id times ten; attribute "2"
// writes "<kind:id>". Functions give the sum of the function byte and its
// arguments. Records every call.
class CRecordingFields final : public IMessageRecordFields {
public:
    struct SRead {
        EParamKind m_eKind;
        std::int32_t m_nId;
        std::uint8_t m_nAttribute;
    };
    struct SCall {
        std::uint8_t m_nFunction;
        std::int32_t m_nFirst;
        std::int32_t m_nSecond;
    };

    std::int32_t ReadField(EParamKind eKind, std::int32_t nId, std::uint8_t attribute, SOperandText& text) override
    {
        m_reads.push_back({eKind, nId, attribute});
        if (attribute == '2') {
            const std::string shown = "<" + std::to_string(static_cast<int>(eKind)) + ":" + std::to_string(nId) + ">";
            text.Set(shown);
        }
        return nId * 10;
    }
    std::int32_t CallFunction(std::uint8_t nFunction, std::int32_t nFirst, std::int32_t nSecond) override
    {
        m_calls.push_back({nFunction, nFirst, nSecond});
        return nFunction + nFirst + nSecond;
    }

    std::vector<SRead> m_reads;
    std::vector<SCall> m_calls;
};

class MessageParams : public ::testing::Test {
protected:
    void SetUp() override
    {
        CDataMessageFileWriter data;
        data.Set(1, 851, "minus");
        data.Set(1, 852, "plus");
        const Bytes image = data.Build();
        ASSERT_TRUE(GetDataMessageTables().LoadFromImage(image.data(), image.size()));
        m_pPrevious = SetMessageRecordFields(&m_fields);
        m_pManager = std::make_unique<CMessageManager>();
        Params().Clear();
    }
    void TearDown() override
    {
        SetMessageRecordFields(m_pPrevious);
        UnloadDataMessages();
    }

    CMessageParams& Params() { return m_pManager->GetParams(); }

    bool Load(const Bytes& program)
    {
        CMessageFileWriter writer;
        writer.Set(10000, program);
        return LoadMessages(*m_pManager, writer);
    }
    std::string Format(const Bytes& program)
    {
        if (!Load(program)) return "<not loaded>";
        return m_pManager->FormatMessage(10000);
    }
    // The value of an expression, through command R.
    std::int32_t Evaluate(const CMessageAssembler& expression)
    {
        Bytes program = A().Result();
        program.insert(program.end(), expression.Data().begin(), expression.Data().end());
        if (!Load(program)) return INT_MIN;
        return m_pManager->EvaluateMessage(10000);
    }

    CRecordingFields m_fields;
    IMessageRecordFields* m_pPrevious = nullptr;
    std::unique_ptr<CMessageManager> m_pManager;
};

TEST(MessageParamCodes, ClassifiesEveryRange)
{
    struct SCase {
        std::uint8_t m_nCode;
        EParamKind m_eKind;
        int m_nSlot;
    };
    const SCase cases[] = {
        {0x32, EParamKind::Number, 0},        {0x3B, EParamKind::Number, 9},
        {0x3C, EParamKind::String, 0},        {0x45, EParamKind::String, 9},
        {0x46, EParamKind::Person, 0},        {0x4F, EParamKind::Person, 9},
        {0x50, EParamKind::Force, 0},         {0x59, EParamKind::Force, 9},
        {0x5A, EParamKind::District, 0},      {0x63, EParamKind::District, 9},
        {0x64, EParamKind::Unused5, 0},       {0x6D, EParamKind::Unused5, 9},
        {0x6E, EParamKind::ArmyUnit, 0},      {0x77, EParamKind::ArmyUnit, 9},
        {0x78, EParamKind::Foothold, 0},      {0x81, EParamKind::Foothold, 9},
        {0x82, EParamKind::Item, 0},          {0x8B, EParamKind::Item, 9},
        {0x8C, EParamKind::Unused9, 0},       {0x95, EParamKind::Unused9, 9},
        {0x96, EParamKind::Area, 0},          {0x9F, EParamKind::Area, 9},
        {0xA0, EParamKind::Unused11, 0},      {0xA9, EParamKind::Unused11, 9},
        {0xC6, EParamKind::Unused12, 0},      {0xC7, EParamKind::AttributeOnly, 0},
        {0xC8, EParamKind::Function, 0},      {0x31, EParamKind::None, 0},
        {0xAA, EParamKind::None, 0},          {0xC5, EParamKind::None, 0},
        {0xC9, EParamKind::None, 0},          {0x00, EParamKind::None, 0},
        {0xFF, EParamKind::None, 0},
    };
    for (const SCase& c : cases) {
        const SParamCode code = ClassifyParameterCode(c.m_nCode);
        EXPECT_EQ(code.m_eKind, c.m_eKind) << std::hex << int(c.m_nCode);
        if (c.m_eKind != EParamKind::None) {
            EXPECT_EQ(code.m_nSlot, c.m_nSlot) << std::hex << int(c.m_nCode);
        }
    }
}

TEST(MessageParamCodes, FunctionArgumentCounts)
{
    struct SCase {
        std::uint8_t m_nFunction;
        int m_nNormal;
        int m_nDryRun;
    };
    const SCase cases[] = {
        {'2', 1, 1}, {'3', 1, 1}, {'<', 1, 1}, {'P', 1, 1}, {'Z', 1, 1}, {'n', 1, 1}, {'x', 1, 1},
        {0x82, 1, 1}, {0x96, 1, 1}, {'4', 2, 2}, {'5', 2, 2}, {'=', 2, 2}, {'K', 2, 2}, {'N', 2, 2},
        {'Q', 2, 2}, {'d', 0, 1}, {0x8C, 0, 1}, {0xA0, 0, 1}, {'1', 0, 0}, {'O', 0, 0}, {'R', 0, 0},
        {0xFF, 0, 0},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(GetMessageFunctionArgumentCount(c.m_nFunction, false), c.m_nNormal) << c.m_nFunction;
        EXPECT_EQ(GetMessageFunctionArgumentCount(c.m_nFunction, true), c.m_nDryRun) << c.m_nFunction;
    }
}

TEST(MessageParamBlock, StartsAtZeroAndClearsToEachKindsEmptyValue)
{
    auto pManager = std::make_unique<CMessageManager>();
    CMessageParams& params = pManager->GetParams();
    const EParamKind kinds[] = {EParamKind::Number,   EParamKind::Person, EParamKind::Force,
                                EParamKind::District, EParamKind::ArmyUnit, EParamKind::Foothold,
                                EParamKind::Item,     EParamKind::Area};
    for (const EParamKind eKind : kinds) EXPECT_EQ(params.GetValue(eKind, 3), 0) << "before the first clear";

    params.SetString("text", 2);
    params.Clear();
    for (const EParamKind eKind : kinds) {
        const std::int32_t nCleared = eKind == EParamKind::Number ? -1 : eKind == EParamKind::ArmyUnit ? 501 : 0;
        for (int nSlot = 0; nSlot < 10; ++nSlot) EXPECT_EQ(params.GetValue(eKind, nSlot), nCleared);
    }
    EXPECT_STREQ(params.GetString(2), "");
    // A slot outside the block reads the kind's empty value.
    EXPECT_EQ(params.GetValue(EParamKind::ArmyUnit, 10), 501);
    EXPECT_EQ(params.GetValue(EParamKind::Person, -1), 0);
    EXPECT_STREQ(params.GetString(10), "");
}

TEST(MessageParamBlock, SettersIgnoreSlotsOutsideTheBlock)
{
    auto pManager = std::make_unique<CMessageManager>();
    CMessageParams& params = pManager->GetParams();
    params.Clear();
    params.SetPerson(5, 10);
    params.SetPerson(6, -1);
    params.SetNumber(7, 10);
    params.SetString("x", 10);
    params.SetString("y", -1);
    for (int nSlot = 0; nSlot < 10; ++nSlot) {
        EXPECT_EQ(params.GetValue(EParamKind::Person, nSlot), 0);
        EXPECT_EQ(params.GetValue(EParamKind::Number, nSlot), -1);
        EXPECT_STREQ(params.GetString(nSlot), "");
    }
    params.SetPerson(5, 9);
    EXPECT_EQ(params.GetValue(EParamKind::Person, 9), 5);
}

TEST(MessageParamBlock, StringKeeps127BytesAndNullEmptiesTheSlot)
{
    auto pManager = std::make_unique<CMessageManager>();
    CMessageParams& params = pManager->GetParams();
    const std::string longText(200, 'a');
    params.SetString(longText.c_str(), 4);
    EXPECT_EQ(std::string(params.GetString(4)), longText.substr(0, 127));
    params.SetString(nullptr, 4);
    EXPECT_STREQ(params.GetString(4), "");
}

TEST(MessageParamBlock, GlobalSettersFillTheGameManagersBlock)
{
    CMessageParams& params = GetMessageManager().GetParams();
    ClearMessageParams();
    SetMessageParamNumbers(1, 2, 3, 4, 5);
    SetMessageParamPersons(11, 12, 13, 14, 15);
    SetMessageParamForces(21, 22, 23, 24, 25);
    SetMessageParamArmyUnits(31, 32, 33, 34, 35);
    SetMessageParamFootholds(41, 42, 43, 44, 45);
    SetMessageParamItems(51, 52, 53, 54, 55);
    SetMessageParamAreas(61, 62, 63, 64, 65);
    SetMessageParamStrings("a", "b", nullptr, "d", "e");
    SetMessageParamDistrict(71, 9);
    SetMessageParamArea(72, 9);
    const struct {
        EParamKind m_eKind;
        std::int32_t m_nBase;
    } rows[] = {{EParamKind::Number, 0},    {EParamKind::Person, 10},   {EParamKind::Force, 20},
                {EParamKind::ArmyUnit, 30}, {EParamKind::Foothold, 40}, {EParamKind::Item, 50},
                {EParamKind::Area, 60}};
    for (const auto& row : rows) {
        for (int nSlot = 0; nSlot < 5; ++nSlot) EXPECT_EQ(params.GetValue(row.m_eKind, nSlot), row.m_nBase + nSlot + 1);
    }
    EXPECT_EQ(params.GetValue(EParamKind::ArmyUnit, 5), 501);
    EXPECT_EQ(params.GetValue(EParamKind::District, 9), 71);
    EXPECT_EQ(params.GetValue(EParamKind::Area, 9), 72);
    EXPECT_STREQ(params.GetString(1), "b");
    EXPECT_STREQ(params.GetString(2), "");
    ClearMessageParams();
}

TEST_F(MessageParams, NumbersAndStringsInText)
{
    Params().SetNumber(42, 1);
    Params().SetNumber(-5, 2);
    Params().SetNumber(0, 3);
    Params().SetNumber(INT_MIN, 4);
    Params().SetString("Edo", 0);
    Params().SetString(std::string(100, 'z').c_str(), 1);
    struct SCase {
        const char* m_pszWhat;
        Bytes m_program;
        std::string m_expected;
    };
    const SCase cases[] = {
        {"a cleared number slot prints -1", A().Param(Number(0)).End(), "-1"},
        {"bare number", A().Text("[").Param(Number(1)).End(), "[42"},
        {"attribute 2", A().Param(Number(2), '2').End(), "-5"},
        {"attribute 3 shows nothing", A().Text("[").Param(Number(1), '3').Text("]").End(), "[]"},
        {"attribute 4 below 0: message 851 and the magnitude", A().Param(Number(2), '4').End(), "minus5"},
        {"attribute 4 at 0: message 852", A().Param(Number(3), '4').End(), "plus0"},
        {"attribute 4 at the lowest value", A().Param(Number(4), '4').End(), "minus2147483648"},
        {"unknown number attribute shows nothing", A().Text("[").Param(Number(1), 'Z').Text("]").End(), "[]"},
        {"bare string", A().Param(String(0)).End(), "Edo"},
        {"string attribute 2", A().Param(String(0), '2').End(), "Edo"},
        {"string attribute 3 shows nothing", A().Text("[").Param(String(0), '3').Text("]").End(), "[]"},
        {"a string is cut to 63 bytes", A().Param(String(1), '2').End(), std::string(63, 'z')},
        {"an empty string slot", A().Text("[").Param(String(5)).End(), "["},
        {"a bare reference ends at a byte below 0x20", A().Param(Number(1)).Byte(0x0A).Text("x").End(), "42\nx"},
    };
    for (const SCase& c : cases) EXPECT_EQ(Format(c.m_program), c.m_expected) << c.m_pszWhat;
}

TEST_F(MessageParams, NumberAndStringValues)
{
    Params().SetNumber(42, 1);
    Params().SetNumber(-5, 2);
    Params().SetString("Edo", 0);
    Params().SetString(std::string(100, 'z').c_str(), 1);
    struct SCase {
        const char* m_pszWhat;
        CMessageAssembler m_expression;
        std::int32_t m_nValue;
    };
    const SCase cases[] = {
        {"bare number", A().Param(Number(1)), 42},
        {"number 2", A().Param(Number(1), '2'), 42},
        {"number 3", A().Param(Number(2), '3'), -5},
        {"number 4", A().Param(Number(2), '4'), -5},
        {"unknown number attribute", A().Param(Number(1), 'Z'), 0},
        {"string 2: display width of what is shown", A().Param(String(1), '2'), 63},
        {"string 3: length in bytes", A().Param(String(1), '3'), 100},
        {"string 3 of a short text", A().Param(String(0), '3'), 3},
    };
    for (const SCase& c : cases) EXPECT_EQ(Evaluate(c.m_expression), c.m_nValue) << c.m_pszWhat;
}

TEST_F(MessageParams, RecordReferencesAndTheNoTextMark)
{
    Params().SetPerson(7, 0);
    Params().SetForce(12, 0);
    Params().SetArmyUnit(33, 0);
    Params().SetArea(4, 0);
    struct SCase {
        const char* m_pszWhat;
        Bytes m_program;
        std::string m_expected;
    };
    const SCase cases[] = {
        {"a bare person inserts nothing", A().Text("[").Param(Person(0)).End(), "["},
        {"a bare force inserts its id", A().Param(Force(0)).End(), "12"},
        {"a bare army unit inserts its id", A().Param(ArmyUnit(0)).End(), "33"},
        {"a cleared army unit slot reads 501", A().Param(ArmyUnit(1)).End(), "501"},
        {"person with a value attribute inserts its text (none)", A().Text("[").Param(Person(0), 'Y').Text("]").End(),
         "[]"},
        {"force with a value attribute inserts its text (none)", A().Text("[").Param(Force(0), '?').Text("]").End(),
         "[]"},
        {"army unit attributes other than 2 insert the value", A().Param(ArmyUnit(0), 'E').End(), "330"},
        {"army unit 2 writes its text", A().Param(ArmyUnit(0), '2').End(), "<6:33>"},
        {"person 2 text", A().Param(Person(0), '2').End(), "<2:7>"},
        {"area with a value attribute", A().Text("[").Param(Area(0), '2').Text("]").End(), "[<10:4>]"},
    };
    for (const SCase& c : cases) EXPECT_EQ(Format(c.m_program), c.m_expected) << c.m_pszWhat;
}

TEST_F(MessageParams, RecordFieldsSeeKindIdAndAttributeOnlyWhenLive)
{
    Params().SetPerson(7, 3);
    Params().SetForce(12, 0);
    // Bare references, and references in a skipped comparison, never reach
    // the world's fields.
    EXPECT_EQ(Format(A().Param(Person(3)).Param(Force(0)).If().Number(0).And().Param(Person(3), '3').Text("T").End()
                         .Text("F")
                         .End()),
              "12F");
    EXPECT_TRUE(m_fields.m_reads.empty());

    EXPECT_EQ(Evaluate(A().Param(Person(3), 'Q')), 70);
    ASSERT_EQ(m_fields.m_reads.size(), 1u);
    EXPECT_EQ(m_fields.m_reads[0].m_eKind, EParamKind::Person);
    EXPECT_EQ(m_fields.m_reads[0].m_nId, 7);
    EXPECT_EQ(m_fields.m_reads[0].m_nAttribute, 'Q');
}

TEST_F(MessageParams, WithoutAWorldRecordReferencesGiveZero)
{
    SetMessageRecordFields(nullptr);
    Params().SetArmyUnit(33, 0);
    Params().SetPerson(7, 0);
    EXPECT_EQ(Format(A().Param(ArmyUnit(0), 'E').Text("[").Param(Person(0), '3').Text("]").End()), "0[]");
    EXPECT_EQ(Evaluate(A().Byte(P).Byte(kFunction).Byte('<').Text("%7")), 0);
}

TEST_F(MessageParams, SkippedBareArmyUnitLeavesTheNextByteToTheMessage)
{
    // The bare reference sits in a comparison that the OR skips; the
    // comparison byte behind it must still be read as one, so the whole
    // comparison is passed over and only the item's text is shown.
    Params().SetArmyUnit(33, 0);
    EXPECT_EQ(Format(A().If().Number(1).Or().Param(ArmyUnit(0)).Compare('=').Number(5).Text("T").End().Text("F").End()),
              "T");
    EXPECT_EQ(Format(A().If().Number(0).Or().Param(ArmyUnit(0)).Compare('=').Number(33).Text("T").End().Text("F").End()),
              "T");
}

TEST_F(MessageParams, AttributeOnlyAndUnusedKinds)
{
    struct SCase {
        const char* m_pszWhat;
        Bytes m_program;
        std::string m_expected;
    };
    const SCase cases[] = {
        {"attribute only: the attribute byte is read, the value 0 inserted",
         A().Byte(P).Byte(0xC7).Byte('5').Text("x").End(), "0x"},
        {"attribute only without attribute leaves the next byte",
         A().Byte(P).Byte(0xC7).Byte(0x0A).Text("x").End(), "0\nx"},
        {"unused kind reads no attribute", A().Byte(P).Byte(0x64).Text("x").End(), "0x"},
        {"unknown code reads nothing more", A().Byte(P).Byte(0xB0).Text("x").End(), "0x"},
    };
    for (const SCase& c : cases) EXPECT_EQ(Format(c.m_program), c.m_expected) << c.m_pszWhat;
}

TEST_F(MessageParams, FunctionsDrawRandomNumbersAndPassOthersToTheWorld)
{
    SetRandomSeed(1234);
    const std::int32_t nExpectedBelow = RandomBelow(50);
    const bool bExpectedRoll = RollPercent(30);
    SetRandomSeed(1234);
    EXPECT_EQ(Evaluate(A().Byte(P).Byte(kFunction).Byte('3').Text("%50")), nExpectedBelow);
    EXPECT_EQ(Evaluate(A().Byte(P).Byte(kFunction).Byte('2').Text("%30")), bExpectedRoll ? 1 : 0);
    EXPECT_TRUE(m_fields.m_calls.empty());

    struct SCase {
        std::uint8_t m_nFunction;
        const char* m_pszArguments;
        std::int32_t m_nFirst;
        std::int32_t m_nSecond;
    };
    const SCase cases[] = {
        {'4', "%3%10", 3, 10}, {'5', "%3%7", 3, 7}, {'<', "%9", 9, 0},   {'=', "%1%2", 1, 2},
        {'N', "%1%2", 1, 2},   {'Q', "%4%51", 4, 51}, {0x96, "%500", 500, 0}, {'x', "%61", 61, 0},
    };
    for (const SCase& c : cases) {
        m_fields.m_calls.clear();
        const std::int32_t nValue = Evaluate(A().Byte(P).Byte(kFunction).Byte(c.m_nFunction).Text(c.m_pszArguments));
        ASSERT_EQ(m_fields.m_calls.size(), 1u) << c.m_nFunction;
        EXPECT_EQ(m_fields.m_calls[0].m_nFunction, c.m_nFunction);
        EXPECT_EQ(m_fields.m_calls[0].m_nFirst, c.m_nFirst) << c.m_nFunction;
        EXPECT_EQ(m_fields.m_calls[0].m_nSecond, c.m_nSecond) << c.m_nFunction;
        EXPECT_EQ(nValue, c.m_nFunction + c.m_nFirst + c.m_nSecond) << c.m_nFunction;
    }
}

TEST_F(MessageParams, FunctionArgumentsAreExpressions)
{
    Params().SetNumber(6, 0);
    EXPECT_EQ(Evaluate(A().Byte(P).Byte(kFunction).Byte('=').Param(Number(0)).Op('*').Number(2).Text("%5")),
              '=' + 12 + 5);
    ASSERT_EQ(m_fields.m_calls.size(), 1u);
    EXPECT_EQ(m_fields.m_calls[0].m_nFirst, 12);
}

TEST_F(MessageParams, SkippedFunctionsEvaluateTheirArgumentsAndDropThem)
{
    // The skipped "3" does not draw; its argument, itself a "3", does.
    SetRandomSeed(99);
    RandomBelow(50);
    const std::int32_t nSeedAfterOneDraw = GetRandomSeed();
    SetRandomSeed(99);
    EXPECT_EQ(Format(A().If().Number(0).And().Byte(P).Byte(kFunction).Byte('3').Byte(P).Byte(kFunction).Byte('3')
                         .Text("%50")
                         .Text("T")
                         .End()
                         .Text("F")
                         .End()),
              "F");
    EXPECT_EQ(GetRandomSeed(), nSeedAfterOneDraw);

    // A skipped world function: two arguments read, the world never asked.
    EXPECT_EQ(Format(A().If().Number(0).And().Byte(P).Byte(kFunction).Byte('=').Text("%1%2").Text("T").End().Text("F")
                         .End()),
              "F");
    // A skipped "d" reads one argument; a live one reads none.
    EXPECT_EQ(Format(A().If().Number(0).And().Byte(P).Byte(kFunction).Byte('d').Text("%5").Text("T").End().Text("F")
                         .End()),
              "F");
    EXPECT_EQ(Format(A().Byte(P).Byte(kFunction).Byte('d').Text("x").End()), "0x");
    EXPECT_TRUE(m_fields.m_calls.empty());
}

TEST_F(MessageParams, UnknownFunctionsReadNoArgument)
{
    EXPECT_EQ(Format(A().Byte(P).Byte(kFunction).Byte('R').Text("%5").End()), "0%5");
    EXPECT_EQ(Format(A().Byte(P).Byte(kFunction).Byte(0xFF).Text("x").End()), "0x");
    EXPECT_TRUE(m_fields.m_calls.empty());
}

TEST_F(MessageParams, CommandMStoresByKind)
{
    const Bytes program = A()
                              .SetParameter().Byte(P).Byte(Number(2)).Number(7).Op('*').Number(6)
                              .SetParameter().Byte(P).Byte(Person(1)).Number(2030)
                              .SetParameter().Byte(P).Byte(Force(9)).Number(12)
                              .SetParameter().Byte(P).Byte(ArmyUnit(0)).Number(77)
                              .SetParameter().Byte(P).Byte(0x78).Number(52)
                              .SetParameter().Byte(P).Byte(0x8B).Number(200)
                              .SetParameter().Byte(P).Byte('Z').Number(51)
                              .SetParameter().Byte(P).Byte(Area(0)).Number(300)
                              .SetParameter().Byte(P).Byte(String(3)).Param(Number(2))
                              .SetParameter().Byte(P).Byte(String(4)).Number(5)
                              .SetParameter().Text("xy")
                              .Param(Number(2))
                              .End();
    Params().SetString("old", 4);
    EXPECT_EQ(Format(program), "y42") << "a byte other than 0x02 after M is read and dropped";
    EXPECT_EQ(Params().GetValue(EParamKind::Number, 2), 42);
    EXPECT_EQ(Params().GetValue(EParamKind::Person, 1), 2030);
    EXPECT_EQ(Params().GetValue(EParamKind::Force, 9), 12);
    EXPECT_EQ(Params().GetValue(EParamKind::ArmyUnit, 0), 77);
    EXPECT_EQ(Params().GetValue(EParamKind::Foothold, 0), 52);
    EXPECT_EQ(Params().GetValue(EParamKind::Item, 9), 200);
    EXPECT_EQ(Params().GetValue(EParamKind::District, 0), 51);
    EXPECT_EQ(Params().GetValue(EParamKind::Area, 0), 0) << "areas are never stored";
    EXPECT_STREQ(Params().GetString(3), "42") << "the expression's text";
    EXPECT_STREQ(Params().GetString(4), "") << "an expression without text empties the slot";
}

TEST_F(MessageParams, TheGameManagerReadsItsOwnBlock)
{
    CMessageManager& manager = GetMessageManager();
    CMessageFileWriter writer;
    writer.Set(10000, A().Param(Number(0)).Byte(0x09).Param(Number(1), '4').End());
    ASSERT_TRUE(LoadMessages(manager, writer));
    ClearMessageParams();
    SetMessageParamNumber(-7, 1);
    EXPECT_STREQ(FormatGameMessage(10000), "-1\tminus7");
    manager.Unload();
    ClearMessageParams();
}

} // namespace
