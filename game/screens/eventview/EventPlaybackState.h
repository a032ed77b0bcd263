#pragma once
// The event playback: the game state that plays one event of the loaded
// event script on its own event view. It holds the event's working state,
// whose view is the playback itself, the event id and whether the result
// screen follows. Requested by name as "CEventPlaybackState" with the event
// id in word 0 and the result-screen flag in word 1 of its parameter
// record; at most one plays at a time.
//
// Its update runs the event's action block once (PlayEventActions,
// game/events/EventCatalog.h). Outside the tutorial the strategy map's
// camera is saved before and put back afterwards when the event moved it.
// When asked, the result screen "CEventResultState" is requested with the
// event id afterwards.
//
// pending: the playback's layouts, its worker thread and the completion of
// the state; the update here runs the whole block at once on the caller's
// thread.

#include "game/events/EventInterpreter.h"
#include "game/screens/eventview/EventViewState.h"

#include <cstdint>

class CEventPlaybackState final : public CEventViewState {
public:
    CEventPlaybackState(std::int32_t nEventId, bool bShowResult);
    ~CEventPlaybackState() override;
    CEventPlaybackState(const CEventPlaybackState&) = delete;
    CEventPlaybackState& operator=(const CEventPlaybackState&) = delete;

    // Plays the event the first time it is called; later calls do nothing.
    // False when the event is not in the loaded script (nothing is played
    // and no result screen follows) or it has played already.
    bool Update();

    std::int32_t GetEventId() const { return m_nEventId; }
    bool ShowsResult() const { return m_bShowResult; }
    bool HasPlayed() const { return m_bPlayed; }
    CEventWorkState& GetWorkState() { return m_work; }

private:
    CEventWorkState m_work;
    std::int32_t m_nEventId;
    bool m_bShowResult;
    bool m_bPlayed = false;
};

// The playback state while one exists, else null.
CEventPlaybackState* GetEventPlaybackState();

// When an event playback exists: hides its message window, and with flag
// false also empties its five portrait slots. Nothing without one. (The
// message dialogs call it before they show.)
void HideEventPlaybackMessageWindow(bool bKeepPortraits);
