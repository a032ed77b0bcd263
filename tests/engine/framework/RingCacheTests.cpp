#include "engine/framework/RingCache.h"

#include "engine/platform/memory/MallocMemoryAllocator.h"
#include "engine/platform/streams/MemoryStream.h"

#include <gtest/gtest.h>

#include <vector>

namespace pelk {
namespace {

std::vector<std::uint8_t> Pattern(std::size_t n, std::uint32_t nSeed)
{
    std::vector<std::uint8_t> bytes(n);
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>((i * 131 + nSeed) >> 3);
    return bytes;
}

class RingCacheTest : public ::testing::Test {
protected:
    RingCacheTest()
    {
        m_allocator.Init(16 << 20, 4);
        EXPECT_TRUE(StartRingCache(m_cache, &m_allocator, 0x20000, 4, 0));
    }
    ~RingCacheTest() override { StopRingCache(m_cache); }

    vexa::CMallocMemoryAllocator m_allocator;
    RingCache m_cache;
};

TEST_F(RingCacheTest, ASourceLargerThanTheRingReadsBackWholeInUnevenPiecesAndEndsAtItsEnd)
{
    // 5 MiB plus a bit: the ring fills, pauses and restarts several times.
    const std::vector<std::uint8_t> data = Pattern((5u << 20) + 12345, 7);
    vexa::CMemoryInputStream source;
    source.Open(data.data(), 0, data.size());
    AttachRingCacheStream(m_cache, &source);

    std::vector<std::uint8_t> out(data.size() + 100);
    std::size_t nAt = 0;
    const std::size_t steps[] = {1, 70000, 0x40000 + 3, 0x200000, 999};
    for (std::size_t i = 0; nAt < data.size(); ++i) {
        const std::size_t nWant = steps[i % 5];
        if (i % 7 == 3) {
            const std::uint64_t nSkipped = m_cache.Skip(nWant);
            nAt += nSkipped;
            if (nSkipped < nWant) break;
            continue;
        }
        const std::uint64_t nGot = m_cache.Read(out.data(), nAt, nWant);
        ASSERT_EQ(std::memcmp(out.data() + nAt, data.data() + nAt, nGot), 0) << "at " << nAt;
        nAt += nGot;
        if (nGot < nWant) break;
    }
    EXPECT_EQ(nAt, data.size()) << "the bytes up to the end of the source";
    EXPECT_EQ(m_cache.GetState(), kRingCacheExhausted);
    std::uint8_t nByte = 0;
    EXPECT_FALSE(m_cache.ReadByte(nByte));
}

TEST_F(RingCacheTest, AttachingANewSourceStartsOverAndReadingWithoutOneGivesNothing)
{
    std::uint8_t buffer[64] = {};
    EXPECT_EQ(m_cache.Read(buffer, 0, 64), 0u) << "no source";
    const std::vector<std::uint8_t> first = Pattern(100000, 1);
    const std::vector<std::uint8_t> second = Pattern(300, 2);
    vexa::CMemoryInputStream a, b;
    a.Open(first.data(), 0, first.size());
    b.Open(second.data(), 0, second.size());
    AttachRingCacheStream(m_cache, &a);
    ASSERT_EQ(m_cache.Read(buffer, 0, 10), 10u);
    AttachRingCacheStream(m_cache, &b); // the rest of the first source is dropped
    std::vector<std::uint8_t> out(400);
    EXPECT_EQ(m_cache.Read(out.data(), 0, 400), 300u);
    EXPECT_EQ(std::memcmp(out.data(), second.data(), 300), 0);
    CloseRingCacheStream(m_cache);
    EXPECT_EQ(m_cache.Read(buffer, 0, 1), 0u);
}

} // namespace
} // namespace pelk
