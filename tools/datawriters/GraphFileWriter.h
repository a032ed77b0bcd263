#pragma once
// Writes task- and render-graph files in the stored format: the 32-byte
// framework file header (node count at +16, the name database's resource
// hash at +20, the entry node's index at +24) followed by the node records,
// each padded to a 4-byte boundary. A node record: magic and version (8
// bytes), its size, name key, type hash, depth weight, parameter and
// successor counts, the successors' indexes, the parameter records (value
// type, count, name hash) and their values.

#include <cstdint>
#include <vector>

namespace datawriters {

struct STaskGraphParameter {
    std::uint32_t m_nValueType = 5;
    std::uint32_t m_nCount = 1;
    std::uint32_t m_nNameHash = 0;
    std::vector<std::uint8_t> m_value; // count x value-type size bytes
};

struct STaskGraphNodeSpec {
    std::uint32_t m_nNameKey = 0;
    std::uint32_t m_nTypeHash = 0;
    std::int32_t m_nDepthWeight = 0;
    std::vector<std::uint32_t> m_successors;
    std::vector<STaskGraphParameter> m_parameters;
};

inline constexpr std::size_t kTaskGraphFileHeaderBytes = 32;

// One node record; nSizeAdjust is added to the stored size word (to write a
// record that claims more or fewer bytes than it has).
std::vector<std::uint8_t> WriteTaskGraphNodeRecord(const STaskGraphNodeSpec& node,
                                                   std::int32_t nSizeAdjust = 0);
// The header's first 16 bytes (magic, version, header size, 10) and the
// total size are left 0: the in-memory form a loaded file is handed over in.
std::vector<std::uint8_t> WriteTaskGraphFile(const std::vector<STaskGraphNodeSpec>& nodes,
                                             std::uint32_t nEntryIndex, std::uint32_t nNameDatabaseHash = 0);
// A graph file with its full header: magic ("_TGP" 0x5047545f or "_RGP"
// 0x5047525f), version "0000", header size (>= 32; the bytes past 32 are
// zero), 10, the record count, the two carried words (the name database's
// hash and the entry index for task graphs) and the total size.
std::vector<std::uint8_t> WriteGraphFile(std::uint32_t nMagic, const std::vector<STaskGraphNodeSpec>& nodes,
                                         std::uint32_t nWord20, std::uint32_t nWord24,
                                         std::uint32_t nHeaderBytes = 32);

} // namespace datawriters
