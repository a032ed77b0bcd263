#pragma once
// A fixed script of allocation steps that the allocator benchmarks replay:
// each step names the live-block slot to free and the size of the block
// allocated in its place, drawn once from a seeded generator so that every
// allocator meets the same sequence.

#include <array>
#include <cstddef>
#include <random>

template <std::size_t LiveBlocks, std::size_t Steps> struct SAllocationScript {
    static constexpr std::size_t kLiveBlocks = LiveBlocks;
    static constexpr std::size_t kSteps = Steps;
    std::array<std::size_t, Steps> m_slots{};
    std::array<std::size_t, Steps> m_sizes{};

    // Sizes of nMinSize to nMinSize + nSizeRange - 1 bytes.
    static SAllocationScript Make(unsigned nSeed, std::size_t nMinSize, std::size_t nSizeRange)
    {
        SAllocationScript script;
        std::mt19937 random(nSeed);
        for (std::size_t i = 0; i < Steps; ++i) {
            script.m_slots[i] = random() % LiveBlocks;
            script.m_sizes[i] = nMinSize + random() % nSizeRange;
        }
        return script;
    }
};
