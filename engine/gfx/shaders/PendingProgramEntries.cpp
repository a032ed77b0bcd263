#include "engine/gfx/shaders/PendingProgramEntries.h"

#include "engine/gfx/device/ShaderArchive.h"
#include "engine/gfx/shaders/PendingShaderBase.h"
#include "engine/gfx/shaders/ShaderSharedContext.h"

namespace vexa {

bool ApplyShaderProgramEntry(CShader& shader, std::uint32_t nEntry)
{
    return shader.m_pArchive && nEntry < shader.m_pArchive->EntryCount();
}

void UnbindStagePrograms(ShaderSharedContext& context)
{
    for (std::uint32_t s = 0; s < 6; ++s) {
        context.m_apCurrentPrograms[s] = nullptr;
        context.m_abStageForceRebind[s] = true;
    }
}

} // namespace vexa
