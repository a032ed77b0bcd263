// The game's file object against the C library: a whole file read the way
// the data-file loader and the archive read theirs (open, size, one read,
// close) through baselib::CFile over the file service, against fopen,
// fseek/ftell, one fread and fclose. Files of 64 KiB (a data table), 1 MiB
// and 8 MiB (a large archive image) in a temporary folder.

#include "bench/BenchEngine.h"
#include "game/services/baselib/GameFile.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr std::int64_t kSizes[] = {64 << 10, 1 << 20, 8 << 20};

// The files, made once and removed at exit, and a running engine whose file
// service the game's files use.
class CBenchFiles {
public:
    CBenchFiles()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "gorv-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        m_root = pattern;
        for (const std::int64_t size : kSizes) Write(NameOf(size), static_cast<std::size_t>(size));
        benchsupport::StartBenchEngine();
    }
    ~CBenchFiles()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }

    static std::string NameOf(std::int64_t size) { return "file" + std::to_string(size) + ".bin"; }
    std::string Path(std::int64_t size) const { return (m_root / NameOf(size)).string(); }

private:
    void Write(const std::string& name, std::size_t size) const
    {
        std::vector<char> bytes(size);
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 31 + 7);
        std::ofstream(m_root / name, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(size));
    }

    std::filesystem::path m_root;
};

CBenchFiles& Files()
{
    static CBenchFiles files;
    return files;
}

void BM_CFileWholeFile(benchmark::State& state)
{
    const std::string path = Files().Path(state.range(0));
    std::vector<char> buffer(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        baselib::CFile file;
        if (!file.Open(path.c_str(), baselib::kFileOpenRead)) state.SkipWithError("open failed");
        const std::int32_t size = file.GetSize();
        const std::uint32_t read = file.Read(buffer.data(), static_cast<std::uint32_t>(size));
        file.Close();
        benchmark::DoNotOptimize(read);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_FreadWholeFile(benchmark::State& state)
{
    const std::string path = Files().Path(state.range(0));
    std::vector<char> buffer(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        std::FILE* const file = std::fopen(path.c_str(), "rb");
        if (file == nullptr) state.SkipWithError("open failed");
        std::fseek(file, 0, SEEK_END);
        const long size = std::ftell(file);
        std::fseek(file, 0, SEEK_SET);
        const std::size_t read = std::fread(buffer.data(), 1, static_cast<std::size_t>(size), file);
        std::fclose(file);
        benchmark::DoNotOptimize(read);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_CFileWholeFile)->Arg(kSizes[0])->Arg(kSizes[1])->Arg(kSizes[2]);
BENCHMARK(BM_FreadWholeFile)->Arg(kSizes[0])->Arg(kSizes[1])->Arg(kSizes[2]);

} // namespace
