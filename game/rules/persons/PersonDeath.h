#pragma once
// Death of a person and the succession of rulers. The record operations
// (CPersonData::Die, ChooseSuccessor, InstallSuccessor, HandOverItems,
// ClearServiceBlock) are declared with the person record; here are the
// free rules that go with them: the seventh succession test, the two
// coalition hooks a ruler's death runs and the scenario's coalition mark.

class CPersonData;

namespace person_death {
// Causes of death: 0 natural (or by an event), 1 and 2 by the killer (a
// duel, a battle); 2 in the force's last city ends the force.
inline constexpr int kCauseNatural = 0;
inline constexpr int kCauseDuel = 1;
inline constexpr int kCauseBattle = 2;
// A post whose grade is below this is a high officer's.
inline constexpr int kHighPostGrade = 2;
// Relation loss of the dead person's force towards the killer's.
inline constexpr int kRelationLossRuler = 80;
inline constexpr int kRelationLossHighOfficer = 20;
inline constexpr int kRelationLossOther = 5;
// The fixed heirs (dead ruler, heir) of computer forces while the world's
// fixed heir setting is on.
struct SFixedHeir {
    int m_nRulerId;
    int m_nHeirId;
};
inline constexpr SFixedHeir kFixedHeirs[] = {{557, 553}, {521, 526}, {952, 945}, {35, 34}, {953, 946}, {638, 625}};
// The scenario flag word's coalition mark.
inline constexpr unsigned kScenarioCoalitionBit = 16;
} // namespace person_death

// The seventh succession test: ambition at least 10, a post above 24 and at
// least five years of service.
bool IsSeniorHeirCandidate(const CPersonData* pCandidate);
// The coalition's leading ruler died: announced, and the coalition ends.
void OnCoalitionLeaderDeath(const CPersonData* pPerson);
// The ruler the coalition is aimed at died: a member's kill completes it,
// any other death ends it.
void OnCoalitionTargetRulerDeath(const CPersonData* pPerson, const CPersonData* pKiller);
// When a coalition succeeds: marks the scenario's coalition bit when the
// scenario's historical conditions all hold.
void CheckScenarioCoalitionFlag();
