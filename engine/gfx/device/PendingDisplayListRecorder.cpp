#include "engine/gfx/device/PendingDisplayListRecorder.h"

#include <cstring>

namespace vexa {

CDisplayListRecorder* CreateDisplayListRecorder()
{
    auto* const pDevice = new CDisplayListRecorder();
    pDevice->SetInitialRefCount(1);
    return pDevice;
}

void CDisplayListRecorder::Destroy()
{
    delete this;
}

void CDisplayListRecorder::Log(EDeviceOperation eOperation, std::uint32_t nIndex, const char* pszLabel)
{
    m_operations.push_back({eOperation, nIndex, pszLabel ? std::string(pszLabel) : std::string()});
}

void CDisplayListRecorder::IssueTimestamp(std::uint32_t nIndex)
{
    const std::lock_guard lock(m_lock);
    Log(EDeviceOperation::kIssueTimestamp, nIndex);
    m_nTick += kTimestampStep;
    if (nIndex < kTimestampCount) m_anTimestamps[nIndex] = m_nTick;
}

std::uint64_t CDisplayListRecorder::ReadTimestamp(std::uint32_t nIndex)
{
    const std::lock_guard lock(m_lock);
    Log(EDeviceOperation::kReadTimestamp, nIndex);
    return nIndex < kTimestampCount ? m_anTimestamps[nIndex] : 0;
}

void CDisplayListRecorder::BeginEvent(const char* pszLabel)
{
    const std::lock_guard lock(m_lock);
    Log(EDeviceOperation::kBeginEvent, 0, pszLabel);
}

void CDisplayListRecorder::EndEvent()
{
    const std::lock_guard lock(m_lock);
    Log(EDeviceOperation::kEndEvent, 0);
}

void CDisplayListRecorder::CaptureMarkerFirst(std::uint32_t nSlot)
{
    const std::lock_guard lock(m_lock);
    Log(EDeviceOperation::kCaptureMarkerFirst, nSlot);
    m_nTick += kTimestampStep;
    if (nSlot < kCaptureSlotCount) m_captured[nSlot][0] = m_nTick;
}

void CDisplayListRecorder::CaptureMarkerSecond(std::uint32_t nSlot)
{
    const std::lock_guard lock(m_lock);
    Log(EDeviceOperation::kCaptureMarkerSecond, nSlot);
    m_nTick += kTimestampStep;
    if (nSlot < kCaptureSlotCount) m_captured[nSlot][1] = m_nTick;
}

std::array<std::uint8_t, 16> CDisplayListRecorder::ReadCapturedValue(std::uint32_t nSlot)
{
    const std::lock_guard lock(m_lock);
    Log(EDeviceOperation::kReadCapturedValue, nSlot);
    std::array<std::uint8_t, 16> value{};
    if (nSlot < kCaptureSlotCount) std::memcpy(value.data(), m_captured[nSlot].data(), value.size());
    return value;
}

std::vector<SDeviceOperation> CDisplayListRecorder::GetOperations() const
{
    const std::lock_guard lock(m_lock);
    return m_operations;
}

void CDisplayListRecorder::ClearOperations()
{
    const std::lock_guard lock(m_lock);
    m_operations.clear();
}

} // namespace vexa
