#include "engine/platform/input/Keyboard.h"

#include "engine/platform/input/InputDeviceList.h"

#include <algorithm>
#include <new>

namespace vexa {
namespace {

constexpr std::uint8_t kCounterHeld = 2;

// Lock bits the lock keys toggle, by set-1 code.
std::uint32_t LockBitOf(std::uint32_t nCode)
{
    switch (nCode) {
    case 58:
        return kKeyLockCaps;
    case 69:
        return kKeyLockKeypadNoCharacters;
    case 70:
        return kKeyLockScroll;
    case 210:
        return kKeyLockInsert;
    default:
        return 0;
    }
}

std::uint8_t RaisedCounter(std::uint8_t nCounter)
{
    return nCounter < 255 ? static_cast<std::uint8_t>(nCounter + 1) : nCounter;
}

} // namespace

Keyboard::Keyboard(IMemoryAllocator* pAllocator, host::IInputDevice* pDevice,
                   const host::SInputDeviceInfo& info, std::uint32_t nLockState)
    : CInputDevice(EInputDeviceKind::kKeyboard, pAllocator, pDevice, info), m_nSubtype(info.m_nSubtype),
      m_nLockState(nLockState)
{
}

std::uint16_t Keyboard::GetKeyCode(int nIndex) const
{
    return nIndex >= 0 && nIndex < m_nKeyCount ? m_anKeyCode[static_cast<std::size_t>(nIndex)] : 0;
}

std::uint16_t Keyboard::GetCharacter(int nIndex) const
{
    return nIndex >= 0 && nIndex < m_nKeyCount ? m_anCharacter[static_cast<std::size_t>(nIndex)] : 0;
}

std::uint8_t Keyboard::GetPressCounter(int nUsage) const
{
    return nUsage >= 0 && nUsage < 256 ? m_abPressCounter[static_cast<std::size_t>(nUsage)] : 0;
}

void Keyboard::ClearPressCounters()
{
    m_abPressCounter.fill(0);
    m_nLastKey = 0;
}

bool Keyboard::Poll()
{
    const int nPreviousCount = m_nKeyCount;
    m_nKeyCount = 0;
    host::IInputDevice* const pDevice = GetPlatformDevice();
    if (!host::InputSucceeded(pDevice->Poll())) {
        Reacquire();
        return false;
    }
    host::SKeyEvent aEvents[kKeyboardEventsPerPoll];
    std::uint32_t nEvents = kKeyboardEventsPerPoll;
    if (!host::InputSucceeded(pDevice->GetKeyEvents(aEvents, nEvents))) {
        Reacquire();
        return false;
    }
    nEvents = std::min<std::uint32_t>(nEvents, kKeyboardEventsPerPoll);

    if (nEvents == 0) {
        // A quiet frame: last frame's keys are held now, and the last key
        // pressed counts towards its repeat.
        MarkHeld(nPreviousCount, true);
        return m_nLastKey != 0 && RepeatLastKey();
    }

    MarkHeld(nPreviousCount, false);
    for (std::uint32_t i = 0; i < nEvents; ++i) HandleEvent(aEvents[i]);
    m_nLastKey = m_nKeyCount > 0 ? m_anKeyCode[static_cast<std::size_t>(m_nKeyCount - 1)] : 0;
    return true;
}

// A key pressed in an earlier frame is no longer new. Only keys still down
// are marked: a key pressed and released within one frame stays released.
void Keyboard::MarkHeld(int nPreviousCount, bool bExceptLastKey)
{
    for (int i = 0; i < nPreviousCount; ++i) {
        const std::uint16_t nKeyCode = m_anKeyCode[static_cast<std::size_t>(i)];
        if (bExceptLastKey && nKeyCode == m_nLastKey) continue;
        std::uint8_t& nCounter = m_abPressCounter[nKeyCode & 0xFF];
        if (nCounter != 0) nCounter = kCounterHeld;
    }
}

// The held last key counts up to the delay, repeats, and from then on goes
// back by the interval after each repeat, so it repeats every interval.
bool Keyboard::RepeatLastKey()
{
    std::uint8_t& nCounter = m_abPressCounter[m_nLastKey & 0xFF];
    if (nCounter == 0) return false;
    bool bRepeated = false;
    if (nCounter == kKeyRepeatDelay) {
        Record(m_nLastKey);
        bRepeated = true;
    } else if (nCounter > kKeyRepeatDelay) {
        nCounter = static_cast<std::uint8_t>(nCounter - kKeyRepeatInterval);
    }
    nCounter = RaisedCounter(nCounter);
    return bRepeated;
}

void Keyboard::HandleEvent(const host::SKeyEvent& event)
{
    const std::uint32_t nCode = event.m_nCode;
    if (nCode < 1 || nCode > 221) return;
    const bool bPressed = (event.m_nData & 0x80) != 0;
    if (const std::uint8_t nModifier = GetModifierBit(nCode); nModifier != 0) {
        m_nModifiers =
            static_cast<std::uint8_t>(bPressed ? m_nModifiers | nModifier : m_nModifiers & ~nModifier);
        return;
    }
    const std::uint16_t nKeyCode = ConvertKeyCode(nCode, m_nSubtype, m_nLockState);
    if (nKeyCode == 0) return;
    std::uint8_t& nCounter = m_abPressCounter[nKeyCode & 0xFF];
    if (!bPressed) {
        nCounter = 0;
        return;
    }
    m_nLockState ^= LockBitOf(nCode);
    if (m_nKeyCount >= kKeyboardKeysPerFrame) return;
    nCounter = RaisedCounter(nCounter);
    Record(nKeyCode);
}

void Keyboard::Record(std::uint16_t nKeyCode)
{
    if (m_nKeyCount >= kKeyboardKeysPerFrame) return;
    const auto nIndex = static_cast<std::size_t>(m_nKeyCount++);
    m_anKeyCode[nIndex] = nKeyCode;
    m_anCharacter[nIndex] = GetKeyCharacter(nKeyCode, m_nSubtype, m_nModifiers, m_nLockState);
}

Keyboard* CreateKeyboard(std::uint32_t nLockState, const SInputDeviceSetup& setup)
{
    const std::lock_guard lock(SInputDeviceList::Lock());
    SInputDeviceList& list = SInputDeviceList::Of(EInputDeviceKind::kKeyboard);
    if (list.IsFull() || !setup.m_pInputSystem) return nullptr;

    host::SInputDeviceInfo info;
    host::SInputDeviceCaps caps;
    host::IInputDevice* const pDevice =
        OpenFirstInputDevice(list, *setup.m_pInputSystem, host::EInputDeviceClass::kKeyboard,
                             host::kInputDeviceTypeKeyboard, info, caps);
    if (!pDevice) return nullptr;
    const bool bSetUp =
        host::InputSucceeded(pDevice->SetDataFormat(host::EInputDataFormat::kKeyboard)) &&
        host::InputSucceeded(pDevice->SetCooperativeLevel(setup.m_pWindow, setup.m_nCooperationFlags)) &&
        host::InputSucceeded(pDevice->SetBufferSize(kKeyboardEventsPerPoll));
    IMemoryAllocator* pAllocator = nullptr;
    void* const pBlock = bSetUp ? AllocateInputDevice(sizeof(Keyboard), pAllocator) : nullptr;
    if (!pBlock) {
        CloseInputDevice(pDevice);
        return nullptr;
    }
    Keyboard* const pKeyboard = ::new (pBlock) Keyboard(pAllocator, pDevice, info, nLockState);
    list.Link(pKeyboard);
    AddRefLocked(pKeyboard);
    pDevice->Acquire();
    return pKeyboard;
}

} // namespace vexa
