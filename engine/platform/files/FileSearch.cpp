// Directory search of the file service: a search handle delivers the first
// entry that matches a pattern and then serves only CloseSearch. The game
// reads file time stamps this way without opening the file. The OS search
// is a request served like an open; at the virtual root of slash mode
// the mounts themselves are listed, at once, by the service's own wildcard
// rule.

#include "engine/platform/files/FileDevice.h"
#include "engine/platform/files/FileOperations.h"
#include "engine/platform/files/FileRecords.h"
#include "engine/platform/files/FileService.h"
#include "engine/platform/files/WideString.h"

#include <algorithm>
#include <mutex>

namespace vexa {
namespace {

using CServiceLock = std::unique_lock<host::CCriticalSection>;
using CSlotLock = std::unique_lock<host::CCriticalSection>;

bool IsSeparator(char16_t c)
{
    return c == u'/' || c == u'\\';
}

// Appends `text` (up to its first control character) to the terminated text
// in pOut; kFileErrorConversion when the result does not fit.
std::int32_t Append(char16_t* pOut, std::size_t nCapacity, const char16_t* text)
{
    const std::size_t length = WideLength(pOut);
    const std::size_t added = WideLength(text);
    if (length + added + 1 > nCapacity) return kFileErrorConversion;
    std::copy_n(text, added, pOut + length);
    pOut[length + added] = u'\0';
    return kFileOk;
}

} // namespace

std::int32_t FileService::OpenSearch(const char* pszPattern, std::uint32_t nMode, std::int32_t nPriority,
                                     FileInfo* pInfo, FileHandle* pHandle, bool bAsync)
{
    CServiceLock lock(m_lock);
    if (!m_bActive) return kFileErrorNotActive;
    if (pszPattern == nullptr || pHandle == nullptr) return kFileErrorInvalidArgument;
    char16_t pattern[kFilePathChars];
    if (MultiByteToWide(GetCodePage(), pszPattern, pattern, kFilePathChars) != kFileOk)
        return kFileErrorConversion;
    return OpenSearchWide(pattern, nMode, nPriority, pInfo, pHandle, bAsync);
}

std::int32_t FileService::OpenSearchWide(const char16_t* pattern, std::uint32_t nMode, std::int32_t nPriority,
                                         FileInfo* pInfo, FileHandle* pHandle, bool bAsync)
{
    // The folder part is resolved like any path; the last component is the
    // pattern proper and must not be empty.
    const char16_t* const last = WideLastComponent(pattern);
    if (last == nullptr) return kFileErrorUnresolvedPath;
    char16_t directory[kFilePathChars];
    if (WideCopyN(directory, pattern, static_cast<std::size_t>(last - pattern)) != kFileOk)
        return kFileErrorUnresolvedPath;

    FileMount* mount = nullptr;
    char16_t joined[kFilePathChars];
    joined[0] = u'\0';
    bool bResolved = false;
    if ((nMode & kFileModeHostPath) == 0) {
        const std::int32_t code = ResolveLocked(directory, &mount, joined, kFilePathChars, u'/');
        if (code == kFileOk) {
            const std::size_t length = WideLength(joined);
            if (length == 0 || !IsSeparator(joined[length - 1])) {
                if (Append(joined, kFilePathChars, u"/") != kFileOk) return kFileErrorConversion;
            }
            if (Append(joined, kFilePathChars, last) != kFileOk) return kFileErrorConversion;
            if (mount == nullptr) return ListMounts(joined, nPriority, pInfo, pHandle);
            bResolved = true;
        } else if ((nMode & kFileModeMountOnly) != 0) {
            return code;
        }
    }
    if (!bResolved) {
        mount = nullptr;
        const std::int32_t code = ResolveHostPath(pattern, nMode, &mount, joined);
        if (code != kFileOk) return code;
    }

    FileRecord* const record = FindFreeRecord();
    FileHandleRecord* const slot = FindFreeSlot();
    if (record == nullptr || slot == nullptr) return kFileErrorNoFreeSlot;
    {
        host::CCriticalSectionGuard guard(record->m_lock);
        if (record->m_nUseCount > 0) return kFileErrorCannotQueue;
        record->m_nKind = kFileRecordSearch;
        record->m_nMode = 0;
        WideCopyN(record->m_szPath, joined, WideLength(joined));
        record->m_nMediaCode = mount->m_pDevice->GetMediaCode();
        record->m_pMount = mount;
        record->m_nSize = 0;
        record->m_nUseCount = 1;
    }
    FileHandle handle = 0;
    FileDevice* serve = nullptr;
    const std::int32_t code = BindAndQueueOpen(record, slot, kFileSlotSearch, 0, nPriority, mount, &handle,
                                               bAsync ? nullptr : &serve, pInfo);
    if (code != kFileOk) {
        ReleaseSlotLocked(slot);
        return code;
    }
    return FinishWaitedOpen(slot, handle, pHandle, bAsync, serve);
}

// The virtual root of slash mode: the newest mount whose name (without its
// leading '/') matches the pattern (without its own) is the one entry. No
// request is made; the handle is ready at once.
std::int32_t FileService::ListMounts(const char16_t* pattern, std::int32_t nPriority, FileInfo* pInfo,
                                     FileHandle* pHandle)
{
    // No request ever carries this slot, so a priority no queue can take is
    // refused here, as for a window.
    if (nPriority < 0 || nPriority >= kFilePriorityCount) return kFileErrorInvalidArgument;
    FileRecord* const record = FindFreeRecord();
    FileHandleRecord* const slot = FindFreeSlot();
    if (record == nullptr || slot == nullptr) return kFileErrorNoFreeSlot;
    {
        host::CCriticalSectionGuard guard(record->m_lock);
        if (record->m_nUseCount > 0) return kFileErrorCannotQueue;
        record->m_nKind = kFileRecordSearch;
        record->m_nMode = 0;
        WideCopyN(record->m_szPath, pattern, WideLength(pattern));
        record->m_nMediaCode = 0;
        record->m_pMount = nullptr;
        record->m_nSize = 0;
        record->m_nUseCount = 1;
    }
    CSlotLock slotLock(slot->m_lock);
    slot->m_nMode = 0;
    slot->m_nPriority.store(nPriority, std::memory_order_relaxed);
    slot->m_pRecord = record;
    slot->m_nWindowBase = 0;
    slot->m_nSize = 0;
    slot->m_nPosition = 0;
    slot->m_bWindow = false;
    slot->m_pBuffer = pInfo;
    slot->m_nKind = kFileSlotSearch;
    slot->m_nState = kFileStateFree;
    slot->m_nError = 0;
    slot->m_pMount = nullptr;
    slot->m_nHandle = NextHandle(slot);

    std::int32_t code = kFileErrorNoMoreEntries;
    const char16_t* const wanted = pattern[0] != u'\0' ? pattern + 1 : pattern;
    for (FileMount* mount = m_pActiveMounts; mount != nullptr; mount = mount->m_pNext) {
        const char16_t* const name = mount->m_szName[0] != u'\0' ? mount->m_szName + 1 : mount->m_szName;
        if (!MatchWildcard(name, wanted)) continue;
        code = kFileOk;
        if (pInfo != nullptr) {
            FileInfo info;
            info.m_nKind = kFileInfoKindDirectory;
            if (WideToMultiByte(GetCodePage(), mount->m_szName, info.m_szName, sizeof(info.m_szName)) !=
                kFileOk) {
                code = kFileErrorConversion;
            } else {
                *pInfo = info;
            }
        }
        if (code == kFileOk) slot->m_pMount = mount;
        break;
    }
    if (code != kFileOk) {
        detail::ReleaseSlot(*slot);
        return code;
    }
    slot->m_nState = kFileStateReady;
    slot->m_completion.Set();
    *pHandle = slot->m_nHandle;
    return kFileOk;
}

std::int32_t FileService::CloseSearch(FileHandle* pHandle, bool bAsync)
{
    const FileHandle handle = pHandle != nullptr ? *pHandle : 0;
    CHandleLock access(*this, handle);
    if (access.GetCode() == kFileErrorNotActive) return kFileErrorNotActive;
    if (pHandle == nullptr) return kFileErrorInvalidArgument;
    if (access.GetCode() != kFileOk) return access.GetCode();
    FileHandleRecord* const slot = access.GetSlot();
    FileDevice* device = nullptr;
    if (slot->m_nState == kFileStateFree) {
        *pHandle = 0;
        return kFileOk;
    }
    if (slot->m_nState >= kFileStateOpenQueued && slot->m_nState < kFileStateFailed)
        return kFileErrorBusy;
    if (slot->m_nKind != kFileSlotSearch) return kFileErrorWrongKind;
    // A search of a mount hangs on its handle list; a mount listing does
    // not and has nothing to close but its record.
    if (FileMount* const listMount = slot->m_pListMount) {
        slot->m_nState = kFileStateCloseQueued;
        if (listMount->m_pDevice->Writes()) {
            device = listMount->m_pDevice;
            slot->m_completion.Reset();
        } else {
            detail::SFileStep step;
            detail::LoadStep(*slot, step);
            detail::CloseFile(step);
        }
    }
    if (device == nullptr) {
        detail::ReleaseSlot(*slot);
        *pHandle = 0;
        return kFileOk;
    }
    access.UnlockSlot();
    FileDevice* serve = nullptr;
    const std::int32_t code = Enqueue(slot, device, bAsync ? nullptr : &serve);
    if (code != kFileOk) return code;
    if (bAsync) return kFileOk;
    const SWaitResult result = Wait(slot, handle, serve);
    if (result.m_nState == kFileStateFailed && m_bActive) {
        ReleaseSlotLocked(slot); // the slot goes all the same
        *pHandle = 0;
        return result.m_nError;
    }
    *pHandle = 0;
    return kFileOk;
}

} // namespace vexa
