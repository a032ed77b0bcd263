#include "engine/platform/input/InputDevice.h"

#include "engine/platform/context/EngineContext.h"
#include "engine/platform/input/InputDeviceList.h"

#include <cstring>
#include <new>

namespace vexa {
namespace {

// The most devices of a class one creation looks at.
constexpr int kMaxEnumeratedDevices = 64;

} // namespace

CInputDevice::CInputDevice(EInputDeviceKind kind, IMemoryAllocator* pAllocator, host::IInputDevice* pDevice,
                           const host::SInputDeviceInfo& info)
    : m_kind(kind), m_pAllocator(pAllocator), m_pDevice(pDevice), m_instance(info.m_instance),
      m_product(info.m_product)
{
}

void CInputDevice::Reacquire()
{
    if (m_pDevice) m_pDevice->Acquire();
}

void CInputDevice::Destroy()
{
    if (m_pDevice) {
        m_pDevice->Unacquire();
        m_pDevice->Release();
        m_pDevice = nullptr;
    }
    {
        const std::lock_guard lock(SInputDeviceList::Lock());
        SInputDeviceList::Of(m_kind).Unlink(this);
        OnUnlinked();
    }
    IMemoryAllocator* const pAllocator = m_pAllocator;
    void* const pBlock = dynamic_cast<void*>(this);
    this->~CInputDevice();
    pAllocator->Free(pBlock);
}

std::mutex& SInputDeviceList::Lock()
{
    static std::mutex s_lock;
    return s_lock;
}

SInputDeviceList& SInputDeviceList::Of(EInputDeviceKind kind)
{
    static SInputDeviceList s_lists[3];
    return s_lists[static_cast<int>(kind)];
}

bool SInputDeviceList::Contains(const host::SInputDeviceGuid& instance) const
{
    for (const CInputDevice* pDevice = m_pHead; pDevice; pDevice = pDevice->m_pNext)
        if (pDevice->m_pDevice && pDevice->m_instance == instance) return true;
    return false;
}

void SInputDeviceList::Link(CInputDevice* pDevice)
{
    int nSlot = 0;
    while (m_nSlotMask & (1u << nSlot)) ++nSlot;
    m_nSlotMask = static_cast<std::uint16_t>(m_nSlotMask | (1u << nSlot));
    pDevice->m_nSlot = nSlot;
    pDevice->m_pPrevious = nullptr;
    pDevice->m_pNext = m_pHead;
    if (m_pHead) m_pHead->m_pPrevious = pDevice;
    m_pHead = pDevice;
    ++m_nCount;
}

void SInputDeviceList::Unlink(CInputDevice* pDevice)
{
    if (pDevice->m_nSlot < 0) return; // never linked
    if (pDevice->m_pPrevious) {
        pDevice->m_pPrevious->m_pNext = pDevice->m_pNext;
    } else {
        m_pHead = pDevice->m_pNext;
    }
    if (pDevice->m_pNext) pDevice->m_pNext->m_pPrevious = pDevice->m_pPrevious;
    m_nSlotMask = static_cast<std::uint16_t>(m_nSlotMask & ~(1u << pDevice->m_nSlot));
    pDevice->m_nSlot = -1;
    pDevice->m_pNext = nullptr;
    pDevice->m_pPrevious = nullptr;
    --m_nCount;
}

host::IInputDevice* OpenFirstInputDevice(const SInputDeviceList& list, host::IInputSystem& system,
                                         host::EInputDeviceClass deviceClass, std::uint8_t nType,
                                         host::SInputDeviceInfo& info, host::SInputDeviceCaps& caps)
{
    host::SInputDeviceInfo aFound[kMaxEnumeratedDevices];
    const int nFound = system.EnumerateDevices(deviceClass, aFound, kMaxEnumeratedDevices);
    for (int i = 0; i < nFound && i < kMaxEnumeratedDevices; ++i) {
        const host::SInputDeviceInfo& candidate = aFound[i];
        if (nType != 0 && candidate.m_nType != nType) continue;
        if (list.Contains(candidate.m_instance)) continue;
        host::IInputDevice* const pDevice = system.CreateDevice(candidate.m_instance);
        if (!pDevice) continue;
        if (!host::InputSucceeded(pDevice->GetCapabilities(caps))) {
            pDevice->Release();
            continue;
        }
        info = candidate;
        return pDevice;
    }
    return nullptr;
}

void* AllocateInputDevice(std::size_t nSize, IMemoryAllocator*& pAllocator)
{
    EngineContext* const pContext = GetEngineContext();
    pAllocator = pContext ? pContext->GetAllocator() : nullptr;
    if (!pAllocator) return nullptr;
    return pAllocator->AllocateZeroed(nSize, &kAllocationTagInputDevice);
}

void CloseInputDevice(host::IInputDevice* pDevice)
{
    if (!pDevice) return;
    pDevice->Unacquire();
    pDevice->Release();
}

int GetInputDeviceCount(EInputDeviceKind kind)
{
    const std::lock_guard lock(SInputDeviceList::Lock());
    return SInputDeviceList::Of(kind).m_nCount;
}

} // namespace vexa
