#pragma once
// Helpers that edit a path string in place. Game paths are CP932 text: the
// helpers step over the string character by character, so the trail byte of
// a double-byte character (which may be 0x5C, the backslash) is never taken
// for a separator.

#include <string>

namespace PathString {

// The string becomes the folder of the running program with a trailing
// separator ("/opt/gorv/"); empty when the folder cannot be found.
void AssignModuleDirectory(std::string& path);

// Appends "/" unless the last character is '/' or '\' (an empty string
// becomes "/").
void EnsureTrailingSlash(std::string& path);

// Turns every backslash that is a character of its own into '/'. Any length.
void UseForwardSlashes(std::string& path);

} // namespace PathString

// Whether a byte starts a double-byte character in CP932.
constexpr bool IsCp932LeadByte(unsigned char nByte)
{
    return (nByte >= 0x81 && nByte <= 0x9F) || (nByte >= 0xE0 && nByte <= 0xFC);
}
