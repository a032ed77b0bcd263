// A vertex program with a constant buffer at b2, a texture at t0 and a
// sampler at s0, compiled to SPIR-V with the GPU layer's binding shifts:
//   glslangValidator -D -V -S vert -e main -fhlsl_functionality1
//     --shift-UBO-binding 0 --shift-sampler-binding 16
//     --shift-UAV-binding 32 --shift-texture-binding 48
cbuffer Material : register(b2)
{
    float4 cDiff;
    float cPad;
    float4 cArr[3];
};
Texture2D tex : register(t0);
SamplerState smp : register(s0);

struct VertexOut
{
    float4 pos : SV_Position;
    float4 col : COLOR0;
};

VertexOut main(float3 pos : POSITION, float4 col : COLOR0, float2 uv : TEXCOORD3)
{
    VertexOut o;
    o.pos = float4(pos, 1) * cDiff + cArr[2] + cPad;
    o.col = tex.SampleLevel(smp, uv, 0) * col;
    return o;
}
