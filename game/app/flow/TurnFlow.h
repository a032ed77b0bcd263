#pragma once
// The game flow's answers to the progress ticks and the turn phase (ITurnFlow,
// game/rules/turn/TurnSteps.h): the end of the calendar takes the game back
// to the title, the tutorial's stop request pauses the turn, and the
// player's encircling occupation is shown as a movie while the turn state's
// worker waits. The game's start-up installs it with the other hooks
// (game/app/startup/AppHooks.h).

#include "game/rules/turn/TurnSteps.h"

class CGameTurnFlow final : public ITurnFlow {
public:
    // The progress tick's own sub-steps (the map music, the army units'
    // hex damage and terrain attrition, the state steps).
    void RunFlowSubStep(int nSubStep, int nSlot) override;
    // Step 10: the main game state returns to the title, the music to its
    // first track.
    void LeaveRunningGame() override;
    // Step 46: while a tutorial runs its request word is cleared; true when
    // it is set.
    bool TakeTutorialStopRequest() override;
    // Step 9: the campaign milestone of victory.
    void ReachVictory() override;
    void ShowEncirclingOccupation(int nForceId, const qlib::ptr_list<CAreaData*>& areas,
                                  const qlib::ptr_list<CHexData*>& hexes, CCityData* pCity) override;
    // Bit 5 of the running tutorial's restriction byte 4.
    void NoteTutorialEncirclement() override;
};

// The flow the start-up installs.
CGameTurnFlow& GetGameTurnFlow();
