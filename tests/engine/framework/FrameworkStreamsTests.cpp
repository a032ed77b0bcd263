#include "engine/framework/FrameworkStreams.h"

#include "engine/framework/FrameworkContext.h"
#include "engine/framework/ParameterValues.h"
#include "engine/platform/files/FileService.h"
#include "engine/platform/math/Crc32.h"
#include "engine/platform/streams/MemoryStream.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace pelk {
namespace {

std::vector<std::uint8_t> Bytes(std::size_t n)
{
    std::vector<std::uint8_t> bytes(n);
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
    return bytes;
}

// A running engine over a temporary folder holding "data.bin": 40 bytes.
class FileStreamTest : public ::testing::Test {
protected:
    FileStreamTest()
    {
        const std::vector<std::uint8_t> data = Bytes(40);
        m_folder.WriteFile("data.bin", std::vector<unsigned char>(data.begin(), data.end()));
    }
    CFrameworkContext* Context() { return GetFrameworkContext(); }

    testsupport::CTempFolder m_folder;
    testsupport::CEngineFixture m_engine{m_folder.Path()};
    const std::vector<std::uint8_t> m_data = Bytes(40);
};

TEST_F(FileStreamTest, AFileStreamReadsSkipsAndClosesItsHandle)
{
    ASSERT_TRUE(m_engine.IsReady());
    FileRegionStream stream;
    EXPECT_FALSE(OpenFileByPath(stream, Context(), "missing.bin", 0, vexa::kFileDefaultPriority));
    EXPECT_EQ(stream.GetHandle(), 0);
    std::uint8_t nByte = 0;
    EXPECT_FALSE(stream.ReadByte(nByte)) << "no handle";
    EXPECT_EQ(stream.Skip(5), 0u);

    ASSERT_TRUE(OpenFileByPath(stream, Context(), "data.bin", 0, vexa::kFileDefaultPriority));
    std::uint8_t buffer[16] = {};
    EXPECT_EQ(stream.Read(buffer, 2, 4), 4u);
    EXPECT_EQ(std::memcmp(buffer + 2, m_data.data(), 4), 0) << "read to buffer + offset";
    EXPECT_EQ(stream.Skip(10), 10u);
    ASSERT_TRUE(stream.ReadByte(nByte));
    EXPECT_EQ(nByte, m_data[14]);
    EXPECT_EQ(stream.Skip(100), 25u) << "the distance actually moved";
    EXPECT_FALSE(stream.ReadByte(nByte));
    EXPECT_EQ(stream.Read(buffer, 0, 4), 0u);
    stream.Close();
    EXPECT_EQ(stream.GetHandle(), 0);
    stream.Close(); // closing twice does no harm
}

TEST_F(FileStreamTest, ARegionStreamAndTheEntryStreamSeeOnlyTheirBytes)
{
    ASSERT_TRUE(m_engine.IsReady());
    FileRegionStream file;
    ASSERT_TRUE(OpenFileByPath(file, Context(), "data.bin", 0, vexa::kFileDefaultPriority));
    FileRegionStream region;
    ASSERT_TRUE(OpenFileRegion(region, Context(), file.GetHandle(), 8, 20, 0, vexa::kFileDefaultPriority));

    // The entry's payload is [8, 28) of the file; its stream is the region.
    EntryCreationStream entry(Context(), &region, file.GetHandle(), 8, 20);
    std::uint8_t buffer[32] = {};
    EXPECT_EQ(entry.Read(buffer, 0, 32), 20u);
    EXPECT_EQ(std::memcmp(buffer, m_data.data() + 8, 20), 0);

    struct Case {
        std::uint64_t nOffset;
        std::int32_t nResult;
    };
    const Case cases[] = {{20, -1}, {21, -1}, {15, 0}};
    for (const Case& c : cases) {
        vexa::FileHandle nHandle = 0;
        EXPECT_EQ(entry.OpenEntrySubRegion(&nHandle, 0, vexa::kFileDefaultPriority, c.nOffset), c.nResult)
            << c.nOffset;
        if (c.nResult == 0) {
            std::uint64_t nRead = 0;
            ASSERT_EQ(m_engine.GetFileService()->Read(nHandle, buffer, 32, &nRead, false), 0);
            EXPECT_EQ(nRead, 5u) << "from payload + offset to the end of the entry";
            EXPECT_EQ(std::memcmp(buffer, m_data.data() + 23, 5), 0);
            m_engine.GetFileService()->Close(&nHandle, false);
        }
    }
    vexa::FileInfo info;
    EXPECT_EQ(entry.GetEntryFileInfo(&info), 0);
    entry.Close();
    EXPECT_EQ(region.GetHandle(), 0) << "closing the entry stream closes its inner stream";
    EXPECT_EQ(entry.GetEntryFileInfo(&info), -14) << "no entry file once closed";
    vexa::FileHandle nHandle = 0;
    EXPECT_EQ(entry.OpenEntrySubRegion(&nHandle, 0, vexa::kFileDefaultPriority, 0), -14);
}

TEST_F(FileStreamTest, AChecksumCoversTheWholeDeclaredSizeOnceClosed)
{
    ASSERT_TRUE(m_engine.IsReady());
    struct Case {
        std::uint64_t nDeclared;
        std::uint64_t nReadFirst;
        std::uint64_t nCovered;
    };
    const Case cases[] = {
        {40, 7, 40},  // read 7, the close drains the other 33
        {40, 40, 40}, // read all
        {60, 3, 40},  // the file ends before the declared size: the drain stops
    };
    for (const Case& c : cases) {
        FileRegionStream file;
        ASSERT_TRUE(OpenFileByPath(file, Context(), "data.bin", 0, vexa::kFileDefaultPriority));
        std::uint32_t nCrc = 0;
        ChecksumStream stream;
        OpenChecksummed(stream, &file, c.nDeclared, &nCrc);
        std::uint8_t buffer[64];
        EXPECT_EQ(stream.Read(buffer, 0, c.nReadFirst), c.nReadFirst);
        stream.Close();
        EXPECT_EQ(stream.GetBytesRead(), c.nCovered);
        EXPECT_EQ(nCrc, vexa::ComputeCrc32(m_data.data(), static_cast<std::uint32_t>(c.nCovered), 0))
            << c.nDeclared;
        EXPECT_EQ(file.GetHandle(), 0);
    }
}

TEST(FrameworkStreams, ALimitedStreamStopsAtItsSize)
{
    const std::vector<std::uint8_t> data = Bytes(200);
    vexa::CMemoryInputStream inner;
    inner.Open(data.data(), 0, data.size());
    LimitedStream stream;
    ASSERT_TRUE(OpenLimited(stream, &inner, 10));
    std::uint8_t buffer[100];
    EXPECT_EQ(stream.Read(buffer, 0, 100), 10u);
    EXPECT_EQ(std::memcmp(buffer, data.data(), 10), 0);
    EXPECT_EQ(stream.Read(buffer, 0, 100), 0u);
    std::uint8_t nByte = 0;
    EXPECT_FALSE(stream.ReadByte(nByte));

    ASSERT_TRUE(OpenLimited(stream, &inner, 10)); // the inner stream was closed and reads nothing now
    EXPECT_EQ(stream.Read(buffer, 0, 5), 0u);
    stream.Close();
    inner.Open(data.data(), 0, data.size());
    ASSERT_TRUE(OpenLimited(stream, &inner, 10));
    EXPECT_EQ(stream.Skip(4), 4u);
    EXPECT_EQ(stream.GetRemaining(), 6u);
    EXPECT_EQ(stream.Skip(50), 6u);
    EXPECT_EQ(stream.GetRemaining(), 0u);
}

TEST(FrameworkStreams, AParameterValueIsReadThroughItsWindow)
{
    const std::vector<std::uint8_t> value = Bytes(100);
    const CreationParameter entry{MakeValueFlags(kValueUInt8, 100), 0x1234u, "Blob", "", value.data()};
    {
        ParameterValueStream stream(&entry);
        std::uint8_t buffer[128] = {};
        EXPECT_EQ(stream.Read(buffer, 0, 100), 100u);
        EXPECT_EQ(stream.GetRefillCount(), 2u) << "64 bytes, then 36";
        EXPECT_EQ(std::memcmp(buffer, value.data(), 100), 0);
        std::uint8_t nByte = 0;
        EXPECT_FALSE(stream.ReadByte(nByte));
    }
    {
        alignas(ParameterValueStream) std::uint8_t storage[sizeof(ParameterValueStream)];
        ParameterValueStream& stream = *CreateParameterValueStream(storage, &entry);
        std::uint8_t nByte = 0;
        ASSERT_TRUE(stream.ReadByte(nByte));
        EXPECT_EQ(nByte, value[0]);
        EXPECT_EQ(stream.Skip(10), 10u) << "within the window";
        ASSERT_TRUE(stream.ReadByte(nByte));
        EXPECT_EQ(nByte, value[11]);
        EXPECT_EQ(stream.Skip(70), 70u) << "past the window";
        std::uint8_t buffer[32] = {};
        EXPECT_EQ(stream.Read(buffer, 1, 32), 18u);
        EXPECT_EQ(std::memcmp(buffer + 1, value.data() + 82, 18), 0);
        EXPECT_EQ(stream.Skip(5), 0u) << "nothing left";
        stream.Close();
        EXPECT_EQ(stream.Read(buffer, 0, 1), 0u);
        stream.~ParameterValueStream();
    }
}

TEST(FrameworkStreams, ZeroTerminatedStringsFitTheirCapacityOrFail)
{
    struct Case {
        std::string bytes;
        std::uint32_t nCapacity;
        const char* pszExpected; // null: no string
    };
    const Case cases[] = {
        {std::string("abc\0zz", 6), 4, "abc"},
        {"abcd", 4, nullptr},                   // four non-zero bytes fill the capacity
        {std::string("abcd\0", 5), 4, nullptr}, // the zero would be the fifth byte
        {"ab", 8, nullptr},                     // the stream ends first
        {std::string("\0", 1), 1, ""},
        {"a", 0, nullptr},
    };
    for (const Case& c : cases) {
        vexa::CMemoryInputStream stream;
        stream.Open(c.bytes.data(), 0, c.bytes.size());
        char buffer[16];
        const char* pResult = ReadZeroTerminatedString(stream, buffer, c.nCapacity);
        if (c.pszExpected) {
            ASSERT_EQ(pResult, buffer) << c.bytes;
            EXPECT_STREQ(pResult, c.pszExpected);
        } else {
            EXPECT_EQ(pResult, nullptr) << c.bytes;
        }
    }
}

} // namespace
} // namespace pelk
