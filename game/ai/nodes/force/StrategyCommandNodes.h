#pragma once
// The force tree's remaining commands: the five strategic orders an officer
// is sent on against another force (kinds 10 to 14), the search of an area,
// an item granted, tactics learnt from a gem, the officer groups enlarged
// and appointed, and the posts handed out afresh.
//
// Each leaf reads its records from the blackboard (a missing key or a
// record that is not valid gives Failure before any change), checks that
// the district that pays can still give the command (at least one command
// left; Failure otherwise, nothing charged) and hands a filled request to
// the command layer with the player order flag 0.

#include "game/ai/nodes/ParameterLeafNode.h"

#include <cstdint>

// The common course of the strategic orders. p0 own force (read and tested,
// not sent), p1 executor, p2 first target and, for dual destruction, p3 the
// second target. The executor's district must have a command left. The
// issue itself refuses an executor away from home or targets not valid;
// the leaf has answered Success by then.
template <int nKind, int nWords> class CStrategyCommandNode : public CParameterLeafNode<nWords> {
public:
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// Kind 10: the executor sets the first target force against the second.
class CCommandExecutionDualDestructionNode final : public CStrategyCommandNode<10, 4> {
public:
    static constexpr std::uint32_t kTypeHash = 0x0d004322;
    const char* GetName() const override { return "CCommandExecutionDualDestructionNode"; }
};

// Kind 11 against a city: p2 a foothold that must be a city (foothold id
// 1..51; a gate gives Failure); the order names the city owning the area
// under it.
class CCommandExecutionUnattendedHomeNode final : public CStrategyCommandNode<11, 3> {
public:
    static constexpr std::uint32_t kTypeHash = 0x7e31c149;
    const char* GetName() const override { return "CCommandExecutionUnattendedHomeNode"; }
};

// Kind 12, estrangement of a person. The three leaves below answer their
// names with one more leading C, as the trees know them.
class CCommandExecutionEstrangeNode final : public CStrategyCommandNode<12, 3> {
public:
    static constexpr std::uint32_t kTypeHash = 0x92b6086f;
    const char* GetName() const override { return "CCCommandExecutionEstrangeNode"; }
};

// Kind 13, placation of an area.
class CCommandExecutionPlacationNode final : public CStrategyCommandNode<13, 3> {
public:
    static constexpr std::uint32_t kTypeHash = 0xed4f2f01;
    const char* GetName() const override { return "CCCommandExecutionPlacationNode"; }
};

// Kind 14, hidden poison in an area.
class CCommandExecutionHiddenPoisonNode final : public CStrategyCommandNode<14, 3> {
public:
    static constexpr std::uint32_t kTypeHash = 0x59d7e58a;
    const char* GetName() const override { return "CCCommandExecutionHiddenPoisonNode"; }
};

// p0 area, p1 executor: a search of the area. Failure unless the request
// is complete (executor valid and at home, the area of his force) and his
// district has a command left.
class CCommandExecutionSearchNode final : public CParameterLeafNode<2> {
public:
    static constexpr std::uint32_t kTypeHash = 0x97229b60;
    const char* GetName() const override { return "CCommandExecutionSearchNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// p0 receiving person, p1 item: the item's present holder's district must
// have a command left; the grant moves attachment by the item's grade and
// charges the receiver's district. Failure when the grant is refused.
class CCommandExecutionItemNode final : public CParameterLeafNode<2> {
public:
    static constexpr std::uint32_t kTypeHash = 0xa686b94b;
    const char* GetName() const override { return "CCommandExecutionItemNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// p0 person, p1 gem: the person learns the gem's tactics, giving none up,
// when his district has a command left and not all ten of his tactics
// slots hold a valid tactics (counted up to the first that does not).
// Failure when the learning is refused (a gem without valid tactics).
class CCommandExecutionLearnNode final : public CParameterLeafNode<2> {
public:
    static constexpr std::uint32_t kTypeHash = 0xe05a5bf4;
    const char* GetName() const override { return "CCommandExecutionLearnNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// p0 force: while the force has free group capacity, raises by one (at
// most to 7) the count of the officer group furthest below its doctrine
// target (the lowest group on equal gaps), at most as many times as the
// capacity was at the start; stops when no group is below its target.
// Success, also with nothing to raise.
class CCommandExecutionExpansionNode final : public CParameterLeafNode<1> {
public:
    static constexpr std::uint32_t kTypeHash = 0x94124819;
    static constexpr int kMaxGroupCount = 7;
    const char* GetName() const override { return "CCommandExecutionExpansionNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// p0 force: the officer groups and the linked-person post appointed as the
// force's own proposal chooses them, without messages.
class CCommandExecutionGovernmentAutoNode final : public CParameterLeafNode<1> {
public:
    static constexpr std::uint32_t kTypeHash = 0x9a6f523b;
    const char* GetName() const override { return "CCommandExecutionGovernmentAutoNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// p0 force: the persons who can receive orders lose their posts and the
// posts are handed out afresh.
class CCommandExecutionPostAutoNode final : public CParameterLeafNode<1> {
public:
    static constexpr std::uint32_t kTypeHash = 0x888b722a;
    const char* GetName() const override { return "CCommandExecutionPostAutoNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};
