#include "host/gpu/ShaderTranslation.h"

#include "host/gpu/GpuBindings.h"

#include <vkd3d_shader.h>

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace host::gpu {

namespace {

Result Refuse(std::string* error, std::string text)
{
    if (error) *error = std::move(text);
    return Result::InvalidArg;
}

const char* StageName(ShaderStage stage)
{
    static constexpr const char* kNames[] = {"vertex", "hull", "domain", "geometry", "pixel", "compute"};
    return kNames[static_cast<std::uint32_t>(stage)];
}

// Every register of every class, in the one descriptor set of a stage. The
// translator only uses the entries of the registers a program declares; t
// and u registers have an image and a buffer form at the same binding (a
// program declares one of them).
std::vector<vkd3d_shader_resource_binding> MakeRegisterBindings(std::uint32_t stage)
{
    const std::uint32_t offset = StageBindingOffset(stage);
    std::vector<vkd3d_shader_resource_binding> all;
    const auto add = [&](vkd3d_shader_descriptor_type type, std::uint32_t reg, std::uint32_t flags,
                         std::uint32_t binding) {
        vkd3d_shader_resource_binding b{};
        b.type = type;
        b.register_space = 0;
        b.register_index = reg;
        b.shader_visibility = VKD3D_SHADER_VISIBILITY_ALL;
        b.flags = flags;
        b.binding.set = 0;
        b.binding.binding = offset + binding;
        b.binding.count = 1;
        all.push_back(b);
    };
    for (std::uint32_t i = 0; i < kConstantBufferSlots; ++i)
        add(VKD3D_SHADER_DESCRIPTOR_TYPE_CBV, i, VKD3D_SHADER_BINDING_FLAG_BUFFER, kConstantBufferBindingBase + i);
    for (std::uint32_t i = 0; i < kShaderResourceSlots; ++i) {
        add(VKD3D_SHADER_DESCRIPTOR_TYPE_SRV, i, VKD3D_SHADER_BINDING_FLAG_IMAGE, kShaderResourceBindingBase + i);
        add(VKD3D_SHADER_DESCRIPTOR_TYPE_SRV, i, VKD3D_SHADER_BINDING_FLAG_BUFFER, kShaderResourceBindingBase + i);
    }
    for (std::uint32_t i = 0; i < kSamplerSlots; ++i)
        add(VKD3D_SHADER_DESCRIPTOR_TYPE_SAMPLER, i, VKD3D_SHADER_BINDING_FLAG_IMAGE, kSamplerBindingBase + i);
    for (std::uint32_t i = 0; i < kUnorderedAccessSlots; ++i) {
        add(VKD3D_SHADER_DESCRIPTOR_TYPE_UAV, i, VKD3D_SHADER_BINDING_FLAG_IMAGE, kUnorderedAccessBindingBase + i);
        add(VKD3D_SHADER_DESCRIPTOR_TYPE_UAV, i, VKD3D_SHADER_BINDING_FLAG_BUFFER, kUnorderedAccessBindingBase + i);
    }
    return all;
}

const std::vector<vkd3d_shader_resource_binding>& RegisterBindings(ShaderStage stage)
{
    static const std::vector<vkd3d_shader_resource_binding> tables[6] = {
        MakeRegisterBindings(0), MakeRegisterBindings(1), MakeRegisterBindings(2),
        MakeRegisterBindings(3), MakeRegisterBindings(4), MakeRegisterBindings(5)};
    return tables[static_cast<std::uint32_t>(stage)];
}

// Moves a glslang program's bindings into its stage's block.
void MoveSpirvBindings(std::vector<std::uint32_t>* words, ShaderStage stage)
{
    constexpr std::uint32_t kOpDecorate = 71, kDecorationBinding = 33;
    const std::uint32_t offset = StageBindingOffset(static_cast<std::uint32_t>(stage));
    std::vector<std::uint32_t>& w = *words;
    for (std::size_t at = 5; at < w.size();) {
        const std::uint32_t count = w[at] >> 16;
        if (count == 0 || count > w.size() - at) break;  // the reader has refused such modules already
        if ((w[at] & 0xFFFF) == kOpDecorate && count >= 4 && w[at + 2] == kDecorationBinding) w[at + 3] += offset;
        at += count;
    }
}

Result CheckStreamOutput(const CShaderReflection& reflection, const StreamOutputDesc& desc, std::string* error)
{
    if (desc.entries.empty()) return Refuse(error, "stream output without entries");
    if (desc.bufferStrides.size() > kStreamOutputSlots) return Refuse(error, "more than four stream-output buffers");
    if (desc.rasterizedStream != kNoRasterizedStream && desc.rasterizedStream >= 4)
        return Refuse(error, "rasterized stream " + std::to_string(desc.rasterizedStream) + " does not exist");
    for (const StreamOutputEntry& entry : desc.entries) {
        if (entry.outputSlot >= kStreamOutputSlots || entry.stream >= 4 || entry.componentCount == 0 ||
            entry.startComponent + entry.componentCount > 4)
            return Refuse(error, "stream-output entry '" + entry.semanticName + "' has a bad slot, stream or range");
        if (entry.semanticName.empty()) continue;  // a gap in the buffer
        const auto outputs = reflection.Outputs();
        const bool found = std::any_of(outputs.begin(), outputs.end(), [&](const ShaderSignatureElement& e) {
            return strcasecmp(e.semanticName.c_str(), entry.semanticName.c_str()) == 0 &&
                   e.semanticIndex == entry.semanticIndex;
        });
        if (!found)
            return Refuse(error, "stream-output entry '" + entry.semanticName + std::to_string(entry.semanticIndex) +
                                     "' is not an output of the program");
    }
    return Result::Ok;
}

Result TranslateDxbc(std::span<const std::uint8_t> code, ShaderStage stage, const StreamOutputDesc* streamOutput,
                     std::vector<std::uint32_t>* spirv, std::string* error)
{
    const std::vector<vkd3d_shader_resource_binding>& bindings = RegisterBindings(stage);

    std::vector<vkd3d_shader_transform_feedback_element> elements;
    vkd3d_shader_transform_feedback_info feedback{};
    if (streamOutput) {
        for (const StreamOutputEntry& e : streamOutput->entries)
            elements.push_back({e.stream, e.semanticName.empty() ? nullptr : e.semanticName.c_str(), e.semanticIndex,
                                e.startComponent, e.componentCount, e.outputSlot});
        feedback.type = VKD3D_SHADER_STRUCTURE_TYPE_TRANSFORM_FEEDBACK_INFO;
        feedback.elements = elements.data();
        feedback.element_count = static_cast<unsigned>(elements.size());
        feedback.buffer_strides = streamOutput->bufferStrides.data();
        feedback.buffer_stride_count = static_cast<unsigned>(streamOutput->bufferStrides.size());
    }

    vkd3d_shader_interface_info interface{};
    interface.type = VKD3D_SHADER_STRUCTURE_TYPE_INTERFACE_INFO;
    interface.next = streamOutput ? &feedback : nullptr;
    interface.bindings = bindings.data();
    interface.binding_count = static_cast<unsigned>(bindings.size());

    vkd3d_shader_spirv_target_info target{};
    target.type = VKD3D_SHADER_STRUCTURE_TYPE_SPIRV_TARGET_INFO;
    target.next = &interface;
    target.entry_point = "main";
    target.environment = VKD3D_SHADER_SPIRV_ENVIRONMENT_VULKAN_1_0;

    vkd3d_shader_compile_info info{};
    info.type = VKD3D_SHADER_STRUCTURE_TYPE_COMPILE_INFO;
    info.next = &target;
    info.source.code = code.data();
    info.source.size = code.size();
    info.source_type = VKD3D_SHADER_SOURCE_DXBC_TPF;
    info.target_type = VKD3D_SHADER_TARGET_SPIRV_BINARY;
    info.log_level = VKD3D_SHADER_LOG_ERROR;
    info.source_name = "program";

    vkd3d_shader_code out{};
    char* messages = nullptr;
    const int rc = vkd3d_shader_compile(&info, &out, &messages);
    std::string text = messages ? messages : "";
    vkd3d_shader_free_messages(messages);
    if (rc < 0) {
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        return Refuse(error, "the translator refused the program (" + std::to_string(rc) + ")" +
                                 (text.empty() ? std::string() : ": " + text));
    }
    spirv->resize(out.size / 4);
    std::memcpy(spirv->data(), out.code, spirv->size() * 4);
    vkd3d_shader_free_shader_code(&out);
    return Result::Ok;
}

}  // namespace

Result PrepareShader(ShaderStage stage, std::span<const std::uint8_t> code, const StreamOutputDesc* streamOutput,
                     PreparedShader* out, std::string* error)
{
    *out = PreparedShader();
    if (const Result r = CShaderReflection::Read(code, &out->reflection, error); Failed(r)) return r;
    const ShaderStage programStage = out->reflection.Description().stage;
    if (streamOutput && stage != ShaderStage::Geometry)
        return Refuse(error, std::string("stream output is for the geometry stage, not the ") + StageName(stage));
    const bool streamOutputStage = streamOutput && (programStage == ShaderStage::Vertex ||
                                                    programStage == ShaderStage::Domain);
    if (programStage != stage && !streamOutputStage)
        return Refuse(error, std::string("a ") + StageName(programStage) + " program given for the " +
                                 StageName(stage) + " stage");
    if (streamOutput) {
        if (const Result r = CheckStreamOutput(out->reflection, *streamOutput, error); Failed(r)) return r;
    }
    if (out->reflection.Form() == ShaderCodeForm::SpirV) {
        if (streamOutput) return Refuse(error, "stream output needs a DXBC program");
        out->spirv.resize(code.size() / 4);
        std::memcpy(out->spirv.data(), code.data(), out->spirv.size() * 4);
        MoveSpirvBindings(&out->spirv, stage);
        return Result::Ok;
    }
    return TranslateDxbc(code, stage, streamOutput, &out->spirv, error);
}

Result TranslateWithStreamOutput(ShaderStage stage, std::span<const std::uint8_t> code,
                                 const StreamOutputDesc& streamOutput, std::vector<std::uint32_t>* spirv,
                                 std::string* error)
{
    return TranslateDxbc(code, stage, &streamOutput, spirv, error);
}

}  // namespace host::gpu
