#include "engine/platform/files/FileRecords.h"

#include "engine/platform/files/WideString.h"

namespace vexa {
namespace {

// Copies a text cut to the buffer, never splitting a surrogate pair.
template <std::size_t N>
void CopyCut(char16_t (&dst)[N], const char16_t* src)
{
    std::size_t n = 0;
    if (src != nullptr) {
        while (!IsWideControl(src[n])) {
            const std::size_t units = WideCharUnits(src + n);
            if (n + units + 1 > N) break;
            for (std::size_t k = 0; k < units; ++k) dst[n + k] = src[n + k];
            n += units;
        }
    }
    dst[n] = u'\0';
}

} // namespace

std::int32_t FileMount::Bind(FileDevice* pDevice, const char16_t* root, const char16_t* name)
{
    host::CCriticalSectionGuard guard(m_lock);
    if (m_pDevice != nullptr) return kFileErrorAlreadyActive;
    CopyCut(m_szName, name);
    CopyCut(m_szRoot, root);
    m_szCurrentDirectory[0] = u'\0';
    m_pFirstHandle = nullptr;
    m_pDevice = pDevice;
    return kFileOk;
}

std::int32_t FileMount::Unbind()
{
    host::CCriticalSectionGuard guard(m_lock);
    if (m_pDevice == nullptr) return kFileOk;
    if (m_pFirstHandle != nullptr) return kFileErrorBusy;
    m_szName[0] = u'\0';
    m_szRoot[0] = u'\0';
    m_szCurrentDirectory[0] = u'\0';
    m_pDevice = nullptr;
    return kFileOk;
}

bool FileMount::AddHandle(FileHandleRecord* pSlot)
{
    host::CCriticalSectionGuard guard(m_lock);
    if (pSlot->m_pListMount != nullptr) return false;
    FileHandleRecord* tail = m_pFirstHandle;
    while (tail != nullptr && tail->m_pMountNext != nullptr) tail = tail->m_pMountNext;
    pSlot->m_pMountPrev = tail;
    pSlot->m_pMountNext = nullptr;
    if (tail != nullptr) {
        tail->m_pMountNext = pSlot;
    } else {
        m_pFirstHandle = pSlot;
    }
    pSlot->m_pListMount = this;
    return true;
}

void FileMount::RemoveHandle(FileHandleRecord* pSlot)
{
    host::CCriticalSectionGuard guard(m_lock);
    if (pSlot->m_pListMount != this) return;
    if (pSlot->m_pMountPrev != nullptr) {
        pSlot->m_pMountPrev->m_pMountNext = pSlot->m_pMountNext;
    } else {
        m_pFirstHandle = pSlot->m_pMountNext;
    }
    if (pSlot->m_pMountNext != nullptr) pSlot->m_pMountNext->m_pMountPrev = pSlot->m_pMountPrev;
    pSlot->m_pMountPrev = nullptr;
    pSlot->m_pMountNext = nullptr;
    pSlot->m_pListMount = nullptr;
}

bool FileMount::HasHandles() const
{
    host::CCriticalSectionGuard guard(m_lock);
    return m_pFirstHandle != nullptr;
}

} // namespace vexa
