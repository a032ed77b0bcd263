#pragma once
// Twenty rotating 2048-byte text buffers for the formatting sites that hand
// back a short text without allocating (full names, labels, converted
// paths). A buffer stays valid until 19 further buffers have been taken, by
// any thread; a caller that needs the text longer copies it.
//
//   char* pszName = TakeTempStringBuffer(GetTempStringPool());
//   std::snprintf(pszName, kTempStringBufferBytes, "%s%s", pszFamily, pszGiven);

#include "game/services/baselib/CriticalSection.h"

#include <cstddef>
#include <cstdint>

inline constexpr std::size_t kTempStringBufferCount = 20;
inline constexpr std::size_t kTempStringBufferBytes = 2048;

class TempStringPool {
public:
    TempStringPool();
    ~TempStringPool() = default;
    TempStringPool(const TempStringPool&) = delete;
    TempStringPool& operator=(const TempStringPool&) = delete;

    // The next buffer in turn (1, 2 ... 19, 0, 1 ...), filled with zero bytes.
    // Concurrent takers never get the same buffer within one round of 20.
    char* Take();

    // The buffer with the given number (0..19), for tests and diagnostics;
    // null for any other number.
    const char* GetBuffer(std::size_t nIndex) const;
    // The number of the buffer handed out last (0 at start).
    std::int32_t GetIndex() const;

private:
    host::CCriticalSection& Lock() const { return m_lock.Get() ? *m_lock.Get() : m_fallbackLock; }

    std::int32_t m_nIndex = 0;
    char m_buffers[kTempStringBufferCount][kTempStringBufferBytes] = {};
    baselib::CCriticalSection m_lock;
    // Used only when the global heap could not supply m_lock's section.
    mutable host::CCriticalSection m_fallbackLock;
};

// The process's pool, built on the first call (thread-safe) and destroyed at
// process exit.
TempStringPool& GetTempStringPool();

inline char* TakeTempStringBuffer(TempStringPool& pool)
{
    return pool.Take();
}
