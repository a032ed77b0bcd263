// Speed of the archive stream on an image of the size of a save (about
// 1.3 MB of record fields): writing field by field into 1,024-byte blocks of
// the archive heap, joining them and writing the file in one write through
// the game's file object, against one std::vector grown by appends and
// written with fwrite; and reading the fields back, against plain copies out
// of the same bytes.

#include "bench/BenchEngine.h"
#include "game/services/archive/ArchiveStream.h"
#include "game/services/baselib/GameFile.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kImageSize = 1'300'000;

// One record's fields, shaped like the world's: an id, a fixed-width name,
// small counters, a value, a date and a hex id (32 bytes).
struct SRecord {
    std::uint16_t m_nId = 0;
    char m_szName[13] = "Arden";
    std::uint8_t m_nLoyalty = 0;
    std::uint8_t m_nSkill = 0;
    std::uint8_t m_nState = 0;
    std::uint32_t m_nGold = 0;
    std::int16_t m_nYear = 0;
    std::uint8_t m_nMonth = 1;
    std::uint8_t m_nDay = 1;
    std::uint8_t m_nHour = 0;
    std::uint8_t m_spare[3] = {};
    std::uint16_t m_nHex = 0;
};
constexpr std::size_t kRecordStoredSize = 2 + 13 + 1 + 1 + 1 + 4 + 2 + 1 + 1 + 1 + 3 + 2;
constexpr std::size_t kRecordCount = kImageSize / kRecordStoredSize;

std::vector<SRecord> MakeRecords()
{
    std::vector<SRecord> records(kRecordCount);
    for (std::size_t i = 0; i < records.size(); ++i) {
        SRecord& record = records[i];
        record.m_nId = static_cast<std::uint16_t>(i);
        record.m_nLoyalty = static_cast<std::uint8_t>(i % 101);
        record.m_nSkill = static_cast<std::uint8_t>(i * 7 % 101);
        record.m_nGold = static_cast<std::uint32_t>(i * 37 % 5000);
        record.m_nYear = static_cast<std::int16_t>(200 + i / 360);
        record.m_nHex = static_cast<std::uint16_t>(i * 13 % 48400);
    }
    return records;
}

void SerializeRecord(SRecord& record, ArchiveStream& stream)
{
    stream.Serialize(record.m_nId);
    stream.SerializeArray(record.m_szName);
    stream.Serialize(record.m_nLoyalty);
    stream.Serialize(record.m_nSkill);
    stream.Serialize(record.m_nState);
    stream.Serialize(record.m_nGold);
    stream.Serialize(record.m_nYear);
    stream.Serialize(record.m_nMonth);
    stream.Serialize(record.m_nDay);
    stream.Serialize(record.m_nHour);
    stream.SerializeArray(record.m_spare);
    stream.Serialize(record.m_nHex);
}

template <class T> void Append(std::vector<std::uint8_t>& image, const T& value)
{
    const auto* const pBytes = reinterpret_cast<const std::uint8_t*>(&value);
    image.insert(image.end(), pBytes, pBytes + sizeof(T));
}

void AppendRecord(std::vector<std::uint8_t>& image, const SRecord& record)
{
    Append(image, record.m_nId);
    Append(image, record.m_szName);
    Append(image, record.m_nLoyalty);
    Append(image, record.m_nSkill);
    Append(image, record.m_nState);
    Append(image, record.m_nGold);
    Append(image, record.m_nYear);
    Append(image, record.m_nMonth);
    Append(image, record.m_nDay);
    Append(image, record.m_nHour);
    Append(image, record.m_spare);
    Append(image, record.m_nHex);
}

template <class T> void Take(const std::uint8_t*& pCursor, T& value)
{
    std::memcpy(&value, pCursor, sizeof(T));
    pCursor += sizeof(T);
}

void TakeRecord(const std::uint8_t*& pCursor, SRecord& record)
{
    Take(pCursor, record.m_nId);
    Take(pCursor, record.m_szName);
    Take(pCursor, record.m_nLoyalty);
    Take(pCursor, record.m_nSkill);
    Take(pCursor, record.m_nState);
    Take(pCursor, record.m_nGold);
    Take(pCursor, record.m_nYear);
    Take(pCursor, record.m_nMonth);
    Take(pCursor, record.m_nDay);
    Take(pCursor, record.m_nHour);
    Take(pCursor, record.m_spare);
    Take(pCursor, record.m_nHex);
}

std::string BenchFilePath()
{
    return (std::filesystem::temp_directory_path() / "bench_archive_stream.grv").string();
}

void BM_ArchiveStreamWriteAndFlush(benchmark::State& state)
{
    benchsupport::StartBenchEngine();
    std::vector<SRecord> records = MakeRecords();
    const std::string path = BenchFilePath();
    for (auto _ : state) {
        baselib::CFile file; // the game's file object, as a save writes it
        if (!file.Open(path.c_str(), baselib::kFileOpenWrite | baselib::kFileOpenCreate)) {
            state.SkipWithError("cannot create the bench file");
            break;
        }
        ArchiveStream stream(kArchiveVersionCurrent);
        stream.OpenFile(&file, kArchiveModeWrite, false, kArchiveBlockCapacity, kArchiveWholeFile);
        for (SRecord& record : records) SerializeRecord(record, stream);
        const bool bFlushed = stream.Flush();
        stream.Close();
        if (!bFlushed || stream.GetErrorCount() != 0) {
            state.SkipWithError("the image was not written");
            break;
        }
    }
    std::filesystem::remove(path);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kRecordCount * kRecordStoredSize));
}
BENCHMARK(BM_ArchiveStreamWriteAndFlush)->Unit(benchmark::kMillisecond);

void BM_VectorAppendAndFwrite(benchmark::State& state)
{
    const std::vector<SRecord> records = MakeRecords();
    const std::string path = BenchFilePath();
    for (auto _ : state) {
        std::vector<std::uint8_t> image;
        for (const SRecord& record : records) AppendRecord(image, record);
        std::FILE* const pFile = std::fopen(path.c_str(), "wb");
        if (!pFile) {
            state.SkipWithError("cannot create the bench file");
            break;
        }
        std::fwrite(image.data(), 1, image.size(), pFile);
        std::fclose(pFile);
    }
    std::filesystem::remove(path);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kRecordCount * kRecordStoredSize));
}
BENCHMARK(BM_VectorAppendAndFwrite)->Unit(benchmark::kMillisecond);

std::vector<std::uint8_t> MakeImage()
{
    std::vector<std::uint8_t> image;
    for (const SRecord& record : MakeRecords()) AppendRecord(image, record);
    return image;
}

void BM_ArchiveStreamRead(benchmark::State& state)
{
    const std::vector<std::uint8_t> image = MakeImage();
    std::vector<SRecord> records(kRecordCount);
    for (auto _ : state) {
        ArchiveStream stream(kArchiveVersionCurrent);
        stream.OpenMemory(static_cast<const void*>(image.data()), static_cast<std::uint32_t>(image.size()),
                          kArchiveModeRead, false);
        for (SRecord& record : records) SerializeRecord(record, stream);
        benchmark::DoNotOptimize(records.data());
        if (stream.GetErrorCount() != 0) state.SkipWithError("the image was not read");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image.size()));
}
BENCHMARK(BM_ArchiveStreamRead)->Unit(benchmark::kMillisecond);

void BM_MemcpyRead(benchmark::State& state)
{
    const std::vector<std::uint8_t> image = MakeImage();
    std::vector<SRecord> records(kRecordCount);
    for (auto _ : state) {
        const std::uint8_t* pCursor = image.data();
        for (SRecord& record : records) TakeRecord(pCursor, record);
        benchmark::DoNotOptimize(records.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image.size()));
}
BENCHMARK(BM_MemcpyRead)->Unit(benchmark::kMillisecond);

} // namespace
