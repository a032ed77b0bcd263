#pragma once
// A counted holder of one object that lives inside it, in memory taken from
// an allocator: the sequence engine hands its commands around through such
// holders, and the last release destroys the object and gives the memory
// back to the allocator it came from.
//
//   auto* pHolder = CAllocatorBaseResourcePtrDirect<CMyCommand, ISequenceCommand>::Create(pAllocator, &tag);
//   pHolder->Retain();                  // the owner's reference
//   ISequenceCommand* pCommand = pHolder->Get();
//   pHolder->Release();                 // the last release frees it
//
// Not thread-safe: the count is the plain count of CResource.

#include "engine/platform/context/Resource.h"
#include "engine/platform/memory/MemoryAllocator.h"

#include <new>
#include <utility>

namespace vexa::seq {

// A counted reference to an object of the interface type.
template <class TInterface>
class IResourcePtr {
public:
    // The held object.
    virtual TInterface* Get() = 0;
    // Adds one reference.
    virtual void Retain() = 0;
    // Drops one reference; the last one destroys the holder. Yields the new
    // count.
    virtual std::int32_t Release() = 0;

protected:
    ~IResourcePtr() = default;
};

template <class TObject, class TInterface>
class CAllocatorBaseResourcePtrDirect final : public IResourcePtr<TInterface>, public CResource {
public:
    // A holder with a count of 0 and its object made from args, in one
    // block of pAllocator under pTag; null when the allocator has no room.
    template <class... TArgs>
    static CAllocatorBaseResourcePtrDirect* Create(IMemoryAllocator* pAllocator, const SAllocationTag* pTag,
                                                   TArgs&&... args)
    {
        if (!pAllocator) return nullptr;
        void* const pBlock = pAllocator->Allocate(sizeof(CAllocatorBaseResourcePtrDirect), pTag);
        if (!pBlock) return nullptr;
        return ::new (pBlock) CAllocatorBaseResourcePtrDirect(pAllocator, std::forward<TArgs>(args)...);
    }

    TInterface* Get() override { return &m_object; }
    void Retain() override { AddRef(); }
    std::int32_t Release() override { return CResource::Release(); }
    IMemoryAllocator* GetAllocator() const { return m_pAllocator; }

private:
    template <class... TArgs>
    explicit CAllocatorBaseResourcePtrDirect(IMemoryAllocator* pAllocator, TArgs&&... args)
        : m_pAllocator(pAllocator), m_object(std::forward<TArgs>(args)...)
    {
    }
    ~CAllocatorBaseResourcePtrDirect() override = default;

    // Destroys the object and the holder, then frees the block through the
    // allocator it came from.
    void Destroy() override
    {
        IMemoryAllocator* const pAllocator = m_pAllocator;
        this->~CAllocatorBaseResourcePtrDirect();
        pAllocator->Free(this);
    }

    IMemoryAllocator* const m_pAllocator;
    TObject m_object;
};

} // namespace vexa::seq
