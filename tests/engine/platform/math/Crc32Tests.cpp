// CRC-32: the standard check values, chaining, and agreement with a
// bit-at-a-time reference over every length and alignment around the
// sixteen-byte steps.

#include "engine/platform/math/Crc32.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using vexa::ComputeCrc32;

std::uint32_t Crc(const char* text, std::uint32_t previous = 0)
{
    return ComputeCrc32(text, static_cast<std::uint32_t>(std::strlen(text)), previous);
}

// The register shifted one bit at a time, without tables.
std::uint32_t BitwiseCrc32(const std::uint8_t* p, std::size_t length, std::uint32_t previous)
{
    std::uint32_t c = ~previous;
    for (std::size_t i = 0; i < length; ++i) {
        c ^= p[i];
        for (int bit = 0; bit < 8; ++bit)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

std::vector<std::uint8_t> PseudoRandomBytes(std::size_t count)
{
    std::vector<std::uint8_t> bytes(count);
    std::uint32_t a = 12345;
    for (auto& b : bytes) {
        a = a * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>(a >> 23);
    }
    return bytes;
}

TEST(ComputeCrc32, TableOfTheReflectedPolynomial)
{
    const auto table = vexa::GetCrc32Table();
    EXPECT_EQ(table[0], 0u);
    EXPECT_EQ(table[1], 0x77073096u);
    EXPECT_EQ(table[2], 0xEE0E612Cu);
    EXPECT_EQ(table[3], 0x990951BAu);
    EXPECT_EQ(table[255], 0x2D02EF8Du);
}

TEST(ComputeCrc32, StandardCheckValues)
{
    struct Case {
        const char* text;
        std::uint32_t crc;
    };
    const Case cases[] = {
        {"", 0x00000000u},
        {"a", 0xE8B7BE43u},
        {"abc", 0x352441C2u},
        {"123456789", 0xCBF43926u},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Crc(c.text), c.crc) << '"' << c.text << '"';
}

TEST(ComputeCrc32, NoBytesReturnThePreviousValue)
{
    const std::uint8_t byte = 0x5A;
    for (const std::uint32_t previous : {0u, 1u, 0xCBF43926u, 0xFFFFFFFFu}) {
        EXPECT_EQ(ComputeCrc32(&byte, 0, previous), previous);
        EXPECT_EQ(ComputeCrc32(nullptr, 0, previous), previous);
        EXPECT_EQ(ComputeCrc32(nullptr, 100, previous), previous); // no data: nothing read
    }
}

TEST(ComputeCrc32, ChainingEqualsOneCall)
{
    const std::vector<std::uint8_t> data = PseudoRandomBytes(70);
    const auto length = static_cast<std::uint32_t>(data.size());
    const std::uint32_t whole = ComputeCrc32(data.data(), length, 0);
    for (std::uint32_t split = 0; split <= length; ++split) {
        const std::uint32_t first = ComputeCrc32(data.data(), split, 0);
        EXPECT_EQ(ComputeCrc32(data.data() + split, length - split, first), whole) << split;
    }
    EXPECT_EQ(Crc("6789", Crc("12345")), 0xCBF43926u);
}

TEST(ComputeCrc32, AgreesWithBitwiseReferenceAtEveryLengthAndAlignment)
{
    const std::vector<std::uint8_t> data = PseudoRandomBytes(4096 + 8);
    for (std::size_t offset = 0; offset < 4; ++offset) {
        for (std::uint32_t length = 0; length <= 80; ++length) {
            ASSERT_EQ(ComputeCrc32(data.data() + offset, length, 0x12345678u),
                      BitwiseCrc32(data.data() + offset, length, 0x12345678u))
                << "offset " << offset << ", length " << length;
        }
    }
    EXPECT_EQ(ComputeCrc32(data.data() + 3, 4096, 0), BitwiseCrc32(data.data() + 3, 4096, 0));
}

} // namespace
