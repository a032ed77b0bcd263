#include "game/app/startup/HeadlessGame.h"

#include "game/app/states/GameStateManager.h"
#include "game/app/startup/GameSide.h"
#include "game/data/world/GorvData.h"
#include "game/screens/title/PendingTitle.h"
#include "game/services/baselib/BaseLibLog.h"
#include "game/services/states/GameStates.h"

#include <cstdio>
#include <cstring>

namespace {

bool IsNamed(const IGameState* pState, const char* pszName)
{
    return pState && std::strcmp(pState->m_szName, pszName) == 0;
}

} // namespace

void CHeadlessGame::OnGameStatesUpdated(CApp& app)
{
    if (m_bFailed || m_bEnded || m_nTurnsPlayed >= m_nTurns) return;
    GameStateManager& states = GetGameStateManager();
    const bool bAtTitle = IsNamed(states.GetTopState(), "CTitleState");
    if (!m_bStarted) {
        if (bAtTitle) StartGame(app);
        return;
    }
    if (bAtTitle) {
        // The game ended by itself (a campaign's end returns to the title):
        // the run ends with it rather than wait for turns that never come.
        char szLine[64];
        std::snprintf(szLine, sizeof(szLine), "game: ended after %d turns\n", m_nTurnsPlayed);
        m_log.AddLine(szLine);
        m_log.Flush();
        m_bEnded = true;
        app.SetExitRequestBit();
        return;
    }
    if (states.Find("CTurnState")) {
        m_bInTurn = true;
    } else if (m_bInTurn) {
        m_bInTurn = false;
        EndTurn(app);
    }
}

void CHeadlessGame::StartGame(CApp& app)
{
    m_bStarted = true;
    if (!LoadStartingWorld(0, m_log)) {
        m_bFailed = true;
        app.SetExitRequestBit();
        return;
    }
    if (CWorldData* const pWorld = GetGorvData()->GetWorldState())
        pWorld->SetStateFlags(pWorld->GetStateFlags() | 1);
    SetGameStartInitializationComplete(true);
    GetGameStateManager().RequestReplaceTop<CGameState>("CGameState", gamestate_detail::NoParam{}, {});
    m_log.AddLine("game: all forces by the AI\n");
    m_log.Flush();
}

void CHeadlessGame::EndTurn(CApp& app)
{
    ++m_nTurnsPlayed;
    char szLine[96];
    const CWorldData* const pWorld = GetGorvData() ? GetGorvData()->GetWorldState() : nullptr;
    if (pWorld) {
        const GameDate& date = pWorld->GetCurrentDate();
        std::snprintf(szLine, sizeof(szLine), "turn %d: date %d/%d/%d\n", m_nTurnsPlayed, date.m_nYear,
                      date.m_nMonth, date.m_nDay);
    } else {
        std::snprintf(szLine, sizeof(szLine), "turn %d\n", m_nTurnsPlayed);
    }
    m_log.AddLine(szLine);
    m_log.Flush();
    if (m_nTurnsPlayed >= m_nTurns) app.SetExitRequestBit();
}
