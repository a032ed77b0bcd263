#pragma once
// The event view: the screen on which a playing event stages its scene
// (IEventView, game/events/EventHooks.h). The event playback state is one.
//
// pending: the event view's layouts (the event layout with its stills, the
// five portraits, the message window and its pages, the background, the
// screen fader) and the wait states it pushes. Until the layouts are built
// the view keeps what each operation leaves on the screen (blacked out or
// not, the background, the stills shown, the persons standing and the
// portraits, the message window, the name text), records the lines it
// shows with the active event message recorder, requests its wait states
// by name without waiting for them, and tells every operation to an
// observer, so that callers can be checked.
//
// Rules kept from the game: a fade or a wait with a negative duration takes
// its default (1000 ms for the fades, 1500 for a camera move); fading in
// while the screen is shown does nothing and does not wait; the stills do
// nothing while the event catalogue's suppression flag is set; narration,
// person messages and waits do nothing while the main game state is in
// mode one (leaving for the title screen).

#include "game/events/EventHooks.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// An operation of the view, as the observer is told it.
enum class EEventViewCall : std::int32_t {
    BlackOut,               // duration
    BlackIn,                // duration
    MoveCameraToHex,        // hex, duration
    SetBackground,          // kind, image, 1 when set directly (blacked out)
    ShowStill,              // still kind (EEventStill), picture id
    HideStill,              // still kind; text: its leaving animation
    ResetStandingPositions, //
    SetStandingPerson,      // position, person id; text: the text or empty
    DarkenPortraits,        // text: "dark_in"
    SetPortraits,           // person ids P, Q
    SetPortraits3,          // person ids P, Q, R
    HidePersons,            // value; persons: the listed person ids
    SetMessageWindowVisible, // 1 or 0
    ShowNarration,          // message id
    ShowPersonSpeech,       // person id, message id
    ShowPersonMessage,      // person id, message id, second person id, name message id
    TimeWait,               // duration
    InputWait,              //
};

struct SEventViewCall {
    EEventViewCall m_eKind = EEventViewCall::BlackOut;
    std::array<std::int32_t, 4> m_args{};
    std::vector<std::int32_t> m_persons;
    std::string m_szText;
};

// What the views were asked to do, for a caller that checks it: the game
// installs none; a test installs one and puts the previous one back.
class IEventViewObserver {
public:
    virtual void OnEventViewCall(const SEventViewCall& call) = 0;

protected:
    ~IEventViewObserver() = default;
};
// Installs the observer (null: none); yields the one it replaces.
IEventViewObserver* SetEventViewObserver(IEventViewObserver* pObserver);

class CEventViewState : public IEventView {
public:
    static constexpr int kPositionCount = 5;
    static constexpr std::int32_t kDefaultFadeMs = 1000;
    static constexpr std::int32_t kDefaultCameraMoveMs = 1500;

    void BlackOut(std::int32_t nMs) override;
    void BlackIn(std::int32_t nMs) override;
    void MoveCameraToHex(std::int32_t nHexId, std::int32_t nMs) override;
    void SetBackground(std::int32_t nKind, std::int32_t nImage) override;
    void ShowEventStill(std::int32_t nPictureId) override;
    void ShowEventSmallStill(std::int32_t nPictureId) override;
    void ShowItemStill(std::int32_t nPictureId) override;
    void ShowTutorialStill(std::int32_t nPictureId) override;
    void HideStill(EEventStill eStill) override;
    void ResetStandingPositions() override;
    void SetStandingPerson(std::int32_t nPosition, const CPersonData* pPerson, const char* pszText) override;
    void DarkenPortraits() override;
    void SetPortraits(const CPersonData* pP, const CPersonData* pQ) override;
    void SetPortraits3(const CPersonData* pP, const CPersonData* pQ, const CPersonData* pR) override;
    void HidePersons(std::int32_t nValue, const std::vector<const CPersonData*>& persons) override;
    void SetMessageWindowVisible(bool bVisible) override;
    void ShowNarration(std::int32_t nMessageId) override;
    void ShowPersonSpeech(const CPersonData* pPerson, std::int32_t nMessageId) override;
    void ShowPersonMessageById(const CPersonData* pPerson, std::int32_t nMessageId, const CPersonData* pSecond,
                               std::int32_t nNameMessageId) override;
    void PushTimeWait(std::int32_t nMs) override;
    void PushInputWait() override;

    // What the screen shows.
    bool IsBlackedOut() const { return m_bBlackedOut; }
    bool IsLayoutOpen() const { return m_bLayoutOpen; }
    bool IsMessageWindowVisible() const { return m_bMessageWindowVisible; }
    std::int32_t GetBackgroundKind() const { return m_nBackgroundKind; }
    std::int32_t GetBackgroundImage() const { return m_nBackgroundImage; }
    // The picture of a still, 0 when it is not shown.
    std::int32_t GetStill(EEventStill eStill) const { return m_stills[static_cast<std::size_t>(eStill)]; }
    // The person id standing at a position and the one whose portrait is in
    // a portrait slot (0..4); 0 for none or a position outside.
    std::int32_t GetStandingPerson(std::int32_t nPosition) const;
    std::int32_t GetPortrait(std::int32_t nSlot) const;
    // The name text of the message window (part 3).
    const std::string& GetNameText() const { return m_szNameText; }
    // Empties the five portrait slots.
    void ClearPortraits() { m_portraits.fill(0); }

    // The background layout shown or hidden (shown when the view opens).
    void ShowBackground(bool bShown) { m_bBackgroundShown = bShown; }
    bool IsBackgroundShown() const { return m_bBackgroundShown; }
    // The first and second indicator controls: shown with the layout's
    // counter value for a non-zero flag, hidden for 0.
    void SetIndicatorA(std::int32_t nFlag) { m_indicators[0] = nFlag != 0; }
    void SetIndicatorB(std::int32_t nFlag) { m_indicators[1] = nFlag != 0; }
    bool IsIndicatorAShown() const { return m_indicators[0]; }
    bool IsIndicatorBShown() const { return m_indicators[1]; }
    // The view's leave: its layouts go (the message window, the stills,
    // the background and the indicators with them).
    void CloseLayouts();

private:
    void ShowStill(EEventStill eStill, std::int32_t nPictureId);
    void ShowMessage(std::int32_t nPersonId, std::int32_t nMessageId);

    bool m_bBlackedOut = false;
    bool m_bLayoutOpen = false;
    bool m_bMessageWindowVisible = false;
    bool m_bBackgroundShown = true;
    std::array<bool, 2> m_indicators{};
    std::int32_t m_nBackgroundKind = 0;
    std::int32_t m_nBackgroundImage = 0;
    std::array<std::int32_t, 4> m_stills{};
    std::array<std::int32_t, kPositionCount> m_standing{};
    std::array<std::int32_t, kPositionCount> m_portraits{};
    std::string m_szNameText;
};

// Push "EventView::CTimeWaitState" (nMs) or "EventView::CInputWaitState"
// for the view and wait until it ends; at once while the main game state is
// in mode one.
void PushEventTimeWaitState(CEventViewState& view, std::int32_t nMs);
void PushEventInputWaitState(CEventViewState& view);
