#pragma once
// pending: the frame profiler's device. The application renderer's base
// (engine/objects/renderer) issues graphics timestamps, events and marker
// captures; the real build sends them to the graphics device (timestamps
// through the display-list segments' query tables, read a ring of frames
// later, events as BeginGpuEvent/EndGpuEvent commands, marker captures
// through the device's capture operations). Until the renderer is built on
// the graphics device this stand-in answers them with deterministic values
// and logs every call, so that the profiler can be checked call by call.

#include "engine/platform/context/Resource.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace vexa {

// Profiler-side operations of the device, in call order.
enum class EDeviceOperation : std::uint8_t {
    kIssueTimestamp,
    kReadTimestamp,
    kBeginEvent,
    kEndEvent,
    kCaptureMarkerFirst,
    kCaptureMarkerSecond,
    kReadCapturedValue,
};

struct SDeviceOperation {
    EDeviceOperation m_eOperation;
    std::uint32_t m_nIndex; // timestamp index or capture slot; 0 for events
    std::string m_label;    // event label

    friend bool operator==(const SDeviceOperation&, const SDeviceOperation&) = default;
};

class CDisplayListRecorder final : public CLockedResource {
public:
    static constexpr std::uint32_t kTimestampCount = 64;
    static constexpr std::uint32_t kCaptureSlotCount = 11;
    // Every issued timestamp is this many ticks after the one before.
    static constexpr std::uint64_t kTimestampStep = 1000;
    static constexpr std::uint64_t kTimestampFrequency = 1'000'000;

    // ---- Timestamps, events, marker capture ---------------------------------
    void IssueTimestamp(std::uint32_t nIndex);
    std::uint64_t ReadTimestamp(std::uint32_t nIndex);
    std::uint64_t GetTimestampFrequency() const { return kTimestampFrequency; }
    void BeginEvent(const char* pszLabel);
    void EndEvent();
    // The two capture forms write the first or second half of a slot's
    // 16-byte value with the device's tick.
    void CaptureMarkerFirst(std::uint32_t nSlot);
    void CaptureMarkerSecond(std::uint32_t nSlot);
    // A slot's value; zeros for a slot out of range.
    std::array<std::uint8_t, 16> ReadCapturedValue(std::uint32_t nSlot);
    std::vector<SDeviceOperation> GetOperations() const;
    void ClearOperations();

private:
    friend CDisplayListRecorder* CreateDisplayListRecorder();

    CDisplayListRecorder() = default;
    ~CDisplayListRecorder() override = default;
    void Destroy() override;

    void Log(EDeviceOperation eOperation, std::uint32_t nIndex, const char* pszLabel = nullptr);

    mutable std::mutex m_lock;
    std::uint64_t m_nTick = 0;
    std::array<std::uint64_t, kTimestampCount> m_anTimestamps{};
    std::array<std::array<std::uint64_t, 2>, kCaptureSlotCount> m_captured{};
    std::vector<SDeviceOperation> m_operations;
};

// A new stand-in device with one reference.
CDisplayListRecorder* CreateDisplayListRecorder();

} // namespace vexa
