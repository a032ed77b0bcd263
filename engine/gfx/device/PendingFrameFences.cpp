#include "engine/gfx/device/PendingFrameFences.h"

namespace vexa {

// pending: no fence records yet (see the header).
void PollFrameFences(CGraphicsDevice*, std::uint32_t) {}

} // namespace vexa
