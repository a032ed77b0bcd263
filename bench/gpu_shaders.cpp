// The GPU layer's shader and draw paths:
//   - reflection of a 20 KB DXBC program (a constant buffer of 180
//     variables and a long program), target under 50 us;
//   - a draw with unchanged state on the immediate context (pipeline found
//     without a lookup, descriptors pushed), target under 2 us of CPU on
//     the headless back-end; and on lavapipe, recording only;
//   - the first use of a new pipeline on lavapipe (a new blend state at
//     each draw), to size the pipeline cache.
#include "bench/BenchGpuDevice.h"
#include "host/gpu/GpuDevice.h"
#include "host/gpu/ShaderReflection.h"
#include "tools/datawriters/DxbcWriter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

using namespace host::gpu;
using namespace datawriters;

namespace {

std::vector<std::uint8_t> LargeProgram()
{
    CDxbcWriter w(ShaderStage::Pixel, 5, 0);
    w.Input({"SV_Position", 0, 1, 3, 0, 0xF, 0});
    w.Output({"SV_Target", 0, 64, 3, 0, 0xF, 0});
    DxbcConstantBuffer buffer{"$Globals", 180 * 16, {}};
    for (std::uint32_t i = 0; i < 180; ++i) buffer.variables.push_back({"vParameter" + std::to_string(i), i * 16, 16});
    w.ConstantBuffer(buffer);
    w.BoundResource({"$Globals", 0, 0});
    w.Program().DclConstantBuffer(0, 180).DclOutput(0).DclTemps(1);
    for (std::uint32_t i = 0; i < 100; ++i)
        w.Program().Op(kOpAdd, {Dst(kOperandTemp, 0), Src(kOperandTemp, 0), SrcCb(0, i)});
    w.Program().Op(kOpMov, {Dst(kOperandOutput, 0), Src(kOperandTemp, 0)}).Ret();
    return w.Build();
}

void BM_ReflectDxbc(benchmark::State& state)
{
    const std::vector<std::uint8_t> code = LargeProgram();
    for (auto _ : state) {
        CShaderReflection reflection;
        benchmark::DoNotOptimize(CShaderReflection::Read(code, &reflection, nullptr));
    }
    state.counters["program bytes"] = static_cast<double>(code.size());
}
BENCHMARK(BM_ReflectDxbc);

// A position-only triangle into a 64 x 64 target, bound on the context.
struct Triangle {
    GpuRef<CGpuShader> vertex, pixel;
    GpuRef<CGpuInputLayout> layout;
    GpuRef<CGpuBuffer> vertices;
    GpuRef<CGpuTexture> target;
    GpuRef<CGpuView> view;

    bool Bind(IGpuDevice* device)
    {
        CDxbcWriter vs(ShaderStage::Vertex, 4, 0);
        vs.Input({"POSITION", 0, 0, 3, 0, 0xF, 0xF});
        vs.Output({"SV_Position", 0, 1, 3, 0, 0xF, 0});
        vs.Program().DclInput(0).DclOutputSiv(0, 1).Op(kOpMov, {Dst(kOperandOutput, 0), Src(kOperandInput, 0)}).Ret();
        CDxbcWriter ps(ShaderStage::Pixel, 4, 0);
        ps.Input({"SV_Position", 0, 1, 3, 0, 0xF, 0});
        ps.Output({"SV_Target", 0, 64, 3, 0, 0xF, 0});
        ps.Program().DclOutput(0).Op(kOpMov, {Dst(kOperandOutput, 0), ImmF(1, 0, 0, 1)}).Ret();
        if (Failed(device->CreateShader(ShaderStage::Vertex, vs.Build(), nullptr, &vertex)) ||
            Failed(device->CreateShader(ShaderStage::Pixel, ps.Build(), nullptr, &pixel)))
            return false;
        const InputElementDesc element{"POSITION", 0, Format::R32G32B32A32_Float, 0, 0, false, 0};
        if (Failed(device->CreateInputLayout(&element, 1, vertex.Get(), &layout))) return false;
        const float positions[12] = {-1, -1, 0, 1, 0, 1, 0, 1, 1, -1, 0, 1};
        BufferDesc bufferDesc;
        bufferDesc.byteWidth = sizeof positions;
        bufferDesc.bindFlags = kBindVertexBuffer;
        const SubresourceData data{positions, 0, 0};
        if (Failed(device->CreateBuffer(bufferDesc, &data, &vertices))) return false;
        TextureDesc textureDesc;
        textureDesc.width = textureDesc.height = 64;
        textureDesc.format = Format::R8G8B8A8_Unorm;
        textureDesc.bindFlags = kBindRenderTarget;
        if (Failed(device->CreateTexture(textureDesc, nullptr, &target)) ||
            Failed(device->CreateView(ViewKind::RenderTarget, target.Get(), nullptr, &view)))
            return false;
        IGpuContext* c = device->ImmediateContext();
        c->SetShader(ShaderStage::Vertex, vertex.Get());
        c->SetShader(ShaderStage::Pixel, pixel.Get());
        c->SetInputLayout(layout.Get());
        CGpuBuffer* buffer = vertices.Get();
        const std::uint32_t stride = 16, offset = 0;
        c->SetVertexBuffers(0, 1, &buffer, &stride, &offset);
        c->SetPrimitiveTopology(PrimitiveTopology::TriangleList);
        CGpuView* targetView = view.Get();
        c->SetRenderTargets(1, &targetView, nullptr);
        return true;
    }
};

// A device with the triangle bound on its context, or null (the benchmark
// skipped with the reason).
GpuRef<IGpuDevice> MakeBoundTriangle(GpuBackend backend, benchmark::State& state, Triangle* triangle)
{
    GpuRef<IGpuDevice> device = MakeBenchGpuDevice(backend, state);
    if (device && !triangle->Bind(device.Get())) {
        state.SkipWithError("the triangle could not be made");
        return nullptr;
    }
    return device;
}

void BM_DrawUnchangedState(benchmark::State& state, GpuBackend backend)
{
    Triangle triangle;
    GpuRef<IGpuDevice> device = MakeBoundTriangle(backend, state, &triangle);
    if (!device) return;
    IGpuContext* c = device->ImmediateContext();
    std::uint64_t draws = 0;
    for (auto _ : state) {
        c->Draw(3, 0);
        if (++draws % 1024 == 0) c->Flush();
    }
    c->Flush();
    c->ClearState();
}
BENCHMARK_CAPTURE(BM_DrawUnchangedState, headless, GpuBackend::Headless);
BENCHMARK_CAPTURE(BM_DrawUnchangedState, lavapipe, GpuBackend::Vulkan);

void BM_PipelineFirstUse(benchmark::State& state)
{
    Triangle triangle;
    GpuRef<IGpuDevice> device = MakeBoundTriangle(GpuBackend::Vulkan, state, &triangle);
    if (!device) return;
    IGpuContext* c = device->ImmediateContext();
    for (auto _ : state) {
        BlendDesc desc;   // a state object of its own: a pipeline of its own
        GpuRef<CGpuBlendState> blend;
        device->CreateBlendState(desc, &blend);
        c->SetBlendState(blend.Get(), nullptr, 0xFFFFFFFFu);
        c->Draw(3, 0);
    }
    c->Flush();
    c->ClearState();
    state.counters["pipelines"] = static_cast<double>(device->PipelineCreationCount());
}
BENCHMARK(BM_PipelineFirstUse)->Iterations(64);

}  // namespace
