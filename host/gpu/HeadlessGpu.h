#pragma once
// What the headless back-end shows beyond the device interface: the record
// of every call with its result, and the bytes it keeps for each resource.
#include "host/gpu/GpuDevice.h"

#include <cstdint>
#include <vector>

namespace host::gpu {

enum class GpuCall : std::uint32_t {
    CreateBuffer, CreateTexture, CreateView, CreateSampler, CreateQuery, CreateSwapChain,
    CreateShader, CreateInputLayout, CreateBlendState, CreateDepthStencilState, CreateRasterizerState,
    Draw, DrawIndexed, DrawInstanced, DrawIndexedInstanced, DrawInstancedIndirect, DrawIndexedInstancedIndirect,
    DrawAuto,
    Dispatch, Begin, End, GetData, BeginEvent, EndEvent, SetMarker,
    CheckFormatSupport, CheckMultisampleQualityLevels,
    Map, Unmap, CopyResource, CopySubresourceRegion, UpdateSubresource, ResolveSubresource,
    ClearRenderTargetView, ClearDepthStencilView, ClearUnorderedAccessView, Flush,
    GetBuffer, ResizeBuffers, ResizeTarget, SetFullscreenState, Present,
};

struct GpuCallRecord {
    GpuCall call;
    Result result;
    // Draws and dispatches: every object bound when it ran, by UniqueId, in
    // the order of BoundObjectIds (GpuPipeline.h).
    std::vector<std::uint64_t> objects;
};

// The calls a headless device has seen, oldest first; null for a device of
// another back-end.
const std::vector<GpuCallRecord>* HeadlessCallRecord(IGpuDevice* device);
// The bytes a headless device keeps for a subresource (every sample of it,
// one after the other, in the packed layout of GpuRules.h's LayoutOf); null
// for another back-end or a bad index. For buffers the subresource is 0.
std::uint8_t* HeadlessSubresourceBytes(CGpuResource* resource, std::uint32_t subresource);

}  // namespace host::gpu
