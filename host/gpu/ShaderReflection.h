#pragma once
// Reflection of compiled shader programs: what a program declares (its
// constant buffers with their variables, its bound resources, its input,
// output and patch-constant signatures, its stage, model, hull control-point
// count and compute thread-group size), read from the program's own bytes.
// The engine asks these questions of every program it loads (constant
// locations by name, sampler slots, vertex input signatures, control
// points), so the answers follow the numbering of the old device API's
// reflection: the same type, class, dimension and system-value codes.
//
// Two forms are read, told apart by their first word:
//   - DXBC containers ("DXBC"): the RDEF chunk (constant buffers, variables,
//     bound resources), the ISGN, OSGN, OSG5 and PCSG signatures, and the
//     SHDR / SHEX program header and declarations;
//   - SPIR-V modules (0x07230203), as glslang makes them from HLSL with the
//     layer's binding shifts (see GpuBindings.h): constant buffers from
//     uniform blocks and their member names and offsets, resources from
//     their binding numbers, signatures from locations, built-ins and the
//     HLSL semantic strings glslang keeps with -fhlsl_functionality1.
//
// Program bytes come from shader archives, that is from files: every offset
// and count is checked against the bytes there are, and a malformed program
// is refused with Result::InvalidArg and a line of text saying why, never
// read past its end.
#include "host/gpu/GpuTypes.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace host::gpu {

enum class ShaderStage : std::uint32_t { Vertex = 0, Hull = 1, Domain = 2, Geometry = 3, Pixel = 4, Compute = 5 };

enum class ShaderCodeForm : std::uint32_t { Dxbc, SpirV };

// Kinds of constant buffer.
enum class ConstantBufferType : std::uint32_t { CBuffer = 0, TBuffer = 1, InterfacePointers = 2, ResourceBindInfo = 3 };

// Kinds of bound resource.
enum class ShaderInputType : std::uint32_t {
    CBuffer = 0,
    TBuffer = 1,
    Texture = 2,
    Sampler = 3,
    UavRwTyped = 4,
    Structured = 5,
    UavRwStructured = 6,
    ByteAddress = 7,
    UavRwByteAddress = 8,
    UavAppendStructured = 9,
    UavConsumeStructured = 10,
    UavRwStructuredWithCounter = 11,
};

// Dimension of a bound resource (shader-resource view dimensions).
enum class ShaderResourceDimension : std::uint32_t {
    Unknown = 0, Buffer = 1, Texture1D = 2, Texture1DArray = 3, Texture2D = 4, Texture2DArray = 5,
    Texture2DMS = 6, Texture2DMSArray = 7, Texture3D = 8, TextureCube = 9, TextureCubeArray = 10, BufferEx = 11,
};

// Class and base type of a constant-buffer variable.
enum class ShaderVariableClass : std::uint16_t {
    Scalar = 0, Vector = 1, MatrixRows = 2, MatrixColumns = 3, Object = 4, Struct = 5,
};
enum class ShaderVariableType : std::uint16_t { Void = 0, Bool = 1, Int = 2, Float = 3, Uint = 19 };

// Component type of a signature element.
enum class RegisterComponentType : std::uint32_t { Unknown = 0, Uint32 = 1, Sint32 = 2, Float32 = 3 };

// System values of signature elements (those the engine's programs use).
enum SystemValueName : std::uint32_t {
    kNameUndefined = 0,
    kNamePosition = 1,
    kNameClipDistance = 2,
    kNameCullDistance = 3,
    kNameRenderTargetArrayIndex = 4,
    kNameViewportArrayIndex = 5,
    kNameVertexId = 6,
    kNamePrimitiveId = 7,
    kNameInstanceId = 8,
    kNameIsFrontFace = 9,
    kNameSampleIndex = 10,
    kNameTarget = 64,
    kNameDepth = 65,
    kNameCoverage = 66,
};

struct ShaderVariable {
    std::string name;
    std::uint32_t startOffset = 0;   // bytes from the start of its buffer
    std::uint32_t size = 0;          // bytes
    std::uint32_t flags = 0;
    ShaderVariableClass varClass = ShaderVariableClass::Scalar;
    ShaderVariableType type = ShaderVariableType::Float;
    std::uint32_t rows = 0;
    std::uint32_t columns = 0;
    std::uint32_t elements = 0;      // 0 for a variable that is not an array
};

struct ShaderConstantBuffer {
    std::string name;
    ConstantBufferType type = ConstantBufferType::CBuffer;
    std::uint32_t size = 0;          // declared size in bytes
    std::uint32_t flags = 0;
    std::vector<ShaderVariable> variables;
};

struct ShaderBoundResource {
    std::string name;
    ShaderInputType type = ShaderInputType::CBuffer;
    std::uint32_t returnType = 0;    // 1 unorm, 2 snorm, 3 sint, 4 uint, 5 float
    ShaderResourceDimension dimension = ShaderResourceDimension::Unknown;
    std::uint32_t sampleCount = 0;
    std::uint32_t bindPoint = 0;     // register number (b, t, s or u)
    std::uint32_t bindCount = 1;
    std::uint32_t flags = 0;
};

struct ShaderSignatureElement {
    std::string semanticName;
    std::uint32_t semanticIndex = 0;
    std::uint32_t systemValue = kNameUndefined;
    RegisterComponentType componentType = RegisterComponentType::Unknown;
    std::uint32_t registerIndex = 0;
    std::uint8_t mask = 0;           // components the element has
    std::uint8_t readWriteMask = 0;  // components the program reads (inputs) or never writes (outputs)
    std::uint32_t stream = 0;
};

// The shader description: the counts the engine reads first.
struct ShaderDescription {
    ShaderStage stage = ShaderStage::Vertex;
    std::uint32_t majorVersion = 0;
    std::uint32_t minorVersion = 0;
    std::uint32_t constantBuffers = 0;   // every kind, texture buffers included
    std::uint32_t boundResources = 0;
    std::uint32_t inputParameters = 0;
    std::uint32_t outputParameters = 0;
    std::uint32_t patchConstantParameters = 0;
    std::uint32_t controlPoints = 0;     // hull: output control points; domain: input control points
};

class CShaderReflection {
public:
    // Reads a program of either form. Result::InvalidArg with *error set when
    // the bytes are not a well-formed program.
    static Result Read(std::span<const std::uint8_t> code, CShaderReflection* reflection, std::string* error);
    // The form of a program by its first word, or false when it is neither.
    static bool DetectForm(std::span<const std::uint8_t> code, ShaderCodeForm* form);

    ShaderCodeForm Form() const { return m_form; }
    ShaderDescription Description() const;

    std::span<const ShaderConstantBuffer> ConstantBuffers() const { return m_constantBuffers; }
    const ShaderConstantBuffer* ConstantBufferByIndex(std::uint32_t index) const;
    const ShaderConstantBuffer* ConstantBufferByName(std::string_view name) const;
    // A variable of one constant buffer, by name; null when it has none.
    const ShaderVariable* VariableByName(std::uint32_t bufferIndex, std::string_view name) const;

    std::span<const ShaderBoundResource> BoundResources() const { return m_boundResources; }
    const ShaderBoundResource* BoundResourceByIndex(std::uint32_t index) const;
    const ShaderBoundResource* BoundResourceByName(std::string_view name) const;

    std::span<const ShaderSignatureElement> Inputs() const { return m_inputs; }
    std::span<const ShaderSignatureElement> Outputs() const { return m_outputs; }
    std::span<const ShaderSignatureElement> PatchConstants() const { return m_patchConstants; }
    const ShaderSignatureElement* InputParameter(std::uint32_t index) const;
    const ShaderSignatureElement* OutputParameter(std::uint32_t index) const;

    // Compute programs: threads per group in x, y and z (0 when undeclared).
    const std::uint32_t* ThreadGroupSize() const { return m_threadGroup; }

private:
    friend class CDxbcReader;
    friend class CSpirvReader;

    ShaderCodeForm m_form = ShaderCodeForm::Dxbc;
    ShaderStage m_stage = ShaderStage::Vertex;
    std::uint32_t m_majorVersion = 0;
    std::uint32_t m_minorVersion = 0;
    std::uint32_t m_controlPoints = 0;
    std::uint32_t m_threadGroup[3] = {0, 0, 0};
    std::vector<ShaderConstantBuffer> m_constantBuffers;
    std::vector<ShaderBoundResource> m_boundResources;
    std::vector<ShaderSignatureElement> m_inputs;
    std::vector<ShaderSignatureElement> m_outputs;
    std::vector<ShaderSignatureElement> m_patchConstants;
};

// The chunks of a DXBC container, found by their four-character code, for
// the translator (which takes the whole container) and the readers.
struct DxbcChunk {
    std::uint32_t fourCC = 0;
    std::span<const std::uint8_t> data;
};
// Splits a container into its chunks; Result::InvalidArg when the header,
// the offset table or a chunk runs past the end.
Result ReadDxbcChunks(std::span<const std::uint8_t> code, std::vector<DxbcChunk>* chunks, std::string* error);

constexpr std::uint32_t MakeFourCC(char a, char b, char c, char d)
{
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(a)) |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(b)) << 8 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(c)) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(d)) << 24;
}
constexpr std::uint32_t kSpirvMagic = 0x07230203u;

}  // namespace host::gpu
