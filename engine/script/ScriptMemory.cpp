#include "engine/script/ScriptMemory.h"

namespace pelk::script {

void* ScriptAllocate(vexa::IMemoryAllocator* pAllocator, std::size_t nSize, std::size_t nAlignment)
{
    if (nSize == 0)
        nSize = 1;
    return pAllocator ? pAllocator->AllocateAligned(nSize, nAlignment, &kScriptAllocationTag)
                      : DefaultAllocate(nSize, nAlignment, &kScriptAllocationTag);
}

void ScriptFree(vexa::IMemoryAllocator* pAllocator, void* pBlock)
{
    if (!pBlock)
        return;
    if (pAllocator)
        pAllocator->Free(pBlock);
    else
        DefaultFree(pBlock);
}

} // namespace pelk::script
