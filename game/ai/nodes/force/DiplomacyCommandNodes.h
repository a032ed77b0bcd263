#pragma once
// The force tree's diplomatic missions: an envoy goes to another force with
// goodwill, an alliance, an annulment, a prisoner return or an attack
// request, exactly as the player's diplomacy screens send him; and the
// condition that works out what an alliance proposal must offer.
//
// The leaves read records and numbers from the blackboard and hand a filled
// diplomacy request to IssueOrderRequest (player order flag 0). That
// operation itself does nothing with an incomplete request (an envoy away
// from home, a goodwill without a gift, more than three prisoners...); the
// leaves have answered Success by then. A missing blackboard entry or a
// record that is not valid gives Failure and no request.
//
// Offer mode (an integer): 0 an amount of the stock, 2 an offered record
// (an item), any other value an amount of the second stock. The offer is
// read under word 3: a record for mode 2, else an integer; a failed read
// gives Failure.
//
// The stocks weighed against the reserves are those of the seat foothold
// of the ruler of the envoy's force (none: 0).

#include "game/ai/nodes/ParameterLeafNode.h"

#include <cstdint>

// p0 addressed force, p1 envoy, p2 offer mode, p3 offer, p4 reserve of the
// stock and p5 of the second stock (optional; missing reads 0). For a
// stock offer the amount must leave more than the reserve; else Failure.
class CCommandExecutionGoodwillNode final : public COptionalWordsLeafNode<4, 6> {
public:
    static constexpr std::uint32_t kTypeHash = 0xdb09cf87;
    const char* GetName() const override { return "CCommandExecutionGoodwillNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// p0 addressed force, p1 envoy, p2 offer mode, p3 offer, p4 the alliance
// term (a number).
class CCommandExecutionAllianceNode final : public CParameterLeafNode<5> {
public:
    static constexpr std::uint32_t kTypeHash = 0xf52793af;
    const char* GetName() const override { return "CCommandExecutionAllianceNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// p0 own force (tested only), p1 envoy, p2 addressed force.
class CCommandExecutionAnnulNode final : public CParameterLeafNode<3> {
public:
    static constexpr std::uint32_t kTypeHash = 0xd985fd80;
    const char* GetName() const override { return "CCommandExecutionAnnulNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// p0 addressed force, p1 envoy, p2 first amount (an integer), p3 person
// list: the captives (status 6) of the list are offered back. Failure when
// the addressed force's main district has no command left or the list
// holds no captive.
class CCommandExecutionPrisonerReturnNode final : public CParameterLeafNode<4> {
public:
    static constexpr std::uint32_t kTypeHash = 0x452f1680;
    const char* GetName() const override { return "CCCommandExecutionPrisonerReturnNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// p0 addressed force, p1 envoy, p2 offer mode, p3 offer, p4 the foothold
// the addressed force is asked to attack. Failure when the addressed
// force's main district has no command left.
class CCommandExecutionAttackRequestNode final : public CParameterLeafNode<5> {
public:
    static constexpr std::uint32_t kTypeHash = 0xb9e83570;
    const char* GetName() const override { return "CCommandExecutionAttackRequestNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// p0 addressed force, p1 envoy, p2 offer mode, p3 output key, p4 proposal
// tuning value (a number), p5/p6 reserves (optional). Writes under p3 the
// offer that makes an alliance proposal acceptable:
// - to a computer-run force: 1000 of the stock, when the stock less 1000
//   stays above the first reserve;
// - to the player's force, by the offer mode, against the proposal's value
//   e (the city-ratio term of the envoy's force F): mode 0 F's stock score
//   when e reaches no further and the stock less e stays above the first
//   reserve; mode 1 (e / 10) x 50 of the second stock when F's second-stock
//   score reaches e and the second stock less that stays above the second
//   reserve; mode 2 an item (F's best offer item, or the last giftable item
//   of the addressed ruler worth at least e) when F's item score reaches e.
// Failure otherwise, or for another mode.
class CAllianceSuccessConditionNode final : public COptionalWordsLeafNode<5, 7> {
public:
    static constexpr std::uint32_t kTypeHash = 0xbb940c54;
    // What an alliance between computer-run forces costs of the stock.
    static constexpr int kComputerAllianceStock = 1000;
    const char* GetName() const override { return "CAllianceSuccessConditionNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};
