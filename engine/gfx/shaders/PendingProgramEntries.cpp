#include "engine/gfx/shaders/PendingProgramEntries.h"

#include "engine/gfx/shaders/ShaderSharedContext.h"

namespace vexa {

void UnbindStagePrograms(ShaderSharedContext& context)
{
    for (std::uint32_t s = 0; s < 6; ++s) {
        context.m_apCurrentPrograms[s] = nullptr;
        context.m_abStageForceRebind[s] = true;
    }
}

} // namespace vexa
