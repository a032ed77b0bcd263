#include "engine/platform/files/FileBlockCache.h"

#include "engine/platform/files/WideString.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace vexa {
namespace {

constexpr std::size_t kDataAlignment = 64;

std::uintptr_t AlignUp(std::uintptr_t value, std::size_t alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}

bool SameKey(const FileCachePage* page, std::uint32_t hash, const char16_t* key)
{
    if (page->m_nKeyHash != hash) return false;
    const char16_t* a = page->m_szKey;
    const char16_t* b = key;
    while (*a != u'\0' && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

void ClearPage(FileCachePage* page)
{
    page->m_nValid = 0;
    page->m_nStart = 0;
    page->m_nUseCount = 0;
    page->m_szKey[0] = u'\0';
    page->m_nKeyHash = 0;
}

} // namespace

std::uint32_t HashCacheKey(const char16_t* key)
{
    std::uint32_t hash = 0;
    if (key == nullptr) return hash;
    for (const char16_t* p = key; *p != u'\0'; p += 2) {
        std::uint32_t word = p[0];
        if (p[1] == u'\0') {
            hash ^= word;
            break;
        }
        word |= static_cast<std::uint32_t>(p[1]) << 16;
        hash ^= word;
    }
    return hash;
}

bool FileBlockCache::SetUp(void* pMemory, std::size_t nBytes, std::int32_t nPageSize)
{
    host::CCriticalSectionGuard guard(m_lock);
    if (m_pBase != nullptr || pMemory == nullptr || nPageSize <= 0) return false;
    const std::size_t pageSize = AlignUp(static_cast<std::size_t>(nPageSize), kDataAlignment);
    if (pageSize > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) return false;

    // Headers one after another from the (aligned) start, then the data areas
    // from the next 64-byte boundary.
    const auto begin = reinterpret_cast<std::uintptr_t>(pMemory);
    const std::uintptr_t headers = AlignUp(begin, alignof(FileCachePage));
    if (headers - begin >= nBytes) return false;
    const std::size_t usable = nBytes - (headers - begin);
    std::size_t count = usable / (pageSize + sizeof(FileCachePage));
    std::uintptr_t data = 0;
    while (count > 0) {
        data = AlignUp(headers + count * sizeof(FileCachePage), kDataAlignment);
        if (data - headers + count * pageSize <= usable) break;
        --count;
    }
    if (count == 0 || count > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) return false;

    m_nPageSize = static_cast<std::int32_t>(pageSize);
    m_nPageCount = static_cast<std::int32_t>(count);
    m_pFirstUsed = nullptr;
    m_pLastUsed = nullptr;
    m_pFirstFree = nullptr;
    auto* const pages = reinterpret_cast<FileCachePage*>(headers);
    for (std::size_t j = 0; j < count; ++j) {
        FileCachePage* const page = new (pages + j) FileCachePage();
        page->m_pData = reinterpret_cast<std::uint8_t*>(data + j * pageSize);
        PushFree(page); // the last page is taken first
    }
    m_nScanLimit = std::clamp(m_nPageCount / 5, 1, kFileCacheMaxScan);
    m_pBase = pMemory;
    return true;
}

bool FileBlockCache::IsActive() const
{
    host::CCriticalSectionGuard guard(m_lock);
    return m_pBase != nullptr;
}

std::uint64_t FileBlockCache::LookUp(const char16_t* key, std::uint64_t nOffset, void* pOut, std::uint64_t nCount)
{
    host::CCriticalSectionGuard guard(m_lock);
    if (m_pBase == nullptr || key == nullptr || pOut == nullptr) return 0;
    if (nCount > std::numeric_limits<std::uint64_t>::max() - nOffset) return 0;
    const std::uint32_t hash = HashCacheKey(key);
    auto* out = static_cast<std::uint8_t*>(pOut);
    std::uint64_t delivered = 0;
    while (nCount > 0) {
        FileCachePage* const page = FindRun(hash, key, nOffset);
        if (page == nullptr) return 0; // all or nothing
        Unlink(page);
        PushMostRecent(page);
        ++page->m_nUseCount;
        const std::uint64_t runEnd = page->m_nStart + static_cast<std::uint64_t>(page->m_nValid);
        const std::uint64_t take = std::min(nCount, runEnd - nOffset);
        const std::uint64_t at = page->m_nStart % static_cast<std::uint64_t>(m_nPageSize) + (nOffset - page->m_nStart);
        std::memcpy(out, page->m_pData + at, static_cast<std::size_t>(take));
        out += take;
        nOffset += take;
        nCount -= take;
        delivered += take;
    }
    return delivered;
}

void FileBlockCache::Store(const char16_t* key, std::uint64_t nOffset, const void* pData, std::uint64_t nCount,
                           bool bOverwrite)
{
    host::CCriticalSectionGuard guard(m_lock);
    if (m_pBase == nullptr || key == nullptr || pData == nullptr) return;
    if (nCount > std::numeric_limits<std::uint64_t>::max() - nOffset) return;
    if (WideLength(key) + 1 > kFilePathChars) return; // a key the pages cannot hold is not cached
    const std::uint32_t hash = HashCacheKey(key);
    const auto pageSize = static_cast<std::uint64_t>(m_nPageSize);
    const auto* data = static_cast<const std::uint8_t*>(pData);
    while (nCount > 0) {
        const std::uint64_t piece = std::min(nCount, pageSize - nOffset % pageSize);
        const std::uint64_t pieceEnd = nOffset + piece;
        FileCachePage* page = FindTouching(hash, key, nOffset, pieceEnd);
        if (page != nullptr) {
            const std::uint64_t start = page->m_nStart;
            const std::uint64_t end = start + static_cast<std::uint64_t>(page->m_nValid);
            if (bOverwrite) {
                CopyIn(page, nOffset, data, piece);
            } else {
                if (nOffset < start) CopyIn(page, nOffset, data, start - nOffset);
                if (pieceEnd > end) CopyIn(page, end, data + (end - nOffset), pieceEnd - end);
            }
            const std::uint64_t newStart = std::min(start, nOffset);
            const std::uint64_t newEnd = std::max(end, pieceEnd);
            if (newStart != start || newEnd != end) {
                page->m_nStart = newStart;
                page->m_nValid = static_cast<std::int32_t>(newEnd - newStart);
                MergeAfter(page);
            }
            Unlink(page);
            PushMostRecent(page);
            ++page->m_nUseCount;
        } else {
            page = TakePage();
            ClearPage(page);
            const std::size_t keyLength = WideLength(key);
            std::memcpy(page->m_szKey, key, keyLength * sizeof(char16_t));
            page->m_szKey[keyLength] = u'\0';
            page->m_nKeyHash = hash;
            page->m_nStart = nOffset;
            page->m_nValid = static_cast<std::int32_t>(piece);
            CopyIn(page, nOffset, data, piece);
            page->m_nUseCount = 1;
            PushMostRecent(page);
        }
        nOffset += piece;
        data += piece;
        nCount -= piece;
    }
}

void* FileBlockCache::Reset()
{
    host::CCriticalSectionGuard guard(m_lock);
    void* const base = m_pBase;
    m_pBase = nullptr;
    m_pFirstUsed = nullptr;
    m_pLastUsed = nullptr;
    m_pFirstFree = nullptr;
    m_nPageSize = 0;
    m_nScanLimit = 0;
    m_nPageCount = 0;
    return base;
}

std::int32_t FileBlockCache::GetPageCount() const
{
    host::CCriticalSectionGuard guard(m_lock);
    return m_nPageCount;
}

std::int32_t FileBlockCache::GetUsedPageCount() const
{
    host::CCriticalSectionGuard guard(m_lock);
    std::int32_t count = 0;
    for (const FileCachePage* page = m_pFirstUsed; page != nullptr; page = page->m_pNext) ++count;
    return count;
}

FileCachePage* FileBlockCache::FindRun(std::uint32_t hash, const char16_t* key, std::uint64_t offset) const
{
    for (FileCachePage* page = m_pFirstUsed; page != nullptr; page = page->m_pNext) {
        if (!SameKey(page, hash, key)) continue;
        if (page->m_nStart <= offset && offset - page->m_nStart < static_cast<std::uint64_t>(page->m_nValid))
            return page;
    }
    return nullptr;
}

FileCachePage* FileBlockCache::FindTouching(std::uint32_t hash, const char16_t* key, std::uint64_t offset,
                                            std::uint64_t end) const
{
    const std::uint64_t window = WindowOf(offset);
    for (FileCachePage* page = m_pFirstUsed; page != nullptr; page = page->m_pNext) {
        if (!SameKey(page, hash, key) || WindowOf(page->m_nStart) != window) continue;
        if (page->m_nStart <= end && page->m_nStart + static_cast<std::uint64_t>(page->m_nValid) >= offset)
            return page;
    }
    return nullptr;
}

void FileBlockCache::MergeAfter(FileCachePage* page)
{
    const std::uint64_t window = WindowOf(page->m_nStart);
    FileCachePage* other = page->m_pNext;
    while (other != nullptr) {
        FileCachePage* const next = other->m_pNext;
        const std::uint64_t start = page->m_nStart;
        const std::uint64_t end = start + static_cast<std::uint64_t>(page->m_nValid);
        const std::uint64_t otherStart = other->m_nStart;
        const std::uint64_t otherEnd = otherStart + static_cast<std::uint64_t>(other->m_nValid);
        if (SameKey(other, page->m_nKeyHash, page->m_szKey) && WindowOf(otherStart) == window &&
            otherStart <= end && otherEnd >= start) {
            const std::uint64_t pageSize = static_cast<std::uint64_t>(m_nPageSize);
            if (otherStart < start)
                CopyIn(page, otherStart, other->m_pData + otherStart % pageSize, start - otherStart);
            if (otherEnd > end) CopyIn(page, end, other->m_pData + end % pageSize, otherEnd - end);
            page->m_nStart = std::min(start, otherStart);
            page->m_nValid = static_cast<std::int32_t>(std::max(end, otherEnd) - page->m_nStart);
            page->m_nUseCount = std::max(page->m_nUseCount, other->m_nUseCount);
            Unlink(other);
            ClearPage(other);
            PushFree(other);
        }
        other = next;
    }
}

FileCachePage* FileBlockCache::TakePage()
{
    if (m_pFirstFree != nullptr) {
        FileCachePage* const page = m_pFirstFree;
        m_pFirstFree = page->m_pNext;
        page->m_pPrev = nullptr;
        page->m_pNext = nullptr;
        return page;
    }
    // Age the least recently used few and take the one used least.
    FileCachePage* victim = nullptr;
    std::int32_t scanned = 0;
    for (FileCachePage* page = m_pLastUsed; page != nullptr && scanned < m_nScanLimit;
         page = page->m_pPrev, ++scanned) {
        --page->m_nUseCount;
        if (victim == nullptr || page->m_nUseCount < victim->m_nUseCount) victim = page;
    }
    Unlink(victim);
    return victim;
}

void FileBlockCache::Unlink(FileCachePage* page)
{
    if (page->m_pPrev != nullptr) {
        page->m_pPrev->m_pNext = page->m_pNext;
    } else if (m_pFirstUsed == page) {
        m_pFirstUsed = page->m_pNext;
    }
    if (page->m_pNext != nullptr) {
        page->m_pNext->m_pPrev = page->m_pPrev;
    } else if (m_pLastUsed == page) {
        m_pLastUsed = page->m_pPrev;
    }
    page->m_pPrev = nullptr;
    page->m_pNext = nullptr;
}

void FileBlockCache::PushMostRecent(FileCachePage* page)
{
    page->m_pPrev = nullptr;
    page->m_pNext = m_pFirstUsed;
    if (m_pFirstUsed != nullptr) m_pFirstUsed->m_pPrev = page;
    m_pFirstUsed = page;
    if (m_pLastUsed == nullptr) m_pLastUsed = page;
}

void FileBlockCache::PushFree(FileCachePage* page)
{
    page->m_pPrev = nullptr;
    page->m_pNext = m_pFirstFree;
    m_pFirstFree = page;
}

std::uint64_t FileBlockCache::WindowOf(std::uint64_t offset) const
{
    return offset / static_cast<std::uint64_t>(m_nPageSize);
}

void FileBlockCache::CopyIn(FileCachePage* page, std::uint64_t offset, const std::uint8_t* pData,
                            std::uint64_t count)
{
    const std::uint64_t at = offset % static_cast<std::uint64_t>(m_nPageSize);
    std::memcpy(page->m_pData + at, pData, static_cast<std::size_t>(count));
}

void FileMirrorCache::SetUp(FileMirrorEntry* pEntries, std::int32_t nCount)
{
    m_pEntries = pEntries;
    m_nCount = pEntries != nullptr ? nCount : 0;
    for (std::int32_t i = 0; i < m_nCount; ++i) new (m_pEntries + i) FileMirrorEntry();
}

void FileMirrorCache::Reset()
{
    for (std::int32_t i = 0; i < m_nCount; ++i) m_pEntries[i] = FileMirrorEntry();
    m_pEntries = nullptr;
    m_nCount = 0;
}

} // namespace vexa
