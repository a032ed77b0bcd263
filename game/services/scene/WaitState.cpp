#include "game/services/scene/WaitState.h"

#include <cstring>

void CWaitState::SetName(const char* pszName)
{
    std::memset(m_szName, 0, sizeof m_szName);
    if (pszName) std::strncpy(m_szName, pszName, kNameSize - 1);
}

void CWaitState::Complete()
{
    std::function<void()> callback = std::move(m_completion);
    m_completion = nullptr;
    if (callback) callback();
}

void ClearWaitStateList(SWaitStateList& list)
{
    for (std::uint32_t i = 0; i < list.m_nCount; ++i) {
        CWaitState* const pState = list.m_pEntries[i].m_pState;
        if (!pState) continue;
        pState->~CWaitState();
        list.m_pAllocator->Free(pState);
    }
    if (list.m_pEntries) list.m_pArrayAllocator->Free(list.m_pEntries);
    list.m_pEntries = nullptr;
    list.m_nCount = 0;
    list.m_nCapacity = 0;
}
