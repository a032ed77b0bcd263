#include "game/services/data/GameFileRead.h"

#include "host/Drives.h"
#include "host/File.h"

#include <string>

namespace datafiles {

// pending: baselib::CFile; see the header.
EGameFileRead ReadGameFile(std::string_view path, std::uint64_t nOffset, std::uint64_t nSize, bool bWholeFile,
                           const GameFileBufferProvider& provideBuffer, SGameFileBytes& out)
{
    out = SGameFileBytes{};
    host::CFile file;
    if (!file.Open(path, host::kAccessRead, host::kShareRead, host::EFileDisposition::OpenExisting)) {
        std::string realPath;
        if (!host::ResolveCaseInsensitive(path, realPath)) return EGameFileRead::NotFound;
        if (!file.Open(realPath, host::kAccessRead, host::kShareRead, host::EFileDisposition::OpenExisting)) {
            return EGameFileRead::NotFound;
        }
    }

    std::uint64_t nFileSize = 0;
    if (!file.GetSize(nFileSize)) return EGameFileRead::NotFound;
    if (bWholeFile) {
        nOffset = 0;
        nSize = nFileSize;
    } else if (nOffset > nFileSize) {
        // A seek that cannot reach the offset.
        return EGameFileRead::BadOffset;
    }

    void* const pBuffer = provideBuffer ? provideBuffer(nSize) : nullptr;
    if (pBuffer == nullptr) return EGameFileRead::NoBuffer;
    out.m_pBuffer = pBuffer;
    out.m_nSize = nSize;

    std::size_t nDone = 0;
    const bool bRead = nSize == 0 || file.ReadAt(nOffset, pBuffer, static_cast<std::size_t>(nSize), &nDone);
    out.m_nRead = nDone;
    file.Close();
    return bRead && nDone == nSize ? EGameFileRead::Ok : EGameFileRead::ShortRead;
}

} // namespace datafiles
