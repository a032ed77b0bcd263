#include "engine/framework/ClockObjects.h"
#include "engine/framework/FrameworkContext.h"
#include "engine/framework/ObjectCreation.h"
#include "engine/framework/ObjectRecord.h"
#include "engine/framework/ResourceTable.h"
#include "engine/framework/RunLoop.h"
#include "engine/framework/SceneDatabases.h"
#include "game/app/shell/AppServices.h"
#include "game/app/shell/Application.h"
#include "game/app/startup/StartupDatabases.h"
#include "tests/support/AppRunUntilExit.h"
#include "tests/support/TempFolder.h"
#include "tools/demodata/DemoFiles.h"
#include "tools/demodata/DemoSystemDatabases.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

using namespace demodata;

// The written system databases bring the application up whole (every
// scene database of the three lists, the root graphs in the resource
// table), and its run loop runs the root task graph, whose FrameSync node
// advances the demo's Frame object, until two exit requests end it.
TEST(DemoSystemDatabases, StartTheApplicationAndRunItsLoopUntilTheExitRequest)
{
    testsupport::CTempFolder folder;
    ASSERT_EQ(WriteDemoSystemDatabases(folder.Path().string(), nullptr), kWriteOk);
    const std::string databases = (folder / kSystemDatabaseFolder).string();
    // The game's two message tables, which the start loads from the current
    // folder (the program's own for the game).
    const Bytes data = BuildDataMessageFile();
    const Bytes messages = BuildGameMessageFile();
    folder.WriteFile(kDataMessageFilePath, std::vector<unsigned char>(data.begin(), data.end()));
    folder.WriteFile(kGameMessageFilePath, std::vector<unsigned char>(messages.begin(), messages.end()));
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.Path());
    struct SRestore {
        std::filesystem::path m_path;
        ~SRestore() { std::filesystem::current_path(m_path); }
    } restore{previous};

    CApp app;
    ASSERT_EQ(app.Init(SStartupFolders{databases, databases}), 1);
    pelk::CFrameworkContext* const pContext = app.GetFrameworkContext();
    ASSERT_NE(pContext, nullptr);
    for (const std::uint32_t nKey : {pelk::kRootTaskGraphHash, pelk::kRootRenderGraphHash})
        EXPECT_NE(pelk::FindResourceSlot(pContext->Resources(), nKey), nullptr) << std::hex << nKey;
    const std::size_t nScenes =
        GetRequiredSceneDatabases().size() + GetOptionalSceneDatabases().size() + GetLateSceneDatabases().size();
    EXPECT_EQ(pContext->StateWord().load() & pelk::kContextStateSceneDepthMask, nScenes)
        << "every scene database of the three lists was pushed";

    pelk::ObjectRecord* const pFrame = AcquireSlotObjectByNameHash(pContext, nullptr, kDemoFrameNameHash, "Frame");
    ASSERT_NE(pFrame, nullptr);
    ASSERT_NE(pFrame->m_pInstance, nullptr);
    const auto& clock = *static_cast<const pelk::CFrameClock*>(pFrame->m_pInstance);
    const std::uint64_t nClockBefore = clock.m_anClockCount[0];

    EXPECT_EQ(testsupport::RunAppUntilExitRequested(app, 3), 1);
    EXPECT_EQ(app.IsFinished(), 1);
    EXPECT_GT(clock.m_anClockCount[0], nClockBefore) << "the FrameSync node ran";
    pelk::ReleaseObjectThroughSlot(pFrame, pContext);
    app.Exit();
    EXPECT_EQ(pelk::GetFrameworkContext(), nullptr);
}

TEST(DemoSystemDatabases, WritingWhereTheFolderCannotBeMadeFails)
{
    testsupport::CTempFolder folder;
    folder.WriteFile(kSystemDatabaseFolder, "a file in place of the folder");
    std::string failed;
    EXPECT_EQ(WriteDemoSystemDatabases(folder.Path().string(), &failed), kWriteNoFolder);
    EXPECT_EQ(failed, (folder / kSystemDatabaseFolder).string());
}

} // namespace
