#include "game/screens/eventview/EventMessageRecorder.h"

#include <atomic>

namespace {

// Set and cleared by the game-state threads that play events and leave
// them; read by the talk log on the main thread.
std::atomic<CEventMessageRecorder*> g_pRecorder{nullptr};

} // namespace

void CEventMessageRecorder::AddLine(std::int32_t nPersonId, std::string_view text)
{
    m_lines.push_back(SLine{nPersonId, std::string(text)});
}

void CEventMessageRecorder::ClearRecordedLines()
{
    m_lines.clear();
    m_lines.shrink_to_fit();
}

const CEventMessageRecorder::SLine* CEventMessageRecorder::GetLine(std::size_t nIndex) const
{
    return nIndex < m_lines.size() ? &m_lines[nIndex] : nullptr;
}

void SetEventMessageRecorder(CEventMessageRecorder* pRecorder)
{
    g_pRecorder.store(pRecorder, std::memory_order_release);
}

CEventMessageRecorder* GetEventMessageRecorder()
{
    return g_pRecorder.load(std::memory_order_acquire);
}

void ClearEventMessageRecorder()
{
    g_pRecorder.store(nullptr, std::memory_order_release);
}
