// Speed of the save-data compressor, both directions, on two bodies: the body
// a save of the demo world hands to it (about 1.28 MB) and 1.3 MB of
// record-shaped data; and the encoder alone beside the second implementation
// on 1.3 MB of each of the shapes of tests/support/CoderShapedBodies.h.
// Side by side in one run: the game's coder, the second
// implementation the tests hold it to (a trie match finder and a
// bit-at-a-time decoder), zlib
// (compress2 at levels 1 and 6, uncompress) and libdeflate (levels 1 and 6,
// raw deflate), and a plain copy for scale. MB/s counts input bytes for
// encoding and output bytes for decoding; "ratio" is packed / plain.

#include "bench/BenchDemoWorld.h"
#include "game/services/save/SaveCompressor.h"
#include "tests/game/services/save/ReferenceSaveCoder.h"
#include "tests/support/CoderShapedBodies.h"
#include "tests/support/RecordShapedBody.h"

#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

class CMallocHeap : public IBlockHeap {
public:
    void* Allocate(std::size_t nSize) override { return std::malloc(nSize); }
    void Free(void* pBlock) override { std::free(pBlock); }
};

enum class EBody { DemoSave, Records, Random, Text16, Zeros, Runs16, ZeroRuns, TripleA };

const Bytes& Body(EBody eBody)
{
    if (eBody == EBody::DemoSave) {
        static const Bytes s_demo = [] {
            const std::string& failure = benchsupport::DemoWorldBench().GetFailure();
            if (!failure.empty()) {
                std::fprintf(stderr, "demo world: %s\n", failure.c_str());
                std::abort();
            }
            return benchsupport::CDemoWorldBench::PlainSaveBody();
        }();
        return s_demo;
    }
    if (eBody == EBody::Records) {
        static const Bytes s_records = testsupport::RecordShapedBody(1'300'000);
        return s_records;
    }
    using testsupport::ECoderShape;
    static const Bytes s_shapes[] = {
        testsupport::CoderShapedBody(ECoderShape::Random, 1'300'000),
        testsupport::CoderShapedBody(ECoderShape::Text16, 1'300'000),
        testsupport::CoderShapedBody(ECoderShape::Zeros, 1'300'000),
        testsupport::CoderShapedBody(ECoderShape::Runs16, 1'300'000),
        testsupport::CoderShapedBody(ECoderShape::ZeroRuns, 1'300'000),
        testsupport::CoderShapedBody(ECoderShape::TripleA, 1'300'000),
    };
    return s_shapes[static_cast<int>(eBody) - static_cast<int>(EBody::Random)];
}

void SetThroughput(benchmark::State& state, std::size_t nBytes)
{
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * nBytes));
}

void SetRatio(benchmark::State& state, std::size_t nPacked, std::size_t nPlain)
{
    state.counters["ratio"] = static_cast<double>(nPacked) / static_cast<double>(nPlain);
}

// The game's coder and the second implementation share one signature.
using CompressFunction = int (*)(const std::uint8_t*, std::int32_t, std::uint8_t**, std::uint32_t*,
                                 ICompressProgress*, std::uint32_t, IBlockHeap*);
using DecompressFunction = int (*)(const std::uint8_t*, std::uint32_t, std::uint8_t**, std::uint32_t*,
                                   const void*, std::int32_t, IBlockHeap*);

void EncodeSaveCoder(benchmark::State& state, EBody eBody, CompressFunction compress)
{
    const Bytes& body = Body(eBody);
    CMallocHeap heap;
    std::uint32_t nBlockLength = 0;
    for (auto _ : state) {
        std::uint8_t* pBlock = nullptr;
        const int nResult = compress(body.data(), static_cast<std::int32_t>(body.size()), &pBlock,
                                     &nBlockLength, nullptr, 0, &heap);
        // Random bytes do not shrink: the coder does all its work and then
        // makes no block (the caller would store the body as it is).
        if (nResult == kSaveDataIncompressible) nBlockLength = static_cast<std::uint32_t>(body.size());
        if (nResult != kSaveDataOk && nResult != kSaveDataIncompressible) {
            state.SkipWithError("compression failed");
            return;
        }
        benchmark::DoNotOptimize(pBlock);
        heap.Free(pBlock);
    }
    SetRatio(state, nBlockLength, body.size());
    SetThroughput(state, body.size());
}

void DecodeSaveCoder(benchmark::State& state, EBody eBody, DecompressFunction decompress)
{
    const Bytes& body = Body(eBody);
    CMallocHeap heap;
    std::uint8_t* pBlock = nullptr;
    std::uint32_t nBlockLength = 0;
    if (CompressSaveData(body.data(), static_cast<std::int32_t>(body.size()), &pBlock, &nBlockLength, nullptr,
                         0, &heap) != kSaveDataOk) {
        state.SkipWithError("compression failed");
        return;
    }
    for (auto _ : state) {
        std::uint8_t* pData = nullptr;
        std::uint32_t nDataLength = 0;
        if (decompress(pBlock, nBlockLength, &pData, &nDataLength, nullptr, 0, &heap) != kSaveDataOk) {
            state.SkipWithError("decompression failed");
            break;
        }
        benchmark::DoNotOptimize(pData);
        heap.Free(pData);
    }
    heap.Free(pBlock);
    SetThroughput(state, body.size());
}

void EncodeZlib(benchmark::State& state, EBody eBody, int nLevel)
{
    const Bytes& body = Body(eBody);
    Bytes packed(compressBound(static_cast<uLong>(body.size())));
    uLongf nPacked = 0;
    for (auto _ : state) {
        nPacked = static_cast<uLongf>(packed.size());
        if (compress2(packed.data(), &nPacked, body.data(), static_cast<uLong>(body.size()), nLevel) != Z_OK) {
            state.SkipWithError("compress2 failed");
            return;
        }
        benchmark::DoNotOptimize(packed.data());
    }
    SetRatio(state, nPacked, body.size());
    SetThroughput(state, body.size());
}

void DecodeZlib(benchmark::State& state, EBody eBody)
{
    const Bytes& body = Body(eBody);
    Bytes packed(compressBound(static_cast<uLong>(body.size())));
    uLongf nPacked = static_cast<uLongf>(packed.size());
    if (compress2(packed.data(), &nPacked, body.data(), static_cast<uLong>(body.size()), 6) != Z_OK) {
        state.SkipWithError("compress2 failed");
        return;
    }
    Bytes plain(body.size());
    for (auto _ : state) {
        uLongf nPlain = static_cast<uLongf>(plain.size());
        if (uncompress(plain.data(), &nPlain, packed.data(), nPacked) != Z_OK) {
            state.SkipWithError("uncompress failed");
            return;
        }
        benchmark::DoNotOptimize(plain.data());
    }
    SetThroughput(state, body.size());
}

void EncodeLibdeflate(benchmark::State& state, EBody eBody, int nLevel)
{
    const Bytes& body = Body(eBody);
    libdeflate_compressor* const pCompressor = libdeflate_alloc_compressor(nLevel);
    Bytes packed(libdeflate_deflate_compress_bound(pCompressor, body.size()));
    std::size_t nPacked = 0;
    for (auto _ : state) {
        nPacked = libdeflate_deflate_compress(pCompressor, body.data(), body.size(), packed.data(), packed.size());
        if (nPacked == 0) {
            state.SkipWithError("libdeflate compression failed");
            break;
        }
        benchmark::DoNotOptimize(packed.data());
    }
    libdeflate_free_compressor(pCompressor);
    SetRatio(state, nPacked, body.size());
    SetThroughput(state, body.size());
}

void DecodeLibdeflate(benchmark::State& state, EBody eBody)
{
    const Bytes& body = Body(eBody);
    libdeflate_compressor* const pCompressor = libdeflate_alloc_compressor(6);
    Bytes packed(libdeflate_deflate_compress_bound(pCompressor, body.size()));
    const std::size_t nPacked =
        libdeflate_deflate_compress(pCompressor, body.data(), body.size(), packed.data(), packed.size());
    libdeflate_free_compressor(pCompressor);
    libdeflate_decompressor* const pDecompressor = libdeflate_alloc_decompressor();
    Bytes plain(body.size());
    for (auto _ : state) {
        if (libdeflate_deflate_decompress(pDecompressor, packed.data(), nPacked, plain.data(), plain.size(),
                                          nullptr) != LIBDEFLATE_SUCCESS) {
            state.SkipWithError("libdeflate decompression failed");
            break;
        }
        benchmark::DoNotOptimize(plain.data());
    }
    libdeflate_free_decompressor(pDecompressor);
    SetThroughput(state, body.size());
}

// A plain copy of the body into a fresh block, for scale.
void CopyBody(benchmark::State& state, EBody eBody)
{
    const Bytes& body = Body(eBody);
    CMallocHeap heap;
    for (auto _ : state) {
        void* const pCopy = heap.Allocate(body.size());
        std::memcpy(pCopy, body.data(), body.size());
        benchmark::DoNotOptimize(pCopy);
        heap.Free(pCopy);
    }
    SetThroughput(state, body.size());
}

#define SAVE_CODER_BENCHMARKS(body)                                                                            \
    BENCHMARK_CAPTURE(EncodeSaveCoder, body##_save_coder, EBody::body, CompressSaveData)                       \
        ->Unit(benchmark::kMillisecond);                                                                       \
    BENCHMARK_CAPTURE(EncodeSaveCoder, body##_trie_reference, EBody::body, savecoderref::ReferenceCompress)    \
        ->Unit(benchmark::kMillisecond);                                                                       \
    BENCHMARK_CAPTURE(EncodeZlib, body##_level1, EBody::body, 1)->Unit(benchmark::kMillisecond);               \
    BENCHMARK_CAPTURE(EncodeZlib, body##_level6, EBody::body, 6)->Unit(benchmark::kMillisecond);               \
    BENCHMARK_CAPTURE(EncodeLibdeflate, body##_level1, EBody::body, 1)->Unit(benchmark::kMillisecond);         \
    BENCHMARK_CAPTURE(EncodeLibdeflate, body##_level6, EBody::body, 6)->Unit(benchmark::kMillisecond);         \
    BENCHMARK_CAPTURE(DecodeSaveCoder, body##_save_coder, EBody::body, DecompressSaveData)                     \
        ->Unit(benchmark::kMicrosecond);                                                                       \
    BENCHMARK_CAPTURE(DecodeSaveCoder, body##_bitwise_reference, EBody::body, savecoderref::ReferenceDecompress) \
        ->Unit(benchmark::kMicrosecond);                                                                       \
    BENCHMARK_CAPTURE(DecodeZlib, body, EBody::body)->Unit(benchmark::kMicrosecond);                           \
    BENCHMARK_CAPTURE(DecodeLibdeflate, body, EBody::body)->Unit(benchmark::kMicrosecond);                     \
    BENCHMARK_CAPTURE(CopyBody, body, EBody::body)->Unit(benchmark::kMicrosecond)

SAVE_CODER_BENCHMARKS(DemoSave);
SAVE_CODER_BENCHMARKS(Records);

// The encoder on the other shapes: the game's coder and the second
// implementation only.
#define SAVE_CODER_SHAPE_BENCHMARKS(body)                                                                    \
    BENCHMARK_CAPTURE(EncodeSaveCoder, body##_save_coder, EBody::body, CompressSaveData)                     \
        ->Unit(benchmark::kMillisecond);                                                                     \
    BENCHMARK_CAPTURE(EncodeSaveCoder, body##_trie_reference, EBody::body, savecoderref::ReferenceCompress)  \
        ->Unit(benchmark::kMillisecond)

SAVE_CODER_SHAPE_BENCHMARKS(Random);
SAVE_CODER_SHAPE_BENCHMARKS(Text16);
SAVE_CODER_SHAPE_BENCHMARKS(Zeros);
SAVE_CODER_SHAPE_BENCHMARKS(Runs16);
SAVE_CODER_SHAPE_BENCHMARKS(ZeroRuns);
SAVE_CODER_SHAPE_BENCHMARKS(TripleA);

} // namespace
