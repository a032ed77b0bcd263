#include "game/app/startup/EngineContextCreation.h"

#include "engine/framework/FrameworkAllocators.h"
#include "engine/gfx/device/GraphicsDevice.h"
#include "engine/framework/FrameworkLifecycle.h"
#include "engine/objects/sound/PendingSoundWorld.h"
#include "engine/platform/context/DebugLog.h"
#include "engine/platform/context/EngineLock.h"
#include "engine/platform/files/FileService.h"
#include "engine/script/CodeObjects.h"
#include "engine/script/ScriptGlobals.h"
#include "engine/script/TimelineFunctions.h"
#include "game/app/shell/AppLoopRenderer.h"
#include "game/services/baselib/GlobalHeap.h"
#include "game/services/memory/GameMemoryManager.h"
#include "game/services/memory/SharedMemoryAllocator.h"

#include <memory>
#include <utility>

namespace {

// The first region's shared allocator keeps a 32 MiB small-block region,
// the others a 2 MiB one.
using LargeSharedAllocator = pelk::CSharedMemoryAllocator<16, 16, 8, 8, 256>;
using SmallSharedAllocator = pelk::CSharedMemoryAllocator<16, 16, 8, 8, 16>;

// The region allocators' layout: alignment shift 4, class shift 4, 16
// classes.
constexpr unsigned kRegionAlignmentShift = 4;
constexpr unsigned kRegionClassShift = 4;
constexpr unsigned kRegionClassCount = 16;

// What one creation made. The outputs of CreateFrameworkContext point into
// it; the teardown frees a part only when it is the one handed out, so a
// foreign or repeated pointer is never freed.
struct EngineParts {
    // A context still up when the process ends goes down before the
    // allocators its name tree and tables live in.
    ~EngineParts()
    {
        if (pContext) pelk::DestroyFrameworkContext(pContext);
        pRenderer.reset();
        pSoundWorld.reset();
        pInterface.reset();
        for (int n = 2; n >= 0; --n) {
            apShared[n].reset();
            apRegions[n].reset();
        }
    }
    pelk::CEngineStart engine;
    std::unique_ptr<pelk::CFrameworkLockedAllocator> apRegions[3];
    std::unique_ptr<pelk::ISharedMemoryAllocator> apShared[3];
    std::unique_ptr<pelk::CHeapZeroAllocator> pInterface;
    std::unique_ptr<pelk::IRenderer> pRenderer;
    std::unique_ptr<vexa::CSoundWorld> pSoundWorld;
    pelk::CFrameworkContext* pContext = nullptr;
    vexa::CGraphicsDevice* pDevice = nullptr;
};

EngineParts& GetEngineParts()
{
    static EngineParts s_parts;
    return s_parts;
}

// A region allocator over [pBase, pBase + nSize) behind a lock object of
// its own; the lock's creation reference is dropped once the allocator
// holds its own.
std::unique_ptr<pelk::CFrameworkLockedAllocator> CreateRegionAllocator(vexa::EngineContext* pRoot,
                                                                       void* pBase, std::uint64_t nSize)
{
    vexa::EngineLock* const pLock = vexa::CreateLockObject(pRoot);
    if (!pLock) return nullptr;
    auto pRegion = std::make_unique<pelk::CFrameworkLockedAllocator>(pLock);
    vexa::ReleaseLocked(pLock);
    if (!pRegion->Init(pBase, nSize, kRegionAlignmentShift, kRegionClassShift, kRegionClassCount))
        return nullptr;
    return pRegion;
}

} // namespace

EngineContextParameters MakeAppEngineContextParameters(CApp* pApp, void* pMainWindow, void* pMemoryBase)
{
    EngineContextParameters parameters;
    parameters.m_pMemoryBase = pMemoryBase;
    parameters.m_pApp = pApp;
    // The creator holds nothing: one serves every creation.
    static CRendererCreator<CAppLoopRenderer> s_rendererCreator;
    parameters.m_pRendererCreator = &s_rendererCreator;
    parameters.m_device.m_pWindow = pMainWindow;
    parameters.m_device.m_nWord12 = 1;
    parameters.m_device.m_nCountA = 64;
    parameters.m_device.m_nCountB = 64;
    parameters.m_device.m_bByteFlag = 1;
    return parameters;
}

pelk::CFrameworkContext* EngineContextParameters::CreateFrameworkContext(
    vexa::IMemoryAllocator** ppFirstShared, vexa::IMemoryAllocator** ppSecondShared,
    vexa::IMemoryAllocator** ppInterface, vexa::IMemoryAllocator** ppThirdShared, void** ppBuiltinTable)
{
    for (vexa::IMemoryAllocator** pp : {ppFirstShared, ppSecondShared, ppInterface, ppThirdShared})
        if (pp) *pp = nullptr;
    if (ppBuiltinTable) *ppBuiltinTable = nullptr;

    // 1. The engine's log writer, unless one is installed already.
    if (!vexa::GetDebugLogWriter()) {
        GetGameLogWriter().SetSink(m_pLogSink);
        InstallGameLogWriter();
    }

    // 2. The root context. Without the engine block there is nowhere to lay
    // the regions.
    EngineParts& parts = GetEngineParts();
    if (!m_pMemoryBase || parts.engine.IsStarted()) return nullptr;
    // pending: the framework's start-up places the root context in the
    // block's first m_nRootContextBytes with the thread parameters and
    // builds the framework context last (step 17). Until it does, the
    // engine start makes both, the root context on an allocator of its own
    // with the application's file service.
    if (!parts.engine.Start(vexa::MakeApplicationFileServiceConfig())) return nullptr;
    vexa::EngineContext* const pRoot = parts.engine.GetEngineContext();

    // 3.-5. The region allocators over the block after the root context and
    // a shared allocator over each; the allocator interface is heap 0 of the
    // first.
    std::byte* pRegionBase = static_cast<std::byte*>(m_pMemoryBase) + m_nRootContextBytes;
    const std::uint64_t anSizes[3] = {m_nFirstRegionBytes, m_nSecondRegionBytes, m_nThirdRegionBytes};
    for (int nRegion = 0; nRegion < 3; ++nRegion) {
        if (anSizes[nRegion] == 0) {
            // Only the third region may be absent.
            if (nRegion < 2) return nullptr;
            continue;
        }
        parts.apRegions[nRegion] = CreateRegionAllocator(pRoot, pRegionBase, anSizes[nRegion]);
        if (!parts.apRegions[nRegion]) return nullptr;
        pRegionBase += anSizes[nRegion];
        if (nRegion == 0)
            parts.apShared[nRegion] = std::make_unique<LargeSharedAllocator>(parts.apRegions[nRegion].get());
        else
            parts.apShared[nRegion] = std::make_unique<SmallSharedAllocator>(parts.apRegions[nRegion].get());
    }
    parts.pInterface = std::make_unique<pelk::CHeapZeroAllocator>(parts.apShared[0].get());
    if (ppFirstShared) *ppFirstShared = parts.apShared[0].get();
    if (ppSecondShared) *ppSecondShared = parts.apShared[1].get();
    if (ppThirdShared) *ppThirdShared = parts.apShared[2].get();
    if (ppInterface) *ppInterface = parts.pInterface.get();

    // 6. The script built-in table on the allocator interface.
    pelk::script::ScriptBuiltinTable* const pBuiltins =
        pelk::script::CreateBuiltinTable(parts.pInterface.get());
    if (!pBuiltins) return nullptr;
    if (ppBuiltinTable) *ppBuiltinTable = pBuiltins;
    // Code objects are made in this script environment.
    pelk::script::SetScriptEnvironment(pBuiltins);
    pelk::script::InstallScriptMachineHooks();

    // 7. The graphics device, its second heap the second shared allocator
    // unless the parameters name one.
    if (!m_device.m_pSecondAllocator) m_device.m_pSecondAllocator = parts.apShared[1].get();
    if (m_pDeviceCreationHook) {
        if (!m_pDeviceCreationHook(m_device)) return nullptr;
    }
    // The graphics device on the headless GPU back-end, its second heap as
    // named; the display code initialises it for the window's mode.
    vexa::GraphicsDeviceSettings deviceSettings;
    deviceSettings.m_pSecondAllocator = m_device.m_pSecondAllocator;
    parts.pDevice = vexa::CreateGraphicsDevice(&deviceSettings, nullptr);
    if (!parts.pDevice) return nullptr;
    // pending: the shader system, the material features and the default
    // shader objects (steps 8 to 10), collision (11) and the service object
    // (15) are created here once their subsystems exist. The behaviour trees (12) are
    // left to the AI start-up, as m_bBehaviourTreesElsewhere says.

    // 14. The application renderer. pending: the renderer creator makes the
    // application's drawing renderer on the device once the render resource
    // manager exists; until then the headless one runs the application's
    // update from each run-loop pass.
    if (m_pRendererCreator) {
        parts.pRenderer = m_pRendererCreator->Create();
        if (!parts.pRenderer) return nullptr;
    }

    // 15. The sound world; the application starts and configures it.
    parts.pSoundWorld = std::make_unique<vexa::CSoundWorld>();

    // 16. The profiler's first five timing records, on the root context's
    // counter (the renderer's GPU timer once the renderer exists).
    pelk::CFrameworkContext* const pContext = pelk::GetFrameworkContext();
    const auto nFrequency = static_cast<std::uint64_t>(pContext->GetClockFrequency());
    NameProfilerTimingRecords(nFrequency, nFrequency);

    // 17. The framework context is set up with the three shared allocators
    // and the allocator interface (A to D), the renderer, the property
    // tables kept and the profiler array.
    pelk::FrameworkContextSettings settings;
    settings.m_pAllocatorA = parts.apShared[0].get();
    settings.m_pAllocatorB = parts.apShared[1].get();
    settings.m_pAllocatorC = parts.apShared[2].get();
    settings.m_pAllocatorD = parts.pInterface.get();
    settings.m_pRenderer = parts.pRenderer.get();
    settings.m_pProfilerRecords = GetProfilerTimingRecords();
    settings.m_nProfilerRecordCount = kProfilerTimingRecordCount;
    if (!pelk::ConstructFrameworkContext(pContext, settings)) return nullptr;
    pContext->SetSoundWorld(parts.pSoundWorld.get());
    parts.pContext = pContext;
    return pContext;
}

void TeardownEngineContext(pelk::CFrameworkContext* pContext, vexa::IMemoryAllocator* pFirstShared,
                           vexa::IMemoryAllocator* pSecondShared, vexa::IMemoryAllocator* pInterface,
                           vexa::IMemoryAllocator* pThirdShared, void* pBuiltinTable)
{
    EngineParts& parts = GetEngineParts();
    // 1. The framework context and what it holds.
    if (pContext && pContext == parts.pContext) {
        // Resources completed and closed, types unregistered, the name tree
        // freed, while the allocators and the renderer still exist.
        pelk::DestroyFrameworkContext(pContext);
        pContext->SetProfilerRecords(nullptr, 0);
        pContext->SetRenderer(nullptr);
        pContext->SetSoundWorld(nullptr);
        pContext->SetAllocators(nullptr, nullptr, nullptr, nullptr);
        parts.pContext = nullptr;
    }
    // The sound world, stopped, and the renderer, made or not.
    if (parts.pSoundWorld) parts.pSoundWorld->Shutdown();
    parts.pSoundWorld.reset();
    parts.pRenderer.reset();
    // 2. and 7. The built-in table, no longer the script environment.
    if (pelk::script::GetScriptEnvironment() == pBuiltinTable) pelk::script::SetScriptEnvironment(nullptr);
    pelk::script::RemoveScriptMachineHooks();
    pelk::script::DestroyBuiltinTable(static_cast<pelk::script::ScriptBuiltinTable*>(pBuiltinTable));
    // 5. and 6. The device.
    if (parts.pDevice) {
        vexa::ReleaseLocked(std::exchange(parts.pDevice, nullptr));
    }
    // 8. The allocator interface, then the shared allocators, each with the
    // region allocator under it.
    // The interface is a view of the first shared allocator and never
    // outlives it.
    if ((pInterface && pInterface == parts.pInterface.get()) ||
        (pFirstShared && pFirstShared == parts.apShared[0].get()))
        parts.pInterface.reset();
    vexa::IMemoryAllocator* const apGiven[3] = {pFirstShared, pSecondShared, pThirdShared};
    for (int nRegion = 0; nRegion < 3; ++nRegion) {
        if (!apGiven[nRegion] || apGiven[nRegion] != parts.apShared[nRegion].get()) continue;
        parts.apShared[nRegion].reset();
        parts.apRegions[nRegion].reset();
    }
    // A creation that failed before handing a shared allocator out leaves
    // its region allocators behind; they go with the root context.
    for (int nRegion = 0; nRegion < 3; ++nRegion)
        if (!parts.apShared[nRegion]) parts.apRegions[nRegion].reset();
    // 9. The root context, then the log writer.
    if (!parts.apShared[0] && !parts.apShared[1] && !parts.apShared[2]) parts.engine.Stop();
    UninstallGameLogWriter();
}

namespace {

// The parts CreateEngineContext handed out, for DestroyEngineContext.
struct AppEngineParts {
    vexa::IMemoryAllocator* apShared[3] = {};
    vexa::IMemoryAllocator* pInterface = nullptr;
    void* pBuiltinTable = nullptr;
};
AppEngineParts g_appParts;

} // namespace

pelk::CFrameworkContext* CreateEngineContext(CApp* pApp, void* pMainWindow)
{
    GameMemoryManager& memory = GetGameMemoryManager();
    memory.ReserveBlock();
    EngineContextParameters parameters =
        MakeAppEngineContextParameters(pApp, pMainWindow, memory.GetEngineBlock());
    AppEngineParts made;
    pelk::CFrameworkContext* const pContext = parameters.CreateFrameworkContext(
        &made.apShared[0], &made.apShared[1], &made.pInterface, &made.apShared[2], &made.pBuiltinTable);
    if (!pContext) {
        TeardownEngineContext(nullptr, made.apShared[0], made.apShared[1], made.pInterface, made.apShared[2],
                              made.pBuiltinTable);
        return nullptr;
    }
    g_appParts = made;
    return pContext;
}

void DestroyEngineContext(pelk::CFrameworkContext* pContext)
{
    const AppEngineParts parts = g_appParts;
    g_appParts = {};
    TeardownEngineContext(pContext, parts.apShared[0], parts.apShared[1], parts.pInterface, parts.apShared[2],
                          parts.pBuiltinTable);
}
