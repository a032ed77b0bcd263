#pragma once
// What the script virtual machine (engine/script) takes from the object
// framework: the name hash that compiled programs store with every name, the
// process-wide default allocator of growable arrays built without an
// allocator of their own, the byte reader over a compiled image in memory,
// and the version check of a compiled module.
//
// All of it is safe to call from any thread except SetDefaultScriptAllocator,
// which is meant for start-up and shut-down.

#include "engine/platform/memory/MemoryAllocator.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pelk {

// The 32-bit hash of a zero-terminated name: h starts at 0; for each byte c,
// taken as a signed 8-bit value, h ^= c + 0x9e3779b9 + (h << 6) + (h >> 2),
// all in unsigned 32-bit arithmetic. Compiled programs store this hash with
// every name, so host look-ups by name find what scripts declared.
std::uint32_t HashStringCombine32(const char* pszText);
std::uint32_t HashStringCombine32(std::string_view text);

// The process-wide default allocator (null when none is installed).
// pending: the framework's allocator set-up installs the engine's general
// allocator here at start-up; until then a program (or test) that wants
// growable arrays without an allocator of their own installs one itself.
void SetDefaultScriptAllocator(vexa::IMemoryAllocator* pAllocator);
vexa::IMemoryAllocator* GetDefaultScriptAllocator();
// Allocate and free through the default allocator: null, or nothing, when
// none is installed.
void* DefaultAllocate(std::size_t nSize, std::size_t nAlignment, const vexa::SAllocationTag* pTag);
void DefaultFree(void* pBlock);

// Reads a block of memory front to back. The block must outlive every
// program loaded from it: names and string constants point into it.
class MemoryImageReader {
public:
    MemoryImageReader(const void* pData, std::size_t nSize)
        : m_pBase(static_cast<const std::uint8_t*>(pData)), m_nSize(nSize) {}

    // Copies n bytes into pDest and advances; false, reading nothing, when
    // fewer than n remain.
    bool Read(void* pDest, std::size_t n);
    // Advances by n bytes; false, moving nothing, when fewer remain.
    bool Skip(std::size_t n);
    // Bytes consumed, counted from the start of the block.
    std::size_t GetPosition() const { return m_nPosition; }
    std::size_t GetRemaining() const { return m_nSize - m_nPosition; }
    // The start of the block (the data source that names point into).
    const std::uint8_t* GetBase() const { return m_pBase; }

private:
    const std::uint8_t* m_pBase;
    std::size_t m_nSize;
    std::size_t m_nPosition = 0;
};

// The stamp every compiled module carries, written by the one compiler
// version the engine accepts.
inline constexpr std::string_view ProgramVersionStamp = "2011-04-29T14:26:48+0900";

// Reads the module's version stamp (an 8-bit length of at most 128, then the
// characters) into a buffer from pAllocator (the default allocator when
// null) and accepts the module when the text equals ProgramVersionStamp
// exactly. False on a short read, a length above 128, a failed allocation or
// any other text; the buffer is freed in every case. The module readers of
// ScriptModules.h check their modules with it.
bool CheckScriptModuleVersion(vexa::IMemoryAllocator* pAllocator, MemoryImageReader& reader);

} // namespace pelk
