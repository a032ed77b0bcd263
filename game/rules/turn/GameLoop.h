#pragma once
// The game flow's calendar without screens: the progress tick with its 27
// sub-steps, and the headless loop that cycles the three phases (strategy,
// progress, turn) over the world. The game flow's own states wrap the same
// two pieces (the turn state owns a TurnStepRunner, the progress state a
// ProgressTickRunner); tests, benchmarks and a headless game drive them
// through CHeadlessGameLoop.
//
// Progress tick (one per two game hours): the sub-steps run in order, each
// only in the tick slots its rule names (slot h = hour / 2, d = day % 10).
// A sub-step that answers busy (the daily battle, the intervention) is run
// again on the next frame; one that waits for the battle presentations
// waits without running again; while the duel or the cut-in manager is
// busy no sub-step runs. After the 27th the clock moves two hours on, and
// the progress phase ends when the new day is 1, 11 or 21. Every frame
// first polls the next-hex batches (inline) and pumps the presentation
// queue.
//
// Headless loop: the strategy phase gives no orders (no AI, no player) and
// passes at once; the progress phase runs one tick per frame; the turn
// phase resets its runner, runs it once and finishes it (the seed of step
// 1 restored). A turn that ends the game ends the loop. A frame that has
// waited too long on a sub-step (a presentation that no one pumps) stops
// the loop with a stall instead of spinning for ever.
//
// State thread only.

#include "game/rules/turn/TurnSteps.h"

#include <cstdint>

namespace vexa {
class IMemoryAllocator;
}

class ProgressTickRunner {
public:
    enum class EResult : std::int32_t {
        Waiting,    // a sub-step is busy; call again next frame
        TickDone,   // the tick ran; the clock moved two hours on
        PhaseEnded, // the tick ran and a new turn begins (day 1, 11 or 21)
    };

    // One frame of the progress phase.
    EResult Update();
    // The per-frame pumps that Update runs first (the next-hex batches and
    // the presentation queue), for a frame in which no tick runs.
    static void PumpFrame();
    // The sub-step the next frame starts from (0..26).
    int GetSubStep() const { return m_nSubStep; }
    // Whether sub-step 0..26 runs in slot h (0..11) on day d (0..9).
    static bool SubStepRuns(int nSubStep, int nSlot, int nDay);

private:
    // False while the sub-step is busy.
    bool RunSubStep(int nSubStep, int nSlot, int nDay);

    int m_nSubStep = 0;
    // The busy sub-step's own action has finished; it now only waits for
    // the presentations.
    bool m_bActionDone = false;
};

class CHeadlessGameLoop {
public:
    enum class EPhase : std::int32_t { Strategy, Progress, Turn, Ended };
    enum class EStop : std::int32_t { None, GameEnded, Stalled, FrameLimit };
    // Frames a single sub-step may wait before the loop calls it a stall.
    static constexpr int kMaxWaitFrames = 100000;

    CHeadlessGameLoop() = default;
    ~CHeadlessGameLoop();
    CHeadlessGameLoop(const CHeadlessGameLoop&) = delete;
    CHeadlessGameLoop& operator=(const CHeadlessGameLoop&) = delete;

    // The start of a game: the battle work pools are prepared from the
    // allocator (none: the battle step finds no pools and does nothing).
    void Start(vexa::IMemoryAllocator* pAllocator);
    // The end of the game: the work pools are released.
    void Stop();

    // One frame of the current phase; the phase after it.
    EPhase RunFrame();
    // Frames until nTurns turn phases have run (or the game ended, a stall,
    // or the frame limit); the turn phases run.
    int RunTurns(int nTurns, std::int64_t nFrameLimit = 100000000);

    EPhase GetPhase() const { return m_ePhase; }
    EStop GetStop() const { return m_eStop; }
    int GetTurnsRun() const { return m_nTurnsRun; }
    std::int64_t GetTicksRun() const { return m_nTicksRun; }
    const TurnStepRunner& GetTurnRunner() const { return m_turn; }

private:
    void RunTurnPhase();

    EPhase m_ePhase = EPhase::Strategy;
    EStop m_eStop = EStop::None;
    ProgressTickRunner m_progress;
    TurnStepRunner m_turn;
    int m_nTurnsRun = 0;
    std::int64_t m_nTicksRun = 0;
    int m_nWaitFrames = 0;
    bool m_bStarted = false;
};
