#pragma once
// pending: the UI framework's process-wide objects that the application's
// start and exit reach: the dummy layout manager that keeps the 19 shared
// layouts resident, the static layout stack, the mask list and the
// input-method window holder. The real framework preloads the layouts
// during the game's start-up state, numbers the masks every frame and hands
// the window to the input-method editor. Until it exists the objects hold
// what they are given and let go of it at exit; nothing is drawn.

#include "engine/platform/memory/PtrList.h"
#include "game/ui/PendingUILayout.h"

#include <array>
#include <cstddef>
#include <vector>

namespace pelk {
class CFrameworkContext;
struct ObjectRecord;
} // namespace pelk
namespace host {
class IMainWindow;
}

// The shared layouts, in slot order.
inline constexpr std::size_t kDummyLayoutCount = 19;
extern const std::array<const char*, kDummyLayoutCount> kDummyLayoutNames;

// Owns the layout objects of the shared layouts (slot i holds the object of
// kDummyLayoutNames[i]); all slots empty at construction.
class CDummyLayoutManager {
public:
    CDummyLayoutManager() = default;
    virtual ~CDummyLayoutManager() = default;
    CDummyLayoutManager(const CDummyLayoutManager&) = delete;
    CDummyLayoutManager& operator=(const CDummyLayoutManager&) = delete;

    // Keeps an object (with the reference the caller took) in slot n; an
    // object already there is released first. False for n out of range.
    bool Hold(std::size_t n, pelk::ObjectRecord* pObject, pelk::CFrameworkContext* pContext);
    pelk::ObjectRecord* GetObject(std::size_t n) const
    {
        return n < m_apObjects.size() ? m_apObjects[n] : nullptr;
    }
    // Drops the reference of every held object and empties the slots.
    void Release(pelk::CFrameworkContext* pContext);

private:
    std::array<pelk::ObjectRecord*, kDummyLayoutCount> m_apObjects{};
};
CDummyLayoutManager& GetDummyLayoutManager();

// pending: a clip rectangle of the 2D layout system; controls attached to
// it are drawn only inside it. The stand-in keeps its index in the mask list
// (-1 before registration).
class CCmnMask : public ICmnControl {
public:
    std::int32_t GetMaskIndex() const { return m_nMaskIndex; }
    void SetMaskIndex(std::int32_t nIndex) { m_nMaskIndex = nIndex; }

private:
    std::int32_t m_nMaskIndex = -1;
};
// The registered masks in registration order.
qlib::ptr_list<CCmnMask*>& GetStaticMaskList();
// The per-frame update of the mask list: each mask takes its position in
// the list as its index (null entries are skipped but keep their place).
void UpdateMaskList();

// The static layout stack: the layouts stacked over the strategy map (the
// information dialogs), closed from the top at exit.
std::vector<CUILayout*>& GetStaticEmptyList();

// The input-method editor's window holder: its owner and the main window
// it works on; both null until the application gives it the window.
struct SImeWindowHolder {
    void* m_pOwner = nullptr;
    host::IMainWindow* m_pWindow = nullptr;
};
SImeWindowHolder& GetImeWindowHolder();
