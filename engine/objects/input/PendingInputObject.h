#pragma once
// pending: the user interface manager object's view of its input devices.
// The real object keeps a record per device with its active flag and a
// state byte per key or button code, refreshed once per frame from the
// input manager. Until its type exists an instance carries only a pointer
// to its first device record (null: no device).

#include <cstdint>

namespace vexa {

// An input device's state: whether it is active, and its state byte per
// code (128 codes; non-zero: down).
struct SInputDeviceStates {
    bool m_bActive = false;
    const std::uint8_t* m_pStates = nullptr;
};

struct SInputObjectInstance {
    const SInputDeviceStates* m_pFirstDevice = nullptr;
};

// The first device record of the object's instance, or null.
inline const SInputDeviceStates* GetFirstInputDevice(const void* pInstance)
{
    return pInstance ? static_cast<const SInputObjectInstance*>(pInstance)->m_pFirstDevice : nullptr;
}

} // namespace vexa
