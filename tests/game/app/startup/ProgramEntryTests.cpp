#include "game/app/startup/ProgramEntry.h"

#include "host/CrashHandler.h"
#include "host/DebugOutput.h"
#include "host/KnownFolders.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

TEST(ProgramEntry, SetBootPathEntersTheProgramFolderAndLogsIt)
{
    testsupport::CTempFolder temp;
    std::filesystem::current_path(temp.Path());

    host::CDebugCapture capture;
    SetBootPath();

    const std::filesystem::path folder = host::ProgramFolder();
    EXPECT_EQ(std::filesystem::current_path(), folder);
    EXPECT_EQ(capture.Text(), "boot_path:" + folder.string() + "\n");
}

namespace {

TEST(ProgramEntry, AnUnhandledExceptionIsReportedWithTheCommentLine)
{
    testsupport::CTempFolder folder;
    ASSERT_TRUE(host::InstallCrashHandler(folder.Path()));
    WriteCrashMinidump(0xE06D7363u, nullptr);
    host::UninstallCrashHandler();
    std::string report;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.Path())) {
        if (!entry.is_regular_file()) continue;
        std::ifstream file(entry.path());
        report.append(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    EXPECT_NE(report.find("Minidump comment: GORV_DEMO_JP\n"), std::string::npos) << report;
    EXPECT_NE(report.find("e06d7363"), std::string::npos) << report;
}

} // namespace
