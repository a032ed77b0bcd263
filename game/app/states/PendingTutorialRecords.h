#pragma once
// pending: the running tutorial's records that the game flow talks to: its
// event stack (the phases push the event of their phase, 2 the progress and
// 9 the turn, as they enter and pop it as they leave; the player's turn
// pushes 1 and 17 while a screen of it is open; the tutorial's paragraphs
// answer the top one), its
// paragraphs (told when a phase state enters or is covered), its focus
// record (the army unit the player selected), its counters (the commands
// the player picked), its targets (the controls it points at) and its unit
// filter (the army units the player may click). The tutorial screens will
// build them; until then the stack, the notes and the target are kept so
// that callers can be checked, and every unit passes the filter. The
// callers only reach them while a tutorial runs.

#include <cstddef>
#include <cstdint>
#include <vector>

class CArmyUnitData;
class IGameState;

bool PassesTutorialUnitFilter(const CArmyUnitData* pUnit);

void PushTutorialEvent(std::int32_t nEvent);
// Pops the last event pushed; nothing on an empty stack.
void PopTutorialEvent();
std::vector<std::int32_t> GetTutorialEventStack();
// The top event; -1 on an empty stack.
std::int32_t GetTopTutorialEvent();
std::size_t GetTutorialEventDepth();

// A phase state entered (bEntered) or was covered or uncovered.
void NoteTutorialStateChange(const IGameState* pState, bool bEntered);
// The unit the player selected on the map.
void NoteTutorialFocusUnit(const CArmyUnitData* pUnit);
// A command the player picked on the command bar.
void NoteTutorialCommand(std::int32_t nCommandId);
// The control the tutorial points at (null: none).
void SetTutorialTarget(const void* pControl);
const void* GetTutorialTarget();

// The target record's named slots: the controls of the main screen the
// tutorial points at (the main layout, its top layout and its top button
// group), published while a tutorial runs and forgotten as they go.
enum class ETutorialTargetSlot : std::uint8_t { MainLayout, TopLayout, TopButtonGroup };
inline constexpr std::size_t kTutorialTargetSlotCount = 3;
void SetTutorialTargetSlot(ETutorialTargetSlot eSlot, const void* pControl);
const void* GetTutorialTargetSlot(ETutorialTargetSlot eSlot);

// The records made for a new game (the main game state enters), and the
// tutorial's per-update step, which the main game state runs every update.
// pending: the real step advances the running tutorial's paragraphs; until
// the tutorial screens exist a step is counted while a tutorial runs.
void CreateTutorialRecords();
void RunTutorialStep();

// What was noted, for a caller that checks it.
struct STutorialNotes {
    std::int32_t m_nStateEnters = 0;
    std::int32_t m_nStateChanges = 0;
    const CArmyUnitData* m_pFocusUnit = nullptr;
    std::vector<std::int32_t> m_commands;
    std::int32_t m_nRecordsCreated = 0;
    std::int32_t m_nSteps = 0;
};
STutorialNotes GetTutorialNotes();
// Empties the stack, the notes and the targets.
void ResetTutorialRecords();
