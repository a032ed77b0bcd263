#pragma once
// The game leaf with a fixed count of parameter words, on which the list and
// variable nodes stand.

#include "game/ai/bt/BehaviorTreeInstance.h"
#include "game/ai/nodes/QuarlLeafNode.h"

#include <array>
#include <cstdint>

// A leaf whose parameters are N signed 32-bit words, zero after
// construction and copied in order by Initialize. A definition that gives
// fewer words than the node reads leaves the others 0: the copy never reads
// past the words the definition holds. A node that keeps no runtime data
// does nothing on entry and exit.
template <int N> class CParameterLeafNode : public CQuarlLeafNode {
public:
    void OnEnter(vexa::BehaviorTreeInstance*, void*) override {}
    void OnExit(vexa::BehaviorTreeInstance*, void*) override {}
    void Initialize(const std::int32_t* pWords, std::int32_t nCount) override
    {
        if (!pWords || nCount <= 0) return;
        CopyParameterWords(m_anParams.data(), N, pWords, nCount);
    }

    std::int32_t GetParam(int nIndex) const { return nIndex >= 0 && nIndex < N ? m_anParams[nIndex] : 0; }

protected:
    static vexa::BehaviorBlackboard* BlackboardOf(const vexa::BehaviorTreeInstance* pInstance)
    {
        return pInstance ? pInstance->GetBlackboard() : nullptr;
    }
    std::uint32_t KeyParam(int nIndex) const { return static_cast<std::uint32_t>(GetParam(nIndex)); }

    std::array<std::int32_t, N> m_anParams{};
};

// A leaf of N words of which the last ones are optional: Initialize copies
// nBase words, and all N only when the definition gives exactly N.
template <int nBase, int N> class COptionalWordsLeafNode : public CParameterLeafNode<N> {
    static_assert(nBase > 0 && nBase < N);

public:
    void Initialize(const std::int32_t* pWords, std::int32_t nCount) override
    {
        if (!pWords || nCount <= 0) return;
        CQuarlLeafNode::CopyParameterWords(this->m_anParams.data(), nCount == N ? N : nBase, pWords, nCount);
    }
};
