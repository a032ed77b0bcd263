#include "game/services/data/GameFileRead.h"

#include "game/services/baselib/GameFile.h"

#include <limits>
#include <string>

namespace datafiles {

EGameFileRead ReadGameFile(std::string_view path, std::uint64_t nOffset, std::uint64_t nSize, bool bWholeFile,
                           const GameFileBufferProvider& provideBuffer, SGameFileBytes& out)
{
    out = SGameFileBytes{};
    baselib::CFile file;
    if (!file.OpenString(std::string(path), baselib::kFileOpenRead)) return EGameFileRead::NotFound;

    constexpr std::uint64_t kLargest = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
    if (bWholeFile) {
        const std::int32_t nFileSize = file.GetSize();
        if (nFileSize < 0) return EGameFileRead::NotFound;
        nOffset = 0;
        nSize = static_cast<std::uint64_t>(nFileSize);
    } else if (nOffset != 0) {
        // A seek stops at the end of the file: one that does not reach the
        // offset fails.
        if (nOffset > kLargest ||
            file.Seek(static_cast<std::int32_t>(nOffset), 0) != static_cast<std::int32_t>(nOffset))
            return EGameFileRead::BadOffset;
    }

    void* const pBuffer = provideBuffer ? provideBuffer(nSize) : nullptr;
    if (pBuffer == nullptr) return EGameFileRead::NoBuffer;
    out.m_pBuffer = pBuffer;
    out.m_nSize = nSize;
    if (nSize > std::numeric_limits<std::uint32_t>::max()) return EGameFileRead::ShortRead;

    out.m_nRead = file.Read(pBuffer, static_cast<std::uint32_t>(nSize));
    file.Close();
    return out.m_nRead == nSize ? EGameFileRead::Ok : EGameFileRead::ShortRead;
}

} // namespace datafiles
