#include "tests/support/NameDatabaseImage.h"

#include "engine/framework/HashPagedTable.h"

#include <cstring>

namespace testsupport {

namespace {

void PutU32(std::vector<std::uint8_t>& bytes, std::uint32_t n)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
}

std::uint32_t KeyOf(const std::vector<std::uint8_t>& record)
{
    std::uint32_t nKey = 0;
    std::memcpy(&nKey, record.data() + 12, 4);
    return nKey;
}

} // namespace

std::vector<std::uint8_t> WriteNameRecord(std::uint32_t nKey, const std::vector<std::string>& strings)
{
    std::vector<std::uint8_t> record;
    for (const std::uint32_t n : {0u, 0u, 0u, nKey, static_cast<std::uint32_t>(strings.size())})
        PutU32(record, n);
    std::uint32_t nOffset = 20 + 4 * static_cast<std::uint32_t>(strings.size());
    for (const std::string& text : strings) {
        PutU32(record, nOffset);
        nOffset += static_cast<std::uint32_t>(text.size()) + 1;
    }
    for (const std::string& text : strings) {
        record.insert(record.end(), text.begin(), text.end());
        record.push_back(0);
    }
    const auto nSize = static_cast<std::uint32_t>(record.size());
    std::memcpy(record.data() + 8, &nSize, 4);
    return record;
}

SNameDatabaseImage::SNameDatabaseImage(std::vector<std::vector<std::uint8_t>> records) : m_records(std::move(records))
{
    const auto nCount = static_cast<std::uint32_t>(m_records.size());
    m_buffer.resize(pelk::GetHashPagedTableSize(m_database.m_records, nCount) + 64);
    pelk::InitHashPagedTable(m_database.m_records, nCount, m_buffer.data(), m_buffer.size());
    for (const auto& record : m_records)
        pelk::AddHashPagedTableKey(m_database.m_records, KeyOf(record));
    pelk::BuildHashPagedTableIndex(m_database.m_records);
    for (const auto& record : m_records) {
        const pelk::ResourceNameRecord* pRecord = AsNameRecord(record);
        std::memcpy(pelk::FindPagedValue(m_database.m_records, KeyOf(record)), &pRecord, sizeof pRecord);
    }
}

} // namespace testsupport
