#include "tools/datawriters/ShaderArchiveWriter.h"

#include "tools/datawriters/DxbcWriter.h"

#include <cstring>

namespace datawriters {

namespace {

void Put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}
void Put16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint16_t value)
{
    bytes[at] = static_cast<std::uint8_t>(value);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

std::uint32_t FeatureNameHash(const std::string& name)
{
    std::uint32_t h = 0;
    for (const char c : name)
        h = h * 27u + static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(c)));
    return h;
}

constexpr std::uint32_t kStageCountAt[6] = {104, 108, 196, 200, 204, 224};
constexpr std::uint32_t kStageTableAt[6] = {152, 156, 208, 212, 216, 228};
constexpr std::uint32_t kStageProfileAt[6] = {52, 56, 184, 188, 192, 220};
constexpr std::uint32_t kStageProfile[6] = {65, 65601, 131137, 262209, 524353, 1048641};

} // namespace

std::uint32_t CShaderArchiveWriter::HeaderSize() const
{
    switch (m_form) {
    case EShaderArchiveForm::kS2V1000: return 220;
    case EShaderArchiveForm::kS2V2000: return 232;
    case EShaderArchiveForm::kLHSP7110: return 184;
    case EShaderArchiveForm::kS2V3000: break;
    }
    return 256;
}

std::vector<std::uint8_t> CShaderArchiveWriter::Build()
{
    const std::uint32_t nHeader = HeaderSize();
    const bool bLhsp = m_form == EShaderArchiveForm::kLHSP7110;
    const std::uint32_t nEntrySize = bLhsp ? 8 : 16;

    // Layout first: every offset is known before anything is written.
    std::uint32_t pos = nHeader;
    std::uint32_t anOptionTables[7] = {};
    for (int d = 0; d < 6; ++d) {
        if (m_optionRecords[d].empty()) continue;
        anOptionTables[d] = pos;
        for (const auto& record : m_optionRecords[d]) pos += static_cast<std::uint32_t>(record.size());
    }
    if (!m_option7Block.empty()) {
        anOptionTables[6] = pos;
        pos += static_cast<std::uint32_t>(m_option7Block.size());
    }
    m_nEntryTable = pos;
    pos += nEntrySize * static_cast<std::uint32_t>(m_entries.size());
    for (int s = 0; s < 6; ++s) {
        m_anStageTables[s] = m_programs[s].empty() ? 0 : pos;
        pos += 8 * static_cast<std::uint32_t>(m_programs[s].size());
    }
    m_blockOffsets.clear();
    for (const auto& block : m_blocks) {
        m_blockOffsets.push_back(pos);
        pos += 4 + 12 * static_cast<std::uint32_t>(block.m_records.size());
    }
    m_nameOffsets.assign(m_blocks.size(), {});
    for (std::size_t b = 0; b < m_blocks.size(); ++b) {
        for (const auto& record : m_blocks[b].m_records) {
            m_nameOffsets[b].push_back(pos);
            pos += static_cast<std::uint32_t>(record.m_name.size()) + 1;
        }
    }
    m_nFeatureTable = 0;
    m_featureOffsets.clear();
    if (!m_features.empty()) {
        pos = (pos + 3) & ~3u;
        m_nFeatureTable = pos;
        pos += 4 * static_cast<std::uint32_t>(m_features.size());
        for (const ArchiveFeature& feature : m_features) {
            m_featureOffsets.push_back(pos);
            pos += 12 + 8 * static_cast<std::uint32_t>(feature.m_options.size());
            pos = (pos + static_cast<std::uint32_t>(feature.m_name.size()) + 1 + 3) & ~3u;
        }
    }
    pos += m_nBodyPadding;
    m_nBodyEnd = pos;
    m_nTailSize = 0;
    for (const auto& stage : m_programs)
        for (const auto& program : stage) m_nTailSize += static_cast<std::uint32_t>(program.size());

    std::vector<std::uint8_t> bytes(std::size_t{m_nBodyEnd} + m_nTailSize, 0);
    std::vector<std::uint8_t> header(256, 0);
    static constexpr char kMagic[4][9] = {"_S2V1000", "_S2V2000", "_S2V3000", "LHSP7110"};
    std::memcpy(header.data(), kMagic[static_cast<int>(m_form)], 8);
    Put32(header, 8, m_nBodyEnd + m_nTailSize);
    Put16(header, 14, m_nTargetWord);
    Put32(header, 60, m_nEntriesPerCombination);
    for (int i = 0; i < 8; ++i) header[64 + i] = static_cast<std::uint8_t>(m_nFeatureWord >> (8 * i));
    for (int d = 0; d < 6; ++d) Put32(header, 72 + 4 * d, static_cast<std::uint32_t>(m_optionRecords[d].size()));
    Put32(header, 96, m_nOption7Count);
    Put32(header, 100, static_cast<std::uint32_t>(m_option7Block.size()));
    for (int d = 0; d < 7; ++d) Put32(header, 120 + 4 * d, anOptionTables[d]);
    Put32(header, 116, m_features.empty() ? m_anSpareOffsets[0] : m_nFeatureTable);
    Put32(header, 112, static_cast<std::uint32_t>(m_features.size()));
    Put32(header, 160, m_anSpareOffsets[1]);
    Put32(header, 164, m_anSpareOffsets[2]);
    Put32(header, 172, m_anSpareOffsets[3]);
    Put32(header, 148, m_nEntryTable);
    Put32(header, 176, m_nBodyEnd);
    Put32(header, 180, m_nTailSize);
    for (int s = 0; s < 6; ++s) {
        Put32(header, kStageCountAt[s], static_cast<std::uint32_t>(m_programs[s].size()));
        Put32(header, kStageTableAt[s], m_anStageTables[s]);
        if (!m_programs[s].empty()) Put32(header, kStageProfileAt[s], kStageProfile[s]);
    }
    for (int w = 0; w < 5; ++w) Put32(header, 232 + 4 * w, m_anWords232[w]);
    std::memcpy(bytes.data(), header.data(), nHeader);

    std::uint32_t at = 0;
    for (int d = 0; d < 6; ++d) {
        at = anOptionTables[d];
        for (const auto& record : m_optionRecords[d]) {
            std::memcpy(bytes.data() + at, record.data(), record.size());
            at += static_cast<std::uint32_t>(record.size());
        }
    }
    if (!m_option7Block.empty())
        std::memcpy(bytes.data() + anOptionTables[6], m_option7Block.data(), m_option7Block.size());
    at = m_nEntryTable;
    for (const ArchiveEntry& entry : m_entries) {
        Put16(bytes, at + 0, static_cast<std::uint16_t>(entry.m_nVertex));
        Put16(bytes, at + 2, static_cast<std::uint16_t>(entry.m_nPixel));
        const bool bKnown = entry.m_nBlock >= 0 && static_cast<std::size_t>(entry.m_nBlock) < m_blocks.size();
        Put32(bytes, at + 4, bKnown ? m_blockOffsets[entry.m_nBlock] : entry.m_nRawBlockOffset);
        if (!bLhsp) {
            Put16(bytes, at + 8, static_cast<std::uint16_t>(entry.m_nHull));
            Put16(bytes, at + 10, static_cast<std::uint16_t>(entry.m_nDomain));
            Put16(bytes, at + 12, static_cast<std::uint16_t>(entry.m_nGeometry));
            Put16(bytes, at + 14, static_cast<std::uint16_t>(entry.m_nCompute));
        }
        at += nEntrySize;
    }
    std::uint32_t nTailAt = 0;
    for (int s = 0; s < 6; ++s) {
        at = m_anStageTables[s];
        for (const auto& program : m_programs[s]) {
            Put32(bytes, at, nTailAt);
            Put32(bytes, at + 4, static_cast<std::uint32_t>(program.size()));
            std::memcpy(bytes.data() + m_nBodyEnd + nTailAt, program.data(), program.size());
            nTailAt += static_cast<std::uint32_t>(program.size());
            at += 8;
        }
    }
    for (std::size_t b = 0; b < m_blocks.size(); ++b) {
        const ArchiveBindingBlock& block = m_blocks[b];
        at = m_blockOffsets[b];
        Put16(bytes, at, static_cast<std::uint16_t>(block.m_records.size()));
        Put16(bytes, at + 2, block.m_nExtraSlots);
        at += 4;
        for (std::size_t r = 0; r < block.m_records.size(); ++r) {
            const ArchiveBindingRecord& record = block.m_records[r];
            Put16(bytes, at + 0, static_cast<std::uint16_t>(record.m_nFirstRegister));
            Put16(bytes, at + 2, static_cast<std::uint16_t>(record.m_nSecondRegister));
            Put16(bytes, at + 4, static_cast<std::uint16_t>(record.m_nSlotCode));
            Put16(bytes, at + 6, static_cast<std::uint16_t>(record.m_nValue));
            Put32(bytes, at + 8, m_nameOffsets[b][r]);
            std::memcpy(bytes.data() + m_nameOffsets[b][r], record.m_name.c_str(), record.m_name.size() + 1);
            at += 12;
        }
    }
    for (std::size_t f = 0; f < m_features.size(); ++f) {
        const ArchiveFeature& feature = m_features[f];
        at = m_featureOffsets[f];
        Put32(bytes, m_nFeatureTable + 4 * f, at - m_nFeatureTable);
        Put32(bytes, at, feature.m_bRawHash ? feature.m_nNameHash : FeatureNameHash(feature.m_name));
        Put32(bytes, at + 4, feature.m_nFlags);
        Put32(bytes, at + 8, static_cast<std::uint32_t>(feature.m_options.size()));
        at += 12;
        for (const auto& [name, value] : feature.m_options) {
            Put32(bytes, at, FeatureNameHash(name));
            Put32(bytes, at + 4, value);
            at += 8;
        }
        std::memcpy(bytes.data() + at, feature.m_name.c_str(), feature.m_name.size() + 1);
    }
    return bytes;
}

std::vector<std::uint8_t> ArchiveTestPixelProgram(std::uint32_t nMarker, const std::vector<std::string>& constants)
{
    using host::gpu::ShaderStage;
    constexpr std::uint32_t kFloat = 3, kPosition = 1, kTarget = 64;
    CDxbcWriter w(ShaderStage::Pixel, 4, 0);
    w.Input({"SV_Position", 0, kPosition, kFloat, 0, 0xF, 0}).Input({"COLOR", 0, 0, kFloat, 1, 0xF, 0});
    w.Output({"SV_Target", 0, kTarget, kFloat, 0, 0xF, 0});
    DxbcConstantBuffer globals{"$Globals", 0, {}};
    for (const std::string& name : constants)
        globals.variables.push_back({name, 16 * static_cast<std::uint32_t>(globals.variables.size()), 16});
    globals.size = 16 * static_cast<std::uint32_t>(constants.size());
    w.ConstantBuffer(globals);
    w.BoundResource({"$Globals", 0, 0});
    CDxbcProgram& p = w.Program();
    const auto nRegisters = static_cast<std::uint32_t>(constants.size());
    p.DclConstantBuffer(0, nRegisters).DclOutput(0);
    if (nRegisters > 1) p.DclTemps(1);
    for (std::uint32_t i = 0; i <= nMarker; ++i) p.Op(kOpMov, {Dst(kOperandOutput, 0), SrcCb(0, 0)});
    if (nRegisters > 1) {
        // The output is the sum of every constant, so that each one is read.
        p.Op(kOpMov, {Dst(kOperandTemp, 0), SrcCb(0, 0)});
        for (std::uint32_t r = 1; r < nRegisters; ++r)
            p.Op(kOpAdd, {Dst(kOperandTemp, 0), Src(kOperandTemp, 0), SrcCb(0, r)});
        p.Op(kOpMov, {Dst(kOperandOutput, 0), Src(kOperandTemp, 0)});
    }
    p.Ret();
    return w.Build();
}

std::vector<std::uint8_t> ArchiveTestProgram(EArchiveWriterStage stage, std::uint32_t nMarker)
{
    // Only the vertex and pixel programs carry the marker.
    using host::gpu::ShaderStage;
    constexpr std::uint32_t kFloat = 3, kUint = 1, kPosition = 1, kTexture2D = 3;
    switch (stage) {
    case kVertex: {
        CDxbcWriter w(ShaderStage::Vertex, 4, 0);
        w.Input({"POSITION", 0, 0, kFloat, 0, 0xF, 0xF}).Input({"COLOR", 0, 0, kFloat, 1, 0xF, 0xF});
        w.Output({"SV_Position", 0, kPosition, kFloat, 0, 0xF, 0}).Output({"COLOR", 0, 0, kFloat, 1, 0xF, 0});
        CDxbcProgram& p = w.Program();
        p.DclInput(0).DclInput(1).DclOutputSiv(0, kPosition).DclOutput(1);
        for (std::uint32_t i = 0; i <= nMarker; ++i) p.Op(kOpMov, {Dst(kOperandOutput, 0), Src(kOperandInput, 0)});
        p.Op(kOpMov, {Dst(kOperandOutput, 1), Src(kOperandInput, 1)}).Ret();
        return w.Build();
    }
    case kPixel:
        return ArchiveTestPixelProgram(nMarker, {"cDiff"});
    case kHull: {
        CDxbcWriter w(ShaderStage::Hull, 5, 0);
        w.Input({"POSITION", 0, 0, kFloat, 0, 0xF, 0xF});
        w.Output({"POSITION", 0, 0, kFloat, 0, 0xF, 0});
        w.PatchConstant({"SV_TessFactor", 0, 13, kFloat, 0, 0x1, 0xE})
            .PatchConstant({"SV_TessFactor", 1, 13, kFloat, 1, 0x1, 0xE})
            .PatchConstant({"SV_TessFactor", 2, 13, kFloat, 2, 0x1, 0xE})
            .PatchConstant({"SV_InsideTessFactor", 0, 14, kFloat, 3, 0x1, 0xE});
        CDxbcProgram& p = w.Program();
        p.Op(kOpHsDecls).DclInputControlPointCount(4).DclOutputControlPointCount(3).DclTessellator(2, 1, 3);
        p.Op(kOpHsControlPointPhase).Ret();
        return w.Build();
    }
    case kDomain: {
        CDxbcWriter w(ShaderStage::Domain, 5, 0);
        w.Input({"POSITION", 0, 0, kFloat, 0, 0xF, 0xF});
        w.Output({"SV_Position", 0, kPosition, kFloat, 0, 0xF, 0});
        w.Program().Op(kOpDclTessDomain, {}, 3).DclInputControlPointCount(4).DclOutputSiv(0, kPosition).Ret();
        return w.Build();
    }
    case kGeometry: {
        CDxbcWriter w(ShaderStage::Geometry, 5, 0);
        w.StreamOutputs();
        w.Input({"SV_Position", 0, kPosition, kFloat, 0, 0xF, 0xF});
        w.Output({"SV_Position", 0, kPosition, kFloat, 0, 0xF, 0, 0});
        w.Program().DclStream(0).Op(kOpEmit).Op(kOpCut).Ret();
        return w.Build();
    }
    case kCompute: {
        constexpr std::uint32_t kXyyy = 0x54, kXxxx = 0x00;
        CDxbcWriter w(ShaderStage::Compute, 5, 0);
        w.BoundResource({"result", 4, 0, 4, 4});
        w.Program()
            .DclUavTyped(0, kTexture2D, kUint)
            .Op(kOpDclInput, {DstUnindexed(kOperandThreadId, 0x3)})
            .DclTemps(1)
            .DclThreadGroup(8, 4, 1)
            .Op(kOpLdUavTyped, {Dst(kOperandTemp, 0, 0x1), SrcUnindexed(kOperandThreadId, kXyyy),
                                Src(kOperandUav, 0, kXxxx)})
            .Op(kOpStoreUavTyped, {Dst(kOperandUav, 0), SrcUnindexed(kOperandThreadId, kXyyy),
                                   Src(kOperandTemp, 0, kXxxx)})
            .Ret();
        return w.Build();
    }
    }
    return {};
}

std::uint32_t ArchiveWord(const std::vector<std::uint8_t>& bytes, std::size_t offset)
{
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= std::uint32_t{bytes.at(offset + i)} << (8 * i);
    return value;
}

void PatchArchiveWord(std::vector<std::uint8_t>* bytes, std::size_t offset, std::uint32_t value)
{
    Put32(*bytes, offset, value);
}

} // namespace datawriters
