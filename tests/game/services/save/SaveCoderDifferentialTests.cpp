// The save coder held to an independent second implementation (a Patricia
// trie match finder and a bit-at-a-time decoder, in ReferenceSaveCoder.cpp):
// the same blocks from the same input, byte for byte, and from the same block
// the same bytes or the same result code, on edge-case, shaped and random
// data, on the bodies the game saves, and on damaged blocks.

#include "game/services/save/SaveCompressor.h"
#include "tests/game/data/ArchiveTestSupport.h"
#include "tests/game/services/save/ReferenceSaveCoder.h"
#include "tests/support/CoderShapedBodies.h"
#include "tests/support/RecordShapedBody.h"
#include "tools/demodata/DemoFiles.h"
#include "tools/demodata/DemoWorld.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

class CMallocHeap : public IBlockHeap {
public:
    void* Allocate(std::size_t nSize) override { return std::malloc(nSize == 0 ? 1 : nSize); }
    void Free(void* pBlock) override { std::free(pBlock); }
};

class CProgressLog : public ICompressProgress {
public:
    void OnCompressProgress(std::uint32_t nMessageCode) override { m_codes.push_back(nMessageCode); }
    std::vector<std::uint32_t> m_codes;
};

struct SResult {
    int nResult = -1;
    Bytes data;
    std::size_t nProgressCalls = 0;
    bool operator==(const SResult&) const = default;
};

using CompressFunction = int (*)(const std::uint8_t*, std::int32_t, std::uint8_t**, std::uint32_t*,
                                 ICompressProgress*, std::uint32_t, IBlockHeap*);
using DecompressFunction = int (*)(const std::uint8_t*, std::uint32_t, std::uint8_t**, std::uint32_t*,
                                   const void*, std::int32_t, IBlockHeap*);

SResult RunCompress(CompressFunction compress, const Bytes& input)
{
    CMallocHeap heap;
    CProgressLog progress;
    std::uint8_t* pBlock = nullptr;
    std::uint32_t nBlockLength = 0;
    SResult result;
    result.nResult = compress(input.data(), static_cast<std::int32_t>(input.size()), &pBlock, &nBlockLength,
                              &progress, 7, &heap);
    if (pBlock != nullptr) result.data.assign(pBlock, pBlock + nBlockLength);
    result.nProgressCalls = progress.m_codes.size();
    std::free(pBlock);
    return result;
}

SResult RunDecompress(DecompressFunction decompress, const Bytes& block)
{
    CMallocHeap heap;
    std::uint8_t* pData = nullptr;
    std::uint32_t nLength = 0;
    SResult result;
    result.nResult = decompress(block.data(), static_cast<std::uint32_t>(block.size()), &pData, &nLength,
                                nullptr, 0, &heap);
    if (pData != nullptr) result.data.assign(pData, pData + nLength);
    std::free(pData);
    return result;
}

// Where the two blocks first differ, for a readable failure.
std::string FirstDifference(const Bytes& a, const Bytes& b)
{
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    return "lengths " + std::to_string(a.size()) + " and " + std::to_string(b.size()) + ", first difference at " +
           std::to_string(i);
}

// Compresses with both coders and expects the same result, block and
// progress calls; then decodes the block with both and expects the input.
// pBlock, when given, receives the coder's block, so a caller that goes on
// with it need not encode the input once more.
void ExpectSameCoding(const Bytes& input, Bytes* pBlock = nullptr)
{
    const SResult expected = RunCompress(savecoderref::ReferenceCompress, input);
    const SResult actual = RunCompress(CompressSaveData, input);
    if (pBlock != nullptr) *pBlock = actual.data;
    EXPECT_EQ(actual.nResult, expected.nResult);
    EXPECT_EQ(actual.nProgressCalls, expected.nProgressCalls);
    ASSERT_TRUE(actual.data == expected.data) << FirstDifference(actual.data, expected.data);
    if (expected.nResult != kSaveDataOk) return;
    const SResult decoded = RunDecompress(DecompressSaveData, actual.data);
    EXPECT_EQ(decoded.nResult, kSaveDataOk);
    EXPECT_TRUE(decoded.data == input) << "the block does not decode to its input";
}

// Decodes with both decoders and expects the same result code and bytes.
void ExpectSameDecoding(const Bytes& block)
{
    const SResult expected = RunDecompress(savecoderref::ReferenceDecompress, block);
    const SResult actual = RunDecompress(DecompressSaveData, block);
    EXPECT_EQ(actual.nResult, expected.nResult);
    EXPECT_TRUE(actual.data == expected.data) << FirstDifference(actual.data, expected.data);
}

Bytes RandomBytes(std::size_t nSize, std::uint32_t nAlphabet, std::uint32_t nSeed)
{
    std::mt19937 random(nSeed);
    Bytes data(nSize);
    for (auto& nByte : data) nByte = static_cast<std::uint8_t>(random() % nAlphabet);
    return data;
}

// Pieces the match finder treats differently, strung together at random:
// runs of one byte, copies of earlier bytes from near and far (up to beyond
// the window), bytes from a small alphabet and random bytes.
Bytes MixedData(std::size_t nSize, std::uint32_t nSeed)
{
    std::mt19937 random(nSeed);
    Bytes data;
    while (data.size() < nSize) {
        const std::uint32_t nPiece = 1 + random() % 600;
        switch (random() % 5) {
        case 0: data.insert(data.end(), nPiece, static_cast<std::uint8_t>(random() % 3)); break;
        case 1:
        case 2:
            if (!data.empty()) {
                const std::size_t nBack = 1 + random() % std::min<std::size_t>(data.size(), 9000);
                for (std::uint32_t i = 0; i < nPiece; ++i) data.push_back(data[data.size() - nBack]);
                break;
            }
            [[fallthrough]];
        case 3:
            for (std::uint32_t i = 0; i < nPiece; ++i) data.push_back(static_cast<std::uint8_t>(random() % 4));
            break;
        default:
            for (std::uint32_t i = 0; i < nPiece; ++i) data.push_back(static_cast<std::uint8_t>(random()));
            break;
        }
    }
    data.resize(nSize);
    return data;
}

// Runs of one byte, short and long (up to beyond the longest match), each
// followed by one of a few tails, so that many runs end alike: the runs are
// matched from where they end.
Bytes RunsWithSharedTails(std::size_t nSize, std::uint32_t nSeed)
{
    std::mt19937 random(nSeed);
    Bytes tails[4];
    for (Bytes& tail : tails) {
        tail.resize(1 + random() % 40);
        for (auto& nByte : tail) nByte = static_cast<std::uint8_t>(1 + random() % 255);
    }
    const std::uint32_t nLengths[] = {3, 4, 7, 14, 15, 16, 17, 30, 100, 300, 496, 511, 512, 513, 700};
    Bytes data;
    while (data.size() < nSize) {
        const std::uint8_t nByte = random() % 8 == 0 ? 0xFF : 0;
        const std::uint32_t nLength = random() % 2 == 0 ? nLengths[random() % std::size(nLengths)] : 3 + random() % 60;
        data.insert(data.end(), nLength, nByte);
        const Bytes& tail = tails[random() % 4];
        data.insert(data.end(), tail.begin(), tail.begin() + static_cast<std::ptrdiff_t>(1 + random() % tail.size()));
    }
    data.resize(nSize);
    return data;
}

// A period of nPeriod random bytes repeated up to nSize bytes.
Bytes Periodic(std::size_t nSize, std::size_t nPeriod, std::uint32_t nSeed)
{
    const Bytes period = RandomBytes(nPeriod, 256, nSeed);
    Bytes data(nSize);
    for (std::size_t i = 0; i < nSize; ++i) data[i] = period[i % nPeriod];
    return data;
}

TEST(SaveCoderAgainstReference, EncodesEdgeCasesToTheSameBlocks)
{
    Bytes runs;
    for (std::size_t nRun = 1; runs.size() < 60'000; nRun += 7)
        runs.insert(runs.end(), nRun, static_cast<std::uint8_t>(nRun % 5));
    struct SCase {
        const char* szWhat;
        Bytes input;
    };
    const SCase cases[] = {
        {"empty", {}},
        {"one byte", {0x5a}},
        {"two bytes", {0, 0}},
        {"three zeros", Bytes(3, 0)},
        {"all zeros", Bytes(100'000, 0)},
        {"all the same byte", Bytes(70'000, 0xC3)},
        {"runs of growing length", runs},
        {"runs just shorter and longer than the longest match",
         [] {
             Bytes data;
             for (const std::size_t nRun : {511u, 512u, 513u, 1024u, 1025u, 3u, 510u})
                 data.insert(data.end(), nRun, static_cast<std::uint8_t>(nRun));
             return data;
         }()},
        {"incompressible random bytes", RandomBytes(30'000, 256, 5)},
        {"random bytes of 4 values", RandomBytes(30'000, 4, 6)},
        {"a period of the window size", Periodic(40'000, 8192, 8)},
        {"a period one longer than the window", Periodic(40'000, 8193, 9)},
        {"a period one shorter than the window", Periodic(40'000, 8191, 10)},
        {"a period of the longest match", Periodic(20'000, 512, 11)},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.szWhat);
        ExpectSameCoding(c.input);
    }
}

// Short inputs around the point where the packed stream stops being shorter
// than the input (result 1, no block): every length up to 300 bytes, from
// two, four and sixteen byte values.
TEST(SaveCoderAgainstReference, EncodesEveryShortLength)
{
    for (const std::uint32_t nAlphabet : {2u, 4u, 16u}) {
        for (std::size_t nLength = 1; nLength <= 300; ++nLength) {
            SCOPED_TRACE(std::to_string(nLength) + " bytes of " + std::to_string(nAlphabet) + " values");
            ExpectSameCoding(RandomBytes(nLength, nAlphabet, static_cast<std::uint32_t>(nLength * 31 + nAlphabet)));
        }
    }
}

// The window slides first after 7,680 bytes and then every 8,192; at the end
// of the input the match finder compares the stale bytes left behind it in
// the text, so every length near a slide ends the data on a different
// leftover. Shaped, periodic and mixed data at each length.
TEST(SaveCoderAgainstReference, EncodesLengthsAroundTheWindowSlides)
{
    const Bytes records = testsupport::RecordShapedBody(50'000);
    const Bytes periodic = Periodic(50'000, 300, 12);
    const Bytes mixed = MixedData(50'000, 13);
    const Bytes runs = RunsWithSharedTails(50'000, 14);
    for (const std::size_t nBase : {7680u, 8192u, 8704u, 15872u, 16384u, 24064u, 40448u}) {
        for (const std::size_t nLength : {nBase - 513, nBase - 512, nBase - 511, nBase - 1, nBase, nBase + 1,
                                          nBase + 511, nBase + 512}) {
            SCOPED_TRACE(nLength);
            for (const Bytes* pSource : {&records, &periodic, &mixed, &runs})
                ExpectSameCoding(Bytes(pSource->begin(), pSource->begin() + static_cast<std::ptrdiff_t>(nLength)));
        }
    }
}

TEST(SaveCoderAgainstReference, EncodesRandomMixedData)
{
    std::mt19937 random(99);
    for (int nRound = 0; nRound < 60; ++nRound) {
        const std::size_t nSize = 1 + random() % 40'000;
        const std::uint32_t nSeed = random();
        SCOPED_TRACE("size " + std::to_string(nSize) + ", seed " + std::to_string(nSeed));
        ExpectSameCoding(MixedData(nSize, nSeed));
    }
}

TEST(SaveCoderAgainstReference, EncodesRunsThatEndAlike)
{
    std::mt19937 random(77);
    for (int nRound = 0; nRound < 40; ++nRound) {
        const std::size_t nSize = 1 + random() % 60'000;
        const std::uint32_t nSeed = random();
        SCOPED_TRACE("size " + std::to_string(nSize) + ", seed " + std::to_string(nSeed));
        ExpectSameCoding(RunsWithSharedTails(nSize, nSeed));
    }
}

// The shapes of the benchmark, at a size within the first window, one
// just past the first slide and one of several windows.
TEST(SaveCoderAgainstReference, EncodesTheBenchmarkShapes)
{
    using testsupport::ECoderShape;
    const ECoderShape shapes[] = {ECoderShape::Random, ECoderShape::Text16,   ECoderShape::Zeros,
                                  ECoderShape::Runs16, ECoderShape::ZeroRuns, ECoderShape::TripleA};
    for (const ECoderShape eShape : shapes) {
        for (const std::size_t nSize : {3'000u, 7'700u, 90'000u}) {
            SCOPED_TRACE("shape " + std::to_string(static_cast<int>(eShape)) + ", " + std::to_string(nSize) +
                         " bytes");
            ExpectSameCoding(testsupport::CoderShapedBody(eShape, nSize, static_cast<std::uint32_t>(nSize)));
        }
    }
}

// Runs of one byte around the length where they stop being short (16), each
// followed by one of a few bytes, so that runs of equal length and follower
// meet each other and runs of other lengths; with noise between them.
TEST(SaveCoderAgainstReference, EncodesShortRunsOfEveryLengthAndFollower)
{
    std::mt19937 random(31);
    for (int nRound = 0; nRound < 24; ++nRound) {
        const std::size_t nSize = 1 + random() % 50'000;
        const std::uint32_t nLongest = 4 + random() % 20;
        const std::uint32_t nFollowers = 1 + random() % 4;
        const std::uint32_t nNoise = random() % 6;
        Bytes data;
        while (data.size() < nSize) {
            const std::uint8_t nByte = random() % 3 == 0 ? 'a' : 0;
            data.insert(data.end(), 1 + random() % nLongest, nByte);
            data.push_back(static_cast<std::uint8_t>(1 + random() % nFollowers));
            for (std::uint32_t i = random() % (nNoise + 1); i > 0; --i)
                data.push_back(static_cast<std::uint8_t>(random()));
        }
        data.resize(nSize);
        SCOPED_TRACE("round " + std::to_string(nRound));
        ExpectSameCoding(data);
    }
}

// Short runs of many byte values, each followed by one of two bytes and one
// of a few shared tails cut at random: runs meet earlier runs of the same
// byte and follower whose tails agree for different lengths, and runs of
// other bytes with the same follower and tail, which are chained with them
// by the same hash.
TEST(SaveCoderAgainstReference, EncodesShortRunsOfManyBytesAndFollowers)
{
    std::mt19937 random(53);
    Bytes tails[3];
    for (Bytes& tail : tails) tail = RandomBytes(24, 256, random());
    for (const std::uint32_t nValues : {2u, 16u, 256u}) {
        Bytes data;
        while (data.size() < 60'000) {
            const std::uint8_t nFollower = random() % 2 == 0 ? 0xF0 : 0xF1;
            auto nByte = static_cast<std::uint8_t>(random() % nValues);
            if (nByte == nFollower) nByte = 0x33;
            data.insert(data.end(), 3 + random() % 13, nByte);
            data.push_back(nFollower);
            const Bytes& tail = tails[random() % 3];
            data.insert(data.end(), tail.begin(), tail.begin() + static_cast<std::ptrdiff_t>(random() % 25));
        }
        SCOPED_TRACE(std::to_string(nValues) + " byte values");
        ExpectSameCoding(data);
    }
}

// A run of one byte, a stretch without runs, and another run of that byte:
// the window cuts the first run at its start, inside it or just before its
// last three bytes, depending on the stretch.
TEST(SaveCoderAgainstReference, EncodesRunsThatTheWindowCuts)
{
    for (const std::uint32_t nFirst : {3u, 9u, 15u, 20u}) {
        for (const std::uint32_t nSecond : {3u, 8u, 15u, 16u, 40u}) {
            for (std::uint32_t nGap = 8'188 - nFirst; nGap <= 8'192; ++nGap) {
                SCOPED_TRACE(std::to_string(nFirst) + " then " + std::to_string(nSecond) + " after " +
                             std::to_string(nGap));
                Bytes data(nFirst, 0);
                data.push_back(7);
                for (std::uint32_t i = 1; i < nGap; ++i)
                    data.push_back(static_cast<std::uint8_t>(1 + (i * 37 + i / 251) % 255));
                data.insert(data.end(), nSecond, 0);
                data.push_back(7);
                data.insert(data.end(), 600, 9); // makes the data compressible
                ExpectSameCoding(data);
            }
        }
    }
}

TEST(SaveCoderAgainstReference, EncodesTheRecordShapedBody)
{
    ExpectSameCoding(testsupport::RecordShapedBody(1'300'000));
}

// Every match distance below and just above the chunks the decoder copies at
// once, with matches that end the output exactly, within a chunk of its end
// and far before it.
TEST(SaveCoderAgainstReference, DecodesOverlappingMatchesAtEveryShortDistance)
{
    std::mt19937 random(3);
    for (std::uint32_t nDistance = 1; nDistance <= 33; ++nDistance) {
        for (const std::uint32_t nCount : {3u, 7u, 8u, 9u, 15u, 16u, 17u, 100u, 512u}) {
            for (const std::uint32_t nTail : {0u, 1u, 7u, 8u, 9u, 15u, 16u, 17u, 200u}) {
                SCOPED_TRACE(std::to_string(nDistance) + " back, " + std::to_string(nCount) + " long, " +
                             std::to_string(nTail) + " after");
                Bytes input(64, 0xEE); // makes the short inputs compressible
                const Bytes pattern = RandomBytes(nDistance, 256, random());
                input.insert(input.end(), pattern.begin(), pattern.end());
                for (std::uint32_t i = 0; i < nCount; ++i) input.push_back(input[input.size() - nDistance]);
                for (std::uint32_t i = 0; i < nTail; ++i) input.push_back(static_cast<std::uint8_t>(random()));
                const SResult block = RunCompress(savecoderref::ReferenceCompress, input);
                ASSERT_EQ(block.nResult, kSaveDataOk);
                ExpectSameDecoding(block.data);
            }
        }
    }
}

// Blocks cut short (with the packed length made to agree, so the stream
// itself ends early) and blocks with flipped bits give the same code and the
// same bytes from both decoders.
TEST(SaveCoderAgainstReference, DecodesDamagedBlocksTheSameWay)
{
    const Bytes sources[] = {MixedData(20'000, 21), testsupport::RecordShapedBody(30'000), Bytes(5'000, 0),
                             Periodic(12'000, 9, 22), RunsWithSharedTails(20'000, 24)};
    std::mt19937 random(23);
    for (const Bytes& source : sources) {
        const SResult good = RunCompress(savecoderref::ReferenceCompress, source);
        ASSERT_EQ(good.nResult, kSaveDataOk);
        const Bytes& block = good.data;
        ExpectSameDecoding(block);
        const std::size_t nPacked = block.size() - kSaveBlockHeaderSize;

        for (std::size_t nKeep = 0; nKeep < nPacked; nKeep += 1 + nKeep / 16) {
            SCOPED_TRACE("stream cut to " + std::to_string(nKeep));
            Bytes cut(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(kSaveBlockHeaderSize + nKeep));
            for (int i = 0; i < 4; ++i) cut[8 + i] = static_cast<std::uint8_t>(nKeep >> (8 * i));
            ExpectSameDecoding(cut);
        }
        for (int nRound = 0; nRound < 300; ++nRound) {
            Bytes damaged = block;
            const int nFlips = 1 + static_cast<int>(random() % 3);
            for (int i = 0; i < nFlips; ++i) {
                // Mostly the stream; now and then the rank table or the unpacked length.
                const std::size_t nAt = random() % 8 == 0 ? 4 + random() % (kSaveBlockHeaderSize - 4)
                                                          : kSaveBlockHeaderSize + random() % nPacked;
                if (nAt >= 8 && nAt < 12) continue; // the packed length only gives a length mismatch
                damaged[nAt] ^= static_cast<std::uint8_t>(1u << (random() % 8));
            }
            SCOPED_TRACE("damage round " + std::to_string(nRound));
            ExpectSameDecoding(damaged);
        }
    }
}

// The body the game compresses when it saves: the demo world of scenario 0
// with its army units in the field, as the archive writer hands it over.
class SaveCoderOnTheDemoSave : public archivetest::CArchiveTest {};

TEST_F(SaveCoderOnTheDemoSave, EncodesAndDecodesTheSaveBodyLikeTheReference)
{
    ASSERT_TRUE(demodata::BuildDemoWorld(Root()));
    std::string failed;
    ASSERT_EQ(demodata::WriteDemoDataSet(m_folder.Path().string(), Root(), &failed), demodata::kWriteOk)
        << failed;
    ASSERT_TRUE(Root().LoadScenario(0)) << Root().GetErrorText();
    ASSERT_TRUE(demodata::AddDemoArmyUnits(Root()));
    const Bytes image = PlainSaveImage(0);
    ASSERT_GT(image.size(), archivetest::kSaveBodyOffset + 1'000'000) << "the demo save body is smaller than expected";
    const Bytes body(image.begin() + archivetest::kSaveBodyOffset, image.end());

    Bytes block;
    ExpectSameCoding(body, &block);
    ExpectSameDecoding(block);
    // The body is the one the save writer compressed: the file holds its block.
    const Bytes file = ReadBytes(GetSavePath(0));
    EXPECT_TRUE(Bytes(file.begin() + archivetest::kSaveBodyOffset, file.end()) == block);
}

} // namespace
