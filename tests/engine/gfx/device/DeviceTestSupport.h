#pragma once
// A graphics device for tests: an engine context on a region allocator, the
// device on a counting allocator (so leaks show), a GPU device with
// scripted failures over the headless back-end whose calls the test can
// read, and an error sink that records every result code.

#include "engine/gfx/device/GraphicsDevice.h"
#include "engine/platform/context/EngineContext.h"
#include "host/gpu/HeadlessGpu.h"
#include "tests/engine/gfx/device/FaultingGpuDevice.h"
#include "tests/engine/platform/context/ContextTestSupport.h"
#include "tests/support/CountingAllocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace gfxtest {

class CRecordingErrorSink final : public vexa::DeviceErrorSink {
public:
    void ReportError(const std::int32_t* pResult) override { m_codes.push_back(*pResult); }
    std::vector<std::int32_t> m_codes;
};

class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pContext = vexa::AcquireEngineContext(&m_contextAllocator, &contexttest::kNoFileService);
        ASSERT_NE(m_pContext, nullptr);
        m_settings.m_pErrorSink = &m_sink;
        m_settings.m_pfnCreateGpu = CreateFaultingGpu;
    }
    void TearDown() override
    {
        while (vexa::CGraphicsDevice* const pDevice = vexa::GetGraphicsDevice()) vexa::ReleaseLocked(pDevice);
        EXPECT_EQ(m_allocator.GetLiveBlocks(), 0) << "the device left memory behind";
        vexa::ReleaseLocked(m_pContext);
    }

    vexa::CGraphicsDevice* Create() { return vexa::CreateGraphicsDevice(&m_settings, &m_allocator); }
    // A device initialised for a 320 x 180 mode; fails the test when it cannot.
    vexa::CGraphicsDevice* CreateInitialised()
    {
        vexa::CGraphicsDevice* const pDevice = Create();
        if (!pDevice) return nullptr;
        m_mode.m_nWidth = m_mode.m_nRequestedWidth = 320;
        m_mode.m_nHeight = m_mode.m_nRequestedHeight = 180;
        if (!vexa::InitializeGraphicsDevice(pDevice, &m_mode, nullptr)) {
            ADD_FAILURE() << "initialisation failed";
            return nullptr;
        }
        return pDevice;
    }

    // The calls the headless device under the last device made has seen,
    // and those since the last look.
    const std::vector<host::gpu::GpuCallRecord>& Calls() const
    {
        return *host::gpu::HeadlessCallRecord(LastFaultingDevice()->Inner());
    }
    std::vector<host::gpu::GpuCall> NewCalls()
    {
        std::vector<host::gpu::GpuCall> calls;
        for (std::size_t i = m_nFirstCall; i < Calls().size(); ++i) calls.push_back(Calls()[i].call);
        m_nFirstCall = Calls().size();
        return calls;
    }

    contexttest::CTestAllocator m_contextAllocator;
    vexa::EngineContext* m_pContext = nullptr;
    testsupport::CCountingAllocator m_allocator;
    CRecordingErrorSink m_sink;
    vexa::GraphicsDeviceSettings m_settings;
    vexa::DisplayMode m_mode;
    std::size_t m_nFirstCall = 0;
};

} // namespace gfxtest
