#pragma once
// pending: the game leaf-node base that every game node derives from (label,
// the factory's Initialize from the definition's parameter words). Until it
// is built, the list and variable nodes stand on this thin leaf of the
// engine core with their fixed count of parameter words; they move onto the
// game leaf base unchanged.

#include "game/ai/bt/BehaviorTreeInstance.h"

#include <algorithm>
#include <array>
#include <cstdint>

// A leaf whose parameters are N signed 32-bit words, zero after
// construction and copied in order by Initialize. A definition that gives
// fewer words than the node reads leaves the others 0: the copy never reads
// past the words the definition holds. A node that keeps no runtime data
// does nothing on entry and exit.
template <int N> class CParameterLeafNode : public vexa::CBehaviorTreeLeafNode {
public:
    virtual void Initialize(const std::int32_t* pWords, std::int32_t nCount)
    {
        if (!pWords || nCount <= 0) return;
        const int nCopy = std::min(N, static_cast<int>(nCount));
        std::copy_n(pWords, nCopy, m_anParams.begin());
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
