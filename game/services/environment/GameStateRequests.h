#pragma once
// How the layers below the application ask for a game state: by the
// state's class name and the words of its parameter record ("CCutsceneState"
// with a movie, "CEventPlaybackState" with an event id, ...). The
// application's game-state manager makes the named state and starts it on
// its next pass; it installs its answer at start-up and removes it at
// shut-down (game/app/startup/AppHooks.h). With nothing installed no state
// can be started and a request answers false, so code and tests that
// install nothing run without screens. The same answer tells whether the
// main game state is leaving for the title screen (its mode one), when
// events, cut-scenes and their waits are not played.
//
// Install and remove while no game state runs; requests come from the
// game-state threads.

#include <array>
#include <cstdint>

struct SGameStateRequest {
    const char* m_pszClassName = "";
    // The state's parameter record; each state class says what its words mean.
    std::array<std::int32_t, 4> m_params{};
};

class IGameStateRequests {
public:
    // True when the state was queued.
    virtual bool RequestGameState(const SGameStateRequest& request) = 0;
    // The main game state exists and is in mode one.
    virtual bool IsGameStateModeOne() const = 0;

protected:
    ~IGameStateRequests() = default;
};

// Installs the manager's answer (null removes it); returns the previous one.
IGameStateRequests* SetGameStateRequests(IGameStateRequests* pRequests);
// Hands the request to the installed answer; false without one.
bool RequestGameState(const SGameStateRequest& request);
// The installed answer's mode-one test; false without one.
bool IsMainGameStateModeOne();
