#include "host/File.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <latch>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

using host::CFile;
using host::EFileDisposition;
using host::GetLastError;

// Puts the process's current directory back when a test changed it.
class CCurrentDirectoryGuard {
public:
    CCurrentDirectoryGuard() : m_saved(std::filesystem::current_path()) {}
    ~CCurrentDirectoryGuard() { std::filesystem::current_path(m_saved); }

private:
    std::filesystem::path m_saved;
};

class FileTest : public ::testing::Test {
protected:
    std::string PathOf(std::string_view relative) const { return (m_temp / relative).string(); }
    std::string Write(std::string_view relative, std::string_view bytes) const
    {
        return m_temp.WriteFile(relative, bytes).string();
    }
    static std::string Read(const std::string& path) { return testsupport::CTempFolder::ReadFile(path); }

    testsupport::CTempFolder m_temp;
};

std::string ReadAll(const CFile& file)
{
    std::uint64_t size = 0;
    EXPECT_TRUE(file.GetSize(size));
    std::string bytes(size, '\0');
    std::size_t done = 0;
    EXPECT_TRUE(file.ReadAt(0, bytes.data(), bytes.size(), &done));
    bytes.resize(done);
    return bytes;
}

TEST_F(FileTest, DispositionsCreateOpenAndEmptyAsTheirRulesSay)
{
    struct Case {
        EFileDisposition disposition;
        bool bExists;
        bool bOpens;
        std::uint32_t error; // last error after the call
        bool bCreated;
        const char* contentAfter;
    };
    const Case cases[] = {
        {EFileDisposition::CreateNew, false, true, host::kErrorSuccess, true, ""},
        {EFileDisposition::CreateNew, true, false, host::kErrorFileExists, false, "hello"},
        {EFileDisposition::CreateAlways, false, true, host::kErrorSuccess, true, ""},
        {EFileDisposition::CreateAlways, true, true, host::kErrorAlreadyExists, false, ""},
        {EFileDisposition::OpenExisting, false, false, host::kErrorFileNotFound, false, nullptr},
        {EFileDisposition::OpenExisting, true, true, host::kErrorSuccess, false, "hello"},
        {EFileDisposition::OpenAlways, false, true, host::kErrorSuccess, true, ""},
        {EFileDisposition::OpenAlways, true, true, host::kErrorAlreadyExists, false, "hello"},
        {EFileDisposition::TruncateExisting, false, false, host::kErrorFileNotFound, false, nullptr},
        {EFileDisposition::TruncateExisting, true, true, host::kErrorSuccess, false, ""},
    };
    for (const Case& c : cases) {
        const std::string label = "disposition " + std::to_string(static_cast<int>(c.disposition)) +
                                  (c.bExists ? " on a file" : " on nothing");
        const std::string path = PathOf("d.bin");
        std::filesystem::remove(path);
        if (c.bExists) Write("d.bin", "hello");

        host::SetLastError(999);
        CFile file;
        EXPECT_EQ(file.Open(path, host::kAccessReadWrite, host::kShareNone, c.disposition), c.bOpens)
            << label;
        EXPECT_EQ(GetLastError(), c.error) << label;
        EXPECT_EQ(file.IsOpen(), c.bOpens) << label;
        EXPECT_EQ(file.WasCreated(), c.bCreated) << label;
        if (c.contentAfter != nullptr) {
            if (c.bOpens) {
                EXPECT_EQ(ReadAll(file), c.contentAfter) << label;
            }
            file.Close();
            EXPECT_EQ(Read(path), c.contentAfter) << label;
        } else {
            EXPECT_FALSE(std::filesystem::exists(path)) << label;
        }
    }
}

TEST_F(FileTest, OpenFailuresReportThePlatformNumbers)
{
    Write("file.txt", "x");
    Write("ro.txt", "keep");
    ASSERT_TRUE(host::SetFileReadOnly(PathOf("ro.txt"), true));
    std::filesystem::create_directories(PathOf("folder"));

    struct Case {
        std::string path;
        std::uint32_t access;
        EFileDisposition disposition;
        std::uint32_t error;
    };
    const Case cases[] = {
        {PathOf("missing.txt"), host::kAccessRead, EFileDisposition::OpenExisting, host::kErrorFileNotFound},
        {PathOf("nofolder/a.txt"), host::kAccessRead, EFileDisposition::OpenExisting,
         host::kErrorPathNotFound},
        {PathOf("nofolder/a.txt"), host::kAccessWrite, EFileDisposition::CreateAlways,
         host::kErrorPathNotFound},
        {PathOf("file.txt/a.txt"), host::kAccessRead, EFileDisposition::OpenExisting,
         host::kErrorPathNotFound},
        {PathOf("folder"), host::kAccessRead, EFileDisposition::OpenExisting, host::kErrorAccessDenied},
        {PathOf("folder"), host::kAccessWrite, EFileDisposition::OpenAlways, host::kErrorAccessDenied},
        // The read-only state holds even for root, who could write the file.
        {PathOf("ro.txt"), host::kAccessWrite, EFileDisposition::OpenExisting, host::kErrorAccessDenied},
        {PathOf("ro.txt"), host::kAccessReadWrite, EFileDisposition::CreateAlways, host::kErrorAccessDenied},
        {PathOf("file.txt"), 0, EFileDisposition::OpenExisting, host::kErrorInvalidParameter},
        {PathOf("file.txt"), 0x4, EFileDisposition::OpenExisting, host::kErrorInvalidParameter},
        {PathOf("file.txt"), host::kAccessRead, EFileDisposition::TruncateExisting,
         host::kErrorInvalidParameter},
        {PathOf("file.txt"), host::kAccessRead, static_cast<EFileDisposition>(9),
         host::kErrorInvalidParameter},
        {"", host::kAccessRead, EFileDisposition::OpenExisting, host::kErrorPathNotFound},
        {std::string("a\0b", 3), host::kAccessRead, EFileDisposition::OpenExisting, host::kErrorInvalidName},
    };
    for (const Case& c : cases) {
        CFile file;
        EXPECT_FALSE(file.Open(c.path, c.access, host::kShareRead, c.disposition)) << c.path;
        EXPECT_EQ(GetLastError(), c.error) << c.path;
        EXPECT_FALSE(file.IsOpen());
    }
    EXPECT_EQ(Read(PathOf("ro.txt")), "keep");
    EXPECT_FALSE(std::filesystem::exists(PathOf("nofolder")));

    CFile reader;
    EXPECT_TRUE(
        reader.Open(PathOf("ro.txt"), host::kAccessRead, host::kShareRead, EFileDisposition::OpenExisting));
}

TEST_F(FileTest, ShareModesDecideWhetherASecondOpenIsAllowed)
{
    const std::string path = Write("shared.bin", "data");
    using host::kAccessRead;
    using host::kAccessWrite;
    using host::kShareRead;
    using host::kShareWrite;
    struct Case {
        std::uint32_t firstAccess, firstShare, secondAccess, secondShare;
        bool bSecondOpens;
    };
    const Case cases[] = {
        {kAccessRead, kShareRead, kAccessRead, kShareRead, true},         // readers share
        {kAccessWrite, host::kShareNone, kAccessRead, kShareRead, false}, // writer is exclusive
        {kAccessWrite, host::kShareNone, kAccessWrite, host::kShareNone, false},
        {kAccessRead, kShareRead, kAccessWrite, host::kShareNone, false}, // reader blocks a writer
        {kAccessRead, kShareRead, kAccessWrite, kShareRead, false},       // ... that it does not share
        {kAccessRead, kShareRead | kShareWrite, kAccessWrite, kShareRead, true},
        {kAccessRead, kShareRead | kShareWrite, kAccessWrite, host::kShareNone,
         false},                                                    // new open must share reading
        {kAccessWrite, kShareRead, kAccessRead, kShareRead, false}, // ... and writing
        {kAccessWrite, kShareRead, kAccessRead, kShareRead | kShareWrite, true},
    };
    for (const Case& c : cases) {
        CFile first;
        ASSERT_TRUE(first.Open(path, c.firstAccess, c.firstShare, EFileDisposition::OpenExisting));
        CFile second;
        host::SetLastError(0);
        EXPECT_EQ(second.Open(path, c.secondAccess, c.secondShare, EFileDisposition::OpenExisting),
                  c.bSecondOpens)
            << c.firstAccess << "/" << c.firstShare << " then " << c.secondAccess << "/" << c.secondShare;
        if (!c.bSecondOpens) {
            EXPECT_EQ(GetLastError(), host::kErrorSharingViolation);
        }
    }
}

TEST_F(FileTest, ShareEntriesLeaveOnCloseAndFollowMovedHandles)
{
    const std::string path = Write("shared.bin", "data");
    const auto openWriter = [&](CFile& file) {
        return file.Open(path, host::kAccessWrite, host::kShareNone, EFileDisposition::OpenExisting);
    };
    CFile writer;
    ASSERT_TRUE(openWriter(writer));
    CFile moved(std::move(writer));
    EXPECT_FALSE(writer.IsOpen());
    CFile other;
    EXPECT_FALSE(openWriter(other)) << "the moved handle still holds the file";
    writer.Close(); // closing the moved-from object releases nothing
    EXPECT_FALSE(openWriter(other));
    EXPECT_TRUE(moved.Close());
    EXPECT_TRUE(openWriter(other));
    {
        CFile assigned;
        assigned = std::move(other);
        CFile third;
        EXPECT_FALSE(openWriter(third));
    }
    CFile last;
    EXPECT_TRUE(openWriter(last)) << "destruction released the entry";
}

TEST_F(FileTest, RefusedOpenLeavesTheHeldFileUntouched)
{
    // A create-always that loses the share check must not empty the file the
    // reader holds, and another name of the same file is the same file.
    const std::string path = Write("save.bin", "precious");
    const std::string link = PathOf("link.bin");
    ASSERT_EQ(::link(path.c_str(), link.c_str()), 0);
    CFile reader;
    ASSERT_TRUE(reader.Open(path, host::kAccessRead, host::kShareRead, EFileDisposition::OpenExisting));
    for (const std::string& name : {path, link}) {
        CFile writer;
        EXPECT_FALSE(writer.Open(name, host::kAccessWrite, host::kShareNone, EFileDisposition::CreateAlways));
        EXPECT_EQ(GetLastError(), host::kErrorSharingViolation);
    }
    EXPECT_EQ(Read(path), "precious");
}

TEST_F(FileTest, ConcurrentExclusiveOpensLetExactlyOneThrough)
{
    const std::string path = Write("race.bin", "x");
    constexpr int kThreads = 8;
    std::latch start(kThreads);
    std::latch tried(kThreads);
    std::atomic<int> opened{0};
    std::atomic<int> refused{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&] {
            CFile file;
            start.arrive_and_wait();
            if (file.Open(path, host::kAccessWrite, host::kShareNone, EFileDisposition::OpenExisting)) {
                ++opened;
            } else if (GetLastError() == host::kErrorSharingViolation) {
                ++refused;
            }
            tried.arrive_and_wait(); // keep the winner open until everyone tried
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(opened.load(), 1);
    EXPECT_EQ(refused.load(), kThreads - 1);
}

TEST_F(FileTest, PositionalWritesGrowTheFileAndReadsStopAtItsEnd)
{
    CFile file;
    ASSERT_TRUE(
        file.Open(PathOf("io.bin"), host::kAccessReadWrite, host::kShareNone, EFileDisposition::CreateNew));
    std::size_t done = 99;
    ASSERT_TRUE(file.WriteAt(0, "abcdef", 6, &done));
    EXPECT_EQ(done, 6u);
    ASSERT_TRUE(file.WriteAt(10, "XYZ", 3, &done)); // past the end: a gap of zeros
    std::uint64_t size = 0;
    ASSERT_TRUE(file.GetSize(size));
    EXPECT_EQ(size, 13u);
    EXPECT_EQ(ReadAll(file), std::string("abcdef\0\0\0\0XYZ", 13));

    struct Case {
        std::uint64_t offset;
        std::size_t size;
        std::string expected;
    };
    const Case cases[] = {
        {2, 4, "cdef"}, {11, 10, "YZ"}, // runs over the end: the bytes that exist
        {13, 4, ""},                    // at the end
        {500, 4, ""},                   // past the end
        {0, 0, ""},
    };
    for (const Case& c : cases) {
        std::string buffer(c.size, '?');
        ASSERT_TRUE(file.ReadAt(c.offset, buffer.data(), buffer.size(), &done)) << c.offset;
        EXPECT_EQ(buffer.substr(0, done), c.expected) << c.offset;
    }
    EXPECT_TRUE(file.ReadAt(0, nullptr, 0, nullptr));
    EXPECT_TRUE(file.Flush());
}

TEST_F(FileTest, LargeTransfersRoundTrip)
{
    std::vector<unsigned char> bytes(3 * 1024 * 1024 + 17);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 7 + (i >> 12));
    CFile file;
    ASSERT_TRUE(
        file.Open(PathOf("big.bin"), host::kAccessReadWrite, host::kShareNone, EFileDisposition::CreateNew));
    std::size_t done = 0;
    ASSERT_TRUE(file.WriteAt(5, bytes.data(), bytes.size(), &done));
    EXPECT_EQ(done, bytes.size());
    std::vector<unsigned char> back(bytes.size());
    ASSERT_TRUE(file.ReadAt(5, back.data(), back.size(), &done));
    EXPECT_EQ(done, back.size());
    EXPECT_TRUE(back == bytes);
}

TEST_F(FileTest, TransfersCheckAccessHandleAndRange)
{
    const std::string path = Write("a.bin", "0123456789");
    char buffer[4] = {};
    std::size_t done = 7;

    CFile reader;
    ASSERT_TRUE(reader.Open(path, host::kAccessRead, host::kShareRead, EFileDisposition::OpenExisting));
    EXPECT_FALSE(reader.WriteAt(0, "x", 1, &done));
    EXPECT_EQ(GetLastError(), host::kErrorAccessDenied);
    EXPECT_EQ(done, 0u);
    EXPECT_FALSE(reader.Flush());
    EXPECT_EQ(GetLastError(), host::kErrorAccessDenied);
    EXPECT_FALSE(reader.ReadAt(0, nullptr, 4, &done));
    EXPECT_EQ(GetLastError(), host::kErrorInvalidParameter);
    EXPECT_FALSE(reader.ReadAt(0x8000'0000'0000'0000ULL, buffer, 4, &done));
    EXPECT_EQ(GetLastError(), host::kErrorInvalidParameter);
    EXPECT_FALSE(reader.ReadAt(0x7FFF'FFFF'FFFF'FFFEULL, buffer, 4, &done));
    EXPECT_EQ(GetLastError(), host::kErrorInvalidParameter);
    reader.Close();

    CFile writer;
    ASSERT_TRUE(writer.Open(path, host::kAccessWrite, host::kShareNone, EFileDisposition::OpenExisting));
    EXPECT_FALSE(writer.ReadAt(0, buffer, 4, &done));
    EXPECT_EQ(GetLastError(), host::kErrorAccessDenied);
    writer.Close();

    const CFile closed;
    EXPECT_FALSE(closed.ReadAt(0, buffer, 4, &done));
    EXPECT_EQ(GetLastError(), host::kErrorInvalidHandle);
    EXPECT_FALSE(closed.WriteAt(0, "x", 1, &done));
    EXPECT_EQ(GetLastError(), host::kErrorInvalidHandle);
    std::uint64_t size = 1;
    EXPECT_FALSE(closed.GetSize(size));
    EXPECT_EQ(size, 0u);
    host::SFileTimes times;
    EXPECT_FALSE(closed.GetTimes(times));
    EXPECT_EQ(GetLastError(), host::kErrorInvalidHandle);
}

TEST_F(FileTest, TimesComeFromTheFileAsFileTimes)
{
    const std::string path = Write("t.bin", "x");
    const host::FileTime before = host::GetSystemTimeAsFileTime() - host::kFileTimeTicksPerSecond;
    // 2001-02-03 04:05:06.7 UTC written, 2001-02-03 04:05:06 UTC read.
    const timespec stamps[2] = {{981173106, 0}, {981173106, 700'000'000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), stamps, 0), 0);
    constexpr host::FileTime kWritten = 126'256'467'067'000'000ULL;
    constexpr host::FileTime kRead = 126'256'467'060'000'000ULL;

    CFile file;
    ASSERT_TRUE(file.Open(path, host::kAccessRead, host::kShareRead, EFileDisposition::OpenExisting));
    host::SFileTimes times;
    ASSERT_TRUE(file.GetTimes(times));
    EXPECT_EQ(times.m_nLastWrite, kWritten);
    EXPECT_EQ(times.m_nLastAccess, kRead);
    // The birth time when the file system keeps one (the file was just made),
    // else the last write.
    EXPECT_TRUE(times.m_nCreation == kWritten || times.m_nCreation >= before) << times.m_nCreation;

    host::SFileAttributes attributes;
    ASSERT_TRUE(host::GetFileAttributes(path, attributes));
    EXPECT_EQ(attributes.m_times.m_nLastWrite, kWritten);
    EXPECT_EQ(attributes.m_times.m_nCreation, times.m_nCreation);
}

// The status an open hands back is the file as the open leaves it: what
// GetSize and GetTimes report right after, an emptied file included.
TEST_F(FileTest, OpenReportsTheSizeAndTimesItLeavesTheFileWith)
{
    struct Case {
        const char* name;
        std::uint32_t access;
        EFileDisposition disposition;
        std::uint64_t size;
    };
    const Case cases[] = {
        {"read.bin", host::kAccessRead, EFileDisposition::OpenExisting, 5},
        {"always.bin", host::kAccessReadWrite, EFileDisposition::OpenAlways, 5},
        {"emptied.bin", host::kAccessWrite, EFileDisposition::CreateAlways, 0},
        {"truncated.bin", host::kAccessWrite, EFileDisposition::TruncateExisting, 0},
        {"new.bin", host::kAccessWrite, EFileDisposition::CreateNew, 0},
    };
    for (const Case& c : cases) {
        std::string path = PathOf(c.name);
        if (c.disposition != EFileDisposition::CreateNew) {
            path = Write(c.name, "12345");
            // An old write time, so that emptying the file shows in it.
            const timespec stamps[2] = {{981173106, 0}, {981173106, 0}};
            ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), stamps, 0), 0);
        }
        CFile file;
        host::SFileStatus status;
        status.m_nSize = 99;
        ASSERT_TRUE(file.Open(path, c.access, host::kShareNone, c.disposition, &status)) << c.name;
        std::uint64_t size = 99;
        host::SFileTimes times;
        ASSERT_TRUE(file.GetSize(size));
        ASSERT_TRUE(file.GetTimes(times));
        EXPECT_EQ(status.m_nSize, c.size) << c.name;
        EXPECT_EQ(size, c.size) << c.name;
        EXPECT_EQ(status.m_times.m_nLastWrite, times.m_nLastWrite) << c.name;
        EXPECT_EQ(status.m_times.m_nCreation, times.m_nCreation) << c.name;
        EXPECT_EQ(status.m_times.m_nLastAccess, times.m_nLastAccess) << c.name;
    }
}

TEST_F(FileTest, AttributesReportKindSizeAndReadOnlyState)
{
    const std::string file = Write("f.bin", "12345");
    const std::string folder = PathOf("sub");
    std::filesystem::create_directories(folder);

    host::SFileAttributes attributes;
    ASSERT_TRUE(host::GetFileAttributes(file, attributes));
    EXPECT_FALSE(attributes.m_bDirectory);
    EXPECT_FALSE(attributes.m_bReadOnly);
    EXPECT_EQ(attributes.m_nSize, 5u);
    ASSERT_TRUE(host::SetFileReadOnly(file, true));
    ASSERT_TRUE(host::GetFileAttributes(file, attributes));
    EXPECT_TRUE(attributes.m_bReadOnly);
    ASSERT_TRUE(host::SetFileReadOnly(file, false));
    ASSERT_TRUE(host::GetFileAttributes(file, attributes));
    EXPECT_FALSE(attributes.m_bReadOnly);

    ASSERT_TRUE(host::GetFileAttributes(folder, attributes));
    EXPECT_TRUE(attributes.m_bDirectory);
    EXPECT_EQ(attributes.m_nSize, 0u);

    EXPECT_FALSE(host::GetFileAttributes(PathOf("none.bin"), attributes));
    EXPECT_EQ(GetLastError(), host::kErrorFileNotFound);
    EXPECT_FALSE(host::GetFileAttributes(PathOf("none/x.bin"), attributes));
    EXPECT_EQ(GetLastError(), host::kErrorPathNotFound);

    EXPECT_TRUE(host::FileExists(file));
    EXPECT_TRUE(host::FileExists(folder));
    EXPECT_FALSE(host::FileExists(PathOf("none.bin")));
    EXPECT_TRUE(host::DirectoryExists(folder));
    EXPECT_FALSE(host::DirectoryExists(file));
}

TEST_F(FileTest, DeleteRefusesFoldersReadOnlyAndOpenFiles)
{
    const std::string path = Write("del.bin", "x");
    std::filesystem::create_directories(PathOf("folder"));

    ASSERT_TRUE(host::SetFileReadOnly(path, true));
    EXPECT_FALSE(host::DeleteFile(path));
    EXPECT_EQ(GetLastError(), host::kErrorAccessDenied);
    ASSERT_TRUE(host::SetFileReadOnly(path, false));

    {
        CFile open;
        ASSERT_TRUE(open.Open(path, host::kAccessRead, host::kShareRead | host::kShareWrite,
                              EFileDisposition::OpenExisting));
        EXPECT_FALSE(host::DeleteFile(path));
        EXPECT_EQ(GetLastError(), host::kErrorSharingViolation);
    }
    EXPECT_TRUE(std::filesystem::exists(path));
    {
        CFile open;
        ASSERT_TRUE(open.Open(path, host::kAccessRead, host::kShareRead | host::kShareDelete,
                              EFileDisposition::OpenExisting));
        EXPECT_TRUE(host::DeleteFile(path)) << "an open that shares deletion lets it go";
    }
    EXPECT_FALSE(std::filesystem::exists(path));

    struct Case {
        std::string path;
        std::uint32_t error;
    };
    const Case cases[] = {
        {path, host::kErrorFileNotFound},
        {PathOf("nofolder/x"), host::kErrorPathNotFound},
        {PathOf("folder"), host::kErrorAccessDenied},
        {"", host::kErrorPathNotFound},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(host::DeleteFile(c.path)) << c.path;
        EXPECT_EQ(GetLastError(), c.error) << c.path;
    }
}

TEST_F(FileTest, MoveNeverReplaces)
{
    const std::string from = Write("from.bin", "new");
    const std::string to = Write("to.bin", "old");
    EXPECT_FALSE(host::MoveFile(from, to));
    EXPECT_EQ(GetLastError(), host::kErrorAlreadyExists);
    EXPECT_EQ(Read(from), "new");
    EXPECT_EQ(Read(to), "old");

    ASSERT_TRUE(host::DeleteFile(to));
    EXPECT_TRUE(host::MoveFile(from, to));
    EXPECT_EQ(Read(to), "new");
    EXPECT_FALSE(std::filesystem::exists(from));

    // Folders move too.
    std::filesystem::create_directories(PathOf("dirA/inner"));
    EXPECT_TRUE(host::MoveFile(PathOf("dirA"), PathOf("dirB")));
    EXPECT_TRUE(std::filesystem::is_directory(PathOf("dirB/inner")));

    struct Case {
        std::string from;
        std::string to;
        std::uint32_t error;
    };
    const Case cases[] = {
        {PathOf("none.bin"), PathOf("x.bin"), host::kErrorFileNotFound},
        {PathOf("nofolder/a"), PathOf("x.bin"), host::kErrorPathNotFound},
        {to, PathOf("nofolder/x.bin"), host::kErrorPathNotFound},
        {to, PathOf("dirB"), host::kErrorAlreadyExists},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(host::MoveFile(c.from, c.to)) << c.from << " -> " << c.to;
        EXPECT_EQ(GetLastError(), c.error) << c.from << " -> " << c.to;
    }

    CFile open;
    ASSERT_TRUE(open.Open(to, host::kAccessRead, host::kShareRead, EFileDisposition::OpenExisting));
    EXPECT_FALSE(host::MoveFile(to, PathOf("moved.bin")));
    EXPECT_EQ(GetLastError(), host::kErrorSharingViolation);
}

TEST_F(FileTest, FoldersAreCreatedAndRemovedOneAtATime)
{
    const std::string folder = PathOf("saves");
    EXPECT_TRUE(host::CreateDirectory(folder));
    EXPECT_FALSE(host::CreateDirectory(folder));
    EXPECT_EQ(GetLastError(), host::kErrorAlreadyExists);
    const std::string file = Write("saves/slot01.sav", "x");
    EXPECT_FALSE(host::CreateDirectory(file));
    EXPECT_EQ(GetLastError(), host::kErrorAlreadyExists);
    EXPECT_FALSE(host::CreateDirectory(PathOf("a/b")));
    EXPECT_EQ(GetLastError(), host::kErrorPathNotFound);

    EXPECT_FALSE(host::RemoveDirectory(folder));
    EXPECT_EQ(GetLastError(), host::kErrorDirNotEmpty);
    EXPECT_FALSE(host::RemoveDirectory(file));
    EXPECT_EQ(GetLastError(), host::kErrorDirectory);
    ASSERT_TRUE(host::DeleteFile(file));
    EXPECT_TRUE(host::RemoveDirectory(folder));
    EXPECT_FALSE(host::RemoveDirectory(folder));
    EXPECT_EQ(GetLastError(), host::kErrorFileNotFound);
}

TEST_F(FileTest, FullPathNameAppliesDotsByTextAlone)
{
    struct Case {
        const char* path;
        const char* full;
    };
    const Case cases[] = {
        {"/", "/"},
        {"/a/b/../c", "/a/c"},
        {"/../../x", "/x"},
        {"//a//b/", "/a/b/"},
        {"/a/./b/.", "/a/b"},
        {"/a/b/..", "/a"},
        {"/no/such/folder/../file", "/no/such/file"},
    };
    for (const Case& c : cases) {
        std::string full;
        ASSERT_TRUE(host::GetFullPathName(c.path, full)) << c.path;
        EXPECT_EQ(full, c.full) << c.path;
    }

    CCurrentDirectoryGuard guard;
    const std::string root = std::filesystem::canonical(m_temp.Path()).string();
    ASSERT_TRUE(host::SetCurrentDirectory(root));
    std::string full;
    ASSERT_TRUE(host::GetFullPathName("x/../y/z", full));
    EXPECT_EQ(full, root + "/y/z");
    EXPECT_FALSE(host::GetFullPathName("", full));
    EXPECT_EQ(GetLastError(), host::kErrorPathNotFound);
}

TEST_F(FileTest, CurrentDirectoryChangesOnlyToFolders)
{
    CCurrentDirectoryGuard guard;
    const std::string root = std::filesystem::canonical(m_temp.Path()).string();
    Write("file.txt", "x");
    ASSERT_TRUE(host::SetCurrentDirectory(root));
    std::string current;
    ASSERT_TRUE(host::GetCurrentDirectory(current));
    EXPECT_EQ(current, root);

    CFile relative;
    EXPECT_TRUE(
        relative.Open("file.txt", host::kAccessRead, host::kShareRead, EFileDisposition::OpenExisting));

    EXPECT_FALSE(host::SetCurrentDirectory(root + "/none"));
    EXPECT_EQ(GetLastError(), host::kErrorFileNotFound);
    EXPECT_FALSE(host::SetCurrentDirectory(root + "/file.txt"));
    EXPECT_EQ(GetLastError(), host::kErrorDirectory);
    ASSERT_TRUE(host::GetCurrentDirectory(current));
    EXPECT_EQ(current, root);
}

} // namespace
