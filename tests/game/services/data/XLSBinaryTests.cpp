#include "game/services/data/XLSBinary.h"
#include "tests/support/ByteBuilder.h"
#include "tools/datawriters/XLTableWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using datawriters::Bytes;
using datawriters::CXLTableWriter;
using testsupport::CByteBuilder;

// Columns text, byte, 16-bit, text: a row is 4 + 1 + 2 + 4 bytes and the
// second text cell starts at byte 7 of the row.
Bytes FourColumnTable()
{
    return CByteBuilder()
        .Bytes("XL").U16(19).Fill(0xEE, 6) // bytes 4..9 are not read
        .U16(11)                          // row size
        .U32(20)                          // R: header and four type codes
        .U8(0).U8(3).U8(2).U8(0)
        // row 0: texts at R + 22 and R + 26
        .U32(22).U8(7).U16(0x1234).U32(26)
        // row 1
        .U32(26).U8(8).U16(0x5678).U32(22)
        .CString("abc").CString("xyz")
        .Take();
}

TEST(XLSBinary, CellsFollowTheColumnWidths)
{
    const Bytes table = FourColumnTable();
    CXLSBinary view;
    ASSERT_TRUE(view.Attach(table.data(), table.size()));
    EXPECT_EQ(view.GetRowSize(), 11u);
    EXPECT_EQ(view.GetRowCount(), 2u);
    EXPECT_STREQ(view.GetCellText(0, 0), "abc");
    EXPECT_STREQ(view.GetCellText(0, 3), "xyz");
    EXPECT_STREQ(view.GetCellText(1, 0), "xyz");
    EXPECT_STREQ(view.GetCellText(1, 3), "abc");
    EXPECT_STREQ(view.GetCellText(0, 1), "") << "column 1 is not text";
    EXPECT_STREQ(view.GetCellText(0, 2), "");
}

TEST(XLSBinary, WriterBuildsTheSameLayout)
{
    CXLTableWriter writer({0, 3, 2, 0});
    writer.AddRow({"abc", 7, 0x1234, "xyz"});
    const Bytes table = writer.Build();
    EXPECT_EQ(writer.GetRowSize(), 11u);
    EXPECT_EQ(writer.GetRowAreaOffset(), 20u);

    CXLSBinary view;
    ASSERT_TRUE(view.Attach(table.data(), table.size()));
    EXPECT_STREQ(view.GetCellText(0, 0), "abc");
    EXPECT_STREQ(view.GetCellText(0, 3), "xyz");
    EXPECT_EQ(table[20 + 4], 7); // the byte cell
}

TEST(XLSBinary, EveryTypeCodeHasItsWidth)
{
    const std::uint32_t widths[] = {4, 4, 2, 1, 4, 2, 1, 4, 0, 0};
    for (int nType = 0; nType < 10; ++nType) EXPECT_EQ(CXLSBinary::GetCellWidth(nType), widths[nType]) << nType;
    EXPECT_EQ(CXLSBinary::GetCellWidth(255), 0u);
}

TEST(XLSBinary, AttachRefusesOtherTables)
{
    struct SCase {
        const char* pszWhat;
        std::size_t nAt;
        std::uint8_t nByte;
    };
    const SCase cases[] = {
        {"magic", 0, 'x'},
        {"version", 2, 18},
        {"row area beyond the block", 15, 0x01},
    };
    for (const SCase& c : cases) {
        Bytes table = FourColumnTable();
        table[c.nAt] = c.nByte;
        CXLSBinary view;
        EXPECT_FALSE(view.Attach(table.data(), table.size())) << c.pszWhat;
        EXPECT_FALSE(view.IsAttached()) << c.pszWhat;
        EXPECT_STREQ(view.GetCellText(0, 0), "") << c.pszWhat;
    }
    const Bytes table = FourColumnTable();
    CXLSBinary view;
    EXPECT_FALSE(view.Attach(nullptr, 100));
    EXPECT_FALSE(view.Attach(table.data(), 15)) << "shorter than a header";
}

TEST(XLSBinary, DetachedViewGivesTheEmptyText)
{
    const Bytes table = FourColumnTable();
    CXLSBinary view;
    EXPECT_STREQ(view.GetCellText(0, 0), "");
    ASSERT_TRUE(view.Attach(table.data(), table.size()));
    view.Detach(false);
    EXPECT_FALSE(view.IsAttached());
    EXPECT_STREQ(view.GetCellText(0, 0), "");
}

// Rows, cells and text offsets come from the file; each is checked against
// the block instead of being trusted.
TEST(XLSBinary, ReadsOutsideTheBlockGiveTheEmptyText)
{
    const Bytes table = FourColumnTable();
    CXLSBinary view;
    ASSERT_TRUE(view.Attach(table.data(), table.size()));
    EXPECT_STREQ(view.GetCellText(2, 0), "") << "row past the last whole row";
    EXPECT_STREQ(view.GetCellText(0xFFFFFFFF, 0), "");
    EXPECT_STREQ(view.GetCellText(0, 4), "") << "column without a type code";
    EXPECT_STREQ(view.GetCellText(0, 0xFFFFFFFF), "");

    Bytes badOffset = FourColumnTable();
    badOffset[20] = 0xF0; // row 0, column 0: offset far beyond the block
    ASSERT_TRUE(view.Attach(badOffset.data(), badOffset.size()));
    EXPECT_STREQ(view.GetCellText(0, 0), "");
    EXPECT_STREQ(view.GetCellText(0, 3), "xyz") << "other cells still read";

    Bytes unterminated = FourColumnTable();
    unterminated.back() = 'z'; // the last text loses its zero
    ASSERT_TRUE(view.Attach(unterminated.data(), unterminated.size()));
    EXPECT_STREQ(view.GetCellText(0, 3), "");
    EXPECT_STREQ(view.GetCellText(0, 0), "abc");

    // A row size smaller than the cells before a text column: the cell would
    // straddle into the next row.
    Bytes narrow = FourColumnTable();
    narrow[10] = 8;
    ASSERT_TRUE(view.Attach(narrow.data(), narrow.size()));
    EXPECT_STREQ(view.GetCellText(0, 3), "");

    Bytes noRows = FourColumnTable();
    noRows[10] = 0;
    ASSERT_TRUE(view.Attach(noRows.data(), noRows.size()));
    EXPECT_EQ(view.GetRowCount(), 0u);
    EXPECT_STREQ(view.GetCellText(0, 0), "");
}

} // namespace
