#include "game/ui/PendingDragSelecter.h"

#include <algorithm>

void CDragRectSelecter::Update()
{
    if (m_nState == kStateFinished && m_nUpdatesInState++ > 0) {
        m_nState = kStateIdle;
        m_nUpdatesInState = 0;
    }
}

void CDragUnitArmySelecter::Setup(std::int32_t nThreshold, Callback enter, Callback leave)
{
    m_nThreshold = nThreshold;
    m_enter = std::move(enter);
    m_leave = std::move(leave);
}

void CDragUnitArmySelecter::MarkEntry(CArmyUnitData* pUnit)
{
    if (!m_bActive || !pUnit || std::find(m_marked.begin(), m_marked.end(), pUnit) != m_marked.end()) return;
    m_marked.push_back(pUnit);
    if (m_enter) m_enter(pUnit);
}

void CDragUnitArmySelecter::UnmarkEntry(CArmyUnitData* pUnit)
{
    const auto it = std::find(m_marked.begin(), m_marked.end(), pUnit);
    if (!m_bActive || it == m_marked.end()) return;
    m_marked.erase(it);
    if (m_leave) m_leave(pUnit);
}
