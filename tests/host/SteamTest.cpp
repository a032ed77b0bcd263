#include "host/Steam.h"

#include "host/CrashHandler.h"
#include "host/DebugOutput.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace host;

std::size_t CountOf(const std::string& text, std::string_view word)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++count;
    return count;
}

TEST(Steam, StartsWithoutSteamAndSaysSoOncePerStart)
{
    SteamShutdown();
    host::CDebugCapture capture;
    EXPECT_FALSE(SteamInit());
    EXPECT_FALSE(SteamInit());
    SteamRunCallbacks();
    EXPECT_EQ(CountOf(capture.Text(), "Steam: not available"), 1u) << capture.Text();
    SteamShutdown();
    EXPECT_FALSE(SteamInit());
    EXPECT_EQ(CountOf(capture.Text(), "Steam: not available"), 2u) << capture.Text();
    SteamShutdown();
}

TEST(Steam, ClientInterfaceOnlyForTheKnownVersion)
{
    ISteamClient* client = SteamCreateInterface("SteamClient018");
    ASSERT_NE(client, nullptr);
    client->SetWarningMessageHook([](int, const char*) {});
    EXPECT_EQ(SteamCreateInterface("SteamClient017"), nullptr);
}

TEST(Steam, MiniDumpBecomesACrashReport)
{
    testsupport::CTempFolder temp;
    ASSERT_TRUE(InstallCrashHandler(temp / "reports"));
    SteamSetMiniDumpComment("Minidump comment: GORVANE steam test\n");
    SteamWriteMiniDump(0xC0000094, nullptr, 0);
    UninstallCrashHandler();

    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(temp / "reports")) files.push_back(entry.path());
    ASSERT_EQ(files.size(), 1u);
    const std::string report = testsupport::CTempFolder::ReadFile(files[0]);
    EXPECT_NE(report.find("exception code: 0xc0000094\n"), std::string::npos) << report;
    EXPECT_NE(report.find("comment: Minidump comment: GORVANE steam test\n"), std::string::npos) << report;
}

} // namespace
