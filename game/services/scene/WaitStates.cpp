#include "game/services/scene/WaitStates.h"

#include <limits>
#include <new>

namespace {

void DestroyState(const SWaitStateList& list, CWaitState* pState)
{
    pState->~CWaitState();
    list.m_pAllocator->Free(pState);
}

} // namespace

bool PushWaitState(SWaitStateList& list, const char* pszName, float fWaitTime,
                   std::function<void()>&& callback)
{
    std::function<void()> consumed = std::move(callback);
    if (!list.m_pAllocator || !list.m_pArrayAllocator) return false;
    void* const pBlock =
        list.m_pAllocator->AllocateAligned(sizeof(CWaitState), 16, &vexa::kAllocationTagGameHeap);
    if (!pBlock) return false;
    auto* const pState = ::new (pBlock) CWaitState(fWaitTime);
    pState->SetName(pszName);
    pState->SetCompletionCallback(std::move(consumed));

    if (list.m_nCount == list.m_nCapacity) {
        if (list.m_nCapacity > std::numeric_limits<std::uint32_t>::max() - kWaitStateGrowStep) {
            DestroyState(list, pState);
            return false;
        }
        const std::uint32_t nCapacity = list.m_nCapacity + kWaitStateGrowStep;
        void* const pEntries = list.m_pArrayAllocator->Reallocate(
            list.m_pEntries, sizeof(SWaitStateEntry) * nCapacity, &vexa::kAllocationTagGameHeap);
        if (!pEntries) {
            DestroyState(list, pState);
            return false;
        }
        list.m_pEntries = static_cast<SWaitStateEntry*>(pEntries);
        list.m_nCapacity = nCapacity;
    }
    list.m_pEntries[list.m_nCount++] = SWaitStateEntry{pState};
    return true;
}
