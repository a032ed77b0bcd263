#pragma once
// Where a program's registers land in the one descriptor set of its stage:
// each register class has a binding range of its own, so that t0 and s0 (or
// b0 and u0) never share a binding. The translation of DXBC programs maps
// their registers here, and SPIR-V programs are compiled from HLSL with
// glslang's per-class shifts set to the same bases:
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

}  // namespace host::gpu
