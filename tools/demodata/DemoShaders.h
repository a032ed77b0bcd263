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

} // namespace demodata
