#include "game/rules/turn/HexMapData.h"

#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RuleHooks.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

// The map data file's own tests are with the world's files
// (tests/game/data/world/WorldFilesTests.cpp), where the file service runs.

namespace {

using CSmallRuleTest = worldbuild::CWorldBuilderTest;

TEST_F(CSmallRuleTest, PersonValuesAreCopiedSignExtendedInRecordOrder)
{
    CPersonData& person = *Root().GetPersonAt(4);
    const std::array<int, 10> stored = {12, -1, 0, 32767, -32768, 5, 6, 7, 8, -5}; // the last is the ambition
    for (int n = 0; n < 10; ++n) person.SetRuleCounter(n, stored[static_cast<std::size_t>(n)]);
    std::array<std::int32_t, 10> values{};
    values.fill(99);
    person.CopyPersonValues(values);
    for (int n = 0; n < 10; ++n) EXPECT_EQ(values[static_cast<std::size_t>(n)], stored[static_cast<std::size_t>(n)]) << n;
}

TEST_F(CSmallRuleTest, SetPersonFreeGivesStatusFive)
{
    CPersonData& person = *Root().GetPersonAt(4);
    person.SetStatus(person_status::kCaptive);
    SetPersonFree(&person);
    EXPECT_EQ(person.GetStatus(), 5);
    SetPersonFree(nullptr);
}

class CFlaggedState : public IRuleDialogs {
public:
    bool IsCurrentGameStateFlagged() const override { return m_nFlags != 0; }
    std::uint32_t m_nFlags = 0;
};

TEST(CurrentGameState, FlaggedOnlyWithANonZeroFlagWord)
{
    EXPECT_FALSE(IsCurrentGameStateFlagged()) << "no current game state";
    CFlaggedState state;
    IRuleDialogs* const pPrevious = SetRuleDialogs(&state);
    EXPECT_FALSE(IsCurrentGameStateFlagged());
    state.m_nFlags = 0x80000000u;
    EXPECT_TRUE(IsCurrentGameStateFlagged());
    SetRuleDialogs(pPrevious);
}

} // namespace
