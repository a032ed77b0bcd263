#include "engine/framework/ParameterValues.h"

#include "engine/framework/FrameworkMemory.h"
#include "engine/framework/TypeInfo.h"
#include "engine/framework/script/ScriptSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace pelk {
namespace {

// A type that declares the properties it is given.
class CPropertyType final : public ITypeInfo {
public:
    explicit CPropertyType(std::vector<PropertyDescriptor> properties) : m_properties(std::move(properties)) {}
    std::uint32_t EnumerateProperties(PropertyDescriptor* pOut, std::uint32_t nCount, std::uint32_t nFirst) override
    {
        std::uint32_t n = 0;
        for (; n < nCount && nFirst + n < m_properties.size(); ++n)
            pOut[n] = m_properties[nFirst + n];
        return n;
    }
    std::string& GetTypeName(std::string& out) override { return out = "Props"; }
    std::uint32_t GetTypeHash() override { return 0x77u; }
    std::uint32_t GetBaseTypeCount() override { return 1; }
    std::uint32_t GetBaseTypeHash(std::uint32_t) override { return 0xeaa73d68u; }

private:
    std::vector<PropertyDescriptor> m_properties;
};

TEST(ValueTypeTest, TableColumnsByCode)
{
    struct Case {
        std::uint32_t nType, nSize, nAlignment, nComponents, nScriptKind;
    };
    const Case cases[] = {
        {kValueInt8, 1, 1, 1, 2},    {kValueUInt16, 2, 2, 1, 2},   {kValueInt32, 4, 4, 1, 2},
        {kValueUInt32, 4, 4, 1, 0},  {kValueUInt64, 8, 8, 1, 0},   {kValueFloat, 4, 4, 1, 3},
        {kValueDouble, 8, 8, 1, 0},  {kValueFloat4, 16, 16, 4, 0}, {kValueMatrix44, 64, 16, 16, 0},
        {kValueFloat2, 8, 4, 2, 0},  {kValueFloat3, 12, 4, 3, 0},  {kValueNone, 0, 0, 0, 0},
        {15, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const std::uint32_t nFlags = MakeValueFlags(c.nType, 3);
        EXPECT_EQ(GetParameterValueSize(nFlags), c.nSize) << c.nType;
        EXPECT_EQ(GetParameterValueAlignment(nFlags), c.nAlignment) << c.nType;
        EXPECT_EQ(GetParameterComponentCount(nFlags), c.nComponents) << c.nType;
        EXPECT_EQ(GetParameterScriptKind(nFlags), c.nScriptKind) << c.nType;
        EXPECT_EQ(GetParameterValueBytes(nFlags), 3u * c.nSize) << c.nType;
    }
    EXPECT_EQ(MakeValueFlags(kValueNone, 0), kEmptyDescriptorFlags);
}

TEST(CreationParameterTest, FindMatchesTheTypeWhileReadMatchesTheWholeFlagsWord)
{
    const std::uint32_t nHash = 0xe21ff09fu;
    const std::array<std::uint32_t, 3> three = {11, 22, 33};
    const std::array<std::uint32_t, 2> two = {44, 55};
    const float fScale = 2.5f;
    const CreationParameter entries[] = {
        {MakeValueFlags(kValueFloat, 1), nHash, nullptr, nullptr, &fScale},
        {MakeValueFlags(kValueUInt32, 2), nHash, nullptr, nullptr, two.data()},
        {MakeValueFlags(kValueUInt32, 3), nHash, nullptr, nullptr, three.data()},
    };
    const CreationParameterList list{3, entries};
    EXPECT_EQ(FindCreationParameter(list, nHash, kValueUInt32), &entries[1]) << "any element count";
    EXPECT_EQ(FindCreationParameter(list, nHash, kValueFloat), &entries[0]);
    EXPECT_EQ(FindCreationParameter(list, nHash, kValueInt32), nullptr);
    EXPECT_EQ(FindCreationParameter(list, 0x1u, kValueUInt32), nullptr);

    // Property 0 wants three hashes, property 1 a float of another name,
    // property 2 has size 0, property 3 gets no destination.
    CPropertyType type({{MakeValueFlags(kValueUInt32, 3), nHash, "ObjectNameHashArray", ""},
                        {MakeValueFlags(kValueFloat, 1), 0x1234u, "Scale", ""},
                        {MakeValueFlags(kValueUInt32, 0), nHash, "Empty", ""},
                        {MakeValueFlags(kValueFloat, 1), nHash, "Unused", ""}});
    std::array<std::uint32_t, 3> hashes = {};
    float fOther = -1.0f;
    std::uint32_t nUnused = 0;
    void* const destinations[] = {hashes.data(), &fOther, &nUnused, nullptr};
    const std::uint32_t sizes[] = {12, 4, 4, 4};
    EXPECT_EQ(ReadPropertyValues(&type, destinations, sizes, 4, list), 1u);
    EXPECT_EQ(hashes, three) << "the entry with the matching count, not the first of the type";
    EXPECT_EQ(fOther, -1.0f);
    EXPECT_EQ(nUnused, 0u);
}

TEST(CreationParameterTest, ReadNeverCopiesMoreThanThePropertyHolds)
{
    const std::uint32_t nValue = 0xabcd1234u;
    const CreationParameter entry{MakeValueFlags(kValueUInt32, 1), 0x55u, nullptr, nullptr, &nValue};
    CPropertyType type({{MakeValueFlags(kValueUInt32, 1), 0x55u, "Mask", ""}});
    std::array<std::uint32_t, 4> destination = {0, 7, 7, 7};
    void* const destinations[] = {destination.data()};
    const std::uint32_t sizes[] = {16}; // larger than the property
    EXPECT_EQ(ReadPropertyValues(&type, destinations, sizes, 1, CreationParameterList{1, &entry}), 1u);
    EXPECT_EQ(destination, (std::array<std::uint32_t, 4>{0xabcd1234u, 7, 7, 7}));

    // A smaller destination takes only its own size.
    std::uint16_t nLow = 0;
    void* const lowDestinations[] = {&nLow};
    const std::uint32_t lowSizes[] = {2};
    EXPECT_EQ(ReadPropertyValues(&type, lowDestinations, lowSizes, 1, CreationParameterList{1, &entry}), 1u);
    std::uint16_t nExpected = 0;
    std::memcpy(&nExpected, &nValue, 2);
    EXPECT_EQ(nLow, nExpected);
}

// Parameter records {type, count word, name hash} and then their values.
std::vector<std::uint8_t> MakeParameterBlock(const std::vector<std::array<std::uint32_t, 3>>& records,
                                             const std::vector<std::uint8_t>& values)
{
    std::vector<std::uint8_t> block;
    for (const auto& record : records) {
        for (const std::uint32_t nWord : record) {
            for (int b = 0; b < 4; ++b)
                block.push_back(static_cast<std::uint8_t>(nWord >> (8 * b)));
        }
    }
    block.insert(block.end(), values.begin(), values.end());
    return block;
}

TEST(CreationParameterTest, BuildsAListFromParameterRecordsAndRefusesShortBlocks)
{
    CPropertyType type({{MakeValueFlags(kValueFloat, 2), 0x10u, "Size", "described"}});
    const std::vector<std::uint8_t> block = MakeParameterBlock(
        {{kValueFloat, 2, 0x10u}, {kValueUInt8, 3, 0x20u}}, {0, 0, 0x80, 0x3f, 0, 0, 0, 0x40, 1, 2, 3});
    const char* const names[] = {"Size"};
    CreationParameter entries[4];
    CreationParameterList list;
    ASSERT_TRUE(BuildParameterList(block.data(), block.size(), 2, &type, names, 1, entries, 4, list));
    ASSERT_EQ(list.m_nCount, 2u);
    EXPECT_EQ(entries[0].m_nFlags, MakeValueFlags(kValueFloat, 2));
    EXPECT_STREQ(entries[0].m_pszName, "Size");
    EXPECT_STREQ(entries[0].m_pszDescription, "described");
    EXPECT_EQ(entries[1].m_pszName, nullptr);
    EXPECT_EQ(entries[1].m_pszDescription, nullptr);
    float size[2];
    std::memcpy(size, entries[0].m_pValue, sizeof(size));
    EXPECT_EQ(size[0], 1.0f);
    EXPECT_EQ(size[1], 2.0f);
    EXPECT_EQ(static_cast<const std::uint8_t*>(entries[1].m_pValue)[2], 3);

    struct Case {
        std::size_t nBytes;
        std::uint32_t nCapacity;
    };
    for (const Case c : {Case{block.size() - 1, 4}, Case{20, 4}, Case{block.size(), 1}}) {
        EXPECT_FALSE(BuildParameterList(block.data(), c.nBytes, 2, &type, names, 1, entries, c.nCapacity, list))
            << c.nBytes << " " << c.nCapacity;
        EXPECT_EQ(list.m_nCount, 0u);
    }
    // A count word that states more elements than the block holds.
    const std::vector<std::uint8_t> lying = MakeParameterBlock({{kValueMatrix44, 0x00ffffff, 0x30u}}, {});
    EXPECT_FALSE(BuildParameterList(lying.data(), lying.size(), 1, &type, nullptr, 0, entries, 4, list));
}

TEST(FrameworkMemoryTest, ScriptMemoryNeedsAnInstalledAllocator)
{
    ASSERT_EQ(GetDefaultScriptAllocator(), nullptr);
    EXPECT_EQ(AllocateScriptMemory(64), nullptr);
    FreeScriptMemory(nullptr);
    char destination[4] = {};
    EXPECT_EQ(CopyBytes(destination, "abc", 4), destination);
    EXPECT_STREQ(destination, "abc");
}

} // namespace
} // namespace pelk
