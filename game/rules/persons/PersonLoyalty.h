#pragma once
// How firmly a person is bound to his force: the loyalty he starts with, his
// chance to leave and the monthly leaving roll, whether he follows a leader
// who breaks away, and the tests that keep a relative as a ruler's
// successor. Queries only; the callers change the records.
//
// Loyalty is the person's attachment byte; fidelity, prestige and ambition
// are his rule counters 1, 8 and 9.

class CForceData;
class CPersonData;

// The loyalty a person starts with in a force: 250 for a ruler; 150 for the
// force ruler's sworn sibling or spouse; 120 when he likes the ruler;
// otherwise 100 - min(gap, 50) / 2 + ruler's charm / 14, - 15 when he
// dislikes the ruler, + 5 for the same family (0 and 0 count as equal),
// + 3 for the same non-zero doctrine, + 3 when his prestige is not above
// the ruler's, and with bCountAmbition - (ambition / 2 + 1) when his
// fidelity is below his ambition; clamped to 0..100.
int ComputeBaseLoyalty(const CPersonData* pPerson, const CForceData* pForce, bool bCountAmbition);

// Per-cent chance that the person leaves: 86 + gap to his ruler / 5 -
// loyalty, - 10 when he likes the ruler, clamped to 0..100, then minus his
// fidelity and at least 0 (a negative fidelity can take it above 100).
int ComputeLeaveChance(const CPersonData* pPerson);

// The monthly leaving roll: only a plain officer (status 4) with loyalty
// at most 85, not the ruler's spouse or sworn sibling, not his parent or
// child of the same family, whose loyalty is below 60 or who has served
// three years (two from month 7 on), standing in a city or gate; then
// RollPercent of the leave chance.
bool RollLeaveForce(const CPersonData* pPerson);

// Whether the person goes with a leader who breaks away and founds
// pNewForce; the first rule that applies decides, the last one rolls
// RollPercent on his loyalty, fidelity, doctrine and compatibility.
bool DecideToJoinLeader(const CPersonData* pPerson, const CPersonData* pLeader, const CForceData* pNewForce);

// The succession tests, in the order a dead ruler's force tries them; each
// takes the candidate and the dead ruler.
// The ruler is the candidate's parent and both have the same family id.
bool IsSameFamilyChildOf(const CPersonData* pCandidate, const CPersonData* pRuler);
// The two share a parent.
bool IsSiblingOf(const CPersonData* pCandidate, const CPersonData* pRuler);
// Both valid, serving the same force when both serve, and the candidate is
// the ruler's child, parent, spouse, sibling, sworn sibling or of his
// non-zero family.
bool IsServingRelativeOf(const CPersonData* pCandidate, const CPersonData* pRuler);
bool IsSwornSiblingOf(const CPersonData* pCandidate, const CPersonData* pRuler);
// The candidate's spouse is the ruler.
bool IsSpouseOf(const CPersonData* pCandidate, const CPersonData* pRuler);
// The candidate is one of the persons the game names as heirs (the ruler is
// not looked at).
bool IsListedHeir(const CPersonData* pCandidate, const CPersonData* pRuler);
// The ruler likes the candidate.
bool IsLikedBy(const CPersonData* pCandidate, const CPersonData* pRuler);
