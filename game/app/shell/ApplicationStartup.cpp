// The application's start-up and shut-down orders (CApp::Init, CApp::Exit
// and their parts).

#include "engine/framework/FrameHandOff.h"
#include "engine/framework/FrameworkContext.h"
#include "engine/framework/FrameworkLifecycle.h"
#include "engine/framework/ResourcePackages.h"
#include "engine/framework/SceneDatabases.h"
#include "engine/framework/TypeRegistry.h"
#include "engine/objects/camera/Camera.h"
#include "engine/objects/renderer/PendingInputManager.h"
#include "engine/objects/sound/PendingSoundWorld.h"
#include "engine/platform/context/EngineContext.h"
#include "engine/platform/files/FileService.h"
#include "game/ai/AiStartup.h"
#include "game/app/shell/AppServices.h"
#include "game/app/shell/Application.h"
#include "game/app/shell/SceneRequest.h"
#include "game/app/startup/AppHooks.h"
#include "game/app/startup/EngineContextCreation.h"
#include "game/app/startup/GameSide.h"
#include "game/app/states/RootStates.h"
#include "game/app/window/WindowManager.h"
#include "game/data/world/GorvData.h"
#include "game/screens/info/InfoDialogs.h"
#include "game/services/baselib/BaseLibLog.h"
#include "game/services/baselib/GlobalHeap.h"
#include "game/services/data/DataFiles.h"
#include "game/services/environment/Environment.h"
#include "game/services/jobs/JobThread.h"
#include "game/services/input/KeyConfig.h"
#include "game/services/memory/GameMemoryManager.h"
#include "game/services/messages/DataMessages.h"
#include "game/services/messages/MessageManager.h"
#include "game/services/scene/GameSceneObjects.h"
#include "game/services/scene/SceneRenderSettings.h"
#include "game/services/startup/GlobalLocks.h"
#include "game/services/states/GameStates.h"
#include "game/services/states/StateThreads.h"
#include "game/ui/PendingUiSingletons.h"
#include "host/Steam.h"
#include "host/Sync.h"

namespace {

// The buffer depth each input device is set up with.
constexpr std::uint32_t kInputDeviceBufferDepth = 6;
// The main scene camera's far distance for the game.
constexpr float kMainCameraFar = 200000.0f;

// Steps the pushed scene databases' builds until none is pending, yielding
// between steps (the builds run on the framework's workers).
void FinishSceneDatabaseBuilds(pelk::CFrameworkContext* pContext)
{
    while (!pelk::StepPendingSceneDatabaseBuild(pContext, nullptr)) host::SleepMs(0);
}

} // namespace

std::int32_t CApp::Init()
{
    return Init(GetStartupParameters(nullptr).m_folders);
}

std::int32_t CApp::Init(const SStartupFolders& folders)
{
    if (m_pContext) return 0;
    // 1. The game memory manager's big block.
    GameMemoryManager& memory = GetGameMemoryManager();
    if (!memory.ReserveBlock()) return 0;

    // 2. The engine context, kept for the run.
    m_pContext = CreateEngineContext(this, nullptr);
    if (!m_pContext) return 0;

    // 3. The game side's list pools. pending: the memory manager's ten pools
    // and the load buffer are laid out with the block itself.
    if (!InitializeGameListPools(memory.GetDataAllocator())) return 0;
    m_bListPools = true;

    // 4. The game services: the lower layers' hooks, the (absent) store
    // client, the key configuration and the configuration with the options
    // file. A missing or damaged options file keeps the defaults: a first
    // start goes on. The two message tables must load: without them no text
    // of the game can be shown.
    InstallAppHooks();
    m_bHooks = true;
    host::SteamInit();
    m_bServices = true;
    if (!CreateKeyConfigManager()) return 0;
    CEnvironment& environment = GetEnvironment();
    if (!environment.LoadConfiguration()) return 0;
    environment.DumpEnvironment();
    // A start begins without a game's option 33 and seven extra values,
    // in the current block and the stored one.
    GameSettings settings = environment.GetSettings();
    settings.SetOption(33, 0);
    settings.SetExtraValues(0.0f, 0.0f, 0.0f, 0, 0, 0, 0);
    environment.SetGameSettings(settings);
    environment.ApplyGameSettings(settings);
    if (!LoadDataMessages() || !LoadGlobalGameMessages()) return 0;
    // The window's Close item becomes usable from the next frame.
    ReleasePendingCloseBlock();
    m_pacer.ClearFirstWord();
    CreateGlobalLockObjects(m_pContext->GetEngineContext());

    // 5. The lock the job threads' owners share.
    CreateJobThreadSharedLock(m_pContext->GetEngineContext());

    // 6.-8. The system resources from the start-up folders, then the game.
    if (!LoadSystemResources(folders)) {
        ReleaseSceneResources();
        return 0;
    }
    return StartGame();
}

std::int32_t CApp::LoadSystemResources(const SStartupFolders& folders)
{
    pelk::CFrameworkContext* const pContext = m_pContext;
    if (!pContext) return 0;
    // 1. The engine's types.
    if (!RegisterTypes(pContext)) return 0;

    // 2.-4. The nine system databases as the context's resource packages:
    // an optional one whose file is missing is skipped, a required one
    // missing or a package that cannot be registered ends the start.
    if (!pelk::BeginResourcePackages(pContext, kSystemDatabaseCount, nullptr, nullptr, 0)) return 0;
    const bool bRegistered = LoadSystemDatabases(folders, [pContext](const std::string& path) {
        return pelk::AddResourcePackage(pContext, path.c_str(), 0, vexa::kFileDefaultPriority);
    });
    // The table is opened even after a failure, so that the release can
    // close it.
    const bool bOpened = pelk::OpenResourcePackages(pContext, 0x10000);
    if (!bRegistered || !bOpened) return 0;

    // 5. The graphics output, which sizes the renderer. pending: the
    // renderer's command buffers and the model reader's work buffer are set
    // up here once they exist.
    if (!ResetDisplayOutput(pContext, nullptr, nullptr)) return 0;

    // 6. The system resources kept loaded for the run.
    PreloadResources(pContext, GetPreloadResourceHashes());

    // 7. The display system on the main window. An application without a
    // window system (nothing made the main window) has no display to bring
    // up and goes on with the graphics output of step 5.
    CWindowManager& windows = GetWindowManager();
    if (windows.GetWindow() && !windows.InitializeDisplay()) return 0;

    // 8. The frame-time record, on the engine's counter.
    m_frameTimes.Reset("FPS", static_cast<std::uint64_t>(vexa::GetTimeCounterFrequency()));
    m_nLastFrameEnd = 0;

    // 9. The sound world with the start-up record's parameters.
    vexa::CSoundWorld* const pSoundWorld = pContext->GetSoundWorld();
    if (pSoundWorld) {
        const SSoundWorldStartParameters sound = GetStartupParameters(windows.GetWindow()).m_sound;
        pSoundWorld->Start(&sound, sizeof(sound));
    }

    // 10.-11. The first list must load whole; the second ends quietly at
    // its first failure. Their builds are finished before going on.
    // One build is pending at a time: each push is built before the next,
    // and a build that fails (released, the stack restored) fails the push.
    const auto Push = [pContext](std::uint32_t nHash) {
        const std::uint32_t nDepth = pContext->StateWord().load() & pelk::kContextStateSceneDepthMask;
        if (!pelk::PushSceneDatabaseObject(pContext, nullptr, nHash, false, false)) return false;
        FinishSceneDatabaseBuilds(pContext);
        return (pContext->StateWord().load() & pelk::kContextStateSceneDepthMask) > nDepth;
    };
    if (!PushSceneDatabases(GetRequiredSceneDatabases(), false, Push)) return 0;
    PushSceneDatabases(GetOptionalSceneDatabases(), true, Push);
    FinishSceneDatabaseBuilds(pContext);

    // 12. The audio configuration, when the databases have one.
    ConfigureSoundWorld(pSoundWorld,
                        AcquireSlotObjectByNameHash(pContext, nullptr, kAudioConfigurationHash,
                                                    "Audio global configuration"),
                        pContext);

    // 13. The input manager is enabled when its type is registered.
    if (pelk::FindTypeInfoByHash(pContext, pelk::kInputManagerTypeHash))
        pelk::GetInputManagerSettings().m_nEnable = 1;

    // 14. The third list, whole.
    if (!PushSceneDatabases(GetLateSceneDatabases(), false, Push)) return 0;

    // 15. The scene's objects, posting their requests in the scene-request
    // word, and the scene settings record a map stage fills. pending: the
    // game sound player joins them.
    if (!m_pSceneSettings) m_pSceneSettings = CreateSceneRenderSettings();
    if (!m_pSceneObjects) m_pSceneObjects = CreateGameSceneObjects(GetSceneRequestWord(), m_pSceneSettings);
    if (!m_pSceneSettings || !m_pSceneObjects) return 0;
    m_pSceneObjects->Acquire(*pContext);

    // 16. The input devices on the main window. SDL reads the devices itself:
    // there is no platform input object to give them, so they are set up on
    // the window and stay disabled, and the start goes on.
    if (host::IMainWindow* const pWindow = windows.GetWindow()) {
        void* const pInputObject = nullptr;
        if (pelk::FindTypeInfoByHash(pContext, pelk::kInputManagerTypeHash)) {
            pelk::SInputManagerSettings& input = pelk::GetInputManagerSettings();
            input.SetDevicesEnabled(false);
            for (std::size_t n = 0; n < pelk::SInputManagerSettings::kDeviceCount; ++n)
                input.SetupDevice(n, {pWindow, pInputObject, kInputDeviceBufferDepth});
            if (pInputObject) input.SetDevicesEnabled(true);
        }
    }

    // 17. The builds the scene objects started.
    FinishSceneDatabaseBuilds(pContext);

    // 18.-20. The game-state manager with the root state queued for the
    // first update; the main scene camera sees far.
    GetGameStateManager().Initialize(pContext);
    PushGameState<CRootState>("CRootState");
    m_bStates = true;
    SetMainCameraFar(kMainCameraFar);
    return 1;
}

void CApp::SetMainCameraFar(float fFar)
{
    vexa::CPELKCamera* const pCamera = GetAppMainCamera(this);
    if (!pCamera || !m_pContext) return;
    pCamera->SetFar(fFar);
    pCamera->Reinitialize(*m_pContext);
}

std::int32_t CApp::StartGame()
{
    // The dummy layout manager is built before anything may preload into
    // it. pending: the effect, control and cursor managers, the map view,
    // the screen fader, the experience data, the UI resources and the text
    // colour tables come up here with their subsystems.
    GetDummyLayoutManager();
    if (!CreateDataFileLoader()) return 0;
    m_game.m_bDataFiles = true;
    // The AI comes up before the world: records are registered with it once
    // a scenario or save is loaded.
    StartAI();
    m_game.m_bAI = true;
    if (!CreateWorldData()) return 0;
    m_game.m_bWorld = true;
    // The static layout stack starts empty; the input-method editor works
    // on the main window.
    GetStaticEmptyList().clear();
    GetImeWindowHolder().m_pWindow = GetWindowManager().GetWindow();
    GetStateThreadManager().StartThreads();
    m_bThreads = true;
    return 1;
}

void CApp::ShutdownGameServices()
{
    // The states go first, while everything they may use still exists; a
    // worker still blocked in a state's update is abandoned.
    if (m_bStates) GetGameStateManager().Shutdown(m_pContext, this);
    m_bStates = false;
    if (m_bThreads) GetStateThreadManager().StopThreads();
    m_bThreads = false;
    GetImeWindowHolder().m_pWindow = nullptr;
    CloseLayoutStack();
    GetStaticEmptyList().clear();
    ShutdownGameSide(m_game);
    ReleaseJobThreadSharedLock();
    GetDummyLayoutManager().Release(m_pContext);
}

void CApp::ReleaseSceneResources()
{
    if (m_pSceneObjects && m_pContext) m_pSceneObjects->ReleaseAll(*m_pContext);
    DestroyGameSceneObjects(m_pSceneObjects);
    m_pSceneObjects = nullptr;
    DestroySceneRenderSettings(m_pSceneSettings);
    m_pSceneSettings = nullptr;
    if (!m_pContext) return;
    ReleasePreloadedResources(m_pContext);
    // The resource packages with every scene database pushed from them.
    FinishSceneDatabaseBuilds(m_pContext);
    while (pelk::PopSceneDatabase(m_pContext, nullptr)) pelk::FlushRenderer(m_pContext, 0);
    pelk::CloseResourceTable(m_pContext->Resources(), m_pContext);
}

void CApp::Exit()
{
    ShutdownGameServices();
    ReleaseSceneResources();
    if (m_bServices) {
        ReleaseGlobalLockObjects();
        UnloadGameMessages();
        UnloadDataMessages();
        DestroyKeyConfigManager();
    }
    m_bServices = false;
    if (m_bHooks) host::SteamShutdown();
    if (m_bListPools) TerminateGameListPools();
    m_bListPools = false;
    if (m_pContext) DestroyEngineContext(m_pContext);
    m_pContext = nullptr;
    if (m_bHooks) RemoveAppHooks();
    m_bHooks = false;
}
