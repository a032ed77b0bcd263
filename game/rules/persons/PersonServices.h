#pragma once
// The kinship, seniority and rank tests between two persons that the
// message texts and the person rules ask, the ability bonus of a
// personality effect and a person's merit; and, still as stand-ins, the
// operations that hand over posts, move persons and choose a governor. The
// kinship tests and the operations tell an installed observer of each call
// (tests check callers with it).
//
// Every kinship test is false when either person is not valid or both are
// the same person, unless its comment says otherwise. "Parent" is the first
// or second linked person, "spouse" the partner word, "sworn siblings" two
// persons with the same non-zero kin group.

#include "engine/platform/memory/PtrList.h"

#include <cstdint>
#include <optional>
#include <vector>

class CFootholdData;
class CPersonData;

// --- Person tests ---
// Each of the seven tests below records its call (the persons' ids, and
// the mode of IsParentsSibling); the tests they make of each other within
// one call are not recorded, but every call another rule makes is (and an
// installed observer's answer then stands in there too).
// a is senior to b; checked in order: a is a ruler of a rank-1 force or the
// world's focus person; same family (0 counts) with a smaller family rank,
// or the same rank and at least b's age; sworn siblings, b not the group's
// head, a at least as old; b is a's spouse with gender 1; a's class is 15;
// a rules the force both serve (1..51); b's second parent is a, or a is a
// parent or a sibling of b's second parent. No validity or same-person
// exclusion of its own (false only for null).
bool IsSeniorTo(const CPersonData* pA, const CPersonData* pB);
// a is junior to b; not the mirror of IsSeniorTo: b is at the top (a ruler
// of a rank-1 force; anybody else who is the focus person) and a is not; b
// is a's parent; same family with b's rank smaller, or equal ranks and a
// strictly younger; b heads a's sworn group; sworn siblings, a not the
// head, a strictly younger; b is a's spouse with gender 0; b rules the
// force both serve; b is a parent or a sibling of a's second parent.
bool IsJuniorTo(const CPersonData* pA, const CPersonData* pB);
// Rank order within one force: true when the two are not of one valid
// force; otherwise a ruler outranks a non-ruler, then the smaller post id
// (post ids above 145 read post 0, a valid post outranks none) wins; equal
// ranks answer true. False for an invalid person (no same-person exclusion).
bool RanksAtLeastAs(const CPersonData* pA, const CPersonData* pB);
// Other is the person's spouse.
bool RefersToPerson(const CPersonData* pPerson, const CPersonData* pOther);
// b is a parent of a.
bool IsKinOf(const CPersonData* pA, const CPersonData* pB);
// b is a grandparent of a: a parent of a's (valid) first or second parent.
bool IsKinThroughLinkedPersons(const CPersonData* pA, const CPersonData* pB);
// b shares a parent with a's first parent (taken first) or, failing that,
// with a's second parent. Mode 1 also asks that b be older than that
// parent, mode 2 younger, other modes nothing more.
bool IsParentsSibling(const CPersonData* pA, const CPersonData* pB, int nMode);

// --- Person values ---
// v + v x e x nPercent / 100, v the effective ability n and e the person's
// personality effect of the kind; 0 for a person that is not valid.
int GetAbilityWithPersonalityBonus(const CPersonData* pPerson, int nAbility, int nEffectKind, int nPercent);
// The person's merit: at least 1000 for a valid person, 0 for none
// (game/rules/persons/PersonExperience.cpp).
std::uint32_t GetMerit(const CPersonData* pPerson);

// --- Operations (recorded) ---
// Passes the person's items on (CPersonData::HandOverItems: to the
// successor when valid, else to his kin or his home city's areas) and
// records the call.
// pending: the person's post and order are not yet passed on here.
void HandOverPostsAndItems(CPersonData* pPerson, CPersonData* pSuccessor);
// Moves the persons to the foothold (MovePersonsToFootholdImpl,
// PersonService.h) and tells the observer; 0 for an empty list.
int MovePersonsToFoothold(const qlib::ptr_list<CPersonData*>& persons, int nFootholdId);
// Chooses the foothold's governor again (CFootholdData::ChooseGovernor and
// SetGovernor) and tells the observer; false for a foothold that is not
// valid.
bool ReassignFootholdGovernor(CFootholdData* pFoothold);

struct SPersonServiceCall {
    enum class EKind : std::int32_t {
        HandOver,
        MovePersons,
        ReassignGovernor,
        IsSeniorTo,
        IsJuniorTo,
        RanksAtLeastAs,
        RefersToPerson,
        IsKinOf,
        IsKinThroughLinkedPersons,
        IsParentsSibling,
    };
    EKind m_eKind = EKind::HandOver;
    // The person id, the foothold id, or the first tested person's id (0
    // for none).
    std::int32_t m_nA = 0;
    // The successor's person id, the number of persons moved, or the second
    // tested person's id.
    std::int32_t m_nB = 0;
    // The mode of IsParentsSibling.
    std::int32_t m_nC = 0;
    bool operator==(const SPersonServiceCall&) const = default;
};

// What the operations above were asked to do, for a caller that checks it:
// the game installs none; a test installs a recorder of its own and puts
// the previous observer back when it is done. For the seven person tests an
// answer from the observer stands in for judging the persons, so that
// callers can be checked on both answers without building ranks and kin;
// std::nullopt lets them judge. The operations ignore the answer.
class IPersonServiceObserver {
public:
    virtual std::optional<bool> OnPersonServiceCall(const SPersonServiceCall& call) = 0;

protected:
    ~IPersonServiceObserver() = default;
};
// Installs the observer (null: none); yields the one it replaces.
IPersonServiceObserver* SetPersonServiceObserver(IPersonServiceObserver* pObserver);
