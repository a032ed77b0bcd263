#pragma once
// pending: the compute target of the asynchronous compute decorator keeps
// its own record of which constant rows it has received, and committing
// for the target copies the rows into its constant buffers. Until that
// target exists, a commit for a target takes the rows as delivered: their
// dirty ranges are reset, as an upload resets them.

#include <cstdint>

namespace vexa {

class ShaderComputeTarget;
struct ListedShaderParameterBlock;
struct ShaderParameterBlock;

// Marks the rows of nMask as committed for the target.
void CommitParameterRowsForTarget(ShaderParameterBlock* pBlock, ShaderComputeTarget* pTarget, std::uint64_t nMask);
void CommitListedParameterRowsForTarget(ListedShaderParameterBlock* pListed, ShaderComputeTarget* pTarget,
                                        std::uint64_t nMask);

} // namespace vexa
