#include "host/Drives.h"

#include "host/Error.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// Every test gets the default table plus D: as a CD-ROM drive on a temporary
// folder, and its own current directory; both are put back afterwards.
class DrivesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host::ResetDrives();
        m_disc = std::filesystem::canonical(m_temp.Path()).string() + "/dvd";
        std::filesystem::create_directories(m_disc + "/sub");
        ASSERT_TRUE(host::SetDrive('D', m_disc, host::kDriveCdrom));
    }

    void TearDown() override { std::filesystem::current_path(m_savedCurrent); }

    host::CDriveTableScope m_tableScope;
    std::filesystem::path m_savedCurrent = std::filesystem::current_path();
    testsupport::CTempFolder m_temp;
    std::string m_disc;
};

TEST_F(DrivesTest, DefaultTableHasCOnTheRoot)
{
    host::ResetDrives();
    const std::vector<host::SDrive> drives = host::GetDrives();
    ASSERT_EQ(drives.size(), 1u);
    EXPECT_EQ(drives[0].m_cLetter, 'C');
    EXPECT_EQ(drives[0].m_szRoot, "/");
    EXPECT_EQ(drives[0].m_nType, host::kDriveFixed);
}

TEST_F(DrivesTest, WindowsPathsMapOntoDriveRoots)
{
    struct Case {
        std::string windows;
        std::string posix;
    };
    const Case cases[] = {
        {"C:\\Games\\x\\a.bin", "/Games/x/a.bin"},
        {"c:/Games/x/a.bin", "/Games/x/a.bin"},
        {"C:\\", "/"},
        {"C:", "/"},
        {"C:\\a\\..\\..\\b", "/b"},
        {"C:\\a\\\\b\\.\\c\\", "/a/b/c/"},
        {"D:\\data\\a.bin", m_disc + "/data/a.bin"},
        {"d:\\DATA\\A.BIN", m_disc + "/DATA/A.BIN"},
        {"D:\\..\\..\\secret", m_disc + "/secret"}, // a path cannot leave its drive
        {"D:\\", m_disc + "/"},
        {"data\\a.bin", "data/a.bin"},
        {"..\\x", "../x"},
    };
    // "C:" alone is relative to the current directory when that lies on C:.
    std::filesystem::current_path("/");
    for (const Case& c : cases) {
        std::string posix;
        ASSERT_TRUE(host::MapWindowsPath(c.windows, posix)) << c.windows;
        EXPECT_EQ(posix, c.posix) << c.windows;
    }
}

TEST_F(DrivesTest, UnmappablePathsFail)
{
    struct Case {
        std::string windows;
        std::uint32_t error;
    };
    const Case cases[] = {
        {"E:\\x", host::kErrorPathNotFound},
        {"\\\\server\\share\\x", host::kErrorPathNotFound},
        {"", host::kErrorPathNotFound},
        {std::string("C:\\a\0b", 6), host::kErrorInvalidName},
    };
    for (const Case& c : cases) {
        std::string posix = "stale";
        EXPECT_FALSE(host::MapWindowsPath(c.windows, posix)) << c.windows;
        EXPECT_EQ(host::GetLastError(), c.error) << c.windows;
        EXPECT_TRUE(posix.empty());
    }
}

TEST_F(DrivesTest, RootedAndDriveRelativePathsUseTheCurrentDirectory)
{
    std::filesystem::current_path(m_disc + "/sub");
    struct Case {
        const char* windows;
        std::string posix;
        std::string full;
    };
    const Case cases[] = {
        {"\\x", m_disc + "/x", "D:\\x"},
        {"/x", m_disc + "/x", "D:\\x"},
        {"D:y", m_disc + "/sub/y", "D:\\sub\\y"},
        {"d:..\\y", m_disc + "/y", "D:\\y"},
        {"C:y", "/y", "C:\\y"}, // the current directory is not on C:
        {"y\\z", "y/z", "D:\\sub\\y\\z"},
        {"..\\..\\..\\y", "../../../y", "D:\\y"},
    };
    for (const Case& c : cases) {
        std::string posix;
        ASSERT_TRUE(host::MapWindowsPath(c.windows, posix)) << c.windows;
        EXPECT_EQ(posix, c.posix) << c.windows;
        std::string full;
        ASSERT_TRUE(host::GetFullWindowsPathName(c.windows, full)) << c.windows;
        EXPECT_EQ(full, c.full) << c.windows;
    }
    std::string current;
    ASSERT_TRUE(host::GetCurrentWindowsDirectory(current));
    EXPECT_EQ(current, "D:\\sub");
}

TEST_F(DrivesTest, FullPathNameNormalisesLikeThePlatform)
{
    struct Case {
        const char* windows;
        const char* full;
    };
    const Case cases[] = {
        {"C:\\a\\.\\b\\..\\c", "C:\\a\\c"},
        {"c:/a//b/", "C:\\a\\b\\"},
        {"C:\\..", "C:\\"},
        {"Q:\\x", "Q:\\x"}, // a drive need not be in the table
        {"\\\\srv\\share\\a\\..\\b", "\\\\srv\\share\\b"},
        {"\\\\srv\\share\\..\\..\\b", "\\\\srv\\share\\b"},
        {"//srv/share", "\\\\srv\\share"},
    };
    for (const Case& c : cases) {
        std::string full;
        ASSERT_TRUE(host::GetFullWindowsPathName(c.windows, full)) << c.windows;
        EXPECT_EQ(full, c.full) << c.windows;
    }
    std::string full;
    EXPECT_FALSE(host::GetFullWindowsPathName("", full));
    EXPECT_EQ(host::GetLastError(), host::kErrorPathNotFound);
}

TEST_F(DrivesTest, PosixPathsFindTheDriveWithTheLongestRoot)
{
    ASSERT_TRUE(host::SetDrive('e', m_disc + "/sub/", host::kDriveRemovable));
    struct Case {
        std::string posix;
        const char* windows;
    };
    const Case cases[] = {
        {m_disc + "/a/b", "D:\\a\\b"},  {m_disc, "D:\\"},
        {m_disc + "/", "D:\\"},         {m_disc + "/sub/f", "E:\\f"},
        {m_disc + "/sub2", "D:\\sub2"}, // a root is a whole folder, not a text prefix
        {"/usr/../x", "C:\\x"},
    };
    for (const Case& c : cases) {
        std::string windows;
        ASSERT_TRUE(host::ToWindowsPath(c.posix, windows)) << c.posix;
        EXPECT_EQ(windows, c.windows) << c.posix;
    }

    ASSERT_TRUE(host::RemoveDrive('C'));
    std::string windows;
    EXPECT_FALSE(host::ToWindowsPath("/usr/x", windows));
    EXPECT_EQ(host::GetLastError(), host::kErrorPathNotFound);
    std::filesystem::current_path("/");
    std::string posix;
    EXPECT_FALSE(host::MapWindowsPath("\\x", posix)) << "the current directory lies on no drive";
}

TEST_F(DrivesTest, DriveTypesByRoot)
{
    struct Case {
        const char* root;
        std::uint32_t type;
    };
    const Case cases[] = {
        {"C:\\", host::kDriveFixed},     {"c:", host::kDriveFixed},
        {"C:/", host::kDriveFixed},      {"D:\\", host::kDriveCdrom},
        {"E:\\", host::kDriveNoRootDir}, {"C:\\Games\\", host::kDriveNoRootDir},
        {"", host::kDriveNoRootDir},     {"\\\\srv\\share\\", host::kDriveNoRootDir},
        {"1:\\", host::kDriveNoRootDir},
    };
    for (const Case& c : cases) EXPECT_EQ(host::GetDriveType(c.root), c.type) << c.root;
}

TEST_F(DrivesTest, DriveTableRefusesBadEntries)
{
    struct Case {
        char letter;
        const char* root;
        std::uint32_t type;
    };
    const Case cases[] = {
        {'1', "/tmp", host::kDriveFixed},     {'F', "relative", host::kDriveFixed},
        {'F', "", host::kDriveFixed},         {'F', "/tmp", host::kDriveUnknown},
        {'F', "/tmp", host::kDriveNoRootDir}, {'F', "/tmp", 7},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(host::SetDrive(c.letter, c.root, c.type)) << c.letter << " " << c.root << " " << c.type;
        EXPECT_EQ(host::GetLastError(), host::kErrorInvalidParameter);
    }
    EXPECT_FALSE(host::RemoveDrive('F'));
    EXPECT_TRUE(host::SetDrive('f', "/tmp/./x/../y/", host::kDriveRamdisk));
    EXPECT_EQ(host::GetDriveType("F:"), host::kDriveRamdisk);
    EXPECT_EQ(host::GetDrives().back().m_szRoot, "/tmp/y");
}

TEST_F(DrivesTest, ScopePutsTheTableBack)
{
    {
        const host::CDriveTableScope scope;
        ASSERT_TRUE(host::RemoveDrive('D'));
        ASSERT_TRUE(host::SetDrive('Z', "/z", host::kDriveRemote));
        EXPECT_EQ(host::GetDriveType("D:"), host::kDriveNoRootDir);
    }
    EXPECT_EQ(host::GetDriveType("D:"), host::kDriveCdrom);
    EXPECT_EQ(host::GetDriveType("Z:"), host::kDriveNoRootDir);
}

class CaseInsensitiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_root = std::filesystem::canonical(m_temp.Path()).string();
        m_temp.WriteFile("Data/Maps/World.BIN", "w");
        m_temp.WriteFile("Data/twin.txt", "lower");
        m_temp.WriteFile("Data/TWIN.TXT", "upper");
    }

    testsupport::CTempFolder m_temp;
    std::string m_root;
};

TEST_F(CaseInsensitiveTest, FindsTheRealNames)
{
    struct Case {
        std::string asked;
        std::string real;
    };
    const Case cases[] = {
        {m_root + "/Data/Maps/World.BIN", m_root + "/Data/Maps/World.BIN"},
        {m_root + "/data/maps/world.bin", m_root + "/Data/Maps/World.BIN"},
        {m_root + "/DATA/./MAPS/../maps/WORLD.bin", m_root + "/Data/./Maps/../Maps/World.BIN"},
        {m_root + "//data//maps/", m_root + "/Data/Maps/"},
        {m_root + "/data/twin.txt", m_root + "/Data/twin.txt"}, // exact name wins
        {m_root + "/data/Twin.txt", m_root + "/Data/TWIN.TXT"}, // else the first in byte order
    };
    for (const Case& c : cases) {
        std::string real;
        ASSERT_TRUE(host::ResolveCaseInsensitive(c.asked, real)) << c.asked;
        EXPECT_EQ(real, c.real) << c.asked;
    }

    const std::filesystem::path saved = std::filesystem::current_path();
    std::filesystem::current_path(m_root);
    std::string real;
    const bool bFound = host::ResolveCaseInsensitive("data/MAPS/world.bin", real);
    std::filesystem::current_path(saved);
    ASSERT_TRUE(bFound);
    EXPECT_EQ(real, "Data/Maps/World.BIN");
}

TEST_F(CaseInsensitiveTest, ReportsWhichPartIsMissing)
{
    struct Case {
        std::string asked;
        std::uint32_t error;
    };
    const Case cases[] = {
        {m_root + "/data/maps/none.bin", host::kErrorFileNotFound},
        {m_root + "/data/none/world.bin", host::kErrorPathNotFound},
        {m_root + "/data/maps/world.bin/x", host::kErrorPathNotFound},
        {"", host::kErrorPathNotFound},
        {std::string("a\0b", 3), host::kErrorInvalidName},
    };
    for (const Case& c : cases) {
        std::string real = "stale";
        EXPECT_FALSE(host::ResolveCaseInsensitive(c.asked, real)) << c.asked;
        EXPECT_EQ(host::GetLastError(), c.error) << c.asked;
        EXPECT_TRUE(real.empty());
    }
}

} // namespace
