#include "engine/platform/files/FileTypes.h"
#include "engine/platform/files/WideString.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace vexa;

std::string Narrow(const std::u16string& text)
{
    char out[1024];
    if (WideToMultiByte(host::ECodePage::kUtf8, text.c_str(), out, sizeof(out)) != kFileOk) return "<bad>";
    return out;
}

TEST(NormalizePath, JoinsClimbsAndKeepsTrailingSeparators)
{
    struct Case {
        std::u16string base;
        std::u16string relative;
        char16_t separator;
        std::int32_t code;
        std::u16string out;
    };
    const Case cases[] = {
        {u"/Games/X", u"../data/./a.bin", u'/', kFileOk, u"/Games/data/a.bin"},
        {u"", u"a/b/", u'/', kFileOk, u"/a/b/"},
        {u"", u"..", u'/', kFileErrorUnresolvedPath, u""},
        {u"/Games/X", u"../..", u'/', kFileOk, u""},
        {u"/Games/X", u"../../..", u'/', kFileErrorUnresolvedPath, u""},
        {u"", u"a//b", u'/', kFileErrorUnresolvedPath, u""},
        {u"", u"/a", u'/', kFileErrorUnresolvedPath, u""},
        {u"\\x/y", u"z\\w", u'\\', kFileOk, u"\\x\\y\\z\\w"},
        {u"/a", u"", u'/', kFileOk, u"/a"},
        {u"/a", u"./", u'/', kFileOk, u"/a/"},
        {u"", u"", u'/', kFileOk, u""},
        {u"", u"a\x01" u"b", u'/', kFileErrorUnresolvedPath, u""},
        {u"/a\x02", u"b", u'/', kFileErrorUnresolvedPath, u""},
        {u"", u"\U0001F600/x", u'/', kFileOk, u"/\U0001F600/x"},
    };
    for (const Case& c : cases) {
        char16_t out[64] = {u'?'};
        EXPECT_EQ(NormalizePath(c.base.c_str(), c.relative.c_str(), out, 64, c.separator), c.code)
            << Narrow(c.base) << " + " << Narrow(c.relative);
        EXPECT_EQ(std::u16string(out), c.out) << Narrow(c.base) << " + " << Narrow(c.relative);
    }
}

TEST(NormalizePath, ResultThatDoesNotFitFailsWithoutSplittingAPair)
{
    char16_t out[8];
    EXPECT_EQ(NormalizePath(u"", u"abcdef/g", out, 8, u'/'), kFileErrorConversion);
    EXPECT_EQ(NormalizePath(u"/abcdefgh", u"", out, 8, u'/'), kFileErrorConversion);
    // "/" + a pair + terminator needs four units.
    EXPECT_EQ(NormalizePath(u"", u"\U0001F600", out, 3, u'/'), kFileErrorConversion);
    EXPECT_EQ(NormalizePath(u"", u"\U0001F600", out, 4, u'/'), kFileOk);
    EXPECT_EQ(std::u16string(out), u"/\U0001F600");
    // The trailing separator needs its own room.
    EXPECT_EQ(NormalizePath(u"", u"abc/", out, 5, u'/'), kFileErrorConversion);
}

TEST(WideString, ScansStopAtTheFirstControlCharacterAndKeepPairsWhole)
{
    const std::u16string text = u"a/\U0001F600/b:c\x01" u"d/e";
    EXPECT_EQ(WideLength(text.c_str()), 8u);
    EXPECT_EQ(WideFindFirst(text.c_str(), u'/'), 1);
    EXPECT_EQ(WideFindLast(text.c_str(), u'/'), 4);
    EXPECT_EQ(WideFindFirst(text.c_str(), u'd'), -1); // behind the control character
    EXPECT_EQ(WideNextChar(text.c_str() + 2), text.c_str() + 4);

    char16_t copy[16];
    EXPECT_EQ(WideCopyN(copy, text.c_str(), 4), kFileOk);
    EXPECT_EQ(std::u16string(copy), u"a/\U0001F600");
    EXPECT_EQ(WideCopyN(copy, text.c_str(), 3), kFileErrorInvalidArgument); // would split the pair
    EXPECT_EQ(WideCopyN(copy, text.c_str(), 10), kFileErrorInvalidArgument); // meets the control character

    char16_t replaced[] = u"a/b/c";
    WideReplace(replaced, u'/', u'\\');
    EXPECT_EQ(std::u16string(replaced), u"a\\b\\c");

    EXPECT_EQ(WideCopySeparators(copy, 16, u"a/b\\c", u'\\'), kFileOk);
    EXPECT_EQ(std::u16string(copy), u"a\\b\\c");
    EXPECT_EQ(WideCopySeparators(copy, 5, u"a/b\\c", u'/'), kFileErrorConversion);
}

TEST(WideString, LastComponent)
{
    struct Case {
        std::u16string path;
        const char16_t* expected; // null: no component
    };
    const Case cases[] = {
        {u"C:\\dir/file.txt", u"file.txt"}, {u"C:file", u"file"}, {u"file", u"file"},
        {u"dir/", nullptr},                  {u"", nullptr},       {u"a/b\x01", nullptr},
    };
    for (const Case& c : cases) {
        const char16_t* const last = WideLastComponent(c.path.c_str());
        if (c.expected == nullptr) {
            EXPECT_EQ(last, nullptr) << Narrow(c.path);
        } else {
            ASSERT_NE(last, nullptr) << Narrow(c.path);
            EXPECT_EQ(std::u16string(last), c.expected);
        }
    }
}

TEST(WideString, EqualityWithAndWithoutCase)
{
    EXPECT_TRUE(WideEqual(u"/C", u"/C"));
    EXPECT_FALSE(WideEqual(u"/C", u"/c"));
    EXPECT_TRUE(WideEqualNoCase(u"c:", u"C:"));
    EXPECT_FALSE(WideEqualNoCase(u"C:", u"C:x"));
}

TEST(WideString, MultiByteConversionFollowsTheCodePage)
{
    char16_t wide[32];
    // CP932: 0x83 0x41 is katakana A, not a letter A after a byte 0x83.
    ASSERT_EQ(MultiByteToWide(host::ECodePage::kAnsi, "\x83\x41/a", wide, 32), kFileOk);
    EXPECT_EQ(std::u16string(wide), u"\u30A2/a");
    ASSERT_EQ(MultiByteToWide(host::ECodePage::kUtf8, "\xE3\x82\xA2/a", wide, 32), kFileOk);
    EXPECT_EQ(std::u16string(wide), u"\u30A2/a");
    EXPECT_EQ(MultiByteToWide(host::ECodePage::kUtf8, "\xC0\xAF", wide, 32), kFileErrorConversion); // overlong
    EXPECT_EQ(MultiByteToWide(host::ECodePage::kUtf8, "abcdef", wide, 4), kFileErrorConversion);    // too long

    char narrow[16];
    ASSERT_EQ(WideToMultiByte(host::ECodePage::kAnsi, u"\u30A2", narrow, sizeof(narrow)), kFileOk);
    EXPECT_EQ(std::string(narrow), "\x83\x41");
    EXPECT_EQ(WideToMultiByte(host::ECodePage::kAnsi, u"\U0001F600", narrow, sizeof(narrow)), kFileErrorConversion);
    const char16_t lone[] = {0xD800, u'x', 0};
    EXPECT_EQ(WideToMultiByte(host::ECodePage::kUtf8, lone, narrow, sizeof(narrow)), kFileErrorConversion);
}

// ASCII text takes a short cut past the code-page converter: every byte and
// every fit must come out as the converter makes them.
TEST(WideString, AsciiConvertsAsTheCodePageConverterDoes)
{
    std::string every;
    for (int byte = 1; byte < 0x80; ++byte) every += static_cast<char>(byte);
    struct Case {
        std::string text;
        std::size_t capacity;
    };
    const Case cases[] = {
        {every, every.size() + 1}, {every, every.size()}, {"abc", 4}, {"abc", 3}, {"abc", 1}, {"", 1},
        {"ab\x83\x41", 8},       {"ab\xFF", 8},
    };
    for (const host::ECodePage codePage : {host::ECodePage::kAnsi, host::ECodePage::kUtf8}) {
        for (const Case& c : cases) {
            std::vector<char16_t> ours(c.capacity, u'#');
            std::vector<char16_t> theirs(c.capacity, u'#');
            const bool bConverted = host::MultiByteToUtf16(codePage, c.text, theirs.data(), c.capacity);
            EXPECT_EQ(MultiByteToWide(codePage, c.text.c_str(), ours.data(), c.capacity),
                      bConverted ? kFileOk : kFileErrorConversion)
                << c.text.size() << " in " << c.capacity;
            EXPECT_EQ(std::u16string(ours.data()), std::u16string(theirs.data())) << c.text.size();
        }
    }
}

TEST(FileErrors, OsErrorsMapToServiceCodes)
{
    struct Case {
        std::uint32_t os;
        std::int32_t code;
    };
    const Case cases[] = {
        {0, kFileOk},          {2, kFileErrorNotFound},       {18, kFileErrorNoMoreEntries},
        {160, kFileErrorInvalidArgument}, {183, kFileErrorExists}, {3, kFileErrorOs},
        {32, kFileErrorOs},    {80, kFileErrorOs},
    };
    for (const Case& c : cases) EXPECT_EQ(MapOsError(c.os), c.code) << c.os;
}

TEST(FileErrors, FileTimesBecomeLocalCalendarFields)
{
    // 2005-06-07 08:09:10.5 UTC; the tests run with TZ=UTC.
    const host::FileTime time = host::FileTimeFromTimeT(1118131750) + 5'000'000;
    FileDateTime stamp;
    EXPECT_TRUE(ToFileDateTime(&stamp, time));
    EXPECT_EQ(stamp, (FileDateTime{2005, 6, 7, 8, 9, 10, 0}));
    EXPECT_TRUE(ToFileDateTime(&stamp, host::kFileTimeMax + 1));
    EXPECT_EQ(stamp, FileDateTime{});
}

} // namespace
