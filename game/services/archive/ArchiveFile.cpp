#include "game/services/archive/ArchiveFile.h"

#include <cstddef>
#include <limits>

// pending: baselib::CFile::GetSize.
bool GetArchiveFileSize(const ArchiveFile& file, std::uint32_t& nSize)
{
    std::uint64_t nFileSize = 0;
    if (!file.GetSize(nFileSize) || nFileSize > std::numeric_limits<std::uint32_t>::max()) return false;
    nSize = static_cast<std::uint32_t>(nFileSize);
    return true;
}

// pending: baselib::CFile::Read followed by Seek (0, 0).
bool ReadArchiveImageFromFile(const ArchiveFile& file, void* pData, std::uint32_t nSize)
{
    std::size_t nDone = 0;
    return file.ReadAt(0, pData, nSize, &nDone) && nDone == nSize;
}

// pending: baselib::CFile::Write.
bool WriteArchiveImageToFile(const ArchiveFile& file, const void* pData, std::uint32_t nSize)
{
    std::uint64_t nEnd = 0;
    if (!file.GetSize(nEnd)) return false;
    std::size_t nDone = 0;
    return file.WriteAt(nEnd, pData, nSize, &nDone) && nDone == nSize;
}
