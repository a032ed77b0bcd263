#include "game/services/baselib/GameFile.h"

#include "engine/framework/FrameworkContext.h"
#include "engine/platform/files/FileService.h"
#include "game/services/environment/ShellHooks.h"
#include "game/services/baselib/BaseLibLog.h"
#include "game/services/baselib/PathString.h"
#include "host/Drives.h"
#include "host/File.h"
#include "host/Sync.h"
#include "host/TextConversion.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

constexpr std::int32_t kOriginStart = 0;
constexpr std::int32_t kOriginCurrent = 1;
constexpr std::int32_t kOriginEnd = 2;
constexpr std::uint64_t kLargestPosition =
    static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());

// The bytes of `text` that fit nLimit bytes without splitting a double-byte
// character.
std::size_t FittingLength(std::string_view text, std::size_t nLimit)
{
    std::size_t n = 0;
    while (n < text.size()) {
        const std::size_t units =
            (IsCp932LeadByte(static_cast<unsigned char>(text[n])) && n + 1 < text.size()) ? 2 : 1;
        if (n + units > nLimit) break;
        n += units;
    }
    return n;
}

void StorePath(FileInfoRecord& out, std::string_view path, std::size_t nLimit)
{
    const std::size_t n = FittingLength(path, nLimit);
    std::memcpy(out.m_szPath, path.data(), n);
}

void ToDateTime(DateTimeRecord& out, const vexa::FileDateTime& stamp)
{
    MakeDateTime(out, stamp.m_nYear, stamp.m_nMonth, stamp.m_nDay, stamp.m_nHour, stamp.m_nMinute,
                 stamp.m_nSecond);
}

// Polls an asynchronous request until it leaves its queued state, pumping
// paint messages and giving the processor away between polls.
std::int32_t WaitWhile(vexa::FileService& service, vexa::FileHandle nHandle, std::int32_t nQueuedState,
                       std::int32_t* pError)
{
    for (;;) {
        const std::int32_t state = service.GetState(nHandle, pError);
        if (state != nQueuedState) return state;
        PumpWindowPaintMessages();
        host::YieldThread();
    }
}

// A game path as the host names it: from the service's code page to UTF-8,
// then through the drive table.
bool ToHostPath(const char* pszPath, std::string& hostPath)
{
    if (pszPath == nullptr || pszPath[0] == '\0') return false;
    char16_t wide[vexa::kFilePathChars];
    if (!host::MultiByteToUtf16(vexa::FileService::GetCodePage(), pszPath, wide, std::size(wide)))
        return false;
    char utf8[4 * vexa::kFilePathChars];
    if (!host::Utf16ToMultiByte(host::ECodePage::kUtf8, wide, utf8, sizeof(utf8))) return false;
    return host::MapWindowsPath(utf8, hostPath);
}

} // namespace

void StoreFileInfo(FileInfoRecord& out, const vexa::FileInfo& info)
{
    out.m_nSize = info.m_nSize;
    ToDateTime(out.m_creationTime, info.m_creationTime);
    ToDateTime(out.m_lastWriteTime, info.m_lastWriteTime);
    ToDateTime(out.m_lastAccessTime, info.m_lastAccessTime);
    if (DateTimeToCalendarSeconds(out.m_creationTime) == 0)
        CopyDateTime(out.m_creationTime, out.m_lastWriteTime);
    if (DateTimeToCalendarSeconds(out.m_lastAccessTime) == 0)
        CopyDateTime(out.m_lastAccessTime, out.m_lastWriteTime);
}

std::string_view FileInfoRecord::GetPath() const
{
    return std::string_view(m_szPath, strnlen(m_szPath, sizeof(m_szPath)));
}

namespace baselib {

std::uint32_t TranslateOpenFlags(std::uint32_t nFlags)
{
    std::uint32_t nMode = nFlags & (vexa::kFileAccessRead | vexa::kFileAccessWrite);
    if ((nFlags & kFileOpenCreate) != 0) nMode |= vexa::kFileModeCreate;
    if ((nFlags & kFileOpenKeepExisting) != 0) nMode |= vexa::kFileModeKeepExisting;
    if ((nFlags & kFileOpenBlockCache) != 0) nMode |= vexa::kFileModeBlockCache;
    if ((nFlags & kFileOpenMirror) != 0) nMode |= vexa::kFileModeMirror;
    return nMode;
}

vexa::FileService* GetGameFileService()
{
    const pelk::CFrameworkContext* const pFramework = pelk::GetFrameworkContext();
    return pFramework ? pFramework->GetFileService() : nullptr;
}

CFile::~CFile()
{
    if (m_nHandle != kClosedFileHandle && m_nOpen != 0) CFile::Close();
}

std::int32_t CFile::Tell()
{
    vexa::FileService* const pService = GetGameFileService();
    std::uint64_t nPosition = 0;
    if (!pService || pService->Seek(m_nHandle, 0, kOriginCurrent, &nPosition, false) != vexa::kFileOk)
        return 0;
    return nPosition > kLargestPosition ? 0 : static_cast<std::int32_t>(nPosition);
}

std::string CFile::GetFileName() const
{
    // Step character by character so that the trail byte of a double-byte
    // character is never taken for a separator.
    std::size_t nStart = 0;
    std::size_t n = 0;
    while (n < m_szPath.size()) {
        const char c = m_szPath[n];
        if (IsCp932LeadByte(static_cast<unsigned char>(c)) && n + 1 < m_szPath.size()) {
            n += 2;
            continue;
        }
        ++n;
        if (c == '/' || c == '\\' || c == ':') nStart = n;
    }
    const std::string_view name = std::string_view(m_szPath).substr(nStart);
    return std::string(name.substr(0, FittingLength(name, kFileNameBytes)));
}

std::string CFile::GetPath() const
{
    return m_szPath.substr(0, FittingLength(m_szPath, kFileInfoRecordPathBytes));
}

void CFile::SetPath(const char* pszText)
{
    m_szPath = pszText ? pszText : "";
}

bool CFile::OpenString(const std::string& text, std::uint32_t nFlags)
{
    if (text.empty()) return false;
    return Open(text.c_str(), nFlags);
}

bool CFile::Open(const char* pszPath, std::uint32_t nFlags)
{
    // An open file is closed first: its handle would be lost otherwise.
    if (m_nHandle != kClosedFileHandle) Close();
    m_nOpen = 0;
    m_nHandle = kClosedFileHandle;
    SetPath(pszPath);

    vexa::FileService* const pService = GetGameFileService();
    vexa::FileHandle nHandle = 0;
    bool bOpened = pService && pszPath &&
                   pService->Open(pszPath, TranslateOpenFlags(nFlags), vexa::kFileDefaultPriority, &nHandle,
                                  nullptr, true) == vexa::kFileOk;
    if (bOpened &&
        WaitWhile(*pService, nHandle, vexa::kFileStateOpenQueued, nullptr) != vexa::kFileStateReady) {
        pService->Close(&nHandle, false);
        bOpened = false;
    }
    if (!bOpened) {
        CBaseLibLog& log = GetBaseLibLog();
        log.AddLine("file:");
        log.AddLine("failed to open file\n");
        return false;
    }
    m_nHandle = nHandle;
    m_nOpen = 1;
    return true;
}

std::int32_t CFile::SeekTo(std::int64_t nOffset, std::int32_t nOrigin, bool bAllowBeyondEnd)
{
    vexa::FileService* const pService = GetGameFileService();
    std::uint64_t nPosition = 0;
    if (!pService ||
        pService->Seek(m_nHandle, nOffset, nOrigin, &nPosition, bAllowBeyondEnd) != vexa::kFileOk)
        return -1;
    return nPosition > kLargestPosition ? -1 : static_cast<std::int32_t>(nPosition);
}

std::int32_t CFile::Seek(std::int32_t nOffset, std::int32_t nOrigin)
{
    return SeekTo(nOffset, nOrigin, false);
}

bool CFile::Extend(std::int32_t nPosition)
{
    if (nPosition < 0) return false; // would write over the first byte
    if (SeekTo(nPosition, kOriginStart, true) != nPosition) return false;
    const std::uint8_t nMark = 0xFF;
    if (Write(&nMark, 1) == 0) return false;
    SeekTo(nPosition, kOriginStart, true);
    return true;
}

std::int32_t CFile::GetSize()
{
    const std::int32_t nKept = Seek(0, kOriginCurrent);
    const std::int32_t nSize = Seek(0, kOriginEnd);
    if (nKept >= 0) Seek(nKept, kOriginStart);
    return nSize;
}

std::uint32_t CFile::Read(void* pBuffer, std::uint32_t nCount)
{
    if (nCount == 0) return 0;
    vexa::FileService* const pService = GetGameFileService();
    std::uint64_t nQueued = 0;
    if (!pService || pService->Read(m_nHandle, pBuffer, nCount, &nQueued, true) != vexa::kFileOk) return 0;
    std::int32_t nError = 0;
    WaitWhile(*pService, m_nHandle, vexa::kFileStateReadQueued, &nError);
    return nError == 0 ? static_cast<std::uint32_t>(nQueued) : 0;
}

std::uint32_t CFile::Write(const void* pBuffer, std::uint32_t nCount)
{
    if (nCount == 0) return 0;
    vexa::FileService* const pService = GetGameFileService();
    std::uint64_t nWritten = 0;
    if (!pService || pService->Write(m_nHandle, pBuffer, nCount, &nWritten, false) != vexa::kFileOk) return 0;
    return static_cast<std::uint32_t>(nWritten);
}

void CFile::Reset()
{
    if (m_nHandle != kClosedFileHandle) {
        if (vexa::FileService* const pService = GetGameFileService()) pService->Close(&m_nHandle, false);
        m_nHandle = kClosedFileHandle;
    }
    m_szPath.clear();
}

bool CFile::Flush()
{
    if (m_nHandle == kClosedFileHandle) return false;
    vexa::FileService* const pService = GetGameFileService();
    return pService && pService->Flush(m_nHandle, false) == vexa::kFileOk;
}

void CFile::Close()
{
    if (m_nHandle == kClosedFileHandle) return;
    if (vexa::FileService* const pService = GetGameFileService()) pService->Close(&m_nHandle, false);
    m_nHandle = kClosedFileHandle;
    m_nOpen = 0;
    m_szPath.clear();
}

bool CFile::GetFileInfo(FileInfoRecord& out) const
{
    out = FileInfoRecord{};
    StorePath(out, m_szPath, kFileInfoRecordPathBytes);
    if (m_nHandle == kClosedFileHandle) return true;
    vexa::FileService* const pService = GetGameFileService();
    vexa::FileInfo info;
    if (!pService || pService->GetFileInfo(m_nHandle, &info) != vexa::kFileOk) return false;
    if (info.m_nSize == 0xFFFFFFFFu) {
        out.m_nSize = info.m_nSize;
        return false;
    }
    StoreFileInfo(out, info);
    return true;
}

} // namespace baselib

bool GetFileTimes(const char* pszPath, FileInfoRecord& out)
{
    out = FileInfoRecord{};
    if (pszPath == nullptr) return false;
    StorePath(out, pszPath, kFileInfoRecordPathBytes - 1);
    vexa::FileService* const pService = baselib::GetGameFileService();
    if (!pService) return false;
    vexa::FileInfo info;
    vexa::FileHandle nHandle = 0;
    if (pService->OpenSearch(pszPath, 0, vexa::kFileDefaultPriority, &info, &nHandle, false) != vexa::kFileOk)
        return false;
    pService->CloseSearch(&nHandle, false);
    StoreFileInfo(out, info);
    return true;
}

bool DeleteGameFile(const char* pszPath)
{
    std::string hostPath;
    return ToHostPath(pszPath, hostPath) && host::DeleteFile(hostPath);
}

bool MoveGameFile(const char* pszFrom, const char* pszTo)
{
    std::string from;
    std::string to;
    return ToHostPath(pszFrom, from) && ToHostPath(pszTo, to) && host::MoveFile(from, to);
}

bool ReplaceGameFile(const char* pszFrom, const char* pszTo)
{
    std::string from;
    std::string to;
    return ToHostPath(pszFrom, from) && ToHostPath(pszTo, to) && host::ReplaceFile(from, to);
}
