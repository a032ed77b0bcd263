#pragma once
// The block cache of the file service: recently read or written file bytes
// kept in fixed pages inside the service's own memory block, so that
// repeated reads of the same regions of a file skip the device. Only handles
// opened with kFileModeBlockCache use it; the device workers look up and
// store their chunks here.
//
// A page holds one run of valid bytes of one file (its key text) inside one
// page window, the page-size-aligned range of offsets around its start; the
// byte at file offset x lives at data[x mod page size]. Used pages form a
// most-recently-used list; when no page is free the victim is the page with
// the lowest use count among the least recently used few, whose counts age
// as they are looked at, so pages that were hit often survive a few
// evictions. The mirror cache is a reserved table that takes no part in
// transfers.

#include "engine/platform/files/FileTypes.h"
#include "host/Sync.h"

#include <cstddef>
#include <cstdint>

namespace vexa {

// The page size the service sets up its cache with.
inline constexpr std::int32_t kFileCachePageBytes = 0x8000;
// Victim selection looks at no more pages than this.
inline constexpr std::int32_t kFileCacheMaxScan = 128;

struct FileCachePage {
    std::uint8_t* m_pData = nullptr;
    std::int32_t m_nValid = 0;  // length of the valid run
    std::uint64_t m_nStart = 0; // file offset of its first byte
    std::int32_t m_nUseCount = 0;
    char16_t m_szKey[kFilePathChars] = {};
    std::uint32_t m_nKeyHash = 0;
    FileCachePage* m_pPrev = nullptr; // towards the most recently used end
    FileCachePage* m_pNext = nullptr;
};

// XOR of the 32-bit words made of consecutive unit pairs (first unit in the
// low half); a final single unit forms a word alone; "" hashes to 0.
std::uint32_t HashCacheKey(const char16_t* key);

class FileBlockCache {
public:
    FileBlockCache() = default;
    FileBlockCache(const FileBlockCache&) = delete;
    FileBlockCache& operator=(const FileBlockCache&) = delete;

    // Lays page headers and 64-byte-aligned data areas over the block. False
    // when the cache is already active or not even one page fits.
    bool SetUp(void* pMemory, std::size_t nBytes, std::int32_t nPageSize);
    bool IsActive() const;
    // Copies [nOffset, nOffset + nCount) of the key's file into pOut and
    // returns nCount, or 0 when any byte of the range is missing (bytes may
    // have been copied all the same).
    std::uint64_t LookUp(const char16_t* key, std::uint64_t nOffset, void* pOut, std::uint64_t nCount);
    // Keeps the bytes. With bOverwrite clear, bytes already cached stay as
    // they are (a read stores what it read); with it set they are replaced
    // (a write stores what it wrote).
    void Store(const char16_t* key, std::uint64_t nOffset, const void* pData, std::uint64_t nCount, bool bOverwrite);
    // Forgets everything and returns the memory block (the pages are
    // abandoned where they lie).
    void* Reset();

    // For tests and diagnostics.
    std::int32_t GetPageCount() const;
    std::int32_t GetUsedPageCount() const;
    std::int32_t GetPageSize() const { return m_nPageSize; }
    std::int32_t GetScanLimit() const { return m_nScanLimit; }

private:
    FileCachePage* FindRun(std::uint32_t hash, const char16_t* key, std::uint64_t offset) const;
    FileCachePage* FindTouching(std::uint32_t hash, const char16_t* key, std::uint64_t offset,
                                std::uint64_t end) const;
    void MergeAfter(FileCachePage* page);
    FileCachePage* TakePage();
    void Unlink(FileCachePage* page);
    void PushMostRecent(FileCachePage* page);
    void PushFree(FileCachePage* page);
    std::uint64_t WindowOf(std::uint64_t offset) const;
    void CopyIn(FileCachePage* page, std::uint64_t offset, const std::uint8_t* pData, std::uint64_t count);

    void* m_pBase = nullptr;
    FileCachePage* m_pFirstUsed = nullptr; // most recently used
    FileCachePage* m_pLastUsed = nullptr;  // least recently used
    FileCachePage* m_pFirstFree = nullptr;
    std::int32_t m_nPageSize = 0;
    std::int32_t m_nScanLimit = 0;
    std::int32_t m_nPageCount = 0;
    mutable host::CCriticalSection m_lock;
};

// The mirror cache: room for a number of entries, cleared at start and at
// shut-down. The service has no operation that would give it a file to copy
// into, so it never serves or records a transfer.
struct FileMirrorEntry {
    std::uint64_t m_nOffset = 0;
    std::uint64_t m_nSize = 0;
    std::uint32_t m_nKeyHash = 0;
    std::uint32_t m_nFlags = 0;
};

class FileMirrorCache {
public:
    void SetUp(FileMirrorEntry* pEntries, std::int32_t nCount);
    void Reset();
    std::int32_t GetEntryCount() const { return m_nCount; }

private:
    FileMirrorEntry* m_pEntries = nullptr;
    std::int32_t m_nCount = 0;
};

} // namespace vexa
