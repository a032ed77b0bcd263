#pragma once
// The single place where the data-file loader reads a file of the game's
// folder. Game paths are relative to the current folder (the program's
// folder) with forward slashes, such as "0000/Map.bin".

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace datafiles {

enum class EGameFileRead {
    Ok,
    NotFound,   // the file cannot be opened (missing, a folder, no access)
    BadOffset,  // the offset lies beyond the end of the file
    NoBuffer,   // the buffer provider gave no buffer for that many bytes
    ShortRead,  // fewer bytes than asked could be read
};

struct SGameFileBytes {
    void* m_pBuffer = nullptr;  // the provider's buffer (null unless it gave one)
    std::uint64_t m_nSize = 0;  // the bytes asked for
    std::uint64_t m_nRead = 0;  // the bytes really read
};

// Asked for a buffer of the given size once the size is known; null refuses.
using GameFileBufferProvider = std::function<void*(std::uint64_t nSize)>;

// Opens `path` for reading through the game's file object (baselib::CFile,
// so the file service finds a name whose letter case differs on disk, as a
// player's copy of the data files may) and reads from it into the buffer the
// provider gives: with bWholeFile every byte of the file, else nSize bytes
// from nOffset. `out` receives the buffer and the counts whenever a buffer
// was given, also on a short read. Files, offsets and sizes are 32-bit, as
// the file object's are: anything larger fails.
EGameFileRead ReadGameFile(std::string_view path, std::uint64_t nOffset, std::uint64_t nSize, bool bWholeFile,
                           const GameFileBufferProvider& provideBuffer, SGameFileBytes& out);

} // namespace datafiles
