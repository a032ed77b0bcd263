#pragma once
// Files for the engine's file service and the game's file helpers: open with
// an access mode, a share mode and a creation rule; positional reads and
// writes; size, time stamps, flush; and the path-level operations (delete,
// rename, folders, attributes, full paths, the current directory).
//
// Paths are UTF-8 POSIX paths held in std::string / std::string_view
// (Windows-style paths are turned into these by Drives.h first). A path that
// holds a NUL byte fails with kErrorInvalidName, an empty path with
// kErrorPathNotFound. Every failing call returns false (or an empty result)
// and stores the reason in the thread's last error (Error.h).
//
// Rules kept from the platform the game was written for:
//   - Share modes. Every open names what other opens of the same file may do
//     at the same time (kShare... bits). An open that conflicts with one
//     already held in this process fails with kErrorSharingViolation: a read
//     needs every holder to share reading, a write every holder to share
//     writing, and the new open must in turn share what each holder does.
//     The table is keyed by device and inode, so other names of the same
//     file (links) count too; it covers this process only.
//   - Read-only files. A file whose owner write bit is clear stands for the
//     read-only attribute: opening it for writing and deleting it fail with
//     kErrorAccessDenied, even for root, which the system itself would let
//     through.
//   - Deleting or renaming a file that is open in this process fails with
//     kErrorSharingViolation unless every open shares deletion.
//   - Renaming never replaces: an existing target fails with
//     kErrorAlreadyExists.

#include "host/Error.h"

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace host {

// A time stamp as the game stores and compares them: 100-nanosecond ticks
// since 1601-01-01 00:00 UTC.
using FileTime = std::uint64_t;

inline constexpr std::uint64_t kFileTimeTicksPerSecond = 10'000'000;
// 1970-01-01 00:00 UTC as a FileTime.
inline constexpr FileTime kFileTimeUnixEpoch = 116'444'736'000'000'000ULL;
// The largest FileTime the calendar conversions accept (year 30828).
inline constexpr FileTime kFileTimeMax = 0x7FFF'FFFF'FFFF'FFFFULL;

struct SFileTimes {
    FileTime m_nCreation = 0; // birth time where the file system keeps one, else last write
    FileTime m_nLastAccess = 0;
    FileTime m_nLastWrite = 0;
};

// An open file's size and times.
struct SFileStatus {
    std::uint64_t m_nSize = 0;
    SFileTimes m_times;
};

// Calendar fields of a time stamp, in the platform's calendar-time layout.
struct SCalendarTime {
    std::uint16_t m_nYear = 0;
    std::uint16_t m_nMonth = 0;     // 1..12
    std::uint16_t m_nDayOfWeek = 0; // 0 Sunday .. 6 Saturday
    std::uint16_t m_nDay = 0;       // 1..31
    std::uint16_t m_nHour = 0;
    std::uint16_t m_nMinute = 0;
    std::uint16_t m_nSecond = 0;
    std::uint16_t m_nMilliseconds = 0;

    bool operator==(const SCalendarTime&) const = default;
};

// Times before 1601 become 0; times past kFileTimeMax become kFileTimeMax.
FileTime FileTimeFromTimespec(const timespec& time);
FileTime FileTimeFromTimeT(std::time_t seconds);
timespec FileTimeToTimespec(FileTime time);
// Whole seconds, rounded down.
std::time_t FileTimeToTimeT(FileTime time);
// The present moment.
FileTime GetSystemTimeAsFileTime();
// Calendar fields in UTC, or in local time by the TZ rules in force for that
// moment (summer time is applied by the date of the stamp, not by today's
// date). False with kErrorInvalidParameter above kFileTimeMax.
bool FileTimeToUtcCalendar(FileTime time, SCalendarTime& calendar);
bool FileTimeToLocalCalendar(FileTime time, SCalendarTime& calendar);

// Access bits of CFile::Open.
inline constexpr std::uint32_t kAccessRead = 0x1;
inline constexpr std::uint32_t kAccessWrite = 0x2;
inline constexpr std::uint32_t kAccessReadWrite = kAccessRead | kAccessWrite;

// Share bits of CFile::Open: what other opens of the file may do meanwhile.
inline constexpr std::uint32_t kShareNone = 0x0;
inline constexpr std::uint32_t kShareRead = 0x1;
inline constexpr std::uint32_t kShareWrite = 0x2;
inline constexpr std::uint32_t kShareDelete = 0x4;

// Creation rules of CFile::Open (the platform's numbering).
enum class EFileDisposition : std::uint32_t {
    CreateNew = 1,        // create; kErrorFileExists when the file exists
    CreateAlways = 2,     // create, or open and empty an existing file
    OpenExisting = 3,     // open; kErrorFileNotFound when missing
    OpenAlways = 4,       // open, or create when missing
    TruncateExisting = 5, // open and empty; kErrorFileNotFound when missing
};

// An open file. Closes itself when destroyed; can be moved, not copied.
// ReadAt, WriteAt, GetSize, GetTimes and Flush may be called from several
// threads at once on one object (they share no file position); Open, Close
// and moves must not overlap with any other call on the same object.
class CFile {
public:
    CFile() = default;
    ~CFile();
    CFile(CFile&& other) noexcept;
    CFile& operator=(CFile&& other) noexcept;
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // Opens `path`, closing what the object held before. `access` is
    // kAccessRead, kAccessWrite or both (anything else: kErrorInvalidParameter);
    // CreateAlways and TruncateExisting need kAccessWrite. Fails with
    // kErrorFileNotFound / kErrorPathNotFound (missing file / missing folder),
    // kErrorFileExists (CreateNew), kErrorAccessDenied (a folder; writing a
    // read-only file), kErrorSharingViolation (see the top of this file).
    // A file is emptied only once the share check has passed. On success the
    // last error becomes kErrorAlreadyExists when CreateAlways or OpenAlways
    // found the file, else kErrorSuccess, and *pStatus (may be null) holds
    // the file's size and times as the open leaves it, from the look at the
    // file the open takes anyway (a second one only after emptying it).
    bool Open(std::string_view path, std::uint32_t access, std::uint32_t share, EFileDisposition disposition,
              SFileStatus* pStatus = nullptr);
    bool IsOpen() const { return m_nDescriptor >= 0; }
    // True when the last Open created the file.
    bool WasCreated() const { return m_bCreated; }
    const std::string& GetPath() const { return m_szPath; }

    // Reads up to `size` bytes at `offset`, going on after interrupted and
    // partial transfers until all are read, the file ends, or an error
    // comes. `*pDone` (may be null) receives the bytes really read, also on
    // failure. Reading at or past the end succeeds with fewer bytes (0 past
    // it). Fails with kErrorAccessDenied without read access,
    // kErrorInvalidHandle when closed, kErrorInvalidParameter for a null
    // buffer or an offset + size beyond 2^63 - 1.
    bool ReadAt(std::uint64_t offset, void* buffer, std::size_t size, std::size_t* pDone) const;
    // Writes `size` bytes at `offset`, growing the file when the range ends
    // past it (a gap reads as zeros). Goes on like ReadAt until all bytes are
    // written or an error comes; `*pDone` receives the bytes written.
    bool WriteAt(std::uint64_t offset, const void* buffer, std::size_t size, std::size_t* pDone) const;
    bool GetSize(std::uint64_t& size) const;
    bool GetTimes(SFileTimes& times) const;
    // Pushes written data to the disk. kErrorAccessDenied without write access.
    bool Flush() const;
    // Closes the file (a closed object: true). False when the system reports
    // an error on close, which can be a write that never reached the disk;
    // the object is closed either way.
    bool Close();

private:
    void Reset();

    int m_nDescriptor = -1;
    std::uint32_t m_nAccess = 0;
    bool m_bCreated = false;
    std::uint64_t m_nShareToken = 0; // this open's entry in the share table
    std::uint64_t m_nDevice = 0;
    std::uint64_t m_nInode = 0;
    std::string m_szPath;
};

// What GetFileAttributes reports about a path.
struct SFileAttributes {
    bool m_bDirectory = false;
    bool m_bReadOnly = false;  // owner write bit clear
    std::uint64_t m_nSize = 0; // 0 for folders
    SFileTimes m_times;
};

// Follows symbolic links unless `bFollowLinks` is false (then a link reports
// itself). kErrorFileNotFound / kErrorPathNotFound when missing.
bool GetFileAttributes(std::string_view path, SFileAttributes& attributes, bool bFollowLinks = true);
// True when the path names a file or folder (last error untouched).
bool FileExists(std::string_view path);
bool DirectoryExists(std::string_view path);
// Sets the read-only state (clears the owner, group and other write bits) or
// clears it (sets the owner write bit).
bool SetFileReadOnly(std::string_view path, bool bReadOnly);

// Deletes a file. kErrorAccessDenied for a folder or a read-only file;
// kErrorSharingViolation while it is open in this process without
// kShareDelete.
bool DeleteFile(std::string_view path);
// Renames a file or folder, never replacing: kErrorAlreadyExists when `to`
// exists; kErrorSharingViolation while `from` is open in this process without
// kShareDelete; kErrorNotSameDevice across file systems.
bool MoveFile(std::string_view from, std::string_view to);
// Renames a file over `to` in one step, replacing a file that exists there
// (the system's rename): anyone who opens `to` finds the old file or the new
// one, never neither. kErrorAccessDenied when `to` is a read-only file or a
// folder; kErrorSharingViolation while either file is open in this process
// without kShareDelete; kErrorNotSameDevice across file systems.
bool ReplaceFile(std::string_view from, std::string_view to);
// Creates one folder. kErrorAlreadyExists when the name exists (folder or
// file); kErrorPathNotFound when its parent folder is missing.
bool CreateDirectory(std::string_view path);
// Removes an empty folder. kErrorDirNotEmpty when it holds entries;
// kErrorDirectory when the path names a file.
bool RemoveDirectory(std::string_view path);

// The absolute form of `path`: a relative path is joined to the current
// directory, then "." components and doubled slashes go and ".." removes the
// component before it (never climbing above "/"), by text alone, as the
// platform's full-path rule does. A trailing slash is kept. For an absolute
// path the result does not depend on the file system.
bool GetFullPathName(std::string_view path, std::string& fullPath);
// The process's current directory (absolute POSIX path).
bool GetCurrentDirectory(std::string& path);
// kErrorFileNotFound / kErrorPathNotFound when missing, kErrorDirectory for a file.
bool SetCurrentDirectory(std::string_view path);

} // namespace host
