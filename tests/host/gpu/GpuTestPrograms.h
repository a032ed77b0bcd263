#pragma once
// Small shader programs for the GPU layer's tests, assembled as DXBC by the
// test writer, and the SPIR-V fixture compiled from tests/data/gpu.
#include "tools/datawriters/DxbcWriter.h"

#include <cstdint>
#include <vector>

namespace gputest {

// vs_4_0: POSITION (float4) and COLOR in v0 and v1, passed to SV_Position
// (o0) and COLOR (o1).
std::vector<std::uint8_t> PassThroughVertexProgram();
// ps_4_0: SV_Position and COLOR in; SV_Target = "vColor", the float4 at
// offset 0 of "$Globals" (b0).
std::vector<std::uint8_t> ConstantColorPixelProgram();
// ps_4_0: SV_Position and COLOR in; SV_Target = the 2D texture "tex" (t0)
// sampled with "smp" (s0) at (u, v).
std::vector<std::uint8_t> SamplingPixelProgram(float u = 0.5f, float v = 0.5f);
// ps_5_0: SV_Position and COLOR in; SV_Target = (1, 0, 0, 1), and 7 stored
// at texel (0, 0) of the R32_UINT 2D UAV "marks" at u1.
std::vector<std::uint8_t> MarkingPixelProgram();
// ps_4_0: SV_Position and COLOR in; SV_Target = element 0 of the float4
// buffer "colors" (t0).
std::vector<std::uint8_t> BufferColorPixelProgram();
// vs_5_0 with the declarations of the SPIR-V fixture: cbuffer "Material" at
// b2 (cDiff float4 at 0, cPad float at 16, cArr float4[3] at 32), texture
// "tex" at t0, sampler "smp" at s0; inputs POSITION, COLOR0, TEXCOORD3.
std::vector<std::uint8_t> MaterialVertexProgram();
// The same program compiled from HLSL by glslang (material_vs.spv).
std::vector<std::uint8_t> MaterialVertexSpirv();
// ps_5_0 with a texture buffer and two constant buffers: "$Globals" of 20
// declared bytes at b0, "Lights" (tbuffer, t1) and "Material" at b2.
std::vector<std::uint8_t> TwoBuffersAndTextureBufferProgram();
// hs_5_0 with 3 output control points (and 4 input ones).
std::vector<std::uint8_t> TriangleHullProgram();
// ds_5_0 reading 4 control points.
std::vector<std::uint8_t> QuadDomainProgram();
// hs_5_0 and ds_5_0 that tessellate a triangle patch of the pass-through
// vertex program's outputs (SV_Position, COLOR) with every factor 2, the
// control points passed through (no control-point phase); the domain
// program places each point by its barycentric location.
std::vector<std::uint8_t> TessellatingHullProgram();
std::vector<std::uint8_t> BarycentricDomainProgram();
// cs_5_0, 8 x 4 x 1 threads, a typed R32_UINT 2D UAV at u0: each thread
// adds its x to the texel at its (x, y), loading and storing it.
std::vector<std::uint8_t> UavComputeProgram();
// gs_5_0 with two outputs on streams 0 and 1 (an OSG5 signature).
std::vector<std::uint8_t> TwoStreamGeometryProgram();

}  // namespace gputest
