#pragma once
// pending: the script-call node of the AI node library, in the form the AI
// script's callers need until the node library builds it: its record words
// are p0 the script number, p1 the result key and p2..p7 the keys of
// arguments 0 to 5 (the key of argument 6 stays 0). Execute fills cells 0
// to 6 of the thread's argument cells (0 for a key of 0, else the integer
// variable; an absent variable fails before any script runs), evaluates
// the script (0 for a number outside the table) and stores the value under
// the result key; Success whatever the store answers. Cell 7 is left alone.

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
