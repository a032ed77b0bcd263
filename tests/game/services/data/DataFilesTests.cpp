#include "game/services/data/DataFiles.h"
#include "game/services/data/DataScratch.h"
#include "host/Error.h"
#include "host/File.h"
#include "tests/support/ByteBuilder.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/TempFolder.h"
#include "tools/datawriters/PackageWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace {

using datawriters::Bytes;
using datawriters::CPackageWriter;
using testsupport::CByteBuilder;

// Data files are named relative to the current folder (the program's) and
// read through the file service, so each test runs an engine whose current
// folder is a temporary one that stands for the program's.
class DataFiles : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_engine.IsReady()); }

    void Write(std::string_view path, std::string_view bytes) { m_folder.WriteFile(path, bytes); }
    void Write(std::string_view path, const Bytes& bytes)
    {
        m_folder.WriteFile(path, std::vector<unsigned char>(bytes.begin(), bytes.end()));
    }

    static std::string Text(const void* pData, std::uint32_t nSize)
    {
        return std::string(static_cast<const char*>(pData), nSize);
    }

    testsupport::CTempFolder m_folder;
    testsupport::CEngineFixture m_engine{m_folder.Path()};
};

TEST_F(DataFiles, LoadsAWholeFileIntoTheScratchBuffer)
{
    Write("0000/effect_info.bin", "effects");
    const void* pData = nullptr;
    std::uint32_t nSize = 0;
    ASSERT_TRUE(LoadDataFileByName(nullptr, "0000/effect_info.bin", &pData, &nSize));
    EXPECT_EQ(Text(pData, nSize), "effects");
    EXPECT_EQ(pData, datafiles::GetScratchBufferIfFits(1)) << "every load uses the one shared buffer";
}

TEST_F(DataFiles, NamesDifferingOnlyInCaseAreFound)
{
    Write("0000/MAP.BIN", "map");
    const void* pData = nullptr;
    std::uint32_t nSize = 0;
    ASSERT_TRUE(LoadDataFileByIndex(nullptr, 3, &pData, &nSize)); // "0000/Map.bin"
    EXPECT_EQ(Text(pData, nSize), "map");
}

TEST_F(DataFiles, LoadsPartOfAFile)
{
    Write("part.bin", "0123456789");
    const void* pData = nullptr;
    std::uint32_t nSize = 0;
    ASSERT_TRUE(LoadDataFile(nullptr, "part.bin", 3, 4, false, &pData, &nSize));
    EXPECT_EQ(Text(pData, nSize), "3456");
    ASSERT_TRUE(LoadDataFile(nullptr, "part.bin", 10, 0, false, &pData, &nSize)) << "nothing at the very end";
    EXPECT_EQ(nSize, 0u);
}

TEST_F(DataFiles, ShortReadFailsButGivesTheBuffer)
{
    Write("part.bin", "0123456789");
    const void* pData = nullptr;
    std::uint32_t nSize = 0;
    EXPECT_FALSE(LoadDataFile(nullptr, "part.bin", 8, 5, false, &pData, &nSize));
    ASSERT_NE(pData, nullptr);
    EXPECT_EQ(nSize, 5u);
    EXPECT_EQ(Text(pData, 2), "89");
}

TEST_F(DataFiles, LoadFailures)
{
    Write("part.bin", "0123456789");
    const void* pData = nullptr;
    EXPECT_FALSE(LoadDataFile(nullptr, "part.bin", 11, 1, false, &pData, nullptr)) << "offset beyond the end";
    EXPECT_FALSE(LoadDataFileByName(nullptr, "missing.bin", &pData, nullptr));
    EXPECT_FALSE(LoadDataFileByName(nullptr, "0000", &pData, nullptr)) << "a folder";
    EXPECT_EQ(LoadFileToScratch("missing.bin"), nullptr);
}

// An empty path is refused before any file is opened: the thread's last
// error, which every host file call that fails sets, is left alone.
TEST_F(DataFiles, EmptyPathFailsWithoutTouchingFiles)
{
    host::SetLastError(0x1234);
    const void* pData = nullptr;
    EXPECT_FALSE(LoadDataFileByName(nullptr, "", &pData, nullptr));
    EXPECT_FALSE(LoadDataFileByName(nullptr, nullptr, &pData, nullptr));
    EXPECT_EQ(pData, nullptr);
    EXPECT_EQ(host::GetLastError(), 0x1234u);
}

TEST_F(DataFiles, IndexTableNamesTheTenFiles)
{
    const char* const expected[] = {
        "0000/effect_info.bin", "0000/opcamera_data.bin", "0000/experience_data.bin", "0000/Map.bin",
        "0000/param_s.bin",     "0000/bt.bin",            "0001/msgdata.bin",         "0001/msggame.bin",
        "0004/Event001.grv",    "0004/EventTutorial.grv",
    };
    for (std::size_t i = 0; i < kDataFileCount; ++i) EXPECT_STREQ(kDataFilePaths[i], expected[i]) << i;

    Write("0004/EventTutorial.grv", "tutorial");
    const void* pData = nullptr;
    std::uint32_t nSize = 0;
    ASSERT_TRUE(LoadDataFileByIndex(nullptr, 9, &pData, &nSize));
    EXPECT_EQ(Text(pData, nSize), "tutorial");
    host::SetLastError(0x1234);
    EXPECT_FALSE(LoadDataFileByIndex(nullptr, 10, &pData, &nSize));
    EXPECT_EQ(host::GetLastError(), 0x1234u) << "an index above 9 takes the empty path";
}

// The scratch buffer bounds every load. Sparse files keep this quick.
TEST_F(DataFiles, FileOfExactlyTheScratchCapacityLoads)
{
    const std::size_t nCapacity = datafiles::kScratchBufferCapacity;
    for (const std::size_t nSize : {nCapacity, nCapacity + 1}) {
        const std::filesystem::path path = m_folder / "big.bin";
        m_folder.WriteFile("big.bin", std::string_view("head"));
        std::filesystem::resize_file(path, nSize);
        const void* pData = nullptr;
        std::uint32_t nLoaded = 0;
        const bool bLoaded = LoadDataFileByName(nullptr, "big.bin", &pData, &nLoaded);
        EXPECT_EQ(bLoaded, nSize == nCapacity) << nSize;
        if (bLoaded) {
            EXPECT_EQ(nLoaded, nCapacity);
            EXPECT_EQ(Text(pData, 4), "head");
        }
    }
}

TEST_F(DataFiles, PackageEntryByIndex)
{
    CPackageWriter writer(0);
    writer.Add(std::string_view("first"));
    writer.Add(std::string_view("second"));
    Write("pack.bin", writer.Build());

    const void* pData = nullptr;
    std::uint32_t nSize = 0;
    ASSERT_TRUE(LoadPackageEntry("pack.bin", 1, &pData, &nSize));
    EXPECT_EQ(Text(pData, nSize), "second");
    EXPECT_FALSE(LoadPackageEntry("pack.bin", 2, &pData, &nSize)) << "n equal to the count";
    EXPECT_FALSE(LoadPackageEntry("missing.bin", 0, &pData, &nSize));
}

TEST_F(DataFiles, PackageEntryWithOffsetZeroOrOutsideTheFileFails)
{
    Write("zero.bin", CByteBuilder().U32(1).U32(0).U32(4).Take());
    Write("outside.bin", CByteBuilder().U32(1).U32(12).U32(100).Bytes("abc").Take());
    const void* pData = nullptr;
    std::uint32_t nSize = 0;
    EXPECT_FALSE(LoadPackageEntry("zero.bin", 0, &pData, &nSize));
    EXPECT_FALSE(LoadPackageEntry("outside.bin", 0, &pData, &nSize));
}

class CCountingEntry : public IDataFileCacheEntry {
public:
    void Release() override { ++m_nReleased; }
    int m_nReleased = 0;
};

TEST(DataFileLoader, ReleaseEmptiesItsTables)
{
    CCountingEntry entries[2];
    std::array<IDataFileCacheEntry*, DataFileLoader::kCachedFiles> cache{};
    cache[0] = &entries[0];
    cache[8] = &entries[1];
    DataFileLoader::SWordTable words;
    words.m_nCount = 3;
    words.m_words[7] = 9;
    g_nDataFileLoaderWord = 42;

    DataFileLoader loader;
    loader.m_pCachedFiles = &cache;
    loader.m_pWordTable = &words;
    loader.Release();

    EXPECT_EQ(entries[0].m_nReleased, 1);
    EXPECT_EQ(entries[1].m_nReleased, 1);
    EXPECT_EQ(cache[0], nullptr);
    EXPECT_EQ(cache[8], nullptr);
    EXPECT_EQ(words.m_nCount, 0u);
    EXPECT_EQ(words.m_words[7], 0u);
    EXPECT_EQ(loader.m_pCachedFiles, nullptr);
    EXPECT_EQ(loader.m_pWordTable, nullptr);
    EXPECT_EQ(g_nDataFileLoaderWord, 0u);
}

TEST(DataFileLoader, CreateAndDestroyKeepTheGlobal)
{
    EXPECT_EQ(GetDataFileLoader(), nullptr);
    EXPECT_TRUE(CreateDataFileLoader());
    ASSERT_NE(GetDataFileLoader(), nullptr);
    EXPECT_EQ(GetDataFileLoader()->m_pCachedFiles, nullptr);
    EXPECT_EQ(GetDataFileLoader()->m_pWordTable, nullptr);
    DestroyDataFileLoader();
    EXPECT_EQ(GetDataFileLoader(), nullptr);
    DestroyDataFileLoader();
}

} // namespace
