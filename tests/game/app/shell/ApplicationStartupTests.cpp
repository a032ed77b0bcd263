#include "engine/framework/FrameworkContext.h"
#include "engine/framework/FrameworkObjectTypes.h"
#include "engine/framework/ObjectRecord.h"
#include "engine/framework/ResourceTable.h"
#include "engine/framework/SceneDatabases.h"
#include "engine/framework/TypeRegistry.h"
#include "engine/objects/camera/Camera.h"
#include "engine/objects/renderer/PendingInputManager.h"
#include "engine/objects/sound/PendingSoundWorld.h"
#include "engine/platform/context/DebugLog.h"
#include "game/app/shell/AppServices.h"
#include "game/app/shell/Application.h"
#include "game/app/startup/StartupDatabases.h"
#include "game/data/world/GorvData.h"
#include "game/screens/info/InfoDialogs.h"
#include "game/services/environment/Environment.h"
#include "game/services/input/KeyConfig.h"
#include "game/services/jobs/JobThread.h"
#include "game/services/messages/DataMessages.h"
#include "game/services/messages/MessageManager.h"
#include "game/services/scene/GameSceneObjects.h"
#include "game/services/startup/GlobalLocks.h"
#include "game/services/states/GameStates.h"
#include "game/services/states/StateThreads.h"
#include "game/ui/PendingUiSingletons.h"
#include "host/Steam.h"
#include "tests/support/TempFolder.h"
#include "tools/datawriters/ObjectDatabaseWriter.h"
#include "tools/datawriters/ResourcePackageWriter.h"
#include "tools/demodata/DemoFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace demodata;

// A folder of system databases: the first holds an (empty) object database
// file for each scene database of the three lists but those named as left
// out; the second and the required eighth hold a placeholder entry. The
// optional system databases are all missing. The game's two message tables
// (the demo data's) lie in the same folder, which is the current folder
// while a test runs, as the program's own folder is for the game.
struct SLayoutStackRecorder final : IInfoDialogObserver {
    void OnInfoSummariesRefreshed() override {}
    void OnLayoutStackClosed() override { ++m_nClosed; }
    int m_nClosed = 0;
};

class ApplicationStartupTest : public ::testing::Test {
protected:
    static constexpr std::uint32_t kFolderName = 0x5eed;

    void SetUp() override
    {
        m_previous = std::filesystem::current_path();
        std::filesystem::current_path(m_folder.Path());
        WriteMessageTables();
        TakePendingCloseBlockAdjustments();
    }
    void TearDown() override
    {
        std::filesystem::current_path(m_previous);
        // A start releases one close block; none is left for other tests.
        TakePendingCloseBlockAdjustments();
    }

    void WriteMessageTables()
    {
        const Bytes data = BuildDataMessageFile();
        const Bytes game = BuildGameMessageFile();
        m_folder.WriteFile(kDataMessageFilePath, std::vector<unsigned char>(data.begin(), data.end()));
        m_folder.WriteFile(kGameMessageFilePath, std::vector<unsigned char>(game.begin(), game.end()));
    }

    void WriteSystemDatabases(const std::vector<std::string>& leftOutScenes, bool bEighth = true)
    {
        std::vector<datawriters::ResourceEntryDraft> scenes;
        for (const auto list : {GetRequiredSceneDatabases(), GetOptionalSceneDatabases(), GetLateSceneDatabases()}) {
            for (const char* const pszName : list) {
                if (std::find(leftOutScenes.begin(), leftOutScenes.end(), pszName) != leftOutScenes.end()) continue;
                datawriters::ResourceEntryDraft entry;
                entry.m_nKeyHash = HashSceneDatabaseName(pszName);
                entry.m_nTypeHash = pelk::kObjectDatabaseFileTypeHash;
                entry.m_parameters = {{1, 1, pelk::kObjectDatabaseFlagHash, {0}}};
                // The first scene database names one folder object.
                const std::vector<std::uint8_t> image = datawriters::WriteObjectDatabaseFile(
                    scenes.empty() ? std::vector<datawriters::SDopEntry>{datawriters::InstanceEntry(
                                         kFolderName, pelk::kFolderTypeHash)}
                                   : std::vector<datawriters::SDopEntry>{});
                entry.m_payload.assign(image.begin(), image.end());
                entry.m_nCreationWord = image.size();
                scenes.push_back(entry);
            }
        }
        Write(GetSystemDatabases()[0].m_pszName, scenes);
        Write(GetSystemDatabases()[1].m_pszName, {Placeholder(0x51)});
        if (bEighth) Write(GetSystemDatabases()[7].m_pszName, {Placeholder(0x57)});
    }
    void Write(const char* pszName, const std::vector<datawriters::ResourceEntryDraft>& entries)
    {
        const std::vector<std::uint8_t> package = datawriters::BuildResourcePackage(entries);
        m_folder.WriteFile(pszName, std::vector<unsigned char>(package.begin(), package.end()));
    }
    static datawriters::ResourceEntryDraft Placeholder(std::uint32_t nKey)
    {
        datawriters::ResourceEntryDraft entry;
        entry.m_nKeyHash = nKey;
        entry.m_nTypeHash = pelk::kObjectDatabaseFileTypeHash;
        entry.m_parameters = {{1, 1, pelk::kObjectDatabaseFlagHash, {0}}};
        const std::vector<std::uint8_t> image = datawriters::WriteObjectDatabaseFile({});
        entry.m_payload.assign(image.begin(), image.end());
        entry.m_nCreationWord = image.size();
        return entry;
    }
    SStartupFolders Folders() const { return {m_folder.Path().string(), m_folder.Path().string()}; }

    testsupport::CTempFolder m_folder;
    std::filesystem::path m_previous;
};

// Without the optional system databases and without the first name of the
// second list the start goes through: the packages are open, the scene
// databases of the first and third lists pushed, the root state queued and
// the world root made; Exit takes it all down and a second Exit does
// nothing.
TEST_F(ApplicationStartupTest, InitBringsTheGameUpWithoutOptionalDatabasesAndExitTakesItDown)
{
    WriteSystemDatabases({GetOptionalSceneDatabases()[0]});
    // A layout left on the static stack from before the start.
    CUILayout leftOver;
    GetStaticEmptyList().push_back(&leftOver);
    // A game's option 33 and extra values left over from before the start.
    for (GameSettings* const pBlock :
         {&GetEnvironment().GetSettings(), GetEnvironment().GetStoredOptions()}) {
        pBlock->SetOption(33, 1);
        pBlock->SetExtraValues(1.0f, 2.0f, 3.0f, 4, 5, 6, 7);
    }
    pelk::GetInputManagerSettings().m_nEnable = 0;
    {
        CApp app;
        ASSERT_EQ(app.Init(Folders()), 1);
        // The input manager's type is registered, so it is enabled.
        EXPECT_NE(pelk::FindTypeInfoByHash(app.GetFrameworkContext(), pelk::kInputManagerTypeHash), nullptr);
        EXPECT_EQ(pelk::GetInputManagerSettings().m_nEnable, 1);
        for (const GameSettings* const pBlock :
             {&GetEnvironment().GetSettings(), GetEnvironment().GetStoredOptions()}) {
            EXPECT_FALSE(pBlock->HasFlag(kSettingsFlagOption33));
            EXPECT_EQ(pBlock->m_extraReals, (std::array<float, 3>{}));
            EXPECT_EQ(pBlock->m_extraInts, (std::array<std::int32_t, 4>{}));
        }
        pelk::CFrameworkContext* const pContext = app.GetFrameworkContext();
        ASSERT_NE(pContext, nullptr);
        EXPECT_EQ(pelk::GetFrameworkContext(), pContext);
        EXPECT_NE(pContext->GetRenderer(), nullptr);
        const std::size_t nExpectedDepth = GetRequiredSceneDatabases().size() + GetLateSceneDatabases().size();
        EXPECT_EQ(pContext->StateWord().load() & pelk::kContextStateSceneDepthMask, nExpectedDepth)
            << "the second list ended at its missing first name without trying its second";
        EXPECT_NE(pelk::FindResourceSlot(pContext->Resources(), 0x57), nullptr) << "the eighth database is loaded";
        EXPECT_EQ(app.GetPreloadedCount(), GetPreloadResourceHashes().size());
        EXPECT_NE(app.GetSceneObjects(), nullptr);
        EXPECT_EQ(GetGameStateManager().GetQueueCount(), 1u) << "the root state waits for the first update";
        EXPECT_NE(GetGorvData(), nullptr);
        EXPECT_STREQ(app.GetFrameTimes().Read().m_pszName, "FPS");
        // The game services of the start: the key configuration, both
        // message tables, one close block released for the first frame, the
        // pacer's first word cleared and the three lock objects.
        EXPECT_NE(GetKeyConfigManager(), nullptr);
        EXPECT_TRUE(GetDataMessageTables().IsLoaded());
        EXPECT_STREQ(GetMessageText(1), DataMessageText(1, 1).c_str());
        EXPECT_TRUE(GetMessageManager().IsLoaded());
        EXPECT_EQ(TakePendingCloseBlockAdjustments(), 1);
        EXPECT_EQ(app.GetFramePacer().GetFirstWord(), 0u);
        for (std::size_t n = 0; n < kGlobalLockObjectCount; ++n)
            EXPECT_NE(GetGlobalLockObject(n), nullptr) << n;
        EXPECT_EQ(GetGlobalLockObject(kGlobalLockObjectCount), nullptr);
        EXPECT_NE(GetJobThreadSharedLock(), nullptr);
        // The sound world runs on the start-up record's parameters; the
        // demo databases carry no audio configuration.
        vexa::CSoundWorld* const pSoundWorld = pContext->GetSoundWorld();
        ASSERT_NE(pSoundWorld, nullptr);
        EXPECT_TRUE(pSoundWorld->IsStarted());
        const SSoundWorldStartParameters sound;
        ASSERT_EQ(pSoundWorld->GetStartParameters().size(), sizeof(sound));
        EXPECT_EQ(std::memcmp(pSoundWorld->GetStartParameters().data(), &sound, sizeof(sound)), 0);
        EXPECT_EQ(sound.m_nVoices, 103u);
        EXPECT_EQ(pSoundWorld->GetConfigureCount(), 0);
        EXPECT_TRUE(GetStaticEmptyList().empty()) << "the game starts without stacked layouts";

        // The scene databases' objects are there by name, with a reference
        // for the caller; the demo scene has no camera object.
        pelk::ObjectRecord* const pFolder = AcquireSlotObjectByNameHash(pContext, nullptr, kFolderName, "folder");
        ASSERT_NE(pFolder, nullptr);
        EXPECT_NE(pFolder->m_pInstance, nullptr);
        pelk::ReleaseObjectThroughSlot(pFolder, pContext);
        EXPECT_EQ(AcquireSlotObjectByNameHash(pContext, nullptr, kFolderName + 1, "none"), nullptr);
        EXPECT_EQ(AcquireSlotObjectByNameHash(nullptr, nullptr, kFolderName, "no context"), nullptr);
        EXPECT_EQ(GetAppMainCamera(&app), nullptr);
        app.SetMainCameraFar(5.0f); // no camera: nothing to set
        // With a camera object in the scene the far distance is set and the
        // camera rebuilt.
        auto pCameras = std::make_unique<vexa::CCameraObject>();
        vexa::CCameraObject* const pCameraObject = pCameras.get();
        pContext->GetObjectDatabase().AddObject(scenehash::kSceneCameras, std::move(pCameras));
        ASSERT_EQ(GetAppMainCamera(&app), &pCameraObject->m_cameraA);
        app.SetMainCameraFar(200000.0f);
        EXPECT_FLOAT_EQ(pCameraObject->m_cameraA.GetFar(), 200000.0f);
        EXPECT_EQ(pCameraObject->m_cameraA.GetReinitializeCount(), 1u);
        EXPECT_FLOAT_EQ(pCameraObject->m_cameraB.GetFar(), 0.0f) << "only the main camera";
        // The scene settings apply to a scene without a stage: nothing to
        // write, and no application or context is no call at all.
        ASSERT_NE(app.GetSceneSettings(), nullptr);
        ApplySceneSettingsToObjects(&app, nullptr, pContext);
        ApplySceneSettingsToObjects(nullptr, nullptr, pContext);
        ApplySceneSettingsToObjects(&app, nullptr, nullptr);

        // The first update takes the camera reset and brings the root state
        // from the queue onto the stack (its own update may queue the next);
        // the masks are numbered by their place in the list.
        CCmnMask first, second;
        qlib::ptr_list<CCmnMask*>& masks = GetStaticMaskList();
        masks.EnsureHandle();
        ASSERT_NE(masks.AppendToSharedList(&first), nullptr);
        ASSERT_NE(masks.AppendToSharedList(nullptr), nullptr);
        ASSERT_NE(masks.AppendToSharedList(&second), nullptr);
        app.Update(nullptr, pContext);
        EXPECT_EQ(first.GetMaskIndex(), 0);
        EXPECT_EQ(second.GetMaskIndex(), 2) << "an empty entry keeps its place";
        masks.Remove(&first);
        masks.Remove(nullptr);
        UpdateMaskList();
        EXPECT_EQ(second.GetMaskIndex(), 0);
        masks.ReleaseSharedList();
        // The scene has no user interface manager: a sequence frame's start
        // lets go of every hold.
        CSequenceEngineCallbackDelegator& sequence = app.GetSequenceDelegator();
        const std::uint8_t states[128] = {1, 1, 1, 1};
        const SSequenceInputDevice device{true, states};
        sequence.UpdateInputCounters(&device);
        ASSERT_EQ(sequence.GetCounter(7), 1);
        sequence.OnFrameBegin(nullptr, pContext, 1.0f / 60.0f);
        EXPECT_EQ(sequence.GetCounter(7), 0);
        EXPECT_EQ(app.GetStateWord() & kAppStateCameraReset, 0u);
        EXPECT_EQ(GetGameStateManager().GetStackCount(), 1u);

        // Exit closes the layout stack and lets go of the shared layouts the
        // dummy layout manager holds.
        ASSERT_TRUE(GetDummyLayoutManager().Hold(
            0, AcquireSlotObjectByNameHash(pContext, nullptr, kFolderName, "shared layout"), pContext));
        EXPECT_NE(GetDummyLayoutManager().GetObject(0), nullptr);
        EXPECT_FALSE(GetDummyLayoutManager().Hold(kDummyLayoutCount, nullptr, pContext));
        SLayoutStackRecorder recorder;
        IInfoDialogObserver* const pPrevious = SetInfoDialogObserver(&recorder);
        app.Exit();
        SetInfoDialogObserver(pPrevious);
        EXPECT_EQ(recorder.m_nClosed, 1);
        EXPECT_EQ(GetDummyLayoutManager().GetObject(0), nullptr);
        EXPECT_EQ(app.GetFrameworkContext(), nullptr);
        EXPECT_EQ(pelk::GetFrameworkContext(), nullptr);
        EXPECT_EQ(app.GetSceneObjects(), nullptr);
        EXPECT_EQ(GetGorvData(), nullptr);
        EXPECT_EQ(GetGameStateManager().GetQueueCount(), 0u);
        EXPECT_EQ(vexa::GetDebugLogWriter(), nullptr);
        EXPECT_EQ(GetKeyConfigManager(), nullptr);
        EXPECT_FALSE(GetDataMessageTables().IsLoaded());
        EXPECT_FALSE(GetMessageManager().IsLoaded());
        for (std::size_t n = 0; n < kGlobalLockObjectCount; ++n)
            EXPECT_EQ(GetGlobalLockObject(n), nullptr) << n;
        EXPECT_EQ(GetJobThreadSharedLock(), nullptr);
        app.Exit();
    }
    // A second start in the same process works as the first; before it the
    // application has no cameras.
    CApp again;
    EXPECT_EQ(GetAppMainCamera(&again), nullptr);
    EXPECT_EQ(GetAppSecondCamera(&again), nullptr);
    ASSERT_EQ(again.Init(Folders()), 1);
    again.Exit();
}

// A required database missing ends the start with 0; what was brought up
// is still taken down by Exit.
TEST_F(ApplicationStartupTest, AMissingRequiredDatabaseFailsTheStart)
{
    struct Case {
        const char* m_pszWhat;
        std::vector<std::string> m_leftOut;
        bool m_bEighth;
    };
    const Case cases[] = {
        {"the eighth system database", {}, false},
        {"a scene database of the first list", {GetRequiredSceneDatabases()[3]}, true},
        {"a scene database of the third list", {GetLateSceneDatabases().back()}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pszWhat);
        std::filesystem::remove_all(m_folder.Path());
        std::filesystem::create_directories(m_folder.Path());
        std::filesystem::current_path(m_folder.Path());
        WriteMessageTables();
        WriteSystemDatabases(c.m_leftOut, c.m_bEighth);
        CApp app;
        EXPECT_EQ(app.Init(Folders()), 0);
        EXPECT_EQ(app.GetSceneObjects(), nullptr) << "the scene resources were released";
        EXPECT_EQ(GetGorvData(), nullptr) << "the game was not started";
        app.Exit();
        EXPECT_EQ(pelk::GetFrameworkContext(), nullptr);
    }
}

// Without either message table the game has no texts to show: the start
// ends with 0 before any system database is read, and Exit takes down what
// was brought up.
TEST_F(ApplicationStartupTest, AMissingMessageTableFailsTheStart)
{
    for (const char* const pszTable : {kDataMessageFilePath, kGameMessageFilePath}) {
        SCOPED_TRACE(pszTable);
        WriteSystemDatabases({});
        WriteMessageTables();
        std::filesystem::remove(m_folder / pszTable);
        CApp app;
        EXPECT_EQ(app.Init(Folders()), 0);
        EXPECT_EQ(app.GetSceneObjects(), nullptr);
        EXPECT_EQ(GetGorvData(), nullptr);
        app.Exit();
        EXPECT_EQ(pelk::GetFrameworkContext(), nullptr);
        EXPECT_EQ(GetKeyConfigManager(), nullptr);
        EXPECT_FALSE(GetDataMessageTables().IsLoaded());
        EXPECT_FALSE(GetMessageManager().IsLoaded());
    }
    // A damaged table is refused like a missing one.
    m_folder.WriteFile(kGameMessageFilePath, std::string_view("not a message table"));
    CApp app;
    EXPECT_EQ(app.Init(Folders()), 0);
    app.Exit();
}

// The audio configuration object's block configures the sound world once
// the object is built; without an object, a context, an instance, a world
// or a block nothing is configured. The caller's reference is let go.
TEST_F(ApplicationStartupTest, TheAudioConfigurationObjectConfiguresTheSoundWorld)
{
    WriteSystemDatabases({});
    CApp app;
    ASSERT_EQ(app.Init(Folders()), 1);
    pelk::CFrameworkContext* const pContext = app.GetFrameworkContext();
    static constexpr std::uint8_t kBlock[] = {1, 2, 3, 4, 5};
    struct SCase {
        const char* pszName;
        bool bObject;
        bool bContext;
        bool bInstance;
        bool bWorld;
        std::uint32_t nBytes;
        bool bConfigured;
    };
    static constexpr SCase kCases[] = {
        {"configured", true, true, true, true, sizeof(kBlock), true},
        {"no object", false, true, true, true, sizeof(kBlock), false},
        {"no context", true, false, true, true, sizeof(kBlock), false},
        {"no instance", true, true, false, true, sizeof(kBlock), false},
        {"no world", true, true, true, false, sizeof(kBlock), false},
        {"empty block", true, true, true, true, 0, false},
    };
    for (const SCase& c : kCases) {
        vexa::CSoundWorld world;
        vexa::SAudioConfiguration configuration{kBlock, c.nBytes};
        // Unbuilt, with the caller's reference and one more that keeps it.
        pelk::ObjectRecord record;
        record.m_nReferenceWord = 2u | (2u << 16);
        record.m_pInstance = c.bInstance ? &configuration : nullptr;
        EXPECT_EQ(ConfigureSoundWorld(c.bWorld ? &world : nullptr, c.bObject ? &record : nullptr,
                                      c.bContext ? pContext : nullptr),
                  c.bConfigured)
            << c.pszName;
        EXPECT_EQ(world.GetConfigureCount(), c.bConfigured ? 1 : 0) << c.pszName;
        if (c.bConfigured) {
            EXPECT_EQ(world.GetConfiguration(), std::vector<std::uint8_t>(std::begin(kBlock), std::end(kBlock)));
        }
        if (c.bObject && c.bContext) {
            EXPECT_TRUE(record.IsBuilt()) << c.pszName;
            EXPECT_EQ(record.GetReferenceCount(), 1u) << c.pszName << ": the caller's reference is let go";
        } else {
            EXPECT_EQ(record.GetReferenceCount(), 2u) << c.pszName;
        }
    }
    // A world is started once; a stopped world starts again.
    vexa::CSoundWorld world;
    const std::uint32_t nWord = 7;
    EXPECT_TRUE(world.Start(&nWord, sizeof(nWord)));
    EXPECT_FALSE(world.Start(&nWord, sizeof(nWord)));
    world.Shutdown();
    EXPECT_FALSE(world.IsStarted());
    EXPECT_TRUE(world.Start(nullptr, 0));
    EXPECT_TRUE(world.GetStartParameters().empty());
    app.Exit();
}

} // namespace

namespace {

// The store client of the game's version is the host's do-nothing client,
// given back and written out alike.
TEST(AppServices, TheSteamClientInterfaceIsTheVersionTheGameAsksFor)
{
    host::ISteamClient* pOut = nullptr;
    host::ISteamClient* const pClient = GetSteamClientInterface(&pOut);
    EXPECT_EQ(pClient, host::SteamCreateInterface("SteamClient018"));
    EXPECT_NE(pClient, nullptr);
    EXPECT_EQ(pOut, pClient);
    EXPECT_EQ(GetSteamClientInterface(nullptr), pClient);
}

} // namespace
