#pragma once
// A device test run in both replay modes (the parameter: true replays on
// the immediate context, false on the render thread), with a recycling
// allocator for tests that make a new object where a freed one was.

#include "engine/gfx/device/DisplayListSegments.h"
#include "engine/gfx/device/GraphicsDevice.h"
#include "tests/engine/gfx/device/DeviceTestSupport.h"
#include "tests/engine/gfx/device/RecyclingAllocator.h"

#include <gtest/gtest.h>

namespace gfxtest {

class ReplayModeDeviceTest : public DeviceTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        m_settings.m_presentation.m_displayLists.m_nImmediateReplay = GetParam() ? 1 : 0;
        m_settings.m_nMultithreadProtection = GetParam() ? 1 : 0;
    }
    void TearDown() override
    {
        DeviceTest::TearDown();
        EXPECT_EQ(m_recycling.GetLiveBlocks(), 0) << "the device left memory behind";
    }

    // The device over the given allocator, initialised for 320 x 180, its
    // display lists in the mode of the parameter.
    void CreateDevice(vexa::IMemoryAllocator* pAllocator)
    {
        m_pDevice = vexa::CreateGraphicsDevice(&m_settings, pAllocator);
        ASSERT_NE(m_pDevice, nullptr);
        m_mode.m_nWidth = m_mode.m_nRequestedWidth = 320;
        m_mode.m_nHeight = m_mode.m_nRequestedHeight = 180;
        ASSERT_TRUE(vexa::InitializeGraphicsDevice(m_pDevice, &m_mode, nullptr));
        ASSERT_NE(m_pDevice->GetSegments(), nullptr);
        ASSERT_EQ(m_pDevice->GetSegments()->IsImmediateReplay(), GetParam());
    }

    CRecyclingAllocator m_recycling;
    vexa::CGraphicsDevice* m_pDevice = nullptr;
};

// The parameter's name in the test names.
inline const char* ReplayModeName(const ::testing::TestParamInfo<bool>& info)
{
    return info.param ? "Immediate" : "Deferred";
}

} // namespace gfxtest
