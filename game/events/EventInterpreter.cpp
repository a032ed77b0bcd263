#include "game/events/EventInterpreter.h"

#include "game/services/environment/Environment.h"

#include <algorithm>

using GRVEvent::CEventFuncDesc;

void GRVEvent::SEventFuncHandler::Describe(char* pszBuffer, const CEventFuncDesc& desc) const
{
    (void)desc;
    pszBuffer[0] = '\0';
}

void CEventWorkState::Init()
{
    Release();
    m_pOwnForce = nullptr;
    m_advisors.fill(nullptr);
    m_nExpired = 0;
    m_pView = nullptr;
    m_slots.fill(nullptr);
    // A state made before the list pool was built has lists without a
    // handle, which ignore every change.
    m_forces.EnsureHandle();
    m_cities.EnsureHandle();
    m_persons.EnsureHandle();
    m_areas.EnsureHandle();
}

void CEventWorkState::Release()
{
    ReleaseEventEffects(*this);
    m_areas.ClearSharedList();
    m_persons.ClearSharedList();
    m_cities.ClearSharedList();
    m_forces.ClearSharedList();
}

EventEffectHandle PlayEventEffect(CEventWorkState& work, std::int32_t nEffectId, std::int32_t nParameter)
{
    for (EventEffectHandle& hSlot : work.m_effects) {
        if (hSlot != 0) continue;
        hSlot = GetEventPresentation().PlayEffectAtOrigin(nEffectId, nParameter);
        return hSlot;
    }
    return 0;
}

void ReleaseEventEffects(CEventWorkState& work)
{
    for (EventEffectHandle& hSlot : work.m_effects) {
        if (hSlot != 0) GetEventPresentation().StopEffect(hSlot);
        hSlot = 0;
    }
}

bool IsInstructionModeActive(std::int32_t nMode)
{
    const bool bSettingOn = GetEnvironment().GetOption37() != 0;
    if (nMode == kInstructionModeSettingOn) return bSettingOn;
    if (nMode == kInstructionModeSettingOff) return !bSettingOn;
    return true;
}

void RunEventInstructions(EventInstructionPtr pBegin, EventInstructionPtr pEnd, CEventWorkState& work,
                          const EventResultCallback& callback)
{
    CEventFuncDesc desc;
    desc.work = &work;
    desc.rangeBegin = pBegin;
    desc.rangeEnd = pEnd;
    desc.callback = callback;
    (void)ExecuteInstructionRange(EEventCombine::Any, pBegin, pEnd, desc);
}

std::int32_t ExecuteInstructionRange(EEventCombine eMode, EventInstructionPtr pBegin,
                                     EventInstructionPtr pEnd, CEventFuncDesc& desc)
{
    const EventInstructionPtr pCaller = desc.instruction;
    std::int32_t nCombined = eMode == EEventCombine::All ? 1 : 0;
    const std::int32_t nCount = CountInstructions(pBegin, pEnd);
    std::int32_t nPosition = 0;
    while (nPosition < nCount) {
        const EventInstructionPtr pInstruction =
            pBegin + static_cast<std::size_t>(nPosition) * kEventInstructionBytes;
        desc.instruction = pInstruction;
        desc.step = 1;
        std::int32_t nResult = 1;
        const bool bExecuted = IsInstructionModeActive(InstructionMode(pInstruction));
        if (bExecuted) {
            const GRVEvent::SEventFuncHandler* const pHandler =
                GRVEvent::GetEventHandler(InstructionOpcode(pInstruction));
            nResult = pHandler ? pHandler->Execute(desc) : 0;
        } else {
            desc.step = 1; // a skipped block instruction consumes itself alone
        }
        desc.instruction = pCaller;
        if (eMode == EEventCombine::All && nResult == 0) nCombined = 0;
        if (eMode == EEventCombine::Any && nResult != 0) nCombined = 1;
        if (bExecuted && desc.callback) desc.callback(desc.PositionOf(pInstruction), nResult, desc.depth);
        nPosition += std::max(desc.step, 1);
    }
    return nCombined;
}

namespace {

// The closers of a block opener; none for other opcodes.
struct SClosers {
    std::int32_t m_first = -1;
    std::int32_t m_second = -1;
};

SClosers ClosersOf(std::int32_t nOpcode)
{
    switch (nOpcode) {
    case kOpIf:
        return {kOpThen, -1};
    case kOpThen:
        return {kOpElse, kOpEndIf};
    case kOpElse:
        return {kOpEndIf, -1};
    case kOpOr:
        return {kOpEndOr, -1};
    case kOpAnd:
        return {kOpEndAnd, -1};
    default:
        return {};
    }
}

} // namespace

std::int32_t CountBlockInstructions(EventInstructionPtr pInstruction, const CEventFuncDesc& desc)
{
    const SClosers closers = ClosersOf(InstructionOpcode(pInstruction));
    const std::int32_t nAfter = desc.PositionOf(pInstruction) + 1;
    const std::int32_t nEnd = CountInstructions(desc.rangeBegin, desc.rangeEnd);
    // Only If and End If nest for the scan: an Or inside an Or (an And
    // inside an And) ends at the first closer.
    std::int32_t nNesting = 0;
    std::int32_t n = nAfter;
    for (; n < nEnd; ++n) {
        const std::int32_t nOpcode =
            InstructionOpcode(desc.rangeBegin + static_cast<std::size_t>(n) * kEventInstructionBytes);
        if (nNesting == 0 && (nOpcode == closers.m_first || nOpcode == closers.m_second)) break;
        if (nOpcode == kOpIf)
            ++nNesting;
        else if (nOpcode == kOpEndIf)
            --nNesting;
    }
    return std::max(n - nAfter, 0);
}

std::int32_t CompareByOperator(std::int32_t nValue, std::int32_t nOperator, std::int32_t nOperand)
{
    switch (nOperator) {
    case 1:
        return nValue != nOperand ? 1 : 0;
    case 2:
        return nValue == nOperand ? 1 : 0;
    case 3:
        return nValue > nOperand ? 1 : 0;
    case 4:
        return nValue >= nOperand ? 1 : 0;
    case 5:
        return nValue < nOperand ? 1 : 0;
    case 6:
        return nValue <= nOperand ? 1 : 0;
    default:
        return 0;
    }
}

const char* GetOperatorText(std::int32_t nOperator)
{
    constexpr std::int32_t kFirstOperatorText = 1268;
    if (nOperator < 1 || nOperator > 6) return "";
    return GetEventTexts().GetDataMessage(kFirstOperatorText + nOperator - 1);
}
