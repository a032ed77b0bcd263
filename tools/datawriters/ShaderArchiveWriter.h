#pragma once
// Writes shader archives in their stored forms, for tests and the demo data: "_S2V" "1000"
// (220-byte header), "2000" (232), "3000" (256) and "LHSP" "7110" (184, with
// 8-byte program entries). The body holds, in this order, the option tables
// of dimensions 1 to 6, the option-7 default block, the program entry
// table, the stage program tables, the binding blocks and their names; the
// tail holds the programs back to back. Every offset is written as the file
// has it: counted from the first byte of the file's own (shorter) header.
// Header fields that a form's header does not hold are dropped.
//
//   CShaderArchiveWriter w;
//   w.m_programs[kVertex].push_back(ArchiveTestProgram(kVertex, 0));
//   w.m_blocks.push_back({0, {{1, 0, 2, 0, "cDiff"}}});
//   w.m_entries.push_back({0, -1, 0});
//   std::vector<std::uint8_t> bytes = w.Build();

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace datawriters {

enum class EShaderArchiveForm { kS2V1000, kS2V2000, kS2V3000, kLHSP7110 };

// Stages in the archive's order.
enum EArchiveWriterStage : std::uint32_t { kVertex, kPixel, kHull, kDomain, kGeometry, kCompute };

struct ArchiveBindingRecord {
    std::int16_t m_nFirstRegister = 0;
    std::int16_t m_nSecondRegister = 0;
    std::int16_t m_nSlotCode = 0;
    std::int16_t m_nValue = 0;
    std::string m_name;
};

struct ArchiveBindingBlock {
    std::uint16_t m_nExtraSlots = 0;
    std::vector<ArchiveBindingRecord> m_records;
};

// One program entry; m_nBlock indexes the writer's blocks (several entries
// may share one). A block index outside them writes m_nRawBlockOffset.
struct ArchiveEntry {
    std::int16_t m_nVertex = -1;
    std::int16_t m_nPixel = -1;
    std::int32_t m_nBlock = 0;
    std::int16_t m_nHull = -1;
    std::int16_t m_nDomain = -1;
    std::int16_t m_nGeometry = -1;
    std::int16_t m_nCompute = -1;
    std::uint32_t m_nRawBlockOffset = 0;
};

// One material feature the archive lists: written as its name hash
// (h = h * 27 + c over signed bytes, or m_nNameHash when m_bRawHash),
// flags, option count, the {option-name hash, value} pairs and the name.
struct ArchiveFeature {
    std::string m_name;
    std::uint32_t m_nFlags = 0;
    std::vector<std::pair<std::string, std::uint32_t>> m_options;
    bool m_bRawHash = false;
    std::uint32_t m_nNameHash = 0;
};

class CShaderArchiveWriter {
public:
    EShaderArchiveForm m_form = EShaderArchiveForm::kS2V3000;
    std::uint32_t m_nEntriesPerCombination = 1;
    // Records of option dimensions 1 to 6 (48, 4, 16, 8, 40 and 4 bytes);
    // the value count of each is its record count.
    std::vector<std::vector<std::uint8_t>> m_optionRecords[6];
    std::uint32_t m_nOption7Count = 0;
    std::vector<std::uint8_t> m_option7Block;
    std::vector<ArchiveEntry> m_entries;
    std::vector<ArchiveBindingBlock> m_blocks;
    std::vector<std::vector<std::uint8_t>> m_programs[6];
    std::uint16_t m_nTargetWord = 0;
    std::uint64_t m_nFeatureWord = 0;
    // The offsets at 116, 160, 164 and 172 (not read by the loader).
    std::uint32_t m_anSpareOffsets[4] = {};
    std::uint32_t m_anWords232[5] = {};
    // The feature table (count at 112, table offset at 116; replaces
    // m_anSpareOffsets[0] when not empty), after the binding names.
    std::vector<ArchiveFeature> m_features;
    // Bytes appended to the body after the names.
    std::uint32_t m_nBodyPadding = 0;

    std::vector<std::uint8_t> Build();

    // Where Build put things (file offsets).
    std::uint32_t HeaderSize() const;
    std::uint32_t m_nEntryTable = 0;
    std::uint32_t m_anStageTables[6] = {};
    std::vector<std::uint32_t> m_blockOffsets;
    std::vector<std::vector<std::uint32_t>> m_nameOffsets; // per block, per record
    std::uint32_t m_nFeatureTable = 0;
    std::vector<std::uint32_t> m_featureOffsets; // file offsets of the descriptors
    std::uint32_t m_nBodyEnd = 0;
    std::uint32_t m_nTailSize = 0;
};

// Header fields of the stored forms (file offsets, the same in every form).
inline constexpr std::uint32_t kArchiveFieldTotalSize = 8;
inline constexpr std::uint32_t kArchiveFieldEntryTable = 148;
inline constexpr std::uint32_t kArchiveFieldBodyEnd = 176;
inline constexpr std::uint32_t kArchiveFieldTailSize = 180;

// A small valid program of a stage. Vertex and pixel programs with different
// markers differ in size (the marker adds that many instructions); the
// pixel program reads one constant, "cDiff".
std::vector<std::uint8_t> ArchiveTestProgram(EArchiveWriterStage stage, std::uint32_t nMarker);
// The pixel program of the kind above that reads the named four-float
// constants instead, one register each in order.
std::vector<std::uint8_t> ArchiveTestPixelProgram(std::uint32_t nMarker, const std::vector<std::string>& constants);

// Reads or overwrites a little-endian word of a built archive.
std::uint32_t ArchiveWord(const std::vector<std::uint8_t>& bytes, std::size_t offset);
void PatchArchiveWord(std::vector<std::uint8_t>* bytes, std::size_t offset, std::uint32_t value);

} // namespace datawriters
