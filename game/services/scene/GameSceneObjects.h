#pragma once
// The game's 3D scene: the strategy map stage, its scripts, cameras, lists of
// drawable objects, event scenes and effects are framework objects in the
// framework's object database. GameSceneObjects is the one game-side record
// that holds the references to them and loads and unloads them.
//
// Loading a map stage pushes its object databases one after another and
// waits until the framework has built them; that work runs on the worker
// thread "TivorLoadingThread" while the main thread keeps drawing. The
// application posts a scene request (its request word) and calls, once per
// frame, the poll that belongs to the request until it reports completion:
//
//   request 1  PollStageLoad     load a stage (and the map stage it names)
//   request 2  PollMapStage      switch the map stage
//   request 3  PopMapStage, then UnloadStage
//   request 4  PopMapStage
//   request 5  PollEventScene    load the event scene named by the request
//   request 7  PollEffectObject  load the effect object of the request
//
// Threads: at most one worker runs at a time and no poll starts a second one
// while one is held. The worker and the main thread share the record: the
// two state words, the ready words and the load flags are atomic; all else
// the worker writes is read by the main thread only after it has seen the
// final state and waited for the worker's exit.

#include "engine/framework/FrameworkContext.h"
#include "engine/objects/camera/Camera.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace vexa {
class CSceneObject;
class CStageObject;
class CommonSettingObject;
} // namespace vexa

class SceneRenderSettings;

// The application's scene requests.
inline constexpr std::int32_t kSceneRequestNone = 0;
inline constexpr std::int32_t kSceneRequestStageLoad = 1;
inline constexpr std::int32_t kSceneRequestMapStage = 2;
inline constexpr std::int32_t kSceneRequestUnload = 3;
inline constexpr std::int32_t kSceneRequestPopMapStage = 4;
inline constexpr std::int32_t kSceneRequestEventScene = 5;
inline constexpr std::int32_t kSceneRequestEffectObject = 7;

// Load flags.
inline constexpr std::uint32_t kLoadFlagUnloadFirst = 0x2;         // unload the previous stage first
inline constexpr std::uint32_t kLoadFlagPopMapStageFirst = 0x4;    // pop the previous map stage first
inline constexpr std::uint32_t kLoadFlagFollowWithMapStage = 0x20; // load the map stage the stage names

// States of the stage load and of the map-stage load.
inline constexpr std::int32_t kStageLoadWorkerDone = 7;
inline constexpr std::int32_t kStageLoadFinished = 8;
inline constexpr std::int32_t kMapStageFinished = 5;

// The name hashes of the scene's objects, as the game gives them.
namespace scenehash {
inline constexpr std::uint32_t kCommonSetting = 0x61AD16CF;
inline constexpr std::uint32_t kUserInterfaceManager = 0x127E9E0D;
inline constexpr std::uint32_t kCamera = 0x38D04576;
inline constexpr std::uint32_t kCameraId1 = 0x36C14145;
inline constexpr std::uint32_t kScriptList = 0x4BAEAED6;
inline constexpr std::array<std::uint32_t, 3> kScriptFolders = {0x93A75767, 0x6AB10A8E, 0x2781C3E5};
inline constexpr std::uint32_t kOcclusionCullingManager = 0xFD5CA92E;
inline constexpr std::uint32_t kDebugFigureObject = 0xE7E6668D;
inline constexpr std::uint32_t kCameraSetting = 0xE17F5C21;
inline constexpr std::uint32_t kSceneCameras = 0xE1B6A687;
inline constexpr std::uint32_t kStageFinishDatabase = 0x58E0814A;
inline constexpr std::uint32_t kEventSceneResource = 0x2082AD97;
inline constexpr std::uint32_t kEffectResource = 0x97485E9B;
inline constexpr std::uint32_t kSwitchTargets = 0x7376A8BE;        // lists the objects of switch 4
inline constexpr std::uint32_t kSwitchTargetCount = 0x91A41AD2;    // its count property
inline constexpr std::uint32_t kSwitchTargetHashes = 0x103338F0;   // its hash-list property
inline constexpr std::uint32_t kSwitchTargetProperty = 0x66FEA95A; // receives switch 4
} // namespace scenehash

// The hash of a name listed in the common setting: the sum of each byte
// times 31 to the power of its position plus one (32-bit, wrapping).
std::uint32_t SceneNameHash(const char* pszName);

class GameSceneObjects {
public:
    static constexpr std::size_t kObjectCount = 21;
    static constexpr std::size_t kEventSceneNameSize = 64;

    // Object table entries.
    static constexpr std::size_t kEntryStage = 0;
    static constexpr std::size_t kEntryEventScene = 1;
    static constexpr std::size_t kEntryEffect = 3;
    static constexpr std::size_t kEntryUserInterfaceManager = 5;
    static constexpr std::size_t kEntryCamera = 6;
    static constexpr std::size_t kEntryCameraId1 = 7;
    static constexpr std::size_t kEntryDrawList = 10; // the list container the scene adds to per frame
    static constexpr std::size_t kEntryOcclusionCulling = 14;
    static constexpr std::size_t kEntryDebugFigure = 18;
    static constexpr std::size_t kEntryExtraFigure = 19;

    // Use CreateGameSceneObjects / DestroyGameSceneObjects.
    GameSceneObjects(std::atomic<std::int32_t>& requestWord, SceneRenderSettings* pRenderSettings);
    ~GameSceneObjects();
    GameSceneObjects(const GameSceneObjects&) = delete;
    GameSceneObjects& operator=(const GameSceneObjects&) = delete;

    // Acquires the common setting, pushes the databases its two name lists
    // give, and acquires the scene's fixed objects. False when a push is
    // refused. Called once, after the system databases are pushed.
    bool Acquire(pelk::CFrameworkContext& context);
    // Releases every held reference: the script list and folders, the common
    // setting, table entries 1 to 20, then entry 0. A running worker is
    // waited for first.
    void ReleaseAll(pelk::CFrameworkContext& context);

    // Requests: each stores its arguments, then posts the request word.
    void RequestStageLoad(std::uint32_t nStageHash, std::uint32_t nMapStageHash);
    void RequestMapStage(std::uint32_t nMapStageHash);
    void RequestUnload();
    // A stage load of the first name of the common setting's first list when
    // the stage it gives names a map stage; otherwise of nothing.
    void RequestFirstStage(pelk::CFrameworkContext& context);
    // Stores the event scene name (cut to 63 bytes; null or "" for none).
    void RequestEventScene(const char* pszName);
    // Stores the effect's resource entry (0 for none).
    void RequestEffectObject(std::uint32_t nEntry);

    // Polls; each yields true when its request is finished.
    bool PollStageLoad(pelk::CFrameworkContext& context, bool bUnloadFirst, bool& bSuccess);
    bool PollMapStage(pelk::CFrameworkContext& context, bool bPopFirst, bool& bSuccess);
    // False while the framework cannot pop yet; a later call resumes.
    bool PopMapStage(pelk::CFrameworkContext& context);
    bool UnloadStage(pelk::CFrameworkContext& context);
    bool PollEventScene(pelk::CFrameworkContext& context, bool& bSuccess);
    bool PollEffectObject(pelk::CFrameworkContext& context, bool& bSuccess);

    // The instance of the scene object the loaded stage names; null when
    // any link is missing.
    pelk::IObjectInstance* GetStageInstance(pelk::CFrameworkContext& context) const;
    // The loaded stage's instance for index 0; null otherwise.
    pelk::IObjectInstance* GetFirstObjectInstance(pelk::CFrameworkContext& context,
                                                  std::uint32_t nIndex) const;
    // Camera A or B back to (0, 100, 1000), field of view pi / 12, near 8,
    // far 10000, then re-initialised.
    void ResetFirstCameraDefaults(pelk::CFrameworkContext& context);
    void ResetCameraDefaults(pelk::CFrameworkContext& context);

    // Per frame: the event scene, then the debug figures and the effect
    // added to the scene's draw list.
    void UpdateScene(pelk::CTask* pTask, pelk::CFrameworkContext& context);
    void UpdateEventScene(pelk::CTask* pTask, pelk::CFrameworkContext& context);

    // ---- State --------------------------------------------------------------
    std::int32_t GetStageLoadState() const { return m_nStageLoadState.load(); }
    std::int32_t GetMapStageState() const { return m_nMapStageState.load(); }
    std::int32_t GetEventSceneState() const { return m_nEventSceneState; }
    std::uint32_t GetLoadFlags() const { return m_nLoadFlags.load(); }
    void AddLoadFlags(std::uint32_t nFlags) { m_nLoadFlags.fetch_or(nFlags); }
    bool IsStageReady() const { return (m_nStageReady.load() & 1) != 0; }
    bool IsMapStageReady() const { return (m_nMapStageReady.load() & 1) != 0; }
    std::uint32_t GetStageHash() const { return m_nStageHash; }
    std::uint32_t GetMapStageHash() const { return m_nMapStageHash; }
    std::uint32_t GetEffectEntry() const { return m_nEffectEntry; }
    const char* GetEventSceneName() const { return m_szEventSceneName; }
    std::uint32_t GetPartCount() const { return m_nPartCount; }
    std::uint32_t GetFrameCounter() const { return m_nFrameCounter; }
    bool HasWorker() const { return m_pThread != nullptr; }

    pelk::CFrameworkObject* GetObject(std::size_t nEntry) const;
    pelk::CFrameworkObject* GetCommonSetting() const { return m_pCommonSetting; }
    pelk::CFrameworkObject* GetScriptList() const { return m_pScriptList; }
    pelk::CFrameworkObject* GetScriptFolder(std::size_t n) const
    {
        return n < 3 ? m_apScriptFolders[n] : nullptr;
    }
    vexa::CStageObject* GetStage() const;

private:
    enum class EWorker { kNone, kStage, kMapStage };

    struct SHeldObject {
        pelk::CFrameworkObject* m_pObject = nullptr;
        bool m_bThroughSlot = false;
    };

    static std::uint32_t StageLoadEntry(vexa::EngineThread* pThread, void* pUserData);
    static std::uint32_t MapStageLoadEntry(vexa::EngineThread* pThread, void* pUserData);
    std::uint32_t RunStageLoad();
    std::uint32_t RunMapStageLoad();
    // The map-stage steps from the current map-stage state; true at state 5.
    bool RunMapStageSteps();

    bool StartWorker(EWorker eWorker);
    // Waits for the worker's exit and lets it go; yields its exit code.
    std::uint32_t FinishWorker();
    bool WorkerEnded() const { return m_bWorkerEnded.load(std::memory_order_acquire); }

    vexa::CommonSettingObject* GetCommonSettingInstance() const;
    bool PushDatabaseOfName(std::uint32_t nNameHash);
    void WaitForBuilds();
    static void Release(pelk::CObjectDatabase& database, SHeldObject& held);
    void AcquireEntry(std::size_t nEntry, std::uint32_t nHash);
    void AddToScriptList(pelk::CFrameworkObject* pObject);
    void FitSceneCamera(pelk::CFrameworkContext& context, vexa::CSceneObject& scene);

    std::atomic<std::int32_t>& m_requestWord;
    SceneRenderSettings* const m_pRenderSettings;

    vexa::EngineThread* m_pThread = nullptr;
    EWorker m_eWorker = EWorker::kNone;
    std::atomic<bool> m_bWorkerEnded{false};
    pelk::CFrameworkContext* m_pContext = nullptr;

    pelk::CFrameworkObject* m_pScriptList = nullptr;
    std::array<pelk::CFrameworkObject*, 3> m_apScriptFolders{};
    pelk::CFrameworkObject* m_pCommonSetting = nullptr;
    std::array<SHeldObject, kObjectCount> m_aObjects{};

    char m_szEventSceneName[kEventSceneNameSize] = {};
    std::uint32_t m_nStageHash = 0; // the stage hash list: one entry
    std::uint32_t m_nMapStageHash = 0;
    std::uint32_t m_nEffectEntry = 0;
    std::atomic<std::uint32_t> m_nStageReady{0};
    std::atomic<std::uint32_t> m_nMapStageReady{0};
    std::atomic<std::int32_t> m_nStageLoadState{0};
    std::atomic<std::int32_t> m_nMapStageState{0};
    std::int32_t m_nEventSceneState = 0;
    std::uint32_t m_nPartCounter = 0;
    std::uint32_t m_nPartCount = 0;
    std::uint32_t m_nStageIndex = 0;
    // Databases the stage pushed that are still on the scene stack; an
    // unload pops exactly these.
    std::uint32_t m_nStagePushes = 0;
    std::atomic<std::uint32_t> m_nLoadFlags{0};
    std::uint32_t m_nFrameCounter = 0;
};

// The record from the global heap, cleared; null when the heap is exhausted.
// requestWord is where its requests are posted; a map-stage load fills
// pRenderSettings (may be null).
GameSceneObjects* CreateGameSceneObjects(std::atomic<std::int32_t>& requestWord,
                                         SceneRenderSettings* pRenderSettings);
// Waits for a running worker, then frees the record. Null does nothing.
void DestroyGameSceneObjects(GameSceneObjects* pObjects);

// The first or second camera of the scene's camera object; null when missing.
vexa::CPELKCamera* GetSceneCameraA(pelk::CFrameworkContext& context);
vexa::CPELKCamera* GetSceneCameraB(pelk::CFrameworkContext& context);

// Where a scene camera goes so that a view of eye and look-at fits the
// application camera's lens: the look-at point plus the fitted distance
// along the direction to the eye (see the source). False, with out left
// alone, when the lens or the view gives no finite position.
bool ComputeCameraFitPosition(const vexa::CPELKCamera& appCamera, const vexa::SVector4& eye,
                              const vexa::SVector4& lookAt, vexa::SVector4& out);
