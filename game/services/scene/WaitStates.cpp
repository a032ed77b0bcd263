#include "game/services/scene/WaitStates.h"

#include <limits>
#include <new>

bool PushWaitState(SWaitStateList& list, const char* pszName, float fWaitTime, std::function<void()>&& callback)
{
    std::function<void()> consumed = std::move(callback);
    if (!list.m_pAllocator || !list.m_pArrayAllocator) return false;
    if (list.m_nCount == list.m_nCapacity) {
        if (list.m_nCapacity > std::numeric_limits<std::uint32_t>::max() - kWaitStateGrowStep) return false;
        const std::uint32_t nCapacity = list.m_nCapacity + kWaitStateGrowStep;
        void* const pEntries = list.m_pArrayAllocator->Reallocate(
            list.m_pEntries, sizeof(SWaitStateEntry) * nCapacity, &vexa::kAllocationTagGameHeap);
        if (!pEntries) return false;
        list.m_pEntries = static_cast<SWaitStateEntry*>(pEntries);
        list.m_nCapacity = nCapacity;
    }
    void* const pBlock =
        list.m_pAllocator->AllocateAligned(sizeof(CWaitState), 16, &vexa::kAllocationTagGameHeap);
    if (!pBlock) return false;
    auto* const pState = ::new (pBlock) CWaitState(fWaitTime);
    pState->SetName(pszName);
    pState->SetCompletionCallback(std::move(consumed));
    list.m_pEntries[list.m_nCount++] = SWaitStateEntry{pState};
    return true;
}
