#include "tests/support/EventScriptWriter.h"

#include <algorithm>

namespace eventwrite {
namespace {

void PutWord(std::vector<std::uint8_t>& bytes, std::int32_t nValue)
{
    const auto n = static_cast<std::uint32_t>(nValue);
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
}

void PutInstruction(std::vector<std::uint8_t>& bytes, const SInstruction& instruction, std::int32_t nEventId)
{
    PutWord(bytes, nEventId);
    PutWord(bytes, instruction.m_nMode);
    PutWord(bytes, instruction.m_nOpcode);
    for (const std::int32_t nArg : instruction.m_args) PutWord(bytes, nArg);
}

} // namespace

SInstruction Op(std::int32_t nOpcode, std::initializer_list<std::int32_t> args)
{
    SInstruction instruction;
    instruction.m_nOpcode = nOpcode;
    std::copy_n(args.begin(), std::min<std::size_t>(args.size(), 8), instruction.m_args.begin());
    return instruction;
}

SInstruction WithMode(SInstruction instruction, std::int32_t nMode)
{
    instruction.m_nMode = nMode;
    return instruction;
}

std::vector<std::uint8_t> InstructionBytes(const std::vector<SInstruction>& instructions)
{
    std::vector<std::uint8_t> bytes;
    for (const SInstruction& instruction : instructions)
        PutInstruction(bytes, instruction, instruction.m_nEventId);
    return bytes;
}

CEventBuilder& CEventBuilder::Conditions(std::vector<SInstruction> instructions)
{
    m_writer.EventAt(m_nIndex).m_conditions = std::move(instructions);
    return *this;
}

CEventBuilder& CEventBuilder::Actions(std::vector<SInstruction> instructions)
{
    m_writer.EventAt(m_nIndex).m_actions = std::move(instructions);
    return *this;
}

CEventBuilder& CEventBuilder::Category(std::int32_t nCategory)
{
    return RecordWord(1, nCategory);
}

CEventBuilder& CEventBuilder::Kind(std::int32_t nKind)
{
    return RecordWord(2, nKind);
}

CEventBuilder& CEventBuilder::Flag(std::int32_t nFlag)
{
    return RecordWord(12, nFlag);
}

CEventBuilder& CEventBuilder::RecordWord(std::size_t nWord, std::int32_t nValue)
{
    m_writer.EventAt(m_nIndex).m_record.at(nWord) = nValue;
    return *this;
}

CEventBuilder CEventScriptWriter::Event(std::int32_t nEventId)
{
    SEvent event;
    event.m_record[0] = nEventId;
    m_events.push_back(std::move(event));
    return CEventBuilder(m_events.size() - 1, *this);
}

std::vector<std::uint8_t> CEventScriptWriter::Build() const
{
    const std::size_t nEvents = m_events.size();
    const std::size_t nRecords = RecordTableAt(nEvents);
    std::size_t nOffset = nRecords + nEvents * kRecordBytes;
    std::vector<std::int32_t> offsets;
    for (const SEvent& event : m_events) {
        offsets.push_back(static_cast<std::int32_t>(nOffset));
        nOffset += event.m_conditions.size() * kInstructionBytes;
    }
    for (const SEvent& event : m_events) {
        offsets.push_back(static_cast<std::int32_t>(nOffset));
        nOffset += event.m_actions.size() * kInstructionBytes;
    }
    offsets.push_back(static_cast<std::int32_t>(nOffset));

    std::vector<std::uint8_t> bytes;
    for (std::size_t nWord = 0; nWord < kHeaderWords; ++nWord) {
        if (nWord == 12)
            PutWord(bytes, static_cast<std::int32_t>(nEvents));
        else if (nWord == 16)
            PutWord(bytes, static_cast<std::int32_t>(nRecords));
        else
            PutWord(bytes, m_spare[nWord]);
    }
    for (const std::int32_t n : offsets) PutWord(bytes, n);
    for (const SEvent& event : m_events)
        for (const std::int32_t nWord : event.m_record) PutWord(bytes, nWord);
    for (const SEvent& event : m_events)
        for (const SInstruction& instruction : event.m_conditions)
            PutInstruction(bytes, instruction, event.m_record[0]);
    for (const SEvent& event : m_events)
        for (const SInstruction& instruction : event.m_actions)
            PutInstruction(bytes, instruction, event.m_record[0]);
    return bytes;
}

void PatchWord(std::vector<std::uint8_t>& bytes, std::size_t nOffset, std::int32_t nValue)
{
    const auto n = static_cast<std::uint32_t>(nValue);
    for (std::size_t i = 0; i < 4; ++i) bytes.at(nOffset + i) = static_cast<std::uint8_t>(n >> (8 * i));
}

} // namespace eventwrite
