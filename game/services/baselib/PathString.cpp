#include "game/services/baselib/PathString.h"

#include "host/KnownFolders.h"

#include <cstddef>

namespace {

// The length of the character at nPos: 2 for a lead byte followed by a
// trail byte, else 1 (a lead byte at the very end stands alone).
std::size_t CharacterLength(const std::string& text, std::size_t nPos)
{
    return IsCp932LeadByte(static_cast<unsigned char>(text[nPos])) && nPos + 1 < text.size() ? 2 : 1;
}

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

} // namespace

namespace PathString {

void AssignModuleDirectory(std::string& path)
{
    path = host::ProgramFolder().string();
    if (!path.empty() && path.back() != '/') path += '/';
}

void EnsureTrailingSlash(std::string& path)
{
    // The start of the last character, found by stepping from the front.
    std::size_t nLast = 0;
    std::size_t nLastLength = 0;
    for (std::size_t nPos = 0; nPos < path.size(); nPos += nLastLength) {
        nLast = nPos;
        nLastLength = CharacterLength(path, nPos);
    }
    if (nLastLength == 1 && IsSeparator(path[nLast])) return;
    path += '/';
}

void UseForwardSlashes(std::string& path)
{
    for (std::size_t nPos = 0; nPos < path.size();) {
        const std::size_t nLength = CharacterLength(path, nPos);
        if (nLength == 1 && path[nPos] == '\\') path[nPos] = '/';
        nPos += nLength;
    }
}

} // namespace PathString
