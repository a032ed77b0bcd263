// The GPU layer's hot paths, on the headless back-end and on lavapipe:
//   - a discard map of a dynamic buffer, a 64 KiB write and the unmap, as
//     the screen batches and constant uploads do per draw; alone, and with
//     the GPU reading each allocation (a small copy per draw, a presented
//     frame every 16 draws), where every map renames the buffer and the
//     ring of renamed allocations is retired by the frame fences;
//   - the creation of a 1024x1024 BC1 texture with 11 mips and its data.
// The "ring allocations" counter is how many renamed allocations the dynamic
// buffer holds beside its current one at the end of a run.

#include "bench/BenchGpuDevice.h"
#include "host/gpu/GpuDevice.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace host::gpu;

namespace {

GpuRef<CGpuBuffer> Buffer(IGpuDevice* device, std::uint32_t size, Usage usage)
{
    BufferDesc desc;
    desc.byteWidth = size;
    desc.usage = usage;
    desc.bindFlags = kBindVertexBuffer;
    desc.cpuAccessFlags = usage == Usage::Dynamic ? std::uint32_t{kCpuAccessWrite} : 0u;
    GpuRef<CGpuBuffer> buffer;
    device->CreateBuffer(desc, nullptr, &buffer);
    return buffer;
}

constexpr std::uint32_t kUpload = 64 * 1024;

void BM_DiscardMapWriteUnmap(benchmark::State& state, GpuBackend backend, bool usedByGpu)
{
    GpuRef<IGpuDevice> device = MakeBenchGpuDevice(backend, state);
    if (!device) return;
    IGpuContext* context = device->ImmediateContext();
    GpuRef<CGpuBuffer> dynamic = Buffer(device.Get(), kUpload, Usage::Dynamic);
    GpuRef<CGpuBuffer> sink = Buffer(device.Get(), 256, Usage::Default);
    SwapChainDesc chainDesc;
    chainDesc.width = chainDesc.height = 16;
    GpuRef<CGpuSwapChain> chain;
    device->CreateSwapChain(chainDesc, &chain);
    std::vector<std::uint8_t> source(kUpload, 0x5a);
    const Box head{0, 0, 0, 16, 1, 1};
    std::uint64_t draws = 0;
    const std::uint64_t before = device->LiveObjectCount();
    for (auto _ : state) {
        MappedSubresource mapped;
        context->Map(dynamic.Get(), 0, MapType::WriteDiscard, 0, &mapped);
        std::memcpy(mapped.data, source.data(), kUpload);
        context->Unmap(dynamic.Get(), 0);
        if (usedByGpu) {
            context->CopySubresourceRegion(sink.Get(), 0, 0, 0, 0, dynamic.Get(), 0, &head);
            if (++draws % 16 == 0) chain->Present(0, 0);
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kUpload);
    // Each renamed allocation is a buffer and its memory: the ring's size
    // stays within the frames in flight (three) times the draws of a frame.
    state.counters["ring allocations"] = static_cast<double>(device->LiveObjectCount() - before) / 2;
}

void BM_CreateBc1TextureWithMips(benchmark::State& state, GpuBackend backend)
{
    GpuRef<IGpuDevice> device = MakeBenchGpuDevice(backend, state);
    if (!device) return;
    TextureDesc desc;
    desc.width = desc.height = 1024;
    desc.mipLevels = 11;
    desc.format = Format::BC1_Unorm;
    desc.usage = Usage::Immutable;
    desc.bindFlags = kBindShaderResource;
    std::vector<std::vector<std::uint8_t>> mips;
    std::vector<SubresourceData> data;
    for (std::uint32_t mip = 0; mip < 11; ++mip) {
        const std::uint32_t blocks = std::max(1u, (1024u >> mip) / 4);
        mips.emplace_back(std::size_t{blocks} * blocks * 8, static_cast<std::uint8_t>(mip));
        data.push_back({mips.back().data(), blocks * 8, blocks * blocks * 8});
    }
    for (auto _ : state) {
        GpuRef<CGpuTexture> texture;
        if (Failed(device->CreateTexture(desc, data.data(), &texture))) state.SkipWithError("creation failed");
        device->ImmediateContext()->Flush();
    }
}

BENCHMARK_CAPTURE(BM_DiscardMapWriteUnmap, headless, GpuBackend::Headless, false);
BENCHMARK_CAPTURE(BM_DiscardMapWriteUnmap, vulkan, GpuBackend::Vulkan, false);
BENCHMARK_CAPTURE(BM_DiscardMapWriteUnmap, headless_read_by_gpu, GpuBackend::Headless, true);
BENCHMARK_CAPTURE(BM_DiscardMapWriteUnmap, vulkan_read_by_gpu, GpuBackend::Vulkan, true);
BENCHMARK_CAPTURE(BM_CreateBc1TextureWithMips, headless, GpuBackend::Headless)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CreateBc1TextureWithMips, vulkan, GpuBackend::Vulkan)->Unit(benchmark::kMicrosecond);

}  // namespace
