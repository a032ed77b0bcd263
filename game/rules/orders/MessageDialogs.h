#pragma once
// The message dialog launchers: the three blocking dialogs by which rules,
// command actions, proposals and events talk to the player (a plain
// message, a message spoken by an officer, a yes/no question). A launcher
// is called inside a game state's update, on the state's worker thread: it
// pushes a dialog game state by its class name on the game-state manager
// and parks the calling state's worker until the dialog state has ended,
// so that the caller reads like sequential code.
//
// Outside a state's update there is no current game state: every launcher
// returns at once, and the yes/no launcher answers 0. Nothing is shown
// either while the main game state is leaving for the title screen (its
// mode one, GameStateRequests.h), nor, for the plain and officer dialogs,
// while an event action silences what it calls (the world presentation's
// event-script test, WorldHooks.h).
//
// Each dialog state keeps its own copy of the text (at most 207 bytes and
// the terminating zero): the caller may reuse its buffer at once, and two
// states on two worker threads never show each other's text.

#include "game/services/states/PendingScreenState.h"

#include <cstdint>
#include <functional>
#include <vector>

// The three dialog states.
enum class EMessageDialogKind : std::uint8_t {
    Plain,   // "CDialogGameStateBase<CCmnDlgMsgDialog>"
    Officer, // "CDialogGameStateBase<CCmnDlgMsgJikkobusyoDialog>"
    YesNo,   // "CDialogGameStateBase<CCmnDlgMsgYesNoDialog>"
};

// The class name under which a dialog state is pushed and found.
const char* GetMessageDialogStateClassName(EMessageDialogKind eKind);

// The parameter records of the dialogs: the texts to show, in order (the
// launchers put exactly one), and for the officer dialog the speaking
// person. A dialog whose list is empty does not build itself.
struct MessageDialogParam {
    std::vector<const char*> m_texts;
};
struct OfficerMessageDialogParam {
    std::vector<const char*> m_texts;
    std::int32_t m_nPersonId = 0;
};

// A dialog game state: the parameter record of its dialog (the text and,
// for the officer dialog, the speaking person), the result word that it
// copies from its dialog when it ends, and the completion callback that it
// calls then.
//
// pending: the dialog windows of the common dialogs. Until they exist the
// state is entered without one, the player closes it at its first turn,
// and it ends with the answer set for its class name
// (SetPendingScreenAnswer; -1 by default, which the yes/no launcher reads
// as no).
class CMessageDialogState final : public CPendingScreenState {
public:
    // Room of a dialog's text, the terminating zero included.
    static constexpr std::size_t kTextBytes = 208;
    // The yes/no dialog's close codes.
    static constexpr std::int32_t kYesResult = 0x7ffffffd;
    static constexpr std::int32_t kNoResult = 0x7ffffffe;
    // The dialog's closed signal.
    static constexpr int kClosedSignal = 100;

    using Completion = std::function<void(CMessageDialogState&)>;

    // What a push makes the state from: the kind, the text (null when the
    // parameter list was empty) and the speaking person.
    struct SRequest {
        EMessageDialogKind m_eKind = EMessageDialogKind::Plain;
        const char* m_pszText = nullptr;
        bool m_bHasText = false;
        std::int32_t m_nPersonId = 0;
    };

    // Copies the text (null reads as empty; a longer text is cut at the
    // last whole character that fits).
    CMessageDialogState(EMessageDialogKind eKind, const char* pszText, std::int32_t nPersonId, Completion completion);
    // From a parameter record: its first text (none when the list is
    // empty).
    CMessageDialogState(EMessageDialogKind eKind, const MessageDialogParam& param, Completion completion);
    CMessageDialogState(const OfficerMessageDialogParam& param, Completion completion);
    // The pushes' form; the completion callback is the state's own.
    explicit CMessageDialogState(const SRequest& request);

    EMessageDialogKind GetKind() const { return m_eKind; }
    const char* GetClassName() const { return GetMessageDialogStateClassName(m_eKind); }
    const char* GetText() const { return m_text; }
    std::int32_t GetPersonId() const { return m_nPersonId; }
    // The officer dialog shows a face and a name for person ids 1..6000.
    bool ShowsFace() const;
    std::int32_t GetResult() const { return m_nResult; }

    // Whether the state was made with a text to show; one without refuses
    // to enter (no dialog is built).
    bool HasText() const { return IsUsable(); }
    // The enter operation's answer: 1, or 0 (no dialog) for a state made
    // from an empty parameter list.
    int Enter() const { return HasText() ? 1 : 0; }
    // The dialog emitted its closed signal: the top state is to be closed.
    void OnDialogClosed();
    // The leave operation with the dialog's result: the result is kept and
    // the completion callback runs with the state (once).
    void Leave(std::int32_t nDialogResult) { Finish(nDialogResult); }

private:
    EMessageDialogKind m_eKind;
    char m_text[kTextBytes] = {};
    std::int32_t m_nPersonId = 0;
};

// The pushes of the three dialog states: a state made from a copy of the
// parameter record with the completion callback, queued on the game-state
// manager under the class name. False, with nothing queued, when the class
// name is not the state's own or the state cannot be made.
bool PushMessageDialogState(const char* pszClassName, const MessageDialogParam& param,
                            CMessageDialogState::Completion completion);
bool PushOfficerMessageDialogState(const char* pszClassName, const OfficerMessageDialogParam& param,
                                   CMessageDialogState::Completion completion);
bool PushYesNoMessageDialogState(const char* pszClassName, const MessageDialogParam& param,
                                 CMessageDialogState::Completion completion);

// Shows the text in the plain message dialog; returns when it is closed.
// Nothing in mode one, while messages are suppressed, or without a current
// game state.
void OpenMessageDialog(const char* pszText);
// The same in the officer message dialog, spoken by the person (his face
// and name for ids 1..6000, the text alone otherwise).
void OpenOfficerMessageDialog(std::int32_t nPersonId, const char* pszText);
// Asks the question: 1 for yes, 0 for no, for any other close, in mode one,
// without a current game state, and for a calling state that cannot wait
// (one without a worker), which is not shown the question. The answer is
// delivered in the caller's modal result word. Suppression does not
// silence it.
int OpenYesNoMessageDialog(const char* pszText);
