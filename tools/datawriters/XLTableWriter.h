#pragma once
// CXLTableWriter: one data table in the "XL" format (version 19): the
// header, the column type codes, fixed-size rows of typed cells, and the
// texts of the text cells (type 0) behind the rows, each zero-terminated and
// addressed by its offset from the row area. The six header bytes at 4..9
// are written as zeros.

#include "tools/datawriters/PackageWriter.h"

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace datawriters {

class CXLTableWriter {
public:
    // A cell: a number for a numeric column (stored at the column's width),
    // a text (CP932 bytes) for a text column.
    struct SCell {
        template <std::integral T>
        SCell(T nValue) : m_nValue(static_cast<std::uint32_t>(nValue)) {}
        SCell(std::string_view text) : m_text(text), m_bText(true) {}
        SCell(const char* pszText) : m_text(pszText), m_bText(true) {}

        std::uint32_t m_nValue = 0;
        std::string m_text;
        bool m_bText = false;
    };

    explicit CXLTableWriter(std::vector<std::uint8_t> columnTypes);

    // Adds a row; missing cells are 0 or the empty text.
    CXLTableWriter& AddRow(std::vector<SCell> cells);

    // The row size: the sum of the cell widths.
    std::uint16_t GetRowSize() const;
    // The offset of the row area: the header and one byte per column.
    std::uint32_t GetRowAreaOffset() const;
    Bytes Build() const;

private:
    std::vector<std::uint8_t> m_columnTypes;
    std::vector<std::vector<SCell>> m_rows;
};

// A table of one text column, row i holding texts[i].
Bytes BuildTextTable(const std::vector<std::string>& texts);

} // namespace datawriters
