#include "host/Error.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <thread>

namespace {

TEST(FileError, ErrnoValuesMapToThePlatformNumbers)
{
    struct Case {
        int err;
        std::uint32_t error;
    };
    const Case cases[] = {
        {0, host::kErrorSuccess},
        {ENOENT, host::kErrorFileNotFound}, // no path: nothing to tell the folder from
        {ENOTDIR, host::kErrorPathNotFound},
        {EACCES, host::kErrorAccessDenied},
        {EPERM, host::kErrorAccessDenied},
        {EISDIR, host::kErrorAccessDenied},
        {EROFS, host::kErrorWriteProtect},
        {EEXIST, host::kErrorFileExists},
        {ENOTEMPTY, host::kErrorDirNotEmpty},
        {ENOSPC, host::kErrorDiskFull},
        {EDQUOT, host::kErrorDiskFull},
        {EMFILE, host::kErrorTooManyOpenFiles},
        {ENFILE, host::kErrorTooManyOpenFiles},
        {ENOMEM, host::kErrorNotEnoughMemory},
        {EBADF, host::kErrorInvalidHandle},
        {EINVAL, host::kErrorInvalidParameter},
        {EBUSY, host::kErrorSharingViolation},
        {ENAMETOOLONG, host::kErrorFilenameTooLong},
        {ELOOP, host::kErrorCantResolveFilename},
        {EXDEV, host::kErrorNotSameDevice},
        {EFBIG, host::kErrorFileTooLarge},
        {EIO, host::kErrorIoDevice},
        {ENOMEDIUM, host::kErrorNotReady},
        {ENOSYS, host::kErrorNotSupported},
        {EPIPE, host::kErrorGenFailure},
    };
    for (const Case& c : cases) EXPECT_EQ(host::MapErrno(c.err), c.error) << "errno " << c.err;
}

TEST(FileError, MissingNameIsFileNotFoundOnlyWhenItsFolderExists)
{
    testsupport::CTempFolder temp;
    temp.WriteFile("file.txt", "x");
    std::filesystem::create_directories(temp / "folder");
    struct Case {
        std::string path;
        std::uint32_t error;
    };
    const Case cases[] = {
        {(temp / "missing.txt").string(), host::kErrorFileNotFound},
        {(temp / "folder/missing.txt").string(), host::kErrorFileNotFound},
        {(temp / "folder/missing/").string(), host::kErrorFileNotFound},
        {(temp / "nofolder/missing.txt").string(), host::kErrorPathNotFound},
        {(temp / "no/fold/er.txt").string(), host::kErrorPathNotFound},
        {(temp / "file.txt/missing.txt").string(), host::kErrorPathNotFound}, // the "folder" is a file
        {"missing-in-current-directory.txt", host::kErrorFileNotFound},
        {"/missing-below-root", host::kErrorFileNotFound},
        {"", host::kErrorPathNotFound},
    };
    for (const Case& c : cases) EXPECT_EQ(host::MapErrno(ENOENT, c.path.c_str()), c.error) << c.path;
}

TEST(FileError, LastErrorBelongsToEachThread)
{
    host::SetLastError(host::kErrorAccessDenied);
    std::uint32_t seenByOther = 12345;
    std::thread other([&] {
        seenByOther = host::GetLastError();
        host::SetLastErrorFromErrno(ENOSPC);
    });
    other.join();
    EXPECT_EQ(seenByOther, host::kErrorSuccess);
    EXPECT_EQ(host::GetLastError(), host::kErrorAccessDenied);
    EXPECT_EQ(host::SetLastErrorFromErrno(EEXIST), host::kErrorFileExists);
    EXPECT_EQ(host::GetLastError(), host::kErrorFileExists);
}

TEST(FileError, EveryNumberHasItsOwnText)
{
    const std::uint32_t numbers[] = {host::kErrorFileNotFound,  host::kErrorPathNotFound,
                                     host::kErrorAccessDenied,  host::kErrorSharingViolation,
                                     host::kErrorAlreadyExists, host::kErrorNoMoreFiles};
    for (const std::uint32_t a : numbers) {
        EXPECT_FALSE(host::GetErrorText(a).empty());
        for (const std::uint32_t b : numbers) {
            if (a != b) {
                EXPECT_NE(host::GetErrorText(a), host::GetErrorText(b));
            }
        }
    }
    EXPECT_NE(host::GetErrorText(4242).find("4242"), std::string::npos);
}

} // namespace
