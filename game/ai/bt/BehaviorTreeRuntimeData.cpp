#include "game/ai/bt/BehaviorTreeRuntimeData.h"

#include "engine/platform/streams/Stream.h"
#include "game/ai/bt/BehaviorTreeStatus.h"

#include <cstring>

namespace vexa {

namespace {

constexpr std::int32_t kArrayGrowthBlock = 64;

std::uint32_t SwapWord(std::uint32_t n)
{
    return (n >> 24) | ((n >> 8) & 0xff00u) | ((n << 8) & 0xff0000u) | (n << 24);
}

bool IsChildIndex(std::int32_t nIndex, std::int32_t nChildCount)
{
    return nIndex >= -1 && nIndex < nChildCount;
}

bool IsStatusValue(std::int32_t nStatus, std::int32_t nHighest)
{
    return nStatus >= 0 && nStatus <= nHighest;
}

// Reads nCount words into the array (emptied first); false on a short read
// or when the array cannot hold them.
bool ReadWords(CBehaviorTreeStream& stream, CBtIntArray& array, std::int32_t nCount)
{
    array.Clear();
    bool bRead = true;
    for (std::int32_t i = 0; i < nCount; ++i) {
        std::int32_t nValue = 0;
        bRead = stream.ReadInt(nValue) && bRead;
        if (!array.PushBack(nValue)) return false;
    }
    return bRead;
}

} // namespace

bool CBehaviorTreeStream::WriteWord(std::uint32_t nWord)
{
    if (!m_pOutput) return false;
    const std::uint32_t nOut = m_bSwap ? SwapWord(nWord) : nWord;
    std::uint8_t bytes[4];
    // Little-endian on the way out, as the saved state is stored.
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(nOut >> (8 * i));
    return m_pOutput->Write(bytes, 0, sizeof bytes) == sizeof bytes;
}

bool CBehaviorTreeStream::WriteByte(std::uint8_t nByte)
{
    return m_pOutput && m_pOutput->Write(&nByte, 0, 1) == 1;
}

bool CBehaviorTreeStream::WriteHalf(std::uint16_t nHalf)
{
    if (!m_pOutput) return false;
    const std::uint16_t nOut = m_bSwap ? static_cast<std::uint16_t>((nHalf >> 8) | (nHalf << 8)) : nHalf;
    const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(nOut), static_cast<std::uint8_t>(nOut >> 8)};
    return m_pOutput->Write(bytes, 0, sizeof bytes) == sizeof bytes;
}

bool CBehaviorTreeStream::ReadHalf(std::uint16_t& nHalf)
{
    std::uint8_t bytes[2] = {};
    if (!m_pInput || m_pInput->Read(bytes, 0, sizeof bytes) != sizeof bytes) return false;
    const auto nIn = static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
    nHalf = m_bSwap ? static_cast<std::uint16_t>((nIn >> 8) | (nIn << 8)) : nIn;
    return true;
}

bool CBehaviorTreeStream::ReadWord(std::uint32_t& nWord)
{
    std::uint8_t bytes[4] = {};
    if (!m_pInput || m_pInput->Read(bytes, 0, sizeof bytes) != sizeof bytes) return false;
    std::uint32_t nIn = 0;
    for (int i = 0; i < 4; ++i) nIn |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
    nWord = m_bSwap ? SwapWord(nIn) : nIn;
    return true;
}

bool CBehaviorTreeStream::ReadByte(std::uint8_t& nByte)
{
    return m_pInput && m_pInput->Read(&nByte, 0, 1) == 1;
}

bool CBehaviorTreeStream::ReadInt(std::int32_t& nValue)
{
    std::uint32_t nWord = 0;
    if (!ReadWord(nWord)) return false;
    nValue = static_cast<std::int32_t>(nWord);
    return true;
}

bool CBtIntArray::Reserve(std::int32_t nCapacity)
{
    if (nCapacity <= m_nCapacity) return true;
    void* const pGrown = ReallocateBehaviorTreeMemory(m_pData, sizeof(std::int32_t) * static_cast<std::size_t>(nCapacity));
    if (!pGrown) return false;
    m_pData = static_cast<std::int32_t*>(pGrown);
    m_nCapacity = nCapacity;
    return true;
}

bool CBtIntArray::Resize(std::int32_t nLength, std::int32_t nFill)
{
    if (nLength < 0 || !Reserve(nLength)) return false;
    for (std::int32_t i = m_nLength; i < nLength; ++i) m_pData[i] = nFill;
    m_nLength = nLength;
    return true;
}

bool CBtIntArray::PushBack(std::int32_t nValue)
{
    if (m_nLength == m_nCapacity && !Reserve(m_nCapacity + kArrayGrowthBlock)) return false;
    m_pData[m_nLength++] = nValue;
    return true;
}

void CBtIntArray::Free()
{
    if (m_pData) FreeBehaviorTreeMemory(m_pData);
    m_pData = nullptr;
    m_nCapacity = 0;
    m_nLength = 0;
}

bool SBTCompositeNodeRuntimeData::Write(CBehaviorTreeStream& stream) const
{
    bool bWritten = stream.WriteInt(m_nCurrent);
    bWritten = stream.WriteInt(m_nNext) && bWritten;
    return bWritten;
}

bool SBTCompositeNodeRuntimeData::Read(CBehaviorTreeStream& stream)
{
    bool bRead = stream.ReadInt(m_nCurrent);
    bRead = stream.ReadInt(m_nNext) && bRead;
    return bRead;
}

bool SBTCompositeNodeRuntimeData::FitsNode(std::int32_t nChildCount) const
{
    return IsChildIndex(m_nCurrent, nChildCount) && IsChildIndex(m_nNext, nChildCount);
}

void SBTSequentialNodeRuntimeData::Reset()
{
    SBTCompositeNodeRuntimeData::Reset();
    m_nOrderCount = 0;
    m_order.Clear();
}

bool SBTSequentialNodeRuntimeData::Write(CBehaviorTreeStream& stream) const
{
    bool bWritten = SBTCompositeNodeRuntimeData::Write(stream);
    bWritten = stream.WriteInt(m_nOrderCount) && bWritten;
    bWritten = stream.WriteInt(m_order.GetLength()) && bWritten;
    for (std::int32_t i = 0; i < m_order.GetLength(); ++i) bWritten = stream.WriteInt(m_order[i]) && bWritten;
    return bWritten;
}

bool SBTSequentialNodeRuntimeData::Read(CBehaviorTreeStream& stream)
{
    bool bRead = SBTCompositeNodeRuntimeData::Read(stream);
    bRead = stream.ReadInt(m_nOrderCount) && bRead;
    std::int32_t nLength = 0;
    if (!stream.ReadInt(nLength) || nLength < 0 || nLength > kMaxSavedArrayLength) {
        m_order.Clear();
        return false;
    }
    return ReadWords(stream, m_order, nLength) && bRead;
}

bool SBTSequentialNodeRuntimeData::FitsNode(std::int32_t nChildCount) const
{
    // The order is empty before entry and holds every child after it.
    const std::int32_t nLength = m_order.GetLength();
    if (nLength != 0 && nLength != nChildCount) return false;
    if (m_nOrderCount != 0 && m_nOrderCount != nChildCount) return false;
    for (std::int32_t i = 0; i < nLength; ++i)
        if (m_order[i] < 0 || m_order[i] >= nChildCount) return false;
    return IsChildIndex(m_nCurrent, nLength) && IsChildIndex(m_nNext, nLength);
}

void SBTParallelNodeRuntimeData::Reset()
{
    SBTCompositeNodeRuntimeData::Reset();
    m_nFirstTick = 1;
    m_status.Clear();
    m_initialStatus.Clear();
    m_nChildCount = 0;
}

bool SBTParallelNodeRuntimeData::Write(CBehaviorTreeStream& stream) const
{
    bool bWritten = SBTCompositeNodeRuntimeData::Write(stream);
    bWritten = stream.WriteByte(m_nFirstTick) && bWritten;
    bWritten = stream.WriteInt(m_nChildCount) && bWritten;
    bWritten = stream.WriteInt(m_status.GetLength()) && bWritten;
    for (std::int32_t i = 0; i < m_status.GetLength(); ++i) {
        bWritten = stream.WriteInt(m_status[i]) && bWritten;
        const std::int32_t nInitial = i < m_initialStatus.GetLength() ? m_initialStatus[i] : 0;
        bWritten = stream.WriteInt(nInitial) && bWritten;
    }
    return bWritten;
}

bool SBTParallelNodeRuntimeData::Read(CBehaviorTreeStream& stream)
{
    bool bRead = SBTCompositeNodeRuntimeData::Read(stream);
    bRead = stream.ReadByte(m_nFirstTick) && bRead;
    bRead = stream.ReadInt(m_nChildCount) && bRead;
    std::int32_t nCount = 0;
    m_status.Clear();
    m_initialStatus.Clear();
    if (!stream.ReadInt(nCount) || nCount < 0 || nCount > kMaxSavedArrayLength) return false;
    for (std::int32_t i = 0; i < nCount; ++i) {
        std::int32_t nStatus = 0;
        std::int32_t nInitial = 0;
        bRead = stream.ReadInt(nStatus) && bRead;
        bRead = stream.ReadInt(nInitial) && bRead;
        if (!m_status.PushBack(nStatus) || !m_initialStatus.PushBack(nInitial)) return false;
    }
    return bRead;
}

bool SBTParallelNodeRuntimeData::FitsNode(std::int32_t nChildCount) const
{
    // Emptied before entry; one status per child after it.
    const std::int32_t nLength = m_status.GetLength();
    if (nLength != 0 && nLength != nChildCount) return false;
    if (m_nChildCount != 0 && m_nChildCount != nChildCount) return false;
    if (m_nFirstTick > 1) return false;
    for (std::int32_t i = 0; i < nLength; ++i) {
        if (!IsStatusValue(m_status[i], kBehaviorTreeStatusNotExecutable)) return false;
        if (!IsStatusValue(m_initialStatus[i], kBehaviorTreeStatusNotExecutable)) return false;
    }
    return SBTCompositeNodeRuntimeData::FitsNode(nChildCount);
}

bool SBTCounterNodeRuntimeData::Write(CBehaviorTreeStream& stream) const
{
    bool bWritten = SBTCompositeNodeRuntimeData::Write(stream);
    bWritten = stream.WriteInt(m_nCompletedRuns) && bWritten;
    return bWritten;
}

bool SBTCounterNodeRuntimeData::Read(CBehaviorTreeStream& stream)
{
    bool bRead = SBTCompositeNodeRuntimeData::Read(stream);
    bRead = stream.ReadInt(m_nCompletedRuns) && bRead;
    return bRead;
}

bool SBTCounterNodeRuntimeData::FitsNode(std::int32_t nChildCount) const
{
    return m_nCompletedRuns >= 0 && SBTCompositeNodeRuntimeData::FitsNode(nChildCount);
}

bool SBTStatusNodeRuntimeData::Write(CBehaviorTreeStream& stream) const
{
    bool bWritten = SBTCompositeNodeRuntimeData::Write(stream);
    bWritten = stream.WriteInt(m_nLastStatus) && bWritten;
    return bWritten;
}

bool SBTStatusNodeRuntimeData::Read(CBehaviorTreeStream& stream)
{
    bool bRead = SBTCompositeNodeRuntimeData::Read(stream);
    bRead = stream.ReadInt(m_nLastStatus) && bRead;
    return bRead;
}

bool SBTStatusNodeRuntimeData::FitsNode(std::int32_t nChildCount) const
{
    return IsStatusValue(m_nLastStatus, kBehaviorTreeRunning) && SBTCompositeNodeRuntimeData::FitsNode(nChildCount);
}

} // namespace vexa
