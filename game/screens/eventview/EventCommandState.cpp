#include "game/screens/eventview/EventCommandState.h"

#include "game/screens/eventview/EventPlaybackState.h"

void CEventSelectList::Collect(const EventFilterFlags* pFilter, std::int32_t nKey, bool bAscending)
{
    CollectEventsByCategoryFlags(m_entries, pFilter);
    SortEventEntries(m_entries, nKey, bAscending);
}

const EventCatalogEntry* CEventSelectList::GetEntry(std::int32_t n) const
{
    return n >= 0 && n < GetCount() ? &m_entries[static_cast<std::size_t>(n)] : nullptr;
}

CEventTriggerList::CEventTriggerList() : m_pInfo(std::make_unique<EventTriggerInfoArray>()) {}

std::int32_t CEventTriggerList::Build(const EventCatalogEntry& entry)
{
    return m_pInfo->Build(entry);
}

bool CEventTriggerList::IsLineMarked(std::int32_t nLine) const
{
    const auto [nInstruction, nLineInInstruction] = m_pInfo->GetLineOrigin(nLine);
    return nInstruction >= 0 && nLineInInstruction == 0 && m_pInfo->GetInstructionFlag(nInstruction) != 0;
}

void CEventCommandState::SetFilter(const EventFilterFlags& filter)
{
    m_filter = filter;
    m_bFiltered = true;
}

void CEventCommandState::SetSort(std::int32_t nKey, bool bAscending)
{
    m_nSortKey = nKey;
    m_bAscending = bAscending;
}

void CEventCommandState::Refresh()
{
    m_select.Collect(m_bFiltered ? &m_filter : nullptr, m_nSortKey, m_bAscending);
    m_nSelected = -1;
}

bool CEventCommandState::Select(std::int32_t nRow)
{
    const EventCatalogEntry* const pEntry = m_select.GetEntry(nRow);
    if (!pEntry) {
        m_nSelected = -1;
        return false;
    }
    m_nSelected = nRow;
    m_trigger.Build(*pEntry);
    return true;
}

bool CEventCommandState::PlaySelected()
{
    const EventCatalogEntry* const pEntry = m_select.GetEntry(m_nSelected);
    if (!pEntry || pEntry->m_nState != kEventStatePending) return false;
    const std::int32_t nEventId = pEntry->GetEventId();
    // pending: the screen pushes the playback and its thread waits for the
    // playback to end; here the playback runs in place.
    bool bPlayed = false;
    {
        CEventPlaybackState playback(nEventId, true);
        bPlayed = playback.Update();
    }
    if (!bPlayed) return false;
    MarkEventPlayed(nEventId, true);
    Refresh();
    return true;
}
