#include "host/Error.h"
#include "host/TextConversion.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using host::ECodePage;

std::u16string ToWide(ECodePage codePage, std::string_view text, bool* pOk = nullptr)
{
    char16_t out[64];
    const bool bOk = host::MultiByteToUtf16(codePage, text, out, 64);
    if (pOk != nullptr) *pOk = bOk;
    return out;
}

std::string ToNarrow(ECodePage codePage, std::u16string_view text, bool* pOk = nullptr)
{
    char out[64];
    const bool bOk = host::Utf16ToMultiByte(codePage, text, out, 64);
    if (pOk != nullptr) *pOk = bOk;
    return out;
}

TEST(TextConversion, Utf8RoundTripsEveryPlaneAndRefusesBadSequences)
{
    const std::u16string wide = u"a\u00E9\u30A2\U0001F600";
    const std::string utf8 = "a\xC3\xA9\xE3\x82\xA2\xF0\x9F\x98\x80";
    EXPECT_EQ(ToNarrow(ECodePage::kUtf8, wide), utf8);
    EXPECT_EQ(ToWide(ECodePage::kUtf8, utf8), wide);
    const char* const bad[] = {
        "\x80",             // a continuation byte alone
        "\xC0\xAF",         // overlong '/'
        "\xE0\x80\xAF",     // overlong again
        "\xED\xA0\x80",     // an encoded surrogate
        "\xF4\x90\x80\x80", // above U+10FFFF
        "\xE3\x82",         // cut short
    };
    for (const char* text : bad) {
        bool bOk = true;
        ToWide(ECodePage::kUtf8, text, &bOk);
        EXPECT_FALSE(bOk) << text;
        EXPECT_EQ(host::GetLastError(), host::kErrorNoUnicodeTranslation);
    }
    const char16_t lone[] = {u'a', 0xDC00, 0};
    bool bOk = true;
    EXPECT_EQ(ToNarrow(ECodePage::kUtf8, lone, &bOk), "");
    EXPECT_FALSE(bOk);
}

TEST(TextConversion, AnsiIsCp932)
{
    EXPECT_EQ(ToWide(ECodePage::kAnsi, "\x90\xDD\x92\xE8\\a"), u"\u8A2D\u5B9A\\a"); // "設定\a"
    EXPECT_EQ(ToNarrow(ECodePage::kAnsi, u"\u8A2D\u5B9A\\a"), "\x90\xDD\x92\xE8\\a");
    bool bOk = true;
    ToWide(ECodePage::kAnsi, "\x83", &bOk); // a lead byte without its trail
    EXPECT_FALSE(bOk);
    ToNarrow(ECodePage::kAnsi, u"\U0001F600", &bOk); // no CP932 form
    EXPECT_FALSE(bOk);
    EXPECT_EQ(host::GetLastError(), host::kErrorNoUnicodeTranslation);
}

TEST(TextConversion, ResultsMustFitWithTheirTerminator)
{
    for (const ECodePage codePage : {ECodePage::kUtf8, ECodePage::kAnsi}) {
        char16_t wide[4];
        EXPECT_TRUE(host::MultiByteToUtf16(codePage, "abc", wide, 4));
        EXPECT_FALSE(host::MultiByteToUtf16(codePage, "abcd", wide, 4));
        EXPECT_EQ(host::GetLastError(), host::kErrorInsufficientBuffer);
        EXPECT_EQ(wide[0], u'\0');
        char narrow[4];
        std::size_t length = 0;
        EXPECT_TRUE(host::Utf16ToMultiByte(codePage, u"abc", narrow, 4, &length));
        EXPECT_EQ(length, 3u);
        EXPECT_FALSE(host::Utf16ToMultiByte(codePage, u"abcd", narrow, 4));
        EXPECT_EQ(host::GetLastError(), host::kErrorInsufficientBuffer);
    }
    char16_t wide[4];
    EXPECT_FALSE(host::MultiByteToUtf16(ECodePage::kUtf8, "\xF0\x9F\x98\x80\xF0\x9F\x98\x80", wide, 4)); // pairs whole
}

TEST(TextConversion, TheReplacingModeMarksWhatCannotBeConvertedAndCutsAtAWholeCharacter)
{
    const std::u16string highAlone = std::u16string(u"x") + char16_t(0xD800) + u"y";
    const std::u16string highAtEnd = std::u16string(u"z") + char16_t(0xD83D);
    const std::u16string lowAlone = std::u16string(u"z") + char16_t(0xDC00) + u"w";
    // 255 units, then a pair CP932 lacks across the converter's 256-unit
    // pieces, then one more character.
    const std::u16string acrossPieces = std::u16string(255, u'a') + u"\U0001F600" + u"b";
    struct Case {
        std::uint32_t m_nCodePage;
        std::u16string m_text;
        std::size_t m_nCapacity;
        std::string m_expected;
    };
    const Case cases[] = {
        {host::kCodePageShiftJis, u"a\U0001F600b", 64, "a?b"}, // a pair counts as one character
        {host::kCodePageShiftJis, highAlone, 64, "x?y"},
        {host::kCodePageShiftJis, highAtEnd, 64, "z?"},
        {host::kCodePageShiftJis, lowAlone, 64, "z?w"},
        {host::kCodePageShiftJis, acrossPieces, 512, std::string(255, 'a') + "?b"},
        {host::kCodePageShiftJis, u"\u8868\u8868", 4, "\x95\x5C"}, // the second kanji does not fit
        {host::kCodePageShiftJis, u"ab\U0001F600", 3, "ab"},         // no room left for the '?'
        {host::kCodePageUtf8, highAlone, 64, "x?y"},
        {host::kCodePageUtf8, lowAlone, 64, "z?w"},
        {host::kCodePageUtf8, highAtEnd, 64, "z?"},
        {host::kCodePageUtf8, u"a\u00E9", 3, "a"}, // two bytes where one is left
        {1252, u"caf\u00E9 \u8868", 64, "caf\xE9 ?"},
    };
    for (const Case& c : cases) {
        std::vector<char> out(c.m_nCapacity, 'X');
        std::size_t length = 99;
        EXPECT_TRUE(host::Utf16ToCodePage(c.m_nCodePage, c.m_text, out.data(), out.size(),
                                          host::EUnconvertible::kReplace, &length))
            << c.m_nCodePage << " " << c.m_expected;
        EXPECT_EQ(std::string(out.data()), c.m_expected) << c.m_nCodePage;
        EXPECT_EQ(length, c.m_expected.size()) << c.m_nCodePage << " " << c.m_expected;
    }
}

TEST(TextConversion, CodePagesByNumberFailStrictlyAndRefuseUnknownNumbers)
{
    char out[16] = "junk";
    EXPECT_TRUE(host::Utf16ToCodePage(1252, u"caf\u00E9", out, sizeof out, host::EUnconvertible::kFail));
    EXPECT_EQ(std::string(out), "caf\xE9");
    EXPECT_FALSE(host::Utf16ToCodePage(1252, u"\u8868", out, sizeof out, host::EUnconvertible::kFail));
    EXPECT_EQ(host::GetLastError(), host::kErrorNoUnicodeTranslation);
    EXPECT_FALSE(host::Utf16ToCodePage(1252, u"abcdefghijklmnopq", out, sizeof out, host::EUnconvertible::kFail));
    EXPECT_EQ(host::GetLastError(), host::kErrorInsufficientBuffer);
    for (const host::EUnconvertible mode : {host::EUnconvertible::kFail, host::EUnconvertible::kReplace}) {
        std::strcpy(out, "junk");
        EXPECT_FALSE(host::Utf16ToCodePage(123456, u"abc", out, sizeof out, mode));
        EXPECT_EQ(host::GetLastError(), host::kErrorInvalidParameter);
        EXPECT_EQ(out[0], '\0');
    }
    // A known page after an unknown one on the same thread.
    EXPECT_TRUE(host::Utf16ToCodePage(1252, u"ok", out, sizeof out, host::EUnconvertible::kFail));
    EXPECT_EQ(std::string(out), "ok");
}

TEST(TextConversion, ThreadsConvertAtTheSameTime)
{
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                if (ToWide(ECodePage::kAnsi, "\x83\x41") != u"\u30A2" || ToNarrow(ECodePage::kAnsi, u"\u30A2") != "\x83\x41")
                    ++failures;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(failures.load(), 0);
}

} // namespace
