#include "engine/framework/ResourceNames.h"

#include "host/ByteOrder.h"

namespace pelk {
namespace {

constexpr std::uint32_t kRecordSizeOffset = 8;
constexpr std::uint32_t kStringCountOffset = 16;
constexpr std::uint32_t kStringOffsetsOffset = 20;

const std::uint8_t* BytesOf(const ResourceNameRecord* pRecord)
{
    return reinterpret_cast<const std::uint8_t*>(pRecord);
}

} // namespace

const ResourceNameRecord* const* FindNameRecordByKey(const NameDatabase* pDatabase, std::uint32_t nKey)
{
    if (!pDatabase || pDatabase->m_records.m_nCount == 0) return nullptr;
    return static_cast<const ResourceNameRecord* const*>(FindPagedValue(pDatabase->m_records, nKey));
}

std::uint32_t GetNameRecordStringCount(const ResourceNameRecord* pRecord)
{
    if (!pRecord) return 0;
    const std::uint8_t* const pBytes = BytesOf(pRecord);
    const std::uint32_t nSize = host::LoadU32Le(pBytes + kRecordSizeOffset);
    const std::uint32_t nCount = host::LoadU32Le(pBytes + kStringCountOffset);
    // Only as many strings as the record has room for offsets.
    const std::uint32_t nRoom = nSize > kStringOffsetsOffset ? (nSize - kStringOffsetsOffset) / 4 : 0;
    return nCount < nRoom ? nCount : nRoom;
}

const char* GetNameRecordString(const ResourceNameRecord* pRecord, std::uint32_t nIndex)
{
    if (nIndex >= GetNameRecordStringCount(pRecord)) return nullptr;
    const std::uint8_t* const pBytes = BytesOf(pRecord);
    const std::uint32_t nSize = host::LoadU32Le(pBytes + kRecordSizeOffset);
    const std::uint32_t nOffset = host::LoadU32Le(pBytes + kStringOffsetsOffset + std::size_t{nIndex} * 4);
    for (std::uint32_t i = nOffset; i < nSize; ++i) {
        if (pBytes[i] == 0) return reinterpret_cast<const char*>(pBytes + nOffset);
    }
    return nullptr;
}

} // namespace pelk
