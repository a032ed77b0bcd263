#include "engine/framework/FrameworkMemory.h"

#include "engine/framework/script/ScriptSupport.h"
#include "engine/platform/context/EngineContext.h"

#include <cstring>

namespace pelk {
namespace {

vexa::IMemoryAllocator* GetSharedAllocator()
{
    const vexa::EngineContext* pContext = vexa::GetEngineContext();
    return pContext ? pContext->GetAllocator() : nullptr;
}

} // namespace

void* AllocateSharedMemory(void* pOld, std::size_t nSize)
{
    static constexpr vexa::SAllocationTag kTag{vexa::kTagFramework, 0, 0};
    vexa::IMemoryAllocator* pAllocator = GetSharedAllocator();
    return pAllocator ? pAllocator->Reallocate(pOld, nSize, &kTag) : nullptr;
}

void FreeSharedMemory(void* pBlock)
{
    if (!pBlock)
        return;
    if (vexa::IMemoryAllocator* pAllocator = GetSharedAllocator())
        pAllocator->Free(pBlock);
}

void* AllocateScriptMemory(std::size_t nSize)
{
    static constexpr vexa::SAllocationTag kScriptTag{30, 0, 0};
    vexa::IMemoryAllocator* pAllocator = GetDefaultScriptAllocator();
    return pAllocator ? pAllocator->Allocate(nSize, &kScriptTag) : nullptr;
}

void FreeScriptMemory(void* pBlock)
{
    FreeWithAllocator(GetDefaultScriptAllocator(), pBlock);
}

void FreeWithAllocator(vexa::IMemoryAllocator* pAllocator, void* pBlock)
{
    if (pAllocator && pBlock)
        pAllocator->Free(pBlock);
}

void* CopyBytes(void* pDestination, const void* pSource, std::size_t nCount)
{
    if (nCount != 0)
        std::memcpy(pDestination, pSource, nCount);
    return pDestination;
}

} // namespace pelk
