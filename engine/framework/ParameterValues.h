#pragma once
// Creation parameters and property values. Every property, parameter and
// file-record flags word holds the element count in bits 0-23 and the
// value type in bits 24-27; a value is element count x element size bytes,
// and a value of size 0 counts as absent.
//
// A creation parameter list is built by whoever creates an object (on the
// stack or in scratch memory) and lives only during the creation call; the
// values belong to the builder.

#include <cstddef>
#include <cstdint>

namespace pelk {

class CFrameworkContext;
class ITypeInfo;
struct ResourceNameRecord;

enum EValueType : std::uint32_t {
    kValueInt8 = 0,
    kValueUInt8 = 1,
    kValueInt16 = 2,
    kValueUInt16 = 3,   // also UTF-16 text as an array
    kValueInt32 = 4,
    kValueUInt32 = 5,   // name hashes, resource hashes, masks
    kValueInt64 = 6,
    kValueUInt64 = 7,
    kValueFloat = 8,
    kValueDouble = 9,
    kValueFloat4 = 10,  // vectors, colours
    kValueMatrix44 = 11,
    kValueFloat2 = 12,
    kValueFloat3 = 13,
    kValueNone = 14,    // the flags word 0x0e000000 marks an empty descriptor
};
inline constexpr std::uint32_t kEmptyDescriptorFlags = 0x0e000000u;

constexpr std::uint32_t GetValueType(std::uint32_t nFlags) { return (nFlags >> 24) & 0xfu; }
constexpr std::uint32_t GetElementCount(std::uint32_t nFlags) { return nFlags & 0x00ffffffu; }
constexpr std::uint32_t MakeValueFlags(std::uint32_t nValueType, std::uint32_t nCount)
{
    return ((nValueType & 0xfu) << 24) | (nCount & 0x00ffffffu);
}

// The columns of the value-type table for the type in a flags word; 0 for
// the empty type and for code 15, which no value uses.
std::uint32_t GetParameterValueSize(std::uint32_t nFlags);
std::uint32_t GetParameterValueAlignment(std::uint32_t nFlags);
std::uint32_t GetParameterComponentCount(std::uint32_t nFlags);
// The value-kind code the script host reports for a parameter's type.
std::uint32_t GetParameterScriptKind(std::uint32_t nFlags);
// Element count x element size.
std::size_t GetParameterValueBytes(std::uint32_t nFlags);

struct CreationParameter {
    std::uint32_t m_nFlags = 0; // bit 31: not a declared property of the type
    std::uint32_t m_nNameHash = 0;
    const char* m_pszName = nullptr;
    const char* m_pszDescription = nullptr; // the declared property's second text, or null
    const void* m_pValue = nullptr;
};

struct CreationParameterList {
    std::uint32_t m_nCount = 0;
    const CreationParameter* m_pEntries = nullptr;
};

// The first entry of the name hash whose value type matches (the element
// count is not compared), or null.
const CreationParameter* FindCreationParameter(const CreationParameterList& list, std::uint32_t nNameHash,
                                               std::uint32_t nValueType);

// Copies parameter values into the destinations of the type's properties
// 0 .. n-1: property i takes the first entry whose whole flags word (count
// included) and name hash equal its own. Null destinations, zero sizes and
// properties of size 0 are skipped. The copy takes the destination's size,
// but never more than the property's own size, so an oversized destination
// cannot read past the entry's value. The number of values copied.
std::uint32_t ReadPropertyValues(ITypeInfo* pType, void* const* ppDestinations, const std::uint32_t* pSizes,
                                 std::uint32_t nCount, const CreationParameterList& list);

// A parameter list over a block of nRecords parameter records (12 bytes
// each: value type, count word, name hash) followed by their values in
// record order. Names come from ppNames[i] when i < nNames; the
// description from the type's property of the same hash. False, with the
// list empty, when the block is shorter than the records and values it
// states or the entries do not fit nCapacity.
bool BuildParameterList(const std::uint8_t* pBlock, std::size_t nBlockBytes, std::uint32_t nRecords,
                        ITypeInfo* pType, const char* const* ppNames, std::uint32_t nNames,
                        CreationParameter* pEntries, std::uint32_t nCapacity, CreationParameterList& list);

// The parameter list of a graph file's node record (task graphs and render
// graphs): +8 u32 record size, +0x10 u32 node type hash, +0x18 u32
// parameter count P, +0x1c u32 successor count S, then S successor indexes,
// P parameter records and their values. Parameter i is named by string
// 2 + i of the name record when one is given and holds it; descriptions
// come from the node type (FindTypeInfoByHash). False, with the list empty,
// when the counts do not fit the record's stated size or the capacity.
bool BuildObjectParameterList(const std::uint8_t* pRecord, CFrameworkContext* pContext, CreationParameter* pEntries,
                              std::uint32_t nCapacity, const ResourceNameRecord* pNameRecord,
                              CreationParameterList& list);

} // namespace pelk
