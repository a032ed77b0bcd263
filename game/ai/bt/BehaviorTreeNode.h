#pragma once
// The node classes of the behaviour-tree core. A tree is a graph of node
// objects built once from a definition and shared by every agent that runs
// it, so a node never keeps per-agent state: that lives in runtime-data
// blocks owned by the agent's BehaviorTreeInstance.
//
// Tick protocol: the caller runs the root's Execute once per tick. A parent
// calls a child's OnEnter before the first Execute of an activation and its
// OnExit once it finished (any status but Running). A node that answers
// Running pushes its runtime data on the instance's resume stack, the
// leaf-most node first and the root last; on the next tick each node on the
// path takes its block back on the way down, in root-to-leaf order.

#include "game/ai/bt/BehaviorBlackboard.h"
#include "game/ai/bt/BehaviorTreeRuntimeData.h"
#include "game/ai/bt/BehaviorTreeStatus.h"

#include <cstdint>

namespace vexa {

class BehaviorTreeInstance;

// The engine node kinds' type hashes, as stored in a definition.
inline constexpr std::uint32_t kBehaviorTreeRootHash = 0xf3836309;
inline constexpr std::uint32_t kBehaviorTreeSelectorHash = 0x0908082c;
inline constexpr std::uint32_t kBehaviorTreeSequentialHash = 0x416d418c;
inline constexpr std::uint32_t kBehaviorTreePriorityHash = 0x313fb307;
inline constexpr std::uint32_t kBehaviorTreeProbabilityHash = 0x61bd23a4;
inline constexpr std::uint32_t kBehaviorTreeParallelHash = 0x9fb4c384;
inline constexpr std::uint32_t kBehaviorTreeOneSelectorHash = 0xd3178794;
inline constexpr std::uint32_t kBehaviorTreeStaticLinkHash = 0xbd1bada3;
inline constexpr std::uint32_t kBehaviorTreeDynamicLinkHash = 0xfba44708;
inline constexpr std::uint32_t kBehaviorTreeJointHash = 0x9a4db939;
inline constexpr std::uint32_t kBehaviorTreeLoopDecoratorHash = 0x7240a566;
inline constexpr std::uint32_t kBehaviorTreeConditionDecoratorHash = 0x2252b2cb;
inline constexpr std::uint32_t kBehaviorTreeReverseDecoratorHash = 0xb0445f52;

// Node flags: bit 0 marks a node made by the manager's node factory.
inline constexpr std::uint32_t kBehaviorTreeNodeExternal = 1;

class CBehaviorTreeNode : public CBehaviorTreeObject {
public:
    virtual BehaviorTreeRuntimeDataCreator GetRuntimeDataCreator() const { return nullptr; }
    virtual bool IsRoot() const { return false; }
    virtual bool IsLeaf() const { return false; }
    virtual bool IsComposite() const { return false; }
    virtual bool IsDecorator() const { return false; }
    virtual bool IsExternal() const { return (m_nFlags & kBehaviorTreeNodeExternal) != 0; }
    virtual bool CanExecute(void* pContext) const = 0;
    virtual std::int32_t GetPriority(void* pContext) const = 0;
    virtual std::int32_t GetReservedValue() const { return 0; }
    virtual void OnEnter(BehaviorTreeInstance* pInstance, void* pContext) = 0;
    virtual void OnExit(BehaviorTreeInstance* pInstance, void* pContext) = 0;
    virtual const char* GetClassName() const = 0;
    virtual const char* GetName() const { return ""; }
    virtual const char* GetLabel() const { return ""; }
    virtual BehaviorTreeStatus Execute(BehaviorTreeInstance* pInstance, void* pContext) = 0;

    std::uint32_t GetTypeHash() const { return m_nTypeHash; }
    void SetTypeHash(std::uint32_t nHash) { m_nTypeHash = nHash; }
    std::uint32_t GetFlags() const { return m_nFlags; }
    void SetFlags(std::uint32_t nFlags) { m_nFlags = nFlags; }

private:
    std::uint32_t m_nTypeHash = 0;
    std::uint32_t m_nFlags = 0;
};

class CBehaviorTreeLeafNode : public CBehaviorTreeNode {
public:
    bool IsLeaf() const override { return true; }
    bool CanExecute(void*) const override { return true; }
    std::int32_t GetPriority(void*) const override { return 0; }
    void OnEnter(BehaviorTreeInstance*, void*) override {}
    void OnExit(BehaviorTreeInstance*, void*) override {}
    const char* GetClassName() const override { return "CBehaviorTreeLeafNode"; }
};

class CBehaviorTreeCompositeNode : public CBehaviorTreeNode {
public:
    ~CBehaviorTreeCompositeNode() override { ReleaseChildren(); }

    bool IsComposite() const override { return true; }
    // At least one child can execute (false without children).
    bool CanExecute(void* pContext) const override;
    // The largest priority among the children; -1 without children.
    std::int32_t GetPriority(void* pContext) const override;

    // Makes room for the declared child count; false when memory runs out.
    bool SetChildCapacity(std::int32_t nCapacity);
    // Attaches a child at the end; false when the array is full.
    bool AttachChild(CBehaviorTreeNode* pChild);
    // Frees the child array (the children themselves belong to the tree).
    void ReleaseChildren();
    std::int32_t GetChildCount() const { return m_nChildCount; }
    std::int32_t GetChildCapacity() const { return m_nChildCapacity; }
    CBehaviorTreeNode* GetChild(std::int32_t nIndex) const
    {
        return nIndex >= 0 && nIndex < m_nChildCount ? m_ppChildren[nIndex] : nullptr;
    }

protected:
    // The first child at or after nFrom whose CanExecute is true; -1 for none.
    std::int32_t FindExecutableChild(std::int32_t nFrom, void* pContext) const;
    // Enters the next child when one is pending and runs the current one;
    // Failure when the indexes name no child.
    BehaviorTreeStatus RunCurrentChild(BehaviorTreeInstance* pInstance, void* pContext,
                                       SBTCompositeNodeRuntimeData& data, CBehaviorTreeNode*& pChild);
    // The common start of an Execute: takes the node's block and runs its
    // current child. Null when the node has to answer Failure: no children,
    // no block, not entered, or indexes that name no child.
    SBTCompositeNodeRuntimeData* RunActiveChild(BehaviorTreeInstance* pInstance, void* pContext,
                                                CBehaviorTreeNode*& pChild, BehaviorTreeStatus& nStatus);

private:
    CBehaviorTreeNode** m_ppChildren = nullptr;
    std::int32_t m_nChildCapacity = 0;
    std::int32_t m_nChildCount = 0;
};

class CBehaviorTreeDecoratorNode : public CBehaviorTreeCompositeNode {
public:
    bool IsDecorator() const override { return true; }
    virtual bool HasConditions() const { return false; }
    // The decorator's own conditions; true for decorators without any.
    virtual bool EvaluateConditions(BehaviorTreeInstance*, void*) const { return true; }
};

class CBehaviorTreeRootNode final : public CBehaviorTreeCompositeNode {
public:
    CBehaviorTreeRootNode() = default;
    ~CBehaviorTreeRootNode() override;

    BehaviorTreeRuntimeDataCreator GetRuntimeDataCreator() const override;
    bool IsRoot() const override { return true; }
    bool CanExecute(void*) const override { return true; }
    void OnEnter(BehaviorTreeInstance* pInstance, void* pContext) override;
    void OnExit(BehaviorTreeInstance*, void*) override {}
    const char* GetClassName() const override { return "CBehaviorTreeRootNode"; }
    BehaviorTreeStatus Execute(BehaviorTreeInstance* pInstance, void* pContext) override;

    std::uint32_t GetTreeId() const { return m_nTreeId; }
    void SetTreeId(std::uint32_t nTreeId) { m_nTreeId = nTreeId; }
    void* GetFamily() const { return m_pFamily; }
    void SetFamily(void* pFamily) { m_pFamily = pFamily; }

    // The node table: node i of the definition is entry i (the root is node
    // 0). Builds the node index as well. False when memory runs out (the
    // root then has no table).
    bool SetNodeTable(CBehaviorTreeNode* const* ppNodes, std::int32_t nCount);
    std::int32_t GetNodeCount() const { return m_nNodeCount; }
    CBehaviorTreeNode* GetNode(std::int32_t nNumber) const
    {
        return nNumber >= 0 && nNumber < m_nNodeCount ? m_ppNodeTable[nNumber] : nullptr;
    }
    // The node's number by binary search of the node index; -1 for null or
    // a node of another tree.
    std::int32_t FindNodeNumber(const CBehaviorTreeNode* pNode) const;

    BehaviorBlackboard& GetBlackboardTemplate() { return m_blackboardTemplate; }
    const BehaviorBlackboard& GetBlackboardTemplate() const { return m_blackboardTemplate; }

private:
    struct SNodeIndexEntry {
        const CBehaviorTreeNode* m_pNode;
        std::int32_t m_nNumber;
    };

    void ReleaseNodeTable();

    std::uint32_t m_nTreeId = 0;
    std::int32_t m_nNodeCount = 0;
    void* m_pFamily = nullptr; // the tree family of the definition's loader
    CBehaviorTreeNode** m_ppNodeTable = nullptr;
    SNodeIndexEntry* m_pNodeIndex = nullptr; // sorted by pointer value
    BehaviorBlackboard m_blackboardTemplate;
};

} // namespace vexa
