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

} // namespace demodata
