#pragma once
// A running engine for the benchmarks of game code that reads or writes
// files: an engine context with the application's file service, fronted by a
// framework context, for the life of the benchmark program.

#include "engine/framework/FrameworkContext.h"
#include "engine/platform/context/EngineContext.h"
#include "engine/platform/files/FileService.h"
#include "engine/platform/memory/LockedAllocators.h"

#include <cstdlib>
#include <memory>

namespace benchsupport {

class CBenchEngine {
public:
    CBenchEngine()
    {
        if (!m_allocator.Init(8 << 20, 4)) std::abort();
        const vexa::FileServiceConfig config = vexa::MakeApplicationFileServiceConfig();
        const vexa::SEngineContextParams params{
            config.m_nFlags, config.m_nHandleCount, config.m_nExtraMounts, config.m_nWorkerPriority, 0, 0,
            nullptr};
        m_pContext = vexa::AcquireEngineContext(&m_allocator, &params);
        if (m_pContext == nullptr || m_pContext->GetFileService() == nullptr) std::abort();
        m_pFramework = std::make_unique<pelk::CFrameworkContext>(m_pContext);
        pelk::SetFrameworkContext(m_pFramework.get());
    }
    ~CBenchEngine()
    {
        pelk::SetFrameworkContext(nullptr);
        vexa::ReleaseLocked(m_pContext);
    }
    CBenchEngine(const CBenchEngine&) = delete;
    CBenchEngine& operator=(const CBenchEngine&) = delete;

private:
    vexa::CContextLockedMallocAllocator m_allocator;
    vexa::EngineContext* m_pContext = nullptr;
    std::unique_ptr<pelk::CFrameworkContext> m_pFramework;
};

// The program's engine, started on first use.
inline void StartBenchEngine()
{
    static CBenchEngine engine;
}

} // namespace benchsupport
