#pragma once
// The campaign's milestones: six process-wide words that the force rules,
// the turn steps, the main game state and its progress phase set, and that
// the title screen and the advice screen read to choose what comes next.
// The title clears the first five when it sets a game up; the main-battle
// word survives the return to the title.
//
// Written and read only from game-state updates and the rules they call,
// which run one at a time, so the words carry no lock.

#include <cstdint>

struct SCampaignMilestones {
    // The player's force is lost (the force rules).
    std::int32_t m_nPlayerLost = 0;
    // The victory test of the turn steps held on or after day number 70060.
    std::int32_t m_nVictory = 0;
    // The tutorial campaign reached day number 70059 (the main game state).
    std::int32_t m_nTutorialEnded = 0;
    // Day number 70780 was reached (the main game state).
    std::int32_t m_nDeadlineReached = 0;
    // The player's force took a city after day number 70059 while ranked
    // above 6 (the capture rule).
    std::int32_t m_nCastleCaptured = 0;
    // The progress phase answered the tutorial's end with the advice screen.
    std::int32_t m_nMainBattle = 0;

    // The title's clearing at a game's set-up: all but the main battle.
    void ClearForNewGame()
    {
        m_nPlayerLost = 0;
        m_nVictory = 0;
        m_nTutorialEnded = 0;
        m_nDeadlineReached = 0;
        m_nCastleCaptured = 0;
    }
};

SCampaignMilestones& GetCampaignMilestones();

// The day numbers the milestones are tied to (GameDateToDays).
inline constexpr std::int32_t kTutorialEndDayNumber = 70059;
inline constexpr std::int32_t kVictoryDayNumber = 70060;
inline constexpr std::int32_t kDeadlineDayNumber = 70780;
