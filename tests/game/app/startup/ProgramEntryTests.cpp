#include "game/app/startup/ProgramEntry.h"

#include "host/DebugOutput.h"
#include "host/KnownFolders.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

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
