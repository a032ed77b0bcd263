#pragma once
// The plain-file floors the archive benchmarks compare against: a whole
// file read with fread, and a whole image written with fwrite and pushed to
// the disk, as a save is. Any failure ends the benchmark program.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace benchsupport {

// Reads the file into the buffer, which has its size.
inline void ReadFileInto(const std::string& path, std::vector<std::uint8_t>& buffer)
{
    std::FILE* const pFile = std::fopen(path.c_str(), "rb");
    if (!pFile || std::fread(buffer.data(), 1, buffer.size(), pFile) != buffer.size()) std::abort();
    std::fclose(pFile);
}

inline std::vector<std::uint8_t> ReadWholeFile(const std::string& path)
{
    std::vector<std::uint8_t> bytes(std::filesystem::file_size(path));
    ReadFileInto(path, bytes);
    return bytes;
}

inline void WriteFileSynced(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::FILE* const pFile = std::fopen(path.c_str(), "wb");
    if (!pFile || std::fwrite(bytes.data(), 1, bytes.size(), pFile) != bytes.size()) std::abort();
    std::fflush(pFile);
    ::fsync(::fileno(pFile));
    std::fclose(pFile);
}

} // namespace benchsupport
