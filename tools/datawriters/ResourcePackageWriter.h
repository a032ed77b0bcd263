#pragma once
// Builds resource package files (".rdb") and their entries, for the demo
// data and for test fixtures: the 24-byte package header, then each entry
// (56-byte header, parameter block, payload) on a 4-byte boundary.

#include <cstdint>
#include <string>
#include <vector>

namespace datawriters {

struct ResourceEntryParameter {
    std::uint32_t m_nValueType = 5;
    std::uint32_t m_nCount = 1;
    std::uint32_t m_nNameHash = 0;
    std::vector<std::uint8_t> m_value; // element size x count bytes
};

struct ResourceEntryDraft {
    std::uint32_t m_nKeyHash = 0;
    std::uint32_t m_nTypeHash = 0;
    std::uint32_t m_nStorageKind = 0; // 0 in the package, 1 loose file, 2 piece files
    std::uint32_t m_nCoding = 0;
    std::uint64_t m_nCreationWord = 0;
    std::vector<ResourceEntryParameter> m_parameters;
    std::string m_payload;
    std::uint32_t m_nMagic = 0x50524449u; // "IDRP"
};

// One complete entry: header, parameter block and payload.
std::vector<std::uint8_t> BuildResourceEntry(const ResourceEntryDraft& entry);

// A package file holding the entries; pEntryOffsets (when given) receives
// each entry's offset in the file.
std::vector<std::uint8_t> BuildResourcePackage(const std::vector<ResourceEntryDraft>& entries,
                                               std::uint32_t nNameDatabaseKey = 0,
                                               std::vector<std::uint64_t>* pEntryOffsets = nullptr);

// The stored form of a compressed payload (coding 1): the data in blocks of
// nBlockBytes, each a u32 count and one zlib stream, then a count of 0.
std::string CompressResourcePayload(const std::string& data, std::uint32_t nBlockBytes = 0x4000);

// A four-byte little-endian value, for parameter values.
std::vector<std::uint8_t> U32Bytes(std::uint32_t nValue);

} // namespace datawriters
