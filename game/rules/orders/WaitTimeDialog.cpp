#include "game/rules/orders/WaitTimeDialog.h"

#include "game/services/environment/GameStateRequests.h"
#include "game/services/states/StateThreads.h"

void CWaitTimeDialogState::OnLeave(pelk::CFrameworkContext* pContext, CApp* pApp)
{
    if (m_param.m_pData && m_param.m_nValue != 0 && GetPendingScreenAnswer(m_szName) == kSkippedAnswer)
        *static_cast<bool*>(m_param.m_pData) = true;
    CPendingScreenState::OnLeave(pContext, pApp);
}

void OpenWaitTimeDialog(std::int32_t nWaitKind, void* pData, std::int32_t nValue)
{
    if (IsMainGameStateModeOne()) return;
    IGameState* const pCaller = GetCurrentGameState();
    // The dialog writes the caller's data as it ends: a caller that cannot
    // be parked until then (one without a worker) is not shown it.
    if (!pCaller || !pCaller->m_pWorker) return;
    // The completion releases the caller; a state the manager could not
    // make never ends, so the caller is parked only after a push.
    if (!TryPushGameState<CWaitTimeDialogState>(CWaitTimeDialogState::kClassName,
                                                 CWaitTimeDialogState::SParam{nWaitKind, pData, nValue},
                                                 [pCaller](IGameState*) { UnblockGameStateThread(pCaller); }))
        return;
    BlockGameStateThread(pCaller);
}
