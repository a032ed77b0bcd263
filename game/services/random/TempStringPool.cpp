#include "game/services/random/TempStringPool.h"

#include <cstring>
#include <mutex>

TempStringPool::TempStringPool()
{
    m_lock.Create();
}

char* TempStringPool::Take()
{
    const std::lock_guard guard(Lock());
    if (++m_nIndex >= static_cast<std::int32_t>(kTempStringBufferCount)) m_nIndex = 0;
    char* const pBuffer = m_buffers[m_nIndex];
    std::memset(pBuffer, 0, kTempStringBufferBytes);
    return pBuffer;
}

const char* TempStringPool::GetBuffer(std::size_t nIndex) const
{
    return nIndex < kTempStringBufferCount ? m_buffers[nIndex] : nullptr;
}

std::int32_t TempStringPool::GetIndex() const
{
    const std::lock_guard guard(Lock());
    return m_nIndex;
}

TempStringPool& GetTempStringPool()
{
    static TempStringPool s_pool;
    return s_pool;
}
