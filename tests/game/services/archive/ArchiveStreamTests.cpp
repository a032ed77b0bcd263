#include "game/services/archive/ArchiveStream.h"
#include "tests/support/ByteBuilder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using testsupport::CByteBuilder;

std::vector<std::uint8_t> ToVector(std::span<const std::uint8_t> bytes)
{
    return {bytes.begin(), bytes.end()};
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

    std::vector<std::uint8_t> image;
    {
        ArchiveStream writer(kArchiveVersionCurrent);
        ASSERT_TRUE(writer.OpenCopy(nullptr, kArchiveModeWrite, false, kArchiveBlockCapacity, 0));
        EXPECT_TRUE(writer.Serialize(nByte));
        EXPECT_TRUE(writer.Serialize(nShort));
        EXPECT_TRUE(writer.Serialize(nWord));
        EXPECT_TRUE(writer.Serialize(nLong));
        EXPECT_TRUE(writer.Serialize(fValue));
        EXPECT_TRUE(writer.Serialize(eKind));
        EXPECT_EQ(writer.GetPosition(), 1u + 2 + 4 + 8 + 4 + 2);
        ASSERT_TRUE(writer.Consolidate());
        ASSERT_EQ(writer.GetBlockCount(), 1u);
        image = ToVector(writer.GetBlock(0));
        EXPECT_EQ(writer.GetErrorCount(), 0);
    }
    const auto expected =
        CByteBuilder().U8(0xA5).I16(-2).U32(0x12345678).I64(-0x0102030405060708).F32(1.5f).U16(6).Take();
    EXPECT_EQ(image, expected);

    ArchiveStream reader(0);
    ASSERT_TRUE(reader.OpenMemory(static_cast<const void*>(image.data()),
                                  static_cast<std::uint32_t>(image.size()), kArchiveModeRead, false));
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

} // namespace
