#pragma once
// The demo data set's shader archive: a "_S2V" "3000" file with one program
// entry (no options, one variant) whose vertex program passes a position
// through and whose pixel program writes one constant colour, the float4
// parameter "cDiff" of its constant buffer "$Globals" (slot 0, offset 0).
// The programs are DXBC written by the data writers' DXBC writer.

#include <cstdint>
#include <vector>

namespace demodata {

inline constexpr const char* kDemoShaderArchivePath = "0000/demo_shaders.s2v";
inline constexpr const char* kDemoColourParameter = "cDiff";

// Vertex program input: the position in clip space, the first element
// (POSITION, float3 at offset 0) of a vertex; w reads as 1.
std::vector<std::uint8_t> BuildDemoShaderArchive();

// A lit archive of the same form, with one lighting-options record that
// asks for one directional light: its vertex program passes the position
// (POSITION, float3 at offset 0) and a normal (NORMAL, float3 at offset 12)
// through, and its pixel program lights the normal with the first
// directional light of the shared lighting rows:
//   colour = ambLit + litCol[0] * max(0, dot(N, -litDir[0].xyz))
// litDir holding the direction the light shines along. "$Globals" (slot 0)
// holds ambLit at 0, litDir[4] at 16 and litCol[4] at 80.
std::vector<std::uint8_t> BuildDemoLitShaderArchive();

// A textured archive of the same form: its vertex program passes the
// position (POSITION, float3 at offset 0) and a texture coordinate
// (TEXCOORD, float2 at offset 12) through, and its pixel program samples
// the texture of slot "sStage0" (t0 with sampler s0) there and multiplies
// it by the material colour:
//   colour = sample(sStage0, uv) * cDiff
// "$Globals" (slot 0) holds cDiff at 0. One material-source record (value
// 1: the diffuse colour given by the material) and one texture-options
// record of one slot, so that the slot names give "sStage0" slot 0.
inline constexpr const char* kDemoTexturedShaderArchivePath = "0000/demo_textured.s2v";
inline constexpr const char* kDemoTextureSlot = "sStage0";
std::vector<std::uint8_t> BuildDemoTexturedShaderArchive();

} // namespace demodata
