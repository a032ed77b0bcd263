#include "game/services/random/Random.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>

namespace {

constexpr std::uint32_t kStirMultiplier = 110351541u;
constexpr std::uint32_t kStirSubtrahend = 688214199u;
constexpr std::uint32_t kStepMultiplier = 1103515245u;
constexpr std::uint32_t kStepIncrement = 12345u;

// Relaxed: the game draws from one thread at a time; the atomic only keeps a
// stray draw from another thread defined.
std::atomic<std::int32_t> g_nRandomSeed{1};
std::atomic<RandomWorldStateQuery> g_pWorldStateQuery{nullptr};

constexpr std::uint32_t RotateHalves(std::uint32_t nValue)
{
    return (nValue << 16) | (nValue >> 16);
}

// The forced results of the test hook: a ring under its own lock; the count
// is read first without it so that unforced draws take no lock.
struct SForcedResults {
    std::mutex m_lock;
    std::array<std::int32_t, kMaxForcedRandomResults> m_values{};
    int m_nFirst = 0;
    std::atomic<int> m_nCount{0};
};

SForcedResults& ForcedResults()
{
    static SForcedResults s_results;
    return s_results;
}

// Takes the oldest forced result into nValue; false when none is queued.
bool TakeForcedResult(std::int32_t& nValue)
{
    SForcedResults& forced = ForcedResults();
    if (forced.m_nCount.load(std::memory_order_acquire) == 0) return false;
    std::lock_guard lock(forced.m_lock);
    const int nCount = forced.m_nCount.load(std::memory_order_relaxed);
    if (nCount == 0) return false;
    nValue = forced.m_values[static_cast<std::size_t>(forced.m_nFirst)];
    forced.m_nFirst = (forced.m_nFirst + 1) % kMaxForcedRandomResults;
    forced.m_nCount.store(nCount - 1, std::memory_order_release);
    return true;
}

// The draw of 0..n-1 (n >= 2), or the forced result clamped into that range.
std::int32_t ForcedOr(std::int32_t n, std::int32_t nDrawn)
{
    std::int32_t nForced = 0;
    if (!TakeForcedResult(nForced)) return nDrawn;
    return std::clamp(nForced, 0, n - 1);
}

std::int32_t DrawBelow(std::int32_t n, std::int32_t nSeed)
{
    return (nSeed & 0x7FFFFFFF) % n;
}

// Floor of the square root of a > 0: start from a power of two at or above
// the root, then Newton steps while they decrease.
std::int64_t PositiveRoot(std::int64_t a)
{
    std::int64_t r = 1;
    std::int64_t b = a;
    while (r < b) {
        b /= 2;
        r *= 2;
    }
    for (;;) {
        const std::int64_t nNext = (r + a / r) / 2;
        if (nNext >= r) return r;
        r = nNext;
    }
}

} // namespace

std::int32_t RandomStep(std::int32_t nSeed)
{
    auto s = static_cast<std::uint32_t>(nSeed);
    const std::uint32_t nStirs = (s & 15u) + 1;
    for (std::uint32_t i = 0; i < nStirs; ++i) s = RotateHalves(s * kStirMultiplier - kStirSubtrahend);
    s = RotateHalves(s * kStepMultiplier + kStepIncrement);
    return static_cast<std::int32_t>(s);
}

std::int32_t RandomBelow(std::int32_t n)
{
    if (n < 2) return 0;
    const std::int32_t nSeed = RandomStep(g_nRandomSeed.load(std::memory_order_relaxed));
    g_nRandomSeed.store(nSeed, std::memory_order_relaxed);
    return ForcedOr(n, DrawBelow(n, nSeed));
}

bool RollPercent(std::int32_t nPercent)
{
    const std::int32_t nSeed = RandomStep(g_nRandomSeed.load(std::memory_order_relaxed));
    g_nRandomSeed.store(nSeed, std::memory_order_relaxed);
    return ForcedOr(100, DrawBelow(100, nSeed)) < nPercent;
}

std::int32_t RandomBelowSeeded(std::int32_t n, std::int32_t nDivisor, std::int32_t a, std::int32_t b,
                               std::int32_t c, std::int32_t d)
{
    if (n < 2) return 0;
    std::uint32_t s = static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b) +
                      static_cast<std::uint32_t>(c) + static_cast<std::uint32_t>(d);
    SRandomWorldState world;
    const RandomWorldStateQuery pQuery = g_pWorldStateQuery.load(std::memory_order_acquire);
    if (pQuery && pQuery(&world)) {
        // The division truncates toward zero, as C++ division does.
        const std::int32_t nPeriods = world.m_nElapsedDays / std::max(nDivisor, 1);
        s += static_cast<std::uint32_t>(world.m_nSeedValue) + static_cast<std::uint32_t>(nPeriods);
    }
    return ForcedOr(n, DrawBelow(n, RandomStep(static_cast<std::int32_t>(s))));
}

std::int32_t RandomBelowWithSeed(std::int32_t n, std::int32_t nSeed)
{
    if (n < 2) return 0;
    return ForcedOr(n, DrawBelow(n, RandomStep(nSeed)));
}

std::int32_t GetRandomSeed()
{
    return g_nRandomSeed.load(std::memory_order_relaxed);
}

void SetRandomSeed(std::int32_t nSeed)
{
    g_nRandomSeed.store(nSeed, std::memory_order_relaxed);
}

RandomWorldStateQuery SetRandomWorldStateQuery(RandomWorldStateQuery pQuery)
{
    return g_pWorldStateQuery.exchange(pQuery, std::memory_order_acq_rel);
}

bool QueueForcedRandomResult(std::int32_t nValue)
{
    SForcedResults& forced = ForcedResults();
    std::lock_guard lock(forced.m_lock);
    const int nCount = forced.m_nCount.load(std::memory_order_relaxed);
    if (nCount >= kMaxForcedRandomResults) return false;
    forced.m_values[static_cast<std::size_t>((forced.m_nFirst + nCount) % kMaxForcedRandomResults)] = nValue;
    forced.m_nCount.store(nCount + 1, std::memory_order_release);
    return true;
}

void ClearForcedRandomResults()
{
    SForcedResults& forced = ForcedResults();
    std::lock_guard lock(forced.m_lock);
    forced.m_nFirst = 0;
    forced.m_nCount.store(0, std::memory_order_release);
}

int CountForcedRandomResults()
{
    return ForcedResults().m_nCount.load(std::memory_order_acquire);
}

std::int32_t IntegerSquareRoot(std::int32_t a)
{
    // On 64 bits, so that -a is defined for INT_MIN as well.
    const std::int64_t nValue = a;
    if (nValue > 0) return static_cast<std::int32_t>(PositiveRoot(nValue));
    if (nValue < 0) return static_cast<std::int32_t>(-PositiveRoot(-nValue));
    return 0;
}
