#include "engine/platform/memory/LockedAllocators.h"
#include "engine/platform/memory/PtrList.h"
#include "engine/platform/memory/ValueList.h"
#include "tests/engine/platform/memory/AllocatorTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using IntPtrList = qlib::ptr_list<int*>;

// Writers change their own lists and one shared list at the same time; a
// reader walks the shared list while holding SharedListLock. The pools must
// come out with every node accounted for.
TEST(NodePoolThreads, ConcurrentListsKeepThePoolsConsistent)
{
    memtest::CRegion region(1 << 20);
    vexa::CContextLockedAllocator allocator;
    ASSERT_TRUE(allocator.Init(region.Base(), region.Size(), 4, 4, 16));
    ASSERT_TRUE(qlib::InitializeSharedListPool(&allocator, 4096, 64));
    ASSERT_TRUE(qlib::list<int>::GetPool().Initialize(2048, 16, &allocator, true));

    constexpr int kWriters = 4;
    constexpr int kRounds = 200;
    int items[kWriters] = {};
    std::atomic<bool> bWritersDone{false};
    std::atomic<int> nBadReads{0};
    {
        IntPtrList shared;
        std::vector<std::thread> threads;
        for (int nWriter = 0; nWriter < kWriters; ++nWriter) {
            threads.emplace_back([&, nWriter] {
                int* const pMine = &items[nWriter];
                IntPtrList own;
                qlib::list<int> values;
                for (int nRound = 0; nRound < kRounds; ++nRound) {
                    for (int i = 0; i < 5; ++i) own.AppendToSharedList(pMine);
                    own.RemoveFirst();
                    IntPtrList copy(own);
                    copy.Remove(pMine);
                    if (!copy.IsEmpty()) nBadReads.fetch_add(1);
                    own.ClearSharedList();
                    shared.AppendToSharedList(pMine);
                    values.Append(nRound);
                    if (nRound % 8 == 7) {
                        values.SortAscending();
                        values.Clear();
                    }
                }
            });
        }
        threads.emplace_back([&] {
            while (!bWritersDone.load()) {
                std::lock_guard lock(qlib::SharedListLock());
                std::uint64_t nCounted = 0;
                for (int* p : shared) {
                    if (p < items || p >= items + kWriters) nBadReads.fetch_add(1);
                    ++nCounted;
                }
                if (nCounted != shared.Size()) nBadReads.fetch_add(1);
            }
        });
        for (int i = 0; i < kWriters; ++i) threads[static_cast<std::size_t>(i)].join();
        bWritersDone.store(true);
        threads.back().join();

        EXPECT_EQ(nBadReads.load(), 0);
        EXPECT_EQ(shared.Size(), static_cast<std::uint64_t>(kWriters * kRounds));
        EXPECT_EQ(qlib::GetSharedListPool().GetNodesInUse(), shared.Size());
        EXPECT_EQ(qlib::GetSharedListPool().GetHandlesInUse(), 1u);
        EXPECT_EQ(qlib::list<int>::GetPool().GetNodesInUse(), 0u);
    }
    qlib::list<int>::GetPool().Terminate();
    qlib::TerminateSharedListPool();
    EXPECT_EQ(allocator.GetUsedBlockCount(), 0);
}

} // namespace
