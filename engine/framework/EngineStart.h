#pragma once
// The engine as a program starts it: the process's engine context on an
// allocator of its own, with a file service of the configuration the caller
// gives (its current directory is the process's current folder when it
// starts), fronted by a framework context that becomes the process's one.
// The game, the demo data writer, the tests and the benchmarks all start
// their engine through it; each passes the file-service configuration it
// runs with (the game: vexa::MakeApplicationFileServiceConfig()).
//
// Stop (or destruction) takes it down in the reverse order: the process's
// framework context is cleared, then the engine context is released.
// Not thread-safe: one thread starts and stops it.

#include "engine/framework/FrameworkContext.h"
#include "engine/platform/context/EngineContext.h"
#include "engine/platform/files/FileService.h"
#include "engine/platform/memory/LockedAllocators.h"

#include <cstddef>
#include <memory>

namespace pelk {

// Room for the engine context and the tables of the application's file
// service with its 36 handles.
inline constexpr std::size_t kEngineStartAllocatorBytes = 4 << 20;

class CEngineStart {
public:
    CEngineStart();
    ~CEngineStart();
    CEngineStart(const CEngineStart&) = delete;
    CEngineStart& operator=(const CEngineStart&) = delete;

    // True at once when already started. False when the allocator, the
    // context or its file service cannot be had; nothing is left started
    // then.
    bool Start(const vexa::FileServiceConfig& config, std::size_t nAllocatorBytes = kEngineStartAllocatorBytes);
    // True when the engine context is gone (or nothing was started); false
    // when another holder still keeps a reference to it.
    bool Stop();

    bool IsStarted() const { return m_pEngineContext != nullptr; }
    vexa::EngineContext* GetEngineContext() const { return m_pEngineContext; }
    // The engine's file service; null until started.
    vexa::FileService* GetFileService() const;

private:
    vexa::CContextLockedMallocAllocator m_allocator;
    vexa::EngineContext* m_pEngineContext = nullptr;
    std::unique_ptr<CFrameworkContext> m_pFramework;
};

} // namespace pelk
