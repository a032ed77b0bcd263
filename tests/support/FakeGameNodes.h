#pragma once
// A test node factory: a few fake game nodes registered with the game's
// tree manager under type hashes of their own, for loader and factory
// tests that need no world.
//   kFakeLeafHash      CFakeGameLeaf: keeps three parameter words, the
//                      count it was given and its last word; answers the
//                      status of its first word (Success when 0)
//   kFakeNullHash      a creator that answers null (as when memory runs out)
//   kLoopListElementNodeHash  a CFakeGameLeaf too, to see the factory keep
//                      its label away

#include "game/ai/nodes/QuarlBehaviorTreeManager.h"
#include "game/ai/nodes/QuarlLeafNode.h"

#include <cstdint>

namespace testsupport {

inline constexpr std::uint32_t kFakeLeafHash = 0x0fa4e001;
inline constexpr std::uint32_t kFakeNullHash = 0x0fa4e002;

class CFakeGameLeaf final : public CQuarlLeafNode {
public:
    static constexpr std::int32_t kFieldCount = 3;

    void OnEnter(vexa::BehaviorTreeInstance*, void*) override {}
    void OnExit(vexa::BehaviorTreeInstance*, void*) override {}
    const char* GetName() const override { return "CFakeGameLeaf"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance*, void*) override;
    void Initialize(const std::int32_t* pWords, std::int32_t nCount) override;

    std::int32_t GetField(std::int32_t i) const { return m_fields[i]; }
    std::int32_t GetGivenCount() const { return m_nGivenCount; }
    std::int32_t GetLastWord() const { return m_nLastWord; }

private:
    std::int32_t m_fields[kFieldCount] = {};
    std::int32_t m_nGivenCount = -1;
    std::int32_t m_nLastWord = 0;
};

void RegisterFakeGameNodes(CQuarlBehaviorTreeManager& manager);

} // namespace testsupport
