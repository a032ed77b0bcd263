#pragma once
// The force tree's officer move: spreads a computer-run force's officers
// over its footholds by move-person orders.

#include "game/ai/nodes/ParameterLeafNode.h"

#include <cstdint>

// Words: p0 key of a foothold list (the listed footholds), p1 and p2 keys of
// records that are read and not used, p3/p4/p5 keys of the targets A (listed
// cities), B (other cities) and C (gates), missing reading as 0; the
// optional p6 key of the force to work on (0: the agent force; a record
// that is not valid leaves the agent force).
//
// Every foothold of the force (for the player's force, all but those of its
// main district) gets an entry: its persons (those there now, less those
// whose home it is and who are under way on a move, plus those moving to
// it), its target and, when listed, the minimum it keeps (3 for a gate, its
// city's areas + 2 for a city). When the persons exceed the targets, each
// city's target rises by the surplus divided over the cities + 1. The
// entries are ranked by surplus (then unlisted first, then more persons,
// then walk order); the donors from the top are paired with the receivers
// from the bottom, each pairing sending at most ceil(need / 2) persons and
// never more than the donor can give, by ability, leaving out the ruler,
// the district head and the leaders of army units. At most three orders
// leave per run; a donor whose district has no command left stalls the loop
// for a turn; the loop runs at most entries / 2 + 1 turns.
//
// Failure when the list cannot be read, the force is not valid or fewer
// than two footholds take part; Success otherwise.
class CForceCommandMoveNode final : public COptionalWordsLeafNode<6, 7> {
public:
    static constexpr std::uint32_t kTypeHash = 0xa8b8d8d6;
    // A listed gate keeps this many persons.
    static constexpr int kGateMinimum = 3;
    // A listed city keeps its areas plus this many persons.
    static constexpr int kCityMinimumExtra = 2;
    static constexpr int kMaxOrders = 3;
    const char* GetName() const override { return "CForceCommandMoveNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};
