#include "game/data/world/WorldServices.h"

#include "host/File.h"

#include <array>
#include <atomic>
#include <cstring>
#include <mutex>

namespace {

// pending: the random numbers service keeps the seed; it starts at 1.
std::atomic<std::int32_t> g_nRandomSeed{1};

// The experience tables are a few kilobytes; anything near this is no such
// file.
constexpr std::uint64_t kMaxExperienceFileSize = 0x1000000;

// pending: the temporary text pool of the text service.
constexpr std::size_t kTextBufferCount = 20;

struct STextPool {
    std::mutex m_mutex;
    std::size_t m_nIndex = 0;
    std::array<std::array<char, kTextBufferSize>, kTextBufferCount> m_buffers{};
};

STextPool& GetTextPool()
{
    static STextPool s_pool;
    return s_pool;
}

} // namespace

std::int32_t GetGlobalRandomSeed()
{
    return g_nRandomSeed.load(std::memory_order_relaxed);
}

void SetGlobalRandomSeed(std::int32_t nSeed)
{
    g_nRandomSeed.store(nSeed, std::memory_order_relaxed);
}

char* TakeTextBuffer()
{
    STextPool& pool = GetTextPool();
    std::lock_guard lock(pool.m_mutex);
    pool.m_nIndex = (pool.m_nIndex + 1) % kTextBufferCount;
    char* const pBuffer = pool.m_buffers[pool.m_nIndex].data();
    std::memset(pBuffer, 0, kTextBufferSize);
    return pBuffer;
}

void RecheckPersonCountAchievement()
{
    // pending: the achievement book; nothing to check until it exists.
}

bool LoadExperienceDataFile(std::vector<std::uint8_t>& bytes)
{
    // pending: the data-file loader reads through the game's file class into
    // the shared scratch buffer; until then the file is read directly from
    // the program's current folder.
    host::CFile file;
    if (!file.Open("0000/experience_data.bin", host::kAccessRead, host::kShareRead,
                   host::EFileDisposition::OpenExisting))
        return false;
    std::uint64_t nSize = 0;
    if (!file.GetSize(nSize) || nSize > kMaxExperienceFileSize) return false;
    bytes.resize(static_cast<std::size_t>(nSize));
    std::size_t nRead = 0;
    return file.ReadAt(0, bytes.data(), bytes.size(), &nRead) && nRead == bytes.size();
}
