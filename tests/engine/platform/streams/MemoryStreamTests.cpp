#include "engine/platform/streams/MemoryStream.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>

namespace {

using vexa::CMemoryInputStream;
using vexa::CMemoryOutputStream;

const std::array<std::uint8_t, 5> kFive = {'A', 'B', 'C', 'D', 'E'};

enum class Op { Read, Skip, BaseRead, BaseSkip, ReadByte, SetPosition };

// One operation on a memory input stream over the first `size` bytes of kFive,
// after SetPosition(start): its result and the position it leaves.
struct SInputCase {
    const char* szWhat;
    std::uint64_t nSize;
    std::uint64_t nStart;
    Op op;
    std::uint64_t nCount;
    std::uint64_t nResult;
    std::uint64_t nPosition;
};

const SInputCase kInputCases[] = {
    {"read within the block", 5, 1, Op::Read, 2, 2, 3},
    {"short read returns exactly the remainder", 5, 2, Op::Read, 10, 3, 5},
    {"read at the end returns 0", 5, 5, Op::Read, 1, 0, 5},
    {"zero-size block reads nothing", 0, 0, Op::Read, 4, 0, 0},
    {"zero-size block has no byte", 0, 0, Op::ReadByte, 1, 0, 0},
    {"byte read advances by one", 5, 4, Op::ReadByte, 1, 1, 5},
    {"byte read at the end fails", 5, 5, Op::ReadByte, 1, 0, 5},
    {"skip stops at the end", 5, 1, Op::Skip, 9, 4, 5},
    {"SetPosition beyond the size stops at the size", 5, 0, Op::SetPosition, 9, 5, 5},
    {"SetPosition inside the block", 5, 0, Op::SetPosition, 3, 3, 3},
    {"byte-wise default skip: 2 left of 5 asked", 5, 3, Op::BaseSkip, 5, 2, 5},
    {"byte-wise default skip on an exhausted stream", 5, 5, Op::BaseSkip, 5, 0, 5},
    {"byte-wise default read stops at the end", 5, 1, Op::BaseRead, 10, 4, 5},
};

TEST(MemoryInputStream, EdgeCases)
{
    for (const SInputCase& c : kInputCases) {
        CMemoryInputStream stream;
        ASSERT_TRUE(stream.Open(kFive.data(), 0, c.nSize)) << c.szWhat;
        stream.SetPosition(c.nStart);

        std::array<std::uint8_t, 16> buffer{};
        std::uint64_t nResult = 0;
        switch (c.op) {
        case Op::Read:
            nResult = stream.Read(buffer.data(), 0, c.nCount);
            break;
        case Op::Skip:
            nResult = stream.Skip(c.nCount);
            break;
        case Op::BaseRead:
            nResult = stream.IInputStream::Read(buffer.data(), 0, c.nCount);
            break;
        case Op::BaseSkip:
            nResult = stream.IInputStream::Skip(c.nCount);
            break;
        case Op::ReadByte:
            nResult = stream.ReadByte(buffer[0]) ? 1 : 0;
            break;
        case Op::SetPosition:
            nResult = stream.SetPosition(c.nCount);
            break;
        }
        EXPECT_EQ(nResult, c.nResult) << c.szWhat;
        EXPECT_EQ(stream.GetPosition(), c.nPosition) << c.szWhat;
        if (c.op == Op::Read || c.op == Op::BaseRead || c.op == Op::ReadByte) {
            EXPECT_EQ(std::memcmp(buffer.data(), kFive.data() + c.nStart, nResult), 0) << c.szWhat;
        }
    }
}

TEST(MemoryInputStream, OpenWithNullDataLeavesTheStreamAsItWas)
{
    CMemoryInputStream stream;
    ASSERT_TRUE(stream.Open(kFive.data(), 1, 3));
    std::uint8_t nByte = 0;
    ASSERT_TRUE(stream.ReadByte(nByte));
    EXPECT_EQ(nByte, 'B');

    EXPECT_FALSE(stream.Open(nullptr, 0, 8));
    EXPECT_EQ(stream.GetData(), kFive.data() + 1);
    EXPECT_EQ(stream.GetSize(), 3u);
    EXPECT_EQ(stream.GetPosition(), 1u);
    ASSERT_TRUE(stream.ReadByte(nByte));
    EXPECT_EQ(nByte, 'C');
}

TEST(MemoryInputStream, ReadStoresAtTheBufferOffsetAndCloseDetaches)
{
    CMemoryInputStream stream;
    ASSERT_TRUE(stream.Open(kFive.data(), 2, 3));
    std::array<std::uint8_t, 6> buffer{};
    EXPECT_EQ(stream.Read(buffer.data(), 2, 3), 3u);
    EXPECT_EQ(buffer, (std::array<std::uint8_t, 6>{0, 0, 'C', 'D', 'E', 0}));

    stream.Close();
    EXPECT_EQ(stream.GetData(), nullptr);
    EXPECT_EQ(stream.GetSize(), 0u);
    EXPECT_EQ(stream.GetPosition(), 0u);
    EXPECT_EQ(stream.Read(buffer.data(), 0, 1), 0u);
}

// A stream that only knows how to read one byte, so the byte-wise defaults of
// the interface are what runs; it counts the calls they make.
class CByteOnlyStream : public vexa::IInputStream {
public:
    explicit CByteOnlyStream(int nBytes) : m_nLeft(nBytes) {}
    bool ReadByte(std::uint8_t& nByte) override
    {
        ++m_nCalls;
        if (m_nLeft == 0) return false;
        nByte = static_cast<std::uint8_t>(m_nLeft--);
        return true;
    }
    int m_nLeft;
    int m_nCalls = 0;
};

TEST(InputStreamDefaults, SkipAndReadGoByteByByteAndStopAtTheFirstFailure)
{
    CByteOnlyStream stream(3);
    EXPECT_EQ(stream.Skip(0), 0u);
    EXPECT_EQ(stream.m_nCalls, 0) << "a skip of 0 makes no call";

    EXPECT_EQ(stream.Skip(2), 2u);
    std::array<std::uint8_t, 4> buffer{};
    EXPECT_EQ(stream.Read(buffer.data(), 1, 4), 1u);
    EXPECT_EQ(buffer[1], 1);
    EXPECT_EQ(stream.m_nCalls, 4) << "two skipped, one read, one refused";
    EXPECT_EQ(stream.Skip(5), 0u);
}

TEST(MemoryOutputStream, FullStreamRefusesAndWritesNothingBeyondItsBlock)
{
    std::array<std::uint8_t, 8> block{};
    block.fill(0xEE);
    CMemoryOutputStream stream;
    ASSERT_TRUE(stream.Open(block.data(), 2, 4));

    const std::uint8_t ten[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_EQ(stream.Write(ten, 0, 10), 4u) << "10 bytes into 4 bytes of room";
    EXPECT_EQ(stream.GetPosition(), 4u);
    EXPECT_FALSE(stream.WriteByte(0x55));
    EXPECT_EQ(stream.Write(ten, 0, 1), 0u);
    EXPECT_EQ(block, (std::array<std::uint8_t, 8>{0xEE, 0xEE, 1, 2, 3, 4, 0xEE, 0xEE}));
}

TEST(MemoryOutputStream, ByteWiseDefaultWriteCountsOnlyAcceptedBytes)
{
    std::array<std::uint8_t, 3> block{};
    CMemoryOutputStream stream;
    ASSERT_TRUE(stream.Open(block.data(), 0, 3));
    ASSERT_TRUE(stream.WriteByte(9));
    const std::uint8_t four[4] = {1, 2, 3, 4};
    EXPECT_EQ(stream.IOutputStream::Write(four, 1, 4), 2u);
    EXPECT_EQ(block, (std::array<std::uint8_t, 3>{9, 2, 3}));
}

TEST(MemoryOutputStream, OpenWithNullDataLeavesTheStreamAsItWas)
{
    std::array<std::uint8_t, 4> block{};
    CMemoryOutputStream stream;
    ASSERT_TRUE(stream.Open(block.data(), 0, 4));
    ASSERT_TRUE(stream.WriteByte(7));
    EXPECT_FALSE(stream.Open(nullptr, 0, 4));
    EXPECT_EQ(stream.GetPosition(), 1u);
    EXPECT_EQ(stream.GetSize(), 4u);
    ASSERT_TRUE(stream.WriteByte(8));
    EXPECT_EQ(block[1], 8);
}

} // namespace
