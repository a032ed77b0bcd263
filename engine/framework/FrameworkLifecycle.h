#pragma once
// The framework context's life: its set-up with allocators, renderer and
// switches; the guarded steps by which the application brings up the
// resource packages (refused once the run loop has started); and its end,
// in order: resources completed and closed, types unregistered, the name
// tree freed.

#include <cstdint>

namespace vexa {
class IMemoryAllocator;
}

struct TimingStats;

namespace pelk {

class CFrameworkContext;
class IFrameworkHook;
class IRenderer;
class IResourceDataSource;

struct FrameworkContextSettings {
    vexa::IMemoryAllocator* m_pAllocatorA = nullptr;
    vexa::IMemoryAllocator* m_pAllocatorB = nullptr;
    vexa::IMemoryAllocator* m_pAllocatorC = nullptr;
    vexa::IMemoryAllocator* m_pAllocatorD = nullptr;
    IRenderer* m_pRenderer = nullptr;
    IFrameworkHook* m_pExitHook = nullptr;     // called once when the run loop ends
    IFrameworkHook* m_pPeriodicHook = nullptr; // called after rendered frames and idle passes
    bool m_bPropertyTables = true;
    std::uint32_t m_nNameCapacity = 131072;
    // The profiler's entries; the application hands its 128.
    TimingStats* m_pProfilerRecords = nullptr;
    std::uint32_t m_nProfilerRecordCount = 0;
    bool m_bHeaderChecksOff = false;
    bool m_bNameLookups = false;
    void* m_pResourceFailureCallback = nullptr;
};

// Sets the context up (state word 0, frame numbers 2, 1 and 0, commit
// interval 1, an empty resource table and a name tree for the capacity).
// False when the name tree cannot be made.
bool ConstructFrameworkContext(CFrameworkContext* pContext, const FrameworkContextSettings& settings);
void DestroyFrameworkContext(CFrameworkContext* pContext);

// Prepares the table for nCount packages; refused while the table holds
// packages, while packages are being registered or once the run loop has
// started.
bool BeginResourcePackages(CFrameworkContext* pContext, std::uint32_t nCount, IResourceDataSource* pDataSource,
                           void* pSecondDevice, std::uint64_t nOpenParameter);
// Registers one package; refused unless packages are being registered and
// the run loop has not started.
bool AddResourcePackage(CFrameworkContext* pContext, const char* pszPath, std::uint32_t nMode,
                        std::int32_t nShareMode);
// Opens the registered packages and starts the scheduler thread with the
// given stack size; refused as AddResourcePackage is.
bool OpenResourcePackages(CFrameworkContext* pContext, std::uint32_t nSchedulerStackBytes);

} // namespace pelk
