#include "host/InputDevices.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

namespace {

using namespace host;

TEST(InputKeyCodes, UsagesGoBackToTheCodesAPcKeyboardSends)
{
    struct Case {
        std::uint32_t usage;
        std::uint8_t code;
    };
    const Case cases[] = {
        {0x04, 30},  // A
        {0x1D, 44},  // Z
        {0x1E, 2},   // 1
        {0x27, 11},  // 0
        {0x28, 28},  // Return
        {0x29, 1},   // Escape
        {0x31, 43},  // backslash
        {0x32, 43},  // non-US '#', the same key position
        {0x44, 87},  // F11
        {0x52, 200}, // up arrow (extended)
        {0x58, 156}, // keypad Enter (extended)
        {0x5F, 71},  // keypad 7
        {0x87, 115}, // Japanese ro
        {0x89, 125}, // Japanese yen
        {0xE0, 29},  // left control
        {0xE4, 157}, // right control (extended)
        {0xE7, 220}, // right Windows
        {0x00, 0},   // no key
        {0x66, 0},   // power: no key code
        {0xFF, 0},   // the last usage of the page
        {0x100, 0},  // beyond the usage page
    };
    for (const Case& c : cases) EXPECT_EQ(DirectInputCodeFromUsage(c.usage), c.code) << std::hex << c.usage;
}

TEST(InputKeyCodes, ProductIdentifierStartsWithProductAndVendor)
{
    EXPECT_EQ(MakeProductGuid(0x054C, 0x05C4).GetFirstWord(), 0x05C4054Cu);
    EXPECT_EQ(MakeProductGuid(0x0583, 0xA021).GetFirstWord(), 0xA0210583u);
}

// The SDL backend under the dummy drivers the test main selects.
class SdlInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        m_pSystem = CreateInputSystem();
        ASSERT_NE(m_pSystem, nullptr) << SDL_GetError();
    }
    void TearDown() override
    {
        if (m_pSystem) m_pSystem->Release();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    IInputDevice* Open(EInputDeviceClass deviceClass, EInputDataFormat format)
    {
        SInputDeviceInfo info;
        if (m_pSystem->EnumerateDevices(deviceClass, &info, 1) != 1) return nullptr;
        IInputDevice* const pDevice = m_pSystem->CreateDevice(info.m_instance);
        if (!pDevice) return nullptr;
        SInputDeviceCaps caps;
        EXPECT_TRUE(InputSucceeded(pDevice->GetCapabilities(caps)));
        EXPECT_EQ(pDevice->SetDataFormat(format), kInputOk);
        return pDevice;
    }

    static void PushKey(SDL_EventType type, SDL_Scancode scancode, bool bRepeat = false)
    {
        SDL_Event event{};
        event.type = type;
        event.key.keysym.scancode = scancode;
        event.key.repeat = bRepeat ? 1 : 0;
        SDL_PushEvent(&event);
    }

    static std::vector<SKeyEvent> ReadKeys(IInputDevice& device, std::uint32_t nMax = 62)
    {
        std::vector<SKeyEvent> events(nMax);
        std::uint32_t nCount = nMax;
        EXPECT_EQ(device.GetKeyEvents(events.data(), nCount), kInputOk);
        events.resize(nCount);
        return events;
    }

    IInputSystem* m_pSystem = nullptr;
};

TEST_F(SdlInputTest, EnumeratesOneKeyboardAndOneMouse)
{
    SInputDeviceInfo aInfo[4];
    ASSERT_EQ(m_pSystem->EnumerateDevices(EInputDeviceClass::kKeyboard, aInfo, 4), 1);
    EXPECT_EQ(aInfo[0].m_nType, kInputDeviceTypeKeyboard);
    EXPECT_EQ(aInfo[0].m_nSubtype, kKeyboardSubtypeStandard); // the dummy driver's keymap is the US one
    ASSERT_EQ(m_pSystem->EnumerateDevices(EInputDeviceClass::kPointer, aInfo, 4), 1);
    EXPECT_EQ(aInfo[0].m_nType, kInputDeviceTypeMouse);
    // Whatever pads the machine has, enumeration stays within the array.
    EXPECT_LE(m_pSystem->EnumerateDevices(EInputDeviceClass::kGameController, aInfo, 4), 4);
    EXPECT_EQ(m_pSystem->EnumerateDevices(EInputDeviceClass::kKeyboard, aInfo, 0), 0);
}

TEST_F(SdlInputTest, UnknownInstanceDoesNotOpen)
{
    SInputDeviceGuid unknown;
    unknown.m_abBytes[0] = 'J';
    unknown.m_abBytes[1] = 0x7F; // no joystick has this instance id
    EXPECT_EQ(m_pSystem->CreateDevice(unknown), nullptr);
    EXPECT_EQ(m_pSystem->CreateDevice(SInputDeviceGuid{}), nullptr);
}

TEST_F(SdlInputTest, KeyboardBuffersPressesAndReleasesAsKeyCodes)
{
    IInputDevice* const pKeyboard = Open(EInputDeviceClass::kKeyboard, EInputDataFormat::kKeyboard);
    ASSERT_NE(pKeyboard, nullptr);
    EXPECT_EQ(pKeyboard->SetBufferSize(62), kInputOk);

    std::uint32_t nCount = 1;
    SKeyEvent event;
    EXPECT_EQ(pKeyboard->GetKeyEvents(&event, nCount), kInputErrorNotAcquired);
    EXPECT_EQ(nCount, 0u);
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_B); // before acquisition: not seen

    EXPECT_EQ(pKeyboard->Acquire(), kInputOk);
    EXPECT_EQ(pKeyboard->Acquire(), kInputNoEffect);
    EXPECT_EQ(pKeyboard->Poll(), kInputNoEffect);
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_A);
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_A, true); // the system's own repeat is not a press
    PushKey(SDL_KEYUP, SDL_SCANCODE_A);
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_UP);
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_AUDIONEXT); // no key code

    const std::vector<SKeyEvent> events = ReadKeys(*pKeyboard);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].m_nCode, 30u);
    EXPECT_EQ(events[0].m_nData, 0x80u);
    EXPECT_EQ(events[1].m_nCode, 30u);
    EXPECT_EQ(events[1].m_nData, 0u);
    EXPECT_EQ(events[2].m_nCode, 200u);
    EXPECT_LT(events[0].m_nSequence, events[1].m_nSequence);
    EXPECT_TRUE(ReadKeys(*pKeyboard).empty());

    EXPECT_EQ(pKeyboard->Unacquire(), kInputOk);
    pKeyboard->Release();
}

TEST_F(SdlInputTest, KeyboardDropsEventsBeyondItsBuffer)
{
    IInputDevice* const pKeyboard = Open(EInputDeviceClass::kKeyboard, EInputDataFormat::kKeyboard);
    ASSERT_NE(pKeyboard, nullptr);
    EXPECT_EQ(pKeyboard->SetBufferSize(2), kInputOk);
    ASSERT_EQ(pKeyboard->Acquire(), kInputOk);
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_Q);
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_W);
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_E);
    const std::vector<SKeyEvent> events = ReadKeys(*pKeyboard, 8);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].m_nCode, 16u);
    EXPECT_EQ(events[1].m_nCode, 17u);
    pKeyboard->Release(); // while acquired
}

TEST_F(SdlInputTest, MouseSumsMovementsBetweenReadsAndKeepsButtons)
{
    IInputDevice* const pMouse = Open(EInputDeviceClass::kPointer, EInputDataFormat::kMouse);
    ASSERT_NE(pMouse, nullptr);
    EXPECT_EQ(pMouse->SetDataFormat(EInputDataFormat::kKeyboard), kInputErrorInvalidParam);
    SMouseState state;
    EXPECT_EQ(pMouse->GetMouseState(state), kInputErrorNotAcquired);
    ASSERT_EQ(pMouse->Acquire(), kInputOk);

    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.xrel = 5;
    event.motion.yrel = -3;
    SDL_PushEvent(&event);
    SDL_PushEvent(&event);
    event = {};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = 1;
    SDL_PushEvent(&event);
    event = {};
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.button = SDL_BUTTON_RIGHT;
    SDL_PushEvent(&event);

    ASSERT_EQ(pMouse->GetMouseState(state), kInputOk);
    EXPECT_EQ(state.m_nX, 10);
    EXPECT_EQ(state.m_nY, -6);
    EXPECT_EQ(state.m_nZ, 120);
    EXPECT_EQ(state.m_abButtons[0], 0);
    EXPECT_EQ(state.m_abButtons[1], 0x80);

    ASSERT_EQ(pMouse->GetMouseState(state), kInputOk);
    EXPECT_EQ(state.m_nX, 0);
    EXPECT_EQ(state.m_nZ, 0);
    EXPECT_EQ(state.m_abButtons[1], 0x80);
    pMouse->Release();
}

TEST(SdlPadService, RefusesUserIndicesBeyondFour)
{
    SPadServiceState state;
    EXPECT_EQ(GetPadService()->GetState(4, state), kPadServiceBadArguments);
    EXPECT_EQ(GetPadService()->SetState(4, 0, 0), kPadServiceBadArguments);
    const std::uint32_t nResult = GetPadService()->GetState(0, state);
    EXPECT_TRUE(nResult == kPadServiceSuccess || nResult == kPadServiceNotConnected) << nResult;
}

} // namespace
