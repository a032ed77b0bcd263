#pragma once
// The event catalogue, the one global object of the event scripts: the
// loaded event script, the entries through which the event screens list
// the events and how far their conditions are met, and the suppression
// flag by which event actions silence the presentation of the rule
// operations they call (message dialogs, game-log entries, stills,
// positional sounds, cut-scenes). The trigger information of an entry is
// its condition block told in indented lines, each instruction marked met
// or not.
//
// The main game state creates the catalogue in its set-up and has the
// script loaded into it (LoadEventScriptFile: "0004/Event001.grv" for a
// game, "0004/EventTutorial.grv" for the tutorial); it destroys it when it
// is left. The catalogue is used from the game-state threads; the
// suppression flag is a plain word, set and cleared by the running event
// around a call on the same thread and only read elsewhere.
//
// Catalogue entries (one per event of the script, in script order, rebuilt
// at each collection): the state is 1 when the event has occurred (its
// occurred flag is set), 2 when a condition found that it can never fire
// any more (the working state's expired flag), else 0, pending, the only
// state in which an event is played; the condition block is run once with
// a callback that marks instruction n met when it answers non-zero (n
// below 64); the progress total counts the instructions reported at the
// top level, the progress count those that answered non-zero.

#include "game/events/EventHooks.h"
#include "game/events/EventInterpreter.h"
#include "game/events/EventScript.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

// One event as the event screens see it.
struct EventCatalogEntry {
    const std::uint8_t* m_pRecord = nullptr; // the 52-byte record in the loaded script
    std::uint32_t m_nProgressTotal = 0;
    std::uint32_t m_nProgressCount = 0;
    std::int32_t m_nState = 0;          // 0 pending .. 3
    std::uint64_t m_nMetConditions = 0; // bit n: instruction n of the condition block is met
    std::array<std::uint16_t, 32> m_items{};

    std::int32_t GetEventId() const;
    // count x 1000 / total, 0 for a zero total.
    std::uint32_t GetProgressRatio() const;
    // The event texts: id x 3 + 1, + 2, + 3.
    const char* GetTitleText() const;
    const char* GetSummaryText() const;
    const char* GetResultText() const;
};

inline constexpr std::int32_t kEventStatePending = 0;
inline constexpr std::int32_t kEventStateOccurred = 1;
inline constexpr std::int32_t kEventStateExpired = 2;

// The filter flags of CollectEventsByCategoryFlags: categories 0..3 at
// flags 0..3, states 0..3 at 4..7, kinds 0..2 at 8..10, record flag clear
// at 11 and set at 12.
inline constexpr std::size_t kEventFilterFlagCount = 13;
using EventFilterFlags = std::array<std::int32_t, kEventFilterFlagCount>;

class EventCatalog {
public:
    EventCatalog() = default;
    ~EventCatalog() { Clear(); }
    EventCatalog(const EventCatalog&) = delete;
    EventCatalog& operator=(const EventCatalog&) = delete;

    // Keeps a loaded script (null drops the one held).
    void SetScript(std::unique_ptr<EventScriptData> pScript);
    const EventScriptData* GetScript() const { return m_pScript.get(); }
    // Frees the script and the entries.
    void Clear();

    SEventBlock GetConditionBlock(std::int32_t nEventId) const;
    SEventBlock GetActionBlock(std::int32_t nEventId) const;
    const std::uint8_t* GetEventRecord(std::int32_t nEventId) const;

    // Builds the entries afresh from the script and the world.
    void RefreshEntries();
    const std::vector<EventCatalogEntry>& GetEntries() const { return m_entries; }
    std::int32_t GetEntryCount() const { return static_cast<std::int32_t>(m_entries.size()); }
    // Empties the entries.
    void ClearFilteredList() { m_entries.clear(); }

    std::int32_t GetSuppressionFlag() const { return m_nSuppression; }
    void SetSuppressionFlag(bool bOn) { m_nSuppression = bOn ? 1 : 0; }

    // The request flags A and B the event view's talk buttons set.
    void SetTalkButtonFlags(std::int32_t nA, std::int32_t nB)
    {
        m_nTalkRequestA = nA;
        m_nTalkRequestB = nB;
    }
    std::int32_t GetTalkButtonFlagA() const { return m_nTalkRequestA; }
    std::int32_t GetTalkButtonFlagB() const { return m_nTalkRequestB; }
    void ClearTalkButtonFlags() { SetTalkButtonFlags(0, 0); }

private:
    std::unique_ptr<EventScriptData> m_pScript;
    std::vector<EventCatalogEntry> m_entries;
    std::int32_t m_nSuppression = 0;
    std::int32_t m_nTalkRequestA = 0;
    std::int32_t m_nTalkRequestB = 0;
};

// Creates the global catalogue (again: the one there is); answers 1.
std::int32_t CreateEventCatalog();
// Clears and frees the global catalogue.
void DestroyEventCatalog();
// The global catalogue, null outside the main game state.
EventCatalog* GetEventCatalog();
// The suppression flag; clear when there is no catalogue.
bool IsEventSuppressionOn();
// The world's view of the suppression flag: true while an event action
// silences what it calls (no game-log entries are written then).
bool IsEventScriptRunning();

// Loads event script file 8 (the game's) or 9 (the tutorial's) of the
// data-file table into the global catalogue; false, with the catalogue
// left without a script, when there is no catalogue or the file cannot be
// read or is refused.
bool LoadEventScriptFile(std::uint32_t nFileIndex);

// Refreshes the entries and copies into out every entry that passes the
// filter (null: every entry), in catalogue order. Within each group of
// flags, no flag set lets every entry pass; otherwise the flag selected by
// the entry's value must be set.
void CollectEventsByCategoryFlags(std::vector<EventCatalogEntry>& out, const EventFilterFlags* pFilter);
// Whether one entry passes the filter; an entry without a record never does.
bool PassesEventFilter(const EventCatalogEntry& entry, const EventFilterFlags& filter);

// Stable sort. Key 0: by event id (ascending or descending). Key 1: with
// bAscending, events whose second event flag is set first and each part by
// ratio ascending; without, those whose flag is clear first and each part
// by ratio descending; equal ratios by event id ascending. Another key
// leaves the order.
void SortEventEntries(std::vector<EventCatalogEntry>& entries, std::int32_t nKey, bool bAscending);

// The strategy screen's opening (when play-through setting 9 is off): the
// city it opens on, 3, 15 or 13, when the entries hold the pending entry of
// kind 2 of scenario 1's, 2's or 3's opening event (ids 1, 3 and 17); 0
// when they do not, or for another scenario.
std::int32_t FindOpeningEventCity(std::int32_t nScenario);

// The condition block of an event told in lines.
class EventTriggerInfoArray {
public:
    static constexpr int kMaxLines = 512;
    static constexpr std::size_t kLineBytes = 2048;
    static constexpr int kMaxInstructions = 64;
    // Lines of one instruction (indentation included) and descriptions are
    // cut to this many characters, never inside a double-byte character.
    static constexpr std::size_t kMaxLineLength = kLineBytes - 1;

    EventTriggerInfoArray();
    virtual ~EventTriggerInfoArray() = default;
    EventTriggerInfoArray(const EventTriggerInfoArray&) = delete;
    EventTriggerInfoArray& operator=(const EventTriggerInfoArray&) = delete;

    // Builds the lines of the entry's event; gives the line count. Lines
    // beyond 512 are dropped; instructions beyond 64 get no met flag.
    std::int32_t Build(const EventCatalogEntry& entry);

    std::int32_t GetLineCount() const { return m_nLineCount; }
    std::int32_t GetInstructionCount() const { return m_nInstructionCount; }
    // The met flag of an instruction; 0 for an index not below the
    // instruction count (or beyond the 64 flags).
    std::int32_t GetInstructionFlag(std::int32_t nInstruction) const;
    // The text of a line; empty for an index not below the line count.
    const char* GetLineText(std::int32_t nLine) const;
    // The instruction that produced a line and the line's number within
    // that instruction's text; (-1, -1) outside.
    std::pair<std::int32_t, std::int32_t> GetLineOrigin(std::int32_t nLine) const;

private:
    void AppendLines(const char* pszText, std::int32_t nIndent, std::int32_t nInstruction);
    void AppendLine(const char* pBegin, std::size_t nLength, std::int32_t nIndent, std::int32_t nInstruction,
                    std::int32_t nLineInInstruction);

    std::int32_t m_nLineCount = 0;
    std::int32_t m_nInstructionCount = 0;
    std::vector<char> m_lines; // kMaxLines x kLineBytes, zero-terminated lines
    std::array<char, kLineBytes> m_scratch{};
    std::array<std::int32_t, kMaxInstructions> m_metFlags{};
    std::array<std::pair<std::int32_t, std::int32_t>, kMaxLines> m_origins{};
};

// The camera of the strategy map around a played event: save fills the
// request with the camera's current values (valid when there is a map
// view); restore moves the camera back unless it has not moved.
void SaveEventCamera(SEventCameraRequest& request);
void RestoreEventCamera(const SEventCameraRequest& request);

// Marks an event as played in the world: its occurred flag and the current
// date at its id (what the conditions read). For the event command screen
// also its second event flag and its seen mark in the system
// configuration. The tutorial marks an event before it plays it, the
// command screen after. Ids outside 0..1023 change nothing.
void MarkEventPlayed(std::int32_t nEventId, bool bFromEventScreen);

// Runs the action block of an event of the global catalogue on the
// working state (made afresh, drawing on pView, released after), with the
// map camera saved before and restored after when bKeepCamera is set
// (outside the tutorial). False when the id is not in the loaded script.
bool PlayEventActions(std::int32_t nEventId, CEventWorkState& work, IEventView* pView, bool bKeepCamera);
// The same on a working state of its own.
bool PlayEventActions(std::int32_t nEventId, IEventView* pView, bool bKeepCamera);
