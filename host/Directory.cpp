#include "host/Directory.h"

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace host {
namespace {

constexpr char32_t kAnyRun = U'*';
constexpr char32_t kAnyOne = U'?';
// Bytes that do not start a valid UTF-8 sequence become their own character
// in this range, so they match only themselves.
constexpr char32_t kRawByteBase = 0x110000;

// Length of the UTF-8 sequence at text[at], 0 when it is not a valid one.
std::size_t SequenceLength(std::string_view text, std::size_t at, char32_t& codePoint)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        codePoint = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        codePoint = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        codePoint = lead & 0x07;
    } else {
        return 0;
    }
    if (at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) return 0;
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    return length;
}

// The text as characters, ASCII letters folded to lower case.
std::u32string ToCharacters(std::string_view text)
{
    std::u32string characters;
    characters.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        char32_t codePoint = 0;
        const std::size_t length = SequenceLength(text, at, codePoint);
        if (length == 0) {
            characters.push_back(kRawByteBase + static_cast<unsigned char>(text[at]));
            ++at;
            continue;
        }
        if (codePoint >= U'A' && codePoint <= U'Z') codePoint += U'a' - U'A';
        characters.push_back(codePoint);
        at += length;
    }
    return characters;
}

// '*' and '?' matching; a '*' that fails to extend its run is retried one
// character further (the classic linear backtracking over the last star).
bool MatchGlob(const std::u32string& name, const std::u32string& pattern)
{
    std::size_t n = 0;
    std::size_t p = 0;
    std::size_t star = std::u32string::npos;
    std::size_t starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == kAnyRun) {
            star = p++;
            starName = n;
        } else if (p < pattern.size() && (pattern[p] == kAnyOne || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (star != std::u32string::npos) {
            p = star + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == kAnyRun) ++p;
    return p == pattern.size();
}

bool MatchCharacters(const std::u32string& name, const std::u32string& pattern)
{
    if (MatchGlob(name, pattern)) return true;
    const std::size_t size = pattern.size();
    if (size >= 2 && pattern[size - 2] == U'.' && pattern[size - 1] == kAnyRun) {
        return MatchCharacters(name, pattern.substr(0, size - 2));
    }
    if (size >= 1 && pattern[size - 1] == U'.') {
        return name.find(U'.') == std::u32string::npos && MatchCharacters(name, pattern.substr(0, size - 1));
    }
    return false;
}

bool Fail(std::uint32_t error)
{
    SetLastError(error);
    return false;
}

struct SDirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

} // namespace

bool MatchWildcardName(std::string_view name, std::string_view pattern)
{
    if (name.empty() || pattern.empty()) return false;
    return MatchCharacters(ToCharacters(name), ToCharacters(pattern));
}

bool CDirectorySearch::Open(std::string_view pattern)
{
    Close();
    if (pattern.find('\0') != std::string_view::npos) return Fail(kErrorInvalidName);
    const std::size_t slash = pattern.rfind('/');
    std::string folder;
    std::string_view namePattern = pattern;
    if (slash == std::string_view::npos) {
        folder = ".";
    } else {
        folder.assign(slash == 0 ? std::string_view("/") : pattern.substr(0, slash));
        namePattern = pattern.substr(slash + 1);
    }
    if (namePattern.empty()) return Fail(kErrorFileNotFound);

    const std::unique_ptr<DIR, SDirCloser> dir(::opendir(folder.c_str()));
    if (!dir) {
        // Whatever is missing, it is on the folder's path.
        if (errno == ENOENT || errno == ENOTDIR) return Fail(kErrorPathNotFound);
        return Fail(MapErrno(errno));
    }
    const std::u32string patternCharacters = ToCharacters(namePattern);
    const std::string prefix = folder == "/" ? folder : folder + "/";
    const std::uint32_t savedError = GetLastError();
    std::vector<SDirectoryEntry> entries;
    for (;;) {
        errno = 0;
        const dirent* const item = ::readdir(dir.get());
        if (item == nullptr) {
            if (errno != 0) return Fail(MapErrno(errno));
            break;
        }
        const std::string_view name = item->d_name;
        if (!MatchCharacters(ToCharacters(name), patternCharacters)) continue;
        const std::string path = prefix + std::string(name);
        SFileAttributes attributes;
        // A link whose target is gone is listed as the link itself; an entry
        // removed since the folder was read is left out.
        if (!GetFileAttributes(path, attributes) && !GetFileAttributes(path, attributes, false)) continue;
        SDirectoryEntry& entry = entries.emplace_back();
        entry.m_szName = name;
        entry.m_bDirectory = attributes.m_bDirectory;
        entry.m_bReadOnly = attributes.m_bReadOnly;
        entry.m_nSize = attributes.m_nSize;
        entry.m_times = attributes.m_times;
    }
    SetLastError(savedError);
    if (entries.empty()) return Fail(kErrorFileNotFound);
    std::sort(entries.begin(), entries.end(),
              [](const SDirectoryEntry& a, const SDirectoryEntry& b) { return a.m_szName < b.m_szName; });
    m_entries = std::move(entries);
    m_nIndex = 0;
    return true;
}

bool CDirectorySearch::Next()
{
    if (!IsOpen()) return Fail(kErrorInvalidHandle);
    if (m_nIndex + 1 >= m_entries.size()) return Fail(kErrorNoMoreFiles);
    ++m_nIndex;
    return true;
}

const SDirectoryEntry& CDirectorySearch::Entry() const
{
    static const SDirectoryEntry kNoEntry;
    return IsOpen() ? m_entries[m_nIndex] : kNoEntry;
}

void CDirectorySearch::Close()
{
    m_entries.clear();
    m_nIndex = 0;
}

} // namespace host
