// A shader's two resource binding tables: packed-id addressing, defaults,
// the register bound and the refusal of ids that address no entry.

#include "engine/gfx/shaders/ShaderBindingTable.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using namespace vexa;

TEST(ShaderBindingTable, PackedIdsAddressTheirGroupAndSlot)
{
    struct Case {
        std::uint32_t id;
        std::int32_t entry;
    };
    const Case cases[] = {
        {0, 0},    {7, 7},    {8, 8},   {26, 26},  {65, 65},  {71, 71},  {128, 72},
        {130, 74}, {135, 79}, // 72-79 and 128-135 share group 9
        {72, 72},  {79, 79},  {80, -1}, {127, -1}, {136, -1}, {256, -1}, {0xFFFFFFFFu, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(BindingEntryIndex(c.id), c.entry) << c.id;
}

TEST(ShaderBindingTable, BindingsStoreDefaultsForNegativeValuesAndRaiseTheRegisterBound)
{
    ShaderBindingTable table;
    InitBindingTables(&table);
    EXPECT_EQ(table.m_nClean, 1u);
    EXPECT_EQ(table.m_nRegisterBound, 0u);
    for (std::uint32_t i = 0; i < ShaderBindingTable::kEntryCount; ++i) {
        EXPECT_EQ(table.m_aPrimary[i].m_nFirst, 16);
        EXPECT_EQ(table.m_aSecondary[i].m_nSecond, 8);
        EXPECT_EQ(table.m_aPrimary[i].m_nWord, 0u);
    }

    const int data = 0;
    ASSERT_TRUE(SetPrimaryBinding(&table, 130, 3, 5, &data));
    EXPECT_EQ(table.m_aPrimary[74].m_nFirst, 3);
    EXPECT_EQ(table.m_aPrimary[74].m_nSecond, 5);
    EXPECT_EQ(table.m_aPrimary[74].m_pData, &data);
    EXPECT_EQ(table.m_aSecondary[74].m_nFirst, 16) << "the other table is untouched";
    EXPECT_EQ(table.m_nRegisterBound, 6u);
    EXPECT_EQ(table.m_nClean, 0u);

    ASSERT_TRUE(SetSecondaryBinding(&table, 2, -1, -1, nullptr));
    EXPECT_EQ(table.m_aSecondary[2].m_nFirst, 16);
    EXPECT_EQ(table.m_aSecondary[2].m_nSecond, 8);
    EXPECT_EQ(table.m_nRegisterBound, 6u) << "a negative second leaves the bound";
    ASSERT_TRUE(SetSecondaryBinding(&table, 3, 0, 9, nullptr));
    EXPECT_EQ(table.m_nRegisterBound, 10u);

    // An archive id that addresses no entry changes nothing.
    InitBindingTables(&table);
    EXPECT_FALSE(SetPrimaryBinding(&table, 200, 1, 40, &data));
    EXPECT_FALSE(SetSecondaryBinding(&table, 80, 1, 40, &data));
    EXPECT_EQ(table.m_nRegisterBound, 0u);
    EXPECT_EQ(table.m_nClean, 1u);
}

} // namespace
