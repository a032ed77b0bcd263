// CRC-32: the standard check values, chaining, agreement with a
// bit-at-a-time reference over every length and alignment around the
// sixteen-byte steps, and agreement with the table-driven reference over many
// lengths, alignments, start values, contents and ways of splitting the data.

#include "engine/platform/math/Crc32.h"
#include "tests/engine/platform/math/Crc32Reference.h"

#include <gtest/gtest.h>

#include <algorithm>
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

using crctest::ReferenceCrc32;

TEST(ComputeCrc32, TableReferenceAgreesWithBitwiseReference)
{
    const std::vector<std::uint8_t> data = PseudoRandomBytes(1024 + 3);
    for (const std::uint32_t previous : {0u, 0xFFFFFFFFu, 0x9E3779B9u}) {
        for (std::uint32_t length = 0; length <= 1024; length += 17)
            ASSERT_EQ(ReferenceCrc32(data.data() + 3, length, previous), BitwiseCrc32(data.data() + 3, length, previous))
                << "length " << length << ", start " << previous;
    }
}

// Lengths on both sides of every step the engine's routine may take (words,
// 16-, 64- and 256-byte folds, the length where a vector path starts), from
// every alignment within a cache line, with start values that set no bits,
// every bit and a mixture; over random bytes, zeros and ones, since
// a fold that drops a carry can still be right on random data by luck.
TEST(ComputeCrc32, AgreesWithTableReferenceOverLengthsAlignmentsAndStartValues)
{
    constexpr std::size_t kMaxLength = 65536 + 300;
    constexpr std::size_t kAlignments = 64;
    struct SContent {
        const char* szWhat;
        std::vector<std::uint8_t> bytes;
    };
    const SContent contents[] = {
        {"random bytes", PseudoRandomBytes(kMaxLength + kAlignments)},
        {"zero bytes", std::vector<std::uint8_t>(kMaxLength + kAlignments, 0x00)},
        {"0xFF bytes", std::vector<std::uint8_t>(kMaxLength + kAlignments, 0xFF)},
    };
    std::vector<std::uint32_t> lengths;
    for (std::uint32_t length = 0; length <= 300; ++length) lengths.push_back(length);
    for (const std::uint32_t step : {512u, 1024u, 4096u, 16384u, 65536u}) {
        for (const std::uint32_t delta : {0u, 1u, 15u, 16u, 17u, 63u, 64u, 65u, 255u}) {
            lengths.push_back(step - delta);
            lengths.push_back(step + delta);
        }
    }
    const std::uint32_t starts[] = {0u, 0xFFFFFFFFu, 0x12345678u};

    for (const SContent& content : contents) {
        for (std::size_t offset = 0; offset < kAlignments; ++offset) {
            const std::uint8_t* const p = content.bytes.data() + offset;
            for (const std::uint32_t length : lengths) {
                // Long runs are checked at a few alignments only, to keep the
                // sanitizer build quick; the short ones at all of them.
                if (length > 1024 && offset != 0 && offset != 13) continue;
                for (const std::uint32_t previous : starts) {
                    ASSERT_EQ(ComputeCrc32(p, length, previous), ReferenceCrc32(p, length, previous))
                        << content.szWhat << ", offset " << offset << ", length " << length << ", start "
                        << previous;
                }
            }
        }
    }
}

// Incremental use: the data fed in pieces, each continuing from the value
// the last one gave, must give the value of one call, whatever the piece
// sizes and wherever their edges fall.
TEST(ComputeCrc32, PiecesChainedInAnySizesEqualTheReference)
{
    const std::vector<std::uint8_t> data = PseudoRandomBytes(20000 + 7);
    const auto length = static_cast<std::uint32_t>(data.size());
    struct SPieces {
        const char* szWhat;
        std::vector<std::uint32_t> sizes; // repeated until the data ends
    };
    const SPieces patterns[] = {
        {"single bytes", {1}},
        {"odd sizes", {3, 7, 13, 1, 31}},
        {"just around a 16-byte step", {15, 17, 16}},
        {"just around a 64-byte step", {63, 65, 64, 1}},
        {"long and short mixed", {1000, 1, 4095, 2, 257}},
        {"empty pieces between", {0, 100, 0, 0, 33}},
        {"two halves", {10003}},
    };
    for (const std::uint32_t start : {0u, 0xFFFFFFFFu, 0xDEADBEEFu}) {
        const std::uint32_t whole = ReferenceCrc32(data.data(), data.size(), start);
        for (const SPieces& pattern : patterns) {
            std::uint32_t crc = start;
            std::uint32_t at = 0;
            for (std::size_t i = 0; at < length; ++i) {
                const std::uint32_t size = std::min(pattern.sizes[i % pattern.sizes.size()], length - at);
                crc = ComputeCrc32(data.data() + at, size, crc);
                at += size;
            }
            EXPECT_EQ(crc, whole) << pattern.szWhat << ", start " << start;
        }
    }
}

} // namespace
