#pragma once
// The start of a duel and the application of its decided result to the
// world: wounds, strength recovered, duel experience, morale won or lost by
// the fighters' army units, the annihilation of a unit whose leader was
// killed or taken, the game log line and the units' person lines.
//
// StartDuel decides the duel (DuelDecision.h) at once. When the player's
// person fights and his display setting allows it, the map's duel manager
// may take the decided duel to play as a scene (IRulePresentation::
// StartDuelScene) and calls ApplyDuelEnd when the scene ends; otherwise, as
// always headless, the result is applied at once.

#include "game/rules/battle/DuelDecision.h"

#include <cstdint>

// Person lines of the duel (the line queue of the army units).
namespace duel_lines {
inline constexpr int kChallenge = 3; // the provoking leader calls the other out
inline constexpr int kWon = 1;
inline constexpr int kDraw = 2;
} // namespace duel_lines

// Decides the duel and, unless a scene takes it, applies it.
void StartDuel(const DuelStartParam& param);
// What the end of a duel does: the result applied, then the person line of
// the winner (of person A on a draw).
void ApplyDuelEnd(const DuelStartParam& param, const DuelResult& result);

// The result by person A's outcome: a draw, A's win or B's win; nothing for
// an undecided duel.
void ApplyDuelResult(CPersonData* pA, CPersonData* pB, const DuelResult& result);
// The winner may be wounded when he is worn out, recovers strength, and his
// unit gains 40 morale.
void ApplyWinnerAftermath(CPersonData* pWinner, CPersonData* pLoser);
// The log of the player's duel, then, when both lead army units, the
// loser's unit loses 50 morale (wounded), or is annihilated (killed or
// captured: queued, or at once when the queue is full).
void ApplyLoserConsequence(CPersonData* pWinner, CPersonData* pLoser, int nConsequence, int nPlayerResult);
// The log of a draw of the player's, wounds of the worn out, strength
// recovered, and 15 morale (at least 20) for both units.
void ApplyDrawAftermath(CPersonData* pA, CPersonData* pB);

// The messages of a duel's log line: the first text's message, the log
// record kind and the title flag, and the second text's message (0: none).
struct DuelLogMessages {
    std::int32_t m_nMessage = 0;
    std::int32_t m_nFlag = 0;
    std::int32_t m_nLogKind = 0;
    std::int32_t m_nSecondMessage = 0;
    bool operator==(const DuelLogMessages&) const = default;
};
// By the player's result (0 won, 1 lost, 2 draw), the consequence and the
// morale of the unit of the one who lost (the other's for a win, the
// player's for a loss).
DuelLogMessages SelectDuelLogMessages(int nKind, int nConsequence, int nLoserUnitMorale);
// The game log line of a duel of the player's person p against q; nothing
// unless both lead army units.
void WriteDuelLog(int nKind, int nConsequence, const CPersonData* pP, const CPersonData* pQ);
// The person line of p's army unit after the duel (outcome 0 won, 2 draw).
void QueueDuelUnitEvent(const CPersonData* pP, const CPersonData* pQ, int nOutcome, int nConsequence);
