#pragma once
// pending: the stage binders of the shared context (binding a stage to
// none). Until then unbinding forgets the programs the shared context holds
// as bound and asks every stage to bind again.

#include <cstdint>

namespace vexa {

class ShaderSharedContext;

// Binds no program on any of the six stages.
void UnbindStagePrograms(ShaderSharedContext& context);

} // namespace vexa
