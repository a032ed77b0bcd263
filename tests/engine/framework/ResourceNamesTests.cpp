#include "engine/framework/ResourceNames.h"

#include "engine/framework/FrameworkContext.h"
#include "engine/framework/ParameterValues.h"
#include "engine/framework/ResourceTable.h"
#include "engine/platform/memory/MallocMemoryAllocator.h"
#include "tests/support/NameDatabaseImage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace pelk {
namespace {

class CBytes {
public:
    CBytes& U32(std::uint32_t n)
    {
        for (int i = 0; i < 4; ++i) m_bytes.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
        return *this;
    }
    CBytes& Text(const std::string& text)
    {
        m_bytes.insert(m_bytes.end(), text.begin(), text.end());
        m_bytes.push_back(0);
        return *this;
    }
    CBytes& Raw(const void* p, std::size_t n)
    {
        m_bytes.insert(m_bytes.end(), static_cast<const std::uint8_t*>(p),
                       static_cast<const std::uint8_t*>(p) + n);
        return *this;
    }
    void SetU32(std::size_t nAt, std::uint32_t n)
    {
        for (int i = 0; i < 4; ++i) m_bytes[nAt + i] = static_cast<std::uint8_t>(n >> (8 * i));
    }
    std::vector<std::uint8_t>& Bytes() { return m_bytes; }

private:
    std::vector<std::uint8_t> m_bytes;
};

using testsupport::SNameDatabaseImage;

std::vector<std::uint8_t> NameRecord(std::uint32_t nKey, const std::vector<std::string>& strings)
{
    return testsupport::WriteNameRecord(nKey, strings);
}

const ResourceNameRecord* AsRecord(const std::vector<std::uint8_t>& bytes)
{
    return testsupport::AsNameRecord(bytes);
}

TEST(ResourceNames, RecordStringsAreReadOnlyWhereTheRecordHoldsThem)
{
    const std::vector<std::uint8_t> record = NameRecord(0x55, {"Lamp", "", "Colour", "Radius"});
    struct Case {
        std::uint32_t nIndex;
        const char* pszExpected;
    };
    const Case cases[] = {{0, "Lamp"}, {1, ""}, {2, "Colour"}, {3, "Radius"}, {4, nullptr}};
    for (const Case& c : cases) {
        const char* psz = GetNameRecordString(AsRecord(record), c.nIndex);
        if (c.pszExpected)
            EXPECT_STREQ(psz, c.pszExpected) << c.nIndex;
        else
            EXPECT_EQ(psz, nullptr) << c.nIndex;
    }
    EXPECT_EQ(GetNameRecordString(nullptr, 0), nullptr);

    std::vector<std::uint8_t> unterminated = NameRecord(0x55, {"Lamp"});
    unterminated.back() = 'X';
    EXPECT_EQ(GetNameRecordString(AsRecord(unterminated), 0), nullptr)
        << "a string must end inside the record";
    std::vector<std::uint8_t> overCounted = NameRecord(0x55, {"A"});
    overCounted[16] = 200;
    EXPECT_EQ(GetNameRecordStringCount(AsRecord(overCounted)), 1u) << "no more strings than offsets fit";
}

TEST(ResourceNames, ADatabaseFindsRecordsByResourceKey)
{
    const SNameDatabaseImage names({NameRecord(0x30, {"c"}), NameRecord(0x10, {"a"}), NameRecord(0x20, {"b"})});
    const NameDatabase& database = names.m_database;
    const ResourceNameRecord* const* ppRecord = FindNameRecordByKey(&database, 0x20);
    ASSERT_NE(ppRecord, nullptr);
    EXPECT_STREQ(GetNameRecordString(*ppRecord, 0), "b");
    EXPECT_EQ(FindNameRecordByKey(&database, 0x25), nullptr);
    EXPECT_EQ(FindNameRecordByKey(nullptr, 0x20), nullptr);
    const NameDatabase empty;
    EXPECT_EQ(FindNameRecordByKey(&empty, 0x20), nullptr) << "an empty database";
}

TEST(ResourceNames, AResourceIsNamedByItsPackagesNameDatabaseOnceThatIsLoaded)
{
    vexa::CMallocMemoryAllocator allocator;
    allocator.Init(1 << 20, 4);
    CFrameworkContext context(nullptr);
    context.SetAllocators(&allocator, &allocator, nullptr, nullptr);
    ResourceTable& table = context.Resources();
    // 0x10 and 0x30 lie in package 1, whose names are in 0xdb; 0x20 in
    // package 0, which has no name database; 0x40 claims a package beyond
    // the table's two.
    const std::uint32_t keys[] = {0x10, 0x20, 0x30, 0x40, 0xdb};
    const std::uint32_t packages[] = {0x01000000u, 0, 0x01000000u, 0x05000000u, 0x01000000u};
    ASSERT_TRUE(BuildResourceTableSlots(table, &context, keys, nullptr, packages, 5));
    ResourcePackageRecord records[2];
    records[1].m_nNameDatabaseKey = 0xdb;
    table.m_pPackageRecords = records;
    table.m_nStateWord = 2;
    SNameDatabaseImage names({NameRecord(0x10, {"Lamp"}), NameRecord(0x20, {"Other"})});
    ResourceSlot* pDatabaseSlot = FindResourceSlot(table, 0xdb);

    EXPECT_EQ(GetResourceName(FindResourceSlot(table, 0x10), &context), nullptr)
        << "the database is not loaded";
    AddResourceReference(pDatabaseSlot, &context);
    pDatabaseSlot->m_pData = &names.m_database;
    struct Case {
        std::uint32_t nKey;
        const char* pszName;
    };
    const Case cases[] = {{0x10, "Lamp"}, {0x20, nullptr}, {0x30, nullptr}, {0x40, nullptr}};
    for (const Case& c : cases) {
        const char* pszName = GetResourceName(FindResourceSlot(table, c.nKey), &context);
        if (c.pszName)
            EXPECT_STREQ(pszName, c.pszName);
        else
            EXPECT_EQ(pszName, nullptr) << std::hex << c.nKey;
    }
    EXPECT_EQ(FindResourceNameRecord(FindResourceSlot(table, 0x10), &context), AsRecord(names.m_records[0]));
    ReleaseResourceReference(pDatabaseSlot, &context);
    table.m_pPackageRecords = nullptr;
}

// A graph node record: header, successors, parameter records and values.
std::vector<std::uint8_t> NodeRecord(std::uint32_t nTypeHash, std::vector<std::uint32_t> successors)
{
    CBytes record;
    record.U32(0).U32(0).U32(0).U32(0xabc).U32(nTypeHash).U32(0).U32(2).U32(
        static_cast<std::uint32_t>(successors.size()));
    for (const std::uint32_t n : successors) record.U32(n);
    record.U32(kValueUInt32).U32(1).U32(0x1001);
    record.U32(kValueFloat).U32(2).U32(0x1002);
    const float values[2] = {1.5f, -2.0f};
    record.U32(77).Raw(values, sizeof values);
    record.SetU32(8, static_cast<std::uint32_t>(record.Bytes().size()));
    return record.Bytes();
}

TEST(ResourceNames, ANodeRecordBecomesAParameterListNamedByItsNameRecord)
{
    CFrameworkContext context(nullptr);
    const std::vector<std::uint8_t> record = NodeRecord(0x9999, {4, 7, 9});
    const std::vector<std::uint8_t> names = NameRecord(0xabc, {"Node", "", "Count"});
    CreationParameter entries[4];
    CreationParameterList list;
    ASSERT_TRUE(BuildObjectParameterList(record.data(), &context, entries, 4, AsRecord(names), list));
    ASSERT_EQ(list.m_nCount, 2u);
    EXPECT_EQ(list.m_pEntries, entries);
    EXPECT_EQ(entries[0].m_nFlags, 0x05000001u);
    EXPECT_EQ(entries[0].m_nNameHash, 0x1001u);
    EXPECT_STREQ(entries[0].m_pszName, "Count");
    EXPECT_EQ(entries[0].m_pszDescription, nullptr) << "no registered type describes it";
    std::uint32_t nValue = 0;
    std::memcpy(&nValue, entries[0].m_pValue, 4);
    EXPECT_EQ(nValue, 77u);
    EXPECT_EQ(entries[1].m_nFlags, 0x08000002u);
    EXPECT_EQ(entries[1].m_pszName, nullptr) << "the name record holds no fourth string";
    float floats[2];
    std::memcpy(floats, entries[1].m_pValue, 8);
    EXPECT_EQ(floats[1], -2.0f);

    ASSERT_TRUE(BuildObjectParameterList(record.data(), &context, entries, 4, nullptr, list));
    EXPECT_EQ(entries[0].m_pszName, nullptr);
}

TEST(ResourceNames, ANodeRecordWhoseCountsExceedItsSizeIsRefused)
{
    CFrameworkContext context(nullptr);
    struct Case {
        const char* pszWhat;
        std::size_t nAt;
        std::uint32_t nValue;
        std::uint32_t nCapacity;
    };
    const std::vector<std::uint8_t> good = NodeRecord(0x9999, {1});
    const auto nSize = static_cast<std::uint32_t>(good.size());
    const Case cases[] = {
        {"a size below the header", 8, 0x1f, 4},
        {"successors past the size", 0x1c, 0x40000000u, 4},
        {"values past the size", 8, nSize - 1, 4},
        {"more parameters than room", 0, 0, 1},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> record = good;
        if (c.nAt != 0) std::memcpy(record.data() + c.nAt, &c.nValue, 4);
        CreationParameter entries[4];
        CreationParameterList list{7, entries};
        EXPECT_FALSE(BuildObjectParameterList(record.data(), &context, entries, c.nCapacity, nullptr, list))
            << c.pszWhat;
        EXPECT_EQ(list.m_nCount, 0u) << c.pszWhat;
    }
}

} // namespace
} // namespace pelk
