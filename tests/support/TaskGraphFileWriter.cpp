#include "tests/support/TaskGraphFileWriter.h"

#include "tests/support/ByteBuilder.h"

#include <cstring>

namespace testsupport {

std::vector<std::uint8_t> WriteTaskGraphNodeRecord(const STaskGraphNodeSpec& node, std::int32_t nSizeAdjust)
{
    CByteBuilder b;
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
    CByteBuilder b;
    b.Fill(0, 16);
    b.U32(static_cast<std::uint32_t>(nodes.size())).U32(nNameDatabaseHash).U32(nEntryIndex).U32(0);
    for (const STaskGraphNodeSpec& node : nodes) b.Bytes(WriteTaskGraphNodeRecord(node));
    return b.Take();
}

std::vector<std::uint8_t> WriteGraphFile(std::uint32_t nMagic, const std::vector<STaskGraphNodeSpec>& nodes,
                                         std::uint32_t nWord20, std::uint32_t nWord24,
                                         std::uint32_t nHeaderBytes)
{
    CByteBuilder b;
    b.U32(nMagic).U32(0x30303030u).U32(nHeaderBytes).U32(10);
    b.U32(static_cast<std::uint32_t>(nodes.size())).U32(nWord20).U32(nWord24).U32(0);
    if (nHeaderBytes > kTaskGraphFileHeaderBytes) b.Fill(0, nHeaderBytes - kTaskGraphFileHeaderBytes);
    for (const STaskGraphNodeSpec& node : nodes) b.Bytes(WriteTaskGraphNodeRecord(node));
    b.PatchU32(28, static_cast<std::uint32_t>(b.Size()));
    return b.Take();
}

std::vector<pelk::TaskGraphNodeItem> IndexTaskGraphFile(const std::vector<std::uint8_t>& file)
{
    std::vector<pelk::TaskGraphNodeItem> items;
    if (file.size() < kTaskGraphFileHeaderBytes) return items;
    auto u32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(file[at]) | (static_cast<std::uint32_t>(file[at + 1]) << 8) |
               (static_cast<std::uint32_t>(file[at + 2]) << 16) |
               (static_cast<std::uint32_t>(file[at + 3]) << 24);
    };
    const std::uint32_t nCount = u32(16);
    std::size_t at = kTaskGraphFileHeaderBytes;
    for (std::uint32_t i = 0; i < nCount; ++i) {
        if (at + 12 > file.size()) return {};
        const std::uint32_t nSize = u32(at + 8);
        if (nSize < 12 || at + nSize > file.size()) return {};
        items.push_back({file.data() + at, file.size() - at});
        at += (nSize + 3u) & ~3u;
    }
    return items;
}

SLoadedTaskGraphFile::SLoadedTaskGraphFile(std::vector<std::uint8_t> file) : m_file(std::move(file))
{
    std::memcpy(m_index.m_anHeader, m_file.data(), sizeof m_index.m_anHeader);
    std::uint32_t nNumber = 0;
    for (const pelk::TaskGraphNodeItem& item : IndexTaskGraphFile(m_file))
        m_items.push_back({item.m_pRecord, nNumber++});
    m_index.m_pItems = m_items.data();
}

} // namespace testsupport
