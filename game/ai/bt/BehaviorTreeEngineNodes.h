#pragma once
// The node kinds the behaviour-tree core creates itself (the root is in
// BehaviorTreeNode.h). Parameters come from a definition's parameter words
// p0, p1, ...; a missing word takes the kind's default.
//
//   Selector      runs the first executable child; on its failure falls
//                 back to the next executable one on the following tick
//   Sequential    p0 order (0 declared, 1 by priority, 2 shuffled), p1
//                 result policy (0 first success, 1 all succeed, 2 run
//                 all), p2 chain flag (run the next child in the same tick)
//   Priority      runs the executable child of greatest priority
//   Probability   draws one executable child weighted by priority
//   Parallel      runs every child each tick; p0 completion policy (0 any
//                 success, 1 any failure, 2 all succeed, 3 all fail)
//   OneSelector   picks one candidate child by p0 (0 greatest priority, 1
//                 smallest, 2 uniform, 3 weighted)
//   StaticLink    runs child 0 and stands for it in traces by p0, its link id
//   DynamicLink, Joint  run child 0 untraced
//   LoopDecorator runs child 0 p0 times, p1 mode (0 count, 1 until
//                 success, 2 until failure), one run per tick
//   ConditionDecorator  p0 invert, p1 all-groups, p2 mode (0 once, 1 while,
//                 2 until), from p3 the condition list
//   ReverseDecorator    swaps Success and Failure of child 0

#include "game/ai/bt/BehaviorTreeNode.h"

#include <cstdint>

namespace vexa {

class CBehaviorTreeText;

class CBehaviorTreeSelectorNode final : public CBehaviorTreeCompositeNode {
public:
    BehaviorTreeRuntimeDataCreator GetRuntimeDataCreator() const override;
    void OnEnter(BehaviorTreeInstance* pInstance, void* pContext) override;
    void OnExit(BehaviorTreeInstance* pInstance, void* pContext) override;
    const char* GetClassName() const override { return "CBehaviorTreeSelectorNode"; }
    BehaviorTreeStatus Execute(BehaviorTreeInstance* pInstance, void* pContext) override;
};

// Runs the child chosen on entry; Success and Failure end it (no fallback).
class CBehaviorTreePriorityNode : public CBehaviorTreeCompositeNode {
public:
    BehaviorTreeRuntimeDataCreator GetRuntimeDataCreator() const override;
    void OnEnter(BehaviorTreeInstance* pInstance, void* pContext) override;
    void OnExit(BehaviorTreeInstance* pInstance, void* pContext) override;
    const char* GetClassName() const override { return "CBehaviorTreePriorityNode"; }
    BehaviorTreeStatus Execute(BehaviorTreeInstance* pInstance, void* pContext) override;
};

class CBehaviorTreeProbabilityNode final : public CBehaviorTreePriorityNode {
public:
    void OnEnter(BehaviorTreeInstance* pInstance, void* pContext) override;
    const char* GetClassName() const override { return "CBehaviorTreeProbabilityNode"; }
};

class CBehaviorTreeSequentialNode final : public CBehaviorTreeCompositeNode {
public:
    CBehaviorTreeSequentialNode(const std::int32_t* pWords, std::int32_t nCount);

    BehaviorTreeRuntimeDataCreator GetRuntimeDataCreator() const override;
    void OnEnter(BehaviorTreeInstance* pInstance, void* pContext) override;
    void OnExit(BehaviorTreeInstance* pInstance, void* pContext) override;
    const char* GetClassName() const override { return "CBehaviorTreeSequentialNode"; }
    BehaviorTreeStatus Execute(BehaviorTreeInstance* pInstance, void* pContext) override;

private:
    std::int32_t m_nOrderMode = 0;
    std::int32_t m_nResultPolicy = 1;
    std::int32_t m_nChain = 0;
};

class CBehaviorTreeParallelNode final : public CBehaviorTreeCompositeNode {
public:
    CBehaviorTreeParallelNode(const std::int32_t* pWords, std::int32_t nCount);

    BehaviorTreeRuntimeDataCreator GetRuntimeDataCreator() const override;
    void OnEnter(BehaviorTreeInstance* pInstance, void* pContext) override;
    void OnExit(BehaviorTreeInstance* pInstance, void* pContext) override;
    const char* GetClassName() const override { return "CBehaviorTreeParallelNode"; }
    BehaviorTreeStatus Execute(BehaviorTreeInstance* pInstance, void* pContext) override;

private:
    std::int32_t m_nPolicy = 0;
};

class CBehaviorTreeOneSelectorNode final : public CBehaviorTreeCompositeNode {
public:
    CBehaviorTreeOneSelectorNode(const std::int32_t* pWords, std::int32_t nCount);

    BehaviorTreeRuntimeDataCreator GetRuntimeDataCreator() const override;
    void OnEnter(BehaviorTreeInstance* pInstance, void* pContext) override;
    void OnExit(BehaviorTreeInstance* pInstance, void* pContext) override;
    const char* GetClassName() const override { return "CBehaviorTreeOneSelectorNode"; }
    BehaviorTreeStatus Execute(BehaviorTreeInstance* pInstance, void* pContext) override;

private:
    bool IsCandidate(const CBehaviorTreeNode* pChild, BehaviorTreeInstance* pInstance, void* pContext) const;
    std::int32_t DrawUniform(BehaviorTreeInstance* pInstance, void* pContext) const;

    std::int32_t m_nMode = 0;
};

class CBehaviorTreeStaticLinkNode final : public CBehaviorTreeCompositeNode {
public:
    CBehaviorTreeStaticLinkNode(const std::int32_t* pWords, std::int32_t nCount);

    BehaviorTreeRuntimeDataCreator GetRuntimeDataCreator() const override;
    void OnEnter(BehaviorTreeInstance* pInstance, void* pContext) override;
    void OnExit(BehaviorTreeInstance* pInstance, void* pContext) override;
    const char* GetClassName() const override { return "CBehaviorTreeStaticLinkNode"; }
    BehaviorTreeStatus Execute(BehaviorTreeInstance* pInstance, void* pContext) override;
    std::uint32_t GetLinkId() const { return m_nLinkId; }

private:
    std::uint32_t m_nLinkId = 0;
};

// Runs child 0 without tracing; the DynamicLink and Joint kinds.
class CBehaviorTreePassNode : public CBehaviorTreeCompositeNode {
public:
    BehaviorTreeRuntimeDataCreator GetRuntimeDataCreator() const override;
    void OnEnter(BehaviorTreeInstance* pInstance, void* pContext) override;
    void OnExit(BehaviorTreeInstance* pInstance, void* pContext) override;
    BehaviorTreeStatus Execute(BehaviorTreeInstance* pInstance, void* pContext) override;
};

class CBehaviorTreeDynamicLinkNode final : public CBehaviorTreePassNode {
public:
    const char* GetClassName() const override { return "CBehaviorTreeDynamicLinkNode"; }
};

class CBehaviorTreeJointNode final : public CBehaviorTreePassNode {
public:
    const char* GetClassName() const override { return "CBehaviorTreeJointNode"; }
};

class CBehaviorTreeLoopDecoratorNode final : public CBehaviorTreeDecoratorNode {
public:
    CBehaviorTreeLoopDecoratorNode(const std::int32_t* pWords, std::int32_t nCount);

    BehaviorTreeRuntimeDataCreator GetRuntimeDataCreator() const override;
    void OnEnter(BehaviorTreeInstance* pInstance, void* pContext) override;
    void OnExit(BehaviorTreeInstance* pInstance, void* pContext) override;
    const char* GetClassName() const override { return "CBehaviorTreeLoopDecoratorNode"; }
    BehaviorTreeStatus Execute(BehaviorTreeInstance* pInstance, void* pContext) override;

private:
    std::int32_t m_nLoopCount = 1;
    std::int32_t m_nLoopMode = 0;
};

// Kinds of a condition element.
enum EBehaviorTreeConditionKind : std::int8_t {
    kConditionAllOfGroup = 0, // header of an all-of group of the next g elements
    kConditionAnyOfGroup = 1, // header of an any-of group of the next g elements
    kConditionSingle = 2,     // the header itself is one condition
};

// At most this many parameter words per condition element.
inline constexpr std::int32_t kMaxConditionWords = 64;

struct SBehaviorTreeConditionElement {
    std::int8_t m_nKind = -1; // 255 until set
    std::uint8_t m_nNegate = 0;
    std::int8_t m_nGroupSize = 0;
    std::int8_t m_nWordCount = 0;
    std::int32_t m_nConditionId = -1;
    std::int32_t* m_pWords = nullptr;
};

class CBehaviorTreeConditionDecoratorNode final : public CBehaviorTreeDecoratorNode {
public:
    // The condition list from p3 on: the low byte of the first word is the
    // element count (0 or above 127: none), then per element {kind, negate,
    // condition id, group size, word count K} and K words. A list that runs
    // past the words given, or an element of more than 64 words, ends the
    // list at the last whole element.
    CBehaviorTreeConditionDecoratorNode(const std::int32_t* pWords, std::int32_t nCount);
    ~CBehaviorTreeConditionDecoratorNode() override;

    BehaviorTreeRuntimeDataCreator GetRuntimeDataCreator() const override;
    void OnEnter(BehaviorTreeInstance* pInstance, void* pContext) override;
    void OnExit(BehaviorTreeInstance* pInstance, void* pContext) override;
    const char* GetClassName() const override { return "CBehaviorTreeConditionDecoratorNode"; }
    BehaviorTreeStatus Execute(BehaviorTreeInstance* pInstance, void* pContext) override;
    bool HasConditions() const override { return true; }
    bool EvaluateConditions(BehaviorTreeInstance* pInstance, void* pContext) const override;

    std::int32_t GetElementCount() const { return m_nElementCount; }
    const SBehaviorTreeConditionElement* GetElement(std::int32_t i) const
    {
        return i >= 0 && i < m_nElementCount ? &m_pElements[i] : nullptr;
    }

private:
    bool EvaluateElement(const SBehaviorTreeConditionElement& element, BehaviorTreeInstance* pInstance,
                         void* pContext, CBehaviorTreeText* pTrace) const;

    std::uint8_t m_nInvert = 0;
    std::uint8_t m_nAllGroups = 1;
    std::uint8_t m_nMode = 0;
    std::int32_t m_nElementCount = 0;
    SBehaviorTreeConditionElement* m_pElements = nullptr;
};

class CBehaviorTreeReverseDecoratorNode final : public CBehaviorTreeDecoratorNode {
public:
    BehaviorTreeRuntimeDataCreator GetRuntimeDataCreator() const override;
    void OnEnter(BehaviorTreeInstance* pInstance, void* pContext) override;
    void OnExit(BehaviorTreeInstance* pInstance, void* pContext) override;
    const char* GetClassName() const override { return "CBehaviorTreeReverseDecoratorNode"; }
    BehaviorTreeStatus Execute(BehaviorTreeInstance* pInstance, void* pContext) override;
};

// A new engine node of the kind (type hash set) with its parameter words;
// null for a hash that is no engine kind or when memory runs out.
CBehaviorTreeNode* CreateEngineBehaviorTreeNode(std::uint32_t nTypeHash, const std::int32_t* pWords,
                                                std::int32_t nCount);

} // namespace vexa
