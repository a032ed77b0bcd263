#include "tests/engine/platform/files/FileTestSupport.h"

#include <pthread.h>

#include <algorithm>
#include <cstring>

namespace filetest {

std::int32_t CScriptedFile::OpenCall(const char* pszName, std::uint32_t, std::uint64_t* pContext, void* pUser)
{
    CScriptedFile& self = Self(pUser);
    char threadName[16] = {};
    pthread_getname_np(pthread_self(), threadName, sizeof(threadName));
    std::lock_guard lock(self.m_mutex);
    self.Log('o', 0, std::strlen(pszName));
    self.m_nOpenThread = host::CurrentThreadId();
    self.m_szOpenThreadName = threadName;
    if (self.m_nOpenCode != 0) return self.m_nOpenCode;
    *pContext = 0x1234;
    self.m_nPosition = 0;
    return 0;
}

void CScriptedFile::CloseCall(std::uint64_t, void* pUser)
{
    CScriptedFile& self = Self(pUser);
    std::lock_guard lock(self.m_mutex);
    self.Log('c', 0, 0);
    ++self.m_nCloses;
    self.m_nCloseThread = host::CurrentThreadId();
}

std::int32_t CScriptedFile::ReadCall(std::uint64_t, void* pBuffer, std::uint64_t nCount, std::uint64_t* pRead,
                                     void* pUser)
{
    CScriptedFile& self = Self(pUser);
    int index = 0;
    {
        std::lock_guard lock(self.m_mutex);
        index = self.m_nReads++;
        self.Log('r', self.m_nPosition, nCount);
    }
    if (index == self.m_nHoldRead) {
        self.m_reached.Set();
        self.m_release.Wait();
    }
    std::lock_guard lock(self.m_mutex);
    if (self.m_nReadCode != 0) return self.m_nReadCode;
    const std::uint64_t available =
        self.m_nPosition < self.m_content.size() ? self.m_content.size() - self.m_nPosition : 0;
    const std::uint64_t n = std::min({nCount, available, self.m_nReadLimit});
    std::memcpy(pBuffer, self.m_content.data() + self.m_nPosition, n);
    self.m_nPosition += n;
    *pRead = n;
    return 0;
}

std::int32_t CScriptedFile::WriteCall(std::uint64_t, const void* pBuffer, std::uint64_t nCount,
                                      std::uint64_t* pWritten, void* pUser)
{
    CScriptedFile& self = Self(pUser);
    std::lock_guard lock(self.m_mutex);
    self.Log('w', self.m_nPosition, nCount);
    if (self.m_content.size() < self.m_nPosition + nCount) self.m_content.resize(self.m_nPosition + nCount);
    std::memcpy(self.m_content.data() + self.m_nPosition, pBuffer, nCount);
    self.m_nPosition += nCount;
    *pWritten = nCount;
    return 0;
}

std::int32_t CScriptedFile::SeekCall(std::uint64_t, std::uint64_t nOffset, std::int32_t, std::uint64_t* pNew,
                                     void* pUser)
{
    CScriptedFile& self = Self(pUser);
    std::lock_guard lock(self.m_mutex);
    self.Log('s', nOffset, 0);
    if (self.m_nSeekCode != 0) return self.m_nSeekCode;
    self.m_nPosition = nOffset + static_cast<std::uint64_t>(self.m_nSeekSkew);
    *pNew = self.m_nPosition;
    return 0;
}

std::int32_t CScriptedFile::GetSizeCall(std::uint64_t, std::uint64_t* pSize, void* pUser)
{
    CScriptedFile& self = Self(pUser);
    std::lock_guard lock(self.m_mutex);
    *pSize = self.m_content.size();
    return 0;
}

std::int32_t CScriptedFile::GetTimesCall(std::uint64_t, vexa::FileDateTime* pCreation, vexa::FileDateTime* pWrite,
                                         vexa::FileDateTime* pAccess, void* pUser)
{
    CScriptedFile& self = Self(pUser);
    std::lock_guard lock(self.m_mutex);
    if (self.m_nGetTimesCode != 0) return self.m_nGetTimesCode;
    const vexa::FileDateTime stamp{2005, 6, 7, 8, 9, 10, 0};
    if (pCreation != nullptr) *pCreation = stamp;
    if (pWrite != nullptr) *pWrite = stamp;
    if (pAccess != nullptr) *pAccess = stamp;
    return 0;
}

std::int32_t CScriptedFile::FlushCall(std::uint64_t, void* pUser)
{
    CScriptedFile& self = Self(pUser);
    std::lock_guard lock(self.m_mutex);
    self.Log('f', 0, 0);
    return 0;
}

} // namespace filetest
