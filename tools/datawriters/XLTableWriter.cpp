#include "tools/datawriters/XLTableWriter.h"

namespace datawriters {

namespace {

std::uint32_t CellWidth(std::uint8_t nType)
{
    switch (nType) {
    case 0: case 1: case 4: case 7: return 4;
    case 2: case 5: return 2;
    case 3: case 6: return 1;
    default: return 0;
    }
}

} // namespace

CXLTableWriter::CXLTableWriter(std::vector<std::uint8_t> columnTypes) : m_columnTypes(std::move(columnTypes)) {}

CXLTableWriter& CXLTableWriter::AddRow(std::vector<SCell> cells)
{
    m_rows.push_back(std::move(cells));
    return *this;
}

std::uint16_t CXLTableWriter::GetRowSize() const
{
    std::uint32_t nSize = 0;
    for (const std::uint8_t nType : m_columnTypes) nSize += CellWidth(nType);
    return static_cast<std::uint16_t>(nSize);
}

std::uint32_t CXLTableWriter::GetRowAreaOffset() const
{
    return static_cast<std::uint32_t>(16 + m_columnTypes.size());
}

Bytes CXLTableWriter::Build() const
{
    Bytes out{'X', 'L'};
    PutU16(out, 19);
    out.insert(out.end(), 6, 0);
    PutU16(out, GetRowSize());
    PutU32(out, GetRowAreaOffset());
    out.insert(out.end(), m_columnTypes.begin(), m_columnTypes.end());

    Bytes texts;
    const std::uint32_t nRowsSize = GetRowSize() * static_cast<std::uint32_t>(m_rows.size());
    for (const std::vector<SCell>& row : m_rows) {
        for (std::size_t c = 0; c < m_columnTypes.size(); ++c) {
            const std::uint8_t nType = m_columnTypes[c];
            const SCell cell = c < row.size() ? row[c] : nType == 0 ? SCell("") : SCell(0);
            if (nType == 0) {
                PutU32(out, nRowsSize + static_cast<std::uint32_t>(texts.size()));
                texts.insert(texts.end(), cell.m_text.begin(), cell.m_text.end());
                texts.push_back(0);
                continue;
            }
            for (std::uint32_t i = 0; i < CellWidth(nType); ++i) {
                out.push_back(static_cast<std::uint8_t>(cell.m_nValue >> (8 * i)));
            }
        }
    }
    out.insert(out.end(), texts.begin(), texts.end());
    return out;
}

Bytes BuildTextTable(const std::vector<std::string>& texts)
{
    CXLTableWriter writer({0});
    for (const std::string& text : texts) writer.AddRow({CXLTableWriter::SCell(std::string_view(text))});
    return writer.Build();
}

} // namespace datawriters
