#pragma once
// Writes event script files ("0004/Event001.grv", "0004/EventTutorial.grv")
// in their stored layout: a 17-word header (word 12 the event count N,
// word 16 the record table's byte offset), 2N + 1 block offsets from word
// 17 (the condition blocks of all events, then their action blocks), the
// 52-byte event records, then the 44-byte instructions. Every word is
// little-endian.
//
//   eventwrite::CEventScriptWriter script;
//   script.Event(10).Conditions({If(), Op(44), Then(), Op(90), EndIf()});
//   std::vector<std::uint8_t> bytes = script.Build();
//
// Tests that need a damaged file patch the bytes with PatchWord.

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace eventwrite {

// One instruction: mode, opcode, arguments A0..A7. The event id word is
// filled in from the event it is written for (or given for a bare range).
struct SInstruction {
    std::int32_t m_nMode = 0;
    std::int32_t m_nOpcode = 0;
    std::array<std::int32_t, 8> m_args{};
    std::int32_t m_nEventId = 0;
};

// An instruction of an opcode with its arguments, in every mode.
SInstruction Op(std::int32_t nOpcode, std::initializer_list<std::int32_t> args = {});
// The same instruction with another mode word.
SInstruction WithMode(SInstruction instruction, std::int32_t nMode);
inline SInstruction If()
{
    return Op(1);
}
inline SInstruction Then()
{
    return Op(2);
}
inline SInstruction Else()
{
    return Op(3);
}
inline SInstruction EndIf()
{
    return Op(4);
}
inline SInstruction Or()
{
    return Op(5);
}
inline SInstruction EndOr()
{
    return Op(6);
}
inline SInstruction And()
{
    return Op(7);
}
inline SInstruction EndAnd()
{
    return Op(8);
}
// Opcodes whose answer never changes: a condition that always answers 0
// (one the scripts no longer use) and an action that always answers 1
// (one that does nothing).
inline constexpr std::int32_t kFalseOpcode = 44;
inline constexpr std::int32_t kTrueOpcode = 90;
inline SInstruction False()
{
    return Op(kFalseOpcode);
}
inline SInstruction True()
{
    return Op(kTrueOpcode);
}

// The bytes of a bare run of instructions.
std::vector<std::uint8_t> InstructionBytes(const std::vector<SInstruction>& instructions);

class CEventScriptWriter;

// An event under construction.
class CEventBuilder {
public:
    explicit CEventBuilder(std::size_t nIndex, CEventScriptWriter& writer)
        : m_nIndex(nIndex), m_writer(writer)
    {
    }
    CEventBuilder& Conditions(std::vector<SInstruction> instructions);
    CEventBuilder& Actions(std::vector<SInstruction> instructions);
    CEventBuilder& Category(std::int32_t nCategory);
    CEventBuilder& Kind(std::int32_t nKind);
    CEventBuilder& Flag(std::int32_t nFlag);
    // Record word n (0..12).
    CEventBuilder& RecordWord(std::size_t nWord, std::int32_t nValue);

private:
    std::size_t m_nIndex;
    CEventScriptWriter& m_writer;
};

class CEventScriptWriter {
public:
    static constexpr std::size_t kHeaderWords = 17;
    static constexpr std::size_t kRecordBytes = 52;
    static constexpr std::size_t kInstructionBytes = 44;

    struct SEvent {
        std::array<std::int32_t, 13> m_record{};
        std::vector<SInstruction> m_conditions;
        std::vector<SInstruction> m_actions;
    };

    // Appends an event with this id (record word 0); events are written in
    // the order they are added.
    CEventBuilder Event(std::int32_t nEventId);
    SEvent& EventAt(std::size_t nIndex) { return m_events[nIndex]; }

    // Header words the event code does not read (0..11, 13..15).
    void SetSpareHeaderWord(std::size_t nWord, std::int32_t nValue) { m_spare[nWord] = nValue; }

    std::vector<std::uint8_t> Build() const;

    // Byte offset of offset entry k and of the record table in a built file
    // of n events.
    static std::size_t OffsetEntryAt(std::size_t k) { return (kHeaderWords + k) * 4; }
    static std::size_t RecordTableAt(std::size_t nEvents) { return (kHeaderWords + 2 * nEvents + 1) * 4; }

private:
    std::vector<SEvent> m_events;
    std::array<std::int32_t, kHeaderWords> m_spare{};
};

// Overwrites the little-endian word at a byte offset.
void PatchWord(std::vector<std::uint8_t>& bytes, std::size_t nOffset, std::int32_t nValue);

} // namespace eventwrite
