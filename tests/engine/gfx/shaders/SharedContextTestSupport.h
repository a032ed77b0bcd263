#pragma once
// A shared shader context over a headless device whose command cursor
// records into a word vector, for the view, light and fog constant tests.

#include "engine/gfx/device/GraphicsDevice.h"
#include "engine/gfx/device/ShaderArchive.h"
#include "engine/gfx/device/ShaderParameterBinding.h"
#include "engine/gfx/shaders/ShaderSharedContext.h"
#include "engine/platform/streams/MemoryStream.h"
#include "tests/engine/gfx/device/DeviceTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace gfxtest {

inline std::uint32_t F(float f)
{
    return std::bit_cast<std::uint32_t>(f);
}

// The four floats of an inline row.
inline vexa::SVector4 InlineVector(const vexa::ShaderParameterBlock* pBlock, std::int32_t nRow)
{
    vexa::SVector4 v;
    std::memcpy(&v, pBlock->Entry(static_cast<std::uint32_t>(nRow)).m_anInline, sizeof v);
    return v;
}

inline void ExpectVector(const vexa::SVector4& got, const vexa::SVector4& want, const char* what)
{
    EXPECT_FLOAT_EQ(got.x, want.x) << what;
    EXPECT_FLOAT_EQ(got.y, want.y) << what;
    EXPECT_FLOAT_EQ(got.z, want.z) << what;
    EXPECT_FLOAT_EQ(got.w, want.w) << what;
}

// Reads the bytes of a built archive (header and body); none when the
// loader refuses them.
inline vexa::ShaderArchive* ReadArchiveBytes(const std::vector<std::uint8_t>& bytes,
                                             vexa::IMemoryAllocator* pAllocator)
{
    vexa::CMemoryInputStream stream;
    stream.Open(bytes.data(), 0, bytes.size());
    return vexa::ReadShaderArchive(&stream, pAllocator);
}

class SharedContextFixture : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        m_pDevice = Create();
        ASSERT_NE(m_pDevice, nullptr);
        m_words.assign(1 << 14, 0);
        m_cursor = vexa::ParameterCommandCursor::Over(m_words);
        vexa::AttachDeviceCommandCursor(m_pDevice, &m_cursor);
        m_pContext = vexa::ShaderSharedContext::Acquire(m_pDevice, &m_contextAllocator);
        ASSERT_NE(m_pContext, nullptr);
    }
    void TearDown() override
    {
        while (vexa::ShaderSharedContext* pContext = vexa::ShaderSharedContext::Current())
            vexa::ReleaseLocked(pContext);
        EXPECT_EQ(m_contextAllocator.GetLiveBlocks(), 0);
        vexa::AttachDeviceCommandCursor(m_pDevice, nullptr);
        DeviceTest::TearDown();
    }

    vexa::ShaderParameterBlock* Block(std::uint32_t n) { return m_pContext->GetBlock(n); }
    void ClearAllDirty()
    {
        for (std::uint32_t i = 0; i < vexa::kSharedBlockCount; ++i) {
            Block(i)->m_nDirtyMask = 0;
            vexa::ClearParameterDirtyRanges(Block(i), ~std::uint64_t{0});
        }
    }
    // Binds a lighting row for one stage at a register word with a register
    // limit, as a program that reads it would.
    void BindRow(std::int32_t nRow, std::uint32_t nStage, std::uint32_t nWord, std::uint16_t nLimit)
    {
        vexa::ShaderParameterBlock* const pLighting = Block(vexa::kSharedBlockLighting);
        vexa::ShaderParameterEntry& entry = pLighting->Entry(static_cast<std::uint32_t>(nRow));
        entry.m_anArrayLocation[nStage] = nWord;
        entry.m_anBoundCount[nStage] = nLimit;
        entry.m_nStageFlags |= vexa::ParameterStageFlag(nStage);
        pLighting->m_nActiveMask |= std::uint64_t{1} << nRow;
    }
    // The words recorded since the last call.
    std::vector<std::uint32_t> Recorded()
    {
        std::vector<std::uint32_t> words(m_words.data() + m_nTaken, m_cursor.m_pNext);
        m_nTaken = static_cast<std::size_t>(m_cursor.m_pNext - m_words.data());
        return words;
    }

    testsupport::CCountingAllocator m_contextAllocator;
    vexa::CGraphicsDevice* m_pDevice = nullptr;
    vexa::ShaderSharedContext* m_pContext = nullptr;
    std::vector<std::uint32_t> m_words;
    vexa::ParameterCommandCursor m_cursor;
    std::size_t m_nTaken = 0;
};

} // namespace gfxtest
