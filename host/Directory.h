#pragma once
// Directory search the way the game's platform offered it: a search opened on
// "folder/pattern" delivers the first matching entry at once and the others
// one by one. The file service reads file time stamps through it without
// opening the file, and lists save folders.
//
// Paths are UTF-8 POSIX paths (see File.h). The folder part is taken
// literally; only the last component is a pattern, with the platform's
// wildcard rules (MatchWildcardName). The entries "." and ".." are listed in
// every folder, the root included, when the pattern matches them ("*" and
// "*.*" do): the platform listed them too, except at a drive's root, and
// callers skip them. Entries come sorted by name (byte order) so that results
// do not depend on the file system; the platform promised no order.

#include "host/File.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct SDirectoryEntry {
    std::string m_szName; // the name alone, as stored on disk
    bool m_bDirectory = false;
    bool m_bReadOnly = false;  // owner write bit clear
    std::uint64_t m_nSize = 0; // 0 for folders
    SFileTimes m_times;
};

// True when `name` matches `pattern` by the platform's file-name wildcard
// rules, comparing ASCII letters without regard to case (other characters,
// UTF-8 ones included, must be equal):
//   '*'  matches zero or more characters;
//   '?'  matches exactly one character (a whole UTF-8 sequence);
//   a pattern ending in ".*" also matches the names the pattern without it
//        matches ("*.*" matches every name, "a.*" matches "a");
//   a pattern ending in "." also matches names without a dot that the
//        pattern without it matches ("*." matches names without extension).
bool MatchWildcardName(std::string_view name, std::string_view pattern);

class CDirectorySearch {
public:
    CDirectorySearch() = default;
    CDirectorySearch(CDirectorySearch&&) noexcept = default;
    CDirectorySearch& operator=(CDirectorySearch&&) noexcept = default;
    CDirectorySearch(const CDirectorySearch&) = delete;
    CDirectorySearch& operator=(const CDirectorySearch&) = delete;

    // Starts a search on "folder/pattern" (a pattern without '/' searches the
    // current directory) and makes the first match the current entry. Fails
    // with kErrorFileNotFound when nothing matches or the pattern is empty,
    // kErrorPathNotFound when the folder is missing or is not a folder,
    // kErrorAccessDenied when it cannot be read, kErrorInvalidName for a
    // NUL byte in the pattern. What the object held before is dropped.
    bool Open(std::string_view pattern);
    // Moves to the next entry; false with kErrorNoMoreFiles after the last
    // (the current entry then stays the last one), kErrorInvalidHandle when
    // not open.
    bool Next();
    // The current entry (an empty one while the search is not open).
    const SDirectoryEntry& Entry() const;
    bool IsOpen() const { return !m_entries.empty(); }
    void Close();

private:
    std::vector<SDirectoryEntry> m_entries; // every match, sorted by name
    std::size_t m_nIndex = 0;
};

} // namespace host
