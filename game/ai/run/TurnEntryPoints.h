#pragma once
// The two job bodies the strategy states run: a computer force's whole AI
// turn (force, each district, its troops and their army units, with the
// fixed steps around each tree, then the district regrouping) and the
// player's turn, in which the AI runs the player's delegated districts.
// Both run on the state's job thread; tests call them directly.

class CForceData;

// One computer force's turn. The area route-cost cache is cleared first:
// its costs hold for one force's turn only.
void RunComputerForceTurn(CForceData& force);

// The player's turn: every district of the player's force but the main
// one. The route-cost cache is cleared here too, since the costs a computer
// force's turn left were searched for that force. Army units without an
// instance are passed over (they are registered on creation and load).
void RunPlayerTurn();
