#pragma once
// Holds the application's update to at most one pass per frame interval
// (two sixtieths of a second: 30 passes a second). The update calls Wait at
// the start of every pass; Wait sleeps until one interval has passed since
// the previous pass was released. The next target counts from the moment a
// pass is released, so a late pass is not made up by a shorter next one.

#include <cstdint>

class FramePacer {
public:
    // The clock the pacer reads and sleeps on; the default one is the
    // engine's time counter with the engine context's frequency and the
    // host's sleep.
    struct SClock {
        std::uint64_t (*m_pReadCounter)();
        std::uint64_t (*m_pFrequency)();
        void (*m_pSleepMs)(std::uint32_t nMs);
    };

    // Sixtieths of a second between passes.
    static constexpr std::uint32_t kInterval = 2;

    FramePacer() = default;

    // Sleeps until the interval has passed since the last release, in whole
    // milliseconds and then zero-length sleeps until the counter reaches the
    // target; records the release. The engine's clock; with the host's
    // unattended-run switch "GORV_NO_FRAME_PACING" every pass is released
    // at once.
    void Wait();
    void Wait(const SClock& clock);

    // Clears the pacer's first word; the application does it once at start.
    void ClearFirstWord() { m_nFirstWord = 0; }
    std::uint64_t GetFirstWord() const { return m_nFirstWord; }

    std::uint32_t GetInterval() const { return m_nInterval; }
    std::uint64_t GetLastRelease() const { return m_nLastRelease; }

private:
    std::uint64_t m_nFirstWord = 0; // cleared at start; the pacing itself does not read it
    std::uint32_t m_nInterval = kInterval;
    std::uint64_t m_nLastRelease = 0; // time counter at the previous release
};
