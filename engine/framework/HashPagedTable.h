#pragma once
// A table of fixed-size values under distinct 32-bit keys, built once in
// memory and then searched without locks. The keys are laid out as a static
// 16-ary search tree of 64-byte pages: the root page holds the keys of
// sorted positions 0, s0, 2*s0, ..., 15*s0; the 15 child pages of a page lie
// between its neighbouring keys; positions at or beyond the count hold
// 0xffffffff. Children are found by arithmetic, never by pointers, so a
// search touches one page per level (three for up to 3856 keys). The values
// lie apart from the keys, value i at sorted position i.
//
// Build: size the buffer with GetHashPagedTableSize, InitHashPagedTable,
// AddHashPagedTableKey for every key, BuildHashPagedTableIndex, then store
// each key's value in the slot of its FindIndexByHash position. The owner
// keeps the buffer; the table never allocates.

#include <cstddef>
#include <cstdint>

namespace pelk {

inline constexpr std::uint32_t kNoTablePosition = 0xffffffffu;
inline constexpr std::uint32_t kTableFillerKey = 0xffffffffu;

struct HashPagedTable {
    std::uint32_t* m_pKeyPages = nullptr;
    std::uint8_t* m_pValuePages = nullptr; // the keys, unsorted, until the index is built
    std::uint32_t m_nCount = 0;
    std::uint32_t m_nCapacity = 0;
    std::uint32_t m_nLevels = 0;
    std::uint32_t m_nTopStride = 0;
    std::uint32_t m_nFanOut = 0;        // keys per page
    std::uint32_t m_nValuesPerPage = 0;
    std::uint32_t m_nPageBytes = 0;
};

// A header for values of nValueBytes (4, 8 or 16) in 64-byte pages.
HashPagedTable MakeHashPagedTable(std::uint32_t nValueBytes);

// Bytes of key pages and value pages for nKeys keys.
std::size_t GetHashPagedTableSize(const HashPagedTable& table, std::uint32_t nKeys);
// Lays the table over a buffer of nBufferBytes (zeroed here) for up to
// nCapacity keys. The count is left as it is.
void InitHashPagedTable(HashPagedTable& table, std::uint32_t nCapacity, void* pBuffer, std::size_t nBufferBytes);
// Adds a key before the index is built; false at capacity or for the
// filler key. Keys must be distinct; the caller checks.
bool AddHashPagedTableKey(HashPagedTable& table, std::uint32_t nKey);
// Sorts the added keys and fills the key pages; capacity becomes the count.
// Every build yields a sorted table: when the radix sort cannot have its
// scratch buffer the keys are sorted in place instead.
void BuildHashPagedTableIndex(HashPagedTable& table);

// Least-significant-digit radix sort of 32-bit keys with a scratch buffer
// of 4 * nCount bytes from the shared memory; false (keys unsorted) when
// the buffer cannot be had.
bool RadixSortKeys(std::uint32_t* pKeys, std::uint32_t nCount);
// The same over a scratch buffer the caller gives.
void RadixSortKeysWithBuffer(std::uint32_t* pKeys, std::uint32_t nCount, std::uint32_t* pScratch);

// The sorted position of the key, or kNoTablePosition.
std::uint32_t FindIndexByHash(const HashPagedTable& table, std::uint32_t nKey);
// The key at a sorted position, or kTableFillerKey beyond the count.
std::uint32_t LookupImplicitTreeEntry(const HashPagedTable& table, std::uint32_t nPosition);
// The value slot of a sorted position, or null beyond the count.
void* GetPagedValueAt(const HashPagedTable& table, std::uint32_t nPosition);
void* FindPagedValue(const HashPagedTable& table, std::uint32_t nKey);

} // namespace pelk
