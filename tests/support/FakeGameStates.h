#pragma once
// A test stand-in for the game-state manager as the message dialog
// launchers see it (IGameStateHost, game/rules/orders/MessageDialogs.h):
// one calling state, with or without a worker job; the pushed dialog
// states in a queue; parking and releasing of the caller as a count that
// a release may run ahead of. Installs itself for its lifetime.
//
// Two ways to play the player:
//   - answering (the default): a parked caller has the manager close every
//     pushed state at once, each with the next queued close code (the no
//     code once they run out), as the player would;
//   - on another thread: the caller's thread really waits, and the test's
//     thread closes the top state with CloseTop when it has seen the push
//     (WaitForPush) and the parking (WaitForParked).

#include "game/rules/orders/MessageDialogs.h"
#include "tests/support/RuleRecorders.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace worldbuild {

// What a pushed dialog state held, and how it was closed.
struct SShownDialog {
    EMessageDialogKind m_eKind = EMessageDialogKind::Plain;
    std::string m_className;
    std::string m_text;
    std::int32_t m_nPersonId = 0;
    bool m_bShowsFace = false;
    bool m_bClosed = false;
    std::int32_t m_nResult = 0;
};

class CFakeGameStateManager final : public IGameStateHost {
public:
    explicit CFakeGameStateManager(bool bAnswering = true) : m_bAnswering(bAnswering) {}

    bool IsGameStateModeOne() const override { return m_bModeOne; }
    bool IsMessageSuppressionOn() const override { return m_bSuppressed; }
    IGameState* GetCurrentGameState() override;
    bool HasWorkerJob(const IGameState& state) const override;
    void HideEventPlaybackMessageWindow() override { ++m_nHides; }
    void PushGameState(std::unique_ptr<CMessageDialogState> pState) override;
    void BlockGameStateThread(IGameState& state) override;
    void UnblockGameStateThread(IGameState& state) override;
    void RequestCloseTopState() override { ++m_nCloseRequests; }
    // The wait dialog's state: recorded; an answering manager ends it when
    // the caller parks (the player skipped it when m_bSkipWaits is set: the
    // data, a bool, is set then).
    bool PushWaitTimeDialogState(std::int32_t nWaitKind, void* pData, std::int32_t nValue,
                                 std::function<void()> completion) override;
    struct SWaitPush {
        std::int32_t m_nWaitKind = 0;
        void* m_pData = nullptr;
        std::int32_t m_nValue = 0;
    };
    std::vector<SWaitPush> WaitPushes() const;
    bool m_bSkipWaits = false;

    // The close codes of the next closed states, in order.
    void QueueClose(std::int32_t nResult);
    // Enters the oldest pushed state, emits its dialog's closed signal and
    // leaves it with the close code; false when none is pushed.
    bool CloseTop(std::int32_t nResult);
    // Waits until nCount states have been pushed / the caller has parked
    // nCount times; false on time-out.
    bool WaitForPush(std::size_t nCount, std::chrono::milliseconds timeout);
    bool WaitForParked(int nCount, std::chrono::milliseconds timeout);

    // Every pushed state, in order.
    std::vector<SShownDialog> Shown() const;
    std::size_t PendingCount() const;
    int ParkedCount() const;

    bool m_bModeOne = false;
    bool m_bSuppressed = false;
    bool m_bHasCurrentState = true;
    bool m_bWorkerJob = true;
    int m_nHides = 0;
    int m_nCloseRequests = 0;

private:
    struct SCaller {};

    bool m_bAnswering;
    SCaller m_caller;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::unique_ptr<CMessageDialogState>> m_pending;
    std::vector<SWaitPush> m_waitPushes;
    std::deque<std::pair<void*, std::function<void()>>> m_pendingWaits;
    std::vector<SShownDialog> m_shown;
    std::deque<std::int32_t> m_closeCodes;
    int m_nReleases = 0;
    int m_nParked = 0;
    CHookInstallation<IGameStateHost, &SetGameStateHost> m_installation{this};
};

} // namespace worldbuild
