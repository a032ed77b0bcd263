#include "engine/platform/streams/MemoryStream.h"

#include <algorithm>
#include <cstring>

namespace vexa {

bool CMemoryInputStream::Open(const void* pData, std::uint64_t nOffset, std::uint64_t nSize)
{
    return m_window.Open(static_cast<const std::uint8_t*>(pData), nOffset, nSize);
}

void CMemoryInputStream::Close()
{
    m_window.Close();
}

std::uint64_t CMemoryInputStream::Skip(std::uint64_t nCount)
{
    const std::uint64_t nSkipped = std::min(nCount, m_window.Remaining());
    m_window.m_nPosition += nSkipped;
    return nSkipped;
}

bool CMemoryInputStream::ReadByte(std::uint8_t& nByte)
{
    if (m_window.m_nPosition >= m_window.m_nSize) return false;
    nByte = m_window.m_pData[m_window.m_nPosition++];
    return true;
}

std::uint64_t CMemoryInputStream::Read(void* pBuffer, std::uint64_t nOffset, std::uint64_t nCount)
{
    const std::uint64_t nRead = std::min(nCount, m_window.Remaining());
    if (nRead == 0 || pBuffer == nullptr) return 0;
    std::memcpy(static_cast<std::uint8_t*>(pBuffer) + nOffset, m_window.m_pData + m_window.m_nPosition,
                nRead);
    m_window.m_nPosition += nRead;
    return nRead;
}

std::uint64_t CMemoryInputStream::SetPosition(std::uint64_t nPosition)
{
    m_window.m_nPosition = std::min(nPosition, m_window.m_nSize);
    return m_window.m_nPosition;
}

bool CMemoryOutputStream::Open(void* pData, std::uint64_t nOffset, std::uint64_t nCapacity)
{
    return m_window.Open(static_cast<std::uint8_t*>(pData), nOffset, nCapacity);
}

void CMemoryOutputStream::Close()
{
    m_window.Close();
}

bool CMemoryOutputStream::WriteByte(std::uint8_t nByte)
{
    if (m_window.m_nPosition >= m_window.m_nSize) return false;
    m_window.m_pData[m_window.m_nPosition++] = nByte;
    return true;
}

std::uint64_t CMemoryOutputStream::Write(const void* pBuffer, std::uint64_t nOffset, std::uint64_t nCount)
{
    const std::uint64_t nWritten = std::min(nCount, m_window.Remaining());
    if (nWritten == 0 || pBuffer == nullptr) return 0;
    std::memcpy(m_window.m_pData + m_window.m_nPosition, static_cast<const std::uint8_t*>(pBuffer) + nOffset,
                nWritten);
    m_window.m_nPosition += nWritten;
    return nWritten;
}

} // namespace vexa
