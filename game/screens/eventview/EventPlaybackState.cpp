#include "game/screens/eventview/EventPlaybackState.h"

#include "game/events/EventCatalog.h"
#include "game/services/environment/GameStateRequests.h"
#include "game/services/environment/ShellHooks.h"

#include <atomic>

namespace {

// Set while a playback exists; read by the message dialogs on other
// game-state threads.
std::atomic<CEventPlaybackState*> g_pPlayback{nullptr};

} // namespace

CEventPlaybackState::CEventPlaybackState(std::int32_t nEventId, bool bShowResult)
    : m_nEventId(nEventId), m_bShowResult(bShowResult)
{
    m_work.Init();
    g_pPlayback.store(this, std::memory_order_release);
}

CEventPlaybackState::~CEventPlaybackState()
{
    CEventPlaybackState* pSelf = this;
    g_pPlayback.compare_exchange_strong(pSelf, nullptr, std::memory_order_acq_rel);
    m_work.Release();
}

bool CEventPlaybackState::Update()
{
    if (m_bPlayed) return false;
    m_bPlayed = true;
    // The tutorial leaves the camera where its events take it.
    const bool bKeepCamera = !GetTutorialStatus().m_bRunning;
    if (!PlayEventActions(m_nEventId, m_work, this, bKeepCamera)) return false;
    if (m_bShowResult) {
        SGameStateRequest request;
        request.m_pszClassName = "CEventResultState";
        request.m_params = {m_nEventId, 0, 0, 0};
        RequestGameState(request);
    }
    return true;
}

CEventPlaybackState* GetEventPlaybackState()
{
    return g_pPlayback.load(std::memory_order_acquire);
}

void HideEventPlaybackMessageWindow(bool bKeepPortraits)
{
    CEventPlaybackState* const pPlayback = GetEventPlaybackState();
    if (!pPlayback) return;
    pPlayback->SetMessageWindowVisible(false);
    if (!bKeepPortraits) pPlayback->ClearPortraits();
}
