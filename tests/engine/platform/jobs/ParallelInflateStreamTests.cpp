#include "engine/platform/context/EngineContext.h"
#include "engine/platform/jobs/ParallelInflateStream.h"
#include "engine/platform/memory/LockedAllocators.h"
#include "engine/platform/streams/MemoryStream.h"
#include "tests/engine/platform/context/ContextTestSupport.h"
#include "tests/engine/platform/jobs/BlockStream.h"

#include <gtest/gtest.h>
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <vector>

using namespace vexa;
using contexttest::CTestAllocator;
using contexttest::kNoFileService;
using jobstest::BuildBlockStream;
using jobstest::CBlockStreamBuilder;
using jobstest::Compress;
using jobstest::MakeSampleData;

namespace {

// The stream's buffers, each block its own malloc so AddressSanitizer
// watches the edges; remembers the last request and can refuse them.
class CBufferAllocator final : public CLockedAllocator<CMallocMemoryAllocator> {
public:
    CBufferAllocator() : CLockedAllocator(m_lock) { m_allocator.Init(std::size_t{64} << 20, 4); }

    void* AllocateZeroed(std::size_t nSize, const SAllocationTag* pTag) override
    {
        m_nLastSize = nSize;
        m_nLastTag = pTag ? pTag->m_nTag : 0;
        if (m_bRefuse) return nullptr;
        return CLockedAllocator::AllocateZeroed(nSize, pTag);
    }

    std::size_t m_nLastSize = 0;
    std::uint32_t m_nLastTag = 0;
    bool m_bRefuse = false;

private:
    std::recursive_mutex m_lock;
};

class ParallelInflateStreamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pContext = AcquireEngineContext(&m_contextAllocator, &kNoFileService);
        ASSERT_NE(m_pContext, nullptr);
        m_nContextBlocks = m_contextAllocator.GetUsedBlockCount();
    }
    void TearDown() override
    {
        EXPECT_EQ(m_contextAllocator.GetUsedBlockCount(), m_nContextBlocks) << "a worker thread was not freed";
        EXPECT_EQ(m_buffers.GetUsedBlockCount(), 0) << "the buffer block was not freed";
        ReleaseLocked(m_pContext);
    }

    // Opens the stream over bytes kept by the test. The stream is closed
    // first, since closing it closes the source that is about to be reused.
    bool OpenOver(ParallelInflateStream& stream, const std::vector<std::uint8_t>& bytes, std::uint32_t nBlockSize)
    {
        stream.Close();
        m_source.Open(bytes.data(), 0, bytes.size());
        return stream.Open(&m_source, nBlockSize);
    }

    std::vector<std::uint8_t> ReadAll(ParallelInflateStream& stream, std::size_t nAtMost = 64 * 1024)
    {
        std::vector<std::uint8_t> out(nAtMost);
        out.resize(stream.Read(out.data(), 0, out.size()));
        return out;
    }

    CTestAllocator m_contextAllocator;
    CBufferAllocator m_buffers;
    EngineContext* m_pContext = nullptr;
    std::int64_t m_nContextBlocks = 0;
    CMemoryInputStream m_source;
};

TEST_F(ParallelInflateStreamTest, TwoFullBlocksAndAShortOneWithTwoWorkers)
{
    const auto data = MakeSampleData(16384 + 16384 + 5);
    const auto bytes = BuildBlockStream(data, 16384);
    ParallelInflateStream stream;
    ASSERT_TRUE(stream.Initialize(16384, 2, &m_buffers, nullptr));
    ASSERT_TRUE(OpenOver(stream, bytes, 16384));

    std::vector<std::uint8_t> out(40000);
    ASSERT_EQ(stream.Read(out.data(), 0, out.size()), 32773u);
    out.resize(32773);
    EXPECT_EQ(out, data);
    EXPECT_EQ(stream.Read(out.data(), 0, 1), 0u);
    std::uint8_t nByte = 0;
    EXPECT_FALSE(stream.ReadByte(nByte));
    EXPECT_FALSE(stream.HasFailed()) << "the end of the data is not a failure";
}

TEST_F(ParallelInflateStreamTest, ReadsInPiecesOfAnySizeMatchTheData)
{
    const auto data = MakeSampleData(8 * 1024 + 300, 7);
    const auto bytes = BuildBlockStream(data, 1024);
    for (std::uint32_t nWorkers : {1u, 2u, 3u, 5u}) {
        ParallelInflateStream stream;
        ASSERT_TRUE(stream.Initialize(4096, nWorkers, &m_buffers, nullptr));
        for (std::size_t nPiece : {std::size_t{7}, std::size_t{1000}, std::size_t{1024}, std::size_t{5000}}) {
            ASSERT_TRUE(OpenOver(stream, bytes, 1024));
            std::vector<std::uint8_t> out(data.size() + 16);
            std::uint64_t nTotal = 0;
            // Each piece lands at its offset in the one output buffer.
            for (std::uint64_t nGot = 1; nGot != 0; nTotal += nGot)
                nGot = stream.Read(out.data(), nTotal, std::min<std::uint64_t>(nPiece, out.size() - nTotal));
            out.resize(nTotal);
            EXPECT_EQ(out, data) << nWorkers << " workers, pieces of " << nPiece;
        }
        std::uint8_t nByte = 0;
        ASSERT_TRUE(OpenOver(stream, bytes, 1024));
        ASSERT_TRUE(stream.ReadByte(nByte));
        EXPECT_EQ(nByte, data[0]);
    }
}

// Skips of 0 to 6 whole blocks, plus a remainder, from several offsets and
// with several worker counts, against the data itself: the next Read must
// yield exactly the byte the skip lands on.
TEST_F(ParallelInflateStreamTest, SkipLandsOnTheRightByte)
{
    constexpr std::uint32_t kBlock = 1024;
    const auto data = MakeSampleData(11 * kBlock + 300, 3);
    const auto bytes = BuildBlockStream(data, kBlock);
    for (std::uint32_t nWorkers : {1u, 2u, 3u}) {
        ParallelInflateStream stream;
        ASSERT_TRUE(stream.Initialize(kBlock, nWorkers, &m_buffers, nullptr));
        for (std::uint64_t nStart : {0u, 1u, 1023u, 1024u, 2500u}) {
            for (std::uint64_t nBlocks = 0; nBlocks <= 6; ++nBlocks) {
                for (std::uint64_t nExtra : {0u, 1u, 511u}) {
                    const std::uint64_t nSkip = nBlocks * kBlock + nExtra;
                    ASSERT_TRUE(OpenOver(stream, bytes, kBlock));
                    std::vector<std::uint8_t> head(nStart);
                    ASSERT_EQ(stream.Read(head.data(), 0, nStart), nStart);
                    ASSERT_EQ(stream.Skip(nSkip), nSkip)
                        << nWorkers << " workers, from " << nStart << ", skip " << nSkip;
                    const auto rest = ReadAll(stream);
                    const std::vector<std::uint8_t> expected(data.begin() + static_cast<std::ptrdiff_t>(nStart + nSkip),
                                                             data.end());
                    ASSERT_EQ(rest, expected) << nWorkers << " workers, from " << nStart << ", skip " << nSkip;
                }
            }
        }
    }
}

TEST_F(ParallelInflateStreamTest, SkipPastTheEndCountsOnlyTheBytesThatExist)
{
    constexpr std::uint32_t kBlock = 1024;
    const auto data = MakeSampleData(9 * kBlock + 10, 5); // a last block of 10 bytes
    const auto bytes = BuildBlockStream(data, kBlock);
    for (std::uint32_t nWorkers : {1u, 2u, 4u}) {
        ParallelInflateStream stream;
        ASSERT_TRUE(stream.Initialize(kBlock, nWorkers, &m_buffers, nullptr));
        for (std::uint64_t nStart : {0u, 100u, 9u * kBlock}) {
            ASSERT_TRUE(OpenOver(stream, bytes, kBlock));
            std::vector<std::uint8_t> head(nStart);
            ASSERT_EQ(stream.Read(head.data(), 0, nStart), nStart);
            EXPECT_EQ(stream.Skip(100 * kBlock), data.size() - nStart) << nWorkers << " workers, from " << nStart;
            EXPECT_EQ(stream.Skip(1), 0u);
            EXPECT_TRUE(ReadAll(stream).empty());
            EXPECT_FALSE(stream.HasFailed());
        }
    }
}

// A skip over more blocks than there are workers passes over the blocks
// behind the ones in flight without inflating them: a damaged block among
// them goes unnoticed, and the data after it is right.
TEST_F(ParallelInflateStreamTest, LongSkipsDoNotInflateTheBlocksPassedOver)
{
    constexpr std::uint32_t kBlock = 512;
    const auto data = MakeSampleData(6 * kBlock, 11);
    CBlockStreamBuilder builder;
    const auto damaged = std::vector<std::uint8_t>(100, 0xEE);
    for (int i = 0; i < 6; ++i) {
        const std::span<const std::uint8_t> block(data.data() + i * kBlock, kBlock);
        if (i == 2) builder.RawBlock(damaged);
        else builder.Block(block);
    }
    const auto bytes = builder.End().Take();

    ParallelInflateStream stream;
    ASSERT_TRUE(stream.Initialize(kBlock, 1, &m_buffers, nullptr));
    ASSERT_TRUE(OpenOver(stream, bytes, kBlock));
    ASSERT_EQ(stream.Skip(4 * kBlock), 4u * kBlock);
    EXPECT_EQ(ReadAll(stream), std::vector<std::uint8_t>(data.begin() + 4 * kBlock, data.end()));
    EXPECT_FALSE(stream.HasFailed());
}

TEST_F(ParallelInflateStreamTest, OpenChecksTheStreamAndTheBlockSize)
{
    const auto bytes = BuildBlockStream(MakeSampleData(100), 64);
    ParallelInflateStream stream;
    EXPECT_FALSE(OpenOver(stream, bytes, 64)) << "not initialised";
    ASSERT_TRUE(stream.Initialize(64, 2, &m_buffers, nullptr));
    EXPECT_FALSE(OpenOver(stream, bytes, 65)) << "block size above the maximum";
    EXPECT_FALSE(OpenOver(stream, bytes, 0)) << "block size 0";
    EXPECT_FALSE(stream.Open(nullptr, 64));
    const std::vector<std::uint8_t> threeBytes{1, 0, 0};
    EXPECT_FALSE(OpenOver(stream, threeBytes, 64)) << "no first count";
    EXPECT_FALSE(stream.IsOpen());
    EXPECT_EQ(stream.Read(nullptr, 0, 0), 0u);

    const std::vector<std::uint8_t> empty{0, 0, 0, 0};
    ASSERT_TRUE(OpenOver(stream, empty, 64)) << "a first count of 0 opens an empty stream";
    EXPECT_TRUE(ReadAll(stream).empty());
    EXPECT_EQ(stream.Skip(10), 0u);
    EXPECT_FALSE(stream.HasFailed());

    ASSERT_TRUE(OpenOver(stream, bytes, 64));
    EXPECT_EQ(ReadAll(stream).size(), 100u);
}

TEST_F(ParallelInflateStreamTest, CloseForgetsTheBlocksAndClosesTheSource)
{
    const auto first = MakeSampleData(5000, 1);
    const auto second = MakeSampleData(3000, 2);
    const auto firstBytes = BuildBlockStream(first, 1024);
    const auto secondBytes = BuildBlockStream(second, 1024);
    ParallelInflateStream stream;
    ASSERT_TRUE(stream.Initialize(1024, 3, &m_buffers, nullptr));
    ASSERT_TRUE(OpenOver(stream, firstBytes, 1024));
    std::vector<std::uint8_t> out(10);
    ASSERT_EQ(stream.Read(out.data(), 0, 10), 10u); // blocks in flight on every worker
    stream.Close();
    EXPECT_FALSE(stream.IsOpen());
    EXPECT_EQ(m_source.GetSize(), 0u) << "the source was closed";
    EXPECT_EQ(stream.Read(out.data(), 0, 10), 0u);
    EXPECT_EQ(stream.Skip(10), 0u);

    ASSERT_TRUE(OpenOver(stream, secondBytes, 1024));
    EXPECT_EQ(ReadAll(stream), second);

    // Opening again while open starts over on the new source.
    CMemoryInputStream other;
    other.Open(firstBytes.data(), 0, firstBytes.size());
    ASSERT_TRUE(OpenOver(stream, secondBytes, 1024));
    ASSERT_EQ(stream.Read(out.data(), 0, 10), 10u);
    ASSERT_TRUE(stream.Open(&other, 1024));
    EXPECT_EQ(ReadAll(stream), first);
    stream.Close();
}

// A damaged block fails the stream where the block begins: the bytes before
// it are delivered, and nothing after it, not even from good blocks behind.
TEST_F(ParallelInflateStreamTest, ABadBlockFailsTheStreamForGood)
{
    constexpr std::uint32_t kBlock = 2048;
    const auto data = MakeSampleData(3 * kBlock, 13);
    const std::span<const std::uint8_t> block0(data.data(), kBlock);
    const std::span<const std::uint8_t> block1(data.data() + kBlock, kBlock);
    const std::span<const std::uint8_t> block2(data.data() + 2 * kBlock, kBlock);
    const std::uint32_t nInputCapacity = (12 * kBlock / 10 + 15) & ~15u;

    struct SCase {
        const char* szWhat;
        std::vector<std::uint8_t> bytes;
        EInflateStreamError eError;
        int nInflateResult;
    };
    std::vector<SCase> cases;
    cases.push_back({"not a zlib stream",
                     CBlockStreamBuilder().Block(block0).RawBlock(std::vector<std::uint8_t>(40, 0x55)).Block(block2).End().Take(),
                     EInflateStreamError::kInflateFailed, Z_DATA_ERROR});
    {
        // Any block that does not end within the one call makes zlib ask
        // for its window, so a cut stream fails for want of memory too.
        auto compressed = Compress(block1);
        compressed.resize(compressed.size() / 2);
        cases.push_back({"a zlib stream cut short",
                         CBlockStreamBuilder().Block(block0).RawBlock(compressed).Block(block2).End().Take(),
                         EInflateStreamError::kInflateFailed, Z_MEM_ERROR});
    }
    {
        // A block that inflates beyond the block size: zlib asks for its
        // 32 KiB window, which the 10 KiB arena refuses.
        const auto tooLong = MakeSampleData(kBlock + 1, 17);
        cases.push_back({"a block longer than the block size",
                         CBlockStreamBuilder().Block(block0).Block(tooLong).Block(block2).End().Take(),
                         EInflateStreamError::kInflateFailed, Z_MEM_ERROR});
    }
    {
        // The stored checksum of the data does not match: libdeflate and
        // zlib both refuse the block; zlib's code is the one reported.
        auto compressed = Compress(block1);
        compressed.back() ^= 0x01;
        cases.push_back({"a zlib stream with a wrong checksum",
                         CBlockStreamBuilder().Block(block0).RawBlock(compressed).Block(block2).End().Take(),
                         EInflateStreamError::kInflateFailed, Z_DATA_ERROR});
    }
    {
        // All the data is there but the checksum is cut: zlib needs no
        // window then and reports a want of input instead.
        auto compressed = Compress(block1);
        compressed.resize(compressed.size() - 2);
        cases.push_back({"a zlib stream cut inside its checksum",
                         CBlockStreamBuilder().Block(block0).RawBlock(compressed).Block(block2).End().Take(),
                         EInflateStreamError::kInflateFailed, Z_BUF_ERROR});
    }
    {
        // The last block may be short, never long.
        const auto tooLong = MakeSampleData(kBlock + 1, 19);
        cases.push_back({"a last block longer than the block size",
                         CBlockStreamBuilder().Block(block0).Block(tooLong).End().Take(),
                         EInflateStreamError::kInflateFailed, Z_MEM_ERROR});
    }
    cases.push_back({"a block short of the block size before the last",
                     CBlockStreamBuilder().Block(block0).Block(block1.first(kBlock - 1)).Block(block2).End().Take(),
                     EInflateStreamError::kShortBlock, 0});
    cases.push_back({"a block and its next count larger than the input buffer",
                     CBlockStreamBuilder()
                         .Block(block0)
                         .RawBlock(std::vector<std::uint8_t>(nInputCapacity - 3, 0x78))
                         .Block(block2)
                         .End()
                         .Take(),
                     EInflateStreamError::kBlockTooLarge, 0});
    {
        auto bytes = CBlockStreamBuilder().Block(block0).Block(block1).Block(block2).End().Take();
        const std::size_t nCut = 4 + Compress(block0).size() + 4 + 10;
        bytes.resize(nCut);
        cases.push_back({"a source that ends inside a block", bytes, EInflateStreamError::kSourceTruncated, 0});
    }
    cases.push_back({"a last block without the closing count",
                     CBlockStreamBuilder().Block(block0).Block(block1).Take(), EInflateStreamError::kSourceTruncated, 0});

    for (std::uint32_t nWorkers : {1u, 2u, 3u}) {
        ParallelInflateStream stream;
        ASSERT_TRUE(stream.Initialize(kBlock, nWorkers, &m_buffers, nullptr));
        for (const SCase& c : cases) {
            for (bool bSkip : {false, true}) {
                ASSERT_TRUE(OpenOver(stream, c.bytes, kBlock)) << c.szWhat;
                if (bSkip) {
                    // Into the bad block, which must then be inflated.
                    EXPECT_EQ(stream.Skip(kBlock + 1), kBlock) << c.szWhat << ", " << nWorkers << " workers";
                } else {
                    const auto out = ReadAll(stream);
                    EXPECT_EQ(out, std::vector<std::uint8_t>(block0.begin(), block0.end()))
                        << c.szWhat << ", " << nWorkers << " workers";
                }
                EXPECT_EQ(stream.GetError(), c.eError) << c.szWhat << ", " << nWorkers << " workers";
                EXPECT_EQ(stream.GetInflateResult(), c.nInflateResult) << c.szWhat;
                EXPECT_TRUE(ReadAll(stream).empty()) << c.szWhat << ": the failure is kept";
                EXPECT_EQ(stream.Skip(10), 0u) << c.szWhat;
                stream.Close();
                EXPECT_TRUE(stream.HasFailed()) << c.szWhat << ": the owner still sees it after Close";
            }
        }
        const auto good = BuildBlockStream(data, kBlock);
        ASSERT_TRUE(OpenOver(stream, good, kBlock));
        EXPECT_FALSE(stream.HasFailed()) << "Open clears the failure";
        EXPECT_EQ(ReadAll(stream), data);
    }
}

// One block in one finishing call, zlib's memory from the 10 KiB arena.
TEST(InflateBlock, OneCallIntoTheArena)
{
    const auto data = MakeSampleData(16384, 21);
    const auto compressed = Compress(data);
    struct SCase {
        const char* szWhat;
        std::uint32_t nInput;
        std::uint32_t nOutputCapacity;
        int nCode;
        std::uint32_t nOutput;
    };
    const auto nWhole = static_cast<std::uint32_t>(compressed.size());
    const SCase cases[] = {
        {"the whole block", nWhole, 16384, Z_STREAM_END, 16384},
        {"room to spare", nWhole, 20000, Z_STREAM_END, 16384},
        // Output that does not fit makes zlib keep a 32 KiB window for the
        // next call; the arena refuses it.
        {"one byte too little room", nWhole, 16383, Z_MEM_ERROR, 0},
        {"the input cut short", nWhole - 10, 16384, Z_MEM_ERROR, 0},
        {"no input at all", 0, 16384, Z_BUF_ERROR, 0},
    };
    std::vector<std::uint8_t> out(20000);
    for (const SCase& c : cases) {
        const SInflateBlockResult result = InflateBlock(compressed.data(), c.nInput, out.data(), c.nOutputCapacity);
        EXPECT_EQ(result.m_nCode, c.nCode) << c.szWhat;
        EXPECT_EQ(result.m_nOutputBytes, c.nOutput) << c.szWhat;
        EXPECT_GT(result.m_nArenaBytes, 0u) << c.szWhat;
        EXPECT_LE(result.m_nArenaBytes, kInflateArenaBytes) << c.szWhat;
        if (c.nCode == Z_STREAM_END) {
            EXPECT_TRUE(std::equal(data.begin(), data.end(), out.begin())) << c.szWhat;
        }
    }
    const std::uint8_t garbage[8] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0};
    EXPECT_EQ(InflateBlock(garbage, sizeof garbage, out.data(), 100).m_nCode, Z_DATA_ERROR);
}

// The workers inflate with libdeflate and the stream reports zlib's codes,
// so every block must come out of the fast path exactly as zlib's own call
// gives it: the same code, the same size and, when whole, the same bytes.
// Blocks stored, fast and best compressed; each cut at every length, each
// with every single bit flipped (header, Huffman tables, data, checksum),
// with bytes behind the stream, and into outputs around the block's size.
TEST(InflateWholeBlock, ReportsEveryBlockAsZlibDoes)
{
    const auto data = MakeSampleData(1500, 23);
    libdeflate_decompressor* const pDecompressor = libdeflate_alloc_decompressor();
    ASSERT_NE(pDecompressor, nullptr);
    std::vector<std::uint8_t> zlibOut(2048);
    std::vector<std::uint8_t> fastOut(2048);
    int nMismatches = 0;
    auto check = [&](const std::vector<std::uint8_t>& input, std::uint32_t nCapacity, const char* szWhat,
                     std::size_t nWhere) {
        std::fill(zlibOut.begin(), zlibOut.end(), 0);
        std::fill(fastOut.begin(), fastOut.end(), 0);
        const auto nInput = static_cast<std::uint32_t>(input.size());
        const SInflateBlockResult expected = InflateBlock(input.data(), nInput, zlibOut.data(), nCapacity);
        const SInflateBlockResult result =
            InflateWholeBlock(pDecompressor, input.data(), nInput, fastOut.data(), nCapacity);
        const bool bSame = result.m_nCode == expected.m_nCode && result.m_nOutputBytes == expected.m_nOutputBytes &&
                           (expected.m_nCode != Z_STREAM_END ||
                            std::equal(zlibOut.begin(), zlibOut.begin() + expected.m_nOutputBytes, fastOut.begin()));
        if (!bSame && ++nMismatches <= 10) {
            ADD_FAILURE() << szWhat << " at " << nWhere << ", room " << nCapacity << ": zlib gives "
                          << expected.m_nCode << " / " << expected.m_nOutputBytes << ", the fast path "
                          << result.m_nCode << " / " << result.m_nOutputBytes;
        }
    };
    const auto nSize = static_cast<std::uint32_t>(data.size());
    for (const int nLevel : {0, 1, 9}) {
        const auto whole = Compress(data, nLevel);
        for (const std::uint32_t nCapacity : {0u, nSize - 1, nSize, nSize + 1, 2048u})
            check(whole, nCapacity, "the whole stream", nLevel);
        for (std::size_t nCut = 0; nCut < whole.size(); ++nCut) {
            const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(nCut));
            check(cut, nSize, "cut", nCut);
        }
        for (std::size_t nBit = 0; nBit < whole.size() * 8; ++nBit) {
            auto flipped = whole;
            flipped[nBit / 8] ^= static_cast<std::uint8_t>(1u << (nBit % 8));
            check(flipped, nSize, "bit flipped", nBit);
        }
        auto followed = whole;
        followed.insert(followed.end(), {0x78, 0x9C, 0xFF, 0x00, 0x12});
        check(followed, nSize, "bytes behind the stream", nLevel);
    }
    libdeflate_free_decompressor(pDecompressor);
    EXPECT_EQ(nMismatches, 0);
}

// Bytes between the end of a block's zlib stream and the next count are
// ignored, as zlib ignores them.
TEST_F(ParallelInflateStreamTest, BytesBehindABlocksStreamAreIgnored)
{
    constexpr std::uint32_t kBlock = 1024;
    const auto data = MakeSampleData(3 * kBlock, 29);
    CBlockStreamBuilder builder;
    for (int i = 0; i < 3; ++i) {
        auto compressed = Compress(std::span<const std::uint8_t>(data.data() + i * kBlock, kBlock));
        compressed.insert(compressed.end(), static_cast<std::size_t>(i) + 1, 0xA5);
        builder.RawBlock(compressed);
    }
    const auto bytes = builder.End().Take();
    ParallelInflateStream stream;
    ASSERT_TRUE(stream.Initialize(kBlock, 2, &m_buffers, nullptr));
    ASSERT_TRUE(OpenOver(stream, bytes, kBlock));
    EXPECT_EQ(ReadAll(stream), data);
    EXPECT_FALSE(stream.HasFailed());
}

// The stream reads ahead two blocks per worker: Open loads that many, and
// every block used up loads one more, never earlier.
TEST_F(ParallelInflateStreamTest, KeepsTwoBlocksPerWorkerLoaded)
{
    constexpr std::uint32_t kBlock = 256;
    constexpr std::uint32_t kBlocks = 12;
    const auto data = MakeSampleData(kBlocks * kBlock, 31);
    const auto bytes = BuildBlockStream(data, kBlock);
    // The source offset behind block n's closing count.
    std::vector<std::uint64_t> behind(kBlocks + 1, 4);
    for (std::uint32_t n = 0; n < kBlocks; ++n)
        behind[n + 1] = behind[n] + Compress(std::span<const std::uint8_t>(data.data() + n * kBlock, kBlock)).size() + 4;

    for (const std::uint32_t nWorkers : {1u, 2u, 3u}) {
        ParallelInflateStream stream;
        ASSERT_TRUE(stream.Initialize(kBlock, nWorkers, &m_buffers, nullptr));
        ASSERT_TRUE(OpenOver(stream, bytes, kBlock));
        const std::uint32_t nAhead = nWorkers * kInflateBlocksPerWorker;
        EXPECT_EQ(m_source.GetPosition(), behind[nAhead]) << nWorkers << " workers, after Open";
        std::vector<std::uint8_t> out(kBlock);
        ASSERT_EQ(stream.Read(out.data(), 0, kBlock - 1), kBlock - 1);
        EXPECT_EQ(m_source.GetPosition(), behind[nAhead]) << nWorkers << " workers, first block not used up";
        ASSERT_EQ(stream.Read(out.data(), 0, 1), 1u);
        EXPECT_EQ(m_source.GetPosition(), behind[nAhead + 1]) << nWorkers << " workers, first block used up";
        stream.Close();
    }
}

// Many workers on many small blocks, read in uneven pieces and closed at
// every stage: the data comes in order, and the sanitizer builds watch the
// hand-overs between the reader and the workers.
TEST_F(ParallelInflateStreamTest, ManyWorkersOnManySmallBlocks)
{
    constexpr std::uint32_t kBlock = 300;
    const auto data = MakeSampleData(200 * kBlock + 77, 37);
    const auto bytes = BuildBlockStream(data, kBlock);
    for (const std::uint32_t nWorkers : {4u, 8u}) {
        ParallelInflateStream stream;
        ASSERT_TRUE(stream.Initialize(kBlock, nWorkers, &m_buffers, nullptr));
        for (int nRound = 0; nRound < 3; ++nRound) {
            ASSERT_TRUE(OpenOver(stream, bytes, kBlock));
            std::vector<std::uint8_t> out(data.size());
            std::uint64_t nTotal = 0;
            for (std::uint64_t nPiece = 1, nGot = 1; nGot != 0; nTotal += nGot, nPiece = nPiece * 7 % 1013 + 1)
                nGot = stream.Read(out.data(), nTotal, std::min<std::uint64_t>(nPiece, out.size() - nTotal));
            EXPECT_EQ(nTotal, data.size());
            EXPECT_EQ(out, data) << nWorkers << " workers, round " << nRound;
        }
        // Closed, and reopened, with blocks queued and being inflated.
        for (const std::uint64_t nRead : {0u, 1u, 5u * kBlock, 40u * kBlock + 3}) {
            ASSERT_TRUE(OpenOver(stream, bytes, kBlock));
            std::vector<std::uint8_t> head(nRead);
            ASSERT_EQ(stream.Read(head.data(), 0, nRead), nRead);
            stream.Close();
        }
        ASSERT_TRUE(OpenOver(stream, bytes, kBlock));
        ASSERT_EQ(stream.Skip(100 * kBlock + 5), 100u * kBlock + 5);
        EXPECT_EQ(ReadAll(stream), std::vector<std::uint8_t>(data.begin() + 100 * kBlock + 5, data.end()));
    }
}

TEST(ParallelInflateStreamMemory, SizesFollowTheBufferRule)
{
    // Output buffer: M rounded up to 16; input buffer: 12 O / 10 rounded up
    // to 16; both for each of the two block slots of a worker, then the
    // worker and slot records and 128 bytes.
    const std::uint64_t nOneWorkerOf16 = GetParallelInflateStreamMemorySize(16, 1); // 2 (16 + 32) + records + 128
    const std::uint64_t nRecordAndSlack = nOneWorkerOf16 - 2 * (16 + 32);
    ASSERT_GT(nRecordAndSlack, 128u);
    struct SCase {
        std::uint32_t nMax;
        std::uint32_t nWorkers;
        std::uint64_t nBuffersPerWorker;
    };
    const SCase cases[] = {
        {16384, 1, 2 * (16384 + 19664)},
        {16384, 2, 2 * (16384 + 19664)},
        {16385, 3, 2 * (16400 + 19680)},
        {1, 4, 2 * (16 + 32)},
        {100, 1, 2 * (112 + 144)},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(GetParallelInflateStreamMemorySize(c.nMax, c.nWorkers),
                  c.nWorkers * (c.nBuffersPerWorker + nRecordAndSlack - 128) + 128)
            << c.nMax << " x " << c.nWorkers;
    }
    EXPECT_EQ(GetParallelInflateStreamMemorySize(0, 2), 0u);
    EXPECT_EQ(GetParallelInflateStreamMemorySize(1024, 0), 0u);
    EXPECT_EQ(GetParallelInflateStreamMemorySize(0xFFFFFFFFu, 1), 0u) << "an input buffer beyond 32 bits";
    EXPECT_EQ(GetParallelInflateStreamMemorySize(0x80000000u, 0xFFFFFFFFu), 0u) << "a total beyond 64 bits";
}

TEST_F(ParallelInflateStreamTest, InitializeTakesOneTaggedBlockOfTheComputedSize)
{
    ParallelInflateStream stream;
    ASSERT_TRUE(stream.Initialize(16384, 3, &m_buffers, nullptr));
    EXPECT_EQ(m_buffers.m_nLastSize, GetParallelInflateStreamMemorySize(16384, 3));
    EXPECT_EQ(m_buffers.m_nLastTag, kTagDeviceBuffers);
    EXPECT_EQ(m_buffers.GetUsedBlockCount(), 1);
    EXPECT_TRUE(stream.IsInitialized());
    EXPECT_EQ(stream.GetWorkerCount(), 3u);
    EXPECT_EQ(stream.GetMaxBlockOutputSize(), 16384u);

    // Initialising again releases the old workers and block first.
    ASSERT_TRUE(stream.Initialize(1024, 1, &m_buffers, nullptr));
    EXPECT_EQ(m_buffers.GetUsedBlockCount(), 1);
    EXPECT_EQ(stream.GetWorkerCount(), 1u);
}

TEST_F(ParallelInflateStreamTest, InitializeFailsWithoutLeavingAnythingBehind)
{
    ParallelInflateStream stream;
    EXPECT_FALSE(stream.Initialize(0, 2, &m_buffers, nullptr));
    EXPECT_FALSE(stream.Initialize(1024, 0, &m_buffers, nullptr));
    const SThreadSettings badPriority{9, 0x8000};
    EXPECT_FALSE(stream.Initialize(1024, 2, &m_buffers, &badPriority));
    m_buffers.m_bRefuse = true;
    EXPECT_FALSE(stream.Initialize(1024, 2, &m_buffers, nullptr));
    m_buffers.m_bRefuse = false;
    m_contextAllocator.FailAfter(2); // the third thread cannot be made
    EXPECT_FALSE(stream.Initialize(1024, 3, &m_buffers, nullptr));
    m_contextAllocator.FailAfter(-1);
    EXPECT_FALSE(stream.IsInitialized());
    EXPECT_EQ(m_buffers.GetUsedBlockCount(), 0);
    EXPECT_EQ(m_contextAllocator.GetUsedBlockCount(), m_nContextBlocks);

    // A failed Initialize leaves the stream ready for another.
    const auto data = MakeSampleData(3000);
    const auto bytes = BuildBlockStream(data, 1024);
    ASSERT_TRUE(stream.Initialize(1024, 2, &m_buffers, nullptr));
    ASSERT_TRUE(OpenOver(stream, bytes, 1024));
    EXPECT_EQ(ReadAll(stream), data);
}

TEST_F(ParallelInflateStreamTest, DestroyedWithBlocksInFlight)
{
    const auto bytes = BuildBlockStream(MakeSampleData(64 * 1024), 16384);
    {
        ParallelInflateStream stream;
        ASSERT_TRUE(stream.Initialize(16384, 4, nullptr, nullptr)); // the context's allocator
        ASSERT_TRUE(OpenOver(stream, bytes, 16384));
    }
    EXPECT_EQ(m_source.GetSize(), 0u) << "destruction closes the source";
}

TEST(ParallelInflateStreamWithoutContext, CannotBeInitialised)
{
    ASSERT_EQ(GetEngineContext(), nullptr);
    ParallelInflateStream stream;
    EXPECT_FALSE(stream.Initialize(1024, 1, nullptr, nullptr));
}

} // namespace
