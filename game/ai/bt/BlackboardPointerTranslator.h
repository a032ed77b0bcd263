#pragma once
// The interface through which a blackboard entry holding a pointer is
// turned into bytes and back when a blackboard is stored or restored: a
// pointer means nothing in another run, so the host that put it there says
// what it stands for. The context is a behaviour-tree stream (an output
// stream for writing, an input stream for reading, and the byte-swap flag
// of the stored form). The AI's translator is CPointerTranslator
// (game/ai/PointerTranslator.h).

#include <cstdint>

namespace vexa {

class BehaviorBlackboard;
class CBehaviorTreeStream;

class IHTNBlackboardPointerTranslator {
public:
    virtual ~IHTNBlackboardPointerTranslator() = default;
    // Writes the stored form of the key's entry; the result is 0.
    virtual std::int32_t WriteValue(std::uint32_t nKey, const BehaviorBlackboard& blackboard,
                                    CBehaviorTreeStream& output) = 0;
    // Reads the stored form back into the key's entry; the result is 0.
    virtual std::int32_t ReadValue(std::uint32_t nKey, BehaviorBlackboard& blackboard,
                                   CBehaviorTreeStream& input) = 0;
    // The size in bytes of the stored form of the key's entry.
    virtual std::uint32_t GetValueSize(std::uint32_t nKey, const BehaviorBlackboard& blackboard) const = 0;
};

} // namespace vexa
