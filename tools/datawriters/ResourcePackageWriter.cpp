#include "tools/datawriters/ResourcePackageWriter.h"

#include "tools/datawriters/PackageWriter.h"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>

namespace datawriters {

std::vector<std::uint8_t> BuildResourceEntry(const ResourceEntryDraft& entry)
{
    CFieldWriter block;
    for (const ResourceEntryParameter& parameter : entry.m_parameters)
        block.U32(parameter.m_nValueType).U32(parameter.m_nCount).U32(parameter.m_nNameHash);
    for (const ResourceEntryParameter& parameter : entry.m_parameters) block.Bytes(parameter.m_value);
    const std::uint64_t nEntrySize = 56 + block.Size() + entry.m_payload.size();
    CFieldWriter bytes;
    bytes.U32(entry.m_nMagic).U32(0x30303030u).U64(nEntrySize).U64(entry.m_payload.size());
    bytes.U64(entry.m_nCreationWord).U32(0).U32(entry.m_nKeyHash).U32(entry.m_nTypeHash);
    bytes.U32((entry.m_nStorageKind & 0xfu) << 16 | (entry.m_nCoding & 0x3fu) << 20).U32(0);
    bytes.U32(static_cast<std::uint32_t>(entry.m_parameters.size()));
    bytes.Bytes(block.Data()).Bytes(entry.m_payload);
    return bytes.Take();
}

std::vector<std::uint8_t> BuildResourcePackage(const std::vector<ResourceEntryDraft>& entries,
                                               std::uint32_t nNameDatabaseKey,
                                               std::vector<std::uint64_t>* pEntryOffsets)
{
    CFieldWriter bytes;
    bytes.U32(0x5052445fu).U32(0x30303030u).U32(24).U32(10);
    bytes.U32(static_cast<std::uint32_t>(entries.size())).U32(nNameDatabaseKey);
    for (const ResourceEntryDraft& entry : entries) {
        if (pEntryOffsets) pEntryOffsets->push_back(bytes.Size());
        bytes.Bytes(BuildResourceEntry(entry));
        bytes.Fill(0, (4 - bytes.Size() % 4) % 4);
    }
    return bytes.Take();
}

std::string CompressResourcePayload(const std::string& data, std::uint32_t nBlockBytes)
{
    CFieldWriter bytes;
    for (std::size_t nAt = 0; nAt < data.size(); nAt += nBlockBytes) {
        const std::size_t nSize = std::min<std::size_t>(nBlockBytes, data.size() - nAt);
        uLongf nPacked = compressBound(static_cast<uLong>(nSize));
        std::vector<std::uint8_t> packed(nPacked);
        if (compress2(packed.data(), &nPacked, reinterpret_cast<const Bytef*>(data.data() + nAt),
                      static_cast<uLong>(nSize), 6) != Z_OK)
            throw std::runtime_error("zlib refused a resource payload");
        packed.resize(nPacked);
        bytes.U32(static_cast<std::uint32_t>(nPacked)).Bytes(packed);
    }
    bytes.U32(0);
    const std::vector<std::uint8_t> out = bytes.Take();
    return std::string(out.begin(), out.end());
}

std::vector<std::uint8_t> U32Bytes(std::uint32_t nValue)
{
    return CFieldWriter().U32(nValue).Take();
}

} // namespace datawriters
