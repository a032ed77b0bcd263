#pragma once
// The rise of new forces: once a month a free person may seize an ownerless
// city and found a force there with his followers. A fixed list of
// historical candidates is tried first, in order; then the most ambitious
// free person who can. At most one force rises per month. The per-person
// tests are CPersonData::CanFoundForce and CollectFoundingFollowers.
//
// Rolls: the number of recommended followers is a global RandomBelow, their
// order the shared seeded shuffle with seed 0.

#include "engine/platform/memory/PtrList.h"

#include <array>

class CPersonData;

// The historical founder candidates, tried in this order.
inline constexpr std::array<int, 23> kFounderPriorityList = {521, 952, 551, 557, 35,  32,  736, 987,
                                                             607, 553, 262, 166, 239, 266, 925, 666,
                                                             771, 893, 526, 601, 625, 147, 656};

// The founder of this month and his followers (filled), or null when the
// month sees no new force: the first person of the priority list who can
// found one, else the most ambitious (at least 10) free person who can.
// Persons on a command action of kind 16 are never founders.
CPersonData* FindForceFounder(qlib::ptr_list<CPersonData*>& followers);
// Turn step 15: true when a force rose.
bool RunForceFoundingStep();
