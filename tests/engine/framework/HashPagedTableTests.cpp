#include "engine/framework/HashPagedTable.h"

#include "engine/framework/NameHash.h"
#include "engine/framework/TypeInfo.h"
#include "engine/framework/script/ScriptSupport.h"
#include "engine/platform/context/EngineContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

namespace pelk {
namespace {

// Even keys, so that every odd value lies between keys or beyond them.
std::vector<std::uint32_t> MakeEvenKeys(std::uint32_t nCount, std::uint32_t nSeed)
{
    std::mt19937 random(nSeed);
    std::set<std::uint32_t> keys;
    while (keys.size() < nCount)
        keys.insert((random() & ~1u) | 0x10u); // never 0, never the filler
    std::vector<std::uint32_t> shuffled(keys.begin(), keys.end());
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    return shuffled;
}

struct SBuiltTable {
    HashPagedTable m_table = MakeHashPagedTable(8);
    std::vector<std::uint64_t> m_buffer;
};

void BuildTable(SBuiltTable& built, const std::vector<std::uint32_t>& keys)
{
    const auto nCount = static_cast<std::uint32_t>(keys.size());
    const std::size_t nBytes = GetHashPagedTableSize(built.m_table, nCount);
    built.m_buffer.assign(nBytes / 8 + 1, 0xdddddddddddddddd);
    InitHashPagedTable(built.m_table, nCount, built.m_buffer.data(), nBytes);
    for (const std::uint32_t nKey : keys)
        ASSERT_TRUE(AddHashPagedTableKey(built.m_table, nKey));
    EXPECT_FALSE(AddHashPagedTableKey(built.m_table, 0x42u)) << "the table is full";
    BuildHashPagedTableIndex(built.m_table);
}

TEST(HashPagedTableTest, EveryKeyIsFoundAtItsSortedPositionAndNothingElse)
{
    struct Case {
        std::uint32_t nKeys;
        std::uint32_t nLevels;
        std::uint32_t nTopStride;
    };
    const Case cases[] = {
        {0, 1, 1},      {1, 1, 1},      {15, 1, 1},     {16, 1, 1},     {17, 2, 17},    {18, 2, 17},
        {255, 2, 17},   {256, 2, 17},   {257, 3, 257},  {2048, 3, 257}, {3856, 3, 257}, {3857, 4, 3857},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nKeys);
        const std::vector<std::uint32_t> keys = MakeEvenKeys(c.nKeys, c.nKeys + 1);
        SBuiltTable built;
        BuildTable(built, keys);
        const HashPagedTable& table = built.m_table;
        EXPECT_EQ(table.m_nLevels, c.nLevels);
        EXPECT_EQ(table.m_nTopStride, c.nTopStride);
        EXPECT_EQ(table.m_nCapacity, c.nKeys);

        std::vector<std::uint32_t> sorted = keys;
        std::sort(sorted.begin(), sorted.end());
        for (std::uint32_t i = 0; i < c.nKeys; ++i) {
            ASSERT_EQ(FindIndexByHash(table, sorted[i]), i);
            ASSERT_EQ(LookupImplicitTreeEntry(table, i), sorted[i]);
            ASSERT_EQ(FindIndexByHash(table, sorted[i] + 1), kNoTablePosition) << "between keys";
        }
        EXPECT_EQ(FindIndexByHash(table, 0x1u), kNoTablePosition) << "below every key";
        EXPECT_EQ(FindIndexByHash(table, 0xfffffffeu), kNoTablePosition) << "above every key";
        EXPECT_EQ(FindIndexByHash(table, kTableFillerKey), kNoTablePosition);
        EXPECT_EQ(LookupImplicitTreeEntry(table, c.nKeys), kTableFillerKey);
        EXPECT_EQ(GetPagedValueAt(table, c.nKeys), nullptr);
    }
}

TEST(HashPagedTableTest, SeventeenKeysLeaveOneRealKeyInTheRootPage)
{
    SBuiltTable built;
    BuildTable(built, MakeEvenKeys(17, 3));
    const std::uint32_t* pRoot = built.m_table.m_pKeyPages;
    EXPECT_EQ(pRoot[0], LookupImplicitTreeEntry(built.m_table, 0));
    for (int j = 1; j < 16; ++j)
        EXPECT_EQ(pRoot[j], kTableFillerKey) << j;
    // The first child page holds positions 1 to 16.
    for (std::uint32_t j = 0; j < 16; ++j)
        EXPECT_EQ(pRoot[16 + j], LookupImplicitTreeEntry(built.m_table, 1 + j));
}

TEST(HashPagedTableTest, SizesAndValueSlots)
{
    HashPagedTable pointers = MakeHashPagedTable(8);
    EXPECT_EQ(pointers.m_nFanOut, 16u);
    EXPECT_EQ(pointers.m_nValuesPerPage, 8u);
    EXPECT_EQ(GetHashPagedTableSize(pointers, 2048), 31808u); // 241 key pages, 256 value pages
    EXPECT_EQ(MakeHashPagedTable(16).m_nValuesPerPage, 4u);
    EXPECT_EQ(MakeHashPagedTable(4).m_nValuesPerPage, 16u);

    // Values stored by key come back by key, each in its own slot.
    const std::vector<std::uint32_t> keys = MakeEvenKeys(100, 9);
    SBuiltTable built;
    BuildTable(built, keys);
    for (const std::uint32_t nKey : keys)
        *static_cast<std::uint64_t*>(FindPagedValue(built.m_table, nKey)) = nKey * 3ull;
    for (const std::uint32_t nKey : keys)
        EXPECT_EQ(*static_cast<std::uint64_t*>(FindPagedValue(built.m_table, nKey)), nKey * 3ull);
    EXPECT_EQ(FindPagedValue(built.m_table, keys[0] + 1), nullptr);
    EXPECT_EQ(static_cast<std::uint8_t*>(GetPagedValueAt(built.m_table, 9)) -
                  static_cast<std::uint8_t*>(GetPagedValueAt(built.m_table, 0)),
              64 + 8);
}

TEST(HashPagedTableTest, RadixSortMatchesAComparisonSortAndBuildsSortWithoutScratch)
{
    std::mt19937 random(5);
    std::vector<std::uint32_t> keys(1000);
    for (std::uint32_t& nKey : keys)
        nKey = random() % 3 == 0 ? (random() & 0xff) : random(); // duplicates and high bits
    std::vector<std::uint32_t> expected = keys;
    std::sort(expected.begin(), expected.end());
    std::vector<std::uint32_t> scratch(keys.size());
    RadixSortKeysWithBuffer(keys.data(), static_cast<std::uint32_t>(keys.size()), scratch.data());
    EXPECT_EQ(keys, expected);

    // Without an engine context there is no shared memory: the radix sort
    // refuses, and a table build still ends sorted and searchable.
    if (vexa::GetEngineContext() == nullptr) {
        std::vector<std::uint32_t> unsorted = {5, 3, 9};
        EXPECT_FALSE(RadixSortKeys(unsorted.data(), 3));
        EXPECT_EQ(unsorted, (std::vector<std::uint32_t>{5, 3, 9}));
    }
    SBuiltTable built;
    BuildTable(built, {90, 10, 50, 30, 70});
    EXPECT_EQ(FindIndexByHash(built.m_table, 10), 0u);
    EXPECT_EQ(FindIndexByHash(built.m_table, 90), 4u);
}

TEST(FindEntryByKeyTest, ScansBelowFiveKeysAndProbesTheMiddleFromFive)
{
    ParameterDescriptor descriptors[7];
    ParameterDescriptor* pointers[7];
    for (int i = 0; i < 7; ++i)
        pointers[i] = &descriptors[i];
    // A repeated key shows which search ran: the scan finds the first, the
    // binary search the middle.
    std::uint32_t fourKeys[] = {7, 8, 7, 9};
    EXPECT_EQ(FindEntryByKey(PropertyTable{pointers, fourKeys, 4}, 7), &pointers[0]);
    std::uint32_t fiveKeys[] = {7, 7, 7, 8, 9};
    EXPECT_EQ(FindEntryByKey(PropertyTable{pointers, fiveKeys, 5}, 7), &pointers[2]);

    std::uint32_t sevenKeys[] = {1, 4, 0x80000000u, 0x80000001u, 0x90000000u, 0xa0000000u, 0xfffffff0u};
    const PropertyTable table{pointers, sevenKeys, 7};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(FindEntryByKey(table, sevenKeys[i]), &pointers[i]) << i;
    for (const std::uint32_t nMiss : {0u, 2u, 0x7fffffffu, 0x95000000u, 0xffffffffu})
        EXPECT_EQ(FindEntryByKey(table, nMiss), nullptr) << nMiss;
    EXPECT_EQ(FindEntryByKey(PropertyTable{pointers, sevenKeys, 0}, 1), nullptr);
}

TEST(NameHashTest, FrameworkPathsHashToTheirKeys)
{
    static_assert(ComputeNameHash("TypeInfo") == kRootTypeHash);
    struct Case {
        const char* pszText;
        std::uint32_t nHash;
    };
    const Case cases[] = {
        {"", 0x00000000u},
        {"TID", 0x00200571u},
        {"TypeInfo", 0xeaa73d68u},
        {"TypeInfo::Object", 0x6eddb107u},
        {"TypeInfo::Object::Folder", 0x63026395u},
        {"TypeInfo::Object::Empty", 0xf1fbffbau},
        {"TypeInfo::Object::System::TaskGraph", 0xaf57014du},
        {"TypeInfo::Object::System::SceneDatabase", 0x1dc64b2fu},
        {"TypeInfo::Resource::System::ObjectDatabaseFile", 0x20a6a0bbu},
        {"Flag", 0x05d92accu},
        {"ObjectNameHashArray", 0xe21ff09fu},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComputeNameHash(c.pszText), c.nHash) << c.pszText;
    EXPECT_EQ(HashStringCombine32(""), 0u);
    EXPECT_EQ(HashStringCombine32("abc"), 0xfb515711u);
}

} // namespace
} // namespace pelk
