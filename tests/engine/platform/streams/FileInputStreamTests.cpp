// The file input stream over the file service of the process's engine
// context.

#include "engine/platform/context/EngineContext.h"
#include "engine/platform/files/FileService.h"
#include "engine/platform/memory/LockedAllocators.h"
#include "engine/platform/streams/FileInputStream.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using vexa::FileInputStream;

// An engine context with the application's file service.
class FileInputStreamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_allocator.Init(4 << 20, 4));
        const vexa::FileServiceConfig config = vexa::MakeApplicationFileServiceConfig();
        const vexa::SEngineContextParams params{config.m_nFlags,        config.m_nHandleCount, config.m_nExtraMounts,
                                                config.m_nWorkerPriority, 0, 0, nullptr};
        m_pContext = vexa::AcquireEngineContext(&m_allocator, &params);
        ASSERT_NE(m_pContext, nullptr);
        ASSERT_NE(m_pContext->GetFileService(), nullptr);
        m_folder.WriteFile("digits.bin", "0123456789");
        m_folder.WriteFile("other.bin", "xyz");
        m_nFreeSlots = Service().CountFreeSlots();
    }
    void TearDown() override
    {
        if (m_pContext != nullptr) {
            EXPECT_EQ(vexa::ReleaseLocked(m_pContext), 0);
        }
    }

    vexa::FileService& Service() { return *m_pContext->GetFileService(); }
    std::string PathOf(const char* name) const { return (m_folder / name).string(); }

    testsupport::CTempFolder m_folder;
    vexa::CContextLockedMallocAllocator m_allocator;
    vexa::EngineContext* m_pContext = nullptr;
    std::int32_t m_nFreeSlots = 0;
};

TEST_F(FileInputStreamTest, ReadsSkipsAndStopsAtTheEndWithoutAnError)
{
    FileInputStream stream;
    ASSERT_TRUE(stream.Open(PathOf("digits.bin").c_str(), 0, 2, nullptr));
    EXPECT_EQ(stream.GetSize(), 10u);

    char buffer[8] = {'-', '-', '-', '-', '-', '-', '-', '-'};
    EXPECT_EQ(stream.Read(buffer, 2, 4), 4u);
    EXPECT_EQ(std::string(buffer, 8), "--0123--") << "stored at the offset";
    EXPECT_EQ(stream.Skip(3), 3u);
    std::uint8_t byte = 0;
    EXPECT_TRUE(stream.ReadByte(byte));
    EXPECT_EQ(byte, '7');
    EXPECT_EQ(stream.Read(buffer, 0, 8), 2u) << "clamped to the bytes left";
    EXPECT_EQ(stream.Skip(5), 0u);
    EXPECT_FALSE(stream.ReadByte(byte));
    EXPECT_EQ(stream.Read(buffer, 0, 8), 0u);
    std::int32_t error = 0;
    EXPECT_EQ(Service().GetState(stream.GetHandle(), &error), vexa::kFileStateReady) << "the end is no error";
    EXPECT_EQ(error, 0);

    stream.Close();
    EXPECT_FALSE(stream.IsOpen());
    EXPECT_EQ(Service().CountFreeSlots(), m_nFreeSlots);
    EXPECT_FALSE(stream.ReadByte(byte));
    EXPECT_EQ(stream.Skip(1), 0u);
    EXPECT_EQ(stream.GetSize(), 0u);
}

TEST_F(FileInputStreamTest, SkipNeverPassesTheEnd)
{
    FileInputStream stream;
    ASSERT_TRUE(stream.Open(PathOf("digits.bin").c_str(), 0, 2, nullptr));
    EXPECT_EQ(stream.Skip(4), 4u);
    EXPECT_EQ(stream.Skip(UINT64_MAX), 6u);
    EXPECT_EQ(Service().Tell(stream.GetHandle()), 10u);
    stream.Close();
}

TEST_F(FileInputStreamTest, OpenFailsWithoutAHandleAndReopeningClosesFirst)
{
    FileInputStream stream;
    EXPECT_FALSE(stream.Open(PathOf("missing.bin").c_str(), 0, 2, nullptr));
    EXPECT_EQ(stream.GetHandle(), 0);
    EXPECT_EQ(Service().CountFreeSlots(), m_nFreeSlots);

    ASSERT_TRUE(stream.Open(PathOf("digits.bin").c_str(), 0, 2, nullptr));
    const vexa::FileHandle first = stream.GetHandle();
    EXPECT_EQ(Service().CountFreeSlots(), m_nFreeSlots - 1);
    ASSERT_TRUE(stream.Open(PathOf("other.bin").c_str(), 0, 2, nullptr));
    EXPECT_EQ(Service().CountFreeSlots(), m_nFreeSlots - 1) << "the first file was closed";
    EXPECT_EQ(Service().GetState(first, nullptr), vexa::kFileStateFree);
    char buffer[4] = {};
    EXPECT_EQ(stream.Read(buffer, 0, 4), 3u);
    EXPECT_EQ(std::string(buffer, 3), "xyz");

    // A failed open leaves nothing open either.
    EXPECT_FALSE(stream.Open(PathOf("missing.bin").c_str(), 0, 2, nullptr));
    EXPECT_EQ(stream.GetHandle(), 0);
    EXPECT_EQ(Service().CountFreeSlots(), m_nFreeSlots);
}

TEST(FileInputStream, WithoutAnEngineContextNothingOpens)
{
    ASSERT_EQ(vexa::GetEngineContext(), nullptr);
    testsupport::CTempFolder folder;
    folder.WriteFile("a.bin", "a");
    FileInputStream stream;
    EXPECT_FALSE(stream.Open((folder / "a.bin").c_str(), 0, 2, nullptr));
    EXPECT_EQ(stream.GetHandle(), 0);
    std::uint8_t byte = 0;
    EXPECT_FALSE(stream.ReadByte(byte));
}

} // namespace
