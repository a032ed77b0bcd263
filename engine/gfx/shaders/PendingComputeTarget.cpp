#include "engine/gfx/shaders/PendingComputeTarget.h"

#include "engine/gfx/device/ShaderParameterBinding.h"

namespace vexa {

void CommitParameterRowsForTarget(ShaderParameterBlock* pBlock, ShaderComputeTarget*, std::uint64_t nMask)
{
    ClearParameterDirtyRanges(pBlock, nMask);
}

void CommitListedParameterRowsForTarget(ListedShaderParameterBlock* pListed, ShaderComputeTarget*,
                                        std::uint64_t nMask)
{
    ClearParameterDirtyRangesListed(pListed, nMask);
}

} // namespace vexa
