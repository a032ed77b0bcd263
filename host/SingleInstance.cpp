#include "host/SingleInstance.h"

#include "host/KnownFolders.h"

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace host {

namespace {

constexpr char kRaiseText[] = "raise";

// The abstract socket address of a lock: a leading NUL, then the lock's
// path (cut to the address's room; the tail is the distinctive part, so the
// head is dropped).
socklen_t RaiseAddress(const std::filesystem::path& lockPath, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    std::string name = "gorv-instance:" + lockPath.string();
    const std::size_t nRoom = sizeof(address.sun_path) - 1;
    if (name.size() > nRoom) name.erase(0, name.size() - nRoom);
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
}

void SendRaise(const std::filesystem::path& lockPath)
{
    const int nFd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (nFd < 0) return;
    sockaddr_un address;
    const socklen_t nLength = RaiseAddress(lockPath, address);
    // A lost request only leaves the first window where it is.
    (void)::sendto(nFd, kRaiseText, sizeof(kRaiseText) - 1, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&address),
                   nLength);
    ::close(nFd);
}

} // namespace

std::filesystem::path RuntimeFolder()
{
    const char* const pszRuntime = std::getenv("XDG_RUNTIME_DIR");
    if (pszRuntime && pszRuntime[0] == '/') return std::filesystem::path(pszRuntime);
    return ConfigFolder();
}

SingleInstanceLock::SingleInstanceLock(std::filesystem::path path, int nLockFd, int nSocketFd)
    : m_path(std::move(path)), m_nLockFd(nLockFd), m_nSocketFd(nSocketFd)
{
}

SingleInstanceLock::~SingleInstanceLock()
{
    if (m_nSocketFd >= 0) ::close(m_nSocketFd);
    // Closing the file releases the lock; the file itself stays, so a copy
    // starting now never locks a file that is about to be removed.
    if (m_nLockFd >= 0) ::close(m_nLockFd);
}

std::unique_ptr<SingleInstanceLock> SingleInstanceLock::Acquire(std::string_view name,
                                                                const std::filesystem::path& folder,
                                                                bool bRaiseOther, bool* pbHeldElsewhere)
{
    if (pbHeldElsewhere) *pbHeldElsewhere = false;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    std::filesystem::path path = folder / (std::string(name) + ".lock");
    const int nLockFd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (nLockFd < 0) return nullptr;
    int nResult;
    do {
        nResult = ::flock(nLockFd, LOCK_EX | LOCK_NB);
    } while (nResult != 0 && errno == EINTR);
    if (nResult != 0) {
        const bool bHeld = errno == EWOULDBLOCK;
        ::close(nLockFd);
        if (bHeld) {
            if (pbHeldElsewhere) *pbHeldElsewhere = true;
            if (bRaiseOther) SendRaise(path);
        }
        return nullptr;
    }
    // The raise socket; without it the lock still works, only requests to
    // raise the window are not heard.
    int nSocketFd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (nSocketFd >= 0) {
        sockaddr_un address;
        const socklen_t nLength = RaiseAddress(path, address);
        if (::bind(nSocketFd, reinterpret_cast<sockaddr*>(&address), nLength) != 0) {
            ::close(nSocketFd);
            nSocketFd = -1;
        }
    }
    return std::unique_ptr<SingleInstanceLock>(new SingleInstanceLock(std::move(path), nLockFd, nSocketFd));
}

bool SingleInstanceLock::TakeRaiseRequests()
{
    if (m_nSocketFd < 0) return false;
    bool bRaise = false;
    char buffer[16];
    for (;;) {
        const ssize_t nRead = ::recv(m_nSocketFd, buffer, sizeof(buffer), MSG_DONTWAIT);
        if (nRead < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (static_cast<std::size_t>(nRead) == sizeof(kRaiseText) - 1 &&
            std::memcmp(buffer, kRaiseText, sizeof(kRaiseText) - 1) == 0)
            bRaise = true;
    }
    return bRaise;
}

} // namespace host
