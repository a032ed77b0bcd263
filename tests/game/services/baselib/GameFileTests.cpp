// The game's file object over the file service, the file-information record,
// the existence test, delete and rename.

#include "engine/platform/files/FileService.h"
#include "game/services/baselib/BaseLibLog.h"
#include "game/services/baselib/GameFile.h"
#include "host/File.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using baselib::CFile;
using testsupport::CTempFolder;

// The lines the base library log writes, caught by an output of our own.
class CCapturedLog final : public baselib::ILogOutput {
public:
    explicit CCapturedLog(std::vector<std::string>* pLines) : m_pLines(pLines) {}
    void Write(const char* pData, std::size_t nBytes) override { m_pLines->emplace_back(pData, nBytes); }
    void Flush() override {}
    void Close() override {}

private:
    std::vector<std::string>* m_pLines;
};

class GameFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_engine.IsReady());
        m_nFreeSlots = Service().CountFreeSlots();
    }

    vexa::FileService& Service() { return *m_engine.GetFileService(); }
    std::string PathOf(std::string_view name) const { return (m_folder / name).string(); }
    std::string Content(std::string_view name) const { return CTempFolder::ReadFile(m_folder / name); }

    CTempFolder m_folder;
    testsupport::CEngineFixture m_engine{m_folder.Path()};
    std::int32_t m_nFreeSlots = 0;
};

TEST(GameFileFlags, CallerBitsBecomeServiceModeBits)
{
    struct Case {
        std::uint32_t flags;
        std::uint32_t mode;
    };
    const Case cases[] = {
        {0x1, 0x1},     {0x11, 0x1}, // 0x10 is ignored: 17 opens like 1
        {0x1022, 0x6},  {0x3, 0x3},   {0x3002, 0xE}, {0x101, 0x41},
        {0x201, 0x81},  {0x4000, 0x0}, {0xFFFFFFFF, 0xCF},
    };
    for (const Case& c : cases) EXPECT_EQ(baselib::TranslateOpenFlags(c.flags), c.mode) << std::hex << c.flags;
}

TEST_F(GameFileTest, WritesAndReadsThroughTheService)
{
    {
        CFile file;
        ASSERT_TRUE(file.Open("save.bin", 0x1022)); // write, create empty
        EXPECT_TRUE(file.IsOpen());
        EXPECT_EQ(file.Write("hello", 5), 5u);
        EXPECT_EQ(file.Write("x", 0), 0u);
        EXPECT_TRUE(file.Flush());
        EXPECT_EQ(file.Tell(), 5);
    } // the destructor closes
    EXPECT_EQ(Content("save.bin"), "hello");
    EXPECT_EQ(Service().CountFreeSlots(), m_nFreeSlots);

    CFile file;
    ASSERT_TRUE(file.Open(PathOf("save.bin").c_str(), 17)); // 0x10 ignored
    char buffer[8] = {};
    EXPECT_EQ(file.Read(buffer, 0), 0u);
    EXPECT_EQ(file.Read(buffer, 8), 5u) << "clamped at the end";
    EXPECT_EQ(std::string(buffer, 5), "hello");
    EXPECT_EQ(file.Read(buffer, 8), 0u);
    EXPECT_EQ(file.Write("x", 1), 0u) << "opened for reading";
    EXPECT_FALSE(file.Flush()) << "nothing to flush on a reading handle";
    file.Close();
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.GetPath(), "");
}

TEST_F(GameFileTest, SeekStaysInsideTheFileAndGetSizeKeepsThePosition)
{
    m_folder.WriteFile("ten.bin", "0123456789");
    CFile file;
    ASSERT_TRUE(file.Open("ten.bin", baselib::kFileOpenRead));
    EXPECT_EQ(file.Seek(5, 0), 5);
    EXPECT_EQ(file.GetSize(), 10);
    EXPECT_EQ(file.Tell(), 5);
    EXPECT_EQ(file.Seek(2, 1), 7);
    EXPECT_EQ(file.Seek(-3, 2), 7);
    EXPECT_EQ(file.Seek(50, 0), 10) << "never past the end";
    EXPECT_EQ(file.Seek(-50, 1), 0);
    EXPECT_EQ(file.Seek(0, 3), -1) << "no such origin";
}

TEST_F(GameFileTest, ExtendGrowsTheFileToTheMarkedByte)
{
    m_folder.WriteFile("grow.bin", "0123456789");
    CFile file;
    ASSERT_TRUE(file.Open("grow.bin", baselib::kFileOpenRead | baselib::kFileOpenWrite));
    EXPECT_TRUE(file.Extend(100));
    EXPECT_EQ(file.Tell(), 100);
    EXPECT_EQ(file.GetSize(), 101);
    EXPECT_FALSE(file.Extend(-1)) << "would overwrite the start";
    file.Close();
    const std::string content = Content("grow.bin");
    ASSERT_EQ(content.size(), 101u);
    EXPECT_EQ(content.substr(0, 10), "0123456789");
    EXPECT_EQ(content.substr(10, 90), std::string(90, '\0'));
    EXPECT_EQ(static_cast<unsigned char>(content[100]), 0xFF);

    // A file that cannot be written is not extended.
    ASSERT_TRUE(file.Open("grow.bin", baselib::kFileOpenRead));
    EXPECT_FALSE(file.Extend(200));
    EXPECT_EQ(file.GetSize(), 101);
}

TEST_F(GameFileTest, AClosedFileAnswersWithFailures)
{
    CFile file;
    char buffer[4] = {};
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.GetHandle(), baselib::kClosedFileHandle);
    EXPECT_EQ(file.Read(buffer, 4), 0u);
    EXPECT_EQ(file.Write(buffer, 4), 0u);
    EXPECT_EQ(file.Seek(0, 0), -1);
    EXPECT_EQ(file.GetSize(), -1);
    EXPECT_EQ(file.Tell(), 0);
    EXPECT_FALSE(file.Flush());
    EXPECT_FALSE(file.Extend(4));
    file.Close();
    file.Reset();
}

TEST_F(GameFileTest, AFailedOpenLogsTwoLinesAndKeepsThePath)
{
    std::vector<std::string> lines;
    baselib::CBaseLibLog& log = baselib::GetBaseLibLog();
    log.Flush(); // drops what came before
    log.AttachOutput(std::make_unique<CCapturedLog>(&lines));

    CFile file;
    EXPECT_FALSE(file.Open("missing.bin", baselib::kFileOpenRead));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.GetPath(), "missing.bin");
    EXPECT_FALSE(file.Open("folder", 0)) << "no access bits";
    log.Flush();
    EXPECT_EQ(lines, (std::vector<std::string>{"file:", "failed to open file\n", "file:", "failed to open file\n"}));
    log.AttachOutput(nullptr);
    EXPECT_EQ(Service().CountFreeSlots(), m_nFreeSlots);
}

TEST_F(GameFileTest, OpenStringRefusesAnEmptyTextWithoutTouchingTheObject)
{
    m_folder.WriteFile("a.bin", "a");
    CFile file;
    file.SetPath("kept");
    EXPECT_FALSE(file.OpenString("", baselib::kFileOpenRead));
    EXPECT_EQ(file.GetPath(), "kept");
    EXPECT_TRUE(file.OpenString("a.bin", baselib::kFileOpenRead));
    EXPECT_EQ(file.GetPath(), "a.bin");
}

TEST_F(GameFileTest, OpeningAnOpenFileClosesTheFirst)
{
    m_folder.WriteFile("a.bin", "a");
    m_folder.WriteFile("b.bin", "bb");
    CFile file;
    ASSERT_TRUE(file.Open("a.bin", baselib::kFileOpenRead));
    const vexa::FileHandle first = file.GetHandle();
    ASSERT_TRUE(file.Open("b.bin", baselib::kFileOpenRead));
    EXPECT_EQ(Service().CountFreeSlots(), m_nFreeSlots - 1) << "no handle is lost";
    EXPECT_EQ(Service().GetState(first, nullptr), vexa::kFileStateFree);
    EXPECT_EQ(file.GetSize(), 2);
    // A failed open after a good one leaves nothing open either.
    EXPECT_FALSE(file.Open("missing.bin", baselib::kFileOpenRead));
    EXPECT_EQ(Service().CountFreeSlots(), m_nFreeSlots);
}

TEST_F(GameFileTest, ResetClosesAndForgetsThePath)
{
    m_folder.WriteFile("a.bin", "a");
    CFile file;
    ASSERT_TRUE(file.Open("a.bin", baselib::kFileOpenRead));
    file.Reset();
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.GetPath(), "");
    EXPECT_EQ(Service().CountFreeSlots(), m_nFreeSlots);
}

TEST(GameFileNames, TheNameFollowsTheLastSeparatorOfAnyKind)
{
    struct Case {
        std::string path;
        std::string name;
    };
    const std::string longName(300, 'n');
    const Case cases[] = {
        {"a/b\\c:d.txt", "d.txt"},
        {"plain.txt", "plain.txt"},
        {"dir/", ""},
        {"", ""},
        {"dir/\x95\x5C.bin", "\x95\x5C.bin"},       // the trail byte 0x5C is no backslash
        {"\x95\x5C\x95\x5C", "\x95\x5C\x95\x5C"},
        {"d/" + longName, longName.substr(0, 256)}, // cut to 256 bytes
        {"d/" + std::string(255, 'n') + "\x82\xA0", std::string(255, 'n')}, // never inside a character
    };
    for (const Case& c : cases) {
        CFile file;
        file.SetPath(c.path.c_str());
        EXPECT_EQ(file.GetFileName(), c.name) << c.path;
    }
    CFile file;
    file.SetPath(nullptr);
    EXPECT_EQ(file.GetPath(), "");
    file.SetPath(std::string(300, 'p').c_str());
    EXPECT_EQ(file.GetPath(), std::string(260, 'p'));
}

TEST(GameFileInfo, AClosedFileGivesItsPathAndNothingElse)
{
    CFile file;
    file.SetPath("savedata/svd00.grv");
    FileInfoRecord record;
    record.m_nSize = 5;
    EXPECT_TRUE(file.GetFileInfo(record));
    EXPECT_EQ(record.GetPath(), "savedata/svd00.grv");
    EXPECT_EQ(record.m_nSize, 0u);
    EXPECT_EQ(record.m_creationTime, DateTimeRecord{});
    EXPECT_EQ(record.m_lastWriteTime, DateTimeRecord{});

    // A path of 260 bytes or more fills the field; the zeroed rest ends it.
    file.SetPath(std::string(300, 'p').c_str());
    EXPECT_TRUE(file.GetFileInfo(record));
    EXPECT_EQ(record.GetPath(), std::string(260, 'p'));
    EXPECT_EQ(record.m_zeroTail[0], '\0');
    // A double-byte character is never cut in two.
    file.SetPath((std::string(259, 'p') + "\x82\xA0").c_str());
    EXPECT_TRUE(file.GetFileInfo(record));
    EXPECT_EQ(record.GetPath(), std::string(259, 'p'));
}

TEST(GameFileInfo, StampsAtCalendarSecondZeroTakeTheLastWriteTime)
{
    vexa::FileInfo info;
    info.m_nSize = 42;
    info.m_creationTime = {1970, 1, 1, 0, 0, 0, 0}; // second 0 under TZ=UTC
    info.m_lastWriteTime = {2005, 6, 7, 8, 9, 10, 0};
    info.m_lastAccessTime = {2006, 1, 2, 3, 4, 5, 0};
    FileInfoRecord record;
    StoreFileInfo(record, info);
    EXPECT_EQ(record.m_nSize, 42u);
    DateTimeRecord written;
    MakeDateTime(written, 2005, 6, 7, 8, 9, 10);
    EXPECT_EQ(record.m_lastWriteTime, written);
    EXPECT_EQ(record.m_creationTime, written);
    DateTimeRecord accessed;
    MakeDateTime(accessed, 2006, 1, 2, 3, 4, 5);
    EXPECT_EQ(record.m_lastAccessTime, accessed);

    info.m_creationTime = {1970, 1, 1, 0, 0, 1, 0};
    info.m_lastAccessTime = {1970, 1, 1, 0, 0, 0, 0};
    StoreFileInfo(record, info);
    EXPECT_EQ(record.m_creationTime.m_nSecond, 1) << "only second 0 counts as missing";
    EXPECT_EQ(record.m_lastAccessTime, written);
}

TEST_F(GameFileTest, OpenFilesReportSizeAndTimes)
{
    const std::filesystem::path path = m_folder.WriteFile("a.bin", "abcdef");
    // 2005-06-07 08:09:10 UTC, written; read at the epoch (a missing stamp).
    const timespec times[2] = {{0, 0}, {1118131750, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    CFile file;
    ASSERT_TRUE(file.Open("a.bin", baselib::kFileOpenRead));
    FileInfoRecord record;
    EXPECT_TRUE(file.GetFileInfo(record));
    EXPECT_EQ(record.m_nSize, 6u);
    EXPECT_EQ(record.GetPath(), "a.bin");
    DateTimeRecord written;
    MakeDateTime(written, 2005, 6, 7, 8, 9, 10);
    EXPECT_EQ(record.m_lastWriteTime, written);
    EXPECT_EQ(record.m_lastAccessTime, written) << "the access at second 0 took the last write";
    EXPECT_GE(record.m_creationTime.m_nYear, 2005);

    FileInfoRecord found;
    ASSERT_TRUE(GetFileTimes("a.bin", found));
    EXPECT_EQ(found.m_nSize, 6u);
    EXPECT_EQ(found.m_lastWriteTime, written);
    EXPECT_EQ(found.m_lastAccessTime, written);
    EXPECT_EQ(found.GetPath(), "a.bin");
}

TEST_F(GameFileTest, GetFileTimesTellsWhetherAFileExists)
{
    m_folder.WriteFile("savedata/temppk03.tmp", "t");
    FileInfoRecord record;
    EXPECT_TRUE(GetFileTimes("savedata/temppk03.tmp", record));
    EXPECT_EQ(record.m_nSize, 1u);
    EXPECT_FALSE(GetFileTimes("savedata/temppk04.tmp", record));
    EXPECT_EQ(record.GetPath(), "savedata/temppk04.tmp") << "the path is kept on failure too";
    EXPECT_FALSE(GetFileTimes("missing/temppk04.tmp", record));
    EXPECT_FALSE(GetFileTimes(nullptr, record));
    // The path is cut to 259 bytes, so the field always ends in a zero.
    const std::string longPath = "savedata/" + std::string(300, 'q');
    EXPECT_FALSE(GetFileTimes(longPath.c_str(), record));
    EXPECT_EQ(record.GetPath().size(), 259u);
    EXPECT_EQ(Service().CountFreeSlots(), m_nFreeSlots) << "every search was closed";
}

TEST_F(GameFileTest, DeleteAndMoveAskTheSystem)
{
    m_folder.WriteFile("savedata/temppk00.tmp", "new");
    m_folder.WriteFile("savedata/svd00.grv", "old");
    // The slot file exists: the rename is refused and nothing changes.
    EXPECT_FALSE(MoveGameFile("savedata/temppk00.tmp", "savedata/svd00.grv"));
    EXPECT_EQ(Content("savedata/svd00.grv"), "old");
    EXPECT_TRUE(DeleteGameFile("savedata/svd00.grv"));
    EXPECT_FALSE(std::filesystem::exists(m_folder / "savedata/svd00.grv"));
    EXPECT_TRUE(MoveGameFile("savedata/temppk00.tmp", "savedata/svd00.grv"));
    EXPECT_EQ(Content("savedata/svd00.grv"), "new");
    EXPECT_FALSE(std::filesystem::exists(m_folder / "savedata/temppk00.tmp"));

    EXPECT_FALSE(DeleteGameFile("savedata/missing.grv"));
    EXPECT_FALSE(MoveGameFile("savedata/missing.grv", "savedata/other.grv"));
    EXPECT_FALSE(DeleteGameFile(""));
    EXPECT_FALSE(DeleteGameFile(nullptr));
    EXPECT_FALSE(MoveGameFile(nullptr, "x"));
    // A read-only file is not deleted, as on the game's platform.
    ASSERT_TRUE(host::SetFileReadOnly((m_folder / "savedata/svd00.grv").string(), true));
    EXPECT_FALSE(DeleteGameFile(PathOf("savedata/svd00.grv").c_str()));
    EXPECT_TRUE(std::filesystem::exists(m_folder / "savedata/svd00.grv"));
}

TEST(GameFileWithoutEngine, NothingOpensWithoutAFileService)
{
    ASSERT_EQ(baselib::GetGameFileService(), nullptr);
    CTempFolder folder;
    folder.WriteFile("a.bin", "a");
    CFile file;
    EXPECT_FALSE(file.Open((folder / "a.bin").c_str(), baselib::kFileOpenRead));
    char byte = 0;
    EXPECT_EQ(file.Read(&byte, 1), 0u);
    FileInfoRecord record;
    EXPECT_FALSE(GetFileTimes((folder / "a.bin").c_str(), record));
}

} // namespace
