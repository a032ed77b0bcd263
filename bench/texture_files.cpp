// Textures on the headless back-end:
//   - loading a 2048 x 2048 BC3 "GT1V" file of 12 mips, whole and with the
//     two largest levels dropped; the counters show that the stream hands
//     over each kept pixel byte once (read_bytes against kept_bytes) and
//     that dropped levels are skipped, not read;
//   - creating a 1920 x 1080 render-target array of 4 slices with per-slice
//     surfaces (4 + 4 x 1 target views, shader views, the object).

#include "bench/BenchGraphicsDevice.h"
#include "engine/gfx/device/RenderTargets.h"
#include "engine/gfx/device/TextureFiles.h"
#include "engine/platform/streams/MemoryStream.h"
#include "tools/datawriters/Gt1vWriter.h"

#include <benchmark/benchmark.h>

using namespace vexa;

namespace {

// A headless device initialised for the default mode.
class CHeadlessDevice {
public:
    explicit CHeadlessDevice(benchmark::State& state) : m_device(host::gpu::GpuBackend::Headless, state)
    {
        DisplayMode mode;
        if (m_device.Get() && !InitializeGraphicsDevice(m_device.Get(), &mode, nullptr))
            state.SkipWithError("initialisation failed");
    }
    CGraphicsDevice* Get() const { return m_device.Get(); }

private:
    CBenchDevice m_device;
};

// Counts what the loader reads and skips.
class CCountingStream final : public CMemoryInputStream {
public:
    std::uint64_t Read(void* pBuffer, std::uint64_t nOffset, std::uint64_t nCount) override
    {
        const std::uint64_t n = CMemoryInputStream::Read(pBuffer, nOffset, nCount);
        m_nRead += n;
        return n;
    }
    std::uint64_t m_nRead = 0;
};

std::vector<std::uint8_t> Bc3File()
{
    datawriters::Gt1vTexture t;
    t.m_nKind = 0;
    t.m_nFormat = 8; // BC3
    t.m_nLog2Width = t.m_nLog2Height = 11;
    t.m_nMips = 12;
    for (std::uint32_t nLevel = 0; nLevel < 12; ++nLevel)
        t.m_pixels.insert(t.m_pixels.end(), datawriters::Gt1vImageBytes(0, 8, true, 2048u >> nLevel, 2048u >> nLevel),
                          static_cast<std::uint8_t>(nLevel));
    datawriters::Gt1vFile file;
    file.m_textures.push_back(std::move(t));
    return datawriters::WriteGt1vFile(file);
}

void BM_LoadBc3TextureFile(benchmark::State& state)
{
    CHeadlessDevice device(state);
    if (!device.Get()) return;
    const std::vector<std::uint8_t> bytes = Bc3File();
    const std::uint32_t nFirstMip = static_cast<std::uint32_t>(state.range(0));
    std::uint64_t nKept = 0;
    for (std::uint32_t nLevel = nFirstMip; nLevel < 12; ++nLevel)
        nKept += datawriters::Gt1vImageBytes(0, 8, true, 2048u >> nLevel, 2048u >> nLevel);
    std::uint64_t nRead = 0;
    for (auto _ : state) {
        CCountingStream stream;
        stream.Open(bytes.data(), 0, bytes.size());
        TextureSlotTable* const pTable = CreateTextureFromStreamRange(device.Get(), &stream, nFirstMip, kAllTextureLevels);
        if (!pTable) {
            state.SkipWithError("the file did not load");
            return;
        }
        pTable->Release();
        nRead = stream.m_nRead;
    }
    state.counters["read_bytes"] = static_cast<double>(nRead);
    state.counters["kept_bytes"] = static_cast<double>(nKept);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * nKept));
}
BENCHMARK(BM_LoadBc3TextureFile)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_CreateRenderTargetArrayWithSliceSurfaces(benchmark::State& state)
{
    CHeadlessDevice device(state);
    if (!device.Get()) return;
    for (auto _ : state) {
        TextureObject* const pTarget = CreateRenderTargetArray(device.Get(), 1920, 1080, 4, 1, 0, 0, 0, true);
        if (!pTarget) {
            state.SkipWithError("creation failed");
            return;
        }
        pTarget->Release();
    }
}
BENCHMARK(BM_CreateRenderTargetArrayWithSliceSurfaces)->Unit(benchmark::kMicrosecond);

} // namespace
