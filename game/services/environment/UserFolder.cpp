#include "game/services/environment/UserFolder.h"

#include "engine/framework/FrameworkContext.h"
#include "game/services/baselib/PathString.h"
#include "game/services/random/TempStringPool.h"
#include "host/Error.h"
#include "host/File.h"
#include "host/KnownFolders.h"
#include "host/MessageBox.h"

#include <atomic>
#include <cstdio>
#include <cstring>

namespace {

// Makes a folder; one that exists already is fine. Other failures are not
// reported here: the file operations below the folder fail in their turn.
void MakeFolder(const std::string& path)
{
    host::CreateDirectory(path);
}

// Copies a text into a temporary text buffer; null when it does not fit
// (a cut path would name another file).
char* ToTempBuffer(const std::string& text)
{
    if (text.size() >= kTempStringBufferBytes) return nullptr;
    char* const pBuffer = TakeTempStringBuffer(GetTempStringPool());
    std::memcpy(pBuffer, text.data(), text.size());
    return pBuffer;
}

// The "savedata" folder with a trailing slash, created with the folders
// above it.
std::string MakeSaveDataFolder()
{
    std::string folder;
    GetUserFolder(folder);
    folder += '/';
    folder += kSaveDataFolder;
    folder += '/';
    MakeFolder(folder);
    return folder;
}

// The C runtime's rand() of the original platform: 0..32767, starting from
// seed 1, shared by the process.
std::atomic<std::uint32_t> g_nRandSeed{1};

std::int32_t DrawTemporaryFileNumber()
{
    std::uint32_t nSeed = g_nRandSeed.load(std::memory_order_relaxed);
    std::uint32_t nNext = 0;
    do {
        nNext = nSeed * 214013u + 2531011u;
    } while (!g_nRandSeed.compare_exchange_weak(nSeed, nNext, std::memory_order_relaxed));
    return static_cast<std::int32_t>((nNext >> 16) & 0x7FFF);
}

} // namespace

namespace PathString {

void AppendDocumentsFolder(std::string& path)
{
    const std::filesystem::path documents = host::DocumentsFolder();
    if (documents.empty()) {
        // The shell's answer when the personal folder cannot be found.
        host::ShowMessageBox("ERROR_FILE_NOT_FOUND\n", kProgramTitleText, host::kMbOk | host::kMbIconWarning);
        return;
    }
    path += documents.string();
}

} // namespace PathString

void GetUserFolder(std::string& path)
{
    path.clear();
    PathString::AppendDocumentsFolder(path);
    MakeFolder(path);
    for (const std::string_view level : {kUserFolderCompany, kUserFolderProduct}) {
        // Without a documents folder the path stays relative to the current
        // folder: a separator in front of the first level would put the
        // folders at the file system's root instead.
        if (!path.empty()) PathString::EnsureTrailingSlash(path);
        PathString::UseForwardSlashes(path);
        path += level;
        MakeFolder(path);
    }
}

const char* GetOptionsFilePath()
{
    std::string path;
    GetUserFolder(path);
    path += '/';
    path += kSaveDataFolder;
    path += '/';
    path += kOptionsFileName;
    const char* const pszPath = ToTempBuffer(path);
    return pszPath ? pszPath : TakeTempStringBuffer(GetTempStringPool());
}

const char* MakeTemporaryFilePath()
{
    return MakeTemporaryFilePathFrom(DrawTemporaryFileNumber());
}

const char* MakeTemporaryFilePathFrom(std::int32_t nFirst)
{
    const std::string folder = MakeSaveDataFolder();
    for (std::int32_t nAttempt = 0; nAttempt < kTemporaryFileAttempts; ++nAttempt) {
        char szName[32];
        std::snprintf(szName, sizeof(szName), "temppk%02lld.tmp", static_cast<long long>(nFirst) + nAttempt);
        const std::string candidate = folder + szName;
        // Created exclusively: the test for a free name and the claim on it
        // are one step, so a name another writer takes meanwhile is skipped.
        host::CFile file;
        if (file.Open(candidate, host::kAccessWrite, host::kShareNone, host::EFileDisposition::CreateNew)) {
            file.Close();
            char* const pszPath = ToTempBuffer(candidate);
            if (!pszPath) host::DeleteFile(candidate);
            return pszPath;
        }
        if (host::GetLastError() != host::kErrorFileExists) return nullptr;
    }
    return nullptr;
}

bool IsFileServiceReady()
{
    const pelk::CFrameworkContext* const pContext = pelk::GetFrameworkContext();
    return pContext != nullptr && pContext->GetFileService() != nullptr;
}
