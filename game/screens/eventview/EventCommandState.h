#pragma once
// The event command screen: the list of the events of the loaded script
// (CEventSelectList), filtered and sorted as the player chooses, the
// trigger lines of the selected event (CEventTriggerList), and the playing
// of a selected event that is still pending.
//
// pending: the screen's layouts, buttons and filter menu. Until they are
// built the state holds the lists and the operations the buttons call.

#include "game/events/EventCatalog.h"

#include <cstdint>
#include <memory>
#include <vector>

class CEventSelectList {
public:
    // Collects the catalogue's entries that pass the filter (null: every
    // entry) and sorts them by the key (0 event id, 1 progress) in the
    // order given.
    void Collect(const EventFilterFlags* pFilter, std::int32_t nKey, bool bAscending);
    std::int32_t GetCount() const { return static_cast<std::int32_t>(m_entries.size()); }
    // Row n; null outside.
    const EventCatalogEntry* GetEntry(std::int32_t n) const;

private:
    std::vector<EventCatalogEntry> m_entries;
};

class CEventTriggerList {
public:
    CEventTriggerList();

    // Builds the lines of the entry's condition block; the line count.
    std::int32_t Build(const EventCatalogEntry& entry);
    std::int32_t GetLineCount() const { return m_pInfo->GetLineCount(); }
    const char* GetLineText(std::int32_t nLine) const { return m_pInfo->GetLineText(nLine); }
    // The met mark beside a line: only the first line of an instruction
    // carries it, when that instruction is met.
    bool IsLineMarked(std::int32_t nLine) const;

private:
    // 1 MiB of lines: kept on the heap for the screen's lifetime.
    std::unique_ptr<EventTriggerInfoArray> m_pInfo;
};

class CEventCommandState {
public:
    void SetFilter(const EventFilterFlags& filter);
    void ClearFilter() { m_bFiltered = false; }
    void SetSort(std::int32_t nKey, bool bAscending);
    // Collects the list afresh; the selection is dropped.
    void Refresh();

    // Selects row n and builds its trigger lines; false (nothing selected)
    // outside the list.
    bool Select(std::int32_t nRow);
    std::int32_t GetSelectedRow() const { return m_nSelected; }

    // Plays the selected event when it is pending: its playback with the
    // result screen, then the event is marked played from the event screen
    // and the list is collected again. False when nothing is selected, the
    // event is not pending or it cannot be played.
    bool PlaySelected();

    const CEventSelectList& GetSelectList() const { return m_select; }
    const CEventTriggerList& GetTriggerList() const { return m_trigger; }

private:
    CEventSelectList m_select;
    CEventTriggerList m_trigger;
    EventFilterFlags m_filter{};
    bool m_bFiltered = false;
    std::int32_t m_nSortKey = 0;
    bool m_bAscending = true;
    std::int32_t m_nSelected = -1;
};
