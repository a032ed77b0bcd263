#include "game/app/shell/EffectShaderConstants.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr std::uint32_t kBase = 30;

std::uint64_t Bit(std::uint32_t nSlot)
{
    return std::uint64_t{1} << nSlot;
}

void ExpectSlot(const vexa::CVEXAPhysicallyBasedEffectShader& shader, std::uint32_t nSlot, const float (&want)[4],
                const char* what)
{
    const vexa::SShaderConstantSlot& slot = shader.m_constants.m_aSlots[nSlot];
    EXPECT_EQ(slot.m_nValid, 1) << what << ", slot " << nSlot;
    for (int k = 0; k < 4; ++k)
        EXPECT_FLOAT_EQ(slot.m_afValue[k], want[k]) << what << ", slot " << nSlot << " component " << k;
}

std::int32_t CountSlotValue(const vexa::CVEXAPhysicallyBasedEffectShader& shader)
{
    std::int32_t n = 0;
    std::memcpy(&n, &shader.m_constants.m_aSlots[kBase + 3].m_afValue[0], sizeof(n));
    return n;
}

TEST(EffectShaderConstants, ValuesWithAndWithoutAnEffectRecord)
{
    vexa::SEffectParameters effect;
    effect.m_fScaleX = 2.0f;
    effect.m_fScaleY = 0.5f;
    effect.m_fBlendT = 0.25f;
    effect.m_fBlendU = 0.75f;
    const float colourA[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    const float colourB[4] = {0.5f, 0.6f, 0.7f, 0.8f};
    std::memcpy(effect.m_afColourA, colourA, sizeof(colourA));
    std::memcpy(effect.m_afColourB, colourB, sizeof(colourB));

    vexa::CVEXAPhysicallyBasedEffectShader shader;
    shader.m_nBaseSlot = kBase;
    const float base[4] = {0.8f, 0.4f, 0.2f, 0.9f};
    std::memcpy(shader.m_afBaseColour, base, sizeof(base));

    ASSERT_TRUE(UpdatePhysicallyBasedEffectConstants(shader));
    ExpectSlot(shader, kBase + 0, base, "no record: colour");
    ExpectSlot(shader, kBase + 1, {1, 0, 1, 0}, "no record: blend");
    ExpectSlot(shader, kBase + 4, {1, 1, 1, 1}, "no record: colour A");
    ExpectSlot(shader, kBase + 5, {1, 1, 1, 1}, "no record: colour B");
    EXPECT_EQ(shader.m_constants.m_nDirtyMask, Bit(kBase) | Bit(kBase + 1) | Bit(kBase + 4) | Bit(kBase + 5));

    shader.m_constants.m_nDirtyMask = 0;
    shader.m_pEffect = &effect;
    ASSERT_TRUE(UpdatePhysicallyBasedEffectConstants(shader));
    ExpectSlot(shader, kBase + 0, {1.6f, 0.2f, 0.2f, 0.9f}, "record: scaled colour");
    ExpectSlot(shader, kBase + 1, {0.25f, 0.75f, 0.75f, 0.25f}, "record: blend");
    ExpectSlot(shader, kBase + 4, colourA, "record: colour A");
    ExpectSlot(shader, kBase + 5, colourB, "record: colour B");
    EXPECT_EQ(shader.m_constants.m_nDirtyMask, Bit(kBase) | Bit(kBase + 1) | Bit(kBase + 4) | Bit(kBase + 5));
    EXPECT_EQ(shader.m_constants.m_aSlots[kBase + 2].m_nValid, 0) << "slot 2 is the range's";
    EXPECT_EQ(shader.m_constants.m_aSlots[kBase + 3].m_nValid, 0) << "slot 3 waits for the count flag";

    // Unchanged inputs: nothing dirty the second time.
    shader.m_constants.m_nDirtyMask = 0;
    ASSERT_TRUE(UpdatePhysicallyBasedEffectConstants(shader));
    EXPECT_EQ(shader.m_constants.m_nDirtyMask, 0u);
    // One changed input marks only its own slot.
    effect.m_afColourB[2] = 0.0f;
    ASSERT_TRUE(UpdatePhysicallyBasedEffectConstants(shader));
    EXPECT_EQ(shader.m_constants.m_nDirtyMask, Bit(kBase + 5));
}

TEST(EffectShaderConstants, NaNBaseColourIsWrittenEveryTime)
{
    vexa::CVEXAPhysicallyBasedEffectShader shader;
    shader.m_nBaseSlot = kBase;
    shader.m_afBaseColour[1] = kNaN;
    for (int pass = 0; pass < 2; ++pass) {
        shader.m_constants.m_nDirtyMask = 0;
        ASSERT_TRUE(UpdatePhysicallyBasedEffectConstants(shader));
        EXPECT_TRUE(shader.m_constants.IsDirty(kBase)) << "pass " << pass;
        EXPECT_EQ(shader.m_constants.IsDirty(kBase + 1), pass == 0) << "pass " << pass;
    }
}

TEST(EffectShaderConstants, RangeSlotGrowsToTheRangeMinimumFromZero)
{
    struct Case {
        const char* name;
        bool bRangeDirty;
        bool bBound;
        std::uint16_t nFirst, nCount;
        std::uint32_t nMinimum;
        bool bDirty;
        std::uint16_t nWantFirst, nWantCount;
    };
    const Case cases[] = {
        {"end beyond the minimum", true, true, 2, 3, 4, true, 0, 5},
        {"minimum beyond the end", true, true, 2, 3, 9, true, 0, 9},
        {"unbound range", true, false, 2, 3, 9, false, 2, 3},
        {"flag clear", false, true, 2, 3, 9, false, 2, 3},
        {"count capped at 16 bits", true, true, 0, 1, 70000, true, 0, 0xffff},
    };
    const int data = 0;
    for (const Case& c : cases) {
        vexa::CVEXAPhysicallyBasedEffectShader shader;
        shader.m_nBaseSlot = kBase;
        vexa::SShaderConstantSlot& range = shader.m_constants.m_aSlots[kBase + 2];
        range.m_pRangeData = c.bBound ? &data : nullptr;
        range.m_nRangeFirst = c.nFirst;
        range.m_nRangeCount = c.nCount;
        shader.m_nRangeMinimum = c.nMinimum;
        shader.m_bRangeDirty = c.bRangeDirty;
        ASSERT_TRUE(UpdatePhysicallyBasedEffectConstants(shader)) << c.name;
        EXPECT_EQ(shader.m_constants.IsDirty(kBase + 2), c.bDirty) << c.name;
        EXPECT_EQ(range.m_nRangeFirst, c.nWantFirst) << c.name;
        EXPECT_EQ(range.m_nRangeCount, c.nWantCount) << c.name;
        EXPECT_EQ(shader.m_bRangeDirty, 0) << c.name << ": the flag is cleared either way";
    }
}

TEST(EffectShaderConstants, CountSlotHoldsTheHighestUsedEntryPlusOne)
{
    const int a = 0, b = 0;
    struct Case {
        const char* name;
        std::vector<const void*> entries;
        std::int32_t nCount;
    };
    const Case cases[] = {
        {"gap and trailing null", {&a, nullptr, &b, nullptr}, 3},
        {"last entry used", {nullptr, nullptr, &a}, 3},
        {"all null", {nullptr, nullptr}, 0},
        {"no entries", {}, 0},
    };
    for (const Case& c : cases) {
        vexa::CVEXAPhysicallyBasedEffectShader shader;
        shader.m_nBaseSlot = kBase;
        shader.m_ppEntries = c.entries.data();
        shader.m_nEntryCount = static_cast<std::int32_t>(c.entries.size());
        shader.m_bCountDirty = 1;
        ASSERT_TRUE(UpdatePhysicallyBasedEffectConstants(shader)) << c.name;
        EXPECT_EQ(CountSlotValue(shader), c.nCount) << c.name;
        EXPECT_TRUE(shader.m_constants.IsDirty(kBase + 3)) << c.name << ": first write";
        EXPECT_EQ(shader.m_constants.m_aSlots[kBase + 3].m_nValid, 1) << c.name;
        EXPECT_EQ(shader.m_bCountDirty, 1) << c.name << ": the flag stays set";
        shader.m_constants.m_nDirtyMask = 0;
        ASSERT_TRUE(UpdatePhysicallyBasedEffectConstants(shader)) << c.name;
        EXPECT_FALSE(shader.m_constants.IsDirty(kBase + 3)) << c.name << ": unchanged count";
    }
    // Without the flag the count slot is not looked at.
    vexa::CVEXAPhysicallyBasedEffectShader quiet;
    quiet.m_nBaseSlot = kBase;
    ASSERT_TRUE(UpdatePhysicallyBasedEffectConstants(quiet));
    EXPECT_EQ(quiet.m_constants.m_aSlots[kBase + 3].m_nValid, 0);
}

TEST(EffectShaderConstants, SlotsBeyondTheTableAreRefusedUntouched)
{
    struct Case { std::uint32_t nBase; bool bDone; };
    const Case cases[] = {{58, true}, {59, false}, {0xffffffffu, false}};
    for (const Case& c : cases) {
        vexa::CVEXAPhysicallyBasedEffectShader shader;
        shader.m_nBaseSlot = c.nBase;
        EXPECT_EQ(UpdatePhysicallyBasedEffectConstants(shader), c.bDone) << c.nBase;
        EXPECT_EQ(shader.m_constants.m_nDirtyMask != 0, c.bDone) << c.nBase;
    }
}

} // namespace
