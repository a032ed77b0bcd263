#pragma once
// pending: the program objects of a shader's stages. The real build
// creates the program object of one archive program (its description with
// one reference and CountStageParameters parameter entries) into the
// shader's empty slot, lets the shared context bind its blocks into it,
// then binds the option block and each parameter block at running offsets.
// Until then the step fetches the program's description, so a program the
// archive cannot give fails, drops it and leaves the slot empty.

#include <cstdint>

namespace vexa {

class CShader;

// Creates program nIndex of stage nStage (archive stage order) into the
// shader's slot; false when the description cannot be had or a binding
// fails.
bool CreateStageProgramObject(CShader& shader, std::uint32_t nStage, std::uint32_t nIndex);

} // namespace vexa
