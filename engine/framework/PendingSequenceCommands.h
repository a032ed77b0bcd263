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

namespace pelk {
class CFrameworkContext;
class CTask;
} // namespace pelk

namespace pelk::impl_vexa {

// pending: the sequence engine's string record and character binding, as
// the delegator's operations pass them; opaque until the engine exists.
struct SequenceString;
struct CharacterBinding;

// What the sequence engine's callback asks of the application: every
// operation receives the callback's task and context first. The callback
// does not own its delegator.
class ISequenceEngineCallbackDelegator {
public:
    virtual ~ISequenceEngineCallbackDelegator() = default;
    virtual void OnFrameBegin(CTask* pTask, CFrameworkContext* pContext, float fFrameTime) = 0;
    virtual void OnFrameEnd(CTask* pTask, CFrameworkContext* pContext, float fFrameTime) = 0;
    // Whether the sequence input code is on; the second code is the exact
    // flag (non-zero: newly pressed this frame).
    virtual bool QueryInput(CTask* pTask, CFrameworkContext* pContext, std::int32_t nCode, std::int32_t nExact) = 0;
    virtual void NotifyEvent(CTask* pTask, CFrameworkContext* pContext, std::int32_t nCode) = 0;
    virtual bool GetString(CTask* pTask, CFrameworkContext* pContext, std::int32_t nId, SequenceString* pOut) = 0;
    // A command of the application with one reference held for the caller,
    // or null.
    virtual vexa::seq::ISequenceCommand* CreateCommand(CTask* pTask, CFrameworkContext* pContext, std::uint32_t nId,
                                                       std::uint32_t nIndex) = 0;
    virtual vexa::seq::ISequenceCommand* CreateCustomCommand(CTask* pTask, CFrameworkContext* pContext,
                                                             std::uint32_t nId, std::uint32_t nIndex) = 0;
    virtual void OnCharacterUpdate(CTask* pTask, CFrameworkContext* pContext, CharacterBinding* pCharacter,
                                   float fFrameTime) = 0;
};

// The delegator that answers nothing: no input is on, no string, no
// command; the notifications do nothing. Applications override what they
// answer.
class CSequenceEngineCallbackDelegatorBase : public ISequenceEngineCallbackDelegator {
public:
    void OnFrameBegin(CTask*, CFrameworkContext*, float) override {}
    void OnFrameEnd(CTask*, CFrameworkContext*, float) override {}
    bool QueryInput(CTask*, CFrameworkContext*, std::int32_t, std::int32_t) override { return false; }
    void NotifyEvent(CTask*, CFrameworkContext*, std::int32_t) override {}
    bool GetString(CTask*, CFrameworkContext*, std::int32_t, SequenceString*) override { return false; }
    vexa::seq::ISequenceCommand* CreateCommand(CTask*, CFrameworkContext*, std::uint32_t, std::uint32_t) override
    {
        return nullptr;
    }
    vexa::seq::ISequenceCommand* CreateCustomCommand(CTask*, CFrameworkContext*, std::uint32_t,
                                                     std::uint32_t) override
    {
        return nullptr;
    }
    void OnCharacterUpdate(CTask*, CFrameworkContext*, CharacterBinding*, float) override {}
};

} // namespace pelk::impl_vexa
