#pragma once
// A program handed to the device becomes a checked, reflected SPIR-V module
// here, for both back-ends alike (so that they refuse the same programs):
//   - the program is reflected (ShaderReflection.h) and must be of the
//     stage it is created for (a vertex, domain or geometry program for a
//     geometry stage with stream output);
//   - DXBC is translated to SPIR-V by vkd3d-shader, its registers placed in
//     the stage's descriptor set by the map of GpuBindings.h and its
//     stream-output entries turned into transform-feedback outputs;
//   - SPIR-V (glslang's, compiled with the same binding shifts) is taken as
//     it is.
// A refused program gives Result::InvalidArg and a line of text (the
// translator's own message when it is the one refusing).
#include "host/gpu/GpuDevice.h"
#include "host/gpu/ShaderReflection.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace host::gpu {

struct PreparedShader {
    CShaderReflection reflection;
    std::vector<std::uint32_t> spirv;
};

Result PrepareShader(ShaderStage stage, std::span<const std::uint8_t> code, const StreamOutputDesc* streamOutput,
                     PreparedShader* out, std::string* error);

// A DXBC vertex or domain program translated for its own stage with another
// stage's stream output: what runs when such a program, made for the
// geometry stage with stream output, passes the stage before it through.
Result TranslateWithStreamOutput(ShaderStage stage, std::span<const std::uint8_t> code,
                                 const StreamOutputDesc& streamOutput, std::vector<std::uint32_t>* spirv,
                                 std::string* error);

}  // namespace host::gpu
