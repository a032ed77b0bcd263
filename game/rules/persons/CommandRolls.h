#pragma once
// The rolls that decide an officer's attempt to recruit a person or to
// search an area. They only decide; the caller carries out the employment
// or hands over the find.
//
// The employment, treasure and person rolls are seeded (RandomBelowSeeded
// with the ids of the parties), so the same officer trying the same person
// or area in the same period gets the same draw. Each takes a roll in/out:
// -1 asks for a draw, any other value is used as it stands, and the roll
// actually used is written back where the rule says so. A screen can thus
// show a rate and the command then carries out exactly the roll shown.

class CAreaData;
class CPersonData;
class IGameData;

// Whether the target accepts the recruiter's offer. Thirteen rules of grudge,
// rank and kinship decide first without a roll (the roll is then left as
// it is); otherwise a rate from the recruiter's charm, the compatibility
// gaps, the target's loyalty and fidelity and his ties to his ruler is
// rolled against and the roll written back.
bool RollEmployment(const CPersonData* pPerson, const CPersonData* pRecruiter, int* pRoll);
// The success rate 0..100 the offer is rolled against with this roll (only
// its remainder modulo 5 enters); -1 when a rule of ties decides without a
// roll or the target is not valid.
int ComputeEmploymentRate(const CPersonData* pPerson, const CPersonData* pRecruiter, int nRoll);

// The undiscovered person (status 8) the searcher finds in the area, or
// null. Persons already sought by a pending disappearance action (kind 16)
// are left out; a person in a city or gate counts for the area of its hex.
// No candidate: null and no roll. Otherwise the roll is written back.
CPersonData* RollSearchForPerson(const CPersonData* pSearcher, const CAreaData* pArea, int* pRoll);

// Whether the searcher finds an item (kind code 17, the item record) or a
// gem (kind code 23, the gem record) lying in the area. Both outputs are
// cleared first. Nothing to find: false, no roll. The roll chooses the band
// (other items, kind-13 items, kind-12 items, gems); an empty band fails
// without writing the roll back; otherwise the roll is written back.
bool RollSearchForTreasure(const CPersonData* pSearcher, const CAreaData* pArea, IGameData** ppRecord, int* pKind,
                           int* pRoll);

// The searcher's ability 3 raised by one per cent per point of his
// personality effect of kind 63; 0 for an invalid searcher.
int GetSearchAbility(const CPersonData* pSearcher);

// The loyalty a free person shows a recruiter under a game setting: 60 for
// setting 0, 65 for 1, 70 otherwise.
int GetFreePersonLoyalty(int nGameSetting);

// The game setting (configuration value 5) that scales incomes and a free
// person's loyalty.
int GetGameSetting();
