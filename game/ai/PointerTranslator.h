#pragma once
// CPointerTranslator: the AI's blackboard pointer translator. Of the
// pointer entries of an AI blackboard only "CAUTION_TROOPS_LIST" has a
// stored form: the district's list of caution-troops entries, written entry
// by entry as 32-bit values through the stream (byte-swapped when the
// stream swaps):
//
//   count                          number of entries
//   per entry, in list order:
//     unit count                   army units of the entry
//     unit ids                     one per unit, in list order
//     flag                         the entry's 8-bit flag, sign-extended
//     foothold                     the threatened foothold id
//     value 1                      the entry's strength value
//     status                       the status word
//     value 2, value 3             the entry's two further values
//
// so the size of a list is 4 + the sum over its entries of
// (4 + 4 x units + 24). Every other key has no stored form.
//
// Reading is bounded: more than 500 entries or 500 units in one entry, or a
// short read, is an error, and the list is then left empty. A list read
// back holds the world's caution-troops entries that carry the stored army
// units (an entry of the world's list with the same units in the same order
// is taken and given the stored values; otherwise a free record of the pool
// is filled and added to the world's list).

#include "game/ai/bt/BlackboardPointerTranslator.h"

#include <cstdint>

class CPointerTranslator final : public vexa::IHTNBlackboardPointerTranslator {
public:
    static constexpr std::uint32_t kMaxStoredEntries = 500;
    static constexpr std::uint32_t kMaxStoredUnits = 500;

    std::int32_t WriteValue(std::uint32_t nKey, const vexa::BehaviorBlackboard& blackboard,
                            vexa::CBehaviorTreeStream& output) override;
    std::int32_t ReadValue(std::uint32_t nKey, vexa::BehaviorBlackboard& blackboard,
                           vexa::CBehaviorTreeStream& input) override;
    std::uint32_t GetValueSize(std::uint32_t nKey, const vexa::BehaviorBlackboard& blackboard) const override;
};
