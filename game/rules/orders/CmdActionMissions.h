#pragma once
// The effects of the strategies (kinds 10..14) that the advisers' proposals
// also weigh, and the rule constants of every strategy effect, kept in one
// table.

#include <cstdint>

class CAreaData;
class CPersonData;

namespace strategy_effect {

// The constants of one strategy kind, by the letters its formulas use
// (placation keeps its gold and food floors beside A and B).
struct SConstants {
    int A = 0, B = 0, C = 0, D = 0, E = 0, F = 0, G = 0, H = 0, I = 0, J = 0, K = 0, L = 0;
    int m_nGoldFloor = 0;
    int m_nFoodFloor = 0;
};

// The table entry of kind 10..14 (an empty entry for another kind).
const SConstants& GetConstants(int nKind);

// Personality 122 adds to every strategy's effect.
inline constexpr int kStrongAgentPersonality = 122;
// The achievement step a successful strategy of the player marks (10: 0,
// 11: 1, 12: 2, 13: 4, 14: 3); -1 for another kind.
int GetAchievementStep(int nKind);

} // namespace strategy_effect

// What hidden poison does to an area for the agent and an outcome 0..2:
// the drop of one development value and the change of its security (a
// drop, negative, on success; a rise, positive, on failure). Draws from the
// global random generator.
struct SHiddenPoisonAmounts {
    int m_nDevelopmentDrop = 0;
    int m_nSecurityChange = 0;
};
SHiddenPoisonAmounts ComputeHiddenPoisonAmounts(const CAreaData* pArea, const CPersonData* pAgent, int nOutcome);

// The rebel force a great hidden poison raises in the area: chosen by the
// agent's personality effects 83..87 against the area's city and its
// region; force 51 when none fits or when a person at home in the city has
// the chosen effect.
int ChooseRebelForce(const CPersonData* pAgent, const CAreaData* pArea);
