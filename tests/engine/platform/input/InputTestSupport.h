#pragma once
// A fixture for tests of input devices and of the state built from them: an
// engine context for the devices' memory, a scripted device service and pad
// service, and holders that release devices at the end of a test.

#include "engine/platform/context/EngineContext.h"
#include "engine/platform/input/GamePad.h"
#include "engine/platform/input/Keyboard.h"
#include "engine/platform/input/Mouse.h"
#include "tests/engine/platform/context/ContextTestSupport.h"
#include "tests/support/FakeInput.h"

#include <gtest/gtest.h>

#include <memory>

namespace inputtest {

struct SReleaseDevice {
    void operator()(vexa::CInputDevice* pDevice) const { vexa::ReleaseLocked(pDevice); }
};
template <class T> using DeviceRef = std::unique_ptr<T, SReleaseDevice>;

class CInputDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pContext = vexa::AcquireEngineContext(&m_allocator, &contexttest::kNoFileService);
        ASSERT_NE(m_pContext, nullptr);
        m_nContextBlocks = m_allocator.GetUsedBlockCount();
    }
    void TearDown() override
    {
        for (const auto kind : {vexa::EInputDeviceKind::kGamePad, vexa::EInputDeviceKind::kMouse,
                                vexa::EInputDeviceKind::kKeyboard})
            EXPECT_EQ(vexa::GetInputDeviceCount(kind), 0) << "a device was not released";
        EXPECT_EQ(m_allocator.GetUsedBlockCount(), m_nContextBlocks) << "a device's memory was not returned";
        EXPECT_EQ(m_system.CountOpen(), 0) << "a platform device was left open";
        vexa::ReleaseLocked(m_pContext);
    }

    // Devices through the scripted device service.
    vexa::SInputDeviceSetup DeviceSetup() { return {&m_nWindow, &m_system, 0x15, nullptr}; }
    // Pads through the scripted pad service.
    vexa::SInputDeviceSetup PadServiceSetup() { return {nullptr, nullptr, 0, &m_padService}; }

    DeviceRef<vexa::GamePad> CreatePad(const vexa::SInputDeviceSetup& setup)
    {
        return DeviceRef<vexa::GamePad>(vexa::CreateGamePad(setup));
    }
    DeviceRef<vexa::Keyboard> CreateKeyboard(std::uint32_t nLockState = 0)
    {
        return DeviceRef<vexa::Keyboard>(vexa::CreateKeyboard(nLockState, DeviceSetup()));
    }
    DeviceRef<vexa::Mouse> CreateMouse(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h)
    {
        return DeviceRef<vexa::Mouse>(vexa::CreateMouse(x, y, w, h, DeviceSetup()));
    }

    contexttest::CTestAllocator m_allocator;
    vexa::EngineContext* m_pContext = nullptr;
    std::int64_t m_nContextBlocks = 0;
    int m_nWindow = 0; // stands for the window handle
    testsupport::CFakeInputSystem m_system;
    testsupport::CFakePadService m_padService;
};

} // namespace inputtest
