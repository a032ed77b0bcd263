#include "game/app/states/SaveState.h"

#include <functional>
#include <utility>

namespace {

SSaveRequest& PendingRequest()
{
    static SSaveRequest s_request;
    return s_request;
}

} // namespace

void SetPendingSaveRequest(SSaveRequest& request)
{
    SSaveRequest& pending = PendingRequest();
    pending.m_nSlot = request.m_nSlot;
    pending.m_szPath = request.m_szPath;
    pending.m_szComment = request.m_szComment;
    std::string().swap(request.m_szPath);
    std::string().swap(request.m_szComment);
}

const SSaveRequest& GetPendingSaveRequest()
{
    return PendingRequest();
}

CSaveState* PushSaveState(const char* pszName, std::int32_t nArgument, SaveCompletion pfnCompletion)
{
    std::function<void(IGameState*)> callback;
    if (pfnCompletion) callback = [pfnCompletion](IGameState* pState) { pfnCompletion(pState->m_nResult); };
    CSaveState* const pState = PushGameStateRequest<CSaveState>(pszName, nArgument, std::move(callback));
    if (pState) pState->SetCompletion(pfnCompletion);
    return pState;
}
