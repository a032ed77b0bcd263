#include "engine/gfx/device/GraphicsDevice.h"

#include "host/gpu/GpuPipeline.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace gfxtest {
namespace {

using host::gpu::CGpuBuffer;
using host::gpu::CGpuContextBase;
using host::gpu::CGpuSampler;
using host::gpu::CGpuView;
using host::gpu::GpuRef;
using host::gpu::Result;

// What one row of the table binds, read back from the context's bindings.
enum class ERow { kShaderResources, kSamplers, kConstantBuffers };

// A headless device with one object of each bound kind to spare.
class StageBindingTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host::gpu::GpuDeviceSettings settings;
        settings.backend = host::gpu::GpuBackend::Headless;
        ASSERT_EQ(host::gpu::CreateGpuDevice(settings, &m_gpu), Result::Ok);
        m_pContext = static_cast<CGpuContextBase*>(m_gpu->ImmediateContext());

        host::gpu::TextureDesc texture;
        texture.width = texture.height = 4;
        texture.format = host::gpu::Format::R8G8B8A8_Unorm;
        texture.bindFlags = host::gpu::kBindShaderResource;
        for (int i = 0; i < 2; ++i) {
            GpuRef<host::gpu::CGpuTexture> made;
            ASSERT_EQ(m_gpu->CreateTexture(texture, nullptr, &made), Result::Ok);
            ASSERT_EQ(m_gpu->CreateView(host::gpu::ViewKind::ShaderResource, made.Get(), nullptr, &m_views[i]),
                      Result::Ok);
            host::gpu::SamplerDesc sampler;
            sampler.maxAnisotropy = 1;
            ASSERT_EQ(m_gpu->CreateSampler(sampler, &m_samplers[i]), Result::Ok);
            host::gpu::BufferDesc buffer;
            buffer.byteWidth = 256;
            buffer.bindFlags = host::gpu::kBindConstantBuffer;
            ASSERT_EQ(m_gpu->CreateBuffer(buffer, nullptr, &m_buffers[i]), Result::Ok);
        }
    }
    // The bindings hold references that would keep the device alive.
    void TearDown() override
    {
        if (m_pContext) m_pContext->ClearState();
    }

    // Binds two objects of the row at nFirst through the table's function
    // for the stage (null entries unbind).
    Result Bind(ERow eRow, std::uint32_t nStage, std::uint32_t nFirst, std::uint32_t nCount, bool bNull = false)
    {
        const vexa::StageBindingTable& table = vexa::GetStageBindingTable();
        switch (eRow) {
        case ERow::kShaderResources: {
            CGpuView* const apViews[2] = {bNull ? nullptr : m_views[0].Get(), bNull ? nullptr : m_views[1].Get()};
            return table.m_apfnShaderResources[nStage](m_pContext, nFirst, nCount, apViews);
        }
        case ERow::kSamplers: {
            CGpuSampler* const apSamplers[2] = {bNull ? nullptr : m_samplers[0].Get(),
                                                bNull ? nullptr : m_samplers[1].Get()};
            return table.m_apfnSamplers[nStage](m_pContext, nFirst, nCount, apSamplers);
        }
        case ERow::kConstantBuffers: {
            CGpuBuffer* const apBuffers[2] = {bNull ? nullptr : m_buffers[0].Get(),
                                              bNull ? nullptr : m_buffers[1].Get()};
            return table.m_apfnConstantBuffers[nStage](m_pContext, nFirst, nCount, apBuffers);
        }
        }
        return Result::InvalidArg;
    }

    // The objects bound in a row of a stage, slot by slot (null: empty).
    std::vector<const void*> Bound(ERow eRow, std::uint32_t nStage) const
    {
        const host::gpu::StageBindings& stage = m_pContext->Bindings().stages[nStage];
        std::vector<const void*> bound;
        switch (eRow) {
        case ERow::kShaderResources:
            for (const GpuRef<CGpuView>& view : stage.resources) bound.push_back(view.Get());
            break;
        case ERow::kSamplers:
            for (const GpuRef<CGpuSampler>& sampler : stage.samplers) bound.push_back(sampler.Get());
            break;
        case ERow::kConstantBuffers:
            for (const GpuRef<CGpuBuffer>& buffer : stage.constantBuffers) bound.push_back(buffer.Get());
            break;
        }
        return bound;
    }
    const void* Object(ERow eRow, int i) const
    {
        switch (eRow) {
        case ERow::kShaderResources: return m_views[i].Get();
        case ERow::kSamplers: return m_samplers[i].Get();
        case ERow::kConstantBuffers: return m_buffers[i].Get();
        }
        return nullptr;
    }

    GpuRef<host::gpu::IGpuDevice> m_gpu;
    CGpuContextBase* m_pContext = nullptr;
    GpuRef<CGpuView> m_views[2];
    GpuRef<CGpuSampler> m_samplers[2];
    GpuRef<CGpuBuffer> m_buffers[2];
};

struct RowCase {
    ERow m_eRow;
    const char* m_pszName;
    std::uint32_t m_nSlots; // the slots of the row in each stage
};
constexpr RowCase kRows[] = {
    {ERow::kShaderResources, "shader resources", 128},
    {ERow::kSamplers, "samplers", 16},
    {ERow::kConstantBuffers, "constant buffers", 14},
};

// Every one of the 18 entries binds its own row of its own stage, at the
// slots asked for, and touches no other stage or row.
TEST_F(StageBindingTableTest, EachEntryBindsItsRowOfItsStageOnly)
{
    for (const RowCase& row : kRows) {
        for (std::uint32_t nStage = 0; nStage < vexa::kShaderStageCount; ++nStage) {
            SCOPED_TRACE(testing::Message() << row.m_pszName << ", stage " << nStage);
            m_pContext->ClearState();
            ASSERT_EQ(Bind(row.m_eRow, nStage, 3, 2), Result::Ok);
            for (const RowCase& other : kRows) {
                for (std::uint32_t nOther = 0; nOther < vexa::kShaderStageCount; ++nOther) {
                    std::vector<const void*> expected(other.m_nSlots, nullptr);
                    if (other.m_eRow == row.m_eRow && nOther == nStage) {
                        expected[3] = Object(row.m_eRow, 0);
                        expected[4] = Object(row.m_eRow, 1);
                    }
                    EXPECT_EQ(Bound(other.m_eRow, nOther), expected) << other.m_pszName << ", stage " << nOther;
                }
            }
        }
    }
}

// The last slots of a row take a binding; one past them is refused and
// leaves what was bound; null entries empty their slots.
TEST_F(StageBindingTableTest, SlotRangesAreCheckedAndNullUnbinds)
{
    for (const RowCase& row : kRows) {
        for (std::uint32_t nStage = 0; nStage < vexa::kShaderStageCount; ++nStage) {
            SCOPED_TRACE(testing::Message() << row.m_pszName << ", stage " << nStage);
            m_pContext->ClearState();
            const std::uint32_t nLast = row.m_nSlots - 2;
            ASSERT_EQ(Bind(row.m_eRow, nStage, nLast, 2), Result::Ok);
            const std::vector<const void*> bound = Bound(row.m_eRow, nStage);
            EXPECT_EQ(bound[nLast], Object(row.m_eRow, 0));
            EXPECT_EQ(bound[nLast + 1], Object(row.m_eRow, 1));

            EXPECT_EQ(Bind(row.m_eRow, nStage, nLast + 1, 2), Result::InvalidArg);
            EXPECT_EQ(Bind(row.m_eRow, nStage, row.m_nSlots, 1), Result::InvalidArg);
            EXPECT_EQ(Bind(row.m_eRow, nStage, 0xFFFFFFFFu, 2), Result::InvalidArg); // no wrap past the end
            EXPECT_EQ(Bound(row.m_eRow, nStage), bound);

            ASSERT_EQ(Bind(row.m_eRow, nStage, nLast, 1, true), Result::Ok);
            const std::vector<const void*> after = Bound(row.m_eRow, nStage);
            EXPECT_EQ(after[nLast], nullptr);
            EXPECT_EQ(after[nLast + 1], Object(row.m_eRow, 1));
        }
    }
}

} // namespace
} // namespace gfxtest
