#pragma once
// Game pads, keyboards and mice as the engine's input layer expects to meet
// them. The game was written against two platform services: a device
// service that enumerates devices by class, opens them, takes their data
// formats and properties, and reports raw joystick states, buffered key
// events and relative mouse states; and a pad-state service that reports
// up to four standard pads by user index and drives their rumble motors.
// Both are interfaces here:
//
//   IInputSystem  enumerate, open           ->  IInputDevice  set up, acquire, poll, read
//   IPadService   pad state by user index 0..3, rumble
//
// CreateInputSystem and GetPadService give the SDL2 implementations; tests
// put scripted ones in their place. Whatever the backend, the data arrive in
// the layouts the engine converts from:
//   - joysticks: six axes X, Y, Z, Rx, Ry, Rz, two sliders, four
//     point-of-view hats (hundredths of a degree clockwise from up,
//     0xFFFFFFFF when centred) and 128 button bytes (0x80 when down); axes
//     scaled to the range set on them (0..65535 until one is set);
//   - keys: set-1 scan codes (0x80 added for the extended keys), data bit 7
//     set on a press; SDL's scancodes are USB HID usages and are turned back
//     into these codes by DirectInputCodeFromUsage;
//   - mice: X, Y and wheel movement since the last read (120 per wheel
//     notch) and 8 button bytes;
//   - standard pads: a button word, two trigger bytes and four signed 16-bit
//     stick values, upward positive.
// Device calls answer with kInputOk or kInputNoEffect on success and a
// negative code on failure; the pad service answers with kPadServiceSuccess
// or an error number such as kPadServiceNotConnected.

#include "host/ByteOrder.h"

#include <array>
#include <cstdint>

namespace host {

// ---- Results -----------------------------------------------------------------
inline constexpr int kInputOk = 0;
// Success with nothing done: the device needs no polling, or was acquired
// already.
inline constexpr int kInputNoEffect = 1;
inline constexpr int kInputErrorNotAcquired = static_cast<int>(0x8007000Cu);
inline constexpr int kInputErrorInputLost = static_cast<int>(0x8007001Eu);
inline constexpr int kInputErrorInvalidParam = static_cast<int>(0x80070057u);
inline constexpr int kInputErrorUnsupported = static_cast<int>(0x80004001u);
inline constexpr int kInputErrorDeviceNotFound = static_cast<int>(0x80040154u);

constexpr bool InputSucceeded(int nResult)
{
    return nResult >= 0;
}

inline constexpr std::uint32_t kPadServiceSuccess = 0;
inline constexpr std::uint32_t kPadServiceBadArguments = 160;
inline constexpr std::uint32_t kPadServiceNotConnected = 1167;

// ---- Devices -----------------------------------------------------------------
enum class EInputDeviceClass {
    kGameController,
    kKeyboard,
    kPointer,
};

// Device types (low byte of the type word) and keyboard subtypes.
inline constexpr std::uint8_t kInputDeviceTypeMouse = 18;
inline constexpr std::uint8_t kInputDeviceTypeKeyboard = 19;
inline constexpr std::uint8_t kInputDeviceTypeJoystick = 20;
inline constexpr std::uint8_t kInputDeviceTypeGamepad = 21;
inline constexpr std::uint8_t kKeyboardSubtypeStandard = 4;
inline constexpr std::uint8_t kKeyboardSubtypeJapanese106 = 10;

// A 16-byte device identifier. A product identifier's first 32 bits
// (little-endian) are product id x 65536 + vendor id.
struct SInputDeviceGuid {
    std::array<std::uint8_t, 16> m_abBytes{};

    std::uint32_t GetFirstWord() const { return LoadU32Le(m_abBytes.data()); }
    friend bool operator==(const SInputDeviceGuid&, const SInputDeviceGuid&) = default;
};

// The product identifier of a device with the given USB vendor and product.
SInputDeviceGuid MakeProductGuid(std::uint16_t nVendor, std::uint16_t nProduct);

struct SInputDeviceInfo {
    SInputDeviceGuid m_instance;
    SInputDeviceGuid m_product;
    std::uint8_t m_nType = 0;
    std::uint8_t m_nSubtype = 0;
};

struct SInputDeviceCaps {
    int m_nAxes = 0;
    int m_nButtons = 0;
    int m_nPovs = 0;
};

enum class EInputDataFormat {
    kNone,
    kJoystick, // SJoystickState
    kKeyboard, // buffered SKeyEvent records
    kMouse,    // SMouseState
};

inline constexpr int kJoystickAxisCount = 8; // X, Y, Z, Rx, Ry, Rz, slider 0, slider 1
inline constexpr std::uint32_t kPovCentred = 0xFFFFFFFFu;

struct SJoystickState {
    std::int32_t m_nX = 0;
    std::int32_t m_nY = 0;
    std::int32_t m_nZ = 0;
    std::int32_t m_nRx = 0;
    std::int32_t m_nRy = 0;
    std::int32_t m_nRz = 0;
    std::array<std::int32_t, 2> m_anSlider{};
    std::array<std::uint32_t, 4> m_anPov{};
    std::array<std::uint8_t, 128> m_abButtons{};
};

struct SMouseState {
    std::int32_t m_nX = 0;
    std::int32_t m_nY = 0;
    std::int32_t m_nZ = 0;
    std::array<std::uint8_t, 8> m_abButtons{};
};

// One buffered key event: the key's scan code, data with bit 7 set for a
// press, a millisecond time stamp and a sequence number.
struct SKeyEvent {
    std::uint32_t m_nCode = 0;
    std::uint32_t m_nData = 0;
    std::uint32_t m_nTimeStamp = 0;
    std::uint32_t m_nSequence = 0;
};

class IInputDevice {
public:
    virtual int GetCapabilities(SInputDeviceCaps& caps) = 0;
    // The layout GetJoystickState, GetMouseState or GetKeyEvents deliver;
    // set before the device is acquired.
    virtual int SetDataFormat(EInputDataFormat format) = 0;
    virtual int SetCooperativeLevel(void* pWindow, std::uint32_t nFlags) = 0;
    // The range axis nAxis (0..kJoystickAxisCount-1) is scaled to.
    virtual int SetAxisRange(int nAxis, std::int32_t nMin, std::int32_t nMax) = 0;
    // Absolute (positions) or relative (movements) axes.
    virtual int SetAxisMode(bool bAbsolute) = 0;
    // How many key events the device keeps between reads; further events
    // are dropped.
    virtual int SetBufferSize(std::uint32_t nEvents) = 0;
    virtual int Acquire() = 0;
    virtual int Unacquire() = 0;
    // kInputNoEffect for a device whose data need no polling.
    virtual int Poll() = 0;
    virtual int GetJoystickState(SJoystickState& state) = 0;
    virtual int GetMouseState(SMouseState& state) = 0;
    // Moves up to nCount buffered events, oldest first, into pEvents; nCount
    // becomes the number moved.
    virtual int GetKeyEvents(SKeyEvent* pEvents, std::uint32_t& nCount) = 0;
    // Closes the device; the object is gone afterwards.
    virtual void Release() = 0;

protected:
    ~IInputDevice() = default;
};

class IInputSystem {
public:
    // Writes up to nMax attached devices of the class to pOut; yields how
    // many were written.
    virtual int EnumerateDevices(EInputDeviceClass deviceClass, SInputDeviceInfo* pOut, int nMax) = 0;
    // Opens the device with the instance identifier; null when it is not
    // attached or cannot be opened.
    virtual IInputDevice* CreateDevice(const SInputDeviceGuid& instance) = 0;
    virtual void Release() = 0;

protected:
    ~IInputSystem() = default;
};

// ---- Standard pads -------------------------------------------------------------
inline constexpr std::uint32_t kPadServiceUserCount = 4;

// Button bits of SPadServiceState::m_nButtons.
inline constexpr std::uint16_t kPadButtonDpadUp = 0x0001;
inline constexpr std::uint16_t kPadButtonDpadDown = 0x0002;
inline constexpr std::uint16_t kPadButtonDpadLeft = 0x0004;
inline constexpr std::uint16_t kPadButtonDpadRight = 0x0008;
inline constexpr std::uint16_t kPadButtonStart = 0x0010;
inline constexpr std::uint16_t kPadButtonBack = 0x0020;
inline constexpr std::uint16_t kPadButtonLeftThumb = 0x0040;
inline constexpr std::uint16_t kPadButtonRightThumb = 0x0080;
inline constexpr std::uint16_t kPadButtonLeftShoulder = 0x0100;
inline constexpr std::uint16_t kPadButtonRightShoulder = 0x0200;
inline constexpr std::uint16_t kPadButtonA = 0x1000;
inline constexpr std::uint16_t kPadButtonB = 0x2000;
inline constexpr std::uint16_t kPadButtonX = 0x4000;
inline constexpr std::uint16_t kPadButtonY = 0x8000;

struct SPadServiceState {
    std::uint32_t m_nPacketNumber = 0;
    std::uint16_t m_nButtons = 0;
    std::uint8_t m_nLeftTrigger = 0;
    std::uint8_t m_nRightTrigger = 0;
    std::int16_t m_nThumbLX = 0;
    std::int16_t m_nThumbLY = 0;
    std::int16_t m_nThumbRX = 0;
    std::int16_t m_nThumbRY = 0;
};

class IPadService {
public:
    virtual std::uint32_t GetState(std::uint32_t nUserIndex, SPadServiceState& state) = 0;
    virtual std::uint32_t SetState(std::uint32_t nUserIndex, std::uint16_t nLeftMotor,
                                   std::uint16_t nRightMotor) = 0;

protected:
    ~IPadService() = default;
};

// ---- The SDL2 implementations ------------------------------------------------------
// A device service over SDL's joysticks and its keyboard and mouse events;
// null when SDL's event or joystick subsystem cannot start. Key and mouse
// events reach it while the window's event pump runs. Release it after
// every device it opened.
IInputSystem* CreateInputSystem();

// The process's pad service over SDL's game controllers, user index =
// SDL's player index. Lives for the whole process.
IPadService* GetPadService();

// The set-1 key code (0x80 added for extended keys) of a USB HID keyboard
// usage; 0 for a usage without one.
std::uint8_t DirectInputCodeFromUsage(std::uint32_t nUsage);

} // namespace host
