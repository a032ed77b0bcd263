#pragma once
// What each request does to a file: open, close, one chunk of a read or a
// write, flush; for OS files and for custom files. A device's server (its
// worker, or a caller serving its own request) runs these without holding
// any lock of the service (the OS call may take long), on a copy of the
// slot's request taken under the slot's lock and written back under it
// afterwards. Closing on a caller's thread (the disc device)
// and releasing a slot use the same code.

#include "engine/platform/files/FileRecords.h"

#include <cstdint>
#include <string>

namespace vexa {

class FileBlockCache;

namespace detail {

// The request of one slot, as one step of a worker sees it.
struct SFileStep {
    FileRecord* m_pRecord = nullptr;
    FileMount* m_pMount = nullptr;
    std::int32_t m_nSlotKind = kFileSlotFree;
    std::uint32_t m_nMode = 0;
    std::uint64_t m_nWindowBase = 0;
    std::uint64_t m_nSize = 0;
    std::uint64_t m_nPosition = 0;
    std::uint8_t* m_pBuffer = nullptr;
    std::uint64_t m_nRemaining = 0;
    std::uint64_t m_nTransferOffset = 0;
    void* m_pInfo = nullptr; // a search's FileInfo
};

// Under the slot's lock.
void LoadStep(const FileHandleRecord& slot, SFileStep& step);
void StoreStep(FileHandleRecord& slot, const SFileStep& step);

// The POSIX path of a file: the mount's root followed by the record's path
// with '/' turned into '\', through the drive table; a name whose letter
// case differs from the one on disk is found as well.
std::int32_t BuildHostPath(const char16_t* root, const char16_t* path, std::string& posixPath);
// Its two halves: the path through the drive table as the names stand, and
// the look-up of the names on disk.
std::int32_t MapHostPath(const char16_t* root, const char16_t* path, std::string& mapped);
void ResolveHostCase(const std::string& mapped, std::string& posixPath);
// The block-cache key of a file: the mount's root and the record's path
// with '/' separators. False when it does not fit.
bool BuildCacheKey(const FileMount& mount, const FileRecord& record, char16_t (&key)[kFilePathChars]);

std::int32_t OpenFile(SFileStep& step);
std::int32_t CloseFile(SFileStep& step);
// One chunk: the count still to move (> 0), 0 when the transfer is done, or
// a negative code.
std::int64_t ReadChunk(SFileStep& step, std::uint64_t nChunk, FileBlockCache* pCache);
std::int64_t WriteChunk(SFileStep& step, std::uint64_t nChunk, FileBlockCache* pCache);
std::int32_t FlushFile(SFileStep& step);

// Frees a slot (its lock held): the record loses a user and is released
// (its file closed) at none; the slot leaves its mount's list, becomes free
// and its completion event is set.
void ReleaseSlot(FileHandleRecord& slot);

} // namespace detail
} // namespace vexa
