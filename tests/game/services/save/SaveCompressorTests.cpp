#include "game/services/save/SaveCompressor.h"
#include "tests/support/ByteBuilder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// A heap over malloc that knows every block it handed out, so a test can see
// that each path returns what it took; it can be told to refuse the n-th
// allocation.
class CTrackingHeap : public IBlockHeap {
public:
    void* Allocate(std::size_t nSize) override
    {
        ++m_nAllocations;
        if (m_nAllocations == m_nFailAt) return nullptr;
        void* const pBlock = std::malloc(nSize == 0 ? 1 : nSize);
        m_live.insert(pBlock);
        return pBlock;
    }
    void Free(void* pBlock) override
    {
        if (pBlock == nullptr) return;
        EXPECT_EQ(m_live.erase(pBlock), 1u) << "freed a block the heap did not hand out";
        std::free(pBlock);
    }
    std::size_t LiveBlocks() const { return m_live.size(); }

    int m_nFailAt = 0;
    int m_nAllocations = 0;

private:
    std::set<void*> m_live;
};

class CProgressCounter : public ICompressProgress {
public:
    void OnCompressProgress(std::uint32_t nMessageCode) override
    {
        ++m_nCalls;
        EXPECT_EQ(nMessageCode, 0x8123u);
    }
    int m_nCalls = 0;
};

Bytes FromText(std::string_view text)
{
    return Bytes(text.begin(), text.end());
}

// Fixed-size records of the kind the world body is made of: small ids and
// counters, fixed-width names from a short list, dates, flags and zero
// padding, with a little noise so that not every record repeats.
Bytes RecordLikeData(std::size_t nSize)
{
    static const char* const kNames[] = {"Arden", "Belvar", "Corwin", "Dunmore", "Elsgrave", "Fenwick"};
    std::mt19937 random(1234);
    Bytes data;
    data.reserve(nSize + 64);
    for (std::uint32_t nId = 0; data.size() < nSize; ++nId) {
        testsupport::CByteBuilder record;
        record.U16(static_cast<std::uint16_t>(nId))
            .Cp932Fixed(kNames[random() % 6], 13)
            .U8(static_cast<std::uint8_t>(random() % 101))
            .U8(static_cast<std::uint8_t>(random() % 101))
            .U8(static_cast<std::uint8_t>(random() % 4))
            .I32(static_cast<std::int32_t>(random() % 5000))
            .I16(static_cast<std::int16_t>(200 + nId / 360))
            .U8(static_cast<std::uint8_t>(1 + nId % 12))
            .U8(static_cast<std::uint8_t>(1 + nId % 30))
            .U8(0)
            .Fill(0, 6)
            .U16(static_cast<std::uint16_t>(nId % 7 == 0 ? 48400 : random() % 48400));
        const Bytes& bytes = record.Data();
        data.insert(data.end(), bytes.begin(), bytes.end());
    }
    data.resize(nSize);
    return data;
}

Bytes RandomBytes(std::size_t nSize, std::uint32_t nAlphabet, std::uint32_t nSeed)
{
    std::mt19937 random(nSeed);
    Bytes data(nSize);
    for (auto& nByte : data) nByte = static_cast<std::uint8_t>(random() % nAlphabet);
    return data;
}

// A block written by hand: the header fields as given and a bit stream given
// as a string of '0' and '1' (spaces for reading), packed most significant
// bit first with the last byte padded by zero bits.
Bytes HandMadeBlock(std::uint32_t nRawSize, const std::uint8_t rankTable[256], std::string_view bits)
{
    Bytes stream;
    int nFilled = 0;
    for (const char c : bits) {
        if (c == ' ') continue;
        if (nFilled % 8 == 0) stream.push_back(0);
        if (c == '1') stream.back() |= static_cast<std::uint8_t>(0x80 >> (nFilled % 8));
        ++nFilled;
    }
    testsupport::CByteBuilder block;
    block.U32(kSaveBlockMagic).U32(nRawSize).U32(static_cast<std::uint32_t>(stream.size()));
    block.Bytes(std::span<const std::uint8_t>(rankTable, 256)).Bytes(stream);
    return block.Take();
}

// Identity rank table with the given bytes placed at ranks 0, 1, 2, ...
struct SRankTable {
    std::uint8_t m_entries[256];
    explicit SRankTable(std::string_view leading)
    {
        for (int r = 0; r < 256; ++r) m_entries[r] = static_cast<std::uint8_t>(r);
        for (std::size_t r = 0; r < leading.size(); ++r) m_entries[r] = static_cast<std::uint8_t>(leading[r]);
    }
};

std::uint32_t HeaderWord(const std::uint8_t* pBlock, int nOffset)
{
    std::uint32_t nValue = 0;
    for (int i = 3; i >= 0; --i) nValue = (nValue << 8) | pBlock[nOffset + i];
    return nValue;
}

struct SDecoded {
    int nResult = -1;
    Bytes data;
};

SDecoded Decode(const Bytes& block, CTrackingHeap& heap)
{
    SDecoded decoded;
    std::uint8_t* pData = nullptr;
    std::uint32_t nLength = 0;
    decoded.nResult = DecompressSaveData(block.data(), static_cast<std::uint32_t>(block.size()), &pData,
                                         &nLength, nullptr, 0, &heap);
    if (pData != nullptr) decoded.data.assign(pData, pData + nLength);
    ReleaseCompressorOutput(pData, &heap);
    return decoded;
}

Bytes Compress(const Bytes& input, CTrackingHeap& heap, int nExpected = kSaveDataOk)
{
    std::uint8_t* pBlock = nullptr;
    std::uint32_t nBlockLength = 0;
    const int nResult = CompressSaveData(input.data(), static_cast<std::int32_t>(input.size()), &pBlock,
                                         &nBlockLength, nullptr, 0, &heap);
    EXPECT_EQ(nResult, nExpected);
    Bytes block;
    if (pBlock != nullptr) block.assign(pBlock, pBlock + nBlockLength);
    ReleaseCompressorOutput(pBlock, &heap);
    return block;
}

TEST(SaveCompressor, RoundTripsVariedData)
{
    Bytes allValues;
    for (int nRound = 0; nRound < 64; ++nRound) {
        for (int v = 0; v < 256; ++v) allValues.push_back(static_cast<std::uint8_t>(v));
    }
    Bytes period1000 = RandomBytes(1000, 256, 7);
    while (period1000.size() < 100'000)
        period1000.insert(period1000.end(), period1000.begin(), period1000.begin() + 1000);

    struct SCase {
        const char* szWhat;
        Bytes input;
    };
    const SCase cases[] = {
        {"two equal bytes", FromText("aa")},
        {"three equal bytes", FromText("aaa")},
        {"a short overlapping repeat", FromText("abababababababab")},
        {"one byte repeated (matches of 512 at distance 1)", Bytes(100'000, 0x41)},
        {"all 256 byte values, 64 rounds", allValues},
        {"16 byte values at random", RandomBytes(50'000, 16, 3)},
        {"a random 1,000-byte period over many windows", period1000},
        {"record-like data, 1 MiB", RecordLikeData(1 << 20)},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.szWhat);
        CTrackingHeap heap;
        const Bytes block = Compress(c.input, heap);
        ASSERT_GE(block.size(), kSaveBlockHeaderSize);
        EXPECT_EQ(HeaderWord(block.data(), 0), kSaveBlockMagic);
        EXPECT_EQ(HeaderWord(block.data(), 4), c.input.size());
        EXPECT_EQ(HeaderWord(block.data(), 8) + kSaveBlockHeaderSize, block.size());
        EXPECT_LT(block.size() - kSaveBlockHeaderSize, c.input.size());

        const SDecoded decoded = Decode(block, heap);
        EXPECT_EQ(decoded.nResult, kSaveDataOk);
        EXPECT_TRUE(decoded.data == c.input) << "decoded data differs";
        EXPECT_EQ(heap.LiveBlocks(), 0u);
    }
}

// The first slide of the window comes after 7,680 input bytes, the later ones
// every 8,192; lengths around them and a few windows long.
TEST(SaveCompressor, RoundTripsAroundTheWindowSlides)
{
    const Bytes source = RecordLikeData(45'000);
    for (const std::size_t nLength : {7679u, 7680u, 7681u, 8192u, 8193u, 15871u, 15872u, 15873u, 45'000u}) {
        SCOPED_TRACE(nLength);
        const Bytes input(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(nLength));
        CTrackingHeap heap;
        const SDecoded decoded = Decode(Compress(input, heap), heap);
        EXPECT_EQ(decoded.nResult, kSaveDataOk);
        EXPECT_TRUE(decoded.data == input);
        EXPECT_EQ(heap.LiveBlocks(), 0u);
    }
}

// Worked by hand from the coder's rules: twenty 'a' give one literal (rank 0:
// 00) and one match of 19 at distance 1 (257: 11111110 00000011, length
// 16: 1110 0010), 26 bits packed into 4 bytes. The rank table puts 'a' first
// and leaves every other value in place but 0, which took 'a''s slot.
TEST(SaveCompressor, OutputOfARunIsTheExpectedBlock)
{
    CTrackingHeap heap;
    const Bytes block = Compress(Bytes(20, 'a'), heap);

    std::uint8_t ranks[256];
    for (int r = 0; r < 256; ++r) ranks[r] = static_cast<std::uint8_t>(r);
    ranks[0] = 'a';
    ranks[static_cast<int>('a')] = 0;
    testsupport::CByteBuilder expected;
    expected.U32(kSaveBlockMagic).U32(20).U32(4).Bytes(std::span<const std::uint8_t>(ranks, 256));
    expected.U8(0x3F).U8(0x80).U8(0xF8).U8(0x80);
    EXPECT_TRUE(block == expected.Data());
}

TEST(SaveCompressor, EqualCountsKeepTheIdentityRankTable)
{
    Bytes input;
    for (int nRound = 0; nRound < 40; ++nRound) {
        for (int v = 0; v < 256; ++v) input.push_back(static_cast<std::uint8_t>(v));
    }
    CTrackingHeap heap;
    const Bytes block = Compress(input, heap);
    ASSERT_GE(block.size(), kSaveBlockHeaderSize);
    for (int r = 0; r < 256; ++r) ASSERT_EQ(block[12 + r], r);
}

TEST(SaveCompressor, DecodesHandMadeBlocks)
{
    struct SCase {
        const char* szWhat;
        std::string_view leadingRanks;
        std::string_view bits;
        std::string_view text;
    };
    const SCase cases[] = {
        // a (rank 0), b (1), c (2), then 256 + 3 and 6 - 3: an overlapping
        // copy of six bytes from three back, then X (3) and a (0).
        {"literals and an overlapping match", "abcX", "00 01 1000 11111110 00000101 1001 1001 00",
         "abcabcabcXa"},
        // Ranks 5 and 6 take the codes 1011 and 110000.
        {"codes of 5 and 6", "01234yz", "1011 110000", "yz"},
        // 256 + 1, then a match of 3 + 0: three more of the same byte.
        {"shortest match", "q", "00 11111110 00000011 00", "qqqq"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.szWhat);
        const SRankTable ranks(c.leadingRanks);
        CTrackingHeap heap;
        const SDecoded decoded =
            Decode(HandMadeBlock(static_cast<std::uint32_t>(c.text.size()), ranks.m_entries, c.bits), heap);
        EXPECT_EQ(decoded.nResult, kSaveDataOk);
        EXPECT_EQ(std::string(decoded.data.begin(), decoded.data.end()), c.text);
        EXPECT_EQ(heap.LiveBlocks(), 0u);
    }
}

TEST(SaveCompressor, DamagedStreamsAreRefusedWithoutReadingOrWritingOutOfBounds)
{
    const SRankTable ranks("ab");
    struct SCase {
        const char* szWhat;
        std::uint32_t nRawSize;
        std::string_view bits;
    };
    const SCase cases[] = {
        {"the stream ends before the unpacked length", 5, "00 01 00"},
        {"a match before any byte", 4, "11111110 00000011 00"},
        {"a match from further back than the data", 4, "00 11111110 00000100 00"},
        {"a match beyond the unpacked length", 3, "00 11111110 00000011 1000"},
        {"a distance of 0", 4, "00 11111110 00000010 00"},
        {"a prefix longer than any code", 1, "11111111 11111111 0"},
        {"an unpacked length of 0", 0, "00"},
        {"an unpacked length no stream of this size can give", 0x7FFFFFFF, "00 01"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.szWhat);
        CTrackingHeap heap;
        const SDecoded decoded = Decode(HandMadeBlock(c.nRawSize, ranks.m_entries, c.bits), heap);
        EXPECT_EQ(decoded.nResult, kSaveDataCorrupt);
        EXPECT_TRUE(decoded.data.empty());
        EXPECT_EQ(heap.LiveBlocks(), 0u);
    }
}

TEST(SaveCompressor, HugeClaimedLengthIsRefusedBeforeAllocating)
{
    CTrackingHeap heap;
    const SRankTable ranks("");
    EXPECT_EQ(Decode(HandMadeBlock(0xFFFFFFFF, ranks.m_entries, "00"), heap).nResult, kSaveDataCorrupt);
    EXPECT_EQ(heap.m_nAllocations, 0);
}

TEST(SaveCompressor, DataThatDoesNotCompressGivesCode1AndNoBlock)
{
    struct SCase {
        const char* szWhat;
        Bytes input;
    };
    const SCase cases[] = {
        {"one byte", FromText("x")},
        {"random bytes", RandomBytes(20'000, 256, 11)},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.szWhat);
        CTrackingHeap heap;
        EXPECT_TRUE(Compress(c.input, heap, kSaveDataIncompressible).empty());
        EXPECT_EQ(heap.LiveBlocks(), 0u);
    }
}

TEST(SaveCompressor, CompressRefusesMissingArguments)
{
    const std::uint8_t input[4] = {1, 1, 1, 1};
    CTrackingHeap heap;
    std::uint8_t* pBlock = reinterpret_cast<std::uint8_t*>(&heap);
    std::uint32_t nLength = 99;
    struct SCase {
        const char* szWhat;
        const std::uint8_t* pInput;
        std::int32_t nLength;
        std::uint8_t** ppBlock;
        std::uint32_t* pLength;
        IBlockHeap* pHeap;
    };
    const SCase cases[] = {
        {"no input", nullptr, 4, &pBlock, &nLength, &heap},
        {"length 0", input, 0, &pBlock, &nLength, &heap},
        {"negative length", input, -4, &pBlock, &nLength, &heap},
        {"no block pointer", input, 4, nullptr, &nLength, &heap},
        {"no length pointer", input, 4, &pBlock, nullptr, &heap},
        {"no heap", input, 4, &pBlock, &nLength, nullptr},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(CompressSaveData(c.pInput, c.nLength, c.ppBlock, c.pLength, nullptr, 0, c.pHeap),
                  kSaveDataBadArgument)
            << c.szWhat;
    }
    EXPECT_EQ(pBlock, nullptr);
    EXPECT_EQ(nLength, 0u);
    EXPECT_EQ(heap.m_nAllocations, 0);
}

// The compressor takes three blocks: its tables, its work output and the
// result; whichever the heap refuses, the call gives code 2, returns what it
// took and hands out nothing.
TEST(SaveCompressor, CompressGives2WhenTheHeapRunsOutAtAnyStep)
{
    const Bytes input = RecordLikeData(20'000);
    for (const int nFailAt : {1, 2, 3}) {
        SCOPED_TRACE(nFailAt);
        CTrackingHeap heap;
        heap.m_nFailAt = nFailAt;
        EXPECT_TRUE(Compress(input, heap, kSaveDataNoMemory).empty());
        EXPECT_EQ(heap.LiveBlocks(), 0u);
    }
}

TEST(SaveCompressor, DecompressChecksArgumentsMagicAndLength)
{
    CTrackingHeap heap;
    const Bytes good = Compress(FromText("abababababababab"), heap);
    ASSERT_FALSE(good.empty());

    Bytes badMagic = good;
    badMagic[0] ^= 1;
    Bytes packedTooLong = good;
    packedTooLong[8] += 1;
    Bytes oneMore = good;
    oneMore.push_back(0);
    const Bytes oneLess(good.begin(), good.end() - 1);
    const Bytes shortPlain = FromText("LW");
    const Bytes magicOnly(good.begin(), good.begin() + 100);

    struct SCase {
        const char* szWhat;
        const Bytes& block;
        int nResult;
    };
    const SCase cases[] = {
        {"wrong magic with agreeing lengths", badMagic, kSaveDataNotCompressed},
        {"data too short for the magic", shortPlain, kSaveDataNotCompressed},
        {"packed length disagrees with the block", packedTooLong, kSaveDataBadArgument},
        {"block one byte longer", oneMore, kSaveDataBadArgument},
        {"block one byte shorter", oneLess, kSaveDataBadArgument},
        {"header cut short", magicOnly, kSaveDataBadArgument},
    };
    for (const SCase& c : cases) {
        const SDecoded decoded = Decode(c.block, heap);
        EXPECT_EQ(decoded.nResult, c.nResult) << c.szWhat;
        EXPECT_TRUE(decoded.data.empty()) << c.szWhat;
    }

    std::uint8_t* pData = nullptr;
    std::uint32_t nLength = 0;
    const auto nGood = static_cast<std::uint32_t>(good.size());
    EXPECT_EQ(DecompressSaveData(nullptr, nGood, &pData, &nLength, nullptr, 0, &heap), kSaveDataBadArgument);
    EXPECT_EQ(DecompressSaveData(good.data(), 0, &pData, &nLength, nullptr, 0, &heap), kSaveDataBadArgument);
    EXPECT_EQ(DecompressSaveData(good.data(), nGood, nullptr, &nLength, nullptr, 0, &heap),
              kSaveDataBadArgument);
    EXPECT_EQ(DecompressSaveData(good.data(), nGood, &pData, nullptr, nullptr, 0, &heap),
              kSaveDataBadArgument);
    EXPECT_EQ(DecompressSaveData(good.data(), nGood, &pData, &nLength, nullptr, 0, nullptr),
              kSaveDataBadArgument);

    heap.m_nFailAt = heap.m_nAllocations + 1;
    EXPECT_EQ(Decode(good, heap).nResult, kSaveDataNoMemory);
    EXPECT_EQ(heap.LiveBlocks(), 0u);
}

TEST(SaveCompressor, ProgressAtEverySlideAndOnceAtTheEnd)
{
    struct SCase {
        std::size_t nLength;
        int nCalls;
    };
    // Slides after 7,680, 15,872 and 24,064 bytes.
    const SCase cases[] = {{7679, 1}, {7680, 2}, {20'000, 3}, {24'063, 3}, {24'064, 4}};
    const Bytes source = RecordLikeData(25'000);
    for (const SCase& c : cases) {
        CTrackingHeap heap;
        CProgressCounter progress;
        std::uint8_t* pBlock = nullptr;
        std::uint32_t nBlockLength = 0;
        EXPECT_EQ(CompressSaveData(source.data(), static_cast<std::int32_t>(c.nLength), &pBlock,
                                   &nBlockLength, &progress, 0x8123, &heap),
                  kSaveDataOk);
        EXPECT_EQ(progress.m_nCalls, c.nCalls) << c.nLength;
        ReleaseCompressorOutput(pBlock, &heap);
    }
}

TEST(SaveCompressor, ReleaseIgnoresNullAndAlwaysAnswers0)
{
    CTrackingHeap heap;
    EXPECT_EQ(ReleaseCompressorOutput(nullptr, &heap), 0);
    void* const pBlock = heap.Allocate(16);
    EXPECT_EQ(ReleaseCompressorOutput(pBlock, &heap), 0);
    EXPECT_EQ(heap.LiveBlocks(), 0u);
}

} // namespace
