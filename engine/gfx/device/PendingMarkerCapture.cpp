// pending: the device's marker capture. The real capture records a capture
// command into the display list at the marker, so that the value is taken
// where the replayed frame reaches that point on the GPU (the first form
// opening a slot's pair, the second closing it), and the read-back returns
// the slot's value once that frame has run. Until it is built, each form
// stores the processor's time counter at the call into its half of the
// slot (the first form clearing the second half, so a pair never mixes two
// frames), and the read-back copies the slot's two halves.
#include "engine/gfx/device/GraphicsDevice.h"

#include "engine/platform/context/EngineContext.h"

#include <cstring>

namespace vexa {

void CGraphicsDevice::CaptureMarkerFirst(std::uint32_t nSlot)
{
    if (nSlot >= kMarkerCaptureSlotCount) return;
    m_capturedMarkers[nSlot] = {static_cast<std::uint64_t>(GetTimeCounter()), 0};
}

void CGraphicsDevice::CaptureMarkerSecond(std::uint32_t nSlot)
{
    if (nSlot >= kMarkerCaptureSlotCount) return;
    m_capturedMarkers[nSlot][1] = static_cast<std::uint64_t>(GetTimeCounter());
}

std::array<std::uint8_t, 16> CGraphicsDevice::ReadCapturedMarkerValue(std::uint32_t nSlot) const
{
    std::array<std::uint8_t, 16> value{};
    if (nSlot < kMarkerCaptureSlotCount) std::memcpy(value.data(), m_capturedMarkers[nSlot].data(), value.size());
    return value;
}

} // namespace vexa
