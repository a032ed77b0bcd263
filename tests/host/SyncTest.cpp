#include "host/Sync.h"

#include "host/Clock.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <limits>
#include <mutex>
#include <shared_mutex>
#include <thread>
#include <vector>

namespace host {
namespace {

// Waits in these tests are bounded so that a fault fails the test instead
// of hanging it.
constexpr std::uint32_t kGuardMs = 10'000;

// Yields until `ready()` holds; false when the guard time passes first.
template <typename Ready>
bool SpinUntil(Ready ready)
{
    const std::int64_t nGiveUp = QueryCounter() + std::int64_t{kGuardMs} * 1'000'000;
    while (!ready()) {
        if (QueryCounter() > nGiveUp) {
            return false;
        }
        YieldThread();
    }
    return true;
}

void BusyWaitMicroseconds(std::int64_t nMicroseconds)
{
    const std::int64_t nUntil = QueryCounter() + nMicroseconds * 1'000;
    while (QueryCounter() < nUntil) {
    }
}

// --- Events -----------------------------------------------------------------

TEST(Event, PollsFollowTheResetKind)
{
    constexpr EWaitResult S = EWaitResult::kSignalled;
    constexpr EWaitResult T = EWaitResult::kTimeout;
    struct Case {
        EEventReset reset;
        bool bInitial;
        int nSets;
        std::array<EWaitResult, 3> polls;
    };
    const Case cases[] = {
        {EEventReset::kAuto, false, 0, {T, T, T}},
        {EEventReset::kAuto, true, 0, {S, T, T}},
        {EEventReset::kAuto, false, 1, {S, T, T}},
        {EEventReset::kAuto, false, 3, {S, T, T}}, // Sets without a wait count once
        {EEventReset::kManual, false, 0, {T, T, T}},
        {EEventReset::kManual, true, 0, {S, S, S}},
        {EEventReset::kManual, false, 2, {S, S, S}},
    };
    for (const Case& c : cases) {
        CEvent event(c.reset, c.bInitial);
        for (int i = 0; i < c.nSets; ++i) {
            event.Set();
        }
        for (std::size_t i = 0; i < c.polls.size(); ++i) {
            EXPECT_EQ(event.Wait(0), c.polls[i]) << "manual " << event.IsManualReset() << " initial "
                                                  << c.bInitial << " sets " << c.nSets << " poll " << i;
        }
        event.Reset();
        EXPECT_EQ(event.Wait(0), T);
    }
}

TEST(Event, WaitTimesOutAfterItsTime)
{
    CEvent event;
    const std::int64_t nStart = QueryCounter();
    EXPECT_EQ(event.Wait(3), EWaitResult::kTimeout);
    EXPECT_GE(QueryCounter() - nStart, 3'000'000);
    EXPECT_EQ(event.GetWaiterCount(), 0u);
}

TEST(Event, AutoResetSetReleasesExactlyOneWaiter)
{
    CEvent event(EEventReset::kAuto);
    std::atomic<int> nReleased{0};
    std::vector<std::jthread> waiters;
    for (int i = 0; i < 2; ++i) {
        waiters.emplace_back([&] {
            if (event.Wait(kGuardMs) == EWaitResult::kSignalled) {
                ++nReleased;
            }
        });
    }
    ASSERT_TRUE(SpinUntil([&] { return event.GetWaiterCount() == 2; }));

    event.Set();
    EXPECT_EQ(event.GetWaiterCount(), 1u);
    ASSERT_TRUE(SpinUntil([&] { return nReleased == 1; }));
    EXPECT_EQ(event.Wait(0), EWaitResult::kTimeout) << "the signal went to the waiter, not the event";
    EXPECT_EQ(nReleased, 1);

    event.Set();
    for (std::jthread& waiter : waiters) {
        waiter.join();
    }
    EXPECT_EQ(nReleased, 2);
    EXPECT_EQ(event.Wait(0), EWaitResult::kTimeout);
}

TEST(Event, ManualResetSetReleasesEveryWaiterAndStaysSignalled)
{
    CEvent event(EEventReset::kManual);
    std::atomic<int> nReleased{0};
    std::vector<std::jthread> waiters;
    for (int i = 0; i < 3; ++i) {
        waiters.emplace_back([&] {
            if (event.Wait(kGuardMs) == EWaitResult::kSignalled) {
                ++nReleased;
            }
        });
    }
    ASSERT_TRUE(SpinUntil([&] { return event.GetWaiterCount() == 3; }));
    event.Set();
    for (std::jthread& waiter : waiters) {
        waiter.join();
    }
    EXPECT_EQ(nReleased, 3);
    EXPECT_EQ(event.Wait(0), EWaitResult::kSignalled);
}

// Whatever the timing of the Sets against the waiter's time-out, every
// signal ends up either taken by the wait (at most one of them) or still on
// its event: none is lost to a waiter that gave up, none taken twice.
TEST(Event, AWaitThatEndsTakesAtMostOneSignalAndLosesNone)
{
    for (std::size_t nEvents = 1; nEvents <= 2; ++nEvents) {
        for (int nRound = 0; nRound < 150; ++nRound) {
            CEvent first;
            CEvent second;
            CEvent* const events[] = {&first, &second};
            const std::span<CEvent* const> waited(events, nEvents);
            std::atomic<bool> bDone{false};
            int nResult = kWaitFailed;
            std::jthread waiter([&] {
                nResult = WaitForAny(waited, 1);
                bDone = true;
            });
            ASSERT_TRUE(SpinUntil([&] { return bDone || first.GetWaiterCount() == 1; }));
            // Sweep the Sets across the moment the 1 ms time-out runs out.
            BusyWaitMicroseconds(700 + (nRound * 41) % 600);
            for (CEvent* pEvent : waited) {
                pEvent->Set();
            }
            waiter.join();

            int nSignals = nResult >= 0 ? 1 : 0;
            for (CEvent* pEvent : waited) {
                nSignals += pEvent->Wait(0) == EWaitResult::kSignalled ? 1 : 0;
            }
            EXPECT_EQ(nSignals, static_cast<int>(nEvents)) << "events " << nEvents << " round " << nRound;
            EXPECT_TRUE(nResult == kWaitTimeout || (nResult >= 0 && nResult < static_cast<int>(nEvents)));
        }
    }
}

TEST(WaitForAny, ReturnsTheLowestSignalledAndConsumesOnlyThat)
{
    struct Case {
        std::array<bool, 3> initial; // auto, manual, auto
        int nExpected;
        std::array<bool, 3> after;
    };
    const Case cases[] = {
        {{false, false, false}, kWaitTimeout, {false, false, false}},
        {{false, true, false}, 1, {false, true, false}}, // manual stays set
        {{true, false, true}, 0, {false, false, true}},  // only the first is taken
        {{false, false, true}, 2, {false, false, false}},
        {{false, true, true}, 1, {false, true, true}},
    };
    for (const Case& c : cases) {
        CEvent automatic(EEventReset::kAuto, c.initial[0]);
        CEvent manual(EEventReset::kManual, c.initial[1]);
        CEvent last(EEventReset::kAuto, c.initial[2]);
        CEvent* const events[] = {&automatic, &manual, &last};
        EXPECT_EQ(WaitForAny(events, 0), c.nExpected);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(events[i]->Wait(0) == EWaitResult::kSignalled, c.after[i]) << "event " << i;
        }
    }
}

TEST(WaitForAny, RefusesBadEventLists)
{
    CEvent event(EEventReset::kManual, true);
    CEvent* const withNull[] = {&event, nullptr};
    std::vector<CEvent*> tooMany(kMaxWaitEvents + 1, &event);
    EXPECT_EQ(WaitForAny({}, 0), kWaitFailed);
    EXPECT_EQ(WaitForAny(withNull, 0), kWaitFailed);
    EXPECT_EQ(WaitForAny(tooMany, 0), kWaitFailed);
    tooMany.pop_back();
    EXPECT_EQ(WaitForAny(tooMany, 0), 0) << "the limit itself is allowed";
}

TEST(WaitForAny, TimesOutWhenNothingIsSet)
{
    CEvent first;
    CEvent second(EEventReset::kManual);
    CEvent* const events[] = {&first, &second};
    EXPECT_EQ(WaitForAny(events, 2), kWaitTimeout);
    EXPECT_EQ(first.GetWaiterCount(), 0u);
    EXPECT_EQ(second.GetWaiterCount(), 0u);
}

// The shape of a device worker: it sleeps on its wake event and its stop
// event. Every wake must reach it, and the stop must end it.
TEST(WaitForAny, WorkerWakesForEachRequestAndStops)
{
    constexpr int kRequests = 2000;
    CEvent wake;
    CEvent stop;
    CEvent done;
    int nServed = 0;
    int nLastResult = kWaitFailed;
    std::jthread worker([&] {
        CEvent* const events[] = {&wake, &stop};
        for (;;) {
            nLastResult = WaitForAny(events, kGuardMs);
            if (nLastResult != 0) {
                return;
            }
            ++nServed;
            done.Set();
        }
    });
    for (int i = 0; i < kRequests; ++i) {
        wake.Set();
        ASSERT_EQ(done.Wait(kGuardMs), EWaitResult::kSignalled) << "request " << i;
    }
    ASSERT_TRUE(SpinUntil([&] { return stop.GetWaiterCount() == 1; }));
    EXPECT_EQ(wake.GetWaiterCount(), 1u) << "parked on both events";
    stop.Set();
    worker.join();
    EXPECT_EQ(nServed, kRequests);
    EXPECT_EQ(nLastResult, 1);
}

// --- Critical sections --------------------------------------------------------

TEST(CriticalSection, OwnerReentersAndOthersWaitUntilTheLastLeave)
{
    CCriticalSection section;
    const auto otherCanEnter = [&section] {
        bool bEntered = false;
        std::jthread other([&] {
            bEntered = section.TryEnter();
            if (bEntered) {
                section.Leave();
            }
        });
        other.join();
        return bEntered;
    };

    section.Enter();
    EXPECT_TRUE(section.TryEnter());
    {
        const CCriticalSectionGuard guard(section);
        EXPECT_TRUE(section.IsOwnedByCurrentThread());
    }
    EXPECT_FALSE(otherCanEnter());

    bool bForeignLeave = true;
    std::jthread intruder([&] { bForeignLeave = section.Leave(); });
    intruder.join();
    EXPECT_FALSE(bForeignLeave) << "a thread that does not own it cannot leave it";
    EXPECT_TRUE(section.IsOwnedByCurrentThread());

    EXPECT_TRUE(section.Leave());
    EXPECT_FALSE(otherCanEnter()) << "entered twice, left once";
    EXPECT_TRUE(section.Leave());
    EXPECT_FALSE(section.IsOwnedByCurrentThread());
    EXPECT_TRUE(otherCanEnter());
    EXPECT_FALSE(section.Leave()) << "leaving a free section changes nothing";
    EXPECT_TRUE(otherCanEnter());
}

TEST(CriticalSection, GuardsACounterAcrossThreads)
{
    constexpr int kThreads = 4;
    constexpr int kIncrements = 20'000;
    CCriticalSection section;
    int nCounter = 0;
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kIncrements; ++i) {
                const std::lock_guard<CCriticalSection> outer(section);
                const CCriticalSectionGuard inner(section);
                ++nCounter;
            }
        });
    }
    for (std::jthread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(nCounter, kThreads * kIncrements);
}

// --- Reader/writer locks ------------------------------------------------------

TEST(SrwLock, ReadersShareAndAWriterIsAlone)
{
    CSrwLock lock;
    CEvent firstIn(EEventReset::kManual);
    CEvent secondIn(EEventReset::kManual);
    CEvent leave(EEventReset::kManual);
    bool bFirstSawSecond = false;
    bool bSecondSawFirst = false;
    std::jthread first([&] {
        const CSrwSharedGuard guard(lock);
        firstIn.Set();
        bFirstSawSecond = secondIn.Wait(kGuardMs) == EWaitResult::kSignalled;
        leave.Wait(kGuardMs);
    });
    std::jthread second([&] {
        const CSrwSharedGuard guard(lock);
        secondIn.Set();
        bSecondSawFirst = firstIn.Wait(kGuardMs) == EWaitResult::kSignalled;
        leave.Wait(kGuardMs);
    });
    ASSERT_EQ(firstIn.Wait(kGuardMs), EWaitResult::kSignalled);
    ASSERT_EQ(secondIn.Wait(kGuardMs), EWaitResult::kSignalled);
    EXPECT_FALSE(lock.TryAcquireExclusive()) << "readers hold it";
    leave.Set();
    first.join();
    second.join();
    EXPECT_TRUE(bFirstSawSecond);
    EXPECT_TRUE(bSecondSawFirst);

    ASSERT_TRUE(lock.TryAcquireExclusive());
    bool bReaderGotIn = true;
    bool bWriterGotIn = true;
    bool bForeignRelease = true;
    std::jthread other([&] {
        bReaderGotIn = lock.TryAcquireShared();
        bWriterGotIn = lock.TryAcquireExclusive();
        bForeignRelease = lock.ReleaseExclusive();
    });
    other.join();
    EXPECT_FALSE(bReaderGotIn);
    EXPECT_FALSE(bWriterGotIn);
    EXPECT_FALSE(bForeignRelease) << "only the writer releases its hold";
    EXPECT_FALSE(lock.ReleaseShared()) << "no reader holds it";
    EXPECT_TRUE(lock.ReleaseExclusive());
    EXPECT_FALSE(lock.ReleaseExclusive());
}

TEST(SrwLock, AWaitingWriterHoldsOffNewReaders)
{
    CSrwLock lock;
    lock.AcquireShared();
    std::atomic<bool> bWriterIn{false};
    std::jthread writer([&] {
        const CSrwExclusiveGuard guard(lock);
        bWriterIn = true;
    });
    // Until the writer queues up, a second shared hold still succeeds.
    EXPECT_TRUE(SpinUntil([&] {
        if (lock.TryAcquireShared()) {
            lock.ReleaseShared();
            return false;
        }
        return true;
    }));
    EXPECT_FALSE(bWriterIn);
    EXPECT_TRUE(lock.ReleaseShared());
    writer.join();
    EXPECT_TRUE(bWriterIn);
    EXPECT_TRUE(lock.TryAcquireShared());
    EXPECT_TRUE(lock.ReleaseShared());
}

TEST(SrwLock, ReadersNeverSeeAHalfWrittenRecord)
{
    constexpr int kWriters = 2;
    constexpr int kWrites = 5'000;
    CSrwLock lock;
    std::int64_t nLeft = 0;
    std::int64_t nRight = 0;
    std::atomic<bool> bStop{false};
    std::atomic<int> nTorn{0};
    std::vector<std::jthread> threads;
    for (int w = 0; w < kWriters; ++w) {
        threads.emplace_back([&] {
            for (int i = 0; i < kWrites; ++i) {
                const std::unique_lock<CSrwLock> guard(lock);
                ++nLeft;
                ++nRight;
            }
        });
    }
    std::vector<std::jthread> readers;
    for (int r = 0; r < 3; ++r) {
        readers.emplace_back([&] {
            while (!bStop) {
                const std::shared_lock<CSrwLock> guard(lock);
                if (nLeft != nRight) {
                    ++nTorn;
                }
            }
        });
    }
    for (std::jthread& thread : threads) {
        thread.join();
    }
    bStop = true;
    for (std::jthread& reader : readers) {
        reader.join();
    }
    EXPECT_EQ(nTorn, 0);
    EXPECT_EQ(nLeft, std::int64_t{kWriters} * kWrites);
}

// --- Semaphores ---------------------------------------------------------------

TEST(Semaphore, ReleaseNeverPassesTheMaximum)
{
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    struct Case {
        std::int32_t nInitial;
        std::int32_t nMaximum;
        std::int32_t nRelease;
        bool bAccepted;
        std::int32_t nAfter;
    };
    const Case cases[] = {
        {0, 1, 1, true, 1},
        {1, 1, 1, false, 1},
        {2, 5, 3, true, 5},
        {2, 5, 4, false, 2},
        {0, 5, 0, false, 0},
        {0, 5, -1, false, 0},
        {0, kMax, kMax, true, kMax},
        {1, kMax, kMax, false, 1}, // would overflow
    };
    for (const Case& c : cases) {
        CSemaphore semaphore(c.nInitial, c.nMaximum);
        std::int32_t nPrevious = -99;
        EXPECT_EQ(semaphore.Release(c.nRelease, &nPrevious), c.bAccepted)
            << c.nInitial << "/" << c.nMaximum << " +" << c.nRelease;
        EXPECT_EQ(nPrevious, c.nInitial);
        EXPECT_EQ(semaphore.GetCount(), c.nAfter);
    }
}

TEST(Semaphore, ConstructionKeepsTheCountsSound)
{
    struct Case {
        std::int32_t nInitial;
        std::int32_t nMaximum;
        std::int32_t nCount;
        std::int32_t nMaximumKept;
    };
    const Case cases[] = {{0, 1024, 0, 1024}, {5, 3, 3, 3}, {-1, 2, 0, 2}, {0, 0, 0, 1}, {3, -4, 1, 1}};
    for (const Case& c : cases) {
        const CSemaphore semaphore(c.nInitial, c.nMaximum);
        EXPECT_EQ(semaphore.GetCount(), c.nCount) << c.nInitial << "/" << c.nMaximum;
        EXPECT_EQ(semaphore.GetMaximumCount(), c.nMaximumKept) << c.nInitial << "/" << c.nMaximum;
    }
}

TEST(Semaphore, WaitTakesOneUnitOrTimesOut)
{
    CSemaphore semaphore(0, 4);
    EXPECT_EQ(semaphore.Wait(0), EWaitResult::kTimeout);
    EXPECT_EQ(semaphore.Wait(2), EWaitResult::kTimeout);
    ASSERT_TRUE(semaphore.Release(2));
    EXPECT_EQ(semaphore.Wait(0), EWaitResult::kSignalled);
    EXPECT_EQ(semaphore.Wait(kInfinite), EWaitResult::kSignalled);
    EXPECT_EQ(semaphore.Wait(0), EWaitResult::kTimeout);
    EXPECT_EQ(semaphore.GetCount(), 0);
}

// A bounded ring between producers and consumers, counted by two semaphores
// (free slots, filled slots), the way the render thread's segment ring is.
TEST(Semaphore, ProducersAndConsumersOverABoundedRing)
{
    constexpr int kSlots = 8;
    constexpr int kProducers = 2;
    constexpr int kConsumers = 2;
    constexpr int kItemsEach = 3'000;
    CSemaphore freeSlots(kSlots, kSlots);
    CSemaphore filledSlots(0, kSlots);
    CCriticalSection ringLock;
    std::array<int, kSlots> ring{};
    int nHead = 0;
    int nTail = 0;

    const auto push = [&](int nValue) {
        ASSERT_EQ(freeSlots.Wait(kGuardMs), EWaitResult::kSignalled);
        {
            const CCriticalSectionGuard guard(ringLock);
            ring[nTail] = nValue;
            nTail = (nTail + 1) % kSlots;
        }
        ASSERT_TRUE(filledSlots.Release());
    };
    const auto pop = [&]() -> int {
        if (filledSlots.Wait(kGuardMs) != EWaitResult::kSignalled) {
            return -1;
        }
        int nValue = 0;
        {
            const CCriticalSectionGuard guard(ringLock);
            nValue = ring[nHead];
            nHead = (nHead + 1) % kSlots;
        }
        freeSlots.Release();
        return nValue;
    };

    std::array<std::int64_t, kConsumers> sums{};
    std::vector<std::jthread> threads;
    for (int p = 0; p < kProducers; ++p) {
        threads.emplace_back([&] {
            for (int i = 1; i <= kItemsEach; ++i) {
                push(i);
            }
        });
    }
    for (int c = 0; c < kConsumers; ++c) {
        threads.emplace_back([&, c] {
            for (int nValue = pop(); nValue > 0; nValue = pop()) {
                sums[c] += nValue;
            }
        });
    }
    for (int p = 0; p < kProducers; ++p) {
        threads[p].join();
    }
    for (int c = 0; c < kConsumers; ++c) {
        push(0); // one end marker per consumer
    }
    for (int c = 0; c < kConsumers; ++c) {
        threads[kProducers + c].join();
    }
    const std::int64_t nExpected = std::int64_t{kProducers} * kItemsEach * (kItemsEach + 1) / 2;
    EXPECT_EQ(sums[0] + sums[1], nExpected);
    EXPECT_EQ(freeSlots.GetCount(), kSlots);
    EXPECT_EQ(filledSlots.GetCount(), 0);
}

// --- Yielding and sleeping ----------------------------------------------------

TEST(Sleep, SleepLastsAtLeastItsTimeAndZeroOnlyYields)
{
    const std::int64_t nStart = QueryCounter();
    SleepMs(0);
    YieldThread();
    SleepMs(2);
    EXPECT_GE(QueryCounter() - nStart, 2'000'000);
}

} // namespace
} // namespace host
