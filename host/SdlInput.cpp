// The input services over SDL2. Joysticks are SDL joysticks read in the
// joystick layout (SDL's axes in order as X, Y, Z, Rx, Ry, Rz and the two
// sliders, its hats as point-of-view angles, its buttons as button bytes);
// the keyboard and the mouse are one device each, fed by an event watch on
// SDL's event queue while they are acquired; standard pads are SDL game
// controllers by player index.

#include "host/InputDevices.h"

#include <SDL.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>

namespace host {
namespace {

// Instance identifiers: a kind byte, the SDL joystick instance id for
// joysticks, and a fixed tail.
constexpr std::uint8_t kKindJoystick = 'J';
constexpr std::uint8_t kKindKeyboard = 'K';
constexpr std::uint8_t kKindMouse = 'M';

SInputDeviceGuid MakeInstanceGuid(std::uint8_t nKind, std::int32_t nInstanceId)
{
    const auto nId = static_cast<std::uint32_t>(nInstanceId);
    SInputDeviceGuid guid;
    guid.m_abBytes = {nKind, 0, 0, 0, 0, 0, 0, 0, 'S', 'D', 'L', 'I', 'N', 'P', 'U', 'T'};
    StoreU32Le(guid.m_abBytes.data() + 1, nId);
    return guid;
}

std::int32_t InstanceIdOf(const SInputDeviceGuid& guid)
{
    return static_cast<std::int32_t>(LoadU32Le(guid.m_abBytes.data() + 1));
}

// The state every device shares: its format, acquisition and the settings
// that only need remembering.
class CSdlDevice : public IInputDevice {
public:
    int SetDataFormat(EInputDataFormat format) override
    {
        if (m_bAcquired) return kInputErrorInvalidParam;
        if (format != m_expectedFormat) return kInputErrorInvalidParam;
        m_format = format;
        return kInputOk;
    }
    int SetCooperativeLevel(void*, std::uint32_t) override { return kInputOk; }
    int SetAxisRange(int, std::int32_t, std::int32_t) override { return kInputErrorUnsupported; }
    int SetAxisMode(bool) override { return kInputOk; }
    int SetBufferSize(std::uint32_t) override { return kInputErrorUnsupported; }
    int Acquire() override
    {
        if (m_format == EInputDataFormat::kNone) return kInputErrorInvalidParam;
        if (m_bAcquired) return kInputNoEffect;
        m_bAcquired = true;
        OnAcquired(true);
        return kInputOk;
    }
    int Unacquire() override
    {
        if (!m_bAcquired) return kInputNoEffect;
        m_bAcquired = false;
        OnAcquired(false);
        return kInputOk;
    }
    int GetJoystickState(SJoystickState&) override { return kInputErrorInvalidParam; }
    int GetMouseState(SMouseState&) override { return kInputErrorInvalidParam; }
    int GetKeyEvents(SKeyEvent*, std::uint32_t& nCount) override
    {
        nCount = 0;
        return kInputErrorInvalidParam;
    }

protected:
    explicit CSdlDevice(EInputDataFormat expectedFormat) : m_expectedFormat(expectedFormat) {}
    virtual ~CSdlDevice() = default;
    virtual void OnAcquired(bool) {}

    bool IsReadable() const { return m_bAcquired; }

private:
    const EInputDataFormat m_expectedFormat;
    EInputDataFormat m_format = EInputDataFormat::kNone;
    bool m_bAcquired = false;
};

// ---- Joysticks ----------------------------------------------------------------

std::uint32_t PovFromHat(Uint8 nHat)
{
    switch (nHat) {
    case SDL_HAT_UP:
        return 0;
    case SDL_HAT_RIGHTUP:
        return 4500;
    case SDL_HAT_RIGHT:
        return 9000;
    case SDL_HAT_RIGHTDOWN:
        return 13500;
    case SDL_HAT_DOWN:
        return 18000;
    case SDL_HAT_LEFTDOWN:
        return 22500;
    case SDL_HAT_LEFT:
        return 27000;
    case SDL_HAT_LEFTUP:
        return 31500;
    default:
        return kPovCentred;
    }
}

class CSdlJoystick final : public CSdlDevice {
public:
    explicit CSdlJoystick(SDL_Joystick* pJoystick)
        : CSdlDevice(EInputDataFormat::kJoystick), m_pJoystick(pJoystick)
    {
        std::fill(m_anMin, m_anMin + kJoystickAxisCount, 0);
        std::fill(m_anMax, m_anMax + kJoystickAxisCount, 65535);
    }

    int GetCapabilities(SInputDeviceCaps& caps) override
    {
        if (!SDL_JoystickGetAttached(m_pJoystick)) return kInputErrorInputLost;
        caps.m_nAxes = std::clamp(SDL_JoystickNumAxes(m_pJoystick), 0, kJoystickAxisCount);
        caps.m_nButtons = std::clamp(SDL_JoystickNumButtons(m_pJoystick), 0, 128);
        caps.m_nPovs = std::clamp(SDL_JoystickNumHats(m_pJoystick), 0, 4);
        return kInputOk;
    }
    int SetAxisRange(int nAxis, std::int32_t nMin, std::int32_t nMax) override
    {
        if (nAxis < 0 || nAxis >= kJoystickAxisCount || nMin >= nMax) return kInputErrorInvalidParam;
        m_anMin[nAxis] = nMin;
        m_anMax[nAxis] = nMax;
        return kInputOk;
    }
    int Poll() override
    {
        if (!IsReadable()) return kInputErrorNotAcquired;
        SDL_JoystickUpdate();
        return SDL_JoystickGetAttached(m_pJoystick) ? kInputOk : kInputErrorInputLost;
    }
    int GetJoystickState(SJoystickState& state) override
    {
        if (!IsReadable()) return kInputErrorNotAcquired;
        if (!SDL_JoystickGetAttached(m_pJoystick)) return kInputErrorInputLost;
        std::int32_t anAxis[kJoystickAxisCount] = {};
        const int nAxes = std::min(SDL_JoystickNumAxes(m_pJoystick), kJoystickAxisCount);
        for (int i = 0; i < kJoystickAxisCount; ++i) {
            const std::int64_t nRaw = i < nAxes ? SDL_JoystickGetAxis(m_pJoystick, i) : 0;
            const std::int64_t nSpan = static_cast<std::int64_t>(m_anMax[i]) - m_anMin[i] + 1;
            anAxis[i] = static_cast<std::int32_t>((nRaw + 32768) * nSpan / 65536 + m_anMin[i]);
        }
        state.m_nX = anAxis[0];
        state.m_nY = anAxis[1];
        state.m_nZ = anAxis[2];
        state.m_nRx = anAxis[3];
        state.m_nRy = anAxis[4];
        state.m_nRz = anAxis[5];
        state.m_anSlider = {anAxis[6], anAxis[7]};
        const int nHats = SDL_JoystickNumHats(m_pJoystick);
        for (int i = 0; i < 4; ++i)
            state.m_anPov[i] = i < nHats ? PovFromHat(SDL_JoystickGetHat(m_pJoystick, i)) : kPovCentred;
        const int nButtons = SDL_JoystickNumButtons(m_pJoystick);
        for (int i = 0; i < 128; ++i)
            state.m_abButtons[i] = i < nButtons && SDL_JoystickGetButton(m_pJoystick, i) ? 0x80 : 0;
        return kInputOk;
    }
    void Release() override
    {
        SDL_JoystickClose(m_pJoystick);
        delete this;
    }

private:
    SDL_Joystick* const m_pJoystick;
    std::int32_t m_anMin[kJoystickAxisCount];
    std::int32_t m_anMax[kJoystickAxisCount];
};

// ---- Keyboard and mouse ----------------------------------------------------------

// A device fed by SDL events: the watch is installed while the device is
// acquired. The watch may run on whichever thread pushes an event, so the
// collected data sit behind a mutex.
class CSdlEventDevice : public CSdlDevice {
public:
    int GetCapabilities(SInputDeviceCaps& caps) override
    {
        caps = m_caps;
        return kInputOk;
    }
    int Poll() override { return IsReadable() ? kInputNoEffect : kInputErrorNotAcquired; }
    void Release() override
    {
        Unacquire();
        delete this;
    }

protected:
    CSdlEventDevice(EInputDataFormat format, const SInputDeviceCaps& caps) : CSdlDevice(format), m_caps(caps)
    {
    }

    void OnAcquired(bool bAcquired) override
    {
        if (bAcquired) {
            SDL_AddEventWatch(&CSdlEventDevice::Watch, this);
        } else {
            SDL_DelEventWatch(&CSdlEventDevice::Watch, this);
            const std::lock_guard lock(m_lock);
            Forget();
        }
    }
    virtual void OnEvent(const SDL_Event& event) = 0;
    virtual void Forget() = 0;

    std::mutex m_lock;

private:
    static int SDLCALL Watch(void* pThis, SDL_Event* pEvent)
    {
        auto* const pDevice = static_cast<CSdlEventDevice*>(pThis);
        const std::lock_guard lock(pDevice->m_lock);
        pDevice->OnEvent(*pEvent);
        return 0;
    }

    const SInputDeviceCaps m_caps;
};

class CSdlKeyboard final : public CSdlEventDevice {
public:
    CSdlKeyboard() : CSdlEventDevice(EInputDataFormat::kKeyboard, {0, 256, 0}) {}

    int SetBufferSize(std::uint32_t nEvents) override
    {
        const std::lock_guard lock(m_lock);
        m_nCapacity = nEvents;
        while (m_events.size() > m_nCapacity) m_events.pop_back();
        return kInputOk;
    }
    int GetKeyEvents(SKeyEvent* pEvents, std::uint32_t& nCount) override
    {
        if (!IsReadable()) {
            nCount = 0;
            return kInputErrorNotAcquired;
        }
        const std::lock_guard lock(m_lock);
        const std::uint32_t nMoved =
            std::min<std::uint32_t>(nCount, static_cast<std::uint32_t>(m_events.size()));
        for (std::uint32_t i = 0; i < nMoved; ++i) {
            pEvents[i] = m_events.front();
            m_events.pop_front();
        }
        nCount = nMoved;
        return kInputOk;
    }

private:
    void OnEvent(const SDL_Event& event) override
    {
        if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) return;
        // Held keys repeat in the engine's own keyboard, not here.
        if (event.key.repeat) return;
        const std::uint8_t nCode =
            DirectInputCodeFromUsage(static_cast<std::uint32_t>(event.key.keysym.scancode));
        if (nCode == 0) return;
        ++m_nSequence;
        if (m_events.size() >= m_nCapacity) return; // buffer full: the event is lost
        m_events.push_back({nCode, event.type == SDL_KEYDOWN ? 0x80u : 0u, event.key.timestamp, m_nSequence});
    }
    void Forget() override { m_events.clear(); }

    std::uint32_t m_nCapacity = 0;
    std::uint32_t m_nSequence = 0;
    std::deque<SKeyEvent> m_events;
};

class CSdlMouse final : public CSdlEventDevice {
public:
    CSdlMouse() : CSdlEventDevice(EInputDataFormat::kMouse, {3, 5, 0}) {}

    int GetMouseState(SMouseState& state) override
    {
        if (!IsReadable()) return kInputErrorNotAcquired;
        const std::lock_guard lock(m_lock);
        state = m_state;
        m_state.m_nX = 0;
        m_state.m_nY = 0;
        m_state.m_nZ = 0;
        return kInputOk;
    }

private:
    static int ButtonIndex(Uint8 nButton)
    {
        switch (nButton) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        case SDL_BUTTON_X1:
            return 3;
        case SDL_BUTTON_X2:
            return 4;
        default:
            return -1;
        }
    }
    void OnEvent(const SDL_Event& event) override
    {
        switch (event.type) {
        case SDL_MOUSEMOTION:
            m_state.m_nX += event.motion.xrel;
            m_state.m_nY += event.motion.yrel;
            break;
        case SDL_MOUSEWHEEL: {
            const std::int32_t nNotches =
                event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
            m_state.m_nZ += nNotches * 120;
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (const int nIndex = ButtonIndex(event.button.button); nIndex >= 0)
                m_state.m_abButtons[static_cast<std::size_t>(nIndex)] =
                    event.type == SDL_MOUSEBUTTONDOWN ? 0x80 : 0;
            break;
        default:
            break;
        }
    }
    void Forget() override { m_state = {}; }

    SMouseState m_state;
};

// ---- The device service ------------------------------------------------------------

constexpr Uint32 kSystemSubsystems = SDL_INIT_EVENTS | SDL_INIT_JOYSTICK;

// The keyboard layout as the key right of P reads: '@' on a Japanese
// keyboard, '[' on others.
std::uint8_t KeyboardSubtype()
{
    return SDL_GetKeyFromScancode(SDL_SCANCODE_LEFTBRACKET) == SDLK_AT ? kKeyboardSubtypeJapanese106
                                                                       : kKeyboardSubtypeStandard;
}

class CSdlInputSystem final : public IInputSystem {
public:
    int EnumerateDevices(EInputDeviceClass deviceClass, SInputDeviceInfo* pOut, int nMax) override
    {
        if (!pOut || nMax <= 0) return 0;
        switch (deviceClass) {
        case EInputDeviceClass::kKeyboard:
            pOut[0] = {MakeInstanceGuid(kKindKeyboard, 0), {}, kInputDeviceTypeKeyboard, KeyboardSubtype()};
            return 1;
        case EInputDeviceClass::kPointer:
            pOut[0] = {MakeInstanceGuid(kKindMouse, 0), {}, kInputDeviceTypeMouse, 0};
            return 1;
        case EInputDeviceClass::kGameController:
            break;
        }
        SDL_JoystickUpdate(); // picks up pads attached since the last look
        int nWritten = 0;
        const int nDevices = SDL_NumJoysticks();
        for (int i = 0; i < nDevices && nWritten < nMax; ++i) {
            const SDL_JoystickID nId = SDL_JoystickGetDeviceInstanceID(i);
            if (nId < 0) continue;
            pOut[nWritten++] = {
                MakeInstanceGuid(kKindJoystick, nId),
                MakeProductGuid(SDL_JoystickGetDeviceVendor(i), SDL_JoystickGetDeviceProduct(i)),
                SDL_IsGameController(i) ? kInputDeviceTypeGamepad : kInputDeviceTypeJoystick, 0};
        }
        return nWritten;
    }

    IInputDevice* CreateDevice(const SInputDeviceGuid& instance) override
    {
        switch (instance.m_abBytes[0]) {
        case kKindKeyboard:
            return new (std::nothrow) CSdlKeyboard();
        case kKindMouse:
            return new (std::nothrow) CSdlMouse();
        case kKindJoystick:
            break;
        default:
            return nullptr;
        }
        const std::int32_t nId = InstanceIdOf(instance);
        const int nDevices = SDL_NumJoysticks();
        for (int i = 0; i < nDevices; ++i) {
            if (SDL_JoystickGetDeviceInstanceID(i) != nId) continue;
            SDL_Joystick* const pJoystick = SDL_JoystickOpen(i);
            if (!pJoystick) return nullptr;
            auto* const pDevice = new (std::nothrow) CSdlJoystick(pJoystick);
            if (!pDevice) SDL_JoystickClose(pJoystick);
            return pDevice;
        }
        return nullptr;
    }

    void Release() override
    {
        SDL_QuitSubSystem(kSystemSubsystems);
        delete this;
    }
};

// ---- Standard pads ------------------------------------------------------------------

std::int16_t Upward(Sint16 nDownward)
{
    return static_cast<std::int16_t>(~nDownward);
}

std::uint8_t TriggerByte(Sint16 nValue)
{
    return static_cast<std::uint8_t>(std::clamp<int>(nValue, 0, 32767) * 255 / 32767);
}

class CSdlPadService final : public IPadService {
public:
    std::uint32_t GetState(std::uint32_t nUserIndex, SPadServiceState& state) override
    {
        if (nUserIndex >= kPadServiceUserCount) return kPadServiceBadArguments;
        SDL_GameController* const pController = Find(nUserIndex);
        if (!pController) return kPadServiceNotConnected;
        std::uint16_t nButtons = 0;
        const auto press = [&](SDL_GameControllerButton button, std::uint16_t nBit) {
            if (SDL_GameControllerGetButton(pController, button)) nButtons |= nBit;
        };
        press(SDL_CONTROLLER_BUTTON_DPAD_UP, kPadButtonDpadUp);
        press(SDL_CONTROLLER_BUTTON_DPAD_DOWN, kPadButtonDpadDown);
        press(SDL_CONTROLLER_BUTTON_DPAD_LEFT, kPadButtonDpadLeft);
        press(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, kPadButtonDpadRight);
        press(SDL_CONTROLLER_BUTTON_START, kPadButtonStart);
        press(SDL_CONTROLLER_BUTTON_BACK, kPadButtonBack);
        press(SDL_CONTROLLER_BUTTON_LEFTSTICK, kPadButtonLeftThumb);
        press(SDL_CONTROLLER_BUTTON_RIGHTSTICK, kPadButtonRightThumb);
        press(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, kPadButtonLeftShoulder);
        press(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, kPadButtonRightShoulder);
        press(SDL_CONTROLLER_BUTTON_A, kPadButtonA);
        press(SDL_CONTROLLER_BUTTON_B, kPadButtonB);
        press(SDL_CONTROLLER_BUTTON_X, kPadButtonX);
        press(SDL_CONTROLLER_BUTTON_Y, kPadButtonY);
        state.m_nPacketNumber = ++m_nPacket;
        state.m_nButtons = nButtons;
        state.m_nLeftTrigger =
            TriggerByte(SDL_GameControllerGetAxis(pController, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
        state.m_nRightTrigger =
            TriggerByte(SDL_GameControllerGetAxis(pController, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
        state.m_nThumbLX = SDL_GameControllerGetAxis(pController, SDL_CONTROLLER_AXIS_LEFTX);
        state.m_nThumbLY = Upward(SDL_GameControllerGetAxis(pController, SDL_CONTROLLER_AXIS_LEFTY));
        state.m_nThumbRX = SDL_GameControllerGetAxis(pController, SDL_CONTROLLER_AXIS_RIGHTX);
        state.m_nThumbRY = Upward(SDL_GameControllerGetAxis(pController, SDL_CONTROLLER_AXIS_RIGHTY));
        return kPadServiceSuccess;
    }

    std::uint32_t SetState(std::uint32_t nUserIndex, std::uint16_t nLeftMotor,
                           std::uint16_t nRightMotor) override
    {
        if (nUserIndex >= kPadServiceUserCount) return kPadServiceBadArguments;
        SDL_GameController* const pController = Find(nUserIndex);
        if (!pController) return kPadServiceNotConnected;
        SSlot& slot = m_aSlots[nUserIndex];
        // The motors keep their speeds until told otherwise; SDL wants a
        // duration, so the longest one is given on every change.
        if (slot.m_nLeftMotor != nLeftMotor || slot.m_nRightMotor != nRightMotor) {
            SDL_GameControllerRumble(pController, nLeftMotor, nRightMotor, 0xFFFF);
            slot.m_nLeftMotor = nLeftMotor;
            slot.m_nRightMotor = nRightMotor;
        }
        return kPadServiceSuccess;
    }

private:
    struct SSlot {
        SDL_GameController* m_pController = nullptr;
        std::uint16_t m_nLeftMotor = 0;
        std::uint16_t m_nRightMotor = 0;
    };

    // The attached controller with the player index, opened on first use;
    // null when none is attached.
    SDL_GameController* Find(std::uint32_t nUserIndex)
    {
        if (!m_bStarted) {
            m_bStarted = true;
            m_bAvailable = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
        }
        if (!m_bAvailable) return nullptr;
        SDL_GameControllerUpdate();
        SSlot& slot = m_aSlots[nUserIndex];
        if (slot.m_pController && !SDL_GameControllerGetAttached(slot.m_pController)) {
            SDL_GameControllerClose(slot.m_pController);
            slot = {};
        }
        if (slot.m_pController) return slot.m_pController;
        const int nDevices = SDL_NumJoysticks();
        for (int i = 0; i < nDevices; ++i) {
            if (!SDL_IsGameController(i)) continue;
            if (SDL_JoystickGetDevicePlayerIndex(i) != static_cast<int>(nUserIndex)) continue;
            slot.m_pController = SDL_GameControllerOpen(i);
            break;
        }
        return slot.m_pController;
    }

    bool m_bStarted = false;
    bool m_bAvailable = false;
    std::uint32_t m_nPacket = 0;
    SSlot m_aSlots[kPadServiceUserCount];
};

} // namespace

IInputSystem* CreateInputSystem()
{
    if (SDL_InitSubSystem(kSystemSubsystems) != 0) return nullptr;
    auto* const pSystem = new (std::nothrow) CSdlInputSystem();
    if (!pSystem) SDL_QuitSubSystem(kSystemSubsystems);
    return pSystem;
}

IPadService* GetPadService()
{
    static CSdlPadService s_service;
    return &s_service;
}

} // namespace host
