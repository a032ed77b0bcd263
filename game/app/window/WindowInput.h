#pragma once
// pending: the window's input, as the window set-up and the frame loop will
// run it: the device service opened for the window (where the game made its
// DirectInput interface), the engine's input manager over it, and the
// frame's feed of the keyboard and pad state and the pointer record.

#include "engine/objects/input/InputManager.h"

class CWindowInput {
public:
    CWindowInput() = default;
    ~CWindowInput() { Stop(); }
    CWindowInput(const CWindowInput&) = delete;
    CWindowInput& operator=(const CWindowInput&) = delete;

    // Opens the devices for the window through the device service (none:
    // SDL's, made here) and the pad service (none: the process's), the
    // mouse clipped to the client area of the display configuration; then
    // clears the pointer record and resets the frame state. False when no
    // device service can be had or no device opened.
    bool Start(void* pWindow, host::IInputSystem* pInputSystem, host::IPadService* pPadService);
    // One frame: polls the devices, then updates the frame state in the
    // mode and the pointer record.
    void Frame(int nMode);
    // Releases the devices (and the device service made by Start); the
    // frame state lets go of the keyboard.
    void Stop();

    vexa::CInputManager& GetInputManager() { return m_manager; }

private:
    vexa::CInputManager m_manager;
    host::IInputSystem* m_pOwnedSystem = nullptr;
};

// The window input whose devices the root game state feeds into the frame
// state every frame; null (the default) feeds nothing.
CWindowInput* GetActiveWindowInput();
void SetActiveWindowInput(CWindowInput* pInput);
