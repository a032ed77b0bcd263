#include "tools/datawriters/PackageWriter.h"

namespace datawriters {

void PutU32(Bytes& out, std::uint32_t nValue, bool bBigEndian)
{
    for (int i = 0; i < 4; ++i) {
        const int nShift = bBigEndian ? 24 - 8 * i : 8 * i;
        out.push_back(static_cast<std::uint8_t>(nValue >> nShift));
    }
}

void PutU16(Bytes& out, std::uint16_t nValue)
{
    out.push_back(static_cast<std::uint8_t>(nValue));
    out.push_back(static_cast<std::uint8_t>(nValue >> 8));
}

CFieldWriter& CFieldWriter::U8(std::uint8_t nValue)
{
    m_bytes.push_back(nValue);
    return *this;
}

CFieldWriter& CFieldWriter::U16(std::uint16_t nValue)
{
    PutU16(m_bytes, nValue);
    return *this;
}

CFieldWriter& CFieldWriter::U64(std::uint64_t nValue)
{
    PutU32(m_bytes, static_cast<std::uint32_t>(nValue));
    PutU32(m_bytes, static_cast<std::uint32_t>(nValue >> 32));
    return *this;
}

CFieldWriter& CFieldWriter::PatchU32(std::size_t nOffset, std::uint32_t nValue)
{
    for (int i = 0; i < 4 && nOffset + i < m_bytes.size(); ++i)
        m_bytes[nOffset + i] = static_cast<std::uint8_t>(nValue >> (8 * i));
    return *this;
}

CFieldWriter& CFieldWriter::U32(std::uint32_t nValue)
{
    PutU32(m_bytes, nValue);
    return *this;
}

CFieldWriter& CFieldWriter::Bytes(std::span<const std::uint8_t> bytes)
{
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    return *this;
}

CFieldWriter& CFieldWriter::Bytes(std::string_view bytes)
{
    for (const char c : bytes) m_bytes.push_back(static_cast<std::uint8_t>(c));
    return *this;
}

CFieldWriter& CFieldWriter::Fill(std::uint8_t nValue, std::size_t nCount)
{
    m_bytes.insert(m_bytes.end(), nCount, nValue);
    return *this;
}

CPackageWriter::CPackageWriter(std::uint32_t nLayout) : m_nLayout(nLayout % 6) {}

std::size_t CPackageWriter::Add(std::span<const std::uint8_t> bytes)
{
    m_entries.emplace_back(bytes.begin(), bytes.end());
    return m_entries.size() - 1;
}

std::size_t CPackageWriter::Add(std::string_view bytes)
{
    m_entries.emplace_back(bytes.begin(), bytes.end());
    return m_entries.size() - 1;
}

std::size_t CPackageWriter::GetTableSize() const
{
    const std::size_t nBase = m_nLayout % 3;
    const bool bCount = nBase != 2;
    const std::size_t nWordsPerEntry = nBase == 1 ? 1 : 2;
    return 4 * ((bCount ? 1 : 0) + nWordsPerEntry * m_entries.size());
}

Bytes CPackageWriter::Build() const
{
    const std::size_t nBase = m_nLayout % 3;
    const bool bBigEndian = m_nLayout >= 3;
    Bytes out;
    if (nBase != 2) PutU32(out, static_cast<std::uint32_t>(m_entries.size()), bBigEndian);
    std::size_t nOffset = GetTableSize();
    for (const Bytes& entry : m_entries) {
        PutU32(out, static_cast<std::uint32_t>(nOffset), bBigEndian);
        if (nBase != 1) PutU32(out, static_cast<std::uint32_t>(entry.size()), bBigEndian);
        nOffset += entry.size();
    }
    for (const Bytes& entry : m_entries) out.insert(out.end(), entry.begin(), entry.end());
    return out;
}

} // namespace datawriters
