#include "game/services/baselib/TextConversion.h"
#include "game/services/random/TempStringPool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(ConvertWideToMultiByte, ConvertsToShiftJisByDefault)
{
    struct Case {
        std::u16string m_text;
        int m_nCodePage;
        std::string m_szOut;
    };
    const Case cases[] = {
        {u"savedata/svd00.grv", kCodePageDefault, "savedata/svd00.grv"},
        {u"表示", kCodePageDefault, "\x95\x5C\x8E\xA6"},
        {u"表示", kCodePageAnsi, "\x95\x5C\x8E\xA6"},
        {u"表示", kCodePageShiftJis, "\x95\x5C\x8E\xA6"},
        {u"表示", kCodePageUtf8, "\xE8\xA1\xA8\xE7\xA4\xBA"},
        {u"", kCodePageDefault, ""},
        // No form in CP932, and a broken surrogate: '?' each.
        {u"a\U0001F600b", kCodePageDefault, "a?b"},
        {std::u16string(u"x") + char16_t(0xD800) + u"y", kCodePageDefault, "x?y"},
        {std::u16string(u"z") + char16_t(0xDC00), kCodePageDefault, "z?"},
        // An unknown code page gives an empty text.
        {u"abc", -2, ""},
        {u"abc", 123456, ""},
    };
    for (const Case& c : cases) {
        const char* const pszText = ConvertWideToMultiByte(c.m_text, c.m_nCodePage);
        ASSERT_NE(pszText, nullptr);
        EXPECT_EQ(std::string(pszText), c.m_szOut) << c.m_nCodePage;
    }
}

TEST(ConvertWideToMultiByte, StopsAt2047BytesOnACharacterBoundary)
{
    const char* const pszAscii = ConvertWideToMultiByte(std::u16string(3000, u'a'));
    EXPECT_EQ(std::strlen(pszAscii), 2047u);

    // Two bytes each: 1023 whole characters fit, the 1024th would not.
    const char* const pszKanji = ConvertWideToMultiByte(std::u16string(1500, u'表'));
    EXPECT_EQ(std::strlen(pszKanji), 2046u);
    EXPECT_EQ(static_cast<unsigned char>(pszKanji[2044]), 0x95);
    EXPECT_EQ(static_cast<unsigned char>(pszKanji[2045]), 0x5C);
}

TEST(ConvertWideToMultiByte, TheTextLivesInATemporaryBuffer)
{
    char* const pszText = ConvertWideToMultiByte(u"abc");
    const TempStringPool& pool = GetTempStringPool();
    EXPECT_EQ(pszText, pool.GetBuffer(static_cast<std::size_t>(pool.GetIndex())));
}

} // namespace
