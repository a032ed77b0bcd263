#pragma once
// The game's run without its screens. With no title screen to start a game
// from, the application plays one by itself: once the title state is on
// top, scenario 0 is loaded, every force (the player's too) is handed to the
// AI through the world's all-AI flag (bit 0 of its state flags), the game
// start is marked complete and the title gives way to the main game state.
// Each turn that ends (its turn state has run and left the stack) is logged
// with the date it reached; after the last turn the application is asked
// to exit. A game that ends by itself before (back at the title) ends the
// run too. A scenario that cannot be loaded asks for the exit at once and
// the run counts as failed.

#include "game/app/shell/Application.h"

namespace baselib {
class CBaseLibLog;
}

class CHeadlessGame final : public IAppUpdateObserver {
public:
    static constexpr int kDefaultTurns = 3;

    CHeadlessGame(int nTurns, baselib::CBaseLibLog& log) : m_nTurns(nTurns < 1 ? 1 : nTurns), m_log(log) {}

    // One look at the state stack after the states' update.
    void OnGameStatesUpdated(CApp& app) override;

    bool IsGameStarted() const { return m_bStarted; }
    int GetTurnsPlayed() const { return m_nTurnsPlayed; }
    bool HasFailed() const { return m_bFailed; }
    bool HasGameEnded() const { return m_bEnded; }
    // The game was started and played its turns, or ended by itself.
    bool IsComplete() const { return m_bStarted && !m_bFailed && (m_bEnded || m_nTurnsPlayed >= m_nTurns); }

private:
    void StartGame(CApp& app);
    void EndTurn(CApp& app);

    const int m_nTurns;
    baselib::CBaseLibLog& m_log;
    bool m_bStarted = false;
    bool m_bFailed = false;
    bool m_bEnded = false;
    // A turn state has been seen on the stack since the last turn ended.
    bool m_bInTurn = false;
    int m_nTurnsPlayed = 0;
};
