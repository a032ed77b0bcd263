#include "game/app/states/GameStateManager.h"
#include "game/events/EventCatalog.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/EventScriptWriter.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

// The data files lie in a temporary folder that stands for the program's.
class MainGameStateEventsTest : public ::testing::Test {
protected:
    void TearDown() override { DestroyEventCatalog(); }
    void Write(std::string_view path, const std::vector<std::uint8_t>& bytes)
    {
        m_folder.WriteFile(path, std::vector<unsigned char>(bytes.begin(), bytes.end()));
    }
    static std::vector<std::uint8_t> Script(std::int32_t nFirstId, int nCount)
    {
        eventwrite::CEventScriptWriter script;
        for (int n = 0; n < nCount; ++n) script.Event(nFirstId + n).Actions({eventwrite::True()});
        return script.Build();
    }

    testsupport::CTempFolder m_folder;
    testsupport::CEngineFixture m_engine{m_folder.Path()};
};

TEST_F(MainGameStateEventsTest, TheSetUpLoadsTheGamesOrTheTutorialsScript)
{
    ASSERT_TRUE(m_engine.IsReady());
    Write("0004/Event001.grv", Script(1, 3));
    Write("0004/EventTutorial.grv", Script(100, 78));
    CGameState state;

    ASSERT_TRUE(state.SetUp(false));
    ASSERT_NE(GetEventCatalog(), nullptr);
    ASSERT_NE(GetEventCatalog()->GetScript(), nullptr);
    EXPECT_EQ(GetEventCatalog()->GetScript()->GetBaseEventId(), 1);
    EXPECT_EQ(GetEventCatalog()->GetActionBlock(3).Count(), 1);
    state.Leave();
    EXPECT_EQ(GetEventCatalog(), nullptr);

    ASSERT_TRUE(state.SetUp(true));
    EXPECT_TRUE(GetEventCatalog()->GetScript()->HasEvent(177)) << "the tutorial plays events 100 to 177";
    EXPECT_FALSE(GetEventCatalog()->GetScript()->HasEvent(178));
}

TEST_F(MainGameStateEventsTest, AMissingOrDamagedScriptLeavesTheCatalogueEmpty)
{
    ASSERT_TRUE(m_engine.IsReady());
    CGameState state;
    EXPECT_FALSE(state.SetUp(false)) << "no file";
    ASSERT_NE(GetEventCatalog(), nullptr);
    EXPECT_EQ(GetEventCatalog()->GetScript(), nullptr);
    EXPECT_EQ(GetEventCatalog()->GetActionBlock(1).m_pBegin, nullptr);

    std::vector<std::uint8_t> bytes = Script(1, 3);
    bytes.resize(bytes.size() - 1);
    Write("0004/Event001.grv", bytes);
    EXPECT_FALSE(state.SetUp(false)) << "a cut file";
    EXPECT_EQ(GetEventCatalog()->GetScript(), nullptr);
    EXPECT_FALSE(LoadEventScriptFile(3)) << "not an event script's index";
}

} // namespace
