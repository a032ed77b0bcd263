#pragma once
// CCallScriptNode: runs one AI script with integer arguments taken from the
// blackboard and stores its value. Parameter words: p0 the script index, p1
// the result key, p2..p7 the keys of arguments 0 to 5 (the key of argument
// 6 is always 0). Execute fills argument cells 0 to 6 of the calling
// thread's cells in order (0 for a key of 0, else the integer under the
// key); a missing integer answers Failure at once, the cells filled before
// it staying filled and nothing stored. Then the script's value (0 for an
// index outside 0..count-1 or an empty script) is stored under the result
// key and the node answers Success. Cell 7 is left alone.

#include "game/ai/nodes/QuarlLeafNode.h"

#include <cstdint>

// The script call's type hash in the tree file.
inline constexpr std::uint32_t kCallScriptNodeHash = 0x72e99c29;

class CCallScriptNode final : public CQuarlLeafNode {
public:
    static constexpr std::int32_t kWordCount = 8;
    static constexpr std::int32_t kArgumentKeys = 7;

    void OnEnter(vexa::BehaviorTreeInstance*, void*) override {}
    void OnExit(vexa::BehaviorTreeInstance*, void*) override {}
    const char* GetName() const override { return "CCallScriptNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
    void Initialize(const std::int32_t* pWords, std::int32_t nCount) override;

private:
    std::int32_t m_nScript = 0;
    std::uint32_t m_nResultKey = 0;
    std::uint32_t m_argumentKeys[kArgumentKeys] = {};
};
