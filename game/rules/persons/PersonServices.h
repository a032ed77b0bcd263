#pragma once
// pending: the person rules of the rule subsystems that the world queries,
// the proposal terms and the message functions call, in the form the world
// data needs until those subsystems are built. The tests and values follow
// what the callers rely on; where a rule weighs tuning values the stand-in
// uses simple ones, named below. The person tests and the operations that
// change persons or footholds record their calls so that callers can be
// checked.

#include "engine/platform/memory/PtrList.h"

#include <cstdint>
#include <optional>
#include <vector>

class CFootholdData;
class CPersonData;

// --- Person tests ---
// Each of the seven tests below records its call (the persons' ids, and
// the mode of LinkedPersonAgeTest); the tests the stand-ins make of each
// other within one call are not recorded.
// pending: the first relation test (rank, ruler status, focus person, origin
// and kin ties). Stand-in: two different valid persons of one force, or kin.
bool RelationTestA(const CPersonData* pA, const CPersonData* pB);
// pending: the counterpart test with the roles exchanged. Stand-in: the
// first test with the persons exchanged.
bool RelationTestB(const CPersonData* pA, const CPersonData* pB);
// Rank order within one force: true when the two are not of one valid
// force; otherwise a ruler outranks a non-ruler, then the smaller post value
// (post ids above 145 read post 0, a valid post outranks none) wins; equal
// ranks answer true. False for an invalid person.
bool RelationTestC(const CPersonData* pA, const CPersonData* pB);
// pending: which word of the person names the person he refers to.
// Stand-in: the partner word names the other person (ids 1..6000).
bool RefersToPerson(const CPersonData* pPerson, const CPersonData* pOther);
// Either kin test holds: the two share a kin group or a linked person.
bool IsKinOf(const CPersonData* pA, const CPersonData* pB);
// b, another person, is kin of a's first or second linked person.
bool IsKinThroughLinkedPersons(const CPersonData* pA, const CPersonData* pB);
// False when either is not valid or they are one person. Takes a's first
// linked person, or his second when the first is not kin of b; false when
// neither is. Mode 1: b was born before that person; mode 2: after; other
// modes true.
bool LinkedPersonAgeTest(const CPersonData* pA, const CPersonData* pB, int nMode);

// --- Person values ---
// Effective ability n plus ability n x the person's personality effect of
// the kind x nPercent / 100; 0 for a person that is not valid.
int GetAbilityWithPersonalityBonus(const CPersonData* pPerson, int nAbility, int nEffectKind, int nPercent);
// pending: the merit rule (abilities against tuning thresholds, tactics and
// personalities). Stand-in: the sum of the five effective abilities; 0 for
// a person that is not valid.
std::uint32_t GetMerit(const CPersonData* pPerson);

// --- Operations (recorded) ---
// pending: passes the person's post and items to the successor (nobody for
// null) and clears his order. Stand-in: records the call.
void HandOverPostsAndItems(CPersonData* pPerson, CPersonData* pSuccessor);
// pending: moves the persons to the foothold with their district and status
// handling. Stand-in: records the call and sets each person's home foothold
// and location to the foothold (a city 1..51 or a gate 52..61).
void MovePersonsToFoothold(const qlib::ptr_list<CPersonData*>& persons, int nFootholdId);
// pending: chooses the foothold's governor again. Stand-in: records the
// foothold id; false for a foothold that is not valid.
bool ReassignFootholdGovernor(CFootholdData* pFoothold);

struct SPersonServiceCall {
    enum class EKind : std::int32_t {
        HandOver,
        MovePersons,
        ReassignGovernor,
        RelationTestA,
        RelationTestB,
        RelationTestC,
        RefersToPerson,
        IsKinOf,
        IsKinThroughLinkedPersons,
        LinkedPersonAgeTest,
    };
    EKind m_eKind = EKind::HandOver;
    // The person id, the foothold id, or the first tested person's id (0
    // for none).
    std::int32_t m_nA = 0;
    // The successor's person id, the number of persons moved, or the second
    // tested person's id.
    std::int32_t m_nB = 0;
    // The mode of LinkedPersonAgeTest.
    std::int32_t m_nC = 0;
    bool operator==(const SPersonServiceCall&) const = default;
};

// What the stand-ins above were asked to do, for a caller that checks it:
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
