#include "engine/platform/files/FileBlockCache.h"
#include "engine/platform/files/FileDevice.h"
#include "host/FileFaults.h"
#include "tests/engine/platform/files/FileTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace vexa;
using filetest::CCallLog;
using filetest::CScriptedFile;
using filetest::CTestService;
using filetest::CWorkerGate;
using filetest::kAllDevices;
using filetest::MakeConfig;
using filetest::WaitUntilDone;

constexpr std::uint64_t kChunk = 16;
constexpr std::int32_t kMediaDisc = 4;
constexpr std::int32_t kMediaHardDisk = 2;

// Scripted files that log their reads into one log, each read in chunks of
// 16 bytes, on a service with every device.
class SchedulingTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(m_service.GetCreateCode(), kFileOk); }

    // Opens a scripted file named by one letter, `chunks` chunks long.
    FileHandle OpenScripted(const std::string& name, std::size_t chunks, std::int32_t media, std::int32_t priority)
    {
        m_files.push_back(std::make_unique<CScriptedFile>(name, std::string(chunks * kChunk, name[0]), &m_log));
        CScriptedFile& file = *m_files.back();
        file.m_nChunk = kChunk;
        const CustomFileInterface custom = file.Interface(media);
        FileHandle handle = 0;
        EXPECT_EQ(m_service->OpenCustom(name.c_str(), kFileAccessRead, priority, &custom, &file, &handle, false),
                  kFileOk);
        return handle;
    }
    void ReadAsync(FileHandle handle, std::size_t bytes)
    {
        m_buffers.push_back(std::make_unique<std::vector<char>>(bytes + 1));
        EXPECT_EQ(m_service->Read(handle, m_buffers.back()->data(), bytes, nullptr, true), kFileOk);
    }

    // The files and buffers outlive the service, which closes what is open.
    CCallLog m_log;
    std::vector<std::unique_ptr<CScriptedFile>> m_files;
    std::vector<std::unique_ptr<std::vector<char>>> m_buffers;
    CTestService m_service{MakeConfig(kAllDevices, 12, 1)};
};

TEST_F(SchedulingTest, HigherPriorityIsServedFirstChunkByChunk)
{
    const FileHandle low = OpenScripted("A", 5, kMediaDisc, 2);
    const FileHandle high = OpenScripted("B", 5, kMediaDisc, 5);
    {
        CWorkerGate gate(*m_service.Get(), kMediaDisc);
        ReadAsync(low, 5 * kChunk);
        ReadAsync(high, 5 * kChunk);
    }
    EXPECT_EQ(WaitUntilDone(*m_service.Get(), low), kFileStateReady);
    EXPECT_EQ(WaitUntilDone(*m_service.Get(), high), kFileStateReady);
    EXPECT_EQ(m_log.ReadOrder(), "BBBBBAAAAA");
}

TEST_F(SchedulingTest, UrgentRequestsPreemptALongReadBetweenChunks)
{
    const FileHandle longRead = OpenScripted("A", 10, kMediaHardDisk, 2);
    const FileHandle urgent = OpenScripted("B", 2, kMediaHardDisk, 7);
    const FileHandle soon = OpenScripted("C", 1, kMediaHardDisk, 6);
    m_files[0]->m_nHoldRead = 3; // the worker stops inside A's fourth chunk
    ReadAsync(longRead, 10 * kChunk);
    m_files[0]->WaitReached();
    ReadAsync(soon, kChunk);
    ReadAsync(urgent, 2 * kChunk);
    m_files[0]->Release();
    for (const FileHandle handle : {longRead, urgent, soon})
        EXPECT_EQ(WaitUntilDone(*m_service.Get(), handle), kFileStateReady);
    EXPECT_EQ(m_log.ReadOrder(), "AAAABBCAAAAAA");
}

TEST_F(SchedulingTest, SamePriorityReadsTakeTurnsAfterEachBurst)
{
    struct Case {
        std::int32_t media;
        std::size_t burst;
    };
    for (const Case c : {Case{kMediaHardDisk, 10}, Case{kMediaDisc, 30}}) {
        const std::string a = c.media == kMediaDisc ? "A" : "a";
        const std::string b = c.media == kMediaDisc ? "B" : "b";
        const FileHandle first = OpenScripted(a, 100, c.media, 2);
        const FileHandle second = OpenScripted(b, 100, c.media, 2);
        {
            CWorkerGate gate(*m_service.Get(), c.media);
            ReadAsync(first, 100 * kChunk);
            ReadAsync(second, 100 * kChunk);
            // The gate is closed only afterwards: a close served between two
            // chunks would start the running burst over.
            gate.Release();
            EXPECT_EQ(WaitUntilDone(*m_service.Get(), first), kFileStateReady);
            EXPECT_EQ(WaitUntilDone(*m_service.Get(), second), kFileStateReady);
        }
        std::string expected;
        for (std::size_t done = 0; done < 100; done += c.burst) {
            const std::size_t run = std::min(c.burst, 100 - done);
            expected += std::string(run, a[0]) + std::string(run, b[0]);
        }
        std::string order;
        for (const char letter : m_log.ReadOrder()) {
            if (letter == a[0] || letter == b[0]) order += letter;
        }
        EXPECT_EQ(order, expected) << "burst " << c.burst;
    }
}

TEST_F(SchedulingTest, PriorityChangeMovesAQueuedRequestToTheTailOfItsNewQueue)
{
    struct Case {
        std::int32_t priorities[3];
        int changed;
        std::int32_t priority;
        const char* order;
    };
    const Case cases[] = {
        {{3, 3, 5}, 2, 3, "ABC"}, // C leaves queue 5 for the tail of queue 3
        {{3, 3, 3}, 0, 3, "ABC"}, // no change, no move
        {{3, 3, 3}, 0, 2, "BCA"},
        {{2, 3, 3}, 0, 6, "ABC"},
        {{3, 3, 3}, 1, 1, "ACB"},
    };
    for (const Case& c : cases) {
        m_files.clear();
        m_log.Clear();
        FileHandle handles[3];
        for (int i = 0; i < 3; ++i) handles[i] = OpenScripted(std::string(1, 'A' + i), 1, kMediaDisc, c.priorities[i]);
        {
            CWorkerGate gate(*m_service.Get(), kMediaDisc);
            for (const FileHandle handle : handles) ReadAsync(handle, kChunk);
            EXPECT_EQ(m_service->SetPriority(handles[c.changed], c.priority), kFileOk);
            EXPECT_EQ(m_service->GetPriority(handles[c.changed]), c.priority);
        }
        for (FileHandle handle : handles) {
            EXPECT_EQ(WaitUntilDone(*m_service.Get(), handle), kFileStateReady);
            m_service->Close(&handle, false);
        }
        EXPECT_EQ(m_log.ReadOrder(), c.order) << c.order;
    }
}

TEST_F(SchedulingTest, ZeroByteReadCompletesInOneStepWithoutTouchingTheFile)
{
    const FileHandle handle = OpenScripted("A", 1, kMediaHardDisk, 2);
    char buffer[1];
    std::uint64_t queued = 9;
    EXPECT_EQ(m_service->Read(handle, buffer, 0, &queued, false), kFileOk);
    EXPECT_EQ(queued, 0u);
    EXPECT_EQ(m_service->GetState(handle, nullptr), kFileStateReady);
    EXPECT_EQ(m_log.ReadOrder(), "");
}

// The chunk sizes the disc device reads an OS file in: larger while the
// stream goes on where the device left it, the first size after a jump.
TEST(ChunkSizes, DiscStreamGetsTheContinuingChunkOnlyWhereItLeftOff)
{
    testsupport::CTempFolder temp;
    host::CDriveTableScope drives;
    ASSERT_TRUE(host::SetDrive('D', temp.Path().string(), host::kDriveCdrom));
    temp.WriteFile("big.bin", std::string(0xA0000, 'z')); // 640 KiB
    CTestService service(MakeConfig(kAllDevices, 4, 1));
    ASSERT_EQ(service.GetCreateCode(), kFileOk);
    ASSERT_EQ(service->AddMount(u"D:", u"D:"), kFileOk);

    std::mutex mutex;
    std::vector<std::size_t> sizes;
    host::CFileFaultScope hook([&](const host::SFileFaultQuery& query) -> std::optional<host::SFileFault> {
        if (query.m_eOperation == host::EFileOperation::Read) {
            std::lock_guard lock(mutex);
            sizes.push_back(query.m_nSize);
        }
        return std::nullopt;
    });
    const auto taken = [&] {
        std::lock_guard lock(mutex);
        std::vector<std::size_t> result;
        result.swap(sizes);
        return result;
    };

    FileHandle handle = 0;
    ASSERT_EQ(service->Open("D:\\big.bin", kFileAccessRead, 2, &handle, nullptr, false), kFileOk);
    std::vector<char> buffer(0xA0000);
    // The open left the stream at 0: the first read goes on from there.
    ASSERT_EQ(service->Read(handle, buffer.data(), 0xA0000, nullptr, false), kFileOk);
    EXPECT_EQ(taken(), (std::vector<std::size_t>{0x40000, 0x40000, 0x20000}));
    // A jump back starts with the first size.
    ASSERT_EQ(service->Seek(handle, 0, 0, nullptr, false), kFileOk);
    ASSERT_EQ(service->Read(handle, buffer.data(), 0x50000, nullptr, false), kFileOk);
    EXPECT_EQ(taken(), (std::vector<std::size_t>{0x20000, 0x30000}));
    // Another handle served in between: this one starts over too.
    FileHandle other = 0;
    ASSERT_EQ(service->Open("D:\\big.bin", kFileAccessRead, 2, &other, nullptr, false), kFileOk);
    ASSERT_EQ(service->Read(handle, buffer.data(), 0x50000, nullptr, false), kFileOk);
    EXPECT_EQ(taken(), (std::vector<std::size_t>{0x20000, 0x30000}));
}

TEST(FileDeviceTest, ParametersByKind)
{
    struct Case {
        std::int32_t kind;
        const char* name;
        std::uint32_t media;
        std::uint64_t first;
        std::uint64_t next;
        std::int32_t burst;
        bool bWrites;
    };
    const Case cases[] = {
        {kFileDeviceDisc, "VexaFsThread_Disc", 4, 0x20000, 0x40000, 30, false},
        {kFileDeviceHardDisk, "VexaFsThread_Hdd", 2, 0x80000, 0x80000, 10, true},
        {kFileDeviceNetwork, "VexaFsThread_Nw", 0, 0x80000, 0x80000, 10, true},
    };
    for (const Case& c : cases) {
        FileDevice device(c.kind, nullptr);
        ASSERT_EQ(device.Start(0, kFileWorkerStackBytes), kFileOk);
        EXPECT_EQ(device.Start(0, kFileWorkerStackBytes), kFileErrorAlreadyActive);
        EXPECT_STREQ(device.GetThreadName(), c.name);
        EXPECT_EQ(device.GetMediaCode(), c.media);
        EXPECT_EQ(device.GetReadChunkFirst(), c.first);
        EXPECT_EQ(device.GetReadChunkNext(), c.next);
        EXPECT_EQ(device.GetReadBurst(), c.burst);
        EXPECT_EQ(device.Writes(), c.bWrites);
        EXPECT_EQ(device.GetMount()->GetDevice(), &device);
        EXPECT_EQ(device.Stop(), kFileOk);
        EXPECT_FALSE(device.IsRunning());
    }
}

TEST(FileDeviceTest, EnqueueRefusesAStoppedDeviceAndBadPriorities)
{
    FileDevice device(kFileDeviceHardDisk, nullptr);
    FileHandleRecord slot;
    EXPECT_FALSE(device.Enqueue(&slot));
    ASSERT_EQ(device.Start(1, kFileWorkerStackBytes), kFileOk);
    for (const std::int32_t priority : {-1, 8}) {
        slot.m_nPriority = priority;
        EXPECT_FALSE(device.Enqueue(&slot)) << priority;
    }
    // A slot in no request state is finished with -14.
    slot.m_nPriority = 2;
    slot.m_completion.Reset();
    ASSERT_TRUE(device.Enqueue(&slot));
    slot.m_completion.Wait();
    {
        host::CCriticalSectionGuard guard(slot.m_lock);
        EXPECT_EQ(slot.m_nState, kFileStateFailed);
        EXPECT_EQ(slot.m_nError, kFileErrorCannotQueue);
    }
    EXPECT_EQ(device.Stop(), kFileOk);
    EXPECT_FALSE(device.Enqueue(&slot));
}

// A waiting caller takes an idle device; while it holds it every other
// request queues, the device is busy and cannot stop; handing it back wakes
// the worker for what queued meanwhile. (Slots in no request state are
// finished with -14 by whoever serves them.)
TEST(FileDeviceTest, AWaitingCallerHoldsAnIdleDeviceUntilItHandsBack)
{
    FileDevice device(kFileDeviceHardDisk, nullptr);
    FileHandleRecord first;
    FileHandleRecord second;
    FileHandleRecord third;
    for (FileHandleRecord* slot : {&first, &second, &third}) {
        slot->m_nPriority = 2;
        slot->m_completion.Reset();
    }
    EXPECT_EQ(device.EnqueueWaited(&first), FileDevice::EQueued::kRefused); // not started
    ASSERT_EQ(device.Start(1, kFileWorkerStackBytes), kFileOk);
    third.m_nPriority = 8;
    EXPECT_EQ(device.EnqueueWaited(&third), FileDevice::EQueued::kRefused);
    EXPECT_TRUE(device.IsIdle());

    ASSERT_EQ(device.EnqueueWaited(&first), FileDevice::EQueued::kServeOnCaller);
    EXPECT_FALSE(device.IsIdle());
    EXPECT_EQ(device.Stop(), kFileErrorBusy);
    ASSERT_EQ(device.EnqueueWaited(&second), FileDevice::EQueued::kQueued);
    // The worker was woken by the second request but leaves it to the holder.
    host::SleepMs(20);
    EXPECT_EQ(second.m_completion.Wait(0), host::EWaitResult::kTimeout);

    // `second` comes after `first` in queue 2, so the caller serves `first`
    // only and hands `second` to the worker.
    EXPECT_TRUE(device.ServeOnCaller(&first));
    EXPECT_EQ(first.m_completion.Wait(0), host::EWaitResult::kSignalled);
    second.m_completion.Wait();
    for (FileHandleRecord* slot : {&first, &second}) {
        host::CCriticalSectionGuard guard(slot->m_lock);
        EXPECT_EQ(slot->m_nState, kFileStateFailed);
        EXPECT_EQ(slot->m_nError, kFileErrorCannotQueue);
    }
    EXPECT_TRUE(device.IsIdle());
    EXPECT_EQ(device.Stop(), kFileOk);
}

// Several threads at once: each keeps to its own handles, as the game's
// loaders do; the service, the devices and the caches are shared.
class ConcurrencyTest : public filetest::CDriveFixture {
protected:
    void SetUp() override
    {
        CDriveFixture::SetUp();
        FileServiceConfig config = MakeConfig(kAllDevices | kFileServiceBlockCache, 24, 2);
        config.m_nBlockCacheBytes = 8 * (kFileCachePageBytes + 2200);
        m_pService = std::make_unique<CTestService>(config);
        ASSERT_EQ(m_pService->GetCreateCode(), kFileOk);
        ASSERT_EQ(Service().AddMount(u"X:", u"X:"), kFileOk);
        ASSERT_EQ(Service().AddMount(u"D:", u"D:"), kFileOk);
    }
    FileService& Service() { return *m_pService->Get(); }

    static std::string Pattern(int seed, std::size_t size)
    {
        std::string text(size, '\0');
        for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + (seed * 7 + i * 13) % 26);
        return text;
    }

    std::unique_ptr<CTestService> m_pService;
};

TEST_F(ConcurrencyTest, ThreadsOpenReadWriteAndCloseTheirOwnFiles)
{
    constexpr int kThreads = 6;
    constexpr int kRounds = 12;
    for (int t = 0; t < kThreads; ++t) {
        WriteX("in" + std::to_string(t) + ".bin", Pattern(t, 70000));
        m_temp.WriteFile("d/in" + std::to_string(t) + ".bin", Pattern(t + 50, 3000));
    }
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            const std::string name = "in" + std::to_string(t) + ".bin";
            const std::string expected = Pattern(t, 70000);
            const std::string disc = Pattern(t + 50, 3000);
            for (int round = 0; round < kRounds; ++round) {
                const std::int32_t priority = (t + round) % kFilePriorityCount;
                const std::uint32_t cache = (round % 2) != 0 ? kFileModeBlockCache : 0u;
                FileHandle handle = 0;
                if (Service().Open(name.c_str(), kFileAccessRead | cache, priority, &handle, nullptr, false) != 0) {
                    ++failures;
                    continue;
                }
                std::string got(70000, '\0');
                std::uint64_t n = 0;
                const bool bHead = Service().Read(handle, got.data(), 1000, &n, false) == kFileOk && n == 1000;
                const bool bTail =
                    Service().ReadAt(handle, 1000, got.data() + 1000, 69000, &n, true) == kFileOk &&
                    WaitUntilDone(Service(), handle) == kFileStateReady;
                if (!bHead || !bTail || got != expected) ++failures;
                if (Service().Close(&handle, false) != kFileOk) ++failures;

                // The disc device at the same time, and a write on the hard disk.
                FileHandle discHandle = 0;
                const std::string discName = "D:\\in" + std::to_string(t) + ".bin";
                std::string discBytes(3000, '\0');
                if (Service().Open(discName.c_str(), kFileAccessRead, 7 - priority, &discHandle, nullptr, false) != 0 ||
                    Service().Read(discHandle, discBytes.data(), 3000, &n, false) != 0 || discBytes != disc ||
                    Service().Close(&discHandle, false) != 0) {
                    ++failures;
                }
                FileHandle writer = 0;
                const std::string outName = "out" + std::to_string(t) + ".bin";
                const std::string line = Pattern(round, 5000);
                if (Service().Open(outName.c_str(), kFileAccessWrite | kFileModeCreate, priority, &writer, nullptr,
                                   false) != 0 ||
                    Service().Write(writer, line.data(), line.size(), nullptr, false) != 0 ||
                    Service().Close(&writer, false) != 0) {
                    ++failures;
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(failures.load(), 0);
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(ReadX("out" + std::to_string(t) + ".bin"), Pattern(kRounds - 1, 5000));
    EXPECT_EQ(Service().CountFreeSlots(), 24);
    EXPECT_EQ(Service().CountFreeRecords(), 24);
}

TEST_F(ConcurrencyTest, WindowsOfOneFileAreReadWhileOtherThreadsWatchAndReprioritise)
{
    WriteX("shared.bin", Pattern(3, 200000));
    const std::string expected = Pattern(3, 200000);
    FileHandle parent = 0;
    ASSERT_EQ(Service().Open("shared.bin", kFileAccessRead, 2, &parent, nullptr, false), kFileOk);
    std::atomic<bool> done{false};
    std::atomic<int> failures{0};
    std::vector<FileHandle> windows(4);
    for (std::size_t i = 0; i < windows.size(); ++i)
        ASSERT_EQ(Service().OpenRange(parent, i * 50000, 50000, kFileAccessRead, 2, &windows[i]), kFileOk);

    std::thread watcher([&] {
        int turn = 0;
        while (!done.load()) {
            for (const FileHandle window : windows) {
                const std::int32_t state = Service().GetState(window, nullptr);
                if (state != kFileStateReady && state != kFileStateReadQueued) ++failures;
                if (Service().Tell(window) > 50000 || Service().GetSize(window) != 50000) ++failures;
                Service().SetPriority(window, turn++ % kFilePriorityCount);
            }
            host::SleepMs(0);
        }
    });
    std::vector<std::thread> readers;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        readers.emplace_back([&, i] {
            for (int round = 0; round < 5; ++round) {
                std::string got(50000, '\0');
                std::uint64_t n = 0;
                if (Service().Seek(windows[i], 0, 0, nullptr, false) != kFileOk ||
                    Service().Read(windows[i], got.data(), 50000, &n, false) != kFileOk || n != 50000 ||
                    got != expected.substr(i * 50000, 50000)) {
                    ++failures;
                }
            }
        });
    }
    for (std::thread& reader : readers) reader.join();
    done = true;
    watcher.join();
    EXPECT_EQ(failures.load(), 0);
    for (FileHandle window : windows) EXPECT_EQ(Service().Close(&window, false), kFileOk);
    EXPECT_EQ(Service().Close(&parent, false), kFileOk);
}

TEST_F(ConcurrencyTest, MountsAndPathsChangeWhileFilesAreOpened)
{
    WriteX("a/f.bin", "first");
    WriteX("b/f.bin", "other");
    ASSERT_EQ(Service().SetCurrentDirectory(u"X:\\a"), kFileOk);
    std::atomic<bool> done{false};
    std::atomic<int> failures{0};
    std::thread changer([&] {
        int turn = 0;
        while (!done.load()) {
            if (Service().SetCurrentDirectory(turn++ % 2 == 0 ? u"X:\\a" : u"X:\\b") != kFileOk) ++failures;
            host::SleepMs(0);
        }
    });
    for (int round = 0; round < 200; ++round) {
        FileHandle handle = 0;
        char buffer[5];
        std::uint64_t n = 0;
        const std::int32_t opened = Service().Open("f.bin", kFileAccessRead, 2, &handle, nullptr, false);
        const std::int32_t read = Service().Read(handle, buffer, 5, &n, false);
        const std::string text(buffer, 5);
        const std::int32_t closed = Service().Close(&handle, false);
        if (opened != kFileOk || read != kFileOk || n != 5 || (text != "first" && text != "other") ||
            closed != kFileOk) {
            ADD_FAILURE() << opened << " " << read << " " << n << " " << closed;
            ++failures;
        }
    }
    done = true;
    changer.join();
    EXPECT_EQ(failures.load(), 0);
}

} // namespace
