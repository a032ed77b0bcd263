// Waited requests on an idle device are served by their caller; on a busy
// device they queue for the worker. These tests pin that both give the same
// results and states, that the caller holds the device the way the worker
// does (requests that arrive meanwhile queue behind it in priority order,
// shutdown sees it), and that callers and the worker can share a device.

#include "engine/platform/files/FileDevice.h"
#include "host/Error.h"
#include "host/FileFaults.h"
#include "tests/engine/platform/files/FileTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace vexa;
using filetest::CTestService;
using filetest::CWorkerGate;
using filetest::kAllDevices;
using filetest::MakeConfig;
using filetest::WaitUntilDone;

constexpr std::uint64_t kHardDiskChunk = 0x80000;
constexpr std::int32_t kMediaHardDisk = 2;

// The OS calls made on the files under test, in order: the first letter of
// the file's name and the thread that made the call. It can hold the first
// read of one file until Release(), so that a test acts while that read is
// being served, and inject one fault into every call of one kind.
class CServerLog {
public:
    struct SCall {
        char m_cFile = '?';
        host::EFileOperation m_eOperation = host::EFileOperation::Open;
        std::uint32_t m_nThread = 0;
    };

    host::FileFaultHook Hook()
    {
        return [this](const host::SFileFaultQuery& query) -> std::optional<host::SFileFault> {
            const std::size_t slash = query.m_szPath.find_last_of('/');
            const char file = query.m_szPath[slash == std::string_view::npos ? 0 : slash + 1];
            bool bHold = false;
            std::optional<host::SFileFault> fault;
            {
                std::lock_guard lock(m_mutex);
                m_calls.push_back({file, query.m_eOperation, host::CurrentThreadId()});
                if (file == m_cHoldFile && query.m_eOperation == host::EFileOperation::Read && !m_bHeld) {
                    m_bHeld = true;
                    bHold = true;
                }
                if (m_fault && query.m_eOperation == m_eFaultOperation) fault = m_fault;
            }
            if (bHold) {
                m_reached.Set();
                m_release.Wait();
            }
            return fault;
        };
    }

    // Arms the hold afresh.
    void HoldFirstRead(char file)
    {
        std::lock_guard lock(m_mutex);
        m_cHoldFile = file;
        m_bHeld = false;
        m_reached.Reset();
        m_release.Reset();
    }
    void WaitReached() { m_reached.Wait(); }
    void Release() { m_release.Set(); }

    void Inject(host::EFileOperation operation, std::optional<host::SFileFault> fault)
    {
        std::lock_guard lock(m_mutex);
        m_eFaultOperation = operation;
        m_fault = fault;
    }

    std::vector<SCall> Calls() const
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    void Clear()
    {
        std::lock_guard lock(m_mutex);
        m_calls.clear();
    }
    // The files of the reads, in order.
    std::string ReadOrder() const
    {
        std::string order;
        for (const SCall& call : Calls()) {
            if (call.m_eOperation == host::EFileOperation::Read) order += call.m_cFile;
        }
        return order;
    }
    // For each read, 'c' when `caller` made it, 'w' otherwise (the worker).
    std::string ReadServers(std::uint32_t caller) const
    {
        std::string servers;
        for (const SCall& call : Calls()) {
            if (call.m_eOperation == host::EFileOperation::Read) servers += call.m_nThread == caller ? 'c' : 'w';
        }
        return servers;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<SCall> m_calls;
    char m_cHoldFile = '\0';
    bool m_bHeld = false;
    host::EFileOperation m_eFaultOperation = host::EFileOperation::Open;
    std::optional<host::SFileFault> m_fault;
    host::CEvent m_reached{host::EEventReset::kManual, false};
    host::CEvent m_release{host::EEventReset::kManual, false};
};

// A service with X: (hard disk) and D: (disc) over the fixture's folders,
// and the server log hooked into the file layer.
class CallerServingTest : public filetest::CDriveFixture {
protected:
    void SetUp() override
    {
        CDriveFixture::SetUp();
        m_pService = std::make_unique<CTestService>(MakeConfig(kAllDevices, 12, 2));
        ASSERT_EQ(m_pService->GetCreateCode(), kFileOk);
        ASSERT_EQ(Service().AddMount(u"X:", u"X:"), kFileOk);
        ASSERT_EQ(Service().AddMount(u"D:", u"D:"), kFileOk);
    }
    void TearDown() override { m_pService.reset(); }

    FileService& Service() { return *m_pService->Get(); }
    FileDevice& HardDisk() { return *Service().GetDevice(kFileDeviceHardDisk); }

    FileHandle OpenOk(const char* path, std::uint32_t mode, std::int32_t priority = 2)
    {
        FileHandle handle = 0;
        EXPECT_EQ(Service().Open(path, mode, priority, &handle, nullptr, false), kFileOk) << path;
        return handle;
    }

    // Waits until another thread's request on the handle is queued.
    void WaitQueued(FileHandle handle)
    {
        while (Service().GetState(handle, nullptr) != kFileStateReadQueued) host::SleepMs(0);
    }

    CServerLog m_log;
    host::CFileFaultScope m_hook{m_log.Hook()};
    std::unique_ptr<CTestService> m_pService;
};

// One request, made waited (served on the idle device by the caller) and
// asynchronously (served by the worker): the code, the state, the kept
// error, the position, the size, the bytes read and the bytes on disk must
// be the same either way, and the OS call must come from the caller only
// when the request was waited.
TEST_F(CallerServingTest, AWaitedRequestOnAnIdleDeviceEndsAsTheQueuedOneDoes)
{
    using Request = std::function<std::int32_t(FileService&, FileHandle&, char*, bool)>;
    const Request read10 = [](FileService& service, FileHandle& handle, char* buffer, bool bAsync) {
        return service.Read(handle, buffer, 10, nullptr, bAsync);
    };
    const Request read100 = [](FileService& service, FileHandle& handle, char* buffer, bool bAsync) {
        return service.ReadAt(handle, 4, buffer, 100, nullptr, bAsync);
    };
    const Request write = [](FileService& service, FileHandle& handle, char*, bool bAsync) {
        return service.Write(handle, "XYZ", 3, nullptr, bAsync);
    };
    const Request flush = [](FileService& service, FileHandle& handle, char*, bool bAsync) {
        return service.Flush(handle, bAsync);
    };
    const Request close = [](FileService& service, FileHandle& handle, char*, bool bAsync) {
        return service.Close(&handle, bAsync);
    };
    using Op = host::EFileOperation;
    struct Case {
        const char* label;
        const char* path;
        std::uint32_t mode;
        Request request;
        std::optional<Op> operation; // the hooked OS call the request makes
        std::optional<host::SFileFault> fault;
    };
    const std::uint32_t kRead = kFileAccessRead;
    const std::uint32_t kReadWrite = kFileAccessRead | kFileAccessWrite;
    const Case cases[] = {
        {"read", "X:\\a.bin", kRead, read10, Op::Read, std::nullopt},
        {"read over the end", "X:\\a.bin", kRead, read100, Op::Read, std::nullopt},
        {"disc read", "D:\\a.bin", kRead, read10, Op::Read, std::nullopt},
        {"read cut short", "X:\\a.bin", kRead, read10, Op::Read, host::SFileFault::CutShort(3)},
        {"read failing", "X:\\a.bin", kRead, read10, Op::Read, host::SFileFault::Fail(host::kErrorIoDevice)},
        {"write", "X:\\a.bin", kReadWrite, write, Op::Write, std::nullopt},
        {"write cut short", "X:\\a.bin", kReadWrite, write, Op::Write, host::SFileFault::CutShort(1)},
        {"disk full", "X:\\a.bin", kReadWrite, write, Op::Write,
         host::SFileFault::FailAfter(2, host::kErrorDiskFull)},
        {"flush", "X:\\a.bin", kReadWrite, flush, Op::Flush, std::nullopt},
        {"flush failing", "X:\\a.bin", kReadWrite, flush, Op::Flush, host::SFileFault::Fail(host::kErrorIoDevice)},
        {"close", "X:\\a.bin", kReadWrite, close, std::nullopt, std::nullopt},
    };
    struct SOutcome {
        std::int32_t code = 0;
        std::int32_t state = 0;
        std::int32_t error = 0;
        std::uint64_t position = 0;
        std::uint64_t size = 0;
        std::string read;
        std::string disk;
        std::string servers; // 'c' caller, 'w' worker, per hooked call of the operation
    };
    const std::uint32_t caller = host::CurrentThreadId();
    for (const Case& c : cases) {
        SOutcome outcomes[2];
        for (const bool bAsync : {false, true}) {
            WriteX("a.bin", "0123456789abcdef");
            m_temp.WriteFile("d/a.bin", "0123456789abcdef");
            FileHandle handle = OpenOk(c.path, c.mode);
            const FileHandle opened = handle;
            m_log.Clear();
            if (c.operation) m_log.Inject(*c.operation, c.fault);
            char buffer[128] = {};
            SOutcome& outcome = outcomes[bAsync ? 1 : 0];
            outcome.code = c.request(Service(), handle, buffer, bAsync);
            if (bAsync) {
                ASSERT_EQ(outcome.code, kFileOk) << c.label;
                const std::int32_t state = WaitUntilDone(Service(), opened, &outcome.code);
                if (state != kFileStateFailed) outcome.code = kFileOk;
            }
            if (c.operation) m_log.Inject(*c.operation, std::nullopt);
            outcome.state = Service().GetState(opened, &outcome.error);
            outcome.position = Service().Tell(opened);
            outcome.size = Service().GetSize(opened);
            outcome.read = buffer;
            for (const CServerLog::SCall& call : m_log.Calls()) {
                if (call.m_eOperation == c.operation) outcome.servers += call.m_nThread == caller ? 'c' : 'w';
            }
            if (Service().GetState(opened, nullptr) != kFileStateFree) Service().Close(&handle, false);
            outcome.disk = ReadX("a.bin");
        }
        EXPECT_EQ(outcomes[0].code, outcomes[1].code) << c.label;
        EXPECT_EQ(outcomes[0].state, outcomes[1].state) << c.label;
        EXPECT_EQ(outcomes[0].error, outcomes[1].error) << c.label;
        EXPECT_EQ(outcomes[0].position, outcomes[1].position) << c.label;
        EXPECT_EQ(outcomes[0].size, outcomes[1].size) << c.label;
        EXPECT_EQ(outcomes[0].read, outcomes[1].read) << c.label;
        EXPECT_EQ(outcomes[0].disk, outcomes[1].disk) << c.label;
        EXPECT_EQ(outcomes[0].servers, c.operation ? "c" : "") << c.label;
        EXPECT_EQ(outcomes[1].servers, c.operation ? "w" : "") << c.label;
    }
    EXPECT_EQ(Service().CountFreeSlots(), 12);
    EXPECT_EQ(Service().CountFreeRecords(), 12);
}

TEST_F(CallerServingTest, WaitedOpensRunOnTheCallerAndSearchesEndAsBefore)
{
    WriteX("a.bin", "abc");
    const std::uint32_t caller = host::CurrentThreadId();
    struct Case {
        const char* path;
        std::int32_t code;
    };
    const Case cases[] = {{"X:\\a.bin", kFileOk}, {"X:\\absent.bin", kFileErrorNotFound}};
    for (const Case& c : cases) {
        m_log.Clear();
        FileHandle handle = 0;
        EXPECT_EQ(Service().Open(c.path, kFileAccessRead, 2, &handle, nullptr, false), c.code) << c.path;
        const std::vector<CServerLog::SCall> calls = m_log.Calls();
        ASSERT_EQ(calls.size(), 1u) << c.path;
        EXPECT_EQ(calls[0].m_eOperation, host::EFileOperation::Open);
        EXPECT_EQ(calls[0].m_nThread, caller) << c.path;
        if (handle != 0) {
            EXPECT_EQ(Service().Close(&handle, false), kFileOk);
        }
    }
    struct SearchCase {
        const char* pattern;
        std::int32_t code;
        const char* name;
    };
    const SearchCase searches[] = {{"X:\\a*", kFileOk, "X:/a.bin"}, {"X:\\z*", kFileErrorNotFound, ""}};
    for (const SearchCase& c : searches) {
        FileInfo info;
        FileHandle handle = 0;
        EXPECT_EQ(Service().OpenSearch(c.pattern, 0, 2, &info, &handle, false), c.code) << c.pattern;
        if (c.code != kFileOk) continue;
        EXPECT_STREQ(info.m_szName, c.name);
        EXPECT_EQ(Service().CloseSearch(&handle, false), kFileOk);
    }
    EXPECT_TRUE(HardDisk().IsIdle());
    EXPECT_EQ(Service().CountFreeSlots(), 12);
}

// A caller serves a three-chunk read (file A, priority 3) and is held in its
// first chunk while a read of file B arrives. Meanwhile A is seen queued by
// everyone, the device is busy and the service refuses to shut down; B
// waits. A newcomer of higher priority (or one raised above A while it
// waits) is served next, by the worker, which also finishes A; otherwise A's
// caller serves all of A (within one burst) and the worker then serves B.
TEST_F(CallerServingTest, ARequestArrivingWhileACallerServesQueuesInPriorityOrder)
{
    struct Case {
        std::int32_t newcomer;
        std::int32_t raisedTo; // -1: left as it is
        const char* order;
        const char* servers;
    };
    const Case cases[] = {
        {6, -1, "ABAA", "cwww"},
        {3, -1, "AAAB", "cccw"},
        {1, -1, "AAAB", "cccw"},
        {1, 7, "ABAA", "cwww"},
    };
    const std::string a(3 * kHardDiskChunk, 'a');
    WriteX("a.bin", a);
    WriteX("b.bin", "bbbb");
    for (const Case& c : cases) {
        FileHandle handleA = OpenOk("a.bin", kFileAccessRead, 3);
        FileHandle handleB = OpenOk("b.bin", kFileAccessRead, c.newcomer);
        m_log.Clear();
        m_log.HoldFirstRead('a');
        std::string gotA(a.size(), '\0');
        std::atomic<std::uint32_t> caller{0};
        std::atomic<std::int32_t> codeA{-1};
        std::thread serving([&] {
            caller = host::CurrentThreadId();
            codeA = Service().Read(handleA, gotA.data(), gotA.size(), nullptr, false);
        });
        m_log.WaitReached();

        EXPECT_EQ(Service().GetState(handleA, nullptr), kFileStateReadQueued);
        EXPECT_EQ(Service().Tell(handleA), a.size());
        EXPECT_FALSE(HardDisk().IsIdle());
        EXPECT_EQ(Service().Shutdown(), kFileErrorBusy);
        EXPECT_TRUE(Service().IsActive());
        char gotB[8] = {};
        EXPECT_EQ(Service().Read(handleB, gotB, 4, nullptr, true), kFileOk);
        EXPECT_EQ(Service().GetState(handleB, nullptr), kFileStateReadQueued);
        if (c.raisedTo >= 0) {
            EXPECT_EQ(Service().SetPriority(handleB, c.raisedTo), kFileOk);
        }
        EXPECT_EQ(m_log.ReadOrder(), "a"); // only A's first chunk so far

        m_log.Release();
        serving.join();
        EXPECT_EQ(codeA.load(), kFileOk);
        EXPECT_EQ(WaitUntilDone(Service(), handleB), kFileStateReady);
        EXPECT_EQ(gotA, a);
        EXPECT_STREQ(gotB, "bbbb");
        std::string order = m_log.ReadOrder();
        for (char& letter : order) letter = static_cast<char>(letter - 'a' + 'A');
        EXPECT_EQ(order, c.order) << c.newcomer << " " << c.raisedTo;
        EXPECT_EQ(m_log.ReadServers(caller.load()), c.servers) << c.newcomer << " " << c.raisedTo;
        EXPECT_TRUE(HardDisk().IsIdle());
        EXPECT_EQ(Service().Close(&handleA, false), kFileOk);
        EXPECT_EQ(Service().Close(&handleB, false), kFileOk);
    }
}

// Waited reads that find the worker busy queue as ever: they are served by
// the worker, higher priority first, whatever order they came in.
TEST_F(CallerServingTest, AWaitedRequestOnABusyDeviceQueuesForTheWorker)
{
    WriteX("b.bin", "bbbb");
    WriteX("c.bin", "cccc");
    FileHandle low = OpenOk("b.bin", kFileAccessRead, 2);
    FileHandle high = OpenOk("c.bin", kFileAccessRead, 6);
    char gotLow[8] = {};
    char gotHigh[8] = {};
    std::atomic<std::int32_t> codeLow{-1};
    std::atomic<std::int32_t> codeHigh{-1};
    std::atomic<std::uint32_t> lowThread{0};
    std::atomic<std::uint32_t> highThread{0};
    m_log.Clear();
    std::thread first;
    std::thread second;
    {
        CWorkerGate gate(Service(), kMediaHardDisk);
        first = std::thread([&] {
            lowThread = host::CurrentThreadId();
            codeLow = Service().Read(low, gotLow, 4, nullptr, false);
        });
        WaitQueued(low);
        second = std::thread([&] {
            highThread = host::CurrentThreadId();
            codeHigh = Service().Read(high, gotHigh, 4, nullptr, false);
        });
        WaitQueued(high);
        EXPECT_EQ(m_log.ReadOrder(), "");
    }
    first.join();
    second.join();
    EXPECT_EQ(codeLow.load(), kFileOk);
    EXPECT_EQ(codeHigh.load(), kFileOk);
    EXPECT_STREQ(gotLow, "bbbb");
    EXPECT_STREQ(gotHigh, "cccc");
    EXPECT_EQ(m_log.ReadOrder(), "cb");
    for (const CServerLog::SCall& call : m_log.Calls()) {
        EXPECT_NE(call.m_nThread, lowThread.load());
        EXPECT_NE(call.m_nThread, highThread.load());
    }
    EXPECT_EQ(Service().Close(&low, false), kFileOk);
    EXPECT_EQ(Service().Close(&high, false), kFileOk);
}

// Callers that serve their own waited requests and the worker serving
// asynchronous ones, all on one device at once, with a thread that watches
// and re-prioritises: every byte arrives, every slot comes back.
TEST_F(CallerServingTest, CallersAndTheWorkerShareADevice)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 40;
    constexpr std::size_t kSize = 3000;
    const auto pattern = [](int seed) {
        std::string text(kSize, '\0');
        for (std::size_t i = 0; i < kSize; ++i) text[i] = static_cast<char>('a' + (seed * 5 + i * 11) % 26);
        return text;
    };
    std::vector<FileHandle> shared(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        WriteX(std::to_string(t) + ".bin", pattern(t));
        shared[t] = OpenOk((std::to_string(t) + ".bin").c_str(), kFileAccessRead);
    }
    std::atomic<bool> done{false};
    std::atomic<int> failures{0};
    std::thread watcher([&] {
        int turn = 0;
        while (!done.load()) {
            for (const FileHandle handle : shared) {
                const std::int32_t state = Service().GetState(handle, nullptr);
                if (state != kFileStateReady && state != kFileStateReadQueued) ++failures;
                Service().SetPriority(handle, turn++ % kFilePriorityCount);
            }
            HardDisk().IsIdle();
            host::SleepMs(0);
        }
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            const std::string name = std::to_string(t) + ".bin";
            const std::string expected = pattern(t);
            for (int round = 0; round < kRounds; ++round) {
                std::string got(kSize, '\0');
                std::uint64_t n = 0;
                const bool bAsync = (t + round) % 2 != 0;
                if (Service().ReadAt(shared[t], 0, got.data(), kSize, &n, bAsync) != kFileOk ||
                    (bAsync && WaitUntilDone(Service(), shared[t]) != kFileStateReady) || got != expected) {
                    ++failures;
                }
                FileHandle handle = 0;
                std::string again(kSize, '\0');
                if (Service().Open(name.c_str(), kFileAccessRead, round % kFilePriorityCount, &handle, nullptr,
                                   false) != kFileOk ||
                    Service().Read(handle, again.data(), kSize, &n, false) != kFileOk || again != expected ||
                    Service().Close(&handle, false) != kFileOk) {
                    ++failures;
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    done = true;
    watcher.join();
    EXPECT_EQ(failures.load(), 0);
    for (FileHandle handle : shared) EXPECT_EQ(Service().Close(&handle, false), kFileOk);
    EXPECT_TRUE(HardDisk().IsIdle());
    EXPECT_EQ(Service().CountFreeSlots(), 12);
    EXPECT_EQ(Service().CountFreeRecords(), 12);
}

} // namespace
