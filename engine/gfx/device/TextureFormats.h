#pragma once
// The engine's texture format codes (0-124; 125 means none) and the GPU
// formats each stands for: the resource format (typeless where views of two
// readings are made), the shader view format and its sRGB reading, the
// render-target or depth-stencil view format and its sRGB reading, and the
// bits per pixel the memory counters and staging pointers use.

#include "host/gpu/GpuTypes.h"

#include <cstdint>

namespace vexa {

inline constexpr std::uint32_t kTextureFormatCount = 125;
inline constexpr std::uint32_t kTextureFormatNone = 125;

struct STextureFormatInfo {
    host::gpu::Format m_eResource = host::gpu::Format::Unknown;
    host::gpu::Format m_eShaderView = host::gpu::Format::Unknown;
    host::gpu::Format m_eShaderViewSrgb = host::gpu::Format::Unknown;
    host::gpu::Format m_eTargetView = host::gpu::Format::Unknown;
    host::gpu::Format m_eTargetViewSrgb = host::gpu::Format::Unknown;
    std::uint32_t m_nBitsPerPixel = 0;
};

// The row of a code; a code without GPU formats (or out of range) has
// Unknown everywhere and its bits (0 out of range).
const STextureFormatInfo& GetTextureFormatInfo(std::uint32_t nCode);
std::uint32_t GetTextureFormatBits(std::uint32_t nCode);
// The depth formats: they get depth-stencil views where the others get
// render-target views.
bool IsDepthTextureFormat(std::uint32_t nCode);
// The shader view or target view format of a view set (0 linear, 1 sRGB).
host::gpu::Format GetShaderViewFormat(std::uint32_t nCode, std::uint32_t nViewSet);
host::gpu::Format GetTargetViewFormat(std::uint32_t nCode, std::uint32_t nViewSet);

} // namespace vexa
