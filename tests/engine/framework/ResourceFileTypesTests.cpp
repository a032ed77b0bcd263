#include "engine/framework/ResourceFileTypes.h"

#include "engine/framework/FrameworkContext.h"
#include "engine/framework/FrameworkStreams.h"
#include "engine/framework/NameHash.h"
#include "engine/framework/ParameterValues.h"
#include "engine/platform/memory/MallocMemoryAllocator.h"
#include "engine/platform/streams/MemoryStream.h"
#include "tests/support/ByteBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace pelk {
namespace {

TEST(CsvReaderTest, RowsCountEveryLineAndColumnsOnlyLinesEndedByALineFeed)
{
    struct Case {
        const char* m_pszText;
        std::uint32_t m_nRows;
        std::uint32_t m_nColumns;
    };
    const Case cases[] = {
        {"a,b\nc\n", 3, 2},  // the empty line after the last line feed counts
        {"a,b,c", 1, 0},     // a last line without a line feed adds no columns
        {"x\ny,z", 2, 1},
        {"", 1, 0},
        {"a,b,c\r\nd\r\n", 3, 3}, // carriage returns are text
    };
    for (const Case& c : cases) {
        CsvReader reader;
        reader.Init(c.m_pszText);
        EXPECT_EQ(reader.m_nRows, c.m_nRows) << c.m_pszText;
        EXPECT_EQ(reader.m_nColumns, c.m_nColumns) << c.m_pszText;
        EXPECT_EQ(reader.m_pszText, c.m_pszText);
    }
}

TEST(CsvCursorTest, TheCursorReportsEveryFieldWithItsRowAndColumnThenStops)
{
    using Field = std::tuple<std::uint32_t, std::uint32_t, std::string>;
    struct Case {
        const char* m_pszText;
        std::vector<Field> m_fields;
    };
    const Case cases[] = {
        {"a,,b", {{0, 0, "a"}, {0, 1, ""}, {0, 2, "b"}}},
        {"a,b\nc\n", {{0, 0, "a"}, {0, 1, "b"}, {1, 0, "c"}}}, // no empty field after the last line feed
        {"x\r\ny", {{0, 0, "x"}, {1, 0, "y"}}},                // the carriage return is stepped over
        {"one", {{0, 0, "one"}}},
        {"\nz", {{0, 0, ""}, {1, 0, "z"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pszText);
        CsvReader reader;
        reader.Init(c.m_pszText);
        CsvCursor cursor;
        cursor.Begin(&reader);
        std::vector<Field> seen;
        do {
            seen.emplace_back(cursor.m_nRow, cursor.m_nColumn, std::string(cursor.m_pField, cursor.m_nLength));
        } while (cursor.Next());
        EXPECT_EQ(seen, c.m_fields);
        EXPECT_EQ(cursor.m_pField, nullptr);
        EXPECT_FALSE(cursor.Next()) << "stays at the end";
    }
    CsvReader empty;
    empty.Init(nullptr);
    CsvCursor cursor;
    EXPECT_EQ(cursor.Begin(&empty)->m_pField, nullptr);
    EXPECT_FALSE(cursor.Next());
    cursor.m_nRow = 4;
    cursor.Clear();
    EXPECT_EQ(cursor.m_nRow, 0u);
}

// A context whose general allocator the create slots use, and creation
// streams over payloads in memory.
class ResourceFileTypeTest : public ::testing::Test {
protected:
    ResourceFileTypeTest() : m_context(nullptr)
    {
        m_allocator.Init(1 << 20, 4);
        m_context.SetAllocators(&m_allocator, &m_allocator, nullptr, nullptr);
    }
    void* Create(IResourceTypeInfo& type, const std::string& payload, std::uint64_t nCreationWord)
    {
        vexa::CMemoryInputStream memory;
        memory.Open(payload.data(), 0, payload.size());
        EntryCreationStream creation(&m_context, &memory, 0, 0, nCreationWord);
        CreationParameterList params;
        return type.CreateInstance(&m_holder, &creation, &params);
    }

    vexa::CMallocMemoryAllocator m_allocator;
    CFrameworkContext m_context;
    CFrameworkContext* m_holder = &m_context;
};

TEST_F(ResourceFileTypeTest, BinaryAndCsvFilesKeepExactlyTheirPayloadAndRefuseAShortOne)
{
    auto* pBinary = static_cast<BinaryFileData*>(Create(BinaryFileTypeInfo(), std::string("ab\0cd", 5), 5));
    ASSERT_NE(pBinary, nullptr);
    EXPECT_EQ(pBinary->m_nSize, 5u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(pBinary->m_pBytes), 5), std::string("ab\0cd", 5));
    EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(pBinary + 1), pBinary->m_pBytes) << "one block";
    BinaryFileTypeInfo().DestroyInstance(&m_holder, pBinary);

    auto* pCsv = static_cast<CsvReader*>(Create(CsvFileTypeInfo(), "a,b\nc,d,e,f", 5));
    ASSERT_NE(pCsv, nullptr);
    EXPECT_STREQ(pCsv->m_pszText, "a,b\nc") << "the creation word bounds the text";
    EXPECT_EQ(pCsv->m_nRows, 2u);
    EXPECT_EQ(pCsv->m_nColumns, 2u);
    CsvFileTypeInfo().DestroyInstance(&m_holder, pCsv);

    EXPECT_EQ(Create(BinaryFileTypeInfo(), "abcde", 6), nullptr) << "payload shorter than its creation word";
    EXPECT_EQ(Create(CsvFileTypeInfo(), "abcde", 6), nullptr);
    EXPECT_EQ(m_allocator.GetUsedSize(), 0) << "a refused create keeps nothing";
    CsvFileTypeInfo().DestroyInstance(&m_holder, nullptr);
}

TEST(ResourceFileTypeInfoTest, TypeHashesAreTheNameHashesOfTheirPaths)
{
    struct Case {
        CResourceFileTypeInfo* m_pInfo;
        const char* m_pszName;
        const char* m_pszPath;
    };
    const Case cases[] = {
        {&BinaryFileTypeInfo(), "BinaryFile", "TypeInfo::Resource::General::BinaryFile"},
        {&CsvFileTypeInfo(), "CSVFile", "TypeInfo::Resource::General::CSVFile"},
    };
    for (const Case& c : cases) {
        std::string name;
        EXPECT_EQ(c.m_pInfo->GetTypeName(name), c.m_pszName);
        EXPECT_EQ(c.m_pInfo->GetTypeHash(), ComputeNameHash(c.m_pszPath));
        EXPECT_EQ(c.m_pInfo->GetBaseTypeHash(0), ComputeNameHash("TypeInfo::Resource::General"));
        EXPECT_EQ(c.m_pInfo->GetBaseTypeHash(1), 0u);
        EXPECT_EQ(c.m_pInfo->GetBaseTypeCount(), 1u);
        EXPECT_FALSE(c.m_pInfo->QueryTypeFlag());
    }
}

TEST(ResourceFileHeaderTest, ALongerHeaderIsSkippedAndShortHeadersFail)
{
    struct Case {
        std::uint32_t m_nHeaderSize;
        std::size_t m_nBytes;
        bool m_bRead;
    };
    const Case cases[] = {{24, 28, true}, {32, 36, true}, {40, 36, false}, {24, 20, false}};
    for (const Case& c : cases) {
        testsupport::CByteBuilder bytes;
        bytes.U32(0x504e525fu).U32(0x30303030u).U32(c.m_nHeaderSize).U32(10).U32(7).U32(99);
        while (bytes.Size() < c.m_nBytes) bytes.U8(static_cast<std::uint8_t>(bytes.Size()));
        std::vector<std::uint8_t> data = bytes.Take();
        data.resize(c.m_nBytes);
        vexa::CMemoryInputStream stream;
        stream.Open(data.data(), 0, data.size());
        std::uint32_t header[6] = {};
        EXPECT_EQ(ReadResourceFileHeader(header, stream), c.m_bRead) << c.m_nHeaderSize;
        if (!c.m_bRead) continue;
        EXPECT_EQ(header[0], 0x504e525fu);
        EXPECT_EQ(header[4], 7u);
        EXPECT_EQ(header[5], 99u);
        EXPECT_EQ(stream.GetPosition(), c.m_nHeaderSize) << "the next read starts after the whole header";
    }
}

} // namespace
} // namespace pelk
