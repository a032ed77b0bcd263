#include "engine/framework/FrameworkStreams.h"

#include "engine/framework/FrameworkContext.h"
#include "engine/framework/ParameterValues.h"
#include "engine/platform/files/FileService.h"
#include "engine/platform/math/Crc32.h"

#include <algorithm>
#include <new>

namespace pelk {
namespace {

constexpr std::uint32_t kReadMode = 0x1;
constexpr std::uint64_t kChecksumSkipChunk = 1024;
constexpr std::uint64_t kChecksumDrainStep = 0x4000;

vexa::FileService* ServiceOf(CFrameworkContext* pContext)
{
    return pContext ? pContext->GetFileService() : nullptr;
}

} // namespace

// ---- FileRegionStream ----------------------------------------------------------

void FileRegionStream::Close()
{
    if (m_nHandle != 0) {
        if (vexa::FileService* pService = ServiceOf(m_pContext)) pService->Close(&m_nHandle, false);
    }
    m_nHandle = 0;
    m_pContext = nullptr;
}

std::uint64_t FileRegionStream::Skip(std::uint64_t nCount)
{
    vexa::FileService* const pService = ServiceOf(m_pContext);
    if (m_nHandle == 0 || !pService) return 0;
    const std::uint64_t nBefore = pService->Tell(m_nHandle);
    std::uint64_t nAfter = 0;
    if (pService->Seek(m_nHandle, static_cast<std::int64_t>(nCount), 1, &nAfter, false) != 0 ||
        nAfter < nBefore)
        return 0;
    return nAfter - nBefore;
}

bool FileRegionStream::ReadByte(std::uint8_t& nByte)
{
    return Read(&nByte, 0, 1) == 1;
}

std::uint64_t FileRegionStream::Read(void* pBuffer, std::uint64_t nOffset, std::uint64_t nCount)
{
    vexa::FileService* const pService = ServiceOf(m_pContext);
    if (m_nHandle == 0 || !pService || nCount == 0) return 0;
    std::uint64_t nRead = 0;
    if (pService->Read(m_nHandle, static_cast<std::uint8_t*>(pBuffer) + nOffset, nCount, &nRead, false) != 0)
        return 0;
    return nRead;
}

vexa::FileHandle OpenFileOnDevices(vexa::FileService& service, const char* pszPath, std::uint32_t nMode,
                                   std::int32_t nPriority, void* pSecondDevice)
{
    vexa::FileHandle nHandle = 0;
    if (service.Open(pszPath, nMode, nPriority, &nHandle, nullptr, false) == 0 && nHandle != 0) return nHandle;
    nHandle = 0;
    if (pSecondDevice &&
        service.OpenOnDevice(pszPath, nMode, nPriority, static_cast<vexa::FileMount*>(pSecondDevice), &nHandle,
                             false) == 0 &&
        nHandle != 0)
        return nHandle;
    return 0;
}

bool OpenFileByPath(FileRegionStream& stream, CFrameworkContext* pContext, const char* pszPath,
                    std::uint32_t nMode, std::int32_t nPriority)
{
    stream.Close();
    vexa::FileService* const pService = ServiceOf(pContext);
    if (!pService || !pszPath) return false;
    const vexa::FileHandle nHandle =
        OpenFileOnDevices(*pService, pszPath, nMode | kReadMode, nPriority, pContext->Resources().m_pSecondDevice);
    if (nHandle == 0) return false;
    stream.m_pContext = pContext;
    stream.m_nHandle = nHandle;
    return true;
}

bool OpenFileRegion(FileRegionStream& stream, CFrameworkContext* pContext, vexa::FileHandle nFile,
                    std::uint64_t nOffset, std::uint64_t nSize, std::uint32_t nMode, std::int32_t nPriority)
{
    stream.Close();
    vexa::FileService* const pService = ServiceOf(pContext);
    if (!pService) return false;
    vexa::FileHandle nHandle = 0;
    if (pService->OpenRange(nFile, nOffset, nSize, nMode | kReadMode, nPriority, &nHandle) != 0 ||
        nHandle == 0)
        return false;
    stream.m_pContext = pContext;
    stream.m_nHandle = nHandle;
    return true;
}

// ---- LimitedStream -------------------------------------------------------------

void LimitedStream::Close()
{
    if (m_pInner) m_pInner->Close();
    m_pInner = nullptr;
    m_nRemaining = 0;
}

std::uint64_t LimitedStream::Skip(std::uint64_t nCount)
{
    if (!m_pInner) return 0;
    const std::uint64_t nSkipped = m_pInner->Skip(std::min(m_nRemaining, nCount));
    m_nRemaining -= std::min(nSkipped, m_nRemaining);
    return nSkipped;
}

bool LimitedStream::ReadByte(std::uint8_t& nByte)
{
    return Read(&nByte, 0, 1) == 1;
}

std::uint64_t LimitedStream::Read(void* pBuffer, std::uint64_t nOffset, std::uint64_t nCount)
{
    if (!m_pInner) return 0;
    const std::uint64_t nRead = m_pInner->Read(pBuffer, nOffset, std::min(m_nRemaining, nCount));
    m_nRemaining -= std::min(nRead, m_nRemaining);
    return nRead;
}

bool OpenLimited(LimitedStream& stream, vexa::IInputStream* pInner, std::uint64_t nSize)
{
    stream.Close();
    stream.m_pInner = pInner;
    stream.m_nRemaining = nSize;
    return true;
}

// ---- ChecksumStream ------------------------------------------------------------

void ChecksumStream::Close()
{
    if (!m_pInner) return;
    while (m_nBytesRead < m_nDeclaredSize) {
        if (Skip(std::min(m_nDeclaredSize - m_nBytesRead, kChecksumDrainStep)) == 0)
            break; // the inner stream ended before the declared size
    }
    m_pChecksum = nullptr;
    m_pInner->Close();
    m_pInner = nullptr;
}

std::uint64_t ChecksumStream::Skip(std::uint64_t nCount)
{
    std::uint8_t buffer[kChecksumSkipChunk];
    std::uint64_t nTotal = 0;
    while (nTotal < nCount) {
        const std::uint64_t nStep = std::min(nCount - nTotal, kChecksumSkipChunk);
        const std::uint64_t nRead = Read(buffer, 0, nStep);
        nTotal += nRead;
        if (nRead < nStep) break;
    }
    return nTotal;
}

bool ChecksumStream::ReadByte(std::uint8_t& nByte)
{
    return Read(&nByte, 0, 1) == 1;
}

std::uint64_t ChecksumStream::Read(void* pBuffer, std::uint64_t nOffset, std::uint64_t nCount)
{
    if (!m_pInner) return 0;
    const std::uint64_t nRead = m_pInner->Read(pBuffer, nOffset, nCount);
    if (m_pChecksum && nRead != 0) {
        // The CRC helper takes 32-bit lengths; a huge read is fed in parts.
        const std::uint8_t* pData = static_cast<const std::uint8_t*>(pBuffer) + nOffset;
        std::uint64_t nLeft = nRead;
        while (nLeft != 0) {
            const auto nPart = static_cast<std::uint32_t>(std::min<std::uint64_t>(nLeft, 0x40000000u));
            *m_pChecksum = vexa::ComputeCrc32(pData, nPart, *m_pChecksum);
            pData += nPart;
            nLeft -= nPart;
        }
    }
    m_nBytesRead += nRead;
    return nRead;
}

void OpenChecksummed(ChecksumStream& stream, vexa::IInputStream* pInner, std::uint64_t nDeclaredSize,
                     std::uint32_t* pChecksum)
{
    stream.Close();
    stream.m_pInner = pInner;
    stream.m_nDeclaredSize = nDeclaredSize;
    stream.m_pChecksum = pChecksum;
    stream.m_nBytesRead = 0;
}

// ---- EntryCreationStream -------------------------------------------------------

void EntryCreationStream::Close()
{
    if (m_pInner) m_pInner->Close();
    m_pContext = nullptr;
    m_pInner = nullptr;
    m_nEntryFile = 0;
    m_nPayloadOffset = 0;
    m_nCreationWord = 0;
}

std::uint64_t EntryCreationStream::Skip(std::uint64_t nCount)
{
    return m_pInner ? m_pInner->Skip(nCount) : 0;
}

bool EntryCreationStream::ReadByte(std::uint8_t& nByte)
{
    return m_pInner ? m_pInner->ReadByte(nByte) : false;
}

std::uint64_t EntryCreationStream::Read(void* pBuffer, std::uint64_t nOffset, std::uint64_t nCount)
{
    return m_pInner ? m_pInner->Read(pBuffer, nOffset, nCount) : 0;
}

std::int32_t EntryCreationStream::GetEntryFileInfo(vexa::FileInfo* pInfo) const
{
    vexa::FileService* const pService = ServiceOf(m_pContext);
    if (m_nEntryFile == 0 || !pService) return vexa::kFileErrorCannotQueue;
    return pService->GetFileInfo(m_nEntryFile, pInfo);
}

std::int32_t EntryCreationStream::OpenEntrySubRegion(vexa::FileHandle* pHandle, std::uint32_t nMode,
                                                     std::int32_t nPriority, std::uint64_t nOffset) const
{
    vexa::FileService* const pService = ServiceOf(m_pContext);
    if (m_nEntryFile == 0 || !pService) return vexa::kFileErrorCannotQueue;
    if (nOffset >= m_nCreationWord) return vexa::kFileErrorInvalidArgument;
    return pService->OpenRange(m_nEntryFile, m_nPayloadOffset + nOffset, m_nCreationWord - nOffset,
                               nMode | kReadMode, nPriority, pHandle);
}

// ---- ParameterValueStream ------------------------------------------------------

ParameterValueStream::ParameterValueStream(const CreationParameter* pEntry)
    : m_pEntry(pEntry), m_nTotal(pEntry && pEntry->m_pValue ? GetParameterValueBytes(pEntry->m_nFlags) : 0)
{
}

void ParameterValueStream::Close()
{
    m_pEntry = nullptr;
    m_nTotal = 0;
    m_nConsumed = 0;
    m_window.Close();
}

bool ParameterValueStream::Refill(std::uint64_t nPosition)
{
    if (!m_pEntry || nPosition >= m_nTotal) return false;
    const std::uint64_t nBytes = std::min<std::uint64_t>(m_nTotal - nPosition, kWindowBytes);
    std::copy_n(static_cast<const std::uint8_t*>(m_pEntry->m_pValue) + nPosition, nBytes, m_buffer);
    m_window.Open(m_buffer, 0, nBytes);
    ++m_nRefills;
    return true;
}

std::uint64_t ParameterValueStream::Skip(std::uint64_t nCount)
{
    if (!m_pEntry) return 0;
    const std::uint64_t nSkip = std::min(nCount, m_nTotal - m_nConsumed);
    // A skip past the window's end leaves it stale: the next read refills
    // at the new position.
    if (m_window.Skip(nSkip) < nSkip) m_window.Close();
    m_nConsumed += nSkip;
    return nSkip;
}

bool ParameterValueStream::ReadByte(std::uint8_t& nByte)
{
    return Read(&nByte, 0, 1) == 1;
}

std::uint64_t ParameterValueStream::Read(void* pBuffer, std::uint64_t nOffset, std::uint64_t nCount)
{
    if (!m_pEntry) return 0;
    auto* const pOut = static_cast<std::uint8_t*>(pBuffer) + nOffset;
    std::uint64_t nDelivered = 0;
    while (nDelivered < nCount) {
        nDelivered += m_window.Read(pOut, nDelivered, nCount - nDelivered);
        if (nDelivered < nCount && !Refill(m_nConsumed + nDelivered)) break;
    }
    m_nConsumed += nDelivered;
    return nDelivered;
}

EntryCreationStream* CreateEntryCreationStream(void* pObject, CFrameworkContext* pContext,
                                               vexa::IInputStream* pInner, vexa::FileHandle nEntryFile,
                                               std::uint64_t nPayloadOffset, std::uint64_t nCreationWord)
{
    return new (pObject) EntryCreationStream(pContext, pInner, nEntryFile, nPayloadOffset, nCreationWord);
}

ParameterValueStream* CreateParameterValueStream(void* pObject, const CreationParameter* pEntry)
{
    return new (pObject) ParameterValueStream(pEntry);
}

// ---- Strings ---------------------------------------------------------------------

char* ReadZeroTerminatedString(vexa::IInputStream& stream, char* pBuffer, std::uint32_t nCapacity)
{
    for (std::uint32_t i = 0; i < nCapacity; ++i) {
        std::uint8_t nByte = 0;
        if (!stream.ReadByte(nByte)) return nullptr;
        pBuffer[i] = static_cast<char>(nByte);
        if (nByte == 0) return pBuffer;
    }
    return nullptr;
}

bool ReadStreamExactly(vexa::IInputStream& stream, void* pBuffer, std::uint64_t nCount)
{
    std::uint64_t nDone = 0;
    while (nDone < nCount) {
        const std::uint64_t nRead = stream.Read(pBuffer, nDone, nCount - nDone);
        if (nRead == 0) return false;
        nDone += nRead;
    }
    return true;
}

} // namespace pelk
