#include "engine/gfx/shaders/PendingProgramObjects.h"

#include "engine/gfx/device/ShaderArchive.h"
#include "engine/gfx/shaders/Shader.h"

namespace vexa {

bool CreateStageProgramObject(CShader& shader, std::uint32_t nStage, std::uint32_t nIndex)
{
    if (!shader.m_pArchive || nIndex >= shader.m_pArchive->StageCount(nStage)) return false;
    ArchiveProgram* const pDescription =
        GetArchiveProgram(shader.m_pArchive, shader.m_pDevice, nStage, static_cast<std::int32_t>(nIndex));
    if (!pDescription) return false;
    pDescription->Release();
    return true;
}

} // namespace vexa
