#include "host/Directory.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using host::CDirectorySearch;

TEST(DirectoryWildcard, FollowsThePlatformRules)
{
    struct Case {
        const char* name;
        const char* pattern;
        bool bMatches;
    };
    const Case cases[] = {
        {"abc.txt", "*", true},
        {"abc.txt", "*.*", true},
        {"abc", "*.*", true}, // "*.*" also takes names without a dot
        {".", "*.*", true},
        {"..", "*", true},
        {"abc", "*.", true}, // "*." takes names without extension
        {"abc.txt", "*.", false},
        {"abc.", "*.", true},
        {"ABC.TXT", "abc.txt", true}, // ASCII letters match in either case
        {"abc.txt", "*.TXT", true},
        {"abc.txt.bak", "*.txt", false},
        {"a.b.c", "*.c", true},
        {"abc.txt", "a?c.txt", true},
        {"ac.txt", "a?c.txt", false}, // '?' needs exactly one character
        {"read", "read?", false},
        {"data01.bin", "data??.bin", true},
        {"data1.bin", "data??.bin", false},
        {"ab", "a*b", true}, // '*' also matches nothing
        {"axyb", "a*b", true},
        {"a", "a*", true},
        {"abc", "a**c", true},
        {"a.b", "a.*", true},
        {"a", "a.*", true},
        {"ab", "a.*", false},
        {"aaab", "*a*b", true}, // a star that must give back characters
        {"mississippi", "m*iss*ppi", true},
        {"abcd", "*c", false},
        {"\xC3\xA9.txt", "?.txt", true},             // '?' takes a whole UTF-8 character
        {"\xC3\x89.txt", "\xC3\xA9.txt", false},     // no case folding beyond ASCII
        {"\xC3\xA9\xFF.txt", "\xC3\xA9?.txt", true}, // a stray byte counts as one character
        {"x", "", false},
        {"", "*", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(host::MatchWildcardName(c.name, c.pattern), c.bMatches) << c.name << " ~ " << c.pattern;
    }
}

class DirectorySearchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_temp.WriteFile("dir/b.txt", "12345");
        m_temp.WriteFile("dir/A.TXT", "");
        m_temp.WriteFile("dir/c.bin", "xy");
        m_temp.WriteFile("dir/noext", "");
        m_temp.WriteFile("dir/ro.txt", "r");
        std::filesystem::create_directories(m_temp / "dir/sub");
        ASSERT_TRUE(host::SetFileReadOnly(Dir("ro.txt"), true));
    }

    std::string Dir(std::string_view relative) const { return (m_temp / "dir" / relative).string(); }

    static std::vector<std::string> Names(const std::string& pattern)
    {
        std::vector<std::string> names;
        CDirectorySearch search;
        if (!search.Open(pattern)) return names;
        do {
            names.push_back(search.Entry().m_szName);
        } while (search.Next());
        EXPECT_EQ(host::GetLastError(), host::kErrorNoMoreFiles);
        return names;
    }

    testsupport::CTempFolder m_temp;
};

TEST_F(DirectorySearchTest, ListsMatchesSortedByName)
{
    using Names_ = std::vector<std::string>;
    EXPECT_EQ(Names(Dir("*.txt")), (Names_{"A.TXT", "b.txt", "ro.txt"}));
    EXPECT_EQ(Names(Dir("*")), (Names_{".", "..", "A.TXT", "b.txt", "c.bin", "noext", "ro.txt", "sub"}));
    EXPECT_EQ(Names(Dir("*.")), (Names_{".", "..", "noext", "sub"}));
    EXPECT_EQ(Names(Dir("B.TXT")), (Names_{"b.txt"}));
    EXPECT_EQ(Names(Dir("?.bin")), (Names_{"c.bin"}));
}

TEST_F(DirectorySearchTest, EntriesCarryKindSizeStateAndTimes)
{
    const timespec stamps[2] = {{981173106, 0}, {981173106, 0}}; // 2001-02-03 04:05:06 UTC
    ASSERT_EQ(::utimensat(AT_FDCWD, Dir("b.txt").c_str(), stamps, 0), 0);

    CDirectorySearch search;
    ASSERT_TRUE(search.Open(Dir("b.txt")));
    EXPECT_FALSE(search.Entry().m_bDirectory);
    EXPECT_FALSE(search.Entry().m_bReadOnly);
    EXPECT_EQ(search.Entry().m_nSize, 5u);
    EXPECT_EQ(search.Entry().m_times.m_nLastWrite, 126'256'467'060'000'000ULL);
    EXPECT_EQ(search.Entry().m_times.m_nLastAccess, 126'256'467'060'000'000ULL);
    EXPECT_NE(search.Entry().m_times.m_nCreation, 0u);

    ASSERT_TRUE(search.Open(Dir("RO.*")));
    EXPECT_TRUE(search.Entry().m_bReadOnly);

    ASSERT_TRUE(search.Open(Dir("sub")));
    EXPECT_TRUE(search.Entry().m_bDirectory);
    EXPECT_EQ(search.Entry().m_nSize, 0u);
}

TEST_F(DirectorySearchTest, FailuresTellMissingNameFromMissingFolder)
{
    struct Case {
        std::string pattern;
        std::uint32_t error;
    };
    const Case cases[] = {
        {Dir("*.xyz"), host::kErrorFileNotFound},
        {Dir("nothing.txt"), host::kErrorFileNotFound},
        {Dir(""), host::kErrorFileNotFound},
        {(m_temp / "missing/*").string(), host::kErrorPathNotFound},
        {Dir("b.txt/*"), host::kErrorPathNotFound},
        {std::string("a\0*", 3), host::kErrorInvalidName},
    };
    for (const Case& c : cases) {
        CDirectorySearch search;
        EXPECT_FALSE(search.Open(c.pattern)) << c.pattern;
        EXPECT_EQ(host::GetLastError(), c.error) << c.pattern;
        EXPECT_FALSE(search.IsOpen());
        EXPECT_TRUE(search.Entry().m_szName.empty());
    }
}

TEST_F(DirectorySearchTest, EndOfListKeepsTheLastEntry)
{
    CDirectorySearch search;
    EXPECT_FALSE(search.Next());
    EXPECT_EQ(host::GetLastError(), host::kErrorInvalidHandle);

    ASSERT_TRUE(search.Open(Dir("*.bin")));
    EXPECT_FALSE(search.Next());
    EXPECT_EQ(host::GetLastError(), host::kErrorNoMoreFiles);
    EXPECT_EQ(search.Entry().m_szName, "c.bin");
    EXPECT_FALSE(search.Next());

    CDirectorySearch moved(std::move(search));
    EXPECT_EQ(moved.Entry().m_szName, "c.bin");
    moved.Close();
    EXPECT_FALSE(moved.IsOpen());
}

TEST_F(DirectorySearchTest, PatternWithoutFolderSearchesTheCurrentDirectory)
{
    const std::filesystem::path saved = std::filesystem::current_path();
    std::filesystem::current_path(m_temp / "dir");
    const std::vector<std::string> names = Names("*.bin");
    const std::vector<std::string> rootNames = Names("/*");
    std::filesystem::current_path(saved);
    EXPECT_EQ(names, std::vector<std::string>{"c.bin"});
    EXPECT_NE(std::find(rootNames.begin(), rootNames.end(), "."), rootNames.end())
        << "the root lists \".\" too";
}

} // namespace
