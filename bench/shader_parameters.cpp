// Shader parameter upload: a block of 40 parameters of which 5 are dirty,
// bound in the vertex and pixel stages, turned into constant commands. This
// runs per draw, so it should stay well under a microsecond.

#include "engine/gfx/device/ShaderObjects.h"
#include "engine/gfx/device/ShaderParameterBinding.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace vexa;

constexpr std::uint32_t kRows = 40;

struct UploadFixture {
    UploadFixture()
    {
        for (std::uint32_t i = 0; i < kRows; ++i) m_names.push_back("cParam" + std::to_string(i));
        for (std::uint32_t i = 0; i < kRows; ++i) {
            // Every fourth parameter is an array of 8 float4, the others
            // single float4 values.
            const bool bArray = i % 4 == 3;
            m_descriptors.push_back({m_names[i].c_str(), 0x3, kParameterTypeFloat4,
                                     static_cast<std::uint16_t>(bArray ? 8 : 0), 0});
        }
        m_table = {nullptr, 0, kRows, m_descriptors.data()};
        m_memory.resize(ShaderParameterBlockSize(&m_table) / 8 + 2);
        m_pBlock = reinterpret_cast<ShaderParameterBlock*>(m_memory.data());
        InitShaderParameterBlock(m_pBlock, &m_table);
        m_data.resize(kRows * 32, 1.0f);
        std::uint32_t nOffset = 0;
        for (std::uint32_t i = 0; i < kRows; ++i) {
            const std::uint32_t nCount = i % 4 == 3 ? 8 : 1;
            if (nCount > 1)
                AttachParameterDataKind4(m_pBlock, static_cast<std::int32_t>(i), &m_data[i * 32], 128);
            m_locations.push_back(PackConstantLocation(0, nOffset, nCount));
            nOffset += 16 * nCount;
        }
        for (const std::uint32_t nStage : {kParameterStageVertex, kParameterStagePixel}) {
            m_programs[nStage].m_nIdentity = nStage + 1;
            m_programs[nStage].m_nCapacity = kRows;
            std::uint32_t nNext = 0;
            AppendProgramRegisterRecords(&m_programs[nStage], *m_pBlock, nStage,
                                         [&](std::string_view) { return m_locations[nNext++]; });
        }
        BindVertexParameterLocations(m_pBlock, &m_programs[0], 0, false);
        BindPixelParameterLocations(m_pBlock, &m_programs[1], 0, false);
        m_words.resize(4096);
    }

    // Five parameters change: three single values and two array elements.
    void Touch(float f)
    {
        SetVectorConstant(m_pBlock, 0, f, 0.0f, 0.0f, 1.0f);
        SetVectorConstant(m_pBlock, 9, f, 1.0f, 0.0f, 1.0f);
        SetVectorConstant(m_pBlock, 20, f, 2.0f, 0.0f, 1.0f);
        const float v[4] = {f, f, f, f};
        SetVectorConstantArray(m_pBlock, 7, 2, 1, v);
        SetVectorConstantArray(m_pBlock, 31, 0, 1, v);
    }

    std::vector<std::string> m_names;
    std::vector<ShaderParameterDescriptor> m_descriptors;
    ShaderParameterNameTable m_table;
    std::vector<std::uint64_t> m_memory;
    ShaderParameterBlock* m_pBlock = nullptr;
    std::vector<float> m_data;
    std::vector<std::uint32_t> m_locations;
    ProgramRegisterTable m_programs[2];
    std::vector<std::uint32_t> m_words;
};

void BM_UploadFiveDirtyOfForty(benchmark::State& state)
{
    UploadFixture fixture;
    float f = 0.0f;
    for (auto _ : state) {
        fixture.Touch(f += 1.0f);
        ParameterCommandCursor cursor = ParameterCommandCursor::Over(fixture.m_words);
        ShaderParameterBlock* pBlock = fixture.m_pBlock;
        FlushParameterBlock(pBlock, &cursor, pBlock->m_nDirtyMask & pBlock->m_nActiveMask);
        pBlock->m_nDirtyMask = 0;
        benchmark::DoNotOptimize(cursor.m_pNext);
    }
}
BENCHMARK(BM_UploadFiveDirtyOfForty);

void BM_RebindSameProgram(benchmark::State& state)
{
    UploadFixture fixture;
    for (auto _ : state) {
        BindVertexParameterLocations(fixture.m_pBlock, &fixture.m_programs[0], 0, false);
        BindPixelParameterLocations(fixture.m_pBlock, &fixture.m_programs[1], 0, false);
        benchmark::DoNotOptimize(fixture.m_pBlock->m_nDirtyMask);
    }
}
BENCHMARK(BM_RebindSameProgram);

} // namespace
