// Loading "msggame.bin" images, and the kana and escape tables.

#include "tests/game/services/messages/MessageTestSupport.h"
#include "tests/support/ByteBuilder.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace messagetests;
using testsupport::CByteBuilder;

// Two sections of one message each.
Bytes TwoSections()
{
    CMessageFileWriter writer;
    writer.Set(0, CMessageAssembler().Text("zero").End());
    writer.Set(10000, CMessageAssembler().Text("one").End());
    return writer.Build();
}

TEST(MessageImage, WellFormedImageLoads)
{
    const Bytes image = TwoSections();
    auto pManager = std::make_unique<CMessageManager>();
    ASSERT_TRUE(pManager->LoadFromImage(image.data(), image.size()));
    EXPECT_TRUE(pManager->IsLoaded());
    EXPECT_EQ(pManager->GetSectionCount(), 2u);
    EXPECT_STREQ(pManager->FormatMessage(0), "zero");
    EXPECT_STREQ(pManager->FormatMessage(10000), "one");
}

// The section table and the message tables come from the file; every offset
// and size is checked at load so that no run can start outside the data.
TEST(MessageImage, MalformedImagesAreRefused)
{
    struct SCase {
        const char* pszWhat;
        Bytes image;
    };
    const Bytes good = TwoSections();
    // good: at 0 count 2 | 4 section 0 at 20, 15 bytes | 12 section 1 at 35, 14 bytes
    //       | 20 count 1, offset 8, "zero" END | 35 count 1, offset 8, "one" END
    const auto patched = [&](std::size_t nAt, std::uint32_t nValue) {
        Bytes image = good;
        for (int i = 0; i < 4; ++i) image[nAt + i] = static_cast<std::uint8_t>(nValue >> (8 * i));
        return image;
    };
    const SCase cases[] = {
        {"empty", {}},
        {"shorter than a count", {1, 0}},
        {"no sections", CByteBuilder().U32(0).Take()},
        {"section table beyond the image", patched(0, 6)},
        {"section count that wraps the table size", patched(0, 0x40000000)},
        {"section offset beyond the image", patched(4, 1000)},
        {"section size beyond the image", patched(16, 15)},
        {"message count beyond its section", patched(20, 4)},
        {"message offset at the section's end", patched(24, 15)},
        {"message offset far away", patched(39, 0xFFFFFFF0)},
    };
    for (const SCase& c : cases) {
        auto pManager = std::make_unique<CMessageManager>();
        EXPECT_FALSE(pManager->LoadFromImage(c.image.data(), c.image.size())) << c.pszWhat;
        EXPECT_FALSE(pManager->IsLoaded()) << c.pszWhat;
        EXPECT_STREQ(pManager->FormatMessage(0), "") << c.pszWhat;
    }
    EXPECT_EQ(good.size(), 49u) << "the offsets patched above";
}

TEST(MessageImage, SectionsWithoutMessagesAreAccepted)
{
    CMessageFileWriter writer;
    writer.Set(30000, CMessageAssembler().Text("three").End());
    const Bytes image = writer.Build(); // sections 0..2 hold no messages
    auto pManager = std::make_unique<CMessageManager>();
    ASSERT_TRUE(pManager->LoadFromImage(image.data(), image.size()));
    EXPECT_STREQ(pManager->FormatMessage(30000), "three");
    EXPECT_STREQ(pManager->FormatMessage(10000), "");

    // A section of no bytes at all has no message table and no messages.
    const Bytes bare = CByteBuilder().U32(2).U32(20).U32(0).U32(20).U32(13).U32(1).U32(8).Bytes("ok\x05\x05\x05").Take();
    ASSERT_TRUE(pManager->LoadFromImage(bare.data(), bare.size()));
    EXPECT_STREQ(pManager->FormatMessage(10000), "ok");
    EXPECT_STREQ(pManager->FormatMessage(0), "");
}

TEST(MessageImage, FailedLoadDropsWhatWasLoaded)
{
    const Bytes image = TwoSections();
    auto pManager = std::make_unique<CMessageManager>();
    ASSERT_TRUE(pManager->LoadFromImage(image.data(), image.size()));
    const Bytes bad = CByteBuilder().U32(0).Take();
    EXPECT_FALSE(pManager->LoadFromImage(bad.data(), bad.size()));
    EXPECT_STREQ(pManager->FormatMessage(0), "");

    ASSERT_TRUE(pManager->LoadFromImage(image.data(), image.size()));
    pManager->Unload();
    EXPECT_FALSE(pManager->IsLoaded());
    EXPECT_STREQ(pManager->FormatMessage(0), "");
    EXPECT_EQ(pManager->EvaluateMessage(0), 0);
}

TEST(MessageImage, FormatBeforeLoadingIsEmpty)
{
    auto pManager = std::make_unique<CMessageManager>();
    EXPECT_STREQ(pManager->FormatMessage(10000), "");
    EXPECT_STREQ(pManager->FormatMessage(0), "");
}

// Full-width forms of the half-width kana 0xA6..0xDD, taken from Unicode's
// compatibility mapping (the long vowel mark is 0x815B in both scripts).
TEST(HalfWidthKana, EveryKanaHasItsFullWidthForm)
{
    const std::uint16_t katakana[] = {
        0x8392, 0x8340, 0x8342, 0x8344, 0x8346, 0x8348, 0x8383, 0x8385, 0x8387, 0x8362, 0x815B, 0x8341, 0x8343, 0x8345,
        0x8347, 0x8349, 0x834A, 0x834C, 0x834E, 0x8350, 0x8352, 0x8354, 0x8356, 0x8358, 0x835A, 0x835C, 0x835E, 0x8360,
        0x8363, 0x8365, 0x8367, 0x8369, 0x836A, 0x836B, 0x836C, 0x836D, 0x836E, 0x8371, 0x8374, 0x8377, 0x837A, 0x837D,
        0x837E, 0x8380, 0x8381, 0x8382, 0x8384, 0x8386, 0x8388, 0x8389, 0x838A, 0x838B, 0x838C, 0x838D, 0x838F, 0x8393,
    };
    const std::uint16_t hiragana[] = {
        0x82F0, 0x829F, 0x82A1, 0x82A3, 0x82A5, 0x82A7, 0x82E1, 0x82E3, 0x82E5, 0x82C1, 0x815B, 0x82A0, 0x82A2, 0x82A4,
        0x82A6, 0x82A8, 0x82A9, 0x82AB, 0x82AD, 0x82AF, 0x82B1, 0x82B3, 0x82B5, 0x82B7, 0x82B9, 0x82BB, 0x82BD, 0x82BF,
        0x82C2, 0x82C4, 0x82C6, 0x82C8, 0x82C9, 0x82CA, 0x82CB, 0x82CC, 0x82CD, 0x82D0, 0x82D3, 0x82D6, 0x82D9, 0x82DC,
        0x82DD, 0x82DE, 0x82DF, 0x82E0, 0x82E2, 0x82E4, 0x82E6, 0x82E7, 0x82E8, 0x82E9, 0x82EA, 0x82EB, 0x82ED, 0x82F1,
    };
    for (int c = 0xA6; c <= 0xDD; ++c) {
        EXPECT_EQ(HalfWidthKanaToFullWidth(static_cast<std::uint8_t>(c), 0, true), katakana[c - 0xA6]) << std::hex << c;
        EXPECT_EQ(HalfWidthKanaToFullWidth(static_cast<std::uint8_t>(c), 0, false), hiragana[c - 0xA6]) << std::hex << c;
    }
}

TEST(HalfWidthKana, VoicingMarksAndOtherCodes)
{
    struct SCase {
        std::uint8_t c;
        std::uint8_t m;
        bool bKatakana;
        std::uint16_t nCode;
    };
    const SCase cases[] = {
        {0xB6, 0xDE, false, 0x82AA}, // ga
        {0xB6, 0xDE, true, 0x834B},
        {0xB3, 0xDE, true, 0x8394},  // vu
        {0xCA, 0xDF, true, 0x8370},  // pa
        {0xCA, 0xDF, false, 0x82CF},
        {0xCE, 0xDE, false, 0x82DA}, // bo
        {0xB0, 0xDE, true, 0x815B},  // the long vowel mark takes no mark
        {0xDE, 0, true, 0x8197},     // a lone mark
        {0xDF, 0, false, 0x8197},
        {0xA5, 0, true, 0x8197},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(HalfWidthKanaToFullWidth(c.c, c.m, c.bKatakana), c.nCode) << std::hex << int(c.c) << " " << int(c.m);
    }
}

TEST(EscapeTable, ColourEscapesGiveCaretCodes)
{
    const char* const expected[][2] = {
        {"0", "^00"}, {"1", "^02"}, {"2", "^03"}, {"3", "^00"}, {"4", "^05"}, {"5", "^00"}, {"6", "^00"},
        {"7", "^00"}, {"8", "^00"}, {"9", "^00"}, {"A", "^00"}, {"B", "^00"}, {"C", "^00"}, {"D", "^03"},
        {"J", "^02"}, {"L", "^05"}, {"Z", "^00"},
    };
    for (const auto& entry : expected) {
        const std::uint8_t sequence[3] = {0x1B, 'C', static_cast<std::uint8_t>(entry[0][0])};
        SOperandText out;
        out.Clear();
        ASSERT_TRUE(LookupEscapeCode(sequence, out)) << entry[0];
        EXPECT_EQ(out.Get(), entry[1]) << entry[0];
    }
    for (const char x : {'E', 'Q', 'a', '\0'}) {
        const std::uint8_t sequence[3] = {0x1B, 'C', static_cast<std::uint8_t>(x)};
        SOperandText out;
        out.Clear();
        EXPECT_FALSE(LookupEscapeCode(sequence, out)) << x;
        EXPECT_EQ(out.Get(), "");
    }
    const std::uint8_t otherLetter[3] = {0x1B, 'D', '1'};
    SOperandText out;
    EXPECT_FALSE(LookupEscapeCode(otherLetter, out));
}

TEST(OperandText, TextIsCutTo63Bytes)
{
    SOperandText text;
    text.MarkNoText();
    EXPECT_TRUE(text.HasNoTextMark());
    text.Set("");
    EXPECT_FALSE(text.HasNoTextMark()) << "even the empty text cancels the mark";
    text.Set(std::string(100, 'x'));
    EXPECT_EQ(text.Get(), std::string(63, 'x'));
}

} // namespace
