#include "engine/platform/context/Resource.h"

#include <mutex>
#include <new>

namespace vexa {
namespace {

// The single lock of every locked reference count in the engine, the engine
// context's reference lock. It lives apart from the context and is never
// destroyed, so the context can release itself under it and objects released
// by static destructors at exit still find it. Held for one increment or
// decrement only.
std::mutex& ReferenceLock()
{
    alignas(std::mutex) static unsigned char s_storage[sizeof(std::mutex)];
    static std::mutex* const s_pLock = ::new (static_cast<void*>(s_storage)) std::mutex;
    return *s_pLock;
}

} // namespace

std::int32_t CResource::AddRef()
{
    return ++m_nRefCount;
}

std::int32_t CResource::Release()
{
    if (m_nRefCount <= 0) return 0;
    const std::int32_t nCount = --m_nRefCount;
    if (nCount == 0) Destroy();
    return nCount;
}

std::int32_t CResource::GetRefCount() const
{
    if (!IsCountLocked()) return m_nRefCount;
    const std::lock_guard lock(ReferenceLock());
    return m_nRefCount;
}

std::int32_t CLockedResource::Release()
{
    return ReleaseLocked(this);
}

std::uint32_t AddRefLocked(CResource* pObject)
{
    if (!pObject) return 0;
    const std::lock_guard lock(ReferenceLock());
    return static_cast<std::uint32_t>(++pObject->m_nRefCount);
}

std::uint32_t TryAddRefLocked(CResource* pObject)
{
    if (!pObject) return 0;
    const std::lock_guard lock(ReferenceLock());
    if (pObject->m_nRefCount <= 0) return 0;
    return static_cast<std::uint32_t>(++pObject->m_nRefCount);
}

std::int32_t ReleaseLocked(CResource* pObject)
{
    if (!pObject) return 0;
    std::int32_t nCount = 0;
    {
        const std::lock_guard lock(ReferenceLock());
        if (pObject->m_nRefCount <= 0) return 0;
        nCount = --pObject->m_nRefCount;
    }
    // Outside the lock: the destruction may release other objects.
    if (nCount == 0) pObject->Destroy();
    return nCount;
}

} // namespace vexa
