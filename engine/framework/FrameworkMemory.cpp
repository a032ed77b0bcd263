#include "engine/framework/FrameworkMemory.h"

#include "engine/platform/context/EngineContext.h"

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

} // namespace pelk
