#pragma once
// The game's application object: the exit and camera-reset requests of its
// state word, the frame-time record "FPS" its end-of-frame hook keeps, and
// the window-message pump of that hook. One object lives for the run of the
// program (a local of the run function); GetApp reaches it from anywhere.
//
// Threads: the state word is changed by compare-and-swap from any thread
// (UI, scene loader, pump); the end-of-frame hook and the pump run on the
// main thread, the thread that owns the window.

#include "engine/gfx/device/GraphicsOutput.h"
#include "engine/platform/context/TimingStats.h"
#include "game/app/shell/CollisionVisualizerCallback.h"
#include "game/app/shell/FramePacer.h"
#include "game/app/shell/SequenceCallbacks.h"
#include "game/app/startup/GameSide.h"
#include "game/app/startup/StartupDatabases.h"

#include <atomic>
#include <cstdint>
#include <span>

class CWindowManager;
class GameSceneObjects;
struct STextTag;
class SceneRenderSettings;
namespace pelk {
class CFrameworkContext;
class CTask;
struct ObjectRecord;
struct ResourceSlot;
} // namespace pelk
namespace vexa {
class CSoundWorld;
struct SSoundListener;
} // namespace vexa

// The camera a sound listener follows: eye and target positions and the
// up vector, four floats each.
struct SListenerCamera {
    float m_afEye[4] = {};
    float m_afTarget[4] = {};
    float m_afUp[4] = {};
};

// The listener record of the camera: the eye as position; the target minus
// the eye as forward direction, its x, y and z divided by their length (the
// fourth component the plain difference; a zero length leaves the
// difference as it is rather than dividing by 0); the camera's up vector;
// then 0.01, 1, 1, 3.3265e-07, -1 and 1.
vexa::SSoundListener MakeSoundListener(const SListenerCamera& camera);

inline constexpr std::uint32_t kAppStateCameraReset = 0x40000000u;
inline constexpr std::uint32_t kAppStateExitRequest = 0x80000000u;

// The scene's object whose per-object flags follow the scene's objects:
// its count property and its array of 32-bit flags.
inline constexpr std::uint32_t kSceneObjectFlagsObjectHash = 0x7376A8BEu;
inline constexpr std::uint32_t kSceneObjectFlagsCountHash = 0x91A41AD2u;
inline constexpr std::uint32_t kSceneObjectFlagsArrayHash = 0x1416EE72u;

// Writes the flag (1 or 0) into the first n elements of the object's flag
// array, n the first element of its count property. n is held to the
// array's own element count, so a count larger than the array writes no
// further; a signed count below 0 writes nothing. Nothing either when a
// property is missing, the count is not a 32-bit integer or the array not
// of 32-bit words, or a value's place is gone. The number of elements
// written.
std::uint32_t WriteSceneObjectFlags(pelk::ObjectRecord& object, bool bFlag);

// The stack of each framework worker thread.
inline constexpr std::uint32_t kAppWorkerStackBytes = 0x40000;

// The type registry's capacity at start-up, and the application's own type:
// "IDebugLogWriter" with its base.
inline constexpr std::uint32_t kAppTypeCapacity = 2048;
inline constexpr std::uint32_t kDebugLogWriterTypeHash = 0x70567B58u;
inline constexpr std::uint32_t kDebugLogWriterBaseHash = 0x5C63986Bu;

// The system resources the application keeps loaded from start-up to exit,
// by name hash.
std::span<const std::uint32_t> GetPreloadResourceHashes();

class CApp;

// Told after each pass's update of the game states, on the main thread,
// while nothing else changes the state stack.
class IAppUpdateObserver {
public:
    virtual ~IAppUpdateObserver() = default;
    virtual void OnGameStatesUpdated(CApp& app) = 0;
};

class CApp {
public:
    // State word 0x40000000 (the first update resets the scene cameras);
    // the object becomes the global application.
    CApp();
    // The global application is cleared when it is this object, so nothing
    // reaches a destroyed application.
    ~CApp();
    CApp(const CApp&) = delete;
    CApp& operator=(const CApp&) = delete;

    // Sets bit 31 by a compare-and-swap loop; the word before. Two requests
    // act as one.
    std::uint32_t SetExitRequestBit();
    bool IsExitRequested() const { return (GetStateWord() & kAppStateExitRequest) != 0; }
    // Sets bit 30 (the scene's release asks for the cameras to be reset).
    void SetCameraResetBit();
    // Clears bit 30; true when it was set.
    bool TakeCameraResetRequest();
    std::uint32_t GetStateWord() const { return m_nStateWord.load(std::memory_order_acquire); }

    // The end of a rendered frame: the window messages are pumped, then the
    // time since the previous frame end goes into the "FPS" record.
    void OnFrameEnd(CWindowManager& windows, std::uint64_t nCounter);
    void OnFrameEnd();
    // Only the frame-time half of OnFrameEnd.
    void RecordFrameEnd(std::uint64_t nCounter);
    const TimingStats& GetFrameTimes() const { return m_frameTimes; }

    // 0 until the main loop has returned, then 1.
    std::int32_t IsFinished() const { return m_nFinished; }
    void MarkFinished() { m_nFinished = 1; }

    // The type registration of the engine: opened for 2048 types, the
    // "IDebugLogWriter" type carrying the engine's log writer, every type
    // info of the framework and the layers, then closed. 0 when opening is
    // refused, a registration fails (registration is still closed) or
    // closing fails.
    std::int32_t RegisterTypes(pelk::CFrameworkContext* pContext);

    // Takes one use of each listed resource in the context's resource table
    // and requests its load; the handles (null for a hash the table does not
    // hold, and logged) are kept in an array from the context's allocator
    // A. A hash listed twice holds two uses. Nothing without that allocator.
    void PreloadResources(pelk::CFrameworkContext* pContext, std::span<const std::uint32_t> hashes);
    // Drops the uses PreloadResources took and frees the handle array.
    void ReleasePreloadedResources(pelk::CFrameworkContext* pContext);
    std::uint32_t GetPreloadedCount() const { return m_nPreloadedCount; }
    pelk::ResourceSlot* GetPreloaded(std::uint32_t nIndex) const
    {
        return nIndex < m_nPreloadedCount ? m_ppPreloaded[nIndex] : nullptr;
    }

    // Resets the graphics device's output to the description (without one
    // the 1920 x 1080 window) and the device parameters (may be null); the
    // renderer's output size becomes the description's width and height.
    // 0, with the renderer's size unchanged, when the device refuses the
    // output or there is no framework context (and so no device).
    std::int32_t ResetDisplayOutput(pelk::CFrameworkContext* pContext, const vexa::SGraphicsOutputDesc* pDesc,
                                    const vexa::SGraphicsDeviceParameters* pParameters);
    // The main scene camera's far distance, its projection recomputed;
    // nothing while the scene has no main camera or there is no framework
    // context.
    void SetMainCameraFar(float fFar);

    // The start in its fixed order, on the main thread: game memory, the
    // engine context, the list pools, the game services and configuration,
    // the system resources (LoadSystemResources; on failure the scene
    // resources are released again), then StartGame. 0 at the first step
    // that fails; what was brought up stays for Exit (or the process end).
    // The system databases come from the start-up folders (by default the
    // program's "/0002" beside it).
    std::int32_t Init();
    std::int32_t Init(const SStartupFolders& folders);
    // Type registration, the nine system databases as the context's resource
    // packages, the display output, the preloads, the display, the frame
    // record, the three scene-database lists with their builds, the scene's
    // objects, the game-state manager and the root state. 0 when a step
    // fails.
    std::int32_t LoadSystemResources(const SStartupFolders& folders);
    // The game's own singletons: the data-file loader, the AI, the world
    // data root and the state threads. 0 when one cannot be had.
    std::int32_t StartGame();
    // Takes down what Init brought up, in order: the game services and
    // states, the scene resources, the list pools, the engine context. A
    // second call does nothing.
    void Exit();
    // The scene's objects, the preloads and the resource packages with
    // every pushed scene database.
    void ReleaseSceneResources();
    void ShutdownGameServices();

    // One update pass, on the main thread (the application renderer calls
    // it at the start of every run-loop pass): the camera-reset request
    // resets the scene's two cameras; the exit request stops the framework's
    // task graph at its next frame boundary (asked once, however many
    // requests came); the pacer holds the pass to its interval; then the
    // pending scene request is stepped, or, with none pending, the game
    // states are updated.
    void Update(pelk::CTask* pTask, pelk::CFrameworkContext* pContext);
    // Steps the posted scene request; 0 when none was pending, 1 otherwise
    // (also while it is not finished, or when there is no scene to step it
    // on: it then stays posted). A finished stage load makes the scene
    // ready.
    std::int32_t ProcessSceneRequest(pelk::CTask* pTask, pelk::CFrameworkContext* pContext, std::int32_t nRequest);
    // The sequence engine's step settings of the target (SetupSequenceStep),
    // with bit 3 of the strategy map view's flag byte (clear without a
    // view). The pass-through values of the engine's call are not used.
    void SetupSequenceStep(std::uintptr_t nFirst, std::uintptr_t nSecond, ISequenceStepTarget& target);
    // The UI's draw: every control the control manager holds, layer by
    // layer from the first of its seven priority layers, each layer's in
    // the order they were registered. A control's draw may not change the
    // registrations.
    void Draw2D();
    // The text drawer's tag (the free ApplyTextTag); the pass-through value
    // of the drawer's call is not used.
    void ApplyTextTag(const STextTag& tag, std::uintptr_t nPassThrough);
    // Hands the camera's listener (MakeSoundListener) to the sound world
    // when its output is ready; nothing without a world or before it is
    // ready. False in every case.
    bool UpdateSoundListener(vexa::CSoundWorld* pWorld, const SListenerCamera& camera);
    // The scene-object flags (WriteSceneObjectFlags) of the framework's
    // object 0x7376A8BE, set when a stage load has made the scene's objects
    // and cleared when the scene is released; nothing without the object.
    void SetSceneObjectFlags(bool bFlag);
    // The framework's run loop on the application's context with the root
    // task and render graphs; the finished flag is set when it returns.
    // 1, or 0 without a context.
    std::int32_t Run();

    // The framework context CApp::Init made (null before and after).
    pelk::CFrameworkContext* GetFrameworkContext() const { return m_pContext; }
    void SetFrameworkContext(pelk::CFrameworkContext* pContext) { m_pContext = pContext; }
    // The scene's objects, whose cameras the update resets and on which the
    // scene requests are stepped (null: none yet).
    GameSceneObjects* GetSceneObjects() const { return m_pSceneObjects; }
    void SetSceneObjects(GameSceneObjects* pScene) { m_pSceneObjects = pScene; }
    // The scene settings record a map stage fills (null before Init).
    SceneRenderSettings* GetSceneSettings() const { return m_pSceneSettings; }
    bool IsSceneReady() const { return m_nSceneReady != 0; }

    FramePacer& GetFramePacer() { return m_pacer; }
    // The observer of the game states' updates (null: none).
    void SetUpdateObserver(IAppUpdateObserver* pObserver) { m_pUpdateObserver = pObserver; }
    CSequenceEngineCallbackDelegator& GetSequenceDelegator() { return m_sequenceDelegator; }
    CCollisionVisualizerObjectCB& GetCollisionVisualizerCallback() { return m_collisionVisualizer; }
    CSequenceVectorParameter& GetSequenceVector() { return m_sequenceVector; }

private:
    std::int32_t m_nFinished = 0;
    pelk::ResourceSlot** m_ppPreloaded = nullptr;
    std::uint32_t m_nPreloadedCount = 0;
    std::atomic<std::uint32_t> m_nStateWord{kAppStateCameraReset};
    CCollisionVisualizerObjectCB m_collisionVisualizer;
    CSequenceEngineCallbackDelegator m_sequenceDelegator;
    CSequenceVectorParameter m_sequenceVector;
    TimingStats m_frameTimes;
    std::uint64_t m_nLastFrameEnd = 0;
    FramePacer m_pacer;
    pelk::CFrameworkContext* m_pContext = nullptr;
    GameSceneObjects* m_pSceneObjects = nullptr;
    IAppUpdateObserver* m_pUpdateObserver = nullptr;
    SceneRenderSettings* m_pSceneSettings = nullptr;
    std::int32_t m_nSceneReady = 0;
    // The framework was asked to stop (the exit request is acted on once).
    bool m_bStopAsked = false;
    // What Init brought up, for Exit.
    bool m_bListPools = false;
    bool m_bHooks = false;
    bool m_bServices = false; // the key configuration, message tables and lock objects
    bool m_bStates = false;
    SGameSideParts m_game;
    bool m_bThreads = false;
};

// The running application; null before one is made and after it is gone.
CApp* GetApp();

// Asks the running application to end (nothing without one); the state
// word before, 0 without an application.
std::uint32_t SetExitRequestBit();
bool IsExitRequested();

// The messages of the window manager's queue, each dispatched, until it is
// empty (0) or a quit message comes; the quit sets the application's exit
// bit and the state word before is returned.
std::uint32_t PumpApplicationMessages(CWindowManager& windows);

// Workers for the framework's main loop: max(processors, 2) - 1.
std::uint32_t GetWorkerThreadCount(std::uint32_t nProcessors);
std::uint32_t GetWorkerThreadCount();

// The debug colour (ARGB) of a collision shape by its type.
std::uint32_t GetCollisionShapeColour(std::uint32_t nShapeType);
