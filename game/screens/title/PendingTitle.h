#pragma once
// pending: the title screens. The real title state shows the title, starts
// or loads a game and replaces itself with the main game state; the game
// start's last step marks the game-start initialisation complete; the
// title's objects are shut down when a game ends. Until the title screens
// exist the title state enters and does nothing, and the flag is set only
// by whoever completes a game start.

#include "game/services/states/GameStates.h"

#include <cstdint>

class CTitleState : public IGameState {
public:
    CTitleState() = default;
    // 1 after a load or a game end: the title goes on with the pending load
    // or a new start.
    explicit CTitleState(std::int32_t nMode) : m_nMode(nMode) {}

    bool OnEnter(pelk::CFrameworkContext*, CApp*) override { return true; }
    void OnLeave(pelk::CFrameworkContext*, CApp*) override {}
    bool OnActivate(pelk::CFrameworkContext*, CApp*) override { return true; }
    void OnDeactivate(pelk::CFrameworkContext*, CApp*) override {}
    void Update(pelk::CTask*, pelk::CFrameworkContext*, CApp*) override {}

    std::int32_t GetMode() const { return m_nMode; }

private:
    std::int32_t m_nMode = 0;
};

bool IsGameStartInitializationComplete();
void SetGameStartInitializationComplete(bool bComplete);
// Shuts the title screen's objects down; counted.
void ShutdownTitleObjects();
int GetTitleObjectShutdownCount();
