#include "game/events/EventCatalog.h"
#include "game/services/environment/Environment.h"
#include "game/ui/Cutscene.h"
#include "tests/support/GameStateRequestRecorder.h"

#include <gtest/gtest.h>

namespace {

TEST(Cutscene, PlaysOnlyWhenNothingStopsIt)
{
    CEnvironment& environment = GetEnvironment();
    const bool bMovieWas = environment.IsMoviePlayOn();
    struct Case {
        const char* m_pszWhat;
        std::int32_t m_nMovie;
        bool m_bModeOne;
        bool m_bMoviePlay;
        bool m_bSuppressed;
        bool m_bPlays;
    };
    const Case cases[] = {
        {"nothing stops it", 3, false, true, false, true},
        {"movie 0 exists", 0, false, true, false, true},
        {"the main game state leaves for the title", 3, true, true, false, false},
        {"a negative movie", -1, false, true, false, false},
        {"movies are off", 3, false, false, false, false},
        {"an event action runs a rule silently", 3, false, true, true, false},
    };
    CreateEventCatalog();
    for (const Case& c : cases) {
        worldbuild::CRecordingGameStateRequests states;
        states.m_bModeOne = c.m_bModeOne;
        environment.GetSettings().SetFlag(kSettingsFlagMoviePlay, c.m_bMoviePlay);
        GetEventCatalog()->SetSuppressionFlag(c.m_bSuppressed);
        EXPECT_EQ(PlayCutscene(c.m_nMovie, 77), c.m_bPlays) << c.m_pszWhat;
        if (c.m_bPlays) {
            EXPECT_EQ(states.m_requests,
                      (std::vector<worldbuild::SStateRequest>{{"CCutsceneState", {c.m_nMovie, 77, 0, 0}}}))
                << c.m_pszWhat;
        } else {
            EXPECT_TRUE(states.m_requests.empty()) << c.m_pszWhat;
        }
    }
    DestroyEventCatalog();

    // Without the application there is no state to play it.
    environment.GetSettings().SetFlag(kSettingsFlagMoviePlay, true);
    EXPECT_FALSE(PlayCutscene(3, 0));
    environment.GetSettings().SetFlag(kSettingsFlagMoviePlay, bMovieWas);
}

} // namespace
