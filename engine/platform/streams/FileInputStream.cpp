#include "engine/platform/streams/FileInputStream.h"

#include "engine/platform/context/EngineContext.h"
#include "engine/platform/files/FileService.h"

#include <algorithm>
#include <limits>

namespace vexa {

FileService* GetEngineFileService()
{
    const EngineContext* const pContext = GetEngineContext();
    return pContext ? pContext->GetFileService() : nullptr;
}

bool FileInputStream::Open(const char* pszPath, std::uint32_t nMode, std::int32_t nPriority,
                           const void* pReserved)
{
    Close();
    FileService* const pService = GetEngineFileService();
    if (!pService) return false;
    FileHandle nHandle = 0;
    if (pService->Open(pszPath, nMode | kFileAccessRead, nPriority, &nHandle, pReserved, false) != kFileOk) {
        m_nHandle = 0;
        return false;
    }
    m_nHandle = nHandle;
    return true;
}

void FileInputStream::Close()
{
    if (m_nHandle == 0) return;
    if (FileService* const pService = GetEngineFileService()) pService->Close(&m_nHandle, false);
    m_nHandle = 0;
}

std::uint64_t FileInputStream::Skip(std::uint64_t nCount)
{
    FileService* const pService = GetEngineFileService();
    if (!pService || m_nHandle == 0) return 0;
    const std::uint64_t nOld = pService->Tell(m_nHandle);
    // A seek never passes the end, so a count beyond any offset is the same
    // as the largest one.
    const auto nOffset = static_cast<std::int64_t>(std::min<std::uint64_t>(
        nCount, static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())));
    std::uint64_t nNew = 0;
    if (pService->Seek(m_nHandle, nOffset, 1, &nNew, false) != kFileOk) return 0;
    return nNew > nOld ? nNew - nOld : 0;
}

bool FileInputStream::ReadByte(std::uint8_t& nByte)
{
    FileService* const pService = GetEngineFileService();
    if (!pService || m_nHandle == 0) return false;
    std::uint64_t nRead = 0;
    if (pService->Read(m_nHandle, &nByte, 1, &nRead, false) != kFileOk) return false;
    return nRead != 0;
}

std::uint64_t FileInputStream::Read(void* pBuffer, std::uint64_t nOffset, std::uint64_t nCount)
{
    FileService* const pService = GetEngineFileService();
    if (!pService || m_nHandle == 0 || pBuffer == nullptr) return 0;
    std::uint64_t nRead = 0;
    if (pService->Read(m_nHandle, static_cast<std::uint8_t*>(pBuffer) + nOffset, nCount, &nRead, false) !=
        kFileOk)
        return 0;
    return nRead;
}

std::uint64_t FileInputStream::GetSize() const
{
    FileService* const pService = GetEngineFileService();
    return pService && m_nHandle != 0 ? pService->GetSize(m_nHandle) : 0;
}

} // namespace vexa
