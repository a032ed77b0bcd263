#include "host/File.h"

#include "host/FileFaults.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <limits>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <vector>

namespace host {
namespace {

constexpr std::int64_t kSecondsFrom1601To1970 = 11'644'473'600;
constexpr std::uint64_t kMaxOffset = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
// Largest count handed to one pread/pwrite; longer transfers loop.
constexpr std::size_t kMaxTransferPerCall = std::size_t{1} << 30;

bool Fail(std::uint32_t error)
{
    SetLastError(error);
    return false;
}

bool FailErrno(int err, const std::string& path)
{
    SetLastErrorFromErrno(err, path.c_str());
    return false;
}

// Copies a path into a NUL-terminated string for the system calls.
bool ToPathString(std::string_view path, std::string& out)
{
    if (path.empty()) return Fail(kErrorPathNotFound);
    if (path.find('\0') != std::string_view::npos) return Fail(kErrorInvalidName);
    out.assign(path);
    return true;
}

// What the file layer needs of a stat call.
struct SStatInfo {
    std::uint64_t m_nDevice = 0;
    std::uint64_t m_nInode = 0;
    mode_t m_nMode = 0;
    std::uint64_t m_nSize = 0;
    SFileTimes m_times;
};

FileTime FromStatxTime(const statx_timestamp& time)
{
    timespec stamp{};
    stamp.tv_sec = static_cast<std::time_t>(time.tv_sec);
    stamp.tv_nsec = static_cast<long>(time.tv_nsec);
    return FileTimeFromTimespec(stamp);
}

// statx when the system has it (for the birth time), else fstatat. Returns 0
// or the errno value.
int StatInfo(int dirFd, const char* path, int flags, SStatInfo& info)
{
    struct statx extended {};
    if (::statx(dirFd, path, flags, STATX_BASIC_STATS | STATX_BTIME, &extended) == 0) {
        info.m_nDevice = makedev(extended.stx_dev_major, extended.stx_dev_minor);
        info.m_nInode = extended.stx_ino;
        info.m_nMode = extended.stx_mode;
        info.m_nSize = extended.stx_size;
        info.m_times.m_nLastAccess = FromStatxTime(extended.stx_atime);
        info.m_times.m_nLastWrite = FromStatxTime(extended.stx_mtime);
        info.m_times.m_nCreation = (extended.stx_mask & STATX_BTIME) != 0 ? FromStatxTime(extended.stx_btime)
                                                                          : info.m_times.m_nLastWrite;
        return 0;
    }
    if (errno != ENOSYS) return errno;
    struct stat plain {};
    if (::fstatat(dirFd, path, &plain, flags) != 0) return errno;
    info.m_nDevice = plain.st_dev;
    info.m_nInode = plain.st_ino;
    info.m_nMode = plain.st_mode;
    info.m_nSize = static_cast<std::uint64_t>(plain.st_size);
    info.m_times.m_nLastAccess = FileTimeFromTimespec(plain.st_atim);
    info.m_times.m_nLastWrite = FileTimeFromTimespec(plain.st_mtim);
    info.m_times.m_nCreation = info.m_times.m_nLastWrite;
    return 0;
}

int StatDescriptor(int fd, SStatInfo& info)
{
    return StatInfo(fd, "", AT_EMPTY_PATH, info);
}

// The open files of this process by file identity, with the access and share
// bits of each open: the emulation of the platform's share modes.
class CShareTable {
public:
    struct SKey {
        std::uint64_t m_nDevice = 0;
        std::uint64_t m_nInode = 0;
        auto operator<=>(const SKey&) const = default;
    };

    // Every member below expects the caller to hold Mutex().
    std::mutex& Mutex() { return m_mutex; }

    bool Allows(const SKey& key, std::uint32_t access, std::uint32_t share) const
    {
        const auto it = m_holders.find(key);
        if (it == m_holders.end()) return true;
        for (const SHolder& holder : it->second) {
            if ((access & kAccessRead) != 0 && (holder.m_nShare & kShareRead) == 0) return false;
            if ((access & kAccessWrite) != 0 && (holder.m_nShare & kShareWrite) == 0) return false;
            if ((holder.m_nAccess & kAccessRead) != 0 && (share & kShareRead) == 0) return false;
            if ((holder.m_nAccess & kAccessWrite) != 0 && (share & kShareWrite) == 0) return false;
        }
        return true;
    }

    bool AllowsDelete(const SKey& key) const
    {
        const auto it = m_holders.find(key);
        if (it == m_holders.end()) return true;
        return std::all_of(it->second.begin(), it->second.end(),
                           [](const SHolder& holder) { return (holder.m_nShare & kShareDelete) != 0; });
    }

    std::uint64_t Add(const SKey& key, std::uint32_t access, std::uint32_t share)
    {
        const std::uint64_t token = m_nNextToken++;
        m_holders[key].push_back({token, access, share});
        return token;
    }

    void Remove(const SKey& key, std::uint64_t token)
    {
        const auto it = m_holders.find(key);
        if (it == m_holders.end()) return;
        std::erase_if(it->second, [token](const SHolder& holder) { return holder.m_nToken == token; });
        if (it->second.empty()) m_holders.erase(it);
    }

private:
    struct SHolder {
        std::uint64_t m_nToken = 0;
        std::uint32_t m_nAccess = 0;
        std::uint32_t m_nShare = 0;
    };

    std::mutex m_mutex;
    std::map<SKey, std::vector<SHolder>> m_holders;
    std::uint64_t m_nNextToken = 1;
};

CShareTable& ShareTable()
{
    static CShareTable table;
    return table;
}

int OpenRetrying(const std::string& path, int flags)
{
    int fd = -1;
    do {
        fd = ::open(path.c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Opens or creates by the creation rule; `created` tells which happened.
// Returns the descriptor, or -1 with errno set.
int OpenByDisposition(const std::string& path, int flags, EFileDisposition disposition, bool& created)
{
    created = false;
    switch (disposition) {
    case EFileDisposition::CreateNew: {
        const int fd = OpenRetrying(path, flags | O_CREAT | O_EXCL);
        created = fd >= 0;
        return fd;
    }
    case EFileDisposition::CreateAlways:
    case EFileDisposition::OpenAlways:
        // Create exclusively first so that the caller learns whether the file
        // was new; when another thread or process deletes it in between,
        // try again a few times.
        for (int attempt = 0; attempt < 8; ++attempt) {
            int fd = OpenRetrying(path, flags | O_CREAT | O_EXCL);
            if (fd >= 0) {
                created = true;
                return fd;
            }
            if (errno != EEXIST) return -1;
            fd = OpenRetrying(path, flags);
            if (fd >= 0 || errno != ENOENT) return fd;
        }
        return -1;
    case EFileDisposition::OpenExisting:
    case EFileDisposition::TruncateExisting:
        return OpenRetrying(path, flags);
    }
    errno = EINVAL;
    return -1;
}

bool IsValidDisposition(EFileDisposition disposition)
{
    const auto value = static_cast<std::uint32_t>(disposition);
    return value >= static_cast<std::uint32_t>(EFileDisposition::CreateNew) &&
           value <= static_cast<std::uint32_t>(EFileDisposition::TruncateExisting);
}

// Removes "." and empty components and applies ".." to an absolute path,
// never climbing above "/". A trailing slash stays.
std::string NormalizeAbsolute(std::string_view path)
{
    const bool bTrailingSlash = path.size() > 1 && path.back() == '/';
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view part = path.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string result;
    for (const std::string_view part : parts) {
        result += '/';
        result += part;
    }
    if (result.empty() || bTrailingSlash) result += '/';
    return result;
}

// For the "is not a folder" cases: kErrorDirectory when the path itself names
// something other than a folder, else the mapped errno.
bool FailNotDirectory(int err, const std::string& path)
{
    struct stat info {};
    if (err == ENOTDIR && ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) {
        return Fail(kErrorDirectory);
    }
    return FailErrno(err, path);
}

bool FillCalendar(const std::tm& fields, FileTime time, SCalendarTime& calendar)
{
    calendar.m_nYear = static_cast<std::uint16_t>(fields.tm_year + 1900);
    calendar.m_nMonth = static_cast<std::uint16_t>(fields.tm_mon + 1);
    calendar.m_nDayOfWeek = static_cast<std::uint16_t>(fields.tm_wday);
    calendar.m_nDay = static_cast<std::uint16_t>(fields.tm_mday);
    calendar.m_nHour = static_cast<std::uint16_t>(fields.tm_hour);
    calendar.m_nMinute = static_cast<std::uint16_t>(fields.tm_min);
    calendar.m_nSecond = static_cast<std::uint16_t>(std::min(fields.tm_sec, 59));
    calendar.m_nMilliseconds = static_cast<std::uint16_t>((time % kFileTimeTicksPerSecond) / 10'000);
    return true;
}

} // namespace

// ---------------------------------------------------------------- time stamps

FileTime FileTimeFromTimespec(const timespec& time)
{
    constexpr std::int64_t kMaxSeconds =
        static_cast<std::int64_t>(kFileTimeMax / kFileTimeTicksPerSecond) - kSecondsFrom1601To1970;
    const std::int64_t seconds = time.tv_sec;
    if (seconds < -kSecondsFrom1601To1970) return 0;
    if (seconds > kMaxSeconds) return kFileTimeMax;
    const long nanoseconds = std::clamp(time.tv_nsec, 0L, 999'999'999L);
    const std::uint64_t ticks =
        static_cast<std::uint64_t>(seconds + kSecondsFrom1601To1970) * kFileTimeTicksPerSecond +
        static_cast<std::uint64_t>(nanoseconds / 100);
    return std::min(ticks, kFileTimeMax);
}

FileTime FileTimeFromTimeT(std::time_t seconds)
{
    timespec time{};
    time.tv_sec = seconds;
    return FileTimeFromTimespec(time);
}

timespec FileTimeToTimespec(FileTime time)
{
    timespec result{};
    result.tv_sec = static_cast<std::time_t>(static_cast<std::int64_t>(time / kFileTimeTicksPerSecond) -
                                             kSecondsFrom1601To1970);
    result.tv_nsec = static_cast<long>((time % kFileTimeTicksPerSecond) * 100);
    return result;
}

std::time_t FileTimeToTimeT(FileTime time)
{
    return FileTimeToTimespec(time).tv_sec;
}

FileTime GetSystemTimeAsFileTime()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return FileTimeFromTimespec(now);
}

bool FileTimeToUtcCalendar(FileTime time, SCalendarTime& calendar)
{
    if (time > kFileTimeMax) return Fail(kErrorInvalidParameter);
    const std::time_t seconds = FileTimeToTimeT(time);
    std::tm fields{};
    if (::gmtime_r(&seconds, &fields) == nullptr) return Fail(kErrorInvalidParameter);
    return FillCalendar(fields, time, calendar);
}

bool FileTimeToLocalCalendar(FileTime time, SCalendarTime& calendar)
{
    if (time > kFileTimeMax) return Fail(kErrorInvalidParameter);
    const std::time_t seconds = FileTimeToTimeT(time);
    std::tm fields{};
    if (::localtime_r(&seconds, &fields) == nullptr) return Fail(kErrorInvalidParameter);
    return FillCalendar(fields, time, calendar);
}

// ---------------------------------------------------------------------- CFile

CFile::~CFile()
{
    Close();
}

CFile::CFile(CFile&& other) noexcept
    : m_nDescriptor(other.m_nDescriptor), m_nAccess(other.m_nAccess), m_bCreated(other.m_bCreated),
      m_nShareToken(other.m_nShareToken), m_nDevice(other.m_nDevice), m_nInode(other.m_nInode),
      m_szPath(std::move(other.m_szPath))
{
    other.Reset();
}

CFile& CFile::operator=(CFile&& other) noexcept
{
    if (this != &other) {
        Close();
        m_nDescriptor = other.m_nDescriptor;
        m_nAccess = other.m_nAccess;
        m_bCreated = other.m_bCreated;
        m_nShareToken = other.m_nShareToken;
        m_nDevice = other.m_nDevice;
        m_nInode = other.m_nInode;
        m_szPath = std::move(other.m_szPath);
        other.Reset();
    }
    return *this;
}

void CFile::Reset()
{
    m_nDescriptor = -1;
    m_nAccess = 0;
    m_bCreated = false;
    m_nShareToken = 0;
    m_nDevice = 0;
    m_nInode = 0;
    m_szPath.clear();
}

bool CFile::Open(std::string_view path, std::uint32_t access, std::uint32_t share,
                 EFileDisposition disposition, SFileStatus* pStatus)
{
    if (IsOpen()) Close();
    std::string pathText;
    if (!ToPathString(path, pathText)) return false;
    const bool bValidAccess = access != 0 && (access & ~kAccessReadWrite) == 0;
    const bool bValidShare = (share & ~(kShareRead | kShareWrite | kShareDelete)) == 0;
    if (!bValidAccess || !bValidShare || !IsValidDisposition(disposition))
        return Fail(kErrorInvalidParameter);
    const bool bEmpties =
        disposition == EFileDisposition::CreateAlways || disposition == EFileDisposition::TruncateExisting;
    if (bEmpties && (access & kAccessWrite) == 0) return Fail(kErrorInvalidParameter);

    SFileFaultQuery query;
    query.m_eOperation = EFileOperation::Open;
    query.m_szPath = pathText;
    if (const std::optional<SFileFault> fault = QueryFileFault(query);
        fault && fault->m_nError != kErrorSuccess) {
        return Fail(fault->m_nError);
    }

    int flags = O_CLOEXEC;
    if (access == kAccessReadWrite) {
        flags |= O_RDWR;
    } else if (access == kAccessWrite) {
        flags |= O_WRONLY;
    } else {
        flags |= O_RDONLY;
    }
    bool bCreated = false;
    const int fd = OpenByDisposition(pathText, flags, disposition, bCreated);
    if (fd < 0) return FailErrno(errno, pathText);

    // From here on a failure closes the descriptor and removes a file that
    // this call created.
    const auto failOpen = [&](std::uint32_t error) {
        ::close(fd);
        if (bCreated) ::unlink(pathText.c_str());
        return Fail(error);
    };
    SStatInfo info;
    if (const int err = StatDescriptor(fd, info); err != 0) return failOpen(MapErrno(err, pathText.c_str()));
    if (S_ISDIR(info.m_nMode)) return failOpen(kErrorAccessDenied);
    if (!bCreated && (access & kAccessWrite) != 0 && S_ISREG(info.m_nMode) && (info.m_nMode & S_IWUSR) == 0) {
        return failOpen(kErrorAccessDenied);
    }

    CShareTable& table = ShareTable();
    const CShareTable::SKey key{info.m_nDevice, info.m_nInode};
    std::uint64_t token = 0;
    {
        std::lock_guard lock(table.Mutex());
        if (!table.Allows(key, access, share)) return failOpen(kErrorSharingViolation);
        token = table.Add(key, access, share);
    }
    if (bEmpties && !bCreated) {
        int result = 0;
        do {
            result = ::ftruncate(fd, 0);
        } while (result != 0 && errno == EINTR);
        if (result != 0) {
            const int err = errno;
            {
                std::lock_guard lock(table.Mutex());
                table.Remove(key, token);
            }
            return failOpen(MapErrno(err, pathText.c_str()));
        }
        if (pStatus != nullptr) {
            if (const int err = StatDescriptor(fd, info); err != 0) {
                {
                    std::lock_guard lock(table.Mutex());
                    table.Remove(key, token);
                }
                return failOpen(MapErrno(err, pathText.c_str()));
            }
        }
    }
    if (pStatus != nullptr) {
        pStatus->m_nSize = info.m_nSize;
        pStatus->m_times = info.m_times;
    }

    m_nDescriptor = fd;
    m_nAccess = access;
    m_bCreated = bCreated;
    m_nShareToken = token;
    m_nDevice = info.m_nDevice;
    m_nInode = info.m_nInode;
    m_szPath = std::move(pathText);
    const bool bFoundExisting = !bCreated && (disposition == EFileDisposition::CreateAlways ||
                                              disposition == EFileDisposition::OpenAlways);
    SetLastError(bFoundExisting ? kErrorAlreadyExists : kErrorSuccess);
    return true;
}

bool CFile::ReadAt(std::uint64_t offset, void* buffer, std::size_t size, std::size_t* pDone) const
{
    if (pDone != nullptr) *pDone = 0;
    if (!IsOpen()) return Fail(kErrorInvalidHandle);
    if ((m_nAccess & kAccessRead) == 0) return Fail(kErrorAccessDenied);
    if ((size > 0 && buffer == nullptr) || offset > kMaxOffset || size > kMaxOffset - offset) {
        return Fail(kErrorInvalidParameter);
    }

    std::size_t wanted = size;
    std::uint32_t faultError = kErrorSuccess;
    if (const std::optional<SFileFault> fault =
            QueryFileFault({EFileOperation::Read, m_szPath, offset, size})) {
        wanted = std::min(wanted, fault->m_nLimit);
        faultError = fault->m_nError;
    }

    auto* const bytes = static_cast<unsigned char*>(buffer);
    std::size_t total = 0;
    while (total < wanted) {
        const std::size_t chunk = std::min(wanted - total, kMaxTransferPerCall);
        const ssize_t count =
            ::pread(m_nDescriptor, bytes + total, chunk, static_cast<off_t>(offset + total));
        if (count < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            if (pDone != nullptr) *pDone = total;
            return Fail(MapErrno(err));
        }
        if (count == 0) break; // end of file
        total += static_cast<std::size_t>(count);
    }
    if (pDone != nullptr) *pDone = total;
    if (faultError != kErrorSuccess) return Fail(faultError);
    return true;
}

bool CFile::WriteAt(std::uint64_t offset, const void* buffer, std::size_t size, std::size_t* pDone) const
{
    if (pDone != nullptr) *pDone = 0;
    if (!IsOpen()) return Fail(kErrorInvalidHandle);
    if ((m_nAccess & kAccessWrite) == 0) return Fail(kErrorAccessDenied);
    if ((size > 0 && buffer == nullptr) || offset > kMaxOffset || size > kMaxOffset - offset) {
        return Fail(kErrorInvalidParameter);
    }

    std::size_t wanted = size;
    std::uint32_t faultError = kErrorSuccess;
    if (const std::optional<SFileFault> fault =
            QueryFileFault({EFileOperation::Write, m_szPath, offset, size})) {
        wanted = std::min(wanted, fault->m_nLimit);
        faultError = fault->m_nError;
    }

    const auto* const bytes = static_cast<const unsigned char*>(buffer);
    std::size_t total = 0;
    while (total < wanted) {
        const std::size_t chunk = std::min(wanted - total, kMaxTransferPerCall);
        const ssize_t count =
            ::pwrite(m_nDescriptor, bytes + total, chunk, static_cast<off_t>(offset + total));
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) {
            // A write that moves nothing without an error means the device
            // has no room left.
            const std::uint32_t error = count < 0 ? MapErrno(errno) : kErrorDiskFull;
            if (pDone != nullptr) *pDone = total;
            return Fail(error);
        }
        total += static_cast<std::size_t>(count);
    }
    if (pDone != nullptr) *pDone = total;
    if (faultError != kErrorSuccess) return Fail(faultError);
    return true;
}

bool CFile::GetSize(std::uint64_t& size) const
{
    size = 0;
    if (!IsOpen()) return Fail(kErrorInvalidHandle);
    SStatInfo info;
    if (const int err = StatDescriptor(m_nDescriptor, info); err != 0) return Fail(MapErrno(err));
    size = info.m_nSize;
    return true;
}

bool CFile::GetTimes(SFileTimes& times) const
{
    times = {};
    if (!IsOpen()) return Fail(kErrorInvalidHandle);
    SStatInfo info;
    if (const int err = StatDescriptor(m_nDescriptor, info); err != 0) return Fail(MapErrno(err));
    times = info.m_times;
    return true;
}

bool CFile::Flush() const
{
    if (!IsOpen()) return Fail(kErrorInvalidHandle);
    if ((m_nAccess & kAccessWrite) == 0) return Fail(kErrorAccessDenied);
    SFileFaultQuery query;
    query.m_eOperation = EFileOperation::Flush;
    query.m_szPath = m_szPath;
    if (const std::optional<SFileFault> fault = QueryFileFault(query);
        fault && fault->m_nError != kErrorSuccess) {
        return Fail(fault->m_nError);
    }
    int result = 0;
    do {
        result = ::fsync(m_nDescriptor);
    } while (result != 0 && errno == EINTR);
    // Some special files (pipes, terminals) cannot be synced; there is
    // nothing to push for them.
    if (result != 0 && errno != EINVAL && errno != EROFS) return Fail(MapErrno(errno));
    return true;
}

bool CFile::Close()
{
    if (!IsOpen()) return true;
    {
        CShareTable& table = ShareTable();
        std::lock_guard lock(table.Mutex());
        table.Remove({m_nDevice, m_nInode}, m_nShareToken);
    }
    // The descriptor is gone after close() whatever it reports; EINTR is not
    // a failure and must not lead to a second close.
    const int result = ::close(m_nDescriptor);
    const int err = errno;
    Reset();
    if (result != 0 && err != EINTR) return Fail(MapErrno(err));
    return true;
}

// ------------------------------------------------------------ path operations

bool GetFileAttributes(std::string_view path, SFileAttributes& attributes, bool bFollowLinks)
{
    attributes = {};
    std::string pathText;
    if (!ToPathString(path, pathText)) return false;
    SStatInfo info;
    if (const int err = StatInfo(AT_FDCWD, pathText.c_str(), bFollowLinks ? 0 : AT_SYMLINK_NOFOLLOW, info);
        err != 0) {
        return FailErrno(err, pathText);
    }
    attributes.m_bDirectory = S_ISDIR(info.m_nMode);
    attributes.m_bReadOnly = (info.m_nMode & S_IWUSR) == 0;
    attributes.m_nSize = attributes.m_bDirectory ? 0 : info.m_nSize;
    attributes.m_times = info.m_times;
    return true;
}

bool FileExists(std::string_view path)
{
    if (path.empty() || path.find('\0') != std::string_view::npos) return false;
    const std::string pathText(path);
    struct stat info {};
    return ::stat(pathText.c_str(), &info) == 0;
}

bool DirectoryExists(std::string_view path)
{
    if (path.empty() || path.find('\0') != std::string_view::npos) return false;
    const std::string pathText(path);
    struct stat info {};
    return ::stat(pathText.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool SetFileReadOnly(std::string_view path, bool bReadOnly)
{
    std::string pathText;
    if (!ToPathString(path, pathText)) return false;
    struct stat info {};
    if (::stat(pathText.c_str(), &info) != 0) return FailErrno(errno, pathText);
    const mode_t mode =
        bReadOnly ? (info.st_mode & ~(S_IWUSR | S_IWGRP | S_IWOTH)) : (info.st_mode | S_IWUSR);
    if (::chmod(pathText.c_str(), mode & 07777) != 0) return FailErrno(errno, pathText);
    return true;
}

bool DeleteFile(std::string_view path)
{
    std::string pathText;
    if (!ToPathString(path, pathText)) return false;
    CShareTable& table = ShareTable();
    // Held across the test and the unlink so that no open of this process
    // slips in between.
    std::lock_guard lock(table.Mutex());
    SStatInfo info;
    if (const int err = StatInfo(AT_FDCWD, pathText.c_str(), AT_SYMLINK_NOFOLLOW, info); err != 0) {
        return FailErrno(err, pathText);
    }
    if (S_ISDIR(info.m_nMode)) return Fail(kErrorAccessDenied);
    if (S_ISREG(info.m_nMode) && (info.m_nMode & S_IWUSR) == 0) return Fail(kErrorAccessDenied);
    if (!table.AllowsDelete({info.m_nDevice, info.m_nInode})) return Fail(kErrorSharingViolation);
    if (::unlink(pathText.c_str()) != 0) return FailErrno(errno, pathText);
    return true;
}

// What renaming a file takes first: both paths converted, the share table
// locked for the whole rename, and the source found and free to lose its
// name (every holder shares delete). Then rename(fromText, toText, info,
// table) does the rest under the lock.
template <class TRename>
bool RenameUnderShareLock(std::string_view from, std::string_view to, TRename&& rename)
{
    std::string fromText;
    std::string toText;
    if (!ToPathString(from, fromText) || !ToPathString(to, toText)) return false;
    CShareTable& table = ShareTable();
    std::lock_guard lock(table.Mutex());
    SStatInfo info;
    if (const int err = StatInfo(AT_FDCWD, fromText.c_str(), AT_SYMLINK_NOFOLLOW, info); err != 0) {
        return FailErrno(err, fromText);
    }
    if (!table.AllowsDelete({info.m_nDevice, info.m_nInode})) return Fail(kErrorSharingViolation);
    return rename(fromText, toText, info, table);
}

bool MoveFile(std::string_view from, std::string_view to)
{
    return RenameUnderShareLock(
        from, to,
        [](const std::string& fromText, const std::string& toText, const SStatInfo& info, CShareTable&) {
            // The source exists, so a missing folder or a non-folder on the way is
            // on the target's side.
            const auto failRename = [&](int err) {
                if (err == EEXIST || err == ENOTEMPTY) return Fail(kErrorAlreadyExists);
                return FailErrno(err, err == ENOENT || err == ENOTDIR ? toText : fromText);
            };
            if (::renameat2(AT_FDCWD, fromText.c_str(), AT_FDCWD, toText.c_str(), RENAME_NOREPLACE) == 0)
                return true;
            if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return failRename(errno);

            // The file system cannot rename without replacing. A file gets a second
            // name and loses the first, which fails on an existing target as the
            // rename would; a folder (or a file system without links) is renamed
            // after a test for the target, which another process could race.
            if (S_ISREG(info.m_nMode)) {
                if (::link(fromText.c_str(), toText.c_str()) == 0) {
                    if (::unlink(fromText.c_str()) != 0) {
                        const int err = errno;
                        ::unlink(toText.c_str());
                        return FailErrno(err, fromText);
                    }
                    return true;
                }
                if (errno != EPERM && errno != ENOTSUP && errno != EMLINK) return failRename(errno);
            }
            struct stat target {};
            if (::lstat(toText.c_str(), &target) == 0) return Fail(kErrorAlreadyExists);
            if (::rename(fromText.c_str(), toText.c_str()) != 0) return failRename(errno);
            return true;
        });
}

bool ReplaceFile(std::string_view from, std::string_view to)
{
    return RenameUnderShareLock(
        from, to,
        [](const std::string& fromText, const std::string& toText, const SStatInfo&, CShareTable& table) {
            // The target is deleted by the replace, so it obeys the delete rules.
            SStatInfo target;
            if (StatInfo(AT_FDCWD, toText.c_str(), AT_SYMLINK_NOFOLLOW, target) == 0) {
                if (S_ISDIR(target.m_nMode)) return Fail(kErrorAccessDenied);
                if (S_ISREG(target.m_nMode) && (target.m_nMode & S_IWUSR) == 0)
                    return Fail(kErrorAccessDenied);
                if (!table.AllowsDelete({target.m_nDevice, target.m_nInode}))
                    return Fail(kErrorSharingViolation);
            }
            if (::rename(fromText.c_str(), toText.c_str()) != 0) {
                const int err = errno;
                return FailErrno(err, err == ENOENT || err == ENOTDIR ? toText : fromText);
            }
            return true;
        });
}

bool CreateDirectory(std::string_view path)
{
    std::string pathText;
    if (!ToPathString(path, pathText)) return false;
    if (::mkdir(pathText.c_str(), 0777) != 0) {
        if (errno == EEXIST) return Fail(kErrorAlreadyExists);
        return FailErrno(errno, pathText);
    }
    return true;
}

bool RemoveDirectory(std::string_view path)
{
    std::string pathText;
    if (!ToPathString(path, pathText)) return false;
    if (::rmdir(pathText.c_str()) != 0) {
        if (errno == ENOTEMPTY || errno == EEXIST) return Fail(kErrorDirNotEmpty);
        return FailNotDirectory(errno, pathText);
    }
    return true;
}

bool GetFullPathName(std::string_view path, std::string& fullPath)
{
    fullPath.clear();
    std::string pathText;
    if (!ToPathString(path, pathText)) return false;
    if (pathText.front() == '/') {
        fullPath = NormalizeAbsolute(pathText);
        return true;
    }
    std::string current;
    if (!GetCurrentDirectory(current)) return false;
    fullPath = NormalizeAbsolute(current + "/" + pathText);
    return true;
}

bool GetCurrentDirectory(std::string& path)
{
    path.clear();
    std::vector<char> buffer(256);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) return Fail(MapErrno(errno));
        buffer.resize(buffer.size() * 2);
    }
    path = buffer.data();
    return true;
}

bool SetCurrentDirectory(std::string_view path)
{
    std::string pathText;
    if (!ToPathString(path, pathText)) return false;
    if (::chdir(pathText.c_str()) != 0) return FailNotDirectory(errno, pathText);
    return true;
}

} // namespace host
