#pragma once
// The event script files, "0004/Event001.grv" (the historical events) and
// "0004/EventTutorial.grv" (the tutorial's events): one block of
// little-endian 32-bit words read in place.
//
//   header     17 words; word 12 holds N, the number of events (signed),
//              word 16 the byte offset of the event record table; the other
//              words are not read
//   offsets    2N + 1 byte offsets from word 17 on: the condition block of
//              local event i runs from offset i to offset i + 1, its action
//              block from offset N + i to offset N + i + 1
//   records    N records of 13 words at the record table offset (see
//              EventRecordWord)
//   blocks     instructions of 11 words (see EventInstructionWord)
//
// The files do not store the id of their first event: the loaded script
// takes it from word 0 (the event id) of its first record, and an id e is
// in the script when base <= e < base + N. A script with no events answers
// no id.
//
// Unlike the game, which trusts the block, a script is checked when it is
// loaded (LoadEventScript): a block that fails a check is refused whole, so
// the interpreter never reads outside it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

inline constexpr std::size_t kEventWordBytes = 4;
inline constexpr std::size_t kEventHeaderWords = 17;
inline constexpr std::size_t kEventCountWord = 12;
inline constexpr std::size_t kEventRecordTableWord = 16;
inline constexpr std::size_t kEventOffsetTableWord = 17;
inline constexpr std::size_t kEventRecordWords = 13;
inline constexpr std::size_t kEventRecordBytes = kEventRecordWords * kEventWordBytes; // 52
inline constexpr std::size_t kEventInstructionWords = 11;
inline constexpr std::size_t kEventInstructionBytes = kEventInstructionWords * kEventWordBytes; // 44
// Event ids the world's flag arrays and date table can hold.
inline constexpr std::int32_t kEventIdLimit = 1024;

// The index of the two event script files in the data-file table.
inline constexpr std::uint32_t kEventScriptFileIndex = 8;
inline constexpr std::uint32_t kTutorialEventScriptFileIndex = 9;

// Words of an event record.
enum EventRecordWord : std::size_t {
    kEventRecordId = 0,        // the event id (flags, dates and texts use it)
    kEventRecordCategory = 1,  // 0..3, a catalogue filter
    kEventRecordKind = 2,      // 0..2, a catalogue filter; 2 opens a scenario
    kEventRecordIconKind = 6,  // 1..4; other values show the icon of kind 3
    kEventRecordIconFrame = 7, // 0 reads as 1
    kEventRecordFace0 = 8,     // words 8..11: faces the viewer shows (1..6000)
    kEventRecordFlag = 12,     // 0 or not, a catalogue filter
};

// Words of an instruction.
enum EventInstructionWord : std::size_t {
    kInstructionEventId = 0,
    kInstructionMode = 1,   // 1 only while setting 37 is on, 2 only while it is off
    kInstructionOpcode = 2, // 0..255
    kInstructionArg0 = 3,   // A0..A7 are words 3..10
};

inline constexpr std::int32_t kInstructionModeSettingOn = 1;
inline constexpr std::int32_t kInstructionModeSettingOff = 2;

// A pointer to one 44-byte instruction inside a loaded block.
using EventInstructionPtr = const std::uint8_t*;

// Word n of an instruction.
std::int32_t InstructionWord(EventInstructionPtr pInstruction, std::size_t nWord);
inline std::int32_t InstructionOpcode(EventInstructionPtr p)
{
    return InstructionWord(p, kInstructionOpcode);
}
inline std::int32_t InstructionMode(EventInstructionPtr p)
{
    return InstructionWord(p, kInstructionMode);
}
// Argument A0..A7.
inline std::int32_t InstructionArg(EventInstructionPtr p, int n)
{
    return InstructionWord(p, kInstructionArg0 + static_cast<std::size_t>(n));
}
// The number of instructions from begin up to end.
inline std::int32_t CountInstructions(EventInstructionPtr pBegin, EventInstructionPtr pEnd)
{
    return pBegin && pEnd > pBegin ? static_cast<std::int32_t>((pEnd - pBegin) / kEventInstructionBytes) : 0;
}

// A range of instructions; both null when there is none.
struct SEventBlock {
    EventInstructionPtr m_pBegin = nullptr;
    EventInstructionPtr m_pEnd = nullptr;
    std::int32_t Count() const { return CountInstructions(m_pBegin, m_pEnd); }
};

// One 52-byte record of the record table, read in place.
class CEventRecordView {
public:
    explicit CEventRecordView(const std::uint8_t* pRecord) : m_pRecord(pRecord) {}
    std::int32_t Word(std::size_t nWord) const;
    std::int32_t GetEventId() const { return Word(kEventRecordId); }
    std::int32_t GetCategory() const { return Word(kEventRecordCategory); }
    std::int32_t GetKind() const { return Word(kEventRecordKind); }
    std::int32_t GetFlag() const { return Word(kEventRecordFlag); }
    const std::uint8_t* Data() const { return m_pRecord; }

private:
    const std::uint8_t* m_pRecord;
};

// Why a block was refused.
enum class EEventScriptError {
    None,
    TooShort,          // shorter than the header and the offset table
    NegativeCount,     // N below 0
    OffsetOutside,     // an offset beyond the end of the block
    OffsetsDescending, // an offset below the one before it
    BlockNotWhole,     // a block whose length is not a whole number of instructions
    RecordsOutside,    // the record table does not lie inside the block
};

// The loaded script: the block (owned; the data-file loader's scratch
// buffer is reused by the next load, so the block is a copy of it), the
// event count and the base event id.
class EventScriptData {
public:
    std::int32_t GetEventCount() const { return m_nEventCount; }
    std::int32_t GetBaseEventId() const { return m_nBaseEventId; }
    const std::uint8_t* GetBlock() const { return m_block.data(); }
    std::size_t GetBlockSize() const { return m_block.size(); }

    // True when base <= e < base + N.
    bool HasEvent(std::int32_t nEventId) const;
    SEventBlock GetConditionBlock(std::int32_t nEventId) const;
    SEventBlock GetActionBlock(std::int32_t nEventId) const;
    // The record of the event; null when the id is not in the script.
    const std::uint8_t* GetEventRecord(std::int32_t nEventId) const;
    // The record at local index i (0..N-1); null outside.
    const std::uint8_t* GetRecordAt(std::int32_t nIndex) const;

private:
    friend std::unique_ptr<EventScriptData> LoadEventScript(const void*, std::size_t, EEventScriptError*);
    std::uint32_t Offset(std::int32_t nEntry) const;
    SEventBlock BlockBetween(std::int32_t nFirstEntry) const;

    std::vector<std::uint8_t> m_block;
    std::int32_t m_nEventCount = 0;
    std::int32_t m_nBaseEventId = 0;
};

// Checks a block and keeps a copy of it. Null when a check fails, with the
// reason in *pError when given: the header and 2N + 1 offsets must lie in
// the block, N must not be negative, the offsets must not descend, lie
// inside the block and mark ranges of whole instructions, and the N records
// must lie inside the block.
std::unique_ptr<EventScriptData> LoadEventScript(const void* pBlock, std::size_t nSize,
                                                 EEventScriptError* pError = nullptr);
