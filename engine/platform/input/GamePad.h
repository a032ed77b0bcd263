#pragma once
// Game pads. A pad is opened through the device service (a joystick of the
// game-controller class, rearranged per model into the engine's button
// numbers) or, without one, through the pad service by user index 0..3.
// Either way each poll leaves a joystick state in the engine's layout:
//
//   buttons  0 X, 1 Y, 2 A, 3 B, 4 left shoulder, 5 right shoulder,
//            6 left trigger, 7 right trigger, 8 left thumb, 9 right thumb,
//            10 back, 11 start, 21..24 pad up, right, down, left
//   axes     left stick in X and Y, right stick in Z and Rz, each -128..127,
//            Y and Rz downward positive
//
// A listener may be told the pad's unified state after every connected
// poll, and an external source may stand in for the device altogether.

#include "engine/platform/input/InputDevice.h"

#include <cstdint>

namespace vexa {

class EngineLock;

// Engine button numbers.
inline constexpr int kPadButtonX = 0;
inline constexpr int kPadButtonY = 1;
inline constexpr int kPadButtonA = 2;
inline constexpr int kPadButtonB = 3;
inline constexpr int kPadButtonLeftShoulder = 4;
inline constexpr int kPadButtonRightShoulder = 5;
inline constexpr int kPadButtonLeftTrigger = 6;
inline constexpr int kPadButtonRightTrigger = 7;
inline constexpr int kPadButtonLeftThumb = 8;
inline constexpr int kPadButtonRightThumb = 9;
inline constexpr int kPadButtonBack = 10;
inline constexpr int kPadButtonStart = 11;
inline constexpr int kPadButtonUp = 21;
inline constexpr int kPadButtonRight = 22;
inline constexpr int kPadButtonDown = 23;
inline constexpr int kPadButtonLeft = 24;

// A trigger counts as a button above this value (0..255).
inline constexpr int kPadTriggerThreshold = 30;

// Axis values inside these bounds (inclusive) read as centred.
struct SPadDeadZone {
    std::int32_t m_nXMin = -38; // X and Z
    std::int32_t m_nXMax = 38;
    std::int32_t m_nYMin = -37; // Y and Rz
    std::int32_t m_nYMax = 39;

    bool IsCentredX(std::int32_t nValue) const { return nValue >= m_nXMin && nValue <= m_nXMax; }
    bool IsCentredY(std::int32_t nValue) const { return nValue >= m_nYMin && nValue <= m_nYMax; }
};

// The pad in a model-free form: sticks upward positive and a button word
// whose bits 0..15 are engine buttons 10, 11, 21, 22, 23, 24, 6, 7, 4, 5,
// 1, 3, 2, 0, 8, 9.
struct SUnifiedPadState {
    std::int16_t m_nLeftX = 0;
    std::int16_t m_nLeftY = 0;
    std::int16_t m_nRightX = 0;
    std::int16_t m_nRightY = 0;
    std::uint32_t m_nButtons = 0;

    friend bool operator==(const SUnifiedPadState&, const SUnifiedPadState&) = default;
};

// What a listener or a source shares: an engine lock, taken only to read
// whether the object is active. The owner keeps the object alive while a
// pad refers to it.
class CPadStateHook {
public:
    // With no lock the flag is read without one.
    explicit CPadStateHook(EngineLock* pLock) : m_pLock(pLock) {}
    virtual ~CPadStateHook() = default;
    CPadStateHook(const CPadStateHook&) = delete;
    CPadStateHook& operator=(const CPadStateHook&) = delete;

    bool IsActive() const;
    void SetActive(bool bActive);

private:
    EngineLock* const m_pLock;
    bool m_bActive = false;
};

class CPadStateListener : public CPadStateHook {
public:
    using CPadStateHook::CPadStateHook;
    // The pad's state after a connected poll.
    virtual void OnPadState(int nSlot, const SUnifiedPadState& state) = 0;
};

class CPadStateSource : public CPadStateHook {
public:
    using CPadStateHook::CPadStateHook;
    // Fills the state of the pad in the slot; 1 when it did.
    virtual int GetPadState(int nSlot, SUnifiedPadState& state) = 0;
};

// The per-model rearrangements of raw joystick states, chosen by the
// product identifier's first word (product x 65536 + vendor).
enum class EPadMapping {
    kA, // 054C:0268
    kB, // 045E:028E, 045E:02A1, 045E:02FF
    kC, // 8888:0308
    kD, // 054C:05C4, 054C:09CC
    kE, // 0583:A021
    kF, // any other
};

EPadMapping SelectPadMapping(std::uint32_t nProductWord);
// Rearranges a raw state in place into the engine's layout.
void ApplyPadMapping(EPadMapping mapping, host::SJoystickState& state, const SPadDeadZone& deadZone);
// The unified state of an engine-layout state: axes inside the dead zone
// read 0, Y axes turned upward.
SUnifiedPadState MakeUnifiedPadState(const host::SJoystickState& state, const SPadDeadZone& deadZone);

struct SGamePadState {
    bool m_bConnected = false;
    host::SJoystickState m_state;
};

class GamePad final : public CInputDevice {
public:
    // Reads the pad: the previous state keeps the last one; connected when
    // the source, the device or the pad service answered.
    bool Poll();

    bool IsConnected() const { return m_current.m_bConnected; }
    const SGamePadState& GetCurrent() const { return m_current; }
    const SGamePadState& GetPrevious() const { return m_previous; }
    const SPadDeadZone& GetDeadZone() const { return m_deadZone; }
    // 0..3 for a pad of the pad service, -1 otherwise.
    int GetUserIndex() const { return m_nUserIndex; }
    EPadMapping GetMapping() const { return m_mapping; }

    // Motor speeds sent to a pad of the pad service at every poll.
    void SetRumble(std::uint16_t nLeft, std::uint16_t nRight);
    void SetStateListener(CPadStateListener* pListener) { m_pListener = pListener; }
    void SetStateSource(CPadStateSource* pSource) { m_pSource = pSource; }

private:
    friend GamePad* CreateGamePad(const SInputDeviceSetup& setup);

    GamePad(IMemoryAllocator* pAllocator, host::IInputDevice* pDevice, const host::SInputDeviceInfo& info,
            host::IPadService* pPadService, int nUserIndex);
    ~GamePad() override = default;
    void OnUnlinked() override;

    bool PollSource();
    bool PollDevice();
    bool PollPadService();

    SGamePadState m_previous;
    SGamePadState m_current;
    SPadDeadZone m_deadZone;
    host::IPadService* const m_pPadService;
    const int m_nUserIndex;
    std::uint16_t m_nLeftMotor = 0;
    std::uint16_t m_nRightMotor = 0;
    CPadStateListener* m_pListener = nullptr;
    CPadStateSource* m_pSource = nullptr;
    EPadMapping m_mapping = EPadMapping::kF;
};

// Opens the next pad, with one reference. With a device service: the first
// attached game controller not open yet; without: the lowest free user
// index of the pad service, refused when that pad is not connected. None
// when 16 pads exist, nothing can be opened, a set-up call fails, or there
// is no engine context or memory.
GamePad* CreateGamePad(const SInputDeviceSetup& setup);

} // namespace vexa
