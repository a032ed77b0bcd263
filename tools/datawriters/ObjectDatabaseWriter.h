#pragma once
// Writes object database files ("_DOP") in the stored format: the 28-byte
// header (or a longer one, its extra bytes zero), then the entries, each
// padded to a 4-byte boundary. An instance entry ("IDOP") carries a type
// hash; a reference entry ("RDOP") names an entry of another file by the
// file's resource key and the entry's name hash. Each entry's property
// records (type word, element count, name hash) are followed by their
// values, packed.

#include <cstdint>
#include <vector>

namespace datawriters {

struct SDopProperty {
    std::uint32_t m_nTypeWord = 5; // value type in bits 0-3, flag bits in 6-7
    std::uint32_t m_nCount = 1;
    std::uint32_t m_nNameHash = 0;
    std::vector<std::uint8_t> m_value;
};

// A property of 32-bit unsigned elements (value type 5).
SDopProperty U32Property(std::uint32_t nNameHash, const std::vector<std::uint32_t>& values);

struct SDopEntry {
    std::uint32_t m_nTag = 0;
    std::uint32_t m_nNameHash = 0;
    std::uint32_t m_nWord4 = 0; // instance: type hash; reference: file key
    std::uint32_t m_nWord5 = 0; // reference: the referenced entry's name hash
    std::vector<SDopProperty> m_properties;
    std::int32_t m_nSizeAdjust = 0; // added to the stored size word
};

SDopEntry InstanceEntry(std::uint32_t nNameHash, std::uint32_t nTypeHash, std::vector<SDopProperty> properties = {});
SDopEntry ReferenceEntry(std::uint32_t nNameHash, std::uint32_t nFileKey, std::uint32_t nEntryHash,
                         std::vector<SDopProperty> properties = {});

struct SDopHeader {
    std::uint32_t m_nMagic = 0x504f445fu; // "_DOP"
    std::uint32_t m_nVersion = 0x30303030u;
    std::uint32_t m_nHeaderBytes = 28;
    std::uint32_t m_nFormat = 10;
    std::uint32_t m_nNameDatabaseKey = 0;
    std::int32_t m_nFileSizeAdjust = 0; // added to the stored file size
};

std::vector<std::uint8_t> WriteObjectDatabaseFile(const std::vector<SDopEntry>& entries, const SDopHeader& header = {});

} // namespace datawriters
