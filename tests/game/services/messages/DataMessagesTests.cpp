// The plain texts of "msgdata.bin" and their accessors.

#include "game/services/messages/DataMessages.h"
#include "tools/datawriters/MessageWriters.h"
#include "tools/datawriters/XLTableWriter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using datawriters::Bytes;
using datawriters::CDataMessageFileWriter;
using datawriters::CPackageWriter;

std::string RowName(std::uint32_t nRow)
{
    return "r" + std::to_string(nRow);
}

// Table 0 with every row the game reads (0..2483) named "r<row>", table 1
// with rows 0..9, table 2 empty, table 3 with rows 0..9.
Bytes FullImage()
{
    CDataMessageFileWriter writer;
    for (std::uint32_t nRow = 0; nRow <= 2483; ++nRow) writer.Set(0, nRow, RowName(nRow));
    for (std::uint32_t nRow = 0; nRow < 10; ++nRow) {
        writer.Set(1, nRow, "t1-" + std::to_string(nRow));
        writer.Set(3, nRow, "t3-" + std::to_string(nRow));
    }
    return writer.Build();
}

// The accessors read the global tables, which live for the whole program.
class DataMessages : public ::testing::Test {
protected:
    void SetUp() override
    {
        const Bytes image = FullImage();
        ASSERT_TRUE(GetDataMessageTables().LoadFromImage(image.data(), image.size()));
    }
    void TearDown() override
    {
        UnloadDataMessages();
        SetPersonCustomNameSource(nullptr);
    }
};

TEST_F(DataMessages, MessageTextsByRow)
{
    EXPECT_STREQ(GetMessageText(0), "t1-0");
    EXPECT_STREQ(GetMessageText(9), "t1-9");
    EXPECT_STREQ(GetMessageText(10), "") << "a row the table does not have";
    EXPECT_STREQ(GetMessageText(2999), "");
    EXPECT_STREQ(GetMessageText(3000), "");
    EXPECT_STREQ(GetMessageText(-1), "");
    EXPECT_STREQ(GetDataMessageTable3Text(7), "t3-7");
    EXPECT_STREQ(GetDataMessageTable3Text(1000), "");
    EXPECT_STREQ(GetDataMessageTable3Text(-5), "");
}

// Each category reads its own rows of table 0 and nothing beside them.
TEST_F(DataMessages, CategoriesReadTheirRows)
{
    struct SCase {
        const char* (*pAccessor)(std::int32_t);
        const char* pszName;
        std::int32_t nBase;
        std::int32_t nFirst;
        std::int32_t nLast;
    };
    const SCase cases[] = {
        {GetMessageTextBounded, "Bounded", 0, 0, 2483},
        {GetMessageTextCategory11, "11", 11, 0, 3},
        {GetMessageTextCategory15, "15", 15, 0, 2},
        {GetMessageTextCategory18, "18", 18, 0, 3},
        {GetMessageTextCategory22, "22", 22, 0, 1},
        {GetMessageTextCategory26, "26", 26, 0, 1},
        {GetMessageTextCategory28, "28", 28, 0, 1},
        {GetMessageTextCategory30, "30", 30, 0, 2},
        {GetMessageTextCategory33, "33", 33, 0, 3},
        {GetMessageTextCategory80, "80", 80, 0, 97},
        {GetMessageTextCategory195, "195", 195, 0, 9},
        {GetMessageTextCategory205, "205", 205, 1, 16},
        {GetMessageTextCategory223, "223", 222, 1, 2},
        {GetMessageTextCategory225, "225", 225, 1, 2},
        {GetMessageTextCategory236, "236", 236, 0, 3},
        {GetMessageTextCategory241, "241", 240, 1, 16},
        {GetMessageTextCategory257, "257", 257, 0, 5},
        {GetMessageTextCategory264, "264", 263, 1, 9},
        {GetMessageTextCategory273, "273", 273, 1, 23},
        {GetMessageTextCategory297, "297", 297, 0, 4},
        {GetMessageTextCategory308, "308", 308, 1, 5},
        {GetMessageTextCategory315, "315", 314, 1, 4},
        {GetMessageTextCategory322, "322", 322, 0, 4},
        {GetMessageTextCategory1629, "1629", 1628, 1, 200},
        {GetMessageTextCategory1757, "1757", 1757, 0, 3},
        {GetMessageTextCategory1762, "1762", 1761, 1, 18},
        {GetMessageTextCategory1781, "1781", 1780, 1, 5},
        {GetMessageTextCategory1787, "1787", 1786, 1, 25},
        {GetMessageTextCategory1812, "1812", 1812, 1, 2},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(c.pAccessor(c.nFirst), RowName(c.nBase + c.nFirst)) << c.pszName;
        EXPECT_EQ(c.pAccessor(c.nLast), RowName(c.nBase + c.nLast)) << c.pszName;
        EXPECT_STREQ(c.pAccessor(c.nFirst - 1), "") << c.pszName;
        EXPECT_STREQ(c.pAccessor(c.nLast + 1), "") << c.pszName;
    }
    EXPECT_STREQ(GetMessageTextCategory205(0), "");
    EXPECT_STREQ(GetMessageTextCategory205(16), "r221");
}

const char* PersonName(std::int32_t nPersonId)
{
    static std::string s_name;
    if (nPersonId == 3002) return nullptr; // no record
    s_name = "person" + std::to_string(nPersonId);
    return s_name.c_str();
}

TEST_F(DataMessages, PersonOrMessageName)
{
    EXPECT_STREQ(GetPersonOrMessageName(3001), "") << "no person source yet";
    SetPersonCustomNameSource(PersonName);
    EXPECT_STREQ(GetPersonOrMessageName(3001), "person3001");
    EXPECT_STREQ(GetPersonOrMessageName(3150), "person3150");
    EXPECT_STREQ(GetPersonOrMessageName(3002), "");
    EXPECT_STREQ(GetPersonOrMessageName(2), "r329");
    EXPECT_STREQ(GetPersonOrMessageName(2156), "r2483");
    EXPECT_STREQ(GetPersonOrMessageName(2157), "");
    EXPECT_STREQ(GetPersonOrMessageName(3151), "");
    EXPECT_STREQ(GetPersonOrMessageName(0), "");
    EXPECT_STREQ(GetPersonOrMessageName(6001), "");
}

TEST_F(DataMessages, UnloadedTablesGiveTheEmptyText)
{
    UnloadDataMessages();
    EXPECT_FALSE(GetDataMessageTables().IsLoaded());
    EXPECT_STREQ(GetMessageText(0), "");
    EXPECT_STREQ(GetMessageTextCategory205(16), "");
    EXPECT_STREQ(GetDataMessageTable3Text(7), "");
    EXPECT_STREQ(GetPersonOrMessageName(2), "");
}

Bytes Package(const std::vector<Bytes>& entries)
{
    CPackageWriter writer(0);
    for (const Bytes& entry : entries) writer.Add(entry);
    return writer.Build();
}

TEST(DataMessageTablesLoad, MalformedImagesAreRefused)
{
    const Bytes table = datawriters::BuildTextTable({"a", "b"});
    Bytes notXl = table;
    notXl[0] = 'Y';
    Bytes version18 = table;
    version18[2] = 18;
    const Bytes fourTables = Package({table, table, table, table});
    Bytes outerTooLong = Package({fourTables});
    outerTooLong[8] += 1; // the entry's size runs past the image
    struct SCase {
        const char* pszWhat;
        Bytes image;
    };
    const SCase cases[] = {
        {"empty", {}},
        {"outer package with two entries", Package({fourTables, fourTables})},
        {"outer package without entries", Package({})},
        {"outer entry of no bytes", Package({Bytes{}})},
        {"outer entry past the image", outerTooLong},
        {"inner package with three tables", Package({Package({table, table, table})})},
        {"inner package with five tables", Package({Package({table, table, table, table, table})})},
        {"a table of another format", Package({Package({table, notXl, table, table})})},
        {"a table of another version", Package({Package({table, table, table, version18})})},
    };
    for (const SCase& c : cases) {
        DataMessageTables tables;
        EXPECT_FALSE(tables.LoadFromImage(c.image.data(), c.image.size())) << c.pszWhat;
        EXPECT_FALSE(tables.IsLoaded()) << c.pszWhat;
        EXPECT_STREQ(tables.GetText(1, 0), "") << c.pszWhat;
    }
    DataMessageTables tables;
    const Bytes good = Package({fourTables});
    ASSERT_TRUE(tables.LoadFromImage(good.data(), good.size()));
    EXPECT_STREQ(tables.GetText(2, 1), "b");
    EXPECT_STREQ(tables.GetText(4, 0), "");
}

} // namespace
