#pragma once
// The game's own files: baselib::CFile over the engine's file service (the
// service of the framework context), the file-information record with its
// three time stamps, the existence test that reads them, and the wrappers
// that delete and rename files.
//
// Game paths are multi-byte text in the service's code page (CP932 for the
// game) with forward slashes, relative to the current folder or absolute.
// A CFile belongs to one thread and has no lock. Its waits (open, read) poll
// the request and pump the main window's paint messages in between.
//
// Decisions of this system:
//   - Open on an object that is already open closes the old file first, so
//     no handle of the service's small table is lost.
//   - Extend seeks past the end of the file to grow it.
//   - Positions and sizes are 32-bit results: a value of 2 GiB or more is
//     reported like a failed call.

#include "engine/platform/files/FileTypes.h"
#include "game/services/baselib/DateTime.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vexa {
class FileService;
}

// Bytes of the path field of FileInfoRecord.
inline constexpr std::size_t kFileInfoRecordPathBytes = 260;

// What GetFileInfo and GetFileTimes report, zeroed before it is filled.
struct FileInfoRecord {
    DateTimeRecord m_creationTime;
    DateTimeRecord m_lastWriteTime;
    DateTimeRecord m_lastAccessTime;
    std::uint64_t m_nSize = 0;
    // The path, cut to fit (never inside a double-byte character) and
    // padded with zeros; a path of 260 bytes or more fills it completely.
    char m_szPath[kFileInfoRecordPathBytes] = {};
    char m_zeroTail[4] = {}; // the zeroed rest of the record

    // The path as stored, without running past the field.
    std::string_view GetPath() const;
};

// Stores the size and the three time stamps of the service's record: the
// stamps become calendar records, and a creation or last-access time that
// converts to calendar second 0 is taken as missing and becomes a copy of
// the last-write time. GetFileInfo and GetFileTimes fill records this way.
void StoreFileInfo(FileInfoRecord& out, const vexa::FileInfo& info);

namespace baselib {

// Open flags of CFile::Open; every other bit is ignored (the game also
// passes 0x10 and 0x20).
inline constexpr std::uint32_t kFileOpenRead = 0x1;
inline constexpr std::uint32_t kFileOpenWrite = 0x2;
inline constexpr std::uint32_t kFileOpenCreate = 0x1000; // with write: create, emptying an existing file
inline constexpr std::uint32_t kFileOpenKeepExisting = 0x2000; // with create: an existing file stays as it is
inline constexpr std::uint32_t kFileOpenBlockCache = 0x100;
inline constexpr std::uint32_t kFileOpenMirror = 0x200;

// The handle of a closed CFile.
inline constexpr vexa::FileHandle kClosedFileHandle = -1;
// GetFileName cuts the name to this many bytes.
inline constexpr std::size_t kFileNameBytes = 256;

// The file-service mode bits for CFile::Open flags.
std::uint32_t TranslateOpenFlags(std::uint32_t nFlags);

// The file service the game's files go through: the framework context's, or
// null while there is none.
vexa::FileService* GetGameFileService();

class CFile {
public:
    CFile() = default;
    // Closes an open file.
    virtual ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // The position; 0 when it cannot be had.
    virtual std::int32_t Tell();
    // The part of the path after its last '/', '\' or ':', at most 256 bytes.
    virtual std::string GetFileName() const;
    // The path as GetFileInfo records it (its first 260 bytes).
    virtual std::string GetPath() const;
    // Stores the path (null: an empty one) without opening anything.
    virtual void SetPath(const char* pszText);
    // False for an empty text, without touching the object; else Open.
    virtual bool OpenString(const std::string& text, std::uint32_t nFlags);
    // Opens (kFileOpen... flags) and waits for the open. On failure the
    // object stays closed with the path stored, and the base library log
    // gets "file:" and "failed to open file\n".
    virtual bool Open(const char* pszPath, std::uint32_t nFlags);
    // Origin 0 start, 1 position, 2 end; never past the end. The new
    // position, or -1 on failure.
    virtual std::int32_t Seek(std::int32_t nOffset, std::int32_t nOrigin);
    // Grows the file to hold nPosition + 1 bytes when it is shorter: writes
    // the byte 0xFF at nPosition and leaves the position there. False when
    // the byte cannot be written or nPosition is negative.
    virtual bool Extend(std::int32_t nPosition);
    // The size, the position kept; -1 on failure.
    virtual std::int32_t GetSize();
    // The bytes read (fewer at the end of the file), 0 on failure or for 0.
    virtual std::uint32_t Read(void* pBuffer, std::uint32_t nCount);
    // nCount after a complete write, 0 on failure or for 0.
    virtual std::uint32_t Write(const void* pBuffer, std::uint32_t nCount);
    // Closes the file and empties the path; the open flag stays as it was.
    virtual void Reset();
    // Pushes written data to the disk; false for a closed file.
    virtual bool Flush();
    // Closes the file, clears the open flag and empties the path.
    virtual void Close();

    // Zeroes the record and stores the path; for an open file also its size
    // and times (a creation or access time at calendar second 0 takes the
    // last-write time). False when the service cannot report the file, or
    // for a size of exactly 0xFFFFFFFF.
    bool GetFileInfo(FileInfoRecord& out) const;

    bool IsOpen() const { return m_nHandle != kClosedFileHandle; }
    vexa::FileHandle GetHandle() const { return m_nHandle; }

private:
    std::int32_t SeekTo(std::int64_t nOffset, std::int32_t nOrigin, bool bAllowBeyondEnd);

    vexa::FileHandle m_nHandle = kClosedFileHandle;
    std::int32_t m_nOpen = 0; // 1 after a successful Open
    std::string m_szPath;
};

} // namespace baselib

// Fills the record from the first match of a search on the path (so the
// path's last component may hold wildcards): size and times as GetFileInfo
// does, the path cut to 259 bytes. False when nothing matches. The archive
// writer and the temporary-file namer use it as an existence test.
bool GetFileTimes(const char* pszPath, FileInfoRecord& out);
// Deletes a file; false when the system refuses (a missing or read-only
// file, a folder, a file held open).
bool DeleteGameFile(const char* pszPath);
// Renames a file; false when the system refuses, the target existing
// included.
bool MoveGameFile(const char* pszFrom, const char* pszTo);
// Renames a file over another in one step, replacing it; false when the
// system refuses (the last error says why: access denied for a read-only
// target).
bool ReplaceGameFile(const char* pszFrom, const char* pszTo);
