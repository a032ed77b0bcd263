#include "tools/datawriters/DxbcWriter.h"

#include <cstring>

namespace datawriters {

using host::gpu::MakeFourCC;
using host::gpu::ShaderStage;

namespace {

// Operand token fields.
constexpr std::uint32_t kFourComponents = 2;
constexpr std::uint32_t kSelectMask = 0 << 2;
constexpr std::uint32_t kSelectSwizzle = 1 << 2;
constexpr std::uint32_t OperandToken(std::uint32_t components, std::uint32_t type, std::uint32_t dimensions)
{
    return components | type << 12 | dimensions << 20;
}

std::uint32_t OpcodeToken(std::uint32_t opcode, std::size_t length, std::uint32_t controls = 0)
{
    return opcode | controls << 11 | static_cast<std::uint32_t>(length) << 24;
}

void PutU32(std::vector<std::uint8_t>* bytes, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) bytes->push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}
void PutU16(std::vector<std::uint8_t>* bytes, std::uint16_t value)
{
    bytes->push_back(static_cast<std::uint8_t>(value));
    bytes->push_back(static_cast<std::uint8_t>(value >> 8));
}
void PadTo4(std::vector<std::uint8_t>* bytes)
{
    while (bytes->size() % 4) bytes->push_back(0xAB);  // the compiler's own filler
}

// Zero-terminated strings placed behind the tables of a chunk, with their
// offsets known before the pool is written.
class CStringPool {
public:
    explicit CStringPool(std::uint32_t base) : m_base(base) {}
    std::uint32_t Add(const std::string& text)
    {
        const std::uint32_t offset = m_base + static_cast<std::uint32_t>(m_bytes.size());
        m_bytes.insert(m_bytes.end(), text.begin(), text.end());
        m_bytes.push_back(0);
        return offset;
    }
    void AppendTo(std::vector<std::uint8_t>* bytes) const { bytes->insert(bytes->end(), m_bytes.begin(), m_bytes.end()); }

private:
    std::uint32_t m_base;
    std::vector<std::uint8_t> m_bytes;
};

std::vector<std::uint8_t> SignatureChunk(const std::vector<DxbcSignatureElement>& elements, bool withStreams)
{
    const std::uint32_t entrySize = withStreams ? 28 : 24;
    std::vector<std::uint8_t> chunk;
    PutU32(&chunk, static_cast<std::uint32_t>(elements.size()));
    PutU32(&chunk, 8);
    CStringPool strings(8 + entrySize * static_cast<std::uint32_t>(elements.size()));
    for (const DxbcSignatureElement& e : elements) {
        if (withStreams) PutU32(&chunk, e.stream);
        PutU32(&chunk, strings.Add(e.name));
        PutU32(&chunk, e.index);
        PutU32(&chunk, e.systemValue);
        PutU32(&chunk, e.componentType);
        PutU32(&chunk, e.reg);
        chunk.push_back(e.mask);
        chunk.push_back(e.readWriteMask);
        PutU16(&chunk, 0);
    }
    strings.AppendTo(&chunk);
    PadTo4(&chunk);
    return chunk;
}

std::uint16_t RdefProgramType(ShaderStage stage)
{
    switch (stage) {
    case ShaderStage::Pixel: return 0xFFFF;
    case ShaderStage::Vertex: return 0xFFFE;
    case ShaderStage::Geometry: return 0x4753;
    case ShaderStage::Hull: return 0x4853;
    case ShaderStage::Domain: return 0x4453;
    case ShaderStage::Compute: return 0x4353;
    }
    return 0;
}

std::uint32_t ProgramType(ShaderStage stage)
{
    static constexpr std::uint32_t kTypes[] = {1, 3, 4, 2, 0, 5};  // by ShaderStage
    return kTypes[static_cast<std::uint32_t>(stage)];
}

// MD5 over 64-byte blocks (the standard round function).
struct Md5State {
    std::uint32_t a = 0x67452301, b = 0xEFCDAB89, c = 0x98BADCFE, d = 0x10325476;

    void Block(const std::uint8_t* block)
    {
        static constexpr std::uint32_t kShift[64] = {
            7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 5, 9, 14, 20, 5, 9, 14, 20,
            5, 9, 14, 20, 5, 9, 14, 20, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
            6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};
        static constexpr std::uint32_t kSine[64] = {
            0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
            0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
            0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
            0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
            0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
            0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
            0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
            0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
        std::uint32_t m[16];
        std::memcpy(m, block, 64);
        std::uint32_t A = a, B = b, C = c, D = d;
        for (std::uint32_t i = 0; i < 64; ++i) {
            std::uint32_t f, g;
            if (i < 16) f = (B & C) | (~B & D), g = i;
            else if (i < 32) f = (D & B) | (~D & C), g = (5 * i + 1) % 16;
            else if (i < 48) f = B ^ C ^ D, g = (3 * i + 5) % 16;
            else f = C ^ (B | ~D), g = (7 * i) % 16;
            const std::uint32_t sum = A + f + kSine[i] + m[g];
            A = D;
            D = C;
            C = B;
            B = B + (sum << kShift[i] | sum >> (32 - kShift[i]));
        }
        a += A, b += B, c += C, d += D;
    }
};

}  // namespace

void WriteDxbcChecksum(std::vector<std::uint8_t>* container)
{
    // The hashed bytes are those after the checksum. The container's MD5
    // pads its last block its own way: the bit count goes in front of the
    // trailing bytes, and (bits / 4) | 1 at the end of the block.
    const std::uint8_t* data = container->data() + 20;
    const std::uint32_t size = static_cast<std::uint32_t>(container->size() - 20);
    const std::uint32_t bits = size * 8;
    const std::uint32_t tail = (bits >> 2) | 1;
    Md5State md5;
    const std::uint32_t whole = size / 64 * 64;
    for (std::uint32_t at = 0; at < whole; at += 64) md5.Block(data + at);
    const std::uint32_t left = size - whole;
    std::uint8_t block[64] = {};
    if (left >= 56) {
        std::memcpy(block, data + whole, left);
        block[left] = 0x80;
        md5.Block(block);
        std::memset(block, 0, 64);
        std::memcpy(block, &bits, 4);
        std::memcpy(block + 60, &tail, 4);
        md5.Block(block);
    } else {
        std::memcpy(block, &bits, 4);
        std::memcpy(block + 4, data + whole, left);
        block[4 + left] = 0x80;
        std::memcpy(block + 60, &tail, 4);
        md5.Block(block);
    }
    const std::uint32_t digest[4] = {md5.a, md5.b, md5.c, md5.d};
    std::memcpy(container->data() + 4, digest, 16);
}

DxbcOperand Dst(DxbcOperandType type, std::uint32_t index, std::uint32_t mask)
{
    return {{OperandToken(kFourComponents, type, 1) | kSelectMask | mask << 4, index}};
}

DxbcOperand DstUnindexed(DxbcOperandType type, std::uint32_t mask)
{
    return {{OperandToken(kFourComponents, type, 0) | kSelectMask | mask << 4}};
}

DxbcOperand Src(DxbcOperandType type, std::uint32_t index, std::uint32_t swizzle)
{
    return {{OperandToken(kFourComponents, type, 1) | kSelectSwizzle | swizzle << 4, index}};
}

DxbcOperand SrcUnindexed(DxbcOperandType type, std::uint32_t swizzle)
{
    return {{OperandToken(kFourComponents, type, 0) | kSelectSwizzle | swizzle << 4}};
}

DxbcOperand Dst2D(DxbcOperandType type, std::uint32_t first, std::uint32_t second, std::uint32_t mask)
{
    return {{OperandToken(kFourComponents, type, 2) | kSelectMask | mask << 4, first, second}};
}

DxbcOperand Src2D(DxbcOperandType type, std::uint32_t first, std::uint32_t second, std::uint32_t swizzle)
{
    return {{OperandToken(kFourComponents, type, 2) | kSelectSwizzle | swizzle << 4, first, second}};
}

DxbcOperand SrcCb(std::uint32_t slot, std::uint32_t element, std::uint32_t swizzle)
{
    return {{OperandToken(kFourComponents, kOperandConstantBuffer, 2) | kSelectSwizzle | swizzle << 4, slot, element}};
}

DxbcOperand Slot(DxbcOperandType type, std::uint32_t index)
{
    return {{OperandToken(0, type, 1), index}};
}

DxbcOperand Imm(std::uint32_t x, std::uint32_t y, std::uint32_t z, std::uint32_t w)
{
    return {{OperandToken(kFourComponents, kOperandImmediate32, 0), x, y, z, w}};
}

DxbcOperand ImmF(float x, float y, float z, float w)
{
    const float values[4] = {x, y, z, w};
    std::uint32_t bits[4];
    std::memcpy(bits, values, sizeof bits);
    return Imm(bits[0], bits[1], bits[2], bits[3]);
}

CDxbcProgram& CDxbcProgram::Op(DxbcOpcode opcode, std::initializer_list<DxbcOperand> operands, std::uint32_t controls)
{
    std::size_t length = 1;
    for (const DxbcOperand& operand : operands) length += operand.tokens.size();
    m_tokens.push_back(OpcodeToken(opcode, length, controls));
    for (const DxbcOperand& operand : operands) m_tokens.insert(m_tokens.end(), operand.tokens.begin(), operand.tokens.end());
    return *this;
}

CDxbcProgram& CDxbcProgram::Token(std::uint32_t token)
{
    m_tokens.push_back(token);
    return *this;
}

CDxbcProgram& CDxbcProgram::DclInput(std::uint32_t reg, std::uint32_t mask)
{
    return Op(kOpDclInput, {Dst(kOperandInput, reg, mask)});
}

CDxbcProgram& CDxbcProgram::DclInputPs(std::uint32_t reg, std::uint32_t interpolation, std::uint32_t mask)
{
    return Op(kOpDclInputPs, {Dst(kOperandInput, reg, mask)}, interpolation);
}

CDxbcProgram& CDxbcProgram::DclOutput(std::uint32_t reg, std::uint32_t mask)
{
    return Op(kOpDclOutput, {Dst(kOperandOutput, reg, mask)});
}

CDxbcProgram& CDxbcProgram::DclOutputSiv(std::uint32_t reg, std::uint32_t systemValue, std::uint32_t mask)
{
    return Op(kOpDclOutputSiv, {Dst(kOperandOutput, reg, mask), DxbcOperand{{systemValue}}});
}

CDxbcProgram& CDxbcProgram::DclConstantBuffer(std::uint32_t slot, std::uint32_t vectors)
{
    return Op(kOpDclConstantBuffer,
              {DxbcOperand{{OperandToken(kFourComponents, kOperandConstantBuffer, 2) | kSelectSwizzle | 0xE4 << 4,
                            slot, vectors}}});
}

CDxbcProgram& CDxbcProgram::DclResource(std::uint32_t slot, std::uint32_t dimension, std::uint32_t returnType)
{
    const std::uint32_t returns = returnType * 0x1111;
    return Op(kOpDclResource, {Slot(kOperandResource, slot), DxbcOperand{{returns}}}, dimension);
}

CDxbcProgram& CDxbcProgram::DclSampler(std::uint32_t slot, bool comparison)
{
    return Op(kOpDclSampler, {Slot(kOperandSampler, slot)}, comparison ? 1 : 0);
}

CDxbcProgram& CDxbcProgram::DclUavTyped(std::uint32_t slot, std::uint32_t dimension, std::uint32_t returnType)
{
    const std::uint32_t returns = returnType * 0x1111;
    return Op(kOpDclUavTyped, {Slot(kOperandUav, slot), DxbcOperand{{returns}}}, dimension);
}

CDxbcProgram& CDxbcProgram::DclTemps(std::uint32_t count)
{
    return Op(kOpDclTemps, {DxbcOperand{{count}}});
}

CDxbcProgram& CDxbcProgram::DclThreadGroup(std::uint32_t x, std::uint32_t y, std::uint32_t z)
{
    return Op(kOpDclThreadGroup, {DxbcOperand{{x, y, z}}});
}

CDxbcProgram& CDxbcProgram::DclInputControlPointCount(std::uint32_t count)
{
    return Op(kOpDclInputControlPointCount, {}, count);
}

CDxbcProgram& CDxbcProgram::DclOutputControlPointCount(std::uint32_t count)
{
    return Op(kOpDclOutputControlPointCount, {}, count);
}

CDxbcProgram& CDxbcProgram::DclTessellator(std::uint32_t domain, std::uint32_t partitioning, std::uint32_t primitive)
{
    Op(kOpDclTessDomain, {}, domain);
    Op(kOpDclTessPartitioning, {}, partitioning);
    return Op(kOpDclTessOutputPrimitive, {}, primitive);
}

CDxbcProgram& CDxbcProgram::DclStream(std::uint32_t stream)
{
    return Op(kOpDclStream, {Slot(kOperandStream, stream)});
}

CDxbcProgram& CDxbcProgram::DiscardNz(const DxbcOperand& condition)
{
    return Op(kOpDiscard, {condition}, 1u << 7);  // test bit 18 of the token: nonzero
}

CDxbcWriter::CDxbcWriter(ShaderStage stage, std::uint32_t major, std::uint32_t minor)
    : m_stage(stage), m_major(major), m_minor(minor)
{
}

CDxbcWriter& CDxbcWriter::Input(const DxbcSignatureElement& element)
{
    m_inputs.push_back(element);
    return *this;
}

CDxbcWriter& CDxbcWriter::Output(const DxbcSignatureElement& element)
{
    m_outputs.push_back(element);
    return *this;
}

CDxbcWriter& CDxbcWriter::PatchConstant(const DxbcSignatureElement& element)
{
    m_patchConstants.push_back(element);
    return *this;
}

CDxbcWriter& CDxbcWriter::ConstantBuffer(const DxbcConstantBuffer& buffer)
{
    m_buffers.push_back(buffer);
    return *this;
}

CDxbcWriter& CDxbcWriter::BoundResource(const DxbcBoundResource& resource)
{
    m_resources.push_back(resource);
    return *this;
}

std::vector<std::uint8_t> CDxbcWriter::Build() const
{
    std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> chunks;

    if (m_writeRdef) {
        const bool model5 = m_major >= 5;
        const std::uint32_t headerSize = model5 ? 60 : 28;
        const std::uint32_t variableSize = model5 ? 40 : 24;
        const std::uint32_t typeSize = model5 ? 36 : 16;
        std::uint32_t variableCount = 0;
        for (const DxbcConstantBuffer& b : m_buffers) variableCount += static_cast<std::uint32_t>(b.variables.size());
        const std::uint32_t bufferOffset = headerSize;
        const std::uint32_t resourceOffset = bufferOffset + 24 * static_cast<std::uint32_t>(m_buffers.size());
        const std::uint32_t variableOffset = resourceOffset + 32 * static_cast<std::uint32_t>(m_resources.size());
        const std::uint32_t typeOffset = variableOffset + variableSize * variableCount;
        CStringPool strings(typeOffset + typeSize * variableCount);

        std::vector<std::uint8_t> rdef;
        PutU32(&rdef, static_cast<std::uint32_t>(m_buffers.size()));
        PutU32(&rdef, bufferOffset);
        PutU32(&rdef, static_cast<std::uint32_t>(m_resources.size()));
        PutU32(&rdef, resourceOffset);
        rdef.push_back(static_cast<std::uint8_t>(m_minor));
        rdef.push_back(static_cast<std::uint8_t>(m_major));
        PutU16(&rdef, RdefProgramType(m_stage));
        PutU32(&rdef, 0x100);  // flags: no preshader
        PutU32(&rdef, strings.Add("gorv test writer"));
        if (model5)
            for (std::uint32_t word : {MakeFourCC('R', 'D', '1', '1'), 60u, 24u, 40u, 40u, 36u, 12u, 0u}) PutU32(&rdef, word);

        std::uint32_t nextVariable = 0;
        for (const DxbcConstantBuffer& b : m_buffers) {
            PutU32(&rdef, strings.Add(b.name));
            PutU32(&rdef, static_cast<std::uint32_t>(b.variables.size()));
            PutU32(&rdef, variableOffset + variableSize * nextVariable);
            PutU32(&rdef, b.size);
            PutU32(&rdef, 0);
            PutU32(&rdef, b.type);
            nextVariable += static_cast<std::uint32_t>(b.variables.size());
        }
        for (const DxbcBoundResource& r : m_resources) {
            PutU32(&rdef, strings.Add(r.name));
            PutU32(&rdef, r.type);
            PutU32(&rdef, r.returnType);
            PutU32(&rdef, r.dimension);
            PutU32(&rdef, r.type == 2 ? ~0u : 0);  // sample count: -1 for textures
            PutU32(&rdef, r.bindPoint);
            PutU32(&rdef, r.bindCount);
            PutU32(&rdef, 0);
        }
        std::uint32_t variableIndex = 0;
        std::vector<const DxbcVariable*> types;
        for (const DxbcConstantBuffer& b : m_buffers) {
            for (const DxbcVariable& v : b.variables) {
                PutU32(&rdef, strings.Add(v.name));
                PutU32(&rdef, v.offset);
                PutU32(&rdef, v.size);
                PutU32(&rdef, 2);  // used
                PutU32(&rdef, typeOffset + typeSize * variableIndex++);
                PutU32(&rdef, 0);  // no default value
                if (model5)
                    for (std::uint32_t word : {~0u, 0u, ~0u, 0u}) PutU32(&rdef, word);
                types.push_back(&v);
            }
        }
        for (const DxbcVariable* v : types) {
            PutU16(&rdef, v->varClass);
            PutU16(&rdef, v->type);
            PutU16(&rdef, v->rows);
            PutU16(&rdef, v->columns);
            PutU16(&rdef, v->elements);
            PutU16(&rdef, 0);
            PutU32(&rdef, 0);
            for (std::uint32_t i = 16; i < typeSize; i += 4) PutU32(&rdef, 0);
        }
        strings.AppendTo(&rdef);
        PadTo4(&rdef);
        chunks.emplace_back(MakeFourCC('R', 'D', 'E', 'F'), std::move(rdef));
    }

    chunks.emplace_back(MakeFourCC('I', 'S', 'G', 'N'), SignatureChunk(m_inputs, false));
    chunks.emplace_back(m_outputsWithStreams ? MakeFourCC('O', 'S', 'G', '5') : MakeFourCC('O', 'S', 'G', 'N'),
                        SignatureChunk(m_outputs, m_outputsWithStreams));
    if (!m_patchConstants.empty())
        chunks.emplace_back(MakeFourCC('P', 'C', 'S', 'G'), SignatureChunk(m_patchConstants, false));

    std::vector<std::uint8_t> program;
    PutU32(&program, ProgramType(m_stage) << 16 | m_major << 4 | m_minor);
    PutU32(&program, static_cast<std::uint32_t>(2 + m_program.Tokens().size()));
    for (std::uint32_t token : m_program.Tokens()) PutU32(&program, token);
    chunks.emplace_back(m_major >= 5 ? MakeFourCC('S', 'H', 'E', 'X') : MakeFourCC('S', 'H', 'D', 'R'),
                        std::move(program));

    std::vector<std::uint8_t> container;
    PutU32(&container, MakeFourCC('D', 'X', 'B', 'C'));
    container.resize(20, 0);  // checksum, written last
    PutU32(&container, 1);
    const std::size_t totalSizeAt = container.size();
    PutU32(&container, 0);
    PutU32(&container, static_cast<std::uint32_t>(chunks.size()));
    std::uint32_t offset = 32 + 4 * static_cast<std::uint32_t>(chunks.size());
    for (const auto& [fourCC, data] : chunks) {
        PutU32(&container, offset);
        offset += 8 + static_cast<std::uint32_t>(data.size());
    }
    for (const auto& [fourCC, data] : chunks) {
        PutU32(&container, fourCC);
        PutU32(&container, static_cast<std::uint32_t>(data.size()));
        container.insert(container.end(), data.begin(), data.end());
    }
    const std::uint32_t total = static_cast<std::uint32_t>(container.size());
    std::memcpy(container.data() + totalSizeAt, &total, 4);
    WriteDxbcChecksum(&container);
    return container;
}

}  // namespace datawriters
