#pragma once
// pending: the executor's display-list objects. The
// real command stream gives the executor its timestamp and
// pipeline-statistics query tables, its screen buffers and shaders and the
// annotation interface (CreateDisplayListObjects, slot 5, and their release
// in DestroyDisplayListObjects, slot 6). Until then slot 5 takes a
// reference on the device's default sampler and makes the screen buffers,
// and slot 6 releases them and the cached state objects.

#include <cstdint>

namespace vexa {

inline constexpr std::uint32_t kShaderStageCount = 6;      // vertex, hull, domain, geometry, pixel, compute
inline constexpr std::uint32_t kConstantBufferSlotCount = 14;

// The display-list system's sizes, as the presentation parameters carry them.
struct DisplayListConfig {
    std::uint32_t m_anSizes[10] = {1024, 16, 4194304, 262144, 32, 128, 3, 65536, 8, 1024};
    std::uint8_t m_nGpuEvents = 0;       // byte 40: mark segments with GPU events
    std::uint8_t m_nImmediateReplay = 0; // byte 41: replay on the recording thread
    std::uint8_t m_nReserved = 0;
    std::uint32_t m_nReserved2 = 0;
};

// The executor settings: render-target set count and the four state-cache
// capacities.
struct ExecutorSettings {
    std::uint32_t m_nRenderTargetSets = 32;
    std::uint32_t m_anStateCacheCapacities[4] = {100, 100, 100, 100};
};

} // namespace vexa
