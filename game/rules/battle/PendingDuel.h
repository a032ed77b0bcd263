#pragma once
// pending: a duel between two army-unit leaders, started by the duel rule
// of the progress tick. The real duel is decided from the two persons'
// records at its start and applied to the world (at once when no duel
// scene is shown). Stand-in: no duel takes place.

#include <cstdint>

class CPersonData;

// The start of a duel, as the duel rule fills it.
struct DuelStartParam {
    CPersonData* m_pPersonA = nullptr; // the leader who provokes the duel
    CPersonData* m_pPersonB = nullptr; // the leader of the other unit
    std::int32_t m_nAlwaysOne = 1;
    std::int32_t m_nPlayerSide = -1;   // 0 A is the player's, 1 B is, -1 neither
    std::int32_t m_nShowFlag = 0;      // the player's duel display setting
    std::int32_t m_nStrengthA = 0;     // strength bytes at the start, 0..100
    std::int32_t m_nStrengthB = 0;
};

// pending: decides the duel and applies its result. Stand-in: nothing.
void StartDuel(const DuelStartParam& param);
