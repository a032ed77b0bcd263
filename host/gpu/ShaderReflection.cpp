#include "host/gpu/ShaderReflection.h"

#include "host/gpu/GpuBindings.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <unordered_map>

namespace host::gpu {

namespace {

constexpr std::uint32_t kFourCCDxbc = MakeFourCC('D', 'X', 'B', 'C');
constexpr std::uint32_t kFourCCRdef = MakeFourCC('R', 'D', 'E', 'F');
constexpr std::uint32_t kFourCCIsgn = MakeFourCC('I', 'S', 'G', 'N');
constexpr std::uint32_t kFourCCOsgn = MakeFourCC('O', 'S', 'G', 'N');
constexpr std::uint32_t kFourCCOsg5 = MakeFourCC('O', 'S', 'G', '5');
constexpr std::uint32_t kFourCCPcsg = MakeFourCC('P', 'C', 'S', 'G');
constexpr std::uint32_t kFourCCIsg1 = MakeFourCC('I', 'S', 'G', '1');
constexpr std::uint32_t kFourCCOsg1 = MakeFourCC('O', 'S', 'G', '1');
constexpr std::uint32_t kFourCCPsg1 = MakeFourCC('P', 'S', 'G', '1');
constexpr std::uint32_t kFourCCShdr = MakeFourCC('S', 'H', 'D', 'R');
constexpr std::uint32_t kFourCCShex = MakeFourCC('S', 'H', 'E', 'X');

constexpr std::size_t kDxbcHeaderSize = 32;  // magic, checksum, version, total size, chunk count

// Little-endian reads of a byte range that refuse to leave it.
class CBoundedBytes {
public:
    explicit CBoundedBytes(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}
    std::size_t Size() const { return m_bytes.size(); }
    bool Has(std::uint64_t offset, std::uint64_t count) const
    {
        return offset <= m_bytes.size() && count <= m_bytes.size() - offset;
    }
    // A table of count entries of entrySize bytes at offset fits.
    bool HasTable(std::uint64_t offset, std::uint64_t count, std::uint64_t entrySize) const
    {
        return offset <= m_bytes.size() && count <= (m_bytes.size() - offset) / entrySize;
    }
    bool U32(std::uint64_t offset, std::uint32_t* value) const
    {
        if (!Has(offset, 4)) return false;
        std::memcpy(value, m_bytes.data() + offset, 4);
        return true;
    }
    bool U16(std::uint64_t offset, std::uint16_t* value) const
    {
        if (!Has(offset, 2)) return false;
        std::memcpy(value, m_bytes.data() + offset, 2);
        return true;
    }
    bool U8(std::uint64_t offset, std::uint8_t* value) const
    {
        if (!Has(offset, 1)) return false;
        *value = m_bytes[offset];
        return true;
    }
    // A zero-terminated string starting at offset; the terminator must lie
    // inside the range.
    bool String(std::uint64_t offset, std::string* text) const
    {
        if (offset >= m_bytes.size()) return false;
        const auto* begin = m_bytes.data() + offset;
        const auto* end = static_cast<const std::uint8_t*>(std::memchr(begin, 0, m_bytes.size() - offset));
        if (!end) return false;
        text->assign(reinterpret_cast<const char*>(begin), static_cast<std::size_t>(end - begin));
        return true;
    }

private:
    std::span<const std::uint8_t> m_bytes;
};

Result Refuse(std::string* error, std::string text)
{
    if (error) *error = std::move(text);
    return Result::InvalidArg;
}

std::string FourCCText(std::uint32_t fourCC)
{
    std::string text(4, ' ');
    for (int i = 0; i < 4; ++i) text[i] = static_cast<char>((fourCC >> (8 * i)) & 0xFF);
    return text;
}

// Splits a semantic such as "TEXCOORD3" into its name and index.
void SplitSemantic(std::string_view semantic, std::string* name, std::uint32_t* index)
{
    std::size_t digits = semantic.size();
    while (digits > 0 && semantic[digits - 1] >= '0' && semantic[digits - 1] <= '9') --digits;
    *index = 0;
    if (digits < semantic.size() && semantic.size() - digits <= 9) {
        for (std::size_t i = digits; i < semantic.size(); ++i) *index = *index * 10 + (semantic[i] - '0');
    } else {
        digits = semantic.size();
    }
    name->assign(semantic.substr(0, digits));
}

}  // namespace

Result ReadDxbcChunks(std::span<const std::uint8_t> code, std::vector<DxbcChunk>* chunks, std::string* error)
{
    chunks->clear();
    const CBoundedBytes bytes(code);
    std::uint32_t magic = 0, totalSize = 0, chunkCount = 0;
    if (!bytes.U32(0, &magic) || magic != kFourCCDxbc) return Refuse(error, "not a DXBC container");
    if (!bytes.U32(24, &totalSize) || !bytes.U32(28, &chunkCount))
        return Refuse(error, "DXBC container header is truncated");
    if (totalSize < kDxbcHeaderSize || totalSize > code.size())
        return Refuse(error, "DXBC container size " + std::to_string(totalSize) + " does not match its " +
                                 std::to_string(code.size()) + " bytes");
    const CBoundedBytes container(code.first(totalSize));
    if (!container.HasTable(kDxbcHeaderSize, chunkCount, 4))
        return Refuse(error, "DXBC chunk table of " + std::to_string(chunkCount) + " entries runs past the end");
    chunks->reserve(chunkCount);
    for (std::uint32_t i = 0; i < chunkCount; ++i) {
        std::uint32_t offset = 0, fourCC = 0, size = 0;
        container.U32(kDxbcHeaderSize + 4ull * i, &offset);
        if (!container.U32(offset, &fourCC) || !container.U32(std::uint64_t(offset) + 4, &size) ||
            !container.Has(std::uint64_t(offset) + 8, size))
            return Refuse(error, "DXBC chunk " + std::to_string(i) + " runs past the end");
        chunks->push_back({fourCC, code.subspan(std::size_t(offset) + 8, size)});
    }
    return Result::Ok;
}

// ---------------------------------------------------------------------------
// DXBC

class CDxbcReader {
public:
    CDxbcReader(CShaderReflection* out, std::string* error) : m_out(out), m_error(error) {}

    Result Read(std::span<const std::uint8_t> code)
    {
        std::vector<DxbcChunk> chunks;
        if (const Result r = ReadDxbcChunks(code, &chunks, m_error); Failed(r)) return r;
        m_out->m_form = ShaderCodeForm::Dxbc;
        bool haveProgram = false;
        for (const DxbcChunk& chunk : chunks) {
            Result r = Result::Ok;
            switch (chunk.fourCC) {
            case kFourCCRdef: r = ReadResourceDefinitions(CBoundedBytes(chunk.data)); break;
            case kFourCCIsgn: r = ReadSignature(CBoundedBytes(chunk.data), chunk.fourCC, &m_out->m_inputs); break;
            case kFourCCIsg1: r = ReadSignature(CBoundedBytes(chunk.data), chunk.fourCC, &m_out->m_inputs); break;
            case kFourCCOsgn:
            case kFourCCOsg5:
            case kFourCCOsg1: r = ReadSignature(CBoundedBytes(chunk.data), chunk.fourCC, &m_out->m_outputs); break;
            case kFourCCPcsg:
            case kFourCCPsg1:
                r = ReadSignature(CBoundedBytes(chunk.data), chunk.fourCC, &m_out->m_patchConstants);
                break;
            case kFourCCShdr:
            case kFourCCShex:
                r = ReadProgram(CBoundedBytes(chunk.data));
                haveProgram = true;
                break;
            default: break;
            }
            if (Failed(r)) return r;
        }
        if (!haveProgram) return Refuse(m_error, "DXBC container has no SHDR or SHEX chunk");
        return Result::Ok;
    }

private:
    Result ReadResourceDefinitions(const CBoundedBytes& rdef)
    {
        std::uint32_t bufferCount = 0, bufferOffset = 0, resourceCount = 0, resourceOffset = 0;
        std::uint8_t minor = 0, major = 0;
        if (!rdef.U32(0, &bufferCount) || !rdef.U32(4, &bufferOffset) || !rdef.U32(8, &resourceCount) ||
            !rdef.U32(12, &resourceOffset) || !rdef.U8(16, &minor) || !rdef.U8(17, &major) || !rdef.Has(18, 10))
            return Refuse(m_error, "RDEF header is truncated");
        // Model 5 variables carry four more words (texture and sampler
        // ranges) than those of model 4.
        const std::uint32_t variableSize = major >= 5 ? 40 : 24;

        if (!rdef.HasTable(bufferOffset, bufferCount, 24))
            return Refuse(m_error, "RDEF constant-buffer table runs past the end");
        m_out->m_constantBuffers.resize(bufferCount);
        for (std::uint32_t i = 0; i < bufferCount; ++i) {
            const std::uint64_t at = bufferOffset + 24ull * i;
            ShaderConstantBuffer& buffer = m_out->m_constantBuffers[i];
            std::uint32_t nameOffset = 0, variableCount = 0, variableOffset = 0, type = 0;
            rdef.U32(at, &nameOffset);
            rdef.U32(at + 4, &variableCount);
            rdef.U32(at + 8, &variableOffset);
            rdef.U32(at + 12, &buffer.size);
            rdef.U32(at + 16, &buffer.flags);
            rdef.U32(at + 20, &type);
            if (type > 3) return Refuse(m_error, "RDEF constant buffer " + std::to_string(i) + " has unknown type");
            buffer.type = static_cast<ConstantBufferType>(type);
            if (!rdef.String(nameOffset, &buffer.name))
                return Refuse(m_error, "RDEF constant-buffer name runs past the end");
            if (!rdef.HasTable(variableOffset, variableCount, variableSize))
                return Refuse(m_error, "RDEF variables of '" + buffer.name + "' run past the end");
            buffer.variables.resize(variableCount);
            for (std::uint32_t v = 0; v < variableCount; ++v) {
                if (const Result r = ReadVariable(rdef, variableOffset + std::uint64_t(variableSize) * v,
                                                  &buffer.variables[v]);
                    Failed(r))
                    return r;
            }
        }

        if (!rdef.HasTable(resourceOffset, resourceCount, 32))
            return Refuse(m_error, "RDEF bound-resource table runs past the end");
        m_out->m_boundResources.resize(resourceCount);
        for (std::uint32_t i = 0; i < resourceCount; ++i) {
            const std::uint64_t at = resourceOffset + 32ull * i;
            ShaderBoundResource& resource = m_out->m_boundResources[i];
            std::uint32_t nameOffset = 0, type = 0, dimension = 0;
            rdef.U32(at, &nameOffset);
            rdef.U32(at + 4, &type);
            rdef.U32(at + 8, &resource.returnType);
            rdef.U32(at + 12, &dimension);
            rdef.U32(at + 16, &resource.sampleCount);
            rdef.U32(at + 20, &resource.bindPoint);
            rdef.U32(at + 24, &resource.bindCount);
            rdef.U32(at + 28, &resource.flags);
            if (type > 11 || dimension > 11)
                return Refuse(m_error, "RDEF bound resource " + std::to_string(i) + " has unknown type or dimension");
            resource.type = static_cast<ShaderInputType>(type);
            resource.dimension = static_cast<ShaderResourceDimension>(dimension);
            if (!rdef.String(nameOffset, &resource.name))
                return Refuse(m_error, "RDEF bound-resource name runs past the end");
        }
        return Result::Ok;
    }

    Result ReadVariable(const CBoundedBytes& rdef, std::uint64_t at, ShaderVariable* variable)
    {
        std::uint32_t nameOffset = 0, typeOffset = 0;
        rdef.U32(at, &nameOffset);
        rdef.U32(at + 4, &variable->startOffset);
        rdef.U32(at + 8, &variable->size);
        rdef.U32(at + 12, &variable->flags);
        rdef.U32(at + 16, &typeOffset);
        if (!rdef.String(nameOffset, &variable->name))
            return Refuse(m_error, "RDEF variable name runs past the end");
        std::uint16_t varClass = 0, type = 0, rows = 0, columns = 0, elements = 0;
        if (!rdef.U16(typeOffset, &varClass) || !rdef.U16(typeOffset + 2ull, &type) ||
            !rdef.U16(typeOffset + 4ull, &rows) || !rdef.U16(typeOffset + 6ull, &columns) ||
            !rdef.U16(typeOffset + 8ull, &elements))
            return Refuse(m_error, "RDEF type of '" + variable->name + "' runs past the end");
        variable->varClass = static_cast<ShaderVariableClass>(varClass);
        variable->type = static_cast<ShaderVariableType>(type);
        variable->rows = rows;
        variable->columns = columns;
        variable->elements = elements;
        return Result::Ok;
    }

    // ISGN, OSGN and PCSG entries are 24 bytes; OSG5 puts the stream in
    // front (28); the *SG1 forms add a minimum precision behind (32).
    Result ReadSignature(const CBoundedBytes& chunk, std::uint32_t fourCC, std::vector<ShaderSignatureElement>* out)
    {
        const bool streamFirst = fourCC == kFourCCOsg5 || fourCC == kFourCCIsg1 || fourCC == kFourCCOsg1 ||
                                 fourCC == kFourCCPsg1;
        const bool precisionLast = fourCC == kFourCCIsg1 || fourCC == kFourCCOsg1 || fourCC == kFourCCPsg1;
        const std::uint32_t entrySize = 24 + (streamFirst ? 4 : 0) + (precisionLast ? 4 : 0);
        std::uint32_t count = 0;
        if (!chunk.U32(0, &count) || !chunk.HasTable(8, count, entrySize))
            return Refuse(m_error, FourCCText(fourCC) + " signature runs past the end");
        out->assign(count, {});
        for (std::uint32_t i = 0; i < count; ++i) {
            std::uint64_t at = 8 + std::uint64_t(entrySize) * i;
            ShaderSignatureElement& element = (*out)[i];
            if (streamFirst) {
                chunk.U32(at, &element.stream);
                at += 4;
            }
            std::uint32_t nameOffset = 0, componentType = 0;
            chunk.U32(at, &nameOffset);
            chunk.U32(at + 4, &element.semanticIndex);
            chunk.U32(at + 8, &element.systemValue);
            chunk.U32(at + 12, &componentType);
            chunk.U32(at + 16, &element.registerIndex);
            chunk.U8(at + 20, &element.mask);
            chunk.U8(at + 21, &element.readWriteMask);
            if (componentType > 3)
                return Refuse(m_error, FourCCText(fourCC) + " element " + std::to_string(i) + " has unknown type");
            element.componentType = static_cast<RegisterComponentType>(componentType);
            if (!chunk.String(nameOffset, &element.semanticName))
                return Refuse(m_error, FourCCText(fourCC) + " semantic name runs past the end");
        }
        return Result::Ok;
    }

    // The program header and the declarations reflection needs; the rest of
    // the program is the translator's.
    Result ReadProgram(const CBoundedBytes& chunk)
    {
        std::uint32_t version = 0, length = 0;
        if (!chunk.U32(0, &version) || !chunk.U32(4, &length)) return Refuse(m_error, "program header is truncated");
        if (length < 2 || !chunk.HasTable(0, length, 4))
            return Refuse(m_error, "program length of " + std::to_string(length) + " words does not fit its chunk");
        static constexpr ShaderStage kStageOfProgramType[] = {ShaderStage::Pixel,  ShaderStage::Vertex,
                                                              ShaderStage::Geometry, ShaderStage::Hull,
                                                              ShaderStage::Domain, ShaderStage::Compute};
        const std::uint32_t programType = version >> 16;
        if (programType >= std::size(kStageOfProgramType))
            return Refuse(m_error, "unknown program type " + std::to_string(programType));
        m_out->m_stage = kStageOfProgramType[programType];
        m_out->m_majorVersion = (version >> 4) & 0xF;
        m_out->m_minorVersion = version & 0xF;

        constexpr std::uint32_t kOpCustomData = 0x35;
        constexpr std::uint32_t kOpDclInputControlPointCount = 0x93;
        constexpr std::uint32_t kOpDclOutputControlPointCount = 0x94;
        constexpr std::uint32_t kOpDclThreadGroup = 0x9B;
        std::uint32_t at = 2;
        while (at < length) {
            std::uint32_t token = 0;
            chunk.U32(4ull * at, &token);
            const std::uint32_t opcode = token & 0x7FF;
            std::uint32_t size = (token >> 24) & 0x7F;
            if (opcode == kOpCustomData && !chunk.U32(4ull * at + 4, &size))
                return Refuse(m_error, "program data block is truncated");
            if (size == 0 || size > length - at)
                return Refuse(m_error, "program instruction at word " + std::to_string(at) + " runs past the end");
            const std::uint32_t controlPoints = (token >> 11) & 0x3F;
            if (opcode == kOpDclOutputControlPointCount && m_out->m_stage == ShaderStage::Hull)
                m_out->m_controlPoints = controlPoints;
            else if (opcode == kOpDclInputControlPointCount && m_out->m_stage == ShaderStage::Domain)
                m_out->m_controlPoints = controlPoints;
            else if (opcode == kOpDclThreadGroup && size >= 4)
                for (std::uint32_t axis = 0; axis < 3; ++axis) chunk.U32(4ull * (at + 1 + axis), &m_out->m_threadGroup[axis]);
            at += size;
        }
        return Result::Ok;
    }

    CShaderReflection* m_out;
    std::string* m_error;
};

// ---------------------------------------------------------------------------
// SPIR-V

class CSpirvReader {
public:
    CSpirvReader(CShaderReflection* out, std::string* error) : m_out(out), m_error(error) {}

    Result Read(std::span<const std::uint8_t> code)
    {
        if (code.size() % 4 != 0 || code.size() < 20) return Refuse(m_error, "SPIR-V module is truncated");
        m_words.resize(code.size() / 4);
        std::memcpy(m_words.data(), code.data(), code.size());
        if (m_words[0] != kSpirvMagic) return Refuse(m_error, "not a SPIR-V module");
        m_out->m_form = ShaderCodeForm::SpirV;
        m_out->m_majorVersion = 5;
        m_out->m_minorVersion = 0;
        if (const Result r = Scan(); Failed(r)) return r;
        if (!m_haveEntryPoint) return Refuse(m_error, "SPIR-V module has no entry point");
        if (const Result r = Collect(); Failed(r)) return r;
        return Result::Ok;
    }

private:
    enum Op : std::uint32_t {
        OpName = 5, OpMemberName = 6, OpEntryPoint = 15, OpExecutionMode = 16, OpTypeVoid = 19, OpTypeBool = 20,
        OpTypeInt = 21, OpTypeFloat = 22, OpTypeVector = 23, OpTypeMatrix = 24, OpTypeImage = 25,
        OpTypeSampler = 26, OpTypeSampledImage = 27, OpTypeArray = 28, OpTypeRuntimeArray = 29,
        OpTypeStruct = 30, OpTypePointer = 32, OpConstant = 43, OpVariable = 59, OpDecorate = 71,
        OpMemberDecorate = 72, OpDecorateString = 5632, OpMemberDecorateString = 5633,
    };
    enum Decoration : std::uint32_t {
        DecBlock = 2, DecBufferBlock = 3, DecMatrixStride = 7, DecArrayStride = 6, DecBuiltIn = 11,
        DecNonWritable = 24, DecLocation = 30, DecBinding = 33, DecDescriptorSet = 34, DecOffset = 35,
        DecUserSemantic = 5635,
    };
    enum StorageClass : std::uint32_t {
        UniformConstant = 0, Input = 1, Uniform = 2, Output = 3, PushConstant = 9, StorageBuffer = 12,
    };

    struct Type {
        std::uint32_t op = 0;
        std::uint32_t width = 32;        // int, float
        bool isSigned = false;           // int
        std::uint32_t element = 0;       // vector, matrix, array, pointer, image: the inner type
        std::uint32_t count = 1;         // vector components, matrix columns, array length
        std::uint32_t storage = 0;       // pointer
        std::uint32_t dim = 0, arrayed = 0, multisampled = 0, sampled = 0;  // image
        std::vector<std::uint32_t> members;
    };
    struct Decorations {
        std::uint32_t binding = ~0u, location = ~0u, builtIn = ~0u, arrayStride = 0, matrixStride = 0;
        bool block = false, bufferBlock = false, nonWritable = false;
        std::string semantic;
    };
    struct Variable {
        std::uint32_t id = 0, type = 0, storage = 0;
    };

    // A literal string of an instruction, from word `first` of its `count`
    // words.
    bool Literal(std::size_t at, std::uint32_t first, std::uint32_t count, std::string* text) const
    {
        if (first >= count) return false;
        const auto* begin = reinterpret_cast<const char*>(&m_words[at + first]);
        const std::size_t room = 4u * (count - first);
        const std::size_t length = strnlen(begin, room);
        if (length == room) return false;
        text->assign(begin, length);
        return true;
    }

    Result Malformed(std::size_t at, const char* what)
    {
        return Refuse(m_error, std::string("SPIR-V ") + what + " at word " + std::to_string(at));
    }

    Result Scan()
    {
        std::size_t at = 5;
        while (at < m_words.size()) {
            const std::uint32_t count = m_words[at] >> 16;
            const std::uint32_t op = m_words[at] & 0xFFFF;
            if (count == 0 || count > m_words.size() - at) return Malformed(at, "instruction runs past the end");
            const std::uint32_t* w = &m_words[at];
            auto need = [&](std::uint32_t n) { return count >= n; };
            switch (op) {
            case OpName:
                if (!need(3) || !Literal(at, 2, count, &m_names[w[1]])) return Malformed(at, "name");
                break;
            case OpMemberName:
                if (!need(4) || !Literal(at, 3, count, &m_memberNames[{w[1], w[2]}])) return Malformed(at, "member name");
                break;
            case OpEntryPoint: {
                std::string name;
                if (!need(4) || !Literal(at, 3, count, &name)) return Malformed(at, "entry point");
                if (m_haveEntryPoint) break;  // the first entry point is the program
                static constexpr ShaderStage kStageOfModel[] = {ShaderStage::Vertex, ShaderStage::Hull,
                                                                ShaderStage::Domain, ShaderStage::Geometry,
                                                                ShaderStage::Pixel,  ShaderStage::Compute};
                if (w[1] >= std::size(kStageOfModel)) return Malformed(at, "entry point of an unknown stage");
                m_out->m_stage = kStageOfModel[w[1]];
                m_entryPoint = w[2];
                m_haveEntryPoint = true;
                const std::uint32_t firstInterface = 3 + static_cast<std::uint32_t>((name.size() + 4) / 4);
                for (std::uint32_t i = firstInterface; i < count; ++i) m_interface.push_back(w[i]);
                break;
            }
            case OpExecutionMode:
                if (!need(3)) return Malformed(at, "execution mode");
                if (w[2] == 17 && need(6))  // LocalSize
                    m_localSize = {w[3], w[4], w[5]};
                else if (w[2] == 26 && need(4))  // OutputVertices
                    m_outputVertices = w[3];
                break;
            case OpTypeVoid:
            case OpTypeBool:
            case OpTypeSampler:
                if (!need(2)) return Malformed(at, "type");
                m_types[w[1]].op = op;
                break;
            case OpTypeInt:
            case OpTypeFloat:
                if (!need(3)) return Malformed(at, "type");
                {
                    Type& t = m_types[w[1]];
                    t = Type();
                    t.op = op;
                    t.width = w[2];
                    t.isSigned = op == OpTypeInt && count > 3 && w[3] != 0;
                }
                break;
            case OpTypeVector:
            case OpTypeMatrix:
                if (!need(4)) return Malformed(at, "type");
                {
                    Type& t = m_types[w[1]];
                    t = Type();
                    t.op = op;
                    t.element = w[2];
                    t.count = w[3];
                }
                break;
            case OpTypeImage:
                if (!need(9)) return Malformed(at, "image type");
                {
                    Type& t = m_types[w[1]];
                    t = Type();
                    t.op = op;
                    t.element = w[2];
                    t.dim = w[3];
                    t.arrayed = w[5];
                    t.multisampled = w[6];
                    t.sampled = w[7];
                }
                break;
            case OpTypeSampledImage:
            case OpTypeRuntimeArray:
                if (!need(3)) return Malformed(at, "type");
                {
                    Type& t = m_types[w[1]];
                    t = Type();
                    t.op = op;
                    t.element = w[2];
                    t.count = 0;
                }
                break;
            case OpTypeArray:
                if (!need(4)) return Malformed(at, "array type");
                {
                    Type& t = m_types[w[1]];
                    t = Type();
                    t.op = op;
                    t.element = w[2];
                    t.count = 0;
                }
                m_arrayLengths[w[1]] = w[3];
                break;
            case OpTypeStruct:
                if (!need(2)) return Malformed(at, "struct type");
                {
                    Type& t = m_types[w[1]];
                    t = Type();
                    t.op = op;
                    t.members = std::vector<std::uint32_t>(w + 2, w + count);
                }
                break;
            case OpTypePointer:
                if (!need(4)) return Malformed(at, "pointer type");
                {
                    Type& t = m_types[w[1]];
                    t = Type();
                    t.op = op;
                    t.element = w[3];
                    t.storage = w[2];
                }
                break;
            case OpConstant:
                if (!need(4)) return Malformed(at, "constant");
                m_constants[w[2]] = w[3];
                break;
            case OpVariable:
                if (!need(4)) return Malformed(at, "variable");
                m_variables.push_back({w[2], w[1], w[3]});
                break;
            case OpDecorate:
            case OpDecorateString:
                if (!need(3)) return Malformed(at, "decoration");
                if (!Decorate(at, count, &m_decorations[w[1]], 2)) return Malformed(at, "decoration");
                break;
            case OpMemberDecorate:
            case OpMemberDecorateString:
                if (!need(4)) return Malformed(at, "member decoration");
                if (w[3] == DecOffset && need(5)) m_memberOffsets[{w[1], w[2]}] = w[4];
                if (!Decorate(at, count, &m_memberDecorations[{w[1], w[2]}], 3))
                    return Malformed(at, "member decoration");
                break;
            default: break;
            }
            at += count;
        }
        // Array lengths are constants, which may come after the array type.
        for (auto& [id, lengthId] : m_arrayLengths) {
            const auto constant = m_constants.find(lengthId);
            if (constant == m_constants.end()) return Refuse(m_error, "SPIR-V array length is not a constant");
            m_types[id].count = constant->second;
        }
        return Result::Ok;
    }

    // Records a decoration whose kind is word `kind` of the instruction.
    bool Decorate(std::size_t at, std::uint32_t count, Decorations* d, std::uint32_t kind)
    {
        const std::uint32_t* w = &m_words[at];
        const bool hasValue = count > kind + 1;
        switch (w[kind]) {
        case DecBlock: d->block = true; return true;
        case DecBufferBlock: d->bufferBlock = true; return true;
        case DecNonWritable: d->nonWritable = true; return true;
        case DecBinding: d->binding = hasValue ? w[kind + 1] : ~0u; return hasValue;
        case DecLocation: d->location = hasValue ? w[kind + 1] : ~0u; return hasValue;
        case DecBuiltIn: d->builtIn = hasValue ? w[kind + 1] : ~0u; return hasValue;
        case DecArrayStride: d->arrayStride = hasValue ? w[kind + 1] : 0; return hasValue;
        case DecMatrixStride: d->matrixStride = hasValue ? w[kind + 1] : 0; return hasValue;
        case DecUserSemantic: return Literal(at, kind + 1, count, &d->semantic);
        default: return true;
        }
    }

    const Type* FindType(std::uint32_t id) const
    {
        const auto found = m_types.find(id);
        return found == m_types.end() ? nullptr : &found->second;
    }

    // Bytes a value of the type takes in a constant buffer.
    std::uint32_t SizeOf(std::uint32_t id, std::uint32_t depth = 0) const
    {
        const Type* t = FindType(id);
        if (!t || depth > 16) return 0;
        switch (t->op) {
        case OpTypeBool: return 4;
        case OpTypeInt:
        case OpTypeFloat: return t->width / 8;
        case OpTypeVector: return t->count * SizeOf(t->element, depth + 1);
        case OpTypeMatrix: {
            // Columns sit on 16-byte rows, the last one packed tight.
            const std::uint32_t column = SizeOf(t->element, depth + 1);
            return t->count ? (t->count - 1) * 16 + column : 0;
        }
        case OpTypeArray: {
            const std::uint32_t element = SizeOf(t->element, depth + 1);
            const auto d = m_decorations.find(id);
            const std::uint32_t stride = d != m_decorations.end() && d->second.arrayStride ? d->second.arrayStride
                                                                                           : (element + 15) / 16 * 16;
            return t->count ? (t->count - 1) * stride + element : 0;
        }
        case OpTypeStruct: {
            std::uint32_t end = 0;
            for (std::uint32_t m = 0; m < t->members.size(); ++m) {
                const auto offset = m_memberOffsets.find({id, m});
                end = std::max(end, (offset == m_memberOffsets.end() ? 0 : offset->second) +
                                        SizeOf(t->members[m], depth + 1));
            }
            return end;
        }
        default: return 0;
        }
    }

    // The base scalar type of a value type, through vectors, matrices and
    // arrays.
    const Type* ScalarOf(std::uint32_t id) const
    {
        const Type* t = FindType(id);
        for (int depth = 0; t && depth < 8; ++depth) {
            if (t->op == OpTypeInt || t->op == OpTypeFloat || t->op == OpTypeBool) return t;
            if (t->op != OpTypeVector && t->op != OpTypeMatrix && t->op != OpTypeArray) return nullptr;
            t = FindType(t->element);
        }
        return nullptr;
    }

    ShaderVariable MakeVariable(std::uint32_t structId, std::uint32_t member, std::uint32_t typeId) const
    {
        ShaderVariable v;
        const auto name = m_memberNames.find({structId, member});
        if (name != m_memberNames.end()) v.name = name->second;
        const auto offset = m_memberOffsets.find({structId, member});
        v.startOffset = offset == m_memberOffsets.end() ? 0 : offset->second;
        v.size = SizeOf(typeId);
        const Type* t = FindType(typeId);
        if (t && t->op == OpTypeArray) {
            v.elements = t->count;
            t = FindType(t->element);
        }
        v.rows = v.columns = 1;
        if (t && t->op == OpTypeStruct) {
            v.varClass = ShaderVariableClass::Struct;
            v.type = ShaderVariableType::Void;
            return v;
        }
        if (t && t->op == OpTypeVector) {
            v.varClass = ShaderVariableClass::Vector;
            v.columns = t->count;
        } else if (t && t->op == OpTypeMatrix) {
            v.varClass = ShaderVariableClass::MatrixColumns;
            v.columns = t->count;
            const Type* column = FindType(t->element);
            v.rows = column ? column->count : 1;
        }
        const Type* scalar = ScalarOf(typeId);
        if (!scalar || scalar->op == OpTypeFloat) v.type = ShaderVariableType::Float;
        else if (scalar->op == OpTypeBool) v.type = ShaderVariableType::Bool;
        else v.type = scalar->isSigned ? ShaderVariableType::Int : ShaderVariableType::Uint;
        return v;
    }

    Result BindPoint(const std::string& name, std::uint32_t binding, std::uint32_t base, std::uint32_t slots,
                     std::uint32_t* bindPoint)
    {
        if (binding == ~0u || binding < base || binding - base >= slots)
            return Refuse(m_error, "SPIR-V binding " + std::to_string(static_cast<std::int32_t>(binding)) + " of '" +
                                       name + "' lies outside its register range (compiled without the binding shifts?)");
        *bindPoint = binding - base;
        return Result::Ok;
    }

    Result Collect()
    {
        struct Bound {
            ShaderBoundResource resource;
            int order;  // samplers, textures, UAVs, constant buffers
        };
        std::vector<Bound> bound;
        std::vector<std::pair<std::uint32_t, ShaderConstantBuffer>> buffers;
        for (const Variable& var : m_variables) {
            const Type* pointer = FindType(var.type);
            if (!pointer || pointer->op != OpTypePointer) return Refuse(m_error, "SPIR-V variable without a pointer type");
            const auto decorationsFound = m_decorations.find(var.id);
            const Decorations none;
            const Decorations& dec = decorationsFound == m_decorations.end() ? none : decorationsFound->second;
            const auto nameFound = m_names.find(var.id);
            std::string name = nameFound == m_names.end() ? std::string() : nameFound->second;

            if (var.storage == Input || var.storage == Output) {
                if (!InInterface(var.id)) continue;
                if (const Result r = AddSignatureElement(var, dec, pointer->element); Failed(r)) return r;
                continue;
            }

            // Resources: arrays of them bind a register range.
            std::uint32_t typeId = pointer->element;
            std::uint32_t bindCount = 1;
            const Type* t = FindType(typeId);
            if (t && (t->op == OpTypeArray || t->op == OpTypeRuntimeArray)) {
                bindCount = t->count;
                typeId = t->element;
                t = FindType(typeId);
            }
            if (!t) return Refuse(m_error, "SPIR-V variable '" + name + "' has an unknown type");

            ShaderBoundResource resource;
            resource.name = name;
            resource.bindCount = bindCount;
            if (var.storage == UniformConstant && t->op == OpTypeSampler) {
                resource.type = ShaderInputType::Sampler;
                if (const Result r = BindPoint(name, dec.binding, kSamplerBindingBase, kSamplerSlots, &resource.bindPoint);
                    Failed(r))
                    return r;
                bound.push_back({resource, 0});
            } else if (var.storage == UniformConstant && (t->op == OpTypeImage || t->op == OpTypeSampledImage)) {
                const Type* image = t->op == OpTypeSampledImage ? FindType(t->element) : t;
                if (!image || image->op != OpTypeImage) return Refuse(m_error, "SPIR-V sampled image without an image");
                const bool storage = image->sampled == 2;
                resource.type = storage ? ShaderInputType::UavRwTyped : ShaderInputType::Texture;
                resource.dimension = ImageDimension(*image);
                const Type* sampledType = FindType(image->element);
                resource.returnType = !sampledType || sampledType->op == OpTypeFloat ? 5 : sampledType->isSigned ? 3 : 4;
                const Result r = storage ? BindPoint(name, dec.binding, kUnorderedAccessBindingBase,
                                                     kUnorderedAccessSlots, &resource.bindPoint)
                                         : BindPoint(name, dec.binding, kShaderResourceBindingBase,
                                                     kShaderResourceSlots, &resource.bindPoint);
                if (Failed(r)) return r;
                bound.push_back({resource, storage ? 2 : 1});
            } else if ((var.storage == Uniform || var.storage == StorageBuffer) && t->op == OpTypeStruct) {
                const auto structDecorations = m_decorations.find(typeId);
                const bool isBlock = structDecorations != m_decorations.end() && structDecorations->second.block;
                const auto structName = m_names.find(typeId);
                if (var.storage == Uniform && isBlock) {
                    ShaderConstantBuffer buffer;
                    buffer.name = structName == m_names.end() ? name : structName->second;
                    // glslang gathers loose uniforms into "$Global"; the
                    // other form calls that buffer "$Globals".
                    if (buffer.name == "$Global") buffer.name = "$Globals";
                    buffer.type = ConstantBufferType::CBuffer;
                    buffer.size = (SizeOf(typeId) + 15) / 16 * 16;
                    for (std::uint32_t m = 0; m < t->members.size(); ++m)
                        buffer.variables.push_back(MakeVariable(typeId, m, t->members[m]));
                    resource.name = buffer.name;
                    resource.type = ShaderInputType::CBuffer;
                    if (const Result r = BindPoint(buffer.name, dec.binding, kConstantBufferBindingBase,
                                                   kConstantBufferSlots, &resource.bindPoint);
                        Failed(r))
                        return r;
                    buffers.emplace_back(resource.bindPoint, std::move(buffer));
                    bound.push_back({resource, 3});
                } else {
                    // Structured and byte-address buffers: read-only ones
                    // are shader resources, the others UAVs.
                    bool readOnly = true;
                    for (std::uint32_t m = 0; m < t->members.size(); ++m) {
                        const auto md = m_memberDecorations.find({typeId, m});
                        readOnly = readOnly && md != m_memberDecorations.end() && md->second.nonWritable;
                    }
                    resource.dimension = ShaderResourceDimension::BufferEx;
                    resource.type = readOnly ? ShaderInputType::Structured : ShaderInputType::UavRwStructured;
                    const Result r = readOnly ? BindPoint(name, dec.binding, kShaderResourceBindingBase,
                                                          kShaderResourceSlots, &resource.bindPoint)
                                              : BindPoint(name, dec.binding, kUnorderedAccessBindingBase,
                                                          kUnorderedAccessSlots, &resource.bindPoint);
                    if (Failed(r)) return r;
                    bound.push_back({resource, readOnly ? 1 : 2});
                }
            }
        }
        std::stable_sort(bound.begin(), bound.end(), [](const Bound& a, const Bound& b) {
            return a.order != b.order ? a.order < b.order : a.resource.bindPoint < b.resource.bindPoint;
        });
        for (Bound& b : bound) m_out->m_boundResources.push_back(std::move(b.resource));
        // Constant buffers in slot order, the order of their bound resources.
        std::stable_sort(buffers.begin(), buffers.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& [slot, buffer] : buffers) m_out->m_constantBuffers.push_back(std::move(buffer));

        const auto byRegister = [](const ShaderSignatureElement& a, const ShaderSignatureElement& b) {
            return a.registerIndex < b.registerIndex;
        };
        std::stable_sort(m_out->m_inputs.begin(), m_out->m_inputs.end(), byRegister);
        std::stable_sort(m_out->m_outputs.begin(), m_out->m_outputs.end(), byRegister);

        if (m_out->m_stage == ShaderStage::Compute)
            for (std::uint32_t axis = 0; axis < 3; ++axis) m_out->m_threadGroup[axis] = m_localSize[axis];
        if (m_out->m_stage == ShaderStage::Hull) m_out->m_controlPoints = m_outputVertices;
        return Result::Ok;
    }

    bool InInterface(std::uint32_t id) const
    {
        return std::find(m_interface.begin(), m_interface.end(), id) != m_interface.end();
    }

    static ShaderResourceDimension ImageDimension(const Type& image)
    {
        switch (image.dim) {
        case 0: return image.arrayed ? ShaderResourceDimension::Texture1DArray : ShaderResourceDimension::Texture1D;
        case 1:
            if (image.multisampled)
                return image.arrayed ? ShaderResourceDimension::Texture2DMSArray : ShaderResourceDimension::Texture2DMS;
            return image.arrayed ? ShaderResourceDimension::Texture2DArray : ShaderResourceDimension::Texture2D;
        case 2: return ShaderResourceDimension::Texture3D;
        case 3: return image.arrayed ? ShaderResourceDimension::TextureCubeArray : ShaderResourceDimension::TextureCube;
        case 5: return ShaderResourceDimension::Buffer;
        default: return ShaderResourceDimension::Unknown;
        }
    }

    Result AddSignatureElement(const Variable& var, const Decorations& dec, std::uint32_t typeId)
    {
        ShaderSignatureElement element;
        const bool output = var.storage == Output;
        struct BuiltIn {
            std::uint32_t id;
            std::uint32_t systemValue;
            const char* name;
        };
        static constexpr BuiltIn kBuiltIns[] = {
            {0, kNamePosition, "SV_Position"},    {15, kNamePosition, "SV_Position"},
            {3, kNameClipDistance, "SV_ClipDistance"}, {4, kNameCullDistance, "SV_CullDistance"},
            {42, kNameVertexId, "SV_VertexID"},   {43, kNameInstanceId, "SV_InstanceID"},
            {7, kNamePrimitiveId, "SV_PrimitiveID"}, {17, kNameIsFrontFace, "SV_IsFrontFace"},
            {22, kNameDepth, "SV_Depth"},         {9, kNameRenderTargetArrayIndex, "SV_RenderTargetArrayIndex"},
            {10, kNameViewportArrayIndex, "SV_ViewportArrayIndex"}, {18, kNameSampleIndex, "SV_SampleIndex"},
        };
        if (dec.builtIn != ~0u) {
            const auto* builtIn = std::find_if(std::begin(kBuiltIns), std::end(kBuiltIns),
                                               [&](const BuiltIn& b) { return b.id == dec.builtIn; });
            if (builtIn == std::end(kBuiltIns)) return Result::Ok;  // a built-in the old API has no name for
            element.systemValue = builtIn->systemValue;
            element.semanticName = builtIn->name;
            element.registerIndex = ~0u;
        } else {
            element.registerIndex = dec.location;
            if (output && m_out->m_stage == ShaderStage::Pixel) {
                element.systemValue = kNameTarget;
                element.semanticName = "SV_Target";
                element.semanticIndex = dec.location;
            }
        }
        // System values keep their usual spelling (glslang upper-cases
        // them); the others take the semantic the program was written with.
        if (!dec.semantic.empty() && element.systemValue == kNameUndefined)
            SplitSemantic(dec.semantic, &element.semanticName, &element.semanticIndex);

        const Type* t = FindType(typeId);
        std::uint32_t components = 1;
        if (t && t->op == OpTypeVector) components = std::min<std::uint32_t>(t->count, 4);
        element.mask = static_cast<std::uint8_t>((1u << components) - 1);
        element.readWriteMask = output ? 0 : element.mask;
        const Type* scalar = ScalarOf(typeId);
        element.componentType = !scalar || scalar->op == OpTypeFloat ? RegisterComponentType::Float32
                                : scalar->isSigned                   ? RegisterComponentType::Sint32
                                                                     : RegisterComponentType::Uint32;
        (output ? m_out->m_outputs : m_out->m_inputs).push_back(std::move(element));
        return Result::Ok;
    }

    CShaderReflection* m_out;
    std::string* m_error;
    std::vector<std::uint32_t> m_words;
    bool m_haveEntryPoint = false;
    std::uint32_t m_entryPoint = 0;
    std::vector<std::uint32_t> m_interface;
    std::array<std::uint32_t, 3> m_localSize{0, 0, 0};
    std::uint32_t m_outputVertices = 0;
    std::unordered_map<std::uint32_t, std::string> m_names;
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::string> m_memberNames;
    std::unordered_map<std::uint32_t, Type> m_types;
    std::unordered_map<std::uint32_t, std::uint32_t> m_constants;
    std::map<std::uint32_t, std::uint32_t> m_arrayLengths;
    std::vector<Variable> m_variables;
    std::unordered_map<std::uint32_t, Decorations> m_decorations;
    std::map<std::pair<std::uint32_t, std::uint32_t>, Decorations> m_memberDecorations;
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> m_memberOffsets;
};

// ---------------------------------------------------------------------------

bool CShaderReflection::DetectForm(std::span<const std::uint8_t> code, ShaderCodeForm* form)
{
    std::uint32_t first = 0;
    if (!CBoundedBytes(code).U32(0, &first)) return false;
    if (first == kFourCCDxbc) *form = ShaderCodeForm::Dxbc;
    else if (first == kSpirvMagic) *form = ShaderCodeForm::SpirV;
    else return false;
    return true;
}

Result CShaderReflection::Read(std::span<const std::uint8_t> code, CShaderReflection* reflection, std::string* error)
{
    *reflection = CShaderReflection();
    ShaderCodeForm form;
    if (!DetectForm(code, &form)) return Refuse(error, "program is neither a DXBC container nor a SPIR-V module");
    const Result r = form == ShaderCodeForm::Dxbc ? CDxbcReader(reflection, error).Read(code)
                                                  : CSpirvReader(reflection, error).Read(code);
    if (Failed(r)) *reflection = CShaderReflection();
    return r;
}

ShaderDescription CShaderReflection::Description() const
{
    ShaderDescription d;
    d.stage = m_stage;
    d.majorVersion = m_majorVersion;
    d.minorVersion = m_minorVersion;
    d.constantBuffers = static_cast<std::uint32_t>(m_constantBuffers.size());
    d.boundResources = static_cast<std::uint32_t>(m_boundResources.size());
    d.inputParameters = static_cast<std::uint32_t>(m_inputs.size());
    d.outputParameters = static_cast<std::uint32_t>(m_outputs.size());
    d.patchConstantParameters = static_cast<std::uint32_t>(m_patchConstants.size());
    d.controlPoints = m_controlPoints;
    return d;
}

const ShaderConstantBuffer* CShaderReflection::ConstantBufferByIndex(std::uint32_t index) const
{
    return index < m_constantBuffers.size() ? &m_constantBuffers[index] : nullptr;
}

const ShaderConstantBuffer* CShaderReflection::ConstantBufferByName(std::string_view name) const
{
    for (const ShaderConstantBuffer& buffer : m_constantBuffers)
        if (buffer.name == name) return &buffer;
    return nullptr;
}

const ShaderVariable* CShaderReflection::VariableByName(std::uint32_t bufferIndex, std::string_view name) const
{
    const ShaderConstantBuffer* buffer = ConstantBufferByIndex(bufferIndex);
    if (!buffer) return nullptr;
    for (const ShaderVariable& variable : buffer->variables)
        if (variable.name == name) return &variable;
    return nullptr;
}

const ShaderBoundResource* CShaderReflection::BoundResourceByIndex(std::uint32_t index) const
{
    return index < m_boundResources.size() ? &m_boundResources[index] : nullptr;
}

const ShaderBoundResource* CShaderReflection::BoundResourceByName(std::string_view name) const
{
    for (const ShaderBoundResource& resource : m_boundResources)
        if (resource.name == name) return &resource;
    return nullptr;
}

const ShaderSignatureElement* CShaderReflection::InputParameter(std::uint32_t index) const
{
    return index < m_inputs.size() ? &m_inputs[index] : nullptr;
}

const ShaderSignatureElement* CShaderReflection::OutputParameter(std::uint32_t index) const
{
    return index < m_outputs.size() ? &m_outputs[index] : nullptr;
}

}  // namespace host::gpu
