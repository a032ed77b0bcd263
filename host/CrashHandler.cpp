#include "host/CrashHandler.h"

#include "host/DebugOutput.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>

#include <execinfo.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace host {
namespace {

constexpr std::array<int, 5> kSignals = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr std::size_t kCommentCapacity = 1024;
constexpr std::size_t kAltStackSize = 128 * 1024;
constexpr int kMaxFrames = 64;
constexpr int kMaxNameTries = 100;

// ---------------------------------------------------------------------------
// State read by the handler: fixed arrays filled before any signal comes.

char g_szFolder[PATH_MAX];
char g_szProgram[PATH_MAX];

// The comment in two buffers: a new comment goes into the one the handler is
// not reading and the index then flips, so a signal never sees half a text.
char g_comments[2][kCommentCapacity];
std::atomic<int> g_nCommentIndex{0};
std::mutex g_commentMutex; // serialises the writers of the comment

std::mutex g_installMutex;
bool g_bInstalled = false;
struct sigaction g_previousActions[kSignals.size()];

// The thread that is writing a report (its kernel thread id), 0 when none.
std::atomic<long> g_nCrashingThread{0};

long CurrentThreadId()
{
    return ::syscall(SYS_gettid);
}

// ---------------------------------------------------------------------------
// Signal-safe text

// A fixed buffer of text; what does not fit is cut.
template <std::size_t N>
class CFixedText {
public:
    void Append(const char* text, std::size_t length)
    {
        const std::size_t room = N - 1 - m_nLength;
        const std::size_t count = length < room ? length : room;
        std::memcpy(m_szText + m_nLength, text, count);
        m_nLength += count;
        m_szText[m_nLength] = '\0';
    }
    void Append(const char* text) { Append(text, std::strlen(text)); }
    void AppendDecimal(std::uint64_t value, int minDigits = 1)
    {
        char digits[24];
        int count = 0;
        do {
            digits[count++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0 || count < minDigits);
        while (count > 0) Append(&digits[--count], 1);
    }
    void AppendSigned(std::int64_t value)
    {
        if (value < 0) {
            Append("-", 1);
            AppendDecimal(0 - static_cast<std::uint64_t>(value));
        } else {
            AppendDecimal(static_cast<std::uint64_t>(value));
        }
    }
    void AppendHex(std::uint64_t value, int digits)
    {
        static constexpr char kDigits[] = "0123456789abcdef";
        Append("0x", 2);
        for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) Append(&kDigits[(value >> shift) & 0xF], 1);
    }
    void Truncate(std::size_t length)
    {
        if (length < m_nLength) {
            m_nLength = length;
            m_szText[m_nLength] = '\0';
        }
    }
    const char* Text() const { return m_szText; }
    std::size_t Length() const { return m_nLength; }

private:
    char m_szText[N] = {};
    std::size_t m_nLength = 0;
};

void WriteAll(int fd, const char* text, std::size_t length)
{
    while (length > 0) {
        const ssize_t written = ::write(fd, text, length);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        text += written;
        length -= static_cast<std::size_t>(written);
    }
}

template <std::size_t N>
void WriteText(int fd, const CFixedText<N>& text)
{
    WriteAll(fd, text.Text(), text.Length());
}

const char* SignalName(int signal)
{
    switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
    }
}

struct SCivilTime {
    std::int64_t m_nYear;
    unsigned m_nMonth, m_nDay, m_nHour, m_nMinute, m_nSecond;
};

// UTC date and time of a count of seconds since 1970, without the C
// library (gmtime is not safe in a signal handler).
SCivilTime ToCivilTime(std::int64_t seconds)
{
    std::int64_t days = seconds / 86400;
    std::int64_t rest = seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    // Days to a proleptic Gregorian date, in eras of 400 years.
    const std::int64_t z = days + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t dayOfEra = z - era * 146097;
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    const auto day = static_cast<unsigned>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    const auto month = static_cast<unsigned>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    return {year, month, day, static_cast<unsigned>(rest / 3600), static_cast<unsigned>(rest / 60 % 60),
            static_cast<unsigned>(rest % 60)};
}

// What one report says besides the comment and the backtrace.
struct SReportCause {
    int m_nSignal = 0;        // 0: a report from normal code
    const siginfo_t* m_pInfo = nullptr;
    std::uint32_t m_nCode = 0; // the exception code of a report from normal code
};

// Writes one report; async-signal-safe. The path of the file is left in
// pathOut. False when no file could be made.
bool WriteReport(const SReportCause& cause, const char* comment, CFixedText<PATH_MAX + 64>* pathOut)
{
    if (g_szFolder[0] == '\0') return false;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const SCivilTime time = ToCivilTime(now.tv_sec);
    const auto pid = static_cast<std::uint64_t>(::getpid());

    CFixedText<PATH_MAX + 64>& path = *pathOut;
    path.Append(g_szFolder);
    path.Append("/crash-");
    path.AppendDecimal(static_cast<std::uint64_t>(time.m_nYear), 4);
    path.AppendDecimal(time.m_nMonth, 2);
    path.AppendDecimal(time.m_nDay, 2);
    path.Append("-");
    path.AppendDecimal(time.m_nHour, 2);
    path.AppendDecimal(time.m_nMinute, 2);
    path.AppendDecimal(time.m_nSecond, 2);
    path.Append("-");
    path.AppendDecimal(pid);
    const std::size_t stem = path.Length();
    int fd = -1;
    for (int attempt = 1; attempt <= kMaxNameTries && fd < 0; ++attempt) {
        path.Truncate(stem);
        if (attempt > 1) {
            path.Append("-");
            path.AppendDecimal(static_cast<std::uint64_t>(attempt));
        }
        path.Append(".txt");
        fd = ::open(path.Text(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;

    CFixedText<2048> text;
    text.Append("Crash report\nprogram: ");
    text.Append(g_szProgram[0] != '\0' ? g_szProgram : "(unknown)");
    text.Append("\ntime: ");
    text.AppendDecimal(static_cast<std::uint64_t>(time.m_nYear), 4);
    text.Append("-");
    text.AppendDecimal(time.m_nMonth, 2);
    text.Append("-");
    text.AppendDecimal(time.m_nDay, 2);
    text.Append(" ");
    text.AppendDecimal(time.m_nHour, 2);
    text.Append(":");
    text.AppendDecimal(time.m_nMinute, 2);
    text.Append(":");
    text.AppendDecimal(time.m_nSecond, 2);
    text.Append(" UTC\nprocess: ");
    text.AppendDecimal(pid);
    text.Append("\nthread: ");
    text.AppendSigned(CurrentThreadId());
    text.Append("\n");
    if (cause.m_nSignal != 0) {
        text.Append("signal: ");
        text.Append(SignalName(cause.m_nSignal));
        text.Append(" (");
        text.AppendDecimal(static_cast<std::uint64_t>(cause.m_nSignal));
        text.Append(")\n");
        if (cause.m_pInfo != nullptr) {
            text.Append("signal code: ");
            text.AppendSigned(cause.m_pInfo->si_code);
            text.Append("\n");
            if (cause.m_pInfo->si_code > 0) {
                // Raised by the processor: the address that faulted.
                text.Append("fault address: ");
                text.AppendHex(reinterpret_cast<std::uintptr_t>(cause.m_pInfo->si_addr), 16);
                text.Append("\n");
            } else {
                // Sent by a program (kill, raise, abort): who sent it.
                text.Append("sent by process: ");
                text.AppendSigned(cause.m_pInfo->si_pid);
                text.Append("\n");
            }
        }
    } else {
        text.Append("exception code: ");
        text.AppendHex(cause.m_nCode, 8);
        text.Append("\n");
    }
    WriteText(fd, text);

    text.Truncate(0);
    text.Append("comment: ");
    WriteText(fd, text);
    const std::size_t commentLength = ::strnlen(comment, kCommentCapacity - 1);
    WriteAll(fd, comment, commentLength);
    if (commentLength == 0 || comment[commentLength - 1] != '\n') WriteAll(fd, "\n", 1);

    WriteAll(fd, "backtrace:\n", 11);
    void* frames[kMaxFrames];
    const int count = ::backtrace(frames, kMaxFrames);
    ::backtrace_symbols_fd(frames, count, fd);
    ::fsync(fd);
    ::close(fd);
    return true;
}

// Ends the process with the signal's default action.
[[noreturn]] void DieWithSignal(int signal)
{
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    ::sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
    sigset_t unblock;
    ::sigemptyset(&unblock);
    ::sigaddset(&unblock, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
    ::raise(signal);
    // A fault that the kernel repeats on return ends the process there; for
    // anything else, leave at once with the conventional status.
    ::_exit(128 + signal);
}

void CrashSignalHandler(int signal, siginfo_t* info, void*)
{
    const long self = CurrentThreadId();
    long expected = 0;
    if (!g_nCrashingThread.compare_exchange_strong(expected, self)) {
        if (expected != self) {
            // Another thread is writing its report and will end the process;
            // give it a few seconds before this one does.
            const timespec pause{0, 10'000'000};
            for (int i = 0; i < 300; ++i) ::nanosleep(&pause, nullptr);
        }
        DieWithSignal(signal); // a fault inside the handler itself ends here
    }
    const SReportCause cause{signal, info, 0};
    CFixedText<PATH_MAX + 64> path;
    WriteReport(cause, g_comments[g_nCommentIndex.load()], &path);
    DieWithSignal(signal);
}

// ---------------------------------------------------------------------------
// Alternate signal stacks

class CAltStack {
public:
    ~CAltStack() { Release(); }

    bool Enable()
    {
        if (m_pMemory != nullptr) return true;
        const long pageSize = ::sysconf(_SC_PAGESIZE);
        const std::size_t guard = pageSize > 0 ? static_cast<std::size_t>(pageSize) : 4096;
        void* memory = ::mmap(nullptr, kAltStackSize + guard, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                              -1, 0);
        if (memory == MAP_FAILED) return false;
        // The lowest page stays unmapped for access, so a handler that runs
        // out of stack faults instead of writing over other memory.
        ::mprotect(memory, guard, PROT_NONE);
        stack_t stack{};
        stack.ss_sp = static_cast<char*>(memory) + guard;
        stack.ss_size = kAltStackSize;
        stack.ss_flags = 0;
        if (::sigaltstack(&stack, &m_previous) != 0) {
            ::munmap(memory, kAltStackSize + guard);
            return false;
        }
        m_pMemory = memory;
        m_nMappedSize = kAltStackSize + guard;
        return true;
    }

    // Puts back the stack that was there before (a sanitizer run time may
    // own one and free it itself when the thread ends).
    void Release()
    {
        if (m_pMemory == nullptr) return;
        if (m_previous.ss_sp == nullptr) m_previous.ss_flags = SS_DISABLE;
        if (::sigaltstack(&m_previous, nullptr) != 0) return; // still running on it: keep it
        ::munmap(m_pMemory, m_nMappedSize);
        m_pMemory = nullptr;
    }

private:
    void* m_pMemory = nullptr;
    std::size_t m_nMappedSize = 0;
    stack_t m_previous{};
};

thread_local CAltStack t_altStack;

void CopyPath(const std::string& source, char* target, std::size_t capacity)
{
    const std::size_t length = source.size() < capacity - 1 ? source.size() : capacity - 1;
    std::memcpy(target, source.data(), length);
    target[length] = '\0';
}

} // namespace

bool InstallCrashHandler(const std::filesystem::path& reportFolder)
{
    if (reportFolder.empty()) return false;
    std::error_code error;
    std::filesystem::create_directories(reportFolder, error);
    const std::filesystem::path folder = std::filesystem::absolute(reportFolder, error);
    if (error || !std::filesystem::is_directory(folder, error)) return false;
    const std::string folderText = folder.string();
    if (folderText.empty() || folderText.size() >= PATH_MAX) return false;

    std::lock_guard lock(g_installMutex);
    CopyPath(folderText, g_szFolder, sizeof g_szFolder);
    if (g_bInstalled) return true;

    const ssize_t length = ::readlink("/proc/self/exe", g_szProgram, sizeof g_szProgram - 1);
    g_szProgram[length > 0 ? length : 0] = '\0';
    // The first backtrace loads the unwinder library (and allocates); do it
    // now so that the handler's call does neither.
    void* frame = nullptr;
    ::backtrace(&frame, 1);
    t_altStack.Enable();

    struct sigaction action {};
    action.sa_sigaction = &CrashSignalHandler;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    ::sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < kSignals.size(); ++i) ::sigaction(kSignals[i], &action, &g_previousActions[i]);
    g_bInstalled = true;
    return true;
}

void UninstallCrashHandler()
{
    std::lock_guard lock(g_installMutex);
    if (!g_bInstalled) return;
    for (std::size_t i = 0; i < kSignals.size(); ++i) ::sigaction(kSignals[i], &g_previousActions[i], nullptr);
    g_bInstalled = false;
    g_szFolder[0] = '\0';
    t_altStack.Release();
}

bool EnableCrashStackOnThisThread()
{
    return t_altStack.Enable();
}

void SetCrashComment(std::string_view text)
{
    std::lock_guard lock(g_commentMutex);
    const int next = 1 - g_nCommentIndex.load();
    const std::size_t length = text.size() < kCommentCapacity - 1 ? text.size() : kCommentCapacity - 1;
    std::memcpy(g_comments[next], text.data(), length);
    g_comments[next][length] = '\0';
    g_nCommentIndex.store(next);
}

std::filesystem::path WriteCrashReport(std::uint32_t code, std::string_view comment)
{
    char text[kCommentCapacity];
    {
        std::lock_guard lock(g_commentMutex);
        const std::string_view chosen = comment.empty() ? std::string_view(g_comments[g_nCommentIndex.load()]) : comment;
        const std::size_t length = chosen.size() < kCommentCapacity - 1 ? chosen.size() : kCommentCapacity - 1;
        std::memcpy(text, chosen.data(), length);
        text[length] = '\0';
    }
    CFixedText<PATH_MAX + 64> path;
    bool written = false;
    {
        std::lock_guard lock(g_installMutex);
        const SReportCause cause{0, nullptr, code};
        written = WriteReport(cause, text, &path);
    }
    if (!written) {
        DebugOutput("crash report: none written (no report folder set, or it cannot be written)\n");
        return {};
    }
    DebugOutput(std::string("crash report written to ") + path.Text() + "\n");
    return std::filesystem::path(path.Text());
}

} // namespace host
