#pragma once
// The device lists and the creation steps every device kind shares; used by
// the device kinds' own files only.

#include "engine/platform/input/InputDevice.h"

#include <cstddef>
#include <cstdint>
#include <mutex>

namespace vexa {

// One kind's list: newest device first, a count and a mask of the slot
// numbers in use. Every list change, and every creation from its first
// check to its link, runs under the one list lock.
struct SInputDeviceList {
    CInputDevice* m_pHead = nullptr;
    int m_nCount = 0;
    std::uint16_t m_nSlotMask = 0;

    static std::mutex& Lock();
    static SInputDeviceList& Of(EInputDeviceKind kind);

    bool IsFull() const { return m_nCount >= kMaxInputDevicesPerKind; }
    bool Contains(const host::SInputDeviceGuid& instance) const;
    // Puts the device at the head and gives it the lowest free slot; the
    // list must not be full.
    void Link(CInputDevice* pDevice);
    void Unlink(CInputDevice* pDevice);
};

// Enumerates the attached devices of the class (of the device type, when
// nType is not 0), skips those the list holds, and opens the first whose
// capabilities can be read; a device that fails is closed and the next one
// tried. Null when none opens; otherwise info and caps describe the device.
host::IInputDevice* OpenFirstInputDevice(const SInputDeviceList& list, host::IInputSystem& system,
                                         host::EInputDeviceClass deviceClass, std::uint8_t nType,
                                         host::SInputDeviceInfo& info, host::SInputDeviceCaps& caps);

// A zero-filled block for a device from the engine context's allocator,
// tagged {3, 0}; pAllocator receives the allocator. Null without a context
// or memory.
void* AllocateInputDevice(std::size_t nSize, IMemoryAllocator*& pAllocator);

// Closes a platform device that a failed creation opened.
void CloseInputDevice(host::IInputDevice* pDevice);

} // namespace vexa
