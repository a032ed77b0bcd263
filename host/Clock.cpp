#include "host/Clock.h"

#include <ctime>

namespace host {

std::int64_t QueryCounter()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * kCounterFrequency + now.tv_nsec;
}

std::uint32_t QueryMilliseconds()
{
    return static_cast<std::uint32_t>(QueryCounter() / 1'000'000);
}

} // namespace host
