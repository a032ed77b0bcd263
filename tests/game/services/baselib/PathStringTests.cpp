#include "game/services/baselib/PathString.h"
#include "host/KnownFolders.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PathString, EnsureTrailingSlash)
{
    struct Case {
        std::string m_szIn;
        std::string m_szOut;
    };
    const Case cases[] = {
        {"", "/"},
        {"C:\\dir", "C:\\dir/"},
        {"C:\\dir\\", "C:\\dir\\"},
        {"savedata/", "savedata/"},
        {"savedata", "savedata/"},
        {"/", "/"},
        // "表" is 0x95 0x5C in CP932: its trail byte is not a backslash.
        {"data\x95\x5C", "data\x95\x5C/"},
        {"data\x95\x5C\\", "data\x95\x5C\\"},
        // A lead byte at the very end stands alone.
        {"data\x95", "data\x95/"},
    };
    for (const Case& c : cases) {
        std::string path = c.m_szIn;
        PathString::EnsureTrailingSlash(path);
        EXPECT_EQ(path, c.m_szOut) << c.m_szIn;
    }
}

TEST(PathString, UseForwardSlashesKeepsTrailBytes)
{
    struct Case {
        std::string m_szIn;
        std::string m_szOut;
    };
    const Case cases[] = {
        {"", ""},
        {"C:\\Games\\GORV\\savedata", "C:/Games/GORV/savedata"},
        {"\\\\server\\share", "//server/share"},
        {"\x95\x5C\\\x83\x5C", "\x95\x5C/\x83\x5C"},
        {"a\\\x95", "a/\x95"},
        {"already/forward", "already/forward"},
    };
    for (const Case& c : cases) {
        std::string path = c.m_szIn;
        PathString::UseForwardSlashes(path);
        EXPECT_EQ(path, c.m_szOut) << c.m_szIn;
    }
}

TEST(PathString, UseForwardSlashesHasNoLengthLimit)
{
    std::string path;
    std::string expected;
    for (int i = 0; i < 3000; ++i) {
        path += "d\x95\x5C\\";
        expected += "d\x95\x5C/";
    }
    PathString::UseForwardSlashes(path);
    EXPECT_EQ(path, expected);
}

TEST(PathString, AssignModuleDirectoryGivesTheProgramFolderWithASeparator)
{
    std::string path = "replaced";
    PathString::AssignModuleDirectory(path);
    EXPECT_EQ(path, host::ProgramFolder().string() + "/");
}

} // namespace
