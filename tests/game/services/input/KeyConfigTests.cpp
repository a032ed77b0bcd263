#include "game/services/input/KeyConfig.h"
#include "tests/game/services/input/GameInputTestSupport.h"

#include <gtest/gtest.h>

using gameinputtest::CGameInputTest;

namespace {

using KeyConfigTest = CGameInputTest;

TEST_F(KeyConfigTest, DefaultKeys)
{
    const std::int32_t expected[kKeyCommandCount] = {
        0,  29, 27, 26, 22,
        4,  7,  6,  25, 20,
        8,  41, 44, 42, 30,
        31, 32, 33, 34, 35,
        36, 37, 38, 40, kKeyCodeControl,
        58, 59, 60, 61, 62,
        43,
    };
    const CKeyConfigManager* const pManager = GetKeyConfigManager();
    ASSERT_NE(pManager, nullptr);
    for (int nCommand = 0; nCommand < kKeyCommandCount; ++nCommand) {
        EXPECT_EQ(pManager->GetKey(nCommand, 0), expected[nCommand]) << nCommand;
        EXPECT_EQ(pManager->GetKey(nCommand, 1), 0) << nCommand;
    }
    EXPECT_EQ(pManager->GetKey(31, 0), 0);
    EXPECT_EQ(pManager->GetKey(-1, 0), 0);
    EXPECT_EQ(pManager->GetKey(1, 2), 0);

    EXPECT_TRUE(CreateKeyConfigManager());
    EXPECT_EQ(GetKeyConfigManager(), pManager) << "a second creation keeps the one manager";
}

TEST_F(KeyConfigTest, WithoutAConfigurationNoKeyIsBound)
{
    DestroyKeyConfigManager();
    EXPECT_EQ(GetKeyConfigManager(), nullptr);
    m_pKeys->Press(1); // Escape, command 11
    Frame();
    ASSERT_EQ(GetInputState().GetCurrentKey(), 41);
    EXPECT_FALSE(IsKeyCommandTriggered(kKeyTriggerPressed, 11));
    EXPECT_FALSE(IsKeyCommandHeld(11));
}

TEST_F(KeyConfigTest, CommandsAndModesOutOfRangeNeverMatch)
{
    m_pKeys->Press(1);
    Frame();
    EXPECT_TRUE(IsKeyCommandTriggered(kKeyTriggerPressed, 11));
    EXPECT_FALSE(IsKeyCommandTriggered(3, 11));
    EXPECT_FALSE(IsKeyCommandTriggered(-1, 11));
    EXPECT_FALSE(IsKeyCommandTriggered(kKeyTriggerPressed, 31));
    EXPECT_FALSE(IsKeyCommandTriggered(kKeyTriggerPressed, -1));
    EXPECT_FALSE(IsKeyCommandTriggered(kKeyTriggerPressed, 0)) << "command 0 has no key";
    EXPECT_TRUE(IsKeyCommandHeld(11));
    EXPECT_FALSE(IsKeyCommandHeld(31));
    EXPECT_FALSE(IsKeyCommandHeld(0));
}

TEST(KeyConfigWithoutKeyboard, NothingIsHeld)
{
    GetInputState() = FrameInputState{};
    ASSERT_TRUE(CreateKeyConfigManager());
    EXPECT_FALSE(IsKeyCommandHeld(11));
    DestroyKeyConfigManager();
}

} // namespace
