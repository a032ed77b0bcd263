#pragma once
// The event interpreter: a scripted event is a run of 44-byte instructions
// (EventScript.h), each naming one of 256 handlers by its opcode. A handler
// reads its arguments from the instruction and works on the event's working
// state: conditions answer true (non-zero) or false, actions change the
// world or drive the presentation and as a rule answer 1. Five block
// instructions give If/Then/Else/End If blocks and Or/End Or and And/End And
// groups, whose inner blocks run through the interpreter again.
//
// Mode words: an instruction of mode 1 takes part only while play-through
// setting 37 is on, one of mode 2 only while it is off; a skipped
// instruction answers 1, makes no report and consumes exactly one
// instruction, even a block instruction, whose inner instructions then run
// one by one at the outer level.
//
// Bounds: block scans and jumps never pass the range being run, an If
// without its Then takes an empty Then block, and If, Or and And nested
// deeper than kMaxEventBlockDepth answer 0 without running their blocks, so
// no script, however damaged, reads outside its range or recurses without
// end. (The game scans to the range end and beyond for an If without Then,
// and recurses as deep as the script nests.)
//
// The interpreter runs on the thread of the game state that plays the event
// and keeps no global state.

#include "engine/platform/memory/PtrList.h"
#include "game/events/EventHooks.h"
#include "game/events/EventScript.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

class CAreaData;
class CCityData;
class CEventWorkState;
class CFootholdData;
class CForceData;
class CPersonData;

// Nesting of If, Or and And beyond which a block answers 0.
inline constexpr std::int32_t kMaxEventBlockDepth = 256;
inline constexpr int kEventOpcodeCount = 256;

// The block opcodes.
enum EventBlockOpcode : std::int32_t {
    kOpInvalid = 0,
    kOpIf = 1,
    kOpThen = 2,
    kOpElse = 3,
    kOpEndIf = 4,
    kOpOr = 5,
    kOpEndOr = 6,
    kOpAnd = 7,
    kOpEndAnd = 8,
};

// Messages that describe the block instructions.
inline constexpr std::int32_t kMessageDescribeIf = 31948;
inline constexpr std::int32_t kMessageDescribeThen = 31949;
inline constexpr std::int32_t kMessageDescribeElse = 31950;
inline constexpr std::int32_t kMessageDescribeOr = 31951;
inline constexpr std::int32_t kMessageDescribeAnd = 31952;

// Placeholder officers of the data that stand in for missing advisors.
inline constexpr std::int32_t kAdvisorPlaceholderA = 5014;
inline constexpr std::int32_t kAdvisorPlaceholderB = 5015;
inline constexpr std::int32_t kAdvisorPlaceholderC = 5016;

// A handler's description buffer: 2048 characters with the terminator.
inline constexpr std::size_t kEventDescriptionBytes = 2048;

// Called after each executed instruction with its position from the range
// begin, its result and the block depth.
using EventResultCallback = std::function<void(std::int32_t, std::int32_t, std::int32_t)>;

namespace GRVEvent {

// The record every handler gets.
class CEventFuncDesc {
public:
    EventInstructionPtr instruction = nullptr;
    CEventWorkState* work = nullptr;
    // Instructions the current instruction consumed (1 unless a block
    // handler jumps over its block).
    std::int32_t step = 1;
    EventInstructionPtr rangeBegin = nullptr;
    EventInstructionPtr rangeEnd = nullptr;
    std::int32_t depth = 0;
    EventResultCallback callback;

    std::int32_t Arg(int n) const { return InstructionArg(instruction, n); }
    std::int32_t Opcode() const { return InstructionOpcode(instruction); }
    // Position of an instruction from the range begin.
    std::int32_t PositionOf(EventInstructionPtr p) const { return CountInstructions(rangeBegin, p); }
};

// The base of every handler class: one instance per class, no state.
class SEventFuncHandler {
public:
    virtual ~SEventFuncHandler() = default;
    // 0 is false, any other value true.
    virtual std::int32_t Execute(const CEventFuncDesc& desc) const = 0;
    // Writes the instruction in words into a buffer of
    // kEventDescriptionBytes, lines separated by line feeds; the base
    // writes the empty text.
    virtual void Describe(char* pszBuffer, const CEventFuncDesc& desc) const;
    // The handler's class name (for tools and tests).
    virtual const char* GetName() const = 0;
};

// The handler of an opcode 0..255; null outside.
const SEventFuncHandler* GetEventHandler(std::int32_t nOpcode);

} // namespace GRVEvent

// The working state of one running event.
class CEventWorkState {
public:
    static constexpr int kSlotCount = 42;
    static constexpr int kAdvisorCount = 6;
    static constexpr int kFirstEffectSlot = 39;
    static constexpr int kEffectSlotCount = 3;

    CEventWorkState() = default;
    ~CEventWorkState() { Release(); }
    CEventWorkState(const CEventWorkState&) = delete;
    CEventWorkState& operator=(const CEventWorkState&) = delete;

    // Empties the state (lists, slots, advisors, flags).
    void Init();
    // Releases the effects, then the lists, area list first.
    void Release();

    // Advisor n, 1..6 (null before ResolveAdvisors).
    CPersonData* GetAdvisor(int n) const
    {
        return n >= 1 && n <= kAdvisorCount ? m_advisors[n - 1] : nullptr;
    }

    // Slots 0..41: speakers in 9..13 (speaker n at 14 - n), target forces
    // in 18..21 (n at 22 - n), search cities in 31 and 32, target cities in
    // 34..38 (n at 39 - n).
    template <class T> T* GetSlot(int nSlot) const
    {
        return nSlot >= 0 && nSlot < kSlotCount ? static_cast<T*>(m_slots[nSlot]) : nullptr;
    }
    void SetSlot(int nSlot, void* pRecord)
    {
        if (nSlot >= 0 && nSlot < kSlotCount && !IsEffectSlot(nSlot)) m_slots[nSlot] = pRecord;
    }
    static constexpr int SpeakerSlot(int n) { return 14 - n; }
    static constexpr int TargetForceSlot(int n) { return 22 - n; }
    static constexpr int TargetCitySlot(int n) { return 39 - n; }
    static constexpr int kSearchCitySlotA = 31;
    static constexpr int kSearchCitySlotB = 32;
    static constexpr bool IsEffectSlot(int nSlot)
    {
        return nSlot >= kFirstEffectSlot && nSlot < kFirstEffectSlot + kEffectSlotCount;
    }
    EventEffectHandle GetEffect(int n) const { return m_effects[static_cast<std::size_t>(n)]; }

    CForceData* m_pOwnForce = nullptr;
    std::array<CPersonData*, kAdvisorCount> m_advisors{};
    std::int32_t m_nExpired = 0;
    IEventView* m_pView = nullptr;
    qlib::ptr_list<CForceData*> m_forces;
    qlib::ptr_list<CCityData*> m_cities;
    qlib::ptr_list<CPersonData*> m_persons;
    qlib::ptr_list<CAreaData*> m_areas;

private:
    friend EventEffectHandle PlayEventEffect(CEventWorkState& work, std::int32_t nEffectId,
                                             std::int32_t nParameter);
    friend void ReleaseEventEffects(CEventWorkState& work);

    std::array<void*, kSlotCount> m_slots{};
    // The three effect slots 39..41 hold effect handles.
    std::array<EventEffectHandle, kEffectSlotCount> m_effects{};
};

// Runs a whole range in mode any; the result is dropped.
void RunEventInstructions(EventInstructionPtr pBegin, EventInstructionPtr pEnd, CEventWorkState& work,
                          const EventResultCallback& callback = {});

enum class EEventCombine { All, Any };
// Runs the instructions of [pBegin, pEnd) one after another and combines
// their results (all: starts at 1, 0 once any answers 0; any: starts at 0,
// 1 once any answers non-zero).
std::int32_t ExecuteInstructionRange(EEventCombine eMode, EventInstructionPtr pBegin,
                                     EventInstructionPtr pEnd, GRVEvent::CEventFuncDesc& desc);
// The instructions strictly between a block instruction and its closer
// (the range end when there is none).
std::int32_t CountBlockInstructions(EventInstructionPtr pInstruction, const GRVEvent::CEventFuncDesc& desc);
// True when an instruction of this mode takes part under setting 37.
bool IsInstructionModeActive(std::int32_t nMode);

// The comparison of the scripts: operators 1 to 6 are !=, ==, >, >=, <,
// <=, with the value on the left; any other operator answers 0.
std::int32_t CompareByOperator(std::int32_t nValue, std::int32_t nOperator, std::int32_t nOperand);
// The data message that names an operator (1268..1273), empty otherwise.
const char* GetOperatorText(std::int32_t nOperator);

// Fills the six advisors once (see EventResolvers.cpp).
void ResolveAdvisors(CEventWorkState& work);

// Argument codes: a plain id, or a negative code naming a record of the
// working state or of the player. Never null: record 0 of the pool (none)
// stands for every failure.
CPersonData* ResolvePersonCode(std::int32_t nCode, const GRVEvent::CEventFuncDesc& desc);
CForceData* ResolveForceCode(std::int32_t nCode, const GRVEvent::CEventFuncDesc& desc);
CCityData* ResolveCityCode(std::int32_t nCode, const GRVEvent::CEventFuncDesc& desc);
CFootholdData* ResolveFootholdCode(std::int32_t nCode, const GRVEvent::CEventFuncDesc& desc);

// Starts an effect into the first free effect slot; 0 with all three in use.
EventEffectHandle PlayEventEffect(CEventWorkState& work, std::int32_t nEffectId, std::int32_t nParameter);
// Stops the started effects and frees their slots.
void ReleaseEventEffects(CEventWorkState& work);
