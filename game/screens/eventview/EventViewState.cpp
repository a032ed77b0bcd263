#include "game/screens/eventview/EventViewState.h"

#include "game/data/records/PersonData.h"
#include "game/data/world/GameData.h"
#include "game/events/EventCatalog.h"
#include "game/screens/eventview/EventMessageRecorder.h"
#include "game/services/environment/GameStateRequests.h"
#include "game/services/messages/MessageParams.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace {

std::atomic<IEventViewObserver*> g_pObserver{nullptr};

void Tell(SEventViewCall call)
{
    if (IEventViewObserver* const pObserver = g_pObserver.load(std::memory_order_acquire))
        pObserver->OnEventViewCall(call);
}

void Tell(EEventViewCall eKind, std::array<std::int32_t, 4> args = {}, std::string text = {})
{
    SEventViewCall call;
    call.m_eKind = eKind;
    call.m_args = args;
    call.m_szText = std::move(text);
    Tell(std::move(call));
}

std::int32_t IdOf(const CPersonData* pPerson)
{
    return IsValidRecord(pPerson) ? pPerson->GetPersonId() : 0;
}

std::int32_t OrDefault(std::int32_t nMs, std::int32_t nDefault)
{
    return nMs < 0 ? nDefault : nMs;
}

constexpr const char* kStillLeaving[] = {"stl_event_out", "stl_event_komono_out", "stl_item_out", "stl_tut_out"};

// pending: the wait states of the event view. The game pushes the state,
// parks the playing event's thread (BlockGameStateThread) and resumes it
// from the state's completion callback; until the wait states and the
// state threads are built the request is only queued.
void RequestWait(const char* pszClassName, std::int32_t nMs)
{
    SGameStateRequest request;
    request.m_pszClassName = pszClassName;
    request.m_params = {nMs, 0, 0, 0};
    RequestGameState(request);
}

} // namespace

IEventViewObserver* SetEventViewObserver(IEventViewObserver* pObserver)
{
    return g_pObserver.exchange(pObserver, std::memory_order_acq_rel);
}

void PushEventTimeWaitState(CEventViewState& view, std::int32_t nMs)
{
    (void)view;
    if (IsMainGameStateModeOne()) return;
    Tell(EEventViewCall::TimeWait, {nMs});
    RequestWait("EventView::CTimeWaitState", nMs);
}

void PushEventInputWaitState(CEventViewState& view)
{
    (void)view;
    if (IsMainGameStateModeOne()) return;
    Tell(EEventViewCall::InputWait);
    RequestWait("EventView::CInputWaitState", 0);
}

std::int32_t CEventViewState::GetStandingPerson(std::int32_t nPosition) const
{
    return nPosition >= 0 && nPosition < kPositionCount ? m_standing[static_cast<std::size_t>(nPosition)] : 0;
}

std::int32_t CEventViewState::GetPortrait(std::int32_t nSlot) const
{
    return nSlot >= 0 && nSlot < kPositionCount ? m_portraits[static_cast<std::size_t>(nSlot)] : 0;
}

void CEventViewState::CloseLayouts()
{
    m_bLayoutOpen = false;
    m_bMessageWindowVisible = false;
    m_bBackgroundShown = false;
    m_indicators.fill(false);
    m_stills.fill(0);
    m_portraits.fill(0);
}

void CEventViewState::BlackOut(std::int32_t nMs)
{
    const std::int32_t nDuration = OrDefault(nMs, kDefaultFadeMs);
    Tell(EEventViewCall::BlackOut, {nDuration});
    m_bBlackedOut = true;
    PushTimeWait(nDuration);
    m_portraits.fill(0);
    m_bMessageWindowVisible = false;
    if (m_bLayoutOpen) {
        m_bLayoutOpen = false;
        m_stills.fill(0);
    }
}

void CEventViewState::BlackIn(std::int32_t nMs)
{
    if (!m_bBlackedOut) return;
    const std::int32_t nDuration = OrDefault(nMs, kDefaultFadeMs);
    Tell(EEventViewCall::BlackIn, {nDuration});
    m_bBlackedOut = false;
    PushTimeWait(nDuration);
}

void CEventViewState::MoveCameraToHex(std::int32_t nHexId, std::int32_t nMs)
{
    const std::int32_t nDuration = OrDefault(nMs, kDefaultCameraMoveMs);
    Tell(EEventViewCall::MoveCameraToHex, {nHexId, nDuration});
    GetEventPresentation().MoveCameraToHex(nHexId, nDuration);
    PushTimeWait(nDuration);
}

void CEventViewState::SetBackground(std::int32_t nKind, std::int32_t nImage)
{
    // Set directly while the screen is black, else with a transition.
    Tell(EEventViewCall::SetBackground, {nKind, nImage, m_bBlackedOut ? 1 : 0});
    if (nImage <= 0) {
        m_nBackgroundKind = 0;
        m_nBackgroundImage = 0;
        return;
    }
    m_nBackgroundKind = nKind;
    m_nBackgroundImage = nImage;
}

void CEventViewState::ShowStill(EEventStill eStill, std::int32_t nPictureId)
{
    if (IsEventSuppressionOn()) return;
    Tell(EEventViewCall::ShowStill, {static_cast<std::int32_t>(eStill), nPictureId});
    m_bLayoutOpen = true;
    m_stills[static_cast<std::size_t>(eStill)] = nPictureId;
}

void CEventViewState::ShowEventStill(std::int32_t nPictureId)
{
    ShowStill(EEventStill::Event, nPictureId);
}

void CEventViewState::ShowEventSmallStill(std::int32_t nPictureId)
{
    ShowStill(EEventStill::Small, nPictureId);
}

void CEventViewState::ShowItemStill(std::int32_t nPictureId)
{
    ShowStill(EEventStill::Item, nPictureId);
}

void CEventViewState::ShowTutorialStill(std::int32_t nPictureId)
{
    ShowStill(EEventStill::Tutorial, nPictureId);
}

void CEventViewState::HideStill(EEventStill eStill)
{
    if (IsEventSuppressionOn()) return;
    const auto nStill = static_cast<std::size_t>(eStill);
    if (nStill >= m_stills.size()) return;
    Tell(EEventViewCall::HideStill, {static_cast<std::int32_t>(eStill)}, kStillLeaving[nStill]);
    m_stills[nStill] = 0;
}

void CEventViewState::ResetStandingPositions()
{
    Tell(EEventViewCall::ResetStandingPositions);
    m_standing.fill(0);
}

void CEventViewState::SetStandingPerson(std::int32_t nPosition, const CPersonData* pPerson, const char* pszText)
{
    Tell(EEventViewCall::SetStandingPerson, {nPosition, IdOf(pPerson)}, pszText ? pszText : "");
    if (nPosition < 0 || nPosition >= kPositionCount) return;
    m_standing[static_cast<std::size_t>(nPosition)] = IdOf(pPerson);
}

void CEventViewState::DarkenPortraits()
{
    Tell(EEventViewCall::DarkenPortraits, {}, "dark_in");
}

void CEventViewState::SetPortraits(const CPersonData* pP, const CPersonData* pQ)
{
    Tell(EEventViewCall::SetPortraits, {IdOf(pP), IdOf(pQ)});
    m_portraits[3] = IdOf(pP);
    m_portraits[4] = IdOf(pQ);
}

void CEventViewState::SetPortraits3(const CPersonData* pP, const CPersonData* pQ, const CPersonData* pR)
{
    Tell(EEventViewCall::SetPortraits3, {IdOf(pP), IdOf(pQ), IdOf(pR)});
    m_portraits[1] = IdOf(pP);
    m_portraits[0] = IdOf(pQ);
    m_portraits[2] = IdOf(pR);
}

void CEventViewState::HidePersons(std::int32_t nValue, const std::vector<const CPersonData*>& persons)
{
    SEventViewCall call;
    call.m_eKind = EEventViewCall::HidePersons;
    call.m_args = {nValue};
    for (const CPersonData* const pPerson : persons) call.m_persons.push_back(IdOf(pPerson));
    Tell(call);
    for (std::size_t n = 0; n < m_standing.size(); ++n) {
        const bool bListed = std::find(call.m_persons.begin(), call.m_persons.end(), m_standing[n]) !=
                             call.m_persons.end();
        if (call.m_persons.empty() || bListed) {
            m_standing[n] = 0;
            m_portraits[n] = 0;
        }
    }
}

void CEventViewState::SetMessageWindowVisible(bool bVisible)
{
    Tell(EEventViewCall::SetMessageWindowVisible, {bVisible ? 1 : 0});
    m_bMessageWindowVisible = bVisible;
}

void CEventViewState::ShowMessage(std::int32_t nPersonId, std::int32_t nMessageId)
{
    // pending: the message window's pages; the whole text is one page here.
    const char* const pszText = GetEventTexts().GetGameMessage(nMessageId);
    m_bMessageWindowVisible = true;
    if (CEventMessageRecorder* const pRecorder = GetEventMessageRecorder())
        pRecorder->AddLine(nPersonId, pszText ? pszText : "");
    PushInputWait();
}

void CEventViewState::ShowNarration(std::int32_t nMessageId)
{
    if (IsMainGameStateModeOne()) return;
    Tell(EEventViewCall::ShowNarration, {nMessageId});
    ShowMessage(0, nMessageId);
}

void CEventViewState::ShowPersonSpeech(const CPersonData* pPerson, std::int32_t nMessageId)
{
    if (IsMainGameStateModeOne()) return;
    Tell(EEventViewCall::ShowPersonSpeech, {IdOf(pPerson), nMessageId});
    ShowMessage(IdOf(pPerson), nMessageId);
}

void CEventViewState::ShowPersonMessageById(const CPersonData* pPerson, std::int32_t nMessageId,
                                            const CPersonData* pSecond, std::int32_t nNameMessageId)
{
    if (IsMainGameStateModeOne()) return;
    Tell(EEventViewCall::ShowPersonMessage, {IdOf(pPerson), nMessageId, IdOf(pSecond), nNameMessageId});
    SetMessageParamPerson(IdOf(pPerson), 0);
    if (pSecond) SetMessageParamPerson(IdOf(pSecond), 1);
    m_szNameText = nNameMessageId != -1 ? GetEventTexts().GetDataMessage(nNameMessageId) : "";
    ShowMessage(IdOf(pPerson), nMessageId);
}

void CEventViewState::PushTimeWait(std::int32_t nMs)
{
    PushEventTimeWaitState(*this, nMs);
}

void CEventViewState::PushInputWait()
{
    PushEventInputWaitState(*this);
}
