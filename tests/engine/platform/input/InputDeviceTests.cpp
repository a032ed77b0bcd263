#include "engine/platform/input/InputDevice.h"
#include "tests/engine/platform/input/InputTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace vexa;
using inputtest::CInputDeviceTest;
using inputtest::DeviceRef;

namespace {

using InputDeviceListTest = CInputDeviceTest;

TEST_F(InputDeviceListTest, SixteenDevicesOfAKindWithTheLowestFreeSlot)
{
    for (int i = 0; i < 17; ++i) m_system.AddPad(0x1000, static_cast<std::uint16_t>(i));
    m_system.AddKeyboard(host::kKeyboardSubtypeStandard);

    std::vector<DeviceRef<GamePad>> pads;
    for (int i = 0; i < 16; ++i) {
        pads.push_back(CreatePad(DeviceSetup()));
        ASSERT_NE(pads.back(), nullptr) << i;
        EXPECT_EQ(pads.back()->GetSlot(), i);
    }
    EXPECT_EQ(GetInputDeviceCount(EInputDeviceKind::kGamePad), 16);
    EXPECT_EQ(CreatePad(DeviceSetup()), nullptr) << "a 17th pad";
    EXPECT_EQ(m_system.CountOpen(), 16) << "the 17th pad was not even opened";

    DeviceRef<Keyboard> keyboard = CreateKeyboard();
    ASSERT_NE(keyboard, nullptr) << "each kind has its own list";
    EXPECT_EQ(keyboard->GetSlot(), 0);

    pads[5].reset();
    EXPECT_EQ(GetInputDeviceCount(EInputDeviceKind::kGamePad), 15);
    DeviceRef<GamePad> again = CreatePad(DeviceSetup());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetSlot(), 5);
}

TEST_F(InputDeviceListTest, LastReleaseClosesTheDeviceAndReturnsItsMemory)
{
    testsupport::CFakeInputDevice& device = m_system.AddMouse();
    const std::int64_t nBlocks = m_allocator.GetUsedBlockCount();
    Mouse* const pMouse = vexa::CreateMouse(0, 0, 10, 10, DeviceSetup());
    ASSERT_NE(pMouse, nullptr);
    EXPECT_EQ(m_allocator.GetUsedBlockCount(), nBlocks + 1);
    EXPECT_EQ(m_allocator.GetUsedSizeByTag(kTagDeviceBuffers) > 0, true);

    AddRefLocked(pMouse);
    EXPECT_EQ(ReleaseLocked(pMouse), 1);
    EXPECT_TRUE(device.m_bOpen);
    EXPECT_EQ(ReleaseLocked(pMouse), 0);
    EXPECT_FALSE(device.m_bOpen);
    EXPECT_FALSE(device.m_bAcquired);
    EXPECT_EQ(GetInputDeviceCount(EInputDeviceKind::kMouse), 0);
    EXPECT_EQ(m_allocator.GetUsedBlockCount(), nBlocks);
}

TEST_F(InputDeviceListTest, NoMemoryNoDevice)
{
    m_system.AddPad(1, 2);
    m_system.AddKeyboard(host::kKeyboardSubtypeStandard);
    m_system.AddMouse();
    m_padService.m_abConnected[0] = true;
    m_allocator.FailAfter(0);
    EXPECT_EQ(CreatePad(DeviceSetup()), nullptr);
    EXPECT_EQ(CreatePad(PadServiceSetup()), nullptr);
    EXPECT_EQ(CreateKeyboard(), nullptr);
    EXPECT_EQ(CreateMouse(0, 0, 1, 1), nullptr);
    EXPECT_EQ(m_system.CountOpen(), 0) << "every opened device was closed again";
    m_allocator.FailAfter(-1);

    // A pad of the pad service gives its user index back when it fails.
    DeviceRef<GamePad> pad = CreatePad(PadServiceSetup());
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->GetUserIndex(), 0);
}

TEST_F(InputDeviceListTest, KeyboardsAndMiceNeedTheDeviceService)
{
    m_system.AddKeyboard(host::kKeyboardSubtypeStandard);
    m_system.AddMouse();
    EXPECT_EQ(vexa::CreateKeyboard(0, PadServiceSetup()), nullptr);
    EXPECT_EQ(vexa::CreateMouse(0, 0, 1, 1, PadServiceSetup()), nullptr);
    testsupport::CFakeInputSystem empty;
    EXPECT_EQ(vexa::CreateKeyboard(0, {nullptr, &empty, 0, nullptr}), nullptr);
    EXPECT_EQ(vexa::CreateGamePad({nullptr, &empty, 0, nullptr}), nullptr);
}

TEST(InputDeviceWithoutContext, NothingIsCreated)
{
    ASSERT_EQ(GetEngineContext(), nullptr);
    testsupport::CFakeInputSystem system;
    testsupport::CFakeInputDevice& keys = system.AddKeyboard(host::kKeyboardSubtypeStandard);
    EXPECT_EQ(vexa::CreateKeyboard(0, {nullptr, &system, 0, nullptr}), nullptr);
    EXPECT_FALSE(keys.m_bOpen);
}

} // namespace
