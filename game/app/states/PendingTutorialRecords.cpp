#include "game/app/states/PendingTutorialRecords.h"

#include "game/app/states/TutorialState.h"

#include <array>

#include <mutex>

namespace {

// The states of the turn run on their workers one at a time, but a screen
// above may note while the turn's worker reads: one lock for all of it.
std::mutex g_lock;
std::vector<std::int32_t> g_events;
STutorialNotes g_notes;
const void* g_pTarget = nullptr;
std::array<const void*, kTutorialTargetSlotCount> g_slots{};

} // namespace

bool PassesTutorialUnitFilter(const CArmyUnitData* pUnit)
{
    return pUnit != nullptr;
}

void PushTutorialEvent(std::int32_t nEvent)
{
    const std::lock_guard lock(g_lock);
    g_events.push_back(nEvent);
}

void PopTutorialEvent()
{
    const std::lock_guard lock(g_lock);
    if (!g_events.empty()) g_events.pop_back();
}

std::vector<std::int32_t> GetTutorialEventStack()
{
    const std::lock_guard lock(g_lock);
    return g_events;
}

std::int32_t GetTopTutorialEvent()
{
    const std::lock_guard lock(g_lock);
    return g_events.empty() ? -1 : g_events.back();
}

std::size_t GetTutorialEventDepth()
{
    const std::lock_guard lock(g_lock);
    return g_events.size();
}

void NoteTutorialStateChange(const IGameState* pState, bool bEntered)
{
    (void)pState;
    const std::lock_guard lock(g_lock);
    if (bEntered)
        ++g_notes.m_nStateEnters;
    else
        ++g_notes.m_nStateChanges;
}

void NoteTutorialFocusUnit(const CArmyUnitData* pUnit)
{
    const std::lock_guard lock(g_lock);
    g_notes.m_pFocusUnit = pUnit;
}

void NoteTutorialCommand(std::int32_t nCommandId)
{
    const std::lock_guard lock(g_lock);
    g_notes.m_commands.push_back(nCommandId);
}

void SetTutorialTarget(const void* pControl)
{
    const std::lock_guard lock(g_lock);
    g_pTarget = pControl;
}

const void* GetTutorialTarget()
{
    const std::lock_guard lock(g_lock);
    return g_pTarget;
}

STutorialNotes GetTutorialNotes()
{
    const std::lock_guard lock(g_lock);
    return g_notes;
}

void ResetTutorialRecords()
{
    const std::lock_guard lock(g_lock);
    g_events.clear();
    g_notes = {};
    g_pTarget = nullptr;
    g_slots = {};
}

void SetTutorialTargetSlot(ETutorialTargetSlot eSlot, const void* pControl)
{
    const auto n = static_cast<std::size_t>(eSlot);
    if (n >= kTutorialTargetSlotCount) return;
    const std::lock_guard lock(g_lock);
    g_slots[n] = pControl;
}

const void* GetTutorialTargetSlot(ETutorialTargetSlot eSlot)
{
    const auto n = static_cast<std::size_t>(eSlot);
    if (n >= kTutorialTargetSlotCount) return nullptr;
    const std::lock_guard lock(g_lock);
    return g_slots[n];
}

void CreateTutorialRecords()
{
    const std::lock_guard lock(g_lock);
    ++g_notes.m_nRecordsCreated;
}

void RunTutorialStep()
{
    if (!IsTutorialRunning()) return;
    const std::lock_guard lock(g_lock);
    ++g_notes.m_nSteps;
}
