#pragma once
// pending: program entries and the stage binders (applying an archive's
// program entry: each stage's program, input layout and parameter
// locations; binding a stage to none). Until then applying an entry checks
// that the shader's archive has it, and unbinding forgets the programs the
// shared context holds as bound and asks every stage to bind again.

#include <cstdint>

namespace vexa {

class CShader;
class ShaderSharedContext;

// True when the shader's archive has program entry nEntry.
bool ApplyShaderProgramEntry(CShader& shader, std::uint32_t nEntry);
// Binds no program on any of the six stages.
void UnbindStagePrograms(ShaderSharedContext& context);

} // namespace vexa
