#include "game/rules/orders/MessageDialogs.h"

#include "game/data/records/RecordBase.h"
#include "game/data/world/WorldHooks.h"
#include "game/services/baselib/PathString.h"
#include "game/services/environment/GameStateRequests.h"
#include "game/services/states/StateThreads.h"

#include <cstring>
#include <string_view>
#include <utility>

namespace {

// Copies at most nRoom - 1 bytes of the text and the terminating zero,
// never splitting a double-byte character.
void CopyDialogText(char* pDestination, std::size_t nRoom, const char* pszText)
{
    const char* const pszSource = pszText ? pszText : "";
    std::size_t n = 0;
    while (pszSource[n] != '\0' && n + 1 < nRoom) {
        const bool bLead = IsCp932LeadByte(static_cast<unsigned char>(pszSource[n]));
        const std::size_t nWidth = bLead && pszSource[n + 1] != '\0' ? 2 : 1;
        if (n + nWidth >= nRoom) break;
        n += nWidth;
    }
    std::memcpy(pDestination, pszSource, n);
    pDestination[n] = '\0';
}

// The state's own callback form of a dialog completion.
std::function<void(IGameState*)> AsStateCallback(CMessageDialogState::Completion completion)
{
    if (!completion) return {};
    return [completion = std::move(completion)](IGameState* pState) {
        completion(static_cast<CMessageDialogState&>(*pState));
    };
}

CMessageDialogState::SRequest MakeRequest(EMessageDialogKind eKind, const std::vector<const char*>& texts,
                                          std::int32_t nPersonId)
{
    return {eKind, texts.empty() ? nullptr : texts.front(), !texts.empty(), nPersonId};
}

// Pushes the plain or officer dialog state and parks the caller until it
// is closed.
void ShowBlocking(EMessageDialogKind eKind, std::int32_t nPersonId, const char* pszText)
{
    if (IsMainGameStateModeOne() || GetWorldPresentation().IsEventScriptRunning()) return;
    IGameState* const pCaller = GetCurrentGameState();
    if (!pCaller) return;
    GetWorldPresentation().HideEventPlaybackMessageWindow();
    // A caller without a worker is not parked: its dialog is still shown,
    // and nothing is to be released when it closes (the caller may be gone
    // by then).
    const bool bParks = pCaller->m_pWorker != nullptr;
    CMessageDialogState::Completion release;
    if (bParks) release = [pCaller](CMessageDialogState&) { UnblockGameStateThread(pCaller); };
    const char* const pszClassName = GetMessageDialogStateClassName(eKind);
    const bool bPushed =
        eKind == EMessageDialogKind::Officer
            ? PushOfficerMessageDialogState(pszClassName, {{pszText}, nPersonId}, std::move(release))
            : PushMessageDialogState(pszClassName, {{pszText}}, std::move(release));
    if (bPushed && bParks) BlockGameStateThread(pCaller);
}

} // namespace

const char* GetMessageDialogStateClassName(EMessageDialogKind eKind)
{
    switch (eKind) {
    case EMessageDialogKind::Plain:
        return "CDialogGameStateBase<CCmnDlgMsgDialog>";
    case EMessageDialogKind::Officer:
        return "CDialogGameStateBase<CCmnDlgMsgJikkobusyoDialog>";
    case EMessageDialogKind::YesNo:
        return "CDialogGameStateBase<CCmnDlgMsgYesNoDialog>";
    }
    return "";
}

CMessageDialogState::CMessageDialogState(const SRequest& request)
    : CPendingScreenState(request.m_bHasText), m_eKind(request.m_eKind), m_nPersonId(request.m_nPersonId)
{
    CopyDialogText(m_text, kTextBytes, request.m_pszText);
}

CMessageDialogState::CMessageDialogState(EMessageDialogKind eKind, const char* pszText, std::int32_t nPersonId,
                                         Completion completion)
    : CMessageDialogState(SRequest{eKind, pszText, true, nPersonId})
{
    m_completion = AsStateCallback(std::move(completion));
}

CMessageDialogState::CMessageDialogState(EMessageDialogKind eKind, const MessageDialogParam& param,
                                         Completion completion)
    : CMessageDialogState(MakeRequest(eKind, param.m_texts, 0))
{
    m_completion = AsStateCallback(std::move(completion));
}

CMessageDialogState::CMessageDialogState(const OfficerMessageDialogParam& param, Completion completion)
    : CMessageDialogState(MakeRequest(EMessageDialogKind::Officer, param.m_texts, param.m_nPersonId))
{
    m_completion = AsStateCallback(std::move(completion));
}

bool CMessageDialogState::ShowsFace() const
{
    return m_eKind == EMessageDialogKind::Officer && m_nPersonId >= 1 && m_nPersonId <= record_ids::kMaxPersonId;
}

void CMessageDialogState::OnDialogClosed()
{
    RequestCloseTopState();
}

namespace {

bool PushDialogState(const char* pszClassName, const CMessageDialogState::SRequest& request,
                     CMessageDialogState::Completion completion)
{
    if (!pszClassName || std::string_view(pszClassName) != GetMessageDialogStateClassName(request.m_eKind))
        return false;
    return TryPushGameState<CMessageDialogState>(pszClassName, request, AsStateCallback(std::move(completion))) !=
           nullptr;
}

} // namespace

bool PushMessageDialogState(const char* pszClassName, const MessageDialogParam& param,
                            CMessageDialogState::Completion completion)
{
    return PushDialogState(pszClassName, MakeRequest(EMessageDialogKind::Plain, param.m_texts, 0),
                           std::move(completion));
}

bool PushOfficerMessageDialogState(const char* pszClassName, const OfficerMessageDialogParam& param,
                                   CMessageDialogState::Completion completion)
{
    return PushDialogState(pszClassName, MakeRequest(EMessageDialogKind::Officer, param.m_texts, param.m_nPersonId),
                           std::move(completion));
}

bool PushYesNoMessageDialogState(const char* pszClassName, const MessageDialogParam& param,
                                 CMessageDialogState::Completion completion)
{
    return PushDialogState(pszClassName, MakeRequest(EMessageDialogKind::YesNo, param.m_texts, 0),
                           std::move(completion));
}

void OpenMessageDialog(const char* pszText)
{
    ShowBlocking(EMessageDialogKind::Plain, 0, pszText);
}

void OpenOfficerMessageDialog(std::int32_t nPersonId, const char* pszText)
{
    ShowBlocking(EMessageDialogKind::Officer, nPersonId, pszText);
}

int OpenYesNoMessageDialog(const char* pszText)
{
    if (IsMainGameStateModeOne()) return 0;
    IGameState* const pCaller = GetCurrentGameState();
    // A state that cannot be parked would read its answer before the
    // player gave it: it is not asked at all, and takes no.
    if (!pCaller || !pCaller->m_pWorker) return 0;
    // The answer goes to the caller's modal result word, which outlives
    // the dialog state: the caller stays parked until the callback ran.
    pCaller->m_nModalResult = 0;
    const auto deliver = [pCaller](CMessageDialogState& state) {
        if (state.GetResult() == CMessageDialogState::kYesResult)
            pCaller->m_nModalResult = 1;
        else if (state.GetResult() == CMessageDialogState::kNoResult)
            pCaller->m_nModalResult = 0;
        UnblockGameStateThread(pCaller);
    };
    if (!PushYesNoMessageDialogState(GetMessageDialogStateClassName(EMessageDialogKind::YesNo), {{pszText}},
                                     deliver))
        return 0;
    BlockGameStateThread(pCaller);
    return pCaller->m_nModalResult != 0 ? 1 : 0;
}
