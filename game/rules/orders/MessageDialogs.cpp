#include "game/rules/orders/MessageDialogs.h"

#include "game/data/records/RecordBase.h"
#include "game/data/world/ServiceHook.h"
#include "game/services/baselib/PathString.h"

#include <cstring>
#include <string_view>
#include <memory>
#include <utility>

namespace {

CServiceHook<IGameStateHost> g_host;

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

// Pushes the plain or officer dialog state and parks the caller until it
// is closed.
void ShowBlocking(EMessageDialogKind eKind, std::int32_t nPersonId, const char* pszText)
{
    IGameStateHost& host = GetGameStateHost();
    if (host.IsGameStateModeOne() || host.IsMessageSuppressionOn()) return;
    IGameState* const pCaller = host.GetCurrentGameState();
    if (!pCaller) return;
    host.HideEventPlaybackMessageWindow();
    // A caller without a worker job is not parked: its dialog is still
    // shown, and nothing is to be released when it closes (the caller may
    // be gone by then).
    const bool bParks = host.HasWorkerJob(*pCaller);
    CMessageDialogState::Completion release;
    if (bParks) release = [&host, pCaller](CMessageDialogState&) { host.UnblockGameStateThread(*pCaller); };
    const char* const pszClassName = GetMessageDialogStateClassName(eKind);
    const bool bPushed =
        eKind == EMessageDialogKind::Officer
            ? PushOfficerMessageDialogState(pszClassName, {{pszText}, nPersonId}, std::move(release))
            : PushMessageDialogState(pszClassName, {{pszText}}, std::move(release));
    if (bPushed && bParks) host.BlockGameStateThread(*pCaller);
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

CMessageDialogState::CMessageDialogState(EMessageDialogKind eKind, const char* pszText, std::int32_t nPersonId,
                                         Completion completion)
    : m_eKind(eKind), m_nPersonId(nPersonId), m_completion(std::move(completion))
{
    CopyDialogText(m_text, kTextBytes, pszText);
}

CMessageDialogState::CMessageDialogState(EMessageDialogKind eKind, const MessageDialogParam& param,
                                         Completion completion)
    : CMessageDialogState(eKind, param.m_texts.empty() ? nullptr : param.m_texts.front(), 0, std::move(completion))
{
    m_bHasText = !param.m_texts.empty();
}

CMessageDialogState::CMessageDialogState(const OfficerMessageDialogParam& param, Completion completion)
    : CMessageDialogState(EMessageDialogKind::Officer, param.m_texts.empty() ? nullptr : param.m_texts.front(),
                          param.m_nPersonId, std::move(completion))
{
    m_bHasText = !param.m_texts.empty();
}

bool CMessageDialogState::ShowsFace() const
{
    return m_eKind == EMessageDialogKind::Officer && m_nPersonId >= 1 && m_nPersonId <= record_ids::kMaxPersonId;
}

int CMessageDialogState::Enter()
{
    return m_bHasText ? 1 : 0;
}

void CMessageDialogState::OnDialogClosed()
{
    GetGameStateHost().RequestCloseTopState();
}

void CMessageDialogState::Leave(std::int32_t nDialogResult)
{
    m_nResult = nDialogResult;
    if (Completion completion = std::exchange(m_completion, nullptr)) completion(*this);
}

IGameStateHost& GetGameStateHost()
{
    return g_host.Get();
}

IGameStateHost* SetGameStateHost(IGameStateHost* pHost)
{
    return g_host.Install(pHost);
}

namespace {

bool IsClassNameOf(const char* pszClassName, EMessageDialogKind eKind)
{
    return pszClassName && std::string_view(pszClassName) == GetMessageDialogStateClassName(eKind);
}

} // namespace

bool PushMessageDialogState(const char* pszClassName, const MessageDialogParam& param,
                            CMessageDialogState::Completion completion)
{
    if (!IsClassNameOf(pszClassName, EMessageDialogKind::Plain)) return false;
    GetGameStateHost().PushGameState(
        std::make_unique<CMessageDialogState>(EMessageDialogKind::Plain, param, std::move(completion)));
    return true;
}

bool PushOfficerMessageDialogState(const char* pszClassName, const OfficerMessageDialogParam& param,
                                   CMessageDialogState::Completion completion)
{
    if (!IsClassNameOf(pszClassName, EMessageDialogKind::Officer)) return false;
    GetGameStateHost().PushGameState(std::make_unique<CMessageDialogState>(param, std::move(completion)));
    return true;
}

bool PushYesNoMessageDialogState(const char* pszClassName, const MessageDialogParam& param,
                                 CMessageDialogState::Completion completion)
{
    if (!IsClassNameOf(pszClassName, EMessageDialogKind::YesNo)) return false;
    GetGameStateHost().PushGameState(
        std::make_unique<CMessageDialogState>(EMessageDialogKind::YesNo, param, std::move(completion)));
    return true;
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
    IGameStateHost& host = GetGameStateHost();
    if (host.IsGameStateModeOne()) return 0;
    IGameState* const pCaller = host.GetCurrentGameState();
    // A state that cannot be parked would read its answer before the
    // player gave it: it is not asked at all, and takes no.
    if (!pCaller || !host.HasWorkerJob(*pCaller)) return 0;
    // The answer is shared with the completion, so that it stays valid
    // whichever side lets go last.
    const auto pAnswer = std::make_shared<std::int32_t>(0);
    const auto deliver = [&host, pCaller, pAnswer](CMessageDialogState& state) {
        if (state.GetResult() == CMessageDialogState::kYesResult)
            *pAnswer = 1;
        else if (state.GetResult() == CMessageDialogState::kNoResult)
            *pAnswer = 0;
        host.UnblockGameStateThread(*pCaller);
    };
    if (!PushYesNoMessageDialogState(GetMessageDialogStateClassName(EMessageDialogKind::YesNo), {{pszText}},
                                     deliver))
        return 0;
    host.BlockGameStateThread(*pCaller);
    return *pAnswer != 0 ? 1 : 0;
}
