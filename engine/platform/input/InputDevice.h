#pragma once
// What every input device of the engine shares: the set-up record its
// creator passes, the device head (a counted engine object with its
// platform device, identifiers and list links) and the three process-wide
// device lists, one per kind, each holding at most 16 devices with slot
// numbers 0..15.
//
// Devices are created by CreateGamePad, CreateKeyboard and CreateMouse with
// one reference, polled once per frame by their owner, and let go with
// ReleaseLocked; the last release unacquires and closes the platform
// device, takes the device out of its list, frees its slot and returns its
// memory to the engine context's allocator.

#include "engine/platform/context/Resource.h"
#include "engine/platform/memory/MemoryAllocator.h"
#include "host/InputDevices.h"

#include <cstdint>

namespace vexa {

// Given by the creator of a device.
struct SInputDeviceSetup {
    void* m_pWindow = nullptr;
    // The device service; none makes game pads use the pad service.
    host::IInputSystem* m_pInputSystem = nullptr;
    std::uint32_t m_nCooperationFlags = 0;
    // The pad service for pads without a device service; none: the
    // process's (host::GetPadService).
    host::IPadService* m_pPadService = nullptr;
};

inline constexpr int kMaxInputDevicesPerKind = 16;

// Input devices are tagged {3, 0}, with the decompression buffers.
inline constexpr SAllocationTag kAllocationTagInputDevice{kTagDeviceBuffers, 0, 0};

enum class EInputDeviceKind {
    kGamePad,
    kMouse,
    kKeyboard,
};

class CInputDevice : public CLockedResource {
public:
    EInputDeviceKind GetKind() const { return m_kind; }
    // None for pads read through the pad service.
    host::IInputDevice* GetPlatformDevice() const { return m_pDevice; }
    const host::SInputDeviceGuid& GetInstanceId() const { return m_instance; }
    const host::SInputDeviceGuid& GetProductId() const { return m_product; }
    // The device's slot number in its list (0..15).
    int GetSlot() const { return m_nSlot; }

protected:
    CInputDevice(EInputDeviceKind kind, IMemoryAllocator* pAllocator, host::IInputDevice* pDevice,
                 const host::SInputDeviceInfo& info);
    ~CInputDevice() override = default;

    // Asks the platform device to take input again after it was lost.
    void Reacquire();

private:
    friend struct SInputDeviceList;

    void Destroy() override;
    // Called under the list lock when the device leaves its list.
    virtual void OnUnlinked() {}

    const EInputDeviceKind m_kind;
    IMemoryAllocator* const m_pAllocator;
    host::IInputDevice* m_pDevice;
    host::SInputDeviceGuid m_instance;
    host::SInputDeviceGuid m_product;
    CInputDevice* m_pNext = nullptr;
    CInputDevice* m_pPrevious = nullptr;
    int m_nSlot = -1;
};

// How many devices of the kind exist now.
int GetInputDeviceCount(EInputDeviceKind kind);

} // namespace vexa
