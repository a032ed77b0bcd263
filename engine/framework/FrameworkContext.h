#pragma once
// The framework context: the process-wide object through which the game
// reaches the engine's file service and creates named threads.

#include "engine/framework/LockWords.h"
#include "engine/framework/ObjectDatabase.h"
#include "engine/framework/RendererInterface.h"
#include "engine/framework/ResourceTable.h"
#include "engine/framework/TypeRegistry.h"
#include "engine/platform/context/EngineContext.h"
#include "engine/platform/context/EngineThread.h"
#include "engine/platform/memory/MemoryAllocator.h"

#include <atomic>
#include <cstdint>

struct TimingStats;

namespace vexa {
class CSoundWorld;
}

namespace pelk {

struct ObjectNameTree;
struct ObjectRecord;
struct TaskGraphRunner;
class IFramePacket;

// An object whose one operation the run loop calls with the context.
class IFrameworkHook {
public:
    virtual ~IFrameworkHook() = default;
    virtual void Run(CFrameworkContext* pContext) = 0;
};

// The frame numbers of the hand-off, guarded by state bit 16.
struct FrameBookkeeping {
    std::uint8_t m_nFrame = 2;         // the frame being built
    std::uint8_t m_nLastCommitted = 1; // the last frame queued for display
    std::uint8_t m_nDisplayed = 0;     // the frame on display
    std::uint8_t m_nCommitInterval = 1; // every n-th commit queues its packet
    std::uint8_t m_nCommitCounter = 0;
};

// pending: framework context (type registry, object and scene databases,
// schedulers). For now it fronts the engine context (the file-service
// pointer and named-thread creation that the game's files, environment and
// loading thread use) and holds the stand-in object database, a flag word
// and the clock frequency that the game's scene code and renderer use.
class CFrameworkContext {
public:
    explicit CFrameworkContext(vexa::EngineContext* pEngineContext) : m_pEngineContext(pEngineContext)
    {
        InitResourceTable(m_resources, nullptr);
    }
    // Frees the object name tree and a resource table's slots, through the
    // allocators they came from (which must still exist).
    ~CFrameworkContext();
    CFrameworkContext(const CFrameworkContext&) = delete;
    CFrameworkContext& operator=(const CFrameworkContext&) = delete;

    vexa::EngineContext* GetEngineContext() const { return m_pEngineContext; }
    // The engine's file service; null until it exists.
    vexa::FileService* GetFileService() const;
    // CreateNamedThread on the engine context; null without one.
    vexa::EngineThread* CreateNamedThread(vexa::EngineThreadProc pEntry, void* pUserData,
                                          std::uint32_t nStackBytes, int nPriorityIndex,
                                          const char* pszName) const;

    // The object and scene databases and the resource table.
    CObjectDatabase& GetObjectDatabase() { return m_database; }
    const CObjectDatabase& GetObjectDatabase() const { return m_database; }

    // The context's flag word; SetFlags ORs bits in.
    void SetFlags(std::uint32_t nFlags) { m_nFlags.fetch_or(nFlags); }
    void ClearFlags(std::uint32_t nFlags) { m_nFlags.fetch_and(~nFlags); }
    std::uint32_t GetFlags() const { return m_nFlags.load(); }

    // The context's four allocators. A: records, slots, instances of the
    // framework's own types, file images, the type registry and the name
    // tree; B: registration arrays, large parameter buffers and scratch
    // arrays; C: storage of list containers and stacks; D. Null until set.
    void SetAllocators(vexa::IMemoryAllocator* pA, vexa::IMemoryAllocator* pB, vexa::IMemoryAllocator* pC,
                       vexa::IMemoryAllocator* pD);
    vexa::IMemoryAllocator* GetAllocatorA() const { return m_pAllocatorA; }
    vexa::IMemoryAllocator* GetAllocatorB() const { return m_pAllocatorB; }
    vexa::IMemoryAllocator* GetAllocatorC() const { return m_pAllocatorC; }
    vexa::IMemoryAllocator* GetAllocatorD() const { return m_pAllocatorD; }

    // The renderer the application hands the context; null until set (and
    // in programs and tests that draw nothing).
    void SetRenderer(IRenderer* pRenderer) { m_pRenderer = pRenderer; }
    IRenderer* GetRenderer() const { return m_pRenderer; }
    // The sound world the application made with the engine; the context
    // only carries it (its maker owns it). Null without one.
    void SetSoundWorld(vexa::CSoundWorld* pWorld) { m_pSoundWorld = pWorld; }
    vexa::CSoundWorld* GetSoundWorld() const { return m_pSoundWorld; }

    // The state word (kContextState* bits; changed only by compare-and-swap
    // and the bit locks) and the mode word (kContextMode* bits; fixed at
    // construction except bits 28 and 29).
    std::atomic<std::uint32_t>& StateWord() { return m_nStateWord; }
    std::atomic<std::uint32_t>& ModeWord() { return m_nModeWord; }
    // Render-request word: bit 0 a renderer request is pending, bit 1 the
    // packet under construction must be finished before it is queued.
    std::atomic<std::uint32_t>& RenderRequestWord() { return m_nRenderRequestWord; }

    // The type registry and the type template table.
    TypeRegistryState& TypeRegistry() { return m_typeRegistry; }

    // The resource table.
    ResourceTable& Resources() { return m_resources; }

    // The object name tree (null until CreateObjectNameTree) and its
    // reader/writer lock word.
    ObjectNameTree*& NameTree() { return m_pNameTree; }
    LockWord& NameTreeLock() { return m_nNameTreeLock; }

    // The top of the scene database stack: the record of the current scene
    // database (its instance a SceneDatabaseState), or null.
    ObjectRecord*& SceneDatabaseTop() { return m_pSceneDatabaseTop; }
    // The top before the pushed scene database whose build is pending (state
    // bit 18); it comes back when that build fails.
    ObjectRecord*& SceneDatabasePreviousTop() { return m_pSceneDatabasePreviousTop; }

    // Ticks per second of the engine's time counter (vexa::GetTimeCounter):
    // the engine context's counter frequency, or 1000 (milliseconds)
    // without a context.
    std::int64_t GetClockFrequency() const;

    // The profiler's timing records (the task graph lends some to its
    // nodes); null with count 0 until set.
    void SetProfilerRecords(TimingStats* pRecords, std::uint32_t nCount)
    {
        m_pProfilerRecords = pRecords;
        m_nProfilerRecordCount = pRecords != nullptr ? nCount : 0;
    }
    TimingStats* GetProfilerRecords() const { return m_pProfilerRecords; }
    std::uint32_t GetProfilerRecordCount() const { return m_nProfilerRecordCount; }

    // ---- Run loop and frame hand-off ----------------------------------------
    // The task-graph runner while the run loop runs (read and written under
    // state bit 27).
    TaskGraphRunner*& Runner() { return m_pRunner; }
    // The committed object (the render graph that is drawn) and the three
    // frame-packet places; changed under state bit 16 (the queued-to-
    // displayed move also under bit 28).
    ObjectRecord*& CommittedObject() { return m_pCommittedObject; }
    IFramePacket*& PacketUnderConstruction() { return m_pPacketUnderConstruction; }
    IFramePacket*& QueuedPacket() { return m_pQueuedPacket; }
    IFramePacket*& DisplayedPacket() { return m_pDisplayedPacket; }
    // Frame numbers run 1 ... 255, 1 ...; 0 is none.
    FrameBookkeeping& Frames() { return m_frames; }
    // Called after every rendered frame and every sixteenth idle pass of
    // the run loop, and once at its exit; either may be null.
    void SetRunLoopHooks(IFrameworkHook* pPeriodic, IFrameworkHook* pExit)
    {
        m_pPeriodicHook = pPeriodic;
        m_pExitHook = pExit;
    }
    IFrameworkHook* GetPeriodicHook() const { return m_pPeriodicHook; }
    IFrameworkHook* GetExitHook() const { return m_pExitHook; }

private:
    vexa::EngineContext* m_pEngineContext;
    CObjectDatabase m_database;
    std::atomic<std::uint32_t> m_nFlags{0};
    vexa::IMemoryAllocator* m_pAllocatorA = nullptr;
    vexa::IMemoryAllocator* m_pAllocatorB = nullptr;
    vexa::IMemoryAllocator* m_pAllocatorC = nullptr;
    vexa::IMemoryAllocator* m_pAllocatorD = nullptr;
    IRenderer* m_pRenderer = nullptr;
    vexa::CSoundWorld* m_pSoundWorld = nullptr;
    std::atomic<std::uint32_t> m_nStateWord{0};
    std::atomic<std::uint32_t> m_nModeWord{0};
    std::atomic<std::uint32_t> m_nRenderRequestWord{0};
    TypeRegistryState m_typeRegistry;
    ResourceTable m_resources;
    ObjectNameTree* m_pNameTree = nullptr;
    LockWord m_nNameTreeLock{0};
    ObjectRecord* m_pSceneDatabaseTop = nullptr;
    ObjectRecord* m_pSceneDatabasePreviousTop = nullptr;
    TimingStats* m_pProfilerRecords = nullptr;
    std::uint32_t m_nProfilerRecordCount = 0;
    TaskGraphRunner* m_pRunner = nullptr;
    ObjectRecord* m_pCommittedObject = nullptr;
    IFramePacket* m_pPacketUnderConstruction = nullptr;
    IFramePacket* m_pQueuedPacket = nullptr;
    IFramePacket* m_pDisplayedPacket = nullptr;
    FrameBookkeeping m_frames;
    IFrameworkHook* m_pPeriodicHook = nullptr;
    IFrameworkHook* m_pExitHook = nullptr;
};

// State word of the context.
inline constexpr std::uint32_t kContextStateSceneDepthMask = 0x0000ffffu;
inline constexpr std::uint32_t kContextStateFramePacketLock = 0x00010000u;
inline constexpr std::uint32_t kContextStateSceneDatabaseLock = 0x00020000u;
inline constexpr std::uint32_t kContextStateSceneBuildPending = 0x00040000u;
inline constexpr std::uint32_t kContextStateRunLoopActive = 0x00080000u;
inline constexpr std::uint32_t kContextStateStopRequested = 0x00100000u;
inline constexpr std::uint32_t kContextStateRunLoopStarted = 0x00200000u;
inline constexpr std::uint32_t kContextStateTypeRegistrationOpen = 0x00400000u;
inline constexpr std::uint32_t kContextStatePackagesRegistering = 0x00800000u;
inline constexpr std::uint32_t kContextStateParkRequested = 0x01000000u;
inline constexpr std::uint32_t kContextStateParkLock = 0x02000000u;
inline constexpr std::uint32_t kContextStateRunLoopExiting = 0x04000000u;
inline constexpr std::uint32_t kContextStateRunnerLock = 0x08000000u;
inline constexpr std::uint32_t kContextStateFrameExchangeLock = 0x10000000u;
inline constexpr std::uint32_t kContextStateResyncRequested = 0x20000000u;
inline constexpr std::uint32_t kContextStateParkAtCommit = 0x40000000u;

// Mode word of the context.
inline constexpr std::uint32_t kContextModeSkipDatabaseHeaderCheck = 0x08000000u;
inline constexpr std::uint32_t kContextModeRunLoopFlag = 0x10000000u;
inline constexpr std::uint32_t kContextModeAssignRenderProfiles = 0x20000000u;
inline constexpr std::uint32_t kContextModeKeepPropertyTables = 0x40000000u;
inline constexpr std::uint32_t kContextModeFetchOptionalNames = 0x80000000u;

// A flag the scene code sets when it popped a map stage.
inline constexpr std::uint32_t kContextFlagMapStagePopped = 0x40000000;

// The process's framework context, null until the application sets it; the
// application keeps the object alive while it is set.
CFrameworkContext* GetFrameworkContext();
void SetFrameworkContext(CFrameworkContext* pContext);

} // namespace pelk
