#pragma once
// pending: the main game state's layout (the top bar, the progress button,
// the top buttons, the advice and log views and the panels beside the map)
// and its campaign milestones. The main game state builds and owns them;
// until it does, the strategy turn and the first explanation reach one
// layout record here, found only while a state named "CGameState" is on
// the game-state stack, and the milestones as plain words. The record keeps
// what the callers set so that they can be checked; nothing is drawn.

#include <array>
#include <cstdint>

class CMainLayoutRecord {
public:
    // The whole layout and its parts (the panels around the map).
    void SetVisible(bool bShow) { m_bVisible = bShow; }
    bool IsVisible() const { return m_bVisible; }
    void SetPartsVisible(bool bShow) { m_bPartsVisible = bShow; }
    bool ArePartsVisible() const { return m_bPartsVisible; }
    // The slide-in and fade animations: the layout is shown at once.
    void SlideIn()
    {
        m_bVisible = true;
        ++m_nSlideInCount;
    }
    void FadeIn() { m_bVisible = true; }
    void FadeOut() { m_bVisible = false; }
    std::int32_t GetSlideInCount() const { return m_nSlideInCount; }
    void RefreshTopBar() { ++m_nTopBarRefreshCount; }
    std::int32_t GetTopBarRefreshCount() const { return m_nTopBarRefreshCount; }

    // The progress button: shown, its look (0 stopped, 1 running) and its
    // position.
    void ShowProgressButton(bool bShow) { m_bProgressButtonShown = bShow; }
    bool IsProgressButtonShown() const { return m_bProgressButtonShown; }
    void UpdateProgressButtonMode(std::int32_t nMode) { m_nProgressButtonMode = nMode; }
    std::int32_t GetProgressButtonMode() const { return m_nProgressButtonMode; }
    std::array<std::int32_t, 2> GetProgressButtonPosition() const { return m_progressButtonPos; }
    void SetProgressButtonPosition(std::int32_t nX, std::int32_t nY) { m_progressButtonPos = {nX, nY}; }

    // The command of the top buttons not yet handled (1: the progress
    // button, 2..6: the top button group), 0 for none.
    std::int32_t GetPendingCommand() const { return m_nPendingCommand; }
    void SetPendingCommand(std::int32_t nCommand) { m_nPendingCommand = nCommand; }

    // The advice view in place of the log, and its radio button enabled.
    void SelectAdviceView() { m_bAdviceView = true; }
    bool IsAdviceViewSelected() const { return m_bAdviceView; }
    void EnableAdviceRadio() { m_bAdviceRadioEnabled = true; }
    bool IsAdviceRadioEnabled() const { return m_bAdviceRadioEnabled; }

private:
    bool m_bVisible = false;
    bool m_bPartsVisible = true;
    std::int32_t m_nSlideInCount = 0;
    std::int32_t m_nTopBarRefreshCount = 0;
    bool m_bProgressButtonShown = false;
    std::int32_t m_nProgressButtonMode = 0;
    std::array<std::int32_t, 2> m_progressButtonPos{};
    std::int32_t m_nPendingCommand = 0;
    bool m_bAdviceView = false;
    bool m_bAdviceRadioEnabled = false;
};

// The layout of the "CGameState" on the stack; null without one.
CMainLayoutRecord* FindMainLayoutRecord();
// Puts the record back as it is at a game's start.
void ResetMainLayoutRecord();

// The campaign milestones the strategy turn reads: the main battle is on,
// the campaign is won, its deadline has passed.
struct SStrategyMilestones {
    std::int32_t m_nMainBattle = 0;
    std::int32_t m_nVictory = 0;
    std::int32_t m_nDeadlineReached = 0;
    // The main game state was asked to return to the title screen.
    std::int32_t m_nReturnToTitle = 0;
    // The world's resumed word: a saved game was loaded into this turn.
    std::int32_t m_nResumed = 0;
};
SStrategyMilestones& GetStrategyMilestones();
