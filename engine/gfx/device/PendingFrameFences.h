#pragma once
// pending: the fence table of the display-list device. The real display-list
// device keeps one fence record per frame slot (its event queries, marker
// ids and used count); when a frame slot comes round again it polls each
// fence query of the slot's record once without flushing (a 4-byte
// result), up to the configured fences per frame slot, and resets the
// record's used count. Until the segments and the render thread exist the
// device has no fence records and the poll does nothing.

#include <cstdint>

namespace vexa {

class CGraphicsDevice;

// Polls the fence record of a frame slot and resets its used count.
void PollFrameFences(CGraphicsDevice* pDevice, std::uint32_t nFrameSlot);

} // namespace vexa
