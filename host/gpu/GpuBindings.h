#pragma once
// Where a program's registers land in the descriptor set of a draw: each
// register class has a binding range of its own, so that t0 and s0 (or b0
// and u0) never share a binding, and each stage has its own block of
// kBindingsPerStage bindings after those of the stages before it, so that
// the vertex program's b0 and the pixel program's b0 may hold different
// buffers (all in one pushed set: Vulkan allows one such set a pipeline).
// The translation of DXBC programs maps their registers here; SPIR-V
// programs are compiled from HLSL with glslang's per-class shifts set to the
// same bases, and their bindings are moved to their stage's block when the
// shader object is made:
//   --shift-UBO-binding 0 --shift-sampler-binding 16
//   --shift-UAV-binding 32 --shift-texture-binding 48
#include <cstdint>

namespace host::gpu {

constexpr std::uint32_t kConstantBufferSlots = 14;   // b0-b13
constexpr std::uint32_t kSamplerSlots = 16;          // s0-s15
constexpr std::uint32_t kUnorderedAccessSlots = 8;   // u0-u7
constexpr std::uint32_t kShaderResourceSlots = 128;  // t0-t127

constexpr std::uint32_t kConstantBufferBindingBase = 0;
constexpr std::uint32_t kSamplerBindingBase = 16;
constexpr std::uint32_t kUnorderedAccessBindingBase = 32;
constexpr std::uint32_t kShaderResourceBindingBase = 48;
constexpr std::uint32_t kBindingsPerStage = kShaderResourceBindingBase + kShaderResourceSlots;
// The first binding of a stage's block (stages numbered vertex 0, hull 1,
// domain 2, geometry 3, pixel 4, compute 5).
constexpr std::uint32_t StageBindingOffset(std::uint32_t stage) { return stage * kBindingsPerStage; }

}  // namespace host::gpu
