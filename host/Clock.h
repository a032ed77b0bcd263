#pragma once
// The monotonic time counter. The engine reads a high-resolution counter and
// its frequency; here the counter is CLOCK_MONOTONIC in nanoseconds.

#include <cstdint>

namespace host {

inline constexpr std::int64_t kCounterFrequency = 1'000'000'000;

// Ticks of kCounterFrequency since an arbitrary fixed point; never goes back.
std::int64_t QueryCounter();

// Milliseconds since an arbitrary fixed point (the tick count of the engine).
std::uint32_t QueryMilliseconds();

} // namespace host
