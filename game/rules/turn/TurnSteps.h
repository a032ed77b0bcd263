#pragma once
// The turn phase of the calendar: the 52 turn steps run once at the start
// of every ten-day turn (days 1, 11 and 21), each under its calendar class,
// by the runner the turn state owns; and the small rules the steps run
// that belong to no larger rule (the area assignment check, the lifespan
// notices, the portrait change of person 124, the end of the calendar, the
// drain of the annihilation queue).
//
// Runner semantics (the game flow relies on exactly this):
//   - Reset on entering the turn phase: index 0, stop and saved seed
//     cleared, the calendar flags taken from the current date.
//   - Run, once per update: from the index while it is below 52; a set stop
//     flag is cleared and ends the run (the index stays on the step after
//     the one that paused); a step whose class does not hold is skipped; a
//     step that reports false ends the run at itself.
//   - Finish on leaving: the global random seed saved by step 1 comes back.
// Only steps 10 (the end of the calendar), 46 (the tutorial stop) and 51
// (the closing step) stop a run; every other step reports true whatever the
// rules it calls answer, except that a death which ends the game ends the
// run at the step where it happened (see TurnStepRunner::EndGame).
//
// All of it runs on the game flow's state thread, one step at a time.

#include "engine/platform/memory/PtrList.h"

#include <cstdint>

class CAreaData;
class CCityData;
class CHexData;

namespace turn_calendar {
inline constexpr int kStepCount = 52;
inline constexpr int kSubStepCount = 27;
// The progress tick slot (hour / 2) of the daily battle.
inline constexpr int kBattleSlot = 5;
inline constexpr int kLastSlot = 11;
// The game ends at the first new-year turn of a year above this.
inline constexpr int kLastYear = 350;
// Turn steps that the game flow names.
inline constexpr int kSeedStep = 1;
inline constexpr int kCalendarEndStep = 10;
inline constexpr int kTutorialStopStep = 46;
inline constexpr int kClosingStep = 51;
} // namespace turn_calendar

// The calendar class a turn step runs under.
enum class ETurnStepClass : std::int32_t {
    EveryTurn,
    MonthStart,  // the first turn of a month (day 10 or lower)
    SeasonStart, // the first turn of months 1, 4, 7 and 10
    NewYear,     // the first turn of month 1
};
// The class of step 0..51 (every turn for any other number).
ETurnStepClass GetTurnStepClass(int nStep);

class TurnStepRunner {
public:
    // Reset from the world's current date (all flags clear without a world).
    TurnStepRunner();

    void Reset();
    void Run();
    void Finish();

    // Whether a step of the class runs in this turn.
    bool ClassHolds(ETurnStepClass eClass) const;
    // Step 1: the global seed is kept and becomes the world's seed value
    // plus the day number of the current date.
    void SeedTurnRandom();
    // A step pauses the run after itself.
    void RequestStop() { m_nStop = 1; }
    // A rule reported that the game is over (the calendar ran out, or a
    // death left no rival force): the step that saw it ends the run, and
    // the game flow leaves the running game instead of going on.
    void EndGame() { m_bGameEnded = true; }
    bool IsGameEnded() const { return m_bGameEnded; }

    int GetStep() const { return m_nStep; }
    bool IsMonthStart() const { return m_nMonthStart != 0; }
    bool IsSeasonStart() const { return m_nSeasonStart != 0; }
    bool IsNewYear() const { return m_nNewYear != 0; }
    bool IsStopRequested() const { return m_nStop != 0; }
    std::int32_t GetSavedSeed() const { return m_nSavedSeed; }
    // The closing step puts the index back.
    void SetStep(int nStep) { m_nStep = nStep; }

private:
    std::int32_t m_nStep = 0;
    std::int32_t m_nMonthStart = 0;
    std::int32_t m_nSeasonStart = 0;
    std::int32_t m_nNewYear = 0;
    std::int32_t m_nStop = 0;
    std::int32_t m_nSavedSeed = 0;
    bool m_bGameEnded = false;
};

// What the turn and progress phases ask of the game flow above the rules:
// its own steps, the return to the title screen and the tutorial's stop
// request. The default is the headless flow: its own steps change nothing,
// no tutorial runs, and leaving the running game is left to the driver
// (the runner's game-ended mark). The game flow installs its own at
// start-up; tests install recorders.
class ITurnFlow {
public:
    virtual ~ITurnFlow() = default;
    // Called after the rules of the game flow's own turn steps (9, 23, 27,
    // 28, 38, 47) have run, for what the flow's screens add to them, and
    // for step 37, the event scripts' tutorial hook (it reads the tutorial
    // state and changes nothing); 1 to go on. Headless: nothing happens.
    virtual int RunFlowTurnStep(int nStep, TurnStepRunner& runner)
    {
        (void)nStep;
        (void)runner;
        return 1;
    }
    // The game flow's own progress sub-steps (1 the map music, 20 and 21
    // its army unit and state steps; 3 after the statuses of that sub-step
    // have run out) in tick slot nSlot.
    virtual void RunFlowSubStep(int nSubStep, int nSlot)
    {
        (void)nSubStep;
        (void)nSlot;
    }
    // Step 10: the main game state leaves the running game for the title
    // screen and the music returns to its first track with a 1000 ms fade.
    virtual void LeaveRunningGame() {}
    // Step 46: the tutorial state's stop request is cleared while a
    // tutorial runs; true when it is set otherwise (the run then pauses).
    virtual bool TakeTutorialStopRequest() { return false; }
    // Step 9: a force stands alone; the campaign milestone of victory is
    // set (the player's strategy turn then asks for the advice screen).
    virtual void ReachVictory() {}
    // Step 27: the player's force encloses a pocket; the movie of the
    // occupation is pushed and this state's worker waits until it ends.
    // Nothing while a return to the title is pending or without a current
    // game state. Headless: no movie (the hexes change hands all the same).
    virtual void ShowEncirclingOccupation(int nForceId, const qlib::ptr_list<CAreaData*>& areas,
                                          const qlib::ptr_list<CHexData*>& hexes, CCityData* pCity)
    {
        (void)nForceId;
        (void)areas;
        (void)hexes;
        (void)pCity;
    }
    // Step 27: while a tutorial runs, it notes the player's encircling
    // occupation (bit 5 of its restriction byte 4).
    virtual void NoteTutorialEncirclement() {}
};

ITurnFlow& GetTurnFlow();
// Installs the flow (null restores the headless one); the previous.
ITurnFlow* SetTurnFlow(ITurnFlow* pFlow);

// --- Small turn rules ---
// Step 29: every area of a city 1..51 whose assigned person is valid loses
// the assignment when his force differs from the force of the area's hex
// or his home foothold is not the city. 1.
int RunAreaAssignmentCheckStep();
// Step 4: the persons of the player's force who have reached their
// lifespan are announced (at most two, in a shuffled order). 1.
int RunLifespanNoticeStep();
// Step 5 (and after a load): person 124's picture word is 7 from year 194
// on and 2200 before.
void SetPerson124PictureByYear();
// Step 10: past year 350 the two closing messages are shown, the flow
// leaves the running game and the run pauses; 1.
int CheckCalendarLimit(TurnStepRunner& runner);
// Step 34 and progress sub-step 22: every queued annihilation runs in
// order (the unit annihilated, or else the foothold captured by the victor
// unit); the entries carried out leave the queue. Annihilations queued
// while the drain runs wait for the next drain. The number carried out.
int DrainAnnihilationQueue();
