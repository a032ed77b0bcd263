// Directory search of the file service: the first match of a pattern with
// its kind, size, times and name; the failures; the search handle's place
// among the other calls; closing on writing and non-writing devices; the
// mount listing at the virtual root of slash mode; the service's own
// wildcard rule.

#include "engine/platform/files/FileDevice.h"
#include "tests/engine/platform/files/FileTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

using namespace vexa;
using filetest::CTestService;
using filetest::CWorkerGate;
using filetest::kAllDevices;
using filetest::MakeConfig;
using filetest::WaitUntilDone;

std::string Narrow(const char16_t* text)
{
    char narrow[256];
    return WideToMultiByte(host::ECodePage::kUtf8, text, narrow, sizeof(narrow)) == kFileOk ? narrow : "?";
}

TEST(MatchWildcard, StarNeedsAtLeastOneCharacterAndLettersIgnoreCase)
{
    struct Case {
        const char16_t* name;
        const char16_t* pattern;
        bool bMatch;
    };
    const Case cases[] = {
        {u"ab", u"a*b", false}, // a '*' between characters takes at least one
        {u"axb", u"a*b", true},
        {u"axyb", u"a*b", true},
        {u"ab", u"a*", true},
        {u"a", u"a*", false},
        {u"abc", u"*", true},
        {u"x", u"?", true},
        {u"xy", u"?", false},
        {u"", u"?", false},
        {u"FILE.TXT", u"file.txt", true},
        {u"file.txt", u"FILE.TXT", true},
        {u"\u00E9t\u00E9", u"\u00C9T\u00C9", true}, // Latin-1 letters fold too
        {u"\uFF41", u"\uFF21", true},               // and full-width ones
        {u"data", u"d*", true},
        {u"C", u"d*", false},
        {u"data/x", u"d*", true}, // a '*' also takes separators
        {u"file.txt", u"file.tx", false},
        {u"file.tx", u"file.txt", false},
        {u"\U0001F600x", u"*x", true},         // a pair counts as one character
        {u"\U0001F600", u"\U0001F600", true},  // and must match exactly
        {u"\U0001F601", u"\U0001F600", false},
        {u"a\x01", u"a", true},                // the name ends at a control character
        {u"ab", u"a\x01", false},              // one in the pattern fails
        {u"ab", u"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MatchWildcard(c.name, c.pattern), c.bMatch) << Narrow(c.name) << " ~ " << Narrow(c.pattern);
    }
    EXPECT_FALSE(MatchWildcard(nullptr, u"*"));
    EXPECT_FALSE(MatchWildcard(u"a", nullptr));
}

// Drive mode with host paths: X: (fixed, current) and D: (disc).
class FileSearchTest : public filetest::CDriveFixture {
protected:
    void SetUp() override
    {
        CDriveFixture::SetUp();
        ASSERT_EQ(m_service.GetCreateCode(), kFileOk);
        ASSERT_EQ(Service().AddMount(u"X:", u"X:"), kFileOk);
        ASSERT_EQ(Service().AddMount(u"D:", u"D:"), kFileOk);
        m_nFreeSlots = Service().CountFreeSlots();
        m_nFreeRecords = Service().CountFreeRecords();
    }

    FileService& Service() { return *m_service.Get(); }

    std::int32_t Search(const char* pattern, FileInfo* pInfo, FileHandle* pHandle, bool bAsync = false,
                        std::uint32_t nMode = 0)
    {
        return Service().OpenSearch(pattern, nMode, kFileDefaultPriority, pInfo, pHandle, bAsync);
    }
    void ExpectTablesFree()
    {
        EXPECT_EQ(Service().CountFreeSlots(), m_nFreeSlots);
        EXPECT_EQ(Service().CountFreeRecords(), m_nFreeRecords);
    }

    CTestService m_service{MakeConfig(kAllDevices | kFileServiceHostPaths)};
    std::int32_t m_nFreeSlots = 0;
    std::int32_t m_nFreeRecords = 0;
};

TEST_F(FileSearchTest, AnExactNameGivesTheFileWithItsSizeTimesAndName)
{
    const std::filesystem::path path = WriteX("data/a.bin", "abcdef");
    host::SFileAttributes attributes;
    ASSERT_TRUE(host::GetFileAttributes(path.string(), attributes));
    FileDateTime lastWrite;
    FileDateTime creation;
    ToFileDateTime(&lastWrite, attributes.m_times.m_nLastWrite);
    ToFileDateTime(&creation, attributes.m_times.m_nCreation);

    FileInfo info;
    FileHandle handle = 0;
    ASSERT_EQ(Search("data/a.bin", &info, &handle), kFileOk);
    EXPECT_NE(handle, 0);
    EXPECT_EQ(Service().GetState(handle, nullptr), kFileStateReady);
    EXPECT_EQ(info.m_nKind, kFileInfoKindFile);
    EXPECT_EQ(info.m_nMediaCode, 2u);
    EXPECT_EQ(info.m_nSize, 6u);
    EXPECT_EQ(info.m_lastWriteTime, lastWrite);
    EXPECT_EQ(info.m_creationTime, creation);
    EXPECT_GE(info.m_lastAccessTime.m_nYear, 2000);
    EXPECT_STREQ(info.m_szName, "X:/data/a.bin");
    EXPECT_EQ(Service().CloseSearch(&handle, false), kFileOk);
    EXPECT_EQ(handle, 0);
    ExpectTablesFree();
}

TEST_F(FileSearchTest, WildcardsTakeTheFirstMatchByNameAndFoldersAreKindTwo)
{
    WriteX("data/b.bin", "bb");
    WriteX("data/a.bin", "a");
    WriteX("data/a.txt", "text");
    std::filesystem::create_directories(m_temp / "x/Saves");
    m_temp.WriteFile("d/disc.bin", "disc");
    struct Case {
        const char* pattern;
        std::uint32_t kind;
        std::uint32_t media;
        std::uint64_t size;
        const char* name;
    };
    const Case cases[] = {
        {"data/*.bin", kFileInfoKindFile, 2, 1, "X:/data/a.bin"},
        {"X:\\data\\?.BIN", kFileInfoKindFile, 2, 1, "X:/data/a.bin"}, // letters ignore case in the OS search
        {"data/b*", kFileInfoKindFile, 2, 2, "X:/data/b.bin"},
        {"data/a.bin*", kFileInfoKindFile, 2, 1, "X:/data/a.bin"}, // the OS '*' also takes nothing
        {"sav*", kFileInfoKindDirectory, 2, 0, "X:/Saves"},
        {"D:\\*.bin", kFileInfoKindFile, 4, 4, "D:/disc.bin"},
    };
    for (const Case& c : cases) {
        FileInfo info;
        FileHandle handle = 0;
        ASSERT_EQ(Search(c.pattern, &info, &handle), kFileOk) << c.pattern;
        EXPECT_EQ(info.m_nKind, c.kind) << c.pattern;
        EXPECT_EQ(info.m_nMediaCode, c.media) << c.pattern;
        EXPECT_EQ(info.m_nSize, c.size) << c.pattern;
        EXPECT_STREQ(info.m_szName, c.name);
        EXPECT_EQ(Service().CloseSearch(&handle, false), kFileOk) << c.pattern;
    }
    // Without an info record the search still opens.
    FileHandle handle = 0;
    ASSERT_EQ(Search("data/*", nullptr, &handle), kFileOk);
    EXPECT_EQ(Service().CloseSearch(&handle, false), kFileOk);
    ExpectTablesFree();
}

TEST_F(FileSearchTest, FailuresReportTheirCodeAndLeaveTheTablesFree)
{
    WriteX("data/a.bin", "a");
    struct Case {
        const char* pattern;
        std::uint32_t mode;
        std::int32_t code;
    };
    const Case cases[] = {
        {"data/nothing*", 0, kFileErrorNotFound}, // an existing folder without a match
        {"missing/a*", 0, kFileErrorOs},          // a folder that does not exist
        {"data/a.bin/x", 0, kFileErrorOs},        // a file taken for a folder
        {"data/", 0, kFileErrorUnresolvedPath},   // a trailing separator
        {"data\\", 0, kFileErrorUnresolvedPath},
        {"X:", 0, kFileErrorUnresolvedPath},
        {"", 0, kFileErrorUnresolvedPath},
        {"data/a\x01*", 0, kFileErrorUnresolvedPath},
        {"Q:\\a*", kFileModeMountOnly, kFileErrorUnresolvedPath}, // no mount Q: and no host path wanted
    };
    for (const Case& c : cases) {
        FileInfo info;
        info.m_nSize = 77;
        FileHandle handle = 5;
        EXPECT_EQ(Search(c.pattern, &info, &handle, false, c.mode), c.code) << c.pattern;
        EXPECT_EQ(handle, 5) << "the handle variable is left alone";
        EXPECT_EQ(info.m_nSize, 77u) << "the info is left alone";
        ExpectTablesFree();
    }
    FileHandle handle = 0;
    EXPECT_EQ(Service().OpenSearch(nullptr, 0, 2, nullptr, &handle, false), kFileErrorInvalidArgument);
    EXPECT_EQ(Service().OpenSearch("a*", 0, 2, nullptr, nullptr, false), kFileErrorInvalidArgument);
}

TEST_F(FileSearchTest, AFailedAsynchronousSearchKeepsItsCodeUntilClosed)
{
    FileHandle handle = 0;
    ASSERT_EQ(Search("nothing*", nullptr, &handle, true), kFileOk);
    std::int32_t error = 0;
    EXPECT_EQ(WaitUntilDone(Service(), handle, &error), kFileStateFailed);
    EXPECT_EQ(error, kFileErrorNotFound);
    EXPECT_EQ(Service().CloseSearch(&handle, false), kFileOk);
    EXPECT_EQ(handle, 0);
    ExpectTablesFree();
}

TEST_F(FileSearchTest, AnAsynchronousSearchFillsTheInfoWhenTheWorkerGetsToIt)
{
    WriteX("a.bin", "abc");
    FileInfo info;
    FileHandle handle = 0;
    {
        CWorkerGate gate(Service(), 2);
        ASSERT_EQ(Search("a.*", &info, &handle, true), kFileOk);
        EXPECT_EQ(Service().GetState(handle, nullptr), kFileStateOpenQueued);
        EXPECT_EQ(Service().CloseSearch(&handle, false), kFileErrorBusy);
    }
    EXPECT_EQ(WaitUntilDone(Service(), handle), kFileStateReady);
    EXPECT_STREQ(info.m_szName, "X:/a.bin");
    EXPECT_EQ(info.m_nSize, 3u);
    EXPECT_EQ(Service().CloseSearch(&handle, false), kFileOk);
}

TEST_F(FileSearchTest, ASearchHandleServesOnlyCloseSearch)
{
    WriteX("a.bin", "abc");
    FileHandle search = 0;
    ASSERT_EQ(Search("a.bin", nullptr, &search), kFileOk);
    FileHandle copy = search;
    char buffer[4];
    std::uint64_t position = 0;
    FileInfo info;
    EXPECT_EQ(Service().Close(&copy, false), kFileErrorWrongKind);
    EXPECT_EQ(copy, search);
    EXPECT_EQ(Service().Read(search, buffer, 1, nullptr, false), kFileErrorWrongKind);
    EXPECT_EQ(Service().Write(search, buffer, 1, nullptr, false), kFileErrorWrongKind);
    EXPECT_EQ(Service().Seek(search, 0, 0, &position, false), kFileErrorWrongKind);
    EXPECT_EQ(Service().Flush(search, false), kFileErrorWrongKind);
    EXPECT_EQ(Service().GetFileInfo(search, &info), kFileErrorWrongKind);
    EXPECT_EQ(Service().Tell(search), 0u);
    EXPECT_EQ(Service().GetSize(search), 0u);
    EXPECT_EQ(Service().GetState(search, nullptr), kFileStateReady) << "still open";

    // CloseSearch takes nothing but searches.
    FileHandle file = 0;
    ASSERT_EQ(Service().Open("a.bin", kFileAccessRead, 2, &file, nullptr, false), kFileOk);
    EXPECT_EQ(Service().CloseSearch(&file, false), kFileErrorWrongKind);
    EXPECT_EQ(Service().Close(&file, false), kFileOk);
    FileHandle invalid = 64;
    EXPECT_EQ(Service().CloseSearch(&invalid, false), kFileErrorInvalidHandle);
    EXPECT_EQ(Service().CloseSearch(nullptr, false), kFileErrorInvalidArgument);

    EXPECT_EQ(Service().CloseSearch(&search, false), kFileOk);
    ExpectTablesFree();
}

// The hard-disk device writes, so the close of a search goes to its worker;
// the disc device does not, so it closes at once on the caller's thread.
TEST_F(FileSearchTest, ClosingIsQueuedOnAWritingDeviceAndImmediateOnTheDisc)
{
    WriteX("a.bin", "abc");
    m_temp.WriteFile("d/b.bin", "b");
    FileHandle onDisk = 0;
    FileHandle onDisc = 0;
    ASSERT_EQ(Search("a.bin", nullptr, &onDisk), kFileOk);
    ASSERT_EQ(Search("D:b.bin", nullptr, &onDisc), kFileOk);
    const FileHandle diskValue = onDisk;
    {
        CWorkerGate diskGate(Service(), 2);
        CWorkerGate discGate(Service(), 4);
        EXPECT_EQ(Service().CloseSearch(&onDisk, true), kFileOk);
        EXPECT_EQ(onDisk, diskValue) << "the value stays while the close is queued";
        EXPECT_EQ(Service().GetState(diskValue, nullptr), kFileStateCloseQueued);
        EXPECT_EQ(Service().CloseSearch(&onDisk, true), kFileErrorBusy);

        EXPECT_EQ(Service().CloseSearch(&onDisc, true), kFileOk);
        EXPECT_EQ(onDisc, 0) << "no worker needed";
    }
    EXPECT_EQ(WaitUntilDone(Service(), diskValue), kFileStateFree);
    FileHandle stale = diskValue;
    EXPECT_EQ(Service().CloseSearch(&stale, false), kFileErrorInvalidHandle);
    ExpectTablesFree();
}

TEST_F(FileSearchTest, HostPathsAreSearchedOnTheDevicesOwnMount)
{
    WriteX("data/a.bin", "abc");
    const std::string pattern = (m_temp / "x/data/*.bin").string();
    FileInfo info;
    FileHandle handle = 0;
    ASSERT_EQ(Search(pattern.c_str(), &info, &handle, false, kFileModeHostPath), kFileOk);
    const std::string expected = "C:" + (m_temp / "x/data/a.bin").string();
    EXPECT_STREQ(info.m_szName, expected.c_str());
    EXPECT_EQ(info.m_nSize, 3u);
    EXPECT_EQ(Service().CloseSearch(&handle, false), kFileOk);
}

// Slash mode: /C and /data are mounts; the virtual root lists them.
class MountListingTest : public filetest::CDriveFixture {
protected:
    void SetUp() override
    {
        CDriveFixture::SetUp();
        ASSERT_EQ(m_service.GetCreateCode(), kFileOk);
        ASSERT_EQ(m_service->AddMount(u"X:", u"/C"), kFileOk);
        ASSERT_EQ(m_service->AddMount(u"X:\\data", u"/data"), kFileOk);
        m_nFreeSlots = m_service->CountFreeSlots();
    }

    CTestService m_service{MakeConfig(kAllDevices | kFileServiceSlashMode)};
    std::int32_t m_nFreeSlots = 0;
};

TEST_F(MountListingTest, TheRootListsMatchingMountsAtOnce)
{
    // The hard-disk worker is held: a listing that needed it would not end.
    CWorkerGate gate(*m_service.Get(), 2);
    const std::int32_t nFreeSlots = m_service->CountFreeSlots();
    FileInfo info;
    info.m_nSize = 99;
    FileHandle handle = 0;
    ASSERT_EQ(m_service->OpenSearch("/d*", 0, 2, &info, &handle, false), kFileOk);
    EXPECT_EQ(m_service->GetState(handle, nullptr), kFileStateReady);
    EXPECT_EQ(info.m_nKind, kFileInfoKindDirectory);
    EXPECT_EQ(info.m_nMediaCode, 0u);
    EXPECT_EQ(info.m_nSize, 0u);
    EXPECT_EQ(info.m_lastWriteTime, FileDateTime{});
    EXPECT_STREQ(info.m_szName, "/data");
    EXPECT_EQ(m_service->CloseSearch(&handle, false), kFileOk);
    EXPECT_EQ(handle, 0);

    // The newest mount comes first; an asynchronous listing is ready too.
    ASSERT_EQ(m_service->OpenSearch("/*", 0, 2, &info, &handle, true), kFileOk);
    EXPECT_EQ(m_service->GetState(handle, nullptr), kFileStateReady);
    EXPECT_STREQ(info.m_szName, "/data");
    EXPECT_EQ(m_service->CloseSearch(&handle, true), kFileOk);
    EXPECT_EQ(handle, 0);

    // The service's rule: '*' needs a character, so "/C*" does not list /C.
    EXPECT_EQ(m_service->OpenSearch("/C*", 0, 2, &info, &handle, false), kFileErrorNoMoreEntries);
    EXPECT_EQ(m_service->OpenSearch("/x*", 0, 2, &info, &handle, false), kFileErrorNoMoreEntries);
    EXPECT_EQ(m_service->OpenSearch("/?", 0, 2, &info, &handle, false), kFileOk);
    EXPECT_STREQ(info.m_szName, "/C");
    EXPECT_EQ(m_service->CloseSearch(&handle, false), kFileOk);
    EXPECT_EQ(m_service->OpenSearch("/d*", 0, 9, &info, &handle, false), kFileErrorInvalidArgument);
    EXPECT_EQ(m_service->CountFreeSlots(), nFreeSlots);
}

TEST_F(MountListingTest, PatternsInsideAMountSearchItsFolder)
{
    m_temp.WriteFile("x/data/map.bin", "map");
    FileInfo info;
    FileHandle handle = 0;
    ASSERT_EQ(m_service->OpenSearch("/data/m*", 0, 2, &info, &handle, false), kFileOk);
    EXPECT_EQ(info.m_nKind, kFileInfoKindFile);
    EXPECT_STREQ(info.m_szName, "/data/map.bin");
    EXPECT_EQ(m_service->CloseSearch(&handle, false), kFileOk);
    EXPECT_EQ(m_service->OpenSearch("/C/data/m*", 0, 2, &info, &handle, false), kFileOk);
    EXPECT_STREQ(info.m_szName, "/C/data/map.bin");
    EXPECT_EQ(m_service->CloseSearch(&handle, false), kFileOk);
    EXPECT_EQ(m_service->CountFreeSlots(), m_nFreeSlots);
}

} // namespace
