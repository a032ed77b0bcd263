#pragma once
// The ties between persons: kinship and liking, the cooperation value and
// bond level of two persons, what a person's personalities add to a value,
// the person lists and look-ups the other person rules lean on, and the
// clean-up of ties to dead persons. Pure queries over the world records,
// except PruneDeadRelations.
//
// Every two-person predicate is false when either person is not valid or
// both are the same person, unless its comment says otherwise.

#include "engine/platform/memory/PtrList.h"

class CAreaData;
class CFootholdData;
class CForceData;
class CPersonData;
class CPersonalityData;
class CPolicyData;

// The valid person carrying a person id; null for 0, an id nobody carries,
// a record that is not valid or no world.
CPersonData* FindValidPerson(int nPersonId);

// The command-limit value of a person: 0 when he is not valid; for a ruler
// the value of his force's rank (above 10: rank 0), for anyone else that of
// his post (above 145: post 0); in both cases plus his personality effect
// of kind 77.
int GetPersonRelationValue(const CPersonData* pPerson);

// The sum of the person's personality effect values of a kind over his nine
// slots (a personality held twice counts twice); 0 for an invalid person.
int GetPersonalityEffectValue(const CPersonData* pPerson, int nKind);

// The bond level 1..5 of person a towards person b from a's cooperation
// value towards b: 1 when either is not valid or the value is below 0, 2
// below 15, 3 below 20, 4 below 30, 5 from 30.
int GetPersonBondLevel(const CPersonData* pA, const CPersonData* pB);

// Other is the person's first (second) parent.
bool IsFirstLinkedPerson(const CPersonData* pPerson, const CPersonData* pOther);
bool IsSecondLinkedPerson(const CPersonData* pPerson, const CPersonData* pOther);
// The child's IsKinOf towards the parent.
bool IsParentOf(const CPersonData* pParent, const CPersonData* pChild);
// Siblings and half-siblings: the same non-zero first parent, or the same
// non-zero second parent.
bool SharesLinkedPerson(const CPersonData* pA, const CPersonData* pB);
// Sworn siblings: the same non-zero kin group.
bool SharesKinGroup(const CPersonData* pA, const CPersonData* pB);
// The broad relation test: either is a parent of the other, they share a
// non-zero parent, or either has the other in his relation lists (liked or
// disliked).
bool ArePersonsRelated(const CPersonData* pA, const CPersonData* pB);
// Both persons' forces are valid and the same (no same-person exclusion).
bool IsInSameForce(const CPersonData* pA, const CPersonData* pB);
// a's birth year is smaller (larger) than b's.
bool IsOlderThan(const CPersonData* pA, const CPersonData* pB);
bool IsYoungerThan(const CPersonData* pA, const CPersonData* pB);

// 2 when a's spouse is b, either is a parent of the other, they share a
// parent or the same non-zero family; otherwise 1 (also for an invalid one).
int GetKinshipFactor(const CPersonData* pA, const CPersonData* pB);
// False when either likes or dislikes the other; otherwise true unless they
// are sworn siblings.
bool HasNoPersonalTie(const CPersonData* pPerson, const CPersonData* pOther);
// The sum of the liked, disliked, sworn, spouse, parent, sibling, family
// and compatibility terms of the person towards other; 0 when either is not
// valid.
int ComputeCooperationValue(const CPersonData* pPerson, const CPersonData* pOther);
// Whether the person would take other along when he founds a force: not
// when other's city reaches his from another city; other free or
// undiscovered, or a serving non-ruler of a regular force, at home, with
// loyalty at most 75; neither dislikes the other; and the compatibility gap
// below 10 or other likes him.
bool WouldRecommend(const CPersonData* pPerson, const CPersonData* pOther);

// The first valid personality in slot order with an effect pair of the
// kind; null when none or the person is not valid.
const CPersonalityData* FindPersonalityWithEffect(const CPersonData* pPerson, int nKind);
bool HasPersonalityEffectKind(const CPersonData* pPerson, int nKind);
// The personality whose value of the kind is largest, above -1 (the first
// of equal values); null when no personality has a non-negative value.
const CPersonalityData* FindBestPersonalityForEffect(const CPersonData* pPerson, int nKind);
// That personality's value, or nDefault when there is none.
int GetBestSlotEffectValue(const CPersonData* pPerson, int nKind, int nDefault);
// Some person of the foothold (home-only: persons away from home skipped)
// has a non-zero effect of the kind; false for an invalid foothold or one
// without a force.
bool HasPersonWithPersonalityEffect(const CFootholdData* pFoothold, int nKind, bool bHomeOnly);
// Effect kinds 0..5 in the order of their names on the screens: 5, 0, 1, 2,
// 3, 4; other kinds 0.
int MapEffectKindToOrder(int nKind);

// Clears the list and adds, in world person-list order, every person whose
// first or second parent is this person; the count.
int CollectChildren(const CPersonData* pPerson, qlib::ptr_list<CPersonData*>& list);
// Clears the list and adds every other person with the person's kin group
// (1..6000), in world person-list order; the count.
int CollectSwornSiblings(const CPersonData* pPerson, qlib::ptr_list<CPersonData*>& list);
// The first element, replaced by any later valid person born strictly
// earlier; null for an empty list.
CPersonData* FindEldestPerson(const qlib::ptr_list<CPersonData*>& list);
// The person of the smallest status number; then the larger effective
// ability total; then the smaller id. Null for an empty list.
CPersonData* FindLowestStatusPerson(const qlib::ptr_list<CPersonData*>& list);
// The first unused force slot (id non-zero, not valid, not 46..51) kept
// for the person's family or with an id 38..45; null when none.
CForceData* FindFreeForceSlot(const CPersonData* pPerson);
// The first area of the person's home city whose governor he is; null when
// his home foothold is no city or he governs none.
CAreaData* GetGovernedArea(const CPersonData* pPerson);
bool GovernsArea(const CPersonData* pPerson);
// The person's home foothold is a valid city whose first (second) post
// holder he is.
bool IsNamedByHomeCityFirstSlot(const CPersonData* pPerson);
bool IsNamedByHomeCity(const CPersonData* pPerson);
// The person's policy record (above 100: policy 0); null without a world.
CPolicyData* GetPolicy(const CPersonData* pPerson);
// The ruler's policy rating plus that of every valid person named in the
// five officer groups; 0 for an invalid force.
int GetPolicyRatingTotal(const CForceData* pForce);
// The person's position in the person pool.
int GetPersonPoolIndex(const CPersonData* pPerson);

// Drops the person's ties to dead persons (created persons 3001..3150 are
// left alone): a dead spouse, dead sworn siblings (the living ones get the
// eldest as their new head, or none when fewer than two remain) and dead
// persons in the liked and disliked lists (the kept ones packed to the
// front). Runs for a person with a valid home foothold or of status 7 or 8.
// The sworn siblings are sought among all person records, not the world's
// person list: the dead are no longer on it.
void PruneDeadRelations(CPersonData* pPerson);
