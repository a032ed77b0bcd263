#include "engine/platform/memory/MemoryAllocator.h"
#include "game/services/memory/GameMemoryManager.h"
#include "game/services/save/SaveCompressor.h"
#include "game/services/archive/ArchiveStream.h"
#include "game/services/baselib/GlobalHeap.h"
#include "game/services/baselib/GameFile.h"
#include "tests/support/ByteBuilder.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using testsupport::CByteBuilder;
using testsupport::CTempFolder;
using Bytes = std::vector<std::uint8_t>;

Bytes ToBytes(std::span<const std::uint8_t> bytes)
{
    return {bytes.begin(), bytes.end()};
}

Bytes ToBytes(const std::string& text)
{
    return {text.begin(), text.end()};
}

// The image a write stream holds, joined into one block.
Bytes Image(ArchiveStream& stream)
{
    EXPECT_TRUE(stream.Consolidate());
    EXPECT_EQ(stream.GetBlockCount(), 1u);
    return ToBytes(stream.GetBlock(0));
}

bool OpenWriter(ArchiveStream& stream)
{
    return stream.OpenCopy(nullptr, kArchiveModeWrite, false, kArchiveBlockCapacity, 0);
}

bool OpenReader(ArchiveStream& stream, const Bytes& data)
{
    return stream.OpenMemory(static_cast<const void*>(data.data()), static_cast<std::uint32_t>(data.size()),
                             kArchiveModeRead, false);
}

// Bytes that the save compressor packs well: runs of record-like fields.
Bytes CompressibleBody(std::size_t nSize)
{
    Bytes body;
    for (std::uint32_t i = 0; body.size() < nSize; ++i) {
        const auto record =
            CByteBuilder().U16(static_cast<std::uint16_t>(i)).Bytes("Arden").U32(i % 7).Fill(0, 9).Take();
        body.insert(body.end(), record.begin(), record.end());
    }
    body.resize(nSize);
    return body;
}

Bytes RandomBytes(std::size_t nSize)
{
    std::mt19937 random(77);
    Bytes bytes(nSize);
    for (std::uint8_t& nByte : bytes) nByte = static_cast<std::uint8_t>(random());
    return bytes;
}

// One field of every width, in both directions: the image holds each value
// little-endian at its width with nothing between, and reading it back gives
// the same values.
TEST(ArchiveStream, SerializeStoresEachWidthLittleEndianAndReadsItBack)
{
    std::uint8_t nByte = 0xA5;
    std::int16_t nShort = -2;
    std::uint32_t nWord = 0x12345678;
    std::int64_t nLong = -0x0102030405060708;
    float fValue = 1.5f;
    enum class EKind : std::uint16_t { Gate = 6 } eKind = EKind::Gate;

    Bytes image;
    {
        ArchiveStream writer(kArchiveVersionCurrent);
        ASSERT_TRUE(OpenWriter(writer));
        EXPECT_FALSE(writer.IsReading());
        EXPECT_TRUE(writer.Serialize(nByte));
        EXPECT_TRUE(writer.Serialize(nShort));
        EXPECT_TRUE(writer.Serialize(nWord));
        EXPECT_TRUE(writer.Serialize(nLong));
        EXPECT_TRUE(writer.Serialize(fValue));
        EXPECT_TRUE(writer.Serialize(eKind));
        EXPECT_EQ(writer.GetPosition(), 1u + 2 + 4 + 8 + 4 + 2);
        image = Image(writer);
        EXPECT_EQ(writer.GetErrorCount(), 0);
    }
    const auto expected =
        CByteBuilder().U8(0xA5).I16(-2).U32(0x12345678).I64(-0x0102030405060708).F32(1.5f).U16(6).Take();
    EXPECT_EQ(image, expected);

    ArchiveStream reader(0);
    ASSERT_TRUE(OpenReader(reader, image));
    EXPECT_TRUE(reader.IsReading());
    std::uint8_t nByteIn = 0;
    std::int16_t nShortIn = 0;
    std::uint32_t nWordIn = 0;
    std::int64_t nLongIn = 0;
    float fValueIn = 0;
    EKind eKindIn{};
    EXPECT_TRUE(reader.Serialize(nByteIn));
    EXPECT_TRUE(reader.Serialize(nShortIn));
    EXPECT_TRUE(reader.Serialize(nWordIn));
    EXPECT_TRUE(reader.Serialize(nLongIn));
    EXPECT_TRUE(reader.Serialize(fValueIn));
    EXPECT_TRUE(reader.Serialize(eKindIn));
    EXPECT_EQ(nByteIn, nByte);
    EXPECT_EQ(nShortIn, nShort);
    EXPECT_EQ(nWordIn, nWord);
    EXPECT_EQ(nLongIn, nLong);
    EXPECT_EQ(fValueIn, fValue);
    EXPECT_EQ(eKindIn, eKind);
    EXPECT_EQ(reader.GetPosition(), image.size());
    EXPECT_EQ(reader.GetErrorCount(), 0);
}

TEST(ArchiveStream, ArraysAreStoredElementByElementAndRowByRow)
{
    std::int16_t grid[2][3] = {{1, 2, 3}, {-1, -2, -3}};
    std::array<std::uint8_t, 3> bytes{7, 8, 9};
    Bytes image;
    {
        ArchiveStream writer(kArchiveVersionCurrent);
        ASSERT_TRUE(OpenWriter(writer));
        writer.SerializeArray(grid).SerializeArray(bytes);
        image = Image(writer);
    }
    EXPECT_EQ(image, CByteBuilder().I16(1).I16(2).I16(3).I16(-1).I16(-2).I16(-3).U8(7).U8(8).U8(9).Take());

    std::int16_t gridIn[2][3] = {};
    std::array<std::uint8_t, 3> bytesIn{};
    ArchiveStream reader(0);
    ASSERT_TRUE(OpenReader(reader, image));
    EXPECT_EQ(reader.SerializeArray(gridIn).SerializeArray(bytesIn).GetErrorCount(), 0);
    EXPECT_EQ(gridIn[1][2], -3);
    EXPECT_EQ(gridIn[0][1], 2);
    EXPECT_EQ(bytesIn, bytes);
}

// Values and arrays fill the blocks exactly as raw writes do, whichever way
// they are moved: a value or array that fills its block exactly opens the
// next block.
TEST(ArchiveStream, ValuesAndArraysFillBlocksLikeRawWrites)
{
    ArchiveStream stream(kArchiveVersionCurrent);
    ASSERT_TRUE(OpenWriter(stream));
    Bytes expected;
    for (std::uint32_t i = 0; i < 256; ++i) {
        EXPECT_TRUE(stream.Serialize(i));
        const auto bytes = CByteBuilder().U32(i).Take();
        expected.insert(expected.end(), bytes.begin(), bytes.end());
    }
    EXPECT_EQ(stream.GetBlockCount(), 2u);
    EXPECT_EQ(stream.GetBlock(0).size(), 1024u);
    EXPECT_EQ(stream.GetBlock(1).size(), 0u);

    std::uint8_t block[1024];
    for (std::size_t i = 0; i < sizeof(block); ++i) block[i] = static_cast<std::uint8_t>(i * 3);
    stream.SerializeArray(block);
    expected.insert(expected.end(), std::begin(block), std::end(block));
    EXPECT_EQ(stream.GetBlockCount(), 3u);

    std::uint16_t words[600] = {};
    words[599] = 0xABCD;
    stream.SerializeArray(words); // crosses into a fourth block
    for (const std::uint16_t nWord : words) {
        const auto bytes = CByteBuilder().U16(nWord).Take();
        expected.insert(expected.end(), bytes.begin(), bytes.end());
    }
    EXPECT_EQ(stream.GetBlockCount(), 4u);
    EXPECT_EQ(stream.GetPosition(), expected.size());
    EXPECT_EQ(Image(stream), expected);
}

// An array that runs past the data is read element by element: the elements
// that fit are read, the first that does not counts an error, and later
// reads yield zeros.
TEST(ArchiveStream, AnArrayCutShortReadsTheElementsThatFit)
{
    const Bytes data = CByteBuilder().U16(1).U16(2).U16(3).U8(4).Take();
    ArchiveStream stream(0);
    ASSERT_TRUE(OpenReader(stream, data));
    std::array<std::uint16_t, 4> words{9, 9, 9, 9};
    stream.SerializeArray(words);
    EXPECT_EQ(words, (std::array<std::uint16_t, 4>{1, 2, 3, 9}));
    EXPECT_EQ(stream.GetErrorCount(), 1);
    std::uint8_t nByte = 9;
    EXPECT_TRUE(stream.Serialize(nByte));
    EXPECT_EQ(nByte, 0);
    EXPECT_EQ(stream.GetPosition(), 6u);
}

// After the first failure the stream keeps its place: reads that fit give
// zeros, reads that do not fit count again, writes are refused, and
// zero-length operations are left out of it.
TEST(ArchiveStream, AFailedReadIsCountedAndLaterReadsYieldZeros)
{
    const Bytes data{1, 2, 3};
    ArchiveStream stream(0);
    ASSERT_TRUE(OpenReader(stream, data));

    std::array<std::uint8_t, 4> four{9, 9, 9, 9};
    EXPECT_EQ(stream.ReadBytes(four.data(), 0), 0u);
    EXPECT_EQ(stream.GetErrorCount(), 0);

    EXPECT_EQ(stream.ReadBytes(four.data(), 4), 0u) << "4 bytes with 3 left";
    EXPECT_EQ(stream.GetErrorCount(), 1);
    EXPECT_EQ(four, (std::array<std::uint8_t, 4>{9, 9, 9, 9})) << "destination untouched";
    EXPECT_EQ(stream.GetPosition(), 0u);

    std::array<std::uint8_t, 2> two{7, 7};
    EXPECT_EQ(stream.ReadBytes(two.data(), 2), 2u) << "a read that fits";
    EXPECT_EQ(two, (std::array<std::uint8_t, 2>{0, 0}));
    EXPECT_EQ(stream.GetPosition(), 0u) << "no read advances after an error";
    EXPECT_EQ(stream.GetErrorCount(), 1);

    // A count far beyond the data is refused by comparing it with what is
    // left, so it cannot wrap the cursor.
    EXPECT_EQ(stream.ReadBytes(four.data(), std::numeric_limits<std::size_t>::max()), 0u);
    EXPECT_EQ(stream.GetErrorCount(), 2);

    stream.Rewind();
    EXPECT_EQ(stream.GetErrorCount(), 0);
    std::uint8_t nFirst = 0;
    EXPECT_TRUE(stream.Serialize(nFirst));
    EXPECT_EQ(nFirst, 1);
}

TEST(ArchiveStream, WritesAreRefusedAfterAnErrorExceptEmptyOnes)
{
    ArchiveStream stream(0);
    ASSERT_TRUE(OpenWriter(stream));
    std::uint8_t nByte = 5;
    EXPECT_EQ(stream.ReadBytes(&nByte, 1), 0u) << "a write stream has nothing to read";
    EXPECT_EQ(stream.GetErrorCount(), 1);
    EXPECT_TRUE(stream.WriteBytes(&nByte, 0));
    EXPECT_FALSE(stream.WriteBytes(&nByte, 1));
    EXPECT_FALSE(stream.Serialize(nByte));
    EXPECT_EQ(stream.GetPosition(), 0u);
}

TEST(ArchiveStream, AStreamThatIsNotOpenFailsEveryTransfer)
{
    ArchiveStream stream(0);
    std::uint32_t nValue = 1;
    EXPECT_FALSE(stream.Serialize(nValue));
    EXPECT_EQ(stream.GetErrorCount(), 1);
    EXPECT_FALSE(stream.Consolidate());
    EXPECT_FALSE(stream.Flush());
    EXPECT_FALSE(stream.CompressBody(0));
    EXPECT_FALSE(stream.DecompressBody());

    const Bytes data{1, 2, 3, 4};
    ASSERT_TRUE(OpenReader(stream, data));
    EXPECT_EQ(stream.GetErrorCount(), 0) << "opening starts a new count";
    EXPECT_FALSE(stream.WriteBytes(data.data(), 1)) << "a read stream takes no writes";
    EXPECT_EQ(stream.GetErrorCount(), 1);
    EXPECT_FALSE(stream.OpenMemory(static_cast<const void*>(data.data()), 4, kArchiveModeWrite, false));
    EXPECT_FALSE(stream.OpenMemory(static_cast<void*>(nullptr), 4, kArchiveModeRead, false));
}

// Writes fill 1,024-byte blocks; a write that fills its block exactly opens
// the next one at once, and the position is always the exact byte total.
TEST(ArchiveStream, WritesChainBlocksAndKeepTheExactPosition)
{
    struct SCase {
        std::vector<std::size_t> writes;
        std::vector<std::size_t> blockSizes; // written bytes of each block
    };
    const SCase cases[] = {
        {{1024}, {1024, 0}},         {{1023, 1}, {1024, 0}},    {{1000, 100}, {1024, 76}},
        {{3000}, {1024, 1024, 952}}, {{2048}, {1024, 1024, 0}}, {{0, 5}, {5}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.writes));
        ArchiveStream stream(kArchiveVersionCurrent);
        ASSERT_TRUE(OpenWriter(stream));
        Bytes expected;
        for (const std::size_t nWrite : c.writes) {
            const Bytes chunk = RandomBytes(nWrite);
            EXPECT_TRUE(stream.WriteBytes(chunk.data(), chunk.size()));
            expected.insert(expected.end(), chunk.begin(), chunk.end());
            EXPECT_EQ(stream.GetPosition(), expected.size());
        }
        ASSERT_EQ(stream.GetBlockCount(), c.blockSizes.size());
        for (std::size_t i = 0; i < c.blockSizes.size(); ++i)
            EXPECT_EQ(stream.GetBlock(i).size(), c.blockSizes[i]);
        EXPECT_EQ(Image(stream), expected);
        EXPECT_EQ(stream.GetPosition(), expected.size());

        // Writing on after the join continues the same image.
        const std::uint8_t nMore = 0xEE;
        EXPECT_TRUE(stream.WriteBytes(&nMore, 1));
        expected.push_back(nMore);
        EXPECT_EQ(stream.GetPosition(), expected.size());
        EXPECT_EQ(Image(stream), expected);
    }
}

TEST(ArchiveStream, AMemoryStreamWritesIntoTheCallersBlockAndCannotGrow)
{
    std::array<std::uint8_t, 9> memory{};
    memory.back() = 0x5A; // just past the stream's 8 bytes
    ArchiveStream stream(0);
    ASSERT_TRUE(stream.OpenMemory(memory.data(), 8, kArchiveModeWrite, false));
    EXPECT_TRUE(stream.IsMemoryStream());
    EXPECT_FALSE(stream.IsHeapBacked());

    std::uint64_t nEight = 0x0807060504030201;
    EXPECT_TRUE(stream.Serialize(nEight));
    EXPECT_EQ(stream.GetPosition(), 8u);
    std::uint8_t nNinth = 9;
    EXPECT_FALSE(stream.Serialize(nNinth)) << "the ninth byte";
    EXPECT_EQ(stream.GetErrorCount(), 1) << "a refused write is a lost byte";
    EXPECT_EQ(stream.GetPosition(), 8u);
    EXPECT_EQ(memory, (std::array<std::uint8_t, 9>{1, 2, 3, 4, 5, 6, 7, 8, 0x5A}));
    EXPECT_EQ(stream.GetBlockCount(), 0u);
    EXPECT_TRUE(stream.Consolidate()) << "nothing to join";
    EXPECT_FALSE(stream.Flush()) << "no file";
    EXPECT_FALSE(stream.CompressBody(0));

    // A write that does not fit is refused whole.
    ArchiveStream partial(0);
    ASSERT_TRUE(partial.OpenMemory(memory.data(), 4, kArchiveModeWrite, false));
    const Bytes ten(10, 0xCC);
    EXPECT_FALSE(partial.WriteBytes(ten.data(), ten.size()));
    EXPECT_EQ(partial.GetPosition(), 0u);
    EXPECT_EQ(memory[0], 1);
}

TEST(ArchiveStream, StringsStoreALengthThatCountsTheTerminator)
{
    struct SCase {
        std::string text;
        Bytes stored;
    };
    const SCase cases[] = {
        {"", CByteBuilder().I32(0).Take()},
        {"abc", CByteBuilder().I32(4).CString("abc").Take()},
        {std::string("ab\0cd", 5),
         CByteBuilder().I32(3).CString("ab").Take()}, // a text ends at its first zero
        {std::string(1023, 'x'), CByteBuilder().I32(1024).CString(std::string(1023, 'x')).Take()},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.text.size());
        ArchiveStream writer(kArchiveVersionCurrent);
        ASSERT_TRUE(OpenWriter(writer));
        std::string text = c.text;
        EXPECT_TRUE(writer.SerializeString(text));
        EXPECT_EQ(Image(writer), c.stored);
        EXPECT_EQ(writer.GetErrorCount(), 0);
    }

    // 1,024 characters do not fit the longest stored length: refused, and
    // nothing of it reaches the image.
    ArchiveStream writer(kArchiveVersionCurrent);
    ASSERT_TRUE(OpenWriter(writer));
    std::string tooLong(1024, 'y');
    EXPECT_FALSE(writer.SerializeString(tooLong));
    EXPECT_EQ(writer.GetErrorCount(), 1);
    EXPECT_EQ(writer.GetPosition(), 0u);
    EXPECT_EQ(tooLong.size(), 1024u);
}

// Stored lengths come from files: one that is negative, longer than the
// longest text or longer than the data left is refused before anything is
// read for it.
TEST(ArchiveStream, ReadingAStringChecksTheStoredLength)
{
    struct SCase {
        const char* szName;
        Bytes stored;
        std::string text;
        bool bResult;
        std::int32_t nErrors;
    };
    const SCase cases[] = {
        {"empty", CByteBuilder().I32(0).Take(), "", true, 0},
        {"abc", CByteBuilder().I32(4).CString("abc").Take(), "abc", true, 0},
        {"no zero: all bytes", CByteBuilder().I32(3).Bytes("abc").Take(), "abc", true, 0},
        {"cut at the first zero", CByteBuilder().I32(6).CString("ab").CString("cd").Take(), "ab", true, 0},
        {"longest", CByteBuilder().I32(1024).CString(std::string(1023, 'x')).Take(), std::string(1023, 'x'),
         true, 0},
        {"negative", CByteBuilder().I32(-1).Fill(0x41, 8).Take(), "", false, 1},
        {"huge", CByteBuilder().I32(std::numeric_limits<std::int32_t>::min()).Take(), "", false, 1},
        {"above 1024", CByteBuilder().I32(1025).Fill(0x41, 1025).Take(), "", false, 1},
        {"beyond the data", CByteBuilder().I32(10).Bytes("abc").Take(), "", false, 1},
        {"no room for the length", CByteBuilder().U16(1).Take(), "keep", false, 2},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.szName);
        ArchiveStream reader(0);
        ASSERT_TRUE(OpenReader(reader, c.stored));
        std::string text = "keep";
        EXPECT_EQ(reader.SerializeString(text), c.bResult);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(reader.GetErrorCount(), c.nErrors);
    }

    // Once an error is counted the length reads as 0: the text is emptied.
    const Bytes stored = CByteBuilder().I32(4).CString("abc").Take();
    ArchiveStream reader(0);
    ASSERT_TRUE(OpenReader(reader, stored));
    std::uint8_t nByte = 0;
    reader.ReadBytes(&nByte, 100);
    std::string text = "keep";
    EXPECT_TRUE(reader.SerializeString(text));
    EXPECT_EQ(text, "");
}

TEST(ArchiveStream, StringsRoundTripAcrossBlocks)
{
    Bytes image;
    const std::string texts[] = {"\x93\x8c\x8b\x9e", "", std::string(700, 'a'), std::string(900, 'b')};
    {
        ArchiveStream writer(kArchiveVersionCurrent);
        ASSERT_TRUE(OpenWriter(writer));
        for (std::string text : texts) EXPECT_TRUE(writer.SerializeString(text));
        EXPECT_GT(writer.GetBlockCount(), 1u);
        image = Image(writer);
    }
    ArchiveStream reader(0);
    ASSERT_TRUE(OpenReader(reader, image));
    for (const std::string& expected : texts) {
        std::string text = "old";
        EXPECT_TRUE(reader.SerializeString(text));
        EXPECT_EQ(text, expected);
    }
    EXPECT_EQ(reader.GetPosition(), image.size());
}

// The save-slot scan opens a copy of the first 760 bytes of a save; the copy
// lies in the archive heap, which goes as a whole when the stream closes.
TEST(ArchiveStream, ACopyStreamReadsItsOwnCopyAndClosingDropsTheArchiveHeap)
{
    Bytes header = CByteBuilder().I32(26).Fill(0x11, 756).Take();
    ASSERT_EQ(header.size(), 760u);

    ArchiveStream stream(0);
    ASSERT_TRUE(stream.OpenCopy(header.data(), kArchiveModeRead, false, kArchiveBlockCapacity, 760));
    EXPECT_TRUE(stream.IsHeapBacked());
    EXPECT_FALSE(stream.IsScenario());
    header[0] = 0; // the stream reads its copy

    std::int32_t nVersion = 0;
    EXPECT_TRUE(stream.Serialize(nVersion));
    stream.SetVersion(nVersion);
    EXPECT_EQ(stream.GetVersion(), 26);
    EXPECT_EQ(stream.GetBlock(0).size(), 760u);
    EXPECT_GT(GetGameMemoryManager().GetArchiveHeap()->GetUsedSize(), 760);

    stream.Close();
    EXPECT_FALSE(stream.IsOpen());
    EXPECT_EQ(stream.GetBlockCount(), 0u);
    EXPECT_EQ(GetGameMemoryManager().GetArchiveHeap()->GetUsedSize(), 0) << "a fresh heap";

    EXPECT_FALSE(stream.OpenCopy(header.data(), kArchiveModeRead, false, kArchiveBlockCapacity, 0));
    EXPECT_FALSE(stream.OpenCopy(nullptr, kArchiveModeRead, false, kArchiveBlockCapacity, 760));
    EXPECT_FALSE(stream.OpenCopy(nullptr, kArchiveModeWrite, false, 0, 0)) << "blocks of 0 bytes";
}

// Closing a heap-backed stream frees every block in the heap, so a second
// one must not open beside it; memory streams may.
TEST(ArchiveStream, OnlyOneHeapBackedStreamIsOpenAtATime)
{
    ArchiveStream first(0);
    ASSERT_TRUE(OpenWriter(first));
    const Bytes data{1, 2, 3, 4};
    ArchiveStream memory(0);
    EXPECT_TRUE(OpenReader(memory, data));

    ArchiveStream second(0);
#ifdef NDEBUG
    EXPECT_FALSE(OpenWriter(second));
    EXPECT_FALSE(second.IsOpen());
#else
    EXPECT_DEATH(OpenWriter(second), "one heap-backed archive stream at a time");
#endif
    const std::uint32_t nValue = 0xCAFE;
    EXPECT_TRUE(first.WriteBytes(&nValue, sizeof(nValue))) << "the first is untouched";

    // Opening a stream again closes what it held first.
    EXPECT_TRUE(OpenWriter(first));
    EXPECT_EQ(first.GetPosition(), 0u);
    first.Close();
    EXPECT_TRUE(OpenWriter(second));
}

// When the heap cannot give the next block the bytes are lost, so the write
// counts an error; the archive writer then reports a failed save rather than
// a short image. A block that is merely full loses nothing.
TEST(ArchiveStream, AWriteThatCannotGetABlockCountsAnError)
{
    ArchiveStream stream(kArchiveVersionCurrent);
    ASSERT_TRUE(OpenWriter(stream));

    vexa::IMemoryAllocator* const pHeap = GetGameMemoryManager().GetArchiveHeap();
    std::vector<void*> hog;
    for (std::size_t nSize = std::size_t{1} << 20; nSize >= 16; nSize /= 2)
        while (void* const pBlock = pHeap->Allocate(nSize, &vexa::kAllocationTagGameHeap))
            hog.push_back(pBlock);

    const Bytes full = RandomBytes(kArchiveBlockCapacity);
    EXPECT_TRUE(stream.WriteBytes(full.data(), full.size())) << "every byte is in the block";
    EXPECT_EQ(stream.GetErrorCount(), 0);
    const std::uint8_t nMore = 1;
    EXPECT_FALSE(stream.WriteBytes(&nMore, 1));
    EXPECT_EQ(stream.GetErrorCount(), 1);
    EXPECT_EQ(stream.GetPosition(), kArchiveBlockCapacity);

    for (void* const pBlock : hog) pHeap->Free(pBlock);
    EXPECT_FALSE(stream.WriteBytes(&nMore, 1)) << "refused after the error";
    EXPECT_EQ(Image(stream), full) << "what was written is kept whole";

    // A string that cannot be stored counts too.
    ArchiveStream memory(0);
    std::array<std::uint8_t, 6> small{};
    ASSERT_TRUE(memory.OpenMemory(small.data(), 6, kArchiveModeWrite, false));
    std::string text = "abc";
    EXPECT_FALSE(memory.SerializeString(text));
    EXPECT_GE(memory.GetErrorCount(), 1);
}

// ---------------------------------------------------------------------------
// Files

// Archive files are game files: they go through the file service of a
// running engine, with the test's folder as the current one.
class ArchiveStreamFile : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_engine.IsReady()); }

    std::string PathOf(std::string_view name) const { return (m_folder / name).string(); }

    // A new, empty file opened for writing, as the archive writer creates it
    // (flags 0x1022: write, create; 0x20 is ignored).
    bool Create(baselib::CFile& file, std::string_view name) const
    {
        return file.Open(PathOf(name).c_str(), 0x1022);
    }
    bool OpenForReading(baselib::CFile& file, std::string_view name, const Bytes& content) const
    {
        m_folder.WriteFile(name, std::string(content.begin(), content.end()));
        return file.Open(PathOf(name).c_str(), baselib::kFileOpenRead);
    }
    Bytes Content(std::string_view name) const { return ToBytes(CTempFolder::ReadFile(m_folder / name)); }

    CTempFolder m_folder;
    testsupport::CEngineFixture m_engine{m_folder.Path()};
};

TEST_F(ArchiveStreamFile, OpeningForReadingLoadsTheWholeFileIntoOneBlock)
{
    const Bytes content = CByteBuilder().I32(26).U16(0xBEEF).Bytes("rest").Take();
    baselib::CFile file;
    ASSERT_TRUE(OpenForReading(file, "fixdata.grv", content));

    ArchiveStream stream(kArchiveVersionCurrent);
    ASSERT_TRUE(stream.OpenFile(&file, kArchiveModeRead, true, kArchiveBlockCapacity, kArchiveWholeFile));
    EXPECT_TRUE(stream.IsScenario());
    EXPECT_EQ(stream.GetFile(), &file);
    EXPECT_EQ(ToBytes(stream.GetBlock(0)), content);
    std::int32_t nVersion = 0;
    std::uint16_t nWord = 0;
    EXPECT_TRUE(stream.Serialize(nVersion));
    EXPECT_TRUE(stream.Serialize(nWord));
    EXPECT_EQ(nVersion, 26);
    EXPECT_EQ(nWord, 0xBEEF);
    EXPECT_EQ(stream.GetPosition(), 6u);

    EXPECT_TRUE(stream.Finish()) << "reading: the rest counts as consumed";
    EXPECT_EQ(stream.GetPosition(), content.size());
    EXPECT_EQ(stream.GetFile(), nullptr);
    EXPECT_EQ(stream.GetErrorCount(), 0);

    // A given length reads only that much.
    ASSERT_TRUE(stream.OpenFile(&file, kArchiveModeRead, false, kArchiveBlockCapacity, 4));
    EXPECT_EQ(ToBytes(stream.GetBlock(0)), CByteBuilder().I32(26).Take());
}

TEST_F(ArchiveStreamFile, OpeningForReadingFailsCleanly)
{
    baselib::CFile empty;
    ASSERT_TRUE(OpenForReading(empty, "empty.grv", {}));
    baselib::CFile shortFile;
    ASSERT_TRUE(OpenForReading(shortFile, "short.grv", Bytes{1, 2, 3}));

    ArchiveStream stream(kArchiveVersionCurrent);
    EXPECT_FALSE(stream.OpenFile(nullptr, kArchiveModeRead, false, kArchiveBlockCapacity, kArchiveWholeFile));
    EXPECT_FALSE(stream.OpenFile(&empty, kArchiveModeRead, false, kArchiveBlockCapacity, kArchiveWholeFile));
    EXPECT_FALSE(stream.OpenFile(&shortFile, kArchiveModeRead, false, kArchiveBlockCapacity, 0));
    EXPECT_FALSE(stream.OpenFile(&shortFile, kArchiveModeRead, false, kArchiveBlockCapacity, 4))
        << "more than the file holds";
    EXPECT_FALSE(stream.OpenFile(&shortFile, kArchiveModeRead, false, kArchiveBlockCapacity, -2));
    EXPECT_FALSE(stream.IsOpen());

    // Every failure gave the heap back: another stream opens.
    ArchiveStream other(0);
    EXPECT_TRUE(
        other.OpenFile(&shortFile, kArchiveModeRead, false, kArchiveBlockCapacity, kArchiveWholeFile));
}

// An image whose length is a multiple of 1,024 ends in an empty block; the
// flush still writes every byte once, and the stream is then ready for a new
// image in the joined block.
TEST_F(ArchiveStreamFile, FlushWritesTheWholeImageInOneWriteAndRewinds)
{
    baselib::CFile file;
    ASSERT_TRUE(Create(file, "temppk00.tmp"));
    ArchiveStream stream(kArchiveVersionCurrent);
    ASSERT_TRUE(stream.OpenFile(&file, kArchiveModeWrite, false, kArchiveBlockCapacity, kArchiveWholeFile));
    EXPECT_TRUE(stream.Flush()) << "an empty image leaves the file alone";
    EXPECT_TRUE(Content("temppk00.tmp").empty());

    const Bytes image = RandomBytes(2048);
    ASSERT_TRUE(stream.WriteBytes(image.data(), image.size()));
    ASSERT_EQ(stream.GetBlockCount(), 3u);
    EXPECT_TRUE(stream.Flush());
    EXPECT_EQ(Content("temppk00.tmp"), image);
    EXPECT_EQ(stream.GetPosition(), 0u);
    EXPECT_EQ(stream.GetBlockCount(), 1u);

    // The next image is written over the old one in the joined block; the
    // file takes it after the first, where a game file's write position is.
    const Bytes next = CByteBuilder().Bytes("second").Take();
    ASSERT_TRUE(stream.WriteBytes(next.data(), next.size()));
    EXPECT_EQ(stream.GetBlockCount(), 1u);
    EXPECT_EQ(ToBytes(stream.GetBlock(0)), next);
    EXPECT_TRUE(stream.Finish());
    Bytes both = image;
    both.insert(both.end(), next.begin(), next.end());
    EXPECT_EQ(Content("temppk00.tmp"), both);

    // Detached: Close writes nothing more, a flush without a file fails and
    // so does Finish, which counts it.
    std::uint32_t nValue = 0;
    ASSERT_TRUE(stream.Serialize(nValue));
    stream.Close();
    EXPECT_EQ(Content("temppk00.tmp"), both);
    EXPECT_EQ(stream.GetErrorCount(), 0);
    EXPECT_FALSE(stream.Finish());
    EXPECT_EQ(stream.GetErrorCount(), 1);
}

TEST_F(ArchiveStreamFile, CloseFlushesAnAttachedFileAndCountsAFailedWrite)
{
    {
        baselib::CFile file;
        ASSERT_TRUE(Create(file, "a.grv"));
        ArchiveStream stream(kArchiveVersionCurrent);
        ASSERT_TRUE(
            stream.OpenFile(&file, kArchiveModeWrite, false, kArchiveBlockCapacity, kArchiveWholeFile));
        std::string text = "abc";
        ASSERT_TRUE(stream.SerializeString(text));
        stream.Close();
        EXPECT_EQ(stream.GetErrorCount(), 0);
    }
    EXPECT_EQ(Content("a.grv"), CByteBuilder().I32(4).CString("abc").Take());

    // A file the image cannot be written to.
    baselib::CFile readOnly;
    ASSERT_TRUE(OpenForReading(readOnly, "b.grv", Bytes{1}));
    ArchiveStream stream(kArchiveVersionCurrent);
    ASSERT_TRUE(
        stream.OpenFile(&readOnly, kArchiveModeWrite, false, kArchiveBlockCapacity, kArchiveWholeFile));
    const std::uint32_t nValue = 7;
    ASSERT_TRUE(stream.WriteBytes(&nValue, sizeof(nValue)));
    EXPECT_FALSE(stream.Flush());
    EXPECT_EQ(stream.GetPosition(), 4u) << "the image is kept";
    stream.Close();
    EXPECT_EQ(stream.GetErrorCount(), 1);
    EXPECT_EQ(Content("b.grv"), Bytes{1});
}

// ---------------------------------------------------------------------------
// The compressed body

// A save: the header stays plain, the body behind it becomes one compressed
// block, and loading unpacks it in place behind the header already read.
TEST_F(ArchiveStreamFile, TheBodyRoundTripsThroughTheCompressor)
{
    const Bytes header = CByteBuilder().I32(26).U8(1).Bytes("hdr").Take();
    const Bytes body = CompressibleBody(20'000);
    {
        baselib::CFile file;
        ASSERT_TRUE(Create(file, "svd00.grv"));
        ArchiveStream stream(kArchiveVersionCurrent);
        ASSERT_TRUE(
            stream.OpenFile(&file, kArchiveModeWrite, false, kArchiveBlockCapacity, kArchiveWholeFile));
        ASSERT_TRUE(stream.WriteBytes(header.data(), header.size()));
        const std::uint32_t nHeaderLength = stream.GetPosition();
        ASSERT_TRUE(stream.WriteBytes(body.data(), body.size()));
        ASSERT_TRUE(stream.CompressBody(nHeaderLength));
        EXPECT_EQ(stream.GetBlockCount(), 1u);
        EXPECT_LT(stream.GetPosition(), header.size() + body.size() / 2);
        EXPECT_TRUE(stream.Flush());
        stream.Close();
        EXPECT_EQ(stream.GetErrorCount(), 0);
    }
    const Bytes stored = Content("svd00.grv");
    ASSERT_GT(stored.size(), header.size() + kSaveBlockHeaderSize);
    EXPECT_EQ(Bytes(stored.begin(), stored.begin() + static_cast<std::ptrdiff_t>(header.size())), header);
    EXPECT_EQ(Bytes(stored.begin() + 8, stored.begin() + 12), CByteBuilder().U32(kSaveBlockMagic).Take());

    baselib::CFile file;
    ASSERT_TRUE(file.Open(PathOf("svd00.grv").c_str(), baselib::kFileOpenRead));
    ArchiveStream stream(kArchiveVersionCurrent);
    ASSERT_TRUE(stream.OpenFile(&file, kArchiveModeRead, false, kArchiveBlockCapacity, kArchiveWholeFile));
    Bytes headerIn(header.size());
    ASSERT_EQ(stream.ReadBytes(headerIn.data(), headerIn.size()), header.size());
    EXPECT_TRUE(stream.DecompressBody());
    EXPECT_EQ(stream.GetPosition(), header.size()) << "the header stays read";
    Bytes bodyIn(body.size());
    ASSERT_EQ(stream.ReadBytes(bodyIn.data(), bodyIn.size()), body.size());
    EXPECT_EQ(bodyIn, body);
    EXPECT_EQ(stream.ReadBytes(bodyIn.data(), 1), 0u) << "the body ends where the unpacked bytes end";
    EXPECT_TRUE(stream.Finish());
}

// Data that does not start with the block magic is plain: a body the
// compressor declined is stored as it is and read back that way.
TEST(ArchiveStream, ABodyWithoutTheMagicIsReadAsStored)
{
    const Bytes header = CByteBuilder().I32(26).Take();
    const Bytes body = RandomBytes(3000); // does not pack
    Bytes image;
    {
        ArchiveStream writer(kArchiveVersionCurrent);
        ASSERT_TRUE(OpenWriter(writer));
        ASSERT_TRUE(writer.WriteBytes(header.data(), header.size()));
        ASSERT_TRUE(writer.WriteBytes(body.data(), body.size()));
        EXPECT_FALSE(writer.CompressBody(4));
        EXPECT_FALSE(writer.CompressBody(5000)) << "a header longer than the image";
        EXPECT_EQ(writer.GetErrorCount(), 0) << "a declined compression is no error";
        image = Image(writer);
    }
    ASSERT_EQ(image.size(), header.size() + body.size());

    ArchiveStream reader(0);
    ASSERT_TRUE(reader.OpenCopy(image.data(), kArchiveModeRead, false, kArchiveBlockCapacity,
                                static_cast<std::uint32_t>(image.size())));
    std::int32_t nVersion = 0;
    ASSERT_TRUE(reader.Serialize(nVersion));
    EXPECT_TRUE(reader.DecompressBody());
    EXPECT_EQ(reader.GetPosition(), 4u);
    Bytes bodyIn(body.size());
    ASSERT_EQ(reader.ReadBytes(bodyIn.data(), bodyIn.size()), body.size());
    EXPECT_EQ(bodyIn, body);
}

// A body that carries the magic but cannot be unpacked must not be read as
// records: the failure is counted, and the stream is left as it was.
TEST(ArchiveStream, ADamagedCompressedBodyCountsAnError)
{
    struct SCase {
        const char* szName;
        Bytes body;
    };
    const SCase cases[] = {
        {"lengths disagree",
         CByteBuilder().U32(kSaveBlockMagic).U32(10).U32(50).Fill(0, 256).Fill(0xFF, 3).Take()},
        {"header cut short", CByteBuilder().U32(kSaveBlockMagic).U32(10).Take()},
        {"bit stream ends early",
         CByteBuilder().U32(kSaveBlockMagic).U32(5000).U32(1).Fill(0, 256).U8(0xFF).Take()},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.szName);
        const Bytes image = CByteBuilder().I32(26).Bytes(c.body).Take();
        ArchiveStream reader(0);
        ASSERT_TRUE(reader.OpenCopy(image.data(), kArchiveModeRead, false, kArchiveBlockCapacity,
                                    static_cast<std::uint32_t>(image.size())));
        std::int32_t nVersion = 0;
        ASSERT_TRUE(reader.Serialize(nVersion));
        EXPECT_FALSE(reader.DecompressBody());
        EXPECT_EQ(reader.GetErrorCount(), 1);
        EXPECT_EQ(reader.GetPosition(), 4u);
        EXPECT_EQ(ToBytes(reader.GetBlock(0)), image);
    }
}

// A memory stream keeps to the caller's memory: plain data passes, a
// compressed body cannot be unpacked into it.
TEST(ArchiveStream, AMemoryStreamReadsPlainBodiesOnly)
{
    const Bytes plain = CByteBuilder().I32(26).U32(1).Take();
    ArchiveStream stream(0);
    ASSERT_TRUE(OpenReader(stream, plain));
    EXPECT_TRUE(stream.DecompressBody());
    EXPECT_EQ(stream.GetErrorCount(), 0);

    const Bytes packed = CByteBuilder().U32(kSaveBlockMagic).U32(1).U32(1).Take();
    ASSERT_TRUE(OpenReader(stream, packed));
    EXPECT_FALSE(stream.DecompressBody());
    EXPECT_EQ(stream.GetErrorCount(), 1);

    ArchiveStream writer(0);
    ASSERT_TRUE(OpenWriter(writer));
    EXPECT_FALSE(writer.DecompressBody()) << "a write stream has no body to unpack";
}

} // namespace
