#pragma once
// The ranking of the forces, stored in the world data every turn (the
// coalition's leader is the best ranked member), and the forming of a
// coalition against a force that has grown far beyond all others. The
// coalition's state, its effects, its count-down and its end are the force
// relations' (ForceRelations.h, where FormCoalition is declared);
// CForceData::CanCoalitionForm and CForceData::AskPlayerToJoinCoalition are
// declared with the force record.
//
// The settings follow the game setting (GetGameSetting, 0..3): the turns
// that must have passed, the soldiers the target needs and the chance of
// forming; any other setting never forms a coalition.

class CForceData;

namespace coalition {
inline constexpr int kMinMembers = 3;
inline constexpr int kMaxMemberRelation = 69;
inline constexpr int kMonths = 24;
inline constexpr int kMemberRelationGain = 20;
inline constexpr int kMemberRelationFloor = 20;
inline constexpr int kTargetRelationLoss = 100;
inline constexpr int kBlockedScenario = 71;
// The target's soldiers must be at least this many times the runner-up's.
inline constexpr int kDominance = 2;

struct SSetting {
    int m_nTurns = 0;        // elapsed turns needed (more than)
    int m_nSoldiers = 0;     // the target's soldier total needed
    int m_nChancePercent = 0; // the forming chance
};
// The setting's row; a setting outside 0..3 gives zeros.
SSetting GetSetting(int nGameSetting);
} // namespace coalition

// Ranks the forces by the scores of their districts, then their cities,
// persons and the stocks of their cities, then the lower id, and stores the
// order as the world's ranked force list; true when more than one force was
// ranked.
bool RankForcesByDistrictValue();
// The monthly step: true when a coalition formed.
bool RunCoalitionStep();
// The force with the most cities that also has the most soldiers, enough of
// them for the setting and at least twice the runner-up's; null otherwise.
CForceData* FindCoalitionTarget();
