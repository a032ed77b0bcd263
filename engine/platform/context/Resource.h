#pragma once
// Reference-counted engine objects. An object that one thread owns counts
// its references without a lock (CResource); an object that several threads
// may hold counts them under the engine's one reference lock
// (CLockedResource: the engine context, engine threads, engine locks). The
// last release calls Destroy, which runs the destructor and gives the memory
// back to the allocator the object came from; nothing here uses delete.

#include <cstdint>

namespace vexa {

class CResource {
public:
    CResource() = default;
    CResource(const CResource&) = delete;
    CResource& operator=(const CResource&) = delete;

    // Only the destructor: the memory is given back by Destroy.
    virtual ~CResource() = default;

    // Whether the count is kept under the reference lock.
    virtual bool IsCountLocked() const { return false; }

    // Drops one reference without a lock; the release that takes the count
    // from 1 to 0 calls Destroy. Yields the new count. A release of an
    // object already at 0 changes nothing.
    virtual std::int32_t Release();

    // Adds one reference without a lock; yields the new count.
    std::int32_t AddRef();

    // The count now (read under the reference lock for a locked object).
    std::int32_t GetRefCount() const;

protected:
    // Runs the destructor and returns the memory; called once, by the last
    // release, outside every lock.
    virtual void Destroy() = 0;

    void SetInitialRefCount(std::int32_t nCount) { m_nRefCount = nCount; }

private:
    friend std::uint32_t AddRefLocked(CResource* pObject);
    friend std::uint32_t TryAddRefLocked(CResource* pObject);
    friend std::int32_t ReleaseLocked(CResource* pObject);

    std::int32_t m_nRefCount = 0;
};

// An object whose count every thread changes under the reference lock.
class CLockedResource : public CResource {
public:
    bool IsCountLocked() const override { return true; }
    std::int32_t Release() override;
};

// Increments the count under the reference lock; yields the new count
// (0 for null).
std::uint32_t AddRefLocked(CResource* pObject);

// AddRefLocked for an object that may be on its way out: an object whose
// count is already 0 (its last release is running) gains nothing and 0 is
// returned.
std::uint32_t TryAddRefLocked(CResource* pObject);

// Decrements the count under the reference lock; when it reaches 0, calls
// the object's Destroy after the lock is left. Yields the new count (0 for
// null). A release of an object already at 0 changes nothing.
std::int32_t ReleaseLocked(CResource* pObject);

} // namespace vexa
