#pragma once
// Error numbers of the host layer. The game and the engine were written
// against a platform that reports failures as 32-bit error numbers read back
// from a per-thread "last error"; their code tests some of those numbers
// (file not found, no more files, already exists, ...) and passes the others
// through. The host layer keeps that scheme: every failing call of the file,
// directory and drive functions stores one of the numbers below in the
// calling thread's last error, with the same values the original platform
// used, so tables that translate them keep their meaning.

#include <cstdint>
#include <string>

namespace host {

inline constexpr std::uint32_t kErrorSuccess = 0;
inline constexpr std::uint32_t kErrorFileNotFound = 2;
inline constexpr std::uint32_t kErrorPathNotFound = 3;
inline constexpr std::uint32_t kErrorTooManyOpenFiles = 4;
inline constexpr std::uint32_t kErrorAccessDenied = 5;
inline constexpr std::uint32_t kErrorInvalidHandle = 6;
inline constexpr std::uint32_t kErrorNotEnoughMemory = 8;
inline constexpr std::uint32_t kErrorInvalidData = 13;
inline constexpr std::uint32_t kErrorNotSameDevice = 17;
inline constexpr std::uint32_t kErrorNoMoreFiles = 18;
inline constexpr std::uint32_t kErrorWriteProtect = 19;
inline constexpr std::uint32_t kErrorNotReady = 21;
inline constexpr std::uint32_t kErrorGenFailure = 31;
inline constexpr std::uint32_t kErrorSharingViolation = 32;
inline constexpr std::uint32_t kErrorHandleEof = 38;
inline constexpr std::uint32_t kErrorNotSupported = 50;
inline constexpr std::uint32_t kErrorFileExists = 80;
inline constexpr std::uint32_t kErrorInvalidParameter = 87;
inline constexpr std::uint32_t kErrorDiskFull = 112;
inline constexpr std::uint32_t kErrorInsufficientBuffer = 122;
inline constexpr std::uint32_t kErrorInvalidName = 123;
inline constexpr std::uint32_t kErrorDirNotEmpty = 145;
inline constexpr std::uint32_t kErrorBadArguments = 160;
inline constexpr std::uint32_t kErrorAlreadyExists = 183;
inline constexpr std::uint32_t kErrorFilenameTooLong = 206;
inline constexpr std::uint32_t kErrorFileTooLarge = 223;
inline constexpr std::uint32_t kErrorMoreData = 234;
inline constexpr std::uint32_t kErrorNoMoreItems = 259;
inline constexpr std::uint32_t kErrorDirectory = 267;
inline constexpr std::uint32_t kErrorNoUnicodeTranslation = 1113;
inline constexpr std::uint32_t kErrorIoDevice = 1117;
inline constexpr std::uint32_t kErrorCantResolveFilename = 1921;

// The calling thread's last error. Every failing call of the host file layer
// sets it; successful calls leave it alone unless their description says
// otherwise (opening with create-always or open-always sets it to 0 or to
// kErrorAlreadyExists, as the original platform did).
std::uint32_t GetLastError();
void SetLastError(std::uint32_t error);

// Translates a POSIX errno value into an error number of the table above.
//   0                          -> kErrorSuccess
//   ENOENT                     -> kErrorFileNotFound when the folder that
//                                 should hold `path` exists, else
//                                 kErrorPathNotFound; without a path
//                                 kErrorFileNotFound, for an empty one
//                                 kErrorPathNotFound
//   ENOTDIR                    -> kErrorPathNotFound
//   EACCES, EPERM, EISDIR      -> kErrorAccessDenied
//   EROFS                      -> kErrorWriteProtect: the whole file system
//                                 refuses writes, which is what the original
//                                 platform reported for protected media;
//                                 a single refused file stays access denied
//   EEXIST                     -> kErrorFileExists
//   ENOTEMPTY                  -> kErrorDirNotEmpty
//   ENOSPC, EDQUOT             -> kErrorDiskFull
//   EMFILE, ENFILE             -> kErrorTooManyOpenFiles
//   ENOMEM                     -> kErrorNotEnoughMemory
//   EBADF                      -> kErrorInvalidHandle
//   EINVAL                     -> kErrorInvalidParameter
//   EBUSY, ETXTBSY             -> kErrorSharingViolation
//   ENAMETOOLONG               -> kErrorFilenameTooLong
//   ELOOP                      -> kErrorCantResolveFilename
//   EXDEV                      -> kErrorNotSameDevice
//   EFBIG                      -> kErrorFileTooLarge
//   EIO                        -> kErrorIoDevice
//   ENXIO, ENODEV, ENOMEDIUM   -> kErrorNotReady
//   ENOTSUP, ENOSYS            -> kErrorNotSupported
//   anything else              -> kErrorGenFailure
// `path` (UTF-8, may be null) is only looked at for ENOENT.
std::uint32_t MapErrno(int err, const char* path = nullptr);

// MapErrno, stored as the thread's last error; returns the number.
std::uint32_t SetLastErrorFromErrno(int err, const char* path = nullptr);

// A short English text for an error number, for logs and message boxes
// ("Unknown error 1234." for numbers this layer never produces).
std::string GetErrorText(std::uint32_t error);

} // namespace host
