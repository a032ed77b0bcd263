#pragma once
// The device's built-in shaders as program bytes (DXBC), written once by
// tools/programs/BuiltInShaders.cpp into BuiltInShaderCode.cpp:
//   - the vertex shader: POSITION (three floats), COLOR, TEXCOORD (two
//     floats) in; "vexaViewport" and "vexaColorScale" (float4 each) in
//     "$Globals"; position xy = position.xy * vexaViewport.xy +
//     vexaViewport.zw, z = position.z, w = 1; colour = COLOR *
//     vexaColorScale; the texture coordinate passed through;
//   - pixel shaders 0-4 and 6-9 (slot 5 has none) over SV_Position, COLOR
//     and TEXCOORD with "tex" at slot 0 and "smp" its sampler; the alpha
//     test discards a pixel when the tested alpha + vATest.x is below 0:
//       0 colour, tested on its alpha
//       1 rgb = tex.rgb * colour.rgb, a = colour.a, tested on colour.a
//       2 as 1 with rgb doubled
//       3 tex * colour, tested on tex.a * colour.a
//       4 2 * tex * colour, tested on that alpha
//       6 slice 0 of a texture array at mip 0
//       7 depth = tex.r at mip 0
//       8 depth = slice 0 of a texture array .r at mip 0
//       9 rgb = tex.rgb to the power "gamma" (exp2 of log2 x gamma), a = tex.a

#include <cstdint>
#include <span>

namespace vexa {

std::span<const std::uint8_t> BuiltInVertexShaderCode();
// Empty for slot 5 and slots from 10.
std::span<const std::uint8_t> BuiltInPixelShaderCode(std::uint32_t nSlot);

} // namespace vexa
