#pragma once
// CQuarlLeafNode: the base of every leaf node the game implements (the
// general condition, selection, list, variable and miscellaneous nodes and
// the level nodes of the AI node library). The game's node factory
// (CQuarlBehaviorTreeManager) makes a node by its type hash from the
// behaviour-tree pool, hands it the parameter words of its definition
// record through Initialize and, for a labelled record, its label; the
// loader then marks it as a game node (IsExternal).
//
// A node is shared by every instance of its tree: Execute writes only the
// instance's blackboard and runtime data and the game world, never the
// node's own fields. It answers Success or Failure (Running only where a
// node says so); Failure stands for an absent or invalid input and for a
// refused write.

#include "game/ai/bt/BehaviorTreeNode.h"

#include <cstdint>

class CQuarlLeafNode : public vexa::CBehaviorTreeLeafNode {
public:
    CQuarlLeafNode() = default;
    ~CQuarlLeafNode() override;

    // Every game node says what to do on entry and exit (most do nothing).
    void OnEnter(vexa::BehaviorTreeInstance* pInstance, void* pContext) override = 0;
    void OnExit(vexa::BehaviorTreeInstance* pInstance, void* pContext) override = 0;
    const char* GetClassName() const override { return "CBehaviorTreeLeafNode"; }
    // Game nodes answer their own class name.
    const char* GetName() const override { return ""; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override = 0;
    // Copies the node's parameter words into its fields in order.
    virtual void Initialize(const std::int32_t* pWords, std::int32_t nCount) = 0;

    // No effect for null; the empty text empties the label; otherwise the
    // label becomes a copy of the text (kept from the behaviour-tree pool
    // when it does not fit inline; a copy that cannot be had leaves the
    // label empty).
    void SetLabel(const char* pszLabel);
    std::int32_t GetLabelLength() const { return m_nLabelLength; }
    // The definition's label; GetLabel, the engine's query, stays empty.
    const char* GetLabelText() const { return m_pszLabel ? m_pszLabel : m_szInline; }

protected:
    // Copies min(nCount, nFields) words into pFields and zeroes the rest, so
    // a record with fewer words than the node declares leaves its trailing
    // fields 0 instead of reading past the record.
    static void CopyParameterWords(std::int32_t* pFields, std::int32_t nFields, const std::int32_t* pWords,
                                   std::int32_t nCount);

private:
    void ReleaseLabel();

    static constexpr std::int32_t kInlineLabelBytes = 16;

    char* m_pszLabel = nullptr; // a pool block for a label that does not fit inline
    char m_szInline[kInlineLabelBytes] = {};
    std::int32_t m_nLabelLength = 0;
};

// Makes a game leaf of class T from the behaviour-tree pool and hands it its
// words; null when the pool is exhausted. The factory's node creators use it.
template <class T> vexa::CBehaviorTreeNode* CreateQuarlLeafNode(const std::int32_t* pWords, std::int32_t nCount)
{
    T* const pNode = new T;
    if (!pNode) return nullptr;
    pNode->Initialize(pWords, nCount);
    return pNode;
}
