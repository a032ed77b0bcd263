#pragma once
// Name records in their stored form and a loaded name database over them,
// as a package's "NameDatabaseFile" resource holds them once loaded.

#include "engine/framework/ResourceNames.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// One name record: the strings after the offset table.
std::vector<std::uint8_t> WriteNameRecord(std::uint32_t nKey, const std::vector<std::string>& strings);

inline const pelk::ResourceNameRecord* AsNameRecord(const std::vector<std::uint8_t>& bytes)
{
    return reinterpret_cast<const pelk::ResourceNameRecord*>(bytes.data());
}

// A name database over the records, keyed by the key each record names.
struct SNameDatabaseImage {
    explicit SNameDatabaseImage(std::vector<std::vector<std::uint8_t>> records);
    SNameDatabaseImage(const SNameDatabaseImage&) = delete;
    SNameDatabaseImage& operator=(const SNameDatabaseImage&) = delete;

    std::vector<std::vector<std::uint8_t>> m_records;
    std::vector<std::uint8_t> m_buffer;
    pelk::NameDatabase m_database;
};

} // namespace testsupport
