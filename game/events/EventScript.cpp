#include "game/events/EventScript.h"

#include "host/ByteOrder.h"

#include <cstring>

std::int32_t InstructionWord(EventInstructionPtr pInstruction, std::size_t nWord)
{
    return static_cast<std::int32_t>(host::LoadU32Le(pInstruction + nWord * kEventWordBytes));
}

std::int32_t CEventRecordView::Word(std::size_t nWord) const
{
    return static_cast<std::int32_t>(host::LoadU32Le(m_pRecord + nWord * kEventWordBytes));
}

namespace {

std::uint32_t BlockWord(const std::uint8_t* pBlock, std::size_t nWord)
{
    return host::LoadU32Le(pBlock + nWord * kEventWordBytes);
}

EEventScriptError Check(const std::uint8_t* pBlock, std::size_t nSize)
{
    const std::uint64_t nHeaderBytes = kEventHeaderWords * kEventWordBytes;
    if (nSize < nHeaderBytes) return EEventScriptError::TooShort;
    const auto nCount = static_cast<std::int32_t>(BlockWord(pBlock, kEventCountWord));
    if (nCount < 0) return EEventScriptError::NegativeCount;
    const std::uint64_t nEntries = 2 * static_cast<std::uint64_t>(nCount) + 1;
    if (nHeaderBytes + nEntries * kEventWordBytes > nSize) return EEventScriptError::TooShort;

    std::uint64_t nPrevious = 0;
    for (std::uint64_t k = 0; k < nEntries; ++k) {
        const std::uint64_t nOffset = BlockWord(pBlock, kEventOffsetTableWord + k);
        if (nOffset > nSize) return EEventScriptError::OffsetOutside;
        if (k > 0) {
            if (nOffset < nPrevious) return EEventScriptError::OffsetsDescending;
            if ((nOffset - nPrevious) % kEventInstructionBytes != 0) return EEventScriptError::BlockNotWhole;
        }
        nPrevious = nOffset;
    }
    const std::uint64_t nRecords = BlockWord(pBlock, kEventRecordTableWord);
    if (nRecords + static_cast<std::uint64_t>(nCount) * kEventRecordBytes > nSize)
        return EEventScriptError::RecordsOutside;
    return EEventScriptError::None;
}

} // namespace

std::unique_ptr<EventScriptData> LoadEventScript(const void* pBlock, std::size_t nSize,
                                                 EEventScriptError* pError)
{
    const auto* const pBytes = static_cast<const std::uint8_t*>(pBlock);
    const EEventScriptError eError = pBytes ? Check(pBytes, nSize) : EEventScriptError::TooShort;
    if (pError) *pError = eError;
    if (eError != EEventScriptError::None) return nullptr;

    auto pScript = std::make_unique<EventScriptData>();
    pScript->m_block.assign(pBytes, pBytes + nSize);
    pScript->m_nEventCount = static_cast<std::int32_t>(BlockWord(pBytes, kEventCountWord));
    // The files do not store their first event's id; the first record does.
    const std::uint8_t* const pFirst = pScript->GetRecordAt(0);
    pScript->m_nBaseEventId = pFirst ? CEventRecordView(pFirst).GetEventId() : 0;
    return pScript;
}

bool EventScriptData::HasEvent(std::int32_t nEventId) const
{
    // In 64 bits: a base near the top of the range must not wrap.
    const std::int64_t nIndex = std::int64_t{nEventId} - m_nBaseEventId;
    return nIndex >= 0 && nIndex < m_nEventCount;
}

std::uint32_t EventScriptData::Offset(std::int32_t nEntry) const
{
    return BlockWord(m_block.data(), kEventOffsetTableWord + static_cast<std::size_t>(nEntry));
}

SEventBlock EventScriptData::BlockBetween(std::int32_t nFirstEntry) const
{
    const std::uint8_t* const pBlock = m_block.data();
    return {pBlock + Offset(nFirstEntry), pBlock + Offset(nFirstEntry + 1)};
}

SEventBlock EventScriptData::GetConditionBlock(std::int32_t nEventId) const
{
    if (!HasEvent(nEventId)) return {};
    return BlockBetween(nEventId - m_nBaseEventId);
}

SEventBlock EventScriptData::GetActionBlock(std::int32_t nEventId) const
{
    if (!HasEvent(nEventId)) return {};
    return BlockBetween(m_nEventCount + (nEventId - m_nBaseEventId));
}

const std::uint8_t* EventScriptData::GetEventRecord(std::int32_t nEventId) const
{
    if (!HasEvent(nEventId)) return nullptr;
    return GetRecordAt(nEventId - m_nBaseEventId);
}

const std::uint8_t* EventScriptData::GetRecordAt(std::int32_t nIndex) const
{
    if (nIndex < 0 || nIndex >= m_nEventCount) return nullptr;
    return m_block.data() + BlockWord(m_block.data(), kEventRecordTableWord) +
           static_cast<std::size_t>(nIndex) * kEventRecordBytes;
}
