#pragma once
// A 2 MiB read-ahead ring over one source stream at a time. A loading
// thread reads the source into the ring in chunks of at most 256 KiB while
// the reader consumes from the other end; a gap of 256 KiB keeps the writer
// from catching up with the reader. Single producer (the loading thread
// advances the write position), single consumer (the reader advances the
// read position).
//
// State word: bits 0-3 the state (idle, filling, paused because full,
// source exhausted), bit 28 a start request, bit 30 a reset request, bit 31
// stop.

#include "engine/platform/streams/Stream.h"

#include <atomic>
#include <cstdint>

namespace host {
class CEvent;
class CThread;
} // namespace host

namespace vexa {
class IMemoryAllocator;
} // namespace vexa

namespace pelk {

inline constexpr std::uint32_t kRingCacheBytes = 0x200000;
inline constexpr std::uint32_t kRingCacheChunkBytes = 0x40000;

enum ERingCacheState : std::uint32_t {
    kRingCacheIdle = 0,
    kRingCacheFilling = 1,
    kRingCachePaused = 2,
    kRingCacheExhausted = 3,
};
inline constexpr std::uint32_t kRingCacheStateMask = 0xfu;
inline constexpr std::uint32_t kRingCacheStartRequest = 0x10000000u;
inline constexpr std::uint32_t kRingCacheResetRequest = 0x40000000u;
inline constexpr std::uint32_t kRingCacheStop = 0x80000000u;

class RingCache final : public vexa::IInputStream {
public:
    RingCache() = default;
    ~RingCache() override;
    RingCache(const RingCache&) = delete;
    RingCache& operator=(const RingCache&) = delete;

    // Closes the source stream.
    void Close() override;
    std::uint64_t Skip(std::uint64_t nCount) override;
    bool ReadByte(std::uint8_t& nByte) override;
    std::uint64_t Read(void* pBuffer, std::uint64_t nOffset, std::uint64_t nCount) override;

    std::uint32_t GetState() const { return m_nState.load() & kRingCacheStateMask; }

private:
    friend bool StartRingCache(RingCache&, vexa::IMemoryAllocator*, std::uint32_t, std::uint32_t, std::uint32_t);
    friend void AttachRingCacheStream(RingCache&, vexa::IInputStream*);
    friend void CloseRingCacheStream(RingCache&);
    friend void StopRingCache(RingCache&);
    friend std::uint64_t RingCacheRead(RingCache&, void*, std::uint64_t, std::uint64_t);
    friend std::uint64_t RingCacheSkip(RingCache&, std::uint64_t);

    std::uint32_t LoadingThreadMain();
    void Fill();
    // Copies (or, with a null destination, skips) up to nCount bytes.
    std::uint64_t Consume(std::uint8_t* pDestination, std::uint64_t nCount);
    void Signal();

    std::atomic<vexa::IInputStream*> m_pSource{nullptr};
    host::CThread* m_pThread = nullptr;
    host::CEvent* m_pEvent = nullptr;
    vexa::IMemoryAllocator* m_pAllocator = nullptr;
    std::uint8_t* m_pBuffer = nullptr;
    std::atomic<std::uint32_t> m_nState{0};
    std::atomic<std::uint32_t> m_nRead{0};
    std::atomic<std::uint32_t> m_nWrite{0};
};

// Allocates the ring and starts the loading thread
// ("PELKRingCacheLoadingThread"). False, with nothing kept, when either
// fails.
bool StartRingCache(RingCache& cache, vexa::IMemoryAllocator* pAllocator, std::uint32_t nStackBytes,
                    std::uint32_t nPriorityLevel, std::uint32_t nThirdWord);
// Closes the current source and starts reading the new one ahead.
void AttachRingCacheStream(RingCache& cache, vexa::IInputStream* pSource);
// Resets the ring (waiting for the loading thread to let go of the source),
// then closes the source and forgets it.
void CloseRingCacheStream(RingCache& cache);
// Ends the loading thread and frees the ring.
void StopRingCache(RingCache& cache);
// The ring's reads (its stream's Read and Skip): wait for the loading
// thread while the ring is empty, restart it when it paused, and give fewer
// bytes than asked only once the source is exhausted; 0 without a source.
std::uint64_t RingCacheRead(RingCache& cache, void* pBuffer, std::uint64_t nOffset, std::uint64_t nCount);
std::uint64_t RingCacheSkip(RingCache& cache, std::uint64_t nCount);

} // namespace pelk
