#pragma once
// Builds DXBC shader containers, for tests, the demo data and the built-in
// shaders, without any compiler: the container with its checksum (the MD5 variant with the container's own
// padding, which translators check), the ISGN / OSGN / OSG5 / PCSG
// signatures, the RDEF resource definitions, and a SHDR / SHEX program from
// a small instruction subset written as builder calls:
//
//   CDxbcWriter w(host::gpu::ShaderStage::Pixel, 4, 0);
//   w.Input({"SV_Position", 0, kNamePosition, kFloat32, 0, 0xF, 0});
//   w.Output({"SV_Target", 0, kNameTarget, kFloat32, 0, 0xF, 0x0});
//   w.ConstantBuffer({"$Globals", 16, {{"vColor", 0, 16}}});
//   w.Program().DclConstantBuffer(0, 1).DclOutput(0)
//       .Op(kOpMov, {Dst(kOperandOutput, 0), SrcCb(0, 0)}).Ret();
//   std::vector<std::uint8_t> bytes = w.Build();
#include "host/gpu/ShaderReflection.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace datawriters {

// Opcodes of the subset.
enum DxbcOpcode : std::uint32_t {
    kOpAdd = 0x00, kOpCut = 0x09, kOpIAdd = 0x1E, kOpDiscard = 0x0D, kOpDp3 = 0x10, kOpDp4 = 0x11, kOpMax = 0x34, kOpEmit = 0x13, kOpLd = 0x2D, kOpMad = 0x32,
    kOpMov = 0x36, kOpMul = 0x38, kOpRet = 0x3E, kOpSample = 0x45,
    kOpDclResource = 0x58, kOpDclConstantBuffer = 0x59, kOpDclSampler = 0x5A, kOpDclInput = 0x5F,
    kOpDclInputPs = 0x62, kOpDclOutput = 0x65, kOpDclOutputSiv = 0x67, kOpDclTemps = 0x68,
    kOpHsDecls = 0x71, kOpHsControlPointPhase = 0x72, kOpHsForkPhase = 0x73, kOpHsJoinPhase = 0x74,
    kOpDclStream = 0x8F, kOpDclInputControlPointCount = 0x93, kOpDclOutputControlPointCount = 0x94,
    kOpDclTessDomain = 0x95, kOpDclTessPartitioning = 0x96, kOpDclTessOutputPrimitive = 0x97,
    kOpDclThreadGroup = 0x9B, kOpDclUavTyped = 0x9C, kOpLdUavTyped = 0xA3, kOpStoreUavTyped = 0xA4,
};

// Register files of operands.
enum DxbcOperandType : std::uint32_t {
    kOperandTemp = 0x00, kOperandInput = 0x01, kOperandOutput = 0x02, kOperandImmediate32 = 0x04,
    kOperandSampler = 0x06, kOperandResource = 0x07, kOperandConstantBuffer = 0x08, kOperandStream = 0x10,
    kOperandOutputControlPointId = 0x16, kOperandInputControlPoint = 0x19, kOperandInputDomainPoint = 0x1C,
    kOperandUav = 0x1E, kOperandThreadId = 0x20,
};

// One operand: its tokens, the first being the operand token.
struct DxbcOperand {
    std::vector<std::uint32_t> tokens;
};

// A destination register with a write mask (bits x y z w = 1 2 4 8).
DxbcOperand Dst(DxbcOperandType type, std::uint32_t index, std::uint32_t mask = 0xF);
// A destination or declared register without an index (vThreadID).
DxbcOperand DstUnindexed(DxbcOperandType type, std::uint32_t mask = 0xF);
// A source register read through a swizzle of four 2-bit lanes (0xE4 is
// .xyzw).
DxbcOperand Src(DxbcOperandType type, std::uint32_t index, std::uint32_t swizzle = 0xE4);
// A register without an index (vThreadID) read through a swizzle.
DxbcOperand SrcUnindexed(DxbcOperandType type, std::uint32_t swizzle = 0xE4);
// A register of two indices (vicp[<point>][<reg>]), declared with a mask or
// read through a swizzle.
DxbcOperand Dst2D(DxbcOperandType type, std::uint32_t first, std::uint32_t second, std::uint32_t mask = 0xF);
DxbcOperand Src2D(DxbcOperandType type, std::uint32_t first, std::uint32_t second, std::uint32_t swizzle = 0xE4);
// cb<slot>[<element>] read through a swizzle.
DxbcOperand SrcCb(std::uint32_t slot, std::uint32_t element, std::uint32_t swizzle = 0xE4);
// A resource or sampler register as an instruction names it (t0, s0, u0).
DxbcOperand Slot(DxbcOperandType type, std::uint32_t index);
// An immediate vector of four 32-bit values.
DxbcOperand Imm(std::uint32_t x, std::uint32_t y, std::uint32_t z, std::uint32_t w);
DxbcOperand ImmF(float x, float y, float z, float w);

class CDxbcProgram {
public:
    CDxbcProgram& DclInput(std::uint32_t reg, std::uint32_t mask = 0xF);
    // interpolation: 1 constant, 2 linear, 4 linear without perspective.
    CDxbcProgram& DclInputPs(std::uint32_t reg, std::uint32_t interpolation = 2, std::uint32_t mask = 0xF);
    CDxbcProgram& DclOutput(std::uint32_t reg, std::uint32_t mask = 0xF);
    CDxbcProgram& DclOutputSiv(std::uint32_t reg, std::uint32_t systemValue, std::uint32_t mask = 0xF);
    CDxbcProgram& DclConstantBuffer(std::uint32_t slot, std::uint32_t vectors);
    // dimension: 1 buffer, 3 texture 2D, ...; returnType per component: 1
    // unorm, 4 uint, 5 float.
    CDxbcProgram& DclResource(std::uint32_t slot, std::uint32_t dimension, std::uint32_t returnType = 5);
    CDxbcProgram& DclSampler(std::uint32_t slot, bool comparison = false);
    CDxbcProgram& DclUavTyped(std::uint32_t slot, std::uint32_t dimension, std::uint32_t returnType);
    CDxbcProgram& DclTemps(std::uint32_t count);
    CDxbcProgram& DclThreadGroup(std::uint32_t x, std::uint32_t y, std::uint32_t z);
    CDxbcProgram& DclInputControlPointCount(std::uint32_t count);
    CDxbcProgram& DclOutputControlPointCount(std::uint32_t count);
    // domain: 1 isoline, 2 triangle, 3 quad; partitioning: 1 integer;
    // primitive: 3 triangle clockwise, 4 counter-clockwise.
    CDxbcProgram& DclTessellator(std::uint32_t domain, std::uint32_t partitioning, std::uint32_t primitive);
    CDxbcProgram& DclStream(std::uint32_t stream);
    // An instruction without operands of its own (ret, emit, cut, hs_decls,
    // the hull phases), or one with its operands in order.
    CDxbcProgram& Op(DxbcOpcode opcode, std::initializer_list<DxbcOperand> operands = {},
                     std::uint32_t controls = 0);
    CDxbcProgram& DiscardNz(const DxbcOperand& condition);
    CDxbcProgram& Ret() { return Op(kOpRet); }
    // A raw token, for hostile programs.
    CDxbcProgram& Token(std::uint32_t token);

    const std::vector<std::uint32_t>& Tokens() const { return m_tokens; }

private:
    std::vector<std::uint32_t> m_tokens;
};

struct DxbcVariable {
    std::string name;
    std::uint32_t offset = 0;
    std::uint32_t size = 16;
    std::uint16_t varClass = 1;    // vector
    std::uint16_t type = 3;        // float
    std::uint16_t rows = 1;
    std::uint16_t columns = 4;
    std::uint16_t elements = 0;
};

struct DxbcConstantBuffer {
    std::string name;
    std::uint32_t size = 16;
    std::vector<DxbcVariable> variables;
    std::uint32_t type = 0;        // 0 cbuffer, 1 tbuffer
};

struct DxbcBoundResource {
    std::string name;
    std::uint32_t type = 0;        // 0 cbuffer, 1 tbuffer, 2 texture, 3 sampler, 4 typed UAV
    std::uint32_t bindPoint = 0;
    std::uint32_t dimension = 0;
    std::uint32_t returnType = 0;
    std::uint32_t bindCount = 1;
};

struct DxbcSignatureElement {
    std::string name;
    std::uint32_t index = 0;
    std::uint32_t systemValue = 0;
    std::uint32_t componentType = 3;  // float
    std::uint32_t reg = 0;
    std::uint8_t mask = 0xF;
    std::uint8_t readWriteMask = 0xF;
    std::uint32_t stream = 0;
};

class CDxbcWriter {
public:
    CDxbcWriter(host::gpu::ShaderStage stage, std::uint32_t major, std::uint32_t minor);

    CDxbcWriter& Input(const DxbcSignatureElement& element);
    CDxbcWriter& Output(const DxbcSignatureElement& element);
    CDxbcWriter& PatchConstant(const DxbcSignatureElement& element);
    // Outputs go in an OSG5 chunk (with their streams) instead of OSGN.
    CDxbcWriter& StreamOutputs() { m_outputsWithStreams = true; return *this; }
    CDxbcWriter& ConstantBuffer(const DxbcConstantBuffer& buffer);
    CDxbcWriter& BoundResource(const DxbcBoundResource& resource);
    // No RDEF chunk at all.
    CDxbcWriter& WithoutResourceDefinitions() { m_writeRdef = false; return *this; }
    CDxbcProgram& Program() { return m_program; }

    // The container: RDEF, ISGN, OSGN / OSG5, PCSG (when there are patch
    // constants), then SHDR (model 4) or SHEX (model 5).
    std::vector<std::uint8_t> Build() const;

private:
    host::gpu::ShaderStage m_stage;
    std::uint32_t m_major;
    std::uint32_t m_minor;
    bool m_outputsWithStreams = false;
    bool m_writeRdef = true;
    std::vector<DxbcSignatureElement> m_inputs, m_outputs, m_patchConstants;
    std::vector<DxbcConstantBuffer> m_buffers;
    std::vector<DxbcBoundResource> m_resources;
    CDxbcProgram m_program;
};

// The container checksum over bytes 20 onwards, written at bytes 4-19.
void WriteDxbcChecksum(std::vector<std::uint8_t>* container);

}  // namespace datawriters
