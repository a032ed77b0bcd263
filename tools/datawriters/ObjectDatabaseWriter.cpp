#include "tools/datawriters/ObjectDatabaseWriter.h"

#include "tools/datawriters/PackageWriter.h"

namespace datawriters {

SDopProperty U32Property(std::uint32_t nNameHash, const std::vector<std::uint32_t>& values)
{
    CFieldWriter bytes;
    for (const std::uint32_t n : values) bytes.U32(n);
    return {5, static_cast<std::uint32_t>(values.size()), nNameHash, bytes.Take()};
}

SDopEntry InstanceEntry(std::uint32_t nNameHash, std::uint32_t nTypeHash, std::vector<SDopProperty> properties)
{
    return {0x504f4449u, nNameHash, nTypeHash, 0, std::move(properties), 0};
}

SDopEntry ReferenceEntry(std::uint32_t nNameHash, std::uint32_t nFileKey, std::uint32_t nEntryHash,
                         std::vector<SDopProperty> properties)
{
    return {0x504f4452u, nNameHash, nFileKey, nEntryHash, std::move(properties), 0};
}

std::vector<std::uint8_t> WriteObjectDatabaseFile(const std::vector<SDopEntry>& entries, const SDopHeader& header)
{
    CFieldWriter file;
    file.U32(header.m_nMagic).U32(header.m_nVersion).U32(header.m_nHeaderBytes).U32(header.m_nFormat);
    file.U32(static_cast<std::uint32_t>(entries.size())).U32(header.m_nNameDatabaseKey).U32(0);
    if (header.m_nHeaderBytes > 28) file.Fill(0, header.m_nHeaderBytes - 28);
    for (const SDopEntry& entry : entries) {
        const bool bInstance = entry.m_nTag == 0x504f4449u;
        CFieldWriter body;
        body.U32(entry.m_nTag).U32(0).U32(0).U32(entry.m_nNameHash).U32(entry.m_nWord4);
        if (!bInstance) body.U32(entry.m_nWord5);
        body.U32(static_cast<std::uint32_t>(entry.m_properties.size()));
        for (const SDopProperty& property : entry.m_properties)
            body.U32(property.m_nTypeWord).U32(property.m_nCount).U32(property.m_nNameHash);
        for (const SDopProperty& property : entry.m_properties) body.Bytes(property.m_value);
        body.PatchU32(8, static_cast<std::uint32_t>(static_cast<std::int64_t>(body.Size()) + entry.m_nSizeAdjust));
        while (body.Size() % 4 != 0) body.U8(0);
        file.Bytes(body.Data());
    }
    file.PatchU32(24, static_cast<std::uint32_t>(static_cast<std::int64_t>(file.Size()) + header.m_nFileSizeAdjust));
    return file.Take();
}

} // namespace datawriters
