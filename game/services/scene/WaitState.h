#pragma once
// pending: game flow wait states. A wait state holds the game flow for a
// time and then runs its completion callback; the game flow keeps them in a
// state list whose entries grow through the list's second allocator.

#include "engine/platform/memory/MemoryAllocator.h"

#include <cstdint>
#include <functional>

class CWaitState {
public:
    static constexpr std::size_t kNameSize = 64;

    explicit CWaitState(float fWaitTime) : m_fWaitTime(fWaitTime) {}

    // Keeps up to kNameSize - 1 bytes of the name.
    void SetName(const char* pszName);
    void SetCompletionCallback(std::function<void()> callback) { m_completion = std::move(callback); }

    float GetWaitTime() const { return m_fWaitTime; }
    const char* GetName() const { return m_szName; }
    bool HasCompletionCallback() const { return static_cast<bool>(m_completion); }
    // Runs the callback once.
    void Complete();

private:
    float m_fWaitTime;
    char m_szName[kNameSize] = {};
    std::function<void()> m_completion;
};

struct SWaitStateEntry {
    CWaitState* m_pState;
};

// The game flow's list of wait states: the states come from m_pAllocator,
// the entry array from m_pArrayAllocator.
struct SWaitStateList {
    vexa::IMemoryAllocator* m_pAllocator = nullptr;
    vexa::IMemoryAllocator* m_pArrayAllocator = nullptr;
    SWaitStateEntry* m_pEntries = nullptr;
    std::uint32_t m_nCount = 0;
    std::uint32_t m_nCapacity = 0;
};

// Destroys every state and frees the entry array; the list is empty again.
void ClearWaitStateList(SWaitStateList& list);
