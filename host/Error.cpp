#include "host/Error.h"

#include <cerrno>
#include <string_view>
#include <sys/stat.h>

namespace host {
namespace {

thread_local std::uint32_t t_nLastError = kErrorSuccess;

// True when the folder that would hold `path` exists: the text before the
// last '/' (trailing slashes ignored), "/" for a name right below the root,
// the current directory for a bare name.
bool ParentFolderExists(std::string_view path)
{
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    const std::size_t slash = path.rfind('/');
    std::string parent;
    if (slash == std::string_view::npos) {
        parent = ".";
    } else if (slash == 0) {
        parent = "/";
    } else {
        parent.assign(path.substr(0, slash));
    }
    struct stat info {};
    return ::stat(parent.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

std::uint32_t GetLastError()
{
    return t_nLastError;
}

void SetLastError(std::uint32_t error)
{
    t_nLastError = error;
}

std::uint32_t MapErrno(int err, const char* path)
{
    switch (err) {
    case 0:
        return kErrorSuccess;
    case ENOENT:
        if (path == nullptr || *path == '\0')
            return path == nullptr ? kErrorFileNotFound : kErrorPathNotFound;
        return ParentFolderExists(path) ? kErrorFileNotFound : kErrorPathNotFound;
    case ENOTDIR:
        return kErrorPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
        return kErrorAccessDenied;
    case EROFS:
        return kErrorWriteProtect;
    case EEXIST:
        return kErrorFileExists;
    case ENOTEMPTY:
        return kErrorDirNotEmpty;
    case ENOSPC:
    case EDQUOT:
        return kErrorDiskFull;
    case EMFILE:
    case ENFILE:
        return kErrorTooManyOpenFiles;
    case ENOMEM:
        return kErrorNotEnoughMemory;
    case EBADF:
        return kErrorInvalidHandle;
    case EINVAL:
        return kErrorInvalidParameter;
    case EBUSY:
    case ETXTBSY:
        return kErrorSharingViolation;
    case ENAMETOOLONG:
        return kErrorFilenameTooLong;
    case ELOOP:
        return kErrorCantResolveFilename;
    case EXDEV:
        return kErrorNotSameDevice;
    case EFBIG:
        return kErrorFileTooLarge;
    case EIO:
        return kErrorIoDevice;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
        return kErrorNotReady;
    case ENOTSUP:
    case ENOSYS:
        return kErrorNotSupported;
    default:
        return kErrorGenFailure;
    }
}

std::uint32_t SetLastErrorFromErrno(int err, const char* path)
{
    const std::uint32_t error = MapErrno(err, path);
    SetLastError(error);
    return error;
}

std::string GetErrorText(std::uint32_t error)
{
    switch (error) {
    case kErrorSuccess:
        return "The operation succeeded.";
    case kErrorFileNotFound:
        return "The file does not exist.";
    case kErrorPathNotFound:
        return "A folder on the path does not exist.";
    case kErrorTooManyOpenFiles:
        return "Too many files are open.";
    case kErrorAccessDenied:
        return "Access is denied.";
    case kErrorInvalidHandle:
        return "The handle is not valid.";
    case kErrorNotEnoughMemory:
        return "There is not enough memory.";
    case kErrorInvalidData:
        return "The data is not valid.";
    case kErrorNotSameDevice:
        return "The file cannot be moved to another drive.";
    case kErrorNoMoreFiles:
        return "There are no more files.";
    case kErrorWriteProtect:
        return "The medium is write-protected.";
    case kErrorNotReady:
        return "The device is not ready.";
    case kErrorGenFailure:
        return "The device does not work.";
    case kErrorSharingViolation:
        return "The file is in use by another open.";
    case kErrorHandleEof:
        return "The end of the file was reached.";
    case kErrorNotSupported:
        return "The request is not supported.";
    case kErrorFileExists:
        return "The file exists.";
    case kErrorInvalidParameter:
        return "A parameter is not valid.";
    case kErrorDiskFull:
        return "There is not enough space on the disk.";
    case kErrorInsufficientBuffer:
        return "The buffer is too small for the result.";
    case kErrorInvalidName:
        return "The file name, folder name or volume label syntax is not valid.";
    case kErrorDirNotEmpty:
        return "The folder is not empty.";
    case kErrorBadArguments:
        return "One or more arguments are not valid.";
    case kErrorAlreadyExists:
        return "The file or folder already exists.";
    case kErrorFilenameTooLong:
        return "The file name is too long.";
    case kErrorFileTooLarge:
        return "The file is too large.";
    case kErrorMoreData:
        return "More data is available.";
    case kErrorNoMoreItems:
        return "There are no more items.";
    case kErrorDirectory:
        return "The name is not a folder.";
    case kErrorNoUnicodeTranslation:
        return "The text has no form in the target character set.";
    case kErrorIoDevice:
        return "The device reported an I/O error.";
    case kErrorCantResolveFilename:
        return "The name cannot be resolved (too many links).";
    default:
        return "Unknown error " + std::to_string(error) + ".";
    }
}

} // namespace host
