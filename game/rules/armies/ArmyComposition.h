#pragma once
// One army unit proposed by the automatic composition of a force's armies:
// its leader and the four options that shape how the unit is put together.
// The options start from the world's defaults and follow the leader's
// personality.

#include <array>
#include <cstdint>

struct ArmyCompositionProposal {
    static constexpr int kOptionCount = 4;
    std::int32_t m_nLeaderId = 0;
    std::array<std::int32_t, kOptionCount> m_options{};

    // For a valid leader: the options become the world's first four order
    // defaults; then a leader with personality effect 1 sets options 1 and
    // 2 to 2 and 0, effect 2 sets options 1, 2 and 3 to 1, 1 and 0, effect
    // 3 sets options 3 and 4 to 1 and 2, in that order, a later rule
    // overriding an earlier one. Options are numbered 1..4 as the rule
    // names them. Nothing for a leader who is not valid.
    void LoadDefaults();
};
