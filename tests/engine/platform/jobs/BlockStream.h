#pragma once
// Fixtures for the parallel inflate stream: sample data and block-compressed
// streams in the stored form (u32 LE count, one zlib stream, ..., count 0),
// compressed with zlib's compress2.

#include "tests/support/ByteBuilder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace jobstest {

// Bytes that compress a little but not to nothing: words from a small
// alphabet with a pseudo-random byte now and then.
inline std::vector<std::uint8_t> MakeSampleData(std::size_t nSize, std::uint32_t nSeed = 1)
{
    std::vector<std::uint8_t> data(nSize);
    std::uint32_t a = nSeed;
    for (std::size_t i = 0; i < nSize; ++i) {
        a = a * 1664525u + 1013904223u;
        const std::uint32_t r = a >> 24;
        data[i] = (r & 7) == 0 ? static_cast<std::uint8_t>(a >> 16) : static_cast<std::uint8_t>("etaoin s"[r & 7]);
    }
    return data;
}

// One complete zlib stream of the bytes.
inline std::vector<std::uint8_t> Compress(std::span<const std::uint8_t> bytes, int nLevel = 6)
{
    uLongf nSize = compressBound(static_cast<uLong>(bytes.size()));
    std::vector<std::uint8_t> out(nSize);
    const int nResult = compress2(out.data(), &nSize, bytes.data(), static_cast<uLong>(bytes.size()), nLevel);
    EXPECT_EQ(nResult, Z_OK);
    out.resize(nSize);
    return out;
}

// Builds a block stream block by block.
class CBlockStreamBuilder {
public:
    // A count and the bytes as they are (any bytes, for damaged blocks).
    CBlockStreamBuilder& RawBlock(std::span<const std::uint8_t> bytes)
    {
        m_bytes.U32(static_cast<std::uint32_t>(bytes.size())).Bytes(bytes);
        return *this;
    }
    // A count and the zlib stream of the bytes.
    CBlockStreamBuilder& Block(std::span<const std::uint8_t> bytes) { return RawBlock(Compress(bytes)); }
    CBlockStreamBuilder& End()
    {
        m_bytes.U32(0);
        return *this;
    }
    std::vector<std::uint8_t> Take() { return m_bytes.Take(); }

private:
    testsupport::CByteBuilder m_bytes;
};

// The whole data cut into blocks of nBlockSize bytes (the last shorter), as
// the packed files store it.
inline std::vector<std::uint8_t> BuildBlockStream(std::span<const std::uint8_t> data, std::size_t nBlockSize)
{
    CBlockStreamBuilder builder;
    for (std::size_t nAt = 0; nAt < data.size(); nAt += nBlockSize)
        builder.Block(data.subspan(nAt, std::min(nBlockSize, data.size() - nAt)));
    return builder.End().Take();
}

} // namespace jobstest
