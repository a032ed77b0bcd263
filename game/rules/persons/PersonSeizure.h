#pragma once
// A person going home and a person seizing a city. The member operations
// are declared with the person record: CPersonData::SeizeFoothold (the
// person founds a force in the city; see game/rules/forces/ForceFates.h)
// and CPersonData::MoveHomeTo (a new home foothold and the move order
// there).

class CPersonData;

// Sends a serving person to his home foothold: released when his force is
// not valid or the foothold is not his force's (0); placed in it when he
// already stands on its hex; otherwise given a move order there (the
// player's flag when his force is the player's). 1 when placed or sent.
// The two further arguments are unused.
int SendPersonHome(CPersonData* pPerson, int nUnusedA, int nUnusedB);
