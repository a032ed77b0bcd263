#pragma once
// pending: the application window manager. What is here: its active flag
// and the three changes it applies before each frame (a pending switch
// between windowed and full-screen, a pending display mode, and the cursor
// visibility count brought to its target). The pointer input record its
// messages feed is the input service's (GetWindowInputState); the services
// see the manager through the application's hooks.

#include <cstdint>
#include <vector>

enum class EWindowOperation : std::uint8_t { kWindowMode, kDisplayMode, kCursor };

class CWindowManager {
public:
    // 1 while the window is active.
    bool IsActive() const { return m_nActive != 0; }
    // The window's activation message: states 1 and 2 make the window
    // active, any other inactive. When the flag changes, the pointer buttons
    // and the keyboard's held keys are forgotten, since releases may have
    // gone to another window meanwhile.
    void OnActivate(int nState);

    void RequestWindowMode(std::int32_t nMode)
    {
        m_nPendingWindowMode = nMode;
        m_bWindowModePending = true;
    }
    void RequestDisplayMode(std::int32_t nIndex) { m_nPendingDisplayMode = nIndex; }
    // Positive: show steps to take; negative: hide steps.
    void RequestCursorSteps(std::int32_t nSteps) { m_nCursorPending += nSteps; }

    std::int32_t m_nWindowMode = 0;
    std::int32_t m_nPendingWindowMode = 0;
    bool m_bWindowModePending = false;
    std::int32_t m_nDisplayMode = 0;
    std::int32_t m_nPendingDisplayMode = -1; // -1: none
    std::int32_t m_nCursorPending = 0;
    std::int32_t m_nCursorShowCount = 0;
    std::vector<EWindowOperation> m_operations; // the operations that ran, in order

private:
    // The window counts as active until it says otherwise.
    std::int32_t m_nActive = 1;
};

void ApplyPendingWindowMode(CWindowManager& manager);
void ApplyPendingDisplayMode(CWindowManager& manager);
void BalanceCursorVisibility(CWindowManager& manager);

// The application's window manager.
CWindowManager& GetWindowManager();

// pending: the main window's close confirmation, run once per frame by the
// game's top state: a close the player asked for while no state waits is
// confirmed with a question and then ends the program. Until the window's
// close message is handled there is never a close to confirm.
void ConfirmCloseRequest();
