#include "engine/framework/FrameworkContext.h"
#include "engine/framework/ParameterValues.h"
#include "engine/framework/ResourceNames.h"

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

// A name record in its stored form: the strings after the offset table.
std::vector<std::uint8_t> NameRecord(std::uint32_t nKey, const std::vector<std::string>& strings)
{
    CBytes record;
    record.U32(0).U32(0).U32(0).U32(nKey).U32(static_cast<std::uint32_t>(strings.size()));
    std::uint32_t nOffset = 20 + 4 * static_cast<std::uint32_t>(strings.size());
    for (const std::string& text : strings) {
        record.U32(nOffset);
        nOffset += static_cast<std::uint32_t>(text.size()) + 1;
    }
    for (const std::string& text : strings) record.Text(text);
    record.SetU32(8, static_cast<std::uint32_t>(record.Bytes().size()));
    return record.Bytes();
}

const ResourceNameRecord* AsRecord(const std::vector<std::uint8_t>& bytes)
{
    return reinterpret_cast<const ResourceNameRecord*>(bytes.data());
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
    const std::vector<std::vector<std::uint8_t>> records = {NameRecord(0x30, {"c"}), NameRecord(0x10, {"a"}),
                                                            NameRecord(0x20, {"b"})};
    NameDatabase database;
    std::vector<std::uint8_t> buffer(GetHashPagedTableSize(database.m_records, 3) + 64);
    InitHashPagedTable(database.m_records, 3, buffer.data(), buffer.size());
    for (std::uint32_t nKey : {0x30u, 0x10u, 0x20u})
        ASSERT_TRUE(AddHashPagedTableKey(database.m_records, nKey));
    BuildHashPagedTableIndex(database.m_records);
    for (const auto& record : records) {
        std::uint32_t nKey = 0;
        std::memcpy(&nKey, record.data() + 12, 4);
        const ResourceNameRecord* pRecord = AsRecord(record);
        std::memcpy(FindPagedValue(database.m_records, nKey), &pRecord, sizeof pRecord);
    }
    const ResourceNameRecord* const* ppRecord = FindNameRecordByKey(&database, 0x20);
    ASSERT_NE(ppRecord, nullptr);
    EXPECT_STREQ(GetNameRecordString(*ppRecord, 0), "b");
    EXPECT_EQ(FindNameRecordByKey(&database, 0x25), nullptr);
    EXPECT_EQ(FindNameRecordByKey(nullptr, 0x20), nullptr);
    const NameDatabase empty;
    EXPECT_EQ(FindNameRecordByKey(&empty, 0x20), nullptr) << "an empty database";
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
