#pragma once
// CXLSBinary: a view over one table in the "XL" format, the binary form of
// the game's data tables (the message texts of "msgdata.bin" among them).
//
//   offset  width             content
//   0       2 bytes           "XL"
//   2       16-bit            version, 19
//   4       6 bytes           not read here (the data's own business)
//   10      16-bit            row size in bytes
//   12      32-bit            offset R of the row area from the table's start
//   16      1 byte / column   column type codes, in column order
//   R       row size x rows   row n starts at R + n x row size
//
// Cell widths by type code: 0, 1, 4, 7 take 4 bytes; 2 and 5 take 2; 3 and 6
// take 1; other codes take none. Type 0 is text: the cell holds a 32-bit
// offset from R where a zero-terminated CP932 text starts. The header has no
// row or column count; the view bounds rows by the size of its block.

#include <cstddef>
#include <cstdint>

class CXLSBinary {
public:
    static constexpr std::uint16_t kVersion = 19;
    static constexpr std::size_t kHeaderSize = 16;

    CXLSBinary() = default;
    virtual ~CXLSBinary() = default;
    CXLSBinary(const CXLSBinary&) = delete;
    CXLSBinary& operator=(const CXLSBinary&) = delete;

    // Views over the nSize bytes at pTable when they start with a complete
    // "XL" version 19 header whose row area lies inside them; gives true. Any
    // other table (null included) is refused: false, and the view is left
    // detached, so that no text is ever read from a table of another format.
    bool Attach(const void* pTable, std::size_t nSize);
    // Detaches; with bFree set, also gives an attached block to the data heap.
    void Detach(bool bFree);
    bool IsAttached() const { return m_pData != nullptr; }

    std::uint16_t GetRowSize() const;
    std::uint32_t GetRowAreaOffset() const;
    // The rows that lie wholly inside the block (0 when the row size is 0).
    std::uint32_t GetRowCount() const;
    // The type code of a column, or -1 when its code byte is not in the
    // header (it must lie before the row area).
    int GetColumnType(std::uint32_t nColumn) const;
    // The cell width of a type code.
    static std::uint32_t GetCellWidth(int nType);

    // The text of a text cell. The empty text when no table is attached, the
    // column is not text, the row or the cell lies outside the block, or the
    // text (with its terminating zero) does not lie inside it.
    const char* GetCellText(std::uint32_t nRow, std::uint32_t nColumn) const;

private:
    const std::uint8_t* m_pData = nullptr;
    std::size_t m_nSize = 0;
};
