#include "tools/datawriters/GraphFileWriter.h"

#include "tools/datawriters/PackageWriter.h"

namespace datawriters {

std::vector<std::uint8_t> WriteTaskGraphNodeRecord(const STaskGraphNodeSpec& node, std::int32_t nSizeAdjust)
{
    CFieldWriter b;
    b.U64(0x0000304e4f444b54ull); // record magic and version; the graph does not read them
    b.U32(0);                     // size, patched below
    b.U32(node.m_nNameKey).U32(node.m_nTypeHash).I32(node.m_nDepthWeight);
    b.U32(static_cast<std::uint32_t>(node.m_parameters.size()));
    b.U32(static_cast<std::uint32_t>(node.m_successors.size()));
    for (std::uint32_t nSuccessor : node.m_successors) b.U32(nSuccessor);
    for (const STaskGraphParameter& p : node.m_parameters)
        b.U32(p.m_nValueType).U32(p.m_nCount).U32(p.m_nNameHash);
    for (const STaskGraphParameter& p : node.m_parameters) b.Bytes(p.m_value);
    while (b.Size() % 4 != 0) b.U8(0);
    b.PatchU32(8, static_cast<std::uint32_t>(static_cast<std::int64_t>(b.Size()) + nSizeAdjust));
    return b.Take();
}

std::vector<std::uint8_t> WriteTaskGraphFile(const std::vector<STaskGraphNodeSpec>& nodes,
                                             std::uint32_t nEntryIndex, std::uint32_t nNameDatabaseHash)
{
    CFieldWriter b;
    b.Fill(0, 16);
    b.U32(static_cast<std::uint32_t>(nodes.size())).U32(nNameDatabaseHash).U32(nEntryIndex).U32(0);
    for (const STaskGraphNodeSpec& node : nodes) b.Bytes(WriteTaskGraphNodeRecord(node));
    return b.Take();
}

std::vector<std::uint8_t> WriteGraphFile(std::uint32_t nMagic, const std::vector<STaskGraphNodeSpec>& nodes,
                                         std::uint32_t nWord20, std::uint32_t nWord24,
                                         std::uint32_t nHeaderBytes)
{
    CFieldWriter b;
    b.U32(nMagic).U32(0x30303030u).U32(nHeaderBytes).U32(10);
    b.U32(static_cast<std::uint32_t>(nodes.size())).U32(nWord20).U32(nWord24).U32(0);
    if (nHeaderBytes > kTaskGraphFileHeaderBytes) b.Fill(0, nHeaderBytes - kTaskGraphFileHeaderBytes);
    for (const STaskGraphNodeSpec& node : nodes) b.Bytes(WriteTaskGraphNodeRecord(node));
    b.PatchU32(28, static_cast<std::uint32_t>(b.Size()));
    return b.Take();
}

} // namespace datawriters
