#pragma once
// One running copy of a program per user: the first copy holds an exclusive
// lock on a file named after the program, and a later copy that finds the
// lock taken asks the first to bring its window to the front ("raise")
// before it ends. The lock goes with the process, however it ends, so a
// crashed copy never blocks the next start.
//
// The raise request travels over an abstract local datagram socket whose
// name is derived from the lock file's path, so two lock folders (two users,
// or tests with folders of their own) never see each other's requests.
//
// Any thread; one object per lock.

#include <filesystem>
#include <memory>
#include <string_view>

namespace host {

// The folder of per-user lock files: $XDG_RUNTIME_DIR when set to an
// absolute path, else ConfigFolder().
std::filesystem::path RuntimeFolder();

class SingleInstanceLock {
public:
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    // The lock on "<folder>/<name>.lock" (the folder is made when missing).
    // Null when another copy holds it; then, when bRaiseOther is set, that
    // copy is sent a raise request. Null also when the lock file cannot be
    // made at all (then *pbHeldElsewhere, when given, stays false).
    static std::unique_ptr<SingleInstanceLock> Acquire(std::string_view name, const std::filesystem::path& folder,
                                                       bool bRaiseOther, bool* pbHeldElsewhere = nullptr);

    // Takes the raise requests sent since the last call; true when there was
    // at least one. Never waits.
    bool TakeRaiseRequests();

    const std::filesystem::path& GetPath() const { return m_path; }

private:
    SingleInstanceLock(std::filesystem::path path, int nLockFd, int nSocketFd);

    std::filesystem::path m_path;
    int m_nLockFd = -1;
    int m_nSocketFd = -1;
};

} // namespace host
