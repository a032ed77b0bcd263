#include "engine/framework/FrameworkContext.h"
#include "game/services/environment/UserFolder.h"
#include "host/MessageBox.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

class UserFolderTest : public ::testing::Test {
protected:
    fs::path UserFolder() const { return m_temp.Documents() / "Ardenwork/GORV_DEMO"; }
    fs::path SaveData() const { return UserFolder() / "savedata"; }

    testsupport::CTempFolder m_temp;
};

TEST_F(UserFolderTest, UserFolderIsBuiltAndEachLevelCreated)
{
    fs::remove_all(m_temp.Documents());
    std::string path = "left over";
    GetUserFolder(path);
    EXPECT_EQ(path, UserFolder().string());
    EXPECT_TRUE(fs::is_directory(UserFolder()));

    // A second build over existing folders gives the same path.
    GetUserFolder(path);
    EXPECT_EQ(path, UserFolder().string());
}

TEST_F(UserFolderTest, OptionsFileLivesInSaveData)
{
    EXPECT_EQ(std::string(GetOptionsFilePath()), (SaveData() / "configS.grv").string());
    EXPECT_TRUE(fs::is_directory(UserFolder()));
}

// The number counts up past names that are taken; the file is made, empty,
// so the name is the caller's.
TEST_F(UserFolderTest, TemporaryFileSkipsNamesThatExist)
{
    fs::create_directories(SaveData());
    m_temp.WriteFile((SaveData() / "temppk12.tmp").lexically_relative(m_temp.Path()).string(), "old");

    const char* const pszPath = MakeTemporaryFilePathFrom(12);
    ASSERT_NE(pszPath, nullptr);
    EXPECT_EQ(std::string(pszPath), (SaveData() / "temppk13.tmp").string());
    EXPECT_TRUE(fs::is_regular_file(pszPath));
    EXPECT_EQ(fs::file_size(pszPath), 0u);
    EXPECT_EQ(testsupport::CTempFolder::ReadFile(SaveData() / "temppk12.tmp"), "old");

    // Numbers below 10 have two digits; the savedata folder is made when missing.
    fs::remove_all(SaveData());
    const char* const pszSmall = MakeTemporaryFilePathFrom(5);
    ASSERT_NE(pszSmall, nullptr);
    EXPECT_EQ(std::string(pszSmall), (SaveData() / "temppk05.tmp").string());
}

TEST_F(UserFolderTest, TemporaryFileGivesUpAfterItsAttempts)
{
    fs::create_directories(SaveData());
    for (int n = 200; n < 200 + kTemporaryFileAttempts; ++n) {
        const fs::path name = SaveData() / ("temppk" + std::to_string(n) + ".tmp");
        m_temp.WriteFile(name.lexically_relative(m_temp.Path()).string(), "");
    }
    EXPECT_EQ(MakeTemporaryFilePathFrom(200), nullptr);
    EXPECT_EQ(std::string(MakeTemporaryFilePathFrom(199)), (SaveData() / "temppk199.tmp").string());
}

TEST_F(UserFolderTest, TemporaryFileFailsWhenSaveDataCannotHoldFiles)
{
    // A file where the folder should be.
    m_temp.WriteFile((SaveData()).lexically_relative(m_temp.Path()).string(), "not a folder");
    EXPECT_EQ(MakeTemporaryFilePathFrom(1), nullptr);
    EXPECT_EQ(MakeTemporaryFilePath(), nullptr);
}

TEST_F(UserFolderTest, DrawnTemporaryFilesAreDistinct)
{
    const std::regex name(R"(temppk\d{2,5}\.tmp)");
    std::set<std::string> paths;
    for (int i = 0; i < 5; ++i) {
        const char* const pszPath = MakeTemporaryFilePath();
        ASSERT_NE(pszPath, nullptr);
        const fs::path path(pszPath);
        EXPECT_EQ(path.parent_path(), SaveData());
        EXPECT_TRUE(std::regex_match(path.filename().string(), name)) << path;
        EXPECT_TRUE(fs::exists(path));
        paths.insert(pszPath);
    }
    EXPECT_EQ(paths.size(), 5u);
}

struct SShownBox {
    int m_nCount = 0;
    std::string m_szText;
    std::string m_szCaption;
    std::uint32_t m_nStyle = 0;
};
SShownBox g_shown;

int RecordBox(std::string_view text, std::string_view caption, std::uint32_t nStyle)
{
    ++g_shown.m_nCount;
    g_shown.m_szText = text;
    g_shown.m_szCaption = caption;
    g_shown.m_nStyle = nStyle;
    return host::kIdOk;
}

TEST_F(UserFolderTest, DocumentsFolderIsAppendedOrReportedInABox)
{
    std::string path = "prefix:";
    PathString::AppendDocumentsFolder(path);
    EXPECT_EQ(path, "prefix:" + m_temp.Documents().string());

    // Without HOME and XDG_DOCUMENTS_DIR there is no documents folder.
    ::unsetenv("HOME");
    ::unsetenv("XDG_DOCUMENTS_DIR");
    g_shown = {};
    const host::MessageBoxBackend previous = host::SetMessageBoxBackend(&RecordBox);
    path = "prefix:";
    PathString::AppendDocumentsFolder(path);
    host::SetMessageBoxBackend(previous);

    EXPECT_EQ(path, "prefix:");
    EXPECT_EQ(g_shown.m_nCount, 1);
    EXPECT_EQ(g_shown.m_szText, "ERROR_FILE_NOT_FOUND\n");
    EXPECT_EQ(g_shown.m_szCaption, kProgramTitleText);
    EXPECT_EQ(g_shown.m_nStyle, host::kMbOk | host::kMbIconWarning);
}

TEST(FileService, IsReadyOnlyWithAFrameworkContextThatHoldsOne)
{
    EXPECT_FALSE(IsFileServiceReady());
    pelk::CFrameworkContext context(nullptr);
    pelk::SetFrameworkContext(&context);
    EXPECT_FALSE(IsFileServiceReady());
    pelk::SetFrameworkContext(nullptr);
}

} // namespace
