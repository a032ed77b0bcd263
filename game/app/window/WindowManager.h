#pragma once
// pending: the application window manager. Only its active flag is here,
// and the pointer input record the window's messages feed.

#include <cstdint>

class InputState;

class CWindowManager {
public:
    // 1 while the window is active.
    bool IsActive() const { return m_nActive != 0; }
    // The window's activation message: states 1 and 2 make the window
    // active, any other inactive. When the flag changes, the pointer buttons
    // and the keyboard's held keys are forgotten, since releases may have
    // gone to another window meanwhile.
    void OnActivate(int nState);

private:
    // The window counts as active until it says otherwise.
    std::int32_t m_nActive = 1;
};

CWindowManager& GetWindowManager();

inline bool IsWindowActive()
{
    return GetWindowManager().IsActive();
}

// pending: the application's pointer input record (created on first use,
// destroyed at exit).
InputState& GetWindowInputState();
