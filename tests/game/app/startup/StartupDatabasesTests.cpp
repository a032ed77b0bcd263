#include "game/app/startup/StartupDatabases.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

TEST(StartupDatabases, NameHashesWeighEachBytePowersOf31AsSignedCharacters)
{
    EXPECT_EQ(HashSceneDatabaseName(""), 0u);
    EXPECT_EQ(HashSceneDatabaseName("a"), 97u * 31u);
    EXPECT_EQ(HashSceneDatabaseName("abc"), 97u * 31u + 98u * 961u + 99u * 29791u);
    // A byte above 0x7F counts negative.
    EXPECT_EQ(HashSceneDatabaseName("\xE3"), static_cast<std::uint32_t>(-29 * 31));
    // Long names wrap at 32 bits.
    std::uint32_t nExpected = 0, nPower = 31;
    const std::string name = "SkyEnvironmentDatabase";
    for (const char c : name) {
        nExpected += static_cast<std::uint32_t>(c) * nPower;
        nPower *= 31;
    }
    EXPECT_EQ(HashSceneDatabaseName(name), nExpected);
}

TEST(StartupDatabases, ListsHaveTheirSizesAndDistinctHashes)
{
    EXPECT_EQ(GetRequiredSceneDatabases().size(), 10u);
    EXPECT_EQ(GetOptionalSceneDatabases().size(), 2u);
    EXPECT_EQ(GetLateSceneDatabases().size(), 22u);
    std::set<std::uint32_t> hashes;
    for (const auto list : {GetRequiredSceneDatabases(), GetOptionalSceneDatabases(), GetLateSceneDatabases()})
        for (const char* pszName : list) hashes.insert(HashSceneDatabaseName(pszName));
    EXPECT_EQ(hashes.size(), 34u) << "two scene databases share a hash";
}

TEST(StartupDatabases, OptionalSystemDatabasesMayBeMissingButRequiredOnesMayNot)
{
    testsupport::CTempFolder folder;
    const std::string first = (folder.Path() / "first").string();
    const std::string other = (folder.Path() / "other").string() + "/";
    std::filesystem::create_directories(first);
    std::filesystem::create_directories(other);
    const auto place = [](const std::string& path) { std::ofstream(path) << "rdb"; };
    // A loader that loads what exists.
    std::vector<std::string> loaded;
    const auto load = [&loaded](const std::string& path) {
        if (!std::ifstream(path).is_open()) return false;
        loaded.push_back(path);
        return true;
    };
    const SStartupFolders folders{first, other};

    place(first + "/system.rdb");
    place(other + "PELKSystemResource.rdb");
    EXPECT_FALSE(LoadSystemDatabases(folders, load)) << "the required seventh is missing";
    EXPECT_EQ(loaded.size(), 2u);

    place(other + "PreviewResource.rdb");
    place(other + "FieldResource.rdb");
    loaded.clear();
    EXPECT_TRUE(LoadSystemDatabases(folders, load));
    EXPECT_EQ(loaded, (std::vector<std::string>{first + "/system.rdb", other + "PELKSystemResource.rdb",
                                                other + "FieldResource.rdb", other + "PreviewResource.rdb"}));

    std::filesystem::remove(first + "/system.rdb");
    loaded.clear();
    EXPECT_FALSE(LoadSystemDatabases(folders, load));
    EXPECT_TRUE(loaded.empty());

    // A loader that refuses an optional database that exists fails start-up.
    place(first + "/system.rdb");
    EXPECT_FALSE(LoadSystemDatabases(folders, [](const std::string& path) {
        return path.find("FieldResource") == std::string::npos;
    }));
    // A folder too long for a path.
    EXPECT_FALSE(LoadSystemDatabases({std::string(1100, 'd'), other}, load));
    EXPECT_EQ(MakeDatabasePath(std::string(1012, 'd'), "system.rdb").size(), 1023u);
    EXPECT_EQ(MakeDatabasePath(std::string(1013, 'd'), "system.rdb"), "");
}

TEST(StartupDatabases, TheSecondSceneListEndsQuietlyTheOthersFail)
{
    struct Case {
        const char* what;
        std::span<const char* const> list;
        bool stopQuietly;
        std::size_t failAt; // the push that fails (from 0); list size: none
        bool result;
        std::size_t pushes;
    };
    const auto required = GetRequiredSceneDatabases();
    const auto optional = GetOptionalSceneDatabases();
    const auto late = GetLateSceneDatabases();
    const Case cases[] = {
        {"first list whole", required, false, 10, true, 10},
        {"first list fails", required, false, 3, false, 4},
        {"second list's first missing", optional, true, 0, true, 1},
        {"second list's second missing", optional, true, 1, true, 2},
        {"third list's last fails", late, false, 21, false, 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint32_t> pushed;
        const bool bResult = PushSceneDatabases(c.list, c.stopQuietly, [&](std::uint32_t nHash) {
            pushed.push_back(nHash);
            return pushed.size() - 1 != c.failAt;
        });
        EXPECT_EQ(bResult, c.result);
        ASSERT_EQ(pushed.size(), c.pushes);
        for (std::size_t n = 0; n < pushed.size(); ++n) EXPECT_EQ(pushed[n], HashSceneDatabaseName(c.list[n]));
    }
}

TEST(StartupDatabases, BothDataFoldersLieBesideTheProgram)
{
    const SStartupFolders folders = GetStartupFolders();
    EXPECT_EQ(folders.m_firstDatabaseFolder, folders.m_otherDatabaseFolder);
    EXPECT_TRUE(folders.m_firstDatabaseFolder.ends_with("/0002"));
}

} // namespace
