#pragma once
// An engine context without a file service for the benchmarks of engine
// threads (job threads, the state workers): acquired on first use on a
// 16 MiB locked allocator, for the life of the benchmark program; null when
// it cannot be had.

#include "engine/platform/context/EngineContext.h"
#include "engine/platform/memory/LockedAllocators.h"

#include <cstddef>

namespace benchsupport {

inline vexa::EngineContext* BenchEngineContext()
{
    static vexa::EngineContext* const s_pContext = [] {
        auto* const pAllocator = new vexa::CContextLockedMallocAllocator;
        pAllocator->Init(std::size_t{16} << 20, 4);
        static constexpr vexa::SEngineContextParams kNoFileService{};
        return vexa::AcquireEngineContext(pAllocator, &kNoFileService);
    }();
    return s_pContext;
}

} // namespace benchsupport
