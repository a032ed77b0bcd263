#include "game/app/flow/WorldFlow.h"
#include "game/app/states/GameStateManager.h"
#include "game/app/states/SaveState.h"
#include "game/app/states/TutorialState.h"
#include "game/map/GameSoundPlayer.h"
#include "game/screens/eventview/EventMessageRecorder.h"
#include "game/screens/info/InfoDialogs.h"
#include "game/screens/saveload/SaveLoadManager.h"
#include "tests/game/data/ArchiveTestSupport.h"
#include "tests/game/data/StandInRecorder.h"
#include "tests/support/ByteBuilder.h"
#include "tests/support/StackedMainGameState.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using archivetest::Bytes;
using archivetest::CArchiveTest;
using testsupport::CByteBuilder;

namespace {

// The automatic save over a world whose save folder lies in the test's
// temporary folder; the save-slot manager, the game states and the
// tutorial start from scratch.
class CWorldFlowTest : public CArchiveTest {
protected:
    void SetUp() override
    {
        CArchiveTest::SetUp();
        GetSaveLoadManager().SetLastAutoSlot(CSaveLoadManager::kNoSlot);
        GetGameStateManager().Initialize(nullptr);
        GetTutorialState().m_nRunning = 0;
    }
    void TearDown() override
    {
        GetGameStateManager().Shutdown(nullptr, nullptr);
        CArchiveTest::TearDown();
    }

    // A district whose repair resets it: a force and points but no head.
    void PlantRepairWitness()
    {
        CDistrictData& district = *Root().GetDistrict(20);
        district.SetForceId(3);
        district.SetKind(1);
        district.SetPoints(6);
    }
    bool RepairRan() { return Root().GetDistrict(20)->GetPoints() == 0; }

    // The save states requested: brought onto the stack (no state worker
    // runs, so none is updated) and counted there.
    static std::vector<const CSaveState*> RequestedSaveStates()
    {
        GameStateManager& manager = GetGameStateManager();
        manager.Update(nullptr, nullptr, nullptr);
        std::vector<const CSaveState*> states;
        for (std::size_t i = 0; i < manager.GetStackCount(); ++i) {
            if (const auto* const pState = dynamic_cast<const CSaveState*>(manager.GetStackedState(i))) {
                states.push_back(pState);
            }
        }
        return states;
    }
};

// The main game state and the sound player are the process's; each test
// leaves them as it found them.
class CMainGameStateTest : public ::testing::Test {
protected:
    void TearDown() override { SetGameSoundPlayer(nullptr); }
};

// ---------------------------------------------------------------------------
// The automatic save

TEST_F(CWorldFlowTest, AutomaticSavesRotateOverTheTenSlots)
{
    BuildWorld();
    struct Case {
        int m_nLast;
        int m_nNext;
    };
    const Case cases[] = {{50, 51}, {58, 59}, {59, 50}, {12, 50}, {70, 50}};
    for (const Case& c : cases) {
        GetSaveLoadManager().SetLastAutoSlot(c.m_nLast);
        GetGameStateManager().Shutdown(nullptr, nullptr);
        RequestAutoSave();
        EXPECT_EQ(GetSaveLoadManager().GetLastAutoSlot(), c.m_nNext) << c.m_nLast;
        EXPECT_EQ(GetPendingSaveRequest().m_szPath, GetSavePath(c.m_nNext));
        EXPECT_EQ(GetPendingSaveRequest().m_nSlot, 50) << "every automatic request names slot 50";
        EXPECT_TRUE(GetPendingSaveRequest().m_szComment.empty());
        const std::vector<const CSaveState*> states = RequestedSaveStates();
        ASSERT_EQ(states.size(), 1u);
        EXPECT_EQ(states[0]->GetName(), "CSaveState");
    }
}

// With no last slot known the manager scans the slot files first: the
// newest automatic save decides, and without one the rotation starts at 50.
TEST_F(CWorldFlowTest, AnUnknownLastSlotIsFoundByAScan)
{
    BuildWorld();
    RequestAutoSave();
    EXPECT_EQ(GetSaveLoadManager().GetLastAutoSlot(), 50) << "no automatic save yet";

    // Two automatic saves; the one in slot 53 carries the later date-time.
    Bytes older;
    for (const int nSlot : {53, 57}) {
        CGRVArchive::SaveDataHeader header;
        InitSaveHeader(header);
        header.m_saveTime = {2030, 5, 0, 1, 10, 0, 0, 0};
        if (nSlot == 53) header.m_saveTime.m_nDay = 2;
        Bytes file = CByteBuilder().I32(26).Take();
        const Bytes bytes =
            worldtest::Write(26, false, [&](ArchiveStream& s) { SerializeSaveHeader(header, s); });
        file.insert(file.end(), bytes.begin(), bytes.end());
        WriteBytes(GetSavePath(nSlot), file);
    }
    GetSaveLoadManager().SetLastAutoSlot(CSaveLoadManager::kNoSlot);
    RequestAutoSave();
    EXPECT_EQ(GetSaveLoadManager().GetLastAutoSlot(), 54);
    ASSERT_TRUE(GetSaveLoadManager().GetSlotHeader(57).has_value());
    EXPECT_FALSE(GetSaveLoadManager().GetSlotHeader(58).has_value());
}

TEST_F(CWorldFlowTest, NoAutomaticSaveDuringATutorialOrWhenSwitchedOffOrHeldByTheWorld)
{
    BuildWorld();
    const auto expectNothing = [&](const char* pszWhy) {
        PlantRepairWitness();
        GetSaveLoadManager().SetLastAutoSlot(55);
        RequestAutoSave();
        EXPECT_FALSE(RepairRan()) << pszWhy << ": not even the repair";
        EXPECT_EQ(GetSaveLoadManager().GetLastAutoSlot(), 55) << pszWhy;
        EXPECT_EQ(RequestedSaveStates().size(), 0u) << pszWhy;
    };

    GetTutorialState().m_nRunning = 1;
    expectNothing("tutorial");
    GetTutorialState().m_nRunning = 0;

    GetEnvironment().GetSettings().SetOption(kOptionAutoSave, 0);
    expectNothing("option 36 off");
    GetEnvironment().GetSettings().SetOption(kOptionAutoSave, 1);

    World().SetStateFlags(1);
    expectNothing("world flag bit 0");
    World().SetStateFlags(0);

    PlantRepairWitness();
    RequestAutoSave();
    EXPECT_TRUE(RepairRan()) << "a save that goes ahead repairs the world first";
    EXPECT_EQ(GetSaveLoadManager().GetLastAutoSlot(), 56);
    EXPECT_EQ(RequestedSaveStates().size(), 1u);
}

// The request keeps its own copy: the caller's strings are freed.
TEST_F(CWorldFlowTest, APendingSaveRequestIsCopied)
{
    SSaveRequest request{7, "a/b.grv", "comment"};
    SetPendingSaveRequest(request);
    EXPECT_TRUE(request.m_szPath.empty());
    EXPECT_TRUE(request.m_szComment.empty());
    EXPECT_EQ(GetPendingSaveRequest().m_nSlot, 7);
    EXPECT_EQ(GetPendingSaveRequest().m_szPath, "a/b.grv");
    EXPECT_EQ(GetPendingSaveRequest().m_szComment, "comment");
}

// ---------------------------------------------------------------------------
// Back to the strategy map and its music

TEST(StrategyMapReturn, ClosesLayoutsDropsTheRecorderAndReturnsToTheMainMusic)
{
    GameSoundPlayer player;
    SetGameSoundPlayer(&player);
    const worldtest::CSoundCallRecorder sounds;
    testsupport::CStackedMainGameState<> state;
    ASSERT_NE(state.Get(), nullptr);
    CEventMessageRecorder recorder;
    recorder.AddLine(5, "line");
    SetEventMessageRecorder(&recorder);
    const worldtest::CStandInRecorder standIns;

    ReturnToStrategyMap();
    EXPECT_EQ(standIns.m_nLayoutStackCloses, 1);
    EXPECT_EQ(recorder.GetLineCount(), 0u);
    EXPECT_EQ(GetEventMessageRecorder(), nullptr);
    EXPECT_EQ(state->IsReturnToTitleRequested(), 1);
    const std::vector<SSoundCall> expected = {{ESoundCall::Bgm, 1, 0, 1000, 1}};
    EXPECT_EQ(sounds.m_calls, expected);

    // Without a recorder or a main state the rest still happens.
    state.Remove();
    ReturnToStrategyMap();
    EXPECT_EQ(standIns.m_nLayoutStackCloses, 2);
    EXPECT_EQ(sounds.m_calls.size(), 2u);
    SetGameSoundPlayer(nullptr);
}

TEST_F(CMainGameStateTest, GameStateModeOneNeedsTheMainState)
{
    EXPECT_FALSE(IsGameStateModeOne());
    testsupport::CStackedMainGameState<> state;
    ASSERT_NE(state.Get(), nullptr);
    EXPECT_FALSE(IsGameStateModeOne());
    state->SetMode(1);
    EXPECT_TRUE(IsGameStateModeOne());
}

TEST_F(CMainGameStateTest, MainGameMusicReturnsOnlyWithTheMainState)
{
    GameSoundPlayer player;
    SetGameSoundPlayer(&player);
    std::optional<worldtest::CSoundCallRecorder> sounds(std::in_place);
    ReturnToMainGameMusic();
    RestoreMainGameMusic();
    EXPECT_TRUE(sounds->m_calls.empty()) << "no main game state";

    testsupport::CStackedMainGameState<> state;
    ASSERT_NE(state.Get(), nullptr);
    ReturnToMainGameMusic();
    EXPECT_EQ(state->IsReturnToTitleRequested(), 1);
    ASSERT_EQ(sounds->m_calls.size(), 1u);
    EXPECT_EQ(sounds->m_calls[0], (SSoundCall{ESoundCall::Bgm, 1, 0, 1000, 1}));

    sounds.emplace();
    player.m_nPaused = 1;
    RestoreMainGameMusic();
    const std::vector<SSoundCall> expected = {{ESoundCall::Bgm, 1, 0, 1000, 1},
                                              {ESoundCall::MusicPaused, 0, 0, 0, 0}};
    EXPECT_EQ(sounds->m_calls, expected);
    EXPECT_EQ(player.m_nPaused, 0);
    EXPECT_EQ(player.m_nCurrentTrack, 1);
}

} // namespace
