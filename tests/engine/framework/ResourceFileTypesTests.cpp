#include "engine/framework/ResourceFileTypes.h"

#include "engine/framework/FrameworkContext.h"
#include "engine/framework/FrameworkStreams.h"
#include "engine/framework/NameHash.h"
#include "engine/framework/ParameterValues.h"
#include "engine/framework/ResourceNames.h"
#include "engine/platform/memory/MallocMemoryAllocator.h"
#include "engine/platform/streams/MemoryStream.h"
#include "engine/platform/files/FileService.h"
#include "tests/support/ByteBuilder.h"
#include "tests/support/CountingAllocator.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// A name record: two carried words, size, key, string count, offsets, then
// the strings.
std::vector<std::uint8_t> NameRecord(std::uint32_t nKey, const std::vector<std::string>& strings)
{
    testsupport::CByteBuilder record;
    std::uint32_t nOffset = 20 + 4 * static_cast<std::uint32_t>(strings.size());
    std::uint32_t nSize = nOffset;
    for (const std::string& text : strings) nSize += static_cast<std::uint32_t>(text.size()) + 1;
    record.U32(0xaaaa).U32(0xbbbb).U32(nSize).U32(nKey).U32(static_cast<std::uint32_t>(strings.size()));
    for (const std::string& text : strings) {
        record.U32(nOffset);
        nOffset += static_cast<std::uint32_t>(text.size()) + 1;
    }
    for (const std::string& text : strings) record.CString(text);
    return record.Take();
}

// The file: 24-byte header, then the records on 4-byte boundaries.
std::string NameDatabaseFile(const std::vector<std::vector<std::uint8_t>>& records, std::uint32_t nFormat = 10)
{
    testsupport::CByteBuilder body;
    for (const auto& record : records) {
        body.Bytes(record);
        body.Fill(0, (4 - body.Size() % 4) % 4);
    }
    testsupport::CByteBuilder file;
    file.U32(kNameDatabaseMagic).U32(0x30303030u).U32(24).U32(nFormat);
    file.U32(static_cast<std::uint32_t>(records.size())).U32(static_cast<std::uint32_t>(24 + body.Size()));
    file.Bytes(body.Data());
    const std::vector<std::uint8_t>& bytes = file.Data();
    return std::string(bytes.begin(), bytes.end());
}

TEST_F(ResourceFileTypeTest, ANameDatabaseFindsEveryRecordByKeyAndRefusesWhatDoesNotFit)
{
    const std::string good = NameDatabaseFile({NameRecord(0x30, {"Lamp", "", "Colour"}), NameRecord(0x10, {"Door"}),
                                               NameRecord(0x20, {"Odd size!"})});
    auto* pDatabase = static_cast<NameDatabase*>(Create(NameDatabaseFileTypeInfo(), good, good.size()));
    ASSERT_NE(pDatabase, nullptr);
    EXPECT_EQ(pDatabase->m_anHeader[4], 3u);
    struct Case {
        std::uint32_t m_nKey;
        std::uint32_t m_nString;
        const char* m_pszText;
    };
    const Case cases[] = {{0x30, 0, "Lamp"}, {0x30, 2, "Colour"}, {0x10, 0, "Door"}, {0x20, 0, "Odd size!"}};
    for (const Case& c : cases) {
        const ResourceNameRecord* const* ppRecord = FindNameRecordByKey(pDatabase, c.m_nKey);
        ASSERT_NE(ppRecord, nullptr) << c.m_nKey;
        EXPECT_STREQ(GetNameRecordString(*ppRecord, c.m_nString), c.m_pszText);
    }
    EXPECT_EQ(FindNameRecordByKey(pDatabase, 0x40), nullptr);
    NameDatabaseFileTypeInfo().DestroyInstance(&m_holder, pDatabase);

    std::string overrun = NameDatabaseFile({NameRecord(0x10, {"Door"})});
    overrun[24 + 8] = 100; // a record size past the file
    std::string format9 = NameDatabaseFile({NameRecord(0x10, {"Door"})}, 9);
    std::string shortFile = good.substr(0, good.size() - 4);
    const std::string refused[] = {overrun, format9, shortFile};
    for (const std::string& file : refused) EXPECT_EQ(Create(NameDatabaseFileTypeInfo(), file, file.size()), nullptr);
    EXPECT_EQ(m_allocator.GetUsedSize(), 0);

    // A record count the file's bytes cannot hold asks for no memory at all.
    std::string tooMany = NameDatabaseFile({NameRecord(0x10, {"Door"})});
    tooMany[16] = 0;
    tooMany[17] = 0;
    tooMany[18] = 0x10; // 1M records
    testsupport::CCountingAllocator counting;
    m_context.SetAllocators(&counting, &counting, nullptr, nullptr);
    EXPECT_EQ(Create(NameDatabaseFileTypeInfo(), tooMany, tooMany.size()), nullptr);
    EXPECT_EQ(counting.GetRequests(), 0);
    m_context.SetAllocators(&m_allocator, &m_allocator, nullptr, nullptr);

    m_context.ModeWord() |= kContextModeSkipDatabaseHeaderCheck;
    void* pUnchecked = Create(NameDatabaseFileTypeInfo(), format9, format9.size());
    EXPECT_NE(pUnchecked, nullptr) << "headers unchecked";
    NameDatabaseFileTypeInfo().DestroyInstance(&m_holder, pUnchecked);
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
        {&NameDatabaseFileTypeInfo(), "NameDatabaseFile", "TypeInfo::Resource::System::NameDatabaseFile"},
    };
    for (const Case& c : cases) {
        std::string name;
        EXPECT_EQ(c.m_pInfo->GetTypeName(name), c.m_pszName);
        EXPECT_EQ(c.m_pInfo->GetTypeHash(), ComputeNameHash(c.m_pszPath));
        const std::string path = c.m_pszPath;
        EXPECT_EQ(c.m_pInfo->GetBaseTypeHash(0), ComputeNameHash(path.substr(0, path.rfind("::"))));
        EXPECT_EQ(c.m_pInfo->GetBaseTypeHash(1), 0u);
        EXPECT_EQ(c.m_pInfo->GetBaseTypeCount(), 1u);
        EXPECT_FALSE(c.m_pInfo->QueryTypeFlag());
    }
}

// Every form of the header reader: the 24-byte and 32-byte stream forms and
// the form on an open file. Each reads its words and leaves the reader after
// the whole header, however long the header says it is.
TEST(ResourceFileHeaderTest, EveryFormSkipsALongerHeaderAndFailsOnShortOnes)
{
    testsupport::CTempFolder folder;
    testsupport::CEngineFixture engine{folder.Path()};
    ASSERT_TRUE(engine.IsReady());
    vexa::FileService& service = *engine.GetFileService();
    struct Case {
        std::uint32_t m_nHeaderSize;
        std::size_t m_nBytes;
        bool m_bRead24; // the 24-byte forms
        bool m_bRead32; // the 32-byte form
    };
    const Case cases[] = {
        {24, 32, true, true},    // the 32-byte form reads 32 bytes whatever the size word says
        {32, 36, true, true},
        {40, 44, true, true},    // 16 and 8 bytes skipped
        {40, 36, false, false},  // the header claims more than there is
        {24, 20, false, false},  // not even 24 bytes
        {24, 30, true, false},   // 24 bytes, not 32
        {12, 40, true, true},    // a size word below the form: nothing to skip
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.m_nHeaderSize << " in " << c.m_nBytes << " bytes");
        testsupport::CByteBuilder bytes;
        bytes.U32(0x504e525fu).U32(0x30303030u).U32(c.m_nHeaderSize).U32(10).U32(7).U32(99).U32(0x66).U32(0x77);
        while (bytes.Size() < c.m_nBytes) bytes.U8(static_cast<std::uint8_t>(bytes.Size()));
        std::vector<std::uint8_t> data = bytes.Take();
        data.resize(c.m_nBytes);
        const std::uint64_t nAfter24 = std::max<std::uint64_t>(c.m_nHeaderSize, 24);
        const std::uint64_t nAfter32 = std::max<std::uint64_t>(c.m_nHeaderSize, 32);

        vexa::CMemoryInputStream stream;
        stream.Open(data.data(), 0, data.size());
        std::uint32_t header[6] = {};
        EXPECT_EQ(ReadResourceFileHeader(header, stream), c.m_bRead24);
        if (c.m_bRead24) {
            EXPECT_EQ(header[0], 0x504e525fu);
            EXPECT_EQ(header[4], 7u);
            EXPECT_EQ(header[5], 99u);
            EXPECT_EQ(stream.GetPosition(), nAfter24) << "the next read starts after the whole header";
        }

        stream.Open(data.data(), 0, data.size());
        std::uint32_t header32[8] = {};
        EXPECT_EQ(ReadResourceFileHeader(header32, stream), c.m_bRead32);
        if (c.m_bRead32) {
            EXPECT_EQ(header32[5], 99u);
            EXPECT_EQ(header32[6], 0x66u);
            EXPECT_EQ(header32[7], 0x77u);
            EXPECT_EQ(stream.GetPosition(), nAfter32);
        }

        folder.WriteFile("h.bin", std::vector<unsigned char>(data.begin(), data.end()));
        vexa::FileHandle nFile = 0;
        ASSERT_EQ(service.Open("h.bin", 1, vexa::kFileDefaultPriority, &nFile, nullptr, false), 0);
        // The file form starts at the beginning wherever the file stands.
        ASSERT_EQ(service.Seek(nFile, 3, 0, nullptr, false), 0);
        std::uint32_t fileHeader[6] = {};
        EXPECT_EQ(ReadResourceFileHeader(fileHeader, service, nFile), c.m_bRead24);
        if (c.m_bRead24) {
            EXPECT_EQ(fileHeader[2], c.m_nHeaderSize);
            EXPECT_EQ(fileHeader[5], 99u);
            EXPECT_EQ(service.Tell(nFile), nAfter24);
        }
        service.Close(&nFile, false);
    }
}

TEST(RecordIndexTest, RecordsAreIndexedInOrderAtTheirAlignedSizesAndOverrunsAreRefused)
{
    // Three records of sizes 13, 12 and 16: the second starts at 16.
    testsupport::CByteBuilder records;
    records.U32(1).U32(0).U32(13).U8(0xaa).Fill(0, 3);
    records.U32(2).U32(0).U32(12);
    records.U32(3).U32(0).U32(16).U32(0);
    const std::vector<std::uint8_t> bytes = records.Take();
    const std::uint32_t header[8] = {0x1234, 0x30303030u, 32, 10, 3, 0, 0, 0};
    RecordIndexItem items[3];
    RecordIndex index;
    ASSERT_EQ(BuildRecordIndex(index, header, items, bytes.data(), bytes.size()), &index);
    const std::size_t offsets[] = {0, 16, 28};
    for (std::uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(items[i].m_pRecord, bytes.data() + offsets[i]) << i;
        EXPECT_EQ(items[i].m_nNumber, i);
    }
    EXPECT_EQ(index.m_anHeader[4], 3u);
    ClearRecordIndex(index);
    EXPECT_EQ(index.m_pItems, nullptr);
    EXPECT_EQ(items[1].m_pRecord, nullptr);

    EXPECT_EQ(BuildRecordIndex(index, header, items, bytes.data(), bytes.size() - 4), nullptr)
        << "the last record reaches past the bytes";
    EXPECT_EQ(index.m_pItems, nullptr);
    const std::uint32_t tooMany[8] = {0x1234, 0x30303030u, 32, 10, 4, 0, 0, 0};
    RecordIndexItem four[4];
    EXPECT_EQ(BuildRecordIndex(index, tooMany, four, bytes.data(), bytes.size()), nullptr);
}

} // namespace
} // namespace pelk
