#pragma once
// Readable names of resources and of their creation parameters, kept by a
// package's name database (the data of its "NameDatabaseFile" resource):
// the file header's six words and a keyed table whose value for each
// resource key is a pointer to that resource's name record.
//
// A name record (little-endian): +8 u32 record size in bytes; +12 u32 the
// key of the resource it names; +16 u32 number of strings; +20 one u32
// offset per string, from the record's start; then the NUL-terminated
// strings. String 0 is the resource's name; strings 2, 3, ... name its
// creation parameters in the order of its parameter records.
//
// Names serve display and parameter naming only; every look-up is by key.

#include "engine/framework/HashPagedTable.h"

#include <cstdint>

namespace pelk {

// An opaque name record; read it through the accessors below.
struct ResourceNameRecord;

struct NameDatabase {
    std::uint32_t m_anHeader[6] = {};
    HashPagedTable m_records = MakeHashPagedTable(8); // record pointers by resource key
};

// The place that holds the key's record pointer, or null.
const ResourceNameRecord* const* FindNameRecordByKey(const NameDatabase* pDatabase, std::uint32_t nKey);

// The record's string count, and string i; null when the record holds no
// such string or the string does not end inside the record.
std::uint32_t GetNameRecordStringCount(const ResourceNameRecord* pRecord);
const char* GetNameRecordString(const ResourceNameRecord* pRecord, std::uint32_t nIndex);

} // namespace pelk
