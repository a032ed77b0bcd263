#include "engine/framework/ParameterValues.h"

#include "engine/framework/ResourceNames.h"
#include "engine/framework/TypeInfo.h"
#include "engine/framework/TypeRegistry.h"

#include <algorithm>
#include <cstring>

namespace pelk {
namespace {

struct SValueTypeInfo {
    std::uint8_t m_nSize;
    std::uint8_t m_nAlignment;
    std::uint8_t m_nComponents;
    std::uint8_t m_nScriptKind;
};

constexpr SValueTypeInfo kValueTypes[16] = {
    {1, 1, 1, 2},   {1, 1, 1, 2},  {2, 2, 1, 2},  {2, 2, 1, 2}, {4, 4, 1, 2}, {4, 4, 1, 0},
    {8, 8, 1, 0},   {8, 8, 1, 0},  {4, 4, 1, 3},  {8, 8, 1, 0}, {16, 16, 4, 0}, {64, 16, 16, 0},
    {8, 4, 2, 0},   {12, 4, 3, 0}, {0, 0, 0, 0},  {0, 0, 0, 0},
};

constexpr std::size_t kParameterRecordBytes = 12;

std::uint32_t ReadU32(const std::uint8_t* p)
{
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
           (std::uint32_t{p[3]} << 24);
}

} // namespace

std::uint32_t GetParameterValueSize(std::uint32_t nFlags) { return kValueTypes[GetValueType(nFlags)].m_nSize; }
std::uint32_t GetParameterValueAlignment(std::uint32_t nFlags)
{
    return kValueTypes[GetValueType(nFlags)].m_nAlignment;
}
std::uint32_t GetParameterComponentCount(std::uint32_t nFlags)
{
    return kValueTypes[GetValueType(nFlags)].m_nComponents;
}
std::uint32_t GetParameterScriptKind(std::uint32_t nFlags)
{
    return kValueTypes[GetValueType(nFlags)].m_nScriptKind;
}

std::size_t GetParameterValueBytes(std::uint32_t nFlags)
{
    return std::size_t{GetElementCount(nFlags)} * GetParameterValueSize(nFlags);
}

const CreationParameter* FindCreationParameter(const CreationParameterList& list, std::uint32_t nNameHash,
                                               std::uint32_t nValueType)
{
    for (std::uint32_t i = 0; i < list.m_nCount; ++i) {
        const CreationParameter& entry = list.m_pEntries[i];
        if (entry.m_nNameHash == nNameHash && GetValueType(entry.m_nFlags) == nValueType)
            return &entry;
    }
    return nullptr;
}

std::uint32_t ReadPropertyValues(ITypeInfo* pType, void* const* ppDestinations, const std::uint32_t* pSizes,
                                 std::uint32_t nCount, const CreationParameterList& list)
{
    std::uint32_t nCopied = 0;
    for (std::uint32_t i = 0; i < nCount; ++i) {
        PropertyDescriptor property{kEmptyDescriptorFlags, 0, nullptr, nullptr};
        if (pType->EnumerateProperties(&property, 1, i) == 0)
            break;
        const std::size_t nPropertyBytes = GetParameterValueBytes(property.m_nFlags);
        if (!ppDestinations[i] || pSizes[i] == 0 || nPropertyBytes == 0)
            continue;
        for (std::uint32_t k = 0; k < list.m_nCount; ++k) {
            const CreationParameter& entry = list.m_pEntries[k];
            if (entry.m_nFlags != property.m_nFlags || entry.m_nNameHash != property.m_nNameHash)
                continue;
            if (entry.m_pValue) {
                std::memcpy(ppDestinations[i], entry.m_pValue, std::min<std::size_t>(pSizes[i], nPropertyBytes));
                ++nCopied;
            }
            break;
        }
    }
    return nCopied;
}

bool BuildParameterList(const std::uint8_t* pBlock, std::size_t nBlockBytes, std::uint32_t nRecords,
                        ITypeInfo* pType, const char* const* ppNames, std::uint32_t nNames,
                        CreationParameter* pEntries, std::uint32_t nCapacity, CreationParameterList& list)
{
    list = CreationParameterList{};
    if (nRecords > nCapacity || nRecords > nBlockBytes / kParameterRecordBytes)
        return false;
    std::size_t nValueOffset = std::size_t{nRecords} * kParameterRecordBytes;
    for (std::uint32_t i = 0; i < nRecords; ++i) {
        const std::uint8_t* pRecord = pBlock + std::size_t{i} * kParameterRecordBytes;
        const std::uint32_t nValueType = ReadU32(pRecord);
        const std::uint32_t nCountWord = ReadU32(pRecord + 4);
        CreationParameter& entry = pEntries[i];
        entry.m_nFlags = (nValueType << 24) | nCountWord;
        entry.m_nNameHash = ReadU32(pRecord + 8);
        entry.m_pszName = (ppNames && i < nNames) ? ppNames[i] : nullptr;
        PropertyDescriptor property;
        entry.m_pszDescription =
            (pType && pType->FindProperty(entry.m_nNameHash, property)) ? property.m_pszSecondText : nullptr;
        const std::size_t nBytes =
            std::size_t{GetElementCount(nCountWord)} * GetParameterValueSize(MakeValueFlags(nValueType, 0));
        if (nBytes > nBlockBytes - nValueOffset)
            return false;
        entry.m_pValue = pBlock + nValueOffset;
        nValueOffset += nBytes;
    }
    list.m_nCount = nRecords;
    list.m_pEntries = pEntries;
    return true;
}

bool BuildObjectParameterList(const std::uint8_t* pRecord, CFrameworkContext* pContext, CreationParameter* pEntries,
                              std::uint32_t nCapacity, const ResourceNameRecord* pNameRecord,
                              CreationParameterList& list)
{
    constexpr std::uint32_t kNodeHeaderBytes = 0x20;
    list = CreationParameterList{};
    const std::uint32_t nSize = ReadU32(pRecord + 0x08);
    if (nSize < kNodeHeaderBytes)
        return false;
    const std::uint32_t nSuccessors = ReadU32(pRecord + 0x1c);
    const std::uint64_t nHeaderBytes = kNodeHeaderBytes + std::uint64_t{nSuccessors} * 4;
    if (nHeaderBytes > nSize)
        return false;
    ITypeInfo* const pType = FindTypeInfoByHash(pContext, ReadU32(pRecord + 0x10));
    if (!BuildParameterList(pRecord + nHeaderBytes, nSize - nHeaderBytes, ReadU32(pRecord + 0x18), pType, nullptr, 0,
                            pEntries, nCapacity, list))
        return false;
    for (std::uint32_t i = 0; i < list.m_nCount; ++i)
        pEntries[i].m_pszName = GetNameRecordString(pNameRecord, i + 2);
    return true;
}

} // namespace pelk
