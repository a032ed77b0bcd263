#pragma once
// pending: the person tests and values of the rules for armies, hexes,
// transport, success rates and tactics that the person record uses, in the
// form the world data needs until that subsystem is built. The rule
// constants the subsystem tunes are stand-ins here.

class CPersonData;
class CDoctrineData;

// The command limit of a person: 0 when he is not valid; for a ruler the
// command limit of his force's rank (above 10: rank 0), for anyone else that
// of his post (above 145: post 0); in both cases plus his personality effect
// of kind 77 times a rule constant.
int GetPersonRelationValue(const CPersonData* pPerson);

// The sum of the person's personality effect values of a kind (0 when none).
int GetPersonalityEffectValue(const CPersonData* pPerson, int nKind);

// The bond level 1..5 of person a towards person b, from a's cooperation
// value towards b; 1 when either is not valid.
int GetPersonBondLevel(const CPersonData* pA, const CPersonData* pB);

// Two different valid persons that share a non-zero first or second linked
// person are related.
bool SharesLinkedPerson(const CPersonData* pA, const CPersonData* pB);
// Two different valid persons with the same non-zero kin group.
bool SharesKinGroup(const CPersonData* pA, const CPersonData* pB);
// Both persons' forces are valid and the same.
bool IsSameForceAs(const CPersonData* pA, const CPersonData* pB);
// False when either is not valid or they are the same person; else a's birth
// year lies before (after) b's.
bool IsBornBefore(const CPersonData* pA, const CPersonData* pB);
bool IsBornAfter(const CPersonData* pA, const CPersonData* pB);
