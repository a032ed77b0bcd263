#include "game/app/states/SaveState.h"

#include <memory>
#include <new>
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
    std::unique_ptr<CSaveState> pState(new (std::nothrow) CSaveState(nArgument));
    if (!pState) return nullptr;
    pState->SetName(pszName);
    pState->SetCompletion(pfnCompletion);
    CSaveState* const pPushed = pState.get();
    GetGameStateRegistry().AppendPending(std::move(pState));
    return pPushed;
}
