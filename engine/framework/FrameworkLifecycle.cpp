#include "engine/framework/FrameworkLifecycle.h"

#include "engine/framework/FrameHandOff.h"
#include "engine/framework/FrameworkContext.h"
#include "engine/framework/ObjectNameTree.h"
#include "engine/framework/ResourcePackages.h"
#include "engine/framework/SceneDatabases.h"
#include "engine/framework/TypeRegistry.h"
#include "host/Sync.h"

namespace pelk {
namespace {

bool PackagesBeingRegistered(CFrameworkContext* pContext)
{
    const std::uint32_t nState = pContext->StateWord().load();
    return (nState & kContextStatePackagesRegistering) != 0 && (nState & kContextStateRunLoopStarted) == 0;
}

} // namespace

bool ConstructFrameworkContext(CFrameworkContext* pContext, const FrameworkContextSettings& settings)
{
    pContext->SetAllocators(settings.m_pAllocatorA, settings.m_pAllocatorB, settings.m_pAllocatorC,
                            settings.m_pAllocatorD);
    pContext->SetRenderer(settings.m_pRenderer);
    pContext->SetRunLoopHooks(settings.m_pPeriodicHook, settings.m_pExitHook);
    pContext->SetProfilerRecords(settings.m_pProfilerRecords, settings.m_nProfilerRecordCount);
    pContext->Runner() = nullptr;
    pContext->SceneDatabaseTop() = nullptr;
    pContext->SceneDatabasePreviousTop() = nullptr;
    pContext->CommittedObject() = nullptr;
    pContext->PacketUnderConstruction() = nullptr;
    pContext->QueuedPacket() = nullptr;
    pContext->DisplayedPacket() = nullptr;
    pContext->Frames() = FrameBookkeeping{};
    pContext->StateWord().store(0);
    pContext->ModeWord().store((settings.m_bPropertyTables ? kContextModeKeepPropertyTables : 0) |
                               (settings.m_bHeaderChecksOff ? kContextModeSkipDatabaseHeaderCheck : 0) |
                               (settings.m_bNameLookups ? kContextModeFetchOptionalNames : 0));
    pContext->RenderRequestWord().store(0);
    InitResourceTable(pContext->Resources(), settings.m_pResourceFailureCallback);
    pContext->NameTreeLock().store(0);
    return CreateObjectNameTree(pContext, nullptr, settings.m_pAllocatorA, settings.m_nNameCapacity);
}

void DestroyFrameworkContext(CFrameworkContext* pContext)
{
    // A table whose packages were registered but never opened is completed
    // first, so that it can be closed.
    OpenResourcePackages(pContext, 0x4000);
    if (pContext->StateWord().load() & kContextStateTypeRegistrationOpen) EndTypeRegistration(pContext);
    while (!StepPendingSceneDatabaseBuild(pContext, nullptr)) host::YieldThread();
    while (PopSceneDatabase(pContext, nullptr)) FlushRenderer(pContext, 0);
    CloseResourceTable(pContext->Resources(), pContext);
    ReleaseTypeRegistry(pContext);
    DestroyObjectNameTree(pContext);
    FlushRenderer(pContext, 1);
}

bool BeginResourcePackages(CFrameworkContext* pContext, std::uint32_t nCount, IResourceDataSource* pDataSource,
                           void* pSecondDevice, std::uint64_t nOpenParameter)
{
    std::atomic<std::uint32_t>& state = pContext->StateWord();
    if ((pContext->Resources().m_nStateWord.load() & kResourceTablePackageCountMask) != 0 ||
        (state.load() & (kContextStatePackagesRegistering | kContextStateRunLoopStarted)) != 0)
        return false;
    if (!PrepareResourceTable(pContext->Resources(), pContext, nCount, pDataSource, pSecondDevice, nOpenParameter))
        return false;
    state.fetch_or(kContextStatePackagesRegistering);
    return true;
}

bool AddResourcePackage(CFrameworkContext* pContext, const char* pszPath, std::uint32_t nMode, std::int32_t nShareMode)
{
    if (!PackagesBeingRegistered(pContext)) return false;
    return RegisterResourcePackage(pContext->Resources(), pContext, pszPath, nMode, nShareMode);
}

bool OpenResourcePackages(CFrameworkContext* pContext, std::uint32_t nSchedulerStackBytes)
{
    if (!PackagesBeingRegistered(pContext)) return false;
    if (!OpenResourceTable(pContext->Resources(), pContext, MakeResourceSchedulerSettings(nSchedulerStackBytes)))
        return false;
    pContext->StateWord().fetch_and(~kContextStatePackagesRegistering);
    return true;
}

} // namespace pelk
