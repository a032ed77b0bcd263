#pragma once
// The four state worker threads, "StateThread0" to "StateThread3". Each
// stacked game state's update runs on a worker lent to it, so that game
// logic can stop in the middle of an update to wait for a screen it pushed
// (BlockGameStateThread) and go on from the same point once the screen has
// ended (UnblockGameStateThread, then the state's next turn). Only one
// thread runs at a time: the main thread waits while a worker runs.
//
// Workers are lent as the lowest free one and taken back whichever one a
// finishing state held, so blocked states may be released in any order.

#include "game/services/jobs/JobThread.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>

class IGameState;

// A worker thread owned by a manager of workers.
class CWorkerThread {
public:
    virtual ~CWorkerThread() = default;
};

class CStateWorkerThread final : public CWorkerThread {
public:
    CStateWorkerThread() = default;
    ~CStateWorkerThread() override { Stop(); }
    CStateWorkerThread(const CStateWorkerThread&) = delete;
    CStateWorkerThread& operator=(const CStateWorkerThread&) = delete;

    bool Start(const char* pszName);
    // Joins an idle worker; a worker whose state is still blocked inside
    // its update is abandoned, so that the program can still end.
    void Stop();

    JobThread& GetJob() { return m_job; }
    // Whether the state using the worker is blocked; read under the job's
    // lock.
    bool IsWaiting();
    // On the worker's thread: marks the worker waiting, hands control back
    // to the main thread and sleeps until resumed.
    void Block();
    // Clears the waiting mark and resets the done event.
    void Unblock();

private:
    JobThread m_job;
    std::int32_t m_nWaiting = 0; // under the job's lock
};

class CStateThreadManager {
public:
    static constexpr int kWorkerCount = 4;
    static constexpr int kWorkerPriorityIndex = 2; // below normal
    static constexpr std::uint32_t kWorkerStackBytes = 0x8000;

    virtual ~CStateThreadManager() = default;

    // Starts the four workers, parked; returns 1.
    int StartThreads();
    void StopThreads();

    // The lowest worker not lent, now lent; null when all four are.
    CStateWorkerThread* Lend();
    // Takes a lent worker back.
    void Return(CStateWorkerThread* pWorker);
    int GetLentCount() const;
    CStateWorkerThread& GetWorker(int nIndex) { return m_workers[nIndex]; }

private:
    std::array<CStateWorkerThread, kWorkerCount> m_workers;
    std::array<bool, kWorkerCount> m_lent{};
};

CStateThreadManager& GetStateThreadManager();

// Called inside the state's update on its worker: the window cannot be
// closed while the state waits; returns when the main thread resumes the
// worker after UnblockGameStateThread. Without a worker, returns at once.
void BlockGameStateThread(IGameState* pState);
// Lets the blocked state go on at its next turn; nothing without a worker.
void UnblockGameStateThread(IGameState* pState);

// The close-block adjustments not yet taken by the main window manager:
// each block subtracts one, each unblock adds one.
int GetPendingCloseBlockAdjustments();
// Releases one close block (adds one to the pending adjustments); the
// application does it once at start so that the window's Close item is
// usable from the next frame.
void ReleasePendingCloseBlock();
// Takes (and clears) the pending adjustments.
int TakePendingCloseBlockAdjustments();
