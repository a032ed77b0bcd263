// The 256-entry handler table: the block instructions, the handlers that
// scripts no longer use, and the conditions and actions of their own files
// (EventHandlerRegistry.h).
#include "game/events/EventHandlerRegistry.h"
#include "game/events/EventHandlerSupport.h"
#include "game/events/EventInterpreter.h"

#include <algorithm>
#include <array>

namespace GRVEvent {
namespace {

EventInstructionPtr InstructionAt(const CEventFuncDesc& desc, std::int32_t nPosition)
{
    return desc.rangeBegin + static_cast<std::size_t>(nPosition) * kEventInstructionBytes;
}

std::int32_t RangeLength(const CEventFuncDesc& desc)
{
    return CountInstructions(desc.rangeBegin, desc.rangeEnd);
}

// Sets the step so that execution goes on at position nNext, never beyond
// the range end.
void ContinueAt(CEventFuncDesc& desc, std::int32_t nSelf, std::int32_t nNext)
{
    desc.step = std::min(nNext, RangeLength(desc)) - nSelf;
}

class SInvalidFunction final : public SEventFuncHandler {
public:
    std::int32_t Execute(const CEventFuncDesc&) const override { return 0; }
    const char* GetName() const override { return "SInvalidFunction"; }
};

// A block handler changes the descriptor's step and depth while it runs: the
// descriptor is the interpreter's own, handed on by reference, and the
// block's inner instructions run on it.
class SBlockHandler : public SEventFuncHandler {
protected:
    static CEventFuncDesc& Mutable(const CEventFuncDesc& desc) { return const_cast<CEventFuncDesc&>(desc); }
};

class SProgBlockIf final : public SBlockHandler {
public:
    std::int32_t Execute(const CEventFuncDesc& constDesc) const override
    {
        CEventFuncDesc& desc = Mutable(constDesc);
        const EventInstructionPtr p = desc.instruction;
        const std::int32_t nSelf = desc.PositionOf(p);
        const std::int32_t nEnd = RangeLength(desc);
        // T: normally the Then. At the range end it is an If without Then,
        // whose Then block is empty (the game reads on past the range).
        const std::int32_t nThen = nSelf + 1 + CountBlockInstructions(p, desc);
        const bool bHasThen = nThen < nEnd;
        const std::int32_t nCloser =
            bHasThen ? nThen + 1 + CountBlockInstructions(InstructionAt(desc, nThen), desc) : nEnd;
        std::int32_t nElseLength = 0;
        if (nCloser < nEnd && InstructionOpcode(InstructionAt(desc, nCloser)) == kOpElse)
            nElseLength = CountBlockInstructions(InstructionAt(desc, nCloser), desc);
        // Go on after the End If that follows a non-empty Else block, else
        // after C (an empty Else leaves its End If to run as an ordinary
        // instruction).
        const std::int32_t nNext = nElseLength >= 1 ? nCloser + 1 + nElseLength + 1 : nCloser + 1;

        std::int32_t nResult = 0;
        if (desc.depth < kMaxEventBlockDepth) {
            ++desc.depth;
            // Every condition is evaluated; there is no short cut.
            const bool bHolds = ExecuteInstructionRange(EEventCombine::All, p + kEventInstructionBytes,
                                                        InstructionAt(desc, nThen), desc) != 0;
            if (bHolds) {
                const std::int32_t nThenFirst = bHasThen ? nThen + 1 : nEnd;
                nResult = ExecuteInstructionRange(EEventCombine::All, InstructionAt(desc, nThenFirst),
                                                  InstructionAt(desc, nCloser), desc);
                if (bHasThen && desc.callback) desc.callback(nThen, nResult, desc.depth);
            } else {
                nResult = 1;
                if (nElseLength >= 1)
                    nResult = ExecuteInstructionRange(EEventCombine::All, InstructionAt(desc, nCloser + 1),
                                                      InstructionAt(desc, nCloser + 1 + nElseLength), desc);
            }
            --desc.depth;
        }
        ContinueAt(desc, nSelf, nNext);
        return nResult;
    }
    void Describe(char* pszBuffer, const CEventFuncDesc&) const override
    {
        WriteEventDescription(pszBuffer, GetEventTexts().GetGameMessage(kMessageDescribeIf));
    }
    const char* GetName() const override { return "SProgBlockIf"; }
};

// Or and And: the instructions up to the closer, combined in one mode.
class SProgBlockGroup final : public SBlockHandler {
public:
    SProgBlockGroup(EEventCombine eMode, std::int32_t nMessage, const char* pszName)
        : m_eMode(eMode), m_nMessage(nMessage), m_pszName(pszName)
    {
    }
    std::int32_t Execute(const CEventFuncDesc& constDesc) const override
    {
        CEventFuncDesc& desc = Mutable(constDesc);
        const EventInstructionPtr p = desc.instruction;
        const std::int32_t nSelf = desc.PositionOf(p);
        const std::int32_t nLength = CountBlockInstructions(p, desc);
        std::int32_t nResult = 0;
        if (desc.depth < kMaxEventBlockDepth) {
            ++desc.depth;
            nResult = ExecuteInstructionRange(m_eMode, p + kEventInstructionBytes,
                                              InstructionAt(desc, nSelf + 1 + nLength), desc);
            --desc.depth;
        }
        ContinueAt(desc, nSelf, nSelf + 1 + nLength + 1);
        return nResult;
    }
    void Describe(char* pszBuffer, const CEventFuncDesc&) const override
    {
        WriteEventDescription(pszBuffer, GetEventTexts().GetGameMessage(m_nMessage));
    }
    const char* GetName() const override { return m_pszName; }

private:
    EEventCombine m_eMode;
    std::int32_t m_nMessage;
    const char* m_pszName;
};

// Then and Else reached as ordinary instructions: they do nothing.
class SProgBlockMarker final : public SEventFuncHandler {
public:
    SProgBlockMarker(std::int32_t nMessage, const char* pszName) : m_nMessage(nMessage), m_pszName(pszName) {}
    std::int32_t Execute(const CEventFuncDesc&) const override { return 1; }
    void Describe(char* pszBuffer, const CEventFuncDesc&) const override
    {
        WriteEventDescription(pszBuffer, GetEventTexts().GetGameMessage(m_nMessage));
    }
    const char* GetName() const override { return m_pszName; }

private:
    std::int32_t m_nMessage;
    const char* m_pszName;
};

// End If, End Or, End And: no text, answer 1.
class SBlockControlFunction final : public SEventFuncHandler {
public:
    std::int32_t Execute(const CEventFuncDesc&) const override { return 1; }
    const char* GetName() const override { return "SBlockControlFunction"; }
};

// Handlers with a fixed answer and no effect: four actions that do nothing
// (1).
class SFixedAnswerFunction final : public SEventFuncHandler {
public:
    SFixedAnswerFunction(const char* pszName, std::int32_t nAnswer) : m_pszName(pszName), m_nAnswer(nAnswer)
    {
    }
    std::int32_t Execute(const CEventFuncDesc&) const override { return m_nAnswer; }
    const char* GetName() const override { return m_pszName; }

private:
    const char* m_pszName;
    std::int32_t m_nAnswer;
};

class CHandlerTable {
public:
    CHandlerTable()
    {
        m_table[kOpInvalid] = &m_invalid;
        m_table[kOpIf] = &m_if;
        m_table[kOpThen] = &m_then;
        m_table[kOpElse] = &m_else;
        m_table[kOpEndIf] = &m_control;
        m_table[kOpOr] = &m_or;
        m_table[kOpEndOr] = &m_control;
        m_table[kOpAnd] = &m_and;
        m_table[kOpEndAnd] = &m_control;
        m_table[90] = &m_hideStill;
        m_table[139] = &m_formCoalition2;
        m_table[140] = &m_joinCoalition;
        m_table[161] = &m_changePersonStatus;
        for (const auto handlers : {GetPresentationActionHandlers(), GetWorldConditionHandlers(),
                                    GetForceConditionHandlers(), GetCityPersonConditionHandlers(),
                                    GetListActionHandlers(), GetListWideActionHandlers(),
                                    GetSpeakerActionHandlers(), GetForceActionHandlers(),
                                    GetFootholdPersonActionHandlers(), GetMessageParamActionHandlers()}) {
            for (const SEventHandlerEntry& entry : handlers)
                m_table[static_cast<std::size_t>(entry.m_nOpcode)] = entry.m_pHandler;
        }
    }
    const SEventFuncHandler* Get(std::int32_t nOpcode) const
    {
        return nOpcode >= 0 && nOpcode < kEventOpcodeCount ? m_table[static_cast<std::size_t>(nOpcode)]
                                                           : nullptr;
    }

private:
    SInvalidFunction m_invalid;
    SProgBlockIf m_if;
    SProgBlockMarker m_then{kMessageDescribeThen, "SProgBlockThen"};
    SProgBlockMarker m_else{kMessageDescribeElse, "SProgBlockElse"};
    SBlockControlFunction m_control;
    SProgBlockGroup m_or{EEventCombine::Any, kMessageDescribeOr, "SProgBlockOr"};
    SProgBlockGroup m_and{EEventCombine::All, kMessageDescribeAnd, "SProgBlockAnd"};
    SFixedAnswerFunction m_hideStill{"SActHideStill", 1};
    SFixedAnswerFunction m_formCoalition2{"SExecFormCoalition2", 1};
    SFixedAnswerFunction m_joinCoalition{"SExecJoinCoalition", 1};
    SFixedAnswerFunction m_changePersonStatus{"SExecChangePersonStatus", 1};
    std::array<const SEventFuncHandler*, kEventOpcodeCount> m_table{};
};

} // namespace

const SEventFuncHandler* GetEventHandler(std::int32_t nOpcode)
{
    // Built on first use and never freed; the handlers carry no state.
    static const CHandlerTable s_table;
    return s_table.Get(nOpcode);
}

} // namespace GRVEvent
