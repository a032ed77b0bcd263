#pragma once
// The list pools the application builds at start, for the benchmarks of the
// world data: built once, on a region of their own, for the life of the
// benchmark program.

#include "engine/platform/memory/RegionMemoryAllocator.h"
#include "game/app/startup/GameSide.h"

#include <cstddef>
#include <cstdlib>
#include <memory>

namespace benchsupport {

inline void EnsureWorldListPools()
{
    static const bool s_bBuilt = [] {
        constexpr std::size_t kRegion = 64 << 20;
        static const std::unique_ptr<std::byte[]> s_region(new std::byte[kRegion]);
        static vexa::CRegionMemoryAllocator s_allocator;
        s_allocator.Init(s_region.get(), kRegion, 4, 4, 16);
        return InitializeGameListPools(&s_allocator);
    }();
    if (!s_bBuilt) std::abort();
}

} // namespace benchsupport
