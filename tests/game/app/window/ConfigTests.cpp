#include "game/app/window/Config.h"

#include "game/services/environment/Environment.h"
#include "host/MessageBox.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

class ConfigTest : public ::testing::Test {
protected:
    void TearDown() override { DestroyConfig(); }
};

TEST_F(ConfigTest, ThereIsAtMostOneObjectAndItStartsEmpty)
{
    EXPECT_EQ(GetConfig(), nullptr);
    ASSERT_EQ(CreateConfig(), 1);
    CConfig* const pFirst = GetConfig();
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(pFirst->GetConfiguredWidth(), 0);
    EXPECT_EQ(pFirst->GetCurrentHeight(), 0);
    EXPECT_FALSE(pFirst->IsExclusiveFullScreen());

    pFirst->SetCurrentSize(800, 600);
    EXPECT_EQ(CreateConfig(), 0) << "a second creation is refused";
    EXPECT_EQ(GetConfig(), pFirst);
    EXPECT_EQ(GetConfig()->GetCurrentWidth(), 800) << "and the first object is kept as it was";

    DestroyConfig();
    EXPECT_EQ(GetConfig(), nullptr);
    DestroyConfig(); // nothing left to destroy
    EXPECT_EQ(CreateConfig(), 1) << "a new object after the old one went";
}

TEST_F(ConfigTest, FillsFromTheEnvironmentsCurrentBlock)
{
    struct Case {
        std::int32_t windowMode;
        bool exclusive;
    };
    const Case cases[] = {{0, true}, {1, false}, {2, false}};
    for (const Case& c : cases) {
        CEnvironment environment;
        environment.GetSettings().m_nWidth = 1280;
        environment.GetSettings().m_nHeight = 720;
        environment.GetSettings().m_nWindowMode = c.windowMode;
        environment.GetStoredOptions()->m_nWidth = 640; // the stored block is not read
        CConfig config;
        InitConfigFromEnvironment(&config, &environment);
        EXPECT_EQ(config.GetConfiguredWidth(), 1280) << c.windowMode;
        EXPECT_EQ(config.GetConfiguredHeight(), 720);
        EXPECT_EQ(config.GetCurrentWidth(), 1280);
        EXPECT_EQ(config.GetCurrentHeight(), 720);
        EXPECT_EQ(config.IsExclusiveFullScreen(), c.exclusive) << "WINDOW_MODE " << c.windowMode;
    }
    CConfig config;
    InitConfigFromEnvironment(&config, nullptr);
    EXPECT_EQ(config.GetConfiguredWidth(), 0) << "no environment, nothing read";
    CEnvironment environment;
    InitConfigFromEnvironment(nullptr, &environment); // no object: no crash
}

TEST_F(ConfigTest, FullScreenModeSizeNeedsACurrentSize)
{
    struct Case {
        std::int32_t width, height, result;
    };
    const Case cases[] = {{0, 0, 0}, {1920, 0, 0}, {0, 1080, 0}, {1920, 1080, 1}, {1024, 768, 1}};
    for (const Case& c : cases) {
        CConfig config;
        config.SetConfiguredSize(3000, 3000);
        config.SetCurrentSize(c.width, c.height);
        std::int32_t nWidth = -1, nHeight = -1, nBits = -1;
        EXPECT_EQ(config.GetFullScreenModeSize(nWidth, nHeight, nBits), c.result) << c.width << "x" << c.height;
        if (c.result) {
            EXPECT_EQ(nWidth, c.width);
            EXPECT_EQ(nHeight, c.height);
            EXPECT_EQ(nBits, 32);
        } else {
            EXPECT_EQ(nWidth, -1) << "nothing written";
            EXPECT_EQ(nHeight, -1);
            EXPECT_EQ(nBits, -1);
        }
    }
}

TEST_F(ConfigTest, ScreenPositionsConvertToLayoutSpace)
{
    struct Case {
        std::int32_t width, height, x, y, layoutX, layoutY;
    };
    const Case cases[] = {
        {1920, 1080, 640, 360, 640, 360}, // identity
        {1280, 720, 640, 360, 960, 540},
        {1280, 720, 1279, 719, 1918, 1078}, // truncating
        {1366, 768, -1, -1, -1, -1},        // toward zero
        {0, 0, 77, 88, 77, 88},             // unfilled: unchanged, no division by zero
    };
    for (const Case& c : cases) {
        CConfig config;
        config.SetConfiguredSize(c.width, c.height);
        config.SetCurrentSize(c.width * 2, c.height * 2);
        EXPECT_EQ(config.ToLayoutX(c.x), c.layoutX) << c.width;
        EXPECT_EQ(config.ToLayoutY(c.y), c.layoutY) << c.height;
    }
    CConfig config;
    config.SetConfiguredSize(1920, 1080);
    config.SetCurrentSize(1280, 720);
    EXPECT_EQ(config.CurrentToLayoutX(640), 960) << "over the current width";
    EXPECT_EQ(config.CurrentToLayoutY(360), 540);
}

TEST_F(ConfigTest, UserDataFolderIsBuiltLevelByLevelAndAgainUnchanged)
{
    testsupport::CTempFolder temp;
    fs::remove_all(temp.Documents());
    const fs::path expected = temp.Documents() / "Ardenwork/GORV_DEMO";
    std::string path = "left over";
    CreateUserDataFolder(path);
    EXPECT_EQ(path, expected.string());
    EXPECT_EQ(path.find('\\'), std::string::npos);
    EXPECT_NE(path.back(), '/');
    ASSERT_TRUE(fs::is_directory(expected));

    temp.WriteFile("home/Documents/Ardenwork/GORV_DEMO/savedata/keep.txt", "kept");
    const auto stamp = fs::last_write_time(expected);
    CreateUserDataFolder(path);
    EXPECT_EQ(path, expected.string());
    EXPECT_EQ(fs::last_write_time(expected), stamp) << "existing folders are left as they are";
    EXPECT_EQ(testsupport::CTempFolder::ReadFile(expected / "savedata/keep.txt"), "kept");
}

int AnswerAtOnce(std::string_view, std::string_view, std::uint32_t style)
{
    return host::DefaultButtonResult(style);
}

TEST_F(ConfigTest, UserDataFolderFallsBackBelowTheCurrentFolder)
{
    testsupport::CTempFolder temp;
    const fs::path previous = fs::current_path();
    fs::create_directories(temp / "program");
    fs::current_path(temp / "program");
    ::unsetenv("HOME");
    ::unsetenv("XDG_DOCUMENTS_DIR");
    ::unsetenv("XDG_CONFIG_HOME");
    const host::MessageBoxBackend old = host::SetMessageBoxBackend(&AnswerAtOnce);

    std::string path;
    CreateUserDataFolder(path);
    host::SetMessageBoxBackend(old);
    fs::current_path(previous);
    EXPECT_EQ(path, "Ardenwork/GORV_DEMO");
    EXPECT_TRUE(fs::is_directory(temp / "program/Ardenwork/GORV_DEMO"));
}

} // namespace
