#include "game/services/text/TextUtil.h"

#include "game/services/messages/DataMessages.h"
#include "tools/datawriters/MessageWriters.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// CP932 katakana used below.
#define KA "\x83\x4A"
#define GA "\x83\x4B"
#define A_ "\x83\x41"
#define CHOON "\x81\x5B"
#define PA "\x83\x70"
#define HA "\x83\x6E"
#define SMALL_YA "\x83\x83"
#define YA "\x83\x84"

const char* const kFullDigits[10] = {"\x82\x4F", "\x82\x50", "\x82\x51", "\x82\x52", "\x82\x53",
                                     "\x82\x54", "\x82\x55", "\x82\x56", "\x82\x57", "\x82\x58"};

// Data messages with the full-width digits (827..836), the minus sign
// (851) and the name suffixes (847, 848, 850).
class TextMessages : public ::testing::Test {
protected:
    void SetUp() override
    {
        datawriters::CDataMessageFileWriter writer;
        for (std::uint32_t d = 0; d < 10; ++d) writer.Set(1, 827 + d, kFullDigits[d]);
        writer.Set(1, 851, "\x81\x7C");
        writer.Set(1, 847, "-force");
        writer.Set(1, 848, "-title");
        writer.Set(1, 850, "-army");
        const datawriters::Bytes image = writer.Build();
        ASSERT_TRUE(GetDataMessageTables().LoadFromImage(image.data(), image.size()));
    }
    void TearDown() override { UnloadDataMessages(); }
};

TEST(TextMeasure, LeadBytesAreTheSixtyThreeOfThisSet)
{
    int nCount = 0;
    for (int n = 0; n < 256; ++n) nCount += IsShiftJisLeadByte(static_cast<std::uint8_t>(n)) ? 1 : 0;
    EXPECT_EQ(nCount, 63);
    EXPECT_TRUE(IsShiftJisLeadByte(0x81));
    EXPECT_TRUE(IsShiftJisLeadByte(0x9F));
    EXPECT_FALSE(IsShiftJisLeadByte(0xA0));
    EXPECT_TRUE(IsShiftJisLeadByte(0xE0));
    EXPECT_TRUE(IsShiftJisLeadByte(0xFF)) << "0xFD..0xFF are lead bytes for measurement";
    EXPECT_FALSE(IsShiftJisLeadByte(0x80));
}

TEST(TextMeasure, DisplayWidth)
{
    struct Case { const char* pszText; std::int32_t nWidth; };
    const Case cases[] = {
        {"^02" KA GA "^00", 10},         // caret codes count as three characters each
        {"ab\x1B" "Cxcd", 4},             // a three-byte escape has no width
        {"ab\x1B" "kcd", 4},              // a two-byte escape
        {"\xB1\xB2", 2},                  // half-width kana
        {"a\x01\x80", 1},                 // control bytes and 0x80 have no width
        {"ab\x1B", 2},                    // a lone escape at the end stops at the terminator
        {"ab\x1B" "C", 2},                // a three-byte escape cut by the terminator
        {"a\x83", 3},                     // a lead byte before the terminator does not run past it
        {"", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(GetTextDisplayWidth(c.pszText), c.nWidth) << c.pszText;
    EXPECT_EQ(GetTextDisplayWidth(nullptr), 0);
    EXPECT_EQ(GetTextLength(nullptr), 0u);
    EXPECT_EQ(GetTextLength(KA "a"), 3u);
}

TEST(TextMeasure, ExtentCountsCellsPerLine)
{
    STextExtent extent;
    MeasureTextExtent("abc\n" KA "de^02fg", 20.0f, extent, 0.0f);
    EXPECT_EQ(extent.m_nWidth, 100);
    EXPECT_EQ(extent.m_nHeight, 40);

    STextExtent capped;
    MeasureTextExtent("abc\n" KA "defg", 20.0f, capped, 80.0f);
    EXPECT_EQ(capped.m_nWidth, 80);

    STextExtent wide;
    wide.m_nWidth = 300;
    MeasureTextExtent("a\x1B" "Cxb^1", 10.0f, wide, 0.0f);
    EXPECT_EQ(wide.m_nWidth, 300) << "the width already stored is a minimum";
    EXPECT_EQ(wide.m_nHeight, 10);

    STextExtent tail;
    MeasureTextExtent("ab^", 10.0f, tail, 0.0f);
    EXPECT_EQ(tail.m_nWidth, 20) << "a caret before the terminator stops there";
}

TEST(TextNumbers, DecimalAndIconTexts)
{
    EXPECT_STREQ(FormatIntToTempString(-42), "-42");
    EXPECT_STREQ(FormatIntToTempString(INT32_MIN), "-2147483648");
    EXPECT_STREQ(FormatIconEscape(3, 0), "^03~1~");
    EXPECT_STREQ(FormatIconEscape(12, 9), "^12~10~");
}

TEST_F(TextMessages, FullWidthNumbers)
{
    const std::string sMinus = "\x81\x7C";
    struct Case { std::int32_t n; std::string sText; };
    const Case cases[] = {
        {0, kFullDigits[0]},
        {-305, sMinus + kFullDigits[3] + kFullDigits[0] + kFullDigits[5]},
        {7, kFullDigits[7]},
        {10000000, std::string(kFullDigits[1]) + kFullDigits[0] + kFullDigits[0] + kFullDigits[0] + kFullDigits[0] +
                       kFullDigits[0] + kFullDigits[0] + kFullDigits[0]},
        // Digits above 10^7 are dropped, as the game does.
        {123456789, std::string(kFullDigits[2]) + kFullDigits[3] + kFullDigits[4] + kFullDigits[5] + kFullDigits[6] +
                        kFullDigits[7] + kFullDigits[8] + kFullDigits[9]},
        {-99999999, sMinus + kFullDigits[9] + kFullDigits[9] + kFullDigits[9] + kFullDigits[9] + kFullDigits[9] +
                        kFullDigits[9] + kFullDigits[9] + kFullDigits[9]},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatFullWidthNumber(c.n), c.sText) << c.n;
    // The most negative value does not overflow; its text stays inside the buffer.
    EXPECT_LT(std::string(FormatFullWidthNumber(INT32_MIN)).size(), kFullWidthNumberBytes);
}

TEST_F(TextMessages, NamesWithSuffixes)
{
    EXPECT_STREQ(AppendMessage847("N", true), "^02N-force^00");
    EXPECT_STREQ(AppendMessage847("N", false), "N-force");
    EXPECT_STREQ(AppendMessage850("N", true), "^02N^00-army");
    EXPECT_STREQ(AppendMessage850("N", false), "N-army");
    EXPECT_STREQ(AppendTitleMessage848("N", true), "^02N^00-title");
    EXPECT_STREQ(AppendMessage847(nullptr, true), "");
    EXPECT_STREQ(AppendMessage850(nullptr, false), "");
}

std::string Normalize(const char* pszReading)
{
    char szOut[kKanaReadingBytes] = {};
    NormalizeKanaReading(pszReading, szOut, sizeof(szOut));
    return szOut;
}

TEST(KanaReadings, NormalForms)
{
    struct Case { const char* pszIn; const char* pszOut; };
    const Case cases[] = {
        {GA CHOON, KA A_},          // voiced to plain, long mark to the vowel
        {CHOON, CHOON},             // a leading mark is kept
        {PA SMALL_YA, HA YA},       // semi-voiced and small kana
        {"\x83\x93" CHOON, "\x83\x93\x83\x93"}, // ン has itself as vowel
        {"\x82\xA0" CHOON, "\x82\xA0" CHOON},   // no vowel entry: the mark is kept
        {KA "\x83", KA},            // an odd length ends at the terminator
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Normalize(c.pszIn), c.pszOut) << c.pszIn;

    // A long reading fills the buffer but never runs past it.
    std::string sLong;
    for (int i = 0; i < 800; ++i) sLong += GA;
    char szSmall[8] = {};
    NormalizeKanaReading(sLong.c_str(), szSmall, sizeof(szSmall));
    EXPECT_EQ(std::string(szSmall), KA KA KA);
    EXPECT_EQ(Normalize(sLong.c_str()).size(), 1022u);
}

TEST(KanaReadings, Kinds)
{
    EXPECT_EQ(GetKanaKind(KA), 0);
    EXPECT_EQ(GetKanaKind(GA), 1);
    EXPECT_EQ(GetKanaKind(PA), 2);
    EXPECT_EQ(GetKanaKind(CHOON), 3);
    EXPECT_EQ(GetKanaKind(SMALL_YA), 4);
    EXPECT_EQ(GetKanaKind("\x83\x62"), 4) << "small tsu";
    EXPECT_EQ(GetKanaKind("\x82\xAA"), 0) << "hiragana has kind 0";
    EXPECT_EQ(GetKanaKind("\x83"), 0);
}

TEST(KanaReadings, Order)
{
    struct Case { const char* pszA; const char* pszB; bool bLess; };
    const Case cases[] = {
        {KA, GA, true},
        {GA, KA, false},
        {KA A_, KA CHOON, true},    // plain before the long-vowel mark
        {KA CHOON, KA A_, false},
        {GA, PA, true},             // sort forms differ: カ < ハ
        {HA, PA, true},
        {"\x83\x6F", PA, true},     // バ before パ
        {YA, SMALL_YA, true},
        {KA, KA, false},
        {"", KA, true},
        {KA, "", false},
        {KA "\x83", GA, true},      // odd length: compared as far as it goes
    };
    for (const Case& c : cases) EXPECT_EQ(IsKanaReadingLess(c.pszA, c.pszB), c.bLess) << c.pszA << " / " << c.pszB;
    EXPECT_FALSE(IsKanaReadingLess(nullptr, KA));
    EXPECT_FALSE(IsKanaReadingLess(KA, nullptr));
}

} // namespace
