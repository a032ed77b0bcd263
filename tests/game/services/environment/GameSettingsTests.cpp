#include "game/services/environment/GameSettings.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

constexpr std::int32_t kPackedDefaultSize = 1080 * 65536 + 1920;

// Every option number read from fresh settings: the defaults, the flag
// options as 0 or 1, and -1 for the numbers without a readable field.
TEST(GameSettings, EveryOptionReadsItsDefault)
{
    struct Case {
        std::int32_t nOption;
        std::int32_t nValue;
    };
    const Case cases[] = {
        {0, kPackedDefaultSize},
        {1, 0},
        {2, 0},
        {3, 0},
        {4, 2},
        {5, 2},
        {6, 0},
        {7, 1},
        {8, 0},
        {9, 0},
        {10, 1},
        {11, 1},
        {12, 0},
        {13, 0},
        {14, 0},
        {15, 100},
        {16, 100},
        {17, 100},
        {18, 0},
        {19, 0},
        {20, 3},
        {21, 1},
        {22, 1},
        {23, 1},
        {24, 1},
        {25, 1},
        {26, 0},
        {27, 0},
        {28, -1},
        {29, 0},
        {30, -1},
        {31, 1},
        {32, 1},
        {33, 0},
        {34, -1},
        {35, 0},
        {36, 1},
        {37, 0},
        {38, 0},
        {39, 1},
        {40, 0},
        {41, -1},
        {42, 0},
        {43, 1},
        {44, 1},
        {45, -1},
        {46, 0},
        {47, -1},
        {48, 0},
        {49, -1},
        {1000, -1},
        {-1, -1},
    };
    const GameSettings settings;
    EXPECT_EQ(settings.m_nFlags, 0x406Fu);
    for (const Case& c : cases) EXPECT_EQ(GetEnvironmentValue(settings, c.nOption), c.nValue) << c.nOption;
}

// What SetOption stores and GetEnvironmentValue gives back: plain fields as
// given, bytes and flags as 0 or 1, option 5 always 2.
TEST(GameSettings, SetOptionStoresWhatTheOptionReadsBack)
{
    struct Case {
        std::int32_t nOption;
        std::int32_t nSet;
        std::int32_t nRead;
    };
    const Case cases[] = {
        {0, 1080 * 65536 + 1920, 1080 * 65536 + 1920},
        {0, 720 * 65536 + 1280, 720 * 65536 + 1280},
        {3, 2, 2},
        {4, -7, -7},
        {5, 7, 2},
        {5, 0, 2},
        {9, 12345, 12345},
        {18, 3, 3},
        {19, -1, -1},
        {20, 1, 1},
        {25, 2, 2},
        {29, 9, 9},
        {44, 0, 0},
        {37, 5, 1},
        {38, -1, 1},
        {40, 0, 0},
        {21, 0, 0},
        {24, 0, 0},
        {26, 9, 1},
        {33, -2, 1},
        {36, 0, 0},
        {48, 1, 1},
    };
    for (const Case& c : cases) {
        GameSettings settings;
        settings.SetOption(c.nOption, c.nSet);
        EXPECT_EQ(GetEnvironmentValue(settings, c.nOption), c.nRead) << c.nOption << " set to " << c.nSet;
    }
}

TEST(GameSettings, OptionZeroSplitsIntoWidthAndHeight)
{
    GameSettings settings;
    settings.SetOption(0, 1080 * 65536 + 1920);
    EXPECT_EQ(settings.m_nWidth, 1920);
    EXPECT_EQ(settings.m_nHeight, 1080);

    // All 32 bits: a height with the top bit set packs without overflow.
    settings.SetOption(0, static_cast<std::int32_t>(0xFFFF0001u));
    EXPECT_EQ(settings.m_nWidth, 1);
    EXPECT_EQ(settings.m_nHeight, 0xFFFF);
    EXPECT_EQ(static_cast<std::uint32_t>(GetEnvironmentValue(settings, 0)), 0xFFFF0001u);
}

// The first-boot flag is set through option 28 but never read through it;
// option 46 clears its bit whatever it is given and reads 0.
TEST(GameSettings, WriteOnlyAndClearOnlyFlagOptions)
{
    GameSettings settings;
    settings.SetOption(28, 1);
    EXPECT_TRUE(settings.HasFlag(kSettingsFlagFirstBoot));
    EXPECT_EQ(GetEnvironmentValue(settings, 28), -1);
    settings.SetOption(28, 0);
    EXPECT_FALSE(settings.HasFlag(kSettingsFlagFirstBoot));

    settings.m_nFlags |= kSettingsFlagOption46;
    EXPECT_EQ(GetEnvironmentValue(settings, 46), 0);
    settings.SetOption(46, 1);
    EXPECT_FALSE(settings.HasFlag(kSettingsFlagOption46));
}

TEST(GameSettings, OptionsWithoutAFieldChangeNothing)
{
    GameSettings settings;
    for (const std::int32_t nOption : {30, 34, 41, 45, 47, 49, 64, -1, -100000})
        settings.SetOption(nOption, 77);
    EXPECT_EQ(settings, GameSettings());
}

TEST(GameSettings, SetExtraValuesStoresAllSeven)
{
    GameSettings settings;
    settings.SetExtraValues(1.5f, -2.0f, 3.25f, 4, 5, 6, 7);
    EXPECT_EQ(settings.m_extraReals, (std::array<float, 3>{1.5f, -2.0f, 3.25f}));
    EXPECT_EQ(settings.m_extraInts, (std::array<std::int32_t, 4>{4, 5, 6, 7}));
    settings.SetExtraValues(0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(settings, GameSettings());
}

} // namespace
