#pragma once
// The miscellaneous general nodes: breaking out of a list loop, a fixed
// result, a tracing node, the four nodes that store a score in a record's
// evaluation value for the list sort, and the two pointer reads of a
// translated blackboard that the AI's save translator uses.

#include "game/ai/nodes/ParameterLeafNode.h"

#include <cstdint>

namespace vexa {
class BehaviorBlackboard;
} // namespace vexa

// The loop variable the list-loop node stops on.
inline constexpr const char* kLoopBreakKey = "IsLoopBreak";

// No words: writes 1 into "IsLoopBreak"; Failure when the blackboard refuses.
class CMiscBreakNode final : public CParameterLeafNode<1> {
public:
    static constexpr std::uint32_t kTypeHash = 0x0ab7aea8;
    const char* GetName() const override { return "CMiscBreakNode"; }
    void Initialize(const std::int32_t*, std::int32_t) override {}
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// p0 result: Success for 1, Failure for any other value.
class CMiscDummyNode final : public CParameterLeafNode<1> {
public:
    static constexpr std::uint32_t kTypeHash = 0x13be7c11;
    const char* GetName() const override { return "CMiscDummyNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// p0 list kind, p1 list flag, p2 key. With the flag set and a list kind
// (0..17) the variable under p2 must hold a pointer, else Failure; in every
// other case Success. The node changes no variable; it sends a line with
// the key, the kind and the list's element count (or the integer) to the
// debug output.
class CMiscLogNode final : public CParameterLeafNode<3> {
public:
    static constexpr std::uint32_t kTypeHash = 0xccbbf66d;
    const char* GetName() const override { return "CMiscLogNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// p0 record key, p1 value key: the record's evaluation value := the integer
// under p1. Failure for an absent or null record or a value key that holds
// no integer; the record's kind is not checked (the class only says what
// kind of record the tree means to pass).
template <class TRecord> class CMiscSetEvaluationNode : public CParameterLeafNode<2> {
public:
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

class CAreaData;
class CForceData;
class CFootholdData;
class CHexData;
class CPersonData;

class CMiscSetAreaEvaluationNode final : public CMiscSetEvaluationNode<CAreaData> {
public:
    static constexpr std::uint32_t kTypeHash = 0x7928c3ba;
    const char* GetName() const override { return "CMiscSetAreaEvaluationNode"; }
};

class CMiscSetFootholdEvaluationNode final : public CMiscSetEvaluationNode<CFootholdData> {
public:
    static constexpr std::uint32_t kTypeHash = 0x9e22d65a;
    const char* GetName() const override { return "CMiscSetFootholdEvaluationNode"; }
};

class CMiscSetHexEvaluationNode final : public CMiscSetEvaluationNode<CHexData> {
public:
    static constexpr std::uint32_t kTypeHash = 0x6f68feac;
    const char* GetName() const override { return "CMiscSetHexEvaluationNode"; }
};

class CMiscSetPersonEvaluationNode final : public CMiscSetEvaluationNode<CPersonData> {
public:
    static constexpr std::uint32_t kTypeHash = 0x74e23c32;
    const char* GetName() const override { return "CMiscSetPersonEvaluationNode"; }
};

// The view of a blackboard that the AI's save translator reads pointers
// through: entries in array order under the blackboard's lock, the n-th
// entry of a key (counting from 0) answering its pointer when it is a
// pointer entry.
class HTNBlackboard {
public:
    explicit HTNBlackboard(const vexa::BehaviorBlackboard& blackboard) : m_blackboard(blackboard) {}

    // True and the pointer for an n-th entry of the key that holds a
    // pointer; false (pOut untouched) when that entry holds another type or
    // there is no n-th entry.
    bool GetPointerByHash(std::uint32_t nKey, void*& pOut, int nOccurrence) const;
    // The same by the name's blackboard key hash.
    bool GetPointerByName(const char* pszName, void*& pOut, int nOccurrence) const;

private:
    const vexa::BehaviorBlackboard& m_blackboard;
};
