// Shader stage objects and vertex declarations on the headless back-end:
//   - the input-layout lookup every draw makes, once the layout is cached;
//   - a declaration asked for again (a shared one found and released), with
//     none or 63 other declarations ahead of it in the device's list;
//   - a named-constant lookup, as parameter binding makes at load time;
//   - a pixel-shader object made and released: reflection, translation,
//     its constant buffer and the shadow check, the cost per loaded program.

#include "bench/BenchGraphicsDevice.h"
#include "engine/gfx/device/BuiltInShaders.h"
#include "engine/gfx/device/ShaderObjects.h"
#include "engine/gfx/device/VertexDeclarations.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace vexa;

namespace {

const VertexDeclarationElement kBuiltInElements[3] = {
    {0, 0, kVertexFloat3, 0, kSemanticPosition, 0},
    {0, 12, kVertexColor, 0, kSemanticColor, 0},
    {0, 16, kVertexFloat2, 0, kSemanticTexCoord, 0},
};

// A headless device initialised for its built-in shaders; null (and the
// benchmark skipped) when it cannot be had.
CGraphicsDevice* Initialised(CBenchDevice& device, benchmark::State& state)
{
    if (!device.Get()) return nullptr;
    const DisplayMode mode = FullHdMode();
    if (!InitializeGraphicsDevice(device.Get(), &mode, nullptr)) {
        state.SkipWithError("initialisation failed");
        return nullptr;
    }
    return device.Get();
}

void BM_GetInputLayoutCached(benchmark::State& state)
{
    CBenchDevice device(host::gpu::GpuBackend::Headless, state);
    CGraphicsDevice* const pDevice = Initialised(device, state);
    if (!pDevice) return;
    VertexShaderObject* const pShader = pDevice->GetBuiltInVertexShader();
    const std::uint8_t anFlags[32] = {1, 1};
    if (!GetInputLayout(pShader->m_pSignature, pDevice->GetBuiltInDeclaration(), pShader, anFlags)) {
        state.SkipWithError("no layout");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(
            GetInputLayout(pShader->m_pSignature, pDevice->GetBuiltInDeclaration(), pShader, anFlags));
}
BENCHMARK(BM_GetInputLayoutCached);

void BM_AcquireSharedDeclaration(benchmark::State& state)
{
    CBenchDevice device(host::gpu::GpuBackend::Headless, state);
    CGraphicsDevice* const pDevice = Initialised(device, state);
    if (!pDevice) return;
    // Newer declarations come first in the list: the built-in one is found
    // behind all of them.
    std::vector<VertexDeclaration*> others;
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        VertexDeclarationElement elements[3];
        std::copy(std::begin(kBuiltInElements), std::end(kBuiltInElements), elements);
        elements[2].m_nUsageIndex = static_cast<std::uint8_t>(i + 1);
        others.push_back(AcquireVertexDeclaration(pDevice, elements, 3));
    }
    for (auto _ : state) {
        VertexDeclaration* const pDeclaration = AcquireVertexDeclaration(pDevice, kBuiltInElements, 3);
        benchmark::DoNotOptimize(pDeclaration);
        pDeclaration->Release();
    }
    for (VertexDeclaration* const pDeclaration : others) pDeclaration->Release();
}
BENCHMARK(BM_AcquireSharedDeclaration)->Arg(0)->Arg(63);

void BM_FindConstantLocation(benchmark::State& state)
{
    CBenchDevice device(host::gpu::GpuBackend::Headless, state);
    CGraphicsDevice* const pDevice = Initialised(device, state);
    if (!pDevice) return;
    const VertexShaderObject* const pShader = pDevice->GetBuiltInVertexShader();
    for (auto _ : state) benchmark::DoNotOptimize(pShader->FindConstantLocation("vexaColorScale"));
}
BENCHMARK(BM_FindConstantLocation);

void BM_CreatePixelShader(benchmark::State& state)
{
    CBenchDevice device(host::gpu::GpuBackend::Headless, state);
    CGraphicsDevice* const pDevice = Initialised(device, state);
    if (!pDevice) return;
    const std::span<const std::uint8_t> code = BuiltInPixelShaderCode(3);
    for (auto _ : state) {
        PixelShaderObject* const pShader = CreatePixelShader(pDevice, code);
        if (!pShader) {
            state.SkipWithError("creation failed");
            break;
        }
        pShader->Release();
    }
}
BENCHMARK(BM_CreatePixelShader)->Unit(benchmark::kMicrosecond);

} // namespace
