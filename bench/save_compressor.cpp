// Speed of the save-data compressor on a body of the size of a real save
// (about 1.3 MB of fixed-size records), both directions, against a plain copy
// of the same bytes for scale.

#include "game/services/save/SaveCompressor.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string_view>
#include <vector>

namespace {

class CMallocHeap : public IBlockHeap {
public:
    void* Allocate(std::size_t nSize) override { return std::malloc(nSize); }
    void Free(void* pBlock) override { std::free(pBlock); }
};

void PutLe(std::vector<std::uint8_t>& data, std::uint32_t nValue, int nBytes)
{
    for (int i = 0; i < nBytes; ++i) data.push_back(static_cast<std::uint8_t>(nValue >> (8 * i)));
}

// Records shaped like the world's: ids, small counters, fixed-width names,
// dates, flags and zero padding, with some noise.
std::vector<std::uint8_t> RecordLikeBody(std::size_t nSize)
{
    static const char* const kNames[] = {"Arden", "Belvar", "Corwin", "Dunmore", "Elsgrave", "Fenwick"};
    std::mt19937 random(1234);
    std::vector<std::uint8_t> data;
    data.reserve(nSize + 64);
    for (std::uint32_t nId = 0; data.size() < nSize; ++nId) {
        PutLe(data, nId, 2);
        const std::string_view name = kNames[random() % 6];
        data.insert(data.end(), name.begin(), name.end());
        data.insert(data.end(), 13 - name.size(), 0); // fixed-width, zero-padded
        PutLe(data, random() % 101, 1);
        PutLe(data, random() % 101, 1);
        PutLe(data, random() % 4, 1);
        PutLe(data, random() % 5000, 4);
        PutLe(data, 200 + nId / 360, 2);
        PutLe(data, 1 + nId % 12, 1);
        PutLe(data, 1 + nId % 30, 1);
        PutLe(data, 0, 1);
        PutLe(data, 0, 6);
        PutLe(data, nId % 7 == 0 ? 48400 : random() % 48400, 2);
    }
    data.resize(nSize);
    return data;
}

constexpr std::size_t kBodySize = 1'300'000;

void BM_CompressSaveData(benchmark::State& state)
{
    const std::vector<std::uint8_t> body = RecordLikeBody(kBodySize);
    CMallocHeap heap;
    for (auto _ : state) {
        std::uint8_t* pBlock = nullptr;
        std::uint32_t nBlockLength = 0;
        const int nResult = CompressSaveData(body.data(), static_cast<std::int32_t>(body.size()), &pBlock,
                                             &nBlockLength, nullptr, 0, &heap);
        if (nResult != kSaveDataOk) state.SkipWithError("compression failed");
        benchmark::DoNotOptimize(pBlock);
        state.counters["ratio"] = static_cast<double>(nBlockLength) / static_cast<double>(body.size());
        ReleaseCompressorOutput(pBlock, &heap);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_CompressSaveData)->Unit(benchmark::kMillisecond);

void BM_DecompressSaveData(benchmark::State& state)
{
    const std::vector<std::uint8_t> body = RecordLikeBody(kBodySize);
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
        if (DecompressSaveData(pBlock, nBlockLength, &pData, &nDataLength, nullptr, 0, &heap) !=
            kSaveDataOk) {
            state.SkipWithError("decompression failed");
        }
        benchmark::DoNotOptimize(pData);
        ReleaseCompressorOutput(pData, &heap);
    }
    ReleaseCompressorOutput(pBlock, &heap);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_DecompressSaveData)->Unit(benchmark::kMillisecond);

// A plain copy of the body into a fresh block, for scale.
void BM_CopyBody(benchmark::State& state)
{
    const std::vector<std::uint8_t> body = RecordLikeBody(kBodySize);
    CMallocHeap heap;
    for (auto _ : state) {
        void* const pCopy = heap.Allocate(body.size());
        std::memcpy(pCopy, body.data(), body.size());
        benchmark::DoNotOptimize(pCopy);
        heap.Free(pCopy);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_CopyBody)->Unit(benchmark::kMillisecond);

} // namespace
