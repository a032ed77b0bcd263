#pragma once
// The behaviour-tree system for the benchmarks: an engine context without a
// file service and the system with the game's twelve memory classes, a
// random source that answers 1 and conditions that all hold, for the life
// of the benchmark program.

#include "engine/platform/context/EngineContext.h"
#include "engine/platform/memory/LockedAllocators.h"
#include "game/ai/bt/BehaviorTreeSystem.h"

#include <cstdlib>
#include <cstring>

namespace benchsupport {

inline void StartBehaviorTreeSystem()
{
    static const bool bStarted = [] {
        static vexa::CContextLockedMallocAllocator allocator;
        if (!allocator.Init(std::size_t{256} << 20, 4)) std::abort();
        static constexpr vexa::SEngineContextParams kNoFileService{};
        if (!vexa::AcquireEngineContext(&allocator, &kNoFileService)) std::abort();
        vexa::BehaviorTreeSystemSettings settings;
        settings.m_pRandom = [](vexa::BehaviorTreeSystem*) -> std::uint32_t { return 1; };
        settings.m_pEvaluateCondition = [](std::int32_t, std::uint8_t, vexa::BehaviorTreeInstance*, void*,
                                           const std::int32_t*, std::int32_t) { return true; };
        std::memcpy(settings.m_classes, vexa::kGameBehaviorTreeClasses, sizeof vexa::kGameBehaviorTreeClasses);
        settings.m_nClassCount = static_cast<std::int32_t>(std::size(vexa::kGameBehaviorTreeClasses));
        settings.m_bOverflow = true;
        return vexa::GetBehaviorTreeAllocator().Init(settings);
    }();
    if (!bStarted) std::abort();
}

} // namespace benchsupport
