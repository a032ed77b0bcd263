#pragma once
// pending: what the strategy map presentation takes down when a game ends
// (the game's top state leaves after a completed game start), and the
// person line manager's per-frame step. The real map ends its layout
// manager's game, clears the person lines, stops the positional sounds,
// and shuts down and destroys its overlays and its unit, colour-variation
// and unit-table managers. Until the map presentation exists none of them
// holds anything; each call is only counted, so that the order of the
// game's end can be checked.

#include <string>
#include <vector>

// The person line manager: its per-frame step and its clear operation.
class CPersonLineManager {
public:
    static CPersonLineManager& GetInstance();
    void Step() { ++m_nSteps; }
    void Clear();
    int GetStepCount() const { return m_nSteps; }

private:
    int m_nSteps = 0;
};

// The map layout manager's end of the current game.
void EndMapLayoutGame();
// Stops every positional sound of the map.
void StopSE3DSounds();
void ShutdownMapOverlays();
void ShutdownUnitManagers();

// The calls above that took something down, in order (for checks).
std::vector<std::string>& GetMapShutdownCalls();
