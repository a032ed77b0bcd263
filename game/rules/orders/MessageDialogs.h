#pragma once
// The message dialog launchers: the three blocking dialogs by which rules,
// command actions, proposals and events talk to the player (a plain
// message, a message spoken by an officer, a yes/no question). A launcher
// pushes a dialog game state by its class name through the game-state
// manager and parks the calling state's worker thread until the player has
// closed the dialog, so that the caller reads like sequential code.
//
// The game flow reaches the launchers through IGameStateHost, which the
// application's game-state manager installs. With nothing installed there
// is no current game state: every launcher returns at once, and the yes/no
// launcher answers 0.
//
// Each dialog state keeps its own copy of the text (at most 207 bytes and
// the terminating zero): the caller may reuse its buffer at once, and two
// states on two worker threads never show each other's text.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class IGameState;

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
class CMessageDialogState {
public:
    // Room of a dialog's text, the terminating zero included.
    static constexpr std::size_t kTextBytes = 208;
    // The yes/no dialog's close codes.
    static constexpr std::int32_t kYesResult = 0x7ffffffd;
    static constexpr std::int32_t kNoResult = 0x7ffffffe;
    // The dialog's closed signal.
    static constexpr int kClosedSignal = 100;

    using Completion = std::function<void(CMessageDialogState&)>;

    // Copies the text (null reads as empty; a longer text is cut at the
    // last whole character that fits).
    CMessageDialogState(EMessageDialogKind eKind, const char* pszText, std::int32_t nPersonId, Completion completion);
    // From a parameter record: its first text (none when the list is
    // empty).
    CMessageDialogState(EMessageDialogKind eKind, const MessageDialogParam& param, Completion completion);
    CMessageDialogState(const OfficerMessageDialogParam& param, Completion completion);
    CMessageDialogState(const CMessageDialogState&) = delete;
    CMessageDialogState& operator=(const CMessageDialogState&) = delete;

    EMessageDialogKind GetKind() const { return m_eKind; }
    const char* GetClassName() const { return GetMessageDialogStateClassName(m_eKind); }
    const char* GetText() const { return m_text; }
    std::int32_t GetPersonId() const { return m_nPersonId; }
    // The officer dialog shows a face and a name for person ids 1..6000.
    bool ShowsFace() const;
    std::int32_t GetResult() const { return m_nResult; }

    // Whether the state was made with a text to show.
    bool HasText() const { return m_bHasText; }
    // The enter operation: the dialog is built, set up from the parameter
    // record and opened modal, its closed signal connected to
    // OnDialogClosed. Answers 1; 0 (no dialog) for a state made from an
    // empty parameter list.
    // pending: the dialog windows of the common dialogs; until they exist
    // the state is entered without one.
    int Enter();
    // The dialog emitted its closed signal: the top state is to be closed.
    void OnDialogClosed();
    // The leave operation: the dialog's result is kept and the completion
    // callback runs with the state (once).
    void Leave(std::int32_t nDialogResult);

private:
    EMessageDialogKind m_eKind;
    bool m_bHasText = true;
    char m_text[kTextBytes] = {};
    std::int32_t m_nPersonId = 0;
    std::int32_t m_nResult = 0;
    Completion m_completion;
};

// What the launchers ask of the game flow.
class IGameStateHost {
public:
    virtual ~IGameStateHost() = default;
    // The main game state is leaving for the title screen.
    virtual bool IsGameStateModeOne() const { return false; }
    // The event catalogue's suppression flag: an event action silences the
    // rules it calls.
    virtual bool IsMessageSuppressionOn() const { return false; }
    // The state whose update runs on the calling thread; null when none.
    virtual IGameState* GetCurrentGameState() { return nullptr; }
    // Whether the state's update runs as a job of a state worker thread,
    // which can be parked.
    virtual bool HasWorkerJob(const IGameState& state) const
    {
        (void)state;
        return false;
    }
    // Hides the message window of the event playback screen, when that
    // screen exists.
    virtual void HideEventPlaybackMessageWindow() {}
    // Appends a push request of the state to the manager's request queue;
    // the manager owns it from then on, enters it on its next pass and
    // leaves it when it closes the state.
    virtual void PushGameState(std::unique_ptr<CMessageDialogState> pState) { (void)pState; }
    // Parks the state's worker thread until UnblockGameStateThread (which
    // may come first; the thread then goes on at once).
    virtual void BlockGameStateThread(IGameState& state) { (void)state; }
    virtual void UnblockGameStateThread(IGameState& state) { (void)state; }
    // Appends a push request of the timed wait dialog's state
    // ("CDialogGameStateBase<CCmnWaitTimeDialog>") with its three values;
    // the state calls the completion callback when it ends. False, with
    // nothing queued, when the manager cannot make the state.
    virtual bool PushWaitTimeDialogState(std::int32_t nWaitKind, void* pData, std::int32_t nValue,
                                         std::function<void()> completion)
    {
        (void)nWaitKind;
        (void)pData;
        (void)nValue;
        (void)completion;
        return false;
    }
    // Queues a request to close the top state.
    virtual void RequestCloseTopState() {}
};

// The installed host, or the one with no current game state.
IGameStateHost& GetGameStateHost();
// Installs the host (null restores the default); the previous one.
IGameStateHost* SetGameStateHost(IGameStateHost* pHost);

// The pushes of the three dialog states: a state made from a copy of the
// parameter record with the completion callback, queued through the host
// under the class name. False, with nothing queued, when the class name is
// not the state's own.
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
// (one without a worker job), which is not shown the question. Suppression
// does not silence it.
int OpenYesNoMessageDialog(const char* pszText);
