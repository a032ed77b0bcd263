#pragma once
// pending: the sequence engine's command protocol. The real engine makes a
// sequence's commands through its callback delegator's CreateCommand, hands
// each its owner and its parameter list, checks and reads the parameters,
// begins the command and updates it every frame until it reports finished,
// and releases it through its reference-counted holder. Until the engine
// exists this is the part of that protocol its commands implement and
// call: the parameter objects write their value into a word, the owner
// answers input queries.

#include <cstdint>

namespace vexa::seq {

// A command parameter: writes its value into a word.
class ISequenceCommandParameter {
public:
    virtual ~ISequenceCommandParameter() = default;
    virtual void WriteValue(std::int32_t& nOut) const = 0;
};

// The parameters a command was given in the sequence: a count and the list.
struct SSequenceCommandParameters {
    std::uint32_t m_nCount = 0;
    ISequenceCommandParameter* const* m_ppParameters = nullptr;
};

// The sequence running a command, asked whether an input code is held (or,
// with bExact, newly pressed this frame).
class ISequenceCommandOwner {
public:
    virtual ~ISequenceCommandOwner() = default;
    virtual bool IsInputActive(std::int32_t nCode, bool bExact) = 0;
};

// Command states.
inline constexpr std::int32_t kSequenceCommandWaiting = 1;
inline constexpr std::int32_t kSequenceCommandFinished = 3;

class ISequenceCommand {
public:
    virtual ~ISequenceCommand() = default;
    void Attach(ISequenceCommandOwner* pOwner, const SSequenceCommandParameters* pParameters)
    {
        m_pOwner = pOwner;
        m_pParameters = pParameters;
    }
    // True when the parameters are what the command needs.
    virtual bool CheckParameters() = 0;
    virtual bool ReadParameters() = 0;
    virtual void Begin() = 0;
    virtual void Update() = 0;
    std::int32_t GetState() const { return m_nState; }

protected:
    ISequenceCommandOwner* m_pOwner = nullptr;
    const SSequenceCommandParameters* m_pParameters = nullptr;
    std::int32_t m_nState = 0;
};

} // namespace vexa::seq
