#include "engine/platform/context/EngineLock.h"
#include "engine/platform/input/GamePad.h"
#include "tests/engine/platform/input/InputTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace vexa;
using inputtest::CInputDeviceTest;
using inputtest::DeviceRef;
using testsupport::CFakeInputDevice;

namespace {

// Records what a pad tells its listener.
class CRecordingListener final : public CPadStateListener {
public:
    CRecordingListener() : CPadStateListener(nullptr) { SetActive(true); }
    void OnPadState(int nSlot, const SUnifiedPadState& state) override
    {
        m_nSlot = nSlot;
        m_states.push_back(state);
    }
    int m_nSlot = -1;
    std::vector<SUnifiedPadState> m_states;
};

class CScriptedSource final : public CPadStateSource {
public:
    explicit CScriptedSource(EngineLock* pLock) : CPadStateSource(pLock) {}
    int GetPadState(int nSlot, SUnifiedPadState& state) override
    {
        m_nAskedSlot = nSlot;
        state = m_state;
        return m_nAnswer;
    }
    SUnifiedPadState m_state;
    int m_nAnswer = 1;
    int m_nAskedSlot = -1;
};

// ---- Pads of the pad service ------------------------------------------------------

using PadServiceTest = CInputDeviceTest;

TEST_F(PadServiceTest, FifthPadIsRefused)
{
    m_padService.m_abConnected.fill(true);
    std::vector<DeviceRef<GamePad>> pads;
    for (int i = 0; i < 4; ++i) {
        pads.push_back(CreatePad(PadServiceSetup()));
        ASSERT_NE(pads.back(), nullptr);
        EXPECT_EQ(pads.back()->GetUserIndex(), i);
        EXPECT_EQ(pads.back()->GetPlatformDevice(), nullptr);
    }
    m_padService.m_asked.clear();
    EXPECT_EQ(CreatePad(PadServiceSetup()), nullptr);
    EXPECT_TRUE(m_padService.m_asked.empty()) << "no user index is left to ask for";
}

TEST_F(PadServiceTest, NextPadAsksOnlyTheLowestFreeUserIndex)
{
    m_padService.m_abConnected = {true, true, true, true};
    DeviceRef<GamePad> pad0 = CreatePad(PadServiceSetup());
    DeviceRef<GamePad> pad1 = CreatePad(PadServiceSetup());
    DeviceRef<GamePad> pad2 = CreatePad(PadServiceSetup());
    ASSERT_TRUE(pad0 && pad1 && pad2);
    pad1.reset(); // pads 0 and 2 stay in use

    m_padService.m_abConnected[1] = false;
    m_padService.m_asked.clear();
    EXPECT_EQ(CreatePad(PadServiceSetup()), nullptr) << "pad 1 is not connected; pad 3 is not tried";
    EXPECT_EQ(m_padService.m_asked, std::vector<std::uint32_t>{1});

    m_padService.m_abConnected[1] = true;
    DeviceRef<GamePad> again = CreatePad(PadServiceSetup());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetUserIndex(), 1);
}

TEST_F(PadServiceTest, SticksBecomeEngineAxesAndTheListenerSeesThemUpward)
{
    m_padService.m_abConnected[0] = true;
    DeviceRef<GamePad> pad = CreatePad(PadServiceSetup());
    ASSERT_NE(pad, nullptr);
    CRecordingListener listener;
    pad->SetStateListener(&listener);

    host::SPadServiceState& state = m_padService.m_aState[0];
    state.m_nThumbLX = -32768;
    state.m_nThumbLY = 32767; // fully up
    state.m_nThumbRX = 32767;
    state.m_nThumbRY = -32768; // fully down
    ASSERT_TRUE(pad->Poll());
    const host::SJoystickState& axes = pad->GetCurrent().m_state;
    EXPECT_EQ(axes.m_nX, -128);
    EXPECT_EQ(axes.m_nY, -128);
    EXPECT_EQ(axes.m_nZ, 127);
    EXPECT_EQ(axes.m_nRz, 127);

    ASSERT_EQ(listener.m_states.size(), 1u);
    EXPECT_EQ(listener.m_nSlot, pad->GetSlot());
    EXPECT_EQ(listener.m_states[0].m_nLeftX, -128);
    EXPECT_EQ(listener.m_states[0].m_nLeftY, 127);
    EXPECT_EQ(listener.m_states[0].m_nRightX, 127);
    EXPECT_EQ(listener.m_states[0].m_nRightY, -128);
}

TEST_F(PadServiceTest, ButtonsAndTriggersBecomeEngineButtons)
{
    struct Case {
        std::uint16_t bit;
        int button;
        int unifiedBit;
    };
    const Case cases[] = {
        {host::kPadButtonX, kPadButtonX, 13},
        {host::kPadButtonY, kPadButtonY, 10},
        {host::kPadButtonA, kPadButtonA, 12},
        {host::kPadButtonB, kPadButtonB, 11},
        {host::kPadButtonLeftShoulder, kPadButtonLeftShoulder, 8},
        {host::kPadButtonRightShoulder, kPadButtonRightShoulder, 9},
        {host::kPadButtonLeftThumb, kPadButtonLeftThumb, 14},
        {host::kPadButtonRightThumb, kPadButtonRightThumb, 15},
        {host::kPadButtonBack, kPadButtonBack, 0},
        {host::kPadButtonStart, kPadButtonStart, 1},
        {host::kPadButtonDpadUp, kPadButtonUp, 2},
        {host::kPadButtonDpadRight, kPadButtonRight, 3},
        {host::kPadButtonDpadDown, kPadButtonDown, 4},
        {host::kPadButtonDpadLeft, kPadButtonLeft, 5},
    };
    m_padService.m_abConnected[0] = true;
    DeviceRef<GamePad> pad = CreatePad(PadServiceSetup());
    ASSERT_NE(pad, nullptr);
    CRecordingListener listener;
    pad->SetStateListener(&listener);
    for (const Case& c : cases) {
        m_padService.m_aState[0] = {};
        m_padService.m_aState[0].m_nButtons = c.bit;
        ASSERT_TRUE(pad->Poll());
        for (int b = 0; b < 128; ++b)
            EXPECT_EQ(pad->GetCurrent().m_state.m_abButtons[b] != 0, b == c.button)
                << "bit " << c.bit << " button " << b;
        EXPECT_EQ(listener.m_states.back().m_nButtons, 1u << c.unifiedBit) << "bit " << c.bit;
    }

    m_padService.m_aState[0] = {};
    m_padService.m_aState[0].m_nLeftTrigger = 31;
    m_padService.m_aState[0].m_nRightTrigger = 30;
    ASSERT_TRUE(pad->Poll());
    EXPECT_NE(pad->GetCurrent().m_state.m_abButtons[kPadButtonLeftTrigger], 0) << "above 30";
    EXPECT_EQ(pad->GetCurrent().m_state.m_abButtons[kPadButtonRightTrigger], 0) << "30 itself";
}

TEST_F(PadServiceTest, DisconnectedPadReadsAsRestingAndRumbleReachesThePad)
{
    m_padService.m_abConnected[0] = true;
    DeviceRef<GamePad> pad = CreatePad(PadServiceSetup());
    ASSERT_NE(pad, nullptr);
    m_padService.m_aState[0].m_nButtons = host::kPadButtonA;
    m_padService.m_aState[0].m_nThumbLX = 20000;
    pad->SetRumble(100, 200);
    ASSERT_TRUE(pad->Poll());
    EXPECT_EQ(m_padService.m_aMotors[0][0], 100);
    EXPECT_EQ(m_padService.m_aMotors[0][1], 200);

    m_padService.m_abConnected[0] = false;
    CRecordingListener listener;
    pad->SetStateListener(&listener);
    EXPECT_FALSE(pad->Poll());
    EXPECT_FALSE(pad->IsConnected());
    EXPECT_TRUE(pad->GetPrevious().m_bConnected);
    EXPECT_NE(pad->GetPrevious().m_state.m_abButtons[kPadButtonA], 0) << "the previous state stays available";
    EXPECT_EQ(pad->GetCurrent().m_state.m_abButtons[kPadButtonA], 0);
    EXPECT_EQ(pad->GetCurrent().m_state.m_nX, 0);
    EXPECT_TRUE(listener.m_states.empty()) << "a listener hears only connected polls";
}

// ---- Pads of the device service -------------------------------------------------------

class DevicePadTest : public CInputDeviceTest {
protected:
    // A pad of the model, polled once with the raw state; false when it
    // could not be made or read.
    static bool PollRaw(std::uint16_t nVendor, std::uint16_t nProduct, const host::SJoystickState& raw,
                        host::SJoystickState& out)
    {
        testsupport::CFakeInputSystem system;
        CFakeInputDevice& device = system.AddPad(nVendor, nProduct);
        device.m_joystick = raw;
        DeviceRef<GamePad> pad(CreateGamePad({nullptr, &system, 0, nullptr}));
        if (!pad || !pad->Poll()) return false;
        out = pad->GetCurrent().m_state;
        return true;
    }

    static host::SJoystickState Resting()
    {
        host::SJoystickState state;
        state.m_anPov.fill(host::kPovCentred);
        return state;
    }
};

struct SModel {
    std::uint16_t vendor;
    std::uint16_t product;
    EPadMapping mapping;
};

// clang-format off
constexpr SModel kModels[] = {
    {0x054C, 0x0268, EPadMapping::kA}, {0x045E, 0x028E, EPadMapping::kB}, {0x045E, 0x02A1, EPadMapping::kB},
    {0x045E, 0x02FF, EPadMapping::kB}, {0x8888, 0x0308, EPadMapping::kC}, {0x054C, 0x05C4, EPadMapping::kD},
    {0x054C, 0x09CC, EPadMapping::kD}, {0x0583, 0xA021, EPadMapping::kE}, {0x046D, 0xC216, EPadMapping::kF},
    {0x054C, 0x0269, EPadMapping::kF},
};
// clang-format on

TEST_F(DevicePadTest, ModelMappingIsChosenByVendorAndProduct)
{
    std::vector<DeviceRef<GamePad>> pads; // each creation opens the next pad
    for (const SModel& model : kModels) {
        m_system.AddPad(model.vendor, model.product);
        pads.push_back(CreatePad(DeviceSetup()));
        ASSERT_NE(pads.back(), nullptr);
        EXPECT_EQ(pads.back()->GetMapping(), model.mapping)
            << std::hex << model.vendor << ":" << model.product;
        EXPECT_EQ(pads.back()->GetUserIndex(), -1);
    }
}

TEST_F(DevicePadTest, MappingsMoveRawButtonsToEngineButtons)
{
    struct Move {
        int engine;
        int raw;
    };
    struct Case {
        std::uint16_t vendor;
        std::uint16_t product;
        std::vector<Move> moves;
    };
    // clang-format off
    const Case cases[] = {
        {0x054C, 0x0268, {{0, 15}, {1, 12}, {2, 14}, {3, 13}, {4, 10}, {5, 11}, {6, 8}, {7, 9},
                          {8, 1}, {9, 2}, {10, 0}, {11, 3}, {21, 4}, {22, 5}, {23, 6}, {24, 7}}},
        {0x045E, 0x028E, {{0, 2}, {1, 3}, {2, 0}, {3, 1}, {4, 4}, {5, 5}, {8, 8}, {9, 9}, {10, 6}, {11, 7}}},
        {0x8888, 0x0308, {{0, 3}, {1, 0}, {2, 2}, {3, 1}, {4, 6}, {5, 7},
                          {6, 4}, {7, 5}, {8, 10}, {9, 11}, {10, 8}, {11, 9}}},
        {0x054C, 0x05C4, {{0, 0}, {1, 3}, {2, 1}, {3, 2}, {4, 4}, {5, 5},
                          {6, 6}, {7, 7}, {8, 10}, {9, 11}, {10, 8}, {11, 9}}},
        {0x0583, 0xA021, {{0, 2}, {1, 3}, {2, 0}, {3, 1}, {4, 4}, {5, 5},
                          {6, 6}, {7, 7}, {8, 10}, {9, 11}, {10, 8}, {11, 9}}},
        {0x1234, 0x5678, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5},
                          {6, 6}, {7, 7}, {8, 8}, {9, 9}, {10, 10}, {11, 11}}},
    };
    // clang-format on
    for (const Case& c : cases) {
        for (const Move& pressed : c.moves) {
            host::SJoystickState raw = Resting();
            raw.m_abButtons[pressed.raw] = 0x80;
            host::SJoystickState out;
            ASSERT_TRUE(PollRaw(c.vendor, c.product, raw, out));
            for (const Move& other : c.moves)
                EXPECT_EQ(out.m_abButtons[other.engine] != 0, other.engine == pressed.engine)
                    << std::hex << c.vendor << ":" << c.product << std::dec << " raw " << pressed.raw
                    << " engine " << other.engine;
        }
    }
}

TEST_F(DevicePadTest, MappingsMoveAxes)
{
    struct Case {
        std::uint16_t vendor;
        std::uint16_t product;
        host::SJoystickState raw;
        std::int32_t z, rx, ry, rz;
        bool leftTrigger, rightTrigger;
    };
    const auto raw = [](std::int32_t z, std::int32_t rx, std::int32_t ry, std::int32_t rz,
                        std::int32_t slider) {
        host::SJoystickState state = Resting();
        state.m_nZ = z;
        state.m_nRx = rx;
        state.m_nRy = ry;
        state.m_nRz = rz;
        state.m_anSlider[0] = slider;
        return state;
    };
    const Case cases[] = {
        // B: triggers on Z, the right stick moves from Rx and Ry to Z and Rz.
        {0x045E, 0x028E, raw(31, 50, -60, 9, 0), 50, 0, 0, -60, true, false},
        {0x045E, 0x028E, raw(-31, 1, 2, 9, 0), 1, 0, 0, 2, false, true},
        {0x045E, 0x028E, raw(30, 0, 0, 0, 0), 0, 0, 0, 0, false, false},
        // C: Z and Rz change places.
        {0x8888, 0x0308, raw(10, 3, 4, 20, 0), 20, 3, 4, 10, false, false},
        // E: Z from Rz, Rz from slider 0.
        {0x0583, 0xA021, raw(10, 3, 4, 5, -7), 5, 3, 4, -7, false, false},
        // A, D and F leave the axes as they are.
        {0x054C, 0x0268, raw(10, 3, 4, 5, -7), 10, 3, 4, 5, false, false},
        {0x054C, 0x05C4, raw(10, 3, 4, 5, -7), 10, 3, 4, 5, false, false},
        {0x1234, 0x5678, raw(10, 3, 4, 5, -7), 10, 3, 4, 5, false, false},
    };
    for (const Case& c : cases) {
        host::SJoystickState out;
        ASSERT_TRUE(PollRaw(c.vendor, c.product, c.raw, out));
        const std::string where =
            std::to_string(c.vendor) + ":" + std::to_string(c.product) + " z " + std::to_string(c.raw.m_nZ);
        EXPECT_EQ(out.m_nZ, c.z) << where;
        EXPECT_EQ(out.m_nRx, c.rx) << where;
        EXPECT_EQ(out.m_nRy, c.ry) << where;
        EXPECT_EQ(out.m_nRz, c.rz) << where;
        if (c.vendor == 0x045E) {
            EXPECT_EQ(out.m_abButtons[kPadButtonLeftTrigger] != 0, c.leftTrigger) << where;
            EXPECT_EQ(out.m_abButtons[kPadButtonRightTrigger] != 0, c.rightTrigger) << where;
        }
    }
}

TEST_F(DevicePadTest, HatAnglesPressOneOrTwoDirections)
{
    struct Case {
        std::uint32_t pov;
        bool up, right, down, left;
    };
    const Case cases[] = {
        {host::kPovCentred, false, false, false, false},
        {0x0001FFFF, false, false, false, false}, // centred by its low word
        {0, true, false, false, false},
        {4500, true, true, false, false},
        {4501, false, true, false, false},
        {9000, false, true, false, false},
        {13500, false, true, true, false},
        {18000, false, false, true, false},
        {22500, false, false, true, true},
        {27000, false, false, false, true},
        {31499, false, false, false, true},
        {31500, true, false, false, true},
        {35999, true, false, false, false},
        {36000, true, false, false, false}, // beyond a turn: taken as 35999
    };
    for (const SModel& model : {kModels[1], kModels[4], kModels[5]}) { // B, C, D read the hat
        for (const Case& c : cases) {
            host::SJoystickState raw = Resting();
            raw.m_anPov[0] = c.pov;
            raw.m_abButtons[kPadButtonUp] = 0x80; // raw buttons 21..24 do not survive
            host::SJoystickState out;
            ASSERT_TRUE(PollRaw(model.vendor, model.product, raw, out));
            EXPECT_EQ(out.m_abButtons[kPadButtonUp] != 0, c.up) << c.pov;
            EXPECT_EQ(out.m_abButtons[kPadButtonRight] != 0, c.right) << c.pov;
            EXPECT_EQ(out.m_abButtons[kPadButtonDown] != 0, c.down) << c.pov;
            EXPECT_EQ(out.m_abButtons[kPadButtonLeft] != 0, c.left) << c.pov;
        }
    }
}

TEST_F(DevicePadTest, LeftStickPressesDirectionsOutsideTheDeadZone)
{
    struct Case {
        std::int32_t x, y;
        std::uint8_t up, right, down, left;
    };
    // clang-format off
    const Case cases[] = {
        {38, -37, 0, 0, 0, 0},     {-38, 39, 0, 0, 0, 0},   {39, 0, 0, 39, 0, 0},     {-39, 0, 0, 0, 0, 0xD9},
        {0, -38, 0xDA, 0, 0, 0},   {0, 40, 0, 0, 40, 0},    {127, -128, 0x80, 127, 0, 0},
        {256, 0, 0, 0x80, 0, 0}, // a value whose low byte is 0 still presses
    };
    // clang-format on
    for (const SModel& model : {kModels[7], kModels[8]}) { // E and F read the left stick
        for (const Case& c : cases) {
            host::SJoystickState raw = Resting();
            raw.m_nX = c.x;
            raw.m_nY = c.y;
            host::SJoystickState out;
            ASSERT_TRUE(PollRaw(model.vendor, model.product, raw, out));
            EXPECT_EQ(out.m_abButtons[kPadButtonUp], c.up) << c.x << "," << c.y;
            EXPECT_EQ(out.m_abButtons[kPadButtonRight], c.right) << c.x << "," << c.y;
            EXPECT_EQ(out.m_abButtons[kPadButtonDown], c.down) << c.x << "," << c.y;
            EXPECT_EQ(out.m_abButtons[kPadButtonLeft], c.left) << c.x << "," << c.y;
        }
    }
}

TEST_F(DevicePadTest, CreationSetsTheDeviceUpAndAcquiresIt)
{
    CFakeInputDevice& device = m_system.AddPad(0x054C, 0x05C4);
    device.m_caps.m_nAxes = 4;
    DeviceRef<GamePad> pad = CreatePad(DeviceSetup());
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->GetPlatformDevice(), &device);
    EXPECT_EQ(device.m_format, host::EInputDataFormat::kJoystick);
    EXPECT_EQ(device.m_pWindow, &m_nWindow);
    EXPECT_EQ(device.m_nCooperationFlags, 0x15u);
    const std::vector<std::array<std::int32_t, 3>> ranges = {
        {0, -128, 127}, {1, -128, 127}, {2, -128, 127}, {3, -128, 127}};
    EXPECT_EQ(device.m_axisRanges, ranges);
    EXPECT_TRUE(device.m_bAbsoluteAxes);
    EXPECT_TRUE(device.m_bAcquired);
    EXPECT_EQ(pad->GetRefCount(), 1);
    EXPECT_EQ(pad->GetProductId().GetFirstWord(), 0x05C4054Cu);
}

TEST_F(DevicePadTest, CreationSkipsOpenPadsAndPadsThatFail)
{
    CFakeInputDevice& unopenable = m_system.AddPad(1, 1);
    m_system.SetOpenable(unopenable, false);
    CFakeInputDevice& noCaps = m_system.AddPad(2, 2);
    noCaps.SetResult(CFakeInputDevice::ECall::kCapabilities, host::kInputErrorInputLost);
    CFakeInputDevice& good = m_system.AddPad(3, 3);

    DeviceRef<GamePad> pad = CreatePad(DeviceSetup());
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->GetPlatformDevice(), &good);
    EXPECT_EQ(noCaps.m_nOpenCount, 1);
    EXPECT_FALSE(noCaps.m_bOpen) << "a device whose capabilities fail is closed";

    EXPECT_EQ(CreatePad(DeviceSetup()), nullptr) << "the only good pad is open already";
    EXPECT_EQ(good.m_nOpenCount, 1);
}

TEST_F(DevicePadTest, FailedSetUpClosesTheDevice)
{
    using ECall = CFakeInputDevice::ECall;
    for (const ECall call :
         {ECall::kDataFormat, ECall::kCooperativeLevel, ECall::kAxisRange, ECall::kAxisMode}) {
        testsupport::CFakeInputSystem system;
        CFakeInputDevice& device = system.AddPad(0x054C, 0x05C4);
        device.SetResult(call, host::kInputErrorInvalidParam);
        EXPECT_EQ(CreateGamePad({nullptr, &system, 0, nullptr}), nullptr) << static_cast<int>(call);
        EXPECT_EQ(device.m_nOpenCount, 1);
        EXPECT_FALSE(device.m_bOpen) << static_cast<int>(call);
        EXPECT_EQ(GetInputDeviceCount(EInputDeviceKind::kGamePad), 0);
    }
}

TEST_F(DevicePadTest, FailedPollReacquiresAndKeepsThePreviousState)
{
    CFakeInputDevice& device = m_system.AddPad(0x1234, 0x5678);
    device.m_joystick.m_abButtons[3] = 0x80;
    DeviceRef<GamePad> pad = CreatePad(DeviceSetup());
    ASSERT_NE(pad, nullptr);
    device.SetResult(CFakeInputDevice::ECall::kPoll, host::kInputNoEffect);
    EXPECT_TRUE(pad->Poll()) << "a device that needs no polling is read all the same";

    const int nAcquires = device.m_nAcquireCalls;
    device.SetResult(CFakeInputDevice::ECall::kPoll, host::kInputErrorInputLost);
    EXPECT_FALSE(pad->Poll());
    EXPECT_EQ(device.m_nAcquireCalls, nAcquires + 1);
    EXPECT_TRUE(pad->GetPrevious().m_bConnected);
    EXPECT_NE(pad->GetPrevious().m_state.m_abButtons[3], 0);

    device.SetResult(CFakeInputDevice::ECall::kPoll, host::kInputOk);
    device.SetResult(CFakeInputDevice::ECall::kRead, host::kInputErrorNotAcquired);
    EXPECT_FALSE(pad->Poll());
    EXPECT_EQ(device.m_nAcquireCalls, nAcquires + 2);
}

TEST_F(DevicePadTest, ListenerSeesDeadZonesAndUpwardAxes)
{
    struct Case {
        std::int32_t x, y, z, rz;
        SUnifiedPadState unified;
    };
    const Case cases[] = {
        {38, -37, -38, 39, {0, 0, 0, 0, 0}},
        {39, -38, -39, 40, {39, 37, -39, -41, 0}},
        {-128, 127, 127, -128, {-128, -128, 127, 127, 0}},
    };
    CFakeInputDevice& device = m_system.AddPad(0x1234, 0x5678);
    DeviceRef<GamePad> pad = CreatePad(DeviceSetup());
    ASSERT_NE(pad, nullptr);
    CRecordingListener listener;
    pad->SetStateListener(&listener);
    for (const Case& c : cases) {
        device.m_joystick.m_nX = c.x;
        device.m_joystick.m_nY = c.y;
        device.m_joystick.m_nZ = c.z;
        device.m_joystick.m_nRz = c.rz;
        ASSERT_TRUE(pad->Poll());
        SUnifiedPadState expected = c.unified;
        expected.m_nButtons = listener.m_states.back().m_nButtons; // the stick presses directions too
        EXPECT_EQ(listener.m_states.back(), expected) << c.x << "," << c.y << "," << c.z << "," << c.rz;
    }
    listener.SetActive(false);
    ASSERT_TRUE(pad->Poll());
    EXPECT_EQ(listener.m_states.size(), std::size(cases)) << "an inactive listener is not told";
}

TEST_F(DevicePadTest, ActiveSourceStandsInForTheDevice)
{
    CFakeInputDevice& device = m_system.AddPad(0x1234, 0x5678);
    device.m_joystick.m_abButtons[0] = 0x80;
    DeviceRef<GamePad> pad = CreatePad(DeviceSetup());
    ASSERT_NE(pad, nullptr);
    EngineLock* const pLock = CreateLockObject(m_pContext);
    ASSERT_NE(pLock, nullptr);
    CScriptedSource source(pLock);
    source.m_state = {-100, 90, 50, -60, 0x0003}; // back and start
    CRecordingListener listener;
    pad->SetStateSource(&source);
    pad->SetStateListener(&listener);

    ASSERT_TRUE(pad->Poll());
    EXPECT_NE(pad->GetCurrent().m_state.m_abButtons[0], 0) << "an inactive source is not asked";
    EXPECT_EQ(source.m_nAskedSlot, -1);

    source.SetActive(true);
    ASSERT_TRUE(pad->Poll());
    EXPECT_EQ(source.m_nAskedSlot, pad->GetSlot());
    const host::SJoystickState& state = pad->GetCurrent().m_state;
    EXPECT_EQ(state.m_abButtons[0], 0);
    EXPECT_NE(state.m_abButtons[kPadButtonBack], 0);
    EXPECT_NE(state.m_abButtons[kPadButtonStart], 0);
    EXPECT_EQ(state.m_nX, -100);
    EXPECT_EQ(state.m_nY, -91) << "downward positive";
    // What the source gave comes back to the listener unchanged.
    EXPECT_EQ(listener.m_states.back(), source.m_state);

    source.m_nAnswer = 0;
    EXPECT_FALSE(pad->Poll());
    ReleaseLocked(pLock);
}

} // namespace
