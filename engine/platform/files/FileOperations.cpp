#include "engine/platform/files/FileOperations.h"

#include "engine/platform/files/FileBlockCache.h"
#include "engine/platform/files/FileDevice.h"
#include "engine/platform/files/FileService.h"
#include "engine/platform/files/WideString.h"
#include "host/Drives.h"
#include "host/Error.h"
#include "host/TextConversion.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace vexa::detail {
namespace {

std::int32_t LastOsError()
{
    return MapOsError(host::GetLastError());
}

// Takes the OS file out of the record so that it is closed after the record's
// lock is left; marks the record closed.
host::CFile TakeOsFile(FileRecord& record)
{
    host::CCriticalSectionGuard guard(record.m_lock);
    return std::move(record.m_file);
}

struct SCustomClose {
    void (*m_pfnClose)(std::uint64_t, void*) = nullptr;
    std::uint64_t m_nContext = 0;
    void* m_pUser = nullptr;

    void Run() const
    {
        if (m_pfnClose != nullptr) m_pfnClose(m_nContext, m_pUser);
    }
};

// Marks a custom file closed (record lock held) and returns the call to make
// once the lock is left.
SCustomClose TakeCustomClose(FileRecord& record)
{
    SCustomClose close;
    if (record.m_bCustomOpen) {
        close.m_pfnClose = record.m_custom.m_pfnClose;
        close.m_nContext = record.m_nCustomContext;
        close.m_pUser = record.m_pCustomUser;
    }
    record.m_bCustomOpen = false;
    record.m_nCustomContext = 0;
    return close;
}

// A transfer failure closes the file: later transfers on it fail with -28.
void CloseBroken(FileRecord& record)
{
    if (record.m_nKind == kFileRecordCustom) {
        SCustomClose close;
        {
            host::CCriticalSectionGuard guard(record.m_lock);
            close = TakeCustomClose(record);
        }
        close.Run();
    } else {
        host::CFile file = TakeOsFile(record);
        file.Close();
    }
}

// The part of a step that every transfer does at its end.
std::int64_t Advance(SFileStep& step, std::uint64_t n)
{
    step.m_nPosition += n;
    step.m_nRemaining -= n;
    if (step.m_nRemaining == 0) return 0;
    step.m_pBuffer += n;
    step.m_nTransferOffset += n;
    return static_cast<std::int64_t>(step.m_nRemaining);
}

std::int32_t OpenOsFile(SFileStep& step)
{
    FileRecord& record = *step.m_pRecord;
    std::uint32_t access = 0;
    std::uint32_t share = host::kShareNone;
    switch (step.m_nMode & kFileAccessMask) {
    case kFileAccessRead:
        access = host::kAccessRead;
        share = host::kShareRead; // readers share with readers; writers are exclusive
        break;
    case kFileAccessWrite:
        access = host::kAccessWrite;
        break;
    case kFileAccessRead | kFileAccessWrite:
        access = host::kAccessReadWrite;
        break;
    default:
        return kFileErrorInvalidArgument;
    }
    host::EFileDisposition disposition = host::EFileDisposition::OpenExisting;
    if ((access & host::kAccessWrite) != 0 && (step.m_nMode & kFileModeCreate) != 0) {
        disposition = (step.m_nMode & kFileModeKeepExisting) != 0 ? host::EFileDisposition::OpenAlways
                                                                   : host::EFileDisposition::CreateAlways;
    }
    host::CFile file;
    host::SFileStatus status;
    std::string path;
    if (disposition == host::EFileDisposition::OpenExisting) {
        // The name as given is nearly always the name on disk: it is tried
        // first, and the letter-case look-up (a walk of the whole path) is
        // made only when it is missing. The look-up keeps an existing name
        // as given, so the file found is the one it would have found.
        std::string mapped;
        const std::int32_t built = MapHostPath(step.m_pMount->m_szRoot, record.m_szPath, mapped);
        if (built != kFileOk) return built;
        if (!file.Open(mapped, access, share, disposition, &status)) {
            const std::uint32_t error = host::GetLastError();
            const std::int32_t code = MapOsError(error);
            if (error != host::kErrorFileNotFound && error != host::kErrorPathNotFound) return code;
            ResolveHostCase(mapped, path);
            if (path == mapped) return code;
            if (!file.Open(path, access, share, disposition, &status)) return LastOsError();
        }
    } else {
        const std::int32_t built = BuildHostPath(step.m_pMount->m_szRoot, record.m_szPath, path);
        if (built != kFileOk) return built;
        if (!file.Open(path, access, share, disposition, &status)) return LastOsError();
    }
    const std::uint64_t size = status.m_nSize;
    {
        host::CCriticalSectionGuard guard(record.m_lock);
        record.m_file = std::move(file);
        record.m_osTimes = status.m_times;
        record.m_nSize = size;
    }
    step.m_nSize = size;
    step.m_nPosition = 0;
    return kFileOk;
}

std::int32_t OpenCustomFile(SFileStep& step)
{
    FileRecord& record = *step.m_pRecord;
    char name[kFileInfoNameBytes];
    if (WideToMultiByte(FileService::GetCodePage(), record.m_szPath, name, sizeof(name)) != kFileOk)
        return kFileErrorConversion;
    const CustomFileInterface& custom = record.m_custom;
    void* const user = record.m_pCustomUser;
    std::uint64_t context = 0;
    std::int32_t code = custom.m_pfnOpen(name, record.m_nMode, &context, user);
    if (code != kFileOk) return code;
    std::uint64_t size = 0;
    FileDateTime creation;
    FileDateTime lastWrite;
    FileDateTime lastAccess;
    code = custom.m_pfnGetSize(context, &size, user);
    if (code == kFileOk) code = custom.m_pfnGetTimes(context, &creation, &lastWrite, &lastAccess, user);
    if (code != kFileOk) {
        custom.m_pfnClose(context, user);
        return code;
    }
    {
        host::CCriticalSectionGuard guard(record.m_lock);
        record.m_nCustomContext = context;
        record.m_creationTime = creation;
        record.m_lastWriteTime = lastWrite;
        record.m_lastAccessTime = lastAccess;
        record.m_nSize = size;
        record.m_nCustomPosition = 0;
        record.m_bCustomOpen = true;
    }
    step.m_nSize = size;
    step.m_nPosition = 0;
    return kFileOk;
}

// Puts a custom file at the OS offset of the transfer when it is elsewhere.
std::int32_t SeekCustom(FileRecord& record, std::uint64_t offset)
{
    if (record.m_nCustomPosition == offset) return kFileOk;
    std::uint64_t reached = 0;
    const std::int32_t code =
        record.m_custom.m_pfnSeek(record.m_nCustomContext, offset, 0, &reached, record.m_pCustomUser);
    if (code != kFileOk) {
        CloseBroken(record);
        return code;
    }
    if (reached != offset) {
        // The seek claims success but stands elsewhere: the file cannot be
        // trusted any more.
        CloseBroken(record);
        return kFileErrorOs;
    }
    host::CCriticalSectionGuard guard(record.m_lock);
    record.m_nCustomPosition = offset;
    return kFileOk;
}

std::int64_t ReadCustomChunk(SFileStep& step, std::uint64_t nChunk)
{
    FileRecord& record = *step.m_pRecord;
    if (!record.m_bCustomOpen) return kFileErrorOs;
    const std::uint64_t offset = step.m_nWindowBase + step.m_nTransferOffset;
    std::int32_t code = SeekCustom(record, offset);
    if (code != kFileOk) return code;
    const std::uint64_t n = std::min(nChunk, step.m_nRemaining);
    if (n == 0) return Advance(step, 0); // nothing to move: no call
    std::uint64_t done = 0;
    code = record.m_custom.m_pfnRead(record.m_nCustomContext, step.m_pBuffer, n, &done, record.m_pCustomUser);
    if (code != kFileOk) {
        CloseBroken(record);
        return code;
    }
    if (done < n) {
        CloseBroken(record);
        return kFileErrorShortTransfer;
    }
    FileDateTime lastAccess;
    const bool bTimes = record.m_custom.m_pfnGetTimes(record.m_nCustomContext, nullptr, nullptr, &lastAccess,
                                                      record.m_pCustomUser) == kFileOk;
    {
        host::CCriticalSectionGuard guard(record.m_lock);
        record.m_nCustomPosition += n;
        if (bTimes) record.m_lastAccessTime = lastAccess;
    }
    return Advance(step, n);
}

std::int64_t WriteCustomChunk(SFileStep& step, std::uint64_t nChunk)
{
    FileRecord& record = *step.m_pRecord;
    if (!record.m_bCustomOpen) return kFileErrorOs;
    const std::uint64_t offset = step.m_nWindowBase + step.m_nTransferOffset;
    std::int32_t code = SeekCustom(record, offset);
    if (code != kFileOk) return code;
    const std::uint64_t n = std::min(nChunk, step.m_nRemaining);
    if (n == 0) return Advance(step, 0);
    std::uint64_t done = 0;
    code = record.m_custom.m_pfnWrite(record.m_nCustomContext, step.m_pBuffer, n, &done, record.m_pCustomUser);
    if (code != kFileOk) {
        CloseBroken(record);
        return code;
    }
    done = std::min(done, n);
    FileDateTime lastWrite;
    FileDateTime lastAccess;
    const bool bTimes = record.m_custom.m_pfnGetTimes(record.m_nCustomContext, nullptr, &lastWrite, &lastAccess,
                                                      record.m_pCustomUser) == kFileOk;
    {
        host::CCriticalSectionGuard guard(record.m_lock);
        record.m_nCustomPosition += done;
        record.m_nSize = std::max(record.m_nSize, record.m_nCustomPosition);
        if (bTimes) {
            record.m_lastWriteTime = lastWrite;
            record.m_lastAccessTime = lastAccess;
        }
    }
    if (done < n) { // a short write fails the request and leaves the file open
        step.m_nPosition += done;
        step.m_nSize = std::max(step.m_nSize, step.m_nPosition);
        step.m_nRemaining -= done;
        step.m_pBuffer += done;
        step.m_nTransferOffset += done;
        return kFileErrorShortTransfer;
    }
    const std::int64_t remaining = Advance(step, n);
    step.m_nSize = std::max(step.m_nSize, step.m_nPosition);
    return remaining;
}

// The search open: the OS search over the mount's root and the pattern, and
// the first entry into the caller's FileInfo. Its name is the mount's name
// and the pattern with the pattern's last component replaced by the entry's
// name, in the service's code page.
std::int32_t OpenSearch(SFileStep& step)
{
    FileRecord& record = *step.m_pRecord;
    const FileMount& mount = *step.m_pMount;
    std::string path;
    const std::int32_t built = BuildHostPath(mount.m_szRoot, record.m_szPath, path);
    if (built != kFileOk) return built;
    host::CDirectorySearch search;
    if (!search.Open(path)) return LastOsError();

    if (auto* const pInfo = static_cast<FileInfo*>(step.m_pInfo)) {
        const host::SDirectoryEntry& entry = search.Entry();
        FileInfo info;
        info.m_nKind = entry.m_bDirectory ? kFileInfoKindDirectory : kFileInfoKindFile;
        info.m_nMediaCode = mount.m_pDevice->GetMediaCode();
        info.m_nSize = entry.m_nSize;
        ToFileDateTime(&info.m_creationTime, entry.m_times.m_nCreation);
        ToFileDateTime(&info.m_lastWriteTime, entry.m_times.m_nLastWrite);
        ToFileDateTime(&info.m_lastAccessTime, entry.m_times.m_nLastAccess);

        char16_t name[kFileMountNameChars + kFilePathChars];
        std::size_t length = WideLength(mount.m_szName);
        std::copy_n(mount.m_szName, length, name);
        const std::ptrdiff_t slash = WideFindLast(record.m_szPath, u'/');
        const std::size_t kept = slash < 0 ? 0 : static_cast<std::size_t>(slash) + 1;
        std::copy_n(record.m_szPath, kept, name + length);
        length += kept;
        if (!host::MultiByteToUtf16(host::ECodePage::kUtf8, entry.m_szName, name + length, std::size(name) - length))
            return kFileErrorConversion;
        if (WideToMultiByte(FileService::GetCodePage(), name, info.m_szName, sizeof(info.m_szName)) != kFileOk)
            return kFileErrorConversion;
        *pInfo = info;
    }
    host::CCriticalSectionGuard guard(record.m_lock);
    record.m_search = std::move(search);
    return kFileOk;
}

} // namespace

void LoadStep(const FileHandleRecord& slot, SFileStep& step)
{
    step.m_pRecord = slot.m_pRecord;
    step.m_pMount = slot.m_pMount;
    step.m_nSlotKind = slot.m_nKind;
    step.m_nMode = slot.m_nMode;
    step.m_nWindowBase = slot.m_nWindowBase;
    step.m_nSize = slot.m_nSize;
    step.m_nPosition = slot.m_nPosition;
    step.m_pBuffer = static_cast<std::uint8_t*>(slot.m_pBuffer);
    step.m_nRemaining = slot.m_nRemaining;
    step.m_nTransferOffset = slot.m_nTransferOffset;
    step.m_pInfo = slot.m_pBuffer;
}

void StoreStep(FileHandleRecord& slot, const SFileStep& step)
{
    slot.m_nWindowBase = step.m_nWindowBase;
    slot.m_nSize = step.m_nSize;
    slot.m_nPosition = step.m_nPosition;
    if (slot.m_nKind != kFileSlotSearch) slot.m_pBuffer = step.m_pBuffer;
    slot.m_nRemaining = step.m_nRemaining;
    slot.m_nTransferOffset = step.m_nTransferOffset;
}

std::int32_t MapHostPath(const char16_t* root, const char16_t* path, std::string& mapped)
{
    char16_t wide[2 * kFilePathChars];
    const std::size_t rootLength = WideLength(root);
    const std::size_t pathLength = WideLength(path);
    if (rootLength + pathLength + 1 > std::size(wide)) return kFileErrorConversion;
    std::memcpy(wide, root, rootLength * sizeof(char16_t));
    for (std::size_t i = 0; i < pathLength; ++i) wide[rootLength + i] = path[i] == u'/' ? u'\\' : path[i];
    wide[rootLength + pathLength] = u'\0';

    char utf8[4 * 2 * kFilePathChars];
    if (!host::Utf16ToMultiByte(host::ECodePage::kUtf8, std::u16string_view(wide, rootLength + pathLength), utf8,
                                sizeof(utf8)))
        return kFileErrorConversion;
    if (!host::MapWindowsPath(utf8, mapped)) return LastOsError();
    return kFileOk;
}

// The player's copy of the data files may differ in letter case from the
// names the game asks for: take the name on disk when the exact one is
// missing. A file about to be created is looked up by its folder.
void ResolveHostCase(const std::string& mapped, std::string& posixPath)
{
    std::string real;
    if (host::ResolveCaseInsensitive(mapped, real)) {
        posixPath = std::move(real);
        return;
    }
    const std::size_t slash = mapped.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && host::ResolveCaseInsensitive(mapped.substr(0, slash), real)) {
        posixPath = real + mapped.substr(slash);
        return;
    }
    posixPath = mapped;
}

std::int32_t BuildHostPath(const char16_t* root, const char16_t* path, std::string& posixPath)
{
    std::string mapped;
    const std::int32_t built = MapHostPath(root, path, mapped);
    if (built != kFileOk) return built;
    ResolveHostCase(mapped, posixPath);
    return kFileOk;
}

bool BuildCacheKey(const FileMount& mount, const FileRecord& record, char16_t (&key)[kFilePathChars])
{
    const std::size_t rootLength = WideLength(mount.m_szRoot);
    const std::size_t pathLength = WideLength(record.m_szPath);
    if (rootLength + pathLength + 1 > kFilePathChars) return false;
    for (std::size_t i = 0; i < rootLength; ++i) key[i] = mount.m_szRoot[i] == u'\\' ? u'/' : mount.m_szRoot[i];
    for (std::size_t i = 0; i < pathLength; ++i)
        key[rootLength + i] = record.m_szPath[i] == u'\\' ? u'/' : record.m_szPath[i];
    key[rootLength + pathLength] = u'\0';
    return true;
}

std::int32_t OpenFile(SFileStep& step)
{
    switch (step.m_pRecord->m_nKind) {
    case kFileRecordOs:
        return OpenOsFile(step);
    case kFileRecordCustom:
        return OpenCustomFile(step);
    case kFileRecordSearch:
        return OpenSearch(step);
    default:
        return kFileErrorWrongKind;
    }
}

std::int32_t CloseFile(SFileStep& step)
{
    FileRecord& record = *step.m_pRecord;
    switch (record.m_nKind) {
    case kFileRecordOs: {
        host::CFile file;
        {
            host::CCriticalSectionGuard guard(record.m_lock);
            if (record.m_nUseCount == 1) file = std::move(record.m_file);
        }
        file.Close();
        step.m_nWindowBase = 0;
        step.m_nSize = 0;
        step.m_nPosition = 0;
        return kFileOk;
    }
    case kFileRecordSearch: {
        host::CCriticalSectionGuard guard(record.m_lock);
        record.m_search.Close();
        return kFileOk;
    }
    case kFileRecordCustom: {
        SCustomClose close;
        {
            host::CCriticalSectionGuard guard(record.m_lock);
            if (record.m_nUseCount == 1) close = TakeCustomClose(record);
        }
        close.Run();
        return kFileOk;
    }
    default:
        return kFileErrorWrongKind;
    }
}

std::int64_t ReadChunk(SFileStep& step, std::uint64_t nChunk, FileBlockCache* pCache)
{
    FileRecord& record = *step.m_pRecord;
    char16_t key[kFilePathChars];
    const bool bCache = (step.m_nMode & kFileModeBlockCache) != 0 && pCache != nullptr && pCache->IsActive() &&
                        BuildCacheKey(*step.m_pMount, record, key);
    if (bCache && step.m_nRemaining > 0) {
        const std::uint64_t found =
            pCache->LookUp(key, step.m_nWindowBase + step.m_nTransferOffset, step.m_pBuffer, step.m_nRemaining);
        if (found > 0) {
            step.m_nPosition += found;
            step.m_nRemaining -= found;
            step.m_pBuffer += found;
            step.m_nTransferOffset += found;
            if (step.m_nRemaining == 0) return 0;
        }
    }
    if (record.m_nKind == kFileRecordCustom) return ReadCustomChunk(step, nChunk);
    if (record.m_nKind != kFileRecordOs) return kFileErrorWrongKind;
    {
        host::CCriticalSectionGuard guard(record.m_lock);
        if (!record.m_file.IsOpen()) return kFileErrorOs;
    }
    const std::uint64_t n = std::min(nChunk, step.m_nRemaining);
    const std::uint64_t offset = step.m_nWindowBase + step.m_nTransferOffset;
    if (n > 0) {
        std::size_t done = 0;
        if (!record.m_file.ReadAt(offset, step.m_pBuffer, static_cast<std::size_t>(n), &done)) {
            const std::int32_t code = LastOsError();
            CloseBroken(record);
            return code;
        }
        if (done < n) { // the file ended under the handle, or the device gave up
            CloseBroken(record);
            return kFileErrorShortTransfer;
        }
        if (bCache) pCache->Store(key, offset, step.m_pBuffer, n, false);
    }
    return Advance(step, n);
}

std::int64_t WriteChunk(SFileStep& step, std::uint64_t nChunk, FileBlockCache* pCache)
{
    FileRecord& record = *step.m_pRecord;
    if (nChunk == 0) return kFileErrorNotWritable; // a device that does not write
    if (record.m_nKind == kFileRecordCustom) return WriteCustomChunk(step, nChunk);
    if (record.m_nKind != kFileRecordOs) return kFileErrorWrongKind;
    {
        host::CCriticalSectionGuard guard(record.m_lock);
        if (!record.m_file.IsOpen()) return kFileErrorOs;
    }
    const std::uint64_t n = std::min(nChunk, step.m_nRemaining);
    const std::uint64_t offset = step.m_nWindowBase + step.m_nTransferOffset;
    std::size_t done = 0;
    if (n > 0 && !record.m_file.WriteAt(offset, step.m_pBuffer, static_cast<std::size_t>(n), &done)) {
        const std::int32_t code = LastOsError();
        {
            host::CCriticalSectionGuard guard(record.m_lock);
            record.m_nSize = std::max(record.m_nSize, offset + done);
        }
        CloseBroken(record);
        return code;
    }
    {
        host::CCriticalSectionGuard guard(record.m_lock);
        record.m_nSize = std::max(record.m_nSize, offset + done);
    }
    if (done < n) { // a short write fails the request and leaves the file open
        step.m_nPosition += done;
        step.m_nSize = std::max(step.m_nSize, step.m_nPosition);
        step.m_nRemaining -= done;
        step.m_pBuffer += done;
        step.m_nTransferOffset += done;
        return kFileErrorShortTransfer;
    }
    char16_t key[kFilePathChars];
    if (n > 0 && (step.m_nMode & kFileModeBlockCache) != 0 && pCache != nullptr && pCache->IsActive() &&
        BuildCacheKey(*step.m_pMount, record, key)) {
        pCache->Store(key, offset, step.m_pBuffer, n, true);
    }
    const std::int64_t remaining = Advance(step, n);
    step.m_nSize = std::max(step.m_nSize, step.m_nPosition);
    return remaining;
}

std::int32_t FlushFile(SFileStep& step)
{
    FileRecord& record = *step.m_pRecord;
    if (record.m_nKind == kFileRecordSearch) return kFileErrorWrongKind;
    if (record.m_nKind == kFileRecordCustom) {
        if (!record.m_bCustomOpen) return kFileErrorOs;
        return record.m_custom.m_pfnFlush(record.m_nCustomContext, record.m_pCustomUser);
    }
    if (record.m_nKind != kFileRecordOs) return kFileErrorWrongKind;
    {
        host::CCriticalSectionGuard guard(record.m_lock);
        if (!record.m_file.IsOpen()) return kFileErrorOs;
    }
    return record.m_file.Flush() ? kFileOk : LastOsError();
}

void ReleaseSlot(FileHandleRecord& slot)
{
    if (FileRecord* const record = slot.m_pRecord) {
        host::CFile file;
        SCustomClose close;
        {
            host::CCriticalSectionGuard guard(record->m_lock);
            if (--record->m_nUseCount <= 0) {
                file = std::move(record->m_file);
                record->m_search.Close();
                close = TakeCustomClose(*record);
                record->m_nKind = kFileRecordFree;
                record->m_nMode = 0;
                record->m_szPath[0] = u'\0';
                record->m_creationTime = FileDateTime{};
                record->m_lastWriteTime = FileDateTime{};
                record->m_lastAccessTime = FileDateTime{};
                record->m_osTimes = host::SFileTimes{};
                record->m_nSize = 0;
                record->m_nCustomPosition = 0;
                record->m_nMediaCode = 0;
                record->m_custom = CustomFileInterface{};
                record->m_pCustomUser = nullptr;
                record->m_pMount = nullptr;
                record->m_nUseCount = 0;
            }
        }
        file.Close();
        close.Run();
    }
    if (FileMount* const mount = slot.m_pListMount) mount->RemoveHandle(&slot);
    slot.m_nHandle = 0;
    slot.m_nKind = kFileSlotFree;
    slot.m_nState = kFileStateFree;
    slot.m_pMount = nullptr;
    slot.m_nPriority.store(kFileDefaultPriority, std::memory_order_relaxed);
    slot.m_nMode = 0;
    slot.m_pRecord = nullptr;
    slot.m_nWindowBase = 0;
    slot.m_nSize = 0;
    slot.m_nPosition = 0;
    slot.m_bWindow = false;
    slot.m_pBuffer = nullptr;
    slot.m_nRemaining = 0;
    slot.m_nTransferOffset = 0;
    slot.m_nError = 0;
    slot.m_completion.Set();
}

} // namespace vexa::detail
